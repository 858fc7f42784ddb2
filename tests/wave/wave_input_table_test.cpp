// Wave inputs that cannot be meant, through the program: one row per mutation of a small valid
// case (a flat 4 x 3 grid 5 m deep, one record of waves of 0.5 m and 8 s). Each row gives the
// files it changes, the exit status and the message lines that must be printed, in order: an
// "ERROR: " naming the file, the line and the value stops the run with status 1; where the
// options reset a value the run goes on after one "WARNING: " naming the value used.
#include <gtest/gtest.h>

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
        {"run.opt",
         "1       !iprp\n0       !icur\n0       !irs\n0       !iplov\n"
         "0       !iview\n2       !iwvb\n" +
             opts},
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
       {"ERROR: Option akap must not be negative in file ", ", line 7: \"-1.0\"",
        "  akap: the diffraction coefficient (0 none, at most 4)"}},
      {"bf below 0",
       "",
       "1       !ibf\n-0.2    !bf\n",
       {},
       1,
       {"ERROR: Option bf must not be negative in file ", ", line 8: \"-0.2\""}},
      {"arkr below 0",
       "",
       "1       !iarkr\n-0.5    !arkr\n",
       {},
       1,
       {"ERROR: Option arkr must not be negative in file ", ", line 8: \"-0.5\""}},
      {"iwvbk outside its list",
       "",
       "7       !iwvb\n",
       {},
       1,
       {"ERROR: Option iwvbk must be 0 to 4 in file ", ", line 7: \"7\"",
        "  iwvbk: the breaking formula: 2 Battjes-Janssen, 4 Thornton-Guza (0, 1 and 3 run as 2)"}},
      {"iview outside its list",
       "",
       "3       !iview\n",
       {},
       1,
       {"ERROR: Option iview must be 0, 1 or 2 in file ", ", line 7: \"3\""}},
      {"iwet outside its list",
       "",
       "-4      !iwet\n",
       {},
       1,
       {"ERROR: Option iwet must be -3 to 1 in file ", ", line 7: \"-4\""}},
      {"iarkr outside its list",
       "",
       "3       !iarkr\n",
       {},
       1,
       {"ERROR: Option iarkr must be 0, 1 or 2 in file ", ", line 7: \"3\""}},
      {"nonln outside its list",
       "",
       "2       !nonln\n",
       {},
       1,
       {"ERROR: Option nonln must be 0 or 1 in file ", ", line 7: \"2\""}},
      {"iplov outside its list",
       "",
       "-1      !iplov\n",
       {},
       1,
       {"ERROR: Option iplov must be 0, 1 or 2 in file ", ", line 7: \"-1\""}},
      {"irs below 0",
       "",
       "-1      !irs\n",
       {},
       1,
       {"ERROR: Option irs must be 0 or more in file ", ", line 7: \"-1\""}},
      {"inest below 0",
       "",
       "-2      !inest\n",
       {},
       1,
       {"ERROR: Option inest must be 0 or more in file ", ", line 7: \"-2\""}},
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
       {"WARNING: *** diffraction coef akap > 4, reset to 4 *** in file ", ", line 7: \"5.0\""}},
      {"bf above 1",
       "",
       "2       !ibf\n2.0     !bf\n",
       {},
       0,
       {"WARNING: *** bed friction index bf > 3, reset to 1 *** in file ", ", line 8: \"2.0\""}},
      {"arkr above 1",
       "",
       "1.5     !arkr\n",
       {},
       0,
       {"WARNING: *** sea reflect index arkr > 1, reset to 1 *** in file ", ", line 7: \"1.5\""}},
      {"ibk below 0",
       "",
       "-1      !ibre\n",
       {},
       0,
       {"WARNING: *** Reset dissipation index to 0 *** in file ", ", line 7: \"-1\""}},
      {"iwvbk not built",
       "",
       "3       !iwvb\n",
       {},
       0,
       {"WARNING: Breaking formula iwvbk 3 is not available: 2 (Battjes-Janssen) is used in file ",
        ", line 7: \"3\""}},
      {"iproc below 1",
       "",
       "0       !iproc\n",
       {},
       0,
       {"WARNING: Option iproc 0 is below 1: the wave model runs on 1 thread in file ",
        ", line 7: \"0\""}},
      {"iproc beyond the cores",
       "",
       "100000  !iproc\n",
       {},
       0,
       {"WARNING: Option iproc 100000 is more than the ",
        " cores the run may use: the wave model "
        "runs on ",
        ", line 7: \"100000\""}},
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
       {"ERROR: The structure file ",
        "run.struct gives 3 cell records on line 1 but ends at line 3 "
        "after 2"}},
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
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string console;
    EXPECT_EQ(run(row.sim, row.opts, row.files, console), row.status) << console;
    std::size_t from = 0;
    for (const auto& part : row.said) {
      const auto p = console.find(part, from);
      EXPECT_NE(p, std::string::npos) << "missing, or out of order: " << part << "\n" << console;
      if (p != std::string::npos) from = p + part.size();
    }
    // One message: the stop, or the warning.
    EXPECT_EQ(test::count_lines_with(console, row.status == 1 ? "ERROR: " : "WARNING: "), 1)
        << console;
    if (row.status == 1) {
      EXPECT_EQ(console.find("END OF SIMULATION"), std::string::npos) << console;
    } else {
      EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    }
  }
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

}  // namespace
}  // namespace zor
