// Library state of the PLOV library: initialisation, storage types, the error-message stack
// with the automatic HDF5 error handler that fills it, and the open objects of a file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_private.h"

static_assert(plov::PV_ALL_FILES == H5F_OBJ_ALL, "all-files selector");
static_assert(plov::PV_KIND_FILE == H5I_FILE && plov::PV_KIND_GROUP == H5I_GROUP &&
                  plov::PV_KIND_DATATYPE == H5I_DATATYPE &&
                  plov::PV_KIND_DATASPACE == H5I_DATASPACE &&
                  plov::PV_KIND_DATASET == H5I_DATASET && plov::PV_KIND_ATTRIBUTE == H5I_ATTR,
              "object kinds");

namespace plov {

using namespace detail;

namespace {

struct LibraryState {
  int initialised = 0;
  ::hid_t float_type = -1;
  ::hid_t double_type = -1;
  bool stack_exists = false;
  std::vector<std::string> messages;
  bool skip_writes_made = false;
  unsigned skip_writes = 0;
  int64_t block_size = 2000000;
  int write_failures = 0;          // failed writes, flushes and closes seen
  std::string failure_reason;      // the system's reason for the latest, when there was one
  bool hdf5_write_failed = false;  // one of them was HDF5's
  bool file_close_failed = false;
};

LibraryState& state() {
  static LibraryState s;
  return s;
}

// Whether HDF5 can still be ended safely. HDF5 keeps a file whose close failed in its table of
// open identifiers although it has already released the file's memory, and ending the library
// closes that file a second time and crashes; a file create that failed for want of space
// leaves the library unable to end as well. After any failed write, flush or close the library
// is therefore left as it is (the operating system takes back what it held).
bool library_can_end() { return !state().file_close_failed && !state().hdf5_write_failed; }

// Ends the library at exit in place of HDF5's own ending.
void end_library_at_exit() {
  if (library_can_end()) H5close();
}

// Opens HDF5 for use; the first call replaces HDF5's own ending at exit by the one above
// (this must come before any other HDF5 call).
herr_t open_library() {
  static const bool ending_installed = [] {
    state();  // made before the exit routine is registered, so it outlives it
    H5dont_atexit();
    std::atexit(end_library_at_exit);
    return true;
  }();
  (void)ending_installed;
  return H5open();
}

// One entry of HDF5's error stack, copied during the walk (no HDF5 call is made inside the
// walk itself, since API calls would clear the stack being walked).
struct Hdf5ErrorEntry {
  unsigned n;
  std::string file, func, desc;
  unsigned line;
  ::hid_t maj, min;
};

herr_t collect_entry(unsigned n, const H5E_error2_t* e, void* data) {
  auto* out = static_cast<std::vector<Hdf5ErrorEntry>*>(data);
  out->push_back({n, e->file_name ? e->file_name : "", e->func_name ? e->func_name : "",
                  e->desc ? e->desc : "", e->line, e->maj_num, e->min_num});
  return 0;
}

// The operating system's reason in the description of a failed low-level read or write
// ("..., errno = 28, error message = 'No space left on device', ..."); "" when there is none.
std::string system_reason(const std::string& desc) {
  const std::string key = "error message = '";
  const auto at = desc.find(key);
  if (at == std::string::npos) return "";
  const auto from = at + key.size();
  const auto to = desc.find('\'', from);
  return to == std::string::npos ? std::string() : desc.substr(from, to - from);
}

// Whether an error entry tells of data that did not reach the file.
bool is_write_failure(const Hdf5ErrorEntry& e) {
  return e.min == H5E_WRITEERROR || e.min == H5E_CANTFLUSH || e.min == H5E_CLOSEERROR ||
         e.min == H5E_CANTCLOSEFILE || e.min == H5E_CANTCLOSEOBJ;
}

std::string error_text(::hid_t msg) {
  char buf[PV_MESSAGE_SIZE] = {};
  H5E_type_t type;
  if (H5Eget_msg(msg, &type, buf, sizeof buf) < 0) return "";
  return buf;
}

// Automatic error handler: every entry of the failing call's error stack, innermost first,
// becomes three messages: position, file, line, function and description; the major error;
// the minor error.
herr_t report_hdf5_errors(::hid_t estack, void*) {
  std::vector<Hdf5ErrorEntry> entries;
  H5Ewalk2(estack, H5E_WALK_UPWARD, collect_entry, &entries);
  // A failed write, flush or close is counted, with the innermost reason the system gave.
  if (std::any_of(entries.begin(), entries.end(), is_write_failure)) {
    auto& s = state();
    ++s.write_failures;
    s.hdf5_write_failed = true;
    s.failure_reason.clear();
    for (const auto& e : entries) {
      s.failure_reason = system_reason(e.desc);
      if (!s.failure_reason.empty()) break;
    }
  }
  char buf[PV_MESSAGE_SIZE];
  for (const auto& e : entries) {
    std::snprintf(buf, sizeof buf, "%*s#%03u: %s line %u in %s(): %s\n", 2, "", e.n, e.file.c_str(),
                  e.line, e.func.c_str(), e.desc.c_str());
    pvpPushErrorMessage(buf);
    std::snprintf(buf, sizeof buf, "%*smajor(%02lld): %s\n", 4, "", static_cast<long long>(e.maj),
                  error_text(e.maj).c_str());
    pvpPushErrorMessage(buf);
    std::snprintf(buf, sizeof buf, "%*sminor(%02lld): %s\n", 4, "", static_cast<long long>(e.min),
                  error_text(e.min).c_str());
    pvpPushErrorMessage(buf);
  }
  return 0;
}

}  // namespace

int pvpInitializeByteOrder(bool big_endian) {
  auto& s = state();
  herr_t status = open_library();
  s.float_type = big_endian ? H5T_IEEE_F32BE : H5T_IEEE_F32LE;
  s.double_type = big_endian ? H5T_IEEE_F64BE : H5T_IEEE_F64LE;
  s.initialised = 1;
  // The library prints nothing: HDF5's own printing handler is replaced at once.
  pvpInstallErrorHandler();
  return status;
}

int pvpInitialize() { return pvpInitializeByteOrder(false); }
int pvpIsInitialized() { return state().initialised; }
int pvInitializeByteOrder(bool big_endian) { return pvpInitializeByteOrder(big_endian); }

hid_t pvpGetFloatType() {
  if (!state().initialised) pvpInitialize();
  return state().float_type;
}
hid_t pvpGetDoubleType() {
  if (!state().initialised) pvpInitialize();
  return state().double_type;
}
hid_t pvGetFloatType() { return pvpGetFloatType(); }
hid_t pvGetDoubleType() { return pvpGetDoubleType(); }

hid_t pvpNativeInt() {
  open_library();
  return H5T_NATIVE_INT;
}
hid_t pvpNativeUInt() {
  open_library();
  return H5T_NATIVE_UINT;
}
hid_t pvpNativeFloat() {
  open_library();
  return H5T_NATIVE_FLOAT;
}
hid_t pvpNativeDouble() {
  open_library();
  return H5T_NATIVE_DOUBLE;
}
hid_t pvpNativeUChar() {
  open_library();
  return H5T_NATIVE_UCHAR;
}

void pvpPushErrorMessage(const std::string& text) {
  auto& s = state();
  if (!s.stack_exists) {
    s.messages.clear();
    s.messages.reserve(PV_MAX_MESSAGES);
    s.stack_exists = true;
  }
  if (static_cast<int>(s.messages.size()) >= PV_MAX_MESSAGES) return;
  // A text longer than a slot is cut to its 255 characters.
  s.messages.push_back(text.substr(0, PV_MESSAGE_SIZE - 1));
}

void pvpClearErrorMessages() {
  auto& s = state();
  s.messages.clear();
  s.stack_exists = false;
}

int pvGetNumErrorMessages(int* count) {
  int n = static_cast<int>(state().messages.size());
  if (count) *count = n;
  return n;
}

int pvGetErrorMessages(int count, char** buffers) {
  const auto& s = state();
  if (!s.stack_exists || count != static_cast<int>(s.messages.size()) || !buffers) return -1;
  for (int i = 0; i < count; ++i) {
    if (!buffers[i]) continue;
    std::memcpy(buffers[i], s.messages[i].c_str(), s.messages[i].size() + 1);
  }
  return 1;
}

void pvpInstallErrorHandler() { H5Eset_auto2(H5E_DEFAULT, report_hdf5_errors, nullptr); }

void pvpBeginFileOperation() {
  if (!pvpIsInitialized()) pvpInitialize();
  pvpClearErrorMessages();
  pvpInstallErrorHandler();
}

int pvGetNumOpenObjects(hid_t file, int* count) {
  ssize_t n = H5Fget_obj_count(file, H5F_OBJ_ALL);
  if (count) *count = static_cast<int>(n);
  return static_cast<int>(n);
}

int pvGetOpenObjects(hid_t file, int count, pvOpenObject* objects) {
  ssize_t n = H5Fget_obj_count(file, H5F_OBJ_ALL);
  if (n < 0) return static_cast<int>(n);
  if (n != count) return -2;
  std::vector<::hid_t> ids(static_cast<size_t>(std::max<ssize_t>(n, 1)));
  ssize_t got = H5Fget_obj_ids(file, H5F_OBJ_ALL, static_cast<size_t>(n), ids.data());
  if (got < 0) return static_cast<int>(got);
  if (got != n) return -2;
  for (ssize_t i = 0; i < n; ++i) {
    objects[i].id = ids[i];
    ssize_t len = H5Iget_name(ids[i], objects[i].name, sizeof objects[i].name);
    if (len < 0) return static_cast<int>(len);
    H5I_type_t kind = H5Iget_type(ids[i]);
    if (kind == H5I_BADID) return -3;
    objects[i].kind = static_cast<int>(kind);
  }
  return 1;
}

int pvpCloseAllObjects(hid_t file) {
  ssize_t n = H5Fget_obj_count(file, H5F_OBJ_ALL);
  if (n < 0) return -2;
  if (n > 0) {
    std::vector<pvOpenObject> objs(static_cast<size_t>(n));
    int status = pvGetOpenObjects(file, static_cast<int>(n), objs.data());
    if (status < 0) return status;
    for (const auto& o : objs) {
      switch (o.kind) {
        case PV_KIND_FILE:
          pvpCloseFileChecked(o.id);
          break;
        case PV_KIND_GROUP:
          H5Gclose(o.id);
          break;
        case PV_KIND_DATATYPE:
          H5Tclose(o.id);
          break;
        case PV_KIND_DATASPACE:
          H5Sclose(o.id);
          break;
        case PV_KIND_DATASET:
          H5Dclose(o.id);
          break;
        case PV_KIND_ATTRIBUTE:
          H5Aclose(o.id);
          break;
        default:
          break;
      }
    }
  }
  pvpClearErrorMessages();
  return 1;
}

void pvpShutdown() {
  if (library_can_end()) H5close();
  state().initialised = 0;
}

int pvpCloseFileChecked(hid_t file) {
  const herr_t status = H5Fclose(file);
  if (status < 0) state().file_close_failed = true;
  return status;
}

void pvpNoteWriteFailure(const std::string& reason) {
  ++state().write_failures;
  state().failure_reason = reason;
}

int pvGetWriteFailures(std::string* reason) {
  if (reason) *reason = state().failure_reason;
  return state().write_failures;
}

void pvpSetSkipWrites(unsigned value) {
  state().skip_writes_made = true;
  state().skip_writes = value;
}
bool pvpSkipWritesActive() { return state().skip_writes_made && state().skip_writes != 0; }

int64_t pvpGetMaxBufferSize() { return state().block_size; }
int64_t pvpSetMaxBufferSize(int64_t size) {
  if (size > 0) state().block_size = size;
  return state().block_size;
}
int64_t pvGetMaxBufferSize() { return pvpGetMaxBufferSize(); }
int64_t pvSetMaxBufferSize(int64_t size) { return pvpSetMaxBufferSize(size); }

int64_t pvpCountOpenIdentifiers() {
  open_library();
  ErrorSilence quiet;
  int64_t total = 0;
  for (H5I_type_t t :
       {H5I_FILE, H5I_GROUP, H5I_DATATYPE, H5I_DATASPACE, H5I_DATASET, H5I_ATTR, H5I_GENPROP_LST}) {
    hsize_t n = 0;
    if (H5Inmembers(t, &n) >= 0) total += static_cast<int64_t>(n);
  }
  return total;
}

}  // namespace plov
