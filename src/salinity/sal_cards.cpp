// Salinity cards, the salinity boundary block and the salinity summary.
//
//   CALC_SALINITY            ON
//   WATER_SALINITY           30 ppt        constant used by the constant initial condition
//   SALINITY_IC_DATASET      grid.h5 "Datasets/Salinity"
//   SALINITY_BOUNDARY_BEGIN
//     SALINITY_CONSTANT      0.5
//   SALINITY_BOUNDARY_END
//
// The boundary salinity of a run comes from the series in the boundary-ID files of the open
// boundaries; the salinity boundary blocks and SALINITY_CELLSTRING cards are read and kept,
// and the summary warns that their values are not used.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/out_def.h"
#include "salinity/feature.h"
#include "util/card_block.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// A salinity with an optional units word, in ppt. A missing or unreadable value leaves the
// setting as it was (the card reader has printed its warning); one outside kSalinities stops
// the run at the card.
void read_salinity(float& target) {
  float v = std::numeric_limits<float>::quiet_NaN();
  int status = 0;
  CARD_VALUE_UNITS("ppt", "ppt", v, status);
  if (std::isnan(v) || status > 0) return;
  card_value_check(in_range(kSalinities, v), range_rule(kSalinities));
  target = v;
}

// SALINITY_BOUNDARY_BEGIN ... SALINITY_BOUNDARY_END (or SALT_BOUNDARY_END): one new record
// with its constant salinity or its series file and path. Comment and blank lines are passed
// over; other words are ignored. A missing end line stops the run (CardBlock).
void read_boundary_block() {
  auto& s = sal_def;
  CardBlock block({"SALINITY_BOUNDARY_END", "SALT_BOUNDARY_END"});
  SALBND_RESIZE();
  ++s.ncardbnd;
  sal_bnd_type& r = s.salbnd(s.nsalbnd);
  std::string word;
  while (block.next(word)) {
    if (word == "SALINITY_CURVE") {
      CARD_DATASET(run_def.mpfile, run_def.flowpath, r.bcfile, r.bcpath);
    } else if (word == "SALINITY_CONSTANT") {
      r.salbc = card_number_units<float>("ppt", "ppt");
    }
  }
}

}  // namespace

void SAL_DEFAULTS() {
  sal_def = SalDef{};
  auto& s = sal_def;
  s.saltrans = false;
  s.nsalbnd = 0;
  s.maxitersal = 30;
  s.tolsal = 1.0e-5f;
  s.salic = 35.0f;
  s.icsal = 1;
  s.schmidtsal = 1.0f;
}

void SAL_CARDS(const std::string& card, bool& found) {
  auto& s = sal_def;
  found = true;
  std::string word;
  if (card == "WATER_SALINITY") {
    read_salinity(s.salic);
  } else if (card == "SALINITY_IC_CONSTANT" || card == "SALINITY_IC") {
    read_salinity(s.salic);
    s.icsal = 1;
  } else if (card == "SALINITY_IC_DATASET") {
    CARD_DATASET(grid_def.gridfile, run_def.flowpath, s.salicfile, s.salicpath);
    s.icsal = 2;
  } else if (card == "SALINITY_IC_ASCII" || card == "SALINITY_IC_SCATTERSET") {
    read_card_values(card, {&word, &s.salicscat});
    s.icsal = 3;
  } else if (card == "SALINITY_SCHMIDT_NUMBER") {
    read_card_values(card, {&word, &s.schmidtsal});
  } else if (card == "CALC_SALINITY") {
    int status = 0;
    CARD_ONOFF(s.saltrans, status);
  } else if (card == "SALINITY_MAX_ITERATIONS" || card == "SALINITY_MAX_ITER") {
    read_card_values(card, {&word, &s.maxitersal});
  } else if (card == "SALT_OUT_TIMES_LIST") {
    output_group_list_card(card, kGrpSalt);
  } else if (card == "SALINITY_CELLSTRING") {
    std::string tag, name;
    read_card_values(card, {&word, &tag, &name});
    ++s.nsalbnd;
    ++s.ncardbnd;
    s.salcellstr.resize_keep(s.salcellstr.size() + 1);
    s.salcellstr(s.salcellstr.size()) = name;
  } else if (card == "SALINITY_BOUNDARY_BEGIN") {
    read_boundary_block();
  } else {
    found = false;
  }
}

void SAL_PRINT() {
  const auto& s = sal_def;
  std::vector<std::string> out;
  out.emplace_back("");
  if (!s.saltrans) {
    out.emplace_back("Salinity Transport:             OFF");
  } else {
    out.emplace_back("Salinity Transport:             ON");
    const auto name = [](const std::string& t) { return " " + std::string(trim_trailing(t)); };
    if (s.icsal == 1) {
      out.push_back("  Initial Salinity:     " + std::string(" ") + fmt_F_whole(s.salic, 13, 3));
    } else if (s.icsal == 2) {
      out.push_back("  Initial Condition File:      " + name(s.salicfile));
      out.push_back("  Initial Condition Dataset:   " + name(s.salicpath));
    } else {
      out.push_back("  Initial Condition Scatter:   " + name(s.salicscat));
    }
    out.push_back("  Salinity Max Iterations:     " + std::string(" ") +
                  fmt_I_whole(s.maxitersal, 3));
  }
  if (s.ncardbnd > 0)
    out.emplace_back(
        "WARNING: Salinity boundary cards are read but not used; boundary salinity comes from "
        "the boundary-ID files");
  report(out);
}

}  // namespace zor
