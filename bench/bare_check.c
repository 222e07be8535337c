/* The floor for one batch check: the same file operations as the checker,
   in plain C with nothing else. Usage: bare_check WORD PATH */

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void write_flag(const char* folder, char value) {
  char path[4096];
  snprintf(path, sizeof path, "%s/flag", folder);
  int fd = open(path, O_WRONLY | O_CREAT, 0666);
  if (fd < 0) return;
  (void)pwrite(fd, &value, 1, 0);
  close(fd);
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
  unsigned char header[32], block[32];
  if (fd < 0 || pread(fd, header, 32, 0) != 32) {
    write_flag(folder, '0');
    return 0;
  }
  off_t length = lseek(fd, 0, SEEK_END);
  off_t position = 32;
  do {
    memset(block, 0, sizeof block);
    (void)pread(fd, block, 32, position);
    position += 32;
  } while (block[0] != 0x0D && length - position >= 33);
  time_t now = time(NULL);
  struct tm local;
  localtime_r(&now, &local);
  header[1] = (unsigned char)(100 + local.tm_year % 100);
  header[2] = (unsigned char)(local.tm_mon + 1);
  header[3] = (unsigned char)local.tm_mday;
  (void)pwrite(fd, header, 32, 0);
  close(fd);
  write_flag(folder, '1');
  return 0;
}
