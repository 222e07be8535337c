/* The floor for one batch check: the same file operations as the checker,
   in plain C with nothing else: the header and every descriptor block the
   scan can reach in one read (a shorter read tells the file's length), the
   blocks scanned in memory, the header written back with today's date, the
   flag written.
   Usage: bare_check WORD PATH */

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kBlock = 32, kMostBlocks = 256, kMostBytes = kBlock + kMostBlocks * kBlock + 1 };

static void write_flag(const char* folder, char value) {
  char path[4096];
  snprintf(path, sizeof path, "%s/flag", folder);
  int fd = open(path, O_WRONLY | O_CREAT, 0666);
  if (fd < 0) return;
  (void)pwrite(fd, &value, 1, 0);
  close(fd);
}

/* Whether the descriptors end within 255 columns: a block starting with
   0x0D, or fewer than 33 bytes left after a block. length is what the read
   gave, all that matters of the file's length. */
static int columns_fit(const unsigned char* bytes, ssize_t length) {
  ssize_t position = kBlock;
  for (int i = 0; i < kMostBlocks; ++i) {
    const unsigned char first = bytes[position];
    position += kBlock;
    if (first == 0x0D || length - position < 33) return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  char folder[4096];
  ssize_t n = readlink("/proc/self/exe", folder, sizeof folder - 1);
  if (n <= 0) return 1;
  folder[n] = '\0';
  *strrchr(folder, '/') = '\0';
  if (argc < 3) {
    write_flag(folder, '0');
    return 0;
  }
  int fd = open(argv[2], O_RDWR);
  unsigned char bytes[kMostBytes];
  memset(bytes, 0, sizeof bytes);
  ssize_t length = fd < 0 ? -1 : pread(fd, bytes, sizeof bytes, 0);
  if (length < kBlock || !columns_fit(bytes, length)) {
    if (fd >= 0) close(fd);
    write_flag(folder, '0');
    return 0;
  }
  unsigned char* header = bytes;
  time_t now = time(NULL);
  struct tm local;
  localtime_r(&now, &local);
  header[1] = (unsigned char)(100 + local.tm_year % 100);
  header[2] = (unsigned char)(local.tm_mon + 1);
  header[3] = (unsigned char)local.tm_mday;
  (void)pwrite(fd, header, kBlock, 0);
  close(fd);
  write_flag(folder, '1');
  return 0;
}
