// A scan file that reaches up into the run driver.
#include "core/base/path_join.h"
#include "core/run/run_driver.h"
