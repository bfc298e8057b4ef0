/* Test support, loaded with LD_PRELOAD: a damaged directory. Every getdents64 call after the
 * first on a directory whose path ends in "/$KOVALT_TEST_FAIL_DIR" fails with EIO, so a
 * listing of a large directory stops part-way, as on a disk with a bad block. The suffix may
 * hold several components ("tree-x/big") to pick one of two folders of the same name. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef ssize_t (*GetdentsFn)(int, void*, size_t);

static int IsDamaged(int fd) {
  const char* suffix = getenv("KOVALT_TEST_FAIL_DIR");
  if (suffix == NULL || *suffix == '\0') return 0;
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path);
  const size_t suffix_length = strlen(suffix);
  if (length <= 0 || (size_t)length <= suffix_length) return 0;
  return path[(size_t)length - suffix_length - 1] == '/' &&
         memcmp(path + (size_t)length - suffix_length, suffix, suffix_length) == 0;
}

ssize_t getdents64(int fd, void* buffer, size_t size) {
  GetdentsFn next = (GetdentsFn)dlsym(RTLD_NEXT, "getdents64");
  /* A directory's position is 0 only before its first read. */
  if (IsDamaged(fd) && lseek(fd, 0, SEEK_CUR) != 0) {
    errno = EIO;
    return -1;
  }
  return next(fd, buffer, size);
}
