// Vegetation cards of the flow card file and the stem density per cell.
#include <filesystem>
#include <string>

#include "base/fatal.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "util/card_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// A dataset file is taken as written when it exists there, else beside the card file when it
// exists there; otherwise as written, for the dataset read to report.
std::string dataset_file_name(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(name, ec)) return name;
  const fs::path p(name);
  if (p.is_relative()) {
    const std::string beside = run_def.flowpath + name;
    if (fs::exists(beside, ec)) return beside;
  }
  return name;
}

}  // namespace

void VEG_CARDS(const std::string& card, bool& found) {
  auto& vg = veg_def;
  const std::string key = card.substr(0, 32);
  found = true;
  std::string word;
  if (key == "INCLUDE_VEGETATION") {
    std::string sw;
    read_card_values(card, {&word, &sw});
    if (sw == "ON") {
      vg.vegon = true;
      vg.vegplace = card_line_place();
    } else if (sw != "OFF") {
      warn({"WARNING: Invalid value for card " + card + ": " + sw,
            "         Value must be either ON or OFF; vegetation left as it was",
            card_line_place()});
    }
  } else if (key == "VEGETATION_STEM_DENSITY") {
    std::string file, path;
    read_card_values(card, {&word, &file, &path});
    vg.vegfile = dataset_file_name(file);
    vg.vegpath = path;
  } else if (key == "VEGETATION_DIAMETER") {
    // The drag grows with the stem diameter and the stem height under water: below 0 either
    // would push the flow on instead of holding it back (0 is a bed without drag).
    vg.vegdiam = card_number_units<float>("m", "m");
    card_value_check(vg.vegdiam >= 0.0f, "The stem diameter must be 0 m or more");
  } else if (key == "VEGETATION_HEIGHT") {
    vg.vegheight = card_number_units<float>("m", "m");
    card_value_check(vg.vegheight >= 0.0f, "The stem height must be 0 m or more");
  } else {
    found = false;
  }
}

void VEG_INIT() {
  auto& vg = veg_def;
  // Ghost cells, and any cell the dataset does not reach, carry no stems.
  vg.vegdens.resize(grid_def.ncellstot, 0.0f);
  if (vg.vegfile.empty() && vg.vegpath.empty())
    fatal_stop(
        {"ERROR: Vegetation is on, but no VEGETATION_STEM_DENSITY card gives the stem density",
         "  Give the dataset of stems per m^2: VEGETATION_STEM_DENSITY file.h5 \"Path\"",
         vg.vegplace});
  int status = 0;
  DATASET_READ_SCAL(vg.vegfile, vg.vegpath, vg.vegdens, status, kStemDensities);
  if (status < 0) {
    fatal_stop({"ERROR: Could not read the vegetation stem density dataset",
                "       File: " + vg.vegfile, "       Path: " + vg.vegpath,
                "Check input files and restart"});
  }
}

}  // namespace zor
