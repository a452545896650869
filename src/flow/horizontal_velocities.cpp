/*
 * Assembles and solves the U and then the V momentum equation once on the active cells. For each
 * equation the central coefficient Cap and the source Csource start at zero, collect wall,
 * pressure, inflow, Coriolis, wind and density terms, and pass through neighbour sums, relaxation
 * and the transient term before the solver runs. The helpers work on global arrays and read
 * EquationNo to choose the direction, so it must be set first. For the column block, inflow terms
 * land on the 3D cells and are then summed per water column.
 */
#include "flow/horizontal_velocities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "control/timei.h"
#include "flow/baroclinic.h"
#include "flow/column_block.h"
#include "flow/inflow.h"
#include "flow/pressure_gradient_sources.h"
#include "flow/wall_laws.h"
#include "model/arrays.h"
#include "model/bedcells.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/timeseries_arrays.h"
#include "solver/active_range.h"
#include "solver/divergence_note.h"
#include "solver/equation_finishing.h"
#include "solver/gauss_seidel.h"
#include "solver/pressure_state.h"
#include "solver/residual.h"
#include "solver/sources.h"
#include "solver/transient.h"

std::vector<double> ColumnForceX, ColumnForceY;
bool KeepMomentumImbalance = false;
std::vector<double> MomentumImbalanceX, MomentumImbalanceY;

namespace {
const RunStartReset kFreshRun([] {
  ColumnForceX.clear();
  ColumnForceY.clear();
  KeepMomentumImbalance = false;
  MomentumImbalanceX.clear();
  MomentumImbalanceY.clear();
});
}  // namespace

namespace {

bool Transient() { return TimeStep > 1e-8; }

void ClearTerms(int first, int last) {
  for (int c = first; c <= last; ++c) Cap[c] = Csource[c] = 0.0;
}

// The 3D blocks take no part in the column-block solve: their terms are cleared, and only
// what the inflow conditions write into them afterwards reaches the column block.
void ClearColumnSourceBlocks() {
  for (int b = 1; b < NoBlocks && b < kBlockTableSize; ++b) {
    if (!ColumnSourceBlock(b)) continue;
    const BlockRecord& r = BlockTable[b];
    ClearTerms(r.firstcell < 1 ? 1 : r.firstcell, r.lastcell < NoCells ? r.lastcell : NoCells);
  }
}

// Cap and Csource of every 3D column added to its cell of the column block.
void SumColumnsIntoColumnBlock() {
  const int b = ColumnBlock();
  if (b == 0) return;
  // Columns are paired with column-block cells by order alone: the n-th top visited goes to the
  // n-th cell of the block. A column whose cells hold Csource 2, 3 and 5 adds 10 to its cell.
  int next = BlockTable[b].firstcell;
  const int last = BlockTable[b].lastcell;
  ForEachColumnTop([&](int top) {
    if (next < 1 || next > last || next > NoCells) {
      LogOnce("hv-columns", "Error: more water columns than column-block cells, column sums stopped\n");
      // Leaves only this visit of the lambda; next stays put, so further columns fail the same
      // test and are skipped too.
      return;
    }
    ForEachCellDown(top, [&](int c) {
      Cap[next] += Cap[c];
      Csource[next] += Csource[c];
    });
    ++next;
  });
}

// Each component is driven by the other with opposite sign. Since U is solved first, the V
// equation already sees the new Cxvel, while U uses Cyvel from before this step.
void AddCoriolis() {
  const double f = Coriolis;
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (EquationNo == 1) Csource[c] += Cyvel[c] * f * 1000.0 * Cvolume[c];
    else Csource[c] -= Cxvel[c] * f * 1000.0 * Cvolume[c];
  }
}

// Speed and the x and y factors of the wind at stimet: from the time series when it holds
// steps (between the entry before the first later one, at most the next-to-last, and that
// entry), otherwise the three F 52 values.
void WindNow(double* s, double* cx, double* cy) {
  const int n = NoTimeiSteps;
  if (n > 0 && TimeiTime && TimeiWind) {
    if (n == 1) {
      *s = TimeiWind[0][0];
      *cx = TimeiWind[0][1];
      *cy = TimeiWind[0][2];
      return;
    }
    int m = n >= 3 ? n - 2 : 1;
    for (int k = 1; k <= m; ++k)
      if (TimeiTime[k] > stimet) {
        m = k;
        break;
      }
    // w weights the earlier entry. With times 0 and 100 and stimet 25, w = 75 / 100, so speeds 4
    // and 8 give 0.75 * 4 + 0.25 * 8 = 5. Past entry m the fmax makes w zero and entry m holds;
    // the 1e-20 avoids a division by zero for equal times.
    const double w = std::fmax(0.0, TimeiTime[m] - stimet) / (TimeiTime[m] - TimeiTime[m - 1] + 1e-20);
    double v[3];
    for (int k = 0; k < 3; ++k) v[k] = w * TimeiWind[m - 1][k] + (1.0 - w) * TimeiWind[m][k];
    *s = v[0];
    *cx = v[1];
    *cy = v[2];
    return;
  }
  *s = Wind[0];
  *cx = Wind[1];
  *cy = Wind[2];
}

void AddWind() {
  double s, cx, cy;
  WindNow(&s, &cx, &cy);
  const double d = WindDrag(s);
  const double factor = EquationNo == 1 ? cx : cy;
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (Ccellt[c] != 0) continue;
    const int t = Csurft[c];
    if (t < 1 || t > NoSurfaces) continue;
    Csource[c] += factor * 0.0012 * d * Fareas[t];
  }
}

// Density forces of the 3D columns of the active range, each cell its own.
void DensityForcesInColumns() {
  std::vector<int> cells;
  std::vector<double> force;
  for (int t = FirstCell; t <= LastCell; ++t) {
    if (Ccellt[t] != 0) continue;
    ColumnPieceForces(t, &cells, &force);
    for (size_t k = 0; k < cells.size(); ++k) Csource[cells[k]] -= force[k];
  }
}

// Density forces of the 3D columns, each column's sum on its column-block cell.
void DensityForcesOnColumnBlock() {
  int last = 0;
  for (int b = 1; b < NoBlocks && b < kBlockTableSize; ++b)
    if (ColumnSourceBlock(b) && BlockTable[b].lastcell > last) last = BlockTable[b].lastcell;
  if (last > NoCells) last = NoCells;
  std::vector<int> cells;
  std::vector<double> force;
  // Starts at the first active cell, so the active range must be the column block, numbered in the
  // same order as the tops met in ascending cell number.
  int next = FirstCell;
  for (int t = 1; t <= last; ++t) {
    if (Ccellt[t] != 0) continue;
    if (next > LastCell) {
      LogOnce("hv-density", "Error: more water columns than column-block cells, density forces stopped\n");
      return;
    }
    ColumnPieceForces(t, &cells, &force);
    double sum = 0.0;
    for (double f : force) sum += f;
    Csource[next++] -= sum;
  }
}

// Centre minus half height of the column's bottom cell, and the bottom cell.
int BottomOf(int c) {
  for (int n = 0; Ccellb[c] >= 1 && Ccellb[c] <= NoCells && n <= znumber + 2; ++n) c = Ccellb[c];
  return c;
}
int TopOf(int c) {
  for (int n = 0; Ccellt[c] >= 1 && Ccellt[c] <= NoCells && n <= znumber + 2; ++n) c = Ccellt[c];
  return c;
}

double NeighbourValue(const double* f, int c) { return c >= 1 && c <= NoCells ? f[c] : 0.0; }
// Second neighbour on one side, for example Beyond(Ccelle, Ccelle[c]) for two cells east; 0 when
// the first is absent, which NeighbourValue then turns into a zero term.
int Beyond(const int* side, int c) { return c >= 1 && c <= NoCells ? side[c] : 0; }

// Source plus neighbour terms less the central term of cell c of the assembled equation.
double Imbalance(int c, const double* f) {
  // For Csource 5, Cap 2, own value 1 and a single neighbour term of 0.5 * 2, the result is 5 - 2
  // + 1 = 4; a cell whose equation is satisfied gives 0.
  double r = Csource[c] - Cap[c] * f[c];
  r += Cae[c] * NeighbourValue(f, Ccelle[c]) + Caw[c] * NeighbourValue(f, Ccellw[c]);
  r += Can[c] * NeighbourValue(f, Ccelln[c]) + Cas[c] * NeighbourValue(f, Ccells[c]);
  r += Cat[c] * NeighbourValue(f, Ccellt[c]) + Cab[c] * NeighbourValue(f, Ccellb[c]);
  if (Caee && Caww && Cann && Cass && Catt && Cabb) {
    r += Caee[c] * NeighbourValue(f, Beyond(Ccelle, Ccelle[c])) + Caww[c] * NeighbourValue(f, Beyond(Ccellw, Ccellw[c]));
    r += Cann[c] * NeighbourValue(f, Beyond(Ccelln, Ccelln[c])) + Cass[c] * NeighbourValue(f, Beyond(Ccells, Ccells[c]));
    r += Catt[c] * NeighbourValue(f, Beyond(Ccellt, Ccellt[c])) + Cabb[c] * NeighbourValue(f, Beyond(Ccellb, Ccellb[c]));
  }
  return r;
}

void ReportZeroCentral(int c) {
  const int bottom = BottomOf(c), top = TopOf(c);
  // Every write depends on ok, so the first failed one skips the rest and leads to the process end
  // below.
  bool ok = LogTry("Error 4, Cap(%d) = %e\n", c, Cap[c]);
  ok = ok && LogTry("Velocities: %e %e %e\n", Cxvel[c], Cyvel[c], Czvel[c]);
  ok = ok && LogTry("Volume = %e\n", Cvolume[c]);
  ok = ok && LogTry("Neighbour indexes: %d %d %d %d %d %d\n", Ccellt[c], Ccellb[c], Ccelle[c], Ccelln[c], Ccellw[c],
                    Ccells[c]);
  ok = ok && LogTry("Bed level: %e", Czcenter[bottom] - Ckdist[bottom]);
  const int b = Cbedcell ? Cbedcell[bottom] : 0;
  if (ok && b >= 1 && b <= NoBedCells) ok = LogTry("b = %d, i = %d, j = %d\n", b, Bkooi[b], Bkooj[b]);
  ok = ok && LogTry("Water level: %e", Czcenter[top] + Ckdist[top]);
  if (!ok) {
    SetStatusText("cannot open file 'boogie' ");
    EndProcess(-3);
  }
  char cause[200];
  std::snprintf(cause, sizeof cause,
                "the central coefficient of cell %d in the U equation is %e, below 1e-30, so the equation cannot be "
                "solved and the run stops (exit -1)",
                c, Cap[c]);
  Log("\n");  // the water-level line above has no line end of its own
  LogDivergenceSentence(cause);
  char text[kStatusTextSize];
  std::snprintf(text, sizeof text, "Error, Cap(%d) = %e\n", c, Cap[c]);
  SetStatusText(text);
  ErrorBreak = 1;
}

}  // namespace

void SolveHorizontalVelocities(int type) {
  const bool column_block = type == kColumnBlockVelocities;
  const bool density = F67Option == 1 && F40_1 > 0.0 && Cwq && Cwq[0];
  for (int e = 1; e <= 2; ++e) {
    EquationNo = e;
    double* field = e == 1 ? Cxvel : Cyvel;
    Cf_old = e == 1 ? Cxvel_old : Cyvel_old;
    if (F208Option > 0) Cf_older = e == 1 ? Cxvel_older : Cyvel_older;
    Cf = field;
    ClearTerms(FirstCell, LastCell);
    ApplyWallLaws(FirstCell, LastCell);
    AddPressureForces(FirstCell, LastCell);
    if (type == kMainBlockVelocities) {
      const std::vector<double>& force = e == 1 ? ColumnForceX : ColumnForceY;
      // Empty arrays give last = -1, so the loop does not run; a short array serves only the cells
      // it covers.
      const int last = std::min(LastCell, static_cast<int>(force.size()) - 1);
      for (int c = FirstCell; c <= last; ++c) Csource[c] += force[static_cast<size_t>(c)];
    }
    // The order is clear, inflow, sum: without the clearing, terms left in the 3D cells from the
    // previous equation would be added again.
    if (column_block) ClearColumnSourceBlocks();
    ApplyInflowBoundary();
    if (column_block) SumColumnsIntoColumnBlock();
    if (CoriolisOn == 1) AddCoriolis();
    if (Wind[0] > 1e-10) AddWind();
    if (density) {
      if (column_block) DensityForcesOnColumnBlock();
      else if (type == kMainBlockVelocities) DensityForcesInColumns();
    }
    Cf = field;
    // With F74_1 equal to 1 the transient term is in place before relaxation; otherwise it is
    // added afterwards, to the relaxed coefficients.
    if (F74_1 == 1 && Transient()) AddTransientTerm(FirstCell, LastCell);
    SumNeighbourCoefficients(FirstCell, LastCell, EquationScheme[1] == 1);
    RelaxVelocityEquation(FirstCell, LastCell, field);
    if (F74_1 != 1 && Transient()) AddTransientTerm(FirstCell, LastCell);
    if (e == 1) {
      for (int c = FirstCell; c <= LastCell; ++c) {
        // The negated comparison also catches NaN, which Cap[c] < 1e-30 would let through.
        if (!(Cap[c] >= 1e-30)) {
          ReportZeroCentral(c);
          return;
        }
        // Taken from the finished U coefficients, after relaxation and the transient term; the V
        // pass does not change it.
        CinvAp[c] = 1.0 / Cap[c];
      }
    }
    Cf = field;
    MaxResidual[e] = 0.0;
    ComputeResidual(FirstCell, LastCell);
    if (KeepMomentumImbalance && type == kMainBlockVelocities) {
      std::vector<double>& r = e == 1 ? MomentumImbalanceX : MomentumImbalanceY;
      // Sized for all cells, so those outside the active range read 0. It is filled before the
      // solver changes field.
      r.assign(static_cast<size_t>(NoCells) + 1, 0.0);
      for (int c = FirstCell; c <= LastCell; ++c) r[static_cast<size_t>(c)] = Imbalance(c, field);
    }
    SolveCurrentEquation();
    if (NoNestSurf > 0 && F66Value > 1e-8 && CellNearest)
      for (int c = 1; c <= NoCells; ++c) {
        // Blends in place over all cells in ascending order, so a lower-numbered neighbour has
        // already been blended. With F66Value 0.3, a neighbour at 2 and an own value of 1 give 0.6
        // + 0.7 = 1.3.
        const int nb = CellNearest[c];
        if (nb >= 1 && nb <= NoCells) field[c] = F66Value * field[nb] + (1.0 - F66Value) * field[c];
      }
  }
}
