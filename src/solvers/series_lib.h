// Small series utilities used by the forcing code: centred moving averages of scalar and
// magnitude-direction series, the mean vector of a series, box and general filters with end
// renormalisation, and the rotation of vector fields between grid frames.
//
// Series are 1-based arrays whose first n entries are used; they are changed in place.
#pragma once

#include "base/array.h"

namespace zor {

// niter passes of the centred moving average of odd width over x(1..n). An even width is
// raised by one and the caller's width holds the value used. Near the ends the window shrinks
// symmetrically (x(1) and x(n) stay as they are). niter <= 0 or a width of 1 or less leaves x
// unchanged.
void SMOOTH_SCALAR_SERIES(int niter, int& width, int n, Array1<float>& x);

// The same smoothing on the components a = mag sin(dir), b = mag cos(dir) of a
// magnitude-direction series (dir in radians); mag and dir are replaced by the smoothed
// vector, dir = atan2(a, b) in (-pi, pi].
void SMOOTH_VECTOR_SERIES(int niter, int& width, int n, Array1<float>& mag, Array1<float>& dir);

// Mean vector of the series as a magnitude and a direction in [0, 2 pi] (radians). n <= 0
// gives 0 and 0.
void MEAN_VECTOR_DIR(int n, const Array1<float>& mag, const Array1<float>& dir, float& magmean,
                     float& dirmean);

// niter passes of a box filter of width weights 1/width with end renormalisation
// (FILTER_SERIES with those weights). width <= 0 leaves x unchanged.
void BOXFILTER_SERIES(int niter, int width, int n, Array1<float>& x);

// One pass of the filter with the nf weights h(1..nf), with end renormalisation.
void FILTER_SERIES(int nf, const Array1<float>& h, int n, Array1<float>& x);

// Turns the first n pairs (u(i), v(i)) into the frame whose axes are turned angle degrees
// counter-clockwise from theirs (the vector turns clockwise for a positive angle). u and v have
// the extent ntot. |angle| < 0.0001 leaves them as they are.
void ROTATE_VECTOR(int ntot, int n, float angle, Array1<float>& u, Array1<float>& v);

}  // namespace zor
