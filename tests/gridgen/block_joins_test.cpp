// Reaches of two blocks that meet along x = 10 m: block 1 from x = 0, 5 m wide in 10 columns,
// block 2 beyond it with 20 or 5 columns across the same width, or with its bed 0.3 m higher;
// water 0.8 m deep at 2.2 m3/s, inflow on block 1's west line, outflow on block 2's east line.
// Joined with F 348 1, every section carries the inflow and every column line's mean velocity
// (the volume mean of U, which any flow keeps at Q / A in a column line of full sections) is
// Q / A; the top layer of the interface is linked like the cells below it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/channel_case.h"
#include "flow/discharge_surfaces.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "gridgen_fixture.h"
#include "model/groups.h"
#include "model/runstate.h"
#include "output/output.h"
#include "output/run_balance.h"

namespace {

constexpr double kQ = 2.2, kWidth = 5.0, kSurface = 0.8;

// One block of 6 x nj points, 2 m apart in i from x = x0, across the width, bed at `bed`.
std::string BlockKoosurf(double x0, int nj, double bed) {
  std::string text;
  char line[200];
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= nj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x0 + 2.0 * (i - 1),
                    kWidth * (j - 1) / (nj - 1), bed, kSurface);
      text += line;
    }
  return text;
}

std::vector<int> ColumnCells(int i, int j) {
  std::vector<int> cells;
  for (int c = static_cast<int>(zval[i][j][0]); c > 0 && c <= NoCells && cells.size() < 40; c = Ccellt[c])
    cells.push_back(c);
  return cells;
}

// Sum of the fluxes through the faces `faces` of the cells of column line i of block b.
double LineFlux(int b, int i, int* faces) {
  const BlockRecord& r = BlockTable[b];
  double q = 0.0;
  for (int j = r.jstart; j <= r.jend; ++j)
    for (int c : ColumnCells(i, j))
      if (faces[c] > 0) q += Fflux[faces[c]];
  return q;
}

// Volume mean of U over the cells of column line i of block b.
double LineVelocity(int b, int i) {
  const BlockRecord& r = BlockTable[b];
  double uv = 0.0, v = 0.0;
  for (int j = r.jstart; j <= r.jend; ++j)
    for (int c : ColumnCells(i, j)) {
      uv += Cxvel[c] * Cvolume[c];
      v += Cvolume[c];
    }
  return uv / v;
}

// Discharge group 2 lets the water out through the east line of the last block.
void OutflowOnTheLastBlock() {
  const BlockRecord& r = BlockTable[NoBlocks];
  DischargeGroup& g = DischargeGroups[2];
  g.inflow = 0;
  g.lowlevel = 1;
  g.levels = 999;
  g.discharge = 1000.0 * kQ;
  g.xyno = 0;
  for (int j = r.jstart; j <= r.jend; ++j, ++g.xyno) {
    g.x[g.xyno] = 0.5 * (xcoord[r.iend][j - 1] + xcoord[r.iend][j]);
    g.y[g.xyno] = 0.5 * (ycoord[r.iend][j - 1] + ycoord[r.iend][j]);
  }
  SetDischargeSurfaces(2);
}

struct TwoBlockReach {
  const char* name;
  int nj2;      // grid points of block 2 across the width (block 1: 11)
  double bed2;  // bed level of block 2 (block 1: 0)
  bool velocities;  // column-line mean velocities checked; not at a bed step, where the cell
                    // velocities next to the step part from the face fluxes (the line in front of
                    // the step 17.6 % above Q / A), as they do at a bed ramp inside one block
  bool connections = false;  // block connections asked for too: F 348 replaces their pairs
};

class TwoBlockCase : public GridgenCase {
 protected:
  // Control, block 1 from "koosurf" and block 2 from the editor's reader.
  void Build(const std::string& control, int nj2, double bed2) {
    Load("G 1 10 40 6 1\nF 65 20000 60000 30000 100 1000\nF 314 1 0\nF 237 1 2.2\nK 1 4000\nF 2 YW\n" + control,
         BlockKoosurf(0.0, 11, 0.0));
    ReadKoosurf();
    WriteFile("koosurf", BlockKoosurf(10.0, nj2, bed2));
    AddBlockFromKoosurf();
    ASSERT_EQ(NoBlocks, 2);
  }
  // Generates the grid in a child process (the model state is global), then runs `rest()` there
  // and exits with what it returns. Returns the child's exit code, -1000 if it did not exit.
  template <class Rest>
  int GenerateInChild(Rest rest) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      Unstructure();
      metric();
      BedMake();
      OutflowOnTheLastBlock();
      const int code = rest();
      std::fflush(nullptr);
      _exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1000;
    return WEXITSTATUS(status);
  }
  // Generates the grid and computes the flow in a child process; the child writes `measure()`
  // into the file "measured" and exits 0. Returns the child's exit code.
  template <class Measure>
  int GenerateAndFlow(Measure measure) {
    return GenerateInChild([&] {
      RunSteadyFlowFromRest();
      WriteFile("measured", measure());
      return 0;
    });
  }
};

class JoinedReach : public TwoBlockCase, public ::testing::WithParamInterface<TwoBlockReach> {};

}  // namespace

// The worst section (every column line's east faces and block 2's west faces) against the
// inflow, the top cells of both interface lines without a link or without flux, and the worst
// column line's mean velocity against Q / A of its block.
TEST_P(JoinedReach, InterfaceCarriesTheFlowThroughEveryLayer) {
  const TwoBlockReach& r = GetParam();
  Build("F 348 1\n", r.nj2, r.bed2);
  if (r.connections) {
    ASSERT_GE(AppendBlockConnection(6, 6, 1, 11, 1, 2), 0);
  }
  const int code = GenerateAndFlow([&] {
    const BlockRecord& b1 = BlockTable[1];
    const BlockRecord& b2 = BlockTable[2];
    const double inflow = 1000.0 * kQ;
    double section = std::fabs(LineFlux(2, b2.istart, Csurfw) / inflow - 1.0), velocity = 0.0;
    for (int b : {1, 2}) {
      const BlockRecord& br = BlockTable[b];
      const double qa = kQ / (kWidth * (kSurface - (b == 1 ? 0.0 : r.bed2)));
      for (int i = br.istart; i <= br.iend; ++i) {
        if (i < br.iend || b == 1) section = std::max(section, std::fabs(LineFlux(b, i, Csurfe) / inflow - 1.0));
        velocity = std::max(velocity, std::fabs(LineVelocity(b, i) / qa - 1.0));
      }
    }
    int walled = 0, idle = 0;
    for (int j = b1.jstart; j <= b1.jend; ++j) {
      const int top = ColumnCells(b1.iend, j).back();
      walled += Ccelle[top] == 0;
      idle += !(std::fabs(Fflux[Csurfe[top]]) > 1e-3);
    }
    for (int j = b2.jstart; j <= b2.jend; ++j) {
      const int top = ColumnCells(b2.istart, j).back();
      walled += Ccellw[top] == 0;
      idle += !(std::fabs(Fflux[Csurfw[top]]) > 1e-3);
    }
    // The end-of-run balance judges the same sections along each block's grid lines. It booked
    // each face of the join into the cells of both sides, though each side keeps its own faces
    // carrying the common total: twice the inflow entered block 2 and the run ended -13.
    BalanceRunStarts(kBalanceWaterRun);
    double balance = -1.0;
    for (const BalanceRow& row : ComputeBalanceRows())
      if (row.name == "water sections" && row.computed) balance = std::fabs(row.figure);
    BalanceRunAbandoned();
    char text[200];
    std::snprintf(text, sizeof text, "%.6e %.6e %d %d %.6e\n", section, velocity, walled, idle, balance);
    return std::string(text);
  });
  ASSERT_EQ(code, 0) << Tail(dir_ + "/boogie", 1500);
  EXPECT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 1500);
  double section = 1.0, velocity = 1.0;
  int walled = -1, idle = -1;
  double balance = -1.0;
  ASSERT_EQ(std::sscanf(ReadFile(dir_ + "/measured").c_str(), "%lf %lf %d %d %lf", &section, &velocity, &walled, &idle,
                        &balance),
            5);
  std::printf("%s: worst section %.2e, worst column-line velocity %.2e of Q/A, balance %.2e %%\n", r.name, section,
              velocity, balance);
  EXPECT_LT(section, 1e-3);
  // The balance's water sections, in percent of the inflow, hold as the sections above do.
  EXPECT_GE(balance, 0.0);
  EXPECT_LT(balance, 0.1);
  EXPECT_EQ(walled, 0);
  EXPECT_EQ(idle, 0);
  if (r.velocities) {
    EXPECT_LT(velocity, 0.02);
  }
}

INSTANTIATE_TEST_SUITE_P(Reaches, JoinedReach,
                         ::testing::Values(TwoBlockReach{"finer block 2", 21, 0.0, true},
                                           TwoBlockReach{"coarser block 2", 6, 0.0, true},
                                           TwoBlockReach{"bed step", 11, 0.3, false},
                                           TwoBlockReach{"bed step, connected too", 11, 0.3, false, true}));

// The joined reach of a finer block 2 as korvu-batch runs it: the grid written ("unstruc"), read
// back and the flow computed. The end-of-run balance booked each face of the join into the cells
// of both sides, though each side keeps its own faces carrying the common total: the run ended
// -13 with 50 % of the inflow too much entering block 2 while every section carried the inflow.
TEST_F(TwoBlockCase, BatchRunOfJoinedBlocksHoldsItsBalance) {
  Build("F 348 1\nF 297 2\n", 21, 0.0);
  ASSERT_EQ(GenerateInChild([] { return WriteUnstruc() < 0 ? 1 : 0; }), 0) << Tail(dir_ + "/boogie", 1500);
  WriteFile("control",
            "G 1 10 40 6 1\nF 65 20000 60000 30000 100 1000\nF 2 UW\nF 314 1 1\nF 237 1 2.2\nF 237 2 2.2\n"
            "K 1 4000\nF 348 1\nF 297 2\n");
  std::remove("boogie");
  ASSERT_EQ(RunBatch(dir_), 0) << Tail(dir_ + "/boogie", 1500);
  const std::string log = Log();
  EXPECT_NE(log.find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 1500);
  const size_t row = log.find("water sections");
  ASSERT_NE(row, std::string::npos) << Tail(dir_ + "/boogie", 1500);
  EXPECT_NE(log.substr(row, log.find('\n', row) - row).find(": holds"), std::string::npos)
      << log.substr(row, 200);
}

namespace {

struct Refusal {
  const char* name;
  const char* control;
  int nj2;
  double bed2;
  bool connections;  // block connections asked for (the editor's "connect" points)
  int code;          // exit code of the run
  const char* message;
};

class UnjoinedReach : public TwoBlockCase, public ::testing::WithParamInterface<Refusal> {};

}  // namespace

// Blocks that touch without a join that carries the flow: named in "boogie" and refused before
// the first iteration. Columns of unequal width without F 348, and matching columns generated
// by F 488 (which makes no linked pairs): nothing joins the blocks, so no water passes from
// the inflow to the outflow. Matching columns at a 0.3 m bed step joined by the connection
// pass: the pairs by rank from the top join faces of unequal area, the lowest cells that do
// not overlap in height.
TEST_P(UnjoinedReach, RefusedBeforeTheFirstIterationNamingTheBlocks) {
  const Refusal& r = GetParam();
  Build(r.control, r.nj2, r.bed2);
  if (r.connections) {
    ASSERT_GE(AppendBlockConnection(6, 6, 1, 11, 1, 2), 0);
  }
  EXPECT_EQ(GenerateAndFlow([] { return std::string(); }), ExitStatus(r.code)) << Tail(dir_ + "/boogie", 1500);
  const std::string log = Log();
  EXPECT_NE(log.find(r.message), std::string::npos) << Tail(dir_ + "/boogie", 1500);
  EXPECT_EQ(log.find("Iter:"), std::string::npos);
  EXPECT_EQ(log.find("converged"), std::string::npos);
}

const Refusal kRefusals[] = {
    {"unequal columns without F 348", "", 6, 0.0, false, -77,
     "Warning: blocks 1 and 2 touch along 5.000 m (10 column sides of block 1, the first at x = 10.000, y = 0.250) "
     "and are not joined there"},
    {"matching columns under F 488", "F 488 1\n", 11, 0.0, true, -77,
     "Warning: blocks 1 and 2 touch along 5.000 m (10 column sides of block 1, the first at x = 10.000, y = 0.250) "
     "and are not joined there"},
    {"bed step joined by rank", "", 11, 0.3, true, 1,
     "linked pairs that join blocks 1 and 2 have faces that do not match"},
};

INSTANTIATE_TEST_SUITE_P(Reaches, UnjoinedReach, ::testing::ValuesIn(kRefusals));

// A grid of two blocks joined by the connection pass, read by task U with F 488: the second
// generator would build it anew at the first regrid without the joins (before, that regrid
// ended on "linked pair 1 refers to surface 0"). The flow is refused before its first
// iteration, and the regrid itself names the same cause.
TEST_F(TwoBlockCase, F488RefusesAReadGridThatJoinsBlocks) {
  Build("", 11, 0.0);
  ASSERT_GE(AppendBlockConnection(6, 6, 1, 11, 1, 2), 0);
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(NoLinkedPairs, 10 * NoCellsColumn[BlockTable[1].iend][BlockTable[1].jstart]);
  metric();
  OutflowOnTheLastBlock();
  ASSERT_EQ(WriteUnstruc(), 0);
  WriteFile("control", "G 1 10 40 6 1\nF 65 20000 60000 30000 100 1000\nF 237 1 2.2\nK 1 4000\nF 488 1\nF 2 UW\n");
  EXPECT_EQ(RunBatch(dir_), ExitStatus(1)) << Tail(dir_ + "/boogie", 1500);
  const std::string log = Log();
  EXPECT_NE(log.find("Error in the water-flow computation: F 488 does not join blocks: the grid joins blocks 1 and 2 "
                     "by 40 linked pairs"),
            std::string::npos)
      << Tail(dir_ + "/boogie", 1500);
  EXPECT_EQ(log.find("Iter:"), std::string::npos);
  F488Option = 1;
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(Log().find("Error in Unstructure2: F 488 does not join blocks"), std::string::npos);
}
