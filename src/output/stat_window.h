// What the statistics routines share: the sampling clock of a window, the closing of a window
// and the writing of its dataset pairs into the statistics file.
#pragma once

#include "base/array.h"
#include "output/stat_def.h"

namespace zor {

// Times within this of each other are one time (s).
inline constexpr double kStatTimeTol = 1.0e-4;

// t (s) is a sampling time of window w: a whole multiple of its interval counted from time 0
// (the nearest multiple within 1e-4 s either side) and not before the window start. A window
// without a positive interval samples at every call.
bool stat_sampling_time(const stat_window_type& w, double t);

// Takes the sample of time t (s) when t is a sampling time of w that has not been sampled yet:
// counts the sample and notes its time. True when the caller is to fold the state in.
bool stat_take_sample(stat_window_type& w, double t);

// The window is to be written at t (s): it has an end (tend >= 0) and t has reached it
// (t >= tend - 1e-4 s).
bool stat_window_due(const stat_window_type& w, double t);

// Closes a window that is being written: the record is switched off (it is not sampled again
// in this run), the console shows "Writing <kind> Statistics at: " with the model time, and the
// window's three times are converted to hours.
void stat_window_close(stat_window_type& w, const char* kind);

// A field of zeros and a field of ones over ncellstot cells (shared scratch, sized on use).
const Array1<float>& stat_zeros();
const Array1<float>& stat_ones();

// One dataset of a written window in the statistics file: two time steps, the first at the
// window start and the second at its end (w in hours), every active cell written.
void stat_pair_scal(const char* name, const Array1<float>& first, const Array1<float>& second,
                    const char* units, const stat_window_type& w);
void stat_pair_vec(const char* name, const Array1<float>& first_x, const Array1<float>& first_y,
                   const Array1<float>& second_x, const Array1<float>& second_y, const char* units,
                   const stat_window_type& w);

}  // namespace zor
