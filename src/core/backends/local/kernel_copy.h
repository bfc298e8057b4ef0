// The byte copy between two open local files: the kernel copies (copy_file_range) where it
// can, a read and write loop where it cannot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/target/copy_control.h"

namespace kovalt {

// Bytes per copy_file_range call: the stop flag and the progress are looked at in between.
inline constexpr std::size_t kKernelCopyChunk = std::size_t{16} << 20;

// Copies everything in reads until the end of the file, however long it has grown, from the
// current offsets; size is what the source's status said (some file systems report nothing to
// copy for files they only produce when read). written counts the bytes copied; control's
// progress hears of them after each chunk. Returns 0, ECANCELED when stopped, or the errno of
// a failure.
int CopyFileBytes(int in, int out, std::uint64_t size, const CopyControl& control,
                  std::uint64_t& written);

}  // namespace kovalt
