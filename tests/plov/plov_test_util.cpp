/*
 * Runs the HDF5 command-line tools as child processes and backs the fixtures that watch for leaked
 * identifiers. A test writes through the library, closes its file, and then compares what run_tool
 * returns from h5dump or h5ls. SetUp records how many identifiers are open and TearDown expects
 * the same number again, so PlovFileGroupTest closes its group and file before that check.
 */
#include "plov/plov_test_util.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

extern char** environ;

namespace zor::test {

std::string run_tool(const std::vector<std::string>& argv) {
  TempDir out_dir;
  std::string out = (out_dir / "stdout.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The tool's own error text is dropped, so a failure shows only as missing output.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // posix_spawnp finds the end of the arguments by this null pointer.
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A program that cannot be started gives an empty string, and the exit status is not examined
  // either, so callers must check the text.
  if (rc != 0) return "";
  int status = 0;
  waitpid(pid, &status, 0);
  return read_file(out);
}

std::vector<std::string> plov_messages() {
  int n = 0;
  plov::pvGetNumErrorMessages(&n);
  std::vector<std::vector<char>> bufs(n, std::vector<char>(plov::PV_MESSAGE_SIZE));
  std::vector<char*> ptrs;
  for (auto& b : bufs) ptrs.push_back(b.data());
  std::vector<std::string> out;
  if (n > 0 && plov::pvGetErrorMessages(n, ptrs.data()) == 1)
    for (auto& b : bufs) out.emplace_back(b.data());
  return out;
}

std::string dump_dataset(const std::string& file, const std::string& path) {
  return run_tool({"h5dump", "-p", "-d", path, file});
}

std::string dump_attribute(const std::string& file, const std::string& path) {
  return run_tool({"h5dump", "-a", path, file});
}

void PlovTest::SetUp() {
  plov::pvpInitialize();
  plov::pvpClearErrorMessages();
  // Counted after initialization, so that identifiers opened by it belong to the baseline.
  open_ids_at_start_ = plov::pvpCountOpenIdentifiers();
}

void PlovTest::TearDown() {
  EXPECT_EQ(plov::pvpCountOpenIdentifiers(), open_ids_at_start_)
      << "HDF5 identifiers left open by the test";
  int n = -1;
  plov::pvGetNumOpenObjects(plov::PV_ALL_FILES, &n);
  EXPECT_EQ(n, 0) << "objects of PLOV files left open";
}

void PlovFileGroupTest::TearDown() {
  close_all();
  PlovTest::TearDown();
}

void PlovFileGroupTest::create_file(const std::string& name) {
  name_ = file(name);
  ASSERT_GT(plov::pvCreateFile(name_.c_str(), &f_, false), 0);
}

void PlovFileGroupTest::close_all() {
  if (g_ > 0) plov::pvCloseGroup(g_);
  if (f_ > 0) plov::pvCloseFile(f_);
  // Resetting both makes a second call do nothing, as when TearDown follows a dump.
  g_ = f_ = -1;
}

void PlovFileGroupTest::expect_property_groups(const std::vector<PropertyGroupCase>& cases) {
  close_all();
  for (const auto& c : cases) {
    std::string a = dump_attr(c.path + "/Grouptype");
    EXPECT_TRUE(contains(a, "\"PROPERTIES\"")) << c.path << "\n" << a;
  }
}

}  // namespace zor::test
