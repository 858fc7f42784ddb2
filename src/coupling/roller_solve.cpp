// The surface roller of breaking waves on the wave grid: a steady transport equation for the
// roller energy E,
//   d(cx E)/dx + d(cy E)/dy = epsilon wgdiss - 9.81 beta E / c,
// solved by pseudo-time iteration (in-place sweeps, columns outer, rows inner), then its
// dissipation added to the wave-grid dissipation and the gradient of its stress to the wave
// force. The result depends on the sweep order, so the sweep stays serial.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "discretisation/der_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "solvers/vec_lib.h"
#include "util/gravity.h"

namespace zor {

namespace {

constexpr int kRlsMaxSweeps = 1000;

// "   nnnn  d.dddE-03"
std::string rls_iter_line(int n, float e) { return "   " + fmt_I(n, 4) + "  " + fmt_ES(e, 12, 3); }

void rls_both(const std::string& line) {
  con_line(line);
  diag_append({line});
}

void rls_size(Array2<float>& a, int ni, int nj) {
  if (a.size(1) != ni || a.size(2) != nj) a.resize(ni, nj);
}

// The flux differences d(cx E)/dx and d(cy E)/dy at (i, j) of the scheme, from the current E.
struct RlsFlux {
  float fx, fy;
};

RlsFlux rls_flux(int i, int j, float dt) {
  const auto& r = roller_def;
  const auto& s = steer_def;
  const int ni = s.wni, nj = s.wnj;
  const auto& E = r.rollenergy;
  const auto& cx = r.rlscx;
  const auto& cy = r.rlscy;
  const auto qx = [&](int k) { return cx(k, j) * E(k, j); };
  const auto qy = [&](int k) { return cy(i, k) * E(i, k); };
  const float cxp = cx(i, j), cyp = cy(i, j);
  float fx = 0.0f, fy = 0.0f;

  const auto upwind1_y = [&]() {
    if (cyp > 0.0f && j > 1) return (qy(j) - qy(j - 1)) / r.rolldyf(j);
    if (cyp <= 0.0f && j < nj) return (qy(j + 1) - qy(j)) / r.rolldyf(j + 1);
    return 0.0f;
  };

  if (r.rollscheme == 1) {
    if (cxp > 0.0f)
      fx = (qx(i) - qx(i - 1)) / r.rolldxf(i);
    else if (cxp < 0.0f)
      fx = (qx(i + 1) - qx(i)) / r.rolldxf(i + 1);
    fy = upwind1_y();
  } else if (r.rollscheme == 2) {
    const auto px = [&](int k) { return cx(k, j) * cx(k, j) * E(k, j); };
    fx = (qx(i + 1) - qx(i - 1)) / r.rolldxc(i) -
         (dt / 2.0f) * (px(i + 1) - 2.0f * px(i) + px(i - 1)) / (r.rolldxf(i + 1) * r.rolldxf(i));
    if (j > 1 && j < nj) {
      const auto py = [&](int k) { return cy(i, k) * cy(i, k) * E(i, k); };
      fy = (qy(j + 1) - qy(j - 1)) / r.rolldyc(j) -
           (dt / 2.0f) * (py(j + 1) - 2.0f * py(j) + py(j - 1)) / (r.rolldyf(j + 1) * r.rolldyf(j));
    } else {
      fy = upwind1_y();
    }
  } else {
    if (cxp > 0.0f) {
      if (i > 2)
        fx = (3.0f * qx(i) - 4.0f * qx(i - 1) + qx(i - 2)) / (r.rolldxf(i) + r.rolldxf(i - 1));
      else
        fx = (qx(i) - qx(i - 1)) / r.rolldxf(i);
    } else {
      if (i < ni - 1)
        fx = (4.0f * qx(i + 1) - 3.0f * qx(i) - qx(i + 2)) / (r.rolldxf(i) + r.rolldxf(i + 1));
      else
        fx = (qx(i + 1) - qx(i)) / r.rolldxf(i + 1);
    }
    if (cyp > 0.0f) {
      if (j > 2)
        fy = (3.0f * qy(j) - 4.0f * qy(j - 1) + qy(j - 2)) / (r.rolldyf(j) + r.rolldyf(j - 1));
      else if (j == 2)
        fy = (qy(j) - qy(j - 1)) / r.rolldyf(j);
    } else {
      if (j < nj - 1)
        fy = (4.0f * qy(j + 1) - 3.0f * qy(j) - qy(j + 2)) / (r.rolldyf(j) + r.rolldyf(j + 1));
      else if (j == nj - 1)
        fy = (qy(j + 1) - qy(j)) / r.rolldyf(j + 1);
    }
  }
  return {fx, fy};
}

// One in-place sweep over the interior columns; returns the sum of the squared changes.
float rls_sweep(float dt) {
  auto& r = roller_def;
  const auto& s = steer_def;
  const float beta = r.rolldisscoef, eps = r.rolleffcoef;
  float sum = 0.0f;
  for (int i = 2; i <= s.wni - 1; ++i) {
    for (int j = 1; j <= s.wnj; ++j) {
      if (!r.rlswet(i, j)) continue;
      const RlsFlux f = rls_flux(i, j, dt);
      float& e = r.rollenergy(i, j);
      const float d = kGrav * beta * e / r.rlsc(i, j);
      r.rolldiss(i, j) = d;
      const float de = dt * (eps * s.wgdiss(i, j) - f.fx - d - f.fy);
      e = std::max(e + de, 0.0f);
      sum += de * de;
    }
  }
  return sum;
}

// The roller force per unit mass from the stored E, tapered to nothing in shallow water.
void rls_forces(float dl) {
  auto& r = roller_def;
  const auto& s = steer_def;
  const int ni = s.wni, nj = s.wnj;
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      const float ux = s.wgunitx(i, j), uy = s.wgunity(i, j), e = r.rollenergy(i, j);
      r.rlsrxx(i, j) = ux * ux * e;
      r.rlsrxy(i, j) = ux * uy * e;
      r.rlsryy(i, j) = uy * uy * e;
    }
  }
  const float rhow = hydro_def.rhow;
  for (int i = 1; i <= ni; ++i) {
    const int ip = std::min(i + 1, ni), im = std::max(i - 1, 1);
    for (int j = 1; j <= nj; ++j) {
      const int jp = std::min(j + 1, nj), jm = std::max(j - 1, 1);
      const float depth = std::min(std::max(s.wgh(i, j) - dl, 0.0f), dl);
      const float f = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * depth / dl);
      const float fxx = -(r.rlsrxx(ip, j) - r.rlsrxx(im, j)) / r.rolldxc(i) -
                        (r.rlsrxy(i, jp) - r.rlsrxy(i, jm)) / r.rolldyc(j);
      const float fyy = -(r.rlsryy(i, jp) - r.rlsryy(i, jm)) / r.rolldyc(j) -
                        (r.rlsrxy(ip, j) - r.rlsrxy(im, j)) / r.rolldxc(i);
      r.rollstrx(i, j) = f * fxx / rhow;
      r.rollstry(i, j) = f * fyy / rhow;
    }
  }
}

void rls_finish() {
  con_line("*** Roller Finished ****");
  con_line("");
  diag_append({"*** Roller Finished ****"});
}

}  // namespace

void roller_solve_alloc() {
  auto& r = roller_def;
  const int ni = steer_def.wni, nj = steer_def.wnj;
  rls_size(r.rlsc, ni, nj);
  rls_size(r.rlscx, ni, nj);
  rls_size(r.rlscy, ni, nj);
  rls_size(r.rlsrxx, ni, nj);
  rls_size(r.rlsrxy, ni, nj);
  rls_size(r.rlsryy, ni, nj);
  if (r.rlswet.size(1) != ni || r.rlswet.size(2) != nj) r.rlswet.resize(ni, nj);
}

void ROLLER_SOLVE() {
  auto& r = roller_def;
  auto& s = steer_def;
  const int ni = s.wni, nj = s.wnj;
  roller_solve_alloc();  // sizes only on the first call (or a new wave grid)

  DiagHold hold;
  diag_append({"*** Starting Roller ****"});
  con_line("");
  con_line("*** Starting Roller ****");

  const float hmin = hydro_def.hmin;
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      const float c = std::sqrt(kGrav * std::max(s.wgh(i, j), hmin));
      r.rlsc(i, j) = c;
      r.rlscx(i, j) = c * s.wgunitx(i, j) + s.wgu(i, j);
      r.rlscy(i, j) = c * s.wgunity(i, j) + s.wgv(i, j);
      r.rlswet(i, j) = s.wgh(i, j) > hmin && s.wghgt(i, j) > 1e-6f;
    }
  }
  const float dl = std::max(5.0f * hmin, 0.05f);

  float dt = 1e20f;
  for (int i = 1; i <= ni - 1; ++i)
    for (int j = 1; j <= nj; ++j)
      dt = std::min(dt, std::min(r.rolldxf(i), r.rolldyf(j)) / std::max(r.rlsc(i, j), 0.1f));
  dt *= 0.5f;

  diag_append({"Iteration  Error"});
  con_line("Iteration  Error");

  float eref = 0.0f, e = 0.0f;
  int n = 1;
  bool met = false;
  for (; n <= kRlsMaxSweeps; ++n) {
    const float sum = ni - 1 < 2 ? 0.0f : rls_sweep(dt);
    e = std::sqrt(sum / static_cast<float>(s.wnij));
    if (n == 1) {
      rls_both(rls_iter_line(n, e));
      eref = e;
    } else if (n >= 20) {
      const float diff = std::abs(e - eref);
      if (e < r.rolltol || diff < 1e-6f || diff / std::max(e, r.rolltol) < 0.01f) {
        met = true;
        break;
      }
      if (n % 50 == 0) {
        rls_both(rls_iter_line(n, e));
        if (e > eref) {
          // Divergent: the forces and dissipation of this wave run are left as they were.
          warn({"WARNING: Roller Model Divergent", "  Roller Stresses Ignored"});
          rls_finish();
          return;
        }
        eref = e;
      }
    }
  }
  rls_both(rls_iter_line(n, e));
  if (!met)
    warn({"WARNING: Roller Model did not converge",
          "  Error after " + std::to_string(kRlsMaxSweeps) + " sweeps: " + fmt_ES(e, 9, 3) +
              "; the last sweep is used"});

  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) s.wgdiss(i, j) += r.rolldiss(i, j);
  rls_forces(dl);
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      s.wgstrx(i, j) += r.rollstrx(i, j);
      s.wgstry(i, j) += r.rollstry(i, j);
    }
  }
  ROLLER_DEBUG_WRITE();
  rls_finish();
}

// A check of the radiation-stress force of linear theory on the flow cells: a cell whose force
// is not a number or larger than 10 m/s^2 is reported with its wave values, and the user is
// asked to go on. A diagnostic aid, called by no routine of the run.
void ROLLER_CELL_FORCE_CHECK() {
  const auto& g = grid_def;
  const auto& s = steer_def;
  const auto& h = flow_def.h;
  const int nt = g.ncellstot;
  Array1<float> sxx(nt, 0.0f), sxy(nt, 0.0f), syy(nt, 0.0f);
  Array1<float> wavstrx(nt, 0.0f), wavstry(nt, 0.0f);
  for (int i = 1; i <= nt; ++i) {
    const float kh = std::min(2.0f * std::numbers::pi_v<float> / s.Wlen(i) * h(i), 10.0f);
    const float n = 0.5f + kh / std::sinh(2.0f * kh);
    const float e = kGrav / 16.0f * s.Whgt(i) * s.Whgt(i);
    const float ux = s.wunitx(i), uy = s.wunity(i);
    sxx(i) = e * (n * (1.0f + ux * ux) - 0.5f);
    syy(i) = e * (n * (1.0f + uy * uy) - 0.5f);
    sxy(i) = e * n * ux * uy;
  }
  const auto& iwet = flow_def.iwet;
  for (int i = 1; i <= g.ncells; ++i) {
    float dxx = 0, dxy_y = 0, dxy_x = 0, dyy = 0;
    DERX_AT_CELL(iwet, i, sxx, dxx);
    DERY_AT_CELL(iwet, i, sxy, dxy_y);
    DERX_AT_CELL(iwet, i, sxy, dxy_x);
    DERY_AT_CELL(iwet, i, syy, dyy);
    wavstrx(i) = -dxx - dxy_y;
    wavstry(i) = -dxy_x - dyy;
    const bool bad = ISNAN(wavstrx(i)) || ISNAN(wavstry(i)) || std::abs(wavstrx(i)) > 10.0f ||
                     std::abs(wavstry(i)) > 10.0f;
    if (!bad) continue;
    const auto v = [](const char* label, float x) { return fmt::format("{}{}", label, x); };
    con_lines({"ERROR: Found NaN", fmt::format("i:          {}", i), v("h(i):       ", h(i)),
               v("wavstrx(i): ", wavstrx(i)), v("wavstry(i): ", wavstry(i)),
               v("whgt(i):    ", s.Whgt(i)), v("wunitx(i):  ", s.wunitx(i)),
               v("wunity(i):  ", s.wunity(i)), v("wlen(i):    ", s.Wlen(i)),
               v("wper(i):    ", s.Wper(i)), v("Sxx(i):     ", sxx(i)), v("Sxy(i):     ", sxy(i)),
               v("Syy(i):     ", syy(i)), "  Press any key to continue"});
    std::string answer;
    con_read_line(answer);
  }
}

}  // namespace zor
