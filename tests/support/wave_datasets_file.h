// The five wave datasets of run mode 4 in a grid file, as a test writes them: "Waves/Height",
// "Waves/Period", "Waves/Direction", "Waves/Dissipation" (scalars) and "Waves/Force" (vector),
// the same value on every cell of a record.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plov/plov_binding.h"

namespace zor::test {

// Records of the five wave datasets, the same value on every cell of a record.
struct WaveRecords {
  std::string tunits = "Hours";  // time units of every dataset
  std::vector<double> times;     // record times in those units
  std::vector<float> hgt, per, dir, diss, fx, fy;
  int nper = -1;          // records written to the period dataset (-1: as many as the times)
  double reftime = -1.0;  // Julian day of the datasets' time zero (below 0: none written)
};

// Writes the records as "Waves/Height", "Waves/Period", "Waves/Direction",
// "Waves/Dissipation" (scalars) and "Waves/Force" (vector) into the file, nfull entries each;
// the file is created when missing.
inline void write_wave_datasets(const std::string& file, const WaveRecords& w, int nfull) {
  hid_t f = -1, hs = 0, folder = -1;
  int st = 0;
  PV_INITIALIZE(st);
  if (std::filesystem::exists(file))
    PV_OPEN_FILE(file, 0, f, hs);
  else
    PV_CREATE_FILE(file, 1, f, hs);
  ASSERT_GT(hs, 0) << file;
  PV_CREATE_GENERIC_GROUP(f, "Waves", folder, hs);
  ASSERT_GT(hs, 0) << file;
  const auto nrec = static_cast<int>(w.times.size());
  auto scalar = [&](const char* name, const std::vector<float>& v, int n) {
    hid_t d = -1;
    PV_CREATE_SCALAR_DATASET(folder, name, "none", w.tunits, 0, d, hs);
    ASSERT_GT(hs, 0) << name;
    if (w.reftime >= 0.0) PV_WRITE_REFTIME(d, w.reftime, st);
    for (int r = 0; r < n; ++r) {
      PV_WRITE_SCALAR_TIMESTEP(d, w.times[r], nfull, std::vector<float>(nfull, v[r]), st);
      ASSERT_GE(st, 0) << name;
    }
    PV_CLOSE_GROUP(d, st);
  };
  scalar("Height", w.hgt, nrec);
  scalar("Period", w.per, w.nper < 0 ? nrec : w.nper);
  scalar("Direction", w.dir, nrec);
  scalar("Dissipation", w.diss, nrec);
  hid_t d = -1;
  PV_CREATE_VECTOR_DATASET(folder, "Force", "none", w.tunits, 0, d, hs);
  ASSERT_GT(hs, 0);
  if (w.reftime >= 0.0) PV_WRITE_REFTIME(d, w.reftime, st);
  for (int r = 0; r < nrec; ++r) {
    std::vector<float> v(2 * nfull);
    for (int k = 0; k < nfull; ++k) {
      v[2 * k] = w.fx[r];
      v[2 * k + 1] = w.fy[r];
    }
    PV_WRITE_VECTOR_TIMESTEP(d, w.times[r], nfull, 2, v, st);
    ASSERT_GE(st, 0);
  }
  PV_CLOSE_GROUP(d, st);
  PV_CLOSE_GROUP(folder, st);
  PV_CLOSE_FILE(f, st);
}

}  // namespace zor::test
