// Statistics settings: the defaults, the statistics cards, the set-up of the windows and the
// accumulators at the start of a run, and the summary of the windows.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/diag.h"
#include "base/fortran_format.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/output_files.h"
#include "output/stat_def.h"
#include "output/stat_window.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/gravity.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "util/unitconv_lib.h"

namespace zor {

namespace {

// The record a statistics card sets; nullptr when the card is none of them.
stat_window_type* card_record(const std::string& card) {
  auto& s = stat_def;
  if (card == "GLOBAL_STATISTICS") return &s.global;
  if (card == "HYDRO_STATISTICS" || card == "FLOW_STATISTICS") return &s.flow;
  if (card == "SEDIMENT_STATISTICS" || card == "SED_STATISTICS") return &s.sed;
  if (card == "SALINITY_STATISTICS" || card == "SALT_STATISTICS") return &s.sal;
  if (card == "WAVE_STATISTICS") return &s.wave;
  return nullptr;
}

// Accumulators of one kind, allocated over every cell and set to zero.
void allocate_zero(std::initializer_list<Array1<float>*> arrays) {
  const int n = grid_def.ncellstot;
  for (Array1<float>* a : arrays) {
    a->resize(n);
    a->fill(0.0f);
  }
}

// A window without an end of its own takes the global window; one with an end samples no more
// often than every base step.
void resolve_window(stat_window_type& w) {
  const auto& gw = stat_def.global;
  if (w.tend < 0.0) {
    w.tstart = gw.tstart;
    w.tend = gw.tend;
    w.tinterval = gw.tinterval;
  } else {
    w.tinterval = std::max(w.tinterval, run_def.dtime0);
  }
}

// The four grid-quality maxima start from the state at the start of the run:
//   Courant_X = (dx/dt) / (|u| + c),   Froude_X = |u| (dx/dt) / c,   c = sqrt(g h)
// and the same in y with v and dy.
void grid_quality_start() {
  const auto& g = grid_def;
  const auto& f = flow_def;
  auto& a = stat_def.flowacc;
  const double dt = run_def.dtime;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncells; ++i) {
    const float c = std::sqrt(kGrav * f.h(i));
    const float dxdt = static_cast<float>(g.dx(i) / dt);
    const float dydt = static_cast<float>(g.dy(i) / dt);
    const float au = std::fabs(f.u(i)), av = std::fabs(f.v(i));
    a.gq_courant_x(i) = dxdt / (au + c);
    a.gq_courant_y(i) = dydt / (av + c);
    a.gq_froude_x(i) = au * dxdt / c;
    a.gq_froude_y(i) = av * dydt / c;
  }
}

std::string hours(double seconds) { return fmt::format("{:.2f} hrs", seconds / 3600.0); }

// The windows the run will never write as the user may expect: a window without an end, one
// whose end is no sampling time (written at the first step after it, from the samples before),
// and one that ends after the run.
void warn_unreachable(const stat_window_type& w, const char* kind) {
  if (!w.on) return;
  std::vector<std::string> lines;
  if (w.tend < 0.0) {
    lines.push_back(fmt::format(
        " WARNING: {} statistics window has no end: the statistics are gathered but never "
        "written",
        kind));
  } else {
    if (w.tinterval > 0.0) {
      const double k = std::nearbyint(w.tend / w.tinterval);
      if (std::fabs(w.tend - k * w.tinterval) > kStatTimeTol)
        lines.push_back(fmt::format(
            " WARNING: {} statistics window end {} is no sampling time (a multiple of the "
            "interval {} from time 0): the statistics are written at the first step at or "
            "after it, from the samples before",
            kind, hours(w.tend), hours(w.tinterval)));
    }
    if (w.tend > run_def.timeend + kStatTimeTol)
      lines.push_back(fmt::format(
          " WARNING: {} statistics window ends at {}, after the end of the run at {}: the "
          "statistics are not written",
          kind, hours(w.tend), hours(run_def.timeend)));
  }
  if (!lines.empty()) report(lines);
}

}  // namespace

void STAT_DEFAULTS() {
  stat_def = StatDef{};
  stat_def.statfile = run_def.flowpath + run_def.flowname + "_stat.h5";
}

// <card> [start [end [interval]] [units]], times in hours unless a units word follows the
// values. Reading stops at the first item missing or not a number; only the values read are
// taken (in seconds), the others keep what the record held, so a second card for a record
// changes only what it gives. The word after the values is their units word (a comment begins
// with "!" or "#"); a number left after them (a decimal comma, "0,5", or a fourth time) stops
// the run (card_line_whole).
void STAT_CARDS(const std::string& card, bool& found) {
  found = true;
  stat_window_type* w = card_record(card);
  if (w == nullptr) {
    found = false;
    return;
  }
  constexpr double unread = std::numeric_limits<double>::quiet_NaN();
  std::string word;
  double start = unread, end = unread, interval = unread;
  const int status = list_read(card_current_line(), {&word, &start, &end, &interval});
  // The items taken: all four, those up to the end of the line, or those before the first item
  // that is not a number.
  const std::size_t taken = status == 0  ? 4
                            : status < 0 ? list_items(card_current_line()).size()
                                         : static_cast<std::size_t>(status) - 1;
  const std::string units = card_units_word(taken, "hrs");
  card_line_whole(status, 4);  // after the units word, which it steps over
  for (double* t : {&start, &end, &interval})
    if (std::isfinite(*t)) UNITCONV(units, "hrs", *t);
  // A window that starts before the run would report its statistics from a time the run never
  // had.
  if (start < 0.0) {
    CardRef ref = card_ref();
    ref.value = list_items(card_current_line())[1].text;
    card_value_stop(ref,
                    "The statistics window must start at 0 h or later (hours from the "
                    "start of the run)");
  }
  if (std::isfinite(start)) w->tstart = 3600.0 * start;
  if (std::isfinite(end)) w->tend = 3600.0 * end;
  if (std::isfinite(interval)) w->tinterval = 3600.0 * interval;
  w->on = true;
}

void STAT_INIT() {
  auto& s = stat_def;
  const auto& r = run_def;
  const bool sedtrans = sed_def.sedtrans;
  const bool saltrans = sal_def.saltrans;

  s.statpath = out_def.simlabel + "/";

  // An earlier run's statistics file goes when the run makes its outputs anew.
  if (!output_continues()) {
    std::error_code ec;
    if (hot_def.freshstart && !hot_def.coldstart && std::filesystem::exists(s.statfile, ec))
      warn_replaced_outputs({s.statfile});
    delete_old_output(s.statfile, kStatFileOrigin);
  }

  if (s.global.on) {
    s.flow.on = true;
    if (r.runmode >= 3) s.wave.on = true;
    s.global.tinterval = std::max(s.global.tinterval, r.dtime0);
    if (sedtrans) s.sed.on = true;
    if (saltrans) s.sal.on = true;
  }

  if (s.flow.on) {
    resolve_window(s.flow);
    auto& a = s.flowacc;
    allocate_zero(
        {&a.cur_max_x,    &a.cur_max_y,     &a.cur_max_mag,   &a.wse_max,      &a.cur_res_x,
         &a.cur_res_y,    &a.cur_res_mag,   &a.curvature,     &a.hydroperiod,  &a.wse_grad_max,
         &a.cur_grad_max, &a.gq_courant_x,  &a.gq_courant_y,  &a.gq_froude_x,  &a.gq_froude_y,
         &a.vx_res_avg,   &a.vy_res_avg,    &a.pres_res_avg,  &a.vx_res_max,   &a.vy_res_max,
         &a.pres_res_max, &a.courant_max_x, &a.courant_max_y, &a.froude_max_x, &a.froude_max_y,
         &a.dudx_max,     &a.dudy_max,      &a.dvdx_max,      &a.dvdy_max});
    if (!grid_def.is_mesh()) grid_quality_start();
  }

  if (!sedtrans) s.sed.on = false;
  if (s.sed.on) {
    resolve_window(s.sed);
    auto& a = s.sedacc;
    allocate_zero({&a.qmax_x, &a.qmax_y, &a.qmax_mag, &a.qnet_x, &a.qnet_y, &a.qnet_mag,
                   &a.qgross_mag, &a.conc_res});
  }

  if (!saltrans) s.sal.on = false;
  if (s.sal.on) {
    resolve_window(s.sal);
    allocate_zero({&s.salacc.sal_avg, &s.salacc.sal_res});
  }

  if (r.runmode < 3) s.wave.on = false;
  if (s.wave.on) {
    if (s.wave.tinterval < 0.0) s.wave.tinterval = r.dtime0;
    if (s.wave.tend < 0.0) {
      s.wave.tstart = s.global.tstart;
      s.wave.tend = s.global.tend;
      s.wave.tinterval = s.global.tinterval;
    }
    allocate_zero({&s.waveacc.hgt_max, &s.waveacc.brk_max, &s.waveacc.ursell_max});
  }

  warn_unreachable(s.flow, "Flow");
  warn_unreachable(s.sed, "Sediment");
  warn_unreachable(s.sal, "Salinity");
  warn_unreachable(s.wave, "Wave");
}

void stat_close_past_windows() {
  const double covered = std::max(run_def.timesec, hot_def.hottime * 3600.0);
  const std::pair<stat_window_type*, const char*> kinds[] = {{&stat_def.flow, "Flow"},
                                                             {&stat_def.sed, "Sediment"},
                                                             {&stat_def.sal, "Salinity"},
                                                             {&stat_def.wave, "Wave"}};
  for (auto [w, kind] : kinds) {
    if (!w->on || w->tend < 0.0 || w->tend > covered + kStatTimeTol) continue;
    w->on = false;
    report(
        {fmt::format(" {} Statistics window ended at {}, before this hot start at {}: the "
                     "earlier run wrote it; it is not written again",
                     kind, hours(w->tend), hours(covered))});
  }
}

void STAT_PRINT() {
  const auto& s = stat_def;
  std::vector<std::string> lines;
  auto block = [&lines](const stat_window_type& w, const char* header) {
    if (!w.on) return;
    auto row = [&lines](const char* label, double seconds) {
      lines.push_back(std::string(label) + fmt_F_whole(seconds / 3600.0, 7, 2) + " hrs");
    };
    lines.push_back("");
    lines.push_back(header);
    row("  Starting at:                ", w.tstart);
    row("  Ending at:                  ", w.tend);
    row("  Interval:                   ", w.tinterval);
  };
  block(s.flow, "Flow Statistics:                ON");
  block(s.sed, "Sediment Statistics:            ON");
  block(s.sal, "Salinity Statistics:            ON");
  block(s.wave, "Wave Statistics:                ON");
  if (!lines.empty()) report(lines);
}

}  // namespace zor
