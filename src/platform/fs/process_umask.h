// The process's file mode creation mask, read without changing it (umask() can only be read by
// setting it, which races with every other thread that creates files).
#pragma once

#include <sys/types.h>

#include <optional>

namespace kovalt::fs {

// The "Umask:" line of /proc/self/status; nullopt where the kernel does not give it.
std::optional<mode_t> ReadProcessUmask();

}  // namespace kovalt::fs
