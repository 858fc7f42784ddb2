// Helpers shared by the test suites: a private temporary directory per test and small file
// writers for fixtures.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zor::test {

// A fresh directory under the system temporary directory, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Runs `f`, which must stop the run with a first line that begins "ERROR: ", the console reading
// `input`; gives what it printed.
std::string error_output(const std::function<void()>& f, const std::string& input = "\n");

// Write text to a file (created or replaced).
void write_file(const std::filesystem::path& p, const std::string& text);
// Read a whole file into a string ("" when it does not exist).
std::string read_file(const std::filesystem::path& p);
// The lines of a text, without their newlines.
std::vector<std::string> lines_of(const std::string& text);
// How many of the lines (of a text) hold `part`.
int count_lines_with(const std::vector<std::string>& lines, const std::string& part);
int count_lines_with(const std::string& text, const std::string& part);
// The first of `parts` that the text does not hold in the given order, each after the end of
// the one before (searching from `from`); "" when it holds them all so.
std::string first_missing_in_order(const std::string& text, const std::vector<std::string>& parts,
                                   std::size_t from = 0);

// The ".2dm" text of a rectangle of ni x nj nodes `spacing` m apart (node 1 at the origin,
// numbered along x first), every node at the depth written as `depth`, each square cut into
// two triangles by its diagonal from the lower right to the upper left node.
std::string triangle_mesh_2dm(int ni, int nj, int spacing, const std::string& depth);

}  // namespace zor::test
