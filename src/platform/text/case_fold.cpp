#include "platform/text/case_fold.h"
