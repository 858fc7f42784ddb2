// Every record of a dataset of a PLOV file, read back the way a user's tool would: for
// comparing the solution files of two runs by their times and values.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plov/plov_binding.h"

namespace zor::test {

// The times and values of one dataset, record after record.
struct Records {
  std::vector<double> times;
  std::vector<float> values;
  std::string error;
};

inline Records read_records(const std::string& file, const std::string& path) {
  Records r;
  hid_t f = -1, g = -1;
  if (plov::pvOpenFile(file.c_str(), &f, true) < 0) {
    r.error = "cannot open " + file;
    return r;
  }
  if (plov::pvOpenGroup(f, path.c_str(), &g) < 0) {
    plov::pvCloseFile(f);
    r.error = "no dataset " + path + " in " + file;
    return r;
  }
  int nt = 0, nv = 0, nc = 1;
  plov::pvGetDatasetNumTimes(g, &nt);
  plov::pvGetDatasetNumValues(g, &nv);
  const bool vec = plov::pvGetDatasetNumComponents(g, &nc) >= 0;
  if (!vec) nc = 1;
  r.times.resize(static_cast<std::size_t>(nt));
  if (nt > 0 && plov::pvReadDatasetTimes(g, nt, r.times.data()) < 0) r.error = "times of " + path;
  std::vector<float> step(static_cast<std::size_t>(nv * nc));
  for (int k = 1; k <= nt && r.error.empty(); ++k) {
    const int st = vec ? plov::pvReadVectorValuesAtIndex(g, k, nv, nc, step.data())
                       : plov::pvReadScalarValuesAtIndex(g, k, nv, step.data());
    if (st < 0) r.error = "values of " + path;
    r.values.insert(r.values.end(), step.begin(), step.end());
  }
  plov::pvCloseGroup(g);
  plov::pvCloseFile(f);
  return r;
}

// Every scalar and vector dataset of the file, by path; a dataset path "" holds the error when
// the file cannot be opened or listed.
inline std::map<std::string, Records> read_all_records(const std::string& file) {
  std::map<std::string, Records> all;
  hid_t f = -1;
  if (plov::pvOpenFile(file.c_str(), &f, true) < 0) {
    all[""].error = "cannot open " + file;
    return all;
  }
  std::vector<std::string> paths;
  for (const bool vector : {false, true}) {
    int count = 0, width = 0;
    const int st = vector ? plov::pvCountVectorDatasets(f, &count, &width)
                          : plov::pvCountScalarDatasets(f, &count, &width);
    if (st < 0 || count == 0) continue;
    std::vector<char> names(static_cast<std::size_t>(count) * static_cast<std::size_t>(width));
    if ((vector ? plov::pvListVectorDatasets(f, count, width, names.data())
                : plov::pvListScalarDatasets(f, count, width, names.data())) < 0) {
      all[""].error = "cannot list the datasets of " + file;
      continue;
    }
    for (int k = 0; k < count; ++k) paths.emplace_back(&names[static_cast<std::size_t>(k * width)]);
  }
  plov::pvCloseFile(f);
  for (const auto& p : paths) all[p] = read_records(file, p);
  return all;
}

// The PLOV files of two runs, file -> dataset path -> records.
using RunRecords = std::map<std::string, std::map<std::string, Records>>;

// Both runs made the same files with the same datasets, whose times and values agree bit for
// bit (NaN against NaN included); the first run made at least one file.
inline void expect_same_records(const RunRecords& first, const RunRecords& second) {
  const auto same_bits = [](const auto& a, const auto& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
  };
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(second.size(), first.size());
  for (const auto& [file, datasets] : first) {
    SCOPED_TRACE(file);
    ASSERT_EQ(second.count(file), 1u);
    const auto& other = second.at(file);
    ASSERT_EQ(datasets.count(""), 0u) << datasets.at("").error;
    ASSERT_EQ(other.count(""), 0u) << other.at("").error;
    ASSERT_EQ(other.size(), datasets.size());
    for (const auto& [path, r] : datasets) {
      SCOPED_TRACE(path);
      ASSERT_EQ(other.count(path), 1u);
      const auto& s = other.at(path);
      ASSERT_EQ(r.error, "");
      ASSERT_EQ(s.error, "");
      EXPECT_TRUE(same_bits(s.times, r.times))
          << s.times.size() << " times against " << r.times.size();
      EXPECT_TRUE(same_bits(s.values, r.values))
          << s.values.size() << " values against " << r.values.size();
    }
  }
}

// The reference time (Julian day) of a dataset, -1 when it has none, -2 when the file cannot
// be opened.
inline double read_reftime(const std::string& file, const std::string& path) {
  hid_t f = -1, g = -1;
  double julian = -1.0;
  if (plov::pvOpenFile(file.c_str(), &f, true) < 0) return -2.0;
  if (plov::pvOpenGroup(f, path.c_str(), &g) >= 0) {
    int exists = 0;
    plov::pvReftimeExists(g, &exists);
    if (exists) plov::pvReadReftime(g, &julian);
    plov::pvCloseGroup(g);
  }
  plov::pvCloseFile(f);
  return julian;
}

// A named float array of the restart group of a hot-start file (empty when it has none).
inline std::vector<float> restart_array(const std::string& file, const std::string& name) {
  std::vector<float> v;
  hid_t f = -1, p = -1;
  if (plov::pvOpenFile(file.c_str(), &f, true) < 0) return v;
  if (plov::pvOpenGroup(f, "Restart/PROPERTIES", &p) >= 0) {
    int n = 0;
    if (plov::pvGetPropertyLength(p, name.c_str(), &n) >= 0) {
      v.resize(static_cast<std::size_t>(n));
      plov::pvReadPropertyFloat(p, name.c_str(), n, v.data());
    }
    plov::pvCloseGroup(p);
  }
  plov::pvCloseFile(f);
  return v;
}

}  // namespace zor::test
