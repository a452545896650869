// The depth-averaged drivers iterate the column block alone: its cells span the whole depth,
// so a pass costs one cell per water column. The inflow and wall terms of the 3D columns are
// summed into their column cells by the horizontal velocity step and the pressure source.
#include "flow/depth_averaged.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

#include "control/params.h"
#include "control/timei.h"
#include "flow/column_block.h"
#include "flow/driver_internal.h"
#include "flow/driver_shared.h"
#include "flow/driver_state.h"
#include "flow/eddy_viscosity.h"
#include "flow/flow_state.h"
#include "flow/horizontal_velocities.h"
#include "flow/inflow.h"
#include "flow/init_flow.h"
#include "flow/monitor.h"
#include "output/output.h"
#include "flow/simple_steps.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "sediment/water_quality.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/surfaces.h"
#include "model/turbulence_options.h"
#include "output/restart_files.h"
#include "output/timeseries.h"
#include "solver/divergence_note.h"
#include "solver/active_range.h"
#include "solver/coefficients.h"
#include "solver/fluxes.h"
#include "solver/gauss_seidel.h"
#include "model/bedcells.h"

namespace {

using flowdriver::Multiple;
using flowdriver::Transient;

enum Mode { kHystat, kColumnsOnly };

void RestoreCf() {
  Cf = flowdriver::EntryCf;
  Cf_old = flowdriver::EntryCfOld;
}

void WholeGrid() {
  FirstCell = 1;
  LastCell = NoCells;
  FirstSurface = 1;
  LastSurface = NoSurfaces;
}

void ColumnBlockRange(int b) {
  FirstCell = BlockTable[b].firstcell;
  LastCell = BlockTable[b].lastcell;
  FirstSurface = BlockTable[b].firstsurface;
  LastSurface = BlockTable[b].lastsurface;
}

void DecideQuiet(Mode mode) {
  if (SedimentComputed()) return;
  const int it = Iter.load();
  bool logged = DebugLetter == 'D' || DebugLetter == 'E' || it <= 9 || it == iterGlobalMax ||
                (it <= 99 && Multiple(it, 10)) || Multiple(it, PrintInterval);
  if (mode == kHystat && DebugLetter == 'J' && !Multiple(it, 100)) logged = true;
  QuietIteration = logged ? 0 : 1;
}

// The log must be writable at every inner iteration: a run whose log is gone ends.
void RequireLog() {
  if (!LogTry("%s", "")) {
    SetStatusText("cannot open file 'boogie' ");
    EndProcess(-3);
  }
}

// Returns false when the run diverged (ErrorBreak set, the driver returns).
bool Judge(int n) {
  RequireLog();
  int eq = 0;
  const double resmax = LargestResidual(&eq);
  ResMax = resmax;
  if (n == NoInnerIter && QuietIteration == 0)
    Log("Iter: %d, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", Iter.load(), MaxResidual[1].load(), MaxResidual[2].load(),
        MaxResidual[3].load(), MaxResidual[4].load(), MaxResidual[5].load(), MaxResidual[6].load());
  char text[kStatusTextSize];
  std::snprintf(text, sizeof text, "%d ResMax: %8.2e for eq: %d", Iter.load(), resmax, eq);
  SetStatusText(text);
  // A residual that is not a number is divergence, never a small residual.
  if (!(resmax <= F301_1)) {
    Log("Solution diverged\n");
    LogDivergenceSentence(RunawayResidualCause(eq, resmax));
    SetStatusText("Solution diverged  ");
    ErrorBreak = 1;
    FlowStopReason = kFlowStopDiverged;
    return false;
  }
  return true;
}

// The column block keeps the water level of every column: water that the discharge groups
// bring in and do not take out again has nowhere to go. The first iteration of every step
// holds the mass defect of the groups' discharges at the step's time (the sum of the pressure
// sources, as the default driver's rigid lid checks it); a defect above 1e-6 of the inflow
// ends the run before its flow is handed on, naming the groups, unless F 85 lets it pass as
// it does for the default driver. Returns false when the run stops.
bool GroupsBalance(Mode mode) {
  const double ref = ReferenceFlux[4];
  if (F85_1 != 0 || !(ref > 0.0) || !(std::fabs(ContinuityDefect) / ref > 1e-6)) return true;
  Log("Error in continuity: the depth-averaged driver (F 68 %d) keeps the water level of every column and cannot "
      "store water, but at %lf s the discharge groups differ. Defect = %lf l/s\n",
      mode == kHystat ? 1 : 3, stimet.load(), ContinuityDefect);
  for (int g = 1; g <= 9; ++g)
    if (DischargeGroups[g].surfaces > 0)
      Log("Discharge group %d: %s %lf l/s\n", g, DischargeGroups[g].inflow == 1 ? "inflow" : "outflow",
          GroupDischarge[g]);
  Log("Give the inflow and outflow groups equal discharges at every time, or compute the flow with a free "
      "surface (F 36) by the default driver\n");
  SetStatusText("Error in continuity  ");
  ErrorBreak = 1;
  FlowStopReason = kFlowStopContinuity;
  return false;
}

// A side face of the column block without area (the grid line between two columns dry over
// the whole side, as where a dry line ends in the channel or crosses it) joins no columns:
// no water passes it, so neither the pressure nor the velocity of the column beyond it may act
// on a column. Kept as a link, the column behind such a dry line took the pressure of the
// column in front of it into its pressure gradient and into the pressure term of its other
// faces' fluxes: on a straight channel with a dry line of two grid points from the bank the
// column behind it ran downstream at 0.47 m/s while its faces carried the water upstream into
// it, and the depth-averaged equations had a family of solutions there, the same run on two
// threads ending 1.45e-2 of the mean speed from the serial one, every residual at 1e-15.
// The side is cut as the geometry cuts a face below its smallest flow area (F 193): the
// columns lose each other as neighbours, and every face whose pressure term reached through
// the side to the column beyond loses that column.
void CutDryColumnSides(int b) {
  const BlockRecord& r = BlockTable[b];
  const int first = std::max(r.firstsurface, 1), last = std::min(r.lastsurface, NoSurfaces);
  std::vector<std::pair<int, int>> cut;
  for (int s = first; s <= last; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (c1 < 1 || c2 < 1 || c1 > NoCells || c2 > NoCells || Fareas[s] >= F193_1) continue;
    for (int* side : {Ccelle, Ccellw, Ccelln, Ccells}) {
      if (side[c1] == c2) side[c1] = 0;
      if (side[c2] == c1) side[c2] = 0;
    }
    cut.emplace_back(std::min(c1, c2), std::max(c1, c2));
  }
  if (cut.empty()) return;
  std::sort(cut.begin(), cut.end());
  auto joined_by_cut = [&](int a, int c) {
    return std::binary_search(cut.begin(), cut.end(), std::make_pair(std::min(a, c), std::max(a, c)));
  };
  for (int s = first; s <= last; ++s) {
    if (Fcell11[s] > 0 && joined_by_cut(Fcell1[s], Fcell11[s])) Fcell11[s] = 0;
    if (Fcell22[s] > 0 && joined_by_cut(Fcell2[s], Fcell22[s])) Fcell22[s] = 0;
  }
}

// The order in which the linear sweeps take the column cells. In cell order a sweep runs
// across the channel from its first grid line j to its last one, each cell using the values
// its neighbours on the one side got in the same pass: on a bed and on its mirror image the
// sweeps run from opposite banks. Where the column block's equations leave the field a little
// free (the lee of a dry line, a column with dry corners), each image settled on a field of
// its own: on a drawn bend with a dry line and an island 1.1e-2 of the mean speed from its
// mirror image, every residual below 1e-14. The cells are taken grid line i by grid line i
// (in block order), and on each line from both banks towards the middle, the two cells
// j and jstart + jend - j of a pair together, each from the values before the pair's update:
// the order is its own mirror image. A column whose grid indices are not known keeps a group
// of its own in cell order after the others.
void SetMirrorSweepOrder(int b) {
  std::vector<PairedCell> placed;
  std::vector<int> loose;
  int next = BlockTable[b].firstcell;
  const int last = BlockTable[b].lastcell;
  for (int blk = 1; blk < NoBlocks && blk < kBlockTableSize; ++blk) {
    if (!ColumnSourceBlock(blk)) continue;
    const BlockRecord& r = BlockTable[blk];
    for (int c = std::max(r.firstcell, 1); c <= r.lastcell && c <= NoCells; ++c) {
      if (Ccellt[c] != 0) continue;
      if (next > last || next > NoCells) break;
      const int a = next++;
      const int bed = Cbedcell ? Cbedcell[c] : 0;
      const int i = bed >= 1 && bed <= NoBedCells ? Bkooi[bed] : 0, j = bed >= 1 && bed <= NoBedCells ? Bkooj[bed] : 0;
      if (bed < 1 || bed > NoBedCells || i < r.istart || i > r.iend || j < r.jstart || j > r.jend) {
        loose.push_back(a);
        continue;
      }
      // The pair's key: the nearer of j and its mirror line from the block's first line.
      const int k = std::min(j - r.jstart, r.jend - j);
      placed.push_back({blk, i, k, a});
    }
  }
  SetPairedGroupSweeps(BlockTable[b].firstcell, BlockTable[b].lastcell, std::move(placed), loose);
}

// One depth-averaged inner iteration on column block b.
void DepthAveragedIteration(int b, int n) {
  if (RegridPending.load() == 1) {
    RefreshAfterRegrid();
    CutDryColumnSides(b);
    SetMirrorSweepOrder(b);
  }
  if (!(Iter.load() == 1 && n == 1)) ApplyInflowBoundary();
  EquationNo = 1;
  ColumnBlockRange(b);
  ComputeEddyViscosity(FirstCell, LastCell);
  ComputeCoefficients(FirstSurface, LastSurface);
  SolveHorizontalVelocities(kColumnBlockVelocities);
  if (ErrorBreak.load() == 1) {
    // A column cell without a central coefficient cannot be iterated on.
    Log("\nThe depth-averaged flow stopped: a column cell has no central coefficient\n");
    EndProcess(-1);
  }
  RestoreCf();
  PressureCorrectionStep(n);
  // The column cells have no vertical velocity: the velocity step solves U and V alone, and a
  // cell spans its column from the bed to the surface. The pressure correction moves W with U
  // and V along the cell's own axes, which slope where the bed does, and with no W equation to
  // take it back W kept the sum of every correction made since the start. That W entered the
  // bed's wall law and the production of k as a velocity of its own: beside a dry stub on a
  // drawn bend a column cell held 3.2 m/s of it at the end, a state that no file holds, so the
  // same run continued from its own "result.end" (W 0, as the columns hand it on) went to
  // another flow 0.27 of the mean speed away, and a bed and its mirror image, each carrying the
  // W its own history left, ended on two flows. It is kept at 0, as the columns take it.
  for (int c = FirstCell; c <= LastCell; ++c) Czvel[c] = 0.0;
  if (!NoTurbulenceEquations()) {
    SolveTurbulenceEquation(5);
    SolveTurbulenceEquation(6);
  }
  RestoreCf();
}

// Every 3D water column takes the state of its column cell (all of it, or the pressure).
void HandDown(int b, Mode mode) {
  int next = BlockTable[b].firstcell;
  const int last = BlockTable[b].lastcell;
  ForEachColumnTop([&](int top) {
    if (next > last || next > NoCells) {
      LogOnce("2d-transfer", "Error: more water columns than column-block cells, transfer stopped\n");
      return;
    }
    const int from = next++;
    ForEachCellDown(top, [&](int c) {
      Cpres[c] = Cpres[from];
      if (mode == kHystat) return;
      Cxvel[c] = Cxvel[from];
      Cyvel[c] = Cyvel[from];
      Ckinen[c] = Ckinen[from];
      Cepsilon[c] = Cepsilon[from];
      Cgamma[c] = Cgamma[from];
      Czvel[c] = 0.0;
    });
  });
}

// A run that goes on from a "result" file (task R) has the 3D cells of the run that wrote it,
// not its column block: every column cell takes the volume means of its water column (the
// pressure, which the columns took from their column cells, and U, V, k, epsilon and the
// eddy viscosity, whose depth means the columns were held to). The column block then goes
// on from where the written run stopped instead of from the start values. The face fluxes of
// the column block, which its first momentum step is built with, are made from these values
// here and then taken from the written faces (ColumnFluxesFromColumns).
void ColumnCellsFromColumns(int b) {
  int next = BlockTable[b].firstcell;
  const int last = BlockTable[b].lastcell;
  ForEachColumnTop([&](int top) {
    if (next > last || next > NoCells) return;
    const int a = next++;
    double volume = 0.0, p = 0.0, u = 0.0, v = 0.0, k = 0.0, e = 0.0, g = 0.0;
    ForEachCellDown(top, [&](int c) {
      const double w = Cvolume[c];
      volume += w;
      p += w * Cpres[c];
      u += w * Cxvel[c];
      v += w * Cyvel[c];
      k += w * Ckinen[c];
      e += w * Cepsilon[c];
      g += w * Cgamma[c];
    });
    if (!(volume > 0.0)) return;
    Cpres[a] = p / volume;
    Cxvel[a] = u / volume;
    Cyvel[a] = v / volume;
    Czvel[a] = 0.0;
    Ckinen[a] = k / volume;
    Cepsilon[a] = e / volume;
    Cgamma[a] = g / volume;
  });
  const int first_cell = FirstCell, last_cell = LastCell, first_surface = FirstSurface, last_surface = LastSurface;
  ColumnBlockRange(b);
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  FirstCell = first_cell;
  LastCell = last_cell;
  FirstSurface = first_surface;
  LastSurface = last_surface;
}

double Flux(int s) { return (s >= 1 && s <= NoSurfaces) ? Fflux[s] : 0.0; }
double TopArea(int c) {
  const int s = Csurft[c];
  return (s >= 1 && s <= NoSurfaces) ? Fareas[s] : 0.0;
}
void SetFlux(int s, double f) {
  if (s >= 1 && s <= NoSurfaces) Fflux[s] = f;
}
// W from the mean of the vertical fluxes through the bottom and top faces.
void VelocityFromFaces(int c) {
  const double a = TopArea(c);
  if (a > 0.0) Czvel[c] = (Flux(Csurft[c]) + Flux(Csurfb[c])) * 0.0005 / a;
}

// The column-block cell of every 3D cell (0 for cells of no water column), in the order in
// which HandDown gives the columns their state.
std::vector<int> ColumnCellOfCells(int b) {
  std::vector<int> of(static_cast<size_t>(NoCells) + 1, 0);
  int next = BlockTable[b].firstcell;
  const int last = BlockTable[b].lastcell;
  ForEachColumnTop([&](int top) {
    if (next > last || next > NoCells) return;
    const int a = next++;
    ForEachCellDown(top, [&](int c) { of[c] = a; });
  });
  return of;
}

// The 3D momentum step has the depth-averaged pressure but no continuity of its own: where
// the reach deepens that pressure rises downstream, and the step alone would slow the deep
// columns to a standstill and then run them backwards. The depth-averaged solution holds the
// discharge of every column, so each column is held to its column cell's depth-mean velocity
// by a force of its own per unit volume (x and y), as a pressure gradient the column lacks:
// after every momentum step the force grows by what the column's mean still misses, and the
// cells move at once by their share of it (volume / aP), which meets the mean. At a settled
// state the force no longer changes and every 3D cell satisfies its momentum equation with
// that force, whatever the order or the number of the sweeps. (The profiles were taken to
// the column mean after each step before, scaled or shifted by a test on their signs: a
// settled state then kept the mark of the sweep order, up to 3e-2 of the mean speed from
// its mirror image.)
//
// The share of the missing force a column takes at each step: the cells' share (volume / aP)
// leaves out how the cells of a column drag on one another, so a column answers its force
// more than that, and taking the whole of it made the forces swing ever wider on an island
// reach.
constexpr double kColumnForceShare = 0.5;

struct ColumnForces {
  std::vector<double> gx, gy;  // per column cell: the force per unit volume (N/m3)
  bool set = false;            // the forces were taken from the field a run starts from
  int phases = 0;              // 3D phases made since: the first takes its fluxes whole
};
ColumnForces Forces;

void ResetColumnForces() {
  Forces.gx.assign(static_cast<size_t>(NoCells) + 1, 0.0);
  Forces.gy.assign(static_cast<size_t>(NoCells) + 1, 0.0);
  Forces.set = false;
  Forces.phases = 0;
  ColumnForceX.clear();
  ColumnForceY.clear();
}

// The forces of the columns on their 3D cells, for the momentum step.
void SpreadColumnForces(const std::vector<int>& column_of) {
  if (Forces.gx.size() != static_cast<size_t>(NoCells) + 1) ResetColumnForces();
  ColumnForceX.assign(static_cast<size_t>(NoCells) + 1, 0.0);
  ColumnForceY.assign(static_cast<size_t>(NoCells) + 1, 0.0);
  for (int c = FirstCell; c <= LastCell; ++c) {
    const int a = column_of[static_cast<size_t>(c)];
    if (a < 1) continue;
    ColumnForceX[static_cast<size_t>(c)] = Cvolume[c] * Forces.gx[static_cast<size_t>(a)];
    ColumnForceY[static_cast<size_t>(c)] = Cvolume[c] * Forces.gy[static_cast<size_t>(a)];
  }
}

// One component of one column (cells top down): the force grows by what takes the column's
// volume mean to its column cell's value, and the cells move by their share of it.
void HoldColumnComponent(const std::vector<int>& cells, double* field, double target, double* g) {
  double sum = 0.0, volume = 0.0, weight = 0.0;
  for (int c : cells) {
    sum += field[c] * Cvolume[c];
    volume += Cvolume[c];
    weight += Cvolume[c] * Cvolume[c] * CinvAp[c];
  }
  if (!(volume > 0.0) || !(weight > 0.0)) return;
  const double dg = (target - sum / volume) * volume / weight;
  *g += kColumnForceShare * dg;
  for (int c : cells) field[c] += Cvolume[c] * dg * CinvAp[c];
}

// The momentum step of the 3D phase without the links of the 3D cells across side faces
// without area. The pressure force of a cell takes the difference of its neighbours' pressures
// across it; the column block keeps no link across a side dry over its whole height (a dry
// line, the flank of an island: CutDryColumnSides), so the columns on either side of it take
// pressures of their own, and a 3D cell still linked through such a face took the pressure
// of the column beyond into its force. Its column's force held the column mean off, but not
// its cells, whose faces and volumes differ down the column: along a dry line between a deep
// and a shallow part of a straight channel the cells beside it ran across the flow, into and
// away from the line, at up to 9.7 % of the mean speed (1.1 % without the link); in the lee
// of a dry line on the option sweep's drawn bed flow976292 the column beyond stood 1 514 Pa
// higher, 1.6 m away, a force of 930 N/m3. No water and no pressure passes a face without
// area; the links are given back after the step.
class DrySideLinksCut {
 public:
  DrySideLinksCut() {
    for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c) {
      Cut(Ccelle, Csurfe, c);
      Cut(Ccellw, Csurfw, c);
      Cut(Ccelln, Csurfn, c);
      Cut(Ccells, Csurfs, c);
    }
  }
  ~DrySideLinksCut() {
    for (auto it = cut_.rbegin(); it != cut_.rend(); ++it) it->side[it->cell] = it->neighbour;
  }
  DrySideLinksCut(const DrySideLinksCut&) = delete;
  DrySideLinksCut& operator=(const DrySideLinksCut&) = delete;

 private:
  struct Link {
    int* side;
    int cell, neighbour;
  };
  void Cut(int* side, const int* surface, int c) {
    const int nb = side[c], s = surface[c];
    if (nb < 1 || s < 1 || s > NoSurfaces || Fareas[s] >= F193_1) return;
    cut_.push_back({side, c, nb});
    side[c] = 0;
  }
  std::vector<Link> cut_;
};

void MainBlockVelocities() {
  const DrySideLinksCut cut;
  SolveHorizontalVelocities(kMainBlockVelocities);
}

// The forces that balance the 3D field a run starts from, column by column: the sum of the
// momentum imbalances of its cells over the column's volume. A field that a settled run
// wrote ("result.end", read back by task R) satisfies every cell's equation with its
// column's force, so the restarted run goes on from where it stopped; the forces are not
// in the file.
void StartColumnForces(const std::vector<int>& column_of) {
  const std::vector<double> u(Cxvel, Cxvel + NoCells + 1), v(Cyvel, Cyvel + NoCells + 1);
  SpreadColumnForces(column_of);
  KeepMomentumImbalance = true;
  MainBlockVelocities();  // only for the imbalances: undone below
  KeepMomentumImbalance = false;
  std::copy(u.begin(), u.end(), Cxvel);
  std::copy(v.begin(), v.end(), Cyvel);
  RestoreCf();
  if (ErrorBreak.load() == 1) return;
  const size_t n = static_cast<size_t>(NoCells) + 1;
  if (MomentumImbalanceX.size() != n || MomentumImbalanceY.size() != n) return;
  std::vector<double> rx(n, 0.0), ry(n, 0.0), volume(n, 0.0);
  for (int c = FirstCell; c <= LastCell; ++c) {
    const int a = column_of[static_cast<size_t>(c)];
    if (a < 1) continue;
    rx[static_cast<size_t>(a)] += MomentumImbalanceX[static_cast<size_t>(c)];
    ry[static_cast<size_t>(a)] += MomentumImbalanceY[static_cast<size_t>(c)];
    volume[static_cast<size_t>(a)] += Cvolume[c];
  }
  for (size_t a = 0; a < n; ++a)
    if (volume[a] > 0.0) {
      Forces.gx[a] = -rx[a] / volume[a];
      Forces.gy[a] = -ry[a] / volume[a];
    }
  Forces.set = true;
}

void HoldColumnVelocities(const std::vector<int>& column_of) {
  ForEachColumnTop([&](int top) {
    const int a = column_of[static_cast<size_t>(top)];
    if (a < 1) return;
    std::vector<int> cells;
    ForEachCellDown(top, [&](int c) { cells.push_back(c); });
    HoldColumnComponent(cells, Cxvel, Cxvel[a], &Forces.gx[static_cast<size_t>(a)]);
    HoldColumnComponent(cells, Cyvel, Cyvel[a], &Forces.gy[static_cast<size_t>(a)]);
  });
}

// The 3D faces of every side of a column block cell (by the column block face of that side),
// each with the sign that turns its flux into the column face's direction; the column faces
// that have any, in the order met. Cells FirstCell .. LastCell.
struct ColumnSideShare {
  int s;
  double sign;
};
struct ColumnSideFaces {
  std::vector<std::vector<ColumnSideShare>> faces;  // by column face
  std::vector<int> used;
};

ColumnSideFaces SideFacesOfColumns(const std::vector<int>& column_of) {
  const int first = FirstCell, last = LastCell;
  std::vector<char> seen(static_cast<size_t>(NoSurfaces) + 1, 0);
  ColumnSideFaces out;
  out.faces.resize(static_cast<size_t>(NoSurfaces) + 1);
  auto column = [&](int c) { return c >= 1 && c <= NoCells ? column_of[c] : 0; };
  for (int c = first; c <= last; ++c) {
    const int a = column(c);
    if (a < 1) continue;
    const int sides3[4] = {Csurfe[c], Csurfw[c], Csurfn[c], Csurfs[c]};
    const int sides2[4] = {Csurfe[a], Csurfw[a], Csurfn[a], Csurfs[a]};
    for (int d = 0; d < 4; ++d) {
      const int s = sides3[d], S = sides2[d];
      if (s < 1 || s > NoSurfaces || seen[s]) continue;
      seen[s] = 1;
      if (S < 1 || S > NoSurfaces || Fcell1[s] < 1 || Fcell2[s] < 1 || Fcell1[S] < 1 || Fcell2[S] < 1) continue;
      const int a1 = column(Fcell1[s]), a2 = column(Fcell2[s]);
      double sign = 0.0;
      if (a1 == Fcell1[S] && a2 == Fcell2[S]) sign = 1.0;
      else if (a1 == Fcell2[S] && a2 == Fcell1[S]) sign = -1.0;
      else continue;
      if (out.faces[S].empty()) out.used.push_back(S);
      out.faces[S].push_back({s, sign});
    }
  }
  return out;
}

// The fluxes through the 3D faces between two water columns sum to the flux through the face
// of their column cells, which the depth-averaged pressure correction made mass conserving:
// so every column passes on what its column cell passes on, and W from continuity closes
// each column. Faces on the domain's boundary (inflow, outflow, walls) keep their own
// fluxes; faces whose columns are no neighbours in the column block are left alone. What the
// faces of a column side miss is spread over them by area, which keeps their profile (and a
// circulation in it). They were scaled before where their sum ran the column face's way within
// a factor of five, and given the column face's flux by area otherwise: a side whose sum
// stood near a bound went from one rule to the other at every step, and the 3D phase never
// settled (a side beside a scour hole took 0.06 and -0.50 kg/s in turn against its column
// face's -1.04 kg/s, the velocities beside it changing by 7.7e-3 of the mean speed at every
// outer step).
void MatchColumnFluxes(const std::vector<int>& column_of) {
  const ColumnSideFaces sides = SideFacesOfColumns(column_of);
  for (int S : sides.used) {
    const double target = Fflux[S];
    double sum = 0.0, area = 0.0;
    for (const ColumnSideShare& f : sides.faces[S]) {
      sum += f.sign * Fflux[f.s];
      area += Fareas[f.s];
    }
    if (area > 0.0)
      for (const ColumnSideShare& f : sides.faces[S]) Fflux[f.s] += f.sign * (target - sum) * Fareas[f.s] / area;
  }
}

// A run that goes on from a "result" file: the face fluxes of the column block are those the
// written run's columns passed on, the sum of the restored fluxes of the 3D faces on each
// column side (both drivers hold those sums to the column faces' fluxes before they write).
// Made again from the restored velocities, a face flux lacks the pressure-weighted part the
// written run's flux held, which it takes from the central coefficients of the momentum
// equations, and these are not in the file: beside a dry stub the column faces then missed up
// to 11 % of the largest face flux, and the restarted run began with continuity residuals as
// from a new start. A file whose 3D faces carry nothing keeps the fluxes of the velocities.
void ColumnFluxesFromColumns(int b) {
  const int first_cell = FirstCell, last_cell = LastCell;
  FirstCell = 1;
  LastCell = BlockTable[b].firstcell - 1;
  const ColumnSideFaces sides = SideFacesOfColumns(ColumnCellOfCells(b));
  FirstCell = first_cell;
  LastCell = last_cell;
  bool carried = false;
  for (int S : sides.used)
    for (const ColumnSideShare& f : sides.faces[S]) carried = carried || Fflux[f.s] != 0.0;
  if (!carried) return;
  for (int S : sides.used) {
    double sum = 0.0;
    for (const ColumnSideShare& f : sides.faces[S]) sum += f.sign * Fflux[f.s];
    Fflux[S] = sum;
  }
}

// A steady run of the hydrostatic driver (F 68 1) that goes on from a "result" file: the
// column cells' k and epsilon are the column block's own, solved with the column velocities,
// while the 3D cells under them hold the k and epsilon of the 3D phase, and the file holds
// only these. Their volume means are not the column block's values (on a 30 m reach with a
// dry stub from the bank the restart began with residuals k 169 and epsilon 224, and its
// first outer step moved the field by 5.5e-3 of the mean speed). A settled column block's k
// and epsilon are those that its own equations give for its velocities, so they are found
// again by iterating those two equations alone on the restored velocities, from the volume
// means, until they no longer change.
constexpr int kColumnTurbulenceSweeps = 5000;
constexpr double kColumnTurbulenceSettled = 1e-13;

void ColumnTurbulenceFromVelocities(int b) {
  if (NoTurbulenceEquations()) return;
  const int first_cell = FirstCell, last_cell = LastCell, first_surface = FirstSurface, last_surface = LastSurface;
  ColumnBlockRange(b);
  for (int m = 1; m <= kColumnTurbulenceSweeps; ++m) {
    SolveTurbulenceEquation(5);
    SolveTurbulenceEquation(6);
    RestoreCf();
    if (!(MaxResidual[5].load() >= kColumnTurbulenceSettled) && !(MaxResidual[6].load() >= kColumnTurbulenceSettled))
      break;
  }
  for (int e = 1; e <= 6; ++e) MaxResidual[e] = 0.0;
  FirstCell = first_cell;
  LastCell = last_cell;
  FirstSurface = first_surface;
  LastSurface = last_surface;
}

// The largest change of U or V that the last 3D phase made, over the mean speed of the 3D
// cells: the depth-averaged residuals say nothing of the 3D field, so a run counts as
// converged only when the 3D field is near its settled state too. The changes of the 3D
// phases of this run, in order.
double PhaseChange = 0.0;
std::vector<double> PhaseChanges;

const RunStartReset kFreshRun([] {
  Forces = ColumnForces();
  PhaseChange = 0.0;
  PhaseChanges.clear();
});

// How far the 3D field still is from its settled state, over the mean speed: the change of
// the last phase and all those still to come, which shrink by the ratio the last phases shrank
// by (over up to ten steps). The 3D phase takes a change back slowly (it passes on a quarter
// of its new face fluxes, and the columns take half of the force they miss): on a 50 m
// channel with a dry stub from the bank each step took back only 2.6 % of what was left, and
// the run stood 1.1e-2 of the mean speed from its settled field when its last step changed the
// velocities by 3e-4 of it. Below 1e-6 a change is taken as settled whatever its ratio, which
// the digits of the velocities blur there. -1 when the changes did not shrink.
double DistanceToSettled() {
  const size_t n = PhaseChanges.size();
  if (n == 0) return 0.0;
  const double last = PhaseChanges[n - 1];
  if (!(last >= kConvergenceLimit * 1e-3)) return last;
  const size_t w = std::min<size_t>(10, n - 1);
  if (w == 0) return last;
  const double before = PhaseChanges[n - 1 - w];
  if (!(before > 0.0)) return last;
  const double ratio = std::pow(last / before, 1.0 / static_cast<double>(w));
  if (!(ratio < 1.0)) return -1.0;
  return last / (1.0 - ratio);
}

void MeasurePhaseChange(const std::vector<double>& u, const std::vector<double>& v) {
  double speed = 0.0, change = 0.0;
  int n = 0;
  for (int c = FirstCell; c <= LastCell; ++c, ++n) {
    const size_t k = static_cast<size_t>(c - FirstCell);
    speed += std::hypot(Cxvel[c], Cyvel[c]);
    change = std::max(change, std::max(std::fabs(Cxvel[c] - u[k]), std::fabs(Cyvel[c] - v[k])));
  }
  PhaseChange = n > 0 && speed > 0.0 ? change / (speed / n) : 0.0;
  PhaseChanges.push_back(PhaseChange);
}

// The share of its new face fluxes that a 3D phase passes on to the next one. The momentum
// steps of a phase convect with the face fluxes the phase before left, and the fluxes of their
// velocities become the next phase's: where the flow turns back on itself, as in the lee of a
// dry line, taking the whole of them made the fluxes and the velocities swing against each
// other from one outer step to the next (the option sweep's drawn bed flow976292, a dry line,
// an island and a bend: after 2 000 outer steps the phase still changed the velocities by 0.35
// of the mean speed, and the bed and its mirror image, caught at other points of the swing,
// ended 0.37 of it apart; half of them swung as well). Each set of fluxes closes every cell
// and carries each column side's flux, and so does the blend of two of them: the settled
// state is the same whatever the share. Only a steady water run blends them; a time step
// takes the fluxes of its own flow.
constexpr double kPhaseFluxShare = 0.25;

// The 3D phase of the hydrostatic driver: U, V (and k, epsilon) on the copied pressure, no
// pressure correction, each column held to its column cell's discharge, then W from
// continuity.
void HydrostaticPhase(int b) {
  SetRoutineText(" MB-Flow 3D-Hystat    ");
  const std::vector<int> column_of = ColumnCellOfCells(b);
  const std::vector<double> u_before(Cxvel + FirstCell, Cxvel + LastCell + 1);
  const std::vector<double> v_before(Cyvel + FirstCell, Cyvel + LastCell + 1);
  for (int n = 1; n <= NoInnerIter; ++n) {
    EquationNo = 1;
    ComputeEddyViscosity(FirstCell, LastCell);
    ComputeCoefficients(FirstSurface, LastSurface);
    if (!Forces.set) StartColumnForces(column_of);
    SpreadColumnForces(column_of);
    MainBlockVelocities();
    if (ErrorBreak.load() == 1) {
      Log("\nThe hydrostatic flow stopped: a cell has no central coefficient\n");
      EndProcess(-1);
    }
    HoldColumnVelocities(column_of);
    if (!NoTurbulenceEquations()) {
      SolveTurbulenceEquation(5);
      SolveTurbulenceEquation(6);
    }
    RestoreCf();
  }
  const std::vector<double> flux_before(Fflux + FirstSurface, Fflux + LastSurface + 1);
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  MatchColumnFluxes(column_of);
  if (Forces.phases > 0 && WaterOnly() && !Transient()) {
    for (int s = FirstSurface; s <= LastSurface; ++s) {
      const double before = flux_before[static_cast<size_t>(s - FirstSurface)];
      Fflux[s] = before + kPhaseFluxShare * (Fflux[s] - before);
    }
    MatchColumnFluxes(column_of);  // the column faces' fluxes may have moved since
  }
  ++Forces.phases;
  for (int c = FirstCell; c <= LastCell; ++c)
    Csource[c] = -(Flux(Csurfe[c]) - Flux(Csurfw[c]) + Flux(Csurfn[c]) - Flux(Csurfs[c]));
  RebuildVerticalVelocity(F69Option4);
  MeasurePhaseChange(u_before, v_before);
  if (NoConstituents > 0) {
    SolveWaterQuality();
    if (P9Option != 0 && Multiple(Iter.load(), P9Option)) WriteCompres();
  }
}

// The face fluxes of the 3D grid for the state the columns took from their column cells
// (F 68 3): the fluxes of the handed-down velocities, held to the column cells' face fluxes so
// that every section carries what the depth-averaged solution carries, and the vertical faces
// closing each cell's continuity from the top down. W stays 0, as the driver leaves it; the
// fluxes are what a reader or a restart of "result.end" takes the discharge from.
void ColumnStateFluxes(int b) {
  const std::vector<int> column_of = ColumnCellOfCells(b);
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  MatchColumnFluxes(column_of);
  for (int c = FirstCell; c <= LastCell; ++c)
    Csource[c] = -(Flux(Csurfe[c]) - Flux(Csurfw[c]) + Flux(Csurfn[c]) - Flux(Csurfs[c]));
  RebuildVerticalVelocity(0);
  for (int c = FirstCell; c <= LastCell; ++c) Czvel[c] = 0.0;
}

void TimeoWhenDue(Mode mode) {
  if (NoTimeoRecords <= 0 || SedimentComputed() || stimet < TimeoRecords[0].time) return;
  if (mode == kHystat && !(stimet > 1e-10)) return;
  if (Multiple(Iter.load(), TimeoInterval) || Iter.load() == 2) WriteTimeSeries();
}

void RunDepthAveraged(Mode mode) {
  // The column block's sweep order serves this driver only.
  struct GroupSweepsEnd {
    ~GroupSweepsEnd() { ClearGroupSweeps(); }
  } group_sweeps_end;
  flowdriver::EntryCf = Cf;
  flowdriver::EntryCfOld = Cf_old;
  FlowStopReason = kFlowStopNone;
  PhaseChange = 0.0;
  PhaseChanges.clear();
  // The sediment loop calls the driver once per time step: the forces carry on from step to
  // step there, as the flow does.
  if (WaterOnly()) ResetColumnForces();
  RefuseRunWithoutInnerIterations();
  RefuseGridWithoutWater();
  RefuseNarrowGapLine(mode == kHystat ? "F 68 1 (the hydrostatic depth-averaged driver)" : "F 68 3 (the depth-averaged driver)", true);
  const int b = ColumnBlock();
  if (b == 0 || b != NoBlocks) {
    Log("The grid has no depth-averaged column block: generate the grid with F 68 set\n");
    EndProcess(1);
  }
  metric();
  CutDryColumnSides(b);
  SetMirrorSweepOrder(b);
  InitFlowComputation();
  if (ResultFileRead.load() == 1 && WaterOnly()) {
    ColumnCellsFromColumns(b);
    ColumnFluxesFromColumns(b);
  }
  if (FluxesInitialised == 0) {
    ApplyInflowBoundary();
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    FluxesInitialised = 1;
  }
  // A steady run takes the pressure-weighted part of a face flux in part where it is large
  // against the interpolated flux (the faces' own rule for a two-iteration cycle; a settled
  // field is the same whatever the share). Beside an island the column block's inner
  // iterations swung in such a cycle and came back to the same state at every outer step: on
  // the option sweep's flow888712 the residuals stood at U 5e-2 from step 7 on, and in the lee
  // of the fixed bed "bar"'s tip they wandered between 1e-2 and 0.4 for 8 000 steps; both now
  // converge within 100 steps (every residual below 1e-14). Set after the start's own face
  // fluxes, which are made before any central coefficient exists and would be the first share.
  RelaxFaceSmoothing(WaterOnly() && !Transient());
  struct SmoothingEnd {
    ~SmoothingEnd() { RelaxFaceSmoothing(false); }
  } smoothing_end;
  CreateTimeoFile();
  for (int c = 1; c <= NoCells; ++c) Ccelltype[c] = 0;
  for (int c = BlockTable[b].firstcell; c <= BlockTable[b].lastcell && c <= NoCells; ++c) Ccelltype[c] = 1;
  if (ResultFileRead.load() == 1 && WaterOnly() && mode == kHystat && !Transient()) ColumnTurbulenceFromVelocities(b);
  // A time step's k and epsilon of the column cells are those of the step before, not those
  // their equations settle on: found again as in a steady run they took the continued run of
  // a dry stub 5.4e-3 of the mean speed from the uninterrupted one after 15 + 15 steps of 20 s,
  // against 2.4e-3 from the volume means. The file has no place for them; the user is told.
  if (ResultFileRead.load() == 1 && WaterOnly() && mode == kHystat && Transient() && !NoTurbulenceEquations())
    Log("The time steps of F 68 1 go on from \"result\", which holds the 3D cells only: the column cells' k and "
        "epsilon start from the volume means of their columns, not from the column block's own values, and the "
        "continued run differs from an uninterrupted one (by 2.4e-3 of the mean speed after 15 + 15 steps beside a "
        "dry stub). Continue a run over its whole time where that matters\n");
  if (WaterOnly()) Iter = 1;
  if (Transient()) StartTimeSteps();

  while (Iter.load() <= iterGlobalMax) {
    DecideQuiet(mode);
    WholeGrid();
    if (Transient()) BeginTimeStep(false);
    SetRoutineText(" MB-Flow 2D ");
    int made = 0;
    for (int n = 1; n <= 20 * NoInnerIter; ++n) {
      DepthAveragedIteration(b, n);
      made = n;
      if (!Judge(n) || (n == 1 && !GroupsBalance(mode))) {
        RestoreCf();
        return;
      }
      if (Transient() && ResMax < F54_1) break;
    }
    LastInnerCount = made;
    HandDown(b, mode);
    FirstCell = 1;
    FirstSurface = 1;
    LastCell = BlockTable[NoBlocks - 1].lastcell;
    LastSurface = BlockTable[NoBlocks - 1].lastsurface;
    if (mode == kHystat) HydrostaticPhase(b);
    else ColumnStateFluxes(b);
    if (P10Option != 0 && Multiple(Iter.load(), P10Option)) WriteOutputFiles();
    TimeoWhenDue(mode);
    Iter = Iter.load() + 1;
  }
  // These drivers have no convergence stop of their own: a steady run ends with the verdict
  // the other drivers log, converged when the depth-averaged residuals are below their limit
  // and (F 68 1) the 3D field is within that limit of its settled state, and writes what it
  // has; a transient run writes the state of its last time step.
  const bool steady_end = WaterOnly() && !Transient() && ErrorBreak.load() == 0;
  const double distance = mode == kHystat ? DistanceToSettled() : 0.0;
  const bool settled = mode != kHystat || (PhaseChange < kConvergenceLimit && distance >= 0.0 && distance < kConvergenceLimit);
  if (Transient() || !(ResMax < kConvergenceLimit) || !settled) {
    if (steady_end && !settled) {
      Log("The 3D phase changed the velocities by %e of the mean speed in its last outer step\n", PhaseChange);
      if (distance >= 0.0)
        Log("At the rate its changes shrank over its last steps the 3D field is still %e of the mean speed from its "
            "settled state: give K 1 more outer steps\n",
            distance);
      else
        Log("The changes of the 3D phase did not shrink over its last steps: the 3D field has not settled\n");
    }
    FinishFlowRun(Iter.load() - 1, ResMax);
  } else if (steady_end) {
    Log("Solution converged\n");
    SetStatusText("Solution converged  ");
    FlowStopReason = kFlowStopConverged;
    SetWriteReasonText("Written from the depth-averaged driver at its last iteration");
    WriteOutputFiles();
  }
  ColumnForceX.clear();
  ColumnForceY.clear();
  RestoreCf();
}

}  // namespace

void RebuildVerticalVelocity(int rule) {
  if (rule < 0 || rule > 4) return;
  for (int t = FirstCell; t <= LastCell; ++t) {
    if (Ccellt[t] != 0 || Ccellb[t] < 1) continue;  // a column of one cell keeps its W
    std::vector<int> cells;
    ForEachCellDown(t, [&](int c) { cells.push_back(c); });  // top down
    if (rule == 4) {
      double s = 0.0, h = 0.0;
      for (int c : cells) {
        s += Csource[c];
        h += Ckdist[c];
      }
      const double r = s / (h + 1e-20);
      for (int c : cells) Csource[c] -= r * Ckdist[c];
    }
    switch (rule) {
      case 0:
      case 4: {
        // From the top down every cell passes its net horizontal outflow through its bottom.
        double sum = 0.0;
        for (int c : cells) {
          sum -= Csource[c];
          if (Ccellb[c] >= 1) SetFlux(Csurfb[c], sum);
        }
        for (int c : cells) VelocityFromFaces(c);
        break;
      }
      case 1: {
        // From the bottom up every cell passes its net horizontal inflow through its top.
        double sum = 0.0;
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
          sum += Csource[*it];
          if (Ccellt[*it] >= 1) SetFlux(Csurft[*it], sum);
        }
        for (int c : cells) VelocityFromFaces(c);
        break;
      }
      case 2:
      case 3: {
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
          const int c = *it;
          const double a = TopArea(c);
          if (!(a > 0.0)) continue;
          if (rule == 2) Czvel[c] = -0.001 * Csource[c] / a;
          else Czvel[c] = 0.8 * Czvel[c] - 0.0002 * Csource[c] / a;
        }
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
          const int c = *it, above = Ccellt[c];
          if (above < 1) continue;
          const double a = TopArea(c), f = 500.0 * (Czvel[c] + Czvel[above]) * a;
          if (rule == 2) SetFlux(Csurft[c], f);
          else SetFlux(Csurft[c], 0.8 * Flux(Csurft[c]) + 0.2 * f);
        }
        break;
      }
      default:
        break;
    }
  }
}

void WaterSolve2DHystat() { RunDepthAveraged(kHystat); }

void WaterSolve2D() { RunDepthAveraged(kColumnsOnly); }
