// PLOV library core: file signature, opening errors and the message stack, typed groups and
// group searches, typed attribute and dataset access, properties and Julian days. File
// contents are checked with the HDF5 command-line tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plov/plov_test_util.h"

using namespace plov;
using zor::test::contains;
using zor::test::dump_attribute;
using zor::test::dump_dataset;
using zor::test::plov_messages;
using zor::test::PlovFileGroupTest;
using zor::test::PlovTest;
using zor::test::run_tool;

namespace {

// Counts newline characters: each comparison that holds adds 1. A last line without a newline is
// not counted, so "a\nb" gives 1.
int count_lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// ------------------------------------------------------------------ files

class PlovFileTest : public PlovTest {};

// Creates a file, closes it, and then reads it twice: with the HDF5 tools for the exact storage,
// and through the library. The close must come before the tools run, because they open the file by
// name in a process of their own.
TEST_F(PlovFileTest, NewFileRootHoldsExactlyTheSignature) {
  const std::string name = file("new.h5");
  hid_t f = -1;
  // The handle comes back twice, as the result and through the pointer. The last argument is the
  // overwrite flag, which matters only when the file already exists.
  hid_t r = pvCreateFile(name.c_str(), &f, false);
  ASSERT_GT(r, 0);
  EXPECT_EQ(r, f);
  EXPECT_EQ(pvCloseFile(f), 0);

  std::string ls = run_tool({"h5ls", name});
  // h5ls prints one line per member of the root, so two lines mean that nothing but the two
  // signature datasets was created. It puts a backslash before the space in a name, hence the
  // doubled backslashes in the searches below.
  EXPECT_EQ(count_lines(ls), 2) << ls;
  EXPECT_TRUE(contains(ls, "File\\ Type")) << ls;
  EXPECT_TRUE(contains(ls, "File\\ Version")) << ls;

  std::string type = dump_dataset(name, "/File Type");
  // Five bytes are the four letters of "Plov" and the terminator.
  EXPECT_TRUE(contains(type, "STRSIZE 5;")) << type;
  EXPECT_TRUE(contains(type, "H5T_STR_NULLTERM")) << type;
  EXPECT_TRUE(contains(type, "(0): \"Plov\"")) << type;
  EXPECT_TRUE(contains(type, "SIMPLE { ( 1 ) / ( 1 ) }")) << type;

  std::string version = dump_dataset(name, "/File Version");
  EXPECT_TRUE(contains(version, "H5T_IEEE_F32LE")) << version;
  EXPECT_TRUE(contains(version, "SIMPLE { ( 1 ) / ( 1 ) }")) << version;
  EXPECT_TRUE(contains(version, "CONTIGUOUS")) << version;
  EXPECT_TRUE(contains(version, "(0): 2")) << version;

  hid_t g = -1;
  ASSERT_GT(pvOpenFile(name.c_str(), &g, true), 0);
  float v = 0.0f;
  EXPECT_GE(pvGetFileVersion(g, &v), 0);
  EXPECT_EQ(v, 2.0f);
  // The version is an ordinary one-element float dataset, so the property functions can query it
  // by name. Code 2 is the one that float properties report.
  int code = 0;
  EXPECT_EQ(pvGetPropertyType(g, "File Version", &code), 1);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(pvCloseFile(g), 0);
}

TEST_F(PlovFileTest, ExistingFileIsNeverTruncatedWithoutOverwrite) {
  const std::string name = file("keep.h5");
  hid_t f = -1;
  ASSERT_GT(pvCreateFile(name.c_str(), &f, false), 0);
  hid_t g = -1;
  ASSERT_GT(pvCreateGenericGroup(f, "Kept", &g), 0);
  pvCloseGroup(g);
  pvCloseFile(f);

  // Starts at 0 so that the check for a negative value shows that the failed call itself wrote the
  // handle. The old content must survive the refusal, which h5ls confirms by still finding "Kept".
  hid_t again = 0;
  EXPECT_LT(pvCreateFile(name.c_str(), &again, false), 0);
  EXPECT_LT(again, 0);
  EXPECT_FALSE(plov_messages().empty());
  EXPECT_TRUE(contains(run_tool({"h5ls", name}), "Kept"));

  // With the overwrite flag the same name is accepted and the file starts afresh, so the group
  // made earlier is gone.
  ASSERT_GT(pvCreateFile(name.c_str(), &f, true), 0);
  pvCloseFile(f);
  EXPECT_FALSE(contains(run_tool({"h5ls", name}), "Kept"));
}

TEST_F(PlovFileTest, OpeningWhatIsNoPlovFileGivesDistinctCodes) {
  const std::string text = file("notes.txt");
  zor::test::write_file(text, "this is no HDF5 file\n");
  // A failed open has to set the handle to -1. Here it starts at 0, and before the second failing
  // open it still holds the number of the file closed above, so a handle left untouched would show
  // in both places.
  hid_t f = 0;
  EXPECT_EQ(pvOpenFile(text.c_str(), &f, true), PV_ERROR_NOT_HDF5);
  EXPECT_EQ(f, -1);

  // An HDF5 file that holds "File Version" but no "File Type", made by h5copy.
  const std::string plov_file = file("plov.h5");
  ASSERT_GT(pvCreateFile(plov_file.c_str(), &f, false), 0);
  pvCloseFile(f);
  const std::string other = file("other.h5");
  // Copying a single dataset makes a valid HDF5 file that lacks one half of the signature. The
  // h5ls check that follows makes sure the copy worked; otherwise the open could fail for another
  // reason.
  run_tool({"h5copy", "-i", plov_file, "-o", other, "-s", "/File Version", "-d", "/File Version"});
  ASSERT_TRUE(contains(run_tool({"h5ls", other}), "File\\ Version"));
  EXPECT_EQ(pvOpenFile(other.c_str(), &f, true), PV_ERROR_NOT_PLOV);
  EXPECT_EQ(f, -1);
  // The failed read of "File Type" left HDF5's error lines on the stack.
  auto msgs = plov_messages();
  ASSERT_FALSE(msgs.empty());
  // Each HDF5 error record is pushed as three messages: the numbered line, the major class and the
  // minor class. The stack size is therefore a multiple of three when nothing else has been
  // pushed.
  EXPECT_EQ(msgs.size() % 3, 0u);

  // A missing file gives the same code as a file that is not HDF5, so a caller cannot tell the two
  // apart by the code alone.
  EXPECT_EQ(pvOpenFile(file("missing.h5").c_str(), &f, false), PV_ERROR_NOT_HDF5);
  msgs = plov_messages();
  ASSERT_GE(msgs.size(), 3u);
  EXPECT_EQ(msgs.size() % 3, 0u);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the text begins with this prefix.
  EXPECT_EQ(msgs[0].rfind("  #000: ", 0), 0u) << msgs[0];
  EXPECT_EQ(msgs[1].rfind("    major(", 0), 0u) << msgs[1];
  EXPECT_EQ(msgs[2].rfind("    minor(", 0), 0u) << msgs[2];
  EXPECT_EQ(msgs[0].back(), '\n');
}

// What a file found where a writer would create its own is: a file cut short goes as the
// library's own only when what is there of it shows the PLOV root ("File Type").
TEST_F(PlovFileTest, ProbeTellsAPlovFileCutShortFromAnotherFileCutShort) {
  const std::string whole = file("whole.h5");
  hid_t f = -1;
  ASSERT_GT(pvCreateFile(whole.c_str(), &f, false), 0);
  pvCloseFile(f);
  const std::string header = zor::test::read_file(whole);
  // An HDF5 file without the file type, made by h5copy.
  const std::string other_file = file("other.h5");
  // The copied dataset is renamed to "/Data", so this file holds neither of the two signature
  // names at its root.
  run_tool({"h5copy", "-i", whole, "-o", other_file, "-s", "/File Version", "-d", "/Data"});
  const std::string other = zor::test::read_file(other_file);
  ASSERT_GT(other.size(), 100u);
  // Offset just past the four letters of the stored type. A cut here keeps the value, while a cut
  // eight bytes earlier loses it together with the four bytes before it.
  const std::size_t type_end = header.find("Plov") + 4;
  ASSERT_LT(type_end, header.size());
  struct Row {
    const char* label;
    std::string bytes;
    int kind;
  };
  // The kind depends on how much evidence is left. A PLOV file cut after its type text is still
  // recognised, but one cut before it gets the same answer as a foreign HDF5 file cut short, since
  // nothing in the remaining bytes tells them apart.
  const std::vector<Row> rows = {
      {"a whole PLOV file", header, PV_FILE_PLOV},
      {"a PLOV file cut after its file type", header.substr(0, type_end), PV_FILE_CUT_HDF5},
      {"a PLOV file cut before its file type", header.substr(0, type_end - 8),
       PV_FILE_UNOPENED_HDF5},
      {"a PLOV file cut in its header", header.substr(0, 96), PV_FILE_UNOPENED_HDF5},
      {"another HDF5 file", other, PV_FILE_NOT_PLOV},
      {"another HDF5 file cut to 60 %", other.substr(0, other.size() * 6 / 10),
       PV_FILE_UNOPENED_HDF5},
      {"a text file", "levels\n", PV_FILE_NOT_HDF5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string name = file("probe.h5");
    zor::test::write_file(name, row.bytes);
    int kind = -1;
    // The status is 1 for each row, even for plain text: it says that the probe ran, and the
    // finding is in the kind. Setting the kind to -1 beforehand exposes a call that leaves it
    // unwritten.
    EXPECT_EQ(pvProbeFile(name.c_str(), &kind), 1);
    EXPECT_EQ(kind, row.kind);
  }
}

TEST_F(PlovFileTest, LibraryVersionIsTwo) {
  float v = 0.0f;
  EXPECT_EQ(pvGetLibraryVersion(&v), 1);
  EXPECT_EQ(v, 2.0f);
}

// The group is left open on purpose until the last call, which must close both the group and the
// file. No separate close of either handle follows.
TEST_F(PlovFileTest, CloseAllObjectsClosesTheFileAndItsGroups) {
  hid_t f = -1, g = -1;
  ASSERT_GT(pvCreateFile(file("all.h5").c_str(), &f, false), 0);
  ASSERT_GT(pvCreateGenericGroup(f, "G", &g), 0);
  int n = 0;
  // The result is the number of open objects, and the file counts as one of them: the file and
  // "/G" give 2.
  EXPECT_EQ(pvGetNumOpenObjects(f, &n), 2);
  std::vector<pvOpenObject> objs(2);
  // The count must equal the number of open objects. Asking for 3 when 2 are open is refused, and
  // it has to be refused before anything is stored, because the array has room for two entries.
  EXPECT_EQ(pvGetOpenObjects(f, 3, objs.data()), -2);
  ASSERT_EQ(pvGetOpenObjects(f, 2, objs.data()), 1);
  // The loop looks for the group by its kind, so the test does not depend on the order in which
  // HDF5 lists open objects.
  bool saw_group = false;
  for (auto& o : objs)
    if (o.kind == PV_KIND_GROUP) {
      saw_group = true;
      EXPECT_STREQ(o.name, "/G");
    }
  EXPECT_TRUE(saw_group);
  EXPECT_EQ(pvpCloseAllObjects(f), 1);
  EXPECT_TRUE(plov_messages().empty());
}

// ------------------------------------------------------------------ message stack

class PlovMessageTest : public PlovTest {};

TEST_F(PlovMessageTest, CountAndCopyOut) {
  int n = -1;
  // The result is the count itself, so 0 here means an empty stack and not a failure.
  EXPECT_EQ(pvGetNumErrorMessages(&n), 0);
  char* none[1] = {nullptr};
  EXPECT_EQ(pvGetErrorMessages(0, none), -1);  // no stack yet

  pvpPushErrorMessage("first");
  pvpPushErrorMessage("second");
  pvpPushErrorMessage("third");
  char a[PV_MESSAGE_SIZE] = "untouched", c[PV_MESSAGE_SIZE] = "untouched";
  // A null entry skips its message without moving the others: the third buffer must receive
  // "third", not "second".
  char* bufs[3] = {a, nullptr, c};
  // The count must match the stack exactly. With three messages, both 2 and 4 are refused and the
  // buffers keep their text. The call with 4 must not look at a fourth pointer, because the array
  // has three.
  EXPECT_EQ(pvGetErrorMessages(2, bufs), -1);
  EXPECT_EQ(pvGetErrorMessages(4, bufs), -1);
  EXPECT_STREQ(a, "untouched");
  EXPECT_EQ(pvGetErrorMessages(3, bufs), 1);
  EXPECT_STREQ(a, "first");
  EXPECT_STREQ(c, "third");
  EXPECT_EQ(pvGetNumErrorMessages(&n), 3);  // messages stay on the stack

  pvpClearErrorMessages();
  EXPECT_EQ(pvGetNumErrorMessages(&n), 0);
  EXPECT_EQ(pvGetErrorMessages(0, none), -1);
}

TEST_F(PlovMessageTest, StackHoldsAtMost256MessagesOf255Characters) {
  // Messages 0 to 299 are pushed. When the stack is full, later ones are dropped and the earliest
  // stay, so the last one kept is number 255 and not 299.
  for (int i = 0; i < 300; ++i) pvpPushErrorMessage("message " + std::to_string(i));
  int n = 0;
  EXPECT_EQ(pvGetNumErrorMessages(&n), PV_MAX_MESSAGES);
  auto msgs = plov_messages();
  EXPECT_EQ(msgs.back(), "message 255");
  pvpClearErrorMessages();
  // An overlong message is cut, not refused: 400 characters become 255.
  pvpPushErrorMessage(std::string(400, 'x'));
  msgs = plov_messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].size(), 255u);
  pvpClearErrorMessages();
}

// ------------------------------------------------------------------ groups

class PlovGroupTest : public PlovFileGroupTest {
 protected:
  void SetUp() override {
    PlovFileGroupTest::SetUp();
    // A fatal assertion inside a helper leaves only that helper. This wrapper turns it into a
    // fatal failure of the setup, so that the tests do not run on a file that was not created.
    ASSERT_NO_FATAL_FAILURE(create_file("groups.h5"));
  }
};

TEST_F(PlovGroupTest, GenericPathMakesIntermediateGroupsAndTypedLeaf) {
  hid_t g = -1;
  hid_t r = pvCreateGenericGroup(f_, "A/B/C", &g);
  ASSERT_GT(r, 0);
  EXPECT_EQ(r, g);
  pvCloseGroup(g);

  // Creating a generic group that already exists as generic succeeds and gives a handle to it.
  // Only the type decides: the same path asked for as a grid group is refused below.
  hid_t again = -1;
  ASSERT_GT(pvCreateGenericGroup(f_, "A/B/C", &again), 0);
  std::string path;
  EXPECT_EQ(pvpGetObjectPath(again, &path), 0);
  EXPECT_EQ(path, "A/B/C");
  pvCloseGroup(again);

  hid_t grid = 0;
  EXPECT_LT(pvCreateGridGroup(f_, "A/B/C", &grid), 0);
  EXPECT_LT(grid, 0);
  // "A" exists, but only as an intermediate group without a type. It is not turned into a generic
  // group afterwards, so this call fails although no other type is in the way.
  hid_t untyped = 0;
  EXPECT_LT(pvCreateGenericGroup(f_, "A", &untyped), 0);
  close_all();

  std::string leaf = dump_attribute(name_, "/A/B/C/Grouptype");
  EXPECT_TRUE(contains(leaf, "\"Generic\"")) << leaf;
  // "Generic" has seven letters, and the terminator makes eight.
  EXPECT_TRUE(contains(leaf, "STRSIZE 8;")) << leaf;
  // A dump without a data block means that the attribute is not there: the groups made on the way
  // to the leaf carry no type.
  EXPECT_FALSE(contains(dump_attribute(name_, "/A/Grouptype"), "DATA {"));
  EXPECT_FALSE(contains(dump_attribute(name_, "/A/B/Grouptype"), "DATA {"));
}

TEST_F(PlovGroupTest, LeadingSlashIsBelowTheLocationAndEmptyPathIsRefused) {
  hid_t g = -1;
  ASSERT_GT(pvCreateGenericGroup(f_, "/X/Y", &g), 0);
  std::string path;
  pvpGetObjectPath(g, &path);
  EXPECT_EQ(path, "X/Y");
  pvCloseGroup(g);
  // An empty path names nothing to create. A lone slash is refused in the same way, because no
  // name is left once the leading slash is dropped.
  EXPECT_LT(pvCreateGenericGroup(f_, "", &g), 0);
  EXPECT_LT(pvCreateGenericGroup(f_, "/", &g), 0);
}

// Absent at any depth reads as absent; a path that runs through something that is no group
// cannot be looked up.
TEST_F(PlovGroupTest, ObjectExistenceAlongAPath) {
  hid_t g = -1, d = -1;
  ASSERT_GT(pvCreateGenericGroup(f_, "A/B", &g), 0);
  pvCloseGroup(g);
  // A scalar dataset is a group, closed as one below, and its numbers lie in a "Values" dataset
  // inside it. That gives the cases a path that ends at a dataset and one that tries to go on
  // through it.
  ASSERT_GT(pvCreateScalarDataset(f_, "Datasets/Level", "m", "hours", 0, &d), 0);
  const float level[2] = {0.5f, 0.25f};
  ASSERT_GE(pvWriteScalarTimestep(d, 0.0, 2, level), 0);
  pvCloseGroup(d);
  struct Case {
    const char* path;
    int status;  // 0, or -1 for any negative status
    bool exists;
  };
  const Case cases[] = {{"A", 0, true},
                        {"A/B", 0, true},
                        {"/A/B", 0, true},
                        {"A//B", 0, true},
                        {"A/C", 0, false},
                        {"X/Y/Z", 0, false},
                        {"Datasets/Level", 0, true},
                        {"Datasets/Level/Values", 0, true},
                        {"Datasets/Other", 0, false},
                        {"Datasets/Level/Values/More", -1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Starts as the opposite of the expected answer, so a call that leaves the output alone fails
    // the check. This covers the negative status too, where the output must still be set to false.
    bool exists = !c.exists;
    const int st = pvDoesObjectExist(f_, c.path, &exists);
    if (c.status == 0)
      EXPECT_EQ(st, 0);
    else
      EXPECT_LT(st, 0);
    EXPECT_EQ(exists, c.exists);
  }
  pvpClearErrorMessages();
}

// Only the two parent groups are created here. Their members, with types of their own, must come
// from the same calls.
TEST_F(PlovGroupTest, MeshAndCrossSectionGroupsGetTypedMembers) {
  hid_t m = -1, x = -1;
  ASSERT_GT(pvCreateMeshGroup(f_, "Mesh", &m), 0);
  ASSERT_GT(pvCreateCrossSectionGroup(f_, "XS", &x), 0);
  pvCloseGroup(m);
  pvCloseGroup(x);
  close_all();
  EXPECT_TRUE(contains(dump_attribute(name_, "/Mesh/Nodes/Grouptype"), "\"NodeGroup\""));
  EXPECT_TRUE(contains(dump_attribute(name_, "/Mesh/Elements/Grouptype"), "\"ElemGroup\""));
  EXPECT_TRUE(contains(dump_attribute(name_, "/Mesh/Grouptype"), "\"MESH\""));
  EXPECT_TRUE(contains(dump_attribute(name_, "/XS/Profiles/Grouptype"), "\"ProfilesGroup\""));
  EXPECT_TRUE(contains(dump_attribute(name_, "/XS/XSECS/Grouptype"), "\"XSECSGroup\""));
}

TEST_F(PlovGroupTest, CoordinateAndPropertyGroups) {
  hid_t c = -1, p = -1;
  // Neither call takes a name: the groups have fixed places, "Coordinates" and "PROPERTIES". They
  // are closed and opened again to show that the open functions find the groups by those names and
  // accept them.
  ASSERT_GT(pvCreateCoordinateGroup(f_, &c), 0);
  ASSERT_GT(pvCreatePropertyGroup(f_, &p), 0);
  pvCloseGroup(c);
  pvCloseGroup(p);
  ASSERT_GT(pvOpenCoordinateGroup(f_, &c), 0);
  ASSERT_GT(pvOpenPropertyGroup(f_, &p), 0);
  pvCloseGroup(c);
  pvCloseGroup(p);
  close_all();
  std::string version = dump_attribute(name_, "/Coordinates/Version");
  EXPECT_TRUE(contains(version, "H5T_STD_I32LE")) << version;
  EXPECT_TRUE(contains(version, "(0): 2")) << version;
  EXPECT_TRUE(contains(dump_attribute(name_, "/PROPERTIES/Grouptype"), "\"PROPERTIES\""));
}

TEST_F(PlovGroupTest, CountAndListGroupsOfAKind) {
  hid_t g = -1, m = -1, grid = -1;
  ASSERT_GT(pvCreateMeshGroup(f_, "M1", &m), 0);
  pvCloseGroup(m);
  ASSERT_GT(pvCreateGenericGroup(f_, "G", &g), 0);
  ASSERT_GT(pvCreateMeshGroup(g, "M2", &m), 0);
  pvCloseGroup(m);
  ASSERT_GT(pvCreateGridGroup(f_, "Gr", &grid), 0);
  ASSERT_GT(pvCreateMeshGroup(grid, "M3", &m), 0);  // inside a typed group: not found
  pvCloseGroup(m);
  pvCloseGroup(grid);
  ASSERT_GT(pvCreateMeshGroup(f_, "Plain/Deep/M4", &m), 0);  // below untyped groups: found
  pvCloseGroup(m);

  // The search goes down through generic and untyped groups but stops at other typed ones. M1,
  // G/M2 and Plain/Deep/M4 are counted, while M3 inside the grid group is not, which gives 3.
  int count = 0, longest = 0;
  EXPECT_EQ(pvCountMeshGroups(f_, &count, &longest), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(longest, 14);  // "Plain/Deep/M4" and its terminator

  // The list is one flat block of fixed-width entries, entry i starting at i * 14. Filling it with
  // '#' means that the string checks can pass only if the call writes the terminators itself.
  std::vector<char> list(3 * 14, '#');
  EXPECT_EQ(pvListMeshGroups(f_, 3, 14, list.data()), 1);
  // Index (name) order: G, Gr, M1, Plain.
  EXPECT_STREQ(list.data(), "G/M2");
  EXPECT_STREQ(list.data() + 14, "M1");
  EXPECT_STREQ(list.data() + 28, "Plain/Deep/M4");

  // The longest length is measured on the path from the file root, even when the search starts in
  // a group. The listed entry is relative to that group, so a buffer sized by this length has room
  // to spare: "G/M2" needs 5 bytes, "M2" needs 3.
  EXPECT_EQ(pvCountMeshGroups(g, &count, &longest), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(longest, 5);  // "G/M2" and its terminator
  std::vector<char> one(5, '#');
  EXPECT_EQ(pvListMeshGroups(g, 1, 5, one.data()), 1);
  EXPECT_STREQ(one.data(), "M2");

  // A list too short, or entries too narrow, is a failure, never a silent cut.
  EXPECT_EQ(pvListMeshGroups(f_, 2, 14, list.data()), PV_ERROR_INTERNAL);
  EXPECT_EQ(pvListMeshGroups(f_, 3, 4, list.data()), PV_ERROR_INTERNAL);
  pvCloseGroup(g);

  int grids = 0;
  EXPECT_EQ(pvCountGridGroups(f_, &grids, &longest), 1);
  EXPECT_EQ(grids, 1);
  EXPECT_EQ(longest, 3);
}

TEST_F(PlovGroupTest, ListedEntriesKeepPathsThatOnlyContainTheLocationName) {
  // A location "G" must not strip "G/" out of the middle of another entry's path.
  hid_t g = -1, h = -1, m = -1;
  // The mesh lies at "G/H/G/M". Only the leading "G/" may go, which leaves "H/G/M"; removing each
  // "G/" would give "H/M".
  ASSERT_GT(pvCreateGenericGroup(f_, "G", &g), 0);
  ASSERT_GT(pvCreateGenericGroup(g, "H/G", &h), 0);
  ASSERT_GT(pvCreateMeshGroup(h, "M", &m), 0);
  pvCloseGroup(m);
  pvCloseGroup(h);
  int count = 0, longest = 0;
  pvCountMeshGroups(g, &count, &longest);
  ASSERT_EQ(count, 1);
  std::vector<char> list(longest, '#');
  EXPECT_EQ(pvListMeshGroups(g, 1, longest, list.data()), 1);
  EXPECT_STREQ(list.data(), "H/G/M");
  pvCloseGroup(g);
}

TEST_F(PlovGroupTest, ObjectPaths) {
  hid_t root = -1, b = -1;
  ASSERT_GT(pvOpenGroup(f_, "/", &root), 0);
  int len = 0;
  // The result counts the leading slash but not the terminator: 1 for "/", 4 for "/A/B". The path
  // copied out has no leading slash, so nothing is left for the root and that call gives -1.
  EXPECT_EQ(pvGetObjectPathLength(root, &len), 1);
  char buf[8];
  EXPECT_EQ(pvGetObjectPath(root, len, buf), -1);
  pvCloseGroup(root);
  ASSERT_GT(pvCreateGenericGroup(f_, "A/B", &b), 0);
  EXPECT_EQ(pvGetObjectPathLength(b, &len), 4);  // "/A/B"
  std::vector<char> path(len);
  EXPECT_EQ(pvGetObjectPath(b, len, path.data()), 0);
  EXPECT_STREQ(path.data(), "A/B");
  pvCloseGroup(b);
}

TEST_F(PlovGroupTest, DeleteGroupMembersEmptiesTheGroup) {
  hid_t g = -1;
  ASSERT_GT(pvCreateGenericGroup(f_, "D", &g), 0);
  float one = 1.0f;
  // Three members matter here. A loop that deletes by a rising index would remove "a", then find
  // "c" at index 1, and leave "b" behind.
  for (const char* n : {"a", "b", "c"}) ASSERT_GE(pvWritePropertyFloat(g, n, 1, &one, -1), 0);
  EXPECT_EQ(pvpDeleteGroupMembers(g), 1);
  pvCloseGroup(g);
  close_all();
  std::string ls = run_tool({"h5ls", name_ + "/D"});
  EXPECT_EQ(ls, "") << ls;
}

// ------------------------------------------------------------------ typed access

class PlovAccessTest : public PlovGroupTest {};

// A missing float attribute gives -1 and leaves the message stack empty, while a missing int
// attribute also pushes messages. The float read must come first, since its check needs a stack
// that is still empty.
TEST_F(PlovAccessTest, AbsentAttributes) {
  float fv = 0;
  EXPECT_EQ(pvpReadAttributeFloat(f_, "Nothing", 1, &fv), -1);
  EXPECT_TRUE(plov_messages().empty());
  int iv = 0;
  EXPECT_LT(pvpReadAttributeInt(f_, "Nothing", 1, &iv), 0);
  EXPECT_FALSE(plov_messages().empty());
  bool exists = true;
  // The result 1 says that the query worked; whether the attribute is there is told only by the
  // flag.
  EXPECT_EQ(pvpDoesAttributeExist(f_, "Nothing", &exists), 1);
  EXPECT_FALSE(exists);
}

TEST_F(PlovAccessTest, IntAttributesAreReplacedOthersAreWrittenOnce) {
  int a = 7, b = 9;
  EXPECT_GE(pvpWriteAttributeInt(f_, "I", 1, &a), 0);
  EXPECT_GE(pvpWriteAttributeInt(f_, "I", 1, &b), 0);
  float x = 1.5f;
  double d = 2.5;
  EXPECT_GE(pvpWriteAttributeFloat(f_, "F", 1, &x), 0);
  EXPECT_LT(pvpWriteAttributeFloat(f_, "F", 1, &x), 0);
  EXPECT_GE(pvpWriteAttributeDouble(f_, "D", 1, &d), 0);
  EXPECT_LT(pvpWriteAttributeDouble(f_, "D", 1, &d), 0);
  EXPECT_GE(pvpWriteAttributeString(f_, "S", "text"), 0);
  EXPECT_LT(pvpWriteAttributeString(f_, "S", "other"), 0);
  // An int attribute of another length is replaced whole.
  int three[3] = {1, 2, 3};
  EXPECT_GE(pvpWriteAttributeInt(f_, "I", 3, three), 0);

  int back[3] = {};
  // Reads check both length and type. One element asked from three is refused, although the buffer
  // would hold them, and a float attribute is not converted to int.
  EXPECT_EQ(pvpReadAttributeInt(f_, "I", 1, back), PV_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(pvpReadAttributeInt(f_, "F", 1, back), PV_ERROR_DATATYPE);
  std::vector<std::string> texts;
  EXPECT_EQ(pvpReadAttributeString(f_, "S", 2, &texts), PV_ERROR_OUT_OF_RANGE);
  // The text is still the first one written, so the refused second write did not touch it.
  EXPECT_EQ(pvpReadAttributeString(f_, "S", 1, &texts), 0);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "text");
  close_all();
  EXPECT_TRUE(contains(dump_attribute(name_, "/I"), "(0): 1, 2, 3"));
  EXPECT_TRUE(contains(dump_attribute(name_, "/F"), "H5T_IEEE_F32LE"));
  EXPECT_TRUE(contains(dump_attribute(name_, "/D"), "H5T_IEEE_F64LE"));
  std::string s = dump_attribute(name_, "/S");
  EXPECT_TRUE(contains(s, "STRSIZE 5;")) << s;
}

TEST_F(PlovAccessTest, DatasetParamsGiveTheFiltersAsked) {
  struct Case {
    const char* name;
    // A level of -1 means no deflate, whereas 0 still puts the filter in the pipeline. Row "plain"
    // asks for shuffle without chunks and must get none, because HDF5 filters work on chunked
    // datasets.
    int deflate;
    bool chunked, shuffle, szip;
    std::vector<std::string> expect, absent;
  };
  const std::vector<Case> cases = {
      {"plain", -1, false, true, false, {"CONTIGUOUS", "NONE"}, {"DEFLATE", "SHUFFLE"}},
      {"level0", 0, true, false, false, {"CHUNKED ( 16 )", "DEFLATE { LEVEL 0 }"}, {"SHUFFLE"}},
      {"shuffled", 6, true, true, false, {"SHUFFLE", "DEFLATE { LEVEL 6 }"}, {}},
      {"szip", -1, true, true, true, {"SHUFFLE", "SZIP"}, {"DEFLATE"}},
  };
  for (const auto& c : cases) {
    pvpDatasetParams p;
    pvpInitDatasetParams(&p, 1, c.chunked, c.deflate);
    // Dimensions count from 0, so index 1 is out of range for one dimension. The arguments after
    // the index are the current size, the maximum size and the chunk size.
    EXPECT_EQ(pvpSetDatasetParamsDim(&p, 1, 32, 32, 16), PV_ERROR_OUT_OF_RANGE);
    EXPECT_EQ(pvpSetDatasetParamsDim(&p, 0, 32, 32, 16), 1);
    pvpSetDatasetParamsShuffle(&p, c.shuffle);
    pvpSetDatasetParamsSzip(&p, c.szip);
    std::vector<double> v(32, 0.25);
    EXPECT_GE(pvpWriteDsetDouble(f_, c.name, &p, v.data()), 0) << c.name;
  }
  close_all();
  for (const auto& c : cases) {
    std::string d = dump_dataset(name_, std::string("/") + c.name);
    for (const auto& e : c.expect) EXPECT_TRUE(contains(d, e)) << c.name << ": " << e << "\n" << d;
    for (const auto& e : c.absent) EXPECT_FALSE(contains(d, e)) << c.name << ": " << e;
  }
  // Shuffle runs before deflate in the pipeline.
  std::string d = dump_dataset(name_, "/shuffled");
  EXPECT_LT(d.find("SHUFFLE"), d.find("DEFLATE"));
}

TEST_F(PlovAccessTest, PortionWritesGrowWithinTheMaximum) {
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 1, true, -1);
  // An unlimited maximum needs the chunked layout requested above; HDF5 cannot extend a contiguous
  // dataset in this way.
  pvpSetDatasetParamsDim(&p, 0, 3, PV_UNLIMITED, 4);
  double v[3] = {1, 2, 3};
  ASSERT_GE(pvpWriteDsetDouble(f_, "line", &p, v), 0);
  double more[2] = {4, 5};
  EXPECT_GE(pvpWriteDset1DPortionDouble(f_, "line", 3, 2, more), 0);  // at the end: grows to 5
  EXPECT_GE(pvpWriteDset1DPortionDouble(f_, "line", 7, 1, more), 0);  // beyond: grows to 8

  pvpInitDatasetParams(&p, 2, true, -1);
  // The rows are fixed at 2 and only the columns may grow. The portion calls below take row start,
  // row count, column start and column count.
  pvpSetDatasetParamsDim(&p, 0, 2, 2, 1);
  pvpSetDatasetParamsDim(&p, 1, 2, PV_UNLIMITED, 2);
  float z[4] = {1, 2, 3, 4};
  ASSERT_GE(pvpWriteDsetFloat(f_, "table", &p, z), 0);
  float w[2] = {9, 9};
  EXPECT_GE(pvpWriteDset2DPortionFloat(f_, "table", 1, 1, 2, 2, w), 0);  // columns grow to 4
  // Row 2 would need a third row, but the maximum is 2, so the write is refused instead of growing
  // the dataset.
  EXPECT_EQ(pvpWriteDset2DPortionFloat(f_, "table", 2, 1, 0, 2, w), PV_ERROR_DATASET);
  int wrong[2] = {1, 1};
  // The values are int and the dataset is float. HDF5 could convert them on writing, but the
  // library insists on the matching type.
  EXPECT_EQ(pvpWriteDset2DPortion(f_, "table", pvpNativeInt(), 0, 1, 0, 2, wrong),
            PV_ERROR_DATASET);
  float back[2];
  // A read never extends a dataset, so a start at row 2 of two rows is out of range.
  EXPECT_EQ(pvpReadDset2DFloatPortion(f_, "table", 2, 1, 0, 2, back), PV_ERROR_OUT_OF_RANGE);
  close_all();
  std::string line = dump_dataset(name_, "/line");
  EXPECT_TRUE(contains(line, "( 8 ) / ( H5S_UNLIMITED )")) << line;
  // Elements 5 and 6 were never written and show the fill value 0. The write at 7 took one value,
  // the first of the array, which is 4.
  EXPECT_TRUE(contains(line, "(0): 1, 2, 3, 4, 5, 0, 0, 4")) << line;
  std::string table = dump_dataset(name_, "/table");
  EXPECT_TRUE(contains(table, "( 2, 4 ) / ( 2, H5S_UNLIMITED )")) << table;
  EXPECT_TRUE(contains(table, "(1,0): 3, 4, 9, 9")) << table;
}

TEST_F(PlovAccessTest, AppendsExtendAtTheEndAndCheckTheFixedShape) {
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 2, true, -1);
  pvpSetDatasetParamsDim(&p, 0, 1, PV_UNLIMITED, 1);
  pvpSetDatasetParamsDim(&p, 1, 3, 3, 3);
  double row[3] = {1, 2, 3};
  ASSERT_GE(pvpWriteDsetDouble(f_, "rows", &p, row), 0);
  double two[6] = {4, 5, 6, 7, 8, 9};
  // No start position is passed: the new rows go after the present last one, so one row becomes
  // three.
  EXPECT_GE(pvpAppendRows2DDouble(f_, "rows", 2, 3, two), 0);
  // Columns are fixed at 3, and rows of 2 are refused before the dataset grows. The final size of
  // 3 by 3 confirms that the refused appends added nothing.
  EXPECT_EQ(pvpAppendRows2DDouble(f_, "rows", 1, 2, two), PV_ERROR_DATASET);
  int ints[3] = {1, 2, 3};
  EXPECT_EQ(pvpAppendDset1DInt(f_, "rows", 3, ints), PV_ERROR_DATASET);  // wrong rank
  double got[3];
  // Row 2 is the second of the two appended rows: 7, 8, 9.
  EXPECT_EQ(pvpReadDset2DDoublePortion(f_, "rows", 2, 1, 0, 3, got), 0);
  EXPECT_EQ(got[0], 7);
  EXPECT_EQ(got[2], 9);
  close_all();
  std::string d = dump_dataset(name_, "/rows");
  EXPECT_TRUE(contains(d, "( 3, 3 ) / ( H5S_UNLIMITED, 3 )")) << d;
}

TEST_F(PlovAccessTest, IndexedReadScattersAndRefusesPositionsOutsideTheOutput) {
  hid_t g = -1;
  ASSERT_GT(pvCreateGenericGroup(f_, "sparse", &g), 0);
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 1, false, -1);
  pvpSetDatasetParamsDim(&p, 0, 3, 3, 0);
  double data[3] = {10, 20, 30};
  // Entry i is the output position of value i. 10 has position -1 and is skipped, 20 goes to
  // position 2 and 30 to position 0. Position 1 gets nothing and keeps the caller's -5, so the
  // output must be filled beforehand.
  double idx[3] = {-1, 2, 0};
  ASSERT_GE(pvpWriteDsetDouble(g, "Data", &p, data), 0);
  ASSERT_GE(pvpWriteDsetDouble(g, "Indices", &p, idx), 0);
  pvsize_t dims[1] = {3};
  double out[3] = {-5, -5, -5};
  // Only "Data" is named; the positions are taken from "Indices" in the same group.
  EXPECT_GE(pvpReadDsetDoubleIndexed(g, "Data", 1, dims, out, 3), 0);
  EXPECT_EQ(out[0], 30);
  EXPECT_EQ(out[1], -5);
  EXPECT_EQ(out[2], 20);
  // Position 2 does not exist in an output of two, so the read is refused. The first element still
  // holds -5, although 30 had a valid place there.
  double small[2] = {-5, -5};
  EXPECT_EQ(pvpReadDsetDoubleIndexed(g, "Data", 1, dims, small, 2), PV_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(small[0], -5);
  pvCloseGroup(g);
}

// ------------------------------------------------------------------ properties

class PlovPropertyTest : public PlovGroupTest {};

TEST_F(PlovPropertyTest, SmallArraysStayContiguousLargeOnesAreChunkedAndDeflated) {
  struct Case {
    const char* name;
    // Both the size and the level decide the layout. 49 values stay contiguous at level 5, 50 are
    // chunked, and 600 at level 0 stay contiguous. For the chunk, 500/100 = 5 is raised to 10, and
    // 200000/100 = 2000 is cut to 1000.
    int n, level;
    std::string layout, filter;
  };
  // Chunk = n/100, at least 10, at most 1000, never above n.
  const std::vector<Case> cases = {
      {"n1", 1, -1, "CONTIGUOUS", "NONE"},
      {"n49", 49, 5, "CONTIGUOUS", "NONE"},
      {"n50", 50, 5, "CHUNKED ( 10 )", "DEFLATE { LEVEL 5 }"},
      {"n500", 500, 3, "CHUNKED ( 10 )", "DEFLATE { LEVEL 3 }"},
      {"n25000", 25000, 1, "CHUNKED ( 250 )", "DEFLATE { LEVEL 1 }"},
      {"n200000", 200000, 1, "CHUNKED ( 1000 )", "DEFLATE { LEVEL 1 }"},
      {"n600off", 600, 0, "CONTIGUOUS", "NONE"},
  };
  for (const auto& c : cases) {
    std::vector<float> v(c.n, 1.25f);
    EXPECT_GE(pvWritePropertyFloat(f_, c.name, c.n, v.data(), c.level), 0) << c.name;
  }
  close_all();
  for (const auto& c : cases) {
    // The -H option leaves out the values, which would be long for 200000 elements, and -p prints
    // the layout and the filters.
    std::string d = run_tool({"h5dump", "-p", "-H", "-d", std::string("/") + c.name, name_});
    EXPECT_TRUE(contains(d, c.layout)) << c.name << "\n" << d;
    EXPECT_TRUE(contains(d, c.filter)) << c.name << "\n" << d;
    std::string n = std::to_string(c.n);
    // Current and maximum size are equal, so a property array cannot be extended later.
    EXPECT_TRUE(contains(d, "( " + n + " ) / ( " + n + " )")) << c.name;
  }
}

TEST_F(PlovPropertyTest, TypedWritersReadersAndQueries) {
  int iv[3] = {1, -2, 3};
  unsigned uv[2] = {4, 5};
  double dv[2] = {0.5, 1.5};
  float fv[1] = {-999.0f};
  ASSERT_GE(pvWritePropertyInt(f_, "ints", 3, iv, -1), 0);
  ASSERT_GE(pvWritePropertyUInt(f_, "uints", 2, uv, -1), 0);
  ASSERT_GE(pvWritePropertyDouble(f_, "doubles", 2, dv, -1), 0);
  ASSERT_GE(pvWritePropertyFloat(f_, "nullvalue", 1, fv, -1), 0);
  EXPECT_LT(pvWritePropertyFloat(f_, "nullvalue", 1, fv, -1), 0);  // written once
  // The refused second write left messages behind. They are cleared here because the stack must be
  // empty further down, to show that asking for a missing property pushes nothing.
  pvpClearErrorMessages();
  // Each row has 36 characters and a terminator. The writer is given the width without the
  // terminator, and the stored size is 37.
  const char texts[2][37] = {"first text", "second"};
  ASSERT_GE(pvWritePropertyString(f_, "texts", 2, 36, &texts[0][0]), 0);

  struct TypeCase {
    const char* name;
    int code;
  };
  for (auto c : {TypeCase{"ints", 1}, TypeCase{"uints", 5}, TypeCase{"doubles", 3},
                 TypeCase{"nullvalue", 2}, TypeCase{"texts", 4}}) {
    int code = 0;
    EXPECT_EQ(pvGetPropertyType(f_, c.name, &code), 1);
    EXPECT_EQ(code, c.code) << c.name;
  }
  bool exists = false;
  pvDoesPropertyExist(f_, "ints", &exists);
  EXPECT_TRUE(exists);
  pvDoesPropertyExist(f_, "none", &exists);
  EXPECT_FALSE(exists);
  EXPECT_TRUE(plov_messages().empty());

  int n = 0;
  EXPECT_EQ(pvGetPropertyLength(f_, "ints", &n), 1);
  EXPECT_EQ(n, 3);
  int back[3] = {};
  EXPECT_EQ(pvReadPropertyInt(f_, "ints", 3, back), 0);
  EXPECT_EQ(back[1], -2);
  // The count must equal the stored length. Asking for 2 of 3 is refused, not answered with the
  // first two.
  EXPECT_EQ(pvReadPropertyInt(f_, "ints", 2, back), PV_ERROR_DATASET);
  float fback[3];
  // No conversion takes place: an int property cannot be read as float.
  EXPECT_EQ(pvReadPropertyFloat(f_, "ints", 3, fback), PV_ERROR_DATATYPE);
  double dback[2];
  EXPECT_EQ(pvReadPropertyDouble(f_, "doubles", 2, dback), 0);
  EXPECT_EQ(dback[1], 1.5);

  int count = 0, size = 0;
  EXPECT_EQ(pvGetPropertyStringLength(f_, "texts", &count, &size), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(size, 37);
  std::vector<char> buf(2 * 50, '#');
  // The width passed is only a lower limit on room per string. 50 is accepted because the stored
  // size is 37, while 30 is refused below.
  EXPECT_EQ(pvReadPropertyString(f_, "texts", 2, 50, buf.data()), 0);
  EXPECT_STREQ(buf.data(), "first text");
  EXPECT_STREQ(buf.data() + 37, "second");  // packed at the stored size, not the width
  EXPECT_EQ(pvReadPropertyString(f_, "texts", 2, 30, buf.data()), PV_ERROR_DATASET);
  char* alloc = nullptr;
  // The block is allocated by the call and belongs to the caller, who releases it with free. Its
  // strings are packed at the stored size, so the second starts at 37.
  EXPECT_GE(pvAllocReadPropertyString(f_, "texts", &count, &size, &alloc), 0);
  ASSERT_NE(alloc, nullptr);
  EXPECT_STREQ(alloc + 37, "second");
  std::free(alloc);
  EXPECT_EQ(pvGetPropertyStringLength(f_, "ints", &count, &size), PV_ERROR_DATATYPE);

  // The length of a 2-D dataset is its first dimension.
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 2, false, -1);
  pvpSetDatasetParamsDim(&p, 0, 4, 4, 0);
  pvpSetDatasetParamsDim(&p, 1, 2, 2, 0);
  float grid[8] = {};
  ASSERT_GE(pvpWriteDsetFloat(f_, "twod", &p, grid), 0);
  EXPECT_EQ(pvGetPropertyLength(f_, "twod", &n), 1);
  EXPECT_EQ(n, 4);
  close_all();
  std::string s = dump_dataset(name_, "/texts");
  EXPECT_TRUE(contains(s, "STRSIZE 37;")) << s;
  // Strings do not follow the size rule for numeric arrays: even two of them are chunked, with the
  // whole count as one chunk, and deflated at level 9.
  EXPECT_TRUE(contains(s, "CHUNKED ( 2 )")) << s;
  EXPECT_TRUE(contains(s, "DEFLATE { LEVEL 9 }")) << s;
  std::string u = dump_dataset(name_, "/uints");
  EXPECT_TRUE(contains(u, "H5T_STD_U32LE")) << u;
  std::string d = dump_dataset(name_, "/doubles");
  EXPECT_TRUE(contains(d, "H5T_IEEE_F64LE")) << d;
}

// ------------------------------------------------------------------ Julian days

TEST(PlovJulianTest, CalendarToJulianDay) {
  struct Case {
    // True is the era from year 1 on, false the one before it. There is no year 0, so 31 December
    // of year 1 before the era and 1 January of year 1 are neighbours: 1721422.5 and 1721423.5.
    bool era;
    int y, m, d, h, mi, s;
    // Julian days begin at noon, so midnight ends in .5 and 18:00 in .25. The days 4 and 15
    // October 1582 differ by exactly 1, because the dates between them do not exist.
    double jd;
  };
  // Reference values: the astronomical Julian day (J2000.0 = 2451545.0, MJD 0 = 2400000.5,
  // the day-number epoch 1899-12-30 = 2415018.5, the Gregorian reform at 2299160.5).
  const std::vector<Case> cases = {
      {true, 2013, 6, 17, 0, 0, 0, 2456460.5},
      {true, 2000, 1, 1, 12, 0, 0, 2451545.0},
      {true, 1858, 11, 17, 0, 0, 0, 2400000.5},
      {true, 1899, 12, 30, 0, 0, 0, 2415018.5},
      {true, 1582, 10, 15, 0, 0, 0, 2299160.5},
      {true, 1582, 10, 4, 0, 0, 0, 2299159.5},
      {false, 4713, 1, 1, 12, 0, 0, 0.0},
      {true, 1, 1, 1, 0, 0, 0, 1721423.5},
      {false, 1, 12, 31, 0, 0, 0, 1721422.5},
      {true, 2000, 2, 29, 18, 0, 0, 2451604.25},
      {true, 2013, 6, 17, 13, 45, 30, 2456461.0 + (13.0 * 3600 + 45 * 60 + 30) / 86400.0 - 0.5},
  };
  for (const auto& c : cases) {
    double jd = -1;
    EXPECT_EQ(pvJulianFromCalendar(c.era, c.y, c.m, c.d, c.h, c.mi, c.s, &jd), 1);
    // The tolerance of 1e-8 day is just under a millisecond, well above the spacing of doubles
    // near 2.4 million, which is about 5e-10.
    EXPECT_NEAR(jd, c.jd, 1e-8) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(PlovJulianTest, DatesTheCalendarDoesNotHaveAreRefused) {
  double jd = 123.0;
  EXPECT_EQ(pvJulianFromCalendar(true, 0, 1, 1, 0, 0, 0, &jd), -1);
  // The ten dates left out by the Gregorian reform are refused, and the output keeps its 123.0.
  // The same date before the era is valid, since the gap belongs to one year only.
  for (int day = 5; day <= 14; ++day)
    EXPECT_EQ(pvJulianFromCalendar(true, 1582, 10, day, 0, 0, 0, &jd), -1) << day;
  EXPECT_EQ(jd, 123.0);
  EXPECT_EQ(pvJulianFromCalendar(false, 1582, 10, 10, 0, 0, 0, &jd), 1);
}

TEST(PlovJulianTest, JulianDayToCalendar) {
  struct Case {
    double jd;
    bool era;
    int y, m, d, h, mi, s;
  };
  const std::vector<Case> cases = {
      {2456460.5, true, 2013, 6, 17, 0, 0, 0},
      {0.0, false, 4713, 1, 1, 12, 0, 0},
      {2451545.0, true, 2000, 1, 1, 12, 0, 0},
      {2299160.5, true, 1582, 10, 15, 0, 0, 0},   // the first Gregorian midnight
      {2299160.75, true, 1582, 10, 15, 6, 0, 0},  // its morning is Gregorian too
      {2299160.25, true, 1582, 10, 4, 18, 0, 0},  // the evening before is Julian
      // 23:59:59.7 rounds to midnight and carries into the next day ...
      {2456460.5 + 86399.7 / 86400.0, true, 2013, 6, 18, 0, 0, 0},
      // ... and at the end of a month into the next month and year.
      {2456657.5 + 86399.7 / 86400.0, true, 2014, 1, 1, 0, 0, 0},
      {2456473.5 + 86399.7 / 86400.0, true, 2013, 7, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Starts as the wrong era, so a call that does not set it fails.
    bool era = !c.era;
    int y, m, d, h, mi, s;
    EXPECT_EQ(pvCalendarFromJulian(&era, &y, &m, &d, &h, &mi, &s, c.jd), 1);
    EXPECT_EQ(era, c.era) << c.jd;
    // Comparing all six fields as one vector prints the whole date on a failure, which helps when
    // a carry has changed several fields at once.
    EXPECT_EQ(std::vector<int>({y, m, d, h, mi, s}),
              std::vector<int>({c.y, c.m, c.d, c.h, c.mi, c.s}))
        << std::fixed << c.jd;
  }
}

TEST(PlovJulianTest, RoundTripIsExactToTheSecond) {
  for (int year : {1600, 1899, 1970, 2013, 2024, 2100}) {
    for (int month = 1; month <= 12; month += 1) {
      for (int second : {0, 1, 29, 30, 59}) {
        // Spreads the dates without a random source. The day is 1, 8, 15 or 22, so it exists in
        // each month. Month 3 gives day 22, 15:39.
        int day = 1 + (month * 7) % 28, hour = (month * 5) % 24, minute = (month * 13) % 60;
        double jd = 0;
        ASSERT_EQ(pvJulianFromCalendar(true, year, month, day, hour, minute, second, &jd), 1);
        bool era;
        int y, m, d, h, mi, s;
        // A second is about 1.2e-5 day, far more than the rounding error of a double of this size.
        // The exact second therefore comes back only if the conversion rounds to the nearest one;
        // cutting off could give one second less.
        pvCalendarFromJulian(&era, &y, &m, &d, &h, &mi, &s, jd);
        EXPECT_TRUE(era);
        EXPECT_EQ(std::vector<int>({y, m, d, h, mi, s}),
                  std::vector<int>({year, month, day, hour, minute, second}));
      }
    }
  }
}

TEST_F(PlovGroupTest, GroupReferenceTimeIsWrittenOnce) {
  hid_t g = -1;
  ASSERT_GT(pvCreateGenericGroup(f_, "R", &g), 0);
  bool exists = true;
  pvGroupReftimeExists(g, &exists);
  EXPECT_FALSE(exists);
  EXPECT_GE(pvWriteGroupReftime(g, 2456460.5), 0);
  // The second write is refused, and the read below must still give the first value.
  EXPECT_LT(pvWriteGroupReftime(g, 1.0), 0);
  double jd = 0;
  EXPECT_GE(pvReadGroupReftime(g, &jd), 0);
  EXPECT_EQ(jd, 2456460.5);
  pvGroupReftimeExists(g, &exists);
  EXPECT_TRUE(exists);
  pvCloseGroup(g);
  close_all();
  std::string a = dump_attribute(name_, "/R/Reftime");
  EXPECT_TRUE(contains(a, "H5T_IEEE_F64LE")) << a;
  // h5dump may shorten a double to six significant digits, so both spellings are accepted here.
  // The exact value was already checked by the read through the library.
  EXPECT_TRUE(contains(a, "2.45646e+06") || contains(a, "2456460.5")) << a;
}

}  // namespace
