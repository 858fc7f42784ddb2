// A file write that fails part-way, as on a full disk: a continued run's cut of a PLOV output
// and of a text output, each made in a temporary file beside the output that then replaces
// it. The write runs in a child process whose file size limit (RLIMIT_FSIZE, with its signal
// ignored) is below what the temporary file needs, so the write fails with "File too large"
// as it would with "No space left on device". The output stays as it was, no temporary file
// is left beside it, and the stop names the file and the reason in words.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/plov_write_stop.h"
#include "plov/plov_binding.h"
#include "support/run_fixture.h"
#include "support/stopped_child.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// The largest file the child may write (bytes): the outputs below are several times larger.
constexpr rlim_t kFileSizeLimit = 64 * 1024;
// A limit below the header of a new PLOV file.
constexpr rlim_t kHeaderTooLarge = 64;

// Four steps (0, 1, 2 and 3 h) of 20000 values each, values that do not compress: 320 kB.
void write_plov_output(const std::string& file) {
  hid_t f = -1, hs = 0, folder = -1, d = -1;
  int st = 0;
  PV_INITIALIZE(st);
  PV_CREATE_FILE(file, 1, f, hs);
  ASSERT_GT(hs, 0) << file;
  PV_CREATE_GENERIC_GROUP(f, "Datasets", folder, hs);
  ASSERT_GT(hs, 0);
  PV_CREATE_SCALAR_DATASET(folder, "Level", "m", "hours", -1, d, hs);
  ASSERT_GT(hs, 0);
  std::vector<float> v(20000);
  for (int step = 0; step < 4; ++step) {
    for (std::size_t i = 0; i < v.size(); ++i)
      v[i] = std::sin(0.7f * static_cast<float>(i) + static_cast<float>(step)) * 1.0e3f;
    PV_WRITE_SCALAR_TIMESTEP(d, static_cast<double>(step), static_cast<int>(v.size()), v, st);
    ASSERT_GE(st, 0);
  }
  PV_CLOSE_GROUP(d, st);
  PV_CLOSE_GROUP(folder, st);
  PV_CLOSE_FILE(f, st);
}

class FullDisk : public test::RunTest {
 protected:
  // A run continued from a hot-start file at 1.5 h whose last output time was 1 h.
  void SetUp() override {
    RunTest::SetUp();
    hot_def.coldstart = false;
    hot_def.freshstart = false;
    hot_def.hottime = 1.0;
    hot_def.hotstarttime = 1.5;
    out_def.plovcut.clear();
    out_def.wavekept = std::nan("");
  }
  // Runs `cut` in a child process whose files may not grow past the limit; returns what it
  // printed.
  template <class Cut>
  std::string cut_in_full_disk(Cut cut, rlim_t largest = kFileSizeLimit) {
    return test::console_of_stopped_child(dir.path() / "console.txt", [&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{largest, largest};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::exit(3);
      cut();
    });
  }
  // The names in the output's folder besides the output and the child's console.
  std::vector<std::string> left_beside(const fs::path& output) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(output.parent_path()))
      if (e.path() != output && e.path().filename() != "console.txt")
        names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(FullDisk, CutOfAContinuedPlovOutputLeavesItAsItWas) {
  const fs::path out = dir.path() / "plov" / "case_wse.h5";
  fs::create_directories(out.parent_path());
  write_plov_output(out.string());
  const std::string before = test::read_file(out);
  ASSERT_GT(before.size(), 4 * kFileSizeLimit);
  const std::string console = cut_in_full_disk([&] { cut_continued_plov(out.string(), 1.5); });
  EXPECT_NE(console.find("ERROR: Could not shorten the output file " + out.string()),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("File too large"), std::string::npos) << console;
  EXPECT_EQ(test::read_file(out), before);
  EXPECT_EQ(left_beside(out), std::vector<std::string>{});
}

TEST_F(FullDisk, CutOfAContinuedTextOutputLeavesItAsItWas) {
  const fs::path out = dir.path() / "text" / "case_eta.txt";
  fs::create_directories(out.parent_path());
  // One line every 0.001 h from 0 to 2 h: the lines after 1.5 h go; 2001 lines of 110 bytes.
  std::string text = "% time(hrs)         1\n";
  for (int k = 0; k <= 2000; ++k) {
    std::string line = fmt::format(" {:10.4f}", k * 0.001);
    while (line.size() < 110) line += "  1.2345E-01";
    text += line + "\n";
  }
  ASSERT_GT(text.size(), 2 * kFileSizeLimit);
  test::write_file(out, text);
  const ContinuedTextRule rule = {
      .time_of = [](std::string_view l) { return number_field(l, 1, 10); }};
  const std::string console = cut_in_full_disk([&] { cut_continued_text(out.string(), rule); });
  EXPECT_NE(console.find("ERROR: Could not shorten the output file " + out.string() +
                         ": it cannot be written (File too large)"),
            std::string::npos)
      << console;
  EXPECT_EQ(test::read_file(out), text);
  EXPECT_EQ(left_beside(out), std::vector<std::string>{});
}

// A new PLOV output is made under a temporary name and renamed when its header is whole: a
// disk too full for the header (64 bytes: the HDF5 superblock alone takes 96) leaves neither
// the temporary file nor a file under the name.
TEST_F(FullDisk, NewPlovOutputThatCannotBeMadeLeavesNoFile) {
  const fs::path out = dir.path() / "new" / "case_wse.h5";
  fs::create_directories(out.parent_path());
  const std::string console = cut_in_full_disk(
      [&] {
        hid_t fid = -1, gid = -1;
        NewFile fresh = NewFile::no;
        const PlovOpen opened = plov_open_dataset_group(out.string(), "Dataset", fid, gid, fresh);
        fatal_stop({opened == PlovOpen::file_not_created ? "not created" : "opened"}, ToDiag::no);
      },
      kHeaderTooLarge);
  EXPECT_NE(console.find("not created"), std::string::npos) << console;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(left_beside(out), std::vector<std::string>{});
}

}  // namespace
}  // namespace zor
