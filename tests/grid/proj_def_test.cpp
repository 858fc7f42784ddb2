/*
 * Checks that resetting or filling a projection record leaves its zone alone, and that the word
 * tables are indexed by the same integer codes the records store.
 */
#include "grid/proj_def.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

TEST(ProjRecord, DefaultsResetEverythingButTheZone) {
  // Every field but the zone starts off its default, so a field the reset skipped would fail
  // below.
  proj_type rec{0, 1, 17, 4, 3, 1, 12.5f};
  PROJ_DEFAULTS(rec);
  EXPECT_EQ(rec.hdatum, 2);    // LOCAL
  EXPECT_EQ(rec.hsystem, 22);  // LOCAL
  EXPECT_EQ(rec.zone, 17);
  EXPECT_EQ(rec.hunits, 2);  // METERS
  EXPECT_EQ(rec.vdatum, 9);  // LOCAL
  EXPECT_EQ(rec.vunits, 2);  // METERS
  EXPECT_EQ(rec.voffset, 0.0f);

  proj_type fresh;
  // PROJ_DEFAULTS never writes the zone, so a new record's 0 has to come from its own
  // initialisation.
  EXPECT_EQ(fresh.zone, 0);
  EXPECT_EQ(fresh.hdatum, 2);
  EXPECT_EQ(fresh.hsystem, 22);
}

TEST(ProjRecord, SetAllKeepsTheZone) {
  proj_type rec;
  rec.zone = 5001;
  // The fill value 1 differs from 5001, so an overwritten zone would show.
  PROJ_SET_ALL(1, rec);
  EXPECT_EQ(rec.hdatum, 1);
  EXPECT_EQ(rec.hsystem, 1);
  EXPECT_EQ(rec.zone, 5001);
  EXPECT_EQ(rec.hunits, 1);
  EXPECT_EQ(rec.vdatum, 1);
  EXPECT_EQ(rec.vunits, 1);
  EXPECT_EQ(rec.voffset, 1.0f);
}

TEST(ProjRecord, WordTablesMatchTheirCodes) {
  // Position is the code: a word inserted mid-table would shift all later ones.
  EXPECT_EQ(datumnames[kDatumNad83], "NAD83");
  EXPECT_EQ(projnames[kSysGeographic], "GEOGRAPHIC");
  EXPECT_EQ(projnames[kSysStatePlane], "STATE_PLANE");
  EXPECT_EQ(projnames[9], "TRANSVERSE_MERCATOR");
  EXPECT_EQ(projnames[kSysLocal], "LOCAL");
  EXPECT_EQ(unitnames[kUnitMeters], "METERS");
  EXPECT_EQ(unitnames[kUnitIntlFeet], "INTL_FEET");
  EXPECT_EQ(vdatumnames[7], "NAVD88");
  EXPECT_EQ(vunitnames[kVunitMeters], "METERS");
  EXPECT_EQ(vunitnames[3], "US_FEE");
  for (auto w : projnames) EXPECT_LE(static_cast<int>(w.size()), kProjNameWidth) << w;
  for (auto w : vunitnames) EXPECT_LE(static_cast<int>(w.size()), kVunitNameWidth) << w;
}

}  // namespace
}  // namespace zor
