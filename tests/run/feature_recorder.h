// The standard feature table with every call replaced by one that records the routine's name.
// The gates stay, so the recorded sequence is what the driver would call for the present
// switches. Card readers record "NAME:card" and claim the cards listed in `claims`.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "run/feature_table.h"

namespace zor::test {

struct Recorder {
  std::vector<std::string> log;
  std::vector<std::pair<std::string, std::string>> claims;  // reader name, card

  FeatureTable table() {
    FeatureTable t = flow_feature_table();
    auto wrap = [this](FeatureCall& c) {
      c.run = [this, name = std::string(c.name)] { log.push_back(name); };
    };
    for (auto* list :
         {&t.defaults, &t.module_init, &t.summaries, &t.start_state, &t.state_completion,
          &t.start_files, &t.start_output, &t.step_models, &t.step_output, &t.statistics})
      for (auto& c : *list) wrap(c);
    for (auto& c : t.grid_read) wrap(c);
    for (auto* c : {&t.grid_geometry_cart, &t.grid_geometry_2dm, &t.flow_wetdry, &t.flow_imp,
                    &t.flow_dealloc, &t.initialise})
      wrap(*c);
    for (auto& r : t.card_readers) {
      r.read = [this, name = std::string(r.name)](const std::string& card, bool& found) {
        log.push_back(name + ":" + card);
        found = std::find(claims.begin(), claims.end(), std::pair{name, card}) != claims.end();
      };
    }
    return t;
  }
};

}  // namespace zor::test
