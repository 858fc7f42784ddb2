// The state of a cell whose equation failed (a NaN in its solution, coefficients or sources),
// labelled with the names of the arrays, on the console and in the diagnostic file.
#include <string>
#include <vector>

#include "base/diag.h"
#include "base/value_line.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "sediment/sed_def.h"
#include "solvers/solvers.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Collects the text of the dump line by line, so that SOLVER_FAIL_DUMP can hand it to report in
// one piece. Labels and values go on separate lines, a label first and its values below it.
class Dump {
 public:
  void label(const std::string& l) { lines_.push_back(" " + l); }
  void values(const ValueLine& v) { lines_.push_back(v.str()); }
  void pair(const std::string& l, const ValueLine& v) {
    label(l);
    values(v);
  }
  // Gives write access to the list, so the header can add lines that bypass the leading space
  // label puts in front.
  std::vector<std::string>& lines() { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// Maps the solver's variable number to the heading of the dump. An unknown number gives nullptr,
// which the caller must test before building a string from it.
const char* equation_line(int ivar) {
  switch (ivar) {
    case 1:
      return "ERROR in solving the pressure equation";
    case 2:
      return "ERROR in solving the U-momentum equation";
    case 3:
      return "ERROR in solving the V-momentum equation";
    case 4:
      return "ERROR in solving the sediment transport equation";
    case 5:
      return "ERROR in solving the salinity transport equation";
    default:
      return nullptr;
  }
}

}  // namespace

// Gathers the state of cell i from the global definitions without changing them. The number ivar
// picks the heading and decides whether the sediment block is added; the flow state is listed for
// every equation.
void SOLVER_FAIL_DUMP(int i, int ivar) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& s = sed_def;
  const auto& w = steer_def;
  const auto& ph = fric_def;
  Dump d;

  // Header: equation, iteration, cell and its position.
  d.lines().push_back("");
  if (const char* eq = equation_line(ivar)) d.label(eq);
  d.label("Iteration: " + std::to_string(f.iterout));
  // Without a full-grid number for this cell, because the table is empty or does not reach i, the
  // local index is printed instead.
  const bool has_id = !g.idfull.empty() && i >= g.idfull.lbound() && i <= g.idfull.ubound();
  d.label("Cell ID: " + std::to_string(has_id ? g.idfull(i) : i));
  // Both branches print the same label but read different arrays: xglobal and yglobal here, x and
  // y in the other, which also has no i, j line.
  if (g.igridtype == 0 && run_def.cardflag) {
    d.values(ValueLine().text("Global Coordinates: ").add(g.xglobal, i).add(g.yglobal, i));
    // Both index arrays must cover i, since they are read directly below.
    const bool has_ij = i >= g.icol.lbound() && i <= g.icol.ubound() && i >= g.jrow.lbound() &&
                        i <= g.jrow.ubound();
    d.lines().push_back(has_ij ? " i: " + std::to_string(g.icol(i)) +
                                     ", j: " + std::to_string(g.jrow(i))
                               : " i: n/a, j: n/a");
  } else {
    d.values(ValueLine().text("Global Coordinates: ").add(g.x, i).add(g.y, i));
  }

  // The flow state of the cell, its neighbours and its faces.
  const bool has_nf = i >= g.ncface.lbound() && i <= g.ncface.ubound();
  // An index outside ncface gives zero faces, so the loops over neighbours and faces do not run
  // and their labels are followed by no values.
  const int nf = has_nf ? g.ncface(i) : 0;
  // Builds one line over the neighbours in face order, so the k-th value belongs to the k-th cell
  // of the cell2cell line. A neighbour number above ncells is a ghost cell. The callback chooses
  // the array, which lets integer and real fields share the loop.
  auto neighbours = [&](auto add_one) {
    ValueLine v;
    for (int k = 1; k <= nf; ++k) {
      const int nb = g.cell2cell(i, k);
      add_one(v, nb);
    }
    return v;
  };
  // The same for arrays stored by cell and face; its columns match those of the neighbour lines.
  auto faces = [&](const Array2<float>& a) {
    ValueLine v;
    for (int k = 1; k <= nf; ++k) v.add(a, i, k);
    return v;
  };
  d.pair("iwet(i),iwet1(i)", ValueLine().add(f.iwet, i).add(f.iwet1, i));
  d.pair("u(i),v(i),uv(i),u1(i),v1(i)",
         ValueLine().add(f.u, i).add(f.v, i).add(f.uv, i).add(f.u1, i).add(f.v1, i));
  {
    ValueLine v;
    v.add(g.zb, i);
    // The pressure is read directly, because it is turned into a level before it is added, and so
    // needs its own range check. The n/a keeps the later columns under their names.
    if (i >= f.p.lbound() && i <= f.p.ubound())
      v.add(level_of(f.p(i)));
    else
      v.text("n/a");
    d.pair("zb(i),p(i)/grav,pp(i),h(i),h1(i)", v.add(f.pp, i).add(f.h, i).add(f.h1, i));
  }
  {
    ValueLine v;
    for (int k = 1; k <= nf; ++k) v.add(g.cell2cell, i, k);
    d.pair("cell2cell(i,1:ncface(i)", v);
  }
  d.pair("iwet(cell2cell(i,1:ncface(i)))",
         neighbours([&](ValueLine& v, int nb) { v.add(f.iwet, nb); }));
  d.pair("pp(cell2cell(i,1:ncface(i))", neighbours([&](ValueLine& v, int nb) { v.add(f.pp, nb); }));
  d.pair("h(cell2cell(i,1:ncface(i))", neighbours([&](ValueLine& v, int nb) { v.add(f.h, nb); }));
  // These are pressures as stored, not divided by gravity, so they do not compare directly with
  // the level printed for the cell itself.
  d.pair("p(cell2cell(i,1:ncface(i))", neighbours([&](ValueLine& v, int nb) { v.add(f.p, nb); }));
  // Positive values leave the cell, as in the continuity sum of COEFSOURCESINK_PP; the neighbour's
  // side of an interior face holds the opposite sign.
  d.pair("(flux(i,k),k=1,ncface(i))", faces(f.flux));
  // The momentum and pressure-correction systems share this array, and COEFSOURCESINK_PP
  // overwrites the first with the second, so read the values together with the equation named in
  // the heading.
  d.pair("(acoef(i,k),k=1,ncface(i))", faces(f.acoef));
  d.pair("(hk(i,k),k=1,ncface(i))", faces(f.hk));
  d.pair("(dsxy(i,k),k=1,ncface(i))", faces(g.dsxy));
  d.pair("(visk(i,k),k=1,ncface(i))", faces(f.visk));
  // The sources are reused between equations in the same way as acoef.
  d.pair("su(i),sp(i)", ValueLine().add(f.su, i).add(f.sp, i));
  d.pair("cfrict(i)", ValueLine().add(ph.cfrict, i));
  d.pair("vis(i),uelwc(i)", ValueLine().add(f.vis, i).add(ph.uelwc, i));
  d.pair("dpx(i),dpy(i)", ValueLine().add(f.dpx, i).add(f.dpy, i));
  d.pair("dppx(i),dppy(i)", ValueLine().add(f.dppx, i).add(f.dppy, i));
  d.pair("dux(i),duy(i),dvx(i),dvy(i)",
         ValueLine().add(f.dux, i).add(f.duy, i).add(f.dvx, i).add(f.dvy, i));

  // Sediment state after a failure of the sediment equation.
  if (ivar == 4) {
    d.pair("alphat(i),dzb(i)", ValueLine().add(s.alphat, i).add(s.dzb, i));
    if (s.singlesize) {
      // One size class: every value is that of class 1.
      d.pair("wsfall(1),varsigma(i,ks),Sb(i,1)",
             ValueLine().add(s.wsfall, 1).add(s.varsigma, i, 1).add(s.Sb, i, 1));
      d.pair("btk(i,1),btk1(i,1)", ValueLine().add(s.btk, i, 1).add(s.btk1, i, 1));
      d.pair("CtstarP(i,1),Ctkstar(i,1)", ValueLine().add(s.CtstarP, i, 1).add(s.Ctkstar, i, 1));
      d.pair("Ctk(i,1),Ctk1(i,1)", ValueLine().add(s.Ctk, i, 1).add(s.Ctk1, i, 1));
    } else {
      // One line per array, with class ks in column ks, so a bad class can be followed down the
      // same column through the lines below.
      auto classes = [&](const ClassArray<float>& a) {
        ValueLine v;
        for (int ks = 1; ks <= s.nsed; ++ks) v.add(a, i, ks);
        return v;
      };
      d.pair("(dzbk(i,ks),ks=1,nsed)", classes(s.dzbk));
      {
        ValueLine v;
        for (int ks = 1; ks <= s.nsed; ++ks) v.add(s.wsfall, ks);
        d.pair("(wsfall(ks),ks=1,nsed)", v);
      }
      d.pair("(Sb(i,ks),ks=1,nsed)", classes(s.Sb));
      d.pair("(varsigma(i,ks),ks=1,nsed)", classes(s.varsigma));
      d.pair("(CtstarP(i,ks),ks=1,nsed)", classes(s.CtstarP));
      d.pair("(btk(i,ks),ks=1,nsed)", classes(s.btk));
      d.pair("(btk1(i,ks),ks=1,nsed)", classes(s.btk1));
      d.pair("(Ctk(i,ks),ks=1,nsed)", classes(s.Ctk));
      d.pair("(Ctk1(i,ks),ks=1,nsed)", classes(s.Ctk1));
      // The layers' state as it stands (its images may wait for the end of the step), in the
      // single precision of the images.
      auto single = [](double v) { return static_cast<float>(v); };
      {
        ValueLine v, v1;
        // Current and previous fractions are filled in one pass but printed as two lines, so that
        // each class keeps its column in both.
        for (int ks = 1; ks <= s.nsed; ++ks) {
          v.add(single(s.mixing_fraction(i, ks)));
          v1.add(single(s.mixing_fraction_prev(i, ks)));
        }
        d.pair("(pbk(i,ks,1),ks=1,nsed)", v);
        d.pair("(pbk1(i,ks),ks=1,nsed)", v1);
      }
      d.pair(
          "db(i,1),db1(i,1)",
          ValueLine().add(single(s.mixing_thickness(i))).add(single(s.mixing_thickness_prev(i))));
    }
    // Wave fields, when waves are present.
    if (run_def.runmode >= 3) {
      d.pair("Whgt(i),Wper(i),Wlen(i)", ValueLine().add(w.Whgt, i).add(w.Wper, i).add(w.Wlen, i));
      d.pair("wavestrx(i),wavestry(i)", ValueLine().add(w.wavestrx, i).add(w.wavestry, i));
      d.pair("Worb(i),Worbrep(i)", ValueLine().add(w.Worb, i).add(w.Worbrep, i));
      d.pair("us(i),vs(i)", ValueLine().add(f.us, i).add(f.vs, i));
    }
  }

  // Nothing is handed over for output until every value has been gathered.
  report(d.lines());
}

}  // namespace zor
