/*
 * Resets a coordinate record in place; a zone set earlier survives either call.
 */
#include "grid/proj_def.h"

namespace zor {

void PROJ_DEFAULTS(proj_type& rec) {
  rec.hdatum = kDatumLocal;
  rec.hsystem = kSysLocal;
  rec.hunits = kUnitMeters;
  rec.vdatum = kVdatumLocal;
  rec.vunits = kVunitMeters;
  rec.voffset = 0.0f;
}

void PROJ_SET_ALL(int value, proj_type& rec) {
  rec.hdatum = value;
  rec.hsystem = value;
  rec.hunits = value;
  rec.vdatum = value;
  rec.vunits = value;
  // The record's only real field, so a value of -1 becomes -1.0.
  rec.voffset = static_cast<float>(value);
}

}  // namespace zor
