// Open PLOV files and groups of the grid readers, closed on every path out of a reader
// (including a stop for bad input).
#pragma once

#include <string>

#include "plov/plov_binding.h"

namespace zor {

// A PLOV file opened read-only; ok() is false when it could not be opened.
class PvFile {
 public:
  explicit PvFile(const std::string& name) {
    hid_t status = -1;
    PV_OPEN_FILE(name, 1, id_, status);
    if (status < 0) id_ = -1;
  }
  ~PvFile() {
    int status = 0;
    if (id_ > 0) PV_CLOSE_FILE(id_, status);
  }
  PvFile(const PvFile&) = delete;
  PvFile& operator=(const PvFile&) = delete;
  hid_t id() const { return id_; }
  bool ok() const { return id_ > 0; }

 private:
  hid_t id_ = -1;
};

// A group of an open file or group; ok() is false when it could not be opened.
class PvGroup {
 public:
  // The group at path below parent; an empty path is parent itself (not closed here).
  PvGroup(hid_t parent, const std::string& path) {
    if (path.empty()) {
      id_ = parent;
      owned_ = false;
      return;
    }
    hid_t status = -1;
    PV_OPEN_GROUP(parent, path, id_, status);
    if (status < 0) id_ = -1;
  }
  // The coordinate group of a grid group.
  struct Coordinates {};
  PvGroup(hid_t grid, Coordinates) {
    hid_t status = -1;
    PV_OPEN_COORDINATE_GROUP(grid, id_, status);
    if (status < 0) id_ = -1;
  }
  ~PvGroup() {
    int status = 0;
    if (owned_ && id_ > 0) PV_CLOSE_GROUP(id_, status);
  }
  PvGroup(const PvGroup&) = delete;
  PvGroup& operator=(const PvGroup&) = delete;
  hid_t id() const { return id_; }
  bool ok() const { return id_ > 0; }

 private:
  hid_t id_ = -1;
  bool owned_ = true;
};

}  // namespace zor
