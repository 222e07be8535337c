/* The floor for inspecting a tree of small tables, in plain C: the folders
   listed one after the other, as the inspection lists them, then each
   table opened, its first megabyte read in one read, the flags of the
   whole records in it counted, and the table closed, the tables taken in
   turn by JOBS threads (with 1, by the calling thread alone), each with a
   table of open files of its own, as the inspection's threads have.
   Usage: bare_walk JOBS FOLDER
   Prints the tables, the records and the records flagged deleted or
   neither live nor deleted that it counted. */

#define _GNU_SOURCE

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kFirstBytes = 1 << 20, kMostThreads = 4096 };

struct paths {
  char** items;
  size_t count;
  size_t room;
};

struct tally {
  int64_t tables;
  int64_t records;
  int64_t deleted;
  int64_t odd;
};

static struct paths tables;
static atomic_size_t next_table;

static int is_table_name(const char* name) {
  const size_t length = strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".dbf") == 0;
}

static void add_path(char* path) {
  if (tables.count == tables.room) {
    tables.room = tables.room ? 2 * tables.room : 1024;
    tables.items = realloc(tables.items, tables.room * sizeof *tables.items);
    if (tables.items == NULL) exit(1);
  }
  tables.items[tables.count++] = path;
}

static char* joined(const char* folder, const char* name) {
  const size_t a = strlen(folder);
  const size_t b = strlen(name);
  char* path = malloc(a + b + 2);
  if (path == NULL) exit(1);
  memcpy(path, folder, a);
  path[a] = '/';
  memcpy(path + a + 1, name, b + 1);
  return path;
}

/* Depth first; the order does not matter here. */
static void list(const char* folder) {
  DIR* dir = opendir(folder);
  if (dir == NULL) return;
  const struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    char* path = joined(folder, entry->d_name);
    if (entry->d_type == DT_DIR) {
      list(path);
      free(path);
    } else if (is_table_name(entry->d_name)) {
      add_path(path);
    } else {
      free(path);
    }
  }
  closedir(dir);
}

static void count_flags(const unsigned char* bytes, ssize_t length, struct tally* tally) {
  ++tally->tables;
  if (length < 32) return;
  const ssize_t header_length = bytes[8] | bytes[9] << 8;
  const ssize_t record_length = bytes[10] | bytes[11] << 8;
  if (record_length == 0) return;
  for (ssize_t at = header_length; at + record_length <= length; at += record_length) {
    ++tally->records;
    if (bytes[at] == '*') {
      ++tally->deleted;
    } else if (bytes[at] != ' ') {
      ++tally->odd;
    }
  }
}

static void* work(void* argument) {
  struct tally* tally = argument;
  unsigned char* bytes = malloc(kFirstBytes);
  if (bytes == NULL) exit(1);
  for (;;) {
    const size_t i = atomic_fetch_add_explicit(&next_table, 1, memory_order_relaxed);
    if (i >= tables.count) break;
    const int fd = open(tables.items[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const ssize_t length = read(fd, bytes, kFirstBytes);
    close(fd);
    count_flags(bytes, length, tally);
  }
  free(bytes);
  return NULL;
}

static void* thread_work(void* argument) {
  unshare(CLONE_FILES);
  return work(argument);
}

int main(int argc, char** argv) {
  const long jobs = argc == 3 ? strtol(argv[1], NULL, 10) : 0;
  if (jobs < 1 || jobs > kMostThreads) {
    fprintf(stderr, "usage: bare_walk JOBS FOLDER\n");
    return 64;
  }
  list(argv[2]);
  static struct tally tallies[kMostThreads];
  static pthread_t threads[kMostThreads];
  long started = 0;
  if (jobs > 1) {
    while (started < jobs && pthread_create(&threads[started], NULL, thread_work, &tallies[started]) == 0) ++started;
  }
  if (started == 0) work(&tallies[0]);
  struct tally total = {0, 0, 0, 0};
  for (long t = 0; t < (started ? started : 1); ++t) {
    if (started) pthread_join(threads[t], NULL);
    total.tables += tallies[t].tables;
    total.records += tallies[t].records;
    total.deleted += tallies[t].deleted;
    total.odd += tallies[t].odd;
  }
  printf("%lld tables, %lld records, %lld deleted, %lld odd flags\n", (long long)total.tables, (long long)total.records,
         (long long)total.deleted, (long long)total.odd);
  for (size_t i = 0; i < tables.count; ++i) free(tables.items[i]);
  free(tables.items);
  return 0;
}
