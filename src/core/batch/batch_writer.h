// Writing a batch file (.kvs): eight CR LF lines to a row, in code page 932 when every text
// has a form there, else in UTF-8 after a BOM so that nothing is lost.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "core/batch/batch.h"

namespace kovalt {

struct EncodedBatch {
  std::string bytes;
  BatchEncoding encoding;
};

// The bytes of a batch file holding the rows. A field whose value still reads from the line
// the file held is written with that line's bytes, so a batch nobody edited is written
// exactly as it was read (lines 6 to 8 of each row, and the line ends, excepted: they are
// written empty and as CR LF). A batch read from UTF-8, not modified and not changed stays
// UTF-8. Otherwise the file is code page 932, or UTF-8 with a BOM when a text has no code page
// 932 form. LFs and NULs in texts are written as blanks, since they would end the line or make
// the file binary.
EncodedBatch WriteBatch(const Batch& batch);

// Writes the batch to path under a temporary name in the same folder and renames it into
// place. On success the batch takes the file's encoding and lines as if it had been read from
// it and is no longer modified; on failure returns false with ec set, and the batch and any
// old file stay as they were.
bool SaveBatchFile(const std::filesystem::path& path, Batch& batch, std::error_code& ec);

}  // namespace kovalt
