#include "wave/wave_def.h"

#include <omp.h>

#include <algorithm>
#include <cstdlib>

namespace zor {

namespace {

// The fields of the pass: cells of the pass, in the pass's layout.
template <class F>
void for_pass_cell_fields(F&& f) {
  auto& w = wave_def;
  for (auto* a :
       {&w.wvdcase,  &w.wvfric, &w.wvmud,   &w.wvcu,     &w.wvcv,   &w.wvwx,     &w.wvwy,
        &w.wvhgt1,   &w.wvper,  &w.wvdir,   &w.wvhgt2,   &w.wvper2, &w.wvdir2,   &w.wvhgt,
        &w.wvdiss,   &w.wvfx,   &w.wvfy,    &w.wvhswell, &w.wvhsea, &w.wvtswell, &w.wvtsea,
        &w.wvdswell, &w.wvdsea, &w.wvturn1, &w.wvturn2,  &w.wsxx,   &w.wsyy,     &w.wsxy,
        &w.wvsetup,  &w.wvefx,  &w.wvefy})
    f(*a);
  for (auto* a : {&w.wvhpass1, &w.wvtpass1, &w.wvdpass1}) f(*a);
}

// The work of one row system for rows of up to nj cells and nd bins.
void size_row_work(WaveRowWork& r, int nj, int nd) {
  const int nunk = nj * nd;
  r.wcoef.resize(nunk, 5);
  r.wcol.resize(nunk, 5);
  for (auto* a : {&r.wrhs, &r.wsol}) a->resize(nunk);
  r.ein.resize(nj);
  for (auto* a : {&r.ee, &r.eesave, &r.sigprev, &r.sigcur}) a->resize(nj, nd);
  for (auto* a : {&r.ccor, &r.cgcor}) a->resize_bounds(0, nj, 1, 2, 1, nd);
  for (auto* a : {&r.adif, &r.adig}) a->resize_bounds(0, nj + 1, 0, nd + 1);
  for (auto* a : {&r.adiap, &r.adiaw, &r.adiae, &r.adias, &r.adian, &r.adib}) a->resize(nj, nd);
  for (auto* a : {&r.adiqw, &r.adiqe}) a->resize(nd);
  for (auto* a : {&r.adip, &r.adiq}) a->resize_bounds(0, std::max(nj, nd) + 1);
}

// A team of threads for systems of up to nunk variables: its ring of kWaveSweepRing iterates
// only when it may have more than one member.
void size_team(SweepTeam& t, int nunk, bool ring) {
  t.change.resize_bounds(0, kWaveSweepRing - 1, 0, kWaveMaxSweepTeam - 1);
  t.bad.resize_bounds(0, kWaveSweepRing - 1, 0, kWaveMaxSweepTeam - 1);
  t.sync.resize_bounds(0, kWaveTeamSyncInts - 1);
  const int n = ring ? kWaveSweepRing * nunk : 0;
  if (t.ring.size() != n) t.ring.resize(n);
}

// Widest row of either orientation and the bins of the march's rows.
int row_cells() { return std::max(wave_def.wvni, wave_def.wvnj); }

// Room of each frequency's failure log (characters): a few lines before it grows.
constexpr std::size_t kRowLogRoom = 256;

}  // namespace

int wave_plane_bins() { return wave_def.wvfast == 2 ? wave_def.wvnd : wave_def.wvnd0; }

void wave_alloc_depth() {
  auto& w = wave_def;
  w.wvdx.resize(w.wvni);
  w.wvdy.resize(w.wvnj);
  w.wvdepw.resize(w.wvni, w.wvnj);
}

void wave_alloc_fields() {
  auto& w = wave_def;
  const int ni = w.wvni, nj = w.wvnj, nmax = std::max(ni, nj);
  for (auto* a : {&w.wvdep, &w.wveta, &w.wvu, &w.wvv, &w.wvfref, &w.wvbref, &w.wvetaw})
    a->resize(ni, nj);
  for_pass_cell_fields([&](Array2<float>& a) { a.resize(ni, nj); });
  w.wvmask.resize(ni, nj);
  w.wvbrk.resize(ni, nj);
  for (auto* a : {&w.wvcun, &w.wvcvn, &w.wvdnode}) a->resize(ni + 1, nj + 1);
  // Rows and columns of the pass: either axis of the grid may lie along the march.
  for (auto* a :
       {&w.wvdxc, &w.wvdyc, &w.wvbfac, &w.wvbdir, &w.wvbhs, &w.wvrowdir, &w.wvdrowmin, &w.rucoef})
    a->resize(nmax);
  w.irowvar2.resize(nmax);
  w.irowvar3.resize(nmax);
  w.wvnin = ni + 1;
  w.wvnjn = nj + 1;
}

void wave_alloc_spectra() {
  auto& w = wave_def;
  const int nf = w.wvnf0 + 2, nd = w.wvnd0;
  for (auto* a : {&w.wvfreq0, &w.wvfreq, &w.wvdf, &w.wvspec1d}) a->resize(nf);
  for (auto* a : {&w.wvtheta, &w.wvcosth, &w.wvsinth, &w.wvwdist}) a->resize(nd);
  w.bspec.resize(nf, nd);
}

void wave_alloc_march() {
  auto& w = wave_def;
  const int nj = std::max(w.wvni, w.wvnj), nf = w.wvnf0 + 2, nd = w.wvnd0;
  for (auto* a : {&w.wvspec, &w.wvspecp, &w.wvk, &w.wvdspec}) a->resize(nj, nf, nd);
  w.wvedgespec.resize(nf, nd, 2);
  w.erow.resize_bounds(1, nj, 0, nf);
  w.wvsxycarry.resize(nj, nf, 6);
  for (auto* a : {&w.erowp, &w.hbrk, &w.wcapq, &w.hfilt, &w.thmean, &w.thpeak, &w.fpcell,
                  &w.wvdbcell, &w.wvbrkshare, &w.wvderow, &w.wvlim})
    a->resize(nj);
  w.wvrowsets.clear();
  w.wvteams.clear();
  wave_alloc_row_sets(omp_get_max_threads());
  w.wvfcost.resize(nf);
  w.wvforder.resize(nf);
  // One failure log per frequency, with room for a few lines.
  w.wvrowlog.assign(nf, std::string());
  for (auto& s : w.wvrowlog) s.reserve(kRowLogRoom);
  // Run-up limits and set-up of a row, the run-up points by row, the sweep's keeps.
  for (auto* a : {&w.hfilt2, &w.hfilt3, &w.wvsetrow}) a->resize(nj);
  // Spectra kept at the selected output cells and the nesting output cells.
  w.wvsppt.resize(std::abs(wave_opts.kout) + std::max(wave_opts.inest, 0), nf, nd);
  if (wave_opts.irs >= 2) {
    w.wvrunord.resize(kWaveMaxRunupCells);
    w.wvrunrow.resize_bounds(0, nj + 2);
  }
  if (wave_opts.iarkr >= 1) {
    w.wvmaskkeep.resize(w.wvni, w.wvnj);
    w.wvbrkkeep.resize(w.wvni, w.wvnj);
    w.wvdisskeep.resize(w.wvni, w.wvnj);
  }
}

void wave_alloc_row_sets(int nthreads) {
  auto& w = wave_def;
  const int nj = row_cells(), nd = w.wvnd0, nunk = nj * nd;
  const std::size_t n = static_cast<std::size_t>(std::max(nthreads, 1));
  if (w.wvrowsets.size() < n) w.wvrowsets.resize(n);
  if (w.wvteams.size() < n) w.wvteams.resize(n);
  for (auto& r : w.wvrowsets)
    if (r.ee.size(1) != nj || r.ee.size(2) != nd) size_row_work(r, nj, nd);
  // With more than one thread any thread may lead a team that sweeps.
  for (auto& t : w.wvteams) size_team(t, nunk, w.wvteams.size() >= 2);
}

void wave_collect_row_sets() {
  auto& w = wave_def;
  for (auto& r : w.wvrowsets) {
    w.wvsolvefail += r.wvsolvefail;
    r.wvsolvefail = 0;
    w.wvcost.take(r.cost);
  }
}

void wave_shape_pass(int ni, int nj) {
  auto& w = wave_def;
  if (w.wvmask.size(1) == ni && w.wvmask.size(2) == nj) return;
  for_pass_cell_fields([&](Array2<float>& a) { a.reshape(ni, nj); });
  w.wvmask.reshape(ni, nj);
  w.wvbrk.reshape(ni, nj);
  for (auto* a : {&w.wvcun, &w.wvcvn, &w.wvdnode}) a->reshape(ni + 1, nj + 1);
  w.wvnin = ni + 1;
  w.wvnjn = nj + 1;
}

}  // namespace zor
