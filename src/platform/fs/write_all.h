// Writes a whole buffer to a file descriptor, past short writes and interrupts.
#pragma once

#include <string_view>

namespace kovalt::fs {

// Returns 0 when every byte was written, else the errno of the failure (EIO for a write that
// wrote nothing); errno is left set to the same value.
int WriteAll(int fd, std::string_view data);

}  // namespace kovalt::fs
