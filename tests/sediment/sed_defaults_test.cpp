// Sediment defaults: every setting before the first card, the percentile map, and the tables,
// lists and arrays left empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sediment/feature.h"
#include "sediment/sed_def.h"

namespace zor {
namespace {

// Dirty every kind of member the defaults reset, so that a member the defaults forget shows.
void dirty_everything() {
  auto& s = sed_def;
  s.sedtrans = s.wavconst = s.avalanching = s.constmix = s.vard50 = true;
  s.nsed = 3;
  s.nlay = 4;
  s.nlayin = 2;
  s.isedmodel = 3;
  s.icapac = 5;
  s.ihidexp = 2;
  s.rhosed = 1.0f;
  s.repose = 0.6f;
  s.tmorphstart = 48.0f;
  s.npctgiven = 3;
  s.pctout.fill(true);
  s.nsedrec = 2;
  s.nsedbnd = 1;
  s.sedbndpath.resize_keep(1);
  s.sedbndpath(1) = "Flux/1";
  s.sedclass.resize(3);
  s.bedlay.resize(4);
  s.ipercentile.fill(7);
  s.Ctk.resize(5, 3, 1.0f);
  s.pbk.resize(5, 3, 4, 1.0f);
}

TEST(SedDefaults, SettingsTakeTheirDefaultsBeforeTheFirstCard) {
  dirty_everything();
  SED_DEFAULTS();
  const auto& s = sed_def;
  // Switches and models.
  EXPECT_FALSE(s.sedtrans);
  EXPECT_EQ(s.isedmodel, 1);
  EXPECT_EQ(s.icapac, 1);
  EXPECT_EQ(s.ihidexp, -1);
  EXPECT_EQ(s.hidexpcoef, -1.0f);
  EXPECT_EQ(s.iconcprof, 1);
  EXPECT_EQ(s.itlcorr, 1);
  EXPECT_EQ(s.tlcorrconst, 0.3f);
  EXPECT_EQ(s.ibedslope, -1);
  EXPECT_TRUE(s.bedslopeterm);
  EXPECT_EQ(s.bsdiffcoef, 0.1f);
  EXPECT_EQ(s.bsbedcoef, 1.6f);
  EXPECT_EQ(s.bssuscoef, 0.02f);
  EXPECT_TRUE(s.sedcoupling);
  EXPECT_TRUE(s.singlesize);
  for (bool off :
       {s.wavesedtrans, s.sedbudget, s.hardbottom, s.avalanching, s.constmix, s.constmixlay,
        s.wavconst, s.vard50, s.transgrain, s.grainfromd50, s.constgrain, s.calcmorph})
    EXPECT_FALSE(off);
  // Sediment properties and morphology.
  EXPECT_EQ(s.nsed, 0);
  EXPECT_EQ(s.rhosed, 2650.0f);
  EXPECT_EQ(s.poros, 0.4f);
  EXPECT_EQ(s.coreysf, 0.7f);
  EXPECT_EQ(s.awatanabe, 0.5f);
  EXPECT_EQ(s.schmidt, 1.0f);
  EXPECT_EQ(s.cmixcoef, 0.0f);
  for (float one : {s.scalebed, s.scalesus, s.scaleonshore, s.scaleoffshore, s.scalewaveasym,
                    s.scaleroller, s.scaleundertow, s.morfac, s.sedloadfac})
    EXPECT_EQ(one, 1.0f);
  EXPECT_EQ(s.maxitersed, 20);
  EXPECT_EQ(s.tmorphstart, 0.0f);
  EXPECT_EQ(s.repose, 32.0f);
  EXPECT_EQ(s.avalmaxiter, 200);
  EXPECT_EQ(s.avalrelax, 0.1f);
  // Adaptation: methods 1, lengths 10 m (deposition 5 m), times 2 s.
  EXPECT_EQ(s.iadapttot, 1);
  EXPECT_EQ(s.iadaptsus, 1);
  EXPECT_EQ(s.iadaptbed, 1);
  for (float ten :
       {s.lentot, s.lenerostot, s.lensus, s.lenerossus, s.lenbed, s.lenerosbed, s.depthfacbed})
    EXPECT_EQ(ten, 10.0f);
  for (float five : {s.lendepotot, s.lendeposus, s.lendepobed}) EXPECT_EQ(five, 5.0f);
  for (float two : {s.ttot, s.tsus, s.tbed, s.alphasus}) EXPECT_EQ(two, 2.0f);
  EXPECT_TRUE(s.adaptfile.empty());
  EXPECT_TRUE(s.adaptpath.empty());
  // Bed layers, inflow, constant waves.
  EXPECT_EQ(s.nlay, 0);
  EXPECT_EQ(s.nlayin, 0);
  EXPECT_EQ(s.dmixlay, 0.01f);
  EXPECT_EQ(s.dbmin, 0.01f);
  EXPECT_EQ(s.dbmax, 0.5f);
  EXPECT_EQ(s.isedinflow, 1);
  EXPECT_EQ(s.qsedinflow, 0.0f);
  EXPECT_EQ(s.nsedbnd, 0);
  EXPECT_EQ(s.nsedsrc, 0);
  EXPECT_EQ(s.hconst, 0.08f);
  EXPECT_EQ(s.tconst, 1.5f);
  EXPECT_EQ(s.dconst, 0.0f);
  // Internal values no card changes.
  EXPECT_EQ(s.iadaptopt, 1);
  EXPECT_EQ(s.dbmid, 0.025f);
  EXPECT_EQ(s.maxiterbed, 10);
  EXPECT_EQ(s.tolsed, 1e-8f);
  EXPECT_EQ(s.tolbed, 1e-8f);
  // Values of the bed set-up and the series, cleared.
  EXPECT_EQ(s.npctgiven, 0);
  for (bool flag : s.pctout) EXPECT_FALSE(flag);
  EXPECT_EQ(s.nsedrec, 0);
}

// No size class, no bed layer, no cell string, no array before a card or the set-up makes one.
TEST(SedDefaults, TablesListsAndArraysStartEmpty) {
  dirty_everything();
  SED_DEFAULTS();
  const auto& s = sed_def;
  EXPECT_TRUE(s.sedclass.empty());
  EXPECT_TRUE(s.bedlay.empty());
  EXPECT_TRUE(s.sedbndpath.empty());
  EXPECT_TRUE(s.sedsrcpath.empty());
  EXPECT_TRUE(s.sedbnd.empty());
  EXPECT_TRUE(s.Ctk.empty());
  EXPECT_TRUE(s.pbk.empty());
  EXPECT_TRUE(s.d50.empty());
}

// The eleven percentiles map to their positions 1..11, every other number 1..99 to 0.
TEST(SedDefaults, PercentileMapGivesThePositionOfEachListedPercentile) {
  dirty_everything();
  SED_DEFAULTS();
  const auto& ip = sed_def.ipercentile;
  ASSERT_EQ(ip.lbound(), 1);
  ASSERT_EQ(ip.ubound(), 99);
  const std::vector<int> listed = {5, 10, 16, 20, 30, 35, 50, 65, 84, 90, 95};
  int nonzero = 0;
  for (int p = 1; p <= 99; ++p)
    if (ip(p) != 0) ++nonzero;
  EXPECT_EQ(nonzero, 11);
  for (std::size_t m = 0; m < listed.size(); ++m)
    EXPECT_EQ(ip(listed[m]), static_cast<int>(m) + 1) << "percentile " << listed[m];
  EXPECT_EQ(ip(25), 0);
  EXPECT_EQ(ip(1), 0);
  EXPECT_EQ(ip(99), 0);
}

// A new size-class row and a new bed-layer row carry the record defaults.
TEST(SedDefaults, NewTableRowsCarryTheRecordDefaults) {
  const sed_class_type c;
  EXPECT_TRUE(c.name.empty());
  EXPECT_EQ(c.idiam, 0);
  EXPECT_EQ(c.dclass, -1.0f);
  EXPECT_EQ(c.dlower, -1.0f);
  EXPECT_EQ(c.dupper, -1.0f);
  EXPECT_EQ(c.ifall, 0);
  EXPECT_EQ(c.wsvalue, -1.0f);
  EXPECT_EQ(c.icrit, 0);
  EXPECT_EQ(c.shields, -1.0f);
  EXPECT_EQ(c.tcrit, -1.0f);
  EXPECT_EQ(c.shapefac, 0.7f);
  const bed_layer_type b;
  EXPECT_EQ(b.ithick, 0);
  EXPECT_EQ(b.thick, -999.0f);
  EXPECT_TRUE(b.thickfile.empty());
  EXPECT_TRUE(b.thickpath.empty());
  EXPECT_FALSE(b.specified);
  EXPECT_EQ(b.icomp, 0);
  EXPECT_TRUE(b.frac.empty());
  EXPECT_EQ(b.sigma, -999.0f);
  for (const auto& e : b.pct) {
    EXPECT_EQ(e.value, 0.0f);
    EXPECT_TRUE(e.file.empty());
    EXPECT_TRUE(e.path.empty());
    EXPECT_FALSE(e.given);
  }
}

}  // namespace
}  // namespace zor
