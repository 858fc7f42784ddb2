// Routines of the wave model's set-up and case loop, called by WAVE_MODEL in this order. All
// data pass through wave_def and wave_opts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/array.h"
#include "wave/wave_formulas.h"

namespace zor {

class RecordReader;

// ---- set-up, once per run (or the first coupled call)

// Constants and the resets made before the sim file is read.
void wave_setup_start();
// The sim file's name: the program's sim file (stand-alone) or the steering card's (coupled).
void WAVE_SIMNAME_ARG(std::string& name);
void WAVE_SIMNAME_FLOW(std::string& name);
// Reads the sim file: grid placement and the file names, in the sim file's directory.
void WAVE_READ_SIM(const std::string& name);
// The console prompt shown before a stop.
void PRESS_RETURN_PROMPT(const std::string& message);
// Opens the options, spectrum and depth files (each must exist) and the structure file.
void wave_open_inputs();
// Reads the options and their cell lists; sets the number of threads.
void wave_read_options();
// The option echo at every case head: three header lines, each with its values (console and
// the diagnostic file).
void wave_option_echo();
// Reads the depth file: grid size and widths, depths, depth statistics; sizes the storage.
void wave_read_depth();
// Stops the run at a depth of row j (read from `in`, value k on line lines[k]) beyond the deepest
// sea or the highest land, naming the cell, its line and the value: the set-up's reading and the
// reading again for a later case hold the depths alike.
void wave_check_depth_row(const RecordReader& in, const std::vector<float>& row,
                          const std::vector<int>& lines, int j);
// The depth file's header read again (a later case reads the depths again): read as the set-up
// reads it, and stopping when it gives another grid (NI NJ DX) than the set-up's. Returns DY;
// the header's NJ governs the rows after it (RecordReader::count_begins), as at the set-up.
float wave_depth_header_again(RecordReader& in);
// Reads the spectrum file's header and frequencies; sizes the spectra.
void wave_read_spectrum_header();
// Header line and frequency record of the second spectrum file (open in wvspec2in).
void wave_read_spec2_header();
// Hot start of a coupled run: skips the records of the steering intervals before the start
// time.
void wave_skip_hotstart();
// Whether a coupled run continues the steering of the run that wrote its hot-start file on the
// same wave grid (steer_def.hotcontinue); decided once the grid is read, before the outputs are
// opened.
void wave_hot_continue();
// Structures, reflection, friction, mud, current, water-level and wind inputs of the set-up.
void wave_read_case_inputs();
// Opens the structure file ("struct.dat" of the working directory before the sim file's).
void wave_open_structures();
// Looks for the wind file ("wind.dat" of the working directory before the sim file's) and
// reads its first record.
void wave_find_wind();
// The first water-level field of a stand-alone run, added to the depth (the file stays open
// for the later cases).
void wave_read_water_level();
// Reads the structure file: features, breakwaters, mounds, run-up cells and their summaries.
void wave_read_structures();
// The reflection, mud and friction field files of the set-up: checked against the grid, the
// reflection fields read.
void wave_read_field_files();
// Before the first case: the wind file is closed when the options leave it unused.
void wave_wind_rules();
// Opens the output files and writes their headers.
void wave_open_outputs();
// The later option rules: iprp against iview and the second spectrum file (after the structure
// and field inputs, before the first case).
void wave_option_rules();
// Stops when a cell of the options file's lists lies outside the grid (once the depth file's
// header has given the grid).
void wave_check_option_cells();

// ---- one pass of a case

// Outcome of reading a case record.
enum class WaveRecord { read, end_of_file, cut_record };
// Reads the next case record (pass 1 or single pass) or the second file's record (pass 2).
WaveRecord wave_read_spectrum_record();
// Per-case spectrum set-up of the pass: bins, height, calm seas, fast mode, peak direction.
void wave_spectrum_setup();
// Per-case grid set-up: reports, calm short cut, orientation and the oriented copies of depth
// and widths. False when the pass skips the propagation (calm short cut, pass turned away).
bool wave_case_grid();
// Per-pass depth clean-up, cell flags and node depths.
void wave_depth_cleanup();
// Stand-alone cases after the first: the still depth and the water level of the case, from
// the next field of the water-level file.
void wave_case_water_level();
// Friction, mud, currents and wind of the pass.
void wave_case_fields();
// Friction and mud fields of the pass, in the layout of the pass.
void wave_pass_friction_mud();
// The calm-sea wind direction, the currents and the wind of the pass, with the wind statistics.
void wave_pass_currents_wind();
// Structures and blocked cells of the pass, with the row flags, node depths and cell flags.
void wave_case_structures();
// Depths over the bottom mounds of the pass and the first structure row (irowstr).
void wave_place_mounds();
// The two readings of "block.dat": after the node depths (the cells dry) and after the cell
// flags (the cells blocked).
void wave_block_cells_depth();
void wave_block_cells_flags();
// Cells of "block.dat" in the layout of the pass (i, j); stops with an error naming the file and
// line when a cell lies outside the pass grid or the file cannot be read.
std::vector<std::pair<int, int>> wave_blocked_cells();
// Forward- and backward-reflection cells of the pass with their wall angles and coefficients.
void wave_reflection_lists();
// The last row of the leading run of deep, regular rows of the pass.
int wave_deep_rows();
// Normalisation of the spectrum, regrouping of frequency bins, boundary-row factors.
void wave_prepare_spectrum();
// Row flags of the pass: the rows from which the depth stops being uniform across the grid
// (after the structure cells of the pass).
void wave_row_flags();
// Depths at the nodes (cell corners) of the pass and the smallest depth of each row.
void wave_node_depths();
// Cell flags of the pass: wet, lateral edge, dry, or a wall on one side.
void wave_cell_flags();

// ---- the case driver

// Resets of the pass (and, before the first or only pass, of the case), the console line of
// the pass and the working frequencies; in the second pass the wind turned with the grid.
// False when the second pass is not computed (no second spectrum, wind along the first pass's
// direction): its results are then cleared and the grid is turned for the outputs.
bool wave_pass_start();
// Whether the waves ride on currents: the current option icur 1 or more, or a coupled run,
// which hands the flow's currents to the waves whatever icur says.
bool wave_has_currents();
// Currents at the nodes of the pass: the mean of the cell currents around each node.
void wave_node_currents();
// The current limiter's cell rule: on a gentle bed slope s along the march (fp^2 Hs / s^2 < 20,
// s at least 0.02), a cell current along the march weaker than the current across it becomes
// minus the cross current, for the cells i = 1..ni - 1. Returns the number of cells changed;
// the node currents are left to the caller.
int wave_current_limiter();
// Set-up of the pass after the spectrum preparation: boundary heights, peak period and
// deep-water length, the current limiter (on a smooth bed; the node currents rebuilt and a
// warning with the count of cells changed), the peak bin, the extents and reflection switches,
// the row directions. False when a calm second pass skips the propagation.
bool wave_final_setup();
// The frequency bin closest to fp among freq(1..nf); bin 1 when none lies within 1 Hz.
int wave_peak_bin(const Array1<float>& freq, int nf, float fp);
// Turns the six swell and sea partition fields by 180 degrees over the cells of the pass.
void wave_turn_partitions();
// Turns the energy-flux sums of a first pass by 180 degrees, onto the second pass's grid and
// into its frame (each vector reversed).
void wave_turn_energy_flux();
// The breaking formula kept between cases: 2 and 4 stay, any other becomes 2.
int wave_breaking_formula(int iwvbk);
// Closes the output files (end of a stand-alone run).
void wave_close_outputs();
// Radiation stresses of row i of the march, summed from the row's spectrum.
void RADSTRESS_ROW(int i);

// ---- propagation and outputs

void WAVE_INIT_SPECTRA();
void WAVE_PROPAGATE(int& irowdeep);
// Solves row i of the march for every frequency (no diffraction up to row inodiff).
void WAVE_ROW_SOLVE(int i, int inodiff);
// Row solvers of one frequency and one wet segment j1..j2 of row i (nunk variables): the
// solution goes into ee; status 1 a malformed system, 2 no convergence.
void GSR(int i, int j1, int j2, int nunk, int& status);
void ADI(int i, int j1, int j2, int nunk, int& status);
void GSM(int i, int j1, int j2, int nunk, int& status);
void WAVE_RADSTRESS_SETUP();
// Steps of the march on row i: the open edges next to blocked cells (target row of a solve),
// the transmission through structures on the row, the set-up and run-up of the row, the
// overtopping of the structures behind it, and the energy-flux sums of the row.
void wave_blocked_edges(int i);
void wave_row_structures(int i);
void wave_row_setup(int i);
void wave_row_overtopping(int i);
void WAVE_ENERGY_FLUX(int i);
// The march back from the last row for the waves sent offshore by backward-reflecting cells.
void wave_backward_sweep(int inodiff);
void WAVE_TEXT_OUTPUT();
void WAVE_OUT_PLOV();
// Steps of the text output of a pass, in the order WAVE_TEXT_OUTPUT calls them: the nesting
// spectra (nest.out, nst.dat; wav.spc in the second pass); the blocked cells' heights on the
// offshore row; the observation points of simgrid.dat (wave.pts); the laterally uniform copy of
// the fields; the breaking dissipation and the radiation-stress forces (break, radstress); the
// water surface, the set-up stamp and the set-up carried between passes (setup.dat); then, once
// per case, the breaking flags, the partition files (total.wav, swell.wav, sea.wav), the
// set-up blocks (setup.wav) and the selected-point outputs (spec.out, selhts.out).
void wave_out_nesting();
void wave_out_blocked();
void wave_out_points();
void wave_uniform_copy();
void wave_out_break_rad();
void wave_out_setup_surface();
void wave_out_break_flags();
void wave_out_partitions();
void wave_out_setup_blocks();
void wave_out_selected();
// Energy flux of the waves of row i (per unit rho g) and the half turn of the flux fields of a
// second pass (offered, not called by a run).
void WAVE_FLUX_ROW(int i);
void WAVE_FLUX_GRID();

// ---- wave-physics formulas the march uses (pure; outputs by reference); the dispersion
// relation and the formulas offered to other folders are in wave_formulas.h

// Depth-limited maximum wave height (the slope is not used).
void WAVE_HEIGHT_MAX(float h, float slope, float k, float& Hmax);
// Breaking dissipation with the fraction of breaking waves.
void DISSIPATION_BJ(float Hmax, float Hrms, float fp, float& Qb, float& D, int& flag, float& Db);
void DISSIPATION_TG(float h, float Hmax, float Hrms, float fp, float& Q, float& D, int& flag,
                    float& Db);
// The rate Db (1/s) of the law at the height Hrms (depth h, depth-limited height Hmax, peak
// frequency fp), as DISSIPATION_BJ or DISSIPATION_TG give it.
enum class BreakingLaw { BattjesJanssen, ThorntonGuza };
float breaking_law_rate(BreakingLaw law, float h, float Hmax, float Hrms, float fp);
// The waves' way across one row of the march, for the breaking rate of the row.
struct BreakingPath {
  BreakingLaw law = BreakingLaw::BattjesJanssen;
  float fp = 0.0f;                        // peak frequency (Hz)
  float hrms = 0.0f;                      // entering rms height (m)
  float h_in = 0.0f, h_out = 0.0f;        // depth at the previous row and at the cell (m)
  float hmax_in = 0.0f, hmax_out = 0.0f;  // depth-limited height there (m)
  float cg_ratio = 1.0f;                  // group speed at the previous row over the cell's
  float tau = 0.0f;                       // travel time across the row (s)
};
// Breaking rate of the row (1/s) for the law's rate Db at the entering height and the cell: Db
// where Db tau is small and the step stays above the height where the law stops breaking, else
// the rate that gives in one step the loss of the way cut into short sub-steps, each stopping
// where the law stops (see wave_physics.cpp); with the share of the way on which the waves
// break (1 where they break all the way).
struct BreakingOverRow {
  float rate = 0.0f;
  float share = 1.0f;
};
BreakingOverRow breaking_rate_over_row(const BreakingPath& p, float Db);
// The waves of one cell of a march row as the breaking laws take them: the cell's wave
// parameters at its mean direction and entering period (the same for every frequency), the
// waves' way from the previous row, and the row's and the case's values the laws read.
struct CellWaves {
  float h = 0.0f;              // depth (m)
  float slope = 0.0f;          // bed slope along the waves (positive where the bed rises)
  float len = 0.0f;            // wavelength (m)
  float cel = 0.0f;            // phase speed (m/s)
  float sigma = 0.0f;          // intrinsic frequency (rad/s)
  float h_in = 0.0f;           // depth at the previous row (m)
  float len_in = 0.0f;         // wavelength at the previous row (m)
  float cg_ratio = 0.0f;       // group speed at the previous row over the cell's
  float travel = 0.0f;         // travel time across the row (s; 0 leaves the law's own rate)
  float height = 0.0f;         // entering wave height H (m)
  float u = 0.0f, v = 0.0f;    // current along the march and across it (m/s)
  float dx = 0.0f;             // march distance of the row (m)
  float l0 = 0.0f, tp = 0.0f;  // deep-water wavelength (m) and peak period (s) of the case
  int code = 0;                // cell flag
  int brk_before = 0;          // breaking flag of the previous row's cell (0 on the first row)
  bool backward = false;       // the backward-reflection sweep is running
};
// What a breaking law gives a cell: the rate Db (1/s), the share of the row on which the waves
// break (1 unless the law says otherwise), the dissipation and the breaking flag.
struct CellBreaking {
  float rate = 0.0f;
  float share = 1.0f;
  float diss = 0.0f;
  int flag = 0;
};
// The breaking laws of the option iwvbk: 2 Battjes-Janssen and 4 Thornton-Guza over the row's
// way (WAVE_DISS_POINT, WAVE_DISS_POINT2), 0 and any other value a Goda-type breaker height,
// 1 a Miche-type limit, 3 the depth-limited Thornton-Guza law.
CellBreaking WAVE_DISS_POINT(CellWaves c);
CellBreaking WAVE_DISS_POINT2(CellWaves c);
CellBreaking BREAK_GODA(CellWaves c);
CellBreaking BREAK_MICHE(CellWaves c);
CellBreaking BREAK_TG_DEPTH(CellWaves c);

}  // namespace zor
