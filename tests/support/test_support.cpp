#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "base/console.h"
#include "base/fatal.h"

namespace zor::test {

std::string error_output(const std::function<void()>& f, const std::string& input) {
  ConsoleCapture cap(input);
  EXPECT_THROW(f(), FatalStop);
  const std::string out = cap.output();
  EXPECT_EQ(out.rfind("ERROR: ", 0), 0u) << out;
  return out;
}

TempDir::TempDir() {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("zor_test_" + std::to_string(gen()));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::out | std::ios::trunc | std::ios::binary);
  f << text;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return {};
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

int count_lines_with(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const auto& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
  return n;
}

int count_lines_with(const std::string& text, const std::string& part) {
  return count_lines_with(lines_of(text), part);
}

std::string first_missing_in_order(const std::string& text, const std::vector<std::string>& parts,
                                   std::size_t from) {
  for (const auto& part : parts) {
    const auto p = text.find(part, from);
    if (p == std::string::npos) return part;
    from = p + part.size();
  }
  return "";
}

std::string triangle_mesh_2dm(int ni, int nj, int spacing, const std::string& depth) {
  std::string m = "MESH2D\n";
  for (int j = 0; j < nj; ++j)
    for (int i = 0; i < ni; ++i)
      m += "ND " + std::to_string(j * ni + i + 1) + " " + std::to_string(spacing * i) + " " +
           std::to_string(spacing * j) + " " + depth + "\n";
  int e = 0;
  for (int j = 0; j + 1 < nj; ++j)
    for (int i = 0; i + 1 < ni; ++i) {
      const int n1 = j * ni + i + 1, n2 = n1 + 1, n3 = n2 + ni, n4 = n1 + ni;
      m += "E3T " + std::to_string(++e) + " " + std::to_string(n1) + " " + std::to_string(n2) +
           " " + std::to_string(n4) + " 1\n";
      m += "E3T " + std::to_string(++e) + " " + std::to_string(n2) + " " + std::to_string(n3) +
           " " + std::to_string(n4) + " 1\n";
    }
  return m;
}

}  // namespace zor::test
