/*
 * Reads fixed-length records from a file in pieces of whole records and, when columns are given,
 * counts the cells that break their column type's rules. Both entry points run the same read loop,
 * which passes each piece to the checker; that picks a rule by type letter and gets back a
 * verdict. The rules keep no state between cells. Results gather in the caller's two arrays,
 * indexed by column, while the return value carries only the bytes read or -1.
 */
#include "bench/bare_cells.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

enum { kPiece = 1 << 20 };

enum verdict { kValid, kBad, kOverflow };

/* The cast wraps bytes below '0' to large values, so one comparison tests both ends: '/' gives 255
   and fails. */
static int is_digit(unsigned char c) { return (unsigned char)(c - '0') <= 9; }

static int blank(const unsigned char* cell, int width) {
  for (int i = 0; i < width; ++i) {
    if (cell[i] != ' ') return 0;
  }
  return 1;
}

/* Accepts blanks, an optional sign, then digits with at most one point, then blanks to the end.
   "-1.5 " is valid; "-." is bad because no digit was seen, and "1 2" because the blank is not
   followed by blanks alone. */
static enum verdict number(const unsigned char* cell, int width) {
  int i = 0;
  while (i < width && cell[i] == ' ') ++i;
  if (i == width) return kValid;
  /* Only a cell filled with '*' is an overflow; "**1" goes on to the loop below and is bad at its
     first byte. */
  if (i == 0) {
    int stars = 0;
    while (stars < width && cell[stars] == '*') ++stars;
    if (stars == width) return kOverflow;
  }
  if (cell[i] == '-' || cell[i] == '+') ++i;
  int digits = 0, points = 0;
  for (; i < width; ++i) {
    if (is_digit(cell[i])) {
      digits = 1;
    } else if (cell[i] == '.' && !points) {
      points = 1;
    } else if (cell[i] == ' ' && digits && blank(cell + i, width - i)) {
      return kValid; /* left-aligned: noted, not bad */
    } else {
      return kBad;
    }
  }
  return digits ? kValid : kBad;
}

static enum verdict date(const unsigned char* cell, int width) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (width != 8) return blank(cell, width) ? kValid : kBad;
  for (int i = 0; i < 8; ++i) {
    if (!is_digit(cell[i])) return blank(cell, width) ? kValid : kBad;
  }
  const int year = (cell[0] - '0') * 1000 + (cell[1] - '0') * 100 + (cell[2] - '0') * 10 + (cell[3] - '0');
  const int month = (cell[4] - '0') * 10 + (cell[5] - '0');
  const int day = (cell[6] - '0') * 10 + (cell[7] - '0');
  if (year == 0 && month == 0 && day == 0) return kValid; /* an empty date of zeros: noted, not bad */
  /* The month must be checked before it indexes days: month 0 or 13 would read outside the table. */
  if (year < 1 || month < 1 || month > 12 || day < 1) return kBad;
  const int leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  /* 20240229 passes, as 28 + 1 allows day 29; 19000229 is bad, since 1900 divides by 100 but not
     by 400. */
  return day <= days[month - 1] + (month == 2 && leap) ? kValid : kBad;
}

static enum verdict logical(const unsigned char* cell, int width) {
  switch (cell[0]) {
    case 'Y':
    case 'y':
    case 'N':
    case 'n':
    case 'T':
    case 't':
    case 'F':
    case 'f':
    case '?':
    case ' ':
      /* At width 1 nothing is left to compare, and blank returns true for a length of 0. */
      return blank(cell + 1, width - 1) ? kValid : kBad;
    default:
      return kBad;
  }
}

static enum verdict text(const unsigned char* cell, int width, const unsigned char forbidden[256]) {
  int bad = 0;
  for (int i = 0; i < width; ++i) bad |= forbidden[cell[i]];
  return bad ? kBad : kValid;
}

/* Unlike number, no blank may follow the digits: "  12" is valid, "12  " is bad. */
static enum verdict memo(const unsigned char* cell, int width) {
  int i = 0;
  while (i < width && cell[i] == ' ') ++i;
  for (; i < width; ++i) {
    if (!is_digit(cell[i])) return kBad;
  }
  return kValid;
}

static void check(const unsigned char* records, int64_t count, int64_t record_length, const struct bare_column* columns,
                  int column_count, const unsigned char forbidden[256], int64_t* bad, int64_t* overflow) {
  for (int64_t r = 0; r < count; ++r) {
    const unsigned char* record = records + r * record_length;
    if (record[0] != ' ') continue;
    for (int c = 0; c < column_count; ++c) {
      const unsigned char* cell = record + columns[c].offset;
      const int width = columns[c].width;
      enum verdict v = kValid;
      switch (columns[c].type) {
        case 'N':
        case 'F':
          v = number(cell, width);
          break;
        case 'D':
          v = date(cell, width);
          break;
        case 'L':
          v = logical(cell, width);
          break;
        case 'C':
          v = text(cell, width, forbidden);
          break;
        case 'M':
          v = memo(cell, width);
          break;
        default:
          break;
      }
      /* Counts are added to what the arrays already hold, so they run on across pieces. */
      if (v == kBad) ++bad[c];
      if (v == kOverflow) ++overflow[c];
    }
  }
}

/* Reads the record area piece by piece and hands each piece to check
   when columns is not NULL. */
static int64_t scan(const char* path, int64_t start, int64_t record_length, int64_t count,
                    const struct bare_column* columns, int column_count, const unsigned char forbidden[256],
                    int64_t* bad, int64_t* overflow) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return -1;
  /* Rounding down keeps each record within one piece: at 101 bytes, 10381 records or 1048481 bytes
     are read at a time. */
  const int64_t per_piece = kPiece / record_length;
  unsigned char* buffer = malloc((size_t)(per_piece * record_length));
  int64_t total = 0;
  for (int64_t done = 0; buffer != NULL && done < count;) {
    const int64_t n = count - done < per_piece ? count - done : per_piece;
    const size_t size = (size_t)(n * record_length);
    /* A short read counts as failure too, so a file ending before count records gives -1, though
       cells of earlier pieces are already counted. */
    if (pread(fd, buffer, size, (off_t)(start + done * record_length)) != (ssize_t)size) {
      total = -1;
      break;
    }
    if (columns != NULL) check(buffer, n, record_length, columns, column_count, forbidden, bad, overflow);
    total += (int64_t)size;
    done += n;
  }
  if (buffer == NULL) total = -1;
  free(buffer);
  close(fd);
  return total;
}

int64_t bare_read(const char* path, int64_t start, int64_t record_length, int64_t count) {
  return scan(path, start, record_length, count, NULL, 0, NULL, NULL, NULL);
}

int64_t bare_cells(const char* path, int64_t start, int64_t record_length, int64_t count,
                   const struct bare_column* columns, int column_count, const unsigned char forbidden[256],
                   int64_t* bad, int64_t* overflow) {
  return scan(path, start, record_length, count, columns, column_count, forbidden, bad, overflow);
}
