// Point formulas of the Lund-TEVO transport capacity: the bed roughness of a sand bed with
// ripples and a mobile top layer, the wave-current bed shear stresses over it, the suspended
// load of an exponential concentration profile, the bed load, and the wave-driven transports of
// the surf zone (undertow, trough-level onshore flux, wave asymmetry). Pure functions of
// scalars in single precision; they keep no state and never report.
//
// Units: lengths in m, velocities in m/s, periods in s, angles in rad, stresses in Pa,
// densities in kg/m^3, the breaking dissipation Db in W/m^2. Loads are volumetric transport
// rates per unit width (m^2/s); the reference concentration cR is a volume fraction. s - 1 is
// rhosed / rhow - 1 and g is 9.81 m/s^2. A primed stress (tcp, tcwmp, tcwxp) acts on the grains
// and the mobile top layer only; the others include the ripple roughness.
#pragma once

namespace zor {

// Bed roughness heights (m): wave ripples krw and current ripples krc (both 0 without the
// ripple flag), the mobile bed under waves ksw and under the current ksc, and the grains
// ks0 = 2 d50.
struct LundTevoRoughness {
  float krw = 0.0f, krc = 0.0f, ksw = 0.0f, ksc = 0.0f, ks0 = 0.0f;
};

// Roughness of a bed of median grain d50 under a current U over depth h with waves of near-bed
// orbital velocity Uw and period T (s1 = s - 1).
LundTevoRoughness lundtevo_roughness(bool ripples, float h, float U, float Uw, float T, float s1,
                                     float d50);

// The bed shear stresses of one cell (Pa) and the friction factors of the current and the
// waves over the total roughness.
struct LundTevoShear {
  float tc = 0.0f;     // current, 0.5 rhow fc U^2
  float twm = 0.0f;    // waves, mean over the cycle, 0.25 rhow fw Uw^2
  float twx = 0.0f;    // waves, maximum, 0.5 rhow fw Uw^2
  float tcwm = 0.0f;   // combined mean
  float tcwx = 0.0f;   // combined maximum
  float tcp = 0.0f;    // current on grains and mobile bed, 0.5 rhow fc' U^2
  float tcwmp = 0.0f;  // combined mean on grains and mobile bed
  float tcwxp = 0.0f;  // combined maximum on grains and mobile bed
  float fc = 0.0f;     // current friction factor
  float fw = 0.0f;     // wave friction factor
  float fcw = 0.0f;    // the two weighted by the velocities (1 - w) fw + w fc, w = |U|/(Uw + |U|)
};

// Shear stresses of a current U over depth h with waves of near-bed orbital velocity Uw and
// period T at the angle phi to the current, on a bed of median grain d50; ripples in the
// roughness when the flag is on.
LundTevoShear lundtevo_shear(bool ripples, float h, float U, float Uw, float T, float phi,
                             float rhosed, float rhow, float d50);

// Suspended load of grains of diameter d, fall velocity ws, dimensionless size dstar and
// critical stress tcr (Pa), and what it is made of.
struct LundTevoSuspended {
  float cR = 0.0f;      // reference concentration at the bed (volume fraction)
  float eps = 0.0f;     // sediment diffusivity (m^2/s), at least 1e-6
  float qs = 0.0f;      // suspended load (m^2/s)
  float ustarc = 0.0f;  // shear velocity of the current (m/s)
  float ustarw = 0.0f;  // shear velocity of the waves (m/s)
};
LundTevoSuspended lundtevo_suspended(float h, float U, float Uw, float rhosed, float rhow, float d,
                                     float ws, float dstar, const LundTevoShear& sh, float Db,
                                     float tcr);

// Bed load (m^2/s) from the stresses on grains and mobile bed; 0 when tcwxp <= 0.2 tcr.
float lundtevo_bedload(float rhosed, float rhow, float tcp, float tcwmp, float tcwxp, float tcr);

// Surf-zone undertow of waves of height H (m, Hrms = H / sqrt(2)), period T and length L over
// depth h, with the fraction of breaking waves Qb, and the loads it moves.
struct LundTevoUndertow {
  float Ur = 0.0f;         // undertow velocity below the wave trough (m/s, offshore)
  float ur_trough = 0.0f;  // Ur t / Hrms, the onshore velocity of the trough-level layer
  float qsu = 0.0f;        // suspended load below the trough, offshore (m^2/s)
  float qsc = 0.0f;        // suspended load of the layer about the trough level, onshore
  float qbu = 0.0f;        // bed load of the undertow, offshore
};
// All zero where the trough depth t = h - Hrms / 2 is at most tmin, where T or L is not above 0,
// or where Ur < 1e-4 m/s. cR and eps are the class's reference concentration and diffusivity,
// fc the current friction factor.
LundTevoUndertow lundtevo_undertow(float h, float H, float T, float L, float Qb, float rhosed,
                                   float rhow, float ws, float fc, float tcr, float tcwmp,
                                   float tcwxp, float cR, float eps, float tmin);

// Asymmetry factor of near-breaking waves as a function of the Ursell-type number
// Ru = g Hrms T^2 / h^2: two fifth-degree polynomials below and above Ru = 290, 0.21 from
// Ru = 2000 on.
float wave_asymmetry_factor(float Ru);

// Onshore bed load (m^2/s) by the asymmetry of waves of rms height Hrms and period T over
// depth h, representative near-bed orbital velocity uorbrep, wave friction factor fw.
float SED_TRANSPORT_AUX(float h, float Hrms, float T, float uorbrep, float rhosed, float rhow,
                        float fw, float tcr, float tcwmp, float tcwxp);

// Weight of the surf-zone transports over depth h where the waves are hnext high:
// 0.5 + 0.5 cos(pi x), x = min(1, 0.5 max(0, h / max(hnext, 0.01) - 1)); 1 where h <= hnext,
// 0 where h >= 3 hnext.
float breaking_taper(float h, float hnext);

}  // namespace zor
