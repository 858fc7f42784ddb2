// Entry points of sediment set-up and transport called by the flow initialisation and the time
// loop.
#pragma once

#include <string>

#include "sediment/sed_def.h"

namespace zor {

void SED_DEFAULTS();
void SED_CARDS(const std::string& card, bool& found);
void SED_INIT();
// Sizes the sediment step's scratch (sed_def.displaced) to the grid; called by SED_INIT.
void size_sed_scratch();
void SED_PRINT();
// Warns that the constant waves of the sediment cards are ignored in a run without sediment
// transport (the sediment's initialisation sets them up).
void SED_CONST_WAVES_CHECK();
void SED_IMP();
// Time levels of the sediment arrays: the shift at the end of a step, after the flow's (the
// time loop's UPDATE), and the restore of a repeated flow step (FLOW_RECALCULATE); both do
// nothing without sediment transport. The shift: Ctk2 = Ctk1 and btk2 = btk1 (three-level
// scheme), then Ctk1 = Ctk, btk1 = btk (btk with the total-load correction on), the bed change
// since the start and, for a graded bed, the layers' state (the mixing layer's fractions, the
// thicknesses), with the images zb1, pbk1, db1 of that level. The restore: Ctk, btk, the bed
// change, and the mixing layer's fractions and the thicknesses take their previous level, with
// the images zb, pbk, db.
void SED_LEVEL_SHIFT();
void SED_RESTORE_LEVEL();

// Bed composition of the mixing layer from percentile grain sizes (all diameters in one unit,
// mm from the bed set-up): per cell a log-normal distribution about ln(d50) with the
// logarithmic standard deviation 0.61 ln(d90/d35), ln sqrt(d84/d16) or ln(sigma); each class
// gets the share of the distribution between its bounds diamlim(k) and diamlim(k + 1), the
// finest and the coarsest class also the tails beyond them (at least 1e-20), normalised to a sum
// of 1. frac is (cells, nsed).
void BEDFRAC_D35D50D90(int nsed, const Array1<float>& diamlim, const Array1<float>& d35,
                       const Array1<float>& d50, const Array1<float>& d90, Array2<float>& frac);
void BEDFRAC_D50SIGMA(int nsed, const Array1<float>& diamlim, const Array1<float>& d50, float sigma,
                      Array2<float>& frac);
void BEDFRAC_D16D50D84(int nsed, const Array1<float>& diamlim, const Array1<float>& d16,
                       const Array1<float>& d50, const Array1<float>& d84, Array2<float>& frac);
// The p-th percentile grain diameter (m) of the mixing layer of every active cell.
void SEDPERCENTILE(int p, Array1<float>& d);
// Hiding and exposure factors of every cell and class (codes 1 to 5 of ihidexp).
void HIDEXPEGIAZAROFF();
void HIDEXPPARKER();
void HIDEXPWU();
void HIDEXPASHIDAMICHIUE();
void HIDEXPHAYASHI();
// The hiding and exposure factors of the formula ihidexp selects (codes outside 1..5: none),
// and the capacities CtstarP of the formula icapac selects (codes outside 1..5: CtstarP kept);
// the sediment step and the start of a hot start call them.
void sed_hiding_exposure();
void sed_transport_capacity();
// A start from a file holds one time level of the concentrations: with the total-load
// correction from a concentration profile, the factors btk of the started state (its bed
// shear stress and suspended shares) are found and made the previous and two-back levels too,
// so that the first step's storage term weighs the suspended load read as the step that wrote
// it did. Nothing with the constant factor.
void sed_start_correction_levels();
// Capacity concentrations CtstarP of every cell and class (codes 1 to 5 of icapac).
void SEDCAPAC_LUNDTEVO();
void SEDCAPAC_VANRIJN();
void SEDCAPAC_WATANABE();
void SEDCAPAC_SOULSBY();
void SEDCAPAC_WU();

}  // namespace zor
