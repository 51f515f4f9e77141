/*
 * LZH member decoder and header reader, shared by the library (native and Win32) and the
 * 16-bit DOS self-extractor. Written in plain C89 so that `bcc -ansi` (16-bit int, 32-bit
 * long) compiles the very same source as gcc and mingw.
 *
 * Everything is callback driven: the caller supplies a read function for the archive bytes
 * and a write function for the decoded bytes, so the DOS stub can use INT 21h handles and the
 * library can use memory buffers or files.
 *
 * Methods: -lh0- / -lz4- (stored), -lh4-, -lh5-, -lh6-, -lh7-. The window size the decoder
 * was compiled for (LZH_MAX_DICBIT, 16 by default, 13 in the DOS stub) limits which of the
 * compressed methods it accepts.
 */
#ifndef NEMURIS_ARCHIVER_LZH_DECODE_H
#define NEMURIS_ARCHIVER_LZH_DECODE_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__BCC__)
typedef unsigned long lzh_u32;
#else
#include <stdint.h>
typedef uint32_t lzh_u32;
#endif

#ifndef LZH_MAX_DICBIT
#define LZH_MAX_DICBIT 16
#endif
#ifndef LZH_INBUF
#define LZH_INBUF 8192
#endif
#ifndef LZH_CTBITS
#define LZH_CTBITS 12
#endif
#define LZH_PTBITS 8
/* Blocks of fewer symbols than LZH_SMALL_BLOCK use LZH_SMALL_CTBITS first-level bits. */
#ifndef LZH_SMALL_BLOCK
#define LZH_SMALL_BLOCK 2048
#endif
#ifndef LZH_SMALL_CTBITS
#define LZH_SMALL_CTBITS 9
#endif
#ifndef LZH_NAME_MAX
#define LZH_NAME_MAX 255
#endif

#define LZH_NC 510 /* 256 literals + match lengths 3..256 */
#define LZH_NT 19  /* code-length alphabet of the pre-tree */
#define LZH_NPMAX 19

/* Results of lzh_decode() and lzh_read_header(). */
#define LZH_OK 0
#define LZH_E_READ (-1)     /* the read callback failed */
#define LZH_E_WRITE (-2)    /* the write callback failed */
#define LZH_E_TRUNC (-3)    /* the data ends before the member does */
#define LZH_E_DATA (-4)     /* the compressed bit stream is corrupt */
#define LZH_E_METHOD (-5)   /* method unknown or window too large for this build */
#define LZH_E_HEADER (-6)   /* header malformed (size, checksum, level) */

/* Returns the number of bytes read (0 at end of input) or a negative value on error. */
typedef int (*lzh_read_fn)(void *ctx, unsigned char *buf, unsigned len);
/* Returns 0 when all len bytes were written, non-zero on error. */
typedef int (*lzh_write_fn)(void *ctx, const unsigned char *buf, unsigned len);

/* CRC-16 as used by LZH (reflected polynomial 0xA001, initial value 0). Built with
   LZH_SMALL_CODE (the DOS self-extractor, where every byte of code counts) the decoder brings
   its own bytewise one and copies matches by one general loop; otherwise the library's
   lzh_archive.cpp provides the CRC-16 and runs that do not wrap take a shorter loop. */
unsigned short lzh_crc16(unsigned short crc, const unsigned char *p, unsigned len);

/* Maps a five-character method id such as "-lh5-" to its window bits: 0 for stored,
   12/13/15/16 for -lh4-/-lh5-/-lh6-/-lh7-, -1 when unknown. */
int lzh_method_dicbit(const char *id);

struct lzh_huff {
  unsigned char *len;
  unsigned short *sorted; /* symbols ordered by (length, symbol) */
  unsigned short *table;  /* first-level lookup: (length << 9) | symbol */
  int tbits;
  unsigned short first[17]; /* first canonical code of each length */
  unsigned short count[17];
  unsigned short offs[17];
};

struct lzh_decoder {
  /* input */
  lzh_read_fn rd;
  void *ctx;
  lzh_u32 packed_left; /* bytes not yet fetched from the reader */
  unsigned inpos, inlen;
  unsigned injected;   /* zero bits appended past the end of the data */
  lzh_u32 bits;        /* bit buffer, next bit in the top position */
  int nbits;
  int err;
  /* output */
  lzh_write_fn wr;
  unsigned wpos;
  lzh_u32 produced;
  unsigned short crc;
  /* Huffman state */
  struct lzh_huff c, p;
  lzh_u32 block_left;
  int np, pbit;
  unsigned char clen[LZH_NC];
  unsigned char plen[LZH_NPMAX];
  unsigned short csorted[LZH_NC];
  unsigned short psorted[LZH_NPMAX];
  unsigned short ctable[1 << LZH_CTBITS];
  unsigned short ptable[1 << LZH_PTBITS];
  unsigned char in[LZH_INBUF];
  unsigned char window[1L << LZH_MAX_DICBIT];
};

/* Decodes one member. packed is the size of the member's data in the archive, original the
   size it decodes to; dicbit comes from lzh_method_dicbit(). On LZH_OK *crc_out holds the
   CRC-16 of the decoded bytes (the caller compares it with the header's). At most packed
   bytes are requested from rd. */
int lzh_decode(struct lzh_decoder *d, int dicbit, lzh_u32 packed, lzh_u32 original,
               lzh_read_fn rd, lzh_write_fn wr, void *ctx, unsigned short *crc_out);

struct lzh_member {
  char method[6];       /* NUL-terminated, e.g. "-lh5-" */
  int dicbit;           /* lzh_method_dicbit(method) */
  int level;            /* header level 0, 1 or 2 */
  lzh_u32 packed;       /* bytes of member data following the header */
  lzh_u32 original;
  unsigned dos_time, dos_date; /* levels 0 and 1 */
  lzh_u32 unix_time;    /* level 2, or the 0x54 extension */
  int has_unix_time;
  unsigned char attr;
  unsigned char os_id;
  unsigned short crc;
  int has_crc;
  int has_dir;          /* a directory extension was present */
  int name_truncated;
  unsigned name_len;
  char name[LZH_NAME_MAX + 1];
  lzh_u32 header_size;  /* bytes the header took in the archive */
};

/* Reads the next header. Returns 1 when a header was read, 0 at the end marker (a 0 byte),
   2 when the input ended where a header should start (no end marker), or a negative
   LZH_E_* code. */
int lzh_read_header(struct lzh_member *m, lzh_read_fn rd, void *ctx);

#ifdef __cplusplus
}
#endif
#endif
