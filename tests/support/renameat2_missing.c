/* Test support, loaded with LD_PRELOAD: a kernel without renameat2, as old kernels and some
 * sandboxes are. Every renameat2 call fails with ENOSYS; renameat and rename work. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>

int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path,
              unsigned int flags) {
  (void)old_dir;
  (void)old_path;
  (void)new_dir;
  (void)new_path;
  (void)flags;
  errno = ENOSYS;
  return -1;
}
