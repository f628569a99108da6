// Vistopa: a field utility for GPS coordinates, a waypoint list builder and a
// diary, in one window.
#include "program.h"

int main(int argc, char** argv) { return vistopa::RunProgram(argc, argv); }
