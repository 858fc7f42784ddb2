/*
 * Fills a four-cell grid and its flow state by hand, calls SOLVER_FAIL_DUMP for cell 1 with an
 * equation code, and compares the printed lines with expected text. The dump works on the global
 * grid_def, flow_def, sed_def and run_def, so a test sets the grid type, run mode and sediment
 * arrays before it calls dump(). The text is a header that varies with grid type and equation
 * code, followed by pairs of a label line and a value line. The console copy is checked by
 * position or by label, the diagnostic file by searching its text.
 */
#include <string>
#include <vector>

#include "base/console.h"
#include "solvers/solvers.h"
#include "support/run_fixture.h"
#include "support/sed_layer_values.h"

namespace zor {
namespace {

// One cell with three faces and its three neighbours (a triangle of a mesh, or a Cartesian
// cell at a corner with a ghost), with values that are easy to recognise.
class SolverFailDump : public test::RunTest {
 protected:
  // Every array the flow dump lists needs its size here, since the tests call no set-up that would
  // allocate it. Only cell 1 gets a full set of neighbours, so it is the cell to dump.
  void SetUp() override {
    RunTest::SetUp();
    auto& g = grid_def;
    g.ncells = 4;
    g.ncellstot = 4;
    g.nmaxfaces = 3;
    g.ncface.resize(4, 3);
    g.cell2cell.resize(4, 3);
    g.cell2cell(1, 1) = 2;
    g.cell2cell(1, 2) = 3;
    g.cell2cell(1, 3) = 4;
    g.dsxy.resize(4, 3, 0.25f);
    // The local and global coordinates of cell 1 differ (10.5 against 1000.5), so the header shows
    // which pair a grid type prints.
    for (auto* a : {&g.x, &g.y, &g.xglobal, &g.yglobal, &g.zb}) a->resize(4);
    g.x(1) = 10.5f;
    g.y(1) = 20.5f;
    g.xglobal(1) = 1000.5f;
    g.yglobal(1) = 2000.5f;
    g.zb(1) = -3.0f;
    g.icol.resize(4, 0);
    g.jrow.resize(4, 0);
    g.icol(1) = 7;
    g.jrow(1) = 9;
    auto& f = flow_def;
    f.iterout = 12;
    for (auto* a : {&f.iwet, &f.iwet1}) a->resize(4, 1);
    // One dry neighbour among wet ones makes the order visible: neighbours 2, 3, 4 must print as 1
    // 0 1.
    f.iwet(3) = 0;
    for (auto* a :
         {&f.u,   &f.v,   &f.uv,  &f.u1,   &f.v1,   &f.p,   &f.pp,  &f.h,   &f.h1,  &f.su, &f.sp,
          &f.vis, &f.dpx, &f.dpy, &f.dppx, &f.dppy, &f.dux, &f.duy, &f.dvx, &f.dvy, &f.us, &f.vs})
      a->resize(4, 0.0f);
    for (auto* a : {&f.flux, &f.acoef, &f.hk, &f.visk}) a->resize(4, 3, 0.0f);
    f.p(1) = 19.62f;  // 2 m
    // Agrees with the level and bed above: 19.62 / 9.81 - (-3) = 5 m. The neighbours' 6, 7 and 8
    // equal none of the cell's own values, so a mix-up of indices shows.
    f.h(1) = 5.0f;
    f.h(2) = 6.0f;
    f.h(3) = 7.0f;
    f.h(4) = 8.0f;
    f.flux(1, 1) = 1.5f;
    f.flux(1, 2) = -2.5f;
    f.flux(1, 3) = 0.5f;
    f.su(1) = 4.0f;
    fric_def.cfrict.resize(4, 0.0025f);
    fric_def.uelwc.resize(4, 0.0f);
  }

  // Returns the console lines of one dump. The capture lasts only for this call, so successive
  // dumps do not mix here, while the diagnostic file keeps collecting them.
  std::vector<std::string> dump(int i, int ivar) {
    ConsoleCapture con;
    SOLVER_FAIL_DUMP(i, ivar);
    return con.lines();
  }

  // Matches whole lines, so the caller must include the leading blank that the dump prints;
  // after() adds it by itself.
  static bool has(const std::vector<std::string>& l, const std::string& s) {
    return std::find(l.begin(), l.end(), s) != l.end();
  }
  // The line that follows a label line.
  static std::string after(const std::vector<std::string>& l, const std::string& label) {
    // Takes the first match. A label that is absent or is the last line yields a readable text in
    // place of a read past the end, so the comparison fails and names the label.
    auto it = std::find(l.begin(), l.end(), " " + label);
    return it == l.end() || it + 1 == l.end() ? "(no label " + label + ")" : *(it + 1);
  }
};

const std::vector<std::string> kFlowLabels = {"iwet(i),iwet1(i)",
                                              "u(i),v(i),uv(i),u1(i),v1(i)",
                                              "zb(i),p(i)/grav,pp(i),h(i),h1(i)",
                                              "cell2cell(i,1:ncface(i)",
                                              "iwet(cell2cell(i,1:ncface(i)))",
                                              "pp(cell2cell(i,1:ncface(i))",
                                              "h(cell2cell(i,1:ncface(i))",
                                              "p(cell2cell(i,1:ncface(i))",
                                              "(flux(i,k),k=1,ncface(i))",
                                              "(acoef(i,k),k=1,ncface(i))",
                                              "(hk(i,k),k=1,ncface(i))",
                                              "(dsxy(i,k),k=1,ncface(i))",
                                              "(visk(i,k),k=1,ncface(i))",
                                              "su(i),sp(i)",
                                              "cfrict(i)",
                                              "vis(i),uelwc(i)",
                                              "dpx(i),dpy(i)",
                                              "dppx(i),dppy(i)",
                                              "dux(i),duy(i),dvx(i),dvy(i)"};

TEST_F(SolverFailDump, SalinityFailureOnAMeshGivesHeaderAndFlowState) {
  grid_def.igridtype = 2;
  run_def.cardflag = true;
  const auto l = dump(1, 5);
  // Guards the fixed indices 0 to 4 below, which would otherwise read past the end of a short
  // dump.
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], " ERROR in solving the salinity transport equation");
  EXPECT_EQ(l[2], " Iteration: 12");
  EXPECT_EQ(l[3], " Cell ID: 1");
  EXPECT_EQ(l[4], " Global Coordinates:  10.5 20.5");
  // Then exactly the label and value pairs of the flow state.
  ASSERT_EQ(l.size(), 5 + 2 * kFlowLabels.size());
  // With 19 labels the dump has 5 + 38 = 43 lines: labels at 5, 7, ... 41 and each one's values on
  // the line after it.
  for (std::size_t k = 0; k < kFlowLabels.size(); ++k)
    EXPECT_EQ(l[5 + 2 * k], " " + kFlowLabels[k]);
  // The second value is the pressure divided by gravity, 19.62 / 9.81 = 2, not the stored
  // pressure.
  EXPECT_EQ(after(l, "zb(i),p(i)/grav,pp(i),h(i),h1(i)"), " -3 2 0 5 0");
  EXPECT_EQ(after(l, "cell2cell(i,1:ncface(i)"), " 2 3 4");
  EXPECT_EQ(after(l, "iwet(cell2cell(i,1:ncface(i)))"), " 1 0 1");
  EXPECT_EQ(after(l, "h(cell2cell(i,1:ncface(i))"), " 6 7 8");
  EXPECT_EQ(after(l, "(flux(i,k),k=1,ncface(i))"), " 1.5 -2.5 0.5");
  EXPECT_EQ(after(l, "(dsxy(i,k),k=1,ncface(i))"), " 0.25 0.25 0.25");
  EXPECT_EQ(after(l, "su(i),sp(i)"), " 4 0");
  EXPECT_EQ(after(l, "cfrict(i)"), " 0.0025");
  // The same dump in the diagnostic file.
  EXPECT_NE(diag_text().find(" ERROR in solving the salinity transport equation\n"
                             " Iteration: 12\n"),
            std::string::npos);
}

// The printed ID comes from idfull (1 becomes 57). The column and row take one more header line,
// which moves the flow labels from index 5 to 6.
TEST_F(SolverFailDump, CartesianCellShowsFullGridIdGlobalCoordinatesColumnAndRow) {
  grid_def.igridtype = 0;
  run_def.cardflag = true;
  grid_def.idfull.resize(4);
  grid_def.idfull(1) = 57;
  const auto l = dump(1, 1);
  EXPECT_EQ(l[1], " ERROR in solving the pressure equation");
  EXPECT_EQ(l[3], " Cell ID: 57");
  EXPECT_EQ(l[4], " Global Coordinates:  1000.5 2000.5");
  EXPECT_EQ(l[5], " i: 7, j: 9");
}

TEST_F(SolverFailDump, TelescopingGridHasNoColumnAndRow) {
  grid_def.igridtype = 1;
  run_def.cardflag = true;
  const auto l = dump(1, 2);
  EXPECT_EQ(l[1], " ERROR in solving the U-momentum equation");
  EXPECT_EQ(l[4], " Global Coordinates:  10.5 20.5");
  // The first flow label directly after the coordinates proves that no column and row line came
  // between.
  EXPECT_EQ(l[5], " iwet(i),iwet1(i)");
}

// For a code without an equation name the error line is left out altogether, so the iteration
// moves up from index 2 to index 1.
TEST_F(SolverFailDump, UnknownEquationCodeHasNoEquationLine) {
  const auto l = dump(1, 9);
  EXPECT_EQ(l[1], " Iteration: 12");
}

class SedimentDump : public SolverFailDump {
 protected:
  // Adds the sediment state for nsed size classes; call it before a dump with code 4. Values grow
  // with the class number, so two classes must list as 0.01 0.02 for wsfall and 0.5 1 for Ctk,
  // which shows both their order and their count.
  void sediment(int nsed) {
    auto& s = sed_def;
    s.nsed = nsed;
    s.singlesize = nsed == 1;
    s.alphat.resize(4, 1.0f);
    s.dzb.resize(4, 0.0f);
    s.wsfall.resize(nsed);
    for (auto* a : {&s.dzbk, &s.Sb, &s.varsigma, &s.CtstarP, &s.Ctkstar, &s.btk, &s.btk1, &s.Ctk,
                    &s.Ctk1, &s.pbk1})
      a->resize(4, nsed, 0.0f);
    s.pbk.resize(4, nsed, 2, 0.0f);
    s.db.resize(4, 2, 0.0f);
    s.db1.resize(4, 2, 0.0f);
    for (int ks = 1; ks <= nsed; ++ks) {
      s.wsfall(ks) = 0.01f * ks;
      s.Ctk(1, ks) = 0.5f * ks;
      s.pbk(1, ks, 1) = 0.25f * ks;
      s.pbk(1, ks, 2) = 9.0f;  // lower layer: not listed
    }
    s.db(1, 1) = 0.3f;
    test::sed_layers_from_test_values();  // the layers' state the dump lists
  }
};

TEST_F(SedimentDump, OneSizeClassUsesClassOne) {
  sediment(1);
  run_def.runmode = 2;
  const auto l = dump(1, 4);
  EXPECT_EQ(l[1], " ERROR in solving the sediment transport equation");
  EXPECT_EQ(after(l, "wsfall(1),varsigma(i,ks),Sb(i,1)"), " 0.01 0 0");
  EXPECT_EQ(after(l, "Ctk(i,1),Ctk1(i,1)"), " 0.5 0");
  // The concentration pair being the very last line shows that nothing is appended after the
  // sediment block in run mode 2.
  EXPECT_EQ(l.back(), " 0.5 0");  // a flow-only run has no wave lines
  EXPECT_FALSE(has(l, " Whgt(i),Wper(i),Wlen(i)"));
}

TEST_F(SedimentDump, SeveralClassesListEveryClassAndTheTopLayer) {
  sediment(2);
  run_def.runmode = 3;
  // Of the three wave fields in the label checked below, only this one is given a size, so the
  // other two must print as n/a.
  steer_def.Whgt.resize(4, 1.25f);
  const auto l = dump(1, 4);
  EXPECT_EQ(after(l, "(wsfall(ks),ks=1,nsed)"), " 0.01 0.02");
  EXPECT_EQ(after(l, "(Ctk(i,ks),ks=1,nsed)"), " 0.5 1");
  EXPECT_EQ(after(l, "(pbk(i,ks,1),ks=1,nsed)"), " 0.25 0.5");
  EXPECT_EQ(after(l, "db(i,1),db1(i,1)"), " 0.3 0");
  // Waves present: wave fields, those not held in this run shown as not available.
  EXPECT_EQ(after(l, "Whgt(i),Wper(i),Wlen(i)"), " 1.25 n/a n/a");
  // The dump ends with a value line, so its last label is the last line but one.
  EXPECT_EQ(l[l.size() - 2], " us(i),vs(i)");
}

TEST_F(SolverFailDump, TwoDumpsAreAppendedAfterEarlierLines) {
  diag_append({"EARLIER BLOCK"});
  dump(1, 1);
  dump(1, 3);
  const std::string text = diag_text();
  // Searching backwards from position 0 can match only at the start of the text, so this checks
  // that the earlier block is still first and was not overwritten.
  EXPECT_EQ(text.rfind("EARLIER BLOCK\n", 0), 0u);
  const auto first = text.find(" ERROR in solving the pressure equation");
  const auto second = text.find(" ERROR in solving the V-momentum equation");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // Searching from the second header on shows that the second dump also reached its last flow
  // label in the file.
  EXPECT_NE(text.find(" dux(i),duy(i),dvx(i),dvy(i)", second), std::string::npos);
}

}  // namespace
}  // namespace zor
