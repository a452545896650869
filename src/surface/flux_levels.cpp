// The flux level equation of F 36 5 and 6: the level change of every water column from the
// mass fluxes through its sides in the last flow iteration, upwind: a side through which
// water enters links the column to the neighbour it comes from, a side through which it
// leaves adds to the column's own coefficient. The solved changes together hold the water
// the discharge groups bring in over the step (see KeepVolume). The grid points then move by
// the mean change of their columns.
#include <algorithm>
#include <vector>

#include "flow/nested_boundary.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/shared_values.h"  // FirstCell, LastCell, the groups' water since the last update
#include "solver/gauss_seidel.h"
#include "surface/level_equations.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

// The flow computation keeps no flux on a face with a cell on one side only: the discharge
// of an inflow or outflow group enters its cells' continuity as a source, spread over the
// group's faces by their areas. The level equation takes it back onto those faces (kg/s,
// positive from Fcell1 to Fcell2 as Fflux), so that the columns at the inflow and the outlet
// see the water that passes them; without it the inflow column drains and the outlet column
// fills by a column's discharge in every second.
std::vector<double> OpenFaceFlux;

// The net discharge of the groups into the grid through their wet open faces (kg/s), and
// the columns of one assembly that store water (bottom cells of the solved range), with
// those the flow passes (an outflowing side) and their bottom area (m2).
double OpenFaceInflow = 0.0;
std::vector<int> StoringColumns;
std::vector<int> FlowingColumns;
double FlowingArea = 0.0;
const RunStartReset kFreshRun([] {
  OpenFaceFlux.clear();
  OpenFaceInflow = 0.0;
  StoringColumns.clear();
  FlowingColumns.clear();
  FlowingArea = 0.0;
});

void CollectOpenFaceFluxes() {
  OpenFaceFlux.assign(NoSurfaces + 1, 0.0);
  OpenFaceInflow = 0.0;
  for (int g = 1; g <= 9 && g < kDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    const int n = std::min(d.surfaces, kGroupMaxSurfaces);
    double area = 0.0;
    for (int k = 0; k < n; ++k) {
      const int s = d.surf[k];
      if (s >= 1 && s <= NoSurfaces && (Fcell1[s] == 0) != (Fcell2[s] == 0)) area += Fareas[s];
    }
    if (!(area > 0.0)) continue;
    const double q = GroupDischarge[g] * (d.inflow == 1 ? 1.0 : -1.0);  // into the grid
    OpenFaceInflow += q;
    for (int k = 0; k < n; ++k) {
      const int s = d.surf[k];
      if (s < 1 || s > NoSurfaces || (Fcell1[s] == 0) == (Fcell2[s] == 0)) continue;
      const double in = q * Fareas[s] / area;
      OpenFaceFlux[s] = Fcell1[s] == 0 ? in : -in;
    }
  }
  // A nested block takes its water from its parent as a source of its edge cells too.
  AddNestedEntryFluxes(OpenFaceFlux);
}

double Flux(int s) { return Fflux[s] + (s >= 1 && s < static_cast<int>(OpenFaceFlux.size()) ? OpenFaceFlux[s] : 0.0); }

// Column flux of a side (kg/s) over the cells from p upward, through the faces `face`.
template <class Face>
double ColumnFlux(int p, Face face) {
  double f = 0.0;
  WalkColumnUp("AssembleLevelEquation2D", p, [&](int c) { f += Flux(face(c)); });
  return f;
}

// The equation of bottom cell p, whose column's top cell is t.
void AssembleColumn(int p, int t) {
  const double storage = Fareas[Csurfb[p]] / TimeStep;
  Cap[p] = storage;
  // Height of a side: the two vertical edges of the column on that side.
  const double south = Pz[Cpoint5[t]] + Pz[Cpoint6[t]] - Pz[Cpoint1[p]] - Pz[Cpoint2[p]] + 1e-20;
  const double north = Pz[Cpoint7[t]] + Pz[Cpoint8[t]] - Pz[Cpoint3[p]] - Pz[Cpoint4[p]] + 1e-20;
  const double west = Pz[Cpoint5[t]] + Pz[Cpoint8[t]] - Pz[Cpoint1[p]] - Pz[Cpoint4[p]] + 1e-20;
  const double east = Pz[Cpoint7[t]] + Pz[Cpoint6[t]] - Pz[Cpoint3[p]] - Pz[Cpoint2[p]] + 1e-20;
  // South and west: the column is the second cell of the face, a positive flux enters it.
  const double qs = ColumnFlux(p, [](int c) { return Csurfs[c]; });
  const double qw = ColumnFlux(p, [](int c) { return Csurfw[c]; });
  // North and east: the column is the first cell, a positive flux leaves it.
  const double qn = ColumnFlux(p, [](int c) { return Csurfn[c]; });
  const double qe = ColumnFlux(p, [](int c) { return Csurfe[c]; });
  // The source is what the whole column gains through its sides (m3/s), the depth-integrated
  // continuity of its water. The top cell's side balance alone is not the water the column
  // stores: where the flow turns over within the depth (the secondary current of a bend, the
  // water flowing outwards at the surface and inwards near the bed) the top cell passes what it
  // gains on through its bottom face, in a flow that has settled as much as before. Taken as a
  // level change it raised the outer bank of a 90-degree bend by a little at every step, and
  // the reach after the bend stood tilted 9.4 cm across 8 m after 600 s and 18.5 cm after
  // 1 200 s, and still tilting.
  Csource[p] = 0.001 * (qs + qw - qn - qe);
  const double fs = qs / south, fw = qw / west, fn = qn / north, fe = qe / east;
  if (fs > 0.0) Cas[p] = fs;
  else Cap[p] += -fs;
  if (fw > 0.0) Caw[p] = fw;
  else Cap[p] += -fw;
  if (fn < 0.0) Can[p] = -fn;
  else Cap[p] += fn;
  if (fe < 0.0) Cae[p] = -fe;
  else Cap[p] += fe;
  if (Cap[p] <= 0.0) {
    // No storage (no time step) and nothing leaving: the column keeps its level.
    LogOnce("flux level no diagonal", "Warning: a column without time step or outflow in the flux level equation keeps its level\n");
    Cap[p] = 1.0;
    Csource[p] = Cas[p] = Caw[p] = Can[p] = Cae[p] = 0.0;
    return;
  }
  if (p < FirstCell || p > LastCell) return;  // not solved
  // A nested block's columns lie over the parent's, which hold the reach's water; the block
  // passes on what it takes in.
  if (NestedBlockCell(p)) return;
  StoringColumns.push_back(p);
  if (Cap[p] > storage) {
    FlowingColumns.push_back(p);
    FlowingArea += Fareas[Csurfb[p]];
  }
}

// The groups' net inflow (m3) since the previous level update: the steps finished since then
// (each with its own discharges) and the step in progress. Between updates the levels stand
// still, so an update that held only one time step's net inflow lost the rest of a rise or
// fall (a filling reservoir rose by a tenth of its inflow with an update every ten steps).
// The discharge of the update's moment times the time since the previous update was not
// enough either: the updates wait for the residuals to fall below F 224, the first one of a
// run had no previous update to measure from, and skipped ones leave long intervals over
// which a series' discharges change; a reservoir drawdown of 900 m3 kept 117 m3 (first update
// at 40 s) and with the data sets' default solver settings 151 m3 of it.
double NetInflowSinceUpdate() { return GroupWaterSinceUpdate + 0.001 * OpenFaceInflow * TimeStep; }

// The solved changes together add to the reach what the groups bring in over the time step,
// which they did not for two reasons. The open faces of an outflow group are an
// outflowing side of their columns, so the outlet column follows its upstream neighbour as
// every column does; but on a rise that side let water out of the equation, while the
// group's discharge is fixed and no more leaves the flow: on a 144 m channel with equal
// inflow and outflow some 0.07 % of the discharge, 0.5 % of the water in 600 s. And the
// iterative solve stops with a
// residual (0.02 m3/s summed over the columns of a channel with a dry bank). The difference
// goes to the columns the flow passes, alike, a level shift over the reach, as a long wave
// spreads a change of volume far faster than the flow carries it; a column of still water
// keeps its level.
void KeepVolume() {
  if (!(FlowingArea > 0.0)) return;
  double changed = 0.0;
  for (int c : StoringColumns) changed += Cf[c] * Fareas[Csurfb[c]];
  const double shift = (NetInflowSinceUpdate() - changed) / FlowingArea;
  for (int c : FlowingColumns) Cf[c] += shift;
}

// The column balances hold a column's change over its whole plan area, but where the water's
// edge crosses a column only its wet part holds water: on a channel whose last grid line is a
// bank 1.5 m high, with the water falling 0.5 m off the bank the grid kept 12.9 % of the
// drawdown the groups took out, and rising over it, it missed 4.8 % of the rise. The grid's
// water itself (its points' depths, a corner below its bed counting as dry) is therefore held
// at what it held before the update plus the groups' net inflow, on a grid of one block.
bool HoldsBlockWater() { return NoBlocks == 1 && BlockTable[1].special == 0; }

int ColumnCell(int i, int j) { return InStructuredTables(i, j) ? Bottom(i, j) : 0; }

// A grid point at or below its bed holds no water: it takes its columns' change as the water
// surface carried on over the dry bed. But a point that lies on its bed (a dry bank as the
// start surface gives it) rose with the water in the bank column beside it while that water
// stayed far below it: a reservoir filling 0.27 m under the top of a bank 2 m high left the
// bank's grid points 0.27 m above their bed, 0.5 m above the water, and the grid counted a
// film of that depth on the bank. A dry point therefore rises at most to the highest new level
// of the wet points around it (or stays where it is, if that is lower); once the water rises
// above it, it follows.
class DryPoints {
 public:
  DryPoints() : rows_(jnumber + 2), before_(static_cast<size_t>(inumber + 2) * rows_, 0.0), state_(before_.size(), 0) {}
  void Note(int i, int j) {
    before_[At(i, j)] = Z(i, j);
    state_[At(i, j)] = Z(i, j) <= Zb(i, j) ? kDry : kWet;
  }
  void KeepBelowTheWater() const {
    for (int i = 1; i <= inumber; ++i)
      for (int j = 1; j <= jnumber; ++j) {
        if (state_[At(i, j)] != kDry || !(Z(i, j) > before_[At(i, j)])) continue;
        double water = before_[At(i, j)];
        for (int p = i - 1; p <= i + 1; ++p)
          for (int q = j - 1; q <= j + 1; ++q)
            if (p >= 1 && p <= inumber && q >= 1 && q <= jnumber && state_[At(p, q)] == kWet) water = std::max(water, Z(p, q));
        Z(i, j) = std::min(Z(i, j), water);
        Zc(i, j) = Z(i, j);
      }
  }

 private:
  static constexpr char kDry = 1, kWet = 2;
  size_t At(int i, int j) const { return static_cast<size_t>(i) * rows_ + static_cast<size_t>(j); }
  const int rows_;
  std::vector<double> before_;
  std::vector<char> state_;
};

}  // namespace

void AssembleLevelEquation2D() {
  Fflux[0] = 0.0;
  CollectOpenFaceFluxes();
  StoringColumns.clear();
  FlowingColumns.clear();
  FlowingArea = 0.0;
  for (int c = 1; c <= NoCells; ++c) {
    Csource[c] = Cas[c] = Can[c] = Cae[c] = Caw[c] = 0.0;
    // Couplings left from the last flow equation would tie the columns to their upper cells.
    Cat[c] = Cab[c] = 0.0;
    if (Caee && Caww && Cass && Cann && Catt && Cabb) Caee[c] = Caww[c] = Cass[c] = Cann[c] = Catt[c] = Cabb[c] = 0.0;
    if (Ccellb[c] != 0) Cap[c] = 1e20;
    else AssembleColumn(c, Top(c));
  }
  for (int c = 1; c <= NoCells; ++c) Cf[c] = 0.0;
  Cf[0] = 0.0;
  SolveCurrentEquation();
  Cf[0] = 0.0;
  KeepVolume();
  const bool hold = HoldsBlockWater();
  const double water = hold ? WaterOfBlock(BlockTable[1]) + NetInflowSinceUpdate() : 0.0;
  DryPoints dry;
  for (int i = 1; i <= inumber; ++i)
    for (int j = 1; j <= jnumber; ++j) {
      int m = ColumnCell(i, j + 1), n = ColumnCell(i, j), o = ColumnCell(i + 1, j + 1), p = ColumnCell(i + 1, j);
      if (m + n + o + p <= 0) continue;
      FillPointColumns(n, m, o, p);
      const int count = (m != 0) + (n != 0) + (o != 0) + (p != 0);
      const double change = (Cf[m] + Cf[n] + Cf[o] + Cf[p]) / (count + 1e-20);
      dry.Note(i, j);
      Z(i, j) += change;
      Zc(i, j) = Z(i, j);
    }
  dry.KeepBelowTheWater();
  if (hold) {
    HoldBlockWater(BlockTable[1], water);
    for (int i = 0; i <= inumber; ++i)
      for (int j = 0; j <= jnumber; ++j)
        if (InStructuredTables(i, j)) Zc(i, j) = Z(i, j);
  }
  StartGroupWaterCount();  // the water since this update is counted from here
}
