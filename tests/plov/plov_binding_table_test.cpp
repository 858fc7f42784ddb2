// The table-made bindings of the PLOV library: the table against the full list of bindings
// the library offers, the argument kinds on a recording routine, and per family that a binding
// reaches its routine with the same values as a direct call and hands back its status.
#include "plov/plov_binding_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plov/plov_test_util.h"

using zor::hid_t;
using zor::test::PlovTest;
using zor::test::run_tool;

namespace {

// ---------------------------------------------------------------- the list of bindings

// Every binding of the routines the model does not call, family by family.
const std::vector<std::string> k_files = {"PV_GET_LIBRARY_VERSION", "PV_GET_FILE_VERSION",
                                          "PV_GET_NUM_OPEN_OBJECTS", "PV_CLOSE_ALL_OBJECTS"};
// Creating a geometric path group is listed with the paths in k_paths, although its count and list
// names stand here. Each name belongs to one family, because a name entered twice raises the total
// of 268 checked below.
const std::vector<std::string> k_groups = {
    "PV_CREATE_COORDINATE_GROUP",     "PV_CREATE_MESH_GROUP",
    "PV_CREATE_GRID_GROUP",           "PV_CREATE_CROSS_SECTION_GROUP",
    "PV_COUNT_MESH_GROUPS",           "PV_LIST_MESH_GROUPS",
    "PV_COUNT_GRID_GROUPS",           "PV_LIST_GRID_GROUPS",
    "PV_COUNT_CROSS_SECTION_GROUPS",  "PV_LIST_CROSS_SECTION_GROUPS",
    "PV_COUNT_GEOMETRIC_PATH_GROUPS", "PV_LIST_GEOMETRIC_PATH_GROUPS",
    "PV_GET_OBJECT_PATH_LENGTH",      "PV_GET_OBJECT_PATH"};
// Property reads are listed for strings and doubles but not for integers, which is why the
// Properties test reads its integer array back by a direct call.
const std::vector<std::string> k_properties = {
    "PV_WRITE_PROPERTY_STRING", "PV_WRITE_PROPERTY_INT",   "PV_WRITE_PROPERTY_UINT",
    "PV_WRITE_PROPERTY_DOUBLE", "PV_DOES_PROPERTY_EXIST",  "PV_GET_PROPERTY_STRING_LENGTH",
    "PV_GET_PROPERTY_TYPE",     "PV_READ_PROPERTY_STRING", "PV_READ_PROPERTY_DOUBLE",
    "PV_OPEN_PROPERTY_GROUP"};
// The three kinds of property group of a mesh (the mesh itself, its nodes and its elements) each
// have an open and a create name. write_mesh uses the create ones and expect_opens the open ones.
const std::vector<std::string> k_meshes = {"PV_SET_NUMBER_OF_ELEMENTS",
                                           "PV_WRITE_ELEMENT_SINGLE_TYPE",
                                           "PV_WRITE_ELEMENT_TYPES",
                                           "PV_WRITE_ELEMENT_NODE_IDS",
                                           "PV_SET_NUMBER_OF_NODES",
                                           "PV_WRITE_NODE_LOCATIONS_X",
                                           "PV_WRITE_NODE_LOCATIONS_Y",
                                           "PV_WRITE_NODE_LOCATIONS_Z",
                                           "PV_GET_NUMBER_OF_ELEMENTS",
                                           "PV_ARE_ALL_ELEMENTS_SAME_TYPE",
                                           "PV_READ_ELEMENT_SINGLE_TYPE",
                                           "PV_READ_ELEMENT_TYPES",
                                           "PV_GET_MAX_NODES_IN_ELEMENT",
                                           "PV_READ_ELEMENT_NODE_IDS",
                                           "PV_GET_NUMBER_OF_NODES",
                                           "PV_READ_NODE_LOCATIONS_X",
                                           "PV_READ_NODE_LOCATIONS_Y",
                                           "PV_READ_NODE_LOCATIONS_Z",
                                           "PV_OPEN_MESH_PROPERTY_GROUP",
                                           "PV_CREATE_MESH_PROPERTY_GROUP",
                                           "PV_OPEN_MESH_NODE_PROPERTY_GROUP",
                                           "PV_CREATE_MESH_NODE_PROPERTY_GROUP",
                                           "PV_OPEN_MESH_ELEMENT_PROPERTY_GROUP",
                                           "PV_CREATE_MESH_ELEMENT_PROPERTY_GROUP"};
// Values that a grid may lack have an EXISTS name besides their setter and getter: origin,
// bearing, dip, roll, computational origin and direction. The computational origin is shortened to
// COMP_ORIGIN in that name.
const std::vector<std::string> k_grids = {"PV_SET_GRID_TYPE",
                                          "PV_SET_NUMBER_OF_DIMENSIONS",
                                          "PV_SET_EXTRUSION_TYPE",
                                          "PV_SET_ORIGIN",
                                          "PV_SET_ORIENTATION",
                                          "PV_SET_BEARING",
                                          "PV_SET_DIP",
                                          "PV_SET_ROLL",
                                          "PV_SET_COMPUTATIONAL_ORIGIN",
                                          "PV_SET_DIRECTION",
                                          "PV_SET_NUM_I",
                                          "PV_SET_NUM_J",
                                          "PV_SET_NUM_K",
                                          "PV_WRITE_COORDS_I",
                                          "PV_WRITE_COORDS_J",
                                          "PV_WRITE_COORDS_K",
                                          "PV_WRITE_EXTRUDE_VALUES",
                                          "PV_GET_GRID_TYPE",
                                          "PV_GET_EXTRUSION_TYPE",
                                          "PV_GET_NUMBER_OF_DIMENSIONS",
                                          "PV_ORIGIN_EXISTS",
                                          "PV_GET_ORIGIN",
                                          "PV_GET_ORIENTATION",
                                          "PV_BEARING_EXISTS",
                                          "PV_GET_BEARING",
                                          "PV_DIP_EXISTS",
                                          "PV_GET_DIP",
                                          "PV_ROLL_EXISTS",
                                          "PV_GET_ROLL",
                                          "PV_COMP_ORIGIN_EXISTS",
                                          "PV_GET_COMPUTATIONAL_ORIGIN",
                                          "PV_DIRECTION_EXISTS",
                                          "PV_GET_DIRECTION",
                                          "PV_GET_NUM_I",
                                          "PV_GET_NUM_J",
                                          "PV_GET_NUM_K",
                                          "PV_READ_COORDS_I",
                                          "PV_READ_COORDS_J",
                                          "PV_READ_COORDS_K",
                                          "PV_GET_EXTRUDE_LAYERS",
                                          "PV_READ_EXTRUDE_VALUES",
                                          "PV_OPEN_GRID_PROPERTY_GROUP",
                                          "PV_CREATE_GRID_PROPERTY_GROUP",
                                          "PV_OPEN_GRID_CELL_PROPERTY_GROUP",
                                          "PV_CREATE_GRID_CELL_PROPERTY_GROUP",
                                          "PV_OPEN_GRID_NODE_PROPERTY_GROUP",
                                          "PV_CREATE_GRID_NODE_PROPERTY_GROUP"};
// A string table has three names, to write, to read and to get its size. The size gives the number
// of texts and the bytes per slot, so a caller can allot count times size characters before
// reading.
const std::vector<std::string> k_cross_sections = {"PV_WRITE_XSEC_COUNT",
                                                   "PV_READ_XSEC_COUNT",
                                                   "PV_WRITE_XSEC_IDS",
                                                   "PV_READ_XSEC_IDS",
                                                   "PV_WRITE_XSEC_NAMES",
                                                   "PV_READ_XSEC_NAMES",
                                                   "PV_GET_XSEC_NAMES_SIZE",
                                                   "PV_WRITE_XSEC_REACH_NAMES",
                                                   "PV_READ_XSEC_REACH_NAMES",
                                                   "PV_GET_XSEC_REACH_NAMES_SIZE",
                                                   "PV_WRITE_XSEC_TOPO_IDS",
                                                   "PV_READ_XSEC_TOPO_IDS",
                                                   "PV_GET_XSEC_TOPO_IDS_SIZE",
                                                   "PV_WRITE_XSEC_STATIONS",
                                                   "PV_READ_XSEC_STATIONS",
                                                   "PV_WRITE_XSEC_TYPES",
                                                   "PV_READ_XSEC_TYPES",
                                                   "PV_WRITE_XSEC_P_TYPES",
                                                   "PV_READ_XSEC_P_TYPES",
                                                   "PV_WRITE_XSEC_DB_LINKS",
                                                   "PV_READ_XSEC_DB_LINKS",
                                                   "PV_WRITE_XSEC_NOTES",
                                                   "PV_READ_XSEC_NOTES",
                                                   "PV_GET_XSEC_NOTES_SIZE",
                                                   "PV_WRITE_XSEC_GEOMETRY_X",
                                                   "PV_READ_XSEC_GEOMETRY_X",
                                                   "PV_WRITE_XSEC_GEOMETRY_Y",
                                                   "PV_READ_XSEC_GEOMETRY_Y",
                                                   "PV_WRITE_XSEC_GEOMETRY_D",
                                                   "PV_READ_XSEC_GEOMETRY_D",
                                                   "PV_WRITE_XSEC_GEOMETRY_Z",
                                                   "PV_READ_XSEC_GEOMETRY_Z",
                                                   "PV_WRITE_XSEC_LINE_PROP_FROM",
                                                   "PV_READ_XSEC_LINE_PROP_FROM",
                                                   "PV_WRITE_XSEC_LINE_PROP_TO",
                                                   "PV_READ_XSEC_LINE_PROP_TO",
                                                   "PV_WRITE_XSEC_LINE_PROP_TYPE",
                                                   "PV_READ_XSEC_LINE_PROP_TYPE",
                                                   "PV_WRITE_XSEC_LINE_PROP_I_VALUE",
                                                   "PV_READ_XSEC_LINE_PROP_I_VALUE",
                                                   "PV_WRITE_XSEC_LINE_PROP_F_VALUE",
                                                   "PV_READ_XSEC_LINE_PROP_F_VALUE",
                                                   "PV_WRITE_XSEC_LINE_PROP_IDS",
                                                   "PV_READ_XSEC_LINE_PROP_IDS",
                                                   "PV_WRITE_XSEC_LINE_PROP_NAMES",
                                                   "PV_READ_XSEC_LINE_PROP_NAMES",
                                                   "PV_GET_XSEC_LINE_PROP_NAMES_SIZE",
                                                   "PV_WRITE_XSEC_LINE_PROP_DESCS",
                                                   "PV_READ_XSEC_LINE_PROP_DESCS",
                                                   "PV_GET_XSEC_LINE_PROP_DESCS_SIZE",
                                                   "PV_WRITE_XSEC_LINE_PROP_CATEGORIES",
                                                   "PV_READ_XSEC_LINE_PROP_CATEGORIES",
                                                   "PV_WRITE_XSEC_LINE_PROP_EXCLUSIVE",
                                                   "PV_READ_XSEC_LINE_PROP_EXCLUSIVE",
                                                   "PV_WRITE_XSEC_MATERIAL_COUNT",
                                                   "PV_READ_XSEC_MATERIAL_COUNT",
                                                   "PV_WRITE_XSEC_ENUM_COUNT",
                                                   "PV_READ_XSEC_ENUM_COUNT",
                                                   "PV_WRITE_XSEC_ENUM_PROP_IDS",
                                                   "PV_READ_XSEC_ENUM_PROP_IDS",
                                                   "PV_WRITE_XSEC_ENUM_VALUES",
                                                   "PV_READ_XSEC_ENUM_VALUES",
                                                   "PV_WRITE_XSEC_ENUM_NAMES",
                                                   "PV_READ_XSEC_ENUM_NAMES",
                                                   "PV_GET_XSEC_ENUM_NAMES_SIZE",
                                                   "PV_WRITE_XSEC_POINT_PROP_MEASURE",
                                                   "PV_READ_XSEC_POINT_PROP_MEASURE",
                                                   "PV_WRITE_XSEC_POINT_PROP_TYPE",
                                                   "PV_READ_XSEC_POINT_PROP_TYPE",
                                                   "PV_WRITE_XSEC_POINT_PROP_IDS",
                                                   "PV_READ_XSEC_POINT_PROP_IDS",
                                                   "PV_WRITE_XSEC_POINT_PROP_NAMES",
                                                   "PV_READ_XSEC_POINT_PROP_NAMES",
                                                   "PV_GET_XSEC_POINT_PROP_NAMES_SIZE",
                                                   "PV_WRITE_XSEC_POINT_PROP_DESCS",
                                                   "PV_READ_XSEC_POINT_PROP_DESCS",
                                                   "PV_GET_XSEC_POINT_PROP_DESCS_SIZE",
                                                   "PV_WRITE_XSEC_POINT_PROP_EXCLUSIVE",
                                                   "PV_READ_XSEC_POINT_PROP_EXCLUSIVE",
                                                   "PV_WRITE_XSEC_TOPO_NAMES",
                                                   "PV_READ_XSEC_TOPO_NAMES",
                                                   "PV_GET_XSEC_TOPO_NAMES_SIZE",
                                                   "PV_WRITE_XSEC_TOPO_DESCS",
                                                   "PV_READ_XSEC_TOPO_DESCS",
                                                   "PV_GET_XSEC_TOPO_DESCS_SIZE",
                                                   "PV_READ_XSEC_LINE_PROP_F_DEFAULTS",
                                                   "PV_WRITE_XSEC_LINE_PROP_F_DEFAULTS"};
// The creation of the group stands here together with the timestep writer and the readers, so this
// family covers the whole life of a path group.
const std::vector<std::string> k_paths = {
    "PV_CREATE_GEOMETRIC_PATH_GROUP",   "PV_WRITE_GEOMETRIC_PATH_TIMESTEP",
    "PV_GET_GEOMETRIC_PATH_NULL_VALUE", "PV_GET_GEOMETRIC_PATH_NUM_PATHS",
    "PV_GET_GEOMETRIC_PATH_NUM_TIMES",  "PV_GET_GEOMETRIC_PATH_DIMENSION",
    "PV_READ_GEOMETRIC_PATH_TIMES",     "PV_READ_GEOMETRIC_PATHS_AT_TIME",
    "PV_READ_GEOMETRIC_PATH_AT_TIMES",  "PV_READ_GEOMETRIC_PATHS_SUBSET"};
// The INITIALIZE names go with the PORTION names: the first opens a time step and hands back its
// index, and the second fills part of the step with that index.
const std::vector<std::string> k_datasets = {"PV_PREPARE_MULTI_DATASETS",
                                             "PV_CREATE_MULTI_DATASETS_GROUP",
                                             "PV_COUNT_MULTI_DATASETS_GROUPS",
                                             "PV_LIST_MULTI_DATASETS_GROUPS",
                                             "PV_READ_MULTI_DATASETS_GUID",
                                             "PV_OPEN_MESH_DATASETS_GROUP",
                                             "PV_CREATE_EXTENDABLE_SCALAR_DATASET",
                                             "PV_EXTEND_SCALAR_DATASET",
                                             "PV_SET_DATASET_TIMESTEP_MIN_MAX",
                                             "PV_WRITE_SCALAR_TIMESTEP_MIN_MAX",
                                             "PV_WRITE_SCALAR_TIMESTEP_PORTION",
                                             "PV_WRITE_VECTOR_TIMESTEP_MIN_MAX",
                                             "PV_WRITE_VECTOR_TIMESTEP_PORTION",
                                             "PV_WRITE_ACTIVITY_TIMESTEP",
                                             "PV_WRITE_ACTIVITY_TIMESTEP_PORTION",
                                             "PV_OPEN_SCALAR_DATASET_GROUP_BY_TYPE_NAME",
                                             "PV_OPEN_VECTOR_DATASET_GROUP_BY_TYPE_NAME",
                                             "PV_COUNT_SCALAR_DATASETS",
                                             "PV_LIST_SCALAR_DATASETS",
                                             "PV_COUNT_VECTOR_DATASETS",
                                             "PV_LIST_VECTOR_DATASETS",
                                             "PV_READ_REFTIME",
                                             "PV_SET_DATASET_NUM_TIMES",
                                             "PV_WRITE_SCALAR_VALUES_AT_INDICES",
                                             "PV_GET_DATASET_NUM_VALUES",
                                             "PV_GET_DATASET_NUM_ACTIVE",
                                             "PV_GET_DATASET_NUM_COMPONENTS",
                                             "PV_READ_DATASET_TIME_UNITS",
                                             "PV_READ_DATASET_MINS",
                                             "PV_READ_DATASET_MAXS",
                                             "PV_READ_ACTIVITY_TIMESTEP",
                                             "PV_READ_ACTIVITY_ACROSS_TIMES",
                                             "PV_READ_SCALAR_VALUE_ACROSS_TIMES",
                                             "PV_READ_SCALAR_VALUES_AT_INDICES",
                                             "PV_READ_VECTOR_VALUE_ACROSS_TIMES",
                                             "PV_SET_DATASET_LOCATION_IJK",
                                             "PV_READ_DATASET_LOCATION",
                                             "PV_READ_DATASET_LOCATION_IJ",
                                             "PV_READ_DATASET_LOCATION_IJK",
                                             "PV_READ_LOCAL_COORDS",
                                             "PV_INITIALIZE_ACTIVITY_TIMESTEP",
                                             "PV_INITIALIZE_VECTOR_TIMESTEP",
                                             "PV_INITIALIZE_SCALAR_TIMESTEP"};
// The reads of the horizontal units, the vertical datum and the vertical units are absent, though
// the round-trip test below calls them. A name added here without a row in the table fails the
// check for missing bindings.
const std::vector<std::string> k_coordinates = {
    "PV_READ_HORIZONTAL_DATUM",  "PV_READ_LATITUDE_INT",     "PV_READ_LONGITUDE_INT",
    "PV_READ_UTM_ZONE",          "PV_READ_SPC_ZONE",         "PV_READ_HPGN_AREA",
    "PV_READ_LATITUDE_DOUBLE",   "PV_READ_LONGITUDE_DOUBLE", "PV_READ_ELLIPSE",
    "PV_READ_MAJOR_R",           "PV_READ_MINOR_R",          "PV_WRITE_HORIZONTAL_DATUM",
    "PV_WRITE_HORIZONTAL_UNITS", "PV_WRITE_VERTICAL_DATUM",  "PV_WRITE_VERTICAL_UNITS",
    "PV_WRITE_LATITUDE_INT",     "PV_WRITE_LONGITUDE_INT",   "PV_WRITE_UTM_ZONE",
    "PV_WRITE_SPC_ZONE",         "PV_WRITE_HPGN_AREA",       "PV_WRITE_LATITUDE_DOUBLE",
    "PV_WRITE_LONGITUDE_DOUBLE", "PV_WRITE_ELLIPSE",         "PV_WRITE_MAJOR_R",
    "PV_WRITE_MINOR_R"};
const std::vector<std::string> k_calendar = {"PV_WRITE_GROUP_REFTIME", "PV_GROUP_REFTIME_EXISTS",
                                             "PV_READ_GROUP_REFTIME", "PV_CALENDAR_FROM_JULIAN"};

// Copies the binding column of the table in row order and keeps duplicates, which the test below
// has to see.
std::vector<std::string> table_names() {
  std::vector<std::string> names;
  for (const auto& row : zor::pv_binding_rows) names.emplace_back(row.binding);
  return names;
}

// Compares list and table in both directions, so a binding that is forgotten, repeated or unlisted
// is reported by its own name and not just as a wrong total.
TEST(PlovBindingTable, HoldsEveryBindingOfTheListOnce) {
  // A multiset keeps repeated names; a plain set would merge them and hide a name entered in two
  // families.
  std::multiset<std::string> expected;
  for (const auto* family : {&k_files, &k_groups, &k_properties, &k_meshes, &k_grids,
                             &k_cross_sections, &k_paths, &k_datasets, &k_coordinates, &k_calendar})
    expected.insert(family->begin(), family->end());
  // The families add up to 4 + 14 + 10 + 24 + 47 + 87 + 10 + 43 + 25 + 4 = 268. Adding or dropping
  // a binding means changing the list, the table and this number together.
  EXPECT_EQ(expected.size(), 268u);
  const std::vector<std::string> table = table_names();
  const std::multiset<std::string> got(table.begin(), table.end());
  // A name that stands twice in the table is visited twice here, so it is reported twice.
  for (const auto& n : got) EXPECT_EQ(got.count(n), 1u) << n << " appears more than once";
  for (const auto& n : expected) EXPECT_EQ(got.count(n), 1u) << n << " is missing";
  // The count must be exactly one, so this line also catches a name repeated in the list itself,
  // which the total alone would miss if another name had been dropped in exchange.
  for (const auto& n : got) EXPECT_EQ(expected.count(n), 1u) << n << " is not in the list";
}

// PV_ and the routine's name without its leading pv (or pvp), split into words at each capital
// and written in capitals with underscores; an entry is the routine's name and F.
std::string binding_name_of(std::string routine) {
  // An entry template names its routine inside: pv_entry::pvReadXsecTextsF<&plov::pvReadXsecNames>.
  const size_t open = routine.find('<');
  // Takes what lies between the angle brackets: the start skips the opening one, and the length,
  // size - open - 2, leaves out the closing one at the end. The example above becomes
  // &plov::pvReadXsecNames, which no longer starts with pv_entry, so the final letter of the
  // routine's name is kept.
  if (open != std::string::npos) routine = routine.substr(open + 1, routine.size() - open - 2);
  const bool entry = routine.starts_with("pv_entry::");
  // Drops everything up to the last pair of colons. The name must be qualified: without colons
  // rfind returns npos, and adding 2 wraps round to 1, which would cut off the first letter.
  routine = routine.substr(routine.rfind("::") + 2);
  if (entry) routine.pop_back();  // the F of an entry
  // The longer prefix has to be tested first. With just pv removed, pvpCloseAllObjects would keep
  // its second p and come out as PVP_CLOSE_ALL_OBJECTS.
  std::string rest = routine.starts_with("pvp") ? routine.substr(3) : routine.substr(2);
  if (rest.ends_with("UInt")) rest.replace(rest.size() - 4, 4, "Uint");
  // A run of capitals (IJK) is one word.
  std::string out = "PV";
  for (size_t i = 0; i < rest.size(); ++i) {
    // Positions past the end count as not capital, so the lambda can be asked about a neighbour
    // without a separate bounds check. The cast to unsigned char is needed because isupper is
    // undefined for negative values.
    const auto up = [&](size_t k) {
      return k < rest.size() && std::isupper(static_cast<unsigned char>(rest[k]));
    };
    const bool lower_next = i + 1 < rest.size() && !up(i + 1);
    // A capital starts a word at the beginning, after a character that is not a capital, or when a
    // small letter follows it. In IValue the V follows a capital but precedes a small a, which
    // gives I_VALUE; in IJK neither J nor K has a small letter after it, so the run stays
    // together.
    if (up(i) && (i == 0 || !up(i - 1) || lower_next)) out += '_';
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(rest[i])));
  }
  return out;
}

// First pins the naming rule on hand-picked names, one for each special case of binding_name_of,
// and then applies it to the whole table. If the rule itself breaks, the first lines fail and show
// that the table is not to blame.
TEST(PlovBindingTable, EachBindingCallsTheRoutineOfItsName) {
  EXPECT_EQ(binding_name_of("plov::pvReadScalarValuesAtIndex"), "PV_READ_SCALAR_VALUES_AT_INDEX");
  EXPECT_EQ(binding_name_of("plov::pvSetDatasetLocationIJK"), "PV_SET_DATASET_LOCATION_IJK");
  EXPECT_EQ(binding_name_of("plov::pvReadXsecLinePropIValue"), "PV_READ_XSEC_LINE_PROP_I_VALUE");
  EXPECT_EQ(binding_name_of("pv_entry::pvpCloseAllObjectsF"), "PV_CLOSE_ALL_OBJECTS");
  EXPECT_EQ(binding_name_of("pv_entry::pvReadXsecTextsF<&plov::pvReadXsecNames>"),
            "PV_READ_XSEC_NAMES");
  // The routine column is the text of the template argument, so a row that pairs a binding with a
  // neighbouring routine, such as a Y reader under an X name, shows up here even where both have
  // the same signature.
  for (const auto& row : zor::pv_binding_rows) {
    const std::string routine(row.routine);
    EXPECT_EQ(binding_name_of(routine), row.binding) << routine;
  }
}

// ---------------------------------------------------------------- argument kinds

// What a routine behind a binding received.
struct Received {
  // The fields ending in _in hold the value at entry, before record overwrites the argument. What
  // the caller gets back is checked on the caller's own variables.
  bool flag_in = false;
  std::string text;
  // The raw bytes of the text slots with their terminators, kept as characters and not as a string
  // so that the NULs between the slots can be compared too.
  std::vector<char> fixed;
  int64_t index_in = 0;
  bool flag_out_in = false;
  // Starts at -1 so that a 0 found here must have come from the binding and not from a record that
  // was never filled.
  int preset_in = -1;
  // Tells a refusal by the binding (0 calls) from a failure returned by the routine (1 call).
  int calls = 0;
} received;

// Stands in for a library routine with one argument of each kind. It notes what arrives, changes
// each output, and returns a status chosen by the first value, so a test can make it fail without
// another routine.
int record(bool flag, const char* text, const char* fixed, int length, int count, int64_t* index,
           bool* flag_out, int* preset, unsigned char* activity, int n, const float* values) {
  ++received.calls;
  received.flag_in = flag;
  received.text = text;
  // Reads count slots of length + 1 bytes each, the extra byte being the terminator. With length 2
  // and count 3 that is 9 bytes, so the binding must have laid the texts out in a buffer of its
  // own of that size.
  received.fixed.assign(fixed, fixed + static_cast<size_t>(count) * (length + 1));
  received.index_in = *index;
  *index = int64_t{1} << 33 | 7;  // only the low 32 bits reach the caller
  received.flag_out_in = *flag_out;
  *flag_out = true;
  received.preset_in = *preset;
  *preset = 41;
  // Writes 0, 2, 4, 0 for n = 4. Values other than 1 are used on purpose: the caller must see 0,
  // 1, 1, 0, which shows that the binding reduces each flag and does not just widen the byte.
  for (int i = 0; i < n; ++i) activity[i] = static_cast<unsigned char>(i % 3 == 0 ? 0 : 2 * i);
  // A negative first value makes the call fail with -7, otherwise it succeeds with 5. Both are
  // unlikely to be produced by the binding itself, so a matching status must have been passed
  // through.
  return values[0] < 0 ? -7 : 5;
}

using namespace zor::pv_binding;
using Recorded = Binding<&record, Flag, Text, FixedTexts<3, 4>, In<int>, In<int>, Index64, FlagOut,
                         Preset0, Activity<9>, In<int>, Arr<const float, 9, 4>>;
// The numbers in the kinds are positions in the argument list counted from 0: 3 is length, 4 is
// count and 9 is n. The fixed texts therefore need length x count characters, the activity n
// entries, and the values n x count. Moving an argument of record means changing these numbers as
// well.
constexpr Recorded recorded{};

// Tests the argument kinds on record alone, without a file, so a failure here lies in the
// conversion and not in the library.
class PlovBindingKinds : public ::testing::Test {
 protected:
  // The record is one object shared by the tests, so it is cleared before each of them; otherwise
  // calls would go on counting from the test before.
  void SetUp() override { received = Received{}; }
};

// The successful call. The inputs are chosen so that a value passed on unconverted would be
// noticed: a flag of -2, a negative index, a preset of 17 and an activity array full of fives.
TEST_F(PlovBindingKinds, EachArgumentReachesTheRoutineAsItsKindSays) {
  int index = -3, flag = 9, preset = 17, status = 0;
  std::vector<int> activity(4, 5);
  const std::vector<float> values(12, 1.0f);
  // The field of 6 characters is 2 x 3, and the 12 values are 4 x 3, so each array is exactly as
  // long as its kind demands. The caller gives no terminator and no array length.
  recorded(-2, "  Sand bed \t  ", "ab cd ", 2, 3, index, flag, preset, activity, 4, values, status);
  EXPECT_EQ(received.calls, 1);
  EXPECT_EQ(status, 5);
  // The text loses its trailing blanks but keeps the leading ones and the tab, so trimming stops
  // at the first character from the end that is not a space.
  EXPECT_TRUE(received.flag_in);  // any non-zero value is true
  EXPECT_EQ(received.text, "  Sand bed \t");
  // Three texts of exactly two characters each, blanks kept, each in a slot ending in a NUL.
  EXPECT_EQ(std::string(received.fixed.begin(), received.fixed.end()),
            std::string("ab\0 c\0d \0", 9));
  EXPECT_EQ(received.index_in, -3);  // sign-extended
  // The routine stored 2^33 + 7 in its 64-bit index. The caller's index has 32 bits and gets 7,
  // the remainder after 2^33 is dropped.
  EXPECT_EQ(index, 7);
  // The caller's 9 arrives as true, so an output flag is also converted on the way in.
  EXPECT_TRUE(received.flag_out_in);
  EXPECT_EQ(flag, 1);
  // The routine sees 0 although the caller's variable held 17. This kind hides the old value from
  // the routine but still returns the new one.
  EXPECT_EQ(received.preset_in, 0);
  EXPECT_EQ(preset, 41);
  EXPECT_EQ(activity, std::vector<int>({0, 1, 1, 0}));
}

// The failing call. Scalar outputs are still copied back, while the activity array is left as it
// was, so a caller never takes the flags of a failed read for data.
TEST_F(PlovBindingKinds, ReturnedFlagsReadOneOrZeroAndFailuresKeepTheActivityArray) {
  int index = 0, flag = 0, preset = 0, status = 0;
  std::vector<int> activity(4, 5);
  // The leading -1 makes record return -7. Eight values are given where 4 x 1 = 4 are needed,
  // which also shows that a longer array is accepted.
  const std::vector<float> values = {-1, 0, 0, 0, 0, 0, 0, 0};
  recorded(0, "", "xyz", 3, 1, index, flag, preset, activity, 4, values, status);
  EXPECT_EQ(status, -7);
  EXPECT_FALSE(received.flag_in);
  EXPECT_EQ(received.text, "");
  EXPECT_EQ(std::string(received.fixed.begin(), received.fixed.end()), std::string("xyz\0", 4));
  EXPECT_EQ(flag, 1);  // the routine set it
  // The routine did write 0, 2, 4, 0 into the buffer it was given. The fives survive because the
  // binding copies that buffer back just on success.
  EXPECT_EQ(activity, std::vector<int>(4, 5));
}

// A length check in the binding is the last place where a short array can be noticed, because the
// routine gets bare pointers. The refusal has to come before the call, hence the check that
// nothing was recorded.
TEST_F(PlovBindingKinds, ShortArraysAreRefusedBeforeTheRoutineIsCalled) {
  struct Case {
    const char* what;
    std::string fixed;
    int length, count;
    size_t activity, values;
    int n;
  };
  // In each case one array is one entry short and the others fit exactly: 3 of 4 flags, 11 of 4 x
  // 3 values, 5 of 2 x 3 characters. A failure therefore points at the check of one kind.
  const std::vector<Case> cases = {
      {"activity", "abcdef", 2, 3, 3, 12, 4},
      {"values (n x count)", "abcdef", 2, 3, 4, 11, 4},
      {"fixed texts (length x count)", "abcde", 2, 3, 4, 12, 4},
  };
  for (const auto& c : cases) {
    // SetUp runs once for the whole test, so the record is cleared again for each case.
    received = Received{};
    int index = 0, flag = 0, preset = 3, status = 0;
    std::vector<int> activity(c.activity, 5);
    std::vector<float> values(c.values, 1.0f);
    recorded(1, "t", c.fixed, c.length, c.count, index, flag, preset, activity, c.n, values,
             status);
    EXPECT_EQ(status, plov::PV_ERROR_OUT_OF_RANGE) << c.what;
    EXPECT_EQ(received.calls, 0) << c.what;
    // The preset kind puts 0 in front of the routine, but on a refusal the caller's 3 stays: the
    // checks come before an argument is touched.
    EXPECT_EQ(preset, 3) << c.what;
  }
}

// ---------------------------------------------------------------- families on real files

class PlovBindingFamily : public PlovTest {
 protected:
  // Uses EXPECT because a fatal ASSERT can return just from a void function. If the creation fails
  // the test goes on with the id as the routine left it, and the later calls fail as well.
  hid_t create(const std::string& name) {
    hid_t f = -1;
    EXPECT_GT(plov::pvCreateFile(file(name).c_str(), &f, false), 0);
    return f;
  }
  // h5dump of a whole file without its first line (which names the file).
  std::string dump_body(const std::string& name) {
    // The file must be closed before it is dumped, so that what was written is on disk for the
    // separate h5dump process.
    std::string d = run_tool({"h5dump", file(name)});
    // If the dump has no line break, find gives npos, adding 1 wraps to 0, and the whole text is
    // returned unchanged.
    return d.substr(d.find('\n') + 1);
  }
};

// Pairs each binding with the direct call: the status must be the same, and the version is also
// compared with the fixed value 2.0 so that two equal failures cannot pass.
TEST_F(PlovBindingFamily, FilesVersionsAndOpenObjects) {
  float v = 0, direct = 0;
  int st = 0;
  zor::PV_GET_LIBRARY_VERSION(v, st);
  EXPECT_EQ(st, plov::pvGetLibraryVersion(&direct));
  EXPECT_EQ(v, 2.0f);
  hid_t f = create("files.h5"), g = -1;
  zor::PV_GET_FILE_VERSION(f, v, st);
  EXPECT_EQ(st, plov::pvGetFileVersion(f, &direct));
  EXPECT_GE(st, 0);
  EXPECT_EQ(v, 2.0f);
  ASSERT_GT(plov::pvCreateGenericGroup(f, "G", &g), 0);
  int count = -5, direct_count = -5;
  zor::PV_GET_NUM_OPEN_OBJECTS(f, count, st);
  EXPECT_EQ(st, plov::pvGetNumOpenObjects(f, &direct_count));
  EXPECT_EQ(count, 2);  // the file and its group
  // Neither the group nor the file is closed one by one. The count of open identifiers falling
  // back to its value at the start of the test shows that this one call released both.
  zor::PV_CLOSE_ALL_OBJECTS(f, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(plov::pvpCountOpenIdentifiers(), open_ids_at_start_);
}

// Builds the same groups in two files, one through the bindings with blank-padded names and one
// directly with plain names, and compares the dumps at the end. A blank left on a name would make
// the dumps differ.
TEST_F(PlovBindingFamily, TypedGroupsTheirCountsListsAndPaths) {
  hid_t fb = create("groups_binding.h5"), fd = create("groups_direct.h5");
  hid_t hs = 0, g = -1;
  int st = 0;
  // The new group comes back twice, in g and in hs. A caller can test the last argument like a
  // status, since a valid identifier is above 0, and still use the first as the handle.
  zor::PV_CREATE_MESH_GROUP(fb, "Run/Mesh A   ", g, hs);
  EXPECT_EQ(hs, g);
  ASSERT_GT(hs, 0);
  plov::pvCloseGroup(g);
  zor::PV_CREATE_GRID_GROUP(fb, "Run/Grid   ", g, hs);
  ASSERT_GT(hs, 0);
  plov::pvCloseGroup(g);
  zor::PV_CREATE_CROSS_SECTION_GROUP(fb, "XS ", g, hs);
  ASSERT_GT(hs, 0);
  plov::pvCloseGroup(g);
  zor::PV_CREATE_COORDINATE_GROUP(fb, g, hs);
  ASSERT_GT(hs, 0);
  plov::pvCloseGroup(g);
  // The three routines have the same signature, so they fit in one list, and the path is picked by
  // comparing the function pointer. The order is that of the binding calls above.
  for (auto make :
       {&plov::pvCreateMeshGroup, &plov::pvCreateGridGroup, &plov::pvCreateCrossSectionGroup}) {
    const char* path = make == &plov::pvCreateMeshGroup   ? "Run/Mesh A"
                       : make == &plov::pvCreateGridGroup ? "Run/Grid"
                                                          : "XS";
    ASSERT_GT(make(fd, path, &g), 0);
    plov::pvCloseGroup(g);
  }
  ASSERT_GT(plov::pvCreateCoordinateGroup(fd, &g), 0);
  plov::pvCloseGroup(g);

  int n = 0, len = 0, dn = 0, dlen = 0;
  // The length returned is that of the longest path with its terminator, so n x len characters
  // hold the whole list with one slot per path.
  zor::PV_COUNT_MESH_GROUPS(fb, n, len, st);
  EXPECT_EQ(st, plov::pvCountMeshGroups(fd, &dn, &dlen));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(len, 11);  // "Run/Mesh A" and its terminator
  std::vector<char> list(static_cast<size_t>(n) * len, '#');
  zor::PV_LIST_MESH_GROUPS(fb, n, len, list, st);
  EXPECT_EQ(st, 1);
  EXPECT_STREQ(list.data(), "Run/Mesh A");
  // Asks for 1 slot of 12 characters while the list holds 11. The binding knows the true size of
  // the list and refuses.
  zor::PV_LIST_MESH_GROUPS(fb, n, len + 1, list, st);  // the field is one character short
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);
  zor::PV_COUNT_GRID_GROUPS(fb, n, len, st);
  EXPECT_EQ(n, 1);
  // The list was sized for the mesh path of 11 characters, which is enough for the shorter grid
  // and cross-section paths that reuse it.
  zor::PV_LIST_GRID_GROUPS(fb, n, len, list, st);
  EXPECT_STREQ(list.data(), "Run/Grid");
  zor::PV_COUNT_CROSS_SECTION_GROUPS(fb, n, len, st);
  EXPECT_EQ(st, plov::pvCountCrossSectionGroups(fd, &dn, &dlen));
  EXPECT_EQ(n, 1);
  zor::PV_LIST_CROSS_SECTION_GROUPS(fb, n, len, list, st);
  EXPECT_STREQ(list.data(), "XS");
  zor::PV_COUNT_GEOMETRIC_PATH_GROUPS(fb, n, len, st);
  EXPECT_EQ(st, plov::pvCountGeometricPathGroups(fd, &dn, &dlen));
  EXPECT_EQ(n, 0);
  // There is nothing to list, so the count is 0. Just the status is compared with the direct call,
  // whatever that status is.
  zor::PV_LIST_GEOMETRIC_PATH_GROUPS(fb, 0, 1, list, st);
  EXPECT_EQ(st, plov::pvListGeometricPathGroups(fd, 0, 1, list.data()));

  ASSERT_GT(plov::pvOpenGroup(fb, "Run/Grid", &g), 0);
  // The path is reported without a leading slash, so the length is 8 characters plus the
  // terminator.
  zor::PV_GET_OBJECT_PATH_LENGTH(g, len, st);
  EXPECT_EQ(len, 9);  // "Run/Grid" and its terminator
  std::vector<char> path(len, '#');
  zor::PV_GET_OBJECT_PATH(g, len, path, st);
  EXPECT_GE(st, 0);
  EXPECT_STREQ(path.data(), "Run/Grid");
  plov::pvCloseGroup(g);
  plov::pvCloseFile(fb);
  plov::pvCloseFile(fd);
  EXPECT_EQ(dump_body("groups_binding.h5"), dump_body("groups_direct.h5"));
}

// Writes one property of each type through the bindings, then checks type, size and content by the
// reading bindings, by direct calls and in the dump.
TEST_F(PlovBindingFamily, Properties) {
  hid_t f = create("props.h5"), p = -1, hs = 0;
  int st = 0;
  const std::vector<int> ints = {4, -1, 9};
  // 4000000000 is above 2147483647, the largest signed 32-bit number, so it would come back
  // negative or fail if the binding treated the array as signed.
  const std::vector<unsigned> uints = {7u, 4000000000u};
  const std::vector<double> doubles = {0.25, -3.5};
  zor::PV_WRITE_PROPERTY_STRING(f, "Bed   ", "  Sand bed   ", st);
  EXPECT_GE(st, 0);
  zor::PV_WRITE_PROPERTY_INT(f, "Cells ", 3, ints, -1, st);
  EXPECT_GE(st, 0);
  zor::PV_WRITE_PROPERTY_UINT(f, "Ids", 2, uints, -1, st);
  EXPECT_GE(st, 0);
  zor::PV_WRITE_PROPERTY_DOUBLE(f, "Levels", 2, doubles, 1, st);
  EXPECT_GE(st, 0);
  // Three values are asked of an array of two. The loop below finds that the property does not
  // exist, so the refusal left nothing behind in the file.
  zor::PV_WRITE_PROPERTY_DOUBLE(f, "Short", 3, doubles, 1, st);
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);

  struct Case {
    const char* name;
    int exists, type;
  };
  // The last number is the type code expected for a string (4), an integer (1), an unsigned
  // integer (5) and a double (3). The refused property has no type, hence the 0, which is not
  // used.
  for (const auto& c : {Case{"Bed", 1, 4}, Case{"Cells", 1, 1}, Case{"Ids", 1, 5},
                        Case{"Levels", 1, 3}, Case{"Short", 0, 0}}) {
    // Starts at 7 so that a 0 or 1 read afterwards must have been stored by the binding.
    int exists = 7, type = 0, direct_type = 0;
    zor::PV_DOES_PROPERTY_EXIST(f, c.name, exists, st);
    EXPECT_EQ(exists, c.exists) << c.name;
    if (!c.exists) continue;
    zor::PV_GET_PROPERTY_TYPE(f, c.name, type, st);
    EXPECT_EQ(st, plov::pvGetPropertyType(f, c.name, &direct_type));
    EXPECT_EQ(type, c.type) << c.name;
  }
  int count = 0, size = 0;
  zor::PV_GET_PROPERTY_STRING_LENGTH(f, "Bed", count, size, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(count, 1);
  // The two leading blanks count and the three trailing ones do not: 2 + 8 + 1 for the terminator
  // gives 11.
  EXPECT_EQ(size, 11);  // "  Sand bed" and its terminator
  std::vector<char> text(20, '#');
  zor::PV_READ_PROPERTY_STRING(f, "Bed", 1, 20, text, st);
  EXPECT_GE(st, 0);
  EXPECT_STREQ(text.data(), "  Sand bed");
  // The size given, 21, is one more than the field holds, so the binding refuses before the
  // routine could write past the end.
  zor::PV_READ_PROPERTY_STRING(f, "Bed", 1, 21, text, st);
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);
  std::vector<double> back(2);
  zor::PV_READ_PROPERTY_DOUBLE(f, "Levels", 2, back, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(back, doubles);
  int direct_back[3] = {};
  EXPECT_GE(plov::pvReadPropertyInt(f, "Cells", 3, direct_back), 0);
  EXPECT_EQ(std::vector<int>(direct_back, direct_back + 3), ints);

  // The group must exist before it can be opened. It is created directly and closed again, so that
  // the handle tested below comes from the binding.
  ASSERT_GT(plov::pvCreatePropertyGroup(f, &p), 0);
  plov::pvCloseGroup(p);
  zor::PV_OPEN_PROPERTY_GROUP(f, p, hs);
  ASSERT_GT(hs, 0);
  EXPECT_EQ(hs, p);
  plov::pvCloseGroup(p);
  plov::pvCloseFile(f);
  // Looks at the stored bytes through h5dump, since a writer and a reader with the same mistake
  // would agree with each other.
  std::string bed = run_tool({"h5dump", "-d", "/Bed", file("props.h5")});
  EXPECT_NE(bed.find("STRSIZE 11;"), std::string::npos) << bed;
  EXPECT_NE(bed.find("\"  Sand bed\""), std::string::npos) << bed;
  std::string ids = run_tool({"h5dump", "-d", "/Ids", file("props.h5")});
  EXPECT_NE(ids.find("H5T_STD_U32LE"), std::string::npos) << ids;
  EXPECT_NE(ids.find("4000000000"), std::string::npos) << ids;
}

// A binding that creates or opens a group below a parent.
using GroupMaker = std::function<void(hid_t, hid_t&, hid_t&)>;

// One value read by a binding and by its routine directly: the same status and value, and
// the value expected where one is given.
template <class T>
struct OneValue {
  // Names the case in the failure messages, as the loop that runs the cases gives no other hint
  // which one failed.
  const char* what;
  hid_t group;
  // A std::function, so that bindings of different types fit in one table; the routines share one
  // signature and can be plain pointers.
  std::function<void(hid_t, T&, int&)> binding;
  int (*routine)(hid_t, T*);
  // Left empty where the test has no fixed value, for instance where the group lacks the item.
  // Then it is enough that binding and routine agree.
  std::optional<T> expected;
};

// Runs each case twice on the same group, through the binding and directly. Both values start from
// zero, so if both calls fail alike and store nothing the case still passes; give an expected
// value where the read has to succeed.
template <class T>
void check_one_values(const std::vector<OneValue<T>>& cases) {
  for (const auto& c : cases) {
    T value{}, direct{};
    int status = 0;
    c.binding(c.group, value, status);
    EXPECT_EQ(status, c.routine(c.group, &direct)) << c.what;
    EXPECT_EQ(value, direct) << c.what;
    if (c.expected) {
      EXPECT_EQ(value, *c.expected) << c.what;
    }
  }
}

// The same dataset written through the bindings and directly.
void write_datasets(hid_t f, bool binding) {
  using namespace zor;
  // The groups are s for Run/Depth, v for Run/Vel and e for Run/Sed. The binding branch and the
  // direct branch must stay in step call by call, as the files they leave are compared.
  hid_t s = -1, v = -1, e = -1, hs = 0;
  // The bindings return the index of a step in 32 bits, the routines in 64 bits, so each branch
  // has its own variable.
  int st = 0, index = 0;
  int64_t index64 = 0;
  // The vector data are three locations of two components, (3, 4), (0, 0) and (6, 8), with
  // magnitudes 5, 0 and 10. This is where the minimum 0 and maximum 10 given with the first vector
  // step come from.
  const std::vector<float> a = {1, 2, 3}, b = {-4, 5}, vec = {3, 4, 0, 0, 6, 8};
  const std::vector<unsigned char> on = {1, 0, 1}, part = {1, 1};
  // The locations are counted from 1 and are out of order on purpose: 30 goes to location 3 and 10
  // to location 1, which turns 1, 2, 3 into 10, 2, 30.
  const std::vector<int> at = {3, 1};
  const std::vector<float> at_values = {30, 10};
  if (binding) {
    // Names and units are padded with blanks here and plain in the direct branch, so equal dumps
    // also show the trimming. The statuses are overwritten by the next call; the caller checks the
    // library's messages instead.
    PV_CREATE_EXTENDABLE_SCALAR_DATASET(f, "Run/Sed  ", "kg ", "Hours  ", -9.0f, -1, e, hs);
    PV_WRITE_SCALAR_TIMESTEP_MIN_MAX(e, 0.5, 3, a, 0.0f, 9.0f, st);
    PV_EXTEND_SCALAR_DATASET(e, 4, st);
    PV_SET_DATASET_LOCATION_IJK(e, 1, 2, 3, st);
    PV_CREATE_SCALAR_DATASET(f, "Run/Depth", "m", "Seconds", 0, s, hs);
    // Opens step 1 with its size, time and extremes but without values. It has to come before the
    // portion write, which needs the index it returns.
    PV_INITIALIZE_SCALAR_TIMESTEP(s, 1.0, 3, -1.0f, 1.0f, index, st);
    EXPECT_EQ(index, 1);
    // Fills two locations from location 2 on, so the step reads fill, -4, 5, and location 1 keeps
    // the fill value.
    PV_WRITE_SCALAR_TIMESTEP_PORTION(s, index, 2, 2, b, st);
    // Replaces the extremes -1 and 1 given when the step was opened by those of the data now in
    // it. The readers' test finds -4 and 5 for step 1.
    PV_SET_DATASET_TIMESTEP_MIN_MAX(s, index, -4.0f, 5.0f, st);
    PV_INITIALIZE_ACTIVITY_TIMESTEP(s, 3, index, st);
    // Sets locations 2 and 3 active. Location 1 was not written, and the readers' test finds it
    // inactive.
    PV_WRITE_ACTIVITY_TIMESTEP_PORTION(s, index, 2, 2, part, st);
    PV_WRITE_SCALAR_TIMESTEP(s, 2.0, 3, a, st);
    // Takes no step index. The readers' test finds these flags at step 2, the step whose values
    // have just been written, so the order of the two calls matters.
    PV_WRITE_ACTIVITY_TIMESTEP(s, 3, on, st);
    PV_WRITE_SCALAR_VALUES_AT_INDICES(s, 2, 2, at, at_values, st);
    PV_CREATE_VECTOR_DATASET(f, "Run/Vel", "m/s", "Hours", 0, v, hs);
    PV_WRITE_VECTOR_TIMESTEP_MIN_MAX(v, 0.0, 3, 2, vec, 0.0f, 10.0f, st);
    // The largest magnitude in this step is 5, that of the pair (3, 4) written next.
    PV_INITIALIZE_VECTOR_TIMESTEP(v, 1.0, 3, 2, 0.0f, 5.0f, index, st);
    EXPECT_EQ(index, 2);
    // Writes one location of two components, starting at location 3 and component 1. Just the
    // first two of the six numbers, 3 and 4, are used.
    PV_WRITE_VECTOR_TIMESTEP_PORTION(v, index, 1, 2, 3, 1, vec, st);
    PV_SET_DATASET_NUM_TIMES(v, 2, st);
  } else {
    // The same calls with the same values and in the same order, with plain names and the 64-bit
    // index handed from the opening of a step to the writing of its portion.
    plov::pvCreateExtendableScalarDataset(f, "Run/Sed", "kg", "Hours", -9.0f, -1, &e);
    plov::pvWriteScalarTimestepMinMax(e, 0.5, 3, a.data(), 0.0f, 9.0f);
    plov::pvExtendScalarDataset(e, 4);
    plov::pvSetDatasetLocationIJK(e, 1, 2, 3);
    plov::pvCreateScalarDataset(f, "Run/Depth", "m", "Seconds", 0, &s);
    plov::pvInitializeScalarTimestep(s, 1.0, 3, -1.0f, 1.0f, &index64);
    plov::pvWriteScalarTimestepPortion(s, index64, 2, 2, b.data());
    plov::pvSetDatasetTimestepMinMax(s, index64, -4.0f, 5.0f);
    plov::pvInitializeActivityTimestep(s, 3, &index64);
    plov::pvWriteActivityTimestepPortion(s, index64, 2, 2, part.data());
    plov::pvWriteScalarTimestep(s, 2.0, 3, a.data());
    plov::pvWriteActivityTimestep(s, 3, on.data());
    plov::pvWriteScalarValuesAtIndices(s, 2, 2, at.data(), at_values.data());
    plov::pvCreateVectorDataset(f, "Run/Vel", "m/s", "Hours", 0, &v);
    plov::pvWriteVectorTimestepMinMax(v, 0.0, 3, 2, vec.data(), 0.0f, 10.0f);
    plov::pvInitializeVectorTimestep(v, 1.0, 3, 2, 0.0f, 5.0f, &index64);
    plov::pvWriteVectorTimestepPortion(v, index64, 1, 2, 3, 1, vec.data());
    plov::pvSetDatasetNumTimes(v, 2);
  }
  // Closes the three groups in both branches, so the caller has just the file left to close.
  for (hid_t g : {s, v, e}) plov::pvCloseGroup(g);
}

// Compares the files as a whole, so a wrong attribute or extreme is noticed even where no reader
// is tested for it.
TEST_F(PlovBindingFamily, DatasetWritersLeaveWhatDirectCallsLeave) {
  hid_t fb = create("ds_binding.h5"), fd = create("ds_direct.h5");
  write_datasets(fb, true);
  write_datasets(fd, false);
  plov::pvCloseFile(fb);
  plov::pvCloseFile(fd);
  // Two runs that failed in the same way would leave equal files. The empty message list rules
  // that out.
  EXPECT_TRUE(zor::test::plov_messages().empty());
  const std::string body = dump_body("ds_binding.h5");
  EXPECT_EQ(body, dump_body("ds_direct.h5"));
  // The activity of step 2 as written: 1 0 1.
  std::string active = run_tool({"h5dump", "-d", "/Run/Depth/Active", file("ds_binding.h5")});
  // h5dump counts rows from 0, so row 1 is time step 2.
  EXPECT_NE(active.find("(1,0): 1, 0, 1"), std::string::npos) << active;
}

// The data are written directly, so a fault in a writing binding cannot hide one in a reading
// binding. Results are compared with the direct call, with the numbers known from write_datasets,
// or with both.
TEST_F(PlovBindingFamily, DatasetReadersGiveWhatDirectCallsGive) {
  hid_t f = create("ds.h5"), s = -1, v = -1, e = -1, hs = 0;
  write_datasets(f, false);
  int st = 0;
  zor::PV_OPEN_GROUP(f, "Run/Depth", s, hs);
  ASSERT_GT(hs, 0);
  zor::PV_OPEN_GROUP(f, "Run/Vel", v, hs);
  ASSERT_GT(hs, 0);
  zor::PV_OPEN_GROUP(f, "Run/Sed", e, hs);
  ASSERT_GT(hs, 0);

  // Counts and sizes: binding against direct call, and against the written dataset.
  using namespace zor;
  // The number of components is known for the vector dataset; for the scalar one and for the two
  // location items just the agreement with the routine is asked.
  check_one_values<int>(
      {{"values", s, PV_GET_DATASET_NUM_VALUES, plov::pvGetDatasetNumValues, 3},
       {"active", s, PV_GET_DATASET_NUM_ACTIVE, plov::pvGetDatasetNumActive, 3},
       {"components", v, PV_GET_DATASET_NUM_COMPONENTS, plov::pvGetDatasetNumComponents, 2},
       {"components of a scalar",
        s,
        PV_GET_DATASET_NUM_COMPONENTS,
        plov::pvGetDatasetNumComponents,
        {}},
       {"location", e, PV_READ_DATASET_LOCATION, plov::pvReadDatasetLocation, {}},
       {"local coordinates", e, PV_READ_LOCAL_COORDS, plov::pvReadLocalCoords, {}}});
  int i = 0, j = 0, k = 0;
  zor::PV_READ_DATASET_LOCATION_IJK(e, i, j, k, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(std::vector<int>({i, j, k}), std::vector<int>({1, 2, 3}));
  zor::PV_READ_DATASET_LOCATION_IJ(e, i, j, st);
  // The location was stored with three indices, so reading it as a pair is compared by status
  // alone.
  EXPECT_EQ(st, plov::pvReadDatasetLocationIJ(e, &i, &j));

  // Seven letters and the terminator fill the 8 characters exactly, and a field of 7 is refused
  // below.
  std::vector<char> units(8, '#');
  zor::PV_READ_DATASET_TIME_UNITS(s, units, st);
  EXPECT_GE(st, 0);
  EXPECT_STREQ(units.data(), "Seconds");
  std::vector<char> small(7, '#');
  zor::PV_READ_DATASET_TIME_UNITS(s, small, st);
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);

  std::vector<float> mins(2), maxs(2);
  zor::PV_READ_DATASET_MINS(s, 2, mins, st);
  EXPECT_GE(st, 0);
  zor::PV_READ_DATASET_MAXS(s, 2, maxs, st);
  EXPECT_GE(st, 0);
  // Just the extremes of step 1, set by hand in write_datasets, are checked against fixed numbers.
  EXPECT_EQ(mins[0], -4.0f);
  EXPECT_EQ(maxs[0], 5.0f);

  // Step 1 of Depth: fill, -4, 5; step 2: 10, 2, 30 (1 2 3 then the values at indices).
  std::vector<float> across(2);
  // The arguments are the location 3, then the first and last step. The result has one value per
  // step: 5 from the portion and 30 from the values written at indices.
  zor::PV_READ_SCALAR_VALUE_ACROSS_TIMES(s, 3, 1, 2, across, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(across, std::vector<float>({5, 30}));
  const std::vector<int> at = {1, 2};
  std::vector<float> values(4), direct(4);
  // The values of one step stand together, in the order of the locations asked. Entries 0 and 1
  // belong to step 1, and entries 2 and 3, the 10 and the 2, to step 2.
  zor::PV_READ_SCALAR_VALUES_AT_INDICES(s, 2, at, 1, 2, values, st);
  EXPECT_EQ(st, plov::pvReadScalarValuesAtIndices(s, 2, at.data(), 1, 2, direct.data()));
  EXPECT_EQ(values, direct);
  EXPECT_EQ(values[2], 10.0f);
  EXPECT_EQ(values[3], 2.0f);
  zor::PV_READ_SCALAR_VALUES_AT_INDICES(s, 2, at, 1, 3, values, st);  // 6 values asked
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);

  // Activity: n 32-bit flags of 1 or 0 (step 1: 0 1 1 from the portion, step 2: 1 0 1).
  std::vector<int> flags(3, 9);
  zor::PV_READ_ACTIVITY_TIMESTEP(s, 1, 3, flags, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(flags, std::vector<int>({0, 1, 1}));
  zor::PV_READ_ACTIVITY_TIMESTEP(s, 2, 3, flags, st);
  EXPECT_EQ(flags, std::vector<int>({1, 0, 1}));
  std::vector<int> across_flags(2, 9);
  // Location 2 was active in step 1 and inactive in step 2, which gives 1, 0.
  zor::PV_READ_ACTIVITY_ACROSS_TIMES(s, 2, 1, 2, across_flags, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(across_flags, std::vector<int>({1, 0}));

  // Location 3 of the vector: (6, 8) at step 1, the portion's (3, 4) at step 2.
  std::vector<float> vec(4), direct_vec(4);
  // Asks location 3 over steps 1 to 2 with two components, giving 2 x 2 numbers with the
  // components of a step side by side.
  zor::PV_READ_VECTOR_VALUE_ACROSS_TIMES(v, 3, 1, 2, 2, vec, st);
  EXPECT_EQ(st, plov::pvReadVectorValueAcrossTimes(v, 3, 1, 2, 2, direct_vec.data()));
  EXPECT_EQ(vec, direct_vec);
  EXPECT_EQ(vec, std::vector<float>({6, 8, 3, 4}));

  double jd = 0;
  zor::PV_READ_REFTIME(s, jd, st);
  EXPECT_LT(st, 0);  // none written
  EXPECT_EQ(st, plov::pvReadReftime(s, &jd));
  for (hid_t g : {s, v, e}) zor::PV_CLOSE_GROUP(g, st);

  // The child group named literally "DATASET SCALAR"; there is no "DATASET VECTOR".
  hid_t typed = -1, by_name = -1;
  // The library has no such group of its own in this file, so one is made under the name the
  // binding looks for.
  ASSERT_GT(plov::pvCreateGenericGroup(f, "DATASET SCALAR", &typed), 0);
  plov::pvCloseGroup(typed);
  // Here the identifier is the single result; there is no separate status, and a failure shows as
  // a negative identifier, as in the vector case below.
  zor::PV_OPEN_SCALAR_DATASET_GROUP_BY_TYPE_NAME(f, by_name);
  ASSERT_GT(by_name, 0);
  int len = 0;
  zor::PV_GET_OBJECT_PATH_LENGTH(by_name, len, st);
  EXPECT_EQ(len, 15);  // "DATASET SCALAR" and its terminator
  plov::pvCloseGroup(by_name);
  zor::PV_OPEN_VECTOR_DATASET_GROUP_BY_TYPE_NAME(f, by_name);
  EXPECT_LT(by_name, 0);

  int n = 0;
  zor::PV_COUNT_SCALAR_DATASETS(f, n, len, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(n, 2);
  // The longest path sets the slot size for the whole list: 9 letters and the terminator give 10,
  // although Run/Sed needs just 8.
  EXPECT_EQ(len, 10);  // "Run/Depth" and its terminator
  std::vector<char> list(static_cast<size_t>(n) * len);
  zor::PV_LIST_SCALAR_DATASETS(f, n, len, list, st);
  EXPECT_EQ(st, 1);
  EXPECT_STREQ(list.data(), "Run/Depth");
  // The second path starts one full slot after the first, at character 10, and not directly behind
  // the end of the first text.
  EXPECT_STREQ(list.data() + len, "Run/Sed");
  zor::PV_COUNT_VECTOR_DATASETS(f, n, len, st);
  EXPECT_EQ(n, 1);
  // The list still holds 20 characters from the two scalar paths, enough for this one path.
  zor::PV_LIST_VECTOR_DATASETS(f, n, len, list, st);
  EXPECT_STREQ(list.data(), "Run/Vel");
  plov::pvCloseFile(f);
}

// A value written by one binding and read back by another and by the routine directly.
template <class T>
struct RoundTrip {
  // Names the case in the failure messages.
  const char* what;
  std::function<void(hid_t, T, int&)> write;
  std::function<void(hid_t, T&, int&)> read;
  int (*routine)(hid_t, T*);
  T value;
};

// Writes through a binding, then reads twice, through the reading binding and directly. The direct
// read shows that the value is right in the file and not just undone by a matching mistake in the
// reading binding.
template <class T>
void check_round_trips(hid_t g, const std::vector<RoundTrip<T>>& cases) {
  for (const auto& c : cases) {
    // Starts at -1, so a writing binding that fails to set its status is reported.
    int st = -1;
    c.write(g, c.value, st);
    EXPECT_GE(st, 0) << c.what;
    T back{}, direct{};
    c.read(g, back, st);
    EXPECT_EQ(st, c.routine(g, &direct)) << c.what;
    EXPECT_EQ(back, c.value) << c.what;
    EXPECT_EQ(direct, c.value) << c.what;
  }
}

TEST_F(PlovBindingFamily, CoordinatesRoundTrip) {
  using namespace zor;
  // The integers go into the coordinate group of the file, the doubles into a second one below
  // another group.
  hid_t f = create("coords.h5"), g = -1, other = -1, hs = 0;
  PV_CREATE_COORDINATE_GROUP(f, g, hs);
  ASSERT_GT(hs, 0);
  check_round_trips<int>(
      g, {{"horizontal datum", PV_WRITE_HORIZONTAL_DATUM, PV_READ_HORIZONTAL_DATUM,
           plov::pvReadHorizontalDatum, 1},
          {"horizontal units", PV_WRITE_HORIZONTAL_UNITS, PV_READ_HORIZONTAL_UNITS,
           plov::pvReadHorizontalUnits, 2},
          {"vertical datum", PV_WRITE_VERTICAL_DATUM, PV_READ_VERTICAL_DATUM,
           plov::pvReadVerticalDatum, 3},
          {"vertical units", PV_WRITE_VERTICAL_UNITS, PV_READ_VERTICAL_UNITS,
           plov::pvReadVerticalUnits, 4},
          {"latitude", PV_WRITE_LATITUDE_INT, PV_READ_LATITUDE_INT, plov::pvReadLatitudeInt, -1},
          {"longitude", PV_WRITE_LONGITUDE_INT, PV_READ_LONGITUDE_INT, plov::pvReadLongitudeInt, 1},
          {"UTM zone", PV_WRITE_UTM_ZONE, PV_READ_UTM_ZONE, plov::pvReadUtmZone, 17},
          {"SPC zone", PV_WRITE_SPC_ZONE, PV_READ_SPC_ZONE, plov::pvReadSpcZone, 3701},
          {"HPGN area", PV_WRITE_HPGN_AREA, PV_READ_HPGN_AREA, plov::pvReadHpgnArea, 12},
          {"ellipse", PV_WRITE_ELLIPSE, PV_READ_ELLIPSE, plov::pvReadEllipse, 5}});
  // Latitude and longitude are one attribute each, written once: the doubles go to another
  // coordinate group.
  plov::pvCloseGroup(g);
  // A coordinate group is made below a parent, so a generic group gives the second one a place of
  // its own.
  ASSERT_GT(plov::pvCreateGenericGroup(f, "Other", &other), 0);
  PV_CREATE_COORDINATE_GROUP(other, g, hs);
  ASSERT_GT(hs, 0);
  // The parent can be closed at once: in HDF5 the identifier of the child group stays valid
  // without it.
  plov::pvCloseGroup(other);
  // The latitude has 14 digits and a float keeps about 7, so a binding that passed through single
  // precision would fail the exact comparison.
  check_round_trips<double>(
      g, {{"latitude", PV_WRITE_LATITUDE_DOUBLE, PV_READ_LATITUDE_DOUBLE,
           plov::pvReadLatitudeDouble, 30.123456789012},
          {"longitude", PV_WRITE_LONGITUDE_DOUBLE, PV_READ_LONGITUDE_DOUBLE,
           plov::pvReadLongitudeDouble, -88.5},
          {"major radius", PV_WRITE_MAJOR_R, PV_READ_MAJOR_R, plov::pvReadMajorR, 6378137.0},
          {"minor radius", PV_WRITE_MINOR_R, PV_READ_MINOR_R, plov::pvReadMinorR, 6356752.314245}});
  plov::pvCloseGroup(g);
  plov::pvCloseFile(f);
}

// The conversion is checked on one date in each era, and the reference time of a group before it
// is written, after it, and after a second attempt.
TEST_F(PlovBindingFamily, CalendarAndGroupReferenceTimes) {
  struct Case {
    // An era of 1 goes with the year 2013 and 0 with the year 4713 BCE; the year itself is
    // positive in both. Julian days begin at noon, which is why a midnight has the fraction .5.
    double jd;
    int era, y, m, d, h, mi, s;
  };
  // 17 June 2013 at midnight; noon of 1 January 4713 BCE is Julian day 0.
  for (const auto& c :
       {Case{2456460.5, 1, 2013, 6, 17, 0, 0, 0}, Case{0.0, 0, 4713, 1, 1, 12, 0, 0}}) {
    int era = 5, y, m, d, h, mi, s, st = 0;
    zor::PV_CALENDAR_FROM_JULIAN(era, y, m, d, h, mi, s, c.jd, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(std::vector<int>({era, y, m, d, h, mi, s}),
              std::vector<int>({c.era, c.y, c.m, c.d, c.h, c.mi, c.s}));
  }
  hid_t f = create("reftime.h5"), g = -1;
  ASSERT_GT(plov::pvCreateGenericGroup(f, "R", &g), 0);
  // Starts at 3 so that the 0 read below must come from the binding.
  int exists = 3, st = 0;
  zor::PV_GROUP_REFTIME_EXISTS(g, exists, st);
  EXPECT_EQ(exists, 0);
  zor::PV_WRITE_GROUP_REFTIME(g, 2456460.5, st);
  EXPECT_GE(st, 0);
  zor::PV_WRITE_GROUP_REFTIME(g, 1.0, st);
  EXPECT_LT(st, 0);  // written once
  zor::PV_GROUP_REFTIME_EXISTS(g, exists, st);
  EXPECT_EQ(exists, 1);
  double jd = 0, direct = 0;
  zor::PV_READ_GROUP_REFTIME(g, jd, st);
  EXPECT_EQ(st, plov::pvReadGroupReftime(g, &direct));
  // The refused second write asked for 1.0. The first value is still there, so the refusal did not
  // change the file.
  EXPECT_EQ(jd, 2456460.5);
  plov::pvCloseGroup(g);
  plov::pvCloseFile(f);
}

// A mesh of four nodes and two elements (a triangle and a quadrilateral), written through the
// bindings or directly.
void write_mesh(hid_t f, bool binding) {
  using namespace zor;
  // Each element has a row of four node numbers counted from 1. The triangle uses three, and its
  // row is filled up with 0: 1 2 3 0, then 1 3 4 2 for the quadrilateral.
  const std::vector<int> types = {3, 4}, ids = {1, 2, 3, 0, 1, 3, 4, 2};
  // The z values differ from node to node, so coordinates stored in the wrong order would show.
  // Node 2 is (1, 0, -2), the row looked for in the dump.
  const std::vector<double> x = {0, 1, 1, 0}, y = {0, 0, 1, 1}, z = {-1, -2, -3, -4};
  hid_t m = -1, p = -1, hs = 0;
  int st = 0;
  if (binding) {
    PV_CREATE_MESH_GROUP(f, "Mesh  ", m, hs);
    PV_SET_NUMBER_OF_ELEMENTS(m, 2, st);
    PV_WRITE_ELEMENT_TYPES(m, 2, types, -1, st);
    PV_WRITE_ELEMENT_NODE_IDS(m, 2, 4, ids, -1, st);
    PV_SET_NUMBER_OF_NODES(m, 4, st);
    PV_WRITE_NODE_LOCATIONS_X(m, 4, x, -1, st);
    PV_WRITE_NODE_LOCATIONS_Y(m, 4, y, st);
    PV_WRITE_NODE_LOCATIONS_Z(m, 4, z, st);
    // The conversion to GroupMaker gives the bindings one common type, which the list needs; the
    // routines below already share a signature. The groups are made in the same order in both
    // branches.
    for (const auto& make :
         {GroupMaker(PV_CREATE_MESH_PROPERTY_GROUP), GroupMaker(PV_CREATE_MESH_NODE_PROPERTY_GROUP),
          GroupMaker(PV_CREATE_MESH_ELEMENT_PROPERTY_GROUP)}) {
      make(m, p, hs);
      plov::pvCloseGroup(p);
    }
  } else {
    plov::pvCreateMeshGroup(f, "Mesh", &m);
    plov::pvSetNumberOfElements(m, 2);
    plov::pvWriteElementTypes(m, 2, types.data(), -1);
    plov::pvWriteElementNodeIds(m, 2, 4, ids.data(), -1);
    plov::pvSetNumberOfNodes(m, 4);
    plov::pvWriteNodeLocationsX(m, 4, x.data(), -1);
    plov::pvWriteNodeLocationsY(m, 4, y.data());
    plov::pvWriteNodeLocationsZ(m, 4, z.data());
    for (auto make : {plov::pvCreateMeshPropertyGroup, plov::pvCreateMeshNodePropertyGroup,
                      plov::pvCreateMeshElementPropertyGroup}) {
      make(m, &p);
      plov::pvCloseGroup(p);
    }
  }
  // The property groups were closed as they were made, so the mesh group is the last one open
  // here.
  plov::pvCloseGroup(m);
}

// A group opened through a binding is the group the routine opens: its path.
void expect_opens(const GroupMaker& open, hid_t parent, const std::string& path) {
  // ASSERT leaves this helper but not the test that called it, so a group that fails to open is
  // reported and the test goes on with the next one.
  hid_t g = -1, hs = 0;
  int len = 0, st = 0;
  open(parent, g, hs);
  ASSERT_GT(hs, 0) << path;
  EXPECT_EQ(hs, g) << path;
  zor::PV_GET_OBJECT_PATH_LENGTH(g, len, st);
  // At least one character is allotted, so that data() points to an empty text if the length came
  // back as 0; the check of the path then fails in the ordinary way.
  std::vector<char> text(static_cast<size_t>(std::max(len, 1)));
  zor::PV_GET_OBJECT_PATH(g, len, text, st);
  EXPECT_EQ(std::string(text.data()), path);
  plov::pvCloseGroup(g);
}

// The order matters: the direct file is closed early, while the binding file stays open for the
// readers and for a second mesh, which is why just the group /Mesh is compared at the end.
TEST_F(PlovBindingFamily, MeshWritersAndReaders) {
  using namespace zor;
  hid_t fb = create("mesh_binding.h5"), fd = create("mesh_direct.h5");
  write_mesh(fb, true);
  write_mesh(fd, false);
  plov::pvCloseFile(fd);
  EXPECT_TRUE(zor::test::plov_messages().empty());

  hid_t m = -1, hs = 0;
  int st = 0;
  ASSERT_GT(plov::pvOpenGroup(fb, "Mesh", &m), 0);
  // A mesh with two element types has no single type, so no value is expected there, just the same
  // answer as from the routine.
  check_one_values<int>(
      {{"elements", m, PV_GET_NUMBER_OF_ELEMENTS, plov::pvGetNumberOfElements, 2},
       {"nodes", m, PV_GET_NUMBER_OF_NODES, plov::pvGetNumberOfNodes, 4},
       {"nodes per element", m, PV_GET_MAX_NODES_IN_ELEMENT, plov::pvGetMaxNodesInElement, 4},
       {"single type of a mixed mesh",
        m,
        PV_READ_ELEMENT_SINGLE_TYPE,
        plov::pvReadElementSingleType,
        {}}});
  // Starts at 7, so the 0 below is an answer and not a value left over.
  int same = 7;
  PV_ARE_ALL_ELEMENTS_SAME_TYPE(m, same, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(same, 0);
  std::vector<int> types(2), ids(8);
  PV_READ_ELEMENT_TYPES(m, 2, types, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(types, std::vector<int>({3, 4}));
  PV_READ_ELEMENT_NODE_IDS(m, 2, 4, ids, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(ids, std::vector<int>({1, 2, 3, 0, 1, 3, 4, 2}));
  PV_READ_ELEMENT_NODE_IDS(m, 2, 5, ids, st);  // 10 numbers asked of a field of 8
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);
  std::vector<double> x(4), y(4), z(4);
  PV_READ_NODE_LOCATIONS_X(m, 4, x, st);
  EXPECT_GE(st, 0);
  PV_READ_NODE_LOCATIONS_Y(m, 4, y, st);
  PV_READ_NODE_LOCATIONS_Z(m, 4, z, st);
  EXPECT_EQ(x, std::vector<double>({0, 1, 1, 0}));
  EXPECT_EQ(y, std::vector<double>({0, 0, 1, 1}));
  EXPECT_EQ(z, std::vector<double>({-1, -2, -3, -4}));
  // The field has room for 3 numbers, so the binding lets the call through. It is the routine that
  // refuses, because the mesh has 4 nodes, and its own error code comes back.
  PV_READ_NODE_LOCATIONS_Z(m, 3, z, st);
  EXPECT_EQ(st, plov::PV_ERROR_MESH_DATA);
  expect_opens(PV_OPEN_MESH_PROPERTY_GROUP, m, "Mesh/PROPERTIES");
  expect_opens(PV_OPEN_MESH_NODE_PROPERTY_GROUP, m, "Mesh/Nodes/PROPERTIES");
  expect_opens(PV_OPEN_MESH_ELEMENT_PROPERTY_GROUP, m, "Mesh/Elements/PROPERTIES");
  plov::pvCloseGroup(m);

  // A mesh of one element type: the single type fills every entry.
  hid_t one = -1;
  PV_CREATE_MESH_GROUP(fb, "One", one, hs);
  ASSERT_GT(hs, 0);
  PV_SET_NUMBER_OF_ELEMENTS(one, 3, st);
  // Stores the type 3 once for the mesh. Reading the types afterwards still gives one entry per
  // element, 3, 3, 3.
  PV_WRITE_ELEMENT_SINGLE_TYPE(one, 3, st);
  EXPECT_GE(st, 0);
  PV_ARE_ALL_ELEMENTS_SAME_TYPE(one, same, st);
  EXPECT_EQ(same, 1);
  std::vector<int> three(3);
  PV_READ_ELEMENT_TYPES(one, 3, three, st);
  EXPECT_EQ(three, std::vector<int>({3, 3, 3}));
  plov::pvCloseGroup(one);
  plov::pvCloseFile(fb);

  // The mixed mesh is the same in both files; NodeLocs holds x, y, z per node.
  const std::string mesh_b = run_tool({"h5dump", "-g", "/Mesh", file("mesh_binding.h5")});
  const std::string mesh_d = run_tool({"h5dump", "-g", "/Mesh", file("mesh_direct.h5")});
  // Both texts are cut at the first line break, since the first line names the file and would
  // differ.
  EXPECT_EQ(mesh_b.substr(mesh_b.find('\n')), mesh_d.substr(mesh_d.find('\n')));
  EXPECT_NE(mesh_b.find("(1,0): 1, 0, -2,"), std::string::npos) << mesh_b;
}

// A 3-D grid of 2 x 3 x 2 cells, placed and turned, written through the bindings or directly.
void write_grid(hid_t f, bool binding) {
  using namespace zor;
  // The coordinates are the edges of the cells, one more than there are cells: 3 for 2 cells along
  // I, 4 for 3 along J and 3 for 2 along K. The counts passed with them below follow from this.
  const std::vector<double> ci = {0, 10, 20}, cj = {0, 5, 10, 15}, ck = {0, 1, 2};
  const std::vector<double> layers = {0.5, 1.5};
  hid_t g = -1, p = -1, hs = 0;
  int st = 0;
  if (binding) {
    // The roll is left out in both branches on purpose. The readers' test uses it as the value
    // that does not exist.
    PV_CREATE_GRID_GROUP(f, "Grid", g, hs);
    PV_SET_GRID_TYPE(g, 1, st);
    PV_SET_NUMBER_OF_DIMENSIONS(g, 3, st);
    PV_SET_EXTRUSION_TYPE(g, 0, st);
    PV_SET_ORIGIN(g, 100.0, 200.0, -5.0, st);
    PV_SET_ORIENTATION(g, 1, st);
    PV_SET_BEARING(g, 30.0, st);
    PV_SET_DIP(g, 0.5, st);
    PV_SET_COMPUTATIONAL_ORIGIN(g, 2, st);
    PV_SET_DIRECTION(g, 3, st);
    PV_SET_NUM_I(g, 2, st);
    PV_SET_NUM_J(g, 3, st);
    PV_SET_NUM_K(g, 2, st);
    PV_WRITE_COORDS_I(g, 3, ci, st);
    PV_WRITE_COORDS_J(g, 4, cj, st);
    PV_WRITE_COORDS_K(g, 3, ck, st);
    // Both numbers are 2, so this call would not show a mix-up of the two arguments.
    PV_WRITE_EXTRUDE_VALUES(g, 2, 2, layers, st);
    for (const auto& make :
         {GroupMaker(PV_CREATE_GRID_PROPERTY_GROUP), GroupMaker(PV_CREATE_GRID_CELL_PROPERTY_GROUP),
          GroupMaker(PV_CREATE_GRID_NODE_PROPERTY_GROUP)}) {
      make(g, p, hs);
      plov::pvCloseGroup(p);
    }
  } else {
    plov::pvCreateGridGroup(f, "Grid", &g);
    plov::pvSetGridType(g, 1);
    plov::pvSetNumberOfDimensions(g, 3);
    plov::pvSetExtrusionType(g, 0);
    plov::pvSetOrigin(g, 100.0, 200.0, -5.0);
    plov::pvSetOrientation(g, 1);
    plov::pvSetBearing(g, 30.0);
    plov::pvSetDip(g, 0.5);
    plov::pvSetComputationalOrigin(g, 2);
    plov::pvSetDirection(g, 3);
    plov::pvSetNumI(g, 2);
    plov::pvSetNumJ(g, 3);
    plov::pvSetNumK(g, 2);
    plov::pvWriteCoordsI(g, 3, ci.data());
    plov::pvWriteCoordsJ(g, 4, cj.data());
    plov::pvWriteCoordsK(g, 3, ck.data());
    plov::pvWriteExtrudeValues(g, 2, 2, layers.data());
    for (auto make : {plov::pvCreateGridPropertyGroup, plov::pvCreateGridCellPropertyGroup,
                      plov::pvCreateGridNodePropertyGroup}) {
      make(g, &p);
      plov::pvCloseGroup(p);
    }
  }
  plov::pvCloseGroup(g);
}

// Reads back each part of the grid, then tries calls that must fail, and compares the files last,
// so that a trace of a refused call would show as a difference.
TEST_F(PlovBindingFamily, GridWritersAndReaders) {
  using namespace zor;
  hid_t fb = create("grid_binding.h5"), fd = create("grid_direct.h5");
  write_grid(fb, true);
  write_grid(fd, false);
  plov::pvCloseFile(fd);
  EXPECT_TRUE(zor::test::plov_messages().empty());
  hid_t g = -1;
  int st = 0;
  ASSERT_GT(plov::pvOpenGroup(fb, "Grid", &g), 0);
  check_one_values<int>(
      {{"grid type", g, PV_GET_GRID_TYPE, plov::pvGetGridType, 1},
       {"extrusion type", g, PV_GET_EXTRUSION_TYPE, plov::pvGetExtrusionType, 0},
       {"dimensions", g, PV_GET_NUMBER_OF_DIMENSIONS, plov::pvGetNumberOfDimensions, 3},
       {"orientation", g, PV_GET_ORIENTATION, plov::pvGetOrientation, 1},
       {"computational origin", g, PV_GET_COMPUTATIONAL_ORIGIN, plov::pvGetComputationalOrigin, 2},
       {"direction", g, PV_GET_DIRECTION, plov::pvGetDirection, 3},
       {"NumI", g, PV_GET_NUM_I, plov::pvGetNumI, 2},
       {"NumJ", g, PV_GET_NUM_J, plov::pvGetNumJ, 3},
       {"NumK", g, PV_GET_NUM_K, plov::pvGetNumK, 2},
       {"layers", g, PV_GET_EXTRUDE_LAYERS, plov::pvGetExtrudeLayers, 2}});
  // The roll has no expected value. Binding and routine have to agree on status and value for an
  // item that is missing.
  check_one_values<double>({{"bearing", g, PV_GET_BEARING, plov::pvGetBearing, 30.0},
                            {"dip", g, PV_GET_DIP, plov::pvGetDip, 0.5},
                            {"roll (never set)", g, PV_GET_ROLL, plov::pvGetRoll, {}}});
  // Flags of what exists, 1 or 0 whatever the field held: the roll was never set.
  struct Exists {
    // Names the flag in the failure messages.
    const char* what;
    std::function<void(hid_t, int&, int&)> binding;
    int expected;
  };
  for (const auto& c :
       {Exists{"origin", PV_ORIGIN_EXISTS, 1}, Exists{"bearing", PV_BEARING_EXISTS, 1},
        Exists{"dip", PV_DIP_EXISTS, 1}, Exists{"roll", PV_ROLL_EXISTS, 0},
        Exists{"computational origin", PV_COMP_ORIGIN_EXISTS, 1},
        Exists{"direction", PV_DIRECTION_EXISTS, 1}}) {
    // Set to 5 again for each case, so a flag left over from the case before cannot pass for an
    // answer.
    int flag = 5;
    c.binding(g, flag, st);
    // The status tells that the question was answered, and the flag gives the answer: a missing
    // roll is status 1 with flag 0, not a failure.
    EXPECT_EQ(st, 1) << c.what;
    EXPECT_EQ(flag, c.expected) << c.what;
  }
  double x = 0, y = 0, z = 0;
  PV_GET_ORIGIN(g, x, y, z, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({100.0, 200.0, -5.0}));
  std::vector<double> ci(3), cj(4), ck(3), layers(2);
  PV_READ_COORDS_I(g, 3, ci, st);
  EXPECT_GE(st, 0);
  PV_READ_COORDS_J(g, 4, cj, st);
  PV_READ_COORDS_K(g, 3, ck, st);
  PV_READ_EXTRUDE_VALUES(g, 2, layers, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(ci, std::vector<double>({0, 10, 20}));
  EXPECT_EQ(cj, std::vector<double>({0, 5, 10, 15}));
  EXPECT_EQ(ck, std::vector<double>({0, 1, 2}));
  EXPECT_EQ(layers, std::vector<double>({0.5, 1.5}));
  // The field of 4 can hold the 3 numbers asked, so the binding passes the call on and the routine
  // refuses it for not matching the 4 stored. The next call asks for 5, more than the field holds,
  // and the binding refuses it itself.
  PV_READ_COORDS_J(g, 3, cj, st);  // another length than stored
  EXPECT_EQ(st, plov::pvReadCoordsJ(g, 3, cj.data()));
  EXPECT_LT(st, 0);
  PV_READ_COORDS_J(g, 5, cj, st);  // a field too short for the count
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);
  expect_opens(PV_OPEN_GRID_PROPERTY_GROUP, g, "Grid/PROPERTIES");
  expect_opens(PV_OPEN_GRID_CELL_PROPERTY_GROUP, g, "Grid/GridCellProps");
  expect_opens(PV_OPEN_GRID_NODE_PROPERTY_GROUP, g, "Grid/GridNodeProps");
  // The grid has 3 dimensions and type 1. The refused values 4 must leave these as they are, which
  // the comparison of the dumps below confirms, as the other file never got these calls.
  PV_SET_NUMBER_OF_DIMENSIONS(g, 4, st);
  EXPECT_EQ(st, plov::PV_ERROR_GRID_DIMS);
  PV_SET_GRID_TYPE(g, 4, st);
  EXPECT_EQ(st, plov::PV_ERROR_GRID_ENUM);
  plov::pvCloseGroup(g);
  plov::pvCloseFile(fb);
  EXPECT_EQ(dump_body("grid_binding.h5"), dump_body("grid_direct.h5"));
}

// Follows one Guid through the preparation of a file, the listing of its groups and the reading of
// the text, and then from a mesh to its group of datasets.
TEST_F(PlovBindingFamily, MultiDatasetGroups) {
  using namespace zor;
  const std::string guid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const std::string name = file("multi.h5");
  hid_t f = -1, g = -1, hs = 0;
  int st = 0;
  // The four texts are padded with blanks. The call hands back both a file and a group, and each
  // has to be closed by the caller.
  PV_PREPARE_MULTI_DATASETS(name + "    ", "Sim/Results  ", "Run 1  ", guid + "   ", 1, f, g, st);
  ASSERT_EQ(st, 1);
  ASSERT_GT(f, 0);
  ASSERT_GT(g, 0);
  int len = 0;
  PV_GET_OBJECT_PATH_LENGTH(g, len, st);
  // The path joins the two names given above: 11 characters, a slash, 5 characters and the
  // terminator make 18.
  EXPECT_EQ(len, 18);  // "Sim/Results/Run 1" and its terminator
  plov::pvCloseGroup(g);
  plov::pvCloseFile(f);
  // Another Guid for the same group is refused.
  PV_PREPARE_MULTI_DATASETS(name, "Sim/Results", "", "another", 3, f, g, st);
  EXPECT_EQ(st, -1);

  // Opened afresh, so what is read below comes from the file and not from handles of the
  // preparation.
  ASSERT_GT(plov::pvOpenFile(name.c_str(), &f, false), 0);
  int n = 0;
  PV_COUNT_MULTI_DATASETS_GROUPS(f, n, len, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(n, 1);
  // The group that counts is Sim/Results, which holds the Guid, and not the group Run 1 below it.
  EXPECT_EQ(len, 12);  // "Sim/Results" and its terminator
  std::vector<char> list(static_cast<size_t>(n) * len, '#');
  PV_LIST_MULTI_DATASETS_GROUPS(f, n, len, list, st);
  EXPECT_EQ(st, 1);
  EXPECT_STREQ(list.data(), "Sim/Results");
  ASSERT_GT(plov::pvOpenGroup(f, "Sim/Results", &g), 0);
  // A Guid has 36 characters, so 37 is the smallest field that fits it with its terminator and 36
  // is one too few.
  std::vector<char> text(37, '#'), direct(37, '#'), short_field(36, '#');
  PV_READ_MULTI_DATASETS_GUID(g, text, st);
  EXPECT_EQ(st, plov::pvReadMultiDatasetsGuid(g, direct.data()));
  EXPECT_GE(st, 0);
  EXPECT_EQ(std::string(text.data()), guid);
  PV_READ_MULTI_DATASETS_GUID(g, short_field, st);
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);
  // The refused field still has its filling, so the text was not cut short and stored in part.
  EXPECT_EQ(short_field, std::vector<char>(36, '#'));
  plov::pvCloseGroup(g);

  hid_t made = -1;
  PV_CREATE_MULTI_DATASETS_GROUP(f, "Other  ", "1234  ", made, hs);
  ASSERT_GT(hs, 0);
  EXPECT_EQ(hs, made);
  PV_READ_MULTI_DATASETS_GUID(made, text, st);
  EXPECT_STREQ(text.data(), "1234");
  plov::pvCloseGroup(made);

  // The Datasets group of a mesh takes the mesh's Guid property.
  hid_t mesh = -1, props = -1, datasets = -1;
  ASSERT_GT(plov::pvCreateMeshGroup(f, "Mesh", &mesh), 0);
  ASSERT_GT(plov::pvCreateMeshPropertyGroup(mesh, &props), 0);
  // The Guid is written as an ordinary string property into the property group of the mesh. It has
  // to be there before the group of datasets is opened, as that call takes it over.
  PV_WRITE_PROPERTY_STRING(props, "Guid", guid, st);
  plov::pvCloseGroup(props);
  PV_OPEN_MESH_DATASETS_GROUP(mesh, datasets, hs);
  ASSERT_GT(hs, 0);
  EXPECT_EQ(hs, datasets);
  PV_READ_MULTI_DATASETS_GUID(datasets, text, st);
  EXPECT_EQ(std::string(text.data()), guid);
  plov::pvCloseGroup(datasets);
  plov::pvCloseGroup(mesh);
  PV_OPEN_MESH_DATASETS_GROUP(f, datasets, hs);  // the file is no mesh
  EXPECT_LT(hs, 0);
  plov::pvCloseFile(f);
}

// ---------------------------------------------------------------- cross sections

// A numeric table of a cross-section group: written through a binding into one group and
// directly into another, read back through a binding and directly.
template <class T>
struct XsecTable {
  // Names the table in the failure messages.
  const char* what;
  // The arguments are the group, the count, the values, one more integer passed on to the routine,
  // and the status. The span carries its own length, which the routine's pointer does not.
  std::function<void(hid_t, int, std::span<const T>, int, int&)> write;
  int (*write_routine)(hid_t, int, const T*, int);
  std::function<void(hid_t, int&, std::span<T>, int&)> read;
  // The last argument is the room in the array. The binding has no such argument, since it can
  // take the room from the span.
  int (*read_routine)(hid_t, int*, T*, int);
};

// The same for a table of section (or material) number i.
template <class T>
struct XsecSectionTable {
  // Names the table in the failure messages.
  const char* what;
  // The first integer is the number of the section or material and the second the count of values;
  // both are plain integers, so swapping them would compile.
  std::function<void(hid_t, int, int, std::span<const T>, int, int&)> write;
  int (*write_routine)(hid_t, int, int, const T*, int);
  std::function<void(hid_t, int, int&, std::span<T>, int&)> read;
  int (*read_routine)(hid_t, int, int*, T*, int);
};

// A string table: the binding writes texts of exactly the given length from one field and reads
// (count, texts, slot size) where the routine reads (count, slot size, texts).
struct XsecTexts {
  // Names the table in the failure messages.
  const char* what;
  // The field holds the texts one after another without terminators. The integers are the count
  // before it and the text length and one more number behind it; that last number has no
  // counterpart in the routine.
  std::function<void(hid_t, int, std::string_view, int, int, int&)> write;
  int (*write_routine)(hid_t, int, int, const char*);
  std::function<void(hid_t, int&, std::span<char>, int&, int&)> read;
  // Gives the count and the slot size including the terminator, so it tells how large the field
  // for a read must be.
  std::function<void(hid_t, int&, int&, int&)> size;
  int (*size_routine)(hid_t, int*, int*);
};

// Writes the same three values into a through the binding and into b directly, and leaves the
// comparison of the two files to the caller. The values must be three, as the count is fixed here.
template <class T>
void check_xsec_tables(hid_t a, hid_t b, const std::vector<XsecTable<T>>& tables,
                       const std::vector<T>& values) {
  for (const auto& t : tables) {
    int st = 0;
    t.write(a, 3, values, 1, st);
    EXPECT_GE(st, 0) << t.what;
    EXPECT_GE(t.write_routine(b, 3, values.data(), 1), 0) << t.what;
    int count = 0, direct_count = 0;
    // One entry more than is stored. The routine is told of a room of 4, and the entry left over
    // is 0 in both arrays, so they can be compared whole.
    std::vector<T> back(4), direct(4);
    t.read(a, count, back, st);
    EXPECT_EQ(st, t.read_routine(a, &direct_count, direct.data(), 4)) << t.what;
    EXPECT_GE(st, 0) << t.what;
    EXPECT_EQ(count, 3) << t.what;
    EXPECT_EQ(std::vector<T>(back.begin(), back.begin() + 3), values) << t.what;
    EXPECT_EQ(back, direct) << t.what;
    // A room of 2 for 3 stored values has to fail. The status is that of the routine given the
    // same room.
    std::vector<T> small(2);
    t.read(a, count, small, st);
    EXPECT_EQ(st, t.read_routine(a, &direct_count, direct.data(), 2)) << t.what;
    EXPECT_LT(st, 0) << t.what;
  }
}

// Works like the check above, but for number 1 of two. The caller must have written the counts of
// sections and materials first, since a count of 2 is what makes number 7 invalid.
template <class T>
void check_xsec_section_tables(hid_t a, hid_t b, const std::vector<XsecSectionTable<T>>& tables,
                               const std::vector<T>& values) {
  for (const auto& t : tables) {
    int st = 0;
    t.write(a, 1, 3, values, -1, st);
    EXPECT_GE(st, 0) << t.what;
    EXPECT_GE(t.write_routine(b, 1, 3, values.data(), -1), 0) << t.what;
    int count = 0, direct_count = 0;
    std::vector<T> back(3), direct(3);
    t.read(a, 1, count, back, st);
    EXPECT_EQ(st, t.read_routine(a, 1, &direct_count, direct.data(), 3)) << t.what;
    EXPECT_GE(st, 0) << t.what;
    EXPECT_EQ(count, 3) << t.what;
    EXPECT_EQ(back, values) << t.what;
    // An unlikely count, so that a value stored by the next read would be noticed.
    count = -5;
    t.read(a, 0, count, back, st);  // never written for section 0: nothing changes
    EXPECT_EQ(st, t.read_routine(a, 0, &direct_count, direct.data(), 3)) << t.what;
    EXPECT_EQ(count, -5) << t.what;
    // Number 0 is valid but empty and leaves the count alone; number 7 lies outside the table and
    // gives a failure.
    t.read(a, 7, count, back, st);  // no such section
    EXPECT_LT(st, 0) << t.what;
  }
}

// The cross-section group a is filled through the bindings and b directly, table by table. The
// counts come first and the comparison of the closed files comes last.
TEST_F(PlovBindingFamily, CrossSections) {
  using namespace zor;
  hid_t fa = create("xs_binding.h5"), fb = create("xs_direct.h5"), a = -1, b = -1, hs = 0;
  int st = 0;
  PV_CREATE_CROSS_SECTION_GROUP(fa, "XS", a, hs);
  ASSERT_GT(hs, 0);
  ASSERT_GT(plov::pvCreateCrossSectionGroup(fb, "XS", &b), 0);
  // The binding takes the count itself, the routine a pointer to it, which is why the direct calls
  // need the variables two and three.
  PV_WRITE_XSEC_COUNT(a, 2, -1, st);
  EXPECT_GE(st, 0);
  int two = 2, n = 0;
  EXPECT_GE(plov::pvWriteXsecCount(b, &two, -1), 0);
  PV_READ_XSEC_COUNT(a, n, st);
  EXPECT_EQ(n, 2);
  PV_WRITE_XSEC_MATERIAL_COUNT(a, two, -1, st);
  EXPECT_GE(st, 0);
  EXPECT_GE(plov::pvWriteXsecMaterialCount(b, &two, -1), 0);
  PV_READ_XSEC_MATERIAL_COUNT(a, n, st);
  EXPECT_EQ(n, 2);
  // The enumeration count belongs to a material, here number 0, while the enumeration tables below
  // are written for number 1.
  PV_WRITE_XSEC_ENUM_COUNT(a, 0, 3, -1, st);
  EXPECT_GE(st, 0);
  int three = 3;
  EXPECT_GE(plov::pvWriteXsecEnumCount(b, 0, &three, -1), 0);
  PV_READ_XSEC_ENUM_COUNT(a, 0, n, st);
  EXPECT_EQ(n, 3);

  // The -8 among the values shows that the sign is kept.
  check_xsec_tables<int>(
      a, b,
      {{"ids", PV_WRITE_XSEC_IDS, plov::pvWriteXsecIds, PV_READ_XSEC_IDS, plov::pvReadXsecIds},
       {"types", PV_WRITE_XSEC_TYPES, plov::pvWriteXsecTypes, PV_READ_XSEC_TYPES,
        plov::pvReadXsecTypes},
       {"p types", PV_WRITE_XSEC_P_TYPES, plov::pvWriteXsecPTypes, PV_READ_XSEC_P_TYPES,
        plov::pvReadXsecPTypes},
       {"links", PV_WRITE_XSEC_DB_LINKS, plov::pvWriteXsecDbLinks, PV_READ_XSEC_DB_LINKS,
        plov::pvReadXsecDbLinks},
       {"line ids", PV_WRITE_XSEC_LINE_PROP_IDS, plov::pvWriteXsecLinePropIds,
        PV_READ_XSEC_LINE_PROP_IDS, plov::pvReadXsecLinePropIds},
       {"line categories", PV_WRITE_XSEC_LINE_PROP_CATEGORIES, plov::pvWriteXsecLinePropCategories,
        PV_READ_XSEC_LINE_PROP_CATEGORIES, plov::pvReadXsecLinePropCategories},
       {"line exclusive", PV_WRITE_XSEC_LINE_PROP_EXCLUSIVE, plov::pvWriteXsecLinePropExclusive,
        PV_READ_XSEC_LINE_PROP_EXCLUSIVE, plov::pvReadXsecLinePropExclusive},
       {"point ids", PV_WRITE_XSEC_POINT_PROP_IDS, plov::pvWriteXsecPointPropIds,
        PV_READ_XSEC_POINT_PROP_IDS, plov::pvReadXsecPointPropIds},
       {"point exclusive", PV_WRITE_XSEC_POINT_PROP_EXCLUSIVE, plov::pvWriteXsecPointPropExclusive,
        PV_READ_XSEC_POINT_PROP_EXCLUSIVE, plov::pvReadXsecPointPropExclusive}},
      {7, -8, 9});
  // These doubles are exact in binary, so they can be compared for equality after the round trip.
  check_xsec_tables<double>(
      a, b,
      {{"stations", PV_WRITE_XSEC_STATIONS, plov::pvWriteXsecStations, PV_READ_XSEC_STATIONS,
        plov::pvReadXsecStations},
       {"line defaults", PV_WRITE_XSEC_LINE_PROP_F_DEFAULTS, plov::pvWriteXsecLinePropFDefaults,
        PV_READ_XSEC_LINE_PROP_F_DEFAULTS, plov::pvReadXsecLinePropFDefaults}},
      {0.5, 1250.25, -3.0});
  // The tables share one set of values. A binding that wrote to the wrong table is found by its
  // own read back or by the comparison of the files.
  check_xsec_section_tables<double>(
      a, b,
      {{"x", PV_WRITE_XSEC_GEOMETRY_X, plov::pvWriteXsecGeometryX, PV_READ_XSEC_GEOMETRY_X,
        plov::pvReadXsecGeometryX},
       {"y", PV_WRITE_XSEC_GEOMETRY_Y, plov::pvWriteXsecGeometryY, PV_READ_XSEC_GEOMETRY_Y,
        plov::pvReadXsecGeometryY},
       {"d", PV_WRITE_XSEC_GEOMETRY_D, plov::pvWriteXsecGeometryD, PV_READ_XSEC_GEOMETRY_D,
        plov::pvReadXsecGeometryD},
       {"z", PV_WRITE_XSEC_GEOMETRY_Z, plov::pvWriteXsecGeometryZ, PV_READ_XSEC_GEOMETRY_Z,
        plov::pvReadXsecGeometryZ},
       {"from", PV_WRITE_XSEC_LINE_PROP_FROM, plov::pvWriteXsecLinePropFrom,
        PV_READ_XSEC_LINE_PROP_FROM, plov::pvReadXsecLinePropFrom},
       {"to", PV_WRITE_XSEC_LINE_PROP_TO, plov::pvWriteXsecLinePropTo, PV_READ_XSEC_LINE_PROP_TO,
        plov::pvReadXsecLinePropTo},
       {"f value", PV_WRITE_XSEC_LINE_PROP_F_VALUE, plov::pvWriteXsecLinePropFValue,
        PV_READ_XSEC_LINE_PROP_F_VALUE, plov::pvReadXsecLinePropFValue},
       {"measure", PV_WRITE_XSEC_POINT_PROP_MEASURE, plov::pvWriteXsecPointPropMeasure,
        PV_READ_XSEC_POINT_PROP_MEASURE, plov::pvReadXsecPointPropMeasure}},
      {10.0, 20.5, -1.25});
  // The number 1 passed by the check is a section number for these tables.
  check_xsec_section_tables<int>(
      a, b,
      {{"line type", PV_WRITE_XSEC_LINE_PROP_TYPE, plov::pvWriteXsecLinePropType,
        PV_READ_XSEC_LINE_PROP_TYPE, plov::pvReadXsecLinePropType},
       {"i value", PV_WRITE_XSEC_LINE_PROP_I_VALUE, plov::pvWriteXsecLinePropIValue,
        PV_READ_XSEC_LINE_PROP_I_VALUE, plov::pvReadXsecLinePropIValue},
       {"point type", PV_WRITE_XSEC_POINT_PROP_TYPE, plov::pvWriteXsecPointPropType,
        PV_READ_XSEC_POINT_PROP_TYPE, plov::pvReadXsecPointPropType}},
      {1, 2, 3});
  // For these two tables the number is that of a material, which is why the material count had to
  // be written as well.
  check_xsec_section_tables<int>(
      a, b,
      {{"enum ids", PV_WRITE_XSEC_ENUM_PROP_IDS, plov::pvWriteXsecEnumPropIds,
        PV_READ_XSEC_ENUM_PROP_IDS, plov::pvReadXsecEnumPropIds},
       {"enum values", PV_WRITE_XSEC_ENUM_VALUES, plov::pvWriteXsecEnumValues,
        PV_READ_XSEC_ENUM_VALUES, plov::pvReadXsecEnumValues}},
      {4, 5, 6});

  // Texts of exactly eight characters, blanks kept, stored in slots of nine bytes.
  const std::vector<XsecTexts> string_tables = {
      {"names", PV_WRITE_XSEC_NAMES, plov::pvWriteXsecNames, PV_READ_XSEC_NAMES,
       PV_GET_XSEC_NAMES_SIZE, plov::pvGetXsecNamesSize},
      {"reach names", PV_WRITE_XSEC_REACH_NAMES, plov::pvWriteXsecReachNames,
       PV_READ_XSEC_REACH_NAMES, PV_GET_XSEC_REACH_NAMES_SIZE, plov::pvGetXsecReachNamesSize},
      {"topo ids", PV_WRITE_XSEC_TOPO_IDS, plov::pvWriteXsecTopoIds,
       [](hid_t g, int& count, std::span<char> text, int& size, int& status) {
         PV_READ_XSEC_TOPO_IDS(g, count, size, text, status);  // the one in the routine's order
       },
       PV_GET_XSEC_TOPO_IDS_SIZE, plov::pvGetXsecTopoIdsSize},
      {"notes", PV_WRITE_XSEC_NOTES, plov::pvWriteXsecNotes, PV_READ_XSEC_NOTES,
       PV_GET_XSEC_NOTES_SIZE, plov::pvGetXsecNotesSize},
      {"line names", PV_WRITE_XSEC_LINE_PROP_NAMES, plov::pvWriteXsecLinePropNames,
       PV_READ_XSEC_LINE_PROP_NAMES, PV_GET_XSEC_LINE_PROP_NAMES_SIZE,
       plov::pvGetXsecLinePropNamesSize},
      {"line descriptions", PV_WRITE_XSEC_LINE_PROP_DESCS, plov::pvWriteXsecLinePropDescs,
       PV_READ_XSEC_LINE_PROP_DESCS, PV_GET_XSEC_LINE_PROP_DESCS_SIZE,
       plov::pvGetXsecLinePropDescsSize},
      {"point names", PV_WRITE_XSEC_POINT_PROP_NAMES, plov::pvWriteXsecPointPropNames,
       PV_READ_XSEC_POINT_PROP_NAMES, PV_GET_XSEC_POINT_PROP_NAMES_SIZE,
       plov::pvGetXsecPointPropNamesSize},
      {"point descriptions", PV_WRITE_XSEC_POINT_PROP_DESCS, plov::pvWriteXsecPointPropDescs,
       PV_READ_XSEC_POINT_PROP_DESCS, PV_GET_XSEC_POINT_PROP_DESCS_SIZE,
       plov::pvGetXsecPointPropDescsSize},
      {"topo names", PV_WRITE_XSEC_TOPO_NAMES, plov::pvWriteXsecTopoNames, PV_READ_XSEC_TOPO_NAMES,
       PV_GET_XSEC_TOPO_NAMES_SIZE, plov::pvGetXsecTopoNamesSize},
      {"topo descriptions", PV_WRITE_XSEC_TOPO_DESCS, plov::pvWriteXsecTopoDescs,
       PV_READ_XSEC_TOPO_DESCS, PV_GET_XSEC_TOPO_DESCS_SIZE, plov::pvGetXsecTopoDescsSize}};
  const std::string field = "North   South  ";  // two texts of 8; the field ends short of 16
  // The layout the routine expects: 8 characters and a NUL per text. The NUL of the second text is
  // the one that ends the literal, so the array has 18 characters.
  const char slots[] = "North   \0South   ";
  for (const auto& t : string_tables) {
    t.write(a, 2, field, 8, 99, st);  // one character short of two texts
    EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE) << t.what;
    // The added blank makes the field 16 long, 2 x 8. The 99 goes to the argument the routine does
    // not have, and the equal dumps show that it leaves no trace in the file.
    t.write(a, 2, field + " ", 8, 99, st);
    EXPECT_GE(st, 0) << t.what;
    EXPECT_GE(t.write_routine(b, 2, 8, slots), 0) << t.what;
    int count = 0, size = 0, direct_count = 0, direct_size = 0;
    t.size(a, count, size, st);
    EXPECT_EQ(st, t.size_routine(a, &direct_count, &direct_size)) << t.what;
    EXPECT_EQ(count, 2) << t.what;
    EXPECT_EQ(size, 9) << t.what;
    std::vector<char> text(18, '#');
    // Both are cleared after the size query, so the read has to return them itself.
    count = size = 0;
    t.read(a, count, text, size, st);
    EXPECT_GE(st, 0) << t.what;
    EXPECT_EQ(count, 2) << t.what;
    EXPECT_EQ(size, 9) << t.what;
    // Compared over 18 characters with an explicit length, because a comparison as C strings would
    // stop at the first NUL and miss the second text.
    EXPECT_EQ(std::string(text.data(), 18), std::string(slots, 18)) << t.what;
    // One character less than the 2 x 9 needed. The read fails and leaves the field as it was.
    std::vector<char> small(17, '#');
    t.read(a, count, small, size, st);
    EXPECT_LT(st, 0) << t.what;
    EXPECT_EQ(small, std::vector<char>(17, '#')) << t.what;
  }
  // Two names of 4 characters for material 1, run together without a separator. They are split by
  // the length 4 and stored in slots of 5.
  PV_WRITE_XSEC_ENUM_NAMES(a, 1, 2, "SandClay", 4, st);
  EXPECT_GE(st, 0);
  EXPECT_GE(plov::pvWriteXsecEnumNames(b, 1, 2, 4, "Sand\0Clay"), 0);
  int count = 0, size = 0;
  PV_GET_XSEC_ENUM_NAMES_SIZE(a, 1, count, size, st);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(size, 5);
  std::vector<char> names(10, '#');
  PV_READ_XSEC_ENUM_NAMES(a, 1, count, names, size, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(std::string(names.data(), 10), std::string("Sand\0Clay\0", 10));
  plov::pvCloseGroup(a);
  plov::pvCloseGroup(b);
  plov::pvCloseFile(fa);
  plov::pvCloseFile(fb);
  // Both files are closed first, and this one comparison covers the tables written above,
  // including the refused writes, which must not have left anything.
  EXPECT_EQ(dump_body("xs_binding.h5"), dump_body("xs_direct.h5"));
  const std::string names_dump =
      run_tool({"h5dump", "-d", "/XS/XSECS/CS Name", file("xs_binding.h5")});
  EXPECT_NE(names_dump.find("STRSIZE 9;"), std::string::npos) << names_dump;
  // The three blanks after the name are part of the stored text: these tables keep the full width,
  // unlike the names of groups and properties, which are trimmed.
  EXPECT_NE(names_dump.find("\"South   \""), std::string::npos) << names_dump;
}

// ---------------------------------------------------------------- geometric paths

// Two time steps of paths in three dimensions: one path at time 0, two at time 1.
void write_paths(hid_t f, bool binding) {
  // Each path has three coordinates: step1 is one path, and step2 holds path 1 as 4, 5, 6 and path
  // 2 as 7, 8, 9.
  const std::vector<double> step1 = {1, 2, 3}, step2 = {4, 5, 6, 7, 8, 9};
  hid_t g = -1, hs = 0;
  int st = 0;
  if (binding) {
    // The null value -99 is given when the group is created. It is what a path reads as in a step
    // in which it did not exist.
    zor::PV_CREATE_GEOMETRIC_PATH_GROUP(f, "Drifters  ", "guid-1  ", -1, g, -99.0, hs);
    zor::PV_WRITE_GEOMETRIC_PATH_TIMESTEP(g, 3, 0.0, 1, step1, st);
    // The number of paths grows from 1 to 2 between the steps, which is the case the null value is
    // for.
    zor::PV_WRITE_GEOMETRIC_PATH_TIMESTEP(g, 3, 1.0, 2, step2, st);
  } else {
    plov::pvCreateGeometricPathGroup(f, "Drifters", "guid-1", -1, &g, -99.0);
    plov::pvWriteGeometricPathTimestep(g, 3, 0.0, 1, step1.data());
    plov::pvWriteGeometricPathTimestep(g, 3, 1.0, 2, step2.data());
  }
  plov::pvCloseGroup(g);
}

// Reads the same few numbers in three ways: the paths at one time, one path over several times,
// and a subset of paths.
TEST_F(PlovBindingFamily, GeometricPaths) {
  using namespace zor;
  hid_t fa = create("paths_binding.h5"), fb = create("paths_direct.h5"), g = -1;
  write_paths(fa, true);
  write_paths(fb, false);
  plov::pvCloseFile(fb);
  EXPECT_TRUE(zor::test::plov_messages().empty());
  ASSERT_GT(plov::pvOpenGroup(fa, "Drifters", &g), 0);
  check_one_values<int>(
      {{"paths", g, PV_GET_GEOMETRIC_PATH_NUM_PATHS, plov::pvGetGeometricPathNumPaths, 2},
       {"times", g, PV_GET_GEOMETRIC_PATH_NUM_TIMES, plov::pvGetGeometricPathNumTimes, 2},
       {"dimension", g, PV_GET_GEOMETRIC_PATH_DIMENSION, plov::pvGetGeometricPathDimension, 3}});
  check_one_values<double>({{"null value", g, PV_GET_GEOMETRIC_PATH_NULL_VALUE,
                             plov::pvGetGeometricPathNullValue, -99.0}});
  int st = 0;
  std::vector<double> times(2);
  PV_READ_GEOMETRIC_PATH_TIMES(g, 2, times, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(times, std::vector<double>({0.0, 1.0}));
  // Path 2 did not exist at time 1: it reads as the null value there.
  std::vector<double> at_time(6), at_times(6), subset(6), direct(6);
  // The time is given by its number counted from 1, not by its value, followed by the first path
  // and the number of paths: 2 paths x 3 coordinates fill the 6 entries.
  PV_READ_GEOMETRIC_PATHS_AT_TIME(g, 1, 1, 2, at_time, st);
  EXPECT_EQ(st, plov::pvReadGeometricPathsAtTime(g, 1, 1, 2, direct.data()));
  EXPECT_EQ(at_time, std::vector<double>({1, 2, 3, -99, -99, -99}));
  // Path 2 over both steps: three null values for the first and 7, 8, 9 for the second.
  PV_READ_GEOMETRIC_PATH_AT_TIMES(g, 2, 1, 2, at_times, st);
  EXPECT_EQ(st, plov::pvReadGeometricPathAtTimes(g, 2, 1, 2, direct.data()));
  EXPECT_EQ(at_times, std::vector<double>({-99, -99, -99, 7, 8, 9}));
  const std::vector<int> paths = {2, 1};
  // The paths are asked as 2, 1, but the result has path 1 first, then path 2. The values come in
  // the order of the file and not of the list, so a caller must not match them to the list by
  // position.
  PV_READ_GEOMETRIC_PATHS_SUBSET(g, 2, paths, 2, 1, subset, st);
  EXPECT_EQ(st, plov::pvReadGeometricPathsSubset(g, 2, paths.data(), 2, 1, direct.data()));
  EXPECT_EQ(subset, std::vector<double>({4, 5, 6, 7, 8, 9}));
  // A field shorter than the count times the stored dimension is refused before the read.
  std::vector<double> five(5, 0.5);
  // Two paths of three coordinates need 6 entries. The dimension is not among the arguments, so
  // the binding can know it just from the group.
  PV_READ_GEOMETRIC_PATHS_AT_TIME(g, 1, 1, 2, five, st);
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);
  PV_READ_GEOMETRIC_PATH_AT_TIMES(g, 2, 1, 2, five, st);
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);
  PV_READ_GEOMETRIC_PATHS_SUBSET(g, 2, paths, 2, 1, five, st);
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);
  // Checked once after the three refusals, which shows that none of them stored a part of the
  // result.
  EXPECT_EQ(five, std::vector<double>(5, 0.5));
  plov::pvCloseGroup(g);
  plov::pvCloseFile(fa);
  EXPECT_EQ(dump_body("paths_binding.h5"), dump_body("paths_direct.h5"));
}

}  // namespace
