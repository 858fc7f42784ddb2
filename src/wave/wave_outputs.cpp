// Opening and closing of the wave model's text output files, each in its mode and with its
// header (the table in wave_outputs.h).
#include "wave/wave_outputs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/fortran_format.h"
#include "base/input_files.h"
#include "base/seq_records.h"
#include "coupling/steer_def.h"
#include "grid/dset_read_lib.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "util/run_def.h"
#include "wave/feature.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

enum class OutMode { fresh, append };

// Stops when an output would write into an input of the run. Besides the run's list of input
// files, the wave inputs that the set-up reads after the outputs are opened (or reads only in
// some cases) are compared, so that none of them is truncated first.
void check_wave_output(const std::string& name, const std::string& key) {
  check_not_input_file(name, key);
  std::error_code ec;
  if (!fs::exists(name, ec)) return;
  const auto& w = wave_def;
  for (const std::string* in :
       {&w.wvoptfile, &w.wvdepfile, &w.wvcurfile, &w.wvspecfile, &w.wvspec2file, &w.wvstrfile,
        &w.wvetafile, &w.wvmudfile, &w.wvfricfile, &w.wvfreffile, &w.wvbreffile, &w.wvwindfile}) {
    if (in->empty() || !fs::exists(*in, ec)) continue;
    if (fs::equivalent(*in, name, ec) && !ec)
      fatal_stop({"ERROR: Output file " + name + " is the wave input file " + *in + " of this run",
                  "       (named by " + key + "); it is left unchanged."});
  }
  for (const char* in : {"std.dat", "block.dat", "nest.dat", "wind.dat"}) {
    if (!fs::exists(in, ec)) continue;
    if (fs::equivalent(in, name, ec) && !ec)
      fatal_stop({"ERROR: Output file " + name + " is the wave input file " + in + " of this run",
                  "       (named by " + key + "); it is left unchanged."});
  }
}

// The header an output file starts with.
enum class OutHeader { none, grid, spectrum, nesting };

// A coupled run continued from a hot-start file adds its cases to the files of the run that
// wrote the file, as the flow's outputs are continued. Its files are opened only once the
// set-up knows the wave grid (wave_open_continued_outputs): at the end of the set-up when the
// run continues that run's steering, else after the start's own wave case, which stands for
// the case of the hot-start time that the earlier run has written already.
struct HeldOutput {
  std::ofstream* f;
  std::string name, key;
  OutHeader header;
};
std::vector<HeldOutput> held_outputs;

bool outputs_held() {
  return run_def.runmode == 3 && (steer_def.hotcontinue || output_continues());
}

void write_header(std::ofstream& f, OutHeader header);

// Opens an output file new (an old file of that name is replaced) or for appending (created
// when missing), and writes its header when one is given (`later`: the header the set-up
// writes itself once it knows it). At the start of a continued coupled run the file is only
// checked and held.
void open_wave_output(std::ofstream& f, const std::string& name, OutMode mode,
                      const std::string& key, OutHeader header = OutHeader::none,
                      OutHeader later = OutHeader::none) {
  check_wave_output(name, key);
  if (f.is_open()) f.close();
  f.clear();
  if (outputs_held()) {
    held_outputs.push_back({&f, name, key, header != OutHeader::none ? header : later});
    return;
  }
  f.open(name,
         mode == OutMode::fresh ? std::ios::out | std::ios::trunc : std::ios::out | std::ios::app);
  if (!f) fatal_stop({"ERROR: Could not open the wave output file " + name + " (" + key + ")"});
  write_header(f, header);
}

// The grid header: the cell counts and the cell width of the depth file.
void write_grid_header(std::ofstream& f) {
  const auto& w = wave_def;
  f << fmt::format("{} {} {:.7g}\n", w.wvni, w.wvnj, w.wvdx0);
  f.flush();
}

void open_grid_file(std::ofstream& f, const std::string& name, const std::string& key) {
  open_wave_output(f, name, OutMode::fresh, key, OutHeader::grid);
}

// The spectrum header: the counts of frequencies and direction bins (with the nesting form's
// `inest` and grid azimuth after them), then the frequencies five a line.
void write_spectrum_header(std::ofstream& f, bool nesting) {
  const auto& w = wave_def;
  if (nesting)
    f << fmt::format("{} {} {} {:.7g}\n", w.wvnf0, w.wvnd0, wave_opts.inest, w.wvazim);
  else
    f << fmt::format("{} {}\n", w.wvnf0, w.wvnd0);
  for (int i = 1; i <= w.wvnf0; ++i) {
    f << fmt_E(w.wvfreq0(i), 15, 7);
    if (i % 5 == 0 || i == w.wvnf0) f << '\n';
  }
  f.flush();
}

void write_header(std::ofstream& f, OutHeader header) {
  if (header == OutHeader::grid) write_grid_header(f);
  if (header == OutHeader::spectrum || header == OutHeader::nesting)
    write_spectrum_header(f, header == OutHeader::nesting);
}

// The first copy of a steering series starts its files afresh; the later copies append.
bool first_steer_copy() { return wave_def.isteer == 1 && wave_def.iidate == 1; }

// The text outputs with their file names, in the order of their kept lengths.
struct TextOutput {
  std::ofstream* f;
  std::string name;
};
std::vector<TextOutput> text_outputs() {
  const auto& w = wave_def;
  auto& o = wave_out_files;
  return {{&o.obs, w.wvobsfile},     {&o.sel, w.wvselfile},  {&o.nest, w.wvnestfile},
          {&o.wvfld, w.wvfldfile},   {&o.brk, w.wvbrkfile},  {&o.total, "total.wav"},
          {&o.swell, "swell.wav"},   {&o.sea, "sea.wav"},    {&o.rad, w.wvradfile},
          {&o.setup, w.wvsetupfile}, {&o.wavspc, "wav.spc"}, {&o.nst, "nst.dat"},
          {&o.pts, "wave.pts"}};
}

std::int64_t file_length(const std::string& name) {
  std::error_code ec;
  if (name.empty() || !fs::is_regular_file(name, ec)) return 0;
  const auto n = fs::file_size(name, ec);
  return ec ? 0 : static_cast<std::int64_t>(n);
}

// A continued run's files lose what the earlier run wrote after its hot-start file: each file
// the run adds its cases to (those held at the set-up, and the observation points) is cut back
// to the length it had then. The shortened file replaces the old one whole, so a run stopped
// meanwhile leaves the one or the other.
//
// A length kept must fit the file it is kept for: a file the continued run adds to, holding
// something, held the wave cases the steering state counts (the start's at least) when the
// hot-start file was written, so its length kept lies between 1 byte and its length now. A
// shorter file, or a length of 0, would lose those cases; the check stops before any file is
// cut. A file that is not there (a continuation in a folder of its own) starts anew.
//
// A run that does not continue the steering state (the file lost it) cuts its files back in the
// same way, to the lengths kept beside the state; its own start's case, not written, stands for
// the one of the hot-start time. Cut: true.
bool cut_continued_outputs() {
  auto& kept = steer_def.hottextlen;
  const auto outputs = text_outputs();
  if (kept.size() != outputs.size()) {
    warn({fmt::format("WARNING: {} keeps the lengths of {} wave text outputs, this run writes {}",
                      hot_def.initfile, kept.size(), outputs.size()),
          "  The wave text files are continued as they are: a wave case written after the "
          "hot-start file is written again."});
    kept.clear();
    return false;
  }
  std::vector<bool> written(outputs.size());
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    const auto& out = outputs[k];
    written[k] = out.f == &wave_out_files.pts ||
                 std::any_of(held_outputs.begin(), held_outputs.end(),
                             [&](const HeldOutput& h) { return h.f == out.f; });
    const std::int64_t now = file_length(out.name);
    if (!written[k] || now == 0 || (kept[k] >= 1 && kept[k] <= now)) continue;
    stop_read_value(static_cast<double>(kept[k]), static_cast<int>(k) + 1,
                    fmt::format("property Restart/{}/PROPERTIES/Text_Lengths",
                                steer_def.hotcontinue ? "Steering" : "Wave_Outputs"),
                    hot_def.initfile,
                    fmt::format("The wave output file {} holds {} bytes, among them the wave "
                                "cases the steering state counts: the length kept of it must lie "
                                "between 1 and {}",
                                out.name, now, now));
  }
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    const auto& out = outputs[k];
    if (!written[k] || file_length(out.name) <= kept[k]) continue;
    std::vector<unsigned char> bytes;
    std::string why = "it cannot be read";
    bool shortened = read_whole_file(out.name, bytes);
    if (shortened) {
      bytes.resize(static_cast<std::size_t>(kept[k]));
      shortened = write_file_replacing(out.name, bytes, why);
    }
    if (!shortened)
      fatal_stop({"ERROR: Could not shorten the wave output file " + out.name + ": " + why,
                  "  A continued run removes the cases it writes again from the files it "
                  "continues."});
  }
  kept.clear();
  return true;
}

}  // namespace

std::vector<WaveTextOutputName> wave_text_output_names(bool by_options) {
  const auto& w = wave_def;
  const auto& o = wave_opts;
  std::error_code ec;
  const bool grids = o.iplov <= 0;
  const bool rads = o.kout >= 0 && (o.irs >= 1 || run_def.runmode == 3) && o.iplov == 0;
  const bool setup = rads && (o.irs >= 2 || run_def.runmode == 3);
  // Partition files already there select the partition output (wave_open_outputs).
  const int iwet = fs::exists("swell.wav", ec) ? -3 : fs::exists("total.wav", ec) ? -2 : o.iwet;
  const std::vector<std::pair<WaveTextOutputName, bool>> all = {
      {{w.wvobsfile, "the sim file's OBSE line"}, o.kout > 0 && o.iplov != 2},
      {{w.wvselfile, "the sim file's SELHT line"}, o.kout != 0 && o.iplov != 2},
      {{w.wvnestfile, "the sim file's NEST line"}, o.inest != 0},
      {{w.wvfldfile, "the sim file's WAVE line"}, o.iplov == 0},
      {{w.wvbrkfile, "the sim file's BREAK line"}, grids && o.ibk >= 1},
      {{"total.wav", "the partition output's fixed name"}, grids && iwet < 0 && iwet != -1},
      {{"swell.wav", "the partition output's fixed name"}, grids && iwet < 0 && iwet != -2},
      {{"sea.wav", "the partition output's fixed name"}, grids && iwet < 0 && iwet != -2},
      {{w.wvradfile, "the sim file's RADS line"}, rads},
      {{w.wvsetupfile, "the set-up output's fixed name"}, setup},
      {{"wav.spc", "the nesting output's fixed name"}, o.inest > 0 && o.iview >= 1},
      {{"nst.dat", "the nesting output's fixed name"}, o.inest > 0},
      {{"wave.pts", "the observation output's fixed name"}, fs::exists("simgrid.dat", ec)},
      // The first of two half-plane passes keeps its results for the second.
      {{"setup.dat", "the set-up pass file's fixed name"}, o.iview >= 1}};
  std::vector<WaveTextOutputName> names;
  for (const auto& [name, written] : all)
    if (written || !by_options) names.push_back(name);
  return names;
}

void wave_probe_run_outputs() {
  if (run_def.runmode == 3) return;
  std::vector<PlannedOutput> outputs;
  if (wave_opts.iplov >= 1) outputs.push_back({wave_def.wvplovfile, kWavePlovOrigin});
  // The text files are looked at but not held: several of them have fixed names in the working
  // folder, which every wave run started there shares.
  for (const WaveTextOutputName& f : wave_text_output_names(true))
    outputs.push_back({f.file, f.origin, OutputKind::text, false});
  probe_planned_outputs(outputs);
}

void wave_open_selected_outputs() {
  const auto& o = wave_opts;
  const auto& w = wave_def;
  if (o.kout == 0 || o.iplov == 2) return;
  if (o.kout > 0)
    open_wave_output(wave_out_files.obs, w.wvobsfile, OutMode::fresh, "the sim file's OBSE line",
                     OutHeader::none, OutHeader::spectrum);
  // The selected cells' heights gather the cases of one run: a run starts the file afresh (a
  // continued coupled run holds it with the other outputs), a later copy of a steering series
  // adds to the file of its first copy.
  const bool later_copy = w.isteer == 1 && !first_steer_copy();
  open_wave_output(wave_out_files.sel, w.wvselfile, later_copy ? OutMode::append : OutMode::fresh,
                   "the sim file's SELHT line");
}

void wave_open_nest_output() {
  if (wave_opts.inest != 0)
    open_wave_output(wave_out_files.nest, wave_def.wvnestfile, OutMode::fresh,
                     "the sim file's NEST line", OutHeader::none,
                     wave_opts.inest > 0 ? OutHeader::nesting : OutHeader::none);
}

void wave_open_outputs() {
  auto& o = wave_opts;
  const auto& w = wave_def;
  auto& out = wave_out_files;
  // A coupled run hands the wave forces and the set-up to the flow model.
  if (run_def.runmode == 3) o.irs = 2;
  if (o.iplov == 0) open_grid_file(out.wvfld, w.wvfldfile, "the sim file's WAVE line");
  if (o.iplov > 0) return;

  if (o.ibk >= 1) open_grid_file(out.brk, w.wvbrkfile, "the sim file's BREAK line");
  // Partition files left in the working directory select the partition output.
  if (fs::exists("total.wav")) o.iwet = -2;
  if (fs::exists("swell.wav")) o.iwet = -3;

  // Partition outputs: -1 swell and sea, -2 total only, -3 (or any other negative value) all
  // three. The later copies of a steering series add to the files of its first copy.
  if (o.iwet < 0) {
    const bool fresh = w.isteer != 1 || first_steer_copy();
    auto open_partition = [&](std::ofstream& f, const std::string& name) {
      open_wave_output(f, name, fresh ? OutMode::fresh : OutMode::append,
                       "the partition output's fixed name",
                       fresh ? OutHeader::grid : OutHeader::none);
    };
    if (o.iwet != -1) open_partition(out.total, "total.wav");
    if (o.iwet != -2) {
      open_partition(out.swell, "swell.wav");
      open_partition(out.sea, "sea.wav");
    }
  }

  if (o.kout < 0 || o.irs < 1 || o.iplov != 0) return;
  open_grid_file(out.rad, w.wvradfile, "the sim file's RADS line");
  if (o.irs < 2) return;
  const std::string setup_key = "the set-up output's fixed name";
  if (o.iwet != -2) {
    open_grid_file(out.setup, w.wvsetupfile, setup_key);
  } else if (w.isteer == 0) {
    open_wave_output(out.setup, w.wvsetupfile, OutMode::append, setup_key, OutHeader::grid);
  } else if (first_steer_copy()) {
    open_grid_file(out.setup, w.wvsetupfile, setup_key);
  } else {
    open_wave_output(out.setup, w.wvsetupfile, OutMode::append, setup_key);
  }
}

void wave_write_spectrum_header() {
  const auto& o = wave_opts;
  if (o.kout > 0 && o.iplov != 2 && wave_out_files.obs.is_open())
    write_spectrum_header(wave_out_files.obs, false);
}

void wave_open_nesting_outputs() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  auto& out = wave_out_files;
  w.nstopen = 0;
  if (o.inest <= 0) return;
  if (out.nest.is_open()) write_spectrum_header(out.nest, true);

  const std::string key = "the nesting output's fixed name";
  if (o.iview >= 1) {
    // A later copy of a steering series adds to the file of the earlier copies.
    const bool fresh = !fs::exists("wav.spc") || w.isteer != 1 || first_steer_copy();
    open_wave_output(out.wavspc, "wav.spc", fresh ? OutMode::fresh : OutMode::append, key,
                     fresh ? OutHeader::nesting : OutHeader::none);
  }
  // The first copy of a steering series makes "nst.dat" with its header; any run adds its
  // nesting spectra to the file when it is there.
  if (first_steer_copy()) {
    open_wave_output(out.nst, "nst.dat", OutMode::fresh, key, OutHeader::nesting);
    out.nst.close();
  }
  if (fs::exists("nst.dat")) {
    w.nstopen = 1;
    open_wave_output(out.nst, "nst.dat", OutMode::append, key);
  }
}

void wave_open_continued_outputs() {
  // Files made anew (a start at 0 h) are not cut.
  if (!outputs_held()) steer_def.hottextlen.clear();
  const bool cut = !steer_def.hottextlen.empty() && cut_continued_outputs();
  std::string kept;
  for (const HeldOutput& h : held_outputs) {
    // A file cut back to nothing was not there when the hot-start file was written.
    const bool continued = file_length(h.name) > 0;
    if (continued) kept += (kept.empty() ? "" : ", ") + h.name;
    h.f->clear();
    h.f->open(h.name, continued ? std::ios::out | std::ios::app : std::ios::out | std::ios::trunc);
    if (!*h.f)
      fatal_stop({"ERROR: Could not open the wave output file " + h.name + " (" + h.key + ")"});
    if (!continued) write_header(*h.f, h.header);
  }
  held_outputs.clear();
  if (!steer_def.hotcontinue && !kept.empty())
    warn({fmt::format("WARNING: {} holds no steering state of this run (Restart/Steering): the "
                      "wave text files are continued {}",
                      hot_def.initfile, cut ? "from the hot-start time" : "as they are"),
          "  " + kept,
          cut ? "  They are cut back to their lengths when the file was written; the wave case "
                "of the start is not written to them."
              : "  The wave case of the start is not written to them; a wave case written after "
                "the hot-start file is written again."});
}

std::vector<std::int64_t> wave_text_output_lengths() {
  std::vector<std::int64_t> lengths;
  for (const auto& out : text_outputs()) {
    if (out.f->is_open()) out.f->flush();
    lengths.push_back(file_length(out.name));
  }
  return lengths;
}

void wave_check_written(std::ostream& out, const std::string& file) {
  out.flush();
  if (!out)
    fatal_stop({"ERROR: Could not write the wave output file " + file +
                " (disk full, or the file no longer writable); its records of case " +
                std::to_string(wave_def.itms) + " are incomplete"});
}

void wave_close_outputs() {
  auto& out = wave_out_files;
  for (auto* f : {&out.obs, &out.sel, &out.nest, &out.wvfld, &out.brk, &out.total, &out.swell,
                  &out.sea, &out.rad, &out.setup, &out.wavspc, &out.nst, &out.pts})
    if (f->is_open()) f->close();
  held_outputs.clear();
}

}  // namespace zor
