// A run that stops, tried in a child process: HDF5 keeps a file whose close failed in its
// tables, so what happens when the process ends is part of what a test of such a stop checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "support/test_support.h"

namespace zor::test {

// Runs `body` in a child process as the program would: a fatal stop must end the child with
// status 1, never a crash while the libraries are ended. Returns what the child printed on the
// console (kept in the file `console` while the child ends).
template <class Body>
std::string console_of_stopped_child(const std::filesystem::path& console, Body body) {
  EXPECT_EXIT(
      {
        int status = 0;
        {
          ConsoleCapture cap;
          try {
            body();
          } catch (const FatalStop&) {
            status = 1;
          }
          write_file(console, cap.output());
        }
        std::exit(status);
      },
      ::testing::ExitedWithCode(1), "");
  return read_file(console);
}

}  // namespace zor::test
