// The window program: the list of PDF files to convert and its settings.
#include "app/window_program.h"

int main(int argc, char** argv) { return app::RunWindowProgram(argc, argv); }
