/* The floors for the cell check, in plain C: the record area read in
   pieces of 1 MiB and nothing else, and the same reads with every cell of
   every live record checked against its column's type by the rules of
   diagnosis/Cells.h, one record at a time. */

#ifndef ZENTROVA_BENCH_BARECELLS_H_
#define ZENTROVA_BENCH_BARECELLS_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct bare_column {
  unsigned char type;
  int width;
  int offset; /* within the record, the flag at 0 */
};

/* Reads the count records of record_length bytes at start of the file at
   path, in whole records of at most 1 MiB a piece. Returns the bytes read,
   or -1 when the file cannot be read. */
int64_t bare_read(const char* path, int64_t start, int64_t record_length, int64_t count);

/* The same reads, and counts into bad[c] the bad cells of column c and
   into overflow[c] its cells of '*'. forbidden[b] is nonzero for the bytes
   a text cell may not hold. Returns the bytes read, or -1. */
int64_t bare_cells(const char* path, int64_t start, int64_t record_length, int64_t count,
                   const struct bare_column* columns, int column_count, const unsigned char forbidden[256],
                   int64_t* bad, int64_t* overflow);

#ifdef __cplusplus
}
#endif

#endif /* ZENTROVA_BENCH_BARECELLS_H_ */
