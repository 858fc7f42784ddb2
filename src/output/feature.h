// Entry points of output, statistics and hot start called by the flow initialisation and the
// time loop.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/array.h"
#include "output/hot_def.h"
#include "output/out_def.h"

namespace zor {

// Hot-start settings: defaults, the cards, and the summary (with the warnings on hot-start
// output times the run can never land on).
void HOTSTART_DEFAULTS();
void HOTSTART_CARDS(const std::string& card, bool& found);
void HOTSTART_PRINT();
// True when a hot-start file is due at the step that ends at model time t (h) and began at
// `before` (h): the step reaches hotouttime (within 1e-10 h) or passes it, or t lies within
// 1e-10 h of the nearest multiple of a positive hotinterval.
bool hotstart_write_due(double t, double before);
// Writes the hot-start file when it is due: the datasets and the restart group go into
// hotfile + ".partial", which then replaces hotfile, so the old file stays whole until the new
// one is complete.
void HOTSTART_WRITE();
// The restart group of a hot-start file: the state of earlier steps that the next step reads
// and the datasets lack (flow state, face fluxes, previous levels, step control and clock).
// Written into an open-for-writing PLOV file by HOTSTART_WRITE.
void restart_group_write(const std::string& file);
// At a hot start from a file holding a restart group of this grid: restores it after the
// start state is complete, so the continued run repeats the uninterrupted one exactly.
void restart_group_restore();
// At a hot start from a file holding a restart group usable on this grid and time step, once
// the datasets are read: the levels and velocities of every cell become the group's, so that
// the start state is completed from the state the group restores (on a mesh the datasets hold
// node values). Nothing when the group cannot continue the run.
void restart_group_start_state();
// True at a hot start from a file holding a restart group usable on this grid and time step:
// the start state is then the group's, complete once restart_group_restore has put it back.
bool restart_group_continues();
// At a hot start, before the file's datasets are read: a file whose restart group was written
// on another layout of cells (other rows and columns, other neighbours) stops the run, naming
// both layouts; one written on another bed marks the written step as not continued
// (hot_def.stepunused, hot_def.otherbed). Keeps the grid's bed as this run's own.
void restart_group_check_grid();
// The level shift that ends a time step: the current time level becomes the previous one for
// the flow, then the sediment and the salinity. The time loop's UPDATE, and the restore of the
// restart group, which is written before the shift of its step.
void end_of_step_level_shift();
// True when the hot-start file holds a restart group, usable on this grid and time step, that
// carries the statistics state: the restore then brings the statistics back exactly.
bool restart_group_holds_statistics(const std::string& file);
// Reads a hot-start or initial-condition file into the initial state (hot start only).
void HOTSTART_READ();
// At a start at 0 h from an initial-condition file (hot_def.freshstart): the "WARNING: " that
// names the output files of an earlier run being replaced. Nothing when the list is empty.
void warn_replaced_outputs(const std::vector<std::string>& files);
// ---- Text outputs continued by a hot-started run ----
// True when a continued run writes the output of model time t (h) again: t later than the last
// output time of the earlier run (hottime) and later than the start time, or at it for an
// output written at the start (`at_start`). Times agree within `tol` (h), half the last digit
// that the file keeps.
bool continued_run_writes(double t, double tol, bool at_start);
// The number in columns first .. first + width - 1 (0-based) of a line, when that field holds
// nothing but a number (blanks around it allowed) and a blank or the line's end follows it; NaN
// otherwise (a header line, or a continuation line whose values are laid out otherwise).
double number_field(std::string_view line, std::size_t first, std::size_t width);
// How a text output shows its output times.
struct ContinuedTextRule {
  double (*time_of)(std::string_view line) =
      nullptr;                        // a record line's time (h), NaN for other lines
  double tol = 0.5e-4;                // half the last digit of the time (h): 4 decimals
  bool at_start = true;               // the continued run writes the output at its start time
  std::string_view record_head = {};  // a record begins at its last line that starts so
  std::string_view tail = {};         // text that closes the shortened file
  // When given: the run writes every record of this time (h) or later again, whatever the
  // hot-start times (records of a forcing's own times).
  double rewrite_from = std::numeric_limits<double>::quiet_NaN();
};
// At a continued run (output_continues()): cuts text file `file` before its first record that
// the run writes again, and puts `tail` after the cut; the new text replaces the file through
// a temporary file beside it. True when the file was shortened; false when it holds no such
// record, is missing, or the run continues nothing. Stops with an "ERROR: " naming the file
// when it cannot be read or written.
bool cut_continued_text(const std::string& file, const ContinuedTextRule& rule);
// The tolerance (h) of the times of a PLOV output step: half a millisecond.
inline constexpr double kPlovStepTimeTol = 0.5 / 3600.0e3;
// True when a continued coupled run makes the wave run of time t (h) again: t after the wave
// time up to which the cut of the wave PLOV file keeps the earlier run's steps (any t before
// the cut or at a run that continues nothing).
bool continued_wave_step(double t);
// At a continued run (output_continues()), once per file and run, before the run's first write
// into it: cuts every dataset of the wave PLOV file `file` (the wave model's datasets and the
// roller's) back to its steps up to `kept_until` (h), the wave time that the run's first wave
// run follows (the last one the run it continues had made when it wrote the hot-start file, or
// the start time for the start's own wave run), as the wave text files are cut back to their
// lengths when the hot-start file was written; the copy then replaces the file. The first
// call of the run fixes that time for every file. True when the file was cut; false when it
// holds no later step, is missing, was cut already or the run continues nothing. Stops with an
// "ERROR: " naming the file when the cut file cannot be written.
bool cut_continued_plov(const std::string& file, double kept_until);
// At a continued run, once the start time is known and before anything reads or writes the
// output files: cuts every output file the run continues at its start, so that the run writes
// only its own records after it (the records a run killed after the hot-start file wrote go):
// the solution files of the output groups (each dataset back to its records of times up to
// the start, its arrays' extents with them), the statistics file when the run writes
// statistics (back to the windows that ended up to the start), then the text outputs
// (trim_continued_outputs). The wave
// PLOV file of a coupled run is cut at the steering start, when its name and first wave time
// are known (cut_continued_plov).
void cut_continued_outputs_at_start();
// Shortens the observation series, save-point files and Tecplot history that a continued run
// appends to (after the start state is read, before any output of the start); each writer's
// part: timeseries_continue (which also adds the header when the columns changed),
// savept_continue, tecplot_history_continue.
void trim_continued_outputs();
void timeseries_continue();
void savept_continue();
void tecplot_history_continue();

// Bed and sediment state of a hot start (sediment transport on); called by HOTSTART_READ.
void hotstart_read_sediment();
// Completes a hot-started state: wet and dry cells, previous levels, boundary ghosts.
void INITCOND_FINISH();
// At a hot start with sediment whose restart group did not bring back the written step's
// capacities: the capacity of every class in the start state and the totals over the classes
// (concentration and capacity) that the outputs of the start time write; where the file held
// no concentrations (hot_def.concequil) every class starts at its capacity. Called once the
// start state is complete (friction evaluated, restart group and wave fields restored): the
// capacity formulas read its bed shear stress.
void start_concentrations_and_capacities();
// Loads stored statistics back at a hot start inside the statistics window.
void STAT_READ();
// At a hot start whose file does not carry the statistics state: closes the windows that ended
// by the time up to which the earlier run wrote its outputs (that run wrote them).
void stat_close_past_windows();
// Debug datasets of the current state (debug mode).
void DEBUG_OUTPUT_WRITE();
// Output settings: defaults and the output cards.
void OUTPUT_DEFAULTS();
void OUTPUT_CARDS(const std::string& card, bool& found);
// A group's time-list card (WSE_OUT_TIMES_LIST and the like; SALT_OUT_TIMES_LIST and
// WIND_OUT_TIMES_LIST through the salinity and wind card readers): the list number, 0 (no
// output) to 4, with the card and its line for the checks of the output initialisation.
void output_group_list_card(const std::string& card, int g);
// Once the run's start time is known (after the hot-start read): warns of each time list that
// output groups follow but that gives no time inside the run, naming the list's card and the
// groups' cards.
void output_lists_in_run_check();
// Reads the current card line as a TIME_LIST_n card (ranges start, end, increment in hours)
// into time list n.
void TIME_LIST_READ(int n);
// Reads the cell list that follows a BEGIN card of observation group g, up to its END card.
void OBS_CELLS_READ(int g);
// Save-point group 1..4 named by a SAVE_POINT group word; 0 when it names none.
int SAVEPT_GROUP_NUMBER(const std::string& word);
void SAVEPT_ADD(int g, const std::string& name, int id, float x, float y);

// Output initialisation (groups, times, file names, reference time) and its summary.
void OUTPUT_INIT();
// Sizes the writers' scratch (out_def's, stat_def's and hot_def's) to the grid; called by
// OUTPUT_INIT. A record then allocates nothing for it.
void size_output_scratch();
void OUTPUT_PRINT();

// Global output: the datasets of every group whose output time has come.
void GLOBAL_OUTPUT_WRITE();
// At a hot start, when the model time is the last output time of the earlier run: the datasets
// of that time the earlier run left out (it stopped while writing them). Does nothing at any
// other time.
void GLOBAL_OUTPUT_COMPLETE();
// True when group n writes now; consumes the due time(s). Never moves the model clock.
bool OUTPUT_TIME_CHECK(int n);
// Prints the output banner once per call chain (done false -> printed, done set true).
void OUTPUT_BANNER(bool& done, double t);

// Cell modes of the solution datasets (`option` below).
inline constexpr int kWet = 0;  // wet cells carry their values, dry ones the null value
inline constexpr int kAll = 1;  // every active cell carries its value

// PLOV solution datasets: append one time step of a dataset over the computational cells,
// written in the numbering of the grid file. Cell mode 1: every active cell carries its
// value; otherwise only wet cells do. Time in hours.
void PLOV_DSET_SCAL_WRITE(const std::string& file, const std::string& path,
                          const std::string& dataset, const Array1<float>& values,
                          const std::string& units, double time, int option);
void PLOV_DSET_VEC_WRITE(const std::string& file, const std::string& path,
                         const std::string& dataset, const Array1<float>& xvalues,
                         const Array1<float>& yvalues, const std::string& units, double time,
                         int option);

// Time-series text files: header (creates or empties the file) and one appended record.
// refday: day number with the fraction of the day (day 0 = 30 Dec 1899).
void TIMESERIES_HEADER_WRITE(const std::string& file, const std::string& label,
                             const std::string& label2, int count1, int count2, double refday);
void TIMESERIES_APPEND_OPEN(const std::string& file, int n, double time,
                            const Array1<float>& values);

// Observation-cell time series.
void TIMESERIES_INIT();
void TIMESERIES_WRITE();
void TIMESERIES_PROFILE_WRITE();

// Save points, statistics, super files and Tecplot files.
void SAVEPT_INIT();
void SAVEPT_WRITE();
void STAT_DEFAULTS();
void STAT_CARDS(const std::string& card, bool& found);
void STAT_INIT();
void STAT_PRINT();
void FLOW_STAT();
void SED_STAT();
void SAL_STAT();
// Wave statistics: the largest wave height, breaking dissipation and Ursell number per cell
// over the wave window.
void WAVE_STAT();
void SUPERFILE_CREATE(const std::string& name);
void XYFILE_WRITE(const std::string& name, const std::string& base);
void ASCII_DSET_SCAL_WRITE(const std::string& name, const std::string& dataset,
                           const std::string& label, const Array1<float>& values);
void ASCII_DSET_VEC_WRITE(const std::string& name, const std::string& dataset,
                          const std::string& label, const Array1<float>& xvalues,
                          const Array1<float>& yvalues);
void TECPLOT_WRITE();
void TECPLOT_APPEND();
// Opens the Tecplot history file out_def.tecfilehis; it stays open for the run.
void tecplot_history_open();
// Closes the Tecplot history file (an earlier run's, by the output defaults; tests).
void tecplot_history_close();

// An output file the run will write, as the set-up knows it before anything is written.
enum class OutputKind {
  plov,       // a PLOV file the run creates or continues
  hot_start,  // the hot-start output, replaced whole at every write
  text,       // a text file the run creates or appends to
};
struct PlannedOutput {
  std::string file;
  std::string card;  // what names the file, for messages
  OutputKind kind = OutputKind::plov;
  // Held for the run (take_output_lock); false for a file only looked at, one the run may not
  // write at all (its options, read later, decide).
  bool hold = true;
};
// Takes the hold on every output the run will write and stops, naming the file, the reason and
// what names it, when one is held by another run, is an input of the run or a file the run may
// not write over: called before any output is cut, created or deleted.
void probe_planned_outputs(const std::vector<PlannedOutput>& outputs);

}  // namespace zor
