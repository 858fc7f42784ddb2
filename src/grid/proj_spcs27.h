// NAD27 state-plane zones: the constants of each zone's projection, from PROJ's zone file
// nad27 (tools/zor_spcs27_table writes the table from it).
#pragma once

#include <array>
#include <string_view>

namespace zor {

// One zone. Angles are GCTP's packed angles (DDDMMMSSS.SS, degrees, minutes, seconds), lengths
// metres.
struct Spcs27Zone {
  int code;               // zone code of the cards (101, 2111, 5001, ...)
  std::string_view name;  // "alabama east"
  char kind;              // 'T' transverse Mercator, 'L' Lambert conformal conic,
                          // 'O' oblique Mercator (centre and azimuth), 'P' polyconic
  double lon0;            // central meridian ('O': longitude of the centre)
  double lat0;            // latitude of origin ('O': of the centre)
  double lat1, lat2;      // 'L': standard parallels
  double k0;              // 'T', 'O': scale factor on the central line
  double alpha;           // 'O': azimuth of the central line at the centre
  double x0, y0;          // false easting and northing (m); 'O': of the centre
  double a, es;           // own ellipsoid (semi-major axis, e^2); a = 0: Clarke 1866
};

extern const std::array<Spcs27Zone, 134> kSpcs27Zones;

// The zone of a code, or nullptr when there is none.
inline const Spcs27Zone* spcs27_zone(int code) {
  for (const auto& z : kSpcs27Zones)
    if (z.code == code) return &z;
  return nullptr;
}

}  // namespace zor
