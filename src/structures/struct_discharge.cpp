// Discharges of tide gates, weirs and culverts and their level derivatives (see
// struct_discharge.h). The arithmetic runs in double precision; the results are stored in the
// single-precision structure records.
#include "structures/struct_discharge.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "util/gravity.h"

namespace zor {

namespace {

constexpr double kTwoG = 2.0 * kGravD;  // 19.62 to the last bit (doubling is exact)
constexpr double kSqrtTwoG = 4.429447;
constexpr double kSqrtG = 3.132092;
constexpr double kTiny = 1.0e-15;

// sqrt(dH) and its slope, smoothed below kSmoothHead (see struct_discharge.h).
struct RootLaw {
  double value, slope;
};
RootLaw root_law(double dh) {
  const double h0 = kSmoothHead;
  if (dh >= h0) return {std::sqrt(dh), 0.5 / std::sqrt(dh)};
  const double r0 = std::sqrt(h0);
  return {dh / r0 * (1.5 - 0.5 * dh / h0), (1.5 - dh / h0) / r0};
}

// Head over the outlet crown in inlet control, with the slope of its square root taken at no
// less than kSmoothHead.
double half_k_over_root(double k, double dh) {
  return 0.5 * k / std::sqrt(std::max(dh, static_cast<double>(kSmoothHead)));
}

// Discharge of flow in the structure direction (o side higher) and the same discharge turned
// round for flow against it: the signed discharge and both derivatives change sign, and the
// derivative with respect to the upstream level becomes the one with respect to the
// downstream level.
StructDischarge oriented(bool along, double q, double dqdown, double dqup) {
  StructDischarge r;
  if (along) {
    r.q = static_cast<float>(q);
    r.dqdown = static_cast<float>(dqdown);
    r.dqup = static_cast<float>(dqup);
  } else {
    r.q = static_cast<float>(-q);
    r.dqdown = static_cast<float>(-dqdown);
    r.dqup = static_cast<float>(-dqup);
  }
  return r;
}

// Flow section of a culvert barrel.
struct Section {
  double area = 0.0;    // m^2
  double radius = 0.0;  // hydraulic radius (m)
  double top = 0.0;     // top width (m), part full only
  double dtop = 0.0;    // d(top width)/d(depth), part full only
};

Section full_barrel(const CulvertBarrel& b) {
  Section s;
  if (b.type == 1) {
    const double r = b.radius;
    s.area = std::numbers::pi * r * r;
    s.radius = 0.5 * r;
  } else {
    const double w = b.width, d = b.height;
    s.area = w * d;
    s.radius = s.area / (2.0 * (w + d));
  }
  return s;
}

// Part-full section at flow depth y. Circular barrel of radius r, with k the distance of the
// water line from the centre, theta the half angle of the wetted arc and a the half top width:
//   y <= r: k = r - y, theta = acos(k/r),      A = r^2 theta - k a
//   y >  r: k = y - r, theta = pi - acos(k/r), A = r^2 theta + k a
//   T = 2a, P = 2 r theta, dT/dy = +-2k/a. Box: A = W y, T = W, P = W + 2y.
Section part_full(const CulvertBarrel& b, double y) {
  Section s;
  double perimeter = 0.0;
  if (b.type == 1) {
    const double r = b.radius;
    const bool lower = y <= r;
    const double k = lower ? r - y : y - r;
    const double c = std::clamp(k / r, -1.0, 1.0);
    const double theta = lower ? std::acos(c) : std::numbers::pi - std::acos(c);
    const double a = std::sqrt(std::max(0.0, r * r - k * k));
    s.area = lower ? r * r * theta - k * a : r * r * theta + k * a;
    s.dtop = (lower ? 2.0 : -2.0) * k / (a + kTiny);
    s.top = 2.0 * a + kTiny;
    perimeter = 2.0 * r * theta;
  } else {
    s.area = b.width * y;
    s.top = b.width;
    s.dtop = 0.0;
    perimeter = b.width + 2.0 * y;
  }
  s.radius = s.area / (perimeter + kTiny);
  return s;
}

}  // namespace

StructDischarge gate_discharge(float eta_o, float eta_d, float zb, float sill, float height,
                               float c_dir, float c_opp, float cellfac, float wet) {
  const bool along = eta_o >= eta_d;
  const double eta_up = std::max(eta_o, eta_d);
  const double dh = std::fabs(static_cast<double>(eta_o) - eta_d);
  const double depth = std::max(0.0, eta_up - zb);
  const double c = along ? c_dir : c_opp;
  // Wetted opening min(1, depth/H) H, reduced when the cell bed lies above the sill.
  const double opening = std::min(depth, static_cast<double>(height));
  const double sill_factor = std::min(1.0, depth / std::max(kTiny, eta_up - sill));
  const double k = opening * c * sill_factor * kSqrtTwoG * cellfac * wet;
  const RootLaw root = root_law(dh);
  return oriented(along, k * root.value, -k * root.slope, k * root.slope);
}

StructDischarge weir_discharge(float eta_o, float eta_d, float zb, float c_dir, float c_opp,
                               float cellfac, float wet) {
  const bool along = eta_o >= eta_d;
  const double eta_up = std::max(eta_o, eta_d);
  const double dh = std::fabs(static_cast<double>(eta_o) - eta_d);
  const double c = along ? c_dir : c_opp;
  const double h = std::max(0.0, eta_up - zb);
  const double e = h + kTiny;
  const double f = std::exp(-8.5 * dh / e);
  const double g = c * kSqrtG * cellfac * wet * std::sqrt(h);
  const double q = (1.0 - f) * h * g;
  const double dqdown = -8.5 * f * h * g / e;
  const double dqup = 1.5 * (1.0 - f) * g + 8.5 * f * (e - dh) / (e * e) * h * g;
  return oriented(along, q, dqdown, dqup);
}

CulvertDischarge culvert_discharge(const CulvertBarrel& b, float eta1, float eta2, float hmin,
                                   int wet1, int wet2) {
  CulvertDischarge out;
  const bool forward = eta1 >= eta2;
  if (!forward && b.flap) return out;

  // Upstream end u, downstream end d.
  const double eta_u = forward ? eta1 : eta2;
  const double eta_d = forward ? eta2 : eta1;
  const double z_u = forward ? b.invert1 : b.invert2;
  const double z_d = forward ? b.invert2 : b.invert1;
  const double k_en = forward ? b.entry1 : b.entry2;
  const double k_ex = forward ? b.exit2 : b.exit1;
  const double dh = eta_u - eta_d;
  const double d = b.height;
  const double len = b.length;

  if (eta_u <= std::max(b.invert1, b.invert2) + static_cast<double>(hmin)) return out;

  double q = 0.0, dqdown = 0.0, dqup = 0.0, area = 0.0;
  if (eta_d > z_d + d) {
    // Outlet submerged: full barrel, entry, exit and friction losses.
    const Section s = full_barrel(b);
    const double k = s.area * std::sqrt(kTwoG / (k_en + k_ex + b.darcy * 0.25 * len / s.radius));
    const RootLaw root = root_law(dh);
    q = k * root.value;
    dqup = k * root.slope;
    dqdown = -dqup;
    area = s.area;
    out.flow = CulvertFlowCase::outlet_control;
  } else if (eta_u > z_u + 1.5 * d) {
    // Inlet submerged, free outlet: the head over the crown of the outlet drives a full
    // barrel with the velocity head lost at the outlet.
    const Section s = full_barrel(b);
    const double k = s.area * std::sqrt(kTwoG / (k_en + 1.0 + b.darcy * 0.25 * len / s.radius));
    const double head = std::max(0.0, eta_u - z_d - d);
    q = k * std::sqrt(head);
    dqup = half_k_over_root(k, head);
    dqdown = 0.0;
    area = s.area;
    out.flow = CulvertFlowCase::inlet_control;
  } else {
    // Part full: friction flow, limited by the critical discharge of the section.
    const double y = std::max(0.6666 * (eta_u - z_u), eta_d - z_d);
    const Section s = part_full(b, y);
    const double qc = s.area * std::sqrt(kGravD * s.area / s.top);
    const double n = b.manning;
    const double kf =
        s.area *
        std::sqrt(kTwoG / (k_en + k_ex + kTwoG * n * n * len / std::pow(s.radius, 1.3333)));
    const RootLaw root = root_law(dh);
    const double qf = kf * root.value;
    if (eta_d > z_d && qc >= qf) {
      q = qf;
      dqup = kf * root.slope;
      dqdown = -dqup;
      out.flow = CulvertFlowCase::part_full_friction;
    } else {
      // dQc/dy = 0.5 sqrt(g A / T^3) (3 T^2 - A dT/dy)
      q = qc;
      dqdown = 0.0;
      dqup = 0.5 * std::sqrt(kGravD * s.area / (s.top * s.top * s.top)) *
             (3.0 * s.top * s.top - s.area * s.dtop);
      out.flow = CulvertFlowCase::critical;
    }
    area = s.area;
  }

  const double vel = q / (area + kTiny);
  const double wet = static_cast<double>(wet1) * wet2;
  out.d = oriented(forward, q * wet, dqdown * wet, dqup * wet);
  out.vel = static_cast<float>(forward ? vel : -vel);
  return out;
}

CulvertBarrel culvert_barrel(int k) {
  const auto& s = struct_def;
  CulvertBarrel b;
  b.type = s.cvtype(k);
  b.flap = s.cvflap(k) == 1;
  b.radius = s.cvradius(k);
  b.width = s.cvwidth(k);
  b.height = s.cvheight(k);
  b.length = s.cvlength(k);
  b.invert1 = s.cvinvert(k, 1);
  b.invert2 = s.cvinvert(k, 2);
  b.entry1 = s.cventry(k, 1);
  b.entry2 = s.cventry(k, 2);
  b.exit1 = s.cvexit(k, 1);
  b.exit2 = s.cvexit(k, 2);
  b.darcy = s.cvdarcy(k);
  b.manning = s.cvmanning(k);
  return b;
}

}  // namespace zor
