// MULTI DATASETS groups: the groups that collect the dataset groups of one object (a mesh, a
// grid, or whatever a caller names by a Guid), the preparation of a file and such a group for
// writing datasets, and the "Datasets" group of a MESH or GRID group.
#include <cstring>
#include <filesystem>
#include <string>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_mesh_grid_private.h"

namespace plov {

using namespace detail;

namespace {

constexpr const char* kMultiDatasets = "MULTI DATASETS";
constexpr const char* kGuid = "Guid";

// The Guid of a MULTI DATASETS group, or an empty text when it cannot be read.
std::string read_guid(::hid_t group) {
  bool exists = false;
  pvDoesPropertyExist(group, kGuid, &exists);
  if (!exists) return {};
  char guid[PV_GUID_LENGTH + 1] = {};
  if (pvReadMultiDatasetsGuid(group, guid) < 0) return {};
  return guid;
}

bool file_exists(const char* name) {
  std::error_code ec;
  return std::filesystem::exists(name, ec);
}

// Gives the file and the group to the caller.
int hand_over(FileId& f, GroupId& g, hid_t* file, hid_t* group) {
  if (file) *file = f.release();
  if (group) *group = g.release();
  return 1;
}

}  // namespace

hid_t pvCreateMultiDatasetsGroup(hid_t loc, const char* path, const char* guid, hid_t* group) {
  if (group) *group = -1;
  if (!guid || std::strlen(guid) > PV_GUID_LENGTH) {
    pvpPushErrorMessage(std::string("Error: a Guid has at most ") + std::to_string(PV_GUID_LENGTH) +
                        " characters: \"" + (guid ? guid : "") + "\"");
    return PV_ERROR_OUT_OF_RANGE;
  }
  GroupId g(pvpCreateGroupPath(loc, path, kMultiDatasets));
  if (!g.ok()) {
    if (group) *group = g.get();
    return g.get();
  }
  int st = pvpWriteStringDset(g, kGuid, guid);
  return hand_over(g, st, group);
}

int pvCountMultiDatasetsGroups(hid_t loc, int* count, int* max_length) {
  return pvpCountGroupsOfType(loc, kMultiDatasets, count, max_length, false);
}

int pvListMultiDatasetsGroups(hid_t loc, int count, int width, char* buffer) {
  return pvpListGroupsOfType(loc, kMultiDatasets, count, width, buffer, false);
}

int pvReadMultiDatasetsGuid(hid_t group, char* guid) {
  return pvReadPropertyString(group, kGuid, 1, PV_GUID_LENGTH + 1, guid);
}

hid_t pvOpenMeshDatasetsGroup(hid_t mesh_or_grid, hid_t* group) {
  if (group) *group = -1;
  if (!pvpIsGroupOfType(mesh_or_grid, "MESH") && !pvpIsGroupOfType(mesh_or_grid, "GRID")) {
    pvpPushErrorMessage("Error: Datasets are kept only below a MESH or GRID group");
    return -1;
  }
  ::hid_t id = open_group_quiet(mesh_or_grid, "Datasets");
  if (id > 0) {
    if (group) *group = id;
    return id;
  }
  // The Datasets group carries the Guid of the mesh or grid when it has one.
  std::string guid;
  {
    GroupId props(open_group_quiet(mesh_or_grid, "PROPERTIES"));
    if (props.ok()) guid = read_guid(props);
  }
  if (!guid.empty())
    return pvCreateMultiDatasetsGroup(mesh_or_grid, "Datasets", guid.c_str(), group);
  id = pvpCreateGroupPath(mesh_or_grid, "Datasets", kMultiDatasets);
  if (group) *group = id;
  return id;
}

int pvPrepareMultiDatasets(const char* file_name, const char* path, const char* sub_path,
                           const char* guid, int mode, hid_t* file, hid_t* group) {
  if (file) *file = -1;
  if (group) *group = -1;
  const bool empty_target = mode == 2;
  if (!file_name || !*file_name) {
    pvpPushErrorMessage("Error: no file name given for the datasets");
    return -1;
  }

  // The file: mode 1 replaces it; otherwise an existing file is opened and a file is created
  // only where none exists, so that a file which fails to open is never overwritten.
  FileId f;
  bool new_file = false;
  if (mode == 1) {
    f.reset(pvpCreateFile(file_name, nullptr, true, false));
    new_file = true;
  } else if (file_exists(file_name)) {
    f.reset(pvOpenFile(file_name, nullptr, false));
  } else {
    f.reset(pvpCreateFile(file_name, nullptr, false, false));
    new_file = true;
  }
  if (!f.ok()) return static_cast<int>(f.get());

  // The MULTI DATASETS group: an existing one must be of that type and hold the same Guid.
  GroupId md;
  bool new_group = new_file;
  if (!new_file) md.reset(open_group_quiet(f, path));
  if (md.ok()) {
    if (!pvpIsGroupOfType(md, kMultiDatasets)) {
      pvpPushErrorMessage(std::string("Error: group \"") + path +
                          "\" is not a MULTI DATASETS group");
      return -1;
    }
    std::string stored = read_guid(md);
    if (stored != (guid ? guid : "")) {
      pvpPushErrorMessage(std::string("Error: group \"") + path + "\" belongs to Guid \"" + stored +
                          "\", not \"" + (guid ? guid : "") + "\"");
      return -1;
    }
  } else {
    md.reset(pvCreateMultiDatasetsGroup(f, path, guid, nullptr));
    if (!md.ok()) return -1;
    new_group = true;
  }

  if (!sub_path || !*sub_path) {
    if (empty_target) {
      int st = pvpDeleteGroupMembers(md);
      if (st < 0) return st;
      st = pvpWriteStringDset(md, kGuid, guid);
      if (st < 0) return st;
    }
    return hand_over(f, md, file, group);
  }

  GroupId sub;
  if (!new_group) sub.reset(open_group_quiet(md, sub_path));
  if (sub.ok()) {
    if (empty_target) {
      int st = pvpDeleteGroupMembers(sub);
      if (st < 0) return st;
    }
  } else {
    sub.reset(pvCreateGenericGroup(md, sub_path, nullptr));
    if (!sub.ok()) return -1;
  }
  md.reset();
  return hand_over(f, sub, file, group);
}

}  // namespace plov
