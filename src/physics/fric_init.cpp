// Bottom-friction set-up: the settings' defaults, the per-cell friction arrays, the fallback
// roughness and the ghost cells' roughness.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/diag.h"
#include "base/fatal.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "util/quantity.h"

namespace zor {

void FRIC_DEFAULTS() {
  // The constant of the roughness input keeps its value; everything else starts afresh.
  const float fricval = fric_def.fricval;
  fric_def = FricDef{};
  fric_def.fricval = fricval;
}

namespace {

// The roughness of the active cells from the dataset, each value held to its quantity's range
// (a value below zero would accelerate the flow, one that is not a number spreads through the
// whole solution, one far above the range is a mistyped or wrongly scaled value): the first
// cell at fault stops the run, naming the dataset, the cell (its number in the grid file), the
// range and the card that gave the dataset.
void read_roughness_dataset(Array1<float>& values, const ReadRange& range) {
  const auto& fr = fric_def;
  const auto& g = grid_def;
  int status = 0;
  DATASET_READ_SCAL(fr.fricfile, fr.fricpath, values, status);
  if (status < 0) FRIC_READ_DATASET(fr.fricfile, fr.fricpath);
  for (int i = 1; i <= g.ncells; ++i) {
    const float v = values(i);
    if (in_range(range, v)) continue;
    std::string quantity(range.what);
    quantity.erase(0, quantity.find(' ') + 1);  // without its article
    const int cell = i <= g.idfull.ubound() ? g.idfull(i) : i;
    fatal_stop({fmt::format("ERROR: Invalid {} {} in dataset {}", quantity, v, fr.fricpath),
                "  File: " + fr.fricfile, fmt::format("  Cell: {} (the first cell at fault)", cell),
                "  " + range_rule(range), "  Dataset given by card " + fr.friccard});
  }
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

void FRIC_INIT() {
  const auto& g = grid_def;
  auto& fr = fric_def;
  const int nt = g.ncellstot;
  fr.coefman.resize(nt, 0.0f);
  fr.cfrict.resize(nt, 0.0f);
  fr.zrough.resize(nt, 1.0e-5f);
  fr.uelwc.resize(nt, 0.0f);
  fr.taub.resize(nt, 0.0f);
  fr.ustar.resize(nt, 0.0f);
  fr.bfricimp.resize(nt, 0.0f);

  // A linear coefficient acts on the depth of each cell and is one constant for the grid.
  if (fr.ifric == 4 && !fr.fricconst && !blank(fr.fricpath)) {
    fatal_stop({"ERROR: Linear bottom friction must be spatially constant"});
  }

  // Without a dataset path and without a constant there is no usable roughness input.
  if (blank(fr.fricpath) && !fr.fricconst) {
    report({"WARNING: Invalid bottom friction specification",
            "Using a constant Manning's N equal to 0.025"});
    fr.fricconst = true;
    fr.fricval = 0.025f;
    fr.ifric = 2;
  }

  if (fr.fricconst) {
    switch (fr.ifric) {
      case 1:
        fr.cfrict.fill(fr.fricval);
        break;
      case 2:
        fr.coefman.fill(fr.fricval);
        break;
      case 3:
        fr.zrough.fill(fr.fricval / 30.0f);
        break;
      default:
        break;  // a linear coefficient is used as it stands
    }
  } else {
    switch (fr.ifric) {
      case 1:
        read_roughness_dataset(fr.cfrict, kDragCoefficients);
        break;
      case 2:
        read_roughness_dataset(fr.coefman, kManningsN);
        break;
      case 3:
        // The dataset holds roughness heights ks (m), floored at 1e-5 m; z0 = ks / 30.
        read_roughness_dataset(fr.zrough, kRoughnessHeights);
        for (int i = 1; i <= nt; ++i) fr.zrough(i) = std::max(fr.zrough(i), 1.0e-5f) / 30.0f;
        break;
      default:
        break;
    }
  }

  if (fr.bedslopefric) fr.bedslopefac.resize(nt, 1.0f);

  // A ghost cell takes the roughness of its first active neighbour.
  for (int i = g.ncells + 1; i <= nt; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int j = g.cell2cell(i, k);
      if (j >= 1 && j <= g.ncells) {
        fr.cfrict(i) = fr.cfrict(j);
        fr.coefman(i) = fr.coefman(j);
        fr.zrough(i) = fr.zrough(j);
        break;
      }
    }
  }

  if (fr.iwavcur > 1) WAVCUR_FIT_COEFS();
}

void FRIC_READ_DATASET(const std::string& file, const std::string& path) {
  fatal_stop({"ERROR: Could not find roughness dataset ", "       File: " + file,
              "       Path: " + path, "Check input files and restart"});
}

}  // namespace zor
