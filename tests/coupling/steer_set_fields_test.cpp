// The list of the wave fields of the flow cells that come in three sets (current, previous
// wave time, next wave time), checked against the fields named here by hand, and the copy of
// the next set into the previous one that runs over it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "grid/grid_def.h"

namespace zor {
namespace set_fields_test {

struct Named {
  const char* name;
  Array1<float>*now, *prev, *next;
  float initial;  // period 1 s, every other field 0 at the start
  bool from_datasets;
};

// The fields of s with three sets, by hand; the breaking indicator is the one field the wave
// datasets do not give.
std::vector<Named> by_hand(SteerDef& s) {
  return {
      {"Whgt", &s.Whgt, &s.Whgt1, &s.Whgt2, 0.0f, true},
      {"Wper", &s.Wper, &s.Wper1, &s.Wper2, 1.0f, true},
      {"Wdiss", &s.Wdiss, &s.Wdiss1, &s.Wdiss2, 0.0f, true},
      {"Wbrk", &s.Wbrk, &s.Wbrk1, &s.Wbrk2, 0.0f, false},
      {"wavestrx", &s.wavestrx, &s.wavestrx1, &s.wavestrx2, 0.0f, true},
      {"wavestry", &s.wavestry, &s.wavestry1, &s.wavestry2, 0.0f, true},
      {"wunitx", &s.wunitx, &s.wunitx1, &s.wunitx2, 0.0f, true},
      {"wunity", &s.wunity, &s.wunity1, &s.wunity2, 0.0f, true},
  };
}

// Every field with three sets is in the list once, with its own three arrays and its start
// value and dataset flag; no array is listed twice.
TEST(SteerSetFields, EveryFieldWithThreeSetsOnce) {
  SteerDef s;
  const auto want = by_hand(s);
  const auto list = steer_set_fields(s);
  ASSERT_EQ(list.size(), want.size());
  std::set<const Array1<float>*> arrays;
  for (const auto& f : list)
    for (const auto* a : {f.now, f.prev, f.next})
      EXPECT_TRUE(arrays.insert(a).second) << f.name << ": an array listed twice";
  for (const auto& w : want) {
    int found = 0;
    for (const auto& f : list) {
      if (std::string(f.name) != w.name) continue;
      ++found;
      EXPECT_EQ(f.now, w.now) << w.name;
      EXPECT_EQ(f.prev, w.prev) << w.name << "1";
      EXPECT_EQ(f.next, w.next) << w.name << "2";
      EXPECT_EQ(f.initial, w.initial) << w.name;
      EXPECT_EQ(f.from_datasets, w.from_datasets) << w.name;
    }
    EXPECT_EQ(found, 1) << w.name;
  }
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

}  // namespace set_fields_test
}  // namespace zor
