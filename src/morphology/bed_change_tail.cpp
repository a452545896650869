// The common end of the bed-level updates: smoothing, bank failure, nested copies, the bed
// at the outflow edges, the sand slide, the regeneration of the grid and the suspended
// sediment that the regeneration adds or removes.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "grid/appended_blocks.h"
#include "grid/bedmake.h"
#include "grid/grid_checks.h"
#include "grid/grid_services.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/surface_options.h"
#include "morphology/bank_failure.h"
#include "morphology/bed_change.h"
#include "morphology/bed_change_variants.h"
#include "morphology/grid_walk.h"
#include "morphology/morphology_internal.h"
#include "morphology/sand_slide.h"
#include "morphology/slope_smoothing.h"
#include "sediment/sediment_state.h"
#include "surface/surface.h"

using namespace morphology;

int SurfaceSkipCount = 0;

namespace {

void Stamp(int k) { Run.marks[k] = omp_get_wtime(); }

// The nested blocks' levels replace those of the parent block they cover.
void NestedCopy(const BedChangeTailForm& form) {
  if (NoNestSurf <= 1) return;
  if (form.nested_by_points) {
    if (!ParentPoint) return;
    for (int n = BlockCount(); n >= 1; --n) {
      const BlockRecord& r = BlockTable[n];
      if (r.level > 1) continue;
      for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, StructRows - 1); ++i)
        for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, StructCols - 1); ++j) {
          const int I = ParentPoint[i][j][0], J = ParentPoint[i][j][1];
          if (I <= 0 || !PointInTable(I, J)) continue;
          Bed(i, j) = Bed(I, J);
          Surfaces[1][i][j] = Surfaces[1][I][J];
        }
    }
    return;
  }
  if (!Bparent) return;
  for (int b = 1; b <= NoBedCells; ++b) {
    const int p = Bparent[b];
    if (!BedValid(p)) continue;
    const int pi = Bkooi[p], pj = Bkooj[p], bi = Bkooi[b], bj = Bkooj[b];
    if (!PointInTable(pi, pj) || !PointInTable(bi, bj)) continue;
    Bed(pi, pj) = Bed(bi, bj);
    if (form.nested_plane1) Surfaces[1][pi][pj] = Surfaces[1][bi][bj];
  }
}

double SuspendedVolume() {
  double v = 0.0;
  for (int s = 1; s <= NoSizes; ++s)
    for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c) v += Cvolume[c] * Cconc[s][c];
  return v;
}

// The free surface before the regeneration of the grid, when the residuals allow it.
void SurfaceBeforeRegrid() {
  double maxres = 0.0;
  for (int k = 1; k <= 6; ++k) maxres = std::max(maxres, MaxResidual[k].load());
  const int it = Iter;
  const bool considered = F432Option == 1 && SurfaceAfterBedChange() && K2Option2 == 1 && it != 0 &&
                          FlowSlideFlag == 0 && SurfaceInterval != 0 &&
                          std::fabs(std::fmod(static_cast<double>(it), static_cast<double>(SurfaceInterval))) < 0.001;
  if (!considered) return;
  if (SurfaceUpdateResidual > maxres || (SurfaceUpdateResidual < 0.0 && MaxResidual[4] < 0.001) || MPIBlocks > 0 ||
      SurfaceMethodIs(kUniformShift))
    surface();
  else
    ++SurfaceSkipCount;
}

void GridSplitLevels() {
  if (!(F371Option > 0 && F371_3 > 0)) return;
  if (F371_3 == 2 && Bwlevel && NoBlocks >= 1) {
    const BlockRecord& r = BlockTable[1];
    for (int i = std::max(r.istart, 0); i <= std::min(r.iend, StructRows - 1); ++i)
      for (int j = std::max(r.jstart, 0); j <= std::min(r.jend, StructCols - 1); ++j) {
        const int b = ColumnBed(i, j);
        if (b && Bwlevel[b] > -10.0) Bwlevel[b] += Bedmove[b];
      }
  }
  if (DebugTrace == 1) Log("Before NoGridSplit\n");
  NoGridSplit();
  if (DebugTrace == 1) Log("After NoGridSplit\n");
  RaiseSurfaceToColumnLevels();
}

// The bed and water levels of the grid points the grid was last built on.
std::vector<double> GridBed, GridLevel;

bool GridLevelsChanged() {
  const size_t n = static_cast<size_t>(std::max(StructRows, 0)) * std::max(StructCols, 0);
  if (!zval || GridBed.size() != n || GridLevel.size() != n) return true;
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) {
      const size_t k = static_cast<size_t>(i) * StructCols + j;
      if (zval[i][j][1] != GridBed[k] || zval[i][j][znumber] != GridLevel[k]) return true;
    }
  return false;
}

void Regrid(const BedChangeTailForm& form) {
  if (form.full_regrid) {
    SurfaceBeforeRegrid();
    GridSplitLevels();
  }
  // A grid built on the bed and the levels it already stands on is the same grid: it stays, and
  // so does the flow on it, as a water run's grid stays for a step without a level update.
  // Regenerated all the same, the flux level change (F 36 5), whose updates wait for the
  // residuals, drew a sediment run of stones that the flow cannot move 3.6e-7 m/s away from its
  // water run in 10 steps under F 255 0 (a plain channel 30 m x 5 m).
  if (!LevelsAwaitGrid() && !GridLevelsChanged()) return;
  if (form.stamps) Stamp(41);
  // The flow is carried onto the new grid as a water run's level update carries it: the fields
  // column by column, and the discharge of every column side until the first velocities are
  // solved on the new cells. Without the sides the first fluxes of the new grid were
  // interpolated afresh, and a sediment run whose bed did not move came apart from the water run
  // of the same levels (a bank beside a dry line under F 36 11, 30 steps of 0.3 s: 3.7e-7 m/s
  // and 1.6e-8 m of level; now the same to the last digit written).
  RegridCarryingTheFlow([&] {
    Unstructure();
    if (form.stamps) Stamp(42);
    if (NoGridLevels > 0) BuildGridLevels();
    if (form.stamps) Stamp(43);
    metric();
    if (form.stamps) Stamp(48);
    if (form.full_regrid && Iter == 1 && F488Option == 0) CheckGridConnectivity();
    BedMake();
  });
  NoteLevelsInGrid();
  NoteGridLevels();
  if (form.stamps) Stamp(51);
  if (CinvAp)
    for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c) CinvAp[c] = 0.0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
}

}  // namespace

namespace {
// What the outflow edge rules booked at each grid point (kg, i * StructCols + j) since the
// point last took its level from the layer stacks, and the level change they made there (m).
std::vector<double> EdgeMoveBooked, EdgeMoveLevel;
const RunStartReset kFreshRun([] {
  SurfaceSkipCount = 0;
  GridBed.clear();
  GridLevel.clear();
  EdgeMoveBooked.clear();
  EdgeMoveLevel.clear();
});
}  // namespace

void ResetOutflowEdgeMoves() {
  EdgeMoveBooked.assign(static_cast<size_t>(StructRows) * StructCols, 0.0);
  EdgeMoveLevel.assign(EdgeMoveBooked.size(), 0.0);
  BedOutflowMoveGross = 0.0;
}

double UnbookOutflowEdgeMove(int i, int j) {
  const size_t k = static_cast<size_t>(i) * StructCols + j;
  if (!PointInTable(i, j) || k >= EdgeMoveBooked.size() || k >= EdgeMoveLevel.size()) return 0.0;
  BedOutflowMoveDefect -= EdgeMoveBooked[k];
  BedOutflowMoveGross -= std::fabs(EdgeMoveBooked[k]);
  EdgeMoveBooked[k] = 0.0;
  const double d = EdgeMoveLevel[k];
  EdgeMoveLevel[k] = 0.0;
  return d;
}

// The start bed the edge rules keep an edge point to. Under F 255 4 and 5 the grid is the mean of
// the layer stacks around each point from the first step on, so the bed a point starts from is
// the mean of its columns' start levels (each column's mean of its corners on the start bed,
// weighed by plan area, over the columns that have a stack), not the level the point was given:
// kept to that, the rules undid the first step's means at the edge lines, a bank foot brought
// up there was put down again at every step, and the grid at the edge fell short of the stacks
// by what they booked as "Bed outflow move defect" (35 to 60 % of the sediment's bed change
// under F 37 1 on three banked beds, 70 to 150 % under F 222 2). Taken from the start bed, the
// level is the same in a run restarted from its own files.
double EdgeStartBed(int i, int j) {
  if (BedChangeAlgorithm != 4 && BedChangeAlgorithm != 5) return Plane(0, i, j);
  double sum = 0.0, area = 0.0;
  for (int di = 0; di <= 1; ++di)
    for (int dj = 0; dj <= 1; ++dj)
      if (const int b = ColumnBed(i + di, j + dj)) {
        sum += Barea[b] * CornerMean(Surfaces[0], i + di, j + dj);
        area += Barea[b];
      }
  return area > 0.0 ? sum / area : Plane(0, i, j);
}

namespace {

// The outer corners of the outflow column (i, j) of block r (bottom cell c) that F 222 1 lowers:
// each(i, j, level) for a corner standing above the level it is brought to. Only a column on the
// block's edge whose outer side is one of its four sides has them.
template <class F>
void LowerableCorners(const BlockRecord& r, int i, int j, int c, F&& each) {
  if (!(i == r.istart || j == r.jstart || i == r.iend || j == r.jend)) return;
  // Corners 1..4: (i, j), (i, j-1), (i-1, j-1), (i-1, j).
  const int ci[5] = {0, i, i, i - 1, i - 1}, cj[5] = {0, j, j - 1, j - 1, j};
  const bool e = Ccelle[c] > 0, w = Ccellw[c] > 0, s = Ccells[c] > 0, nn = Ccelln[c] > 0;
  const double H = ColumnDepthFrom(c);
  int side[2] = {0, 0};
  if (!e && s && nn && w) side[0] = 1, side[1] = 2;
  else if (!w && s && nn && e) side[0] = 4, side[1] = 3;
  else if (!s && e && nn && w) side[0] = 3, side[1] = 2;
  else if (!nn && e && s && w) side[0] = 1, side[1] = 4;
  for (int k : side) {
    if (!k) continue;
    // The edge is kept from filling: a point that deposition raised above the level its
    // column's water depth gives (water minus the column's depth) comes back down, but never
    // below the level it started the run at. The higher corner of a column on a sloping bed
    // (the foot of a bank, a V-shaped section) stands above that level from the start; lowering
    // it to there would dig the outlet step after step where no sediment moves.
    const double z = Bed(ci[k], cj[k]), floor = EdgeStartBed(ci[k], cj[k]);
    const double target = std::max(Water(ci[k], cj[k]) - H, floor);
    if (target < z) each(ci[k], cj[k], target);
  }
}

}  // namespace

void OutflowEdgeBed() {
  const int mode = F222_1;
  if (mode < 1 || mode > 3) return;
  const double mass = 0.25 * 1000.0 * SedimentDensity * SolidFraction;
  if (EdgeMoveBooked.size() != static_cast<size_t>(StructRows) * StructCols ||
      EdgeMoveLevel.size() != EdgeMoveBooked.size())
    ResetOutflowEdgeMoves();
  // Every level change of an edge point is booked: the point is a corner of every column around
  // it, so the bed volume it moves is a quarter of the plan area of all of them (a lowering
  // counts as bed taken out of the model, a rise as bed put in). No sediment carries it; the run's
  // bed balance judges it against the sediment's bed change.
  auto move = [&](int i, int j, double level) {
    if (!PointInTable(i, j)) return;
    const double d = level - Bed(i, j);
    if (d == 0.0) return;
    Bed(i, j) = level;
    const double kg = -d * CarriedArea(i, j) * mass;
    const size_t k = static_cast<size_t>(i) * StructCols + j;
    BedOutflowMoveDefect += kg;
    BedOutflowMoveGross -= std::fabs(EdgeMoveBooked[k]);
    EdgeMoveBooked[k] += kg;
    BedOutflowMoveGross += std::fabs(EdgeMoveBooked[k]);
    if (mode == 1) {
      // The lowering of F 222 1 stays off the bed-movement plane; a point that takes its level
      // from the stacks again leaves the move, and the plane takes back what the stacks' level
      // differs from the level the edge rule left.
      EdgeMoveLevel[k] += d;
    } else {
      // F 222 2 and 3 set the point to its start bed: the plane holds what the grid moved, so
      // the reset goes on it. Left off, the plane at a reset point kept every deposit the rule
      // took away (6.6 mm above a grid point that stood at its start bed after 30 steps on a
      // banked reach) and a restart carried that on.
      Surfaces[1][i][j] += d;
    }
  };
  ForEachWetColumn([&](const BlockRecord& r, int i, int j, int c) {
    const int b = BedOfCell(c);
    if (!b) return;
    const double q = b < static_cast<int>(Bgroupflux.size()) ? Bgroupflux[b] : 0.0;
    // Corners 1..4: (i, j), (i, j-1), (i-1, j-1), (i-1, j).
    const int ci[5] = {0, i, i, i - 1, i - 1}, cj[5] = {0, j, j - 1, j - 1, j};
    const bool e = Ccelle[c] > 0, w = Ccellw[c] > 0, s = Ccells[c] > 0, nn = Ccelln[c] > 0;
    if (mode == 1) {
      if (!(q < -1e-10)) return;
      LowerableCorners(r, i, j, c, [&](int a, int b2, double target) { move(a, b2, target); });
    } else if (mode == 2) {
      if (!(std::fabs(q) > 1e-10)) return;
      auto reset = [&](int k1, int k2) {
        move(ci[k1], cj[k1], EdgeStartBed(ci[k1], cj[k1]));
        move(ci[k2], cj[k2], EdgeStartBed(ci[k2], cj[k2]));
      };
      if (i == r.iend && !e && w) reset(1, 2);
      if (i == r.istart && !w && e) reset(4, 3);
      if (j == r.jstart && !s && nn) reset(3, 2);
      if (j == r.jend && !nn && s) reset(1, 4);
    } else {
      if (!(q < -1e-10)) return;
      for (int k = 1; k <= 4; ++k) move(ci[k], cj[k], EdgeStartBed(ci[k], cj[k]));
    }
  });
}

EdgeLowering LowerableOutflowEdge() {
  EdgeLowering out;
  if (!BedCellOf || !Barea) return out;
  // The outflow columns are those of the bottom cells beside the faces of the outflow groups.
  std::vector<char> outflow(static_cast<size_t>(std::max(NoBedCells, 0)) + 1, 0);
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (grp.inflow != 0) continue;
    for (int k = 0; k < std::clamp(grp.surfaces, 0, kGroupMaxSurfaces); ++k) {
      const int f = grp.surf[k];
      if (f < 1 || f > NoSurfaces) continue;
      const int c = Fcell1[f] >= 1 ? Fcell1[f] : Fcell2[f];
      if (const int b = BedOfCell(c); b && !CellValid(Ccellb[c])) outflow[static_cast<size_t>(b)] = 1;
    }
  }
  std::vector<char> seen(static_cast<size_t>(StructRows) * StructCols, 0);
  ForEachWetColumn([&](const BlockRecord& r, int i, int j, int c) {
    const int b = BedOfCell(c);
    if (!b || !outflow[static_cast<size_t>(b)]) return;
    LowerableCorners(r, i, j, c, [&](int a, int a2, double target) {
      const size_t k = static_cast<size_t>(a) * StructCols + a2;
      if (k >= seen.size() || seen[k]) return;
      seen[k] = 1;
      const double d = Bed(a, a2) - target;
      ++out.points;
      out.volume += d * 0.25 * CarriedArea(a, a2);
      if (d > out.largest) {
        out.largest = d;
        out.i = a;
        out.j = a2;
      }
    });
  });
  return out;
}

void NoteGridLevels() {
  const size_t n = static_cast<size_t>(std::max(StructRows, 0)) * std::max(StructCols, 0);
  GridBed.assign(n, 0.0);
  GridLevel.assign(n, 0.0);
  if (!zval) return;
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) {
      const size_t k = static_cast<size_t>(i) * StructCols + j;
      GridBed[k] = zval[i][j][1];
      GridLevel[k] = zval[i][j][znumber];
    }
}

// The steps at which the morphology loop regenerates the grid: every F 99.
bool RegridDue() {
  return F99_1 > 0 && std::fabs(std::fmod(static_cast<double>(Iter.load() - 1), static_cast<double>(F99_1))) < 0.001;
}

void RegridOnTheLevels() {
  if (!LevelsAwaitGrid() || !RegridDue()) return;
  const double before = SuspendedVolume();
  BedChangeTailForm form;
  form.stamps = false;
  Regrid(form);
  SuspVolumeChangeDefect += (before - SuspendedVolume()) * 1000.0 * SedimentDensity;
}

void BedChangeTail(const BedChangeTailForm& form) {
  // 1. Smoothing of the moved bed.
  const int o = F144Option;
  if (o == 1 || o == 3 || (form.smooth_all && (o == 6 || o > 8))) SmoothBedLevels();
  // 2. Bank failure.
  if (form.bank_failure && F266_1 > 0) ComputeBankFailure();
  // 3. Nested copy.
  NestedCopy(form);
  // 4. The bed at the inflow and outflow edges.
  if (F222_1 != 0) OutflowEdgeBed();
  // 5. Sand slide.
  if (form.sand_slide && ((F56_1 > 0 && F56_1 != 205 && F56_1 != 206) || (F56_1 <= 0 && F198_1 > 0)))
    SandSlideRepose();
  // 6. Layer smoothing.
  if (form.smooth_layers && F451_1 > 0) SmoothBedLayers();
  if (form.stamps) {
    Stamp(39);
    Stamp(40);
  }
  // 7. to 9. Regeneration every F 99 steps and the suspended sediment it adds or removes.
  const double before = SuspendedVolume();
  if (RegridDue()) Regrid(form);
  const double after = SuspendedVolume();
  SuspVolumeChangeDefect += (before - after) * 1000.0 * SedimentDensity;
}
