// Global tidal databases for the tidal-database boundaries (kinds 9 and 10): the ADCIRC-type
// databases EC2001 and ENPAC2003 (a triangular mesh ".grd" and a table of harmonic constants
// per mesh node ".tdb"), the amplitude-phase grid databases LEPROVOST, FES95.2 and FES2004 (one
// text file per constituent), and the set-up that turns a boundary record's database into
// constituents ready for the per-step evaluation.
//
// Units: the readers deliver amplitudes in m (currents in m/s), phases in degrees in [0, 360]
// and, for the ADCIRC-type databases, speeds in degrees per hour; TIDEDB_BND_INIT converts
// phases, speeds and equilibrium arguments to radians (per hour) before anything else reads
// them. Per-point arrays are (point, constituent), 1-based.
#pragma once

#include <string>

#include "base/array.h"
#include "boundary/bnd_def.h"

namespace zor {

// Largest number of constituents of a ".tdb" file.
inline constexpr int tdb_max_cons = 38;

// ---- File names ----

// The database file `name` in the directory `dbpath`, joined as paths (a separator added when
// the directory lacks one); with a blank directory the file lies beside the flow card file.
std::string tidedb_file(const std::string& dbpath, const std::string& name);
// `name` with every character other than a letter, a digit, "_", "-" and "." replaced by "_",
// for output file names built from the user's database name.
std::string tidedb_safe_name(const std::string& name);

// ---- ADCIRC-type databases (EC2001, ENPAC2003) ----

// The database constituents at the np target points x, y (database coordinates). Reads the mesh
// and the constants of the nodes of the mesh around the points and interpolates. Every
// constituent of the file is taken in file order; ntc, tcnames are passed on and select nothing.
// Returns ncons, dbnames, dbspeeds (deg/h), amp, phase (np x ncons, m, deg). The four current
// arrays are given (non-null) only when the currents are wanted: then they return the
// eastward (u) and northward (v) amplitude (m/s) and phase (deg).
void TIDEDB_ADCIRC(const std::string& name, const std::string& path, int np, const Array1<float>& x,
                   const Array1<float>& y, int ntc, const Array1<std::string>& tcnames, int& ncons,
                   Array1<std::string>& dbnames, Array1<double>& dbspeeds, Array2<float>& amp,
                   Array2<double>& phase, Array2<float>* uamp = nullptr,
                   Array2<double>* uphase = nullptr, Array2<float>* vamp = nullptr,
                   Array2<double>* vphase = nullptr);

// Reads the constants file for the nsub wanted mesh nodes nodemap(1..nsub) (ascending mesh
// numbers): ncons, dbnames, dbspeeds (deg/h: frequency in rad/s x 206264.8) and per wanted node
// and constituent the level amplitude and phase (nsub x ncons); the current arrays are read
// only when given. More than tdb_max_cons constituents, a missing file, or a wanted node
// missing or out of order stop the run naming the file (and the node).
void TIDEDB_TDB_READ(const std::string& file, int nsub, const Array1<int>& nodemap, int ntc,
                     const Array1<std::string>& tcnames, int& ncons, Array1<std::string>& dbnames,
                     Array1<double>& dbspeeds, Array2<float>& ampDB, Array2<float>& phaseDB,
                     Array2<float>* uampDB = nullptr, Array2<float>* uphaseDB = nullptr,
                     Array2<float>* vampDB = nullptr, Array2<float>* vphaseDB = nullptr);

// Fills amp, phase (np x ncons, allocated by the caller) from the node values (nsub x ncons)
// with the coefficients of each target point: coefnodes(i, 0) the node count, coefnodes(i,
// 1..count) the nodes, coefweights(i, 1..count) their weights. Amplitude and phase are the
// length and direction of the weighted mean of the vectors (A cos g, A sin g), the phase in
// [0, 360]. The current arrays are given together or not at all.
void TIDEDB_INTERP(int np, const Array2<int>& coefnodes, const Array2<float>& coefweights, int nsub,
                   int ncons, const Array2<float>& ampDB, const Array2<float>& phaseDB,
                   Array2<float>& amp, Array2<double>& phase, const Array2<float>* uampDB = nullptr,
                   const Array2<float>* uphaseDB = nullptr, const Array2<float>* vampDB = nullptr,
                   const Array2<float>* vphaseDB = nullptr, Array2<float>* uamp = nullptr,
                   Array2<double>* uphase = nullptr, Array2<float>* vamp = nullptr,
                   Array2<double>* vphase = nullptr);

// ---- Amplitude-phase grid databases (LEPROVOST, FES95.2, FES2004) ----

// Chooses the constituents (the CONSTITUENTS list tcnames when ntc > 0, else the database's
// own list) and reads them at the ncells points x, y (longitude, latitude in degrees):
// ncons, conname, amp (ncells x ncons, m), phase (deg). An unknown database name without a
// CONSTITUENTS list stops the run.
void TIDEDB_SELECT(const std::string& dbname, const std::string& dbpath, int ncells,
                   const Array1<float>& x, const Array1<float>& y, int ntc,
                   const Array1<std::string>& tcnames, int& ncons, Array1<std::string>& conname,
                   Array2<float>& amp, Array2<double>& phase);

// Reads the file of each of the ncons constituents conname, writes the grid around the points
// as the scatter files "<dbname>_<con>_Amp.xyz" and "_Pha.xyz" beside the flow card file, and
// interpolates amp (m) and phase (deg) to the points (amp, phase allocated ncells x ncons by
// the caller).
void TIDEDB_GLOBAL_READ(const std::string& dbpath, const std::string& dbname, int ncells,
                        const Array1<float>& x, const Array1<float>& y, int ncons,
                        const Array1<std::string>& conname, Array2<float>& amp,
                        Array2<double>& phase);

// ---- Boundary set-up ----
// TIDEDB_BND_INIT (declared in forcing/nest.h, called by the boundary initialisation) places
// the string cells in the database's coordinates, reads the named database, matches its
// constituents with the constituent table of the start year, checks the speeds, smooths along
// the string when asked and leaves the record's phases, speeds, equilibrium arguments (and for
// kind 10 vecangle) in radians.

}  // namespace zor
