// Writes GeographicLib's model files for a WMM.COF coefficient table; run by
// the build: make_magnetic_model TABLE DIRECTORY NAME.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "geodesy/magnetic.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_magnetic_model TABLE DIRECTORY NAME\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "make_magnetic_model: cannot read %s\n", argv[1]);
    return 1;
  }
  try {
    vistopa::WriteMagneticModelFiles(vistopa::ReadWmmTable(text.str()), argv[2], argv[3]);
  } catch (const vistopa::Error& e) {
    std::fprintf(stderr, "make_magnetic_model: %s: %s\n", argv[1], e.message().c_str());
    return 1;
  }
  return 0;
}
