// PLOV files and groups: creation and opening of files with their root signature, typed group
// paths, the search for groups of a kind below a location and object path names.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_private.h"

namespace plov {

using namespace detail;

namespace {

constexpr const char* kFileType = "Plov";
constexpr float kFileVersion = 2.0f;

// A file-access list with the strong close degree (closing the file closes all its objects).
::hid_t make_fapl(bool in_memory, herr_t* status) {
  ::hid_t fapl = H5Pcreate(H5P_FILE_ACCESS);
  *status = 0;
  if (fapl < 0) {
    *status = static_cast<herr_t>(fapl);
    return fapl;
  }
  H5Pset_fclose_degree(fapl, H5F_CLOSE_STRONG);
  *status = in_memory ? H5Pset_fapl_core(fapl, 10000, 0) : pvpApplyWriteBudget(fapl);
  if (*status < 0) {
    H5Pclose(fapl);
    return -1;
  }
  return fapl;
}

std::vector<std::string> split_path(const char* path) {
  std::vector<std::string> parts;
  std::string p(path ? path : "");
  size_t i = 0;
  // A leading "/" names the location itself; the path below it follows.
  while (i < p.size() && p[i] == '/') ++i;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    parts.push_back(p.substr(i, j - i));
    if (j == p.size()) break;
    i = j + 1;
  }
  return parts;
}

}  // namespace

// ---------------------------------------------------------------- files

hid_t pvpCreateFile(const char* name, hid_t* file, bool overwrite, bool in_memory) {
  if (file) *file = -1;
  pvpBeginFileOperation();
  herr_t st = 0;
  PlistId fapl(make_fapl(in_memory, &st));
  if (st < 0) return st;
  if (!fapl.ok()) return fapl.get();
  H5check();
  // A file on disk that this call makes but cannot complete (a full disk) is no PLOV file and
  // may not even open: it is removed again. Only a file that was not there before is removed.
  struct stat before {};
  const bool is_new = !in_memory && stat(name, &before) != 0 && errno == ENOENT;
  auto discard = [&](FileId& f) {
    f.reset();
    if (is_new) std::remove(name);
  };
  FileId f(H5Fcreate(name, overwrite ? H5F_ACC_TRUNC : H5F_ACC_EXCL, H5P_DEFAULT, fapl));
  fapl.reset();
  if (!f.ok()) {
    const hid_t failed = f.get();
    discard(f);
    return failed;
  }
  int ws = pvpWriteStringDset(f, "File Type", kFileType);
  if (ws >= 0) ws = pvWritePropertyFloat(f, "File Version", 1, &kFileVersion, -1);
  if (ws < 0) {
    discard(f);
    if (file) *file = ws;
    return ws;
  }
  return f.release_to(file);
}

hid_t pvCreateFile(const char* name, hid_t* file, bool overwrite) {
  return pvpCreateFile(name, file, overwrite, false);
}

hid_t pvCreateInMemoryFile(const char* name, hid_t* file) {
  return pvpCreateFile(name, file, true, true);
}

hid_t pvOpenFile(const char* name, hid_t* file, bool read_only) {
  if (file) *file = -1;
  pvpBeginFileOperation();
  if (H5Fis_hdf5(name) <= 0) return PV_ERROR_NOT_HDF5;
  herr_t st = 0;
  PlistId fapl(make_fapl(false, &st));
  if (!fapl.ok()) return st < 0 ? st : fapl.get();
  H5check();
  FileId f(H5Fopen(name, read_only ? H5F_ACC_RDONLY : H5F_ACC_RDWR, fapl));
  fapl.reset();
  if (!f.ok()) return PV_ERROR_NOT_PLOV;
  std::string text;
  if (pvpReadStringDset(f, "File Type", &text) < 0 || text != kFileType) return PV_ERROR_NOT_PLOV;
  return f.release_to(file);
}

int pvCloseFile(hid_t file) { return pvpCloseFileChecked(file); }

namespace {

// What the superblock at the start of an HDF5 file says of the file's length: the end-of-file
// address it records (relative to its base address) added to that base, or -1 when the bytes
// do not hold a superblock this reader knows (a version above 3, sizes other than 2, 4 or 8
// bytes, or a file too short to hold the addresses). The layouts, after the 8-byte signature:
//   versions 0 and 1: version, three more version bytes, the size of offsets (byte 13) and of
//     lengths, two node sizes and four bytes of flags (version 1 adds four bytes), then the
//     base, free-space, end-of-file and driver addresses;
//   versions 2 and 3: version, the size of offsets (byte 9) and of lengths, a flags byte, then
//     the base, extension, end-of-file and root-object addresses.
long long superblock_end(const unsigned char* sb, std::size_t got) {
  if (got < 16) return -1;
  const int version = sb[8];
  std::size_t offsets = 0, at = 0;
  if (version == 0 || version == 1) {
    offsets = sb[13];
    at = version == 0 ? 24 : 28;
  } else if (version == 2 || version == 3) {
    offsets = sb[9];
    at = 12;
  } else {
    return -1;
  }
  if (offsets != 2 && offsets != 4 && offsets != 8) return -1;
  if (got < at + 3 * offsets) return -1;
  auto address = [&](std::size_t k) {
    unsigned long long a = 0;
    for (std::size_t b = 0; b < offsets; ++b)
      a |= static_cast<unsigned long long>(sb[at + k * offsets + b]) << (8 * b);
    return a;
  };
  const unsigned long long base = address(0), eof = address(2);
  const unsigned long long undefined = offsets == 8 ? ~0ULL : (1ULL << (8 * offsets)) - 1;
  if (base == undefined || eof == undefined || base > (1ULL << 62) || eof > (1ULL << 62)) return -1;
  return static_cast<long long>(base + eof);
}

// Whether a file cut short shows itself a PLOV file: what is there of it, padded with zeros to
// the end its superblock records, is opened as an image in memory, and its root must hold the
// "File Type" of a PLOV file, which the library writes first when it creates a file. A file
// whose recorded end lies beyond kCutImageLimit bytes is not looked into (no file the library
// leaves cut short while creating it is that large), nor one whose root cannot be read.
constexpr long long kCutImageLimit = 64LL << 20;
bool cut_file_shows_plov(const char* name, long long end) {
  if (end <= 0 || end > kCutImageLimit) return false;
  std::vector<unsigned char> image(static_cast<std::size_t>(end), 0);
  std::FILE* in = std::fopen(name, "rb");
  if (!in) return false;
  const std::size_t got = std::fread(image.data(), 1, image.size(), in);
  const bool unreadable = std::ferror(in) != 0;
  std::fclose(in);
  if (unreadable || got == 0) return false;
  ErrorSilence quiet;
  PlistId fapl(H5Pcreate(H5P_FILE_ACCESS));
  if (!fapl.ok() || H5Pset_fapl_core(fapl, 1 << 16, 0) < 0 ||
      H5Pset_file_image(fapl, image.data(), image.size()) < 0)
    return false;
  // The image is opened under a name no file can have (a path below the file itself): the
  // in-memory driver refuses a file image under the name of a file that exists.
  const std::string image_name = std::string(name) + "/image";
  FileId f(H5Fopen(image_name.c_str(), H5F_ACC_RDONLY, fapl));
  if (!f.ok()) return false;
  std::string text;
  return pvpReadStringDset(f, "File Type", &text) >= 0 && text == kFileType;
}

}  // namespace

int pvProbeFile(const char* name, int* kind) {
  if (kind) *kind = PV_FILE_NOT_HDF5;
  // The signature HDF5 writes at the start of a file (the library's files have no user block).
  static constexpr unsigned char kSignature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
  std::FILE* in = std::fopen(name, "rb");
  if (!in) return -1;
  unsigned char head[64] = {};
  const size_t got = std::fread(head, 1, sizeof head, in);
  const bool unreadable = std::ferror(in) != 0;
  long long size = -1;
  if (!unreadable && std::fseek(in, 0, SEEK_END) == 0) size = std::ftell(in);
  std::fclose(in);
  if (unreadable || size < 0) return -1;
  const bool signed_hdf5 = std::memcmp(head, kSignature, std::min(got, sizeof kSignature)) == 0;
  int found = PV_FILE_NOT_HDF5;
  {
    ErrorSilence quiet;
    herr_t st = 0;
    PlistId fapl(make_fapl(false, &st));
    if (!fapl.ok()) return st < 0 ? st : -1;
    // The probe only reads, and must see the file as it is even while another program (a
    // viewer, a writer) holds it open: without HDF5's file lock, which such a program's lock
    // would refuse.
    H5Pset_file_locking(fapl, false, true);
    FileId f(H5Fis_hdf5(name) > 0 ? H5Fopen(name, H5F_ACC_RDONLY, fapl) : -1);
    if (f.ok()) {
      std::string text;
      found = pvpReadStringDset(f, "File Type", &text) >= 0 && text == kFileType ? PV_FILE_PLOV
                                                                                 : PV_FILE_NOT_PLOV;
    } else if (signed_hdf5) {
      // Cut short only when the file's own superblock says it: the end it records lies beyond
      // the bytes there are, as a writer stopped while it created the file leaves it; and a
      // PLOV file only when what is there of it shows a PLOV root. A file too short to hold
      // its superblock, one whose superblock this reader does not know (a newer HDF5's) or
      // that records an end within the file, and a cut file whose root does not show itself a
      // PLOV file, cannot be told apart from a file of another program.
      const long long end = superblock_end(head, got);
      found =
          end > size && cut_file_shows_plov(name, end) ? PV_FILE_CUT_HDF5 : PV_FILE_UNOPENED_HDF5;
    }
  }
  if (kind) *kind = found;
  return 1;
}

namespace {
// The descriptor of a file on disk, or -1: only the POSIX driver (and the test's limiting
// driver on top of it) keeps one.
int file_descriptor(hid_t file) {
  PlistId fapl(H5Fget_access_plist(file));
  if (!fapl.ok()) return -1;
  const ::hid_t driver = H5Pget_driver(fapl);
  if (driver != H5FD_SEC2 && !pvpIsWriteBudgetDriver(driver)) return -1;
  void* handle = nullptr;
  if (H5Fget_vfd_handle(file, fapl, &handle) < 0 || handle == nullptr) return -1;
  return *static_cast<int*>(handle);
}
}  // namespace

int pvReserveFileSpace(hid_t file, int64_t bytes) {
  if (bytes <= 0) return 0;
  const int fd = file_descriptor(file);
  struct stat sb {};
  if (fd < 0 || fstat(fd, &sb) != 0) return 0;
  int err = 0;
  if (!pvpWriteBudgetReservable()) {
    err = EOPNOTSUPP;
  } else if (pvpWriteBudgetRefuses(bytes)) {
    err = ENOSPC;
  } else if (fallocate(fd, FALLOC_FL_KEEP_SIZE, sb.st_size, bytes) != 0) {
    err = errno;
  }
  if (err == 0) return 1;
  // A file system that cannot reserve space: the values are written unguarded.
  if (err == EOPNOTSUPP || err == ENOSYS) return 0;
  pvpNoteWriteFailure(std::strerror(err));
  pvpPushErrorMessage("Error: could not reserve " + std::to_string(bytes) +
                      " bytes of disk space for the file: " + std::strerror(err));
  return -1;
}

int pvFlushFile(hid_t file, int64_t reserved) {
  const herr_t status = H5Fflush(file, H5F_SCOPE_LOCAL);
  if (status < 0 || reserved <= 0) return status;
  // What the writes did not use lies behind the end of the file now: punching a hole there
  // gives it back (tmpfs, XFS, Btrfs). Ext4 ignores holes behind the end and keeps at most one
  // reservation per file (the next one starts where this one is partly used); cutting the file
  // to its own size would free it too but costs a journal commit at every step.
  const int fd = file_descriptor(file);
  struct stat sb {};
  if (fd >= 0 && fstat(fd, &sb) == 0)
    fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, sb.st_size, reserved);
  return status;
}

int pvGetFileVersion(hid_t file, float* version) {
  return pvReadPropertyFloat(file, "File Version", 1, version);
}

int pvGetLibraryVersion(float* version) {
  if (version) *version = 2.0f;
  return 1;
}

// ---------------------------------------------------------------- group paths

hid_t pvpCreateGroupPath(hid_t loc, const char* path, const char* grouptype) {
  std::vector<std::string> parts = split_path(path);
  ::hid_t current = loc;
  bool created = false;
  bool any = false;
  for (const auto& part : parts) {
    if (part.empty()) break;
    ::hid_t next = open_group_quiet(current, part.c_str());
    if (next < 0) {
      PlistId gcpl(H5Pcreate(H5P_GROUP_CREATE));
      H5Pset_local_heap_size_hint(gcpl, 1);
      next = H5Gcreate2(current, part.c_str(), H5P_DEFAULT, gcpl, H5P_DEFAULT);
      created = true;
    }
    if (current != loc) H5Gclose(current);
    if (next < 0) return next;
    current = next;
    any = true;
  }
  if (!any) {
    // No group named: the location itself is not handed out as a new identifier.
    pvpPushErrorMessage(std::string("Error: empty group path \"") + (path ? path : "") + "\"");
    return -1;
  }
  GroupId group(current);
  if (created) {
    int st = pvpWriteAttributeString(group, "Grouptype", grouptype);
    if (st < 0) return st;
    return group.release();
  }
  std::string existing;
  int st = pvpReadGrouptype(group, &existing);
  if (st < 0) return st;
  if (existing != grouptype) {
    pvpPushErrorMessage(std::string("Error: group \"") + path + "\" has Grouptype \"" + existing +
                        "\", not \"" + grouptype + "\"");
    return -1;
  }
  return group.release();
}

int pvpReadGrouptype(hid_t group, std::string* text) {
  std::vector<std::string> texts;
  int st = pvpReadAttributeString(group, "Grouptype", 1, &texts);
  if (st < 0) return st;
  if (text) *text = texts.empty() ? std::string() : texts[0];
  return st;
}

bool pvpIsGroupOfType(hid_t group, const char* grouptype) {
  std::string text;
  if (pvpReadGrouptype(group, &text) < 0) return false;
  return text == grouptype;
}

namespace {
hid_t create_typed(hid_t loc, const char* path, hid_t* group, const char* type) {
  hid_t id = pvpCreateGroupPath(loc, path, type);
  if (group) *group = id;
  return id;
}

// A typed group with typed member groups; -1 (nothing left open) when a member fails.
hid_t create_with_members(hid_t loc, const char* path, hid_t* group, const char* type,
                          std::initializer_list<std::pair<const char*, const char*>> members) {
  if (group) *group = -1;
  GroupId g(pvpCreateGroupPath(loc, path, type));
  if (!g.ok()) {
    if (group) *group = g.get();
    return g.get();
  }
  for (const auto& [name, mtype] : members) {
    GroupId m(pvpCreateGroupPath(g, name, mtype));
    if (!m.ok()) return -1;
  }
  return g.release_to(group);
}
}  // namespace

hid_t pvCreateGenericGroup(hid_t loc, const char* path, hid_t* group) {
  return create_typed(loc, path, group, "Generic");
}
hid_t pvCreateMaterialSimulationGroup(hid_t loc, const char* path, hid_t* group) {
  return create_typed(loc, path, group, "Material Simulation");
}
hid_t pvCreateGridGroup(hid_t loc, const char* path, hid_t* group) {
  return create_typed(loc, path, group, "GRID");
}
hid_t pvCreateStationGroup(hid_t loc, const char* path, hid_t* group) {
  return create_typed(loc, path, group, "Station");
}
hid_t pvCreateMeshGroup(hid_t loc, const char* path, hid_t* group) {
  return create_with_members(loc, path, group, "MESH",
                             {{"Nodes", "NodeGroup"}, {"Elements", "ElemGroup"}});
}
hid_t pvCreateCrossSectionGroup(hid_t loc, const char* path, hid_t* group) {
  return create_with_members(loc, path, group, "XSECS",
                             {{"CrossSectionGeometry", "GeomGroup"},
                              {"LineProperties", "LineGroup"},
                              {"PointProperties", "PointGroup"},
                              {"Profiles", "ProfilesGroup"},
                              {"XSECS", "XSECSGroup"}});
}

hid_t pvCreateCoordinateGroup(hid_t loc, hid_t* group) {
  if (group) *group = -1;
  GroupId g(pvpCreateGroupPath(loc, "Coordinates", "Coordinates"));
  if (!g.ok()) return g.get();
  int version = 2;
  int st = pvpWriteAttributeInt(g, "Version", 1, &version);
  if (st < 0) return st;
  return g.release_to(group);
}

hid_t pvOpenCoordinateGroup(hid_t loc, hid_t* group) {
  return pvOpenGroup(loc, "Coordinates", group);
}

hid_t pvCreatePropertyGroup(hid_t loc, hid_t* group) {
  return create_typed(loc, "PROPERTIES", group, "PROPERTIES");
}

hid_t pvOpenPropertyGroup(hid_t loc, hid_t* group) { return pvOpenGroup(loc, "PROPERTIES", group); }

hid_t pvOpenGroup(hid_t loc, const char* path, hid_t* group) {
  hid_t id = H5Gopen2(loc, path, H5P_DEFAULT);
  if (group) *group = id;
  return id;
}

int pvCloseGroup(hid_t group) { return H5Gclose(group); }

int pvDoesObjectExist(hid_t loc, const char* path, bool* exists) {
  if (exists) *exists = false;
  if (!path) return PV_ERROR_INTERNAL;
  const std::string p(path);
  std::size_t end = 0;
  while (end != std::string::npos) {
    end = p.find('/', end + 1);
    const std::string part = p.substr(0, end);
    if (part.empty() || part.back() == '/') continue;  // leading or doubled slash
    const htri_t found = H5Lexists(loc, part.c_str(), H5P_DEFAULT);
    if (found < 0) return static_cast<int>(found);
    if (found == 0) return 0;
  }
  if (exists) *exists = true;
  return 0;
}

// ---------------------------------------------------------------- object paths

int pvpGetObjectPath(hid_t object, std::string* path) {
  ssize_t len = H5Iget_name(object, nullptr, 0);
  if (len < 2) return -1;
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  H5Iget_name(object, buf.data(), buf.size());
  if (path) *path = std::string(buf.data() + 1);
  return 0;
}

int pvGetObjectPathLength(hid_t object, int* length) {
  ssize_t len = H5Iget_name(object, nullptr, 0);
  if (length) *length = static_cast<int>(len);
  return static_cast<int>(len);
}

int pvGetObjectPath(hid_t object, int length, char* buffer) {
  std::string path;
  if (length < 2 || pvpGetObjectPath(object, &path) < 0) return -1;
  size_t n = std::min<size_t>(path.size(), static_cast<size_t>(length - 1));
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return 0;
}

// ---------------------------------------------------------------- group walk

namespace {

struct Walk {
  std::string grouptype;
  bool listing = false;
  bool inside_typed = false;
  int count = 0;   // counting: groups found; listing: capacity
  int length = 0;  // counting: longest path + 1; listing: entry width
  int index = 0;   // listing: next entry
  char* buffer = nullptr;
  int failure = 0;  // first failure met anywhere in the walk
};

int recurse(::hid_t loc, Walk& w);

int scan_group(::hid_t group, Walk& w) {
  H5G_info_t info;
  herr_t st = H5Gget_info(group, &info);
  if (st < 0) return st;
  for (hsize_t i = 0; i < info.nlinks; ++i) {
    ssize_t nlen =
        H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
    if (nlen < 0) {
      pvpPushErrorMessage(
          "Error in pvpRecurseCountGroups. The length of a group's name could not be found.");
      return static_cast<int>(nlen);
    }
    std::vector<char> name(static_cast<size_t>(nlen) + 1);
    H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, name.data(), name.size(),
                       H5P_DEFAULT);
    ::hid_t obj;
    {
      ErrorSilence s;
      obj = H5Oopen(group, name.data(), H5P_DEFAULT);
    }
    if (obj < 0) continue;
    if (H5Iget_type(obj) != H5I_GROUP) {
      H5Oclose(obj);
      continue;
    }
    GroupId member(obj);
    std::string type;
    int rs;
    {
      ErrorSilence s;
      rs = pvpReadGrouptype(member, &type);
    }
    bool walk_in = true;
    if (rs >= 0) {
      std::string path;
      if (type == w.grouptype && pvpGetObjectPath(member, &path) >= 0) {
        int need = static_cast<int>(path.size()) + 1;
        if (!w.listing) {
          ++w.count;
          if (need > w.length) w.length = need;
        } else {
          if (w.length < need || w.index >= w.count) {
            if (!w.failure) w.failure = PV_ERROR_INTERNAL;
            return PV_ERROR_INTERNAL;
          }
          std::memcpy(w.buffer + static_cast<size_t>(w.index) * w.length, path.c_str(), need);
          ++w.index;
        }
      }
      walk_in = w.inside_typed || type == "Generic";
    }
    if (walk_in) {
      int ns = recurse(member, w);
      if (ns < 0 && !w.failure) w.failure = ns;
    }
  }
  return 0;
}

int recurse(::hid_t loc, Walk& w) {
  H5I_type_t kind = H5Iget_type(loc);
  if (kind == H5I_FILE) {
    GroupId root(H5Gopen2(loc, "/", H5P_DEFAULT));
    if (!root.ok()) return static_cast<int>(root.get());
    return scan_group(root, w);
  }
  if (kind == H5I_GROUP) return scan_group(loc, w);
  return -1;
}

}  // namespace

int pvpCountGroupsOfType(hid_t loc, const char* grouptype, int* count, int* max_length,
                         bool search_inside_typed) {
  Walk w;
  w.grouptype = grouptype;
  w.inside_typed = search_inside_typed;
  int st = recurse(loc, w);
  if (count) *count = w.count;
  if (max_length) *max_length = w.length;
  if (st < 0) return st;
  if (w.failure < 0) return w.failure;
  return 1;
}

int pvpListGroupsOfType(hid_t loc, const char* grouptype, int count, int width, char* buffer,
                        bool search_inside_typed) {
  Walk w;
  w.grouptype = grouptype;
  w.listing = true;
  w.inside_typed = search_inside_typed;
  w.count = count;
  w.length = width;
  w.buffer = buffer;
  int st = recurse(loc, w);
  if (st < 0) return st;
  if (w.failure < 0) return w.failure;
  // Make the filled entries relative to the location: strip its path and the "/" after it.
  std::string own;
  if (H5Iget_type(loc) == H5I_GROUP && pvpGetObjectPath(loc, &own) >= 0) {
    std::string prefix = own + "/";
    for (int i = 0; i < w.index; ++i) {
      char* entry = buffer + static_cast<size_t>(i) * width;
      if (std::strncmp(entry, prefix.c_str(), prefix.size()) == 0)
        std::memmove(entry, entry + prefix.size(), std::strlen(entry) - prefix.size() + 1);
    }
  }
  return 1;
}

int pvCountMeshGroups(hid_t loc, int* count, int* max_length) {
  return pvpCountGroupsOfType(loc, "MESH", count, max_length, false);
}
int pvCountGridGroups(hid_t loc, int* count, int* max_length) {
  return pvpCountGroupsOfType(loc, "GRID", count, max_length, false);
}
int pvCountCrossSectionGroups(hid_t loc, int* count, int* max_length) {
  return pvpCountGroupsOfType(loc, "XSECS", count, max_length, false);
}
int pvCountGeometricPathGroups(hid_t loc, int* count, int* max_length) {
  return pvpCountGroupsOfType(loc, "GEOMETRIC PATHS", count, max_length, false);
}
int pvListMeshGroups(hid_t loc, int count, int width, char* buffer) {
  return pvpListGroupsOfType(loc, "MESH", count, width, buffer, false);
}
int pvListGridGroups(hid_t loc, int count, int width, char* buffer) {
  return pvpListGroupsOfType(loc, "GRID", count, width, buffer, false);
}
int pvListCrossSectionGroups(hid_t loc, int count, int width, char* buffer) {
  return pvpListGroupsOfType(loc, "XSECS", count, width, buffer, false);
}
int pvListGeometricPathGroups(hid_t loc, int count, int width, char* buffer) {
  return pvpListGroupsOfType(loc, "GEOMETRIC PATHS", count, width, buffer, false);
}

int pvpDeleteGroupMembers(hid_t group) {
  H5G_info_t info;
  herr_t st = H5Gget_info(group, &info);
  if (st < 0) return st;
  while (info.nlinks > 0) {
    ssize_t nlen =
        H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, 0, nullptr, 0, H5P_DEFAULT);
    if (nlen < 0) return static_cast<int>(nlen);
    std::vector<char> name(static_cast<size_t>(nlen) + 1);
    H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, 0, name.data(), name.size(),
                       H5P_DEFAULT);
    st = H5Ldelete(group, name.data(), H5P_DEFAULT);
    if (st < 0) return st;
    st = H5Gget_info(group, &info);
    if (st < 0) return st;
  }
  return 1;
}

}  // namespace plov
