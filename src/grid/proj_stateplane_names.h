// State-plane zone names: the words a coordinate-system description uses for a zone
// ("ALASKA ZONE 1", "Texas_North_Central_Zone") and the four-digit zone code they stand for.
#pragma once

#include <string>
#include <vector>

namespace zor {

struct SpcsZoneName {
  std::string name;  // capitals, words separated by single blanks
  std::string code;  // four digits with leading zeros ("0101", "5001")
};

// The 127 zone names with their codes, in table order.
std::vector<SpcsZoneName> STATEPLANE_TABLE();

// On a name that matches a zone (apart from case, underscores for blanks and trailing blanks)
// code becomes its four-digit code; otherwise code is left as it was.
void STATEPLANE_LOOKUP(const std::string& name, std::string& code);

}  // namespace zor
