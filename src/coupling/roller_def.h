// The surface roller of breaking waves on the wave grid: its settings (cards of the flow card
// file), the spans of the wave grid its transport uses, and its fields, kept from one wave run
// to the next. Wave-grid arrays are indexed (i, j), i = 1..wni the wave grid's columns, j =
// 1..wnj its rows, like the coupling's.
#pragma once

#include <vector>

#include "base/array.h"

namespace zor {

struct RollerDef {
  // ---- Settings
  bool iroller = false;  // the surface-roller model is on
  // The roller's mass flux adds to the wave mass-flux velocity (cards ROLLER_MASS_FLUX,
  // ROLLER_VOLUME_FLUX, ROLLER_FLUX_VELOCITY of the hydrodynamic cards).
  bool rollermassflux = false;
  float rolldisscoef = 0.1f;  // roller dissipation coefficient beta
  float rolleffcoef = 1.0f;   // share epsilon of the breaking dissipation fed to the roller
  float rolltol = 0.001f;     // tolerance of the roller iteration error
  int rollscheme = 1;         // transport scheme: 1 UPWIND1, 2 LAX, 3 UPWIND2

  // ---- Spans of the wave grid (from the cell centres xwave, ywave)
  Array1<float> rolldxc, rolldyc;  // central spans x(i+1) - x(i-1), one-sided at the ends
  Array1<float> rolldxf, rolldyf;  // forward spacings x(i+1) - x(i), the last repeated

  // ---- Fields on the wave grid (wni x wnj)
  Array2<float> rollenergy;          // roller energy variable (twice the roller energy)
  Array2<float> rolldiss;            // roller dissipation (units of the wave-grid dissipation)
  Array2<float> rollstrx, rollstry;  // roller force per unit mass, wave-grid axes

  // ---- Scratch of the wave mass-flux term (wni x wnj): momentum fluxes h U U
  Array2<float> rollmxx, rollmyy, rollmxy;

  // ---- Scratch of the roller solver (wni x wnj), kept between calls: roller celerity, its
  // propagation velocity, the wet mask and the roller stress tensor of the unit wave direction
  Array2<float> rlsc, rlscx, rlscy;
  Array2<unsigned char> rlswet;
  Array2<float> rlsrxx, rlsrxy, rlsryy;

  // ---- Roller output: whether this run has written its first roller output (a cold start
  // begins the roller datasets anew there), and the values of one dataset step (2 wni wnj)
  bool rolloutstarted = false;
  std::vector<float> rolloutval;
};
inline RollerDef roller_def;

}  // namespace zor
