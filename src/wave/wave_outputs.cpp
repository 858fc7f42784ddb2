// Opening and closing of the wave model's text output files.
#include "wave/wave_outputs.h"

#include <fmt/format.h>

#include "base/fatal.h"
#include "base/input_files.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

// Opens an output file new (an old file of that name is replaced) and writes its grid header:
// the cell counts and the cell width of the depth file. An input file of the run is never
// replaced.
void open_grid_file(std::ofstream& f, const std::string& name, const std::string& key) {
  const auto& w = wave_def;
  check_not_input_file(name, "the sim file's " + key + " line");
  if (f.is_open()) f.close();
  f.open(name, std::ios::out | std::ios::trunc);
  if (!f) fatal_stop({"ERROR: Could not create the wave output file " + name});
  f << fmt::format("{} {} {:.7g}\n", w.wvni, w.wvnj, w.wvdx0);
  f.flush();
}

}  // namespace

void wave_open_outputs() {
  if (wave_opts.iplov == 0) open_grid_file(wave_out_files.wvfld, wave_def.wvfldfile, "WAVE");
}

void wave_close_outputs() {
  if (wave_out_files.wvfld.is_open()) wave_out_files.wvfld.close();
}

}  // namespace zor
