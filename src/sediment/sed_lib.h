// Routines the sediment files share: the resize rules of the size-class and bed-layer tables
// and the readers of the two card blocks that fill them.
#pragma once

#include <string>

namespace zor {

// Brings sedclass to nsed rows: the first rows keep all their contents, added rows take the
// defaults of sed_class_type (no rows for nsed <= 0).
void SED_SIZECLASS_RESIZE();
// Raises nlay from 0 to 1, then brings bedlay to nlay rows the same way (each layer keeps its
// fraction list).
void SED_BEDLAYER_RESIZE();

// SEDIMENT_SIZE_CLASS_BEGIN ... SEDIMENT_SIZE_CLASS_END: one new size class; the table is
// then sorted by characteristic diameter. Called on the BEGIN card; reads the card file on to
// the END card.
void SED_SIZECLASS_BLOCK();
// BED_LAYER_BEGIN ... BED_LAYER_END: one bed layer (the next in turn, or the one its
// BED_LAYER_NUMBER line names).
void SED_BEDLAYER_BLOCK();

// A file named on a sediment card or block line: as given when it exists there, else in the
// card file's directory (run_def.flowpath) when it exists there; otherwise as given, for the
// set-up to report.
std::string sed_input_file(const std::string& name);

}  // namespace zor
