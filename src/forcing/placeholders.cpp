// Tidal databases come later: a boundary that needs one stops the run naming the database.
#include <fmt/format.h>

#include "base/fatal.h"
#include "forcing/nest.h"
#include "util/string_lib.h"

namespace zor {

namespace {
[[noreturn]] void no_database(const std::string& dbname, const std::string& bidfile,
                              const std::string& bidpath) {
  fatal_stop({fmt::format("ERROR: Tidal database {} is not supported yet", trim_trailing(dbname)),
              fmt::format("  Boundary ID file: {}  ID text: {}", trim_trailing(bidfile),
                          trim_trailing(bidpath))});
}
}  // namespace

void TIDEDB_BND_INIT(tdb_wse_bnd_type& r) { no_database(r.dbname, r.bidfile, r.bidpath); }
void TIDEDB_BND_INIT(tdb_wsevel_bnd_type& r) { no_database(r.dbname, r.bidfile, r.bidpath); }

}  // namespace zor
