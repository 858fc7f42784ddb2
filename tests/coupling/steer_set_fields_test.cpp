// The list of the wave fields of the flow cells that come in three sets (current, previous
// wave time, next wave time), checked against the fields named here by hand, and the places
// that walk it: the fill of the next set from the wave grid, the copy of the next set into the
// previous one and the interpolation in time. (The hot-start file and the wave datasets walk
// it in steer_hot_test.cpp and steer_datasets_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "grid/grid_def.h"
#include "util/run_def.h"

namespace zor {
namespace set_fields_test {

struct Named {
  const char* name;
  const char *prev_name, *next_name;  // the names the hot-start file gives the two sets
  Array1<float>*now, *prev, *next;
  Array2<float>* wave;  // the wave-grid field the next set is interpolated from
  float initial;        // period 1 s, every other field 0 at the start
  SteerDataset dataset;
};

// The fields of s with three sets, by hand; the breaking indicator is the one field the wave
// datasets do not give.
std::vector<Named> by_hand(SteerDef& s) {
  using D = SteerDataset;
  return {
      {"Whgt", "Whgt1", "Whgt2", &s.Whgt, &s.Whgt1, &s.Whgt2, &s.wghgt, 0.0f, D::height},
      {"Wper", "Wper1", "Wper2", &s.Wper, &s.Wper1, &s.Wper2, &s.wgper, 1.0f, D::period},
      {"Wdiss", "Wdiss1", "Wdiss2", &s.Wdiss, &s.Wdiss1, &s.Wdiss2, &s.wgdiss, 0.0f,
       D::dissipation},
      {"Wbrk", "Wbrk1", "Wbrk2", &s.Wbrk, &s.Wbrk1, &s.Wbrk2, &s.wgbrk, 0.0f, D::none},
      {"wavestrx", "wavestrx1", "wavestrx2", &s.wavestrx, &s.wavestrx1, &s.wavestrx2, &s.wgstrx,
       0.0f, D::force_x},
      {"wavestry", "wavestry1", "wavestry2", &s.wavestry, &s.wavestry1, &s.wavestry2, &s.wgstry,
       0.0f, D::force_y},
      {"wunitx", "wunitx1", "wunitx2", &s.wunitx, &s.wunitx1, &s.wunitx2, &s.wgunitx, 0.0f,
       D::direction_x},
      {"wunity", "wunity1", "wunity2", &s.wunity, &s.wunity1, &s.wunity2, &s.wgunity, 0.0f,
       D::direction_y},
  };
}

// Every field with three sets is in the list once, with its own three arrays, its wave-grid
// field, its start value and what the wave datasets give it; no array is listed twice, and
// every part of the wave datasets goes to one field.
TEST(SteerSetFields, EveryFieldWithThreeSetsOnce) {
  SteerDef s;
  const auto want = by_hand(s);
  const auto list = steer_set_fields(s);
  ASSERT_EQ(list.size(), want.size());
  std::set<const void*> arrays;
  std::set<SteerDataset> parts;
  for (const auto& f : list) {
    for (const void* a : {static_cast<const void*>(f.now), static_cast<const void*>(f.prev),
                          static_cast<const void*>(f.next), static_cast<const void*>(f.wave)})
      EXPECT_TRUE(arrays.insert(a).second) << f.name << ": an array listed twice";
    if (f.dataset != SteerDataset::none) {
      EXPECT_TRUE(parts.insert(f.dataset).second) << f.name << ": a dataset part given twice";
    }
  }
  // Height, period, dissipation and the two components of the force and of the direction.
  EXPECT_EQ(parts.size(), 7u);
  for (const auto& w : want) {
    int found = 0;
    for (const auto& f : list) {
      if (std::string(f.name) != w.name) continue;
      ++found;
      EXPECT_STREQ(f.prev_name, w.prev_name) << w.name;
      EXPECT_STREQ(f.next_name, w.next_name) << w.name;
      EXPECT_EQ(f.now, w.now) << w.name;
      EXPECT_EQ(f.prev, w.prev) << w.name << "1";
      EXPECT_EQ(f.next, w.next) << w.name << "2";
      EXPECT_EQ(f.wave, w.wave) << w.name;
      EXPECT_EQ(f.initial, w.initial) << w.name;
      EXPECT_EQ(f.dataset, w.dataset) << w.name;
    }
    EXPECT_EQ(found, 1) << w.name;
  }
}

// The wave-to-flow transfer walks the list: the next set of every listed field takes its own
// wave-grid field. A wave grid of 2 x 1 points, flow cell k (k = 1, 2) on point (k, 1) with the
// weights 1, 0, 0, 0, the ghost cell 3 on none; field m holds 16 m + i at point (i, 1), so every
// value is exact and a field left out keeps the stale -7 of its next set.
TEST(SteerSetFields, NextSetFromTheWaveGridCoversEveryListedField) {
  grid_def = GridDef{};
  grid_def.ncells = 2;
  grid_def.ncellstot = 3;
  steer_def = SteerDef{};
  auto& s = steer_def;
  s.wni = 2;
  s.wnj = 1;
  s.iwavfl.resize(3, 2, 0);
  s.cwavfl.resize(3, 4, 0.0f);
  for (int k = 1; k <= 2; ++k) {
    s.iwavfl(k, 1) = k;
    s.iwavfl(k, 2) = 1;
    s.cwavfl(k, 1) = 1.0f;
  }
  const auto fields = steer_set_fields(s);
  for (int m = 0; m < static_cast<int>(fields.size()); ++m) {
    const auto& f = fields[m];
    ASSERT_NE(f.wave, nullptr) << f.name << " has no wave-grid field";
    f.wave->resize(2, 1);
    for (int i = 1; i <= 2; ++i) (*f.wave)(i, 1) = static_cast<float>(16 * m + i);
    f.next->resize(3, -7.0f);
  }
  steer_next_set_from_wave_grid();
  for (int m = 0; m < static_cast<int>(fields.size()); ++m) {
    const auto& f = fields[m];
    for (int k = 1; k <= 2; ++k)
      EXPECT_EQ((*f.next)(k), static_cast<float>(16 * m + k)) << f.next_name << ", cell " << k;
    EXPECT_EQ((*f.next)(3), 0.0f) << f.next_name << ", the ghost cell";
  }
  steer_def = SteerDef{};
  grid_def = GridDef{};
}

// Moving the window on, the previous set of every field takes the next one on every cell,
// ghosts included; the next and the current sets stay as they are.
TEST(SteerSetFields, PreviousSetTakesTheNextOneForEveryField) {
  grid_def = GridDef{};
  grid_def.ncells = 2;
  grid_def.ncellstot = 3;
  steer_def = SteerDef{};
  const auto fields = by_hand(steer_def);
  // Field m, cell i: previous 100 + 10 m + i, next 200 + 10 m + i, current 300 + 10 m + i.
  auto value = [](int set, int m, int i) { return static_cast<float>(100 * set + 10 * m + i); };
  for (int m = 0; m < static_cast<int>(fields.size()); ++m) {
    const auto& f = fields[m];
    for (auto* a : {f.now, f.prev, f.next}) a->resize(3);
    for (int i = 1; i <= 3; ++i) {
      (*f.prev)(i) = value(1, m, i);
      (*f.next)(i) = value(2, m, i);
      (*f.now)(i) = value(3, m, i);
    }
  }
  steer_previous_from_next();
  for (int m = 0; m < static_cast<int>(fields.size()); ++m) {
    const auto& f = fields[m];
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ((*f.prev)(i), value(2, m, i)) << f.name << "1, cell " << i;
      EXPECT_EQ((*f.next)(i), value(2, m, i)) << f.name << "2, cell " << i;
      EXPECT_EQ((*f.now)(i), value(3, m, i)) << f.name << ", cell " << i;
    }
  }
  steer_def = SteerDef{};
  grid_def = GridDef{};
}

// Interpolation in time walks the list: before the previous wave time every listed field takes
// its previous set, after the next one its next set, and a quarter of the way between them
// prev + (next - prev) / 4. Each field's sets are distinct powers of two, so that every value
// is exact in single precision and a field left out keeps its stale current value.
TEST(SteerSetFields, InterpolationInTimeCoversEveryListedField) {
  grid_def = GridDef{};
  grid_def.ncells = 2;
  grid_def.ncellstot = 3;
  steer_def = SteerDef{};
  run_def = RunDef{};
  auto& s = steer_def;
  s.Wang.resize(3);
  const auto fields = steer_set_fields(s);
  // The unit vector's components get values whose norm is 1 (0.6, 0.8 and 0.8, 0.6), so that
  // scaling it to length 1 leaves them as interpolated (to round-off).
  auto prev_value = [](const std::string& name, int m) {
    return name == "wunitx" ? 0.6f : name == "wunity" ? 0.8f : static_cast<float>(4 << m);
  };
  auto next_value = [](const std::string& name, int m) {
    return name == "wunitx" ? 0.8f : name == "wunity" ? 0.6f : static_cast<float>(64 << m);
  };
  s.tsteer1 = 100.0;
  s.tsteer2 = 200.0;
  struct Case {
    double t;
    double share;  // weight of the next set
  };
  for (const Case c : {Case{50.0, 0.0}, Case{100.0, 0.0}, Case{125.0, 0.25}, Case{300.0, 1.0}}) {
    for (int m = 0; m < static_cast<int>(fields.size()); ++m) {
      const auto& f = fields[m];
      for (auto* a : {f.now, f.prev, f.next}) a->resize(3);
      f.prev->fill(prev_value(f.name, m));
      f.next->fill(next_value(f.name, m));
      f.now->fill(-7.0f);
    }
    run_def.timesec = c.t;
    st_interpolate_in_time();
    for (int m = 0; m < static_cast<int>(fields.size()); ++m) {
      const auto& f = fields[m];
      const double p = prev_value(f.name, m), q = next_value(f.name, m);
      double want = p + c.share * (q - p);
      const std::string name = f.name;
      if (name == "wunitx" || name == "wunity") {
        // The interpolated vector (0.6 + 0.2 w, 0.8 - 0.2 w) scaled to length 1.
        const double x = 0.6 + 0.2 * c.share, y = 0.8 - 0.2 * c.share;
        want = (name == "wunitx" ? x : y) / std::sqrt(x * x + y * y);
      }
      for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR((*f.now)(i), want, 1e-6 * std::abs(want))
            << f.name << ", cell " << i << ", t = " << c.t << " s";
    }
  }
  steer_def = SteerDef{};
  grid_def = GridDef{};
  run_def = RunDef{};
}

}  // namespace set_fields_test
}  // namespace zor
