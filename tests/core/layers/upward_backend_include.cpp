// A scan file that reaches into a back end it does not build on.
#include "core/backends/local/local_target.h"
#include "core/backends/zip/zip_target.h"
