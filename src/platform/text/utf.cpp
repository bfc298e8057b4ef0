#include "platform/text/utf.h"
