// PLOV MULTI DATASETS groups: preparing a file and a group for writing datasets in each mode,
// the Guid that ties a group to its object, files that must not be overwritten, the Datasets
// group of meshes and grids, and the count and list of such groups. Files are checked with
// h5dump and h5ls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plov/plov_test_util.h"

using namespace plov;
using zor::test::contains;
using zor::test::PlovTest;
using zor::test::read_file;
using zor::test::run_tool;
using zor::test::write_file;

namespace {

constexpr const char* kGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kOtherGuid = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

class PlovMultiTest : public PlovTest {
 protected:
  void SetUp() override {
    PlovTest::SetUp();
    name_ = file("results.h5");
  }
  // pvPrepareMultiDatasets with the file and group closed again afterwards.
  int prepare(const char* path, const char* sub_path, const char* guid, int mode) {
    hid_t f = -1, g = -1;
    int st = pvPrepareMultiDatasets(name_.c_str(), path, sub_path, guid, mode, &f, &g);
    if (st == 1) {
      EXPECT_GT(f, 0);
      EXPECT_GT(g, 0);
      pvCloseGroup(g);
      pvCloseFile(f);
    } else {
      EXPECT_LE(f, 0) << "no file handed out on failure";
      EXPECT_LE(g, 0) << "no group handed out on failure";
    }
    return st;
  }
  // A scalar dataset with one time step at path below the group at group_path.
  void add_dataset(const char* group_path, const char* path) {
    hid_t f = -1, g = -1, d = -1;
    ASSERT_GT(pvOpenFile(name_.c_str(), &f, false), 0);
    ASSERT_GT(pvOpenGroup(f, group_path, &g), 0);
    ASSERT_GT(pvCreateScalarDataset(g, path, "m", "Hours", -1, &d), 0);
    const float v[2] = {1.0f, 2.0f};
    EXPECT_GE(pvWriteScalarTimestep(d, 0.0, 2, v), 0);
    pvCloseGroup(d);
    pvCloseGroup(g);
    pvCloseFile(f);
  }
  std::string listing() { return run_tool({"h5ls", "-r", name_}); }
  std::string dump_attr(const std::string& path) { return run_tool({"h5dump", "-a", path, name_}); }

  std::string name_;
};

TEST_F(PlovMultiTest, NewFileGetsTheGroupWithItsGuidAndAGenericSubGroup) {
  hid_t f = -1, g = -1;
  ASSERT_EQ(pvPrepareMultiDatasets(name_.c_str(), "Results", "Run1", kGuid, 0, &f, &g), 1);
  ASSERT_GT(f, 0);
  ASSERT_GT(g, 0);
  // The group handed out is the sub-group, where the caller writes its datasets.
  std::string path;
  EXPECT_GE(pvpGetObjectPath(g, &path), 0);
  EXPECT_EQ(path, "Results/Run1");
  hid_t d = -1;
  EXPECT_GT(pvCreateScalarDataset(g, "Depth", "m", "Hours", -1, &d), 0);
  pvCloseGroup(d);
  pvCloseGroup(g);
  pvCloseFile(f);

  std::string ls = listing();
  EXPECT_TRUE(contains(ls, "/File\\ Type")) << ls;
  EXPECT_TRUE(contains(ls, "/Results/Guid")) << ls;
  EXPECT_TRUE(contains(ls, "/Results/Run1/Depth")) << ls;
  std::string guid = run_tool({"h5dump", "-d", "/Results/Guid", name_});
  EXPECT_TRUE(contains(guid, "STRSIZE 37;")) << guid;
  EXPECT_TRUE(contains(guid, "H5T_STR_NULLTERM")) << guid;
  EXPECT_TRUE(contains(guid, "SIMPLE { ( 1 ) / ( 1 ) }")) << guid;
  EXPECT_TRUE(contains(guid, std::string("(0): \"") + kGuid + "\"")) << guid;
  EXPECT_TRUE(contains(dump_attr("/Results/Grouptype"), "\"MULTI DATASETS\""));
  EXPECT_TRUE(contains(dump_attr("/Results/Run1/Grouptype"), "\"Generic\""));

  hid_t rf = -1, md = -1;
  ASSERT_GT(pvOpenFile(name_.c_str(), &rf, true), 0);
  ASSERT_GT(pvOpenGroup(rf, "Results", &md), 0);
  char back[PV_GUID_LENGTH + 1] = {};
  EXPECT_GE(pvReadMultiDatasetsGuid(md, back), 0);
  EXPECT_STREQ(back, kGuid);
  pvCloseGroup(md);
  pvCloseFile(rf);
}

TEST_F(PlovMultiTest, AnotherGuidIsRefusedAndTheFileKept) {
  ASSERT_EQ(prepare("Results", "Run1", kGuid, 0), 1);
  add_dataset("Results/Run1", "Depth");
  const std::string before = read_file(name_);

  for (int mode : {0, 2, 3}) EXPECT_EQ(prepare("Results", "Run1", kOtherGuid, mode), -1) << mode;
  EXPECT_EQ(prepare("Results", "", kOtherGuid, 2), -1);
  EXPECT_EQ(read_file(name_), before);

  // The same Guid adds to the group: a second sub-group beside the first.
  EXPECT_EQ(prepare("Results", "Run2", kGuid, 0), 1);
  std::string ls = listing();
  EXPECT_TRUE(contains(ls, "/Results/Run1/Depth")) << ls;
  EXPECT_TRUE(contains(ls, "/Results/Run2")) << ls;
}

TEST_F(PlovMultiTest, AGroupOfAnotherKindAtThePathIsRefused) {
  hid_t f = -1, g = -1;
  ASSERT_GT(pvCreateFile(name_.c_str(), &f, false), 0);
  ASSERT_GT(pvCreateGenericGroup(f, "Results", &g), 0);
  pvCloseGroup(g);
  pvCloseFile(f);
  EXPECT_EQ(prepare("Results", "Run1", kGuid, 0), -1);
  EXPECT_FALSE(contains(listing(), "/Results/Run1"));
}

// A file that exists but does not open as a PLOV file is left exactly as it was.
TEST_F(PlovMultiTest, AnExistingFileThatDoesNotOpenIsNeverOverwritten) {
  write_file(name_, "x y z\n1 2 3\n");
  for (int mode : {0, 2}) {
    int st = prepare("Results", "Run1", kGuid, mode);
    EXPECT_EQ(st, PV_ERROR_NOT_HDF5) << mode;
    EXPECT_EQ(read_file(name_), "x y z\n1 2 3\n") << mode;
  }

  // No file name at all.
  hid_t nf = -1, ng = -1;
  EXPECT_EQ(pvPrepareMultiDatasets("", "Results", "Run1", kGuid, 0, &nf, &ng), -1);
  EXPECT_EQ(nf, -1);
  EXPECT_EQ(ng, -1);

  // An HDF5 file of another program (no PLOV signature at its root).
  const std::string other = file("other.h5");
  hid_t f = -1, root = -1;
  ASSERT_GT(pvCreateFile(other.c_str(), &f, false), 0);
  ASSERT_GT(pvOpenGroup(f, "/", &root), 0);
  ASSERT_EQ(pvpDeleteGroupMembers(root), 1);
  pvCloseGroup(root);
  pvCloseFile(f);
  const std::string before = read_file(other);
  name_ = other;
  EXPECT_EQ(prepare("Results", "Run1", kGuid, 0), PV_ERROR_NOT_PLOV);
  EXPECT_EQ(read_file(other), before);
}

TEST_F(PlovMultiTest, ModeOneReplacesTheFile) {
  ASSERT_EQ(prepare("Results", "Run1", kGuid, 0), 1);
  add_dataset("Results/Run1", "Depth");
  EXPECT_EQ(prepare("Other", "", kOtherGuid, 1), 1);
  std::string ls = listing();
  EXPECT_FALSE(contains(ls, "/Results")) << ls;
  EXPECT_TRUE(contains(ls, "/Other/Guid")) << ls;
}

TEST_F(PlovMultiTest, ModeTwoEmptiesOnlyTheTarget) {
  ASSERT_EQ(prepare("Results", "Run1", kGuid, 0), 1);
  ASSERT_EQ(prepare("Results", "Run2", kGuid, 0), 1);
  add_dataset("Results/Run1", "Depth");
  add_dataset("Results/Run2", "Depth");

  // A sub-path: that sub-group is emptied, the rest of the group kept.
  ASSERT_EQ(prepare("Results", "Run1", kGuid, 2), 1);
  std::string ls = listing();
  EXPECT_TRUE(contains(ls, "/Results/Run1 ")) << ls;
  EXPECT_FALSE(contains(ls, "/Results/Run1/Depth")) << ls;
  EXPECT_TRUE(contains(ls, "/Results/Run2/Depth")) << ls;

  // No sub-path: the group keeps nothing but its Guid.
  ASSERT_EQ(prepare("Results", "", kGuid, 2), 1);
  ls = listing();
  EXPECT_TRUE(contains(ls, "/Results/Guid")) << ls;
  EXPECT_FALSE(contains(ls, "/Results/Run")) << ls;
  std::string guid = run_tool({"h5dump", "-d", "/Results/Guid", name_});
  EXPECT_TRUE(contains(guid, kGuid)) << guid;
}

TEST_F(PlovMultiTest, TheDatasetsGroupOfAMeshOrGridCarriesItsGuid) {
  hid_t f = -1;
  ASSERT_GT(pvCreateFile(name_.c_str(), &f, false), 0);
  hid_t mesh = -1, grid = -1, bare = -1, generic = -1;
  ASSERT_GT(pvCreateMeshGroup(f, "Mesh", &mesh), 0);
  ASSERT_GT(pvCreateGridGroup(f, "Grid", &grid), 0);
  ASSERT_GT(pvCreateMeshGroup(f, "Bare", &bare), 0);
  ASSERT_GT(pvCreateGenericGroup(f, "Generic", &generic), 0);
  for (auto [object, guid] : {std::pair{mesh, kGuid}, std::pair{grid, kOtherGuid}}) {
    hid_t props = -1;
    ASSERT_GT(pvCreatePropertyGroup(object, &props), 0);
    ASSERT_GE(pvWritePropertyString(props, "Guid", 1, PV_GUID_LENGTH, guid), 0);
    pvCloseGroup(props);
  }

  for (auto [object, guid] : {std::pair{mesh, kGuid}, std::pair{grid, kOtherGuid}}) {
    hid_t ds = -1;
    hid_t r = pvOpenMeshDatasetsGroup(object, &ds);
    ASSERT_GT(r, 0);
    EXPECT_EQ(r, ds);
    char back[PV_GUID_LENGTH + 1] = {};
    EXPECT_GE(pvReadMultiDatasetsGuid(ds, back), 0);
    EXPECT_STREQ(back, guid);
    pvCloseGroup(ds);
    // Opened, not made again, the second time.
    ASSERT_GT(pvOpenMeshDatasetsGroup(object, &ds), 0);
    pvCloseGroup(ds);
  }
  // Without PROPERTIES/Guid the group has no Guid.
  hid_t ds = -1;
  ASSERT_GT(pvOpenMeshDatasetsGroup(bare, &ds), 0);
  char back[PV_GUID_LENGTH + 1] = {};
  EXPECT_LT(pvReadMultiDatasetsGuid(ds, back), 0);
  pvCloseGroup(ds);
  EXPECT_EQ(pvOpenMeshDatasetsGroup(generic, &ds), -1);
  EXPECT_EQ(ds, -1);
  for (hid_t g : {mesh, grid, bare, generic}) pvCloseGroup(g);
  pvCloseFile(f);

  std::string ls = listing();
  EXPECT_TRUE(contains(ls, "/Mesh/Datasets/Guid")) << ls;
  EXPECT_TRUE(contains(ls, "/Grid/Datasets/Guid")) << ls;
  EXPECT_TRUE(contains(ls, "/Bare/Datasets ")) << ls;
  EXPECT_FALSE(contains(ls, "/Bare/Datasets/Guid")) << ls;
  EXPECT_FALSE(contains(ls, "/Generic/Datasets")) << ls;
  EXPECT_TRUE(contains(dump_attr("/Bare/Datasets/Grouptype"), "\"MULTI DATASETS\""));
}

TEST_F(PlovMultiTest, GroupsAreCountedAndListedBelowALocation) {
  hid_t f = -1, g = -1, a = -1, b = -1;
  ASSERT_GT(pvCreateFile(name_.c_str(), &f, false), 0);
  ASSERT_GT(pvCreateMultiDatasetsGroup(f, "Results", kGuid, &a), 0);
  ASSERT_GT(pvCreateGenericGroup(f, "G", &g), 0);
  ASSERT_GT(pvCreateMultiDatasetsGroup(g, "More", kOtherGuid, &b), 0);
  int count = 0, longest = 0;
  EXPECT_EQ(pvCountMultiDatasetsGroups(f, &count, &longest), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(longest, 8);  // "Results" and its terminator
  std::vector<char> list(2 * 8, '#');
  EXPECT_EQ(pvListMultiDatasetsGroups(f, 2, 8, list.data()), 1);
  EXPECT_STREQ(list.data(), "G/More");
  EXPECT_STREQ(list.data() + 8, "Results");
  // A Guid longer than its 36 characters is refused before anything is made.
  hid_t bad = -1;
  const std::string long_guid = std::string(kGuid) + "-x";
  EXPECT_EQ(pvCreateMultiDatasetsGroup(f, "Bad", long_guid.c_str(), &bad), PV_ERROR_OUT_OF_RANGE);
  EXPECT_LT(bad, 0);
  for (hid_t h : {a, b, g}) pvCloseGroup(h);
  pvCloseFile(f);
  EXPECT_FALSE(contains(listing(), "/Bad"));
}

}  // namespace
