// The grid maker: files it writes (checked with h5dump) and its argument errors.
#include "grid/grid_make.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "plov/source/plov_private.h"
#include "support/test_support.h"

namespace zor {
namespace {

// Runs a program with arguments (no shell) and returns what it writes on standard output.
std::string run_program(std::vector<std::string> argv) {
  // fd[0] is the read end and fd[1] the write end. A failed pipe gives an empty string, which
  // h5_data then reports as "missing: ".
  int fd[2];
  if (pipe(fd) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    // In the child, standard output becomes the pipe. The copy made by dup2 outlives execvp, so
    // both original descriptors can go.
    dup2(fd[1], 1);
    close(fd[0]);
    close(fd[1]);
    // execvp wants an array of char pointers ended by a null. The pointers lead into argv's own
    // strings, so argv must not change between here and the call.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit ends the child at once, without running the exit
    // handlers or flushing the stdio buffers it inherited from the test process.
    _exit(127);
  }
  // The parent must close its own write end: while it stays open, read never reports the end of
  // the output and the loop below would wait forever.
  close(fd[1]);
  std::string out;
  char buf[4096];
  // The pipe is drained before waitpid. In the other order, a program writing more than the pipe
  // holds would block on its write, and the two processes would wait for each other.
  ssize_t n;
  while ((n = read(fd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

// The DATA block of one dataset in h5dump's output, blanks and line ends removed.
std::string h5_data(const std::string& file, const std::string& path,
                    const std::string& kind = "-d") {
  // kind chooses what path names: "-d" a dataset, "-a" an attribute.
  const std::string out = run_program({"h5dump", kind, path, file});
  const auto d = out.find("DATA {");
  // The whole output goes into the result, so a failed comparison shows what h5dump printed
  // instead of the data.
  if (d == std::string::npos) return "missing: " + out;
  // The 6 is the length of "DATA {". The text kept runs up to the next closing brace and includes
  // h5dump's index label, which is why the expected strings start with "(0):" or "(0,0):".
  const auto e = out.find('}', d + 6);
  std::string data;
  for (char c : out.substr(d + 6, e - d - 6))
    if (c != ' ' && c != '\n') data += c;
  return data;
}

// The test framework builds a new fixture object for each test, so the tests have a folder member
// each and can reuse names such as g.h5. path() gives strings for argument lists and messages; dir
// / name serves the calls that take a file path.
class GridMake : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir / name).string(); }
  test::TempDir dir;
};

TEST_F(GridMake, WritesTheGridGroupWithCoordinatesCellTypesAndDepth) {
  ConsoleCapture cap;
  ASSERT_EQ(grid_make_main({"--out", path("g.h5"), "--ni", "3", "--nj", "4", "--dx", "10", "--dy",
                            "5", "--depth", "2", "--slope-x", "0.1", "--slope-y", "-0.2"}),
            0)
      << cap.output();
  const std::string f = path("g.h5");
  // The coordinates are the far edges of the columns and rows, not centres: three columns of 10 m
  // give 10, 20, 30, and the edge at 0 is not stored.
  EXPECT_EQ(h5_data(f, "/Grid/CoordsI"), "(0):10,20,30");
  EXPECT_EQ(h5_data(f, "/Grid/CoordsJ"), "(0):5,10,15,20");
  // Without a depth file each cell gets type 1, whatever the sign of its depth: the first cell of
  // row 4 has depth 2.5 - 3.5 = -1 and is still active.
  EXPECT_EQ(h5_data(f, "/Grid/PROPERTIES/CellTypes"), "(0):1,1,1,1,1,1,1,1,1,1,1,1");
  // depth = 2 + 0.1 x - 0.2 y at the centres x = 5, 15, 25 and y = 2.5, 7.5, 12.5, 17.5:
  // row 1: 2.5 - 0.5 = 2, 3, 4; each row 1 m shallower than the one south of it.
  EXPECT_EQ(h5_data(f, "/Grid/Datasets/Depth/Values"), "(0,0):2,3,4,1,2,3,0,1,2,-1,0,1");
  // There is a single time, 0, which matches the leading index of the depth values: one record
  // holding all 12 cells.
  EXPECT_EQ(h5_data(f, "/Grid/Datasets/Depth/Times"), "(0):0");
  // "-H" prints the structure without the data, so this part checks that the names are present and
  // not what they hold.
  const std::string header = run_program({"h5dump", "-H", f});
  for (const char* name : {"\"File Type\"", "\"File Version\"", "GROUP \"Grid\""})
    EXPECT_NE(header.find(name), std::string::npos) << name;
  EXPECT_EQ(h5_data(f, "/Grid/Grouptype", "-a"), "(0):\"GRID\"");
  EXPECT_EQ(h5_data(f, "/Grid/Datasets/Depth/Grouptype", "-a"), "(0):\"DATASETSCALAR\"");
  // The cards that read the file.
  const auto lines = cap.lines();
  // The first of the four lines is left unchecked; the three after it are the cards, in a fixed
  // order.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "GRID_FILE \"" + f + "\"");
  EXPECT_EQ(lines[2], "BATHYMETRY_DATASET \"" + f + "\" \"Grid/Datasets/Depth\"");
  EXPECT_EQ(lines[3], "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"");
}

TEST_F(GridMake, DepthFileMarksInactiveCells) {
  // The separators are mixed on purpose: comma with blank, blanks alone, an empty line between the
  // rows, a leading blank and a carriage return. Six values must still come out as two rows of
  // three.
  test::write_file(dir / "dep.txt", "1.5, 2.5 -999\n\n 4 5, 6\r\n");
  ConsoleCapture cap;
  ASSERT_EQ(grid_make_main({"--out", path("g.h5"), "--ni", "3", "--nj", "2", "--dx", "20", "--dy",
                            "20", "--name", "Bay", "--depth-file", path("dep.txt")}),
            0)
      << cap.output();
  // The third value, -999, turns cell 3 into type 0, while the depth dataset below keeps the -999
  // itself. "--name Bay" replaces "Grid" at the head of both paths.
  EXPECT_EQ(h5_data(path("g.h5"), "/Bay/PROPERTIES/CellTypes"), "(0):1,1,0,1,1,1");
  EXPECT_EQ(h5_data(path("g.h5"), "/Bay/Datasets/Depth/Values"), "(0,0):1.5,2.5,-999,4,5,6");
}

// A depth row written as a list joined by commas alone is read as that list, as every reader of
// the program reads it; a comma joining an integer and digits on a line whose numbers stand
// apart by blanks is a decimal comma, refused even where the row's count comes out right.
TEST_F(GridMake, ACommaBetweenDepthsFollowsTheOneRuleOfTheProgram) {
  test::write_file(dir / "list.txt", "1,2,3\n4,5,6\n");
  ConsoleCapture cap;
  ASSERT_EQ(grid_make_main({"--out", path("g.h5"), "--ni", "3", "--nj", "2", "--dx", "20", "--dy",
                            "20", "--depth-file", path("list.txt")}),
            0)
      << cap.output();
  EXPECT_EQ(h5_data(path("g.h5"), "/Grid/Datasets/Depth/Values"), "(0,0):1,2,3,4,5,6");
  // Split at the comma, the first row would be 1, 2, 5, exactly the three values "--ni 3" takes,
  // so a count alone could not tell that something is wrong.
  test::write_file(dir / "comma.txt", "1 2,5\n4 5 6\n");
  ConsoleCapture stop;
  EXPECT_EQ(grid_make_main({"--out", path("h.h5"), "--ni", "3", "--nj", "2", "--dx", "20",
                            "--dy", "20", "--depth-file", path("comma.txt")}),
            1);
  EXPECT_NE(stop.output().find("ERROR: line 1 of " + path("comma.txt") +
                               ": a number is written with a decimal comma: \"1 2,5\""),
            std::string::npos)
      << stop.output();
  EXPECT_FALSE(std::filesystem::exists(path("h.h5")));
}

TEST_F(GridMake, ScalarDatasetsFromAConstantOrAFile) {
  // "--dataset" takes a name and then either a number, which fills all six cells, or a file with
  // one value per cell. The -999 here must come back as an ordinary entry of the dataset.
  test::write_file(dir / "n.txt", "0.02 0.03, 0.04\n0.05 -999 0.07\n");
  ConsoleCapture cap;
  ASSERT_EQ(
      grid_make_main({"--out", path("g.h5"), "--ni", "3", "--nj", "2", "--dx", "20", "--dy", "20",
                      "--dataset", "ManningN", path("n.txt"), "--dataset", "StemDensity", "150"}),
      0)
      << cap.output();
  const std::string f = path("g.h5");
  EXPECT_EQ(h5_data(f, "/Grid/Datasets/ManningN/Values"), "(0,0):0.02,0.03,0.04,0.05,-999,0.07");
  EXPECT_EQ(h5_data(f, "/Grid/Datasets/ManningN/Times"), "(0):0");
  EXPECT_EQ(h5_data(f, "/Grid/Datasets/StemDensity/Values"), "(0,0):150,150,150,150,150,150");
  EXPECT_EQ(h5_data(f, "/Grid/Datasets/StemDensity/Grouptype", "-a"), "(0):\"DATASETSCALAR\"");
  // The depth is untouched by the datasets.
  EXPECT_EQ(h5_data(f, "/Grid/Datasets/Depth/Values"), "(0,0):1,1,1,1,1,1");
  const auto lines = cap.lines();
  // The four lines of a plain run are followed by one line per dataset, in the order given, so
  // ManningN is at index 4.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "Dataset ManningN: \"Grid/Datasets/ManningN\"");
}

TEST_F(GridMake, BadScalarDatasetsWriteNothing) {
  // Three values are too few for the 2 x 2 grid, but they stand on one line, so the error is about
  // a row that is too long.
  test::write_file(dir / "short.txt", "1 2 3\n");
  test::write_file(dir / "word.txt", "1 2\n3 rough\n");
  // These arguments are complete and valid by themselves, so each case fails only through what it
  // adds.
  const std::vector<std::string> base = {"--out", path("g.h5"), "--ni", "2",    "--nj",
                                         "2",     "--dx",       "1",    "--dy", "1"};
  struct Case {
    std::vector<std::string> extra;
    std::string error;
  };
  // "Depth" is refused because the maker writes its own dataset of that name, and "/" because it
  // separates groups in an HDF5 path.
  const Case cases[] = {
      {{"--dataset", "ManningN"}, "ERROR: --dataset needs a name and a value or file"},
      {{"--dataset", "ManningN", path("short.txt")},
       "ERROR: line 1 of " + path("short.txt") +
           " holds more values than row 1 takes (2 values a row): 3"},
      {{"--dataset", "ManningN", path("word.txt")},
       "ERROR: line 2 of " + path("word.txt") + ": \"rough\" is not a number"},
      {{"--dataset", "ManningN", path("none.txt")},
       "ERROR: could not open the dataset ManningN file " + path("none.txt")},
      {{"--dataset", "Depth", "2"},
       "ERROR: a dataset name must be one word without \"/\", other "
       "than Depth: \"Depth\""},
      {{"--dataset", "A/B", "2"},
       "ERROR: a dataset name must be one word without \"/\", other than Depth: \"A/B\""},
      {{"--dataset", "N", "2", "--dataset", "N", "3"}, "ERROR: the dataset N is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<std::string> args = base;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ConsoleCapture cap;
    EXPECT_EQ(grid_make_main(args), 1);
    EXPECT_EQ(cap.lines().back(), c.error) << cap.output();
    // All cases share this output name, so the check sits inside the loop: a file left behind is
    // pinned on the case that made it.
    EXPECT_FALSE(std::filesystem::exists(dir / "g.h5"));
  }
}

TEST_F(GridMake, BadArgumentsWriteNothing) {
  test::write_file(dir / "short.txt", "1 2 3\n");
  test::write_file(dir / "word.txt", "1 2\n3 deep\n");
  // This is plain text rather than a grid, so the comparison after the loop shows whether a
  // refused run changed even one byte.
  test::write_file(dir / "old.h5", "keep me");
  // "--out" is left out so that the first case can use the list as it stands. Cases with a bad
  // size spell out their whole list instead of repeating an option.
  const std::vector<std::string> base = {"--ni", "2", "--nj", "2", "--dx", "1", "--dy", "1"};
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Works on a copy of base, so options added for one case do not carry over to the next.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = base;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  // The size limit applies to the whole extent, not to one cell: 4e8 m is below 1e9 m, but three
  // such rows reach 1.2e9 m and are refused.
  const Case cases[] = {
      {base, "ERROR: missing --out"},
      {with({"--out", path("g.h5"), "--colour", "red"}), "ERROR: unknown option --colour"},
      {with({"--out", path("g.h5"), "--depth"}), "ERROR: no value after --depth"},
      {{"--out", path("g.h5"), "--ni", "0", "--nj", "2", "--dx", "1", "--dy", "1"},
       "ERROR: --ni and --nj must be positive whole numbers"},
      {{"--out", path("g.h5"), "--ni", "2", "--nj", "2", "--dx", "-1", "--dy", "1"},
       "ERROR: --dx and --dy must be positive numbers"},
      {with({"--out", path("g.h5"), "--slope-x", "steep"}),
       "ERROR: --depth, --slope-x and --slope-y must be numbers"},
      {with({"--out", path("g.h5"), "--depth-file", path("short.txt")}),
       "ERROR: line 1 of " + path("short.txt") +
           " holds more values than row 1 takes (2 values a row): 3"},
      {with({"--out", path("g.h5"), "--depth-file", path("word.txt")}),
       "ERROR: line 2 of " + path("word.txt") + ": \"deep\" is not a number"},
      {with({"--out", path("g.h5"), "--depth-file", path("none.txt")}),
       "ERROR: could not open the depth file " + path("none.txt")},
      {with({"--out", path("old.h5")}),
       "ERROR: " + path("old.h5") + " exists; give --force to replace it"},
      // Grids the grid reader would refuse: edges up to 4e300 m, or a depth beyond any sea.
      {{"--out", path("g.h5"), "--ni", "4", "--nj", "2", "--dx", "1e300", "--dy", "1"},
       "ERROR: --dx 1e+300 gives 4 cells an extent of 4e+300 m; a grid reaches at most 1e+09 m "
       "from its origin"},
      {{"--out", path("g.h5"), "--ni", "2", "--nj", "3", "--dx", "1", "--dy", "4e8"},
       "ERROR: --dy 4e+08 gives 3 cells an extent of 1.2e+09 m; a grid reaches at most 1e+09 m "
       "from its origin"},
      {with({"--out", path("g.h5"), "--depth", "2e4"}),
       "ERROR: the depth 20000 m of cell 1 lies beyond the 12000 m a grid reader takes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ConsoleCapture cap;
    EXPECT_EQ(grid_make_main(c.args), 1);
    EXPECT_EQ(cap.lines().back(), c.error) << cap.output();
    EXPECT_FALSE(std::filesystem::exists(dir / "g.h5"));
  }
  EXPECT_EQ(test::read_file(dir / "old.h5"), "keep me");
}

// A grid that cannot be written names the file and the operating system's reason, and leaves
// no file behind: a full disk (the file library's write budget set to nothing, as a disk
// with no room), a folder that is not there.
TEST_F(GridMake, UnwritableGridNamesTheFileAndTheReason) {
  // The full-disk run happens in a child process, whose findings reach the parent only through its
  // exit code: 3 when the message names the file and the reason and no file is left, 4 otherwise.
  // The write budget set there ends with the child.
  const std::vector<std::string> args = {"--ni", "2", "--nj", "2", "--dx", "1", "--dy", "1"};
  auto with_out = [&](const std::string& out) {
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--out", out});
    return a;
  };
  // In a child process, as the library's own full-disk tests: the HDF5 library keeps a buffer
  // of a file whose flush failed until the process ends.
  EXPECT_EXIT(
      {
        plov::pvpSetWriteBudget(0);
        ConsoleCapture cap;
        const int status = grid_make_main(with_out(path("g.h5")));
        const std::string err = cap.lines().back();
        const bool named = status == 1 && err.starts_with("ERROR: could not ") &&
                           err.find(path("g.h5.partial")) != std::string::npos &&
                           err.find("(No space left on device)") != std::string::npos;
        const bool none_left = !std::filesystem::exists(dir / "g.h5") &&
                               !std::filesystem::exists(dir / "g.h5.partial");
        std::exit(named && none_left ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
  {
    // The folder "none" is never created. The message names the ".partial" file because that is
    // the one the maker tries to create first.
    ConsoleCapture cap;
    EXPECT_EQ(grid_make_main(with_out(path("none/g.h5"))), 1);
    const std::string err = cap.lines().back();
    EXPECT_NE(err.find("could not create " + path("none/g.h5.partial")), std::string::npos) << err;
    EXPECT_NE(err.find("(no such directory)"), std::string::npos) << err;
  }
}

TEST_F(GridMake, ForceReplacesAnExistingFile) {
  // The old content is not HDF5, so the coordinates h5dump reads below can only come from a newly
  // written file.
  test::write_file(dir / "old.h5", "keep me");
  ConsoleCapture cap;
  ASSERT_EQ(grid_make_main({"--out", path("old.h5"), "--ni", "1", "--nj", "2", "--dx", "1", "--dy",
                            "1", "--force"}),
            0);
  EXPECT_EQ(h5_data(path("old.h5"), "/Grid/CoordsJ"), "(0):1,2");
  // The working file must be gone after a success too, not only after a failure.
  EXPECT_FALSE(std::filesystem::exists(dir / "old.h5.partial"));
}

TEST_F(GridMake, DescriptionChecksBeforeAnyFileIsMade) {
  // The writer is called directly here and returns its error as text. One description serves all
  // three calls: each step mends the previous fault and brings in the next, so the order of the
  // steps matters.
  CartGridDescription s;
  s.coordsi = {10, 5};
  s.coordsj = {1};
  s.celltypes = {1, 1};
  s.depth = {1, 1};
  EXPECT_EQ(grid_write_cart_file(dir / "g.h5", s),
            "the column and row edges must be positive and increasing");
  // With increasing edges, two columns by one row make 2 cells. The two cell types fit, but the
  // single depth does not.
  s.coordsi = {5, 10};
  s.depth = {1};
  EXPECT_EQ(grid_write_cart_file(dir / "g.h5", s),
            "the grid has 2 cells but 2 cell types and 1 depths");
  s.depth = {1, 1};
  s.name = "A/B";
  EXPECT_EQ(grid_write_cart_file(dir / "g.h5", s),
            "the grid name must be one word without \"/\": \"A/B\"");
  // One check at the end covers all three refused calls, since they share the same target.
  EXPECT_FALSE(std::filesystem::exists(dir / "g.h5"));
}

}  // namespace
}  // namespace zor
