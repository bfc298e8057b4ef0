// kovalt: the desktop program.
#include "gui/kovalt_app.h"

int main(int argc, char** argv) { return kovalt::gui::CKovaltApp::Run(argc, argv); }
