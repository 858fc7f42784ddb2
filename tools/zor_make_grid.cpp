// zor_make_grid: writes a Cartesian grid file from a few numbers (counts, cell sizes, a depth
// function or a text file of depths) and, on request, an initial-condition file of water
// levels for it. Run it with --help for the options.
#include <string>
#include <vector>

#include "output/initcond_file.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zor::grid_make_initcond_main(args);
}
