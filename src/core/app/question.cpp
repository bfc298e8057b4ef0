#include "core/app/question.h"
