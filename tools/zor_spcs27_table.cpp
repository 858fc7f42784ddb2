// zor_spcs27_table: writes the NAD27 state-plane zone table of the model from PROJ's zone file.
//
//   zor_spcs27_table [NAD27_FILE [TABLE_FILE]]
//
// NAD27_FILE defaults to /usr/share/proj/nad27 (Debian's proj-data), TABLE_FILE to the
// standard output; the checked-in table is src/grid/proj_spcs27_table.cpp.
#include <fstream>
#include <iostream>
#include <string>

#include "spcs27_table_gen.h"

int main(int argc, char** argv) {
  if (argc > 3 || (argc > 1 && std::string(argv[1]).rfind("-", 0) == 0)) {
    std::cerr << "usage: zor_spcs27_table [NAD27_FILE [TABLE_FILE]]\n";
    return 2;
  }
  const std::string from = argc > 1 ? argv[1] : "/usr/share/proj/nad27";
  std::ifstream in(from);
  if (!in) {
    std::cerr << "zor_spcs27_table: cannot open " << from << "\n";
    return 1;
  }
  std::string error;
  const std::string text = zor::spcs27gen::table_source(in, error);
  if (text.empty()) {
    std::cerr << "zor_spcs27_table: " << from << ", " << error << "\n";
    return 1;
  }
  if (argc < 3) {
    std::cout << text;
    return std::cout ? 0 : 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "zor_spcs27_table: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
