#include "platform/text/japanese_codec.h"
