/*
 * Turns the residuals of one inner iteration into a decision for the driver: go on, flush or stop.
 * CheckWaterResiduals saves the previous maximum, takes the new one from LargestResidual, prints
 * progress and then tests convergence, flushing, divergence, continuity and the debug stop in that
 * order, so an earlier stop hides the later tests. ResMax, ResMaxPrevious and FlushCount live
 * outside the function and carry the history from call to call. Stops leave their cause in
 * FlowStopReason, and the error stops also set ErrorBreak.
 */
#include "flow/monitor.h"

#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "control/timei.h"
#include "flow/alternating_columns.h"
#include "flow/driver_state.h"
#include "flow/init_flow.h"
#include "flow/flushing.h"
#include "model/arrays.h"
#include "model/bedcells.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/points.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/structured.h"
#include "model/surface_options.h"
#include "model/surface_state.h"
#include "surface/surface.h"
#include "output/output.h"
#include "solver/active_range.h"
#include "solver/pressure_state.h"
#include "solver/residual.h"
#include "solver/sources.h"

namespace {

// A step of 1e-8 or less counts as steady, so the time step need not be exactly zero to select the
// steady rules.
bool TransientRun() { return TimeStep > 1e-8; }

// The file is opened and closed for each line, so earlier lines are kept if the run breaks off
// later. When it cannot be opened, the line is dropped and the run goes on.
void AppendVostelLine() {
  FILE* f = std::fopen("vostel", "a");
  if (!f) return;
  std::fprintf(f, "%d %lf %lf %lf %lf %lf %lf\n", Iter.load(), MaxResidual[1].load(), MaxResidual[2].load(), MaxResidual[3].load(),
               MaxResidual[4].load(), MaxResidual[5].load(), MaxResidual[6].load());
  std::fclose(f);
}

bool ValidCell(int c) { return c >= 1 && c <= NoCells; }

}  // namespace

void MonitorLine(int option) {
  switch (option) {
    case 1:
      // The first index of Cwq counts from 0, so the second constituent is Cwq[1] and needs
      // NoConstituents of at least 2.
      if (NoConstituents >= 2 && Cwq && Cwq[1]) {
        double sum = 0.0;
        for (int c = FirstCell; c <= LastCell; ++c) sum += Cwq[1][c] * Cvolume[c];
        Log("Amount: %e\n", sum);
      }
      break;
    case 2:
      if (NoConstituents >= 1 && Cwq && Cwq[0]) {
        double sum = 0.0, vol = 0.0;
        for (int c = FirstCell; c <= LastCell; ++c)
          if (Ccellt[c] == 0) {
            // Weighted by volume: a concentration of 1 in a volume of 3 and 5 in a volume of 1
            // average to 2, not 3.
            sum += Cwq[0][c] * Cvolume[c];
            vol += Cvolume[c];
          }
        Log("Average surface conc.: %e\n", vol > 0.0 ? sum / vol : 0.0);
      }
      break;
    case 3: {
      double su = 0.0, sv = 0.0;
      int count = 0;
      for (int c = FirstCell; c <= LastCell; ++c)
        if (Ccellt[c] == 0) {
          su += Cxvel[c];
          sv += Cyvel[c];
          ++count;
        }
      if (count > 0) {
        // The components are averaged before the magnitude is taken, so opposite flows cancel:
        // cells with x velocities 1 and -1 print 0, not 1.
        su /= count;
        sv /= count;
      }
      Log("Average top velocity: %e\n", std::sqrt(su * su + sv * sv));
      break;
    }
    case 4:
      Log("Number of cells: %d, surfaces: %d, points: %d\n", NoCells, NoSurfaces, NoPoints);
      break;
    case 5:
      Log("x,z_bed,z_surf,shear\n");
      for (int c = FirstCell; c <= LastCell; ++c) {
        // Only a cell with no cell below it starts a line, which gives one line per column; the
        // surface level then comes from the top cell of the same column.
        if (Ccellb[c] != 0) continue;
        const int top = ColumnTopCell(c);
        Log("%lf %lf %lf %lf\n", Cxcenter[c], Czcenter[c] - Ckdist[c], Czcenter[top] + Ckdist[top], 300.0 * Ckinen[c]);
      }
      break;
    default:
      break;
  }
}

namespace {

void ProgressLines(int n) {
  Log("Iter: %d, Resid: %8.2le %8.2le %8.2le %8.2le %8.2le %8.2le\n", Iter.load(), MaxResidual[1].load(), MaxResidual[2].load(),
      MaxResidual[3].load(), MaxResidual[4].load(), MaxResidual[5].load(), MaxResidual[6].load());
  // An invalid cell number falls back to index 0 for the velocity lookup, while the line still
  // prints the raw DefectMaxCell.
  const int dc = ValidCell(DefectMaxCell) ? DefectMaxCell : 0;
  if (DebugLetter == 'D')
    Log("Cont: %14.8e, DefMax: %4.8e, U,V,W(%d): %14.8e %14.8e %14.8e\n", ContinuityDefect, DefectMax, DefectMaxCell,
        Cxvel[dc], Cyvel[dc], Czvel[dc]);
  if (DebugLetter == 'D' && TransientRun() && NoTimeiSteps > 0) {
    Log("Time: %lf seconds\n", stimet.load());
    for (int g = 1; g <= 2; ++g)
      Log("Water discharge (l/s), group %d: %lf, surfno: %d\n", g, GroupDischarge[g], DischargeGroups[g].surfaces);
    // The first group without discharge ends the list, so a group after a gap is not printed even
    // if it carries water.
    for (int g = 3; g <= 9 && GroupDischarge[g] > 1e-20; ++g)
      Log("Water discharge (l/s), group %d: %lf\n", g, GroupDischarge[g]);
  }
  if (F293_1 == 1) AppendVostelLine();
  if (DebugLetter == 'D') Log("NoCells = %d, NoSurfaces = %d, NoPoints = %d, InnerIter = %d\n", NoCells, NoSurfaces, NoPoints, n);
  // Each slot prints the time since slot 0 and the time since the slot before it, so the slots
  // must hold cumulative times.
  if (DebugLetter == 'P' && FlowSlideFlag.load() == 0)
    for (int k = 1; k <= 32; ++k)
      Log("OpenMP %d = %.16g, %16lf\n", k, Timings[k] - Timings[0], Timings[k] - Timings[k - 1]);
  if (P11_1 >= 1 && P11_1 <= 5) MonitorLine(P11_1);
}

// The debug lines about the cell with the largest continuity defect (F 1 letter D).
void DivergenceCellLines() {
  const int c = DefectMaxCell;
  Log("Max. water defect in cell %d\n", c);
  if (!ValidCell(c)) return;
  // A point number out of range yields 0.0 instead of an access outside Pz, so a damaged cell can
  // still be described.
  auto pz = [](int p) { return (p >= 1 && p <= NoPoints) ? Pz[p] : 0.0; };
  Log("Corner heights Pz(1-4): %lf %lf %lf %lf\n\n", pz(Cpoint5[c]) - pz(Cpoint1[c]), pz(Cpoint6[c]) - pz(Cpoint2[c]),
      pz(Cpoint7[c]) - pz(Cpoint3[c]), pz(Cpoint8[c]) - pz(Cpoint4[c]));
  const int b = Cbedcell ? Cbedcell[c] : 0;
  if (b >= 1 && b <= NoBedCells && Bkooi && Bkooj && zval && Surfaces && Surfaces[3]) {
    const int i = Bkooi[b], j = Bkooj[b];
    // Bed cell (i, j) has its corners at i-1..i and j-1..j; for i = 2, j = 3 they are (1,2),
    // (2,2), (2,3) and (1,3). The lower bound of 1 keeps the corner indices from going negative.
    if (i >= 1 && j >= 1 && i <= inumber + 1 && j <= jnumber + 1) {
      const int pi[4] = {i - 1, i, i, i - 1}, pj[4] = {j - 1, j - 1, j, j};
      double z1[4], zn[4], s3[4];
      for (int k = 0; k < 4; ++k) {
        z1[k] = zval[pi[k]][pj[k]][1];
        zn[k] = zval[pi[k]][pj[k]][znumber];
        s3[k] = Surfaces[3][pi[k]][pj[k]];
      }
      Log("Corner zval[1]:       %lf %lf %lf %lf\n", z1[0], z1[1], z1[2], z1[3]);
      Log("Corner zval[znumber]: %lf %lf %lf %lf\n", zn[0], zn[1], zn[2], zn[3]);
      Log("Corner Surfaces[LB]:  %lf %lf %lf %lf\n", s3[0], s3[1], s3[2], s3[3]);
    }
  }
  const double q = Cap[c] != 0.0 ? Csource[c] / Cap[c] : 0.0;
  Log("Epsilon = %lf, Source = %lf, Cap = %lf, S/Cap = %lf\n", Cepsilon[c], Csource[c], Cap[c], q);
}

}  // namespace

double LargestResidual(int* eq) {
  double largest = 0.0;
  int which = 0;
  for (int e = 1; e <= 6; ++e) {
    if (MaxResidual[e] < 1e-90) MaxResidual[e] = 0.0;  // a NaN stays
    if (std::isnan(MaxResidual[e])) {
      // The first NaN takes over and no later number can replace it: residuals 0.5, NaN, 9 return
      // NaN with equation 2.
      if (!std::isnan(largest)) {
        largest = MaxResidual[e];
        which = e;
      }
      continue;
    }
    if (!std::isnan(largest) && MaxResidual[e] > largest) {
      largest = MaxResidual[e];
      which = e;
    }
  }
  if (eq) *eq = which;
  return largest;
}

void ReportConverged(int iterations, double largest) {
  // Both checks run before the success lines, so if either ends the run no convergence is logged.
  StopOnUnevenSteadySurface(true);
  StopOnAlternatingColumns(true, iterations);
  Log("Solution converged\n");
  Log("Converged at iteration %d, largest residual %e\n", iterations, largest);
}

void ReportNotConverged(int iterations, double largest) {
  Log("Solution not converged after %d iterations, largest residual %e\n", iterations, largest);
  ReportStalledCell();
  ReportAlternatingTurbulence();
  if (SurfaceUpdates > 0)
    Log("Free surface: %d updates, %d regrids, last level change %.5f m\n", SurfaceUpdates, SurfaceRegrids,
        LastLevelChange);
  StopOnUnevenSteadySurface(false);
  StopOnAlternatingColumns(false, iterations);
}

void WriteNotConvergedResults() {
  // Both texts are set before the write, so they are in place when the output routines run.
  SetStatusText("Solution not converged  ");
  SetWriteReasonText("Written from watersolver at the last iteration");
  WriteOutputFiles();
}

int CheckWaterResiduals(int n) {
  // Must come before ResMax is overwritten: the flush test below needs the old value to see
  // whether the residual is growing.
  ResMaxPrevious = ResMax;
  int eq = 0;
  ResMax = LargestResidual(&eq);
  const bool transient = TransientRun();
  // A transient step may finish before its last inner iteration; this prints its progress lines as
  // soon as the residual is below F54_1, rather than only at NoInnerIter.
  const bool early = transient && ResMax < F54_1 && MPIBlocks == 0;
  if (QuietIteration == 0 && (n == NoInnerIter || early)) ProgressLines(n);

  char text[kStatusTextSize];
  std::snprintf(text, sizeof text, "%d ResMax: %8.2e for eq: %d", Iter.load(), ResMax, eq);
  SetStatusText(text);

  // Converged: never on a NaN (the comparison is false for it).
  if (ResMax < kConvergenceLimit && (!transient || F221_1 == 1) && MPIBlocks == 0 && SurfaceLevelsSettled(false)) {
    if (SurfaceUpdates > 0)
      Log("Free surface: %d updates, %d regrids, last level change %.5f m\n", SurfaceUpdates, SurfaceRegrids,
          LastLevelChange);
    // A transient run gets here only with F221_1 equal to 1. SurfaceLevelsSettled is the last
    // condition, so it is asked only when the residual already qualifies.
    ReportConverged(Iter.load(), ResMax);
    SetStatusText("Solution converged  ");
    SetWriteReasonText("Written from watersolver due to convergence");
    FlowStopReason = kFlowStopConverged;
    WriteOutputFiles();
    return 1;
  }
  // NaN and infinity go straight to the divergence branch and are never flushed.
  const bool diverging = std::isnan(ResMax) || std::isinf(ResMax);
  // A flush needs a residual above 5e8 that is still growing, and flushes left. With F219_1 = 2
  // and FlushCount starting at 0, two flushes are allowed; after that a residual above F301_1
  // counts as divergence. With F219_1 = 0 that limit applies from the start.
  if (!diverging && F219_1 >= 1 && ResMax > 5e8 && ResMax > ResMaxPrevious && FlushCount < F219_1) {
    FlushCount += 1;
    TotalFlushings += 1;
    Log("Solution flushed at Iter=%d, InnerIter=%d, Residual=%lf, relax=%lf, TotalFlushings = %d\n", Iter.load(), n, ResMax,
        PressureRelaxation, TotalFlushings);
    // No return follows a flush: the continuity and debug tests below still run in the same call.
    FlushSolution(FlushCount);
  } else if (diverging || (ResMax > F301_1 && FlushCount >= F219_1)) {
    Log("Solution diverged after %d inner and %d outer iterations\n", n, Iter.load());
    Log("Max residual is %le\n", ResMax);
    if (DebugLetter == 'D') DivergenceCellLines();
    if (Wind[0] > 1e-10 && !WindNotApplied) NoteWindHoldOnDivergence();
    if (GridFromUnstrucFile == 1 && UnstrucFormat < 2) {
      Log("A possible reason is that an older version of the unstruc file is used\n");
      Log("and the corresponding koordina file is not read or the G 1 data set is changed\n\n");
    }
    SetStatusText("Solution diverged  ");
    // The error flag and the stop reason are set before the long report, so they already hold
    // while it runs.
    ErrorBreak = 1;
    FlowStopReason = kFlowStopDiverged;
    ReportDivergence();
    return 1;
  }
  // Continuity: the discharge groups must balance (a reference that was never set cannot
  // scale the defect; the residual routine has stopped such a run before this point).
  const double ref = ReferenceFlux[4];
  // The defect is judged relative to the reference flux: 0.002 against 1000 is 2e-6 and stops the
  // run, 0.0005 is 5e-7 and passes.
  if (ref > 0.0 && std::fabs(ContinuityDefect) / ref > 1e-6 && RigidLid() && F85_1 == 0) {
    Log("Error in continuity, WaterSolve. Defect = %lf l/s\n", ContinuityDefect);
    SetStatusText("Error in continuity  ");
    ErrorBreak = 1;
    FlowStopReason = kFlowStopContinuity;
    return 1;
  }
  // Reached only when no earlier test has stopped the run; the fields are written first, then the
  // run ends as an error.
  if (F183Option == 99) {
    SetStatusText("Stopped for debug info    ");
    WriteOutputFiles();
    ErrorBreak = 1;
    FlowStopReason = kFlowStopDebug;
    return 1;
  }
  return 0;
}
