// The surface solver switch (F 323 1): one move of the water surface by the algorithm of
// F 36, without the driver's own reference-cell relaxation, and the regeneration of the grid
// for the new levels.
#include <omp.h>

#include "flow/driver_state.h"  // Timings
#include "grid/references.h"
#include "model/log.h"
#include "model/shared_values.h"  // FirstCell, LastCell
#include "model/runstate.h"
#include "model/surface_options.h"
#include "model/surface_state.h"
#include "solver/surface_equation.h"
#include "surface/level_equations.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

// Timings slots of the F 36 9 solver phases.
constexpr int kBlockSolverStart = 28, kSurfaceSolverStart = 29, kSurfaceSolverEnd = 30;

// F 36 3: the open blocks moved to the reference level, parallel (or flat in a slide run).
void ShiftOpenBlocks() {
  if (!InStructuredTables(iPres, jPres)) return;
  const double z0 = Z(iPres, jPres);
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.gridlevel != 0 || r.appendkind != 0 || r.special != 0) continue;
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        const double level = SlideOption != 0 ? GlobZRef : Z(i, j) + (GlobZRef - z0);
        Z(i, j) = level;
        Zc(i, j) = level;
      }
  }
}

void ClearSolution(int first, int last) {
  for (int c = first; c <= last; ++c) Cf[c] = 0.0;
}

void ActiveSolutionCleared() { ClearSolution(std::max(FirstCell, 1), std::min(LastCell, NoCells)); }

bool Debugging() { return DebugLetter == 'D' || DebugLetter == 'E'; }

// F 36 9: the conveyance equation for the levels themselves.
void ConveyanceLevels() {
  ConveyanceCoefficients();
  if (F322_2 == 1) VelocityDifferenceSource();
  FixWaterLevels();
  if (G28Count > 0) RatingCurveLevel();
  SetRoutineText("Surface block solver");
  Timings[kBlockSolverStart] = omp_get_wtime();
  if (F343Option == 1) SurfaceBlockSolverMultilevel();
  else if (F343Option == 2) SurfaceBlockSolver();
  Timings[kSurfaceSolverStart] = omp_get_wtime();
  SetRoutineText("Surface solver");
  SolveSurfaceEquation(F351Option != 0 ? 43 : 4);
  Timings[kSurfaceSolverEnd] = omp_get_wtime();
  SetRoutineText("End surface solver");
  if (Debugging()) CheckSurfaceCoefficients(1);
  Cf[0] = 0.0;
  LimitShallowColumnRise();
  surfaceUpdate();
}

}  // namespace

void SurfaceSolverSwitch() {
  // Every level algorithm measures the surface against the reference level, which the surface
  // update takes from the reference column before it comes here. Called from elsewhere (the
  // groundwater steps of task G after a flow that moved no surface), the level may still be
  // unset (-1e20), and the levels would fall by a tenth of that, to -1e19 m: it is taken from
  // the reference column first, as the surface update does.
  if (!ReferenceLevelSet()) RefCellUpdate();
  switch (SurfaceMethod()) {
    case kUniformShift: ShiftOpenBlocks(); break;
    case kFourNeighbourCorrections:
      AssembleSurfaceEquation4();
      ClearSolution(0, NoCells);
      SolveSurfaceEquation(4);
      if (Debugging()) CheckSurfaceCoefficients(5);
      Cf[0] = 0.0;
      KeepAboveCriticalDepth();
      surfaceUpdate();
      break;
    case kFluxLevels:
    case kFluxLevelsInInnerLoop: AssembleLevelEquation2D(); break;
    case kEightNeighbourUpwind:
      AssembleSurfaceEquation7();
      FixWaterLevels();
      ActiveSolutionCleared();
      SolveSurfaceEquation(F351Option != 0 ? 83 : 8);
      if (DebugLetter == 'E') CheckSurfaceCoefficients(7);
      Cf[0] = 0.0;
      KeepAboveCriticalDepth();
      if (F282_1 != 0) UpwindVertexUpdate();
      else surfaceUpdate();
      if (F229_1 != 0) WallRiseUpdate();
      if (F271Option == 3 || F271Option == 4) AverageSurfaceValues();
      break;
    case kEightNeighbourCorrections:
      AssembleSurfaceEquation8();
      ActiveSolutionCleared();
      SolveSurfaceEquation(8);
      if (DebugLetter == 'E') CheckSurfaceCoefficients(6);
      Cf[0] = 0.0;
      KeepAboveCriticalDepth();
      surfaceUpdate();
      break;
    case kConveyanceLevels: ConveyanceLevels(); break;
    case kReferenceBackwater: ReferenceBackwater(); break;
    case kBackwaterLevels:
      BackwaterSurface();
      break;
    case kLidSurface:
    case kCornerPressureLevels: LevelsFromPressure(); break;
    default: break;  // algorithms of other routines: only the regrid
  }
  FinishSurfaceUpdate();
}
