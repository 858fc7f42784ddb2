// Structure flows of each finished flow step. Four report files beside the card file, one
// line per structure of their kind and class per step (model time in hours, total discharge
// in m^3/s), with no structure number: several structures interleave their lines in order.
//
//   fort.107  discharge-formula tide gates  gate discharge over the o-side faces, + along tgdir
//   fort.207  wetting tide gates            outward face flux towards the o side, + against tgdir
//   fort.108  discharge-formula weirs       as fort.107
//   fort.208  wetting weirs                 as fort.207
//
// A cold start (and a start at 0 h from an initial-condition file) begins the four files anew;
// a hot start continues those of the earlier run: it keeps their lines up to its start time
// and the earlier run's last output time, and adds the lines after them.
//
// The culvert discharges go to the diagnostic file and the console.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "structures/feature.h"
#include "util/run_def.h"

namespace zor {

namespace {

constexpr std::array<int, 4> kChannels = {107, 207, 108, 208};

struct ReportFiles {
  std::array<std::ofstream, 4> out;
};
ReportFiles& report_files() {
  static ReportFiles files;
  return files;
}

// One line on report channel slot (0..3); the file is opened at its first line of the run.
void report_line(int slot, double q) {
  if (run_def.timehrs <= hot_def.hottime) return;  // written by the earlier run
  auto& f = report_files().out[static_cast<std::size_t>(slot)];
  if (!f.is_open()) {
    const std::filesystem::path path =
        std::filesystem::path(run_def.flowpath) /
        ("fort." + std::to_string(kChannels[static_cast<std::size_t>(slot)]));
    // A continued file keeps the lines of the times the continued run does not write again.
    // The times have seven significant digits.
    const auto& hd = hot_def;
    const ContinuedTextRule rule = {
        .time_of = [](std::string_view l) { return number_field(l, 0, 16); },
        .tol = 5.0e-7 * std::max({hd.hotstarttime, hd.hottime, 1.0e-6}),
        .at_start = false};
    cut_continued_text(path.string(), rule);
    f.open(path,
           output_continues() ? std::ios::out | std::ios::app : std::ios::out | std::ios::trunc);
    if (!f) fatal_stop({"ERROR: Cannot create the structure report file " + path.string()});
  }
  f << fmt_G(run_def.timehrs, 16, 7) << fmt_G(q, 16, 7) << '\n';
  f.flush();
}

// Total over the cells of one gate or weir (those with open flag 1 when open is given) and
// their faces towards the o side: q(m) * face length, or the face flux.
template <class Open>
double side_total(int first, int last, const Array1<int>& cells, int dir_o, const Array1<float>* q,
                  Open open) {
  const auto& g = grid_def;
  const auto& flux = flow_def.flux;
  double total = 0.0;
  for (int m = first; m <= last; ++m) {
    if (!open(m)) continue;
    const int c = cells(m);
    for (int k = 1; k <= g.ncface(c); ++k) {
      if (g.idirface(c, k) != dir_o) continue;
      total += q ? static_cast<double>((*q)(m)) * g.ds(c, k) : flux(c, k);
    }
  }
  return total;
}

}  // namespace

void struct_report_close() {
  for (auto& f : report_files().out)
    if (f.is_open()) f.close();
}

void STRUCT_REPORT() {
  auto& s = struct_def;
  for (int t = 1; t <= s.ntidegate; ++t) {
    const bool formula = s.tgkind(t) == 1;
    const auto open = [&](int m) { return s.tgopen(m) == 1; };
    const double total = side_total(s.tgcellcum(t - 1) + 1, s.tgcellcum(t), s.tgcell, s.tgdiropp(t),
                                    formula ? &s.tgq : nullptr, open);
    s.tgqtot(t) = static_cast<float>(total);
    report_line(formula ? 0 : 1, total);
  }
  for (int w = 1; w <= s.nweir; ++w) {
    const bool formula = s.wrkind(w) == 1;
    const auto all = [](int) { return true; };
    const double total = side_total(s.wrcellcum(w - 1) + 1, s.wrcellcum(w), s.wrcell, s.wrdiropp(w),
                                    formula ? &s.wrq : nullptr, all);
    s.wrqtot(w) = static_cast<float>(total);
    report_line(formula ? 2 : 3, total);
  }
  // The culvert's discharge through its whole barrel, m^3/s.
  if (s.nculvert > 0) {
    std::vector<std::string> lines;
    for (int k = 1; k <= s.nculvert; ++k)
      lines.push_back("   Culvert " + fmt_I(k, 4) + " Flow" + fmt_F(s.cvq(k), 12, 5) + " m^3/s");
    diag_append(lines);
    con_lines(lines);
  }
}

}  // namespace zor
