// kovalt-cli: the command-line front end.
#include <cstring>
#include <iostream>

#include "cli/demo.h"

namespace {

void PrintHelp(std::ostream& out) {
  out << "Usage: kovalt-cli demo | --help | --version\n"
         "  demo       build a small folder pair in a temporary folder and show what a\n"
         "             synchronisation would do with it\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    PrintHelp(std::cout);
    return argc < 2 ? 2 : 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::cout << "kovalt-cli " << KOVALT_VERSION << "\n";
    return 0;
  }
  if (std::strcmp(argv[1], "demo") == 0) {
    try {
      return kovalt::cli::RunDemo(std::cout);
    } catch (const std::exception& e) {
      std::cerr << "kovalt-cli: " << e.what() << "\n";
      return 1;
    }
  }
  std::cerr << "kovalt-cli: unknown command: " << argv[1] << "\n";
  PrintHelp(std::cerr);
  return 2;
}
