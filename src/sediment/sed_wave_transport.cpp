// The wave-related transport term of the bed change, and the state dump of a cell after a large
// bed change.
//
// Waves carry sediment along their direction at the rate Qws (kg/m/s) per unit width: the
// potential rate wavsedk of the capacity formula, limited to the class's share of the top
// layer,
//   Qws(i,ks) = wavsedk(i,ks) pbk(i,ks,1).
// At face k of cell i (length ds, outward normal n, neighbour nb) the wave direction w_f is
// interpolated linearly between the two centres (cell i's own direction towards a ghost), and
//   a(i,k) = iwet(i) iwet(nb) ds (n . w_f)      (m; > 0 where the waves leave i)
// weighs the transport through the face. The face takes the rate of the cell upwind of it along
// the waves: a Qws(i) out of i where a > 0, a Qws(nb) where a < 0 (then an inflow). The bed
// gains what converges there (Exner):
//   Sb(i,ks) -= ( sum_k max(a,0) Qws(i) + sum_k min(a,0) Qws(nb) ) / areap(i)   (kg/m^2/s).
// A face to a dry cell has a = 0, and so has every face of a cell whose bed a gate or weir
// holds (sed_face_carries_bed) and every face of an exposed hard bottom towards a lower cell
// or another exposed hard bottom: no material to move there.
//
// Each face's coefficient is evaluated once, from the lower-numbered of its two active cells,
// and the other cell takes its negative: the two sides see the same transport to the last bit,
// so the term moves sediment between cells and never creates or destroys it.
#include <algorithm>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/value_line.h"
#include "boundary/bnd_def.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Bed source term (kg/m^2/s) above which a cell's wave term is reported.
constexpr float kReportSb = 50.0f;

// a(i,k) as seen from cell i.
float wave_face_coefficient(int i, int k) {
  const auto& g = grid_def;
  const auto& w = steer_def;
  const auto& iwet = flow_def.iwet;
  const int nb = g.cell2cell(i, k);
  if (!sed_face_carries_bed(i, nb)) return 0.0f;
  float wx = w.wunitx(i), wy = w.wunity(i);
  if (nb <= g.ncells) {
    const float f = intp_lib.fintp(i, k);
    wx = f * w.wunitx(nb) + (1.0f - f) * wx;
    wy = f * w.wunity(nb) + (1.0f - f) * wy;
  }
  const float wet = static_cast<float>(iwet(i) * iwet(nb));
  return wet * g.ds(i, k) * (g.fnx(i, k) * wx + g.fny(i, k) * wy);
}

// Qws of every active cell and class.
void available_rate() {
  auto& s = sed_def;
  const auto& pbk = s.pbk;
  const auto& wavsedk = s.wavsedk;
  auto& Qws = s.Qws;
  const int nc = grid_def.ncells, nsed = s.nsed;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i)
    for (int ks = 1; ks <= nsed; ++ks) Qws(i, ks) = wavsedk(i, ks) * pbk(i, ks, 1);
}

// The face coefficients into acoef.
void face_coefficients() {
  const auto& g = grid_def;
  const auto& ncface = g.ncface;
  const auto& cell2cell = g.cell2cell;
  const auto& llec2llec = g.llec2llec;
  auto& acoef = flow_def.acoef;
  const int nc = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(i, k);
      acoef(i, k) =
          nb < i ? -wave_face_coefficient(nb, llec2llec(i, k)) : wave_face_coefficient(i, k);
    }
  }
}

// The ghost behind every open-boundary face takes the rate of its cell, so that the waves carry
// across the boundary what the cell holds.
void ghost_rates() {
  const auto& g = grid_def;
  const auto& b = bnd_def;
  auto& s = sed_def;
  auto& Qws = s.Qws;
  for (int n = 1; n <= b.nbndstr; ++n) {
    const auto& str = b.bndstr(n);
    for (int j = 1; j <= str.ncells; ++j) {
      const int i = str.cells(j);
      const int gh = g.cell2cell(i, str.faces(j));
      for (int ks = 1; ks <= s.nsed; ++ks) Qws(gh, ks) = Qws(i, ks);
    }
  }
}

// The five lines on a cell whose bed source term of class ks exceeds kReportSb.
std::vector<std::string> large_term_lines(int i, int ks) {
  const auto& s = sed_def;
  const auto& acoef = flow_def.acoef;
  ValueLine faces;
  faces.text("acoef(i,k) ");
  for (int k = 1; k <= grid_def.ncface(i); ++k) faces.add(acoef, i, k);
  return {faces.str(), ValueLine().text("pbk(i,ks,1)").add(s.pbk, i, ks, 1).str(),
          ValueLine().text("Qws(i,ks)").add(s.Qws, i, ks).str(),
          ValueLine().text("Ctk(i,ks)").add(s.Ctk, i, ks).str(),
          ValueLine().text("Ctkstar(i,ks)").add(s.Ctkstar, i, ks).str()};
}

// Sb of class ks minus the divergence of the wave-related transport, then the report of every
// cell whose term exceeds kReportSb, in cell order.
void add_divergence(int ks) {
  const auto& g = grid_def;
  const auto& ncface = g.ncface;
  const auto& cell2cell = g.cell2cell;
  const auto& areap = g.areap;
  const auto& acoef = flow_def.acoef;
  auto& s = sed_def;
  const auto& Qws = s.Qws.column(ks);
  auto& Sb = s.Sb.column(ks);
  const int nc = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    float out = 0.0f, in = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) {
      const float a = acoef(i, k);
      out += std::max(a, 0.0f);
      in += std::min(a, 0.0f) * Qws(cell2cell(i, k));
    }
    Sb(i) -= (out * Qws(i) + in) / areap(i);
  }
  for (int i = 1; i <= nc; ++i)
    if (Sb(i) > kReportSb) con_lines(large_term_lines(i, ks));
}

}  // namespace

void SED_WAVE_TRANSPORT() {
  available_rate();
  face_coefficients();
  ghost_rates();
  sed_close_exposed_hard_bottom_faces();
  for (int ks = 1; ks <= sed_def.nsed; ++ks) add_divergence(ks);
}

void SED_CELL_DUMP(int i, int ks) {
  const auto& s = sed_def;
  const auto& f = flow_def;
  const auto& w = steer_def;
  const auto& zb = grid_def.zb;
  auto item = [](const char* label, const auto& a, auto... at) {
    return ValueLine().text(label).add(a, at...).str();
  };
  std::vector<std::string> lines = {
      "",
      ValueLine().text("id=").add(grid_def.idfull, i).text("ks=").text(std::to_string(ks)).str(),
      item("Ctk1(i,ks) ", s.Ctk1, i, ks),
      item("Ctk(i,ks) ", s.Ctk, i, ks),
      item("Ctkstar(i,ks) ", s.Ctkstar, i, ks),
      item("CtstarP(i,ks) ", s.CtstarP, i, ks),
      // The layers' state as it stands: its image waits for the end of the step.
      ValueLine().text("pbk(i,ks,1) ").add(static_cast<float>(s.mixing_fraction(i, ks))).str(),
      item("Sb(i,ks) ", s.Sb, i, ks),
      item("alphat(i)", s.alphat, i),
      item("su(i) ", f.su, i),
      item("sp(i) ", f.sp, i),
      item("h(i) ", f.h, i),
      item("eta(i) ", f.eta, i),
      item("zb(i) ", zb, i),
      item("dzb(i) ", s.dzb, i),
      item("uv(i) ", f.uv, i),
  };
  if (run_def.runmode >= 3) {
    lines.push_back(item("Whgt(i) ", w.Whgt, i));
    lines.push_back(item("Worb(i) ", w.Worb, i));
    lines.push_back(item("Wper(i) ", w.Wper, i));
  }
  con_lines(lines);
}

}  // namespace zor
