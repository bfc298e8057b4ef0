#include "platform/fs/user_folders.h"
