// Helpers of the PLOV library tests: a fixture that gives each test its own directory and
// checks that no HDF5 identifier is left open, and a runner for the HDF5 command-line tools
// (h5dump, h5ls, h5copy) used as independent witnesses of what is in a file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plov/source/plov.h"
#include "plov/source/plov_private.h"
#include "support/test_support.h"

namespace zor::test {

// Runs a program with arguments (no shell) and returns its standard output.
std::string run_tool(const std::vector<std::string>& argv);

// Whether text holds what (for checking tool output).
inline bool contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// The messages now on the library's stack.
std::vector<std::string> plov_messages();

class PlovTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  TempDir dir_;
  int64_t open_ids_at_start_ = 0;
};

}  // namespace zor::test
