// Vistrex3D2006: the 3D viewer program.
#include "viewer/window/ui/viewer_program.h"

int main(int argc, char** argv) { return run_viewer_program(argc, argv); }
