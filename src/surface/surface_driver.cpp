// The free-surface driver: one update of the grid-point water levels by the algorithm that
// F 36 (and F 323) selects, around it the reference cell, the trace "boogie-t", the halt on
// an undefined reference pressure and the pause checkpoints 311, 303 and 304, and at its end
// the regeneration of the grid.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "control/params.h"
#include "flow/driver_state.h"  // Timings
#include "grid/column_averages.h"
#include "grid/nested.h"
#include "grid/references.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/surface_options.h"
#include "model/surface_state.h"
#include "morphology/channel_measures.h"
#include "solver/pressure_limits.h"
#include "surface/level_equations.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

constexpr double kHeadPerPascal = 1.01937e-4;  // m of water per Pa

// 1 once this process wrote the header of "boogie-t": the first row truncates the file.
int TraceHeaderWritten = 0;
const RunStartReset kFreshRun([] {
  TraceHeaderWritten = 0;
});

// One row of "boogie-t", without its line end (the regrid appends the depth after it).
// Returns the channel count written in it.
double WriteTraceRow(int c) {
  const double channels = CountChannels();
  const double depth = MeanWaterDepth();
  FILE* f = std::fopen("boogie-t", TraceHeaderWritten ? "a" : "w");
  if (!f) return channels;
  if (!TraceHeaderWritten) {
    std::fprintf(f, "Time   dh  Czcenter  Ckdist  iSurfLocal  iPres  jPres   zval   GlobZRef GlobPresRef residualP BI1 dep1 dep2\n");
    TraceHeaderWritten = 1;
  }
  const double z = Z(iPres, jPres);
  std::fprintf(f, "%lf %lf %lf %lf %d %d %d %lf %lf %lf %lf %lf %lf ", stimet.load(), GlobZRef - z, Czcenter[c], Ckdist[c], c,
               iPres, jPres, z, GlobZRef, GlobPresRef, MaxResidual[4].load(), channels, depth);
  std::fclose(f);
  return channels;
}

// Scaling factors of pressure-derived level changes; false when F 477 1 found the
// backwater rise too small against the pressure difference, which skips the whole update.
bool ScalingFactors() {
  BackwaterSlopeFactor = 1.0;
  if (F343Option == 30 && SurfaceMethodIs(kFourNeighbourCorrections)) {
    GroupPressure1 = GroupMedianPressure(1);
    GroupPressure2 = GroupMedianPressure(2);
    BackwaterSlopeFactor =
        BackwaterRise / (std::max(std::fabs(GroupPressure1 - GroupPressure2) / 9810.0, BackwaterRise) + 1e-7);
  }
  const double R = BackwaterRise;
  auto unit = [](double f) { return f >= 1.0 ? 1.0 : (f > 0.0 ? f : 0.0); };
  switch (F477_1) {
    case 1:
    case 2:
    case 3: {
      const double P1 = GroupMedianPressure(1), P2 = GroupMedianPressure(2);
      GroupPressure1 = P1;
      GroupPressure2 = P2;
      // Without a top cell beside group 1 or 2 there is no pressure difference to compare
      // the backwater rise with: the levels move unscaled.
      if (!GroupHasTopCell(1) || !GroupHasTopCell(2)) {
        LogOnce("F 477 groups", "F 477: discharge group 1 or 2 has no top cell; the pressure-level factor is 1\n");
        PressureLevelFactor = 1.0;
        break;
      }
      if (F477_1 == 1) {
        const double f = R / ((P1 - P2) / 9810.0 + 1e-7);
        PressureLevelFactor = f;
        if (f < F479_1) return false;
        PressureLevelFactor = std::min(f, 1.0);
      } else if (F477_1 == 2) {
        const BlockRecord& r = BlockTable[1];
        const int j = r.jend / 2 + 1;
        const double D = Z(r.istart - 1, j) - Z(r.iend, j);
        PressureLevelFactor = unit((R - D) / ((P1 - P2) / 9810.0 - D + 1e-30));
      } else {
        PressureLevelFactor = unit(R / ((P1 - P2) / 9810.0 + 1e-30));
      }
      break;
    }
    default: PressureLevelFactor = 1.0; break;
  }
  return true;
}

// Step 17: the level algorithm of F 36.
void MoveLevels(int c, int second, double threshold) {
  const int fs = SurfaceMethod();
  switch (fs) {
    case kUniformShift: ShiftSurfaceToReference(); break;
    case kFluxLevels:
    case kFluxLevelsInInnerLoop: AssembleLevelEquation2D(); break;
    case kBackwaterLevels:
      BackwaterSurface();
      break;
    case kFourNeighbourCorrections:
    case kFourNeighbourLevels:
      Cf[0] = 0.0;
      FourNeighbourLevelEquation(fs, c, threshold);
      break;
    case kEightNeighbourUpwind:
    case kEightNeighbourCorrections:
    case kConveyanceLevels:
      if (SurfaceMethodIs(kEightNeighbourCorrections)) Cf[0] = 0.0;
      EightNeighbourLevelEquation(fs, c);
      break;
    case kReferenceBackwater: ReferenceBackwater(); break;
    default: CornerLevelUpdate(c, second); break;
  }
}

}  // namespace

// The steady levels across the flow. Along a channel the surface bends as the flow over the
// bed asks (over a sill crest the energy equation's own standard step stands up to 7 times the
// limit of a smooth surface off its neighbours, and the steady methods follow it), but across
// it a steady surface rises or falls smoothly: on 119 steady runs of the corner-level update
// and the backwater levels (F 36 2, 0, 30) over drawn river beds with banks, islands, bars,
// pits, sills and bends, no wet point away from the water's edge stood more than 1.02 times
// the limit off the mean of its neighbours across. The level-correction equations F 36 4, 7
// and 8 weigh a column's links across the flow by 0.03 against the cosine over the Froude
// number along it, and the conveyance levels F 36 9 solve each column alone: their levels can
// settle with a grid line standing above or below its neighbours, which the links along the
// flow hold there. On a riffle channel (100 m x 8 m, level across) F 36 4 converged with the
// line of its reference column 5.2 cm above the mean of its neighbours across (5.1 times the
// limit) and 8 cm from one side to the other, and ended 0 (the reach below that column was held
// by nothing; it now takes the column's height and the line stands level); F 36 9 stands 2.1 cm
// off there. Beside a grid point that stands dry in the middle of the water (the head of a bar
// that rises out of it) the columns next to the dry one lose the links along the flow that hold
// them, and F 36 4, 7, 8 and 9 settled with the point before the head 2 cm above its
// neighbours across and the one behind it 2 to 3 cm below (3.3 to 4.2 times the limit; F 36 2
// 0.3 to 0.7 times there). A dry point among a point's eight neighbours made it an edge and such
// runs ended 0; the edge is now only a shallow point on the line across. A point beside a dry
// one may bend with the flow around it, and such points are allowed 3 times the limit (F 36 2,
// 0 and 30 stood at most 0.83 times off there on the option sweep's drawn beds; F 36 9, not
// converged after 2 000 iterations over a sill that rises out of the water, 1.96 and 2.2 times
// on a bed and its mirror image).
namespace {
constexpr double kAcrossShares = 2.0;
constexpr double kAcrossSharesBesideDry = 3.0;
constexpr double kAcrossEdgeDepth = 0.02;  // m: a point within one of a shallower one is an edge
}  // namespace

void StopOnUnevenSteadySurface(bool converged) {
  if (!WaterOnly() || TimeStep > 1e-8 || SurfaceUpdates < 1 || MPIBlocks > 0 || !zval) return;
  const double edge = std::max(kAcrossEdgeDepth, F403Value);
  double worst = 0.0, worstAllowed = kAcrossShares, amplitude = 0.0, depthAt = 0.0;
  int wi = 0, wj = 0, dryI = 0, dryJ = 0;
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    auto wet = [&](int i, int j) { return Z(i, j) - Zb(i, j) > edge; };
    // The inflow and outflow lines, which the boundary rules set, are not measured.
    for (int i = r.istart; i <= r.iend - 1; ++i)
      for (int j = r.jstart; j <= r.jend - 1; ++j) {
        // A point is measured where it and its two neighbours across stand in water: a dry point
        // before or behind it along the flow, or beside it on a diagonal (the head or the tail of
        // an emergent bar), leaves it a point of the open water across.
        if (!wet(i, j) || !wet(i, j - 1) || !wet(i, j + 1)) continue;
        bool besideDry = false;
        int di = 0, dj = 0;
        for (int p = i - 1; p <= i + 1 && !besideDry; ++p)
          for (int q = j - 1; q <= j + 1 && !besideDry; ++q)
            if (!wet(p, q)) besideDry = true, di = p, dj = q;
        const double allowed = besideDry ? kAcrossSharesBesideDry : kAcrossShares;
        const double depth = Z(i, j) - Zb(i, j);
        const double off = std::fabs(Z(i, j) - 0.5 * (Z(i, j - 1) + Z(i, j + 1)));
        const double share = off / std::max(0.005, 0.02 * depth);
        if (share / allowed > worst / worstAllowed)
          worst = share, worstAllowed = allowed, amplitude = off, depthAt = depth, wi = i, wj = j, dryI = di, dryJ = dj;
      }
  }
  if (!(worst > worstAllowed)) return;
  const std::string method = LevelMethodName();
  // The advice leaves out the method the run takes. Beside a bank rising 0.8 m per m out of the
  // water F 36 2 stood 10.8 times off too, where the backwater levels F 36 30 end level across.
  const std::string advice = OtherSurfaceMethods({kCornerPressureLevels, kBackwaterLevels});
  char beside[64] = "";
  if (worstAllowed != kAcrossShares) std::snprintf(beside, sizeof beside, ", beside the dry grid point %d %d", dryI, dryJ);
  Log("Error in surface update: at the end of the steady run (iteration %d, %s) the water surface departs across "
      "the flow from a smooth shape by %.4f m at grid point %d %d (its level against the mean of its two neighbours "
      "across, on the grid lines j %d and %d, %.3f m deep%s; %.1f times the larger of 5 mm and 2 %% of the depth, "
      "above %.0f times): the levels of %s settled with a grid line standing off its neighbours across the flow, "
      "which no steady flow asks for%s; no result is written. Take %s for the steady levels\n",
      Iter.load(), converged ? "its residuals converged" : "not converged", amplitude, wi, wj, wj - 1, wj + 1,
      depthAt, beside, worst, worstAllowed, method.c_str(),
      SurfaceMethodIs(kCornerPressureLevels) ? "" : " (the corner-level update F 36 2 stays within 1.1 times on river beds)",
      advice.c_str());
  EndProcess(-1);
}

void surface() {
  // 1. Entry.
  SetRoutineText(" Surface ");
  if (DebugTrace == 1) Log("Start surface\n");
  if (DebugLetter == 'P') Timings[kSurfaceTimingSlot] = omp_get_wtime();
  NoteLevelsBeforeUpdate();
  NoteSurfaceUpdateRan();

  // 2. Lowest levels that keep the grid whole.
  if (F371Option >= 1) {
    if (DebugTrace == 1) Log("Before NoGridSplit\n");
    NoGridSplit();
    if (DebugTrace == 1) Log("After NoGridSplit\n");
  }

  // 3. Element 0 stands for a missing neighbour or column: it adds 0 to every sum.
  Ccells[0] = Ccellw[0] = Ccelln[0] = Ccelle[0] = 0;
  Cpres[0] = 0.0;
  Fflux[0] = 0.0;
  if (Bcolumnaverage) Bcolumnaverage[0] = 0.0;
  ZRef2 = 0.0;

  // 4-8. Volume before the change, residual threshold, nested pressures, column averages,
  // pressure limit.
  if (F287Option >= 1) WaterVolumeBefore = ActiveWaterVolume();
  double threshold = 0.0;
  if (F427_1 == 5 && FourNeighbourEquation()) {
    threshold = PressureResidualLimit();
  }
  if (F238Option == 4) ShiftNestedBlockPressure();
  if (ColumnAverageEquation() || ((F233Option == 6 || F233Option == 7) && Bcolumnaverage))
    for (int b = 1; b <= NoBlocks; ++b)
      if (BlockTable[b].gridlevel == 0) ComputeColumnAverages(BlockTable[b].firstbed, BlockTable[b].lastbed);
  if (F316Option == 8) LimitPressureToReference();

  // 9-11. Reference cell and level, the reference bottom cell, the second reference.
  const bool firstReference = GlobZRef < -1e10;
  const int top = RefCellUpdate();
  if (firstReference) ContinueRestoredReference(top);
  int c = InStructuredTables(iPres, jPres) ? Bottom(iPres, jPres) : 0;
  if (c == 0) c = BottomCellOf("surface", top);
  if (c == 0)
    Log("Error 9 in surface computation, reference cell is zero. iPres=%d, jPres=%d, i=%d\n\n\n", iPres, jPres, top);
  const int second = RefCellNo2 != 0 && InStructuredTables(iPres2, jPres2) ? Bottom(iPres2, jPres2) : 0;

  // 12. Trace row.
  const bool traceJ = DebugLetter == 'J' && std::fabs(std::fmod(static_cast<double>(Iter.load()), 100.0)) > 0.001;
  if (DebugLetter == 'C' || DebugLetter == 'D' || DebugLetter == 'E' || traceJ) {
    const double channels = WriteTraceRow(c);
    if (channels < 0.1 && AlldataInterval < 0 && Iter.load() > 1000) WriteAlldataNumbered();
  }

  // 13. An undefined reference pressure stops the computation; otherwise checkpoint 311.
  if (std::isnan(GlobPresRef)) {
    Log("Stopped after %lf seconds due to NAN value for pressure reference\n\n", stimet.load());
    HaltForGood(311, "PauseFlag = 311", -1);
  }
  PauseCheckpointWithText(311, "Start surface(), PauseFlag == 311");

  // 14. One-dimensional backwater levels.
  if ((SurfaceMethodIs(kFourNeighbourCorrections) && F343Option == 30 && BackwaterRise < 0.0) || F477_1 >= 1) {
    BackwaterSurface();
  }
  // 15. Scaling factors.
  if (!ScalingFactors()) return;

  // 16. The update handed over whole, regrid included.
  if (F323_1 == 1) {
    SurfaceSolverSwitch();
    return;
  }
  if (F323_1 == 2) {
    surface3();
    return;
  }

  // 17. The level algorithm.
  MoveLevels(c, second, threshold);
  // A nested block's levels follow its own cell pressures, whose constant no boundary of the
  // block fixes (its edges take the parent's fluxes): the pressure solution leaves it where the
  // order of its cells does. On a reach with a pit off the middle under the block its levels
  // stood 0.18 mm apart between the bed and its mirror image while the parent's agreed, and the
  // block's flow 7 % of the mean speed apart at its bank. The block keeps the shape of its own
  // surface but stands on the parent's in the mean.
  if (TimeStep <= 1e-8 && F238Option != 1 && F238Option != 2) ShiftNestedLevelsOntoTheParents();

  // 18. Regrid.
  PauseCheckpointWithText(303, "End surface, PauseFlag = 303");
  RegridAfterSurface();
  if (DebugTrace == 1) Log("End surface\n");
  PauseCheckpointWithText(304, "End surface, PauseFlag = 304");
}
