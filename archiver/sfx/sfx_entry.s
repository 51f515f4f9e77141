! The extractor's first bytes. The C start-up code and the data lie at the far end of the
! image, so a program cut short would run into whatever memory holds past the part DOS
! loaded. Before anything else runs, these bytes check the loaded image against the length and
! CRC-16 that the build wrote into the two words below (archiver/sfx/embed.cmake): they cover
! every byte of the image after them. A program that fails says so and ends with exit code 1,
! having written nothing. Linked before bcc's crt0, so DOS enters here (MZ entry IP 0100h,
! CS = DS = the PSP).
  .text
  entry sfx_entry
  extern startup
sfx_entry:
  .byte $EB,4 ! jmp short over the two words
image_len:
  .word 0
image_crc:
  .word 0
  cld
  mov si,#image_crc+2
  mov cx,[image_len]
  jcxz image_bad ! not stamped: nothing to prove it by
  xor dx,dx
crc_byte:
  lodsb
  xor dl,al
  mov bl,#8
crc_bit:
  shr dx,#1
  jnc crc_next
  xor dx,#$A001
crc_next:
  dec bl
  jnz crc_bit
  loop crc_byte
  cmp dx,[image_crc]
  jne image_bad
  br startup
image_bad:
  mov dx,#bad_text
  mov cx,#bad_end-bad_text
  mov bx,#1
  mov ah,#$40
  int $21
  mov ax,#$4C01
  int $21
bad_text:
  .ascii "This program is damaged (cut short or changed); nothing was extracted"
  .byte 13,10
bad_end:
