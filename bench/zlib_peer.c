/* The peer of the target-model benchmark: zlib's deflate at level 6, as gzip -6 -c FILE... does
 * it (one gzip member per file, one after another in OUT), the files read in 64 KiB pieces.
 * With -check it then reads OUT back and inflates every member, comparing its CRC-32 and size,
 * as the archiver's a command checks what it wrote.
 *   zlib_peer [-check] OUT FILE...
 * Exits 0 when everything was written (and checked). Built from zlib's own sources with the
 * archiver's compiler and flags. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zlib.h"

#define PIECE 65536

static unsigned char in_buf[PIECE], out_buf[PIECE];

static int deflate_file(const char *path, FILE *out) {
  FILE *in = fopen(path, "rb");
  z_stream z;
  int flush, r;
  if (!in) return 0;
  memset(&z, 0, sizeof z);
  /* 15 window bits + 16: a gzip wrapper (header, CRC-32 and size), as gzip writes. */
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
  do {
    z.avail_in = (uInt)fread(in_buf, 1, PIECE, in);
    if (ferror(in)) return 0;
    flush = feof(in) ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = in_buf;
    do {
      z.avail_out = PIECE;
      z.next_out = out_buf;
      r = deflate(&z, flush);
      if (r == Z_STREAM_ERROR) return 0;
      if (fwrite(out_buf, 1, PIECE - z.avail_out, out) != PIECE - z.avail_out) return 0;
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  fclose(in);
  return r == Z_STREAM_END;
}

/* Inflates every gzip member of path; the gzip wrapper checks each one's CRC-32 and size. */
static long check_all(const char *path) {
  FILE *in = fopen(path, "rb");
  z_stream z;
  long members = 0;
  int r = Z_OK;
  if (!in) return -1;
  memset(&z, 0, sizeof z);
  if (inflateInit2(&z, 15 + 16) != Z_OK) return -1;
  for (;;) {
    if (z.avail_in == 0) {
      z.avail_in = (uInt)fread(in_buf, 1, PIECE, in);
      z.next_in = in_buf;
      if (z.avail_in == 0) break;
    }
    z.avail_out = PIECE;
    z.next_out = out_buf;
    r = inflate(&z, Z_NO_FLUSH);
    if (r == Z_STREAM_END) {
      members++;
      inflateReset(&z);
    } else if (r != Z_OK) {
      return -1;
    }
  }
  inflateEnd(&z);
  fclose(in);
  return members;
}

int main(int argc, char **argv) {
  int check = argc > 1 && strcmp(argv[1], "-check") == 0;
  int first = 1 + check, i;
  FILE *out;
  if (argc < first + 2) {
    fprintf(stderr, "usage: zlib_peer [-check] OUT FILE...\n");
    return 2;
  }
  out = fopen(argv[first], "wb");
  if (!out) return 1;
  for (i = first + 1; i < argc; i++)
    if (!deflate_file(argv[i], out)) {
      fprintf(stderr, "zlib_peer: %s failed\n", argv[i]);
      return 1;
    }
  if (fclose(out) != 0) return 1;
  if (check && check_all(argv[first]) != argc - first - 1) {
    fprintf(stderr, "zlib_peer: the check failed\n");
    return 1;
  }
  return 0;
}
