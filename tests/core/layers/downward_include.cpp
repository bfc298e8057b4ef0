// A scan file that includes only its own folder and the folders below it.
#include "core/backends/zip/zip_target.h"
#include "core/base/path_join.h"
#include "core/scan/scan_map.h"
#include "core/target/folder_target.h"
#include "platform/fs/open_beneath.h"
