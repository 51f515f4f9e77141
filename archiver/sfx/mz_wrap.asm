; Wraps the extractor's .COM image in a 32-byte MZ header, so that DOS loads only the image
; and leaves the archive appended after it on disk.
;   nasm -f bin -o SFX.EXE mz_wrap.asm        (in the folder that holds SFX.COM)
;
; No relocations. CS and SS are 0FFF0h relative to the load segment, which is the PSP
; segment: the image runs at PSP:0100h exactly like a .COM. bcc's start-up code then moves
; DS and SS to the data part of the image and sizes that data segment to 64 KiB, so the
; minimum allocation asks for a full 64 KiB beyond the image.

%ifndef COM_IMAGE
%define COM_IMAGE "SFX.COM"
%endif

HEADER_SIZE equ 32

        db 'MZ'
        dw (HEADER_SIZE + IMAGE_SIZE) % 512              ; bytes used in the last page
        dw (HEADER_SIZE + IMAGE_SIZE + 511) / 512        ; pages, header included
        dw 0                                             ; relocation entries
        dw HEADER_SIZE / 16                              ; header size in paragraphs
        dw 1000h + 10h                                   ; minimum extra paragraphs
        dw 0FFFFh                                        ; maximum extra paragraphs
        dw 0FFF0h                                        ; SS
        dw 0FFFEh                                        ; SP
        dw 0                                             ; checksum
        dw 0100h                                         ; IP
        dw 0FFF0h                                        ; CS
        dw 1Ch                                           ; relocation table offset
        dw 0                                             ; overlay
        times HEADER_SIZE - ($ - $$) db 0
image:
        incbin COM_IMAGE
image_end:
IMAGE_SIZE equ image_end - image
