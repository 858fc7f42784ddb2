// Wave inputs that cannot be meant, through the program: one row per mutation of a small valid
// case (a flat 4 x 3 grid 5 m deep, one record of waves of 0.5 m and 8 s). Each row gives the
// files it changes, the exit status and the message lines that must be printed, in order: an
// "ERROR: " naming the file, the line and the value stops the run with status 1; where the
// options reset a value the run goes on after one "WARNING: " naming the value used.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/input_files.h"
#include "support/run_fixture.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// One pass per case: 3 bins of 45 degrees, bin 2 along the march; the energy of Hs 0.5 m in
// frequency 2 (0.125 Hz), df = 0.025 Hz.
std::string table_densities(double hs) {
  const double dens = (hs / 4.0) * (hs / 4.0) / (0.025 * 3.14159265358979 / 4.0);
  std::ostringstream s;
  s << "0 0 0\n0 " << dens << " 0\n0 0 0\n";
  return s.str();
}

const std::string kTableSpectrum =
    "3 3\n0.10 0.125 0.15\n1 0.0 0.0 0.125 0.0\n" + table_densities(0.5);

// Every option given (a file that leaves one out is told), one a line: the grid's own corner
// without wind input, no currents, no friction, no reflection, one pass per case, breaking
// after Battjes-Janssen, text outputs, one thread. A row's options follow on line 27 and after,
// and a later line of a tag wins.
const std::string kTableOptions =
    "1       !iprp\n0       !icur\n0       !ibre\n0       !irs\n0       !kout\n"
    "0       !inest\n0       !ibnd\n0       !iwet\n0       !ibf\n0       !iark\n"
    "0       !iarkr\n1.0     !akap\n0.0     !bf\n0.5     !ark\n0.3     !arkr\n"
    "2       !iwvb\n0       !nonln\n0       !igrav\n0       !irunu\n0       !imud\n"
    "0       !iwnd\n0       !isolv\n0       !iplov\n1       !iproc\n0       !iview\n"
    "0       !iroll\n";

class WaveInputTable : public test::WaveProgramRun {
 protected:
  // Writes the base case with the row's changes: `sim` lines added to the sim file before its
  // last line, `opts` lines appended to the tagged options, files replaced or added (a name
  // ending in "/" is made a folder). Runs it; gives the exit status.
  int run(const std::string& sim, const std::string& opts,
          const std::map<std::string, std::string>& files, std::string& console) {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (entry.path().filename() != "ZOR_DIAG.txt") fs::remove_all(entry.path());
    std::map<std::string, std::string> all = {
        {"run.sim", "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n" + sim +
                        "WAVE  run_wavfld\nPLOV  run.h5\n"},
        {"run.opt", kTableOptions + opts},
        {"run.dep", "4 3 10.0\n5 5 5 5\n5 5 5 5\n5 5 5 5\n"},
        {"run.spc", kTableSpectrum},
    };
    for (const auto& [name, text] : files) all[name] = text;
    for (const auto& [name, text] : all) {
      if (name.back() == '/')
        fs::create_directories(dir / name);
      else
        test::write_file(dir / name, text);
    }
    return test::run_program((dir / "run.sim").string(), console);
  }
  // The run said `said` in this order with one message, the stop (exit status 1, before the
  // end of the simulation) or the warning (no error).
  static void expect_one_message(const std::string& console, int status,
                                 const std::vector<std::string>& said) {
    EXPECT_EQ(test::first_missing_in_order(console, said), "") << "missing, or out of order\n"
                                                               << console;
    EXPECT_EQ(test::count_lines_with(console, status == 1 ? "ERROR: " : "WARNING: "), 1) << console;
    if (status == 1)
      EXPECT_EQ(console.find("END OF SIMULATION"), std::string::npos) << console;
    else
      EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
  }
};

TEST_F(WaveInputTable, ImpossibleInputsStopAndResetsWarn) {
  struct Row {
    std::string what;
    std::string sim, opts;
    std::map<std::string, std::string> files;
    int status;
    std::vector<std::string> said;  // in this order
  };
  const std::string bad_first_line = "3 3\n0.10 0.125 0.15\n";
  std::vector<Row> rows = {
      // options out of range
      {"akap below 0",
       "",
       "-1.0    !akap\n",
       {},
       1,
       {"ERROR: Option akap must not be negative in file ", ", line 27: \"-1.0\"",
        "  akap: the diffraction coefficient (0 none, at most 4)"}},
      {"bf below 0",
       "",
       "1       !ibf\n-0.2    !bf\n",
       {},
       1,
       {"ERROR: Option bf must not be negative in file ", ", line 28: \"-0.2\""}},
      {"arkr below 0",
       "",
       "1       !iarkr\n-0.5    !arkr\n",
       {},
       1,
       {"ERROR: Option arkr must not be negative in file ", ", line 28: \"-0.5\""}},
      {"iwvbk outside its list",
       "",
       "7       !iwvb\n",
       {},
       1,
       {"ERROR: Option iwvbk must be 0 to 4 in file ", ", line 27: \"7\"",
        "  iwvbk: the breaking formula: 2 Battjes-Janssen, 4 Thornton-Guza (0, 1 and 3 run as 2)"}},
      {"iview outside its list",
       "",
       "3       !iview\n",
       {},
       1,
       {"ERROR: Option iview must be 0, 1 or 2 in file ", ", line 27: \"3\""}},
      {"iwet outside its list",
       "",
       "-4      !iwet\n",
       {},
       1,
       {"ERROR: Option iwet must be -3 to 1 in file ", ", line 27: \"-4\""}},
      {"iarkr outside its list",
       "",
       "3       !iarkr\n",
       {},
       1,
       {"ERROR: Option iarkr must be 0, 1 or 2 in file ", ", line 27: \"3\""}},
      {"nonln outside its list",
       "",
       "2       !nonln\n",
       {},
       1,
       {"ERROR: Option nonln must be 0 or 1 in file ", ", line 27: \"2\""}},
      {"iplov outside its list",
       "",
       "-1      !iplov\n",
       {},
       1,
       {"ERROR: Option iplov must be 0, 1 or 2 in file ", ", line 27: \"-1\""}},
      {"irs below 0",
       "",
       "-1      !irs\n",
       {},
       1,
       {"ERROR: Option irs must be 0 or more in file ", ", line 27: \"-1\""}},
      {"inest below 0",
       "",
       "-2      !inest\n",
       {},
       1,
       {"ERROR: Option inest must be 0 or more in file ", ", line 27: \"-2\""}},
      {"positional isolv",
       "",
       "",
       {{"run.opt", "1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 2 0 0 0 0 0 4\n"}},
       1,
       {"ERROR: The row solver isolv must be 0 (GSR), 1 (ADI) or 2 (GSM) in file ",
        "run.opt, line 1: \"4\""}},
      // values the options reset: the run goes on
      {"akap above 4",
       "",
       "5.0     !akap\n",
       {},
       0,
       {"WARNING: *** diffraction coef akap > 4, reset to 4 *** in file ", ", line 27: \"5.0\""}},
      {"bf above 1",
       "",
       "2       !ibf\n2.0     !bf\n",
       {},
       0,
       {"WARNING: *** bed friction index bf > 3, reset to 1 *** in file ", ", line 28: \"2.0\""}},
      {"arkr above 1",
       "",
       "1.5     !arkr\n",
       {},
       0,
       {"WARNING: *** sea reflect index arkr > 1, reset to 1 *** in file ", ", line 27: \"1.5\""}},
      {"ibk below 0",
       "",
       "-1      !ibre\n",
       {},
       0,
       {"WARNING: *** Reset dissipation index to 0 *** in file ", ", line 27: \"-1\""}},
      {"iwvbk not built",
       "",
       "3       !iwvb\n",
       {},
       0,
       {"WARNING: Breaking formula iwvbk 3 is not available: 2 (Battjes-Janssen) is used in file ",
        ", line 27: \"3\""}},
      {"iproc below 1",
       "",
       "0       !iproc\n",
       {},
       0,
       {"WARNING: Option iproc 0 is below 1: the wave model runs on 1 thread in file ",
        ", line 27: \"0\""}},
      {"iproc beyond the cores",
       "",
       "100000  !iproc\n",
       {},
       0,
       {"WARNING: Option iproc 100000 is more than the ",
        " cores the run may use: the wave model "
        "runs on ",
        ", line 27: \"100000\""}},
      // spectrum files
      {"a record cut short",
       "",
       "",
       {{"run.spc", kTableSpectrum + "2 0.0 0.0 0.125 0.0\n0 0 0\n0 1\n"}},
       1,
       {"Check 4*sqrt(E) =",
        "ERROR: end of file encountered reading boundary spectrum: the "
        "spectrum file ",
        "run.spc ends at line 9 inside a case record",
        "  its 9 spectral densities (3 frequencies of 3 direction bins) are cut short; the cases "
        "before it are computed and written, this one is not"}},
      {"a negative density",
       "",
       "",
       {{"run.spc", bad_first_line + "1 0.0 0.0 0.125 0.0\n0 0 0\n0 0.5 -0.01\n0 0 0\n"}},
       1,
       {"ERROR: Negative spectral density in the spectrum file ", "run.spc, line 5: \"-0.01\"",
        "  Frequency 2, direction bin 3"}},
      {"frequencies that do not increase",
       "",
       "",
       {{"run.spc", "3 3\n0.10 0.15 0.125\n1 0.0 0.0 0.125 0.0\n" + table_densities(0.5)}},
       1,
       {"ERROR: Spectrum file ",
        "run.spc, line 2: frequency 3 is 0.125 Hz, not above frequency 2 "
        "(0.15 Hz); the frequencies must increase"}},
      {"second file of other frequencies",
       "SPEC2 run2.spc\n",
       "2       !iview\n",
       {{"run2.spc", "3 3\n0.10 0.13 0.15\n1 0 0 0.125 0 0 0 0\n" + table_densities(0.3)}},
       1,
       {"ERROR: Frequency 2 of the second spectrum file ",
        "run2.spc is 0.13 Hz (line 2) where the "
        "spectrum file ",
        "run.spc gives 0.125 Hz"}},
      // structure files named in the sim file
      {"structure file empty",
       "STRUC run.struct\n",
       "",
       {{"run.struct", ""}},
       1,
       {"ERROR: The structure file ", "run.struct named in the sim file is empty"}},
      {"structure file missing",
       "STRUC none.struct\n",
       "",
       {},
       1,
       {"ERROR: The structure file ", "none.struct named in the sim file does not exist"}},
      {"structure file a folder",
       "STRUC run.struct\n",
       "",
       {{"run.struct/", ""}},
       1,
       {"ERROR: The structure file ", "run.struct named in the sim file is a folder"}},
      {"structure count not a count",
       "STRUC run.struct\n",
       "",
       {{"run.struct", "x\n2 2 1 -1\n"}},
       1,
       {"ERROR: The structure file ",
        "run.struct does not begin with its number of cell records, "
        "line 1: \"x\""}},
      {"structure count beyond the records",
       "STRUC run.struct\n",
       "",
       {{"run.struct", "3\n2 2 1 -1\n3 2 1 -1\n"}},
       1,
       {"ERROR: The file ",
        "run.struct counts 3 cell records on line 1 but holds 2: it ends after "
        "line 3"}},
      // reflection fields
      {"backward coefficient below 0",
       "BREF  run.bref\n",
       "2       !iarkr\n",
       {{"run.bref", "4 3 10.0\n0.3 0.3 0.3 0.3\n0.3 -5 0.3 0.3\n0.3 0.3 0.3 0.3\n"}},
       1,
       {"ERROR: The backward reflection coefficient is outside 0 to 1 at cell i = 2, j = 2 in "
        "file ",
        "run.bref, line 3: \"-5\""}},
      {"backward coefficient above 1",
       "BREF  run.bref\n",
       "2       !iarkr\n",
       {{"run.bref", "4 3 10.0\n0.3 0.3 0.3 1.5\n0.3 0.3 0.3 0.3\n0.3 0.3 0.3 0.3\n"}},
       1,
       {"ERROR: The backward reflection coefficient is outside 0 to 1 at cell i = 4, j = 3 in "
        "file ",
        "run.bref, line 2: \"1.5\""}},
      {"forward coefficient below 0",
       "FREF  run.fref\n",
       "2       !iark\n",
       {{"run.fref", "4 3 10.0\n0.3 0.3 0.3 0.3\n0.3 0.3 0.3 0.3\n-0.1 0.3 0.3 0.3\n"}},
       1,
       {"ERROR: The forward reflection coefficient is outside 0 to 1 at cell i = 1, j = 1 in file ",
        "run.fref, line 4: \"-0.1\""}},
      {"forward coefficient above 1",
       "FREF  run.fref\n",
       "2       !iark\n",
       {{"run.fref", "4 3 10.0\n0.3 1.2 0.3 0.3\n0.3 0.3 0.3 1.1\n0.3 0.3 0.3 0.3\n"}},
       0,
       {"WARNING: 2 forward reflection coefficients above 1: the coefficient ark (0.5) is used "
        "there; the first at cell i = 2, j = 3 in file ",
        "run.fref, line 2: \"1.2\""}},
      // Values no sea has: an azimuth beyond a turn (sim file), and a case record's wind
      // speed, wind direction and water level (spectrum file, line 3).
      {"grid azimuth beyond a turn",
       "",
       "",
       {{"run.sim",
         "ZOR       0.0 0.0 3e38\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
         "WAVE  run_wavfld\nPLOV  run.h5\n"}},
       1,
       {"ERROR: Could not read the grid azimuth (degrees, at most 360 in magnitude) in file ",
        "run.sim, line 1: \"3e38\""}},
      {"wind beyond any storm",
       "",
       "",
       {{"run.spc", "3 3\n0.10 0.125 0.15\n1 1e4 0.0 0.125 0.0\n" + table_densities(0.5)}},
       1,
       {"ERROR: The wind speed of the case record in the spectrum file of ",
        "run.spc is out of range: 10000\n  Line 3 of ",
        "  A wind speed must lie between 0 and 200 m/s"}},
      // A speed below 0 would run as calm: the quantity's range holds it.
      {"wind speed below 0",
       "",
       "",
       {{"run.spc", "3 3\n0.10 0.125 0.15\n1 -5 0.0 0.125 0.0\n" + table_densities(0.5)}},
       1,
       {"ERROR: The wind speed of the case record in the spectrum file of ",
        "run.spc is out of range: -5\n  Line 3 of ",
        "  A wind speed must lie between 0 and 200 m/s"}},
      // A wind field's component is held to its quantity's range: wx of cell (2, 2) 1e4 m/s.
      {"wind field component beyond any storm",
       "WIND  run.wnd\n",
       "0       !iprp\n",
       {{"run.wnd", "4 3\n1\n1 1 1 1 1 1 1 1\n1 1 1e4 1 1 1 1 1\n1 1 1 1 1 1 1 1\n"}},
       1,
       {"ERROR: Wind component wx of cell i = 2, j = 2 of the wind file of ",
        "run.wnd is out of range: 10000\n  Line 4 of ",
        "  A wind velocity component must lie between -200 and 200 m/s"}},
      {"wind direction beyond a turn",
       "",
       "",
       {{"run.spc", "3 3\n0.10 0.125 0.15\n1 5.0 1e30 0.125 0.0\n" + table_densities(0.5)}},
       1,
       {"ERROR: The wind direction of the case record in the spectrum file of ",
        "run.spc is out of range: 1e+30\n  Line 3 of ",
        "  A direction must lie between -360 and 360 deg"}},
      {"tide level beyond any coast",
       "",
       "",
       {{"run.spc", "3 3\n0.10 0.125 0.15\n1 0.0 0.0 0.125 1e4\n" + table_densities(0.5)}},
       1,
       {"ERROR: Water level 10000 m in the spectrum file ",
        "run.spc, line 3: beyond 100 m in magnitude"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string console;
    EXPECT_EQ(run(row.sim, row.opts, row.files, console), row.status) << console;
    expect_one_message(console, row.status, row.said);
  }
}

// Each wave input format with one value replaced by NaN, inf, -1 and 1e30, and with a count
// that disagrees with its records. The base case reads all six: options (current file and
// friction file on, one selected cell), depths, spectrum, a current field of 0.1 m/s along i,
// a friction field of 0.01 and a floating breakwater of 2 m draft at cell (3, 2). The replaced
// value is the one at cell (2, 2) (the peak density for the spectrum, the draft for the
// structure, bf for the options). Every run stops with its "ERROR: " naming the file, the line
// and the value, or runs with one "WARNING: "; the runs that go on hold the value as given (a
// depth of -1 is land, a current of -1 m/s runs against the waves) and finite heights.
TEST_F(WaveInputTable, EveryFormatRefusesValuesNoSeaCanHave) {
  // Base files; "@" marks the value replaced (its base value in `normal`).
  struct Format {
    std::string name, file, text, normal;
    std::string count_text;  // the file with a count that disagrees with its records
  };
  auto rows3 = [](const std::string& row2) { return "5 5 5 5\n" + row2 + "\n5 5 5 5\n"; };
  const std::vector<Format> formats = {
      {"options", "run.opt",
       "1 !iprp\n1 !icur\n0 !ibre\n0 !irs\n1 !ibf\n@ !bf\n1 !kout\n2 2\n0 !inest\n0 !ibnd\n"
       "0 !iwet\n0 !iark\n0 !iarkr\n1.0 !akap\n0.5 !ark\n0.3 !arkr\n2 !iwvb\n0 !nonln\n"
       "0 !igrav\n0 !irunu\n1 !imud\n0 !iwnd\n0 !isolv\n0 !iplov\n1 !iproc\n0 !iview\n"
       "0 !iroll\n",
       "0.0",
       // the list of kout = 1 cells holds two: its second pair ends the options
       "1 !iprp\n1 !icur\n0 !ibre\n0 !irs\n1 !ibf\n0.0 !bf\n1 !kout\n2 2\n3 2\n0 !inest\n"
       "0 !ibnd\n0 !iwet\n0 !iark\n0 !iarkr\n1.0 !akap\n0.5 !ark\n0.3 !arkr\n2 !iwvb\n"
       "0 !nonln\n0 !igrav\n0 !irunu\n1 !imud\n0 !iwnd\n0 !isolv\n0 !iplov\n1 !iproc\n"
       "0 !iview\n0 !iroll\n"},
      {"depths", "run.dep", "4 3 10.0\n" + rows3("5 @ 5 5"), "5", "4 2 10.0\n" + rows3("5 5 5 5")},
      {"spectrum", "run.spc", "3 3\n0.10 0.125 0.15\n1 0.0 0.0 0.125 0.0\n0 0 0\n0 @ 0\n0 0 0\n",
       "0.7957747", "4 3\n0.10 0.125 0.15\n1 0.0 0.0 0.125 0.0\n0 0 0\n0 0.7957747 0\n0 0 0\n"},
      {"currents", "run.cur",
       "4 3\n1\n0.1 0 0.1 0 0.1 0 0.1 0\n0.1 0 @ 0 0.1 0 0.1 0\n0.1 0 0.1 0 0.1 0 0.1 0\n", "0.1",
       "4 2\n1\n0.1 0 0.1 0 0.1 0 0.1 0\n0.1 0 0.1 0 0.1 0 0.1 0\n0.1 0 0.1 0 0.1 0 0.1 0\n"},
      {"friction", "run.fric", "4 3\n0.01 0.01 0.01 0.01\n0.01 @ 0.01 0.01\n0.01 0.01 0.01 0.01\n",
       "0.01", "4 2\n0.01 0.01 0.01 0.01\n0.01 0.01 0.01 0.01\n0.01 0.01 0.01 0.01\n"},
      {"structures", "run.struct", "1\n3 2 3 @\n", "2.0", "1\n3 2 3 2.0\n3 3 3 2.0\n"},
  };
  const std::string sim = "CURR  run.cur\nFRIC  run.fric\nSTRUC run.struct\n";
  const std::string comma_rule =
      "A number's decimal mark is a point (0.025): a comma separates two values";
  auto base_files = [&](const std::string& changed, const std::string& text) {
    std::map<std::string, std::string> files;
    for (const auto& f : formats) {
      std::string t = f.text;
      t.replace(t.find('@'), 1, f.normal);
      files[f.file] = f.file == changed ? text : t;
    }
    return files;
  };

  // The base case runs without a word.
  {
    std::string console;
    ASSERT_EQ(run(sim, "", base_files("", ""), console), 0) << console;
    EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;
    EXPECT_EQ(wave_def.nbw, 1);
    EXPECT_FLOAT_EQ(wave_def.wvfric(2, 2), 0.01f);
  }

  struct Row {
    std::string format, value;  // the value, or "count"
    int status;
    std::vector<std::string> said;  // in this order
  };
  const std::string nan_read = "ERROR: Could not read ";
  const std::vector<Row> rows = {
      {"options",
       "NaN",
       1,
       {nan_read + "the value of option bf in file ", "run.opt, line 6: \"NaN\""}},
      {"options",
       "inf",
       1,
       {nan_read + "the value of option bf in file ", "run.opt, line 6: \"inf\""}},
      {"options",
       "-1",
       1,
       {"ERROR: Option bf must not be negative in file ", "run.opt, line 6: \"-1\""}},
      {"options",
       "1e30",
       0,
       {"WARNING: *** bed friction index bf > 3, reset to 1 *** in file ",
        "run.opt, line 6: \"1e30\""}},
      {"options",
       "count",
       0,
       {"WARNING: The wave options file ",
        "run.opt gives 7 of the 26 options; its options end at line 9, which holds no tag: \"3 2\"",
        "  Left at their defaults: ibnd 0, iwet 0, iark 0, iarkr 0, akap 1, ark 0.5, arkr 0.3, "
        "iwvbk 0, nonln 0, igrav 0, irunup 0, imud 0, iwnd 0, isolv 0, iplov 0, iproc 1, "
        "iview 0, iroll 0, inest 0",
        "  Outputs so chosen: iwet 0 (no swell and sea files), iplov 0 (text outputs, no PLOV "
        "file), inest 0 (no nesting spectra)"}},
      {"depths", "NaN", 1, {nan_read + "the depths in file ", "run.dep, line 3: \"NaN\""}},
      {"depths", "inf", 1, {nan_read + "the depths in file ", "run.dep, line 3: \"inf\""}},
      {"depths", "-1", 0, {}},
      {"depths",
       "1e30",
       1,
       {"ERROR: Depth 1e+30 m of cell i = 2, j = 2 in the wave depth file ",
        "run.dep, line 3: beyond 11000 m in magnitude"}},
      {"depths",
       "count",
       1,
       {"ERROR: The file ",
        "run.dep counts 2 rows of NI = 4 depths on line 1 but holds more: line 4 goes on after "
        "them: \"5 5 5 5\""}},
      {"spectrum",
       "NaN",
       1,
       {nan_read + "the spectral densities in file ", "run.spc, line 5: \"NaN\""}},
      {"spectrum",
       "inf",
       1,
       {nan_read + "the spectral densities in file ", "run.spc, line 5: \"inf\""}},
      {"spectrum",
       "-1",
       1,
       {"ERROR: Negative spectral density in the spectrum file ", "run.spc, line 5: \"-1\""}},
      // 1e30 m^2/(Hz rad) x 0.025 Hz x pi/4 gives Hs = 4 sqrt(1.96e28) = 5.6e14 m
      {"spectrum",
       "1e30",
       1,
       {"ERROR: The spectral densities of the spectrum file ",
        "run.spc, lines 4 to 6, give a significant height of 5.605e+14 m; at most 30 m is accepted",
        "  The largest density is \"1e+30\" on line 5 (frequency 2, direction bin 2)"}},
      {"spectrum",
       "count",
       1,
       {"ERROR: The frequency record on line 3 of ", "run.spc holds more values than it takes: 0.0",
        "  The record takes the header's 4 frequencies; the count that sets the record's length "
        "disagrees with the values given"}},
      {"currents",
       "NaN",
       1,
       {nan_read + "the current components u, v in file ", "run.cur, line 4: \"NaN\""}},
      {"currents",
       "inf",
       1,
       {nan_read + "the current components u, v in file ", "run.cur, line 4: \"inf\""}},
      {"currents", "-1", 0, {}},
      {"currents",
       "1e30",
       1,
       {"ERROR: Current u, v = 1e+30, 0 m/s of cell i = 2, j = 2 in the current file ",
        "run.cur, line 4: faster than 20 m/s"}},
      {"currents",
       "count",
       1,
       {"ERROR: The current file ",
        "run.cur has NI NJ = 4 2 in its header (line 1 on), the depth grid 4 3"}},
      {"friction",
       "NaN",
       1,
       {nan_read + "rows of the friction coefficients in file ", "run.fric, line 3: \"NaN\""}},
      {"friction",
       "inf",
       1,
       {nan_read + "rows of the friction coefficients in file ", "run.fric, line 3: \"inf\""}},
      {"friction",
       "-1",
       1,
       {"ERROR: The friction coefficient is outside 0 to 1 at cell i = 2, j = 2 in file ",
        "run.fric, line 3: \"-1\""}},
      {"friction",
       "1e30",
       1,
       {"ERROR: The friction coefficient is outside 0 to 1 at cell i = 2, j = 2 in file ",
        "run.fric, line 3: \"1e30\""}},
      {"friction",
       "count",
       1,
       {"Wrong friction field file", "ERROR: The file ",
        "run.fric gives NI NJ = 4 2; the depth file's grid is 4 3"}},
      {"structures",
       "NaN",
       1,
       {nan_read + "the structure record i j type value (i, j and type whole numbers) in file ",
        "run.struct, line 2: \"NaN\""}},
      {"structures",
       "inf",
       1,
       {nan_read + "the structure record i j type value (i, j and type whole numbers) in file ",
        "run.struct, line 2: \"inf\""}},
      {"structures",
       "-1",
       1,
       {"ERROR: A floating breakwater's draft below 0 m in the structure file ",
        "run.struct, line 2: i = 3, j = 2, type = 3, value = -1"}},
      {"structures",
       "1e30",
       1,
       {"ERROR: A structure value (depth, elevation or draft) beyond 11000 m in magnitude in the "
        "structure file ",
        "run.struct, line 2: i = 3, j = 2, type = 3, value = "}},
      {"structures",
       "count",
       1,
       {"ERROR: The file ",
        "run.struct counts 1 cell record on line 1 but holds more: line 3 goes on after them: "
        "\"3 3 3 2.0\""}},
      // A record holding a value more than it takes: a decimal comma in its last value (2,5 read
      // as 2 and 5, named whole) and a number too many; a row of a field split by a decimal
      // comma, whose count NI is not at fault.
      {"structures",
       "2,5",
       1,
       {"ERROR: Structure record 1 on line 2 of ",
        "run.struct holds more values than it takes: 2,5", comma_rule}},
      {"structures",
       "2.0 5",
       1,
       {"ERROR: Structure record 1 on line 2 of ", "run.struct holds more values than it takes: 5",
        "  Line 2 of "}},
      {"depths",
       "5,5",
       1,
       {"ERROR: Row j = 2 of the depths on line 3 of ", "holds more values than it takes: 5",
        comma_rule}},
      {"currents",
       "0,1",
       1,
       {"ERROR: Row j = 2 of ", " on line 4 of ", "run.cur holds more values than it takes: 0",
        comma_rule}},
      {"currents",
       "0.1 5",
       1,
       {"ERROR: Row j = 2 of ", " on line 4 of ", "run.cur holds more values than it takes: 0"}},
      {"friction",
       "0.01 0.5",
       1,
       {"ERROR: One of the rows of the friction coefficients on line 3 of ",
        "holds more values than it takes: 0.01"}},
      {"friction",
       "0,01",
       1,
       {"ERROR: One of the rows of the friction coefficients on line 3 of ",
        "holds more values than it takes: 0.01", comma_rule}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format + " " + row.value);
    const auto f = std::find_if(formats.begin(), formats.end(),
                                [&](const Format& x) { return x.name == row.format; });
    ASSERT_NE(f, formats.end());
    std::string text = f->count_text;
    if (row.value != "count") {
      text = f->text;
      text.replace(text.find('@'), 1, row.value);
    }
    std::string console;
    EXPECT_EQ(run(sim, "", base_files(f->file, text), console), row.status) << console;
    EXPECT_EQ(test::first_missing_in_order(console, row.said), "") << "missing, or out of order\n"
                                                                   << console;
    if (row.status == 1) {
      EXPECT_EQ(test::count_lines_with(console, "ERROR: "), 1) << console;
      EXPECT_EQ(console.find("END OF SIMULATION"), std::string::npos) << console;
      continue;
    }
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    EXPECT_EQ(test::count_lines_with(console, "WARNING: "), row.said.empty() ? 0 : 1) << console;
    // A run that goes on holds the value as given, and finite heights.
    const auto& w = wave_def;
    if (row.format == "depths") {
      EXPECT_FLOAT_EQ(w.wvdepw(2, 2), -1.0f);
    }
    if (row.format == "currents") {
      EXPECT_FLOAT_EQ(w.wvcu(2, 2), -1.0f);
    }
    for (int i = 1; i <= w.wvni; ++i)
      for (int j = 1; j <= w.wvnj; ++j)
        EXPECT_TRUE(std::isfinite(w.wvhgt(i, j))) << "cell " << i << " " << j;
  }
}

// Further stops and warnings of the structure, friction and spectrum files.
TEST_F(WaveInputTable, BreakwatersPassedOverAndMissingFrictionFile) {
  const std::string dep = "4 3 10.0\n5 5 5 5\n5 5 5 5\n5 5 5 5\n";
  // n rows of four values v, as the field files write them.
  auto rows4 = [](double v, int n) {
    std::string row = fmt::format("{0:g} {0:g} {0:g} {0:g}\n", v), text;
    for (int k = 0; k < n; ++k) text += row;
    return text;
  };
  struct Row {
    std::string what, sim, opts;
    std::map<std::string, std::string> files;
    int status;
    std::vector<std::string> said;
  };
  const std::vector<Row> rows = {
      // a draft below 0.05 m and one deeper than the bed (5 m) are passed over, told once
      {"breakwaters passed over",
       "STRUC run.struct\n",
       "",
       {{"run.struct", "3\n3 2 3 0.01\n3 3 3 6.0\n3 1 3 2.0\n"}},
       0,
       {"WARNING: 2 breakwater record(s) of the structure file ",
        "run.struct passed over; the first on line 2: i = 3, j = 2, type = 3, value = "}},
      // Counts agree with the records: a structure record outside the grid (j = 0 given) stops
      // rather than being passed over, and a friction, reflection or mud file with more rows
      // than its header's NJ stops as the depth file does (rather than being read shifted or cut).
      {"a structure record with j = 0",
       "STRUC run.struct\n",
       "",
       {{"run.struct", "2\n3 2 3 2.0\n3 0 3 2.0\n"}},
       1,
       {"ERROR: Structure cell outside the grid in the structure file ",
        "run.struct, line 3: i = 3, j = 0, type = 3, value = 2"}},
      {"a friction file with more rows than NJ",
       "FRIC  run.fric\n",
       "1       !ibf\n",
       {{"run.fric", "4 3\n" + rows4(0.01, 4)}},
       1,
       {"ERROR: The file ",
        "run.fric counts 3 rows of NI = 4 values on line 1 but holds more: line 5 goes on after "
        "them: \"0.01 0.01 0.01 0.01\""}},
      {"a forward reflection file with more rows than NJ",
       "FREF  run.fref\n",
       "2       !iark\n",
       {{"run.fref", "4 3 10.0\n" + rows4(0.5, 4)}},
       1,
       {"ERROR: The file ",
        "run.fref counts 3 rows of NI = 4 values on line 1 but holds more: line 5 goes on after "
        "them: \"0.5 0.5 0.5 0.5\""}},
      {"a mud file with more rows than NJ",
       "MUD   run.mud\n",
       "",
       {{"run.mud", "4 3 10.0\n" + rows4(0.0, 5)}},
       1,
       {"ERROR: The file ",
        "run.mud counts 3 rows of NI = 4 values on line 1 but holds more: line 5 goes on after "
        "them: \"0 0 0 0\""}},
      // A decimal comma in a text file stops naming the number whole.
      {"a decimal comma in a depth row",
       "",
       "",
       {{"run.dep", "4 3 10.0\n5 5 5 5\n5 5 5 5,5\n5 5 5 5\n"}},
       1,
       {"ERROR: Row j = 2 of the depths on line 3 of ",
        "run.dep holds more values than it takes: 5,5",
        "  A number's decimal mark is a point (0.025): a comma separates two values"}},
      {"a decimal comma in a structure record",
       "STRUC run.struct\n",
       "",
       {{"run.struct", "1\n3 2 3 2,5\n"}},
       1,
       {"ERROR: Structure record 1 on line 2 of ",
        "run.struct holds more values than it takes: 2,5",
        "  A number's decimal mark is a point (0.025): a comma separates two values"}},
      {"friction file named and missing",
       "FRIC  none.fric\n",
       "1       !ibf\n",
       {},
       1,
       {"ERROR: The friction file ", "none.fric named in the sim file does not exist"}},
      {"densities of a record longer than the header's bins",
       "",
       "",
       {{"run.spc", "3 3\n0.10 0.125 0.15\n1 0.0 0.0 0.125 0.0\n0 0 0\n0 0.5 0 0\n0 0 0\n"}},
       1,
       {"ERROR: The spectral densities of a case record on line 6 of ",
        "run.spc holds more values than it takes: 0",
        "  The record takes 9 densities (3 frequencies of 3 direction bins); the count that sets "
        "the record's length disagrees with the values given"}},
      // the positional form stops reading at a value that is not a number
      {"positional options with a non-number",
       "",
       "",
       {{"run.opt", "1 0 0 0 0 0 0 0 0 0 1.0 NaN 0.5 0.3 2 0 0 0 0 0 0 0 1 0 0\n0\n"}},
       0,
       {"WARNING: The wave options file ",
        "run.opt gives 12 of the 26 options; its options end at line 1, where \"NaN\" is not a "
        "number of the kind option bf takes",
        "  Left at their defaults: bf 0, ark 0.5, arkr 0.3, iwvbk 0, nonln 0, igrav 0, irunup 0, "
        "imud 0, iwnd 0, isolv 0, iplov 0, iproc 1, iview 0, iroll 0",
        "  Outputs so chosen: iplov 0 (text outputs, no PLOV file)"}},
      {"options cut short at the end of the file",
       "",
       "",
       {{"run.opt", kTableOptions.substr(0, kTableOptions.find("0       !iplov"))}},
       0,
       {"WARNING: The wave options file ",
        "run.opt gives 22 of the 26 options; its options end at the end of the file, line 22",
        "  Left at their defaults: iplov 0, iproc 1, iview 0, iroll 0",
        "  Outputs so chosen: iplov 0 (text outputs, no PLOV file)"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string console;
    EXPECT_EQ(run(row.sim, row.opts, row.files, console), row.status) << console;
    expect_one_message(console, row.status, row.said);
  }
  // The breakwater kept is the one of 2 m draft at (3, 1).
  std::string console;
  ASSERT_EQ(run("STRUC run.struct\n", "", {{"run.struct", "3\n3 2 3 0.01\n3 3 3 6.0\n3 1 3 2.0\n"}},
                console),
            0);
  ASSERT_EQ(wave_def.nbw, 1);
  EXPECT_EQ(wave_def.ibw(1), 3);
  EXPECT_EQ(wave_def.jbw(1), 1);
}

// The wave PLOV file of a sim file whose last line names a file without a dot is named after
// that name.
TEST_F(WaveInputTable, PlovFileNamedAfterANameWithoutADot) {
  std::string console;
  ASSERT_EQ(run("", "1       !iplov\n",
                {{"run.sim",
                  "ZOR       0.0 0.0 0.0\nOPTS  run.opt\n"
                  "DEP   run.dep\nSPEC  run.spc\nWAVE  fields\n"}},
                console),
            0)
      << console;
  EXPECT_TRUE(fs::exists(dir / "fields_out.h5")) << console;
  EXPECT_FALSE(fs::exists(dir / "_out.h5"));
}

// A wave run alone looks at every output its options write before it creates any: a folder
// under the name of one it writes after the wave fields (the breaking file, named by the sim
// file and taken in its folder; the partition file, a fixed name in the run's folder) stops
// the run naming the file and the reason, and the wave fields file of an earlier run, which
// the set-up would make anew before, stays as it was.
TEST_F(WaveInputTable, OutputsProbedBeforeAnyIsCreated) {
  struct Row {
    std::string what;
    std::string sim, opts;
    std::string folder;  // made a folder
    std::string named;   // the name the stop gives
  };
  const std::vector<Row> rows = {
      {"breaking", "BREAK run_break\n", "1       !ibre\n", "run_break",
       (dir / "run_break").string()},
      {"partitions", "", "-2      !iwet\n", "total.wav", "total.wav"},
  };
  const std::string earlier = "an earlier run's wave fields\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string console;
    EXPECT_EQ(run(row.sim, row.opts, {{row.folder + "/", ""}, {"run_wavfld", earlier}}, console),
              1);
    expect_one_message(console, 1,
                       {"ERROR: Could not access output file " + row.named,
                        "  It is not a file (a folder or a device)."});
    EXPECT_TRUE(fs::is_directory(dir / row.folder));
    EXPECT_EQ(test::read_file(dir / "run_wavfld"), earlier);
  }
}

}  // namespace
}  // namespace zor
