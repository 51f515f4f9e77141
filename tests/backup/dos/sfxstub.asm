; A stand-in for the self-extracting program in the restore tests: it carries its files stored
; (not packed) behind its code and writes each into the current folder, as the real program
; unpacks 0.ast, 1.ast, ... there. Payload: repeated [name length byte][name][16-bit size][bytes],
; ended by a zero name length. The test appends the payload; the whole must stay under 60 KB.
; Build: nasm -f bin -o SFXSTUB.COM sfxstub.asm
        org 100h

start:  mov si, payload
.entry: xor cx, cx
        mov cl, [si]
        jcxz .done
        inc si
        mov di, namebuf             ; the name, NUL-terminated
        rep movsb
        mov byte [di], 0
        lodsw
        mov [size], ax
        mov [data], si
        add si, ax
        push si
        mov ah, 3Ch                 ; create or replace
        xor cx, cx
        mov dx, namebuf
        int 21h
        jc .fail
        mov bx, ax
        mov ah, 40h
        mov cx, [size]
        mov dx, [data]
        int 21h
        mov ah, 3Eh
        int 21h
        pop si
        jmp .entry
.fail:  pop si
        mov ax, 4C01h
        int 21h
.done:  mov ax, 4C00h
        int 21h

size    dw 0
data    dw 0
namebuf times 80 db 0
payload:
