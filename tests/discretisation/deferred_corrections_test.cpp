// Deferred corrections: conservation on every grid kind, hand-worked face corrections, and a
// step advected along a strip with upwind plus HLPA or GAMMA corrections.

#include "discretisation/deferred_corrections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "discretisation/advection_weights.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "flow/flow_def.h"

namespace zor {
namespace {

using test::cart_cell;
using test::field_of;

void setup(int ideriv) {
  INTP_SETUP();
  DERIV_DEFAULTS();
  der_def.ideriv = ideriv;
  DERIV_INIT();
}

// A divergence-free-ish rotating flux through every face (opposite on the two sides) and
// upwind coefficients a = max(0, -F) + D with a small diffusion D.
void fill_fluxes() {
  const auto& g = grid_def;
  auto& flux = flow_def.flux;
  auto& acoef = flow_def.acoef;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k), kk = g.llec2llec(i, k);
      const float xf = g.x(i) + g.rx(i, k), yf = g.y(i) + g.ry(i, k);
      const float F =
          (-(yf - 2.0f) * g.dsx(i, k) + (xf - 2.5f) * g.dsy(i, k)) * 0.7f + 0.3f * g.dsx(i, k);
      flux(i, k) = F;
      flux(n, kk) = -F;
      acoef(i, k) = AP_UPWIND(0.05f, F);
      acoef(n, kk) = AP_UPWIND(0.05f, -F);
    }
}

float sum_active(const Array1<float>& s) {
  double t = 0;
  for (int i = 1; i <= grid_def.ncells; ++i) t += s(i);
  return static_cast<float>(t);
}

struct Routine {
  const char* name;
  std::function<void(const Array1<float>&, const Array1<float>&, const Array1<float>&,
                     Array1<float>&, Array1<float>&)>
      run;  // (phi, dphix, dphiy, su, sv)
};

const Routine kRoutines[] = {
    {"DEFCORPARA", [](auto& p, auto&, auto&, auto& su, auto&) { DEFCORPARA(flow_faces(), p, su); }},
    {"DEFCORPARAGRAD",
     [](auto&, auto& gx, auto& gy, auto& su, auto&) { DEFCORPARAGRAD(flow_faces(), gx, gy, su); }},
    {"DEFCORPARAGRADVEC",
     [](auto&, auto& gx, auto& gy, auto& su, auto& sv) {
       DEFCORPARAGRADVEC(flow_faces(), gx, gy, gy, gx, su, sv);
     }},
    {"DEFCORHLPA", [](auto& p, auto&, auto&, auto& su, auto&) { DEFCORHLPA(flow_faces(), p, su); }},
    {"DEFCORGAMMA",
     [](auto& p, auto&, auto&, auto& su, auto&) { DEFCORGAMMA(flow_faces(), PSI_CUBISTA, p, su); }},
    {"DEFCORHLPAGRAD", [](auto& p, auto& gx, auto& gy, auto& su,
                          auto&) { DEFCORHLPAGRAD(flow_faces(), p, gx, gy, su); }},
    {"DEFCORGAMMAGRAD", [](auto& p, auto& gx, auto& gy, auto& su,
                           auto&) { DEFCORGAMMAGRAD(flow_faces(), PSI_GAMMA, p, gx, gy, su); }},
    {"bounded_hlpa_correction (GRAD form)",
     [](auto& p, auto& gx, auto& gy, auto& su, auto&) {
       bounded_hlpa_correction(flow_faces(), p, gx, gy, su);
     }},
    {"bounded_nvd_correction (GRAD form)",
     [](auto& p, auto& gx, auto& gy, auto& su, auto&) {
       bounded_nvd_correction(flow_faces(), PSI_HOAB, p, gx, gy, su);
     }},
    {"DEFCORHLPAGRADVEC",
     [](auto& p, auto& gx, auto& gy, auto& su, auto& sv) {
       DEFCORHLPAGRADVEC(flow_faces(), p, p, gx, gy, gx, gy, su, sv);
     }},
    {"DEFCORGAMMAGRADVEC",
     [](auto& p, auto& gx, auto& gy, auto& su, auto& sv) {
       DEFCORGAMMAGRADVEC(flow_faces(), PSI_HOAB, p, p, gx, gy, gx, gy, su, sv);
     }},
};

void expect_conservative(const std::string& grid) {
  const auto& g = grid_def;
  fill_fluxes();
  flow_def.iwet(3) = 0;  // a dry cell: its faces are skipped
  const Array1<float> phi = field_of([](double x, double y) {
    return std::tanh(2 * (x - 2.2)) + 0.3 * std::sin(1.7 * y) + 0.1 * x * y;
  });
  Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
  GRADXY(flow_def.iwet, phi, 1, der_def.ideriv, 0, gx, gy);
  for (const auto& r : kRoutines) {
    if (grid != "Cartesian" && std::string(r.name).find("GRAD") == std::string::npos &&
        std::string(r.name) != "DEFCORPARA")
      continue;  // the two-cell forms are for uniform grids only
    Array1<float> su(g.ncellstot, 1.0f), sv(g.ncellstot, -1.0f);
    r.run(phi, gx, gy, su, sv);
    double moved = 0;
    for (int i = 1; i <= g.ncells; ++i) moved += std::fabs(su(i) - 1.0f) + std::fabs(sv(i) + 1.0f);
    const bool skew_only = std::string(r.name).find("PARA") != std::string::npos;
    if (!(skew_only && grid == "Cartesian")) {
      EXPECT_GT(moved, 1e-3) << r.name << " on " << grid << " did nothing";
    } else {
      EXPECT_EQ(moved, 0.0) << r.name << " must not act on a grid without joint cells";
    }
    EXPECT_NEAR(sum_active(su), 1.0f * g.ncells, 1e-5 * moved + 1e-5) << r.name << " on " << grid;
    EXPECT_NEAR(sum_active(sv), -1.0f * g.ncells, 1e-5 * moved + 1e-5) << r.name << " on " << grid;
    for (int i = g.ncells + 1; i <= g.ncellstot; ++i) ASSERT_EQ(su(i), 1.0f) << "ghost source";
  }
}

TEST(DeferredCorrection, ConservesTheSourceSumOnEveryGridKind) {
  test::make_cartesian({1, 1, 1, 1, 1}, {1, 1, 1, 1});
  setup(1);
  expect_conservative("Cartesian");
  test::make_telescoping();
  setup(2);
  expect_conservative("telescoping");
  test::make_perturbed_triangles();
  setup(2);
  expect_conservative("mesh");
}

TEST(DeferredCorrection, SchemeCodesSelectTheirCorrection) {
  // Each code's correction against the routine it stands for, on a uniform Cartesian grid and
  // on a telescoping one, with the skewness correction on and off.
  using Direct = std::function<void(const Array1<float>&, const Array1<float>&,
                                    const Array1<float>&, Array1<float>&, Array1<float>&)>;
  const Direct none = [](auto&, auto&, auto&, auto&, auto&) {};
  struct Case {
    int code;
    bool uniform, skewcor;
    Direct transport, momentum;
  };
  const Direct para = [](auto&, auto& gx, auto& gy, auto& su, auto&) {
    DEFCORPARAGRAD(flow_faces(), gx, gy, su);
  };
  const Direct para_vec = [](auto&, auto& gx, auto& gy, auto& su, auto& sv) {
    DEFCORPARAGRADVEC(flow_faces(), gx, gy, gy, gx, su, sv);
  };
  const Direct hlpa_vec = [](auto& p, auto& gx, auto& gy, auto& su, auto& sv) {
    DEFCORHLPAGRADVEC(flow_faces(), p, p, gx, gy, gy, gx, su, sv);
  };
  const auto gamma_vec = [](PsiFunction psi) -> Direct {
    return [psi](auto& p, auto& gx, auto& gy, auto& su, auto& sv) {
      DEFCORGAMMAGRADVEC(flow_faces(), psi, p, p, gx, gy, gy, gx, su, sv);
    };
  };
  const Case cases[] = {
      {0, true, true, none, none},
      {0, false, true, para, none},
      {2, true, true, none, para_vec},
      {3, false, true, para, para_vec},
      {3, false, false, none, none},
      {4, true, true,
       [](auto& p, auto&, auto&, auto& su, auto&) { DEFCORHLPA(flow_faces(), p, su); }, hlpa_vec},
      {4, false, false,
       [](auto& p, auto& gx, auto& gy, auto& su, auto&) {
         bounded_hlpa_correction(flow_faces(), p, gx, gy, su);
       },
       hlpa_vec},
      {6, true, true,
       [](auto& p, auto&, auto&, auto& su, auto&) {
         DEFCORGAMMA(flow_faces(), PSI_CUBISTA, p, su);
       },
       gamma_vec(PSI_CUBISTA)},
      {8, false, true,
       [](auto& p, auto& gx, auto& gy, auto& su, auto&) {
         bounded_nvd_correction(flow_faces(), PSI_HOAB, p, gx, gy, su);
       },
       gamma_vec(PSI_HOAB)},
  };
  for (const auto& c : cases) {
    if (c.uniform)
      test::make_cartesian({1, 1, 1, 1, 1}, {1, 1, 1, 1});
    else
      test::make_telescoping();
    setup(1);
    flow_def.skewcor = c.skewcor;
    fill_fluxes();
    const auto& g = grid_def;
    const Array1<float> phi =
        field_of([](double x, double y) { return std::tanh(2 * (x - 2.2)) + 0.3 * y; });
    Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
    GRADXY(flow_def.iwet, phi, 1, 1, 0, gx, gy);
    Array1<float> su(g.ncellstot, 0.0f), sv = su, du = su, dv = su;
    transport_deferred_correction(flow_faces(), flow_def.skewcor, c.code, phi, gx, gy, su);
    c.transport(phi, gx, gy, du, dv);
    for (int i = 1; i <= g.ncells; ++i) ASSERT_EQ(su(i), du(i)) << "transport, code " << c.code;
    su.fill(0.0f);
    du.fill(0.0f);
    momentum_deferred_correction(flow_faces(), flow_def.skewcor, c.code, phi, phi, gx, gy, gy, gx,
                                 su, sv);
    c.momentum(phi, gx, gy, du, dv);
    for (int i = 1; i <= g.ncells; ++i) {
      ASSERT_EQ(su(i), du(i)) << "momentum, code " << c.code;
      ASSERT_EQ(sv(i), dv(i)) << "momentum, code " << c.code;
    }
  }
}

TEST(DeferredCorrection, HandWorkedFaceCorrectionsOnAUniformStrip) {
  // Strip of unit cells, flux F = 2 eastward through every east-west face.
  test::make_cartesian({1, 1, 1, 1, 1}, {1});
  setup(1);
  const auto& g = grid_def;
  for (int i = 1; i <= 5; ++i) {
    flow_def.flux(i, 2) = 2;
    flow_def.flux(i, 4) = -2;
    flow_def.acoef(i, 4) = 2;
  }
  Array1<float> phi(g.ncellstot, 0.0f);
  const float vals[] = {0, 1, 3, 4, 4};
  for (int i = 1; i <= 5; ++i) phi(i) = vals[i - 1];
  phi(g.cell2cell(1, 4)) = 0;  // west ghost
  phi(g.cell2cell(5, 2)) = 4;  // east ghost
  // Face 2|3: U = 1, C = 2, D = 3: x = (1 - 0)/(3 - 0) = 1/3.
  //   HLPA  c = F (phi_D - phi_C) x = 2 * 2 / 3 = 4/3
  //   GAMMA c = F psi(x) (phi_L - phi_C) = 2 * (2/3) * (2 - 1) = 4/3
  // Face 3|4: U = 2, C = 3, D = 4: x = 2/3; HLPA 2 * 1 * 2/3 = 4/3; GAMMA psi = 1: 2 * 0.5 = 1.
  // Face 1|2: x = (0 - 0)/(1 - 0) = 0: none. Face 4|5: phi_D = phi_C, x = 1: none.
  Array1<float> su(g.ncellstot, 0.0f);
  DEFCORHLPA(flow_faces(), phi, su);
  EXPECT_NEAR(su(2), -4.0f / 3, 1e-6f);
  EXPECT_NEAR(su(3), 4.0f / 3 - 4.0f / 3, 1e-6f);
  EXPECT_NEAR(su(4), 4.0f / 3, 1e-6f);
  EXPECT_EQ(su(1), 0.0f);
  EXPECT_EQ(su(5), 0.0f);
  su.fill(0.0f);
  DEFCORGAMMA(flow_faces(), PSI_GAMMA, phi, su);
  EXPECT_NEAR(su(2), -4.0f / 3, 1e-6f);
  EXPECT_NEAR(su(3), 4.0f / 3 - 1.0f, 1e-6f);
  EXPECT_NEAR(su(4), 1.0f, 1e-6f);

  // Gradient form with the central-difference gradients: at face 2|3 the upwind cell 2 has
  // dphi/dx = (3 - 0)/2 = 1.5, so x = 1 - (3 - 1)/(2 * 1.5) = 1/3, as in the two-cell form.
  Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
  GRADXY(flow_def.iwet, phi, 0, 1, 0, gx, gy);
  EXPECT_FLOAT_EQ(gx(2), 1.5f);
  su.fill(0.0f);
  DEFCORHLPAGRAD(flow_faces(), phi, gx, gy, su);
  const float x3 = 1 - 0.5f * (4 - 3) / gx(3);  // face 3|4, gx(3) = 1.5
  EXPECT_NEAR(su(2), -4.0f / 3, 1e-6f);
  EXPECT_NEAR(su(4), 2 * 1 * x3, 1e-6f);

  // Cell 4 dry: face 3|4 is skipped, so cell 3 keeps only the correction of face 2|3.
  flow_def.iwet(4) = 0;
  su.fill(0.0f);
  DEFCORHLPA(flow_faces(), phi, su);
  EXPECT_NEAR(su(2), -4.0f / 3, 1e-6f);
  EXPECT_NEAR(su(3), 4.0f / 3, 1e-6f);
  EXPECT_EQ(su(4), 0.0f);
  flow_def.iwet(4) = 1;

  // Zero flux: no correction.
  for (int i = 1; i <= 5; ++i) flow_def.flux(i, 2) = flow_def.flux(i, 4) = 0;
  su.fill(0.0f);
  DEFCORHLPAGRAD(flow_faces(), phi, gx, gy, su);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(su(i), 0.0f);
}

TEST(DeferredCorrection, GradientFormTreatsMirroredFieldsAlike) {
  // phi -> -phi mirrors every normalised value, so the corrections change sign: a profile
  // falling towards the downwind cell is corrected like a rising one.
  test::make_perturbed_triangles();
  setup(2);
  const auto& g = grid_def;
  fill_fluxes();
  const Array1<float> phi =
      field_of([](double x, double y) { return std::tanh(2 * (x - 1.4)) + 0.2 * y; });
  Array1<float> neg = phi;
  for (int i = 1; i <= g.ncellstot; ++i) neg(i) = -phi(i);
  Array1<float> gx(g.ncellstot, 0.0f), gy = gx, nx = gx, ny = gx;
  GRADXY(flow_def.iwet, phi, 0, 1, 0, gx, gy);
  GRADXY(flow_def.iwet, neg, 0, 1, 0, nx, ny);
  for (PsiFunction psi : {PSI_GAMMA, PSI_CUBISTA, PSI_ALVSMART, PSI_HOAB}) {
    Array1<float> a(g.ncellstot, 0.0f), b(g.ncellstot, 0.0f);
    DEFCORGAMMAGRAD(flow_faces(), psi, phi, gx, gy, a);
    DEFCORGAMMAGRAD(flow_faces(), psi, neg, nx, ny, b);
    double moved = 0;
    for (int i = 1; i <= g.ncells; ++i) {
      EXPECT_NEAR(a(i), -b(i), 1e-5f) << "cell " << i;
      moved += std::fabs(a(i));
    }
    EXPECT_GT(moved, 1e-3);
  }
}

TEST(DeferredCorrection, JointFaceSkewnessUsesOneSideOnly) {
  const int coarse = test::make_telescoping();
  setup(1);
  const auto& g = grid_def;
  int k = 0;
  for (int kk = 1; kk <= g.ncface(coarse); ++kk)
    if (g.idirface(coarse, kk) == kEast && k == 0) k = kk;
  const int n = g.cell2cell(coarse, k);
  ASSERT_LT(coarse, n);  // the coarse cell owns the face
  flow_def.flux(coarse, k) = 0.5f;
  flow_def.acoef(coarse, k) = 0.25f;
  Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
  gy(coarse) = 2.0f;
  gy(n) = 100.0f;  // not used: the coarse side's offset rpy exceeds 1e-6
  Array1<float> su(g.ncellstot, 0.0f);
  DEFCORPARAGRAD(flow_faces(), gx, gy, su);
  // S = (a + F) dphi/dy(C) rpy(C,k) = 0.75 * 2 * rpy, rpy = y(n) - y(C) = +0.5.
  EXPECT_NEAR(su(coarse), -0.75f * 2 * g.rpy(coarse, k), 1e-6f);
  EXPECT_NEAR(su(n), 0.75f * 2 * g.rpy(coarse, k), 1e-6f);
}

// Advects a unit step eastward along a strip of 40 unit cells at Courant number 0.5 with
// implicit Euler and upwind coefficients; the correction (if any) is recomputed in three
// outer iterations per step.
std::vector<float> advect_step(
    const std::function<void(const Array1<float>&, Array1<float>&)>& corr) {
  std::vector<double> widths(40, 1.0);
  test::make_cartesian(widths, {1});
  setup(1);
  const auto& g = grid_def;
  const float F = 1.0f, V = 1.0f, dt = 0.5f;
  for (int i = 1; i <= 40; ++i) {
    flow_def.flux(i, 2) = F;
    flow_def.flux(i, 4) = -F;
    flow_def.acoef(i, 4) = AP_UPWIND(0, -F);
    flow_def.acoef(i, 2) = AP_UPWIND(0, F);
  }
  Array1<float> phi(g.ncellstot, 0.0f);
  for (int i = 1; i <= 10; ++i) phi(i) = 1.0f;
  for (int n = 41; n <= g.ncellstot; ++n) {
    const int c = [&] {
      for (int k = 1; k <= 4; ++k)
        if (g.cell2cell(n, k) > 0) return g.cell2cell(n, k);
      return 0;
    }();
    phi(n) = c == 1 && g.x(n) < 0 ? 1.0f : phi(c);
  }
  const int west_ghost = g.cell2cell(1, 4), east_ghost = g.cell2cell(40, 2);
  Array1<float> old = phi, su(g.ncellstot, 0.0f);
  for (int step = 0; step < 20; ++step) {
    old = phi;
    for (int it = 0; it < 3; ++it) {
      su.fill(0.0f);
      if (corr) corr(phi, su);
      // (V/dt + F) phi_P = V/dt phi_P^old + F phi_W + su: one sweep from the inflow side.
      for (int i = 1; i <= 40; ++i) {
        const float west = i == 1 ? phi(west_ghost) : phi(i - 1);
        phi(i) = (V / dt * old(i) + F * west + su(i)) / (V / dt + F);
      }
      phi(east_ghost) = phi(40);
    }
  }
  std::vector<float> out(40);
  for (int i = 1; i <= 40; ++i) out[i - 1] = phi(i);
  return out;
}

TEST(DeferredCorrection, BoundedSchemesKeepAStepWithinRangeAndSharper) {
  const auto spread = [](const std::vector<float>& p) {
    int n = 0;
    for (float v : p) n += v > 0.02f && v < 0.98f;
    return n;
  };
  const auto upwind = advect_step(nullptr);
  const struct {
    const char* name;
    std::function<void(const Array1<float>&, Array1<float>&)> corr;
  } schemes[] = {
      {"HLPA", [](const Array1<float>& p, Array1<float>& su) { DEFCORHLPA(flow_faces(), p, su); }},
      {"GAMMA", [](const Array1<float>& p,
                   Array1<float>& su) { DEFCORGAMMA(flow_faces(), PSI_GAMMA, p, su); }},
      {"GAMMA gradient form",
       [](const Array1<float>& p, Array1<float>& su) {
         Array1<float> gx(grid_def.ncellstot, 0.0f), gy(grid_def.ncellstot, 0.0f);
         GRADXY(flow_def.iwet, p, 1, 1, 0, gx, gy);
         DEFCORGAMMAGRAD(flow_faces(), PSI_GAMMA, p, gx, gy, su);
       }},
      {"HLPA gradient form",
       [](const Array1<float>& p, Array1<float>& su) {
         Array1<float> gx(grid_def.ncellstot, 0.0f), gy(grid_def.ncellstot, 0.0f);
         GRADXY(flow_def.iwet, p, 1, 1, 0, gx, gy);
         DEFCORHLPAGRAD(flow_faces(), p, gx, gy, su);
       }},
  };
  for (const auto& s : schemes) {
    const auto p = advect_step(s.corr);
    for (int i = 0; i < 40; ++i) {
      EXPECT_GE(p[i], -1e-4f) << s.name << " cell " << i + 1;
      EXPECT_LE(p[i], 1.0f + 1e-4f) << s.name << " cell " << i + 1;
    }
    EXPECT_LT(spread(p), spread(upwind)) << s.name;

    // The step has moved 10 cells: the mass east of cell 10 is 10 for every scheme.
    double mass = 0, mass_up = 0;
    for (int i = 0; i < 40; ++i) {
      mass += p[i];
      mass_up += upwind[i];
    }
    EXPECT_NEAR(mass, mass_up, 1e-3) << s.name;
  }
}

// The bounded forms on a telescoping grid and on meshes, with a rough field (a front, ripples
// and cells holding extrema of their neighbours) and no diffusion (a = 0), so that each face's
// correction c = F (phi_f - phi_C) gives the convected value phi_f = phi_C + c / F, C the
// upwind cell: every phi_f lies between the values of the face's two cells, and a cell holding
// the greatest or least value of its neighbours convects its own value through every face it
// drains by. The unbounded gradient forms carry values beyond both cells on these grids.
TEST(DeferredCorrection, BoundedFormsConvectValuesWithinTheFacesCellsOnEveryGridKind) {
  const struct {
    const char* name;
    std::function<void()> make;
  } grids[] = {
      {"telescoping", [] { test::make_telescoping(); }},
      {"perturbed triangles", [] { test::make_perturbed_triangles(); }},
      {"jittered mixed mesh",
       [] { test::make_lattice_mesh(test::MeshKind::mixed, 6, 5, 1.0, 0.25, 7); }},
  };
  const struct {
    const char* name;
    std::function<void(const Array1<float>&, const Array1<float>&, const Array1<float>&,
                       Array1<float>&)>
        bounded, unbounded;
  } schemes[] = {
      {"HLPA",
       [](auto& p, auto& gx, auto& gy, auto& su) {
         bounded_hlpa_correction(flow_faces(), p, gx, gy, su);
       },
       [](auto& p, auto& gx, auto& gy, auto& su) { DEFCORHLPAGRAD(flow_faces(), p, gx, gy, su); }},
      {"CUBISTA",
       [](auto& p, auto& gx, auto& gy, auto& su) {
         bounded_nvd_correction(flow_faces(), PSI_CUBISTA, p, gx, gy, su);
       },
       [](auto& p, auto& gx, auto& gy, auto& su) {
         DEFCORGAMMAGRAD(flow_faces(), PSI_CUBISTA, p, gx, gy, su);
       }},
      {"HOAB",
       [](auto& p, auto& gx, auto& gy, auto& su) {
         bounded_nvd_correction(flow_faces(), PSI_HOAB, p, gx, gy, su);
       },
       [](auto& p, auto& gx, auto& gy, auto& su) {
         DEFCORGAMMAGRAD(flow_faces(), PSI_HOAB, p, gx, gy, su);
       }},
  };
  for (const auto& grid : grids) {
    grid.make();
    setup(2);
    fill_fluxes();
    const auto& g = grid_def;
    flow_def.acoef.fill(0.0f);
    const Array1<float> phi = field_of([](double x, double y) {
      return std::tanh(2 * (x - 2.2)) + 0.4 * std::sin(5.3 * y + 1.1 * x) +
             0.3 * std::cos(7.1 * x - 2.3 * y);
    });
    Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
    GRADXY(flow_def.iwet, phi, 1, der_def.ideriv, 0, gx, gy);
    // Whether cell i holds the greatest or the least value of itself and its neighbours.
    const auto extremum = [&](int i) {
      bool top = true, bottom = true;
      for (int k = 1; k <= g.ncface(i); ++k) {
        top = top && phi(g.cell2cell(i, k)) <= phi(i);
        bottom = bottom && phi(g.cell2cell(i, k)) >= phi(i);
      }
      return top || bottom;
    };
    for (const auto& scheme : schemes) {
      SCOPED_TRACE(std::string(grid.name) + ", " + scheme.name);
      // The largest step of a convected value beyond the face's cells, and the largest
      // correction on a face an extremum drains by.
      const auto measure = [&](const auto& routine, double& beyond, double& at_extremum,
                               int& extrema) {
        Array1<float> su(g.ncellstot, 0.0f);
        routine(phi, gx, gy, su);
        beyond = at_extremum = 0.0;
        extrema = 0;
        for (int i = 1; i <= g.ncells; ++i)
          for (int k = 1; k <= g.ncface(i); ++k) {
            const int n = g.cell2cell(i, k);
            const float F = flow_def.flux(i, k);
            if (n > g.ncells || F == 0.0f) continue;
            const float c = der_lib.dsu(i, k);
            const int up = F > 0.0f ? i : n;
            const double face = phi(up) + static_cast<double>(c) / F;
            const double lo = std::min(phi(i), phi(n)), hi = std::max(phi(i), phi(n));
            beyond = std::max({beyond, lo - face, face - hi});
            if (F > 0.0f && extremum(i)) {
              ++extrema;
              at_extremum = std::max(at_extremum, std::fabs(static_cast<double>(c)));
            }
          }
      };
      double beyond = 0.0, at_extremum = 0.0;
      int extrema = 0;
      measure(scheme.bounded, beyond, at_extremum, extrema);
      EXPECT_LE(beyond, 1e-5);
      EXPECT_EQ(at_extremum, 0.0);
      EXPECT_GT(extrema, 0) << "the field has cells holding extrema that drain";
      double beyond_unbounded = 0.0, ignored = 0.0;
      measure(scheme.unbounded, beyond_unbounded, ignored, extrema);
      EXPECT_GT(beyond_unbounded, 1e-3) << "the unbounded form stays within the cells here";
    }
  }
}

}  // namespace
}  // namespace zor
