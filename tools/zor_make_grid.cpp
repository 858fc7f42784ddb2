// zor_make_grid: writes a Cartesian grid file from a few numbers (counts, cell sizes, a depth
// function or a text file of depths). Run it with --help for the options.
#include <string>
#include <vector>

#include "grid/grid_make.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zor::grid_make_main(args);
}
