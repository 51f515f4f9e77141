/*
 * LZH member decoder and header reader. See lzh_decode.h.
 *
 * Portability notes for the 16-bit build: int and unsigned are 16 bits there, so anything
 * that can exceed 65535 (sizes, counts, the bit buffer) is lzh_u32, shifts of plain ints stay
 * below 16, and no library function is called.
 */
#include "archiver/lzh_decode.h"

#ifdef LZH_SMALL_CODE
/* The DOS self-extractor's CRC-16: a byte a step from one 512-byte table, small for the stub.
   The hosted builds leave it out and take the library's, eight bytes a step (lzh_archive.cpp
   defines lzh_crc16 from the tables its writer uses). */
static const unsigned short crc_table[256] = {
  0x0000, 0xC0C1, 0xC181, 0x0140, 0xC301, 0x03C0, 0x0280, 0xC241,
  0xC601, 0x06C0, 0x0780, 0xC741, 0x0500, 0xC5C1, 0xC481, 0x0440,
  0xCC01, 0x0CC0, 0x0D80, 0xCD41, 0x0F00, 0xCFC1, 0xCE81, 0x0E40,
  0x0A00, 0xCAC1, 0xCB81, 0x0B40, 0xC901, 0x09C0, 0x0880, 0xC841,
  0xD801, 0x18C0, 0x1980, 0xD941, 0x1B00, 0xDBC1, 0xDA81, 0x1A40,
  0x1E00, 0xDEC1, 0xDF81, 0x1F40, 0xDD01, 0x1DC0, 0x1C80, 0xDC41,
  0x1400, 0xD4C1, 0xD581, 0x1540, 0xD701, 0x17C0, 0x1680, 0xD641,
  0xD201, 0x12C0, 0x1380, 0xD341, 0x1100, 0xD1C1, 0xD081, 0x1040,
  0xF001, 0x30C0, 0x3180, 0xF141, 0x3300, 0xF3C1, 0xF281, 0x3240,
  0x3600, 0xF6C1, 0xF781, 0x3740, 0xF501, 0x35C0, 0x3480, 0xF441,
  0x3C00, 0xFCC1, 0xFD81, 0x3D40, 0xFF01, 0x3FC0, 0x3E80, 0xFE41,
  0xFA01, 0x3AC0, 0x3B80, 0xFB41, 0x3900, 0xF9C1, 0xF881, 0x3840,
  0x2800, 0xE8C1, 0xE981, 0x2940, 0xEB01, 0x2BC0, 0x2A80, 0xEA41,
  0xEE01, 0x2EC0, 0x2F80, 0xEF41, 0x2D00, 0xEDC1, 0xEC81, 0x2C40,
  0xE401, 0x24C0, 0x2580, 0xE541, 0x2700, 0xE7C1, 0xE681, 0x2640,
  0x2200, 0xE2C1, 0xE381, 0x2340, 0xE101, 0x21C0, 0x2080, 0xE041,
  0xA001, 0x60C0, 0x6180, 0xA141, 0x6300, 0xA3C1, 0xA281, 0x6240,
  0x6600, 0xA6C1, 0xA781, 0x6740, 0xA501, 0x65C0, 0x6480, 0xA441,
  0x6C00, 0xACC1, 0xAD81, 0x6D40, 0xAF01, 0x6FC0, 0x6E80, 0xAE41,
  0xAA01, 0x6AC0, 0x6B80, 0xAB41, 0x6900, 0xA9C1, 0xA881, 0x6840,
  0x7800, 0xB8C1, 0xB981, 0x7940, 0xBB01, 0x7BC0, 0x7A80, 0xBA41,
  0xBE01, 0x7EC0, 0x7F80, 0xBF41, 0x7D00, 0xBDC1, 0xBC81, 0x7C40,
  0xB401, 0x74C0, 0x7580, 0xB541, 0x7700, 0xB7C1, 0xB681, 0x7640,
  0x7200, 0xB2C1, 0xB381, 0x7340, 0xB101, 0x71C0, 0x7080, 0xB041,
  0x5000, 0x90C1, 0x9181, 0x5140, 0x9301, 0x53C0, 0x5280, 0x9241,
  0x9601, 0x56C0, 0x5780, 0x9741, 0x5500, 0x95C1, 0x9481, 0x5440,
  0x9C01, 0x5CC0, 0x5D80, 0x9D41, 0x5F00, 0x9FC1, 0x9E81, 0x5E40,
  0x5A00, 0x9AC1, 0x9B81, 0x5B40, 0x9901, 0x59C0, 0x5880, 0x9841,
  0x8801, 0x48C0, 0x4980, 0x8941, 0x4B00, 0x8BC1, 0x8A81, 0x4A40,
  0x4E00, 0x8EC1, 0x8F81, 0x4F40, 0x8D01, 0x4DC0, 0x4C80, 0x8C41,
  0x4400, 0x84C1, 0x8581, 0x4540, 0x8701, 0x47C0, 0x4680, 0x8641,
  0x8201, 0x42C0, 0x4380, 0x8341, 0x4100, 0x81C1, 0x8081, 0x4040,
};

unsigned short lzh_crc16(unsigned short crc, const unsigned char *p, unsigned len)
{
  while (len--) crc = (unsigned short)((crc >> 8) ^ crc_table[(crc ^ *p++) & 0xFF]);
  return crc;
}
#endif

int lzh_method_dicbit(const char *id)
{
  if (id[0] != '-' || id[4] != '-') return -1;
  if (id[1] == 'l' && id[2] == 'h') {
    switch (id[3]) {
    case '0': return 0;
    case '4': return 12;
    case '5': return 13;
    case '6': return 15;
    case '7': return 16;
    }
    return -1;
  }
  if (id[1] == 'l' && id[2] == 'z' && id[3] == '4') return 0;
  return -1;
}

/* ---- bit input ------------------------------------------------------------------------ */

/* The few steps every decoded symbol takes, put in their callers' loops by gcc in the hosted
   builds (a call and its return cost about as much as the steps); the self-extractor keeps
   one copy of each, its code being what it must keep small. */
#if defined(__GNUC__) && !defined(LZH_SMALL_CODE)
#define LZH_STEP __inline__ __attribute__((always_inline))
#else
#define LZH_STEP
#endif


static unsigned next_byte(struct lzh_decoder *d)
{
  if (d->inpos == d->inlen) {
    unsigned want;
    int got;
    if (d->packed_left == 0 || d->err) {
      d->injected += 8;
      return 0;
    }
    want = d->packed_left > (lzh_u32)LZH_INBUF ? (unsigned)LZH_INBUF : (unsigned)d->packed_left;
    got = d->rd(d->ctx, d->in, want);
    if (got <= 0) {
      if (got < 0) d->err = LZH_E_READ;
      d->packed_left = 0; /* the archive is shorter than its header says */
      d->injected += 8;
      return 0;
    }
    d->inpos = 0;
    d->inlen = (unsigned)got;
    d->packed_left -= (unsigned)got;
  }
  return d->in[d->inpos++];
}

static void fill(struct lzh_decoder *d)
{
  while (d->nbits <= 24) {
    d->bits |= (lzh_u32)next_byte(d) << (24 - d->nbits);
    d->nbits += 8;
  }
}

/* The next 16 bits without consuming them. */
#define PEEK16(d) ((unsigned)((d)->bits >> 16) & 0xFFFFU)

static LZH_STEP void drop(struct lzh_decoder *d, int n)
{
  d->bits <<= n;
  d->nbits -= n;
  if ((unsigned)d->nbits < d->injected && !d->err) d->err = LZH_E_TRUNC;
}

static unsigned getbits(struct lzh_decoder *d, int n)
{
  unsigned v;
  if (n == 0) return 0;
  if (d->nbits < 16) fill(d);
  v = PEEK16(d) >> (16 - n);
  drop(d, n);
  return v;
}

/* ---- Huffman tables ------------------------------------------------------------------- */

#define LONGCODE 0xFFFFU

/* Builds the decoding tables of h from h->len[0..n-1]; the symbols from n on have no code
   (a block lists the lengths only up to its last used symbol). The code must be complete. */
static int build(struct lzh_huff *h, int n)
{
  lzh_u32 kraft = 0, code = 0;
  unsigned next[17];
  unsigned tsize = 1U << h->tbits;
  int i, l;
  unsigned k;
  for (l = 0; l <= 16; l++) h->count[l] = 0;
  /* Unused symbols (length 0) are most of a small member's: they are skipped, not counted. */
  for (i = 0; i < n; i++) {
    unsigned len = h->len[i];
    if (len) {
      if (len > 16) return LZH_E_DATA;
      h->count[len]++;
    }
  }
  for (l = 1; l <= 16; l++) kraft += (lzh_u32)h->count[l] << (16 - l);
  if (kraft != 0x10000UL) return LZH_E_DATA;
  k = 0;
  for (l = 1; l <= 16; l++) {
    h->first[l] = (unsigned short)code;
    h->offs[l] = (unsigned short)k;
    next[l] = k;
    k += h->count[l];
    code = (code + h->count[l]) << 1;
  }
  for (i = 0; i < n; i++)
    if (h->len[i]) h->sorted[next[h->len[i]]++] = (unsigned short)i;
  /* Canonical codes no longer than tbits fill the table from its start, one after another;
     the longer ones share the rest, whose entries say "look further": each entry is written
     once. */
  k = 0;
  for (l = 1; l <= h->tbits; l++) {
    unsigned j, span = 1U << (h->tbits - l);
    for (j = 0; j < h->count[l]; j++) {
      unsigned short e = (unsigned short)(((unsigned)l << 9) | h->sorted[h->offs[l] + j]);
      unsigned end = k + span;
      while (k < end) h->table[k++] = e;
    }
  }
  while (k < tsize) h->table[k++] = LONGCODE;
  return LZH_OK;
}

/* A tree that holds a single symbol: zero-length code. */
static void build_single(struct lzh_huff *h, unsigned sym)
{
  unsigned k, tsize = 1U << h->tbits;
  for (k = 0; k < tsize; k++) h->table[k] = (unsigned short)sym;
}

static LZH_STEP unsigned decode_sym(struct lzh_decoder *d, struct lzh_huff *h)
{
  unsigned v, e;
  int l;
  if (d->nbits < 16) fill(d);
  v = PEEK16(d);
  e = h->table[v >> (16 - h->tbits)];
  if (e != LONGCODE) {
    drop(d, (int)(e >> 9));
    return e & 0x1FF;
  }
  for (l = h->tbits + 1; l <= 16; l++) {
    unsigned c = v >> (16 - l);
    if (c >= h->first[l] && c - h->first[l] < h->count[l]) {
      drop(d, l);
      return h->sorted[h->offs[l] + (c - h->first[l])];
    }
  }
  d->err = LZH_E_DATA;
  return 0;
}

/* Code lengths written as 3 bits, 7 meaning "7 plus the number of 1 bits that follow". */
static int read_pt_len(struct lzh_decoder *d, int nn, int nbit, int special)
{
  int i, n = (int)getbits(d, nbit);
  if (n == 0) {
    unsigned c = getbits(d, nbit);
    if ((int)c >= nn) return LZH_E_DATA;
    build_single(&d->p, c);
    return d->err;
  }
  if (n > nn) return LZH_E_DATA;
  i = 0;
  while (i < n) {
    unsigned c = getbits(d, 3);
    if (c == 7) {
      while (getbits(d, 1)) {
        if (++c > 16 || d->err) return d->err ? d->err : LZH_E_DATA;
      }
    }
    d->plen[i++] = (unsigned char)c;
    if (i == special) {
      unsigned z = getbits(d, 2);
      if (i + (int)z > nn) return LZH_E_DATA;
      while (z--) d->plen[i++] = 0;
    }
  }
  if (d->err) return d->err;
  return build(&d->p, i);
}

static int read_c_len(struct lzh_decoder *d)
{
  int i, n = (int)getbits(d, 9);
  if (n == 0) {
    unsigned c = getbits(d, 9);
    if (c >= LZH_NC) return LZH_E_DATA;
    build_single(&d->c, c);
    return d->err;
  }
  if (n > LZH_NC) return LZH_E_DATA;
  i = 0;
  while (i < n) {
    unsigned c = decode_sym(d, &d->p);
    if (d->err) return d->err;
    if (c <= 2) {
      unsigned z;
      if (c == 0) z = 1;
      else if (c == 1) z = getbits(d, 4) + 3;
      else z = getbits(d, 9) + 20;
      if (i + (int)z > n) return LZH_E_DATA;
      while (z--) d->clen[i++] = 0;
    } else {
      d->clen[i++] = (unsigned char)(c - 2);
    }
  }
  if (d->err) return d->err;
  return build(&d->c, n);
}

static int read_block_header(struct lzh_decoder *d)
{
  int r;
  unsigned size = getbits(d, 16);
  d->block_left = size ? (lzh_u32)size : 65536UL;
  /* A short block (a small file is one) decodes too few symbols to repay filling the whole
     first-level table: it gets a smaller one, and its few longer codes take the slow way. */
  d->c.tbits = d->block_left < LZH_SMALL_BLOCK && LZH_CTBITS > LZH_SMALL_CTBITS ? LZH_SMALL_CTBITS
                                                                                 : LZH_CTBITS;
  r = read_pt_len(d, LZH_NT, 5, 3);
  if (r) return r;
  r = read_c_len(d);
  if (r) return r;
  return read_pt_len(d, d->np, d->pbit, -1);
}

/* ---- output --------------------------------------------------------------------------- */

static int flush(struct lzh_decoder *d, unsigned from, unsigned to)
{
  if (to > from) {
    d->crc = lzh_crc16(d->crc, d->window + from, to - from);
    if (d->wr(d->ctx, d->window + from, to - from)) return LZH_E_WRITE;
  }
  return LZH_OK;
}

static int decode_stored(struct lzh_decoder *d, lzh_u32 original)
{
  while (original > 0) {
    unsigned want = original > (lzh_u32)LZH_INBUF ? (unsigned)LZH_INBUF : (unsigned)original;
    int got;
    if (d->packed_left < want) return LZH_E_TRUNC;
    got = d->rd(d->ctx, d->in, want);
    if (got < 0) return LZH_E_READ;
    if (got == 0) return LZH_E_TRUNC;
    d->crc = lzh_crc16(d->crc, d->in, (unsigned)got);
    if (d->wr(d->ctx, d->in, (unsigned)got)) return LZH_E_WRITE;
    original -= (unsigned)got;
    d->packed_left -= (unsigned)got;
  }
  return LZH_OK;
}

static int decode_lz(struct lzh_decoder *d, int dicbit, lzh_u32 original)
{
  /* dicbit never exceeds 13 where unsigned is 16 bits (LZH_MAX_DICBIT) */
  unsigned wsize = 1U << dicbit;
  unsigned mask = wsize - 1;
  unsigned start = 0;
  int r;
  d->c.len = d->clen; d->c.sorted = d->csorted; d->c.table = d->ctable; d->c.tbits = LZH_CTBITS;
  d->p.len = d->plen; d->p.sorted = d->psorted; d->p.table = d->ptable; d->p.tbits = LZH_PTBITS;
  d->np = dicbit + 1;
  if (d->np < 14) d->np = 14; /* -lh4- archives use the -lh5- position alphabet */
  d->pbit = dicbit <= 13 ? 4 : 5;
  d->block_left = 0;
  d->wpos = 0;
  d->produced = 0;
  while (d->produced < original) {
    unsigned c;
    if (d->block_left == 0) {
      r = read_block_header(d);
      if (r) return r;
    }
    d->block_left--;
    c = decode_sym(d, &d->c);
    if (d->err) return d->err;
    if (c < 256) {
      d->window[d->wpos++] = (unsigned char)c;
      d->produced++;
      if ((d->wpos & mask) == 0) {
        r = flush(d, start, d->wpos);
        if (r) return r;
        d->wpos = start = 0;
      }
    } else {
      unsigned len = c - 253, j = decode_sym(d, &d->p), dist, from;
      if (d->err) return d->err;
      dist = j ? (1U << (j - 1)) + getbits(d, (int)j - 1) : 0;
      if (d->err) return d->err;
      if (dist >= wsize || (lzh_u32)dist >= d->produced) return LZH_E_DATA;
      if ((lzh_u32)len > original - d->produced) return LZH_E_DATA;
      d->produced += len;
      from = (d->wpos - dist - 1) & mask;
#ifndef LZH_SMALL_CODE
      if (len < wsize - d->wpos && len <= wsize - from) {
        /* Neither the run nor its source reaches the window's end: no wrap and no flush to
           look for. Forwards, byte by byte, since a run may repeat itself. */
        unsigned char *q = d->window + d->wpos;
        const unsigned char *p = d->window + from;
        d->wpos += len;
        for (; len > 0; len--) *q++ = *p++; /* leaves len 0: the general loop has nothing left */
      }
#endif
      while (len--) {
        d->window[d->wpos++] = d->window[from];
        from = (from + 1) & mask;
        if ((d->wpos & mask) == 0) {
          r = flush(d, start, d->wpos);
          if (r) return r;
          d->wpos = start = 0;
        }
      }
    }
  }
  if (d->err) return d->err;
  return flush(d, start, d->wpos);
}

int lzh_decode(struct lzh_decoder *d, int dicbit, lzh_u32 packed, lzh_u32 original,
               lzh_read_fn rd, lzh_write_fn wr, void *ctx, unsigned short *crc_out)
{
  int r;
  if (dicbit < 0 || dicbit > LZH_MAX_DICBIT || (dicbit > 0 && dicbit < 12))
    return LZH_E_METHOD;
  d->rd = rd;
  d->wr = wr;
  d->ctx = ctx;
  d->packed_left = packed;
  d->inpos = d->inlen = 0;
  d->injected = 0;
  d->bits = 0;
  d->nbits = 0;
  d->err = 0;
  d->crc = 0;
  if (dicbit == 0) {
    r = decode_stored(d, original);
  } else {
    r = decode_lz(d, dicbit, original);
    if (r == LZH_OK && d->err) r = d->err;
  }
  /* Leave the reader just past this member, whatever the bit reader fetched. */
  while (r == LZH_OK && d->packed_left > 0) {
    unsigned want = d->packed_left > (lzh_u32)LZH_INBUF ? (unsigned)LZH_INBUF
                                                        : (unsigned)d->packed_left;
    int got = rd(ctx, d->in, want);
    if (got < 0) r = LZH_E_READ;
    else if (got == 0) break;
    else d->packed_left -= (unsigned)got;
  }
  if (crc_out) *crc_out = d->crc;
  return r;
}

/* ---- headers -------------------------------------------------------------------------- */

static int read_full(lzh_read_fn rd, void *ctx, unsigned char *buf, unsigned len)
{
  unsigned done = 0;
  while (done < len) {
    int got = rd(ctx, buf + done, len - done);
    if (got < 0) return LZH_E_READ;
    if (got == 0) break;
    done += (unsigned)got;
  }
  return (int)done;
}

static lzh_u32 le32(const unsigned char *p)
{
  return (lzh_u32)p[0] | ((lzh_u32)p[1] << 8) | ((lzh_u32)p[2] << 16) | ((lzh_u32)p[3] << 24);
}

static unsigned le16(const unsigned char *p)
{
  return (unsigned)p[0] | ((unsigned)p[1] << 8);
}

static void set_name(struct lzh_member *m, const unsigned char *p, unsigned n)
{
  unsigned i;
  m->name_truncated = n > LZH_NAME_MAX;
  if (n > LZH_NAME_MAX) n = LZH_NAME_MAX;
  for (i = 0; i < n; i++) m->name[i] = (char)p[i];
  m->name[n] = 0;
  m->name_len = n;
}

/* Reads the chain of extended headers that starts with one of size `size`. Returns the
   number of bytes they took, or a negative error. */
static long read_ext(struct lzh_member *m, lzh_read_fn rd, void *ctx, unsigned size,
                     lzh_u32 limit)
{
  unsigned char buf[64];
  lzh_u32 total = 0;
  while (size != 0) {
    unsigned type, left, k;
    int got;
    if (size < 3) return LZH_E_HEADER;
    total += size;
    if (total > limit) return LZH_E_HEADER;
    got = read_full(rd, ctx, buf, 1);
    if (got < 0) return got;
    if (got < 1) return LZH_E_TRUNC;
    type = buf[0];
    left = size - 3;
    if (type == 0x01) {
      m->name_len = 0;
      m->name_truncated = 0;
    }
    if (type == 0x02) m->has_dir = 1;
    k = 0;
    while (left > 0) {
      unsigned n = left > sizeof buf ? (unsigned)sizeof buf : left, i;
      got = read_full(rd, ctx, buf, n);
      if (got < 0) return got;
      if ((unsigned)got < n) return LZH_E_TRUNC;
      if (type == 0x01) {
        for (i = 0; i < n; i++, k++) {
          if (k < LZH_NAME_MAX) m->name[k] = (char)buf[i];
          else m->name_truncated = 1;
        }
        m->name_len = k < LZH_NAME_MAX ? k : LZH_NAME_MAX;
        m->name[m->name_len] = 0;
      } else if (type == 0x54 && k == 0 && n >= 4) {
        m->unix_time = le32(buf);
        m->has_unix_time = 1;
        k = 1;
      }
      left -= n;
    }
    got = read_full(rd, ctx, buf, 2);
    if (got < 0) return got;
    if (got < 2) return LZH_E_TRUNC;
    size = le16(buf);
  }
  return (long)total;
}

int lzh_read_header(struct lzh_member *m, lzh_read_fn rd, void *ctx)
{
  unsigned char h[258];
  int got, i;
  unsigned hsize, namelen;
  long ext;
  got = read_full(rd, ctx, h, 1);
  if (got < 0) return got;
  if (got == 0) return 2;
  if (h[0] == 0) return 0;
  got = read_full(rd, ctx, h + 1, 20);
  if (got < 0) return got;
  if (got < 20) return LZH_E_TRUNC;
  for (i = 0; i < 5; i++) m->method[i] = (char)h[2 + i];
  m->method[5] = 0;
  m->dicbit = lzh_method_dicbit(m->method);
  m->packed = le32(h + 7);
  m->original = le32(h + 11);
  m->attr = h[19];
  m->level = h[20];
  m->has_crc = 0;
  m->crc = 0;
  m->has_dir = 0;
  m->has_unix_time = 0;
  m->unix_time = 0;
  m->dos_time = m->dos_date = 0;
  m->os_id = 0;
  m->name_len = 0;
  m->name[0] = 0;
  m->name_truncated = 0;
  if (m->method[0] != '-' || m->method[4] != '-') return LZH_E_HEADER;
  if (m->level == 0 || m->level == 1) {
    unsigned sum = 0;
    hsize = (unsigned)h[0] + 2;
    if (hsize < 22) return LZH_E_HEADER;
    got = read_full(rd, ctx, h + 21, hsize - 21);
    if (got < 0) return got;
    if ((unsigned)got < hsize - 21) return LZH_E_TRUNC;
    for (i = 2; i < (int)hsize; i++) sum += h[i];
    if ((sum & 0xFF) != h[1]) return LZH_E_HEADER;
    m->dos_time = le16(h + 15);
    m->dos_date = le16(h + 17);
    namelen = h[21];
    if (22 + namelen > hsize) return LZH_E_HEADER;
    set_name(m, h + 22, namelen);
    m->header_size = hsize;
    if (m->level == 0) {
      if (22 + namelen + 2 <= hsize) {
        m->crc = (unsigned short)le16(h + 22 + namelen);
        m->has_crc = 1;
      }
      return 1;
    }
    if (22 + namelen + 5 > hsize) return LZH_E_HEADER;
    m->crc = (unsigned short)le16(h + 22 + namelen);
    m->has_crc = 1;
    m->os_id = h[24 + namelen];
    ext = read_ext(m, rd, ctx, le16(h + hsize - 2), m->packed);
    if (ext < 0) return (int)ext;
    m->packed -= (lzh_u32)ext;
    m->header_size += (lzh_u32)ext;
    return 1;
  }
  if (m->level == 2) {
    lzh_u32 total = le16(h);
    if (total < 26) return LZH_E_HEADER;
    got = read_full(rd, ctx, h + 21, 5);
    if (got < 0) return got;
    if (got < 5) return LZH_E_TRUNC;
    m->unix_time = le32(h + 15);
    m->has_unix_time = 1;
    m->crc = (unsigned short)le16(h + 21);
    m->has_crc = 1;
    m->os_id = h[23];
    ext = read_ext(m, rd, ctx, le16(h + 24), total - 26);
    if (ext < 0) return (int)ext;
    m->header_size = 26 + (lzh_u32)ext;
    /* some writers pad the header; skip what is left of its declared size */
    while (m->header_size < total) {
      got = read_full(rd, ctx, h, 1);
      if (got < 0) return got;
      if (got < 1) return LZH_E_TRUNC;
      m->header_size++;
    }
    return 1;
  }
  return LZH_E_HEADER;
}
