// Tecplot ASCII files of the cell state, in block layout (all values of one variable, then the
// next): a snapshot "<base>_tecplot.dat" that holds only the latest state, and a history
// "<base>_tecplot.his" that gains one zone every twelfth step.
//
// Each file is a sequence of groups
//   title= "ZOR2D Results"
//   variables = "x","y","u","v",
//   "uv","h","zs","zb","taub","vis","iwet"       (+ optional names)
//   zone f=block,                                 (history: zone t="<hours>",    f=block,)
//   i = <ncellstot>
//   <ncellstot values of x> <of y> ... <of the last variable>
// with the cells 1..ncellstot (computational, then ghost) in the grid's local frame.
//
// Numbers are written in the shortest form that reads back to the same single-precision value,
// the wet flag as an integer. The snapshot is written to a temporary file and renamed into
// place, so a run stopped at any moment leaves a complete snapshot. The history is flushed after
// every zone; a cold start begins it anew, a hot start appends to the zones of the earlier run.
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "coupling/steer_def.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "physics/fric_def.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "util/gravity.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {

namespace {

// The open history file and the text buffer the blocks are formatted into.
struct TecplotFiles {
  std::ofstream his;
  std::string his_name;
  std::vector<char> buf;  // formatted text waiting to be written
  std::size_t used = 0;
};
TecplotFiles tecplot_files;

constexpr const char* card = "GLOBAL_TECPLOT_FILES";
constexpr double kNoZoneTime = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t buf_size = 1 << 16;
constexpr std::size_t max_item = 64;  // longest number text, with its blank and a newline
constexpr int per_line = 10;          // values per text line of a block

// Appends text to the buffer, handing full buffers to the file.
class BlockWriter {
 public:
  explicit BlockWriter(std::ostream& os) : os_(os), f_(tecplot_files) {
    if (f_.buf.size() != buf_size) f_.buf.assign(buf_size, '\0');
    f_.used = 0;
  }
  ~BlockWriter() { flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void text(const std::string& s) {
    for (char c : s) {
      room();
      f_.buf[f_.used++] = c;
    }
  }
  void line(const std::string& s) {
    text(s);
    text("\n");
  }
  // One block: the values of cells 1..n, per_line to a line, each after a blank.
  template <class Value>
  void block(int n, Value value) {
    for (int i = 1; i <= n; ++i) {
      room();
      char* p = f_.buf.data() + f_.used;
      *p++ = ' ';
      p = std::to_chars(p, f_.buf.data() + f_.buf.size(), value(i)).ptr;
      if (i % per_line == 0 || i == n) *p++ = '\n';
      f_.used = static_cast<std::size_t>(p - f_.buf.data());
    }
  }
  void flush() {
    if (f_.used > 0) os_.write(f_.buf.data(), static_cast<std::streamsize>(f_.used));
    f_.used = 0;
  }

 private:
  void room() {
    if (f_.used + max_item > f_.buf.size()) flush();
  }
  std::ostream& os_;
  TecplotFiles& f_;
};

bool wind_on() { return wind_def.wndcurvon || wind_def.wndfldon; }

// Title, variables and zone lines, then one block per column.
void write_zone(std::ostream& os, bool history) {
  const int n = grid_def.ncellstot;
  const auto& g = grid_def;
  const auto& f = flow_def;
  BlockWriter w(os);
  w.line("title= \"ZOR2D Results\"");
  w.line("variables = \"x\",\"y\",\"u\",\"v\",");
  w.line("\"uv\",\"h\",\"zs\",\"zb\",\"taub\",\"vis\",\"iwet\"");
  if (sed_def.sedtrans) w.line(",\"sed\"");
  if (sal_def.saltrans) w.line(",\"sal\"");
  if (run_def.runmode == 3)
    w.line(history ? ",\"wavestrx\",\"wavestry\",  \"waveh\",\"wavet\",\"waveob\",\"wavangle\","
                     "\"wavediss\""
                   : ",\"wavestrx\",\"wavestry\", \"waveh\",\"wavet\",\"waveob\",\"waveangle\","
                     "\"wavediss\"");
  if (wind_on()) w.line(",\"tauwindx\",\"tauwindy\"");
  if (wind_def.presfldon) w.line(",\"pressatm\"");
  if (history) {
    std::array<char, 32> hours{};
    const double t = run_def.timesec / 3600.0;
    const auto end = std::to_chars(hours.data(), hours.data() + hours.size(), t).ptr;
    w.line("zone t=\"" + std::string(hours.data(), end) + "\",    f=block,");
  } else {
    w.line("zone f=block,");
  }
  w.line("i = " + std::to_string(n));

  auto col = [&](const Array1<float>& a) { w.block(n, [&](int i) { return a(i); }); };
  col(g.x);
  col(g.y);
  col(f.u);
  col(f.v);
  col(f.uv);
  // Depth: the water the cell holds.
  w.block(n, [&](int i) { return water_held(i); });
  // Water level from p = 9.81 zs, in single precision cell by cell.
  w.block(n, [&](int i) { return level_of(f.p(i)); });
  col(g.zb);
  col(fric_def.taub);
  col(f.vis);
  // The wet flags of the state shown: a cell holding less than the drying depth is dry.
  w.block(n, [&](int i) { return wet_at_record(i) ? 1 : 0; });
  if (sed_def.sedtrans) col(sed_def.Ct);
  if (sal_def.saltrans) col(sal_def.sal);
  if (run_def.runmode == 3) {
    const auto& s = steer_def;
    for (const auto* a : {&s.wavestrx, &s.wavestry, &s.Whgt, &s.Wper, &s.Worb, &s.Wang, &s.Wdiss})
      col(*a);
  }
  if (wind_on()) {
    col(wind_def.tauwindx);
    col(wind_def.tauwindy);
  }
  if (wind_def.presfldon) col(wind_def.pressatm);
}

[[noreturn]] void write_failed(const std::string& file, const std::string& what) {
  fatal_stop({"ERROR: Could not " + what + " the Tecplot file " + file,
              "  Check the directory and its permissions (card " + std::string(card) + ")."});
}

}  // namespace

void tecplot_history_open() {
  auto& t = tecplot_files;
  const std::string& name = out_def.tecfilehis;
  check_not_input_file(name, card);
  if (t.his.is_open()) t.his.close();
  t.his.clear();
  // A hot start continues the history of the earlier run; a cold start begins it anew.
  const bool append = output_continues();
  std::error_code ec;
  if (!append && std::filesystem::exists(name, ec)) warn_replaced_outputs({name});
  t.his.open(name, append ? std::ios::out | std::ios::app : std::ios::out | std::ios::trunc);
  if (!t.his) write_failed(name, "open");
  t.his_name = name;
}

// The history of a continued run keeps the zones of the times it does not write again; a zone
// begins at its title line.
void tecplot_history_continue() {
  const ContinuedTextRule rule = {.time_of =
                                      [](std::string_view l) {
                                        constexpr std::string_view head = "zone t=\"";
                                        if (l.substr(0, head.size()) != head) return kNoZoneTime;
                                        l.remove_prefix(head.size());
                                        const std::size_t q = l.find('"');
                                        if (q == std::string_view::npos) return kNoZoneTime;
                                        return number_field(l.substr(0, q), 0, q);
                                      },
                                  .tol = 1.0e-9,
                                  .record_head = "title="};
  cut_continued_text(out_def.tecfilehis, rule);
}

void tecplot_history_close() {
  auto& t = tecplot_files;
  if (t.his.is_open()) t.his.close();
  t.his.clear();
  t.his_name.clear();
}

void TECPLOT_APPEND() {
  auto& t = tecplot_files;
  if (!t.his.is_open() || t.his_name != out_def.tecfilehis) tecplot_history_open();
  write_zone(t.his, true);
  t.his.flush();
  if (!t.his) write_failed(t.his_name, "write");
}

void TECPLOT_WRITE() {
  const std::filesystem::path name = out_def.tecfiledat;
  std::filesystem::path tmp = name;
  tmp += ".tmp";
  check_not_input_file(name, card);
  check_not_input_file(tmp, card);
  {
    std::ofstream os(tmp, std::ios::out | std::ios::trunc);
    if (!os) write_failed(tmp.string(), "create");
    write_zone(os, false);
    os.close();
    if (!os) write_failed(tmp.string(), "write");
  }
  std::error_code ec;
  std::filesystem::rename(tmp, name, ec);
  if (ec) write_failed(name.string(), "replace");
}

}  // namespace zor
