// Assumed vertical profiles of the horizontal current: coefficients, depth-integrated
// dispersion coefficients, surface deviations and values at chosen relative heights sigma
// (0 at the bed, 1 at the surface). One cell at a time; pure except for the settings read from
// q3d_def and the water density and viscosity.
//
// Every profile is the depth-averaged relative current U, V plus a deviation of zero depth mean;
// a *_DISP routine gives h times the depth mean of the products of the deviations (xx, xy, yy),
// a *_SURF routine the deviation at the surface, a *_EVAL routine the current at n levels
// (sig, u and v point at the first of n entries; n <= 0 writes nothing).
#pragma once

#include "base/array.h"

namespace zor {

// Depth-mean vertical eddy viscosity from the depth h, the bed friction velocity b and the
// surface friction velocity ustars (m^2/s).
float Q3D_VERTVIS(float h, float b, float ustars);
// Bed value nub and slope s of a linearly growing eddy viscosity with depth mean nut; H wave
// height.
void Q3D_VISSLOPE(float h, float H, float nut, float& nub, float& s);
// Coefficients of the linear transverse (secondary-flow) profile Tx, Ty * (2 sigma - 1) from
// the Coriolis parameter f, the bed roughness factor sigb and the signed streamline curvature
// kappa: across the current (U, V), the near-bed part towards the centre of curvature.
void Q3D_TRANS_COEF(float h, float U, float V, float f, float sigb, float kappa, float& Tx,
                    float& Ty);

// Quadratic profile of a constant eddy viscosity nut driven by surface and bed stress (N/m^2).
void Q3D_QUAD_COEF(float h, float tsx, float tsy, float tbx, float tby, float nut, float& Ax,
                   float& Ay, float& Bx, float& By);
void Q3D_QUAD_DISP(float h, float Ax, float Ay, float Bx, float By, float& xx, float& xy,
                   float& yy);
void Q3D_QUAD_SURF(float Ax, float Ay, float Bx, float By, float& x, float& y);
void Q3D_QUAD_EVAL(int n, const float* sig, float U, float V, float Ax, float Ay, float Bx,
                   float By, float* u, float* v);

// Profile of an eddy viscosity nub * (1 + m sigma) growing linearly from the bed, slope s.
void Q3D_LINVIS_COEF(float h, float tsx, float tsy, float tbx, float tby, float nub, float s,
                     float& Ax, float& Ay, float& Bx, float& By, float& Mx, float& My, float& m);
void Q3D_LINVIS_DISP(float h, float Ax, float Ay, float Bx, float By, float Mx, float My, float m,
                     float& xx, float& xy, float& yy);
void Q3D_LINVIS_SURF(float Ax, float Ay, float Bx, float By, float Mx, float My, float m, float& x,
                     float& y);
void Q3D_LINVIS_EVAL(int n, const float* sig, float U, float V, float Ax, float Ay, float Bx,
                     float By, float Mx, float My, float m, float* u, float* v);

// Streamwise log profile (bed roughness factor sigb) with a wind layer (relative wind Wx, Wy,
// surface roughness factor sigs) and the transverse part.
void Q3D_LOG_DISP(float h, float U, float V, float Tx, float Ty, float sigb, float Wx, float Wy,
                  float sigs, float& xx, float& xy, float& yy);
void Q3D_LOG_SURF(float U, float V, float Tx, float Ty, float sigb, float Wx, float Wy, float sigs,
                  float& x, float& y);
void Q3D_LOG_EVAL(int n, const float* sig, float U, float V, float Tx, float Ty, float sigb,
                  float Wx, float Wy, float sigs, float* u, float* v);

// Streamwise power-law profile (exponents nb at the bed, ns of the wind layer).
void Q3D_POWER_DISP(float h, float U, float V, float Tx, float Ty, float nb, float Wx, float Wy,
                    float ns, float& xx, float& xy, float& yy);
void Q3D_POWER_SURF(float U, float V, float Tx, float Ty, float nb, float Wx, float Wy, float& x,
                    float& y);
void Q3D_POWER_EVAL(int n, const float* sig, float U, float V, float Tx, float Ty, float nb,
                    float Wx, float Wy, float ns, float* u, float* v);

// Subtracts the interaction of the surface deviation (udsx, udsy) with the wave mass-flux
// velocity (us, vs) from the dispersion coefficients.
void Q3D_WAVCUR_DISP(float h, float udsx, float udsy, float us, float vs, float& xx, float& xy,
                     float& yy);

// Deviations averaged over the depth with a weight growing towards the surface with the wave
// orbital motion (wavenumber k).
void Q3D_QUAD_WAVEWEIGHT(float h, float k, float Ax, float Ay, float Bx, float By, float& x,
                         float& y);
void Q3D_LINVIS_WAVEWEIGHT(float h, float k, float Ax, float Ay, float Bx, float By, float Mx,
                           float My, float m, float& x, float& y);
void Q3D_LOG_WAVEWEIGHT(float h, float k, float U, float V, float Tx, float Ty, float sigb,
                        float Wx, float Wy, float sigs, float& x, float& y);
// Depth-integrated flux of the quadratic profile deviations with an exponential concentration
// profile of exponent b = a * ws / eps, scaled by exp(-b) * cref.
void Q3D_SED_EXP_FLUX(float a, float ws, float eps, float cref, float Ax, float Ay, float Bx,
                      float By, float& qx, float& qy);

// Per-cell drivers beside the dispersion coefficients and the output profiles.
// Current at the surface of every computational cell (x, y over the cells), for the waves.
void Q3D_WAVE_VELOCITY(Array1<float>& x, Array1<float>& y);
// Its wave-weighted counterpart (no effect on the waves).
void Q3D_WAVE_VELOCITY_WEIGHTED(Array1<float>& x, Array1<float>& y);
// Wave, roller and wind surface stress of cell i added to (tsx, tsy); returns and stores the
// surface friction velocity ustars.
float Q3D_SURFACE_STRESS(int i, float& tsx, float& tsy, float& ustars);
// Sediment fluxes of the profile deviations per cell and class (q3dsedx, q3dsedy).
void Q3D_PROFILE_SED();

}  // namespace zor
