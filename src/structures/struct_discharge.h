// Discharges of tide gates, weirs and culverts and their derivatives with respect to the
// water levels on either side: pure functions of the levels and the structure's parameters,
// so that the flow hooks and the tests call the same formulas.
//
// Sign conventions: a gate or weir discharge is per unit face length (m^2/s) and positive in
// the structure's direction d, i.e. from the o side (opposite direction) to the d side; a
// culvert discharge is a volume flux (m^3/s), positive from its first to its second cell.
// dqup is the derivative of the signed discharge with respect to the level on the side the
// water comes from, dqdown with respect to the level on the side it goes to.
#pragma once

#include "structures/struct_def.h"

namespace zor {

// A discharge and its two level derivatives.
struct StructDischarge {
  float q = 0.0f;
  float dqdown = 0.0f;
  float dqup = 0.0f;
};

// Head difference (m) below which the square-root laws q = K sqrt(dH) of gates and full or
// friction-controlled culverts follow a smooth curve of bounded slope instead:
//   dH >= dH0:  q = K sqrt(dH)
//   dH <  dH0:  q = K dH / sqrt(dH0) (1.5 - 0.5 dH / dH0)
// Value and slope agree at dH0, and the slope at equal levels is 1.5 K / sqrt(dH0) rather
// than unbounded, which would swamp the pressure-correction rows of the neighbours; a slope
// cut off at dH0 without the curve below it makes the outer iterations overshoot whenever
// the head settles below dH0/4, as it does at every start from rest and at slack water.
inline constexpr float kSmoothHead = 1.0e-4f;

// Discharge-formula gate cell. eta_o, eta_d: mean levels on the o and d sides (m); zb: bed of
// the gate cell (m, at or above the sill); sill (m); height: opening height (m); c_dir, c_opp:
// discharge coefficients for flow in and against the gate direction; cellfac: cell factor;
// wet: 1 when every side neighbour is wet, 0 otherwise.
//   q = K sqrt(dH),  K = C sqrt(2g) min(1, depth/H) H min(1, depth/(eta_up - sill)) f w
StructDischarge gate_discharge(float eta_o, float eta_d, float zb, float sill, float height,
                               float c_dir, float c_opp, float cellfac, float wet);

// Discharge-formula weir cell (broad-crested, with a submergence reduction). zb: bed of the
// weir cell (m, at or above the crest); other arguments as for the gate.
//   q = (1 - f) C sqrt(g) h^1.5 fac w,  f = exp(-8.5 dH / h),  h = eta_up - zb
StructDischarge weir_discharge(float eta_o, float eta_d, float zb, float c_dir, float c_opp,
                               float cellfac, float wet);

// The parameters of one culvert barrel.
struct CulvertBarrel {
  int type = 2;                          // 1 circular, 2 box
  bool flap = false;                     // flap gate: flow from the first to the second cell only
  float radius = 0.0f;                   // m (circular)
  float width = 0.0f;                    // m (box)
  float height = 0.0f;                   // m
  float length = 0.0f;                   // m
  float invert1 = 0.0f, invert2 = 0.0f;  // invert elevation at ends 1 and 2 (m)
  float entry1 = 0.5f, entry2 = 0.5f;    // entry loss coefficient at ends 1 and 2
  float exit1 = 0.5f, exit2 = 0.5f;      // exit loss coefficient at ends 1 and 2
  float darcy = 0.04f;                   // Darcy friction factor of the full barrel
  float manning = 0.02f;                 // Manning coefficient of the part-full barrel
};

// How the barrel runs in the discharge computed.
enum class CulvertFlowCase { none, outlet_control, inlet_control, part_full_friction, critical };

// Culvert discharge, derivatives and barrel velocity.
struct CulvertDischarge {
  StructDischarge d;
  float vel = 0.0f;  // barrel velocity q / A (m/s), not reduced by the wet factor
  CulvertFlowCase flow = CulvertFlowCase::none;
};

// Culvert between levels eta1 (first cell) and eta2 (second cell); hmin: drying depth (m);
// wet1, wet2: wet flags of the two cells. Flow runs from the higher level; the barrel runs
//   outlet submerged:  dH = (k_en + k_ex + f L / (4R)) V^2 / 2g
//   inlet submerged:   eta_u - z_d - D = (k_en + 1 + f L / (4R)) V^2 / 2g
//   part full:         dH = (k_en + k_ex + 2g n^2 L / R^(4/3)) V^2 / 2g,
//                      limited by the critical discharge A sqrt(g A / T)
// Call it with finite levels only (the caller keeps its previous values otherwise).
CulvertDischarge culvert_discharge(const CulvertBarrel& b, float eta1, float eta2, float hmin,
                                   int wet1, int wet2);

// The barrel of culvert k of struct_def.
CulvertBarrel culvert_barrel(int k);

}  // namespace zor
