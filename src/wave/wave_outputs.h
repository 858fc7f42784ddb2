// The wave model's text output files. The set-up opens them and writes their headers; the text
// output of every pass writes its records into them. They stay open for the whole run (in a
// coupled run across all calls).
#pragma once

#include <fstream>

namespace zor {

struct WaveOutFiles {
  std::ofstream wvfld;  // wave fields of every pass (`wvfldfile`)
};
inline WaveOutFiles wave_out_files;

}  // namespace zor
