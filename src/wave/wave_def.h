// Storage of the spectral wave model: options, file names, the wave grid and its depth, the
// structure and reflection lists, the input fields of a case, the incident spectrum, the grid of
// the current pass and the result fields. Everything the wave routines share lives here; no
// wave routine takes arrays as arguments.
//
// Sizes follow the input: the depth arrays are sized when the depth file's header is read
// (`wave_alloc_depth`), the other fields of the grid once the depth file has been read
// (`wave_alloc_fields`), the spectra from the spectrum file's header (`wave_alloc_spectra`),
// the cell lists from their counts. A field of the pass holds ni x nj cells of the pass (the
// grid turned for the pass: `ni`, `nj` of the pass may be `wvnj`, `wvni` of the grid, which
// always keep the grid as read); reshaping it for a turned pass keeps its storage.
//
// Layout: two-dimensional fields are indexed (i, j), 1-based, i along the grid's x axis (the
// march direction of the pass), j across; j runs fastest in memory so that a row of the march
// (one i) is contiguous. Spectra are indexed (frequency, direction bin) with the direction bin
// fastest.
#pragma once

#include <string>
#include <vector>

#include "base/array.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/record_read.h"

namespace zor {

// Largest grid the wave model accepts along either axis.
inline constexpr int kWaveMaxCells = 2500;
// Caps of the options' and the structure file's cell lists, the spectrum points of a nesting
// record, the run-up list and the reflection lists of a pass.
inline constexpr int kWaveMaxListCells = 4000;
inline constexpr int kWaveMaxRunupCells = 80000;
inline constexpr int kWaveMaxForwardRefl = 10000;
inline constexpr int kWaveMaxBackwardRefl = 5000;
// Largest magnitude of a depth or an elevation in the wave inputs (m): the deepest sea (the
// Challenger Deep, about 10,900 m) and the highest land (8,849 m) lie within it, so a larger one
// is a mistyped value, not a place.
inline constexpr float kWaveMaxDepth = 11000.0f;
// Largest magnitude of a direction or an azimuth (degrees): a turn is given within one circle.
inline constexpr float kWaveLargestAngle = 360.0f;
// Largest magnitude of a coordinate of the wave grid's origin (m): beyond it a value is a typing
// fault, not a place on the earth.
inline constexpr float kWaveLargestCoordinate = 1.0e8f;
// Largest magnitude of the water level of a spectrum record (m): the largest tidal ranges are
// about 16 m and surges reach about 10 m; land higher than 20 m counts as 20 m, so a level
// far above it floods every land cell and one far below dries the sea.
inline constexpr float kWaveLargestTide = 100.0f;
// Largest number of frequencies and of direction bins of a spectrum.
inline constexpr int kWaveMaxBins = 50;
// Most threads that sweep one row system together, and the sweeps whose iterate they keep.
inline constexpr int kWaveMaxSweepTeam = 8;
inline constexpr int kWaveSweepRing = kWaveMaxSweepTeam + 2;
// The counters such a team waits on: a barrier's two, the sweeps decided and the sweep to stop
// at, and two per member, each at the start of a 64-byte cache line of its own.
inline constexpr int kWaveTeamLine = 16;
inline constexpr int kWaveTeamSyncInts = kWaveTeamLine * (4 + 2 * kWaveMaxSweepTeam);

// The 26 options of the options file and the cell lists that follow them.
struct WaveOpts {
  int iprp = 0, icur = 0, ibk = 0, irs = 0, kout = 0, ibnd = 0, iwet = 0, ibf = 0, iark = 0,
      iarkr = 0, iwvbk = 0, nonln = 0, igrav = 0, irunup = 0, imud = 0, iwnd = 0, isolv = 0,
      iplov = 0, iproc = 0, iview = 0, iroll = 0, inest = 0;
  float akap = 0.0f, bf = 0.0f, ark = 0.0f, arkr = 0.0f;
  Array2<int> ijsel;           // selected output cells: ijsel(1, n) = i, ijsel(2, n) = j
  Array1<int> inestp, jnestp;  // nesting output cells
};
inline WaveOpts wave_opts;

// Cost of the march: wall time (s) in the dispersion relation (the intrinsic frequencies and
// the corner speeds), the assembly and the solution of the row systems (thread time: summed
// over the threads that solve side by side) and in the heights and integration of the rows,
// the systems solved and the solvers' sweeps (iterations of the line relaxation) over them.
// The times are taken only in a build with the cost timers (base/cost_timer.h); the counts
// always.
struct WaveCost {
  double disp = 0.0, assemble = 0.0, solve = 0.0, integ = 0.0;
  long long solves = 0, sweeps = 0;
  // Adds c to these and clears c.
  void take(WaveCost& c) {
    disp += c.disp;
    assemble += c.assemble;
    solve += c.solve;
    integ += c.integ;
    solves += c.solves;
    sweeps += c.sweeps;
    c = WaveCost{};
  }
};

// Work of one row system: one frequency on one wet segment j1..j2 of a row of the march, from
// the entering action to the solution. The systems of a row are independent (the frequencies do
// not see each other unless the nonlinear exchange between frequencies is on), so the march
// solves them side by side, each thread in a work set of its own (wave_def.wvrowsets, thread t's
// set at t). All arrays are sized once for the widest row (wave_alloc_march).
struct WaveRowWork {
  // The system (variable n = (j - j1) x nb + (m - d0) + 1, nb bins per cell); indexed (n, slot)
  // so that the five slots of a variable lie together.
  Array2<float> wcoef;   // coefficients: slot 1 diagonal, 2 cell j-1, 3 cell j+1, 4 bin m-1, 5 m+1
  Array2<int> wcol;      // variable of each slot, 0 for an empty slot
  Array1<float> wrhs;    // right-hand side
  Array1<float> wsol;    // iterate of the Gauss-Seidel solvers
  Array2<float> ee;      // action (energy) density of the row (j, m) for the frequency solved
  Array2<float> eesave;  // copy of ee before the solve
  Array1<float> ein;     // total entering density of each cell, plus 1e-6
  Array2<float> sigprev, sigcur;  // intrinsic frequency at rows i-1 and i (j, m), -1 unknown
  Array3<float> ccor, cgcor;      // phase and group speed at the corners (0..n, side 1..2, m)

  // Work fields of the row solvers. Cells c and bins b are counted within the segment
  // (1..ncell, 1..nb); 0 and ncell + 1, nb + 1 are the halo of the line relaxation.
  Array2<float> adif, adig;  // iterate (c, b) and its value at the iteration's start
  Array2<float> adiap, adiaw, adiae, adias, adian, adib;  // coefficients of each (c, b)
  Array1<int> adiqw, adiqe;  // variable each bin's west / east halo copies, or 0
  Array1<float> adip, adiq;  // elimination factors of one line (0..)

  // Row solves of this set that failed (malformed system or no convergence), until the row
  // hands them to the module's count. A solve prints its failure line on the console, or
  // appends it to wvsolvelog when that is set (systems solved side by side).
  int wvsolvefail = 0;
  std::string* wvsolvelog = nullptr;

  // Cost of this set's row solves, until the row hands it to the module's (WaveCost).
  WaveCost cost;
};

// The threads that solve one row system together: they share out the cell loops of the
// dispersion relation and the assembly, and sweep the system's point Gauss-Seidel sweeps in a
// pipeline (wave_solvers.cpp). What they share is the team's own: the iterate after each of the
// last sweeps (ring: sweep s in slot s modulo the ring's depth, nunk values a slot), each
// member's largest change and malformed flag of those sweeps (slot, member), the counters the
// members wait on (each at the start of a cache line of its own, waited on by the rules of
// solvers/spin_wait.h), and what the first member hands the others before the sweeps (members
// that sweep, whether there is anything to sweep, the change threshold) and after them (sweeps
// made, their last largest change, whether they converged, malformed).
struct SweepTeam {
  Array1<float> ring;
  Array2<float> change;
  Array2<int> bad;
  Array1<int> sync;
  int members = 1, sweeps = 0;
  bool any = false, converged = false, malformed = false;
  float xmin = 0.0f, last_change = 0.0f;

  // Counter `slot` of the team (slot 0 and 1 are the barrier's).
  int& counter(int slot) { return sync(kWaveTeamLine * slot); }
  // Waits until `size` members have come to this point (nothing for a team of one).
  void barrier(int size);
};

struct WaveDef {
  // ---- constants, set at the start of every set-up
  float grav = kGravWave;     // gravity of the wave model (m/s^2)
  float pi = kPi;             // pi
  float pi2 = kPi / 2.0f;     // pi / 2
  float twopi = kTwoPi;       // 2 pi
  float deg2rad = kDegToRad;  // degrees to radians

  // ---- placement of the grid and file names (sim file)
  float wvx0 = 0.0f, wvy0 = 0.0f;  // origin of the wave grid in the flow model's frame (m)
  float wvazim = 0.0f;             // azimuth of the wave grid (degrees)
  float wvsinaz = 0.0f, wvcosaz = 0.0f;
  std::string wvsimname;        // the sim file as named ("none" without one)
  std::vector<int> ijsel_line;  // options-file line of each selected output cell
  std::vector<int> inest_line;  // and of each nesting output cell
  std::string wvoptfile, wvdepfile, wvcurfile, wvspecfile, wvspec2file, wvfldfile, wvobsfile,
      wvselfile, wvnestfile, wvbrkfile, wvradfile, wvstrfile, wvetafile, wvmudfile, wvfricfile,
      wvfreffile, wvbreffile, wvwindfile, wvplovfile, wvsetupfile;

  // ---- grid and depth (depth file)
  int wvni = 0, wvnj = 0;              // grid dimensions as read (a turned pass has its own ni, nj)
  float wvdx0 = 0.0f;                  // cell width of the depth file's header (m)
  float wvxlen = 0.0f, wvylen = 0.0f;  // grid lengths along i and j (m)
  Array1<float> wvdx, wvdy;            // column and row widths (m)
  Array2<float> wvdepw;                // still depth (m, positive down) plus the case's water level
  float wvdmax = 0.0f, wvdmin = 10000.0f;    // depth extremes of the grid
  float wvdbmax = 0.0f, wvdbmin = 10000.0f;  // and of its column i = 1
  float wvhsmin = 0.0f, wvhsmax = 0.0f;      // calm threshold, cap of the incident height (m)

  // ---- exchange with the flow model (grid layout)
  Array2<float> wvdep;     // depth (m)
  Array2<float> wveta;     // water level (m)
  Array2<float> wvu, wvv;  // current components along the grid's i and j axes (m/s)

  // ---- structures and run-up (structure file)
  int nfeat = 0;  // land, reef and trench cells
  Array1<int> ifeat, jfeat;
  Array1<float> dfeat;
  int nbw = 0;  // breakwater cells
  Array1<int> ibw, jbw, kbw;
  Array1<float> dbw, hbw0;
  int nmound = 0;  // bottom-mound cells
  Array1<int> imound, jmound, kmound, fmound;
  Array1<float> zmound, hmound;
  int nrun = 0;  // run-up cells
  Array1<int> irun, jrun;
  Array1<float> zrun;
  RecordReader wvstrin;  // the structure file, open from the set-up to its first reading
  int irowstr = 10000;   // first structure row of the pass minus one
  int blockfound = 0;    // the blocked-cell file was found for the pass
  // A STRUC line of the sim file named the structure file; the structure file read was given
  // (so named, or a "struct.dat" of the working directory that holds something): its count and
  // records must be there.
  bool wvstrnamed = false, wvstrgiven = false;

  // ---- reflection, friction and mud
  Array2<float> wvfref, wvbref;  // forward and backward reflection coefficients, grid layout
  int nfrc = 0;                  // forward-reflection cells of the pass
  Array2<int> ijfrc;             // ijfrc(1, n) = i, ijfrc(2, n) = j
  Array1<float> afrc, cfrc;      // wall angles (degrees), coefficients
  int nbrc = 0;                  // backward-reflection cells of the pass
  Array2<int> ijbrc;
  Array1<float> abrc, cbrc;
  Array2<float> wvfric;  // bottom-friction coefficient, pass layout
  Array2<float> wvmud;   // mud field, pass layout
  bool fricfound = false, mudfound = false;
  bool wvfricnamed = false;  // a FRIC line of the sim file named the friction file
  float fricmax = 0.0f;      // largest friction coefficient of the pass

  // ---- currents, water level and wind
  Array2<float> wvetaw;        // water-level field of the case (m), grid layout
  Array2<float> wvcu, wvcv;    // cell currents of the pass (m/s), pass layout
  Array2<float> wvcun, wvcvn;  // currents at the nodes of the pass, (ni + 1) x (nj + 1)
  Array2<float> wvwx, wvwy;    // wind components of the pass (m/s), pass layout
  bool etafound = false;
  int windfound = 0;
  // The water-level, current and wind files, open from the set-up (or the first case) across
  // the cases; each case goes on where the previous one stopped.
  RecordReader wvetain, wvcurin, wvwindin;
  int wvcurni = 0, wvcurnj = 0;  // grid size of the current file's header (last read)

  // ---- steering-cycle files and nesting input
  int isteer = 0;     // steering-copy run
  int iidate = 0;     // steering cycle number taken from the sim file's name
  int wndcycle = 0;   // wind fields every pass skips
  int nestcycle = 0;  // groups of point blocks skipped before every case of a nesting run
  bool nestfound = false;
  int spec2found = 0;  // the second spectrum file is open
  int nstopen = 0;     // "nst.dat" is open for appending

  // ---- spectrum of the case
  int wvnf0 = 0, wvnd0 = 0;  // frequencies and direction bins of the spectrum file's header
  RecordReader wvspecin;     // the incident spectrum file, open from the set-up to the last case
  RecordReader wvspec2in;    // the second spectrum file (second pass of a full-plane case)
  // Numbers of frequencies and direction bins of the second spectrum file's header (0 until it
  // is read); the spectrum file's header must agree with them.
  int wvspec2nf = 0, wvspec2nd = 0;
  // The frequencies of the second spectrum file's header, and the line they end on: they must
  // be the spectrum file's.
  std::vector<float> wvspec2freq;
  int wvspec2freqline = 0;
  float wvfp = 0.0f;                             // peak frequency of the case (Hz)
  int wvnestnp = 1, wvspec2np = 1, wvnspec = 1;  // spectrum points per record
  float wvnestaz = 0.0f;                         // azimuth of the parent grid (degrees)
  int wvindex = 0, wvdatehi = 0;                 // index and date part of the case record
  int wvnf = 0, wvnd1 = 1, wvnd = 0;        // frequencies, first and last direction bin of the pass
  int wvfast = 0;                           // fast-mode state of the pass
  Array1<float> wvfreq0, wvfreq, wvdf;      // frequencies of the file and of the pass, bin widths
  Array2<float> bspec;                      // incident spectrum of the pass (frequency, bin)
  Array1<float> wvspec1d;                   // one-dimensional spectrum (per frequency)
  Array1<float> wvtheta, wvcosth, wvsinth;  // bin directions (radians), cosines and sines
  Array1<float> wvwdist;                    // wind-sea weights of the bins
  float wvdtheta = 0.0f;                    // direction bin width (radians)
  float wvws = 0.0f, wvwd = 0.0f, wvtide = 0.0f;    // wind speed, direction, water level
  float wvhs0 = 0.0f, wvpdir = 0.0f, wvomp = 0.0f;  // Hs of the pass's spectrum, peak direction,
                                                    // wind-sea frequency
  Array1<float> wvnestx, wvnesty, wvnesthsp, wvnestet, wvnestdir;  // nesting record points
  // The further points 2..wvnspec of a nesting record as read, before they are combined with
  // the first: wind speed, peak frequency and water level of each point, and its densities
  // (point, frequency, bin) in the layout of bspec.
  Array1<float> wvnestws, wvnestfp, wvnesttide;
  Array3<float> wvnestspec;
  Array1<float> wvbfac, wvbdir;  // energy factor and direction shift of each offshore cell

  // ---- grid of the pass and driver state
  int itms = 0, ipass = 0, imod = 0, iprpc = 0;
  int ni = 0, nj = 0;          // cells of the pass along its i axis (the march) and its j axis
  Array2<float> wvdcase;       // depth of the pass (m), pass layout
  Array1<float> wvdxc, wvdyc;  // cell widths of the pass (m)
  Array2<int> wvmask;          // cell flags of the pass
  float wvhfac = 4.0f, wvtp = 0.0f, wvl0 = 0.0f;  // height factor, peak period, L0
  int ipeak = 1;                                  // bin of the peak frequency
  Array1<float> wvbhs;             // significant wave height of each boundary row (m)
  Array1<float> wvrowdir;          // peak direction of each boundary row (radians)
  int npropi = 0, npropj = 0;      // extents of the propagation in i and j
  int ifrefl = 0, ibrefl = 0;      // forward and backward reflection switches
  int wvnin = 0, wvnjn = 0;        // node counts of the pass
  Array2<float> wvdnode;           // depth at the nodes (cell corners) of the pass
  Array1<float> wvdrowmin;         // smallest depth of each pass row i
  Array1<int> irowvar2, irowvar3;  // rows from which the depth stops being uniform across
  Array2<float> wvturn1, wvturn2;  // scratch of the 180-degree turn of the partition fields

  // ---- results of the pass and of the case
  Array2<float> wvhgt1, wvper, wvdir;    // height, period, direction of the pass
  Array2<float> wvhgt2, wvper2, wvdir2;  // second set, combined by the text output
  Array2<float> wvhgt;                   // wave height of the case (m)
  Array2<int> wvbrk;                     // breaking flag
  Array2<float> wvdiss;                  // breaking dissipation
  Array2<float> wvfx, wvfy;              // wave-force components along the grid axes
  Array2<float> wvhswell, wvhsea, wvtswell, wvtsea, wvdswell, wvdsea;  // partition fields
  // The second set (wvhgt2, wvper2, wvdir2) holds the waves the pass's backward reflection sends
  // back offshore (direction in degrees, frame of the pass). The first of two passes as its text
  // output left it, its reflection included, is kept apart for the second pass to combine with:
  // height, period and direction (degrees, frame of the first pass).
  Array2<float> wvhpass1, wvtpass1, wvdpass1;

  // ---- work fields of the propagation
  Array1<float> rucoef;            // factors of the propagation, one per column
  Array2<float> wsxx, wsyy, wsxy;  // radiation-stress sums
  // Fast mode's wide bins, per cell and frequency (j, k, slot), for the longshore stress
  // (RADSTRESS_ROW): of the last row the march reached, 1 the energy flux along the march
  // (m^3/s) and 2 its flux-weighted Snell invariant sin(theta) / c (s/m); of the row being
  // made, 3 the flux along the march, 4 the flux across it, 5 the bins' own invariant, 6 the
  // turning sum of the bed's slope across the march.
  Array3<float> wvsxycarry;

  // ---- the march: rows of the pass (j across the row, k frequency, m direction bin; the bin
  // runs fastest). Sized by wave_alloc_march for the widest row of either orientation.
  float stepdist = 0.0f;         // march distance of the coming row solve (m)
  int steprows = 1;              // rows it advances: its waves enter from row i - steprows
  int inodiff = 1;               // last row solved without diffraction
  int isweep1 = 0, isweep2 = 0;  // flags of the backward-reflection sweep
  Array3<float> wvspec;          // energy of the current row (j, k, m), m^2 per bin
  Array3<float> wvspecp;         // the same of the previous row
  Array3<float> wvdspec;         // increment per row of a multi-row step (j, k, m)
  Array1<float> wvderow, wvlim;  // the same of erow(j, 0); wind limits of a row
  Array3<float> wvk;             // wavenumbers of the current row (j, k, m), currents included
  Array2<float> erow;            // erow(j, 0): total energy of cell j; erow(j, k): per frequency
  Array1<float> erowp;           // erow(j, 0) of the previous row
  Array1<float> hbrk, wcapq, hfilt, thmean, thpeak, fpcell;  // per cell of the current row
  // The sea outside the open lateral edges: the offshore row's spectrum at each edge cell
  // (k, m, edge 1 at j = 1, 2 at j = nj) and the depth at which it holds; the energy flux
  // entering through the offshore row and through each edge over a bed that slopes across it,
  // the first row of such an edge, the direction of its sea (rad from the march) and the
  // distance that sea travels across the grid (m); whether the run has warned of each edge.
  Array3<float> wvedgespec;
  float wvedgedep0 = 0.0f;  // depth at which the offshore sea holds (m)
  double wvedgein = 0.0, wvedgeflux[2] = {0.0, 0.0};
  int wvedgefirst[2] = {0, 0}, wvedgewarned[2] = {0, 0};
  float wvedgedir[2] = {0.0f, 0.0f}, wvedgereach[2] = {0.0f, 0.0f};
  // Filtered heights of the run-up limit, per cell of the current row: a running mean that
  // follows only small changes, and a mean weighted toward the latest row.
  Array1<float> hfilt2, hfilt3;
  // Least depth (m) at which the march of the pass took a row for deep water, over its steps
  // (1e30 while it took none): the rows a multi-row step may have crossed.
  float wvstepdeep = 1.0e30f;
  // Rows 1..wvlevelrows of the pass along which nothing the march takes in varies (the bed,
  // friction, mud, currents and wind), entered by one spectrum along the offshore row.
  int wvlevelrows = 0;
  bool wvsteplevel = false;  // the march's step crosses level rows that are not all deep
  Array1<float> wvsetrow;    // set-up of a row before its smoothing
  // Run-up points of the pass ordered by local row, cell and list position (wvrunord), and the
  // first entry of each local row 0..ni + 1 in that order (wvrunrow; 0 and ni + 1 hold the
  // points off the pass). Sized for the longest run-up list when irs >= 2.
  Array1<int> wvrunord, wvrunrow;
  // The backward-reflection sweep (iarkr >= 1): the cell flags, breaking flags and breaking
  // dissipation of the forward march, kept while the sweep runs on the mirrored grid.
  Array2<int> wvmaskkeep, wvbrkkeep;
  Array2<float> wvdisskeep;
  Array2<float> wvsetup;       // wave set-up (m), pass layout
  Array2<float> wvefx, wvefy;  // energy-flux sums, pass layout
  Array3<float> wvsppt;        // spectra at the output and nesting points (point, k, m)
  Array3<float> refspec;       // incident spectra at the backward-reflection cells

  // ---- breaking of the current row
  // Breaking rate of each cell of the row (1/s) and the share of the row on which its waves
  // break, made once for all frequencies.
  Array1<float> wvdbcell, wvbrkshare;

  // ---- the row systems: the work set of each thread of the row (thread t's at t, sized alike
  // by wave_alloc_row_sets) and the team each thread leads; the failure lines of the systems
  // solved side by side, one string per frequency, printed in the order of the frequencies
  // after the row
  std::vector<WaveRowWork> wvrowsets;
  std::vector<SweepTeam> wvteams;
  std::vector<std::string> wvrowlog;
  // Wall time (s) each frequency took in the last row solved side by side, and the order in
  // which the next row hands its frequencies out (the dearest first); neither changes a value.
  Array1<double> wvfcost;
  Array1<int> wvforder;

  // ---- wave forces and the surface roller
  // Stress gradients of the last force computation, pass layout; kept until the next one.
  Array2<float> dsxxdx, dsxydx, dsxydy, dsyydy;
  Array2<float> wvkc;  // per-cell wavenumber field; the roller stores its celerity (m/s) here
  // Work fields of the force computation: the roller energy and the forces kept from the first
  // pass (also the scratch of the first pass's half turn). Sized to the pass on use.
  Array2<float> wvroll, wvfxkeep, wvfykeep;

  // ---- the water surface of the text output
  // The water surface of the case (m), pass layout: tide, set-up and half the wave height, with
  // the run-up rule at the shoreline when the set-up is computed. Sized on its first use to the
  // cells of the grid, then reshaped for every pass.
  Array2<float> ws;
  // Work fields of the water-surface step: the still depth with the structure cells (m, grid
  // layout) and one record of the set-up file that carries a pass's results to the next.
  Array2<float> wsdepth;
  Array1<float> wsrow;

  // ---- the failed row solves and the cost of the march, and its console line
  // Row solves of the pass that failed; the march reports the count once at its end and resets
  // it. The cost of the march's parts (WaveCost).
  int wvsolvefail = 0;
  WaveCost wvcost;
  // Whether the run has said that diffraction was off in a pass for want of a dry cell (said
  // once a run).
  bool wvnodiffsaid = false;
  // The console and diagnostic line of the march's current row, made in room kept from one row
  // to the next so that the march allocates nothing.
  std::vector<std::string> wvrowline = std::vector<std::string>(1, std::string(80, ' '));

  // ---- the PLOV output
  // Values of one time step of a PLOV dataset, one or two per grid point; sized on first use.
  Array1<float> wvplovval;
};
inline WaveDef wave_def;

// Bins of the pass's half plane of directions: the spectrum file's, or the wide bins fast mode
// regrouped them into. Bin m points at m dtheta - pi/2, so direction 0 lies at bin (n + 1) / 2
// and the mirror image -theta_m of bin m is bin n + 1 - m.
int wave_plane_bins();
// Sizes the depth arrays to the grid of the depth file's header (wvni x wvnj).
void wave_alloc_depth();
// Sizes every other field of the grid, the pass, the results and the propagation's work fields
// to the grid (after the depth file), zero.
void wave_alloc_fields();
// Sizes the spectra to the spectrum file's header: (wvnf0 + 2) frequencies, wvnd0 bins.
void wave_alloc_spectra();
// Sizes the march's rows and the row system to the widest row of either orientation,
// (wvnf0 + 2) frequencies and wvnd0 bins (after the depth file and the spectrum header).
void wave_alloc_march();
// Sizes the work sets and teams of a row solved on up to `nthreads` threads for the march's
// rows (after wave_alloc_march); nothing is allocated when they already are. The march uses at
// most as many threads as there are sets.
void wave_alloc_row_sets(int nthreads);
// Hands the failed solves and the cost of every work set to the module's and clears them.
void wave_collect_row_sets();
// Reshapes the fields of the pass to ni x nj cells of the pass (nodes (ni + 1) x (nj + 1)),
// keeping their storage.
void wave_shape_pass(int ni, int nj);

}  // namespace zor
