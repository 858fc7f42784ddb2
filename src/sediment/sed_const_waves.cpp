// Constant waves of the sediment cards on the flow grid.
#include "sediment/sed_const_waves.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/fatal.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "util/math_const.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Largest kh used: sinh(20) ~ 2.4e8, so deeper water gives an orbital velocity of ~0.
constexpr float kMaxKh = 20.0f;

}  // namespace

// L0 = 9.81 T^2 / (2 pi) = 4.905 T^2 / pi; the 1e-15 keeps T = 0 finite.
float const_wave_length(float T, float h) {
  const float L0 = 4.905f * T * T / kPi + 1.0e-15f;
  return L0 * std::pow(std::tanh(std::pow(2.0f * kPi * h / L0, 0.75f)), 2.0f / 3.0f);
}

float const_wave_orbital(float H, float T, float h, float L) {
  const float kh = std::min(2.0f * kPi * h / L, kMaxKh);
  return kPi * H / (T * std::sinh(kh));
}

// The constant waves are set up by the sediment's initialisation, with the transport: a run
// without it would take the cards and give the flow no waves, without a word.
void SED_CONST_WAVES_CHECK() {
  const auto& s = sed_def;
  if (!s.wavconst || s.sedtrans) return;
  warn(
      {"WARNING: CONSTANT_WAVE_HEIGHT, CONSTANT_WAVE_PERIOD and CONSTANT_WAVE_DIRECTION are "
       "ignored without sediment transport",
       "  The constant waves come with CALC_SEDIMENT_TRANSPORT ON; without it the flow has no "
       "waves (no wave friction, no wave output)"});
}

void sed_const_waves() {
  const auto& s = sed_def;
  const float H0 = s.hconst, T = s.tconst;
  if (!(std::isfinite(T) && T > 0.0f) || !(std::isfinite(H0) && H0 >= 0.0f) ||
      !std::isfinite(s.dconst)) {
    fatal_stop({"ERROR: Constant waves need a period above 0 s and a height of 0 m or more",
                fmt::format("  CONSTANT_WAVE_HEIGHT: {} m", H0),
                fmt::format("  CONSTANT_WAVE_PERIOD: {} s", T),
                fmt::format("  CONSTANT_WAVE_DIRECTION: {} deg", s.dconst),
                "  Card file: " + run_def.flowfile});
  }

  auto& w = steer_def;
  const int n = std::max(grid_def.ncellstot, 0);
  const float angle = s.dconst * kDegToRad;
  w.Wper.resize(n, T);
  w.Wang.resize(n, angle);
  w.wunitx.resize(n, std::cos(angle));
  w.wunity.resize(n, std::sin(angle));
  for (auto* a : {&w.wavestrx, &w.wavestry, &w.Wdiss, &w.Wbrk, &w.Eroller}) a->resize(n, 0.0f);
  for (auto* a : {&w.Whgt, &w.Whgt2, &w.Wlen, &w.Worb, &w.Worbrep}) a->resize(n, 0.0f);
  sed_const_waves_depth();
}

// A dry cell (the flow keeps it at the drying depth) or one without water gets no waves; its
// wavelength is that of the drying depth, so that every field stays finite.
void sed_const_waves_depth() {
  const auto& s = sed_def;
  const float H0 = s.hconst, T = s.tconst;
  auto& w = steer_def;
  auto& Whgt = w.Whgt;
  auto& Whgt2 = w.Whgt2;
  auto& Wlen = w.Wlen;
  auto& Worb = w.Worb;
  auto& Worbrep = w.Worbrep;
  const float hdry = std::max(hydro_def.hmin, 0.01f);
  const float Ldry = const_wave_length(T, hdry);
  const auto& h = flow_def.h;
  const auto& iwet = flow_def.iwet;
  const int n = Worb.size(), nh = h.size(), nw = iwet.size();
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    const float d = i <= nh ? h(i) : 0.0f;
    const bool dry = i <= nw && iwet(i) == 0;
    if (dry || !(d > 0.0f) || !std::isfinite(d)) {
      Whgt(i) = Whgt2(i) = 0.0f;
      Wlen(i) = Ldry;
      Worb(i) = Worbrep(i) = 0.0f;
      continue;
    }
    const float H = std::min(H0, kBreakerIndex * d);
    const float L = const_wave_length(T, d);
    Whgt(i) = Whgt2(i) = H;
    Wlen(i) = L;
    Worb(i) = Worbrep(i) = const_wave_orbital(H, T, d, L);
  }
}

}  // namespace zor
