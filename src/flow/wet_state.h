// Whether a cell of the flow is wet, and the water it holds: the one owner of both, kept by the
// wetting and drying (wetdry.cpp). Every rule that asks either question (the face rules, the
// wall rule, the structures, the salinity, the sediment, the records) asks it here, and never
// re-derives it from the working depth h, which the flow keeps at least the drying depth hmin
// in every cell, dry ones included.
//
// Two questions, each with one answer:
//
//   wet      the cell takes part in the flow step: the wet mask iwet that FLOW_WETDRY sets at
//            the start of the step (the depth test below, the boundaries' ghosts, the
//            structures, and the removal of cells that cannot carry flow), fixed through the
//            step. A face is open when both its cells are wet.
//   water    what the level p / g holds over the bed zb: max(0, p / g - zb). The store of water,
//            salt and sediment of a cell is this depth, wet or dry.
//
// Where a rule means something else it says so by its name: the depth test (the rule the mask
// starts from, also asked of a neighbour's level over a cell's bed at the wetting front),
// wet_at_record (wet in the step and still passing the depth test at its end), and
// level_below_bed (a level compared with a bed as levels, the form in which a dry cell's level
// is set on its bed).
#pragma once

#include "base/array.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "util/gravity.h"

namespace zor {

// ---- Wet ----

// The depth test: water at level p / g over a bed at zb is deep enough to be wet,
// p / g - zb >= hmin (a depth exactly equal to hmin is wet). One expression, so that the mask,
// the wetting front, the records and the structures agree to the last bit.
inline bool passes_depth_test(float p, float zb, float hmin) { return !(depth_of(p, zb) < hmin); }
inline bool passes_depth_test(float p, float zb) {
  return passes_depth_test(p, zb, hydro_def.hmin);
}

// Whether cell i (ghost cells included) is wet in the step: the flow's wet mask.
inline bool cell_wet(int i) { return flow_def.iwet(i) == 1; }

// Whether cell i was wet in the previous step (the mask of the previous time level).
inline bool cell_wet_before(int i) { return flow_def.iwet1(i) == 1; }

// A face is open to flow when the cells on both sides are wet.
inline bool wet_face(int i, int nb) { return flow_def.iwet(i) * flow_def.iwet(nb) != 0; }

// Whether cell i is wet in a record of the state at the end of a step: a computational cell is
// wet when the step computed it wet and the water it holds still passes the depth test; one its
// step left with less is dry. A ghost cell keeps its flag. (wetdry.cpp)
bool wet_at_record(int i);

// ---- Water ----

// The water a level p / g holds over a bed at zb is held_depth_of(p, zb) (util/gravity.h):
// max(0, p / g - zb), not limited by the drying depth, unlike the working depth h.

// The water cell i holds at the present level over the present bed (m).
inline float water_held(int i) { return held_depth_of(flow_def.p(i), grid_def.zb(i)); }

// Whether cell i holds any water at the present level over the present bed.
inline bool holds_water(int i) { return water_held(i) > 0.0f; }

// Whether the level p lies below the bed zb, compared as levels (p < g zb): the form in which a
// dry cell's level is set on its bed (p = g zb), so a level set there is not below it.
inline bool level_below_bed(float p, float zb) { return p < kGrav * zb; }

}  // namespace zor
