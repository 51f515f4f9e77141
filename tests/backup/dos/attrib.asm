; ATTRIB.COM, a stand-in for the DOS Attrib command in the restore tests (DOSBox has none that
; works). It appends what it was asked, exactly as given, to \ATTRIB.LOG on the current drive,
; then applies the +/- R, H, S and A flags to the one file named, as far as the drive allows.
; Build: nasm -f bin -o ATTRIB.COM attrib.asm
        org 100h

start:  mov si, 81h
        xor cx, cx
        mov cl, [80h]
        mov di, si
        add di, cx                  ; di: end of the command tail
.skip:  cmp si, di
        jae .got
        cmp byte [si], ' '
        jne .got
        inc si
        jmp .skip
.got:   mov [tail], si
        mov [tailend], di

        ; Log first, before anything can fail.
        mov ax, 3D01h               ; open for writing
        mov dx, logname
        int 21h
        jnc .opened
        mov ah, 3Ch                 ; or create it
        xor cx, cx
        mov dx, logname
        int 21h
        jc .parse
.opened:
        mov bx, ax
        mov ax, 4202h               ; to its end
        xor cx, cx
        xor dx, dx
        int 21h
        mov ah, 40h
        mov dx, [tail]
        mov cx, [tailend]
        sub cx, dx
        int 21h
        mov ah, 40h
        mov cx, 2
        mov dx, crlf
        int 21h
        mov ah, 3Eh
        int 21h

.parse: mov si, [tail]
        mov di, [tailend]
.token: cmp si, di
        jae .apply
        mov al, [si]
        cmp al, ' '
        jne .word
        inc si
        jmp .token
.word:  cmp al, '+'
        je .flag
        cmp al, '-'
        je .flag
        mov [fname], si             ; a file name: runs to the next blank
.name:  inc si
        cmp si, di
        jae .endname
        cmp byte [si], ' '
        jne .name
.endname:
        mov byte [si], 0
        inc si
        jmp .token
.flag:  mov ah, [si+1]
        and ah, 0DFh                ; upper case
        xor bl, bl
        cmp ah, 'R'
        jne .h
        mov bl, 1
.h:     cmp ah, 'H'
        jne .s
        mov bl, 2
.s:     cmp ah, 'S'
        jne .a
        mov bl, 4
.a:     cmp ah, 'A'
        jne .set
        mov bl, 20h
.set:   cmp al, '+'
        jne .clear
        or [setmask], bl
        jmp .next
.clear: or [clrmask], bl
.next:  add si, 2
        jmp .token

.apply: mov dx, [fname]
        test dx, dx
        jz .done
        mov byte [di], 0            ; the tail's CR becomes the name's end
        mov ax, 4300h
        int 21h
        jc .done
        or cl, [setmask]
        mov al, [clrmask]
        not al
        and cl, al
        and cx, 27h
        mov ax, 4301h
        int 21h
.done:  mov ax, 4C00h
        int 21h

logname db '\ATTRIB.LOG', 0
crlf    db 13, 10
tail    dw 0
tailend dw 0
fname   dw 0
setmask db 0
clrmask db 0
