// Pieces of the row solve of the wave march, for the row solve itself and its tests: the cell
// flags of a row, its wet segments, the intrinsic frequencies, the corner speeds, the
// coefficients of one segment's system and the forward-reflection lookups.
#pragma once

namespace zor {

struct WaveRowWork;
struct SweepTeam;

// Cell flags of row i made fit for the segment search: cells behind a wet cell of row i-1 take
// its flag, wet lateral edges become open edges, and the first (last) wet cell of a row whose
// first (last) cell is dry becomes a lower (upper) wall.
void row_cell_types(int i);
// The next wet segment j1..j2 of row i starting the search at js; false when there is none.
bool row_next_segment(int i, int js, int& j1, int& j2);
// Intrinsic frequencies of rows i-1 (sigprev) and i (sigcur) and the wavenumbers of row i
// (wvk) for frequency f, over the cells j1..j2 and the active bins.
void ROW_SIGMA(int i, int j1, int j2, int f);
// Phase and group speeds at the corners of the segment's cells (ccor, cgcor), frequency ff (Hz).
void ROW_CELERITY(int i, int j1, int j2, float ff);
// The system of one frequency (ff Hz, bin width dff, index f) on the segment j1..j2 of row i:
// wcoef, wcol, wrhs and the number of variables nunk. Raises ee to the wind-sea floor.
void ROW_ASSEMBLE(int i, int j1, int j2, int& nunk, float ff, float dff, int f, int inodiff);
// Wall angle (degrees) and reflection coefficient of forward-reflection cell (i, j) of the pass;
// 0 when the cell is not in the list.
float REFL_ANGLE(int i, int j);
float REFL_COEF(int i, int j);
// Bin (1..wvnd0) into which a wall at angle alpha (degrees) reflects bin m.
int wall_mirror_bin(int m, float alpha);

// A member's view of the threads that solve one row system together: member 0 (the leader)
// does the work that is not shared out, in the system's work set `work` (its own); the others
// join it where the work is shared, through the team's shared state `team`. A team of one is a
// thread on its own.
struct RowTeam {
  WaveRowWork* work = nullptr;
  SweepTeam* team = nullptr;
  int member = 0, size = 1;
  bool leader() const { return member == 0; }
};
// Waits until every member of the team has come to this point (nothing for a team of one).
void team_sync(const RowTeam& team);

// The row solvers GSR, ADI and GSM on the work set wk (the system, its iterate and ee).
// solve_gsr is called by every member of `team`, which sweep the system together in the
// one-thread order; the others by one thread. GSR run from outside a parallel region sweeps on
// a team of the run's threads led by the calling thread (solve_gsr_threads, with the team's
// shared state `team`), as do GSR, ADI and GSM themselves, which solve in the first thread's
// work set. Every way gives the one-thread result bit for bit; the status is the leader's.
void solve_gsr(WaveRowWork& wk, const RowTeam& team, int i, int j1, int j2, int nunk, int& status);
void solve_gsr_threads(WaveRowWork& wk, SweepTeam& team, int i, int j1, int j2, int nunk,
                       int& status);
void solve_adi(WaveRowWork& wk, int i, int j1, int j2, int nunk, int& status);
void solve_gsm(WaveRowWork& wk, int i, int j1, int j2, int nunk, int& status);

}  // namespace zor
