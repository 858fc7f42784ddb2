// Face weighting of the transport equations: the implicit face coefficients of the low-order
// schemes, the normalised-variable (NVD) blending weights of the bounded higher-order schemes,
// and the TVD limiter functions of the gradient ratio. All are pure functions of their
// arguments, handed to the coefficient assemblers and the deferred corrections as pointers.
#pragma once

#include <algorithm>

namespace zor {

// Floor of the conductances and slope ratios that the face weights and the deferred
// corrections divide by.
inline constexpr float kTiny = 1e-6f;

// Face coefficient a(D, F): D the diffusion conductance of the face (m^3/s, D >= 0), F the
// volume flux through it, positive out of the cell owning the coefficient. The result is the
// neighbour coefficient acoef(i,k) of the cell system.
using ApFunction = float (*)(float D, float F);

float AP_ZERO(float D, float F);
float AP_UPWIND(float D, float F);
float AP_HYBRID(float D, float F);
float AP_POWERLAW(float D, float F);
float AP_EXPONENTIAL(float D, float F);

// Calls body(weight) once, with weight a callable that gives what fn gives: the five functions
// above as callables of their own type (zero and upwind written out, so that they are inlined
// into the caller's face loop; hybrid, power law and exponential called directly), any other
// function through its pointer. A face loop written as a template on the weight is then
// compiled once per function and makes no call through a pointer per face.
template <class Body>
void with_face_weighting(ApFunction fn, Body&& body) {
  if (fn == AP_UPWIND)
    body([](float D, float F) { return D + std::max(0.0f, -F); });
  else if (fn == AP_ZERO)
    body([](float, float) { return 0.0f; });
  else if (fn == AP_HYBRID)
    body([](float D, float F) { return AP_HYBRID(D, F); });
  else if (fn == AP_POWERLAW)
    body([](float D, float F) { return AP_POWERLAW(D, F); });
  else if (fn == AP_EXPONENTIAL)
    body([](float D, float F) { return AP_EXPONENTIAL(D, F); });
  else
    body(fn);
}

// NVD weight psi(x) of the normalised upwind value x; the face value is
// phi_C + psi * (phi_L - phi_C) with phi_L the linear face value.
using PsiFunction = float (*)(float x);

float PSI_GAMMA(float x);
float PSI_CUBISTA(float x);
float PSI_ALVSMART(float x);
float PSI_HOAB(float x);

// TVD limiter functions of the ratio r of consecutive gradients. A non-finite ratio gives 0.
using TvdFunction = float (*)(float r);

float TVD_SUPERBEE(float r);
float TVD_MINMOD(float r);
float TVD_CLIP2(float r);
float TVD_VANLEER(float r);
float TVD_CHARM(float r);
float TVD_HCUS(float r);
float TVD_HQUICK(float r);
float TVD_OSPRE(float r);
float TVD_KOREN(float r);
float TVD_VANALBADA(float r);
float TVD_SMART(float r);

// Advection-scheme words, codes 0-17; the card reader accepts the first nine (codes 0-8).
inline constexpr const char* kAdvSchemeNames[18] = {
    "NONE",    "HYBRID",   "POWERLAW", "EXPONENTIAL", "HLPA",       "GAMMA",
    "CUBISTA", "ALVSMART", "HOAB",     "MINMOD",      "MUSCL",      "CHARM",
    "HCUS",    "HQUICK",   "OSPRE",    "KOREN",       "VAN_ALBADA", "SMART"};

// Face-coefficient function of advection-scheme code advscheme (0-8): for the momentum
// equations code 0 couples nothing (AP_ZERO); for sediment and salinity code 0 is upwind.
// Codes 1-3 select HYBRID, POWERLAW and EXPONENTIAL; the corrected schemes 4-8 use UPWIND.
ApFunction momentum_face_coefficient(int advscheme);
ApFunction transport_face_coefficient(int advscheme);
// NVD weight of the codes 5 GAMMA, 6 CUBISTA, 7 ALVSMART and 8 HOAB; nullptr for the others.
PsiFunction scheme_nvd_weight(int advscheme);

}  // namespace zor
