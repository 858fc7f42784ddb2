// Names of tidal-database files and of the files written from them.
#include <filesystem>

#include "forcing/tidedb.h"
#include "util/card_lib.h"
#include "util/string_lib.h"

namespace zor {

std::string tidedb_file(const std::string& dbpath, const std::string& name) {
  const std::string dir{trim_trailing(dbpath)};
  if (dir.empty()) return complete_name(name);
  // The join adds a separator only where dir lacks one; an absolute name would replace dir
  // altogether.
  return complete_name((std::filesystem::path(dir) / name).string());
}

std::string tidedb_safe_name(const std::string& name) {
  // Trimmed first, since trailing blanks left in place would turn into underscores below.
  std::string out{trim_trailing(name)};
  for (char& c : out) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.';
    // Replaced byte for byte, so "FES 95/2" gives "FES_95_2" and different names can end up the
    // same.
    if (!keep) c = '_';
  }
  return out;
}

}  // namespace zor
