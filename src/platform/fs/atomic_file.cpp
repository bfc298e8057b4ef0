#include "platform/fs/atomic_file.h"
