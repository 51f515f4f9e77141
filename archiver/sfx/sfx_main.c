/*
 * DOS self-extractor. Built with `bcc -Md` into a .COM image that the build wraps in a small
 * MZ header (mz_wrap.asm); the LZH archive is appended right after that image. Started
 * without arguments it finds its own file through the environment block, skips the image
 * (whose size the MZ header tells), and unpacks every member into the current folder,
 * setting each file's date and checking its CRC. Each file gets one line on standard output:
 *   NAME  SIZE bytes  YYYY-MM-DD HH:MM:SS  OK
 *
 * A restore tool must not trust the archive it carries. Its first bytes (sfx_entry.s) check
 * that the image DOS loaded is whole before any of it runs. Then, before anything is written,
 * the whole archive is walked: every member's name is checked, and only a plain DOS file name
 * for the current folder is taken (8.3, no drive, no folder, no character DOS forbids, no
 * device such as CON, AUX or NUL, with or without an extension, not the program's own name);
 * every member's data must lie inside the file, each header after the one before; and there
 * must be at least one member. One fault and nothing at all is extracted.
 *
 * Exit codes:
 *   0  every member extracted and checked
 *   1  the program file cannot be read, is damaged, or holds no archive or no member
 *   2  CRC mismatch
 *   3  damaged or truncated archive (found before anything is written, except damage
 *      inside a member's compressed data, which shows only when it is decoded)
 *   4  a file cannot be created or written (disk full)
 *   5  a member uses a method this extractor does not know
 *   6  a member's name is not a plain file name for the current folder, or is the
 *      program's own (nothing extracted)
 *
 * Started with /P or /V it checks a restore instead (see "Checking a restore" below); it then
 * reads no archive and writes no member.
 *
 * Only INT 21h services of DOS 3.0 and later are used, so it runs on plain DOS and in a
 * Windows 9x DOS box. The decoder is the library's own lzh_decode.c.
 */
#include "archiver/lzh_decode.h"

int dos_open(const char *name);
int dos_create(const char *name);
int dos_read(int h, void *buf, unsigned n);
int dos_write(int h, const void *buf, unsigned n);
int dos_close(int h);
int dos_seek(int h, unsigned lo, unsigned hi);
int dos_size(int h, lzh_u32 *size);
int dos_settime(int h, unsigned time, unsigned date);
int dos_delete(const char *name);
int dos_isdev(const char *name);
void dos_exit(int code);
int prog_path(char *buf, unsigned max, unsigned envseg);
int dos_getattr(const char *name);
int dos_setattr(const char *name, unsigned attr);
int dos_rename(const char *from, const char *to);
void cmd_tail(char *buf, unsigned psp);
extern unsigned __psp; /* the program segment prefix, kept by the same start-up code */
extern unsigned __envseg; /* set by bcc's DOS start-up code */

#asm
  .text
  export _dos_open
_dos_open:
  push bp
  mov bp,sp
  mov dx,[bp+4]
  mov ax,#$3D00
  int #$21
  jnc open_ok
  mov ax,#-1
open_ok:
  pop bp
  ret

  export _dos_create
_dos_create:
  push bp
  mov bp,sp
  mov dx,[bp+4]
  mov cx,#$20
  mov ah,#$3C
  int #$21
  jnc create_ok
  mov ax,#-1
create_ok:
  pop bp
  ret

  export _dos_read
_dos_read:
  push bp
  mov bp,sp
  mov bx,[bp+4]
  mov dx,[bp+6]
  mov cx,[bp+8]
  mov ah,#$3F
  int #$21
  jnc read_ok
  mov ax,#-1
read_ok:
  pop bp
  ret

  export _dos_write
_dos_write:
  push bp
  mov bp,sp
  mov bx,[bp+4]
  mov dx,[bp+6]
  mov cx,[bp+8]
  mov ah,#$40
  int #$21
  jnc write_ok
  mov ax,#-1
write_ok:
  pop bp
  ret

  export _dos_close
_dos_close:
  push bp
  mov bp,sp
  mov bx,[bp+4]
  mov ah,#$3E
  int #$21
  mov ax,#0
  jnc close_ok
  mov ax,#-1
close_ok:
  pop bp
  ret

  export _dos_seek
_dos_seek:
  push bp
  mov bp,sp
  mov bx,[bp+4]
  mov dx,[bp+6]
  mov cx,[bp+8]
  mov ax,#$4200
  int #$21
  mov ax,#0
  jnc seek_ok
  mov ax,#-1
seek_ok:
  pop bp
  ret

! dos_size(h, &size): the file's length; leaves the position at its end. 0, or -1 on failure.
  export _dos_size
_dos_size:
  push bp
  mov bp,sp
  mov bx,[bp+4]
  xor cx,cx
  xor dx,dx
  mov ax,#$4202
  int #$21
  jc size_bad
  mov bx,[bp+6]
  mov [bx],ax
  mov [bx+2],dx
  xor ax,ax
  pop bp
  ret
size_bad:
  mov ax,#-1
  pop bp
  ret

  export _dos_settime
_dos_settime:
  push bp
  mov bp,sp
  mov bx,[bp+4]
  mov cx,[bp+6]
  mov dx,[bp+8]
  mov ax,#$5701
  int #$21
  mov ax,#0
  jnc settime_ok
  mov ax,#-1
settime_ok:
  pop bp
  ret

  export _dos_delete
_dos_delete:
  push bp
  mov bp,sp
  mov dx,[bp+4]
  mov ah,#$41
  int #$21
  mov ax,#0
  jnc delete_ok
  mov ax,#-1
delete_ok:
  pop bp
  ret

! dos_isdev(name): 1 when the name opens as a character device, as a driver name does, else 0.
  export _dos_isdev
_dos_isdev:
  push bp
  mov bp,sp
  mov dx,[bp+4]
  mov ax,#$3D00
  int #$21
  jc isdev_no
  mov bx,ax
  mov ax,#$4400
  int #$21
  mov ax,#0
  jc isdev_close
  test dl,#$80
  jz isdev_close
  mov ax,#1
isdev_close:
  push ax
  mov ah,#$3E
  int #$21
  pop ax
  pop bp
  ret
isdev_no:
  xor ax,ax
  pop bp
  ret

  export _dos_exit
_dos_exit:
  mov bx,sp
  mov al,[bx+2]
  mov ah,#$4C
  int #$21

! prog_path(buf, max, envseg): copies the program's path that DOS 3+ leaves after the environment.
  export _prog_path
_prog_path:
  push bp
  mov bp,sp
  push si
  push di
  push es
  cld
  mov di,[bp+4]
  mov cx,[bp+6]
  dec cx
  mov ax,[bp+8]
  push ds
  pop es
  push ds
  mov ds,ax
  xor si,si
pp_var:
  lodsb
  or al,al
  jnz pp_var
  lodsb
  or al,al
  jnz pp_var
  lodsw
pp_copy:
  jcxz pp_done
  lodsb
  or al,al
  jz pp_done
  stosb
  dec cx
  jmp pp_copy
pp_done:
  xor al,al
  stosb
  pop ds
  pop es
  pop di
  pop si
  pop bp
  xor ax,ax
  ret

! dos_getattr(name): the file's attributes, or -1 when it is not there.
  export _dos_getattr
_dos_getattr:
  push bp
  mov bp,sp
  mov dx,[bp+4]
  mov ax,#$4300
  int #$21
  mov ax,cx
  jnc getattr_ok
  mov ax,#-1
getattr_ok:
  pop bp
  ret

  export _dos_setattr
_dos_setattr:
  push bp
  mov bp,sp
  mov dx,[bp+4]
  mov cx,[bp+6]
  mov ax,#$4301
  int #$21
  mov ax,#0
  jnc setattr_ok
  mov ax,#-1
setattr_ok:
  pop bp
  ret

  export _dos_rename
_dos_rename:
  push bp
  mov bp,sp
  push di
  push es
  push ds
  pop es
  mov dx,[bp+4]
  mov di,[bp+6]
  mov ah,#$56
  int #$21
  mov ax,#0
  jnc rename_ok
  mov ax,#-1
rename_ok:
  pop es
  pop di
  pop bp
  ret

! cmd_tail(buf, psp): the command tail, its length byte first, 128 bytes from PSP:80h.
  export _cmd_tail
_cmd_tail:
  push bp
  mov bp,sp
  push si
  push di
  push ds
  push ds
  pop es
  mov di,[bp+4]
  mov ds,[bp+6]
  mov si,#$80
  mov cx,#128
  cld
  rep
  movsb
  pop ds
  pop di
  pop si
  pop bp
  ret
#endasm

#define E_SELF 1
#define E_CRC 2
#define E_DATA 3
#define E_WRITE 4
#define E_METHOD 5
#define E_NAME 6

#define RBUF 2048

static struct lzh_decoder dec;
static struct lzh_member mem;
static unsigned char rbuf[RBUF];
static unsigned rpos, rlen;
static lzh_u32 rnext; /* offset in our file of the byte after the buffered ones */
static int arc; /* handle of our own file */
static int out; /* handle of the file being written */
static int wfail;
static char path[128];
static char *self; /* the program's own file name, in path */

static unsigned slen(const char *s)
{
  unsigned n = 0;
  while (s[n]) n++;
  return n;
}

static void say(const char *s)
{
  dos_write(1, s, slen(s));
}

static void say_num(lzh_u32 v)
{
  char b[12];
  int i = 11;
  b[i] = 0;
  do {
    b[--i] = (char)('0' + (int)(v % 10));
    v /= 10;
  } while (v);
  say(b + i);
}

static void say_2(unsigned v)
{
  char b[3];
  b[0] = (char)('0' + v / 10 % 10);
  b[1] = (char)('0' + v % 10);
  b[2] = 0;
  say(b);
}

/* MS-DOS date and time as YYYY-MM-DD HH:MM:SS */
static void say_time(unsigned date, unsigned time)
{
  say_num((lzh_u32)(1980 + (date >> 9)));
  say("-");
  say_2((date >> 5) & 15);
  say("-");
  say_2(date & 31);
  say(" ");
  say_2(time >> 11);
  say(":");
  say_2((time >> 5) & 63);
  say(":");
  say_2((time & 31) * 2);
}

static void fail(const char *what, int code)
{
  if (mem.name[0]) {
    say(mem.name);
    say(": ");
  }
  say(what);
  say("\r\n");
  dos_exit(code);
}

static int arc_read(void *ctx, unsigned char *buf, unsigned len)
{
  unsigned done = 0;
  (void)ctx;
  while (done < len) {
    unsigned n;
    if (rpos == rlen) {
      int got = dos_read(arc, rbuf, RBUF);
      if (got < 0) return -1;
      if (got == 0) break;
      rpos = 0;
      rlen = (unsigned)got;
      rnext += (unsigned)got;
    }
    n = rlen - rpos;
    if (n > len - done) n = len - done;
    {
      unsigned i;
      for (i = 0; i < n; i++) buf[done + i] = rbuf[rpos + i];
    }
    rpos += n;
    done += n;
  }
  return (int)done;
}

/* Reading goes on at offset at of our file. */
static int arc_seek(lzh_u32 at)
{
  rpos = rlen = 0;
  rnext = at;
  return dos_seek(arc, (unsigned)(at & 0xFFFF), (unsigned)(at >> 16));
}

static int in_set(unsigned char c, const char *set)
{
  while (*set)
    if ((unsigned char)*set++ == c) return 1;
  return 0;
}

static int upper(int c)
{
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}

/* a, its letters folded to capitals as DOS does, is b (which is in capitals) */
static int same_name(const char *a, const char *b)
{
  while (*a && upper(*a) == *b) {
    a++;
    b++;
  }
  return upper(*a) == *b;
}

/* A plain DOS file name for the current folder: 1-8 bytes, optionally a dot and 1-3 more, no
   blank, control character or character DOS forbids (among them \ / : and the LZH folder mark
   0xFF), not a device, not "." or "..". A Shift-JIS character is two bytes, judged as a pair;
   one whose second byte is a character DOS forbids (0x5C among them) is refused, since a DOS
   without Shift-JIS reads that byte alone. */
static int plain_name(void)
{
  static char *devices[] = {"CON", "AUX", "PRN", "NUL", "COM1", "COM2", "COM3", "COM4",
                            "LPT1", "LPT2", "LPT3", "CLOCK$", 0};
  char stem[9];
  unsigned i, part = 0, limit = 8;
  int k;
  if (mem.name_len == 0 || mem.name_truncated || mem.has_dir || slen(mem.name) != mem.name_len) return 0;
  for (i = 0; i < mem.name_len; i++) {
    unsigned char c = (unsigned char)mem.name[i];
    unsigned width = 1;
    if (c == '.') {
      if (limit == 3 || part == 0) return 0;
      stem[part] = 0;
      limit = 3;
      part = 0;
      continue;
    }
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      unsigned char t = (unsigned char)mem.name[i + 1];
      if (!((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))) return 0;
      /* A DOS that does not know Shift-JIS reads the second byte alone: 0x5C would be a
         folder mark there, and [ ] | characters it forbids. */
      if (in_set(t, "[\\]|")) return 0;
      width = 2;
    } else if (c <= ' ' || c == 0x7F || c == 0x80 || c == 0xA0 || c >= 0xFD || in_set(c, "\"*+,/:;<=>?[\\]|")) {
      return 0;
    }
    if (part + width > limit) return 0;
    if (limit == 8) {
      stem[part] = (char)c;
      if (width == 2) stem[part + 1] = mem.name[i + 1];
    }
    part += width;
    i += width - 1;
  }
  if (part == 0) return 0; /* "NAME." */
  if (limit == 8) stem[part] = 0;
  for (k = 0; devices[k]; k++)
    if (same_name(stem, devices[k])) return 0;
  return !dos_isdev(mem.name);
}

static void refuse_name(const char *why)
{
  unsigned i;
  say("\"");
  for (i = 0; i < mem.name_len; i++) {
    char c = mem.name[i];
    if ((unsigned char)c < ' ' || c == 0x7F) c = '?';
    dos_write(1, &c, 1);
  }
  say("\": ");
  say(why);
  say("; nothing was extracted\r\n");
  dos_exit(E_NAME);
}

/* A member named like the program would be written over it: whatever the current folder, such
   a member is refused. */
static void check_name(void)
{
  if (!plain_name()) refuse_name("not a plain file name for this folder");
  if (same_name(mem.name, self)) refuse_name("the name of this program");
}

/* Where a header could not be read: the same words in the walk and in the extraction. */
static void bad_header(int r, int n)
{
  mem.name[0] = 0;
  if (r == 2) fail(n ? "archive truncated" : "no archive attached", n ? E_DATA : E_SELF);
  fail(r == LZH_E_TRUNC ? "archive truncated" : "damaged archive header", E_DATA);
}

static int file_write(void *ctx, const unsigned char *buf, unsigned len)
{
  (void)ctx;
  if (dos_write(out, buf, len) != (int)len) {
    wfail = 1;
    return 1;
  }
  return 0;
}

static void abandon(const char *what, int code)
{
  dos_close(out);
  dos_delete(mem.name);
  fail(what, code);
}

/* ---- Checking a restore ---------------------------------------------------------------------
 * COMMAND.COM's Copy sets no exit code, so the restore batch asks this program to check what
 * its copies did. The batch lists its targets in label lines, which COMMAND.COM never runs:
 *   :Target J F PATH
 * J is the staged copy J.ast in the current folder (the batch's temporary folder), F is '=' for a
 * path of the names the files had at backup time and '~' for one that goes through a short
 * alias, and PATH is written as in the batch's other lines, each % doubled.
 *   NAME /P COUNT [BATCH]  before the copies: clears the read-only, hidden and system attributes
 *       of each target that is there, so that its Copy can write it. A target reached through an
 *       alias whose bytes differ from its copy is not written over: the alias may name another
 *       file by now (FAT gives a freed alias to the next long name), so its copy is renamed J.kep
 *       and the batch's Copy finds nothing to copy.
 *   NAME /V COUNT [BATCH]  after the copies: compares every target with its copy, length and
 *       bytes, names each one that did not come back, and only when all COUNT are exact writes
 *       the mark VERIFIED in the current folder and ends 0; otherwise it ends 1.
 * Either ends 3 (nothing done) when the batch cannot be read or its list is not whole, 4 when a
 * copy cannot be set aside or the mark cannot be written.
 * BATCH is the batch file; without it, this program's own path with .BAT for .EXE. The batch
 * must list exactly COUNT targets, numbered from 0: a list cut short proves nothing. */
#define CBUF 512 /* the batch's lines are read through cbuf; files are compared in rbuf's halves */
static unsigned char cbuf[CBUF];
static char line[200];
static char args[129];
static char target[160];
static char staged[16];
static int lfile;
static unsigned lpos, llen;

/* The next line of the batch into line[]; 0 at its end. A line too long is cut, which leaves it
   no label of ours. */
static int next_line(void)
{
  unsigned n = 0;
  int any = 0;
  for (;;) {
    char c;
    if (lpos == llen) {
      int got = dos_read(lfile, cbuf, CBUF);
      if (got <= 0) break;
      lpos = 0;
      llen = (unsigned)got;
    }
    c = (char)cbuf[lpos++];
    any = 1;
    if (c == '\n') break;
    if (c != '\r' && n < sizeof line - 1) line[n++] = c;
  }
  line[n] = 0;
  return any;
}

static void staged_name(unsigned j, const char *ext)
{
  char b[6];
  int i = 5, k = 0;
  b[i] = 0;
  do {
    b[--i] = (char)('0' + j % 10);
    j /= 10;
  } while (j);
  while (b[i]) staged[k++] = b[i++];
  while (*ext) staged[k++] = *ext++;
  staged[k] = 0;
}

/* Reads a decimal number at *p and moves past it. */
static unsigned read_num(char **p)
{
  unsigned v = 0;
  while (**p >= '0' && **p <= '9') v = v * 10 + (unsigned)(*(*p)++ - '0');
  return v;
}

static char *skip_blanks(char *p)
{
  while (*p == ' ') p++;
  return p;
}

/* 0 when the two files hold the same bytes, 1 when they differ, 2 when the first is not there,
   3 when the second cannot be read. */
static int compare(const char *a, const char *b)
{
  int ha, hb, r = 0;
  lzh_u32 la, lb;
  ha = dos_open(a);
  if (ha < 0) return 2;
  hb = dos_open(b);
  if (hb < 0) {
    dos_close(ha);
    return 3;
  }
  if (dos_size(ha, &la) || dos_size(hb, &lb)) r = 3;
  else if (la != lb) r = 1;
  else if (dos_seek(ha, 0, 0) || dos_seek(hb, 0, 0)) r = 3;
  while (r == 0) {
    int na = dos_read(ha, rbuf, RBUF / 2), nb = dos_read(hb, rbuf + RBUF / 2, RBUF / 2), i;
    if (na < 0 || nb < 0) r = 3;
    else if (na != nb) r = 1;
    else if (na == 0) break;
    else
      for (i = 0; i < na && r == 0; i++)
        if (rbuf[i] != rbuf[RBUF / 2 + i]) r = 1;
  }
  dos_close(ha);
  dos_close(hb);
  return r;
}

static void name_target(const char *what)
{
  say("  Not restored: ");
  say(target);
  say(what);
  say("\r\n");
}

static void restore_check(void)
{
  char *tail = args + 1, mode, *batch;
  unsigned i, count, j, listed, bad = 0;
  int pass;
  cmd_tail(args, __psp);
  i = (unsigned char)args[0];
  args[i < 127 ? i + 1 : 128] = 0;
  tail = skip_blanks(tail);
  if (tail[0] != '/' || (tail[1] != 'P' && tail[1] != 'p' && tail[1] != 'V' && tail[1] != 'v')) return;
  mode = (char)(tail[1] & ~32);
  tail = skip_blanks(tail + 2);
  count = read_num(&tail);
  batch = skip_blanks(tail);
  for (i = 0; batch[i] && batch[i] != ' '; i++) {
  }
  batch[i] = 0;
  if (!batch[0]) {
    prog_path(path, sizeof path, __envseg);
    i = slen(path);
    if (i < 4) fail("cannot find the restore batch", E_DATA);
    path[i - 3] = 'B';
    path[i - 2] = 'A';
    path[i - 1] = 'T';
    batch = path;
  }
  lfile = dos_open(batch);
  if (lfile < 0) {
    say(batch);
    fail(": cannot read the restore batch", E_DATA);
  }
  /* The whole list is read once before anything is done, so that a list cut short changes
     nothing. */
  for (pass = 0; pass < 2; pass++) {
    if (dos_seek(lfile, 0, 0)) fail("cannot read the restore batch", E_DATA);
    lpos = llen = 0;
    listed = 0;
    while (next_line()) {
      static char mark[] = ":Target ";
      char *p = line, *q = target, flag;
      for (i = 0; mark[i] && p[i] == mark[i]; i++) {
      }
      if (mark[i]) continue;
      p += i;
      j = read_num(&p);
      if (j != listed || p[0] != ' ' || (p[1] != '=' && p[1] != '~') || p[2] != ' ') break;
      flag = p[1];
      for (p += 3; *p && q < target + sizeof target - 1; p++) {
        if (p[0] == '%' && p[1] == '%') p++;
        *q++ = *p;
      }
      *q = 0;
      listed++;
      if (!pass) continue;
      staged_name(j, ".ast");
      if (mode == 'P') {
        int attr = dos_getattr(target);
        if (attr < 0) continue;
        if (flag == '~' && compare(staged, target) != 0) {
          char kept[16];
          for (i = 0; staged[i]; i++) kept[i] = staged[i];
          kept[i] = 0;
          staged_name(j, ".kep");
          if (dos_rename(kept, staged)) fail("cannot set a copy aside", E_WRITE);
          say("  Left as it is: ");
          say(target);
          say("\r\n    (DOS cannot tell whether this short name still names the long-named file backed up)\r\n");
          continue;
        }
        if (attr & 7) dos_setattr(target, (unsigned)attr & ~7U);
        continue;
      }
      switch (compare(staged, target)) {
      case 0:
        continue;
      case 1:
        name_target(" (its length or bytes differ from the backup)");
        break;
      case 2:
        staged_name(j, ".kep");
        if (dos_getattr(staged) >= 0) {
          name_target("");
          say("    (left as it is; the backup's copy is ");
          say(staged);
          say(" in this folder: copy it there if that file is the one backed up)\r\n");
        } else {
          name_target(" (the backup's copy is missing)");
        }
        break;
      default:
        name_target(" (it is not there or cannot be read)");
        break;
      }
      bad++;
    }
    if (listed != count) {
      say(batch);
      fail(": the list of restored files is not whole", E_DATA);
    }
  }
  dos_close(lfile);
  if (mode == 'V') {
    int h;
    if (bad) dos_exit(1);
    h = dos_create("VERIFIED");
    if (h < 0 || dos_close(h)) fail("cannot write the mark VERIFIED", E_WRITE);
  }
  dos_exit(0);
}

int main()
{
  unsigned char mz[32];
  lzh_u32 start, size, at, next;
  unsigned i;
  int r, n;
  unsigned short crc;

  mem.name[0] = 0;
  restore_check(); /* returns unless asked to check a restore */
  rpos = rlen = 0;
  rnext = 0;
  wfail = 0;
  prog_path(path, sizeof path, __envseg);
  self = path;
  for (i = 0; path[i]; i++) {
    unsigned char c = (unsigned char)path[i];
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      if (path[i + 1]) i++; /* a Shift-JIS pair: its second byte is no folder mark */
    } else {
      path[i] = (char)upper(c); /* DOS folds names to capitals: the path opens the same */
      if (c == '\\' || c == ':') self = path + i + 1;
    }
  }
  arc = dos_open(path);
  if (arc < 0) fail("cannot open the program file", E_SELF);
  if (dos_read(arc, mz, 32) != 32 || mz[0] != 'M' || mz[1] != 'Z')
    fail("not a self-extracting archive", E_SELF);
  /* the archive starts where the image that DOS loads ends */
  start = (lzh_u32)(mz[4] | ((unsigned)mz[5] << 8)) * 512UL;
  n = (int)(mz[2] | ((unsigned)mz[3] << 8));
  if (n) start -= (unsigned)(512 - n);
  if (dos_size(arc, &size) || arc_seek(start)) fail("not a self-extracting archive", E_SELF);
  if (start > size) fail("program file cut short", E_SELF);

  /* The whole archive first, with every name. Each member's data must end inside the file,
     and the next header follow it: a size that wraps round, or points back to a header
     already seen, would send the walk round for ever. The extraction below takes the same
     path, so it writes no member this walk has not passed. */
  at = start;
  n = 0;
  for (;;) {
    r = lzh_read_header(&mem, arc_read, 0);
    if (r == 0) break;
    if (r != 1) bad_header(r, n);
    check_name();
    if (mem.dicbit < 0 || mem.dicbit > LZH_MAX_DICBIT) fail("unsupported method", E_METHOD);
    at += mem.header_size;
    next = at + mem.packed;
    if (next < at) fail("damaged archive header", E_DATA);
    if (next > size || arc_seek(next)) fail("archive truncated", E_DATA);
    at = next;
    n++;
  }
  mem.name[0] = 0;
  if (n == 0) fail("no file in the archive", E_SELF);
  if (arc_seek(start)) fail("not a self-extracting archive", E_SELF);

  n = 0;
  for (;;) {
    r = lzh_read_header(&mem, arc_read, 0);
    if (r == 0) break;
    if (r != 1) bad_header(r, n);
    if (mem.dicbit < 0 || mem.dicbit > LZH_MAX_DICBIT) fail("unsupported method", E_METHOD);
    check_name(); /* the walk above saw this member already */
    out = dos_create(mem.name);
    if (out < 0) fail("cannot create", E_WRITE);
    wfail = 0;
    r = lzh_decode(&dec, mem.dicbit, mem.packed, mem.original, arc_read, file_write, 0, &crc);
    if (r == LZH_E_WRITE || wfail) abandon("write error (disk full?)", E_WRITE);
    if (r == LZH_E_TRUNC) abandon("archive truncated", E_DATA);
    if (r != LZH_OK) abandon("damaged data", E_DATA);
    if (mem.has_crc && crc != mem.crc) abandon("CRC error", E_CRC);
    if (mem.level != 2) dos_settime(out, mem.dos_time, mem.dos_date);
    if (dos_close(out)) abandon("write error (disk full?)", E_WRITE);
    say(mem.name);
    say("  ");
    say_num(mem.original);
    say(" bytes  ");
    if (mem.level != 2) {
      say_time(mem.dos_date, mem.dos_time);
      say("  ");
    }
    say("OK\r\n");
    n++;
  }
  dos_exit(0);
  return 0;
}
