// Entry points of the wind and atmospheric forcing: the cards, the initialisation and summary
// called by the flow initialisation, the per-step evaluations called by the flow step, the
// drag law, and the curve and station readers.
#pragma once

#include <string>

#include "base/array.h"
#include "wind/wind_def.h"

namespace zor {

// Settings and cards. WIND_CARDS clears found when the card is none of its keywords; the
// block readers are called right after their begin card and read to their end keyword.
void WIND_DEFAULTS();
void WIND_CARDS(const std::string& card, bool& found);
void WIND_CURVE_BLOCK();
void WIND_PRES_BLOCK();
void METSTA_BLOCK();

// Allocates the cell fields the chosen sources need, loads every source and evaluates it
// once at the start time.
void WIND_INIT();
// Summary of the wind and pressure forcing on the console and in the diagnostic file.
void WIND_PRINT();

// Drag law: Cd of a wind speed u (m/s at 10 m height).
float WINDDRAG_SPEED(float u);
// Surface roughness ratio exp(1 - 0.4 / sqrt(Cd)) of the wind vector (wx, wy).
float WINDDRAG_VECTOR(float wx, float wy);
// Implicit wind drag wdragimp of the Lagrangian frame from the wind relative to the current.
void WIND_LAGRANGIAN_UPDATE();
// Drag coefficient of two arguments a (speed) and b (roughness length), a log law.
float winddrag_two_param(float a, float b);
// Value at x of the line through (x1, y1) and (x2, y2), held at y1 before x1 and y2 after x2.
float linear_ramp(float x, float x1, float y1, float x2, float y2);

// Wind and pressure curves: readers (once, at initialisation) and evaluations (per step).
void WIND_CURVE_READ();
void ATMPRES_CURVE_READ();
void WIND_CURVE_EVAL();
void ATMPRES_CURVE_EVAL();
// Raises the level imposed this step at every cell of the tidal and harmonic boundaries and
// the single water-level boundaries by deta (m); the other boundary kinds keep theirs.
// Called by ATMPRES_CURVE_EVAL with the ramped inverse-barometer level, after BND_UPDATE.
void raise_wse_boundaries(float deta);
// The cells' air pressure of a pressure curve whose inverse-barometer level (without the ramp)
// is deta (m): p_atm = 100 pamb - deta rhow g (Pa). Nothing with a pressure field.
void atm_pressure_cells(float deta);
// At a hot start, once the start time is known (the initialisation evaluated the sources at
// 0 h): the time loop's ramp of the start time, and every wind and pressure source evaluated
// at the start time, so that the start state and the outputs of the start time carry the
// forcing of that time, as the uninterrupted run's step to it does. The water-level boundaries
// are not raised here: the first step sets them afresh.
void wind_start_at_hot_start();

// Met stations. METSTA_READ reads the yearly text files of station name in directory dir for
// the window of day numbers t0 .. t1: n records, times in hours after t0, speed (m/s) and
// direction (deg); extra, when given, the eighth value of each record.
void METSTA_READ(const std::string& name, const std::string& dir, double t0, double t1, int& n,
                 Array1<double>& times, Array1<float>& speed, Array1<float>& dirout,
                 Array1<float>* extra = nullptr);
void METSTA_INIT();
void METSTA_EVAL();

// Gridded wind and pressure fields: set-up (files, wind grid, weights, first snapshots) and the
// per-step evaluation; the snapshot readers and the wind-grid placement are in wind/wind_grid.h.
void WINDPRESFIELD_INIT();
void WINDPRESFIELD_EVAL();

}  // namespace zor
