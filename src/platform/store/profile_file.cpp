#include "platform/store/profile_file.h"
