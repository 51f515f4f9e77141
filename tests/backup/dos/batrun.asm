; BATRUN.COM runs a batch file in DOSBox line by line, the way MS-DOS's COMMAND.COM would. DOSBox's
; shell has a built-in ATTRIB that does nothing and wins over any ATTRIB.COM or ATTRIB.EXE on the
; path, so a batch's Attrib lines never reach a real program there; and its COMMAND.COM /C does not
; hand back the exit code of the program it ran, so "If errorlevel" could not see it. BATRUN hands
; every other line, its % read as below, to DOSBox's shell ("Z:\COMMAND.COM /C line"; the current drive and
; folder carry over from one line to the next), and does itself what COMMAND.COM does with:
; - Path= lines: kept for itself;
; - Attrib lines: started as MS-DOS resolves an outside command: ATTRIB.COM, then ATTRIB.EXE, in
;   the current folder and then in each folder of the path;
; - a line whose first word names a .COM or .EXE program: started directly; its exit code is the
;   errorlevel (a line run by the shell leaves the errorlevel as it was, as an internal command does);
; - % in every line, before anything else, as COMMAND.COM reads it: %% is one %, %0 the batch's
;   name, %1 to %9 nothing (the batch is given no arguments), %NAME% the environment's NAME
;   (nothing when it has none), and a % with no closing one is dropped (C:\100%\50%OFF.TXT names
;   C:\100OFF.TXT); DOSBox's shell reads no % in a /C command line, so what it is handed is the
;   line as expanded here;
; - labels (":name", skipped), "Goto name" (the batch goes on after the first line ":name",
;   letter case aside; a label not found ends the batch without the end mark, as DOS ends it);
; - "If [Not] Errorlevel n command" (true when the errorlevel is n or more) and
;   "If [Not] Exist path command" (true when a file that is neither hidden nor system, or a
;   device such as FOLDER\NUL, is found, as COMMAND.COM finds them):
;   the command then runs as a line of its own.
; Usage: BATRUN d:\folder\name.bat [d:\folder\transcript]
; With a transcript file named, everything the batch's commands print goes there (their standard
; output is that file), each batch line is written there before it runs ("> line"), a line that
; cannot be started is noted, and the last thing written is "BATRUN: end of batch" once the batch's
; last line has run: a harness that finds no such line knows the batch did not run to its end.
; With a transcript, a Pause line also finds a Return waiting in the keyboard buffer, as if the
; user had pressed it, so DOSBox needs neither a display nor keys sent from outside.
; Build: nasm -f bin -o BATRUN.COM batrun.asm
        org 100h

PATHBUF equ 2000h                   ; 256 bytes: the path, NUL-terminated
TAILBUF equ 2100h                   ; 130 bytes: a command tail
BATNAME equ 2200h                   ; 128 bytes
PROGBUF equ 2300h                   ; 128 bytes: the program to start
LOGNAME equ 2380h                   ; 128 bytes: the transcript file, empty for none
SCRATCH equ 2400h
EXPBUF  equ 2800h                   ; 2 KB: the line being run, % expanded
BATBUF  equ 3000h
BATMAX  equ 0B000h

start:  mov sp, 0FFFEh
        mov ah, 4Ah                 ; keep 64 KB, free the rest for the programs we start
        mov bx, 1000h
        int 21h

        ; The batch name from the command tail.
        mov si, 81h
        mov di, BATNAME
.skipb: lodsb
        cmp al, ' '
        je .skipb
.copyb: cmp al, 13
        je .endb
        cmp al, ' '
        je .endb
        stosb
        lodsb
        jmp .copyb
.endb:  mov byte [di], 0
        mov byte [LOGNAME], 0
        cmp al, 13
        je .nolog
.skipl: lodsb                       ; an optional second word: the transcript
        cmp al, ' '
        je .skipl
        mov di, LOGNAME
.copyl: cmp al, 13
        je .endl
        cmp al, ' '
        je .endl
        stosb
        lodsb
        jmp .copyl
.endl:  mov byte [di], 0
.nolog:

        ; The path we start with, from our environment.
        mov byte [PATHBUF], 0
        push ds
        mov es, [2Ch]
        xor di, di
.env:   cmp byte [es:di], 0
        je .envdone
        mov si, pathkey
        mov bx, di
        mov cx, 5
.cmpk:  mov al, [es:bx]
        cmp al, [si]
        jne .nextvar
        inc bx
        inc si
        loop .cmpk
        mov si, bx                  ; found PATH=
        mov di, PATHBUF
.cpath: mov al, [es:si]
        mov [di], al
        inc si
        inc di
        test al, al
        jnz .cpath
        jmp .envdone
.nextvar:
        mov al, [es:di]
        inc di
        test al, al
        jnz .nextvar
        jmp .env
.envdone:
        pop ds
        push ds
        pop es

        ; The transcript becomes standard output, for us and for everything we start.
        cmp byte [LOGNAME], 0
        je .nolog2
        mov ah, 3Ch
        xor cx, cx
        mov dx, LOGNAME
        int 21h
        jc near fail
        mov bx, ax
        mov ah, 46h                 ; handle 1 now writes to the transcript
        mov cx, 1
        int 21h
        jc near fail
        mov ah, 3Eh
        int 21h
        mov byte [logging], 1
.nolog2:

        ; Read the whole batch.
        mov ax, 3D00h
        mov dx, BATNAME
        int 21h
        jc near fail
        mov bx, ax
        mov ah, 3Fh
        mov cx, BATMAX
        mov dx, BATBUF
        int 21h
        jc near fail
        mov [batend], ax
        add word [batend], BATBUF
        cmp ax, BATMAX              ; a batch that does not fit would end early without a word
        jne .whole
        mov ah, 3Fh
        mov cx, 1
        mov dx, SCRATCH
        int 21h
        jc near fail
        test ax, ax
        jnz near fail
.whole: mov ah, 3Eh
        int 21h


        mov si, BATBUF
nextline:
        cmp si, [batend]
        jae near finish
        mov [linestart], si
.scan:  cmp si, [batend]
        jae .eol
        mov al, [si]
        cmp al, 13
        je .eol
        cmp al, 10
        je .eol
        inc si
        jmp .scan
.eol:   mov [lineend], si
.crlf:  cmp si, [batend]
        jae .run
        mov al, [si]
        cmp al, 13
        je .nl
        cmp al, 10
        jne .run
.nl:    inc si
        jmp .crlf
.run:   mov [nextpos], si
        mov si, [linestart]
.lead:  cmp si, [lineend]
        jae .after
        cmp byte [si], ' '
        jne .word
        inc si
        jmp .lead
.word:  mov [linestart], si
        call expand
        mov si, [linestart]
        call traceline
        cmp byte [logging], 0
        je .nokey
        mov di, pauseword
        call startsword
        jc .nokey
        mov ah, 05h                 ; Return (scan code 1Ch, character 0Dh) into the buffer
        mov cx, 1C0Dh
        int 16h
.nokey: call dispatch
.after: mov si, [nextpos]
        jmp nextline

; dispatch: runs the command from linestart to lineend.
dispatch:
        mov si, [linestart]
        cmp si, [lineend]
        jae .done
        cmp byte [si], ':'          ; a label does nothing
        je .done
        mov di, ifword
        call startsword
        jc .notif
        jmp doif
.notif: mov si, [linestart]
        mov di, gotoword
        call startsword
        jc .notgoto
        jmp dogoto
.notgoto:
        mov si, [linestart]
        mov di, attribword
        call startsword
        jc .notattrib
        jmp runattrib
.notattrib:
        mov si, [linestart]
        mov di, pathword
        call startsword
        jc .notpath
        jmp setpath
.notpath:
        call isprogram
        jc .shell
        jmp runprog
.shell: jmp runshell
.done:  ret

; skipblanks: si past the blanks before lineend.
skipblanks:
.s:     cmp si, [lineend]
        jae .r
        cmp byte [si], ' '
        jne .r
        inc si
        jmp .s
.r:     ret

; doif: si just after "If".
doif:   call skipblanks
        mov byte [negate], 0
        mov di, notword
        push si
        call startsword
        pop ax
        jnc .neg
        mov si, ax
        jmp .cond
.neg:   mov byte [negate], 1
        call skipblanks
.cond:  push si
        mov di, errword
        call startsword
        pop ax
        jnc .errlevel
        mov si, ax
        mov di, existword
        call startsword
        jc near badif
        call skipblanks
        mov di, SCRATCH             ; the path, NUL-ended
.cp:    cmp si, [lineend]
        jae .cpend
        cmp byte [si], ' '
        je .cpend
        movsb
        jmp .cp
.cpend: mov byte [di], 0
        mov [args], si
        mov ah, 4Eh                 ; find first, as COMMAND.COM does: a file that is neither
        xor cx, cx                  ; hidden nor system, or a device below a folder
        mov dx, SCRATCH
        int 21h
        mov al, 1
        jnc .have
        mov ax, 4300h               ; a device name is found by its attributes too; a hidden or
        mov dx, SCRATCH             ; system file, or a folder, is not there for If exist
        int 21h
        mov al, 0
        jc .have
        test cx, 16h
        jnz .have
        mov al, 1
        jmp .have
.errlevel:
        call skipblanks
        xor bx, bx                  ; the number
.num:   cmp si, [lineend]
        jae .numend
        mov al, [si]
        cmp al, '0'
        jb .numend
        cmp al, '9'
        ja .numend
        sub al, '0'
        xor ah, ah
        imul bx, bx, 10
        add bx, ax
        inc si
        jmp .num
.numend:
        mov [args], si
        xor ax, ax
        mov al, [errlevel]
        cmp ax, bx
        mov al, 1
        jae .have
        mov al, 0
.have:  xor al, [negate]
        jz .no
        mov si, [args]
        call skipblanks
        mov [linestart], si
        jmp dispatch
.no:    ret
badif:  mov dx, ifmsg
        call say
        ret

; dogoto: si just after "Goto": the batch goes on after the line ":label".
dogoto: call skipblanks
        mov [args], si              ; the label, up to a blank or the line's end
        mov di, si
.lend:  cmp di, [lineend]
        jae .lgot
        cmp byte [di], ' '
        je .lgot
        inc di
        jmp .lend
.lgot:  sub di, si
        mov [lablen], di
        mov bx, BATBUF
.line:  cmp bx, [batend]
        jae .missing
.lead:  cmp bx, [batend]            ; blanks before the colon
        jae .missing
        cmp byte [bx], ' '
        jne .colon
        inc bx
        jmp .lead
.colon: cmp byte [bx], ':'
        jne .skip
        inc bx
        mov si, [args]
        mov cx, [lablen]
        mov di, bx
.cmp:   jcxz .matched
        cmp di, [batend]
        jae .skip
        mov al, [si]
        mov ah, [di]
        call upper2
        cmp al, ah
        jne .skip
        inc si
        inc di
        dec cx
        jmp .cmp
.matched:
        cmp di, [batend]            ; the label ends there
        jae .found
        mov al, [di]
        cmp al, ' '
        je .found
        cmp al, 13
        je .found
        cmp al, 10
        je .found
.skip:  cmp bx, [batend]            ; to the next line
        jae .missing
        mov al, [bx]
        inc bx
        cmp al, 10
        jne .skip
        jmp .line
.found: mov bx, di                  ; past the label line
.eol:   cmp bx, [batend]
        jae .set
        mov al, [bx]
        inc bx
        cmp al, 10
        jne .eol
.set:   mov [nextpos], bx
        ret
.missing:
        mov dx, labelmsg
        mov ah, 9
        int 21h
        mov ax, 4C01h
        int 21h

; upper2: al and ah in upper case.
upper2: cmp al, 'a'
        jb .a
        cmp al, 'z'
        ja .a
        sub al, 20h
.a:     cmp ah, 'a'
        jb .b
        cmp ah, 'z'
        ja .b
        sub ah, 20h
.b:     ret

; isprogram: carry clear when the line's first word ends in ".COM" or ".EXE".
isprogram:
        mov si, [linestart]
.w:     cmp si, [lineend]
        jae .end
        cmp byte [si], ' '
        je .end
        inc si
        jmp .w
.end:   mov [args], si
        mov ax, si
        sub ax, [linestart]
        cmp ax, 5
        jb .no
        sub si, 4
        cmp byte [si], '.'
        jne .no
        mov al, [si+1]
        mov ah, [si+2]
        call upper2
        mov bl, [si+3]
        cmp bl, 'a'
        jb .u
        sub bl, 20h
.u:     cmp ax, 'CO'
        jne .exe
        cmp bl, 'M'
        je .yes
.exe:   cmp ax, 'EX'
        jne .no
        cmp bl, 'E'
        je .yes
.no:    stc
        ret
.yes:   clc
        ret

; runprog: the first word is the program, the rest its tail.
runprog:
        mov si, [linestart]
        mov di, PROGBUF
.c:     cmp si, [args]
        jae .z
        movsb
        jmp .c
.z:     mov byte [di], 0
        mov si, [args]
        mov bx, empty
        call maketail
        mov dx, PROGBUF
        mov byte [setlevel], 1
        jmp exec

finish: mov dx, endmsg
        call say
        mov ax, 4C00h
        int 21h
fail:   mov dx, failmsg
        mov ah, 9
        int 21h
        mov ax, 4C01h
        int 21h

; say: the '$'-ended text at dx to the transcript, when there is one.
say:    cmp byte [logging], 0
        je .no
        mov ah, 9
        int 21h
.no:    ret

; traceline: "> " and the line from linestart to lineend to the transcript.
traceline:
        cmp byte [logging], 0
        je .no
        mov dx, tracemark
        mov ah, 9
        int 21h
        mov dx, [linestart]
        mov cx, [lineend]
        sub cx, dx
        mov bx, 1
        mov ah, 40h
        int 21h
        mov dx, crlfmsg
        mov ah, 9
        int 21h
.no:    ret

; startsword: does the line at si begin with the word at di (upper case, NUL-ended), followed by
; a blank, '=' or the line's end? Carry clear when it does, with si just after the word.
startsword:
.cmp:   mov al, [di]
        test al, al
        jz .end
        cmp si, [lineend]
        jae .no
        mov ah, [si]
        cmp ah, 'a'
        jb .up
        cmp ah, 'z'
        ja .up
        sub ah, 20h
.up:    cmp ah, al
        jne .no
        inc si
        inc di
        jmp .cmp
.end:   cmp si, [lineend]
        jae .yes
        cmp byte [si], ' '
        je .yes
        cmp byte [si], '='
        je .yes
.no:    stc
        ret
.yes:   clc
        ret

; setpath: si after "PATH": the rest of the line, after '=' or blanks, becomes the path.
setpath:
.sk:    cmp si, [lineend]
        jae .cp
        cmp byte [si], '='
        je .skip1
        cmp byte [si], ' '
        jne .cp
.skip1: inc si
        jmp .sk
.cp:    mov di, PATHBUF
.c:     cmp si, [lineend]
        jae .z
        movsb
        jmp .c
.z:     mov byte [di], 0
        ret

; maketail: the tail buffer gets the text from si to the line's end, prefixed by the text at bx.
maketail:
        mov di, TAILBUF + 1
.pre:   mov al, [bx]
        test al, al
        jz .body
        stosb
        inc bx
        jmp .pre
.body:  cmp si, [lineend]
        jae .done
        cmp di, TAILBUF + 127
        jae .done
        movsb
        jmp .body
.done:  mov byte [di], 13
        mov ax, di
        sub ax, TAILBUF + 1
        mov [TAILBUF], al
        ret

runshell:
        mov si, [linestart]
        mov bx, slashc
        call maketail
        mov dx, comspec
        jmp exec

; expand: the line from linestart to lineend with its % read as COMMAND.COM reads them, into
; EXPBUF; linestart and lineend then point there.
expand:
        mov si, [linestart]
        mov di, EXPBUF
.next:  cmp si, [lineend]
        jae .done
        lodsb
        cmp al, '%'
        je .pct
.put:   mov [di], al
        inc di
        jmp .next
.pct:   cmp si, [lineend]
        jae .next                   ; a lone % at the line's end: dropped
        mov al, [si]
        cmp al, '%'
        jne .notdbl
        inc si
        jmp .put                    ; %% is one %
.notdbl:
        cmp al, '0'
        jb .var
        cmp al, '9'
        ja .var
        inc si
        cmp al, '0'
        jne .next                   ; %1 to %9: no arguments
        push si
        mov si, BATNAME
.b0:    lodsb
        test al, al
        jz .b0e
        mov [di], al
        inc di
        jmp .b0
.b0e:   pop si
        jmp .next
.var:   mov bx, si                  ; %NAME%: find the closing %
.find:  cmp bx, [lineend]
        jae .next                   ; none: the % is dropped, what follows stays
        cmp byte [bx], '%'
        je .name
        inc bx
        jmp .find
.name:  push bx
        call envvalue
        pop si
        inc si                      ; past the closing %
        jmp .next
.done:  mov word [linestart], EXPBUF
        mov [lineend], di
        ret

; envvalue: appends at di the environment's value of the name from si to bx (any letter case).
envvalue:
        push es
        push bp
        mov bp, si
        mov cx, bx
        sub cx, si                  ; the name's length
        mov es, [2Ch]
        xor bx, bx
.var:   cmp byte [es:bx], 0
        je .out                     ; the environment's end: no such name
        mov si, bp
        mov dx, cx
.cmp:   test dx, dx
        jz .eq
        mov al, [si]
        mov ah, [es:bx]
        call upper2
        cmp al, ah
        jne .skip
        inc si
        inc bx
        dec dx
        jmp .cmp
.eq:    cmp byte [es:bx], '='
        jne .skip
        inc bx
.copy:  mov al, [es:bx]
        test al, al
        jz .out
        mov [di], al
        inc di
        inc bx
        jmp .copy
.skip:  cmp byte [es:bx], 0         ; on to the next name
        je .nx
        inc bx
        jmp .skip
.nx:    inc bx
        jmp .var
.out:   pop bp
        pop es
        ret

; runattrib: si just after the word "Attrib".
runattrib:
        mov [args], si
        mov word [dirptr], 0        ; 0: the current folder
.trydir:
        mov di, PROGBUF
        mov si, [dirptr]
        test si, si
        jz .names
.cdir:  mov al, [si]
        test al, al
        jz .dirend
        cmp al, ';'
        je .dirend
        stosb
        inc si
        jmp .cdir
.dirend:
        mov [dirnext], si
        cmp di, PROGBUF
        je .names
        cmp byte [di-1], '\'
        je .names
        cmp byte [di-1], ':'
        je .names
        mov al, '\'
        stosb
.names: mov [namepos], di
        mov si, comname
        call .tryname
        jnc .found
        mov di, [namepos]
        mov si, exename
        call .tryname
        jnc .found
        ; next folder of the path
        mov si, [dirptr]
        test si, si
        jnz .advance
        mov si, PATHBUF
        jmp .setdir
.advance:
        mov si, [dirnext]
        cmp byte [si], 0
        je .missing
        inc si                      ; past ';'
.setdir:
        cmp byte [si], 0
        je .missing
        mov [dirptr], si
        jmp .trydir
.missing:
        mov dx, nocmd
        mov ah, 9
        int 21h
        ret
.found: mov si, [args]
        mov bx, empty
        call maketail
        mov dx, PROGBUF
        mov byte [setlevel], 1
        jmp exec
.tryname:                           ; appends the name at si to di, carry clear when it exists
        lodsb
        stosb
        test al, al
        jnz .tryname
        mov ax, 4300h
        mov dx, PROGBUF
        int 21h
        ret

; exec: starts the program at dx with the tail buffer, and waits for it.
exec:   mov [pb_tail+2], cs
        mov [pb_fcb1+2], cs
        mov [pb_fcb2+2], cs
        mov bx, parblock
        mov [savesp], sp
        mov ax, 4B00h
        int 21h
        cli
        mov bx, cs
        mov ss, bx
        mov sp, [cs:savesp]
        sti
        mov ds, bx
        mov es, bx
        jnc .ran
        mov byte [setlevel], 0
        aam                         ; the error code in two decimal digits
        add ax, '00'
        xchg al, ah
        mov [execerr], ax
        mov dx, execmsg
        call say
.ran:   cmp byte [setlevel], 0
        je .kept
        mov byte [setlevel], 0
        mov ah, 4Dh                 ; the program's exit code is the errorlevel
        int 21h
        mov [errlevel], al
.kept:  ret

parblock dw 0                       ; our own environment
pb_tail  dw TAILBUF, 0
pb_fcb1  dw 5Ch, 0
pb_fcb2  dw 6Ch, 0
savesp   dw 0
batend   dw 0
linestart dw 0
lineend  dw 0
nextpos  dw 0
args     dw 0
dirptr   dw 0
dirnext  dw 0
namepos  dw 0
pathkey  db 'PATH='
attribword db 'ATTRIB', 0
pathword db 'PATH', 0
pauseword db 'PAUSE', 0
ifword   db 'IF', 0
notword  db 'NOT', 0
errword  db 'ERRORLEVEL', 0
existword db 'EXIST', 0
gotoword db 'GOTO', 0
negate   db 0
errlevel db 0
setlevel db 0
lablen   dw 0
slashc   db ' /C ', 0
empty    db 0
comspec  db 'Z:\COMMAND.COM', 0
comname  db 'ATTRIB.COM', 0
exename  db 'ATTRIB.EXE', 0
nocmd    db 'Bad command or file name', 13, 10, '$'
failmsg  db 'BATRUN: cannot read the batch, or it is too large', 13, 10, '$'
endmsg   db 'BATRUN: end of batch', 13, 10, '$'
execmsg  db 'BATRUN: the line could not be started, DOS error '
execerr  db '00', 13, 10, '$'
labelmsg db 'Label not found', 13, 10, '$'
ifmsg    db 'Syntax error', 13, 10, '$'
tracemark db '> $'
crlfmsg  db 13, 10, '$'
logging  db 0
