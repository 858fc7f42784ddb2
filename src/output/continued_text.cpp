// Text outputs continued by a hot-started run. The run that wrote the hot-start file may have
// gone on past it (stopped or killed between two hot-start times), so the text files it leaves
// can hold lines of times that the continued run computes and writes again. Before its first
// append the continued run cuts every such file back to the lines it does not write: the
// lines up to the last output time of the solution file (`hottime`, never written again) and
// those before its start time (or at it, for an output that the start itself does not write).
// The file then holds each output time once, as the uninterrupted run's file does.
//
// The shortened file is written to a temporary file beside the old one and renamed over it,
// so a run stopped at any moment leaves the old file or the shortened one, never a part.
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/fatal.h"
#include "base/seq_records.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"

namespace zor {

namespace {

constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();

}  // namespace

bool continued_run_writes(double t, double tol, bool at_start) {
  const auto& hd = hot_def;
  if (t <= hd.hottime + tol) return false;  // up to the last output time: not written again
  return at_start ? t > hd.hotstarttime - tol : t > hd.hotstarttime + tol;
}

double number_field(std::string_view line, std::size_t first, std::size_t width) {
  if (line.size() < first + width) return kNoTime;
  if (line.size() > first + width && line[first + width] != ' ') return kNoTime;
  std::string_view f = line.substr(first, width);
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  if (f.empty()) return kNoTime;
  double t = 0.0;
  const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), t);
  if (ec != std::errc() || end != f.data() + f.size()) return kNoTime;
  return t;
}

bool cut_continued_text(const std::string& file, const ContinuedTextRule& rule) {
  if (!output_continues()) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::vector<unsigned char> bytes;
  if (!read_whole_file(file, bytes))
    fatal_stop({"ERROR: Could not read the output file " + file,
                "  A continued run shortens it to the times it does not write again."});
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  // Whether the continued run writes the record of time t again.
  const auto rewritten = [&rule](double t) {
    if (std::isnan(t)) return false;
    if (!std::isnan(rule.rewrite_from)) return t > rule.rewrite_from - rule.tol;
    return continued_run_writes(t, rule.tol, rule.at_start);
  };
  std::size_t pos = 0;
  std::size_t cut = std::string_view::npos, head = std::string_view::npos;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!rule.record_head.empty() && line.starts_with(rule.record_head)) head = pos;
    if (rewritten(rule.time_of(line))) {
      cut = rule.record_head.empty() || head == std::string_view::npos ? pos : head;
      break;
    }
    pos = end + 1;
  }
  if (cut == std::string_view::npos) return false;

  bytes.resize(cut);
  bytes.insert(bytes.end(), rule.tail.begin(), rule.tail.end());
  std::string why;
  if (!write_file_replacing(file, bytes, why))
    fatal_stop(
        {"ERROR: Could not shorten the output file " + file + ": " + why,
         "  A continued run removes the times it writes again from the files it continues."});
  return true;
}

void trim_continued_outputs() {
  if (!output_continues()) return;
  const auto& o = out_def;
  if (o.tseries) timeseries_continue();
  if (o.savepts) savept_continue();
  if (o.tecfiles) tecplot_history_continue();
}

}  // namespace zor
