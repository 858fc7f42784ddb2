// The restart group of a hot-start file: what the next flow step reads from earlier steps and
// the one-step datasets cannot carry exactly. The datasets hold the state on the grid file's
// numbering (on a mesh interpolated to the nodes) and no previous level, face flux, eddy
// viscosity or step control; a run continued from them alone drifts from the uninterrupted
// run. The group keeps those arrays raw, over all ncellstot cells and all faces, with the
// grid's counts, the step control and the clock, so a continued run repeats the
// uninterrupted one bit for bit.
//
// The group is written before the level shift at the end of a step and restored as the state
// at the start of the next step: the restore performs that shift itself.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/array.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "discretisation/der_lib.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/plov_write_stop.h"
#include "physics/fric_def.h"
#include "physics/q3d_def.h"
#include "plov/plov_binding.h"
#include "salinity/sal_def.h"
#include "util/feature.h"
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
      // The gradient of the gridded atmospheric pressure, from which the next one's
      // reconstruction starts.
      entry("gpatmx", wind_def.gpatmx),
      entry("gpatmy", wind_def.gpatmy),
  };
}

struct IntArray {
  const char* name;
  Array1<int>& a;
};
std::vector<IntArray> int_arrays() {
  return {{"iwet", flow_def.iwet}, {"iwetdry2", flow_def.iwetdry2}};
}

// The grid the group belongs to.
std::vector<int> grid_counts() {
  const auto& g = grid_def;
  return {g.igridtype, g.ncellsfull, g.ncells, g.ncellstot, g.nmaxfaces};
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

// Write failures the library had seen when the group's write began.
int failures_at_start = 0;

[[noreturn]] void write_stop(const std::string& what, const std::string& file) {
  plov_write_stop("ERROR: COULD NOT CREATE DATASET - " + std::string(kGroup) + "/" + what, file,
                  failures_at_start);
}

}  // namespace

void restart_group_write(const std::string& file) {
  const auto& r = run_def;
  failures_at_start = plov::pvGetWriteFailures(nullptr);
  Handles h;
  if (plov::pvOpenFile(file.c_str(), &h.file, false) < 0) write_stop("", file);
  if (plov::pvCreateGenericGroup(h.file, kGroup, &h.group) < 0) write_stop("", file);
  if (plov::pvCreatePropertyGroup(h.group, &h.props) < 0) write_stop("PROPERTIES", file);
  auto put_int = [&](const char* name, int n, const int* v) {
    if (plov::pvWritePropertyInt(h.props, name, n, v, -1) < 0) write_stop(name, file);
  };
  auto put_double = [&](const char* name, int n, const double* v) {
    if (plov::pvWritePropertyDouble(h.props, name, n, v, -1) < 0) write_stop(name, file);
  };

  const std::vector<int> counts = grid_counts();
  put_int("Grid_Counts", static_cast<int>(counts.size()), counts.data());
  for (const auto& a : float_arrays()) {
    if (a.size == 0) continue;
    if (plov::pvWritePropertyFloat(h.props, a.name, a.size, a.data, -1) < 0)
      write_stop(a.name, file);
  }
  for (const auto& a : int_arrays())
    if (a.a.size() > 0) put_int(a.name, a.a.size(), a.a.data());

  // Step control and clock. The clock is the first run's start and the count of time units
  // since, so the continued times are the same doubles.
  const int steps[4] = {r.ntime, r.ndtred, r.ndtsame, r.convstat};
  put_int("Step_Control", 4, steps);
  const double clock[4] = {r.timestart, static_cast<double>(r.tunits), r.dtime0, r.dtime};
  put_double("Clock", 4, clock);
  put_double("Residuals", r.rmsres.size(),
             std::vector<double>(r.rmsres.begin(), r.rmsres.end()).data());

  int st = 0;
  if (plov::pvCloseGroup(h.props) < 0) st = -1;
  h.props = -1;
  if (plov::pvCloseGroup(h.group) < 0) st = -1;
  h.group = -1;
  if (plov::pvCloseFile(h.file) < 0) st = -1;
  h.file = -1;
  if (st < 0 || plov::pvGetWriteFailures(nullptr) > failures_at_start) write_stop("", file);
}

void restart_group_restore() {
  const std::string& file = hot_def.initfile;
  Handles h;
  if (plov::pvOpenFile(file.c_str(), &h.file, true) < 0) return;
  if (plov::pvOpenGroup(h.file, kGroup, &h.group) < 0) return;  // the datasets alone start it

  auto ignored = [&](const std::string& why) {
    report({fmt::format(" WARNING: The restart group of {} is ignored: {}", file, why),
            "   The run continues from the datasets alone."});
  };
  if (plov::pvOpenPropertyGroup(h.group, &h.props) < 0) return ignored("it holds no arrays");
  auto length = [&](const char* name) {
    int n = -1;
    if (plov::pvGetPropertyLength(h.props, name, &n) < 0) n = -1;
    return n;
  };

  const std::vector<int> counts = grid_counts();
  std::vector<int> stored(counts.size(), 0);
  if (length("Grid_Counts") != static_cast<int>(counts.size()) ||
      plov::pvReadPropertyInt(h.props, "Grid_Counts", static_cast<int>(stored.size()),
                              stored.data()) < 0)
    return ignored("it names no grid");
  if (stored != counts)
    return ignored(
        fmt::format("it was written on another grid ({} cells and ghosts, this grid "
                    "{})",
                    stored[3], counts[3]));

  // Read everything first: a group that cannot be read whole changes nothing.
  const auto floats = float_arrays();
  std::vector<std::vector<float>> fv(floats.size());
  for (std::size_t m = 0; m < floats.size(); ++m) {
    const auto& a = floats[m];
    if (a.size == 0) continue;
    if (length(a.name) != a.size) return ignored(std::string("no array ") + a.name);
    fv[m].resize(static_cast<std::size_t>(a.size));
    if (plov::pvReadPropertyFloat(h.props, a.name, a.size, fv[m].data()) < 0)
      return ignored(std::string("array ") + a.name + " cannot be read");
  }
  const auto ints = int_arrays();
  std::vector<std::vector<int>> iv(ints.size());
  for (std::size_t m = 0; m < ints.size(); ++m) {
    const auto& a = ints[m];
    if (a.a.size() == 0) continue;
    if (length(a.name) != a.a.size()) return ignored(std::string("no array ") + a.name);
    iv[m].resize(static_cast<std::size_t>(a.a.size()));
    if (plov::pvReadPropertyInt(h.props, a.name, a.a.size(), iv[m].data()) < 0)
      return ignored(std::string("array ") + a.name + " cannot be read");
  }
  int steps[4] = {};
  double clock[4] = {};
  auto& r = run_def;
  std::vector<double> res(static_cast<std::size_t>(r.rmsres.size()));
  if (length("Step_Control") != 4 || length("Clock") != 4 ||
      length("Residuals") != r.rmsres.size() ||
      plov::pvReadPropertyInt(h.props, "Step_Control", 4, steps) < 0 ||
      plov::pvReadPropertyDouble(h.props, "Clock", 4, clock) < 0 ||
      plov::pvReadPropertyDouble(h.props, "Residuals", r.rmsres.size(), res.data()) < 0)
    return ignored("no step control");
  if (clock[2] != r.dtime0)
    return ignored(fmt::format("it was written with a time step of {} s, this run has {} s",
                               clock[2], r.dtime0));

  for (std::size_t m = 0; m < floats.size(); ++m)
    if (!fv[m].empty()) std::copy(fv[m].begin(), fv[m].end(), floats[m].data);
  for (std::size_t m = 0; m < ints.size(); ++m)
    std::copy(iv[m].begin(), iv[m].end(), ints[m].a.data());
  r.ntime = steps[0];
  r.ndtred = steps[1];
  r.ndtsame = steps[2];
  r.convstat = steps[3];
  r.timestart = clock[0];
  r.dtime = clock[3];
  for (int e = 1; e <= r.rmsres.size(); ++e) r.rmsres(e) = static_cast<float>(res[e - 1]);
  set_model_time_units(static_cast<std::int64_t>(clock[1]));

  // The level shift that ended the written step.
  FLOW_LEVEL_SHIFT();
  report({fmt::format("  Restored the restart state of {} (step {}, {:.6f} hrs)", file, r.ntime,
                      r.timehrs)});
}

}  // namespace zor
