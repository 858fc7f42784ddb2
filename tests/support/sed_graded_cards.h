// The card lines of the graded bed the whole-run sediment tests share.
#pragma once

#include <string>

namespace zor::test {

// Three size classes of 0.15, 0.2 and 0.3 mm, 30, 50 and 20 % in a mixing layer of 0.05 m over
// two layers of 0.5 m.
inline std::string three_class_bed_cards() {
  std::string g;
  for (const char* dia : {"0.15", "0.2", "0.3"})
    g +=
        std::string("SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER ") + dia + "\nSEDIMENT_SIZE_CLASS_END\n";
  g += "BED_LAYERS_MAX_NUMBER 3\n";
  const char* const thick[] = {"0.05", "0.5", "0.5"};
  for (int l = 1; l <= 3; ++l)
    g += "BED_LAYER_BEGIN\n  LAYER " + std::to_string(l) + "\n  THICKNESS " + thick[l - 1] +
         " m\n  FRACTIONS 3 0.3 0.5 0.2\nBED_LAYER_END\n";
  return g;
}

}  // namespace zor::test
