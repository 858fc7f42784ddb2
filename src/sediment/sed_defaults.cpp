// Defaults of the sediment settings, given before the card file is read.
#include "sediment/feature.h"

namespace zor {

// Every setting takes the default its member declares: the switches, formula codes, physical
// and adaptation parameters, bed-layer limits, inflow options and constant waves; the internal
// tolerances and counts; the percentile map ipercentile. The size-class and bed-layer tables,
// the cell-string lists, the series and every per-cell array start empty, with nsed = nlay = 0
// until a card or block gives classes or layers; the percentile output flags pctout start off,
// npctgiven = 0 and nsedrec = 0.
void SED_DEFAULTS() { sed_def = SedDef{}; }

}  // namespace zor
