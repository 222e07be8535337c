/* The floor for writing the report of every table to a file: the bytes of
   FILE read into memory first, then written from one thread to a new file
   OUT in writes of BLOCK bytes (64 KiB by default, the pieces of the
   inspection's output), and OUT closed. Prints the seconds the writes and
   the close took.
   Usage: bare_write FILE OUT [BLOCK] */

#define _GNU_SOURCE

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    fprintf(stderr, "usage: bare_write FILE OUT [BLOCK]\n");
    return 64;
  }
  const size_t block = argc == 4 ? strtoul(argv[3], NULL, 10) : (size_t)64 << 10;
  const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (block == 0 || in < 0 || fstat(in, &st) != 0) return 1;
  const size_t size = (size_t)st.st_size;
  char* bytes = malloc(size ? size : 1);
  if (bytes == NULL) return 1;
  for (size_t got = 0; got < size;) {
    const ssize_t n = read(in, bytes + got, size - got);
    if (n <= 0) return 1;
    got += (size_t)n;
  }
  close(in);

  const double start = now();
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  for (size_t at = 0; at < size;) {
    const size_t count = size - at < block ? size - at : block;
    const ssize_t n = write(out, bytes + at, count);
    if (n <= 0) return 1;
    at += (size_t)n;
  }
  if (close(out) != 0) return 1;
  printf("%.6f\n", now() - start);
  free(bytes);
  return 0;
}
