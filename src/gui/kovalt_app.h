// CKovaltApp: brings the program up (single instance, settings, data files, file types, the
// main frame, the command line) and runs it.
#pragma once

namespace kovalt::gui {

class CKovaltApp {
 public:
  // Runs the program; returns the process's exit status.
  static int Run(int argc, char** argv);
};

}  // namespace kovalt::gui
