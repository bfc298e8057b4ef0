# House warning set, applied to every Kovalt target through kovalt_warnings.
add_library(kovalt_warnings INTERFACE)
target_compile_options(kovalt_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
