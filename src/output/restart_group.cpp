// The restart group of a hot-start file: what the next flow step reads from earlier steps and
// the one-step datasets cannot carry exactly. The datasets hold the state on the grid file's
// numbering (on a mesh interpolated to the nodes) and no previous level, face flux, eddy
// viscosity or step control; a run continued from them alone drifts from the uninterrupted
// run. The group keeps those arrays raw, over all ncellstot cells and all faces, with the
// grid's counts, the step control and the clock, so a continued run repeats the
// uninterrupted one bit for bit.
//
// The group is written before the level shift at the end of a step and restored as the state
// at the start of the next step: the restore performs that shift itself. Its levels and
// velocities are also the state the start is completed from (restart_group_start_state), in
// place of the datasets' values, which on a mesh are node values.
//
// With sediment it also keeps the concentrations, their previous level and gradients, the
// capacities of the last step (for the outputs of the hot-start time), the bed with its slopes and
// face elevations, the bed change since the start in double, for a graded bed its layers and their
// composition, and the running totals of the sediment budget. They come back as a whole or not at
// all: from a group without them, or with the sediment of another bed (other size classes or
// layers), the flow continues exactly and the sediment starts from the datasets.
//
// It keeps the start values the ramp of each boundary blends from (the uninterrupted run's, not
// the state at the hot-start time), so that a run continued inside the ramp forces its
// boundaries as the uninterrupted run does. It keeps as well the level each nested boundary
// holds at its cells while the parent's records give them none (dry there), which no record
// read again gives back.
//
// With hydraulic structures it keeps their discharges of the written step, with the slopes the
// next step's first iteration couples them by and the culverts' barrel velocities, beside the
// cells of the structures they belong to; from a group without them, or with those of other
// structures, the structures start from the discharges of the datasets' levels.
//
// It also carries the statistics state: every record's window and sample count and every
// accumulator. The group is written before the statistics of its step sample, so the restored
// state lacks the sample of the hot-start time, which the continued run then takes from the
// restored flow state (stat_def.resumed); the fields the statistics read and no step reads
// back (the residuals of the solves, the sediment transport) are kept for that sample.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/array.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "discretisation/der_lib.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "flow/wet_state.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/plov_write_stop.h"
#include "output/stat_def.h"
#include "output/stat_window.h"
#include "physics/fric_def.h"
#include "physics/fricform_lib.h"
#include "physics/q3d_def.h"
#include "plov/plov_binding.h"
#include "salinity/feature.h"
#include "salinity/sal_def.h"
#include "sediment/feature.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "structures/struct_def.h"
#include "util/feature.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {

namespace {

constexpr const char* kGroup = "Restart";

// Arrays of the group, by name. Each is written whole when it is allocated; the reader
// restores only arrays of the extent this grid gives them.
struct FloatArray {
  const char* name;
  float* data;
  int size;
};
template <class A>
FloatArray entry(const char* name, A& a) {
  return {name, a.data(), static_cast<int>(a.size())};
}

std::vector<FloatArray> float_arrays() {
  auto& f = flow_def;
  auto& fr = fric_def;
  auto& dl = der_lib;
  auto& q = q3d_def;
  static Array1<float> none;  // an array the run does not hold: neither written nor read
  const bool stress = wind_def.stress_operator_on();
  const bool mesh_stress = stress && grid_def.is_mesh();
  return {
      entry("u", f.u),
      entry("v", f.v),
      entry("p", f.p),
      entry("h", f.h),
      entry("eta", f.eta),
      entry("uv", f.uv),
      entry("vis", f.vis),
      entry("u1", f.u1),
      entry("v1", f.v1),
      entry("p1", f.p1),
      entry("h1", f.h1),
      entry("dpx", f.dpx),
      entry("dpy", f.dpy),
      entry("dux", f.dux),
      entry("duy", f.duy),
      entry("dvx", f.dvx),
      entry("dvy", f.dvy),
      entry("flux", f.flux),
      // The fluxes that ended the step before, which the shift makes the three-level scheme's
      // fluxes two back; the face velocities the predicted fluxes of a mesh take start from
      // them.
      run_def.wtsch > 1.0e-4f ? entry("flux1", f.flux1) : entry("flux1", none),
      entry("pk", f.pk),
      entry("hk", f.hk),
      entry("visk", f.visk),
      entry("visk0", f.visk0),
      entry("dwall", f.dwall),
      // Bottom friction of the step's final state.
      entry("cfrict", fr.cfrict),
      entry("uelwc", fr.uelwc),
      entry("taub", fr.taub),
      entry("ustar", fr.ustar),
      entry("bfricimp", fr.bfricimp),
      entry("zrough", fr.zrough),
      // The derivative reconstruction on meshes starts from the last derivatives it gave.
      entry("dphixold", dl.dphixold),
      entry("dphiyold", dl.dphiyold),
      entry("duxold", dl.duxold),
      entry("duyold", dl.duyold),
      entry("dvxold", dl.dvxold),
      entry("dvyold", dl.dvyold),
      // Salinity of the step and of the previous level.
      entry("sal", sal_def.sal),
      entry("sal1", sal_def.sal1),
      // Quasi-3D dispersion of the step's final state, which the next step's first momentum
      // assembly reads, and the surface deviation that dry cells keep (quasi-3D mode only).
      entry("f3dxx", q.f3dxx),
      entry("f3dxy", q.f3dxy),
      entry("f3dyy", q.f3dyy),
      entry("udsx", q.udsx),
      entry("udsy", q.udsy),
      // The gradient of the gridded air-pressure head, from which the skewness correction of
      // the next one starts (held only under a pressure field).
      entry("dpatmx", wind_def.presfldon ? wind_def.dpatmx : none),
      entry("dpatmy", wind_def.presfldon ? wind_def.dpatmy : none),
      // The operator's gradients of the centre coordinates through which a wind stress meets
      // the level, from which the next step's skewness correction starts as the level's does,
      // and the stress and its part the operator misses as the step's last iteration left them,
      // which the next step's first face fluxes read (held only under a wind stress).
      entry("gxx", stress ? wind_def.gxx : none),
      entry("gxy", stress ? wind_def.gxy : none),
      entry("gyx", stress ? wind_def.gyx : none),
      entry("gyy", stress ? wind_def.gyy : none),
      entry("wsx", stress ? wind_def.wsx : none),
      entry("wsy", stress ? wind_def.wsy : none),
      entry("dwsx", stress ? wind_def.dwsx : none),
      entry("dwsy", stress ? wind_def.dwsy : none),
      // On a mesh, the gradient of the level the stress holds at rest, from which the next
      // step's first forming starts.
      entry("gsx", mesh_stress ? wind_def.gsx : none),
      entry("gsy", mesh_stress ? wind_def.gsy : none),
  };
}

// The depths "h" and "h1" are written as the water each cell holds at the step's level and at
// the previous one, H = max(0, p/g - zb) over the bed of that level, so that they sum to the
// basin's water. The flow works with a depth never below the drying depth hmin, max(hmin, H),
// which the restore takes back as max(hmin, written): a working depth above hmin is the level
// over the bed and is written as it is; one at hmin is written as min(hmin, H), which gives
// hmin back. The continued run thus gets the working depths bit for bit, and a group written
// when the working depths themselves were kept gives them back unchanged.
struct HeldDepths {
  Array1<float> h, h1;
};
HeldDepths held_depth_images() {
  const auto& f = flow_def;
  const auto& zb = grid_def.zb;
  const auto& s = sed_def;
  const float hmin = hydro_def.hmin;
  const int nt = std::min({f.h.size(), f.h1.size(), f.p.size(), f.p1.size(), zb.size()});
  // With a moving bed the previous level stood on the bed before the step's change.
  const auto& zb1 = s.sedtrans && s.zb1.size() >= nt ? s.zb1 : zb;
  auto image = [hmin](float h_work, float p, float bed) {
    return h_work > hmin ? h_work : std::min(h_work, held_depth_of(p, bed));
  };
  HeldDepths out{f.h, f.h1};
  for (int i = 1; i <= nt; ++i) {
    out.h(i) = image(f.h(i), f.p(i), zb(i));
    out.h1(i) = image(f.h1(i), f.p1(i), zb1(i));
  }
  return out;
}
void working_depths_from_held() {
  auto& f = flow_def;
  const float hmin = hydro_def.hmin;
  for (auto* a : {&f.h, &f.h1})
    for (int i = 1; i <= a->size(); ++i) (*a)(i) = std::max(hmin, (*a)(i));
}

// Fields the statistics of the hot-start time read and the next step computes before it reads
// them: the residuals of the u, v, pressure-correction and salinity solves. A group written
// before they were kept lacks them; it restores the flow all the same.
std::vector<FloatArray> statistics_inputs() {
  auto& f = flow_def;
  return {entry("rsu", f.rsu), entry("rsv", f.rsv), entry("rspp", f.rspp),
          entry("ressal", sal_def.ressal)};
}

// Three levels with sediment transport: the level the flow's step ended at, before the bed the
// sediment step moved displaced water, the memory the cells a bed emptied handed on, and the
// salinity two back that the salt of the moved water makes: the shift that ends the written
// step forms the levels two back from them. A group without them (written before they were
// kept) restores the flow all the same, as if no bed had moved water in the written step.
std::vector<FloatArray> step_level_arrays() {
  if (!sed_def.sedtrans || run_def.wtsch <= 1.0e-4f) return {};
  return {entry("pstep", flow_def.pstep), entry("moved_trend", sed_def.moved_trend),
          entry("salback", sal_def.salback)};
}
// Three levels: the level two back the written step started from (pmem) and the salinity two
// back its shift gives (salcarry), from which the shift carries on what the step left of the
// memory of the last change (hydro_def.tlshare < 1, kept with the span in kMemorySpan). A group
// without them continues as if the step had taken the whole memory.
std::vector<FloatArray> memory_arrays() {
  if (run_def.wtsch <= 1.0e-4f) return {};
  return {entry("pmem", flow_def.pmem), entry("salcarry", sal_def.salcarry)};
}

// What the shift takes where the group lacks them: no bed moved water.
void no_bed_moved_water() {
  auto& f = flow_def;
  if (f.pstep.size() == f.p.size()) f.pstep = f.p;
  sed_def.moved_trend.fill(0.0f);
  if (sal_def.salback.size() == sal_def.sal1.size()) sal_def.salback = sal_def.sal1;
}

// The same for the sediment statistics: the total-load transport and the largest residual of
// the concentration equations. Restored with the rest of the sediment state only.
std::vector<FloatArray> sediment_statistics_inputs() {
  auto& s = sed_def;
  return {entry("qtx", s.qtx), entry("qty", s.qty), entry("resCtkmax", s.resCtkmax)};
}

// The bed of a run without sediment, with its slopes and face elevations: written by every
// run without sediment, restored by every run without it. The slopes and face elevations are
// formed once, at the start of a run, with the wet flags of that start (on a mesh the
// reconstruction of the gradients takes the wet neighbours only), so a continued run takes them
// from the run it continues, not from its own start on the state the group holds. A run
// continued from the group of a run with sediment takes the bed that run moved, the bed the
// restored levels and depths stand on. Taken back whole when the group holds it; otherwise the
// bed stays as the start made it.
std::vector<FloatArray> moved_bed_arrays() {
  if (sed_def.sedtrans) return {};  // the sediment state brings the bed back
  auto& g = grid_def;
  return {entry("zb", g.zb), entry("dzbx", g.dzbx), entry("dzby", g.dzby), entry("zbk", g.zbk)};
}

// The sediment state the next sediment step reads and the datasets cannot carry exactly, each
// size class's cells under the array's name and the class's two-digit number ("Ctk_01").
// Listed only when this run carries sediment; a group without them (written by a run without
// sediment, or before they were kept) restores the flow all the same, and the sediment then
// starts from the datasets.
struct SedArray {
  std::string name;
  float* data;
  int size;
  // An image of the bed layers' state (pbk, db): written from the image, restored into the
  // state (sed_layers_from_images), never into the image.
  bool image = false;
};
void add_per_class(std::vector<SedArray>& out, const char* name, ClassArray<float>& a) {
  for (int ks = 1; ks <= a.size(2); ++ks) {
    auto& c = a.column(ks);
    out.push_back({fmt::format("{}_{:02d}", name, ks), c.data(), static_cast<int>(c.size())});
  }
}
std::vector<SedArray> sediment_arrays() {
  auto& s = sed_def;
  auto& g = grid_def;
  std::vector<SedArray> out;
  if (!s.sedtrans) return out;
  auto add = [&](std::string name, auto& a, bool image = false) {
    out.push_back({std::move(name), a.data(), static_cast<int>(a.size()), image});
  };
  auto per_class = [&](const char* name, ClassArray<float>& a) { add_per_class(out, name, a); };
  // Concentrations over all cells: on a mesh the datasets hold them interpolated to the nodes.
  per_class("Ctk", s.Ctk);
  // The previous level, which the shift makes the three-level scheme's level two back (the
  // hot-start reading leaves it at its start value).
  per_class("Ctk1", s.Ctk1);
  // The gradient reconstruction on meshes starts from the last gradients it gave.
  per_class("dCtkx", s.dCtkx);
  per_class("dCtky", s.dCtky);
  // The total-load correction factors of the concentration equation's storage term (the
  // previous level becomes the three-level scheme's level two back); the datasets lack them.
  per_class("btk", s.btk);
  per_class("btk1", s.btk1);
  // The bed source, which the capacity limit of the first iteration reads from the last step
  // (the wave-related transport term); the datasets lack it.
  per_class("Sb", s.Sb);
  // The suspended share of the load, which the weighted adaptation length of the next step
  // reads from the last step's totals.
  add("fracsus", s.fracsus);
  // The bed change of the last step (of its last iteration), whose sign chooses the erosion
  // or the deposition adaptation length of the next step and, on a graded bed, from which the
  // first iteration of the next step tells which layer the bottom of the mixing layer moves
  // through.
  add("dzb", s.dzb);
  // The bed over all cells: on a mesh the depth dataset holds it interpolated to the nodes.
  add("zb", g.zb);
  // Its slopes and face elevations, which the start of a run takes from the datasets' bed.
  add("dzbx", g.dzbx);
  add("dzby", g.dzby);
  add("zbk", g.zbk);
  if (s.singlesize) return out;
  // A graded bed: every layer's thickness and composition over all cells (the datasets hold
  // the active cells only, on a mesh at the nodes), as their single-precision images; the
  // mixing layer's thickness of the step is db's layer 1. The previous level of the layers is
  // not kept: the restore's level shift makes it from these.
  add("pbk", s.pbk, true);
  add("db", s.db, true);
  // The grain sizes of the mixing layer, which the next step's mixing-layer thickness,
  // capacity and adaptation read before the sorting renews them.
  add("d50", s.d50);
  add("d90", s.d90);
  return out;
}

// The capacity concentrations of the classes in the last step, from which the sediment outputs
// of the hot-start time take the capacities and, with the concentrations, the totals over the
// classes (the step forms them before it reads them). Restored with the rest of the sediment
// state only, all of them or none: a group written before they were kept restores the sediment
// all the same, and the start then finds the capacities of the started state as a start from
// the datasets does.
std::vector<SedArray> sediment_capacities() {
  std::vector<SedArray> out;
  if (sed_def.sedtrans) add_per_class(out, "Ctkstar", sed_def.Ctkstar);
  return out;
}

// The bed state kept in double, which the steps accumulate their changes in: the bed change
// since the start ("dzbcum"), the budget's origin of it ("budgetbed0") and, on a graded bed,
// the layers' thicknesses ("dbd") and fractions ("pbkd", every layer's in one array shaped as
// pbk, layer 1 the mixing layer's: `fractions`, the caller's, made from the state for the write
// and put into it after the read) and each class's cumulative balance of the budget
// ("budgetcumk", nsed). A group written before they were kept lacks them; the restore then
// takes the bed change as the restored bed less the bed at the start, zb - zb0, the budget's
// origin as 0, the thicknesses and fractions as the restored images db and pbk, and the
// classes' cumulative balances as 0.
struct SedDoubles {
  const char* name;
  double* data;
  int size;
};
std::vector<SedDoubles> sediment_doubles(Array3<double>& fractions) {
  auto& s = sed_def;
  std::vector<SedDoubles> out;
  if (!s.sedtrans) return out;
  auto add = [&](const char* name, auto& a) {
    out.push_back({name, a.data(), static_cast<int>(a.size())});
  };
  add("dzbcum", s.bed_change_since_start);
  // The budget's origin of the bed change (a run with the budget on).
  add("budgetbed0", s.budgetbed0);
  if (s.singlesize) return out;
  add("dbd", s.layer_thickness);
  sed_layer_fractions_get(fractions);
  add("pbkd", fractions);
  // Each class's balance since the first budgeted step (a run with the budget on).
  add("budgetcumk", s.budgetcbalancek);
  return out;
}
// The bed change from the restored bed and the layers' state from the restored images, which
// the kept doubles then replace where the group holds them.
void sediment_doubles_from_bed(const std::vector<SedArray>& sed,
                               const std::vector<std::vector<float>>& values) {
  sed_bed_change_from_bed();
  auto& s = sed_def;
  if (s.singlesize) return;
  Array2<float> db(s.db.size(1), s.db.size(2));
  Array3<float> pbk(s.pbk.size(1), s.pbk.size(2), s.pbk.size(3));
  for (std::size_t m = 0; m < sed.size(); ++m) {
    const auto& v = values[m];
    if (sed[m].name == "db" && v.size() == db.size()) std::copy(v.begin(), v.end(), db.data());
    if (sed[m].name == "pbk" && v.size() == pbk.size()) std::copy(v.begin(), v.end(), pbk.data());
  }
  sed_layers_from_images(db, pbk);
}

// The bed the sediment arrays belong to: size classes and bed layers.
constexpr const char* kSedimentCounts = "Sediment_Counts";
std::vector<int> sediment_counts() { return {sed_def.nsed, sed_def.nlay}; }

// The running totals of the global sediment budget: the net volume out through the open
// boundaries, whether a budgeted step was made, and the storage before the first one, from
// which the cumulative storage counts.
constexpr const char* kSedimentBudget = "Sediment_Budget";
std::vector<double> sediment_budget() {
  const auto& s = sed_def;
  return {s.budgetcum, s.budgetstarted ? 1.0 : 0.0, s.budgetstore0};
}
void set_sediment_budget(const std::vector<double>& v) {
  auto& s = sed_def;
  s.budgetcum = v[0];
  s.budgetstarted = v[1] != 0.0;
  s.budgetstore0 = v[2];
}

struct IntArray {
  const char* name;
  Array1<int>& a;
};
std::vector<IntArray> int_arrays() {
  return {{"iwet", flow_def.iwet}, {"iwetdry2", flow_def.iwetdry2}};
}

// The start values the ramp of each level boundary blends from, per string of the boundary list
// with the string's number: the level of every string cell ("eta0_01") and, where the string
// forces velocities too, its velocity ("ubc0_01", "vbc0_01"). A continued run blends from them
// as the uninterrupted run does; once the ramp is over they no longer count. Read whole or not
// at all: from a group without them, or with those of other boundaries, the ramp blends from
// the state the file holds (as from an initial-condition file).
struct RampArray {
  std::string name;
  float* data;
  int size;
};
std::vector<RampArray> ramp_start_arrays() {
  std::vector<RampArray> out;
  int s = 0;
  bnd_each_string(bnd_def, [&](auto& b, const bnd_str_type&) {
    ++s;
    auto add = [&](const char* name, Array1<float>& a) {
      out.push_back({fmt::format("{}_{:02d}", name, s), a.data(), static_cast<int>(a.size())});
    };
    if constexpr (requires { b.eta0; }) add("eta0", b.eta0);
    if constexpr (requires { b.ubc0; }) {
      add("ubc0", b.ubc0);
      add("vbc0", b.vbc0);
    }
  });
  return out;
}

// The level each nested boundary keeps at its cells while the parent's records give them none
// (dry there), per string of the boundary list with the string's number ("wsecur_01"): the
// parent's last level at the cell, which no record read again can give back. Read whole or not
// at all: from a group without them, or with those of other boundaries, the cells keep their
// start level until the parent gives them one, as at the start of a run.
std::vector<RampArray> nest_kept_arrays() {
  std::vector<RampArray> out;
  int s = 0;
  bnd_each_string(bnd_def, [&](auto& b, const bnd_str_type&) {
    ++s;
    if constexpr (requires { b.wsekept; })
      out.push_back(
          {fmt::format("wsecur_{:02d}", s), b.wsecur.data(), static_cast<int>(b.wsecur.size())});
  });
  return out;
}
// Marks the nested boundaries' kept levels as restored, so that their first load keeps them.
void mark_nest_kept() {
  bnd_each_string(bnd_def, [&](auto& b, const bnd_str_type&) {
    if constexpr (requires { b.wsekept; }) b.wsekept = true;
  });
}

// The hydraulic structures' discharges of the last step, with their slopes to the levels on
// either side, and the culverts' barrel velocities: the first outer iteration of the next step
// assembles its structure terms from them (the momentum transfer from the discharge that moved
// the water, the pressure-correction coupling from the discharge linearised about the levels the
// step ended with) before it forms any discharge of its own. The discharges that moved the water
// hold the last iteration's level correction and cannot be formed again from the end-of-step
// state; the slopes and velocities are kept beside them as the step left them. The gates' open
// flags are not kept: every step sets them at its start, from the clock and the levels.
std::vector<FloatArray> structure_arrays() {
  auto& s = struct_def;
  return {
      entry("tgq", s.tgq),     entry("tgdqdown", s.tgdqdown), entry("tgdqup", s.tgdqup),
      entry("wrq", s.wrq),     entry("wrdqdown", s.wrdqdown), entry("wrdqup", s.wrdqup),
      entry("cvq", s.cvq),     entry("cvdqdown", s.cvdqdown), entry("cvdqup", s.cvdqup),
      entry("cvvel", s.cvvel),
  };
}

// The structures the arrays belong to: the counts of gates, weirs and culverts and the cells of
// each (computational cell numbers, the gates' cells first, then the weirs', then each
// culvert's two). Empty when the run has none.
constexpr const char* kStructureCells = "Structure_Cells";
std::vector<int> structure_cells() {
  const auto& s = struct_def;
  if (s.ntidegate + s.nweir + s.nculvert == 0) return {};
  std::vector<int> out = {s.ntidegate, s.nweir, s.nculvert};
  for (int m = 1; m <= s.tgcell.size(); ++m) out.push_back(s.tgcell(m));
  for (int m = 1; m <= s.wrcell.size(); ++m) out.push_back(s.wrcell(m));
  for (int k = 1; k <= s.nculvert; ++k) out.insert(out.end(), {s.cvcell(k, 1), s.cvcell(k, 2)});
  return out;
}

// The grid the group belongs to.
std::vector<int> grid_counts() {
  const auto& g = grid_def;
  return {g.igridtype, g.ncellsfull, g.ncells, g.ncellstot, g.nmaxfaces};
}

// What makes the grid this grid beside its counts: the layout (the kind, columns and rows of a
// Cartesian grid, cells and nodes), the neighbours of every cell, and the bed the state was
// computed on. Two grids of one cell count (40 x 3 and 3 x 40 cells) differ in the layout; one
// grid file with another depth differs in the bed only. A group written before they were kept
// is judged by its counts alone.
constexpr const char* kGridLayout = "Grid_Layout";
constexpr const char* kGridLinks = "Grid_Links";
constexpr const char* kGridBed = "Grid_Bed";
std::vector<int> grid_layout() {
  const auto& g = grid_def;
  return {g.igridtype, g.ncellsi,   g.ncellsj,   g.ncellsfull,
          g.ncells,    g.ncellstot, g.nmaxfaces, g.nnodes};
}
std::string layout_text(const std::vector<int>& l) {
  switch (l[0]) {
    case 0:
      return fmt::format("a Cartesian grid of {} x {} cells ({} active)", l[1], l[2], l[4]);
    case 1:
      return fmt::format("a telescoping grid of {} cells", l[4]);
    case 2:
      return fmt::format("a mesh of {} cells and {} nodes", l[4], l[7]);
    default:
      return fmt::format("a grid of kind {} with {} cells", l[0], l[4]);
  }
}

// The bed this run computes on, from the grid file (with the structures' sills and inverts):
// with sediment the bed at the start of the run, which the bed change is counted from; without,
// the grid's bed before a hot-start file's moved bed replaced it.
const Array1<float>& own_bed() {
  const auto& zb = grid_def.zb;
  if (sed_def.sedtrans && sed_def.zb0.size() == zb.size()) return sed_def.zb0;
  if (hot_def.gridbed.size() == zb.size()) return hot_def.gridbed;
  return zb;
}

// Closes the PLOV handles however a call ends.
struct Handles {
  hid_t file = -1, group = -1, props = -1;
  ~Handles() {
    if (props > 0) plov::pvCloseGroup(props);
    if (group > 0) plov::pvCloseGroup(group);
    if (file > 0) plov::pvCloseFile(file);
  }
};

// The five statistics records in the group's order.
struct StatKind {
  const char* name;  // as in "Writing Flow Statistics at: "
  stat_window_type& w;
  bool sampled;  // the kind has accumulators (the global record has none)
};
std::vector<StatKind> stat_kinds() {
  auto& s = stat_def;
  return {{"Global", s.global, false},
          {"Flow", s.flow, true},
          {"Sediment", s.sed, true},
          {"Salinity", s.sal, true},
          {"Wave", s.wave, true}};
}
constexpr int kRecordValues = 5;  // on, nsample, tstart, tend, tinterval
constexpr const char* kRecords = "Statistics_Records";
std::string accumulator_property(const char* name) { return std::string("Statistics_") + name; }

bool belongs_to(const NamedAccumulator& a, const StatKind& k) { return a.record == &k.w; }

// Write failures the library had seen when the group's write began.
int restart_failures_at_start = 0;

[[noreturn]] void write_stop(const std::string& what, const std::string& file) {
  plov_write_stop(
      "ERROR: COULD NOT CREATE DATASET - " + std::string(kGroup) + (what.empty() ? "" : "/" + what),
      file, restart_failures_at_start);
}

// The rule of each array of the group, beside its name; each array is checked as it is read, so
// that a damaged file stops there, naming the array, the entry and the rule, before any of it is
// used. An array without a row holds values of any input dataset (kDatasetValues): levels,
// velocities, fluxes, gradients, the structures' discharges and the other signed fields. A row's
// range holds for the computational cells (`cells`: the first ncells entries, or their faces) or
// for every entry; the other entries keep the bounds of any dataset.
//   - bed elevations ("zb", the face elevations "zbk"): those of a grid's depths;
//   - water depths: 0 or more (the water a cell holds);
//   - bottom friction: a drag coefficient, a bed shear velocity and a roughness height are 0 or
//     more (the drag's upper bound is that of the friction law of the run that wrote the
//     group, kept beside the arrays: check_drag);
//   - sediment concentrations and capacities (per class, "Ctk_01"): the step clips them to 0 ..
//     kMaxConcentration;
//   - grain sizes of the mixing layer: 0 or more;
//   - the statistics' accumulators, sums over every sample so far: any finite number;
//   - the times (s) and counts of the clock and of the statistics records: kModelTimes, and a
//     count is a whole number of its own range (check_clock, read_statistics).
// The wet flags ("iwet", "iwetdry2") have their codes and agree with the levels and velocities
// (check_wet_flags).
constexpr ReadRange kSampleSums{"A sum of statistics samples", std::numeric_limits<float>::max()};
constexpr ReadRange kWaterDepths{"A water depth", kDatasetValues.limit, 0.0f};
constexpr ReadRange kFrictionValues{"A drag coefficient, bed shear velocity or roughness height",
                                    kDatasetValues.limit, 0.0f};
constexpr ReadRange kConcentrations{"A sediment concentration or capacity (kg/m^3)",
                                    kMaxConcentration, 0.0f};
constexpr ReadRange kGrainSizes{"A grain size (m)", kDatasetValues.limit, 0.0f};

struct RestartRule {
  const char* name;  // the array's name, or its name before "_NN" for a size class's array
  const ReadRange& range;
  bool cells;  // the range holds for the computational cells only
};
constexpr RestartRule kRestartRules[] = {
    {"zb", kGridDepths, true},         {"zbk", kGridDepths, true},
    {"h", kWaterDepths, false},        {"h1", kWaterDepths, false},
    {"cfrict", kFrictionValues, true}, {"ustar", kFrictionValues, true},
    {"zrough", kFrictionValues, true}, {"Ctk", kConcentrations, true},
    {"Ctk1", kConcentrations, true},   {"Ctkstar", kConcentrations, true},
    {"d50", kGrainSizes, true},        {"d90", kGrainSizes, true},
    {kGridBed, kGridDepths, true},
};

std::string restart_item(const std::string& name) {
  return std::string("property ") + kGroup + "/PROPERTIES/" + name;
}

// The row of array `name` ("Ctk_01" takes the row of "Ctk"); null when it has none.
const RestartRule* restart_rule(const std::string& name) {
  std::string base = name;
  if (const auto at = name.rfind('_'); at != std::string::npos && at + 3 == name.size() &&
                                       std::isdigit(static_cast<unsigned char>(name[at + 1])) &&
                                       std::isdigit(static_cast<unsigned char>(name[at + 2])))
    base = name.substr(0, at);
  for (const RestartRule& r : kRestartRules)
    if (base == r.name) return &r;
  return nullptr;
}

template <class T>
void check_restart_values(const std::string& file, const std::string& name, std::span<const T> v) {
  const std::string item = restart_item(name);
  if (name.starts_with("Statistics_")) return check_read_values(v, 1, kSampleSums, file, item);
  if (const RestartRule* rule = restart_rule(name)) {
    std::vector<int> entries(v.size(), 1);
    if (rule->cells) {
      // A face array holds the faces of each cell together, the computational cells first.
      const auto& g = grid_def;
      const std::size_t per =
          g.ncellstot > 0 ? v.size() / static_cast<std::size_t>(g.ncellstot) : 0;
      std::fill(entries.begin(), entries.end(), 0);
      std::fill_n(entries.begin(),
                  std::min(v.size(), per * static_cast<std::size_t>(std::max(g.ncells, 0))), 1);
    }
    check_read_values(v, 1, rule->range, file, item, entries);
  }
  check_read_values(v, 1, kDatasetValues, file, item);
}

// A count read as a double: a whole number from `lo` to `hi`.
void check_restart_count(const std::string& file, const std::string& name, int entry, double v,
                         double lo, double hi, const char* what) {
  if (v >= lo && v <= hi && v == std::floor(v)) return;
  stop_read_value(v, entry, restart_item(name), file,
                  fmt::format("{} must be a whole number from {:.17g} to {:.17g}", what, lo, hi));
}

// The clock (the first run's start, the count of time units since, the base and the current
// time step, s) and the solves' residuals of the last step.
void check_clock(const std::string& file, const double (&clock)[4],
                 const std::vector<double>& residuals) {
  check_read_values(std::span<const double>(clock), 1, kModelTimes, file, restart_item("Clock"));
  // A time unit is 1/256 of the base step; a double counts them exactly up to 2^53.
  check_restart_count(file, "Clock", 2, clock[1], 0.0, kExactCount,
                      "The count of time units since the start");
  if (!(clock[3] > 0.0))
    stop_read_value(clock[3], 4, restart_item("Clock"), file, "The time step must be above 0 s");
  check_read_values(std::span<const double>(residuals), 1, kSampleSums, file,
                    restart_item("Residuals"));
}

// The clock's time is the time of the file's datasets, written at the same step: the clock counts
// units of 1/256 of the base step from the first run's start, so it lies within half a unit of
// the datasets' time. A clock of another time would start the state of the datasets at that time.
void check_clock_time(const std::string& file, const double (&clock)[4]) {
  const double t = hot_def.filetime;
  if (!std::isfinite(t)) return;
  const double clock_s = clock[0] + clock[1] * clock[2] / 256.0;
  if (std::fabs(clock_s - 3600.0 * t) <= clock[2] / 512.0) return;
  stop_read_value(clock[1], 2, restart_item("Clock"), file,
                  fmt::format("The clock's time, {:g} h ({:.17g} s from the start at {:.17g} s), "
                              "must be the time of the file's datasets, {:g} h",
                              clock_s / 3600.0, clock[1] * clock[2] / 256.0, clock[0], t));
}

// Entries of the step control (see kStepControl).
constexpr int kStepEntries = 5;

// What the restore and the question whether the group carries the statistics share: the group
// is there, and it belongs to this grid and this time step.
// Three levels: the span of time the memory of the last change stands for (set_step_share).
constexpr const char* kMemorySpan = "Memory_Span";

struct GroupCheck {
  bool present = false;             // the file has the group (an initial-condition file has none)
  std::string unusable;             // why the group cannot restore this run; empty when it can
  double steps[kStepEntries] = {};  // the step control as read, whole numbers once checked
  double clock[4] = {};
  std::vector<double> residuals;
  // Three levels: the span of the memory of the last change as the written step started it (0:
  // not kept) and the share of it the step took.
  double span[2] = {0.0, 1.0};
};

int property_length(hid_t props, const std::string& name) {
  int n = -1;
  if (plov::pvGetPropertyLength(props, name.c_str(), &n) < 0) n = -1;
  return n;
}

// Step control: the step count, the halvings of the base step in force, the steps since the
// last change of the step, the last step's outcome and the halvings in force that recalculated
// steps made (files of older runs hold the first four; their halvings are read as made by slow
// steps, the only ones those runs undid). It is written as 32-bit integers while
// the counts fit them (every file of a run below 2^31 steps, and every older file), and as
// doubles past that: they hold every count up to 2^53 exactly, more steps than a run's clock
// can take (it counts at most 2^53 units of 1/256 of the base step). Either form is read into
// doubles, so that a value no run writes is shown as it stands.
constexpr const char* kStepControl = "Step_Control";

bool read_step_control(hid_t props, int n, double (&steps)[kStepEntries]) {
  int code = 0;
  steps[kStepEntries - 1] = 0.0;
  if (plov::pvGetPropertyType(props, kStepControl, &code) < 0) return false;
  if (code == 3) return plov::pvReadPropertyDouble(props, kStepControl, n, steps) >= 0;
  int v[kStepEntries] = {};
  if (plov::pvReadPropertyInt(props, kStepControl, n, v) < 0) return false;
  for (int k = 0; k < n; ++k) steps[k] = v[k];
  return true;
}

// The library's status of the write.
int write_step_control(hid_t props) {
  const auto& r = run_def;
  if (r.ntime <= INT32_MAX && r.ndtsame <= INT32_MAX) {
    const int steps[kStepEntries] = {static_cast<int>(r.ntime), r.ndtred,
                                     static_cast<int>(r.ndtsame), r.convstat, r.recalc_halvings};
    return plov::pvWritePropertyInt(props, kStepControl, kStepEntries, steps, -1);
  }
  const double steps[kStepEntries] = {
      static_cast<double>(r.ntime), static_cast<double>(r.ndtred), static_cast<double>(r.ndtsame),
      static_cast<double>(r.convstat), static_cast<double>(r.recalc_halvings)};
  return plov::pvWritePropertyDouble(props, kStepControl, kStepEntries, steps, -1);
}

// A step control the run cannot continue from stops it, naming the file, the dataset, the entry
// and the value: a count below 0 (a step that was never taken), halvings outside 0 to 7 (the
// recovery stops a run before an eighth), a negative number of steps since the last change, an
// outcome other than 0 to 3, more halvings made by recalculated steps than are in force.
void check_step_control(const std::string& file, const double (&steps)[kStepEntries]) {
  struct Entry {
    const char* what;
    std::int64_t low, high;
  };
  // The last entry's high end is the second entry, checked before it.
  const Entry entries[kStepEntries] = {
      {"step count", 0, static_cast<std::int64_t>(kExactCount)},
      {"number of halvings of the time step", 0, 7},
      {"number of steps since the last change of the time step", 0,
       static_cast<std::int64_t>(kExactCount)},
      {"outcome of the last step's iterations", 0, 3},
      {"number of halvings of the time step made by recalculated steps", 0, 0}};
  for (int k = 0; k < kStepEntries; ++k) {
    Entry e = entries[k];
    if (k == kStepEntries - 1) e.high = static_cast<std::int64_t>(steps[1]);
    const double v = steps[k];
    if (v >= static_cast<double>(e.low) && v <= static_cast<double>(e.high) && v == std::floor(v))
      continue;
    fatal_stop({"",
                fmt::format("ERROR: Invalid {} {} in dataset {}/PROPERTIES/{} (entry {}) of Hot "
                            "Start File: {}",
                            e.what, v, kGroup, kStepControl, k + 1, file),
                fmt::format("  The value must be a whole number from {} to {}; the file was not "
                            "written by a run that took its steps, so write it again",
                            e.low, e.high)});
  }
}

GroupCheck check_group(const std::string& file, Handles& h) {
  GroupCheck c;
  if (plov::pvOpenFile(file.c_str(), &h.file, true) < 0) return c;
  if (plov::pvOpenGroup(h.file, kGroup, &h.group) < 0) return c;  // the datasets alone start it
  c.present = true;
  if (plov::pvOpenPropertyGroup(h.group, &h.props) < 0) {
    c.unusable = "it holds no arrays";
    return c;
  }
  auto length = [&](const char* name) { return property_length(h.props, name); };

  const std::vector<int> counts = grid_counts();
  std::vector<int> stored(counts.size(), 0);
  if (length("Grid_Counts") != static_cast<int>(counts.size()) ||
      plov::pvReadPropertyInt(h.props, "Grid_Counts", static_cast<int>(stored.size()),
                              stored.data()) < 0) {
    c.unusable = "it names no grid";
    return c;
  }
  if (stored != counts) {
    c.unusable = fmt::format(
        "it was written on another grid ({} cells and ghosts, this grid "
        "{})",
        stored[3], counts[3]);
    return c;
  }
  const auto& r = run_def;
  c.residuals.resize(static_cast<std::size_t>(r.rmsres.size()));
  const int step_entries = length(kStepControl);
  if ((step_entries != kStepEntries && step_entries != kStepEntries - 1) || length("Clock") != 4 ||
      length("Residuals") != r.rmsres.size() ||
      !read_step_control(h.props, step_entries, c.steps) ||
      plov::pvReadPropertyDouble(h.props, "Clock", 4, c.clock) < 0 ||
      plov::pvReadPropertyDouble(h.props, "Residuals", r.rmsres.size(), c.residuals.data()) < 0) {
    c.unusable = "no step control";
    return c;
  }
  check_clock(file, c.clock, c.residuals);
  if (length(kMemorySpan) != 2 || plov::pvReadPropertyDouble(h.props, kMemorySpan, 2, c.span) < 0)
    c.span[0] = 0.0, c.span[1] = 1.0;
  if (!hot_def.stepunused.empty())
    c.unusable = hot_def.stepunused;
  else if (c.clock[2] != r.dtime0)
    c.unusable = fmt::format(
        "it was written with a time step of {} s, this run has {} s "
        "(HYDRO_TIMESTEP)",
        c.clock[2], r.dtime0);
  return c;
}

// A record's window in hours, for a message: a written record holds hours, one still open
// seconds.
std::string window_text(const stat_window_type& w, bool hours) {
  const double f = hours ? 1.0 : 1.0 / 3600.0;
  return fmt::format("{:.4f} to {:.4f} hrs every {:.4f} hrs", w.tstart * f, w.tend * f,
                     w.tinterval * f);
}

// The stored record is this run's resolved window: the same times while it gathers, or the
// same times in hours once it was written.
bool same_window(const stat_window_type& stored, const stat_window_type& fresh) {
  const double f = stored.on ? 1.0 : 3600.0;
  auto same = [&](double a, double b) { return std::fabs(a * f - b) <= kStatTimeTol; };
  return same(stored.tstart, fresh.tstart) && same(stored.tend, fresh.tend) &&
         same(stored.tinterval, fresh.tinterval);
}

// The statistics state read from the group: the records it restores and their accumulators.
struct StatRestore {
  std::vector<std::optional<stat_window_type>> records;  // per kind; empty: keep this run's
  std::vector<std::vector<float>> values;                // per accumulator; empty: keep
};

// Reads the statistics state. A record comes back when this run gathers its kind over the
// same window; otherwise this run's record is kept and, for a kind that gathers, a warning
// says so. Empty when the group holds no statistics state.
std::optional<StatRestore> read_statistics(const std::string& file, hid_t props) {
  const auto kinds = stat_kinds();
  const int nvalues = kRecordValues * static_cast<int>(kinds.size());
  std::vector<double> rec(static_cast<std::size_t>(nvalues));
  if (property_length(props, kRecords) != nvalues ||
      plov::pvReadPropertyDouble(props, kRecords, nvalues, rec.data()) < 0)
    return std::nullopt;
  check_read_values(std::span<const double>(rec), 1, kModelTimes, file, restart_item(kRecords));
  for (std::size_t m = 0; m < kinds.size(); ++m)
    check_restart_count(file, kRecords, static_cast<int>(m) * kRecordValues + 2,
                        rec[m * kRecordValues + 1], 0.0, kExactCount,
                        "The sample count of a statistics record");

  auto kept = [&](const StatKind& k, const std::string& why) {
    report({fmt::format(" WARNING: The restart group of {} {}", file, why),
            fmt::format("   The {} Statistics of this run gather from the hot-start time on.",
                        k.name)});
  };
  const auto accs = stat_accumulators();
  StatRestore out;
  out.records.resize(kinds.size());
  out.values.resize(accs.size());
  for (std::size_t m = 0; m < kinds.size(); ++m) {
    const StatKind& k = kinds[m];
    const double* v = &rec[m * kRecordValues];
    const stat_window_type stored{v[0] != 0.0, static_cast<std::int64_t>(v[1]), v[2], v[3], v[4]};
    if (!k.w.on) continue;  // this run does not gather this kind
    if (!same_window(stored, k.w)) {
      if (k.sampled)
        kept(k, fmt::format("holds no {} Statistics of this run's window ({})", k.name,
                            window_text(k.w, false)));
      continue;
    }
    std::vector<std::vector<float>> values(accs.size());
    std::string missing;
    for (std::size_t a = 0; a < accs.size() && missing.empty(); ++a) {
      if (!belongs_to(accs[a], k) || accs[a].values->size() == 0) continue;
      const std::string name = accumulator_property(accs[a].name);
      const int n = accs[a].values->size();
      values[a].resize(static_cast<std::size_t>(n));
      if (property_length(props, name) != n ||
          plov::pvReadPropertyFloat(props, name.c_str(), n, values[a].data()) < 0)
        missing = name;
      else
        check_restart_values(file, name, std::span<const float>(values[a]));
    }
    if (!missing.empty()) {
      kept(k, fmt::format("holds no array {} of the {} Statistics", missing, k.name));
      continue;
    }
    out.records[m] = stored;
    for (std::size_t a = 0; a < accs.size(); ++a)
      if (!values[a].empty()) out.values[a] = std::move(values[a]);
  }
  return out;
}

void apply_statistics(const StatRestore& s) {
  const auto kinds = stat_kinds();
  for (std::size_t m = 0; m < kinds.size(); ++m)
    if (s.records[m]) kinds[m].w = *s.records[m];
  const auto accs = stat_accumulators();
  for (std::size_t a = 0; a < accs.size(); ++a)
    if (!s.values[a].empty())
      std::copy(s.values[a].begin(), s.values[a].end(), accs[a].values->data());
  stat_def.resumed = true;
}

// The largest drag coefficient a run's friction law gives: a given drag coefficient stays as
// given; Manning's n gives g n^2 / h^(1/3), largest at the drying depth; the log law at most
// kappa^2, where the depth falls to e^2 roughness heights. The linear law has none: its drag
// r h / U grows without bound as the current falls.
struct DragLimit {
  float limit = 0.0f;
  int law = 0;        // the friction law: 1 drag coefficients, 2 Manning's n, 3 log law
  float n = 0.0f;     // the largest Manning's n (law 2)
  float hmin = 0.0f;  // the drying depth (law 2)
};
constexpr const char* kDragLimit = "Drag_Limit";  // limit, law, n, drying depth
constexpr int kDragLimitValues = 4;

// The writing run's limit, kept in the group: a continued run computes its own drag from its
// first step on, under its own law and cards, so the drag the file holds is judged by the law
// that made it. Should the written drag lie above the law's (a write before any step of the
// run), the limit is that drag.
std::optional<DragLimit> this_runs_drag_limit() {
  const auto& fr = fric_def;
  const int nc = std::min(grid_def.ncells, static_cast<int>(fr.cfrict.size()));
  auto largest = [&](const Array1<float>& a) {
    float m = 0.0f;
    for (int i = 1; i <= std::min(nc, static_cast<int>(a.size())); ++i) m = std::max(m, a(i));
    return m;
  };
  DragLimit d;
  d.law = fr.ifric;
  switch (fr.ifric) {
    case 1:
      d.limit = largest(fr.cfrict);
      return d;
    case 2:
      d.n = largest(fr.coefman);
      d.hmin = hydro_def.hmin;
      d.limit = std::max(MANNING_TO_CD(d.n, d.hmin, 10.0f), largest(fr.cfrict));
      return d;
    case 3:
      d.limit = std::max(kKarman * kKarman, largest(fr.cfrict));
      return d;
    default:
      return std::nullopt;
  }
}

// The law's sentence for a message.
std::string drag_law_text(const DragLimit& d) {
  switch (d.law) {
    case 1:
      return "the largest of the drag coefficients given to the run that wrote the file";
    case 2:
      return fmt::format(
          "the largest of Manning's n of the run that wrote the file, up to {:g} "
          "s/m^(1/3), at its drying depth of {:g} m",
          d.n, d.hmin);
    default:
      return "the largest of the log law of the run that wrote the file, kappa^2";
  }
}

// The writing run's limit as the group holds it: none in a group of a run under the linear law,
// or written before the limit was kept (its drag is then held to 0 or more only). The limit is a
// drag of 0 or more and the law one of the three that have a limit.
std::optional<DragLimit> read_drag_limit(const std::string& file, const std::vector<double>& v) {
  if (v.size() != static_cast<std::size_t>(kDragLimitValues)) return std::nullopt;
  const std::string item = restart_item(kDragLimit);
  if (!(v[0] >= 0.0))
    stop_read_value(v[0], 1, item, file, "The largest drag coefficient must be 0 or more");
  if (v[1] != 1.0 && v[1] != 2.0 && v[1] != 3.0)
    stop_read_value(v[1], 2, item, file,
                    "The friction law must be 1 (drag coefficients), 2 (Manning's n) or 3 (log "
                    "law)");
  for (int k = 2; k < kDragLimitValues; ++k)
    if (!(v[static_cast<std::size_t>(k)] >= 0.0))
      stop_read_value(v[static_cast<std::size_t>(k)], k + 1, item, file,
                      "Manning's n and the drying depth must be 0 or more");
  return DragLimit{static_cast<float>(v[0]), static_cast<int>(v[1]), static_cast<float>(v[2]),
                   static_cast<float>(v[3])};
}

// The drag coefficients of the computational cells within the writing run's limit (with a
// margin of single-precision rounding).
void check_drag(const std::string& file, const std::vector<float>& cfrict,
                const std::optional<DragLimit>& law) {
  if (!law) return;
  const float bound = law->limit * (1.0f + 1.0e-5f);
  const int nc = std::min(grid_def.ncells, static_cast<int>(cfrict.size()));
  for (int i = 1; i <= nc; ++i)
    if (cfrict[static_cast<std::size_t>(i - 1)] > bound)
      stop_read_value(cfrict[static_cast<std::size_t>(i - 1)], i, restart_item("cfrict"), file,
                      fmt::format("A drag coefficient must lie between 0 and {:g}, {}", law->limit,
                                  drag_law_text(*law)));
}

}  // namespace

void restart_group_write(const std::string& file) {
  const auto& r = run_def;
  restart_failures_at_start = plov::pvGetWriteFailures(nullptr);
  Handles h;
  if (plov::pvOpenFile(file.c_str(), &h.file, false) < 0) write_stop("", file);
  if (plov::pvCreateGenericGroup(h.file, kGroup, &h.group) < 0) write_stop("", file);
  if (plov::pvCreatePropertyGroup(h.group, &h.props) < 0) write_stop("PROPERTIES", file);
  // Each array is named whole when its write fails, or when the library saw the disk refuse
  // a write while it was made.
  auto put = [&](const char* name, int st) {
    if (st < 0 || plov::pvGetWriteFailures(nullptr) > restart_failures_at_start)
      write_stop(std::string("PROPERTIES/") + name, file);
  };
  auto put_int = [&](const char* name, int n, const int* v) {
    put(name, plov::pvWritePropertyInt(h.props, name, n, v, -1));
  };
  auto put_double = [&](const char* name, int n, const double* v) {
    put(name, plov::pvWritePropertyDouble(h.props, name, n, v, -1));
  };
  auto put_float = [&](const char* name, int n, const float* v) {
    put(name, plov::pvWritePropertyFloat(h.props, name, n, v, -1));
  };

  const std::vector<int> counts = grid_counts();
  put_int("Grid_Counts", static_cast<int>(counts.size()), counts.data());
  const std::vector<int> layout = grid_layout();
  put_int(kGridLayout, static_cast<int>(layout.size()), layout.data());
  const auto& links = grid_def.cell2cell;
  if (!links.empty()) put_int(kGridLinks, static_cast<int>(links.size()), links.data());
  const Array1<float>& bed = own_bed();
  if (bed.size() > 0) put_float(kGridBed, bed.size(), bed.data());
  const HeldDepths held = held_depth_images();
  for (const auto& list : {float_arrays(), statistics_inputs()})
    for (const auto& a : list) {
      const std::string_view name = a.name;
      const float* v = name == "h" ? held.h.data() : name == "h1" ? held.h1.data() : a.data;
      if (a.size > 0) put_float(a.name, a.size, v);
    }
  for (const auto& list : {sediment_arrays(), sediment_capacities()})
    for (const auto& a : list)
      if (a.size > 0) put_float(a.name.c_str(), a.size, a.data);
  for (const auto& list : {moved_bed_arrays(), step_level_arrays(), memory_arrays()})
    for (const auto& a : list)
      if (a.size > 0) put_float(a.name, a.size, a.data);
  Array3<double> fractions;
  for (const auto& a : sediment_doubles(fractions))
    if (a.size > 0) put_double(a.name, a.size, a.data);
  if (sed_def.sedtrans) {
    for (const auto& a : sediment_statistics_inputs())
      if (a.size > 0) put_float(a.name, a.size, a.data);
    const std::vector<int> sc = sediment_counts();
    put_int(kSedimentCounts, static_cast<int>(sc.size()), sc.data());
    const std::vector<double> sb = sediment_budget();
    put_double(kSedimentBudget, static_cast<int>(sb.size()), sb.data());
  }
  for (const auto& a : int_arrays())
    if (a.a.size() > 0) put_int(a.name, a.a.size(), a.a.data());
  for (const auto& a : ramp_start_arrays())
    if (a.size > 0) put_float(a.name.c_str(), a.size, a.data);
  for (const auto& a : nest_kept_arrays())
    if (a.size > 0) put_float(a.name.c_str(), a.size, a.data);
  if (const std::vector<int> sc = structure_cells(); !sc.empty()) {
    put_int(kStructureCells, static_cast<int>(sc.size()), sc.data());
    for (const auto& a : structure_arrays())
      if (a.size > 0) put_float(a.name, a.size, a.data);
  }
  if (const auto d = this_runs_drag_limit()) {
    const double v[kDragLimitValues] = {d->limit, static_cast<double>(d->law), d->n, d->hmin};
    put_double(kDragLimit, kDragLimitValues, v);
  }

  // Step control and clock. The clock is the first run's start and the count of time units
  // since, so the continued times are the same doubles.
  put(kStepControl, write_step_control(h.props));
  const double clock[4] = {r.timestart, static_cast<double>(r.tunits), r.dtime0, r.dtime};
  put_double("Clock", 4, clock);
  if (r.wtsch > 1.0e-4f) {
    const double span[2] = {hydro_def.tlspan, hydro_def.tlshare};
    put_double(kMemorySpan, 2, span);
  }
  put_double("Residuals", r.rmsres.size(),
             std::vector<double>(r.rmsres.begin(), r.rmsres.end()).data());

  // Statistics: the five records as they stand (windows in seconds, or in hours once
  // written) and every accumulator allocated.
  std::vector<double> rec;
  for (const auto& k : stat_kinds())
    rec.insert(rec.end(), {k.w.on ? 1.0 : 0.0, static_cast<double>(k.w.nsample), k.w.tstart,
                           k.w.tend, k.w.tinterval});
  put_double(kRecords, static_cast<int>(rec.size()), rec.data());
  for (const auto& a : stat_accumulators())
    if (a.values->size() > 0)
      put_float(accumulator_property(a.name).c_str(), a.values->size(), a.values->data());

  int st = 0;
  if (plov::pvCloseGroup(h.props) < 0) st = -1;
  h.props = -1;
  if (plov::pvCloseGroup(h.group) < 0) st = -1;
  h.group = -1;
  if (plov::pvCloseFile(h.file) < 0) st = -1;
  h.file = -1;
  if (st < 0 || plov::pvGetWriteFailures(nullptr) > restart_failures_at_start) write_stop("", file);
}

bool restart_group_holds_statistics(const std::string& file) {
  Handles h;
  const GroupCheck c = check_group(file, h);
  return c.present && c.unusable.empty() &&
         property_length(h.props, kRecords) ==
             kRecordValues * static_cast<int>(stat_kinds().size());
}

namespace {

// The values read for a list of arrays, in the list's order; empty where nothing was read.
template <class T>
using ListValues = std::vector<std::vector<T>>;

// The arrays of the group, read one by one; each is checked as it is read (check_restart_values).
// `why` holds the first reason the group cannot restore this run (an array of another grid, or
// one that cannot be read); once it is set nothing more is read.
struct GroupReader {
  const std::string& file;
  hid_t props;
  std::string why;

  int length(const std::string& name) const { return property_length(props, name); }

  // Reads the n values of array `name`: false when the group lacks it or `why` is set.
  template <class T>
  bool read(const std::string& name, int n, std::vector<T>& v) {
    v.clear();
    const int stored = length(name);
    if (!why.empty() || n == 0 || stored < 0) return false;
    if (stored != n) {
      why = "array " + name + " is of another grid";
      return false;
    }
    v.resize(static_cast<std::size_t>(n));
    int status = 0;
    if constexpr (std::is_same_v<T, double>)
      status = plov::pvReadPropertyDouble(props, name.c_str(), n, v.data());
    else if constexpr (std::is_same_v<T, int>)
      status = plov::pvReadPropertyInt(props, name.c_str(), n, v.data());
    else
      status = plov::pvReadPropertyFloat(props, name.c_str(), n, v.data());
    if (status < 0) {
      why = "array " + name + " cannot be read";
      v.clear();
      return false;
    }
    if constexpr (!std::is_same_v<T, int>) check_restart_values(file, name, std::span<const T>(v));
    return true;
  }
  // An array the group must hold: without it the group restores nothing.
  template <class T>
  void require(const std::string& name, int n, std::vector<T>& v) {
    if (n == 0 || !why.empty()) return;
    if (length(name) != n) {
      why = "no array " + name;
      return;
    }
    read(name, n, v);
  }
  // Every array of a list that the group holds (arrays kept only by later versions of it, or by
  // a run with sediment).
  template <class List>
  auto read_present(const List& list) {
    using T = std::remove_pointer_t<decltype(list[0].data)>;
    ListValues<T> values(list.size());
    for (std::size_t m = 0; m < list.size(); ++m) read(name_of(list[m]), list[m].size, values[m]);
    return values;
  }
  // Every array of a list, or none: false, and nothing read, when the group lacks one of them
  // (its name then in `missing`, unless the group cannot restore this run at all).
  template <class List>
  bool read_whole(const List& list, ListValues<float>& values, std::string* missing = nullptr) {
    values.assign(list.size(), {});
    for (std::size_t m = 0; m < list.size(); ++m)
      if (list[m].size > 0 && !read(name_of(list[m]), list[m].size, values[m])) {
        values.assign(list.size(), {});
        if (missing && why.empty()) *missing = name_of(list[m]);
        return false;
      }
    return true;
  }
  static std::string name_of(const FloatArray& a) { return a.name; }
  static std::string name_of(const SedArray& a) { return a.name; }
  static std::string name_of(const SedDoubles& a) { return a.name; }
};

// Copies the values read into the arrays of a list (those read only).
template <class List, class T>
void put_values(const List& list, const ListValues<T>& values) {
  for (std::size_t m = 0; m < list.size() && m < values.size(); ++m)
    if (!values[m].empty()) std::copy(values[m].begin(), values[m].end(), list[m].data);
}

// The flow's arrays, the residuals the statistics read and the wet flags: the group's core,
// without which it restores nothing.
struct FlowRead {
  ListValues<float> floats, inputs, step_level, memory;
  ListValues<int> wet;
};
// The values read of the list's array `name`; empty when none were read.
template <class List, class T>
const std::vector<T>& values_of(const List& list, const ListValues<T>& values,
                                const std::string& name) {
  static const std::vector<T> none;
  for (std::size_t m = 0; m < list.size() && m < values.size(); ++m)
    if (GroupReader::name_of(list[m]) == name) return values[m];
  return none;
}

// The wet flags are 0 (dry) or 1 (wet), and they agree with the state the written step left:
// the step ends with every dry computational cell at rest (u = v = 0) with the null level -999
// as its eta, and every wet one at its level p/g. The flags are checked, not made again from
// the levels: the written step took them from the levels at its start, and the continued run
// reads them as the flags of its previous time level. A cell flagged "wet between dry cells"
// (iwetdry2) is a wet cell.
void check_wet_flags(const std::string& file, const FlowRead& in) {
  const auto floats = float_arrays();
  const auto ints = int_arrays();
  const std::vector<int>& iwet = in.wet.empty() ? std::vector<int>{} : in.wet[0];
  for (std::size_t m = 0; m < ints.size() && m < in.wet.size(); ++m)
    for (std::size_t e = 0; e < in.wet[m].size(); ++e)
      if (in.wet[m][e] != 0 && in.wet[m][e] != 1)
        stop_read_value(in.wet[m][e], static_cast<int>(e) + 1, restart_item(ints[m].name), file,
                        "A wet flag must be 0 (dry) or 1 (wet)");
  const auto& eta = values_of(floats, in.floats, "eta");
  const auto& u = values_of(floats, in.floats, "u");
  const auto& v = values_of(floats, in.floats, "v");
  const std::size_t nc = static_cast<std::size_t>(std::max(grid_def.ncells, 0));
  if (iwet.size() < nc || eta.size() < nc || u.size() < nc || v.size() < nc) return;
  for (std::size_t e = 0; e < nc; ++e) {
    const bool dry = iwet[e] == 0;
    if (dry ? eta[e] == kNullValue && u[e] == 0.0f && v[e] == 0.0f : eta[e] != kNullValue) continue;
    stop_read_value(
        iwet[e], static_cast<int>(e) + 1, restart_item(ints[0].name), file,
        dry ? fmt::format("A dry cell is at rest with the null level -999: this one holds the "
                          "level {:g} m and the velocity ({:g}, {:g}) m/s",
                          eta[e], u[e], v[e])
            : "A wet cell holds its water level: this one holds the null level -999");
  }
  if (in.wet.size() > 1 && in.wet[1].size() >= nc)
    for (std::size_t e = 0; e < nc; ++e)
      if (in.wet[1][e] == 1 && iwet[e] != 1)
        stop_read_value(1, static_cast<int>(e) + 1, restart_item(ints[1].name), file,
                        "A cell wet between dry cells must be flagged wet in iwet, where it is 0");
}

FlowRead read_flow(GroupReader& g) {
  FlowRead out;
  const auto floats = float_arrays();
  out.floats.resize(floats.size());
  for (std::size_t m = 0; m < floats.size(); ++m)
    g.require(floats[m].name, floats[m].size, out.floats[m]);
  out.inputs = g.read_present(statistics_inputs());
  out.step_level = g.read_present(step_level_arrays());
  out.memory = g.read_present(memory_arrays());
  const auto ints = int_arrays();
  out.wet.resize(ints.size());
  for (std::size_t m = 0; m < ints.size(); ++m)
    g.require(ints[m].name, ints[m].a.size(), out.wet[m]);
  std::vector<double> limit;
  if (g.why.empty() && g.length(kDragLimit) == kDragLimitValues)
    g.read(kDragLimit, kDragLimitValues, limit);
  if (g.why.empty()) {
    check_drag(g.file, values_of(floats, out.floats, "cfrict"), read_drag_limit(g.file, limit));
    check_wet_flags(g.file, out);
  }
  return out;
}
void apply_flow(const FlowRead& in) {
  put_values(float_arrays(), in.floats);
  working_depths_from_held();
  put_values(statistics_inputs(), in.inputs);
  const auto step_level = step_level_arrays();
  bool whole = true;
  for (std::size_t m = 0; m < step_level.size(); ++m)
    whole = whole &&
            (step_level[m].size == 0 || (m < in.step_level.size() && !in.step_level[m].empty()));
  if (whole)
    put_values(step_level, in.step_level);
  else
    no_bed_moved_water();
  const auto memory = memory_arrays();
  bool kept = true;
  for (std::size_t m = 0; m < memory.size(); ++m)
    kept = kept && (memory[m].size == 0 || (m < in.memory.size() && !in.memory[m].empty()));
  if (kept) put_values(memory, in.memory);
  const auto ints = int_arrays();
  for (std::size_t m = 0; m < ints.size(); ++m)
    std::copy(in.wet[m].begin(), in.wet[m].end(), ints[m].a.data());
}

// A run without sediment: the bed a run with sediment moved, whole or not at all.
ListValues<float> read_moved_bed(GroupReader& g) {
  const auto bed = moved_bed_arrays();
  ListValues<float> values = g.read_present(bed);
  for (std::size_t m = 0; m < bed.size(); ++m)
    if (bed[m].size > 0 && values[m].empty()) return ListValues<float>(bed.size());
  return values;
}

// The sediment state: whole or not at all, and only to a bed of the same size classes and
// layers.
struct SedimentRead {
  bool whole = false;
  bool capacities = false;
  std::vector<double> budget;
  ListValues<float> arrays, capacity, inputs;
  ListValues<double> doubles;
};
SedimentRead read_sediment(GroupReader& g, Array3<double>& fractions) {
  SedimentRead out;
  if (!sed_def.sedtrans) return out;
  std::vector<int> stored;
  const std::vector<int> sc = sediment_counts();
  const int ns = static_cast<int>(sc.size()), nb = static_cast<int>(sediment_budget().size());
  out.whole = g.length(kSedimentCounts) == ns && g.read(kSedimentCounts, ns, stored) &&
              g.length(kSedimentBudget) == nb && g.read(kSedimentBudget, nb, out.budget);
  if (out.whole && stored != sc) {
    out.whole = false;
    report({fmt::format(" WARNING: The restart group of {} holds the sediment of another bed "
                        "({} size classes and {} bed layers, this run {} and {})",
                        g.file, stored[0], stored[1], sc[0], sc[1]),
            "   The sediment starts from the datasets."});
  }
  if (!out.whole) return out;
  std::string missing;
  out.whole = g.read_whole(sediment_arrays(), out.arrays, &missing);
  if (!out.whole) {
    if (missing.empty()) return out;
    report({fmt::format(" WARNING: The restart group of {} holds no array {} of the sediment "
                        "state",
                        g.file, missing),
            "   The sediment starts from the datasets."});
    // The transport of the written step, which the record of the start time writes: the flow
    // it was formed from is restored, the concentrations are those the datasets hold.
    if (!hot_def.concequil) out.inputs = g.read_present(sediment_statistics_inputs());
    return out;
  }
  const auto capac = sediment_capacities();
  out.capacities = !capac.empty() && g.read_whole(capac, out.capacity);
  // Kept only by later versions of the group: absent, they are worked out from the bed, and
  // the continued run repeats the uninterrupted one only within single precision.
  const auto doubles = sediment_doubles(fractions);
  out.doubles = g.read_present(doubles);
  for (std::size_t m = 0; m < doubles.size() && m < out.doubles.size(); ++m) {
    if (doubles[m].size <= 0 || !out.doubles[m].empty()) continue;
    const std::string name = doubles[m].name;
    const char* fallback =
        name == "dzbcum"       ? "   The bed change since the start is taken as the restored bed "
                                 "less the bed at the start."
        : name == "budgetbed0" ? "   The budget's origin of the bed change is taken as 0."
        : name == "budgetcumk" ? "   The cumulative balance of each size class starts again from 0."
                               : "   The bed layers are taken from their single-precision images.";
    report({fmt::format(" WARNING: The restart group of {} holds no array {} of the sediment "
                        "state",
                        g.file, name),
            fallback});
  }
  out.inputs = g.read_present(sediment_statistics_inputs());
  return out;
}
void apply_sediment(const SedimentRead& in, Array3<double>& fractions) {
  put_values(sediment_statistics_inputs(), in.inputs);
  if (!in.whole) return;
  const auto sed = sediment_arrays();
  for (std::size_t m = 0; m < sed.size(); ++m)
    if (!in.arrays[m].empty() && !sed[m].image)
      std::copy(in.arrays[m].begin(), in.arrays[m].end(), sed[m].data);
  if (in.capacities) {
    put_values(sediment_capacities(), in.capacity);
    // The totals the outputs of the start time write, as the written step formed them.
    sed_total_concentrations();
    hot_def.capacrestored = true;
  }
  set_sediment_budget(in.budget);
  sediment_doubles_from_bed(sed, in.arrays);
  // Sized again from the restored arrays: the places are taken afresh.
  const auto kept = sediment_doubles(fractions);
  for (std::size_t m = 0; m < kept.size() && m < in.doubles.size(); ++m)
    if (!in.doubles[m].empty() && static_cast<int>(in.doubles[m].size()) == kept[m].size)
      std::copy(in.doubles[m].begin(), in.doubles[m].end(), kept[m].data);
  if (!sed_def.singlesize) sed_layer_fractions_set(fractions);
  sed_bed_images(BedImages::current);
}

// Every array of a list that the run holds, or none: nothing when the group lacks one or holds
// it at another length (a group written before the arrays were kept, or by a run with other
// boundaries).
std::optional<ListValues<float>> read_all_or_none(GroupReader& g,
                                                  const std::vector<RampArray>& list) {
  ListValues<float> values(list.size());
  for (std::size_t m = 0; m < list.size(); ++m)
    if (list[m].size > 0 &&
        (g.length(list[m].name) != list[m].size || !g.read(list[m].name, list[m].size, values[m])))
      return std::nullopt;
  return values;
}

// The ramp's start values: every one of them, or none.
std::optional<ListValues<float>> read_ramp_starts(GroupReader& g) {
  return read_all_or_none(g, ramp_start_arrays());
}
// Without them the boundaries ramp from the state the file holds, as the hot-start reading set
// them; inside the ramp that state is not the one the uninterrupted run blends from.
void apply_ramp_starts(const std::string& file, const std::optional<ListValues<float>>& values) {
  const auto list = ramp_start_arrays();
  if (values) return put_values(list, *values);
  const auto& r = run_def;
  const bool blends =
      std::any_of(list.begin(), list.end(), [](const auto& a) { return a.size > 0; });
  if (!blends || !(r.timehrs < r.rampdur)) return;
  report({fmt::format(" WARNING: The restart group of {} holds no start values of the ramp of "
                      "this run's boundaries",
                      file),
          fmt::format("   Its time {:.6f} hrs lies inside the ramp ({:.6f} hrs): the boundaries "
                      "ramp from the state it holds, not from the start of the run it continues.",
                      r.timehrs, r.rampdur)});
}

// The nested boundaries' kept levels: every one of them, or none.
std::optional<ListValues<float>> read_nest_kept(GroupReader& g) {
  return read_all_or_none(g, nest_kept_arrays());
}
void apply_nest_kept(const std::optional<ListValues<float>>& values) {
  if (!values) return;
  put_values(nest_kept_arrays(), *values);
  mark_nest_kept();
}

// The structures' state: every array of it, or none. Without it (a group written by a run
// without structures or before it was kept, or one of other structures) the discharges stay
// those the start formed from the levels of the file's datasets, and the continued run departs
// from the uninterrupted one from its first step on, by about the convergence of the
// iterations.
std::optional<ListValues<float>> read_structures(GroupReader& g) {
  const std::vector<int> cells = structure_cells();
  if (cells.empty() || !g.why.empty()) return std::nullopt;
  auto not_kept = [&](const std::string& why) {
    report({fmt::format(" WARNING: The restart group of {} {}", g.file, why),
            "   The structures' discharges start from the levels of its datasets: the run no "
            "longer repeats the uninterrupted one bit for bit."});
    return std::nullopt;
  };
  const int stored_n = g.length(kStructureCells);
  if (stored_n < 0) return not_kept("holds no state of the hydraulic structures");
  std::vector<int> stored(static_cast<std::size_t>(stored_n));
  if (stored_n > 0 &&
      plov::pvReadPropertyInt(g.props, kStructureCells, stored_n, stored.data()) < 0) {
    g.why = std::string("array ") + kStructureCells + " cannot be read";
    return std::nullopt;
  }
  if (stored != cells) {
    stored.resize(std::max<std::size_t>(stored.size(), 3), 0);
    return not_kept(fmt::format(
        "holds the state of other structures: its tide gates, weirs and culverts ({}, {} and "
        "{}) lie on other cells than this run's ({}, {} and {})",
        stored[0], stored[1], stored[2], cells[0], cells[1], cells[2]));
  }
  ListValues<float> values;
  std::string missing;
  if (g.read_whole(structure_arrays(), values, &missing)) return values;
  if (missing.empty()) return std::nullopt;
  return not_kept(fmt::format("holds no array {} of the hydraulic structures' state", missing));
}

// The step control and the clock read with the group's check.
void apply_clock(const GroupCheck& c) {
  auto& r = run_def;
  r.ntime = static_cast<std::int64_t>(c.steps[0]);
  r.ndtred = static_cast<int>(c.steps[1]);
  r.ndtsame = static_cast<std::int64_t>(c.steps[2]);
  r.convstat = static_cast<int>(c.steps[3]);
  r.recalc_halvings = static_cast<int>(c.steps[4]);
  r.timestart = c.clock[0];
  r.dtime = c.clock[3];
  // The continued run's steps follow the last one, with its memory (three levels).
  r.dtime1 = r.dtime;
  hydro_def.tlspan = c.span[0] > 0.0 ? c.span[0] : r.dtime;
  hydro_def.tlshare =
      c.span[0] > 0.0 && !flow_def.pmem.empty() ? static_cast<float>(c.span[1]) : 1.0f;
  sal_def.carried = sal_def.saltrans && hydro_def.tlshare < 1.0f;
  for (int e = 1; e <= r.rmsres.size(); ++e) r.rmsres(e) = static_cast<float>(c.residuals[e - 1]);
  set_model_time_units(static_cast<std::int64_t>(c.clock[1]));
}

}  // namespace

// The group is read as it is written, part by part, and every part is read before any is
// applied: a group that cannot be read whole changes nothing.
void restart_group_restore() {
  const std::string& file = hot_def.initfile;
  Handles h;
  auto ignored = [&](const std::string& why) {
    report({fmt::format(" WARNING: The restart group of {} is ignored: {}", file, why),
            "   The run continues from the datasets alone."});
  };
  const GroupCheck c = check_group(file, h);
  if (!c.present) return;
  if (!c.unusable.empty()) return ignored(c.unusable);
  check_step_control(file, c.steps);
  check_clock_time(file, c.clock);

  GroupReader g{file, h.props, {}};
  const FlowRead flow = read_flow(g);
  const ListValues<float> bed = read_moved_bed(g);
  Array3<double> fractions;
  const SedimentRead sediment = read_sediment(g, fractions);
  const std::optional<ListValues<float>> ramp = read_ramp_starts(g);
  const std::optional<ListValues<float>> kept = read_nest_kept(g);
  const std::optional<ListValues<float>> structures = read_structures(g);
  if (!g.why.empty()) return ignored(g.why);
  const std::optional<StatRestore> stats = read_statistics(file, h.props);

  apply_flow(flow);
  put_values(moved_bed_arrays(), bed);
  apply_sediment(sediment, fractions);
  apply_clock(c);
  apply_ramp_starts(file, ramp);
  apply_nest_kept(kept);
  if (structures) put_values(structure_arrays(), *structures);
  if (stats) apply_statistics(*stats);

  // The level shift that ended the written step. Before it the run held the fluxes that ended
  // each step before the written one, up to two.
  flow_def.nfluxlevels = static_cast<int>(std::min<std::int64_t>(run_def.ntime - 1, 2));
  end_of_step_level_shift();
  report({fmt::format("  Restored the restart state of {} (step {}, {:.6f} hrs)", file,
                      run_def.ntime, run_def.timehrs)});
}

// The layout and the neighbours must be this grid's: the group's arrays, and the datasets
// beside it, lie on the cells of the grid that wrote them, and on another layout of as many
// cells they would be laid on other cells without a word. The bed only decides whether the
// written step continues: on another bed its depths, fluxes and friction belong to other water.
void restart_group_check_grid() {
  auto& hd = hot_def;
  const auto& g = grid_def;
  const std::string& file = hd.initfile;
  hd.gridbed = g.zb;
  Handles h;
  if (plov::pvOpenFile(file.c_str(), &h.file, true) < 0 ||
      plov::pvOpenGroup(h.file, kGroup, &h.group) < 0 ||
      plov::pvOpenPropertyGroup(h.group, &h.props) < 0)
    return;
  // Each array read on its own: one that is missing or cannot be read leaves the next judged.
  auto read = [&]<class T>(const char* name, int n, std::vector<T>& v) {
    return GroupReader{file, h.props, {}}.read(name, n, v);
  };
  const std::vector<int> layout = grid_layout();
  std::vector<int> stored;
  if (!read(kGridLayout, static_cast<int>(layout.size()), stored))
    return;  // written before the layout was kept: judged by the grid's counts
  auto other_grid = [&](const std::string& written, const std::string& here,
                        const std::string& source) {
    fatal_stop({"",
                fmt::format("ERROR: Hot Start File {} was written on another grid: {} ({})", file,
                            written, source),
                fmt::format("  This run's grid is {}.", here),
                "  Continue on the grid that wrote the file, or start from a file of this grid."});
  };
  if (stored != layout)
    other_grid(layout_text(stored), layout_text(layout),
               fmt::format("dataset {}/PROPERTIES/{}", kGroup, kGridLayout));

  if (std::vector<int> links; read(kGridLinks, static_cast<int>(g.cell2cell.size()), links)) {
    const int per = g.cell2cell.size(2);
    for (int i = 1; i <= g.ncellstot; ++i)
      for (int k = 1; k <= per; ++k) {
        const int written = links[static_cast<std::size_t>((i - 1) * per + k - 1)];
        if (written == g.cell2cell(i, k)) continue;
        other_grid(fmt::format("{} whose cell {} has cell {} across its face {}",
                               layout_text(stored), i, written, k),
                   fmt::format("{}, where cell {} has cell {} across it", layout_text(layout), i,
                               g.cell2cell(i, k)),
                   fmt::format("dataset {}/PROPERTIES/{}, entry {}", kGroup, kGridLinks,
                               (i - 1) * per + k));
      }
  }

  const Array1<float>& bed = own_bed();
  const int nb = bed.size();
  std::vector<float> written;
  if (!read(kGridBed, nb, written)) return;
  for (int i = 1; i <= std::min(g.ncells, nb); ++i) {
    const float w = written[static_cast<std::size_t>(i - 1)];
    if (w == bed(i)) continue;
    hd.otherbed = true;
    hd.stepunused = fmt::format(
        "it was written on another bed (cell {} at {:g} m, on this run's bed at {:g} m): the "
        "water levels and currents of its datasets are laid on this run's bed",
        i, w, bed(i));
    return;
  }
}

void restart_group_start_state() {
  const std::string& file = hot_def.initfile;
  Handles h;
  const GroupCheck c = check_group(file, h);
  if (!c.present || !c.unusable.empty()) return;
  auto& f = flow_def;
  const int nt = grid_def.ncellstot;
  GroupReader g{file, h.props, {}};
  std::vector<float> p, u, v;
  for (auto [name, values] : {std::pair{"p", &p}, {"u", &u}, {"v", &v}})
    if (g.length(name) != nt || !g.read(name, nt, *values)) return;
  for (int i = 1; i <= nt; ++i) {
    const auto e = static_cast<std::size_t>(i - 1);
    f.p(i) = p[e];
    f.eta(i) = level_of(p[e]);
    f.u(i) = u[e];
    f.v(i) = v[e];
  }
}

bool restart_group_continues() {
  if (hot_def.coldstart) return false;
  Handles h;
  const GroupCheck c = check_group(hot_def.initfile, h);
  return c.present && c.unusable.empty();
}

}  // namespace zor
