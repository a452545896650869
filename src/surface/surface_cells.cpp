// The surface-cell method: every water column of a block moves its four corner levels by a
// level change E taken from its top cell (pressure head, mass balance or surface velocity,
// chosen by F 36); boundary levels, slope limits and smoothing follow, then the grid is
// regenerated. In slide runs the same rule moves the top of the sliding soil of the slide
// block and carries it to the bed of the block in front of it.
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "control/control_table.h"
#include "grid/appended_blocks.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "gridgen/slide_block.h"
#include "model/run_start.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"
#include "output/run_balance.h"
#include "solver/fluxes.h"
#include "solver/pressure_source.h"
#include "solver/sources.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/params_gkpw.h"
#include "model/solver_options.h"
#include "control/timei.h"
#include "model/timeseries_arrays.h"
#include "model/surface_options.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

constexpr double kRhoG = 9810.0;  // Pa per m of water

double Flux(int s) { return s >= 1 && s <= NoSurfaces ? Fflux[s] : 0.0; }

// Discharge (kg/s, positive into the water) that the discharge groups carry into each cell.
// The groups enter the flow as sources of the cells next to their faces, so those faces carry
// no flux: a top cell's balance that left them out would let the inflow column keep the water
// of its top cell's share of the inflow and the outflow column lose none through its own.
std::vector<double> GroupInflow;

void CollectGroupInflow() {
  GroupInflow.assign(static_cast<size_t>(NoCells) + 1, 0.0);
  // The pressure correction's own rules, on a cleared source that is given back afterwards.
  std::vector<double> kept(Csource, Csource + NoCells + 1);
  std::fill(Csource, Csource + NoCells + 1, 0.0);
  AddGroupTerms();
  std::copy(Csource, Csource + NoCells + 1, GroupInflow.begin());
  std::copy(kept.begin(), kept.end(), Csource);
  GroupInflow[0] = 0.0;
}

double GroupIn(int c) { return c >= 1 && c < static_cast<int>(GroupInflow.size()) ? GroupInflow[c] : 0.0; }

// Depth-averaged velocity and half depth sum of the column above bottom cell B.
struct ColumnMean {
  double um = 0.0, vm = 0.0, kd = 0.0;
  int cells = 0;
};
ColumnMean MeanOf(int B) {
  ColumnMean m;
  double su = 0.0, sv = 0.0;
  m.cells = WalkColumnUp("surface_tfs", B, [&](int c) {
    su += Cxvel[c] * Ckdist[c];
    sv += Cyvel[c] * Ckdist[c];
    m.kd += Ckdist[c];
  });
  if (m.kd > 0.0) m.um = su / m.kd, m.vm = sv / m.kd;
  return m;
}

// The continuity part of the level change: the net mass inflow into the top cell T over the
// time step, spread over the horizontal area of its top face.
double ContinuityChange(int T) {
  const double net =
      Flux(Csurfe[T]) - Flux(Csurfw[T]) + Flux(Csurfn[T]) - Flux(Csurfs[T]) - Flux(Csurfb[T]) - GroupIn(T);
  return -net * 0.001 / (Faz[Csurft[T]] + 1e-20) * TimeStep;
}

// The kinematic part: the velocity with which the water crosses the surface, over the time
// step. The sliding soil of a slide block takes the centre velocity of its top cell, which the
// slide steps set. On water that centre velocity is no surface velocity: it is interpolated
// between faces whose mass fluxes the flow's continuity holds, and in the thin top cells and
// wedges at a water's edge it is far from them (0.30 m/s up in a 0.12 m top cell on a bank whose
// face below carries 0.01 m/s; 1.2 m/s down in a single cell on a bank that carried no flux
// at all). The edge then moved by decimetres per step and the runs diverged, the sooner the more
// vertical levels the grid had. The water's part takes the normal velocity through the face
// under the top cell, from that face's mass flux: the rate at which the water crosses the grid
// surface that lies next below the water's surface and follows it. It is the velocity the
// flow's continuity holds, zero where the top cell stands on the bed, and it differs from the
// continuity part only by the top cell's own side fluxes.
double KinematicChange(int T, bool water) {
  const int St = Csurft[T];
  if (!water)
    return (Cxvel[T] * Fareax[St] + Cyvel[T] * Fareay[St] + Czvel[T] * Faz[St]) / (Faz[St] + 1e-20) * TimeStep;
  const int Sb = Csurfb[T];
  if (Sb < 1 || Sb > NoSurfaces) return 0.0;
  return Flux(Sb) * 0.001 / (Faz[Sb] + 1e-20) * TimeStep;
}

// Horizontal net outflow of cell c (kg/s), through its side faces and its discharge groups.
double SideOutflow(int c) {
  return Flux(Csurfe[c]) - Flux(Csurfw[c]) + Flux(Csurfn[c]) - Flux(Csurfs[c]) - GroupIn(c);
}

// Mean of the lowest movable bed level at the four corners of column (i, j).
double MeanLowestBed(int i, int j) {
  if (!Surfaces || SurfacesPlanes <= 3) return -1e20;
  double** s = Surfaces[3];
  return 0.25 * (s[i - 1][j - 1] + s[i][j - 1] + s[i][j] + s[i - 1][j]);
}

// A level fall never takes the surface below the lowest movable bed.
double NoFallBelowMovableBed(double E, int T, int i, int j) {
  return std::max(E, -std::max(0.0, TopLevel(T) - MeanLowestBed(i, j)));
}

// Rising slide material takes up water: the solid fraction of the bed's top layer changes,
// and the rise is scaled by F 332.
double SoilRise(double E, int T, int bed) {
  if (Bsolidfraction && Bsolidfraction[1]) {
    const double d = TopLevel(T) - 1.8 + E;
    const double f = Bsolidfraction[1][bed];
    const double denominator = (1.0 - f) * d + (F332_1 - 1.0) * E + d * f;
    if (denominator != 0.0) Bsolidfraction[1][bed] = d * f / denominator;
    else LogOnce("surface_tfs solid fraction", "surface_tfs: solid fraction kept where its divisor is 0\n");
  }
  return E * F332_1;
}

// F 359: no rise where the surface current is slower than the first value.
double CurrentLimit(double E, int T) {
  if (!(F359_1 > 0.001)) return E;
  const double s = std::hypot(Cxvel[T], Cyvel[T]);
  return s > F359_1 ? std::min(E, (s - F359_1) * F359_2 * TimeStep) : std::min(E, 0.0);
}

// The slide block: the last block whose special field is 1; 0 when there is none.
int SlideBlock() {
  int s = 0;
  for (int b = 0; b <= NoBlocks && b < kBlockTableSize; ++b)
    if (BlockTable[b].special == 1) s = b;
  return s;
}

int BedOf(int B) {
  const int bed = Cbedcell[B];
  return bed >= 1 && bed <= NoBedCells ? bed : 0;
}

// A column of one cell has no cell below its top cell, so the pressure correction holds that
// cell's continuity as it holds any cell's (the surface condition ties a top cell to the cell
// below it), and its balance is nil at every step: the balance rules never moved it. Its pressure
// then does what a rigid lid's does and holds the head by which its level differs from the one
// the flow asks for: the pressure at its surface, its pressure less the weight of the water
// above its centre. On a bank whose water's edge columns hold one cell, their corners moved only
// by the shares of the deeper columns beside them and by the volume shift, and the flow's start
// left them where it put them: on a channel 144 m x 10 m whose bed rises 0.25 m a grid line
// across (16 m x 2 m columns, 6 m3/s), F 36 16 and 12 ended 600 s with the bank line 12 to 14 cm
// under the water beside it over the lower half of the reach, while those columns' pressures
// held 7 to 11 cm of head. A balance rule moves such a column by that head.
//
// The rules that move a column by its whole balance of a time step (F 36 12, 16 and 18) take
// it in full. F 36 11 moves a column by a tenth (F 175) of its top cell's balance, and its
// surface on that bank does not settle with the head either: in full it left the smooth shape
// within 45 s, with its tenth it ended 600 s with two lines standing 5 cm above the lines beside
// them; it keeps its balance.
//
// Not every such head is a level, though. Where the water is drawn through a shallow section
// toward a free outflow, the flow of a lid speeds up through it and its pressure falls by the
// velocity head, metres under the surface in water 0.4 m deep (the drawdown of a channel 240 m x
// 8 m toward its free outlet at 6 m3/s): moved by it, the columns before the outlet fell dry one
// after the other and the outflow section with them within 25 s. A column is moved by its head
// only while that head lies no more than a quarter of its depth under its surface; the columns
// that hold a group's discharge keep the boundary rules' levels.
double LidHead(int T) { return Cpres[T] / kRhoG - Ckdist[T]; }
constexpr double kDrawnHead = 0.25;  // share of the column's depth
bool WholeBalanceCellRule() { return BalanceOnlyCellRule() && !SurfaceMethodIs(kTopBalanceCells); }

// Level change of the column with bottom cell B and top cell T by the rule of F 36; false when
// the column has no top face to spread it over.
bool LevelChange(int B, int T, int i, int j, bool water, double* out, double* swell) {
  const int St = Csurft[T];
  if (St < 1 || St > NoSurfaces || !(Fareas[St] > 0.0)) {
    LogOnce("surface_tfs top face", "surface_tfs: a column without a top face is skipped (column %d %d)\n", i, j);
    return false;
  }
  const double dt = TimeStep, relax = F175_1;
  const double kd = Ckdist[T];
  const double U = Cxvel[T], V = Cyvel[T], W = Czvel[T];
  auto column12 = [&]() {
    double net = 0.0;
    WalkColumnUp("surface_tfs", B, [&](int c) { net += SideOutflow(c); });
    return -net / (1000.0 * Fareas[St]) * dt;
  };
  auto rule15 = [&]() { return 0.5 * (ContinuityChange(T) + KinematicChange(T, water)); };
  double E = 0.0;
  switch (SurfaceMethod()) {
    case kTopPressureCells: E = (Cpres[T] / kRhoG - kd) * relax; break;
    case kTopBalanceCells: E = -(SideOutflow(T) - Flux(Csurfb[T])) / (1000.0 * Fareas[St]) * dt * relax; break;
    case kColumnBalanceCells: E = column12(); break;
    case kTopVelocityCells: E = (U * Fvec_x[St] + V * Fvec_y[St] + W) * dt * relax; break;
    case kKinematicCells: E = KinematicChange(T, water); break;
    case kContinuityKinematicCells: E = rule15(); break;
    case kTopContinuityCells: E = ContinuityChange(T); break;
    case kBoundedInflowCells: {
      const double Qe = Flux(Csurfe[T]), Qw = Flux(Csurfw[T]), Qn = Flux(Csurfn[T]), Qs = Flux(Csurfs[T]);
      const double Qb = Flux(Csurfb[T]);
      E = (std::min(Qb, std::fabs(Qe) + std::fabs(Qw) + std::fabs(Qn) + std::fabs(Qs)) - SideOutflow(T)) * 0.001 /
          (Faz[St] + 1e-20) * dt;
      break;
    }
    case kDepthBlendCells: {
      const double h = 2.0 * MeanOf(B).kd;
      const double a = std::clamp(std::hypot(U, V) / (h + 1e-20) * 3.33333 - 1.0, 0.0, 1.0);
      E = a * rule15() + (1.0 - a) * column12();
      break;
    }
    case kWeightedBlendCells:
    default: {  // and the slide steps' calls for any other value
      E = F254_1 * ContinuityChange(T) + (1.0 - F254_1) * KinematicChange(T, water);
      if (SlideOption >= 1) {
        if (E < 0.0) E = NoFallBelowMovableBed(E, T, i, j);
        const int bed = BedOf(B);
        if (SlideOption == 3 && Bflag)
          for (int k = 0; k < kSlideSlots && BVal[k] != 0; ++k)
            if (BVal[k] == Bflag[bed]) E -= BValLevelChange[k];
        if (SlideOption >= 2 && E > 0.0) {
          const double rise = SoilRise(E, T, bed);
          *swell = rise - E;
          E = rise;
        }
      }
      break;
    }
  }
  if (water && WholeBalanceCellRule() && Ccellb[T] == 0 && GroupIn(T) == 0.0 && PressureHoldsTheWeight()) {
    const double head = LidHead(T);
    if (head >= -kDrawnHead * 2.0 * kd) E = head;
  }
  *out = E;
  return true;
}

// One-sided corner weights (F 179 1 and 2) put a column's level change on the corners its
// flow comes from (in fast flow, goes to). The flow reads a column's level back as the mean
// of its four corners, so the column then rises by the mean of its own change and that of
// its neighbour: a grid point moves by the balance of the column on one side of it, a
// one-sided difference of the discharge, while the level gradient that drives the discharge
// is the central one between column means. That pair grows a wave of any length, fastest
// the short ones, and the part of the moves that alternates from point to point along a grid
// line is seen by no column at all and piles up: the surface builds a saw-tooth along the
// flow and the run diverges. Placing the change so that each column rises by exactly its own
// balance (shares of the rest given back to the corners pass after pass, the alternating part
// taken out) holds a channel of nine columns at 0.5 s steps, but not with 1 s steps or on
// twenty columns. The rules that move a water surface by its columns' balances (F 36 11 to
// 19) therefore take equal shares; the Froude number, its bound on the level change and the
// bottom cell as the test of the open sides stay those of the weights.
bool EqualSharesOfBalances(bool water) { return water && SurfaceCellFlowRule(); }

// The sides of a column on which no column stands: there a corner is shared by the column
// alone, and it takes the share of the missing one as well. The soil of a slide block tells
// them by the neighbours of one cell (`test`). A water column tells them by all its cells: the
// top cell of a column beside a shallower one (fewer cell layers) has no neighbour on that
// side although a column stands there, and taken as open, the two corners it shares with
// that column took double shares, so the column put one and a half times its balance on its
// corners, and the shared points got the shallower column's own share on top.
struct OpenSides {
  bool s = false, n = false, w = false, e = false;
};
OpenSides OpenSidesOf(int B, int test, bool water) {
  if (!water) return {Ccells[test] == 0, Ccelln[test] == 0, Ccellw[test] == 0, Ccelle[test] == 0};
  OpenSides open{true, true, true, true};
  WalkColumnUp("surface_tfs", B, [&](int c) {
    open.s = open.s && Ccells[c] == 0;
    open.n = open.n && Ccelln[c] == 0;
    open.w = open.w && Ccellw[c] == 0;
    open.e = open.e && Ccelle[c] == 0;
  });
  return open;
}

// Corner weights of a column (SW, NW, SE, NE) and the cell whose neighbours tell the open
// sides; the level change E may be raised to the critical-flow bound.
struct Weights {
  double sw = 0.25, nw = 0.25, se = 0.25, ne = 0.25;
};
Weights CornerWeights(int B, int T, bool water, double* E) {
  Weights w;
  int test = T;
  if (F179_1 == 1 || F179_1 == 2) {
    test = B;
    const ColumnMean m = MeanOf(B);
    double um = m.um, vm = m.vm;
    const double Fr = std::sqrt((um * um + vm * vm) / (19.62 * m.kd + 1e-20));
    if (const int bed = BedOf(B); bed > 0 && Bfroude) Bfroude[bed] = Fr;
    double base = 0.0;
    switch (F179_2) {
      case 1: base = 1.0 / (Fr + 1e-4); break;
      case 2: base = 1.0; break;
      case 3: base = 1.0 / ((Fr + 1e-4) * (Fr + 1e-4)); break;
      case 4: base = 1.0 / std::sqrt(Fr + 1e-4); break;
      default: break;
    }
    *E = std::max(*E, (um * um + vm * vm) / 981.0 - 2.0 * m.kd);
    if (F179_1 == 2) {
      um = Cxvel[B] + Cxvel[Ccellw[B]] + Cxvel[Ccelle[B]] + Cxvel[Ccells[B]] + Cxvel[Ccelln[B]];
      vm = Cyvel[B] + Cyvel[Ccellw[B]] + Cyvel[Ccelle[B]] + Cyvel[Ccells[B]] + Cyvel[Ccelln[B]];
    }
    const int P1 = Cpoint1[B], P2 = Cpoint2[B], P3 = Cpoint3[B], P4 = Cpoint4[B];
    const double a = um * (Px[P3] - Px[P1]) + vm * (Py[P3] - Py[P1]);
    const double c = um * (Px[P2] - Px[P4]) + vm * (Py[P2] - Py[P4]);
    // Slow flow loads the corners the flow comes from, fast flow those it goes to.
    const double s = Fr < 1.0 ? 1.0 : -1.0;
    w.sw = std::max(0.0, s * a) + base;
    w.nw = std::max(0.0, s * c) + base;
    w.se = std::max(0.0, -s * c) + base;
    w.ne = std::max(0.0, -s * a) + base;
    const double sum = w.sw + w.nw + w.se + w.ne + 1e-30;
    w.sw /= sum, w.nw /= sum, w.se /= sum, w.ne /= sum;
    if (EqualSharesOfBalances(water)) w = Weights();
  }
  const OpenSides open = OpenSidesOf(B, test, water);
  if (F472_1 > 0 && (open.s || open.n)) w = Weights();
  // A corner on an open side also takes the share of the missing column.
  const double cU = F58_6;
  if (open.s) w.sw *= cU, w.se *= cU;
  if (open.n) w.nw *= cU, w.ne *= cU;
  if (open.w) w.sw *= cU, w.nw *= cU;
  if (open.e) w.se *= cU, w.ne *= cU;
  return w;
}

// F 403 1: no corner that holds water moves by more than a tenth of its depth (the cap
// first, then the floor), so that no wet corner falls dry in one step. A corner below its bed
// holds no water: its level is the water surface carried on over the dry bed, at which the
// grid cuts the columns of the water's edge (their cells end there on the dry side), and it
// follows its column's change in full. The cap and floor raised such a corner by a tenth of
// its height under the bed at every column and step, whatever the water did: on a bank 1.5 m
// high the corners of the bank line climbed to their bed within some 20 steps, the top of the
// bank column's cells climbed the bank with them, its level read as the mean of its corners
// stood a quarter of a metre above the water, and the flow pushed the line at the
// foot of the bank down and the next one up, line after line across the channel: depths of
// 0.5, 1.5, 0.5 and 1.5 m that no column mean sees and that stayed. A corner that holds less
// than the least depth of F 403 is the water's edge, and it follows its column in full too:
// where the water leaves a bank, the cap let such a corner fall a tenth of its depth per
// column and step, it never got below its bed while the water fell past it, and the same
// saw-tooth grew from the wet side (0.3 to 0.46 m across a channel whose surface fell 0.3 m
// off a bank it had covered). A corner exactly at its bed has depth 0 and stays: it is the
// edge of a water that does not reach over it, as on a bank whose edge lies on a grid line.
// The soil of a slide block keeps the cap and floor as they were.
//
// The depth is the corner's depth before the column loop, the same for each of its up to four
// columns. Read after the columns before it had moved the corner, the cap hung on the order in
// which the loop meets the columns: where it held, a channel and its mirror image (the same
// water met from the other end of the lines) moved their corners differently, and on a bank
// channel the levels of F 36 15 stood 5 mm apart after 100 s.
double DepthCap(double d, double depth, bool water) {
  if (F403_1 != 1) return d;
  if (water && (depth < 0.0 || (depth > 0.0 && depth < F403Value))) return d;
  d = std::min(d, 0.1 * depth);
  return std::max(d, -0.1 * depth);
}

// Step 10: the slide movement is recorded at the corner and at its matching point D lines back
// in the block before; with F 347 1 the water there follows.
void RecordSlideMovement(int p, int q, int D, double d) {
  const bool plane6 = Surfaces && SurfacesPlanes > 6;
  if (plane6) Surfaces[6][p][q] += d;
  if (!InStructuredTables(p, q - D)) return;
  if (plane6) Surfaces[6][p][q - D] += d;
  if (F347_1 == 1) Z(p, q - D) += d;
}

// Step 11: the groundwater under a slide follows the moving soil in the part that is wet.
void GroundwaterUnderSlide(int i, int j, int bed, double dsum) {
  if (!Bgroundwater || !Bslidelevel) return;
  const double g = Bgroundwater[bed], s = Bslidelevel[bed];
  if (!(g > s)) return;
  const double m = 0.25 * (Z(i - 1, j - 1) + Z(i, j - 1) + Z(i, j) + Z(i - 1, j));
  double r = F333_1 == 3 ? 0.7 : std::clamp((g - s) / (m - s + 1e-20), 0.0, 1.0);
  Bgroundwater[bed] = g + r * dsum / 4.0;
  if (F333_1 == 2 && bed + 1 <= NoBedCells) Bgroundwater[bed] = std::max(Bgroundwater[bed], Bgroundwater[bed + 1]);
}

// The soil of a slide block moves, it does not vanish: the surface velocities give level
// changes whose sum over the block is not exactly zero (the kinematic rule and the slide
// limits see one column at a time), and the soil volume would drift with every step. The
// block's grid points that moved give back the difference between the volume change and the
// swelling of rising soil (F 332), each in proportion to its own move, so points at rest
// stay at rest.
class SoilVolumeKeeper {
 public:
  explicit SoilVolumeKeeper(const BlockRecord& r) : r_(r), rows_(r.jend - r.jstart + 2) {
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) before_.push_back(Z(i, j));
  }
  void Swell(int i, int j, double swell) { swell_ += swell * ColumnArea[i][j]; }
  // Moves the points back by their share and calls record(i, j, d) with each correction d.
  template <class Record>
  void Keep(Record&& record) {
    std::vector<double> carried(before_.size(), 0.0);
    double change = 0.0;
    for (int i = r_.istart; i <= r_.iend; ++i)
      for (int j = r_.jstart; j <= r_.jend; ++j) {
        if (Bottom(i, j) == 0) continue;
        const double a = 0.25 * ColumnArea[i][j];
        for (int di = -1; di <= 0; ++di)
          for (int dj = -1; dj <= 0; ++dj) {
            carried[At(i + di, j + dj)] += a;
            change += a * Moved(i + di, j + dj);
          }
      }
    double weight = 0.0;
    for (int i = r_.istart - 1; i <= r_.iend; ++i)
      for (int j = r_.jstart - 1; j <= r_.jend; ++j) weight += std::fabs(Moved(i, j)) * carried[At(i, j)];
    const double excess = change - swell_;
    if (!(weight > 0.0) || excess == 0.0) return;
    const double lambda = excess / weight;
    for (int i = r_.istart - 1; i <= r_.iend; ++i)
      for (int j = r_.jstart - 1; j <= r_.jend; ++j) {
        if (carried[At(i, j)] == 0.0) continue;
        const double d = -lambda * std::fabs(Moved(i, j));
        if (d == 0.0) continue;
        Z(i, j) += d;
        record(i, j, d);
      }
  }

 private:
  size_t At(int i, int j) const {
    return static_cast<size_t>(i - (r_.istart - 1)) * rows_ + static_cast<size_t>(j - (r_.jstart - 1));
  }
  double Moved(int i, int j) const { return Z(i, j) - before_[At(i, j)]; }
  const BlockRecord& r_;
  const int rows_;
  std::vector<double> before_;
  double swell_ = 0.0;
};

void ColumnLoop(const BlockRecord& r, int block) {
  const int D = block > 1 ? r.jend - BlockTable[block - 1].jend : 0;
  const bool soil = r.special != 0 && SlideOption > 0;
  const bool water = r.special == 0;
  std::optional<SoilVolumeKeeper> keeper;
  if (soil) keeper.emplace(r);
  // The corners' depths before any column moves them (the depth cap of F 403).
  const int rows = r.jend - r.jstart + 2;
  std::vector<double> depth;
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) depth.push_back(Z(i, j) - Zb(i, j));
  auto cap = [&](double d, int p, int q) {
    return DepthCap(d, depth[static_cast<size_t>(p - (r.istart - 1)) * rows + static_cast<size_t>(q - (r.jstart - 1))],
                    water);
  };
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int B = Bottom(i, j);
      if (B == 0) continue;
      if (F325Option >= 2 && Ccellt[B] == 0) continue;
      const int T = Top(B);
      double E = 0.0, swell = 0.0;
      if (!LevelChange(B, T, i, j, water, &E, &swell)) continue;
      if (keeper) keeper->Swell(i, j, swell);
      E = CurrentLimit(E, T);
      const double kd = Ckdist[T];
      switch (F530_1) {
        case 1: E = std::clamp(E, -kd, kd); break;
        case 2:
        case 3:
        case 4:
        case 5: {
          const double c = F530_1 == 2 ? 0.2 : F530_1 == 3 ? 0.1 : F530_1 == 4 ? 0.3 : 0.25;
          const double w3 = std::sqrt(Cxvel[T] * Cxvel[T] + Cyvel[T] * Cyvel[T] + Czvel[T] * Czvel[T]);
          E *= std::min(1.0, Cidist[T] / (w3 + 1e-30) * c / (TimeStep + 1e-30));
          E = std::clamp(E, -kd, kd);
          break;
        }
        default: break;
      }
      const Weights w = CornerWeights(B, T, water, &E);
      const double dSW = cap(w.sw * E, i - 1, j - 1), dNW = cap(w.nw * E, i - 1, j);
      const double dSE = cap(w.se * E, i, j - 1), dNE = cap(w.ne * E, i, j);
      Z(i, j) += dNE;
      Z(i, j - 1) += dSE;
      Z(i - 1, j) += dNW;
      Z(i - 1, j - 1) += dSW;
      if (SlideOption > 0 && block > 1) {
        RecordSlideMovement(i, j, D, dNE);
        RecordSlideMovement(i, j - 1, D, dSE);
        RecordSlideMovement(i - 1, j, D, dNW);
        RecordSlideMovement(i - 1, j - 1, D, dSW);
      }
      if (GroundwaterOption > 0 && SlideOption > 0 && F333_1 > 0)
        if (const int bed = BedOf(B)) GroundwaterUnderSlide(i, j, bed, dSW + dNW + dSE + dNE);
    }
  if (keeper)
    keeper->Keep([&](int p, int q, double d) {
      if (block > 1) RecordSlideMovement(p, q, D, d);
    });
}

// The water of column (i, j) from its grid-point levels: its plan area times the mean wet
// depth of its four corners (a corner below its bed counts 0).
double ColumnWater(int i, int j) {
  double d = 0.0;
  for (int p = i - 1; p <= i; ++p)
    for (int q = j - 1; q <= j; ++q) d += std::max(Z(p, q) - Zb(p, q), 0.0);
  return 0.25 * d * ColumnArea[i][j];
}

// Water volume of a block: the sum of its columns' water.
double BlockWaterVolume(const BlockRecord& r) {
  double v = 0.0;
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) v += ColumnWater(i, j);
  return v;
}

// Discharge (m3/s) that the discharge groups carry into the cells of a block.
double BlockGroupInflow(const BlockRecord& r) {
  double q = 0.0;
  for (int c = std::max(r.firstcell, 1); c <= r.lastcell && c < static_cast<int>(GroupInflow.size()); ++c)
    q += GroupInflow[c];
  return 0.001 * q;
}

// The water of a block changes only by what the discharge groups carry in and out. The level
// rule of each column moves its corners by the column's own balance, but the steps after it
// shape the surface by other rules: the inflow and outflow lines are set from the lines
// inside them (F 353), which threw away the rise of the inflow column and lowered the outflow
// line together with the fallen line inside it; the slope limits, the smoothing and the depth
// caps move levels without a balance too. The difference to the volume the groups give is
// spread as one level shift over the wet grid points that no imposed level holds, so the
// shape the rules gave stays and no point deeper than the least depth of F 403 falls below
// its bed. A point shallower than that is the water's edge and takes the shift in full, so
// that it can fall dry: held at its bed, it reached depth 0, where the depth cap keeps a
// corner for good, and stayed there as the water fell away from the bank.
class WaterVolumeKeeper {
 public:
  explicit WaterVolumeKeeper(const BlockRecord& r) : r_(r), rows_(r.jend - r.jstart + 2) {
    const size_t n = static_cast<size_t>(r.iend - r.istart + 2) * rows_;
    carried_.assign(n, 0.0);
    held_.assign(n, 0);
    wet_.assign(n, 0);
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j)
        for (int p = i - 1; p <= i; ++p)
          for (int q = j - 1; q <= j; ++q) {
            carried_[At(p, q)] += 0.25 * ColumnArea[i][j];
            if (Bottom(i, j) != 0) wet_[At(p, q)] = 1;
          }
    target_ = BlockWaterVolume(r);
  }
  // The volume that flows in over the time step.
  void Inflow(double volume) { target_ += volume; }
  // Imposed levels: the points they set are held. The water that the levels of the time
  // series add or take has come through the boundary (`fromOutside`); the minimum depth at the
  // outflow takes its water from the rest of the surface.
  template <class Impose>
  void Imposed(Impose&& impose, bool fromOutside) {
    std::vector<double> before(carried_.size());
    ForPoints([&](int i, int j) { before[At(i, j)] = Z(i, j); });
    const double v = BlockWaterVolume(r_);
    impose();
    ForPoints([&](int i, int j) {
      if (Z(i, j) != before[At(i, j)]) held_[At(i, j)] = 1;
    });
    if (fromOutside) {
      const double added = BlockWaterVolume(r_) - v;
      target_ += added;
      BalanceWaterLetIn(added);
    }
  }
  // The boundary lines that the rules of F 353 set from the lines inside them. The water such a
  // rule adds or takes at a line stays in the columns along that line: both of their grid lines
  // move together by it, so the step the rule sets between them stays. Spread over the whole
  // surface, it stood for a flux through the surface of every column: the rise of the outflow
  // column, whose flow brought more than the outflow takes, was taken off its outflow line at
  // every step and put on the whole channel, the columns lost it again through their surfaces,
  // and the discharge grew along the channel, so the surface sloped as the larger discharge
  // asked. F 36 11, which moves a column by a tenth (F 175) of its balance, gave it back ten
  // times as strongly: on a channel 240 m long with 6 m3/s it carried 7.25 m3/s into its outflow
  // column after 1 200 s and lay 3 cm above a standard step. Kept at the line, the outflow
  // column rises until its flow brings what the outflow takes. Only points deeper than the
  // least depth of F 403 take it, none below that depth; the rest goes to the whole surface.
  template <class Impose>
  void KeptAtTheBoundary(Impose&& impose) const {
    std::vector<double> before(carried_.size());
    ForPoints([&](int i, int j) { before[At(i, j)] = Z(i, j); });
    impose();
    std::vector<char> changed(carried_.size(), 0), seen(carried_.size(), 0);
    ForPoints([&](int i, int j) { changed[At(i, j)] = Z(i, j) != before[At(i, j)]; });
    ForPoints([&](int i0, int j0) {
      if (seen[At(i0, j0)] || !changed[At(i0, j0)]) return;
      // The grid points the rule changed that join this one: one boundary line.
      std::vector<std::pair<int, int>> line{{i0, j0}}, open{{i0, j0}};
      seen[At(i0, j0)] = 1;
      while (!open.empty()) {
        const auto [i, j] = open.back();
        open.pop_back();
        for (int p = std::max(i - 1, r_.istart - 1); p <= std::min(i + 1, r_.iend); ++p)
          for (int q = std::max(j - 1, r_.jstart - 1); q <= std::min(j + 1, r_.jend); ++q)
            if (!seen[At(p, q)] && changed[At(p, q)]) {
              seen[At(p, q)] = 1;
              line.push_back({p, q});
              open.push_back({p, q});
            }
      }
      double added = 0.0;
      for (const auto& [p, q] : line)
        added += carried_[At(p, q)] * (std::max(Z(p, q) - Zb(p, q), 0.0) - std::max(before[At(p, q)] - Zb(p, q), 0.0));
      // The corners of the columns along the line.
      std::vector<char> along(carried_.size(), 0);
      for (const auto& [p, q] : line)
        for (int i = std::max(p, r_.istart); i <= std::min(p + 1, r_.iend); ++i)
          for (int j = std::max(q, r_.jstart); j <= std::min(q + 1, r_.jend); ++j)
            for (int m = i - 1; m <= i; ++m)
              for (int n = j - 1; n <= j; ++n) along[At(m, n)] = 1;
      // Only points that hold more than the least depth of F 403 take it, and none is taken
      // below that depth: what the line cannot hold so goes to the whole surface (Keep), so that
      // the shallow points of a bank at the line do not fall dry.
      double weight = 0.0, least = 1e30;
      auto takes = [&](int i, int j) { return along[At(i, j)] && Movable(i, j) && Z(i, j) - Zb(i, j) > F403Value; };
      ForPoints([&](int i, int j) {
        if (!takes(i, j)) return;
        weight += carried_[At(i, j)];
        least = std::min(least, Z(i, j) - Zb(i, j) - F403Value);
      });
      if (!(weight > 0.0)) return;
      const double shift = std::max(-added / weight, -least);
      ForPoints([&](int i, int j) {
        if (takes(i, j)) Z(i, j) += shift;
      });
    });
  }
  void Keep() const {
    for (int pass = 0; pass < 20; ++pass) {
      const double deficit = target_ - BlockWaterVolume(r_);
      if (!(std::fabs(deficit) > 1e-12 * std::max(1.0, std::fabs(target_)))) return;
      double weight = 0.0;
      ForPoints([&](int i, int j) {
        if (Movable(i, j)) weight += carried_[At(i, j)];
      });
      if (!(weight > 0.0)) {
        LogOnce("surface_tfs volume", "surface_tfs: no wet grid point is free to take a volume difference of %g m3\n",
                deficit);
        return;
      }
      const double shift = deficit / weight;
      ForPoints([&](int i, int j) {
        if (Movable(i, j)) Shift(i, j, shift);
      });
    }
  }

 private:
  size_t At(int i, int j) const {
    return static_cast<size_t>(i - (r_.istart - 1)) * rows_ + static_cast<size_t>(j - (r_.jstart - 1));
  }
  template <class F>
  void ForPoints(F&& f) const {
    for (int i = r_.istart - 1; i <= r_.iend; ++i)
      for (int j = r_.jstart - 1; j <= r_.jend; ++j) f(i, j);
  }
  // A point that is the corner of no column holding cells carries no water the flow sees: the
  // least depth of the outflow lifts the dry corner of a water's edge column at the outflow line
  // to its bed, and once that column fell dry again, the point, free to take the shift and
  // without a balance to bring it back, gathered every step's shift (0.29 m of water on the
  // dry top of a bank after 600 s). It keeps its level.
  bool Movable(int i, int j) const {
    return !held_[At(i, j)] && wet_[At(i, j)] && carried_[At(i, j)] > 0.0 && Z(i, j) > Zb(i, j);
  }
  // A point deeper than the least depth of F 403 does not fall below its bed; the water's edge
  // takes the shift in full.
  static void Shift(int i, int j, double shift) {
    const bool edge = Z(i, j) - Zb(i, j) < F403Value;
    Z(i, j) = edge ? Z(i, j) + shift : std::max(Z(i, j) + shift, Zb(i, j));
  }
  const BlockRecord& r_;
  const int rows_;
  std::vector<double> carried_;
  std::vector<char> held_;
  std::vector<char> wet_;  // a corner of a column that holds cells
  double target_ = 0.0;
};

// A grid point on its bed is the water's edge where the water reaches it, as on a bank whose
// shore line lies on a grid line. A start surface that follows the ground puts every dry point
// on its bed, also on a bank whose top stands above the water: such a point then stood 0.5 m
// above the water beside it, the bank column's cells reached up to it, its level read as the
// mean of its corners stood a quarter of a metre above the water, and the flow pushed the lines
// across the channel into a saw-tooth of 0.9 to 2 m (F 36 16 and 11 on a bank 1.5 m high over
// water 1 m deep, with either solver setting; F 36 11 lost 1.9 % of the water and left a bank
// point 2.6 m above its bed; on a bank 2 m high F 36 11 diverged). A point on its bed that
// stands above every wet point around it by more than the least depth of F 403 is therefore
// put on the water's surface carried on under the dry bed: the highest level of those wet
// points. Its depth stays 0 as the water count takes it, so no water is added or taken.
void CarryTheWaterUnderDryPoints(const BlockRecord& r) {
  struct Move {
    int i, j;
    double level;
  };
  std::vector<Move> moves;
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      if (Z(i, j) != Zb(i, j)) continue;
      bool wet = false;
      double top = 0.0;
      for (int p = std::max(i - 1, r.istart - 1); p <= std::min(i + 1, r.iend); ++p)
        for (int q = std::max(j - 1, r.jstart - 1); q <= std::min(j + 1, r.jend); ++q)
          if (Z(p, q) > Zb(p, q)) {
            top = wet ? std::max(top, Z(p, q)) : Z(p, q);
            wet = true;
          }
      if (wet && top < Z(i, j) - F403Value) moves.push_back({i, j, top});
    }
  for (const Move& m : moves) Z(m.i, m.j) = m.level;
}

// The alternation of the levels from grid point to grid point along a grid line. A column
// reads its level as the mean of its four corners, and a pattern that alternates along a line
// ((-1)^i along i, (-1)^j along j, or both, a checkerboard) changes no column's mean: no
// column's balance sees it, so none removes it. The balances themselves put nothing into it
// (each column's change goes to its four corners in equal shares), but every step after
// them does: the outflow line set equal to the line inside it (F 353), the corners of the
// block's edges taking the shares of the missing columns (F 469), the depth caps of F 403 at
// some corners and not at others, and the volume shift that leaves the water's edge alone.
// What they put in stays, step after step: on a channel with a dry bank F 36 16 ended 600 s
// with the levels alternating by 2 to 9 cm across and along the channel, and in a reservoir
// drawn down from a "timei" series by 7.5 cm along the reach below its face, with exit 0.
// It holds no water, so it is taken out at every step where it shows: along each line, at a
// point whose second difference s = z - (mean of its two neighbours) alternates in sign
// with those of both neighbours, the point moves by half the smallest of the three, which
// takes out exactly a pure alternation (s = 2a there) and nothing of a surface whose
// curvature keeps its sign along the line (a backwater curve, a drop over a weir, a jump).
// Only where the points of the stencil hold water deeper than the least depth of F 403;
// the water's edge and its dry points keep their levels.
struct Alternation {
  double amplitude = 0.0;  // of the level pattern (m)
  double depth = 0.0;
  int i = 0, j = 0;
  double share = 0.0;    // amplitude over its limit
  double allowed = 0.0;  // shares allowed there (the end-of-run point check)
  // The end-of-run point check: the point's level less the mean of its two neighbours, and what
  // the water's own shape puts there (the amplitude is how far the one lies off the other).
  double offset = 0.0, expected = 0.0;
  bool alongTheFlow = false;
};

bool HoldsWater(int i, int j) { return Z(i, j) - Zb(i, j) > F403Value; }

// Second difference of the levels at (i, j) along direction (di, dj) ; false where a point of
// the three holds no water.
bool SecondDifference(int i, int j, int di, int dj, double* s) {
  if (!HoldsWater(i - di, j - dj) || !HoldsWater(i, j) || !HoldsWater(i + di, j + dj)) return false;
  *s = Z(i, j) - 0.5 * (Z(i - di, j - dj) + Z(i + di, j + dj));
  return true;
}

// Half the smallest second difference of three alternating ones, signed as the middle one:
// the amplitude of a level alternation at (i, j) along (di, dj); 0 where there is none.
// Next to the first or the last point of a line (a wall, or the inflow or outflow line whose
// levels the boundary rules set from the lines inside) the one second difference inside
// counts alone, and the end point takes the opposite move: the pair then keeps the mean level
// of the column between them, as the alternation they remove held none. The inflow and
// outflow lines are then set anew by the boundary rules (F 353 and the series).
double AlternationAt(const BlockRecord& r, int i, int j, int di, int dj, int* end) {
  double a = 0.0, b = 0.0, c = 0.0;
  const int k = di ? i : j, first = di ? r.istart - 1 : r.jstart - 1, last = di ? r.iend : r.jend;
  const bool before = k - 1 > first, after = k + 1 < last;
  *end = !before ? -1 : !after ? 1 : 0;
  if (!SecondDifference(i, j, di, dj, &b)) return 0.0;
  if (before && !SecondDifference(i - di, j - dj, di, dj, &a)) return 0.0;
  if (after && !SecondDifference(i + di, j + dj, di, dj, &c)) return 0.0;
  if (!before) a = c;
  if (!after) c = a;
  if (!((b > 0.0 && a < 0.0 && c < 0.0) || (b < 0.0 && a > 0.0 && c > 0.0))) return 0.0;
  return 0.5 * std::copysign(std::min({std::fabs(a), std::fabs(b), std::fabs(c)}), b);
}

template <class F>
void ForLinePoints(const BlockRecord& r, int di, int dj, F&& f) {
  for (int i = r.istart - 1 + di; i <= r.iend - di; ++i)
    for (int j = r.jstart - 1 + dj; j <= r.jend - dj; ++j) f(i, j);
}

// The plan area that a grid point's level carries: a quarter of each column it is a corner of.
double CarriedArea(const BlockRecord& r, int p, int q) {
  double a = 0.0;
  for (int i = std::max(p, r.istart); i <= std::min(p + 1, r.iend); ++i)
    for (int j = std::max(q, r.jstart); j <= std::min(q + 1, r.jend); ++j) a += 0.25 * ColumnArea[i][j];
  return a;
}

// The moves hold no water in a pure alternation, but at the ends of the lines and where the
// alternation rides on a slope they do a little: the points that moved give it back together,
// in proportion to the area they carry, so the water of the block stays what the balances left;
// a point that moves by less than a tenth of a millimetre takes a share in proportion to its move, so one
// that hardly moves gives back hardly anything. With the area alone, a point whose alternation
// was a rounding error's worth took as large a share as the points that moved by centimetres,
// and whether it counted as moved (the sign of a second difference near 0) shifted every moved
// point by a finite amount: the levels hung on the last digits of the flow, and a channel
// against its mirror image, or a run against its restart, ended 0.5 to 2.5 mm apart after 300 s
// under F 36 11, 12, 16 and 18.
// An end point of `setEnds` (sorted) does not take the opposite move, and the point next
// to it keeps its level too: the boundary rules set that end anew from the point inside it.
// The weight of a move in the give-back: 1 for a move of a tenth of a millimetre or more, in proportion
// below it.
constexpr double kFullShareMove = 1e-4;  // m
double GiveBackShare(double a) { return std::min(1.0, std::fabs(a) / kFullShareMove); }

// The most sweeps of one removal: one that still converges ends well within it (114 sweeps at most
// in the transient runs of the surface tests). A removal that shrinks only slowly may still reach
// it, and there the end follows the count (F 36 11 over a drying bank with 20 inner iterations a
// step stops on its sections at 300 and on a row at 600).
constexpr int kAlternationSweeps = 300;

void RemoveLevelAlternation(const BlockRecord& r, const std::vector<std::pair<int, int>>& setEnds = {}) {
  // The points move together, so one sweep leaves part of an alternation that is not pure;
  // the sweeps go on until none is left worth a tenth of a millimetre, or until a sweep leaves
  // every point within a tenth of a millimetre, and within a tenth of its largest move, of where
  // it found it. Where a single line stands
  // above the lines on either side of it, taking it down holds water, and the give-back puts
  // that water back onto the same points: such a sweep undoes itself, and counted by its moves
  // alone the removal never ended. On a bend with a bank, F 36 18 ran the 50 sweeps in 77 of 125
  // steps, taking a line down by 1.4 to 1.9 mm and putting it back each time, and the levels
  // were wherever the last sweep left them: the bend and its mirror image, 5e-12 m apart after
  // five steps, stood 8.7 mm apart after the sixth.
  std::vector<double> before;
  for (int sweep = 0; sweep < kAlternationSweeps; ++sweep) {
    double largest = 0.0;
    before.clear();
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) before.push_back(Z(i, j));
    for (int pass = 0; pass < 2; ++pass) {
      const int di = pass == 0 ? 1 : 0, dj = 1 - di;
      struct Move {
        int i, j;
        double down, area;
      };
      std::vector<Move> moves;
      double volume = 0.0, weight = 0.0;
      auto move = [&](int i, int j, double a) {
        moves.push_back({i, j, a, CarriedArea(r, i, j)});
        volume += a * moves.back().area;
        weight += GiveBackShare(a) * moves.back().area;
      };
      // A move that would leave a point without its least depth is not made: the end of a
      // line beside a bank's shallow outflow point would fall below its bed.
      auto keepsWater = [](int i, int j, double down) { return Z(i, j) - down - Zb(i, j) > F403Value; };
      ForLinePoints(r, di, dj, [&](int i, int j) {
        int end = 0;
        if (const double a = AlternationAt(r, i, j, di, dj, &end); a != 0.0 && keepsWater(i, j, a)) {
          if (end == 0) {
            move(i, j, a);
          } else if (const int p = i + end * di, q = j + end * dj;
                     HoldsWater(p, q) && keepsWater(p, q, -a) &&
                     !std::binary_search(setEnds.begin(), setEnds.end(), std::make_pair(p, q))) {
            move(i, j, a);
            move(p, q, -a);
          }
        }
      });
      const double back = weight > 0.0 ? volume / weight : 0.0;
      for (const Move& m : moves) {
        Z(m.i, m.j) += GiveBackShare(m.down) * back - m.down;
        largest = std::max(largest, std::fabs(m.down));
      }
    }
    if (largest < 1e-4) return;
    double shift = 0.0;
    size_t k = 0;
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) shift = std::max(shift, std::fabs(Z(i, j) - before[k++]));
    if (shift < 1e-4 && shift < 0.1 * largest) return;
  }
}

// Whether a grid point of the block holds no more than the least depth of F 403: the block's
// water meets a bank or an island.
bool HasWaterEdge(const BlockRecord& r) {
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j)
      if (!HoldsWater(i, j)) return true;
  return false;
}

// Whether a grid point between the inflow and the outflow line holds no more than the least
// depth of F 403: the block's water meets a bank or an island, not only the least depth of an
// outflow line drawn down.
bool HasBank(const BlockRecord& r) {
  for (int i = r.istart; i <= r.iend - 1; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j)
      if (!HoldsWater(i, j)) return true;
  return false;
}

// Mean level of the four corners of column (i, j), and its depth; false for a column whose
// corners do not all hold water.
bool ColumnLevel(int i, int j, double* level, double* depth) {
  double z = 0.0, d = 0.0;
  for (int p = i - 1; p <= i; ++p)
    for (int q = j - 1; q <= j; ++q) {
      if (!HoldsWater(p, q)) return false;
      z += 0.25 * Z(p, q);
      d += 0.25 * (Z(p, q) - Zb(p, q));
    }
  *level = z;
  *depth = d;
  return true;
}

// The largest alternation of the columns' mean levels along the lines of the block, where
// three neighbouring second differences alternate: a saw-tooth the flow sees, which the
// balances grow from column to column (sections alternately drained and filled). Measured
// against the larger of 5 mm and 2 % of the column's depth.
Alternation ColumnAlternation(const BlockRecord& r) {
  Alternation worst;
  double worstShare = 1.0;
  for (int pass = 0; pass < 2; ++pass) {
    const int di = pass == 0 ? 1 : 0, dj = 1 - di;
    auto second = [&](int i, int j, double* s, double* depth) {
      double a = 0.0, b = 0.0, c = 0.0, da = 0.0, dc = 0.0;
      if (!ColumnLevel(i - di, j - dj, &a, &da) || !ColumnLevel(i, j, &b, depth) ||
          !ColumnLevel(i + di, j + dj, &c, &dc))
        return false;
      *s = b - 0.5 * (a + c);
      return true;
    };
    for (int i = r.istart + 2 * di; i <= r.iend - 2 * di; ++i)
      for (int j = r.jstart + 2 * dj; j <= r.jend - 2 * dj; ++j) {
        double a = 0.0, b = 0.0, c = 0.0, depth = 0.0, d = 0.0;
        if (!second(i - di, j - dj, &a, &d) || !second(i, j, &b, &depth) || !second(i + di, j + dj, &c, &d)) continue;
        if (!((b > 0.0 && a < 0.0 && c < 0.0) || (b < 0.0 && a > 0.0 && c > 0.0))) continue;
        const double amplitude = 0.5 * std::min({std::fabs(a), std::fabs(b), std::fabs(c)});
        const double share = amplitude / std::max(0.005, 0.02 * depth);
        if (share > worstShare) worstShare = share, worst = {amplitude, depth, i, j};
      }
  }
  return worst;
}

// The continuity of the rows of columns across the flow. Under the balance rules a column
// moves by what its flow brings through its sides, so a row of columns (one line of i, the
// columns that touch no boundary line of a discharge group, whose levels the boundary rules
// set) takes up over a time step what its flow brings less what it passes on. Over a bed
// that rises by half the depth within one column (a face, an island's head, a riffle crest)
// the flow asks the columns on either side of it to move by amounts that alternate from
// column to column, +1.0, -1.1, +1.0, -0.9 cm a step. A column reads its level as the mean of
// its corners and takes its change in equal shares on them, so an alternating pattern of
// column changes moves no corner at all, and what is left of it the alternation removal takes
// out; without the removal the corners could give it only as a saw-tooth growing along the
// channel (10 times the limit of a smooth surface). So these columns never take up what their
// flow brings, and the flow keeps its continuity defect: on a channel 40 m x 6 m (4 m x 2 m
// columns) 1.3 m deep whose bed rises 0.7 m over one column, with 4.5 m3/s, F 36 16 from its
// own steady surface carried 4.02, 4.43, 4.15 and 4.43 m3/s through the sections around the
// face after 48 s, and the same after 600 s, with 60 inner iterations alike. A run whose rows
// leave such a defect standing stops at its end rather than writing that flow as a result.
struct RowContinuity {
  std::vector<double> inflow, before;  // m3/s and m3 per row of i
  std::vector<char> counted;           // per column (i, j)
};

bool TouchesGroupSide(const std::vector<std::pair<int, int>>& sides, int i, int j) {
  for (int p = i - 1; p <= i; ++p)
    for (int q = j - 1; q <= j; ++q)
      if (std::binary_search(sides.begin(), sides.end(), std::make_pair(p, q))) return true;
  return false;
}

// What the flow of the step brings into each row, and the water the row holds before the
// columns move.
RowContinuity RowsBefore(const BlockRecord& r) {
  RowContinuity c;
  const int rows = r.iend - r.istart + 1, across = r.jend - r.jstart + 1;
  c.inflow.assign(static_cast<size_t>(rows), 0.0);
  c.before.assign(static_cast<size_t>(rows), 0.0);
  c.counted.assign(static_cast<size_t>(rows) * across, 0);
  const std::vector<std::pair<int, int>> sides = GroupSidePoints();
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int B = Bottom(i, j);
      if (B == 0 || TouchesGroupSide(sides, i, j)) continue;
      double net = 0.0;
      WalkColumnUp("surface_tfs", B, [&](int cell) { net += SideOutflow(cell); });
      const size_t k = static_cast<size_t>(i - r.istart);
      c.inflow[k] -= 0.001 * net;
      c.before[k] += ColumnWater(i, j);
      c.counted[k * across + static_cast<size_t>(j - r.jstart)] = 1;
    }
  return c;
}

// A run that continues a restored flow (task R) starts from a flow that has run: over its first
// minute its means are those of the steps so far, and it is judged at its end whatever its
// length once that flow has run two minutes since it started from rest. A steady run's "result"
// holds the time 0 and a settled flow, so a run that continues it is judged at any length; one
// that continues a transient run's state (its "result" holds the time it was written at) is
// judged once that time and its own make two minutes, as the run before and the restart
// together are one run from rest. A run from rest is judged after its first two minutes: a start
// from rest carries 2.8 % (a straight channel) to 16 % (a bank) off the inflow at 60 s while the
// flow takes up its discharge, which a shorter mean cannot tell from a rule's defect; the end of
// a shorter run says in "boogie" that it was not judged, with the figure it had. From a steady
// flow a run of 60 s over a half-width sill carried 6.1 % (F 36 16, 18) to 12 % (F 36 13) off
// the inflow and ended 0.
// The time steps of a transient flow: a water run's, or the flow of each step of a sediment run,
// which is a time step of the same rules and is judged at its end as a water run is.
bool TimeStepsOfAFlow() {
  return WaterOnly() || (SedimentComputed() && SedimentRunning.load() != 0 && TimeStep > 1e-8);
}
bool RestoredFlow() { return ResultFileRead.load() == 1 && ResultFileTime.load() >= 0.0; }
bool ContinuesASteadyFlow() { return RestoredFlow() && ResultFileTime.load() == 0.0; }
// The weight of a step in a running mean of time constant `span` that has run `elapsed` s.
double MeanWeight(double elapsed, double span) {
  return std::min(1.0, TimeStep / (RestoredFlow() ? std::min(span, std::max(elapsed, TimeStep)) : span));
}
// The time a run must have run before its means are judged: a run from rest `fromRest`, a run
// that continues a restored flow what that flow lacks of it.
double JudgedAfter(double fromRest) {
  if (ContinuesASteadyFlow()) return 0.0;
  return RestoredFlow() ? std::max(0.0, fromRest - ResultFileTime.load()) : fromRest;
}
// What a running mean of time constant `span` that has run `elapsed` s covers, for the messages:
// a run shorter than the span is averaged over all of it (a restored flow evenly, a run from rest
// with the span's weight from 0 at its start).
std::string MeanCovers(double elapsed, double span, bool capital = false) {
  char text[160];
  if (elapsed >= span - 1e-6)
    std::snprintf(text, sizeof text, span == 60.0 ? "%sver the last minute" : "%sver the last %.0f seconds",
                  capital ? "O" : "o", span);
  else
    std::snprintf(text, sizeof text, "%sver the %.1f seconds the run has had%s", capital ? "O" : "o", elapsed,
                  RestoredFlow() ? "" : " (a running mean from the start of the run, of a minute's time constant)");
  return text;
}

// The defect of each row (what its flow brought less what its water took up, m3/s) as a
// running mean over the last minute of the run, and the time the mean has run; each block
// keeps its own, since the level update visits the blocks one after the other at every step.
constexpr double kRowDefectTime = 60.0;  // s
struct RowDefectRecord {
  std::vector<double> mean;
  double elapsed = 0.0;
};
std::map<int, RowDefectRecord> RowDefects;

// Updates the running means after the step; the largest and its row.
double LargestRowDefect(const BlockRecord& r, const RowContinuity& c, RowDefectRecord& d, int* row) {
  const int rows = r.iend - r.istart + 1, across = r.jend - r.jstart + 1;
  std::vector<double>& mean = d.mean;
  if (mean.size() != static_cast<size_t>(rows)) mean.assign(static_cast<size_t>(rows), 0.0);
  d.elapsed += TimeStep;
  double worst = 0.0;
  for (int i = r.istart; i <= r.iend; ++i) {
    const size_t k = static_cast<size_t>(i - r.istart);
    double after = 0.0;
    bool any = false;
    for (int j = r.jstart; j <= r.jend; ++j)
      if (c.counted[k * across + static_cast<size_t>(j - r.jstart)]) after += ColumnWater(i, j), any = true;
    if (!any) continue;
    const double defect = c.inflow[k] - (after - c.before[k]) / TimeStep;
    mean[k] += MeanWeight(d.elapsed, kRowDefectTime) * (defect - mean[k]);
    if (std::fabs(mean[k]) > std::fabs(worst)) worst = mean[k], *row = i;
  }
  return worst;
}

// The discharge (m3/s, along +i) through the grid line i: the east faces of the columns i.
double LineDischarge(const BlockRecord& r, int i) {
  double sum = 0.0;
  for (int j = r.jstart; j <= r.jend; ++j)
    if (const int B = Bottom(i, j)) WalkColumnUp("surface_tfs", B, [&](int cell) { sum += Flux(Csurfe[cell]); });
  return 0.001 * sum;
}

// The stop at the end of a run of the balance rules (F 36 11, 12, 16, 18) that has run two
// minutes at least. The bound: a row's defect over the last minute above 5 % of the inflow of
// the discharge groups. The face above: 5.0 % at 48 s, 7.4 % at 120 s, 8.0 % at 240 s (the
// running mean starts at 0 with the run); the option sweep's river beds after 120 s (F 36 16,
// F 36 11): the face 6.5 and 9.2 %, the island 6.2 and 6.1 %, the riffle crest 7.3 and 5.3 %
// (sections 12 and 10 % off), the narrowing 2.2 and 3.2 %, the bank 0.9 and 0.7 %. Runs that
// keep their continuity stay below 4.1 % after two minutes and more: the straight and bank
// channels of the level tests 1.2 to 3.3 % (F 36 12, 16, 18) and 1.2 to 4.1 % (F 36 11, which
// moves a column by a tenth of its balance and so takes it up over some ten steps). The velocity rules and their blends (F 36 13, 14,
// 15, 17, 19) move a column by the current through its surface, not by its balance: their
// rows leave 7 to 16 % of the inflow to later steps on the channels of those tests, and they
// are not judged by it.
constexpr double kRowDefectBound = 0.05;  // of the inflow
constexpr double kRowDefectAfter = 120.0;  // s of the run
void StopOnRowDefect(const BlockRecord& r, const RowContinuity& c, int block) {
  RowDefectRecord& d = RowDefects[block];
  int row = 0;
  const double worst = LargestRowDefect(r, c, d, &row);
  if (!TimeStepsOfAFlow() || Iter.load() < iterGlobalMax || d.elapsed < JudgedAfter(kRowDefectAfter) - 1e-6 || row == 0)
    return;
  double inflow = 0.0;
  for (double g : GroupInflow) inflow += std::max(g, 0.0) * 0.001;
  if (!(inflow > 0.0) || !(std::fabs(worst) > kRowDefectBound * inflow)) return;
  // What the bed does in the row: the largest span of the bed within one of its columns (the
  // highest corner over the lowest, whether the bed rises or falls downstream) against the
  // column's mean depth.
  double rise = 0.0, depth = 0.0;
  int at = 0;
  for (int j = r.jstart; j <= r.jend; ++j) {
    if (!Bottom(row, j)) continue;
    double lo = 1e300, hi = -1e300, h = 0.0;
    for (int p = row - 1; p <= row; ++p)
      for (int q = j - 1; q <= j; ++q) {
        lo = std::min(lo, Zb(p, q));
        hi = std::max(hi, Zb(p, q));
        h += 0.25 * std::max(Z(p, q) - Zb(p, q), 0.0);
      }
    if (hi - lo > rise) rise = hi - lo, depth = h, at = j;
  }
  const bool face = at > 0 && rise >= 0.5 * depth;
  Log("Error in surface_tfs: at the end of the run (%lf seconds) of F 36 = %d the columns of the row i = %d do not "
      "follow their flow: %s what their sides brought and what their water took up differ by %.4f m3/s (%.1f %% "
      "of the %.4f m3/s of the discharge groups, above %.0f %%; %.4f m3/s through the grid line i = %d, %.4f through "
      "i = %d). The bed of the row changes by at most %.3f m within a column (highest corner over lowest; column "
      "%d %d, %.3f m deep): %s; no result is written. F 36 5 holds such a row\n",
      stimet.load(), SurfaceMethod(), row, MeanCovers(d.elapsed, kRowDefectTime).c_str(), std::fabs(worst),
      100.0 * std::fabs(worst) / inflow, inflow, 100.0 * kRowDefectBound,
      LineDischarge(r, row - 1), row - 1, LineDischarge(r, row), row, rise, row, at, depth,
      face ? "a bed that changes by half the depth or more within one column (a face, a riffle crest, an island's head) "
             "keeps such a defect in the flow"
           : "less than half its depth, so no face, crest or island's head; the flow of the time steps does not keep "
             "its continuity there: shorten the time step (F 33) or give more inner iterations");
  EndProcess(-1);
}

// The sections of a run of the surface-cell rules (F 36 1, 11 to 19). Any right answer carries
// through each grid line between the columns of block 1 the discharge that enters its first
// column less what the columns up to that line store: L(k) = L(west) - dW(up to k)/dt. The
// rules move a column by the flow through its sides or its surface, and the boundary lines and
// the volume keeping add and take water beside that; where the two do not close, the sections
// drift off the inflow in a surface that has long settled (a bank channel whose inflow and
// outflow lines F 353 1 sets: 2.4 to 6.4 % more than the inflow after 1 200 s, up to 14 % with
// shorter steps).
// A run is judged by the balance between the sections over a part of it: the water that passed
// each grid line against the water the discharge groups brought upstream of it less what the
// columns up to the line gained over that part, from the levels at its start to those at the
// run's end. A flow that settles or swings and keeps its water closes it whatever its last step
// shows; a rule that makes or loses water between two sections does not. Neither the state of
// one step nor a running mean of the steps' defects tells them apart: F 36 11 continuing a
// steady flow over a part-width sill (120 m x 8 m, 3 m3/s) swung from +3.4 % at 210 s to -3.1 %
// at its last step at 300 s with a minute's running mean under 2 %, and its balance over the
// 300 s is 0.6 %. The balance tells whether a rule keeps its water; the state it writes is judged
// besides, at its last step, since that state is what the run leaves, and with the steps of its
// last minute where the flow swings through its sections (StopOnEndStateSections).
struct SectionStep {
  double dt = 0.0;
  std::vector<double> before, carried, brought;  // row water before the step; m3 through and to each line
  // The state the step left: its time (s), the seconds the run had had at its end, and its worst
  // line (an index of the lines) with that line's defect, discharge, what the groups brought up
  // to it, what the columns up to it stored and what the cells under the top cells let out
  // (m3/s), as the last step's are kept in SectionRecord.
  double time = 0.0, elapsed = 0.0;
  size_t worst = 0;
  double defect = 0.0, discharge = 0.0, brought_ = 0.0, stored = 0.0, below = 0.0;
};
struct SectionRecord {
  std::vector<double> before;   // water of each row of columns before the columns move (m3)
  std::vector<double> first;    // water of each row when the run began (m3)
  std::vector<double> start;    // water of each row when the part after the first two minutes began (m3)
  std::vector<double> carried;  // water through each grid line over the run (m3)
  std::vector<double> brought;  // water the groups brought up to each line over the run (m3)
  std::vector<double> judgedCarried, judgedBrought;  // the same over the part after the first two minutes
  std::vector<double> step;     // each line's defect in the last step, storage counted (m3/s)
  // The last step at each line: its discharge, what the groups brought up to it and what the
  // columns up to it stored (m3/s), and what the cells under the top cells up to it let out
  // beyond what they took in, the flow's own continuity defect (m3/s).
  std::vector<double> stepCarried, stepBrought, stepStored, stepBelow;
  std::deque<SectionStep> recent;  // the steps of the last minute
  double elapsed = 0.0;         // s the run has had
  double judged = 0.0;          // s of the part after the first two minutes
  // A sediment run moves its bed between the steps of its flow: the water a rising bed put out
  // of each row of columns (or a scour let in) is no water the faces carried, nor any the level
  // rule moved. Each row's water is counted less what changed between the end of one step and
  // the start of the next (m3), from the row's water when the last step ended.
  std::vector<double> moved, ended;
};
std::map<int, SectionRecord> SectionDefects;
constexpr double kSectionMinute = 60.0;  // s

std::vector<double> RowWater(const BlockRecord& r) {
  std::vector<double> w(static_cast<size_t>(r.iend - r.istart + 1), 0.0);
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j)
      if (Bottom(i, j)) w[static_cast<size_t>(i - r.istart)] += ColumnWater(i, j);
  return w;
}

// The discharge (m3/s) the discharge groups bring into the row of columns i (less what they take).
double RowGroupInflow(const BlockRecord& r, int i) {
  double sum = 0.0;
  for (int j = r.jstart; j <= r.jend; ++j)
    if (const int B = Bottom(i, j))
      WalkColumnUp("surface_tfs", B, [&](int cell) {
        if (cell < static_cast<int>(GroupInflow.size())) sum += GroupInflow[cell];
      });
  return 0.001 * sum;
}

// What the cells under the top cells of the row of columns i let out beyond what they take in
// (m3/s): their faces to the sides, the groups' water and the faces up into the top cells. A flow
// whose continuity has converged lets out nothing there; the top cells' balance is the columns'.
double RowBelowTopOutflow(const BlockRecord& r, int i) {
  double sum = 0.0;
  for (int j = r.jstart; j <= r.jend; ++j)
    if (const int B = Bottom(i, j)) {
      int top = 0;
      WalkColumnUp("surface_tfs", B, [&](int cell) {
        if (top) sum += SideOutflow(top);
        top = cell;
      });
      if (top) sum += Flux(Csurfb[top]);
    }
  return 0.001 * sum;
}

// A row's water as the flow's steps moved it: less what moved between them (SectionRecord).
std::vector<double> FlowRowWater(const BlockRecord& r, const SectionRecord& s) {
  std::vector<double> w = RowWater(r);
  if (s.moved.size() == w.size())
    for (size_t k = 0; k < w.size(); ++k) w[k] -= s.moved[k];
  return w;
}

void NoteSectionsBefore(const BlockRecord& r, int block) {
  SectionRecord& s = SectionDefects[block];
  const std::vector<double> water = RowWater(r);
  if (Iter.load() <= 1 || s.moved.size() != water.size()) {
    s.moved.assign(water.size(), 0.0);
    s.ended.clear();
  }
  if (!WaterOnly() && s.ended.size() == water.size())
    for (size_t k = 0; k < water.size(); ++k) s.moved[k] += water[k] - s.ended[k];
  s.before = FlowRowWater(r, s);
}

// The balance of the sections over a part of the run: the worst grid line, the water that
// passed it per second, what the groups brought up to it per second, what the columns up to it
// gained per second, and its defect (the first less the other two).
struct SectionDefect {
  int line = 0;
  double defect = 0.0, discharge = 0.0, brought = 0.0, stored = 0.0, seconds = 0.0;
};
SectionDefect SectionBalance(const BlockRecord& r, const std::vector<double>& carried,
                             const std::vector<double>& brought, const std::vector<double>& from,
                             const std::vector<double>& to, double seconds) {
  SectionDefect worst;
  if (!(seconds > 0.0) || from.size() != to.size() || carried.size() + 1 != to.size()) return worst;
  double gained = 0.0;
  for (size_t k = 0; k < carried.size(); ++k) {
    gained += to[k] - from[k];
    const double d = (carried[k] - brought[k] + gained) / seconds;
    if (worst.line == 0 || std::fabs(d) > std::fabs(worst.defect))
      worst = {r.istart + static_cast<int>(k), d, carried[k] / seconds, brought[k] / seconds, gained / seconds, seconds};
  }
  return worst;
}

// Books the step into the sums of the run, of its last minute and, from `after` seconds of the
// run on, of its part after the first two minutes.
void BookSectionStep(const BlockRecord& r, int block, double after) {
  SectionRecord& s = SectionDefects[block];
  s.ended = RowWater(r);
  const std::vector<double> water = FlowRowWater(r, s);
  if (s.before.size() != water.size() || water.size() < 2) return;
  const size_t lines = water.size() - 1;
  if (s.carried.size() != lines || Iter.load() <= 1) {  // a new run (a process may run several)
    SectionRecord fresh;
    fresh.before = s.before;
    fresh.moved = s.moved;
    fresh.ended = s.ended;
    s = std::move(fresh);
    s.first = s.before;
    for (auto* v : {&s.carried, &s.brought, &s.judgedCarried, &s.judgedBrought, &s.step, &s.stepCarried,
                    &s.stepBrought, &s.stepStored, &s.stepBelow})
      v->assign(lines, 0.0);
  }
  const bool judged = s.elapsed >= after - 1e-6;
  if (judged && s.start.empty()) s.start = s.before;
  s.elapsed += TimeStep;
  if (judged) s.judged += TimeStep;
  SectionStep now{TimeStep, s.before, std::vector<double>(lines, 0.0), std::vector<double>(lines, 0.0)};
  double stored = 0.0, brought = 0.0, below = 0.0;
  for (size_t k = 0; k < lines; ++k) {
    const int i = r.istart + static_cast<int>(k);
    stored += (water[k] - s.before[k]) / TimeStep;
    brought += RowGroupInflow(r, i);
    below += RowBelowTopOutflow(r, i);
    const double line = LineDischarge(r, i);
    s.step[k] = line - brought + stored;
    s.stepCarried[k] = line, s.stepBrought[k] = brought, s.stepStored[k] = stored, s.stepBelow[k] = below;
    now.carried[k] = line * TimeStep;
    now.brought[k] = brought * TimeStep;
    s.carried[k] += now.carried[k];
    s.brought[k] += now.brought[k];
    if (judged) {
      s.judgedCarried[k] += now.carried[k];
      s.judgedBrought[k] += now.brought[k];
    }
  }
  for (size_t k = 1; k < lines; ++k)
    if (std::fabs(s.step[k]) > std::fabs(s.step[now.worst])) now.worst = k;
  now.time = stimet.load();
  now.elapsed = s.elapsed;
  now.defect = s.step[now.worst], now.discharge = s.stepCarried[now.worst], now.brought_ = s.stepBrought[now.worst];
  now.stored = s.stepStored[now.worst], now.below = s.stepBelow[now.worst];
  s.recent.push_back(std::move(now));
  double kept = 0.0;
  for (const SectionStep& k : s.recent) kept += k.dt;
  while (s.recent.size() > 1 && kept - s.recent.front().dt >= kSectionMinute - 1e-6) {
    kept -= s.recent.front().dt;
    s.recent.pop_front();
  }
}

// The balance of the sections over the last minute of the run.
SectionDefect LastMinuteBalance(const BlockRecord& r, const SectionRecord& s, const std::vector<double>& water) {
  if (s.recent.empty()) return {};
  const size_t lines = s.carried.size();
  std::vector<double> carried(lines, 0.0), brought(lines, 0.0);
  double seconds = 0.0;
  for (const SectionStep& k : s.recent) {
    seconds += k.dt;
    for (size_t m = 0; m < lines; ++m) carried[m] += k.carried[m], brought[m] += k.brought[m];
  }
  return SectionBalance(r, carried, brought, s.recent.front().before, water, seconds);
}

// The end of a run whose sections, storage counted, stay off the water the groups bring by more
// than 2 % of their inflow over the part of it that is judged: the run stops with exit code -1
// and no result, naming the rule, the line and the figure. No surface-cell rule brings such a
// run back:
// - the velocity rules F 36 13 and 14 move a column by the current through its surface, not by
//   its balance (a straight channel of 168 m x 9 m: F 36 14 6.0 % after 600 s; over a sill with
//   the outlet level held F 36 13 19 %), and their blends F 36 15, 17 and 19 share it (F 36 19
//   3.1 % on the same channel);
// - the balance rules (F 36 11, 12, 16, 18) where the water meets a bank: the inflow and outflow
//   lines that F 353 1 sets from the lines inside them take water that the volume keeping spreads
//   over the whole surface, and the columns carry it off through their sides (a bank channel of
//   180 m x 12 m: 6.4 % into the outflow column after 1 200 s of F 36 16; F 353 0 keeps it within
//   0.1 %). Kept at the lines instead, the shallow bank points of a channel near its critical
//   depth fell dry;
// - the top pressure rule F 36 1 moves a column by its top cell's pressure head alone (a drawn
//   bed: 3 to 16 times the inflow).
// These ended 0 before with the warning. The part judged: the whole run of one that continues a
// flow that had run two minutes since rest (a steady flow: ContinuesASteadyFlow above); of any
// other, once it has run two minutes since rest: its last minute, or the part after the first
// two minutes and its whole run together. A start from rest takes up its discharge over its
// first minutes with its water moved between the sections, and the flow gives it back after the
// two minutes, as fast as the level rule lets it: F 36 11, which moves a column by a tenth of its
// balance, from rest on a straight channel at its normal depth moved 21 % over its first two
// minutes and 5.5 % over the 480 s after them, 0.15 % over its 600 s and 1.0 % over its last
// minute; from a surface parallel to the bed of a channel 240 m x 8 m 29 % over its first two
// minutes, 43 % over its third, 23 % over the next four and 1.4 % over its twentieth. A run that
// holds over its last minute has settled; one that still swings at its end holds when it keeps
// its water both after the first two minutes and over the whole run. The whole run alone is no
// measure: the start's loan can stand against a defect that stays (F 36 11 with F 353 1 on the
// same straight channel: 1.1 % over its 600 s, 5.8 % into the outflow column over its last
// minute). A run of less than a minute after its first two minutes is judged on its last minute
// alone, and a shorter run says in "boogie" that it was not judged, with the figure it had.
// That figure is no loan of the start, though: the balance over the run holds at any time for a
// rule that keeps its water between the sections, and where it does not the rule moved water the
// faces did not carry. Measured stage by stage from rest: on a half-width sill (40 m x 8 m, 3 m3/s,
// F 36 16, 60 s, 7.7 %) the alternation taken out moved 5.8 m3 across the crest, and over the crest
// the water through the grid lines alternated by 16 m3 from line to line over the run while the
// columns' levels, moved by their top cells, did not; on a straight channel (168 m x 9 m, 4.2 m3/s,
// 190 s) the inflow line of F 353 moved 22 m3 from the first row of columns into the second and
// the alternation 15 m3 along the reach. The note says so. Stopping such runs (what any run that
// keeps its water would pass) ends every run from rest shorter than two minutes on the channels
// of the tests (20 to 99 % after 5 to 40 s), whose mirror and restart checks start from rest.
constexpr double kSectionDefectBound = 0.02;   // of the inflow
constexpr double kSectionDefectAfter = 120.0;  // s of a run from rest
std::string SectionSpan(const SectionDefect& w, const char* what) {
  char text[160];
  std::snprintf(text, sizeof text, "over the %.1f seconds %s", w.seconds, what);
  return text;
}
// The state a run writes is what its user takes away, and its sections are judged as well as its
// balance over the run: in its last time step, above 2 % of the inflow off what the groups bring
// less what the columns store, the run stops, naming the line, the figure and the parts of it the
// top cells' balance and the cells under them leave.
// F 36 11 moves a column by a share (F 175, a tenth) of its top cell's balance, so its levels
// take up the flow's balance over some ten steps, and until they have, the flow its faces carry
// is not the flow its levels hold: the state it writes carries through its sections what the
// columns between them do not store. Its balance over the run closes while it settles or swings,
// so the run was judged on that alone and ended 0 with a note, its last step's sections off: a
// straight channel (168 m x 9 m, 4.2 m3/s) continuing its steady flow for 300 s of 2.86 s steps
// (0.9 of its wave limit) ended with 1.001 to 1.037 of the inflow along the reach (1.0 % over the
// run; 0.999 to 1.002 with 80 inner iterations, 1.000 after 1 200 s), a bank channel (180 m x
// 12 m, lines rising 0.30, 0.80 and 1.60 m, 5.5 m3/s) after 1 200 s of 3.57 s steps with 0.935 to
// 1.038 (1.6 % over the run), its flow swinging by 5 to 9 % from section to section over the whole
// run. Into the outflow column (or out of the inflow column) it names the boundary line that
// F 353 1 sets from the line inside it (the bank at 2.38 s steps: 2.0 % into the outflow column
// after 1 200 s, 0.4 % with F 353 0).
// F 36 13 moves a column by the current through its surface: on the same straight channel with
// its outlet level held at the start's level ("timei") it kept its sections within 1.5 % over
// 600 s of 0.6 s steps and ended 0 with a note while the state it wrote carried 1.003 to 1.022 of
// the inflow (1.028 after 1 200 s, 1.021 and 1.022 at 0.3 and 0.909 s steps; at a slope of 1/1000
// and 3.5 m3/s 1.025); F 36 16 carries 1.000 there.
// The state written is one step of the flow. Where the flow swings through its sections, the
// step it ends on holds them or not by the phase of the swing at which the run stops: on an
// island's reach (19 x 7 points, 3.562 m3/s, F 36 16 continuing its steady flow for 150 steps of
// 0.735 s with 20 inner iterations) the steps' worst sections swung between -2.9 and +2.6 % of
// the inflow, 26 of the 150 steps beyond 2 %, the reach and its mirror image alike; the reach's
// last step carried 1.6 % and ended 0, its mirror image's 2.4 % and stopped; ended after 131 or
// 143 steps the reach stopped (2.9 and 2.1 %), after 149 its image ended 0 (1.1 %). So the state
// written is judged with the steps of its last minute after its first: where the sections of one
// of them went off by more than 2 % from a step that held them better, the state holds its
// sections only by the step it ends on, and the run stops, naming that step. A flow that settles
// takes its sections in from beyond 2 % and stays in (F 36 11 continuing its steady flow down a
// channel for 200 s of 1 s steps: 4.7 % at 62 s falling step by step to 1.56 % at its end), and
// is judged at its last step. So is a run from rest, which settles
// from its start in swings of its own (a channel 130 m long at 1.25 s steps: -24.6 % at 90 s,
// +16.6 % at 105 s, -4.6 % at 121 s, -2.1 % at 139 s, -1.7 % at 150 s), and the first minute of
// a continuation, whose first steps take up the restored flow (over a sill of 0.22 m, 2.0 to 2.5 %
// from 9.7 to 13.8 s, then within 1.9 % to the end at 69 s).
void StopOnEndStateSections(const BlockRecord& r, const SectionRecord& s, const SectionStep& at, double inflow,
                            const SectionDefect& run, const std::string& span) {
  const size_t k = at.worst;
  const int line = r.istart + static_cast<int>(k);
  const SectionStep& last = s.recent.back();
  const bool earlier = &at != &last;
  const double defect = at.defect;
  auto shown = [](double q) { return std::fabs(q) < 5e-5 ? 0.0 : q; };  // no "-0.0000"
  const double below = shown(at.below), top = shown(defect - at.below);
  const bool share = SurfaceMethodIs(kTopBalanceCells);
  const bool velocity = SurfaceMethodIs(kTopVelocityCells) || SurfaceMethodIs(kKinematicCells);
  const bool pressure = SurfaceMethodIs(kTopPressureCells);
  const bool balance = BalanceOnlyCellRule();
  // Into the outflow column or out of the inflow column the line that F 353 1 sets from the line
  // inside it holds water the column's flow carries off through its sides (see the bank's stop).
  const bool boundary = balance && (k == 0 || k + 1 == s.step.size()) && F353_1 == 1;
  // Where the water meets a bank, the boundary lines of F 353 1 bend the shallow bank line beside
  // them, and a balance rule that moves a column by its whole balance carries the water that bend
  // holds through the lines next to it (a bank 54 m x 10 m, outlet held, F 36 16 and 12 after
  // 124 s from the steady surface: 2.7 % more through the second line inside the inflow line,
  // the bank and its mirror image alike); F 36 5 from the steady surface keeps it, and F 353 0
  // there too.
  const bool bank = balance && !share && !boundary && F353_1 == 1 && HasWaterEdge(r);
  char parts[400];
  if (share)
    std::snprintf(parts, sizeof parts,
                  "Up to the line the top cells' balance leaves %+.4f m3/s of it, of which the rule moves a column by "
                  "a share (F 175, %g) a step, and the cells under them %+.4f m3/s (the continuity the inner "
                  "iterations of the step left)",
                  top, F175_1, below);
  else
    std::snprintf(parts, sizeof parts,
                  "Up to the line the top cells' balance leaves %+.4f m3/s of it and the cells under them %+.4f m3/s "
                  "(the continuity the inner iterations of the step left)",
                  top, below);
  const char* cause =
      boundary ? "the line borders the column of a discharge group, whose boundary line F 353 1 sets from the line "
                 "inside it, and the water that takes or gives stays in the column while its flow carries it"
      : pressure ? "the rule moves a column by its top cell's pressure head, not by its balance, and the state it "
                   "ends with carries water its columns do not hold"
      : velocity ? "the rule moves a column by the current through its surface, not by its balance, and the state it "
                   "ends with carries water its columns do not hold"
      : !balance ? "the rule moves a column partly by the current through its surface, not by its balance alone, and "
                   "the state it ends with carries water its columns do not hold"
      : bank ? "where the water meets a bank, the inflow and outflow lines that F 353 1 sets from the lines inside them "
               "and the volume keeping move water the columns' flow does not carry"
             : "the levels have not taken up the flow the faces carry";
  // The advice leaves out the rule the run already takes.
  std::string remedy;
  if (velocity || pressure)
    remedy = "Take F 36 16 or F 36 5";
  else if (!balance)
    remedy = "Take F 36 16";
  else if (bank)  // F 353 0 alone left a bank of 30 m x 6 m 3.6 % off after 3 s; F 36 5 ended it 0
    remedy = "Take F 36 5 (the levels from the balance of the columns) from the steady surface of F 36 2, or F 353 0 "
             "(the inflow and outflow lines as the columns give them)";
  else {
    remedy = boundary ? "Take F 353 0 (the inflow and outflow lines as the columns give them), give a shorter time "
                        "step or more inner iterations (F 33)"
                      : "Run it until its levels settle, give a shorter time step or more inner iterations (F 33)";
    remedy += SurfaceMethodIs(kTopContinuityCells) ? "" : ", or take F 36 16";
  }
  char when[300] = "in its last time step";
  char state[400] = "this is the state the run would write";
  if (earlier) {
    std::snprintf(when, sizeof when, "in its time step ending at %.3f seconds, within its last minute,", at.time);
    std::snprintf(state, sizeof state,
                  "its last time step carries its sections within %.1f %% (line i = %d), the phase of the swing "
                  "the run ends on, and a state written a few steps earlier or later would not",
                  100.0 * std::fabs(last.defect) / inflow, r.istart + static_cast<int>(last.worst));
  }
  Log("Error in surface_tfs: at the end of the run (%lf seconds) F 36 = %d does not keep the discharge of the "
      "sections: %s the grid line i = %d carries %.4f m3/s, %.4f m3/s (%.1f %%) %s than the "
      "discharge groups bring up to it (%.4f m3/s) less what the columns up to it store (%.4f m3/s), above %.0f %% "
      "of the %.4f m3/s of the discharge groups (%s within %.1f %%, line i = %d); %s. %s: %s, and no result is "
      "written. %s\n",
      stimet.load(), SurfaceMethod(), when, line, at.discharge, std::fabs(defect), 100.0 * std::fabs(defect) / inflow,
      defect > 0.0 ? "more" : "less", at.brought_, shown(at.stored), 100.0 * kSectionDefectBound, inflow,
      span.c_str(), 100.0 * std::fabs(run.defect) / inflow, run.line, state, parts, cause, remedy.c_str());
  EndProcess(-1);
}

void StopOnSectionDefect(const BlockRecord& r, int block) {
  const double after = JudgedAfter(kSectionDefectAfter);
  BookSectionStep(r, block, after);
  if (Iter.load() < iterGlobalMax) return;
  const SectionRecord& s = SectionDefects[block];
  if (s.carried.empty()) return;
  const std::vector<double> water = FlowRowWater(r, s);
  double inflow = 0.0;
  for (double g : GroupInflow) inflow += std::max(g, 0.0) * 0.001;
  if (!(inflow > 0.0)) return;
  auto percent = [&](double q) { return 100.0 * std::fabs(q) / inflow; };
  const bool whole = after <= 1e-6;
  const SectionDefect run = SectionBalance(r, s.carried, s.brought, s.first, water, s.elapsed);
  if (run.line == 0) return;
  if (s.elapsed < after - 1e-6) {
    // Not silent: the user sees that the run was too short to tell, and what it carried.
    Log("Note in surface_tfs: the run ends after %.1f seconds %s, shorter than the %.0f seconds after which F 36 = %d "
        "is judged on the discharge of its sections%s; they are not judged. Over the %.1f seconds the run has had the "
        "grid line i = %d carries %.4f m3/s, %.4f m3/s (%.1f %%) %s than the discharge groups bring up to it (%.4f "
        "m3/s) less what the columns up to it store (%.4f m3/s). A rule that keeps its water between the sections "
        "closes this balance at any time, from rest too: %s. Run it %.0f seconds or longer, or continue a restored "
        "flow (task R)\n",
        s.elapsed, RestoredFlow() ? "of a restored transient flow" : "from rest", after, SurfaceMethod(),
        BalanceOnlyCellRule() ? " and its rows of columns" : "", run.seconds, run.line, run.discharge,
        std::fabs(run.defect), percent(run.defect), run.defect > 0.0 ? "more" : "less", run.brought, run.stored,
        std::fabs(run.defect) > kSectionDefectBound * inflow
            ? "while the flow takes up its discharge this one moves water between them that their faces do not carry "
              "(the level alternation it takes out, the inflow line of F 353, top cells whose balance is not their "
              "column's), and its levels are not yet the flow's"
            : "this one does within the 2 % the longer runs are judged by",
        after);
    return;
  }
  const bool part = whole || s.judged >= kSectionMinute - 1e-6;
  const SectionDefect w = whole ? run
                          : part ? SectionBalance(r, s.judgedCarried, s.judgedBrought, s.start, water, s.judged)
                                 : LastMinuteBalance(r, s, water);
  if (w.line == 0) return;
  const std::string span = SectionSpan(w, whole ? "of the run" : part ? "after its first two minutes since rest"
                                                                      : "of its last minute");
  // The last step's sections, storage counted (a flow that swings or settles is off there).
  const int stepLine = r.istart + static_cast<int>(s.recent.back().worst);
  const double stepDefect = s.recent.back().defect;
  // A run from rest holds when its last minute closes the balance, or its part after the first
  // two minutes and its whole run both do (see above). One that continues a settled flow has no
  // start to take its discharge up from, and holds when its whole run and, once it has run longer
  // than a minute, its last minute both close: over a whole run the water its first steps move
  // one way stands against a defect that stays in the other (a bank continuing its steady flow
  // with F 353 1, 84.5 s of 0.676 s steps of F 36 16: -1.9 % at the line i = 14 over its first
  // 13.5 s while a column wetted and dried, +2.4 % at the line i = 15 over its last minute,
  // 1.9 % over the run; it ended 0 with its sections 2.3 % off since the columns last changed).
  const bool lastToo = whole && s.elapsed > kSectionMinute + 1e-6;
  const SectionDefect last = whole ? (lastToo ? LastMinuteBalance(r, s, water) : SectionDefect{})
                             : !part ? w
                                     : LastMinuteBalance(r, s, water);
  auto holds = [&](const SectionDefect& d) {
    return d.line != 0 && !(std::fabs(d.defect) > kSectionDefectBound * inflow);
  };
  const SectionDefect* held = whole ? (holds(w) ? &w : nullptr)
                              : holds(last)              ? &last
                              : holds(w) && holds(run)   ? &w
                                                         : nullptr;
  if (held && !s.recent.empty() && std::fabs(s.recent.back().defect) > kSectionDefectBound * inflow) {
    StopOnEndStateSections(r, s, s.recent.back(), inflow, *held,
                           held == &w ? span : SectionSpan(*held, "of its last minute"));
    return;
  }
  // (the state it writes is named first where that is off as well)
  const bool lastOff = held && whole && lastToo && !holds(last);
  if (held && !lastOff) {
    // A run that continues a settled flow, has run longer than a minute and keeps its water over
    // the run and its last minute: the worst step of its last minute, after its first minute,
    // whose sections went off beyond 2 % from a step that held them better (a swing, see
    // StopOnEndStateSections).
    const SectionStep* off = nullptr;
    for (size_t k = 1; lastToo && k < s.recent.size(); ++k) {
      const SectionStep& now = s.recent[k];
      if (now.elapsed > kSectionMinute + 1e-6 && std::fabs(now.defect) > kSectionDefectBound * inflow &&
          std::fabs(now.defect) > std::fabs(s.recent[k - 1].defect) &&
          (!off || std::fabs(now.defect) > std::fabs(off->defect)))
        off = &now;
    }
    if (off) StopOnEndStateSections(r, s, *off, inflow, *held, span);
    return;
  }
  // The figure named: the whole run's, or the last minute's with the others (a run that
  // continues a settled flow and keeps its water over the whole run but not over its last minute).
  const SectionDefect& h = whole && !lastOff ? w : last;
  const std::string named = whole && !lastOff ? span : SectionSpan(last, "of its last minute");
  char alsoRun[300] = "";
  if (lastOff)
    std::snprintf(alsoRun, sizeof alsoRun, "over the whole run of %.1f seconds %.1f %% at the line i = %d; ",
                  run.seconds, percent(run.defect), run.line);
  else if (!whole && part)
    std::snprintf(alsoRun, sizeof alsoRun,
                  "over the %.1f seconds after its first two minutes since rest %.1f %% at the line i = %d, over the "
                  "whole run of %.1f seconds %.1f %% at the line i = %d; ",
                  w.seconds, percent(w.defect), w.line, run.seconds, percent(run.defect), run.line);
  else if (!whole)
    std::snprintf(alsoRun, sizeof alsoRun, "over the whole run of %.1f seconds %.1f %% at the line i = %d; ",
                  run.seconds, percent(run.defect), run.line);
  const bool velocity = SurfaceMethodIs(kTopVelocityCells) || SurfaceMethodIs(kKinematicCells);
  // The boundary lines are F 353 1's only when it is given; a run continued from a restored
  // state already started from one.
  const bool lines353 = F353_1 == 1;
  const bool bank = BalanceOnlyCellRule() && HasWaterEdge(r) && lines353;
  const char* cause = SurfaceMethodIs(kTopPressureCells)
                          ? "the rule moves a column by its top cell's pressure head, not by its balance"
                      : velocity ? "the rule moves a column by the current through its surface, not by its balance"
                      : !BalanceOnlyCellRule()
                          ? "the rule moves a column partly by the current through its surface, not by its balance alone"
                      : bank ? "where the water meets a bank, the inflow and outflow lines that F 353 1 sets from the "
                               "lines inside them and the volume keeping move water the columns' flow does not carry"
                             : "the columns' level changes do not follow their flow";
  std::string balanceRemedy = lines353 ? "Take F 353 0 (the inflow and outflow lines as the columns give them), " : "";
  balanceRemedy += RestoredFlow()
                       ? "shorten the time step or give more inner iterations (F 33)"
                       : "shorten the time step (F 33) or start from a steady surface (F 36 2)";
  if (!lines353) balanceRemedy[0] = 'S';
  // Where F 353 0 leaves the shallow bank line bent beside the inflow line (the point stop below),
  // the column balance of F 36 5 keeps both the sections and the surface; it keeps the shape of
  // its start, so it starts from the steady surface.
  const char* remedy = bank ? "Take F 353 0 (the inflow and outflow lines as the columns give them) or F 36 5 (the "
                              "levels from the balance of the columns) from the steady surface of F 36 2"
                       : velocity || SurfaceMethodIs(kTopPressureCells) ? "Take F 36 16 or F 36 5"
                       : !BalanceOnlyCellRule() ? "Take F 36 16"
                                                : balanceRemedy.c_str();
  Log("Error in surface_tfs: at the end of the run (%lf seconds) F 36 = %d does not keep the discharge of the sections: "
      "%s the grid line i = %d carries %.4f m3/s, %.4f m3/s (%.1f %%) %s than the discharge groups "
      "bring up to it (%.4f m3/s) less what the columns up to it store (%.4f m3/s), above %.0f %% of the %.4f m3/s of "
      "the discharge groups (%sin the last time step %.1f %% at the line i = %d): %s; no result is written. %s%s\n",
      stimet.load(), SurfaceMethod(), named.c_str(), h.line, h.discharge, std::fabs(h.defect), percent(h.defect),
      h.defect > 0.0 ? "more" : "less", h.brought, h.stored, 100.0 * kSectionDefectBound, inflow, alsoRun,
      percent(stepDefect), stepLine, cause, remedy,
      whole || part ? "" : ". A run of less than a minute after its first two minutes since rest is judged on its last "
                           "minute, in which a start may still take up its discharge: run it a minute longer");
  EndProcess(-1);
}

// A level of the series "timei" (upstream or downstream, positive) holds a boundary line.
bool SeriesHoldsALevel() {
  if (NoTimeiSteps < 1 || !TimeiH1 || !TimeiH2) return false;
  for (int k = 0; k < NoTimeiSteps; ++k)
    if (TimeiH1[k] > 0.0 || TimeiH2[k] > 0.0) return true;
  return false;
}

// A series "timei" that holds no level at the outlet: every downstream level of its steps is 0
// or below (a D line's level is read only with a reference cell, G 6). The outflow line is then
// held by nothing: the east outflow line that F 353 1 sets from the line inside it without a
// series is left as its columns give it, and the water checks of a free outlet apply. A run
// given discharges alone in "timei" was taken for one with its outlet held; it is named once.
void NameSeriesWithoutAnOutletLevel() {
  if (NoTimeiSteps < 1 || !TimeiH2 || F439Option > 0) return;
  for (int k = 0; k < NoTimeiSteps; ++k)
    if (TimeiH2[k] > 0.0) return;
  bool upstream = false;
  for (int k = 0; k < NoTimeiSteps && TimeiH1; ++k) upstream = upstream || TimeiH1[k] > 0.0;
  LogOnce("surface_tfs timei without outlet level",
          "Note in surface_tfs: the series \"timei\" holds no water level at the outlet (the downstream level of each "
          "of its %d steps is 0 or not given; a D line's level is read only with a reference cell, G 6)%s: the outflow "
          "line of F 36 = %d is held by no level, and an east outflow line is left as its columns give it (F 353 1 "
          "sets it from the line inside it only without a series)\n",
          NoTimeiSteps, upstream ? ", only at the inflow" : "", SurfaceMethod());
}

// Time steps whose inner iterations ended unfinished: the flow ran its F 33 inner iterations
// without its largest residual falling below F 54, where a step leaves them early. These rules
// move the levels by the flow of each step, so what the iterations left unsettled is in the
// levels and, through the regrid, in the next step's cells. Under these rules the pressure
// correction's residual stays near 1 (a scour hole beside a bank, 0.3 s steps: 0.8 to 4.2 with 30
// inner iterations, 1.2 to 1.9 with 100), and a channel and its mirror image came out a cell layer
// apart with 30 and 1.5 % of the mean speed apart with 100 and with 200 (F 36 16; the flux level
// change F 36 5 0.035 % with 100; a single step of the flow with the pressure that carries the
// weight of the water, F 181 1, parts them by 0.67 % under either). Said at the first such step
// and summed up at the end of the run, so the user sees that the levels follow an unsettled flow.
//
// Which equation left it, and what part no iteration removes, is said at the end. The pressure
// correction's residual holds the imbalance of the top cells, the water they store as the level
// rule moves the surface, and so stays above F 54 while the surface moves: a bank of the option
// sweep (F 36 11 continuing its steady flow, 0.8 s steps) ended its steps with 0.11 with 150
// inner iterations, and 1.7e-3 with the top cells left out (F 36 16: 0.068 and 1.3e-3), where a
// rigid lid (F 36 0) ends its steps at 4.6e-6. The largest residuals of such runs are the
// turbulence's in the first steps of a restored flow: epsilon 2.64e6 at 0.8 s with 20 inner
// iterations (8.1 with 60), where the note named the figure alone.
struct UnfinishedSteps {
  int steps = 0, unfinished = 0;
  double largest = 0.0, last = 0.0, firstAt = -1.0, largestAt = 0.0;
  int largestEquation = 0;
};
UnfinishedSteps Unfinished;

double LargestStepResidual(int* equation = nullptr) {
  double largest = 0.0;
  int at = 1;
  for (int e = 1; e <= 6; ++e)
    if (MaxResidual[e].load() > largest) largest = MaxResidual[e].load(), at = e;
  if (equation) *equation = at;
  return largest;
}

const char* EquationName(int e) {
  static const char* const names[] = {"", "U", "V", "W", "the pressure correction", "k", "epsilon"};
  return e >= 1 && e <= 6 ? names[e] : "?";
}

void NoteUnfinishedInnerIterations() {
  if (!(TimeStep > 1e-8) || !TimeStepsOfAFlow() || !(F54_1 > 0.0)) return;
  UnfinishedSteps& u = Unfinished;
  int equation = 0;
  const double resid = LargestStepResidual(&equation);
  u.steps += 1;
  u.last = resid;
  if (resid >= F54_1) {
    u.unfinished += 1;
    if (resid > u.largest) u.largest = resid, u.largestEquation = equation, u.largestAt = stimet.load();
    if (u.firstAt < 0.0) {
      u.firstAt = stimet.load();
      Log("Note in surface_tfs: the time step ending at %lf seconds ran its %d inner iterations (F 33) without the "
          "largest residual falling below F 54 (%g; it is %.3g): F 36 = %d moves the levels by the flow of that step "
          "as it stands. Later such steps are counted at the end of the run\n",
          u.firstAt, NoInnerIter, F54_1, resid, SurfaceMethod());
    }
  }
  if (Iter.load() < iterGlobalMax || u.unfinished == 0) return;
  Log("Note in surface_tfs: %d of the run's %d time steps ended their %d inner iterations (F 33) unfinished, with the "
      "largest residual above F 54 (%g): up to %.3g, %.3g at the last step. The levels follow the flow each step "
      "leaves, and more inner iterations or a shorter time step change them. The largest was %s's, in the step "
      "ending at %.1f seconds; the pressure correction's, %.3g at the last step, holds the water the top cells store "
      "as the levels move, which no inner iteration takes out\n",
      u.unfinished, u.steps, NoInnerIter, F54_1, u.largest, u.last, EquationName(u.largestEquation), u.largestAt,
      MaxResidual[4].load());
}

// A run whose columns alternate from one to the next no longer follows the flow's balance: it
// stops rather than ending 0 with a surface that has fallen apart.
void StopOnColumnAlternation(const BlockRecord& r) {
  const Alternation a = ColumnAlternation(r);
  if (a.i == 0) return;
  Log("Error in surface_tfs: the water levels of the columns alternate from column to column (a saw-tooth) by "
      "%.4f m at column %d %d, %.3f m deep, after %lf seconds: the level changes of the columns no longer follow "
      "the flow; shorten the time step (F 33) or give more inner iterations\n",
      a.amplitude, a.i, a.j, a.depth, stimet.load());
  EndProcess(-1);
}

// The largest departure of the columns' mean levels from a smooth surface along the lines of
// the block: a column's level against the mean of its two neighbours on the line, whatever the
// signs around it, measured against the larger of 1 cm and 2 % of its depth. A settled surface
// (a backwater curve, a drawdown) bends by millimetres from column to column; a level update
// that the flow of a time step can no longer follow grows waves of three to eight columns
// (depths of 0.47 to 1.42 m along a channel whose steady depth is 0.70 to 0.90 m), which no
// strict alternation test sees. The columns next to the inflow and outflow lines, whose levels
// the boundary rules set from the lines inside them, are not measured.
constexpr double kDepartureFloor = 0.01;  // m
Alternation ColumnDeparture(const BlockRecord& r) {
  Alternation worst;
  double worstShare = 0.0;
  for (int pass = 0; pass < 2; ++pass) {
    const int di = pass == 0 ? 1 : 0, dj = 1 - di;
    for (int i = r.istart + 1 + di; i <= r.iend - 1 - di; ++i)
      for (int j = r.jstart + dj; j <= r.jend - dj; ++j) {
        double a = 0.0, b = 0.0, c = 0.0, depth = 0.0, d = 0.0;
        if (!ColumnLevel(i - di, j - dj, &a, &d) || !ColumnLevel(i, j, &b, &depth) ||
            !ColumnLevel(i + di, j + dj, &c, &d))
          continue;
        const double departure = std::fabs(b - 0.5 * (a + c));
        const double share = departure / std::max(kDepartureFloor, 0.02 * depth);
        if (share > worstShare) worstShare = share, worst = {departure, depth, i, j};
      }
  }
  worst.share = worstShare;
  return worst;
}

// The largest departure of a grid point's level from the mean of its two neighbours on the same
// line, along and across, against the larger of 5 mm and 2 % of its depth: the points that
// the water's edge touches (the point or one around it holds no more than the least depth of
// F 403) and those of the inflow and outflow lines and the lines next to them, which the
// boundary rules set from the lines inside, are not measured. Each point is measured against
// the shares `allowed` gives it (along or across, di dj); the worst is the one farthest beyond
// its own, and its share and allowance are returned. `expected` gives the level against the
// mean of its neighbours that the water's own shape puts at a point (0: a smooth surface), and
// the departure is measured from it.
constexpr auto kSmoothShape = [](int, int, int, int) { return 0.0; };
template <class Allowed, class Expected = decltype(kSmoothShape) const&>
Alternation PointDeparture(const BlockRecord& r, Allowed&& allowed, Expected&& expected = kSmoothShape) {
  Alternation worst;
  double beyond = 0.0;
  auto nearEdge = [&](int i, int j) {
    for (int p = std::max(i - 1, r.istart - 1); p <= std::min(i + 1, r.iend); ++p)
      for (int q = std::max(j - 1, r.jstart - 1); q <= std::min(j + 1, r.jend); ++q)
        if (!HoldsWater(p, q)) return true;
    return false;
  };
  for (int i = r.istart + 1; i <= r.iend - 2; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      if (nearEdge(i, j)) continue;
      const double depth = Z(i, j) - Zb(i, j), limit = std::max(0.005, 0.02 * depth);
      for (int pass = 0; pass < 2; ++pass) {
        const int di = pass == 0 ? 1 : 0, dj = 1 - di;
        if (j - dj < r.jstart - 1 || j + dj > r.jend) continue;
        const double offset = Z(i, j) - 0.5 * (Z(i - di, j - dj) + Z(i + di, j + dj));
        const double shape = expected(i, j, di, dj), departure = std::fabs(offset - shape);
        const double shares = allowed(i, j, di, dj, limit);
        if (departure / limit / shares > beyond) {
          beyond = departure / limit / shares;
          worst = {departure, depth, i, j, departure / limit};
          worst.allowed = shares;
          worst.offset = offset;
          worst.expected = shape;
          worst.alongTheFlow = di != 0;
        }
      }
    }
  return worst;
}

// The inflow and outflow lines (i = istart - 1 and iend) take their levels from a boundary rule
// or a level held, and the check above leaves them and the lines next to them alone. Under F 353
// 0 and 1 the lines next to them are the columns' own (F 353 1 sets the boundary line alone, from
// the trend of the lines inside it by the friction slope), and a boundary line that stands off
// that trend bends the surface at the line next to it, which no balance brings back: on a bank
// 180 m x 12 m (21 x 7 points, 1/900, 5.5 m3/s, the outlet held 0.60 m over its flat bed) F 36
// 11 ended 1 200 s with the inflow line 7.1 cm over the trend on the bank line 0.09 m deep, the
// point next to it 7.1 times the limit of a smooth surface off the mean of its neighbours, and
// exit 0 (F 36 16, 12 and 18 on the bank at 1/500 2.1 times; F 353 0 on the first bank 1.3 to 1.7
// times). These points are measured along the flow wherever they and their neighbours on the line
// hold water, the water's edge beside them or not, against the limit itself (3 times where the
// bed bends along the line, and for the velocity rules beside a bank, as inside). Under F 353 2
// to 6 the rule sets lines inside too, and they are left alone. A start from rest is judged after
// its first two minutes, over which its drawdown bends the inflow line (a plane channel from 0.8
// m deep: 1.8 times after 100 s of F 36 16); a run that continues a restored steady flow at once.
constexpr double kBoundaryNeighbourAfter = 120.0;  // s, from rest
template <class Allowed>
Alternation BoundaryNeighbourDeparture(const BlockRecord& r, Allowed&& allowed) {
  Alternation worst;
  double beyond = 0.0;
  if (r.iend - r.istart < 2) return worst;
  for (int i : {r.istart, r.iend - 1})
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      if (!HoldsWater(i - 1, j) || !HoldsWater(i, j) || !HoldsWater(i + 1, j)) continue;
      const double depth = Z(i, j) - Zb(i, j), limit = std::max(0.005, 0.02 * depth);
      const double departure = std::fabs(Z(i, j) - 0.5 * (Z(i - 1, j) + Z(i + 1, j)));
      const double shares = allowed(i, j, limit);
      if (departure / limit / shares > beyond) {
        beyond = departure / limit / shares;
        worst = {departure, depth, i, j, departure / limit};
        worst.allowed = shares;
      }
    }
  return worst;
}

// A start from rest or from a surface with a step departs from the smooth shape for some
// seconds and settles (the channels of tests/surface/transient_volume_test.cpp, which end
// within 3 cm of their start); an update the flow of a time step no longer follows keeps its
// waves: on a channel 240 m x 8 m (10 m x 2 m columns) with 2 s steps the departure stayed at
// several times the limit over 600 s (the surface then ended 0.47 to 1.42 m deep where the
// steady depth is 0.59 to 0.85 m), with 1.5 s steps it stayed below the limit. A channel
// twice as wide that holds 2.5 s steps passed 2.5 times the limit for over a minute after
// its start and settled within 0.9 cm of a standard step. The balance rules stop when the
// departure, averaged over the last minute of the run (a running mean with a time constant of
// 60 s), and the departure of the moment both exceed 4 times the limit.
//
// The velocity rules and their blends with the balance (F 36 13, 14, 15, 17, 19) move a column
// by the current through its surface, and where the water meets a bank nothing brings the
// levels back to the water's own shape. On a channel 144 m x 10 m whose bed rises 0.25 m a
// grid line across (16 m x 2 m columns, 6 m3/s, a line 0.25 m deep beside the dry one, 0.5 s
// steps) the lines across bent up to the bank line and stayed so: after 600 s columns 3.8 to
// 3.9 times the limit off their neighbours (F 36 15, 17, 19), 3.9 to 5.7 times and growing
// (13), 13 to 14 times (14), with 10 or 30 inner iterations alike, and grid points 4 to 19
// times the limit of a smooth surface. Their start departs more and longer than the balance
// rules' (8 to 12 times for a minute on that bank; 5.7 times at 30 s on a straight channel
// drawn down from its outlet, whose minute's mean peaked at 2.5 and whose three minutes' mean
// stayed below 1.2), so a minute's mean would stop a start that settles. They stop when the
// departure of the moment and its running mean over three minutes (time constant 180 s) both
// exceed 3 times the limit. The last step's levels become the result and have no time left
// to settle: where the water meets a bank, whose levels these rules do not bring back (the
// alternation is taken out only on a block without one, whose start departures settle:
// 30 times at 30 s, 0.6 at 100 s on the straight channel above), the grid points are then
// measured against the limit of a smooth surface, and a point more than 3 times it off the
// mean of its neighbours stops the run (on our bank channels 3.2 to 19 times after 600 s).
struct DepartureStop {
  double shares;  // times the limit
  double time;    // s, time constant of the running mean
};
constexpr DepartureStop kBalanceDeparture{4.0, 60.0};
constexpr DepartureStop kVelocityDeparture{3.0, 180.0};
constexpr double kEndPointShares = 3.0;
// Away from a bank the end is measured against the limit itself where the bed runs plane: a
// channel 100 m x 7.5 m on a plane bed (26 x 6 points, slope 1/1000, 7 m3/s to a free outlet)
// started 0.8 m deep parallel to its bed ended 100 s of F 36 13 with exit 0 and a trough across
// the channel 3.3 cm deep two lines before the outflow line's neighbour, 2.34 times the limit,
// where the balance rules end within 0.6 times it. Where
// the bed bends along the line measured (within two points), as over a sill crest, the water's
// own shape bends too (a standard step stands up to 7 times the limit off its neighbours
// there), and 3 times are allowed as on a bank. The balance rules (F 36 11, 12, 16, 18) are
// measured where the bed bends, along the flow from a standard step's own bend there, once the
// limit allowed: over a sill crest their balance settles with the line after the crest under its
// neighbours by more than the step bends. On a channel 150 m x 8 m (26 x 5 points 6 m x 2 m
// apart, 3.5 m3/s, slope 1/1000, a sill 0.14/0.28/0.28/0.14 m high on the lines 12 to 15, the
// outlet 0.90 m deep) F 36 16 ended 300 s of 1.035 s steps from its steady surface with grid
// point 14 1.97 cm under the mean of its neighbours, where the step bends 0.73 cm: 1.18 times the
// limit off the step's bend, with exit 0 and a note of the 3 times allowed (F 36 12 1.19, F 36 11
// 1.33 times; held outlet 1.14 to 1.25). Taking the alternation out nowhere near a bend of the
// bed lifted that point but raised the sill's upstream line as much and grew a saw-tooth above
// it. The same sill on columns half as long ends within 0.5 times the limit.
constexpr double kPlainEndPointShares = 1.0;
constexpr double kNotMeasured = 1e30;  // shares of a point the check leaves alone
constexpr int kBedBendReach = 2;  // points along the line
constexpr double kEndPointAfter = 60.0;  // s
double DepartureMean = 0.0;
const RunStartReset kFreshRun([] {
  GroupInflow.clear();
  RowDefects.clear();
  SectionDefects.clear();
  Unfinished = UnfinishedSteps();
  DepartureMean = 0.0;
});

// The bed bends at a point, along the line (di, dj), where the bed of a point within
// kBedBendReach of it on the line stands off the mean of its two neighbours by more than half
// the limit of the point measured.
bool BedBends(const BlockRecord& r, int i, int j, int di, int dj, double limit) {
  for (int k = -kBedBendReach; k <= kBedBendReach; ++k) {
    const int p = i + k * di, q = j + k * dj;
    if (p - di < r.istart - 1 || p + di > r.iend || q - dj < r.jstart - 1 || q + dj > r.jend) continue;
    if (std::fabs(Zb(p, q) - 0.5 * (Zb(p - di, q - dj) + Zb(p + di, q + dj))) > 0.5 * limit) return true;
  }
  return false;
}

// The end of the message: what stopped and what to do.
void EndDepartureStop(bool velocity) {
  // A run that holds a level with "timei" already does what the advice would ask.
  if (velocity)
    Log("F 36 %d moves a column by the current through its surface, and its levels stay off the water's own shape; "
        "no result is written. Take F 36 16%s or shorten the time step (F 33)\n",
        SurfaceMethod(), SeriesHoldsALevel() ? "" : ", hold a level with \"timei\"");
  else
    Log("the level changes of F 36 %d no longer follow the flow; shorten the time step (F 33) or give more inner "
        "iterations\n",
        SurfaceMethod());
  EndProcess(-1);
}

// The water's own shape along the flow: a standard step of the energy equation along the grid
// lines i of a block whose flow runs along them, z + Q^2 / (2 g A^2) rising from line to line
// by the mean of both lines' friction slopes Q^2 / K^2 times their distance, each line at one
// level across (the bed linear between its points, Strickler's conveyance a r^(2/3) of each
// panel between two points), on its subcritical branch, up from the mean level of the wet
// points of the outflow line with the discharge the groups let in. Where the bed bends along
// the flow the step bends too (over a sill crest it dips), and the end of a run of the balance
// rules is measured there against the step's own bend. The levels stop at a line where the
// step finds no subcritical level (a sill the flow passes at its critical depth).
class StepAlongTheFlow {
 public:
  StepAlongTheFlow(const BlockRecord& r, double Q) : r_(r), Q_(Q) {
    const int first = r.istart - 1, last = r.iend;
    if (!(Q > 0.0) || last - first < 3) return;
    const int mid = (first + last + 1) / 2;
    const double along = LineDischarge(r, mid);
    if (!(std::fabs(along) > 0.5 * Q)) return;  // the flow does not run along the lines i
    const int dir = along > 0.0 ? 1 : -1, out = dir > 0 ? last : first;
    double z = 0.0;
    int wet = 0;
    for (int j = r.jstart - 1; j <= r.jend; ++j)
      if (HoldsWater(out, j)) z += Z(out, j), ++wet;
    if (wet == 0) return;
    level_.assign(static_cast<size_t>(last - first + 1), kNone);
    start_ = z / wet;
    const std::vector<double> step = StandardStep(LinesUpstream(r, out, dir), Q, start_);
    for (size_t n = 0; n < step.size(); ++n) Level(out - static_cast<int>(n) * dir) = step[n];
  }
  // The step's level at line i against the mean of its neighbours'; false where the step does
  // not reach the three lines.
  bool Bend(int i, double* bend) const {
    if (i - 1 < r_.istart - 1 || i + 1 > r_.iend || level_.empty()) return false;
    const double a = At(i - 1), b = At(i), c = At(i + 1);
    if (a == kNone || b == kNone || c == kNone) return false;
    *bend = b - 0.5 * (a + c);
    return true;
  }
  double Discharge() const { return Q_; }
  double Start() const { return start_; }

 private:
  // The grid lines i of the block up the flow from the outflow line `out`, line n at out - n dir,
  // each line's bed linear between its points.
  class LinesUpstream : public StepSections {
   public:
    LinesUpstream(const BlockRecord& r, int out, int dir) : r_(r), out_(out), dir_(dir) {}
    bool Has(int n) const override {
      const int i = Line(n);
      return i >= r_.istart - 1 && i <= r_.iend;
    }
    // The mean distance of the points of the two lines.
    double Spacing(int n) const override {
      const int i = Line(n), k = Line(n - 1);
      double d = 0.0;
      for (int j = r_.jstart - 1; j <= r_.jend; ++j)
        d += std::hypot(xcoord[i][j] - xcoord[k][j], ycoord[i][j] - ycoord[k][j]);
      return d / (r_.jend - r_.jstart + 2);
    }
    double Lowest(int n) const override {
      const int i = Line(n);
      double z = 1e30;
      for (int j = r_.jstart - 1; j <= r_.jend; ++j) z = std::min(z, Zb(i, j));
      return z;
    }
    // The level at which the line passes Q at its critical depth, Q^2 B = g A^3.
    bool CriticalLevel(int n, double Q, double* level) const override {
      const int i = Line(n);
      auto subcritical = [&](double z) {
        double A = 0.0, B = 0.0, K = 0.0;
        Section(i, z, &A, &B, &K);
        return B > 0.0 && Q * Q * B <= 9.81 * A * A * A;
      };
      double lo = Lowest(n), hi = lo + 1.0;
      for (int k = 0; k < 60 && !subcritical(hi); ++k) hi += hi - lo;
      if (!subcritical(hi)) return false;
      for (int k = 0; k < 60; ++k) {
        const double m = 0.5 * (lo + hi);
        (subcritical(m) ? hi : lo) = m;
      }
      *level = hi;
      return true;
    }
    void Conveyance(int n, double z, double* A, double* K) const override {
      double B = 0.0;
      Section(Line(n), z, A, &B, K);
    }

   private:
    int Line(int n) const { return out_ - n * dir_; }
    // Area, top width and conveyance of line i with its water at level z.
    void Section(int i, double z, double* A, double* B, double* K) const {
      *A = *B = *K = 0.0;
      for (int j = r_.jstart - 1; j < r_.jend; ++j) {
        const double d0 = z - Zb(i, j), d1 = z - Zb(i, j + 1);
        const double L = std::hypot(xcoord[i][j + 1] - xcoord[i][j], ycoord[i][j + 1] - ycoord[i][j]);
        const double wet = std::max(d0, d1), dry = std::min(d0, d1);
        if (!(wet > 0.0)) continue;
        const double share = dry >= 0.0 ? 1.0 : wet / (wet - dry);
        const double a = 0.5 * share * L * (wet + std::max(dry, 0.0)), p = std::hypot(share * L, wet - std::max(dry, 0.0));
        *A += a;
        *B += share * L;
        if (p > 0.0) *K += Strickler * a * std::pow(a / p, 2.0 / 3.0);
      }
    }
    const BlockRecord& r_;
    int out_, dir_;
  };
  static constexpr double kNone = -1e30;
  double& Level(int i) { return level_[static_cast<size_t>(i - (r_.istart - 1))]; }
  double At(int i) const { return level_[static_cast<size_t>(i - (r_.istart - 1))]; }
  const BlockRecord& r_;
  double Q_ = 0.0, start_ = 0.0;
  std::vector<double> level_;
};

// Where the bed bends the end of a run is allowed 3 times the limit of a smooth surface (the
// velocity rules, and the balance rules across the flow), and a point that stands more than once
// the limit off its neighbours there is named, with the allowance, so the user sees what passed
// and why. Along the flow the balance rules (F 36 11, 12, 16, 18) are measured against a
// standard step's own bend there, once the limit beyond it (see StopOnColumnDeparture); a point
// within that but more than once the limit off the mean of its neighbours is named with the
// step's bend.
template <class Bends, class StepBend>
void NoteDepartureWhereTheBedBends(const BlockRecord& r, bool bank, bool velocity, Bends&& bedBends,
                                   StepBend&& stepBend) {
  const Alternation p = PointDeparture(r, [&](int i, int j, int di, int dj, double limit) {
    return !bank && bedBends(i, j, di, dj, limit) ? kPlainEndPointShares : kNotMeasured;
  });
  if (p.i == 0 || p.allowed != kPlainEndPointShares || !(p.share > kPlainEndPointShares)) return;
  double bend = 0.0;
  if (!velocity && p.alongTheFlow && stepBend(p.i, 1, &bend)) {
    const double limit = p.amplitude / p.share;
    Log("Note in surface_tfs: at the end of the run (%lf seconds) grid point %d %d, where the bed bends along the "
        "flow, stands %.4f m %s the mean of its two neighbours on the grid line (%.3f m deep; %.2f times the larger "
        "of 5 mm and 2 %% of the depth), where a standard step of the energy equation stands %.4f m %s the mean of "
        "its neighbours: %.4f m (%.2f times) off the step's own bend, within the once allowed\n",
        stimet.load(), p.i, p.j, std::fabs(p.offset), p.offset < 0.0 ? "under" : "over", p.depth, p.share,
        std::fabs(bend), bend < 0.0 ? "under" : "over", std::fabs(p.offset - bend), std::fabs(p.offset - bend) / limit);
    return;
  }
  Log("Note in surface_tfs: at the end of the run (%lf seconds) grid point %d %d, where the bed bends, stands %.4f m "
      "off the mean of its two neighbours on a grid line (%.3f m deep; %.2f times the larger of 5 mm and 2 %% of the "
      "depth), within the %.0f times allowed where the bed bends (a crest, a face), as the water's own shape bends "
      "there%s\n",
      stimet.load(), p.i, p.j, p.amplitude, p.depth, p.share, kEndPointShares,
      velocity ? ": a standard step over a sill of a third of the depth stands up to 1.7 times the limit off at its "
                 "crest"
               : "");
}

void StopOnColumnDeparture(const BlockRecord& r, bool velocity, double downstream) {
  const DepartureStop stop = velocity ? kVelocityDeparture : kBalanceDeparture;
  const Alternation a = ColumnDeparture(r);
  DepartureMean += std::min(1.0, TimeStep / stop.time) * (a.share - DepartureMean);
  if (a.share > stop.shares && DepartureMean > stop.shares) {
    Log("Error in surface_tfs: the water surface departs from a smooth shape by %.4f m at column %d %d (its level "
        "against the mean of its neighbours, %.3f m deep; %.1f times the larger of 1 cm and 2 %% of the depth, %.1f "
        "times over %s) after %lf seconds: ",
        a.amplitude, a.i, a.j, a.depth, a.share, DepartureMean, velocity ? "the last three minutes" : "the last minute",
        stimet.load());
    EndDepartureStop(velocity);
  }
  // Without a bank, a free outlet on a mild bed is measured too: the drawdown to it from the
  // start's level bends the surface where nothing brings it back (a channel started 0.55 m
  // deep ended 600 s of F 36 15 and 19 with a trough 8 times the limit deep two lines before the
  // outflow line's neighbour). A run shorter than the start's first minute ends on the start's
  // own departure, which settles: its last levels are not judged, unless the free outlet ends
  // dry (the least depth of F 403 at every point of its outflow line while its group takes its
  // discharge): the start's drawdown has not passed, and the levels above the outlet are a
  // surface of no flow.
  // The balance rules are measured there too (below).
  if (!TimeStepsOfAFlow() || Iter.load() < iterGlobalMax) return;
  const bool bank = HasBank(r);
  FreeOutflow outlet;
  const bool free = !bank && FreeMildOutletNow(downstream, &outlet);
  const bool dryOutlet = free && outlet.dry;
  // A level of "timei" that holds the outlet brings nothing back either: over a sill with the
  // outlet held F 36 13 ended 600 s 0 with the crest line 4.6 times the limit under the mean of
  // its neighbours (F 36 17 and 19 4.1 times), where the same run with a free outlet stopped here.
  const bool held = SeriesHoldsALevel();
  // A run that continues a restored transient flow counts the time that flow had run: its end
  // is judged as the end of the uninterrupted run is.
  if (!dryOutlet && !((bank || free || held) && stimet.load() >= JudgedAfter(kEndPointAfter) - 1e-6)) return;
  auto bedBends = [&](int i, int j, int di, int dj, double limit) { return BedBends(r, i, j, di, dj, limit); };
  // The balance rules are measured where the bed bends alone: elsewhere their columns' balance
  // brings the levels back, and a start from rest still settles after two minutes (1.1 times the
  // limit on the plain channels of the tests at 120 to 150 s), which their departure stop above
  // judges over its last minute. Along the flow a standard step bends where the bed does, and
  // a point there is measured from the step's own bend, once the limit allowed; across the flow,
  // and where the step does not reach, 3 times the limit from a smooth surface.
  std::optional<StepAlongTheFlow> step;
  if (!velocity && NoBlocks == 1) {
    double inflow = 0.0;
    for (double g : GroupInflow) inflow += std::max(g, 0.0) * 0.001;
    step.emplace(r, inflow);
  }
  auto stepBend = [&](int i, int di, double* bend) { return step && di != 0 && step->Bend(i, bend); };
  const Alternation p = PointDeparture(
      r,
      [&](int i, int j, int di, int dj, double limit) {
        const bool bends = bedBends(i, j, di, dj, limit);
        double bend = 0.0;
        if (!velocity) return !bends ? kNotMeasured : stepBend(i, di, &bend) ? kPlainEndPointShares : kEndPointShares;
        return bank || bends ? kEndPointShares : kPlainEndPointShares;
      },
      [&](int i, int, int di, int) {
        double bend = 0.0;
        return stepBend(i, di, &bend) ? bend : 0.0;
      });
  if (!(p.share > p.allowed)) {
    NoteDepartureWhereTheBedBends(r, bank, velocity, bedBends, stepBend);
    return;
  }
  // Over a sill crest the balance of the columns settles with the line after the crest deeper
  // under its neighbours than a standard step: see the docs' "The crest of a sill under the
  // balance rules" and the figures there.
  if (!velocity && p.alongTheFlow && p.allowed == kPlainEndPointShares) {
    Log("Error in surface_tfs: at the end of the run (%lf seconds) of F 36 = %d grid point %d %d, where the bed bends "
        "along the flow, stands %.4f m %s the mean of its two neighbours on the grid line (%.3f m deep), where a "
        "standard step of the energy equation (Strickler %g, one level across, %.3f m3/s up from the outflow line's "
        "%.4f m) stands %.4f m %s the mean of its neighbours: %.4f m off the step's own bend, %.2f times the larger "
        "of 5 mm and 2 %% of the depth, above once. The balance of the columns of F 36 %d settles over the bend "
        "off the water's own shape; no result is written. Take finer columns over the sill or face, or F 36 2 or 30 "
        "for the steady levels\n",
        stimet.load(), SurfaceMethod(), p.i, p.j, std::fabs(p.offset), p.offset < 0.0 ? "under" : "over", p.depth,
        Strickler, step->Discharge(), step->Start(), std::fabs(p.expected), p.expected < 0.0 ? "under" : "over",
        p.amplitude, p.share, SurfaceMethod());
    EndProcess(-1);
  }
  Log("Error in surface_tfs: at the end of the run (%lf seconds) the water surface departs from a smooth shape by "
      "%.4f m at grid point %d %d (its level against the mean of its two neighbours on a grid line, %.3f m deep; "
      "%.2f times the larger of 5 mm and 2 %% of the depth, above %.0f %s): ",
      stimet.load(), p.amplitude, p.i, p.j, p.depth, p.share, p.allowed,
      p.allowed > kPlainEndPointShares ? "times (beside a bank or where the bed bends)" : "time (a plane bed off a bank)");
  if (dryOutlet)
    Log("the outflow line of discharge group %d holds only the least depth of F 403 (%.3f m) where its %.3f m3/s "
        "pass at the critical depth of %.3f m: the run ends in the drawdown of its start, which a start from rest "
        "or from a horizontal surface draws down from a free outlet for some minutes; run it longer or start from "
        "a steady surface (F 36 2 or 30). ",
        outlet.group, F403Value, outlet.Q, outlet.critical);
  if (velocity) EndDepartureStop(true);
  Log("the balance of the columns of F 36 %d settles with its surface off the water's own shape; no result is "
      "written. Shorten the time step (F 33) or give more inner iterations; F 36 2 or 30 give the steady levels\n",
      SurfaceMethod());
  EndProcess(-1);
}

// The end of a run judged next to its inflow and outflow lines (above); called after the sections
// are judged, whose stop names a defect that also bends the surface there.
void StopOnBoundaryNeighbourDeparture(const BlockRecord& r, bool velocity) {
  if (!TimeStepsOfAFlow() || Iter.load() < iterGlobalMax || !(F353_1 == 0 || F353_1 == 1)) return;
  if (stimet.load() < JudgedAfter(kBoundaryNeighbourAfter)) return;
  const bool bank = HasBank(r);
  const Alternation p = BoundaryNeighbourDeparture(r, [&](int i, int j, double limit) {
    bool bends = false;
    for (int k = -kBedBendReach; k <= kBedBendReach; ++k) {
      const int q = i + k;
      if (q - 1 < r.istart - 1 || q + 1 > r.iend) continue;
      if (std::fabs(Zb(q, j) - 0.5 * (Zb(q - 1, j) + Zb(q + 1, j))) > 0.5 * limit) bends = true;
    }
    return bends || (velocity && bank) ? kEndPointShares : kPlainEndPointShares;
  });
  if (p.i == 0 || !(p.share > p.allowed)) return;
  const bool inflow = p.i == r.istart;
  const int line = inflow ? r.istart - 1 : r.iend;
  const double trend = 2.0 * Z(p.i, p.j) - Z(2 * p.i - line, p.j);
  Log("Error in surface_tfs: at the end of the run (%lf seconds) the water surface departs from a smooth shape by "
      "%.4f m at grid point %d %d next to the %s line (its level against the mean of its two neighbours along the "
      "flow, %.3f m deep; %.2f times the larger of 5 mm and 2 %% of the depth, above %.0f): the %s line i = %d "
      "stands %.4f m off the trend of the lines inside it (%.4f m against %.4f m); ",
      stimet.load(), p.amplitude, p.i, p.j, inflow ? "inflow" : "outflow", p.depth, p.share, p.allowed,
      inflow ? "inflow" : "outflow", line, Z(line, p.j) - trend, Z(line, p.j), trend);
  if (F353_1 == 1)
    Log("F 353 1 sets it from the lines inside it by the friction slope, which does not follow the surface on this "
        "line; no result is written. Take F 353 0 (the boundary lines as the columns give them), shorten the time "
        "step (F 33) or give more inner iterations%s; F 36 2 or 30 give the steady levels\n",
        bank ? ", or F 36 5 (the levels from the balance of the columns) from the steady surface of F 36 2, which "
               "holds where F 353 0 stops beside a bank"
             : "");
  else if (bank)
    // Beside a bank the shallow bank line takes the bend from the inflow line the columns give it,
    // and neither a shorter time step nor more inner iterations straighten it (the bank of 180 m
    // x 12 m at 1/900: 1.68 times with 1.129 s steps and 30 or 100 inner iterations, 1.74 with
    // 0.564 s, 1.93 on columns half as long); the column balance of F 36 5 keeps the sections and
    // a smooth surface there (0.36 times, the sections within 0.1 %) from the steady surface; from
    // rest it keeps the shape of its start.
    Log("F 36 %d leaves it as the columns give it, off the surface inside, and where the water meets a bank a "
        "shorter time step or more inner iterations do not straighten it; no result is written. Take F 36 5 (the "
        "levels from the balance of the columns) from the steady surface of F 36 2 for the transient run, or F 36 2 "
        "or 30 for the steady levels\n",
        SurfaceMethod());
  else
    Log("F 36 %d leaves it as the columns give it, off the surface inside; no result is written. Shorten the time "
        "step (F 33) or give more inner iterations; F 36 2 or 30 give the steady levels\n",
        SurfaceMethod());
  EndProcess(-1);
}

// Discharge through the west faces of the column (i, jstart) of block 1 (m3/s with unit
// velocities times areas).
double ColumnInflow(int i, int j) {
  double sum = 0.0;
  const int B = Bottom(i, j);
  if (B > 0) WalkColumnUp("surface_tfs", B, [&](int c) { sum += Cxvel[c] * Fareax[Csurfw[c]]; });
  return sum;
}

// Step 13 (F 1 J): the discharge through two cross-sections of a one-column-wide channel.
void ContinuityPrint() {
  if (DebugLetter != 'J' || Iter.load() % 100 != 0 || NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  if (r.jstart != r.jend) return;
  const int i1 = F452Option3 >= 1 ? F452Option3 + 1 : r.iend / 4;
  const int i2 = r.iend / 2;
  if (i1 < r.istart || i1 > r.iend || i2 < r.istart || i2 > r.iend) {
    LogOnce("surface_tfs continuity print", "surface_tfs: the continuity print lies beyond block 1 (i %d and %d); skipped\n",
            i1, i2);
    return;
  }
  Log("Cross-continuity = %lf ", ColumnInflow(i1, r.jstart));
  Log("%lf m3/s\n", ColumnInflow(i2, r.jstart));
}

// Step 17: the top of the sliding soil becomes the bed of the block before it, and the
// groundwater of the slide block follows.
void CarrySlideToBed(const BlockRecord& r, int block) {
  if (block < 2) return;
  const int D = r.jend - BlockTable[block - 1].jend;
  auto inside = [](int i, int j) { return InStructuredTables(i, j) && InStructuredTables(i - 1, j - 1); };
  if (GroundwaterOption > 0 && Bgroundwater && Bslidelevel)
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int B = Bottom(i, j);
        const int bed = B > 0 ? BedOf(B) : 0;
        if (bed == 0 || !inside(i, j - D)) continue;
        const double m = 0.25 * (Z(i - 1, j - 1) + Z(i, j - 1) + Z(i, j) + Z(i - 1, j));
        const double p = 0.25 * (Z(i - 1, j - 1 - D) + Z(i, j - 1 - D) + Z(i, j - D) + Z(i - 1, j - D));
        const double pb = 0.25 * (Zb(i - 1, j - 1 - D) + Zb(i, j - 1 - D) + Zb(i, j - D) + Zb(i - 1, j - D));
        if (Bgroundwater[bed] > Bslidelevel[bed]) Bgroundwater[bed] += 0.5 * (m - pb);
        Bgroundwater[bed] = p > m ? p : std::min(Bgroundwater[bed], m);
      }
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j)
      if (InStructuredTables(i, j - D)) zval[i][j - D][1] = Z(i, j);
}

// The pressure rule (F 36 1) reads a column's level from the pressure head of its top cell.
// The surface condition of the pressure correction (F 181, which F 36 1 sets) ties the top
// cell's correction to a fraction of the cell below's, so that the corrections vanish at the
// surface: what the top cell's pressure holds beyond that fraction of the pressure below is
// the pressure at the surface, and no iteration of the flow changes it. A regrid reshapes the
// cells under the moved levels (a column's cells can be split anew even where their count
// stays) and each new cell takes an old cell's pressure, so the new top cell can hold a
// surface pressure the water never had: at the outlet of a channel started 0.5 m above its
// normal depth, two regrids that reshaped the outlet column's top cell left 2.4 cm of head at
// its surface, which raised its level by 3.6 mm at every step for good while the volume
// keeping lowered everything else to pay for it, until the run diverged. Every column keeps
// the surface pressure it had.
struct SurfacePressure {
  int i = 0, j = 0;
  double atSurface = 0.0;
};

// The top cell's share of the pressure below under the surface condition; false for a column
// without a cell below its top cell.
bool TopCellShare(int B, int* T, int* b, double* share) {
  *T = Top(B);
  *b = *T > 0 ? Ccellb[*T] : 0;
  if (*b <= 0) return false;
  *share = Ckdist[*T] / (2.0 * Ckdist[*T] + Ckdist[*b]);
  return true;
}

std::vector<SurfacePressure> SurfacePressures() {
  std::vector<SurfacePressure> kept;
  if (!SurfacePressureHeld()) return kept;
  for (int k = 1; k <= NoBlocks && k < kBlockTableSize; ++k) {
    const BlockRecord& r = BlockTable[k];
    if (r.special != 0) continue;
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int B = Bottom(i, j);
        int T = 0, b = 0;
        double share = 0.0;
        if (B > 0 && TopCellShare(B, &T, &b, &share)) kept.push_back({i, j, Cpres[T] - share * Cpres[b]});
      }
  }
  return kept;
}

void RestoreSurfacePressures(const std::vector<SurfacePressure>& kept) {
  for (const SurfacePressure& s : kept) {
    const int B = Bottom(s.i, s.j);
    int T = 0, b = 0;
    double share = 0.0;
    if (B > 0 && TopCellShare(B, &T, &b, &share)) Cpres[T] = share * Cpres[b] + s.atSurface;
  }
}

}  // namespace

namespace {

// The surface wave of the balance rules. Within a time step the flow takes the levels as they
// stand and its pressure gradient drives the discharges; the rule then moves each column by
// the discharges of that step. Gravity waves are stepped forward and back in this way, and
// the grid-point levels enter the flow only through the mean of the four corners of each
// column, so the fastest mode (some four columns long, across the channel where its spacing
// is the smallest) grows once sqrt(g h) dt sqrt(1/dx^2 + 1/dy^2) passes 2; the friction and
// the inner iterations of the flow damp it a little beyond. Measured with F 36 16, 12 and 18
// (30 inner iterations, 600 s from a start parallel to the bed): a channel 8 m wide on 10 m x
// 2 m columns held 1.7 s (2.35) and fell apart at 1.8 s (2.49); on 5 m x 2 m columns it held
// 1.5 s (2.19) and failed at 1.75 s (2.56); 16 m wide on 10 m x 4 m columns it held 3 s (2.19)
// and failed at 3.5 s (2.56); 1.3 m deep it held 1.4 s (2.55) and failed at 1.5 s (2.73);
// with a dry bank it held 1.5 s (2.21) and failed at 1.75 s (2.58). Along the channel alone
// the number did not tell them apart. Wider channels with a free outlet (10 m x 2 m columns,
// 0.75 m3/s per metre of width) fall apart lower, in a wave across the channel some four
// columns long, and end 0: 10 m wide (5 columns across) held 2.14 and failed at 2.21, 14 m (7)
// held 2.07 and failed at 2.14, 20 m (10) held 1.94 and failed at 2.01 and 2.07, 30 m (15) held
// 1.80 and failed at 1.94; with the outlet level held the 20 m channel held 2.07. The limit is
// the one that holds them all; it refuses steps the narrower channels held.
constexpr double kWaveLimit = 1.8;

// The rules measured against it.
bool WaveLimitedCellRule() {
  return BalanceOnlyCellRule() || SurfaceMethodIs(kContinuityKinematicCells) || SurfaceMethodIs(kWeightedBlendCells) ||
         SurfaceMethodIs(kDepthBlendCells);
}

struct WaveNumber {
  double number = 0.0, depth = 0.0, dx = 0.0, dy = 0.0;
  int i = 0, j = 0;
};

// The largest wave number of the wet columns of block r for a level step of dt seconds: each
// column's own deepest corner and its spacings between the middles of its opposite sides.
WaveNumber LargestWaveNumber(const BlockRecord& r, double dt) {
  WaveNumber worst;
  auto middle = [](int p1, int q1, int p2, int q2, double* x, double* y) {
    *x = 0.5 * (xcoord[p1][q1] + xcoord[p2][q2]);
    *y = 0.5 * (ycoord[p1][q1] + ycoord[p2][q2]);
  };
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      if (Bottom(i, j) == 0) continue;
      double depth = 0.0;
      for (int p = i - 1; p <= i; ++p)
        for (int q = j - 1; q <= j; ++q) depth = std::max(depth, Z(p, q) - Zb(p, q));
      double wx = 0.0, wy = 0.0, ex = 0.0, ey = 0.0, sx = 0.0, sy = 0.0, nx = 0.0, ny = 0.0;
      middle(i - 1, j - 1, i - 1, j, &wx, &wy);
      middle(i, j - 1, i, j, &ex, &ey);
      middle(i - 1, j - 1, i, j - 1, &sx, &sy);
      middle(i - 1, j, i, j, &nx, &ny);
      const double dx = std::hypot(ex - wx, ey - wy), dy = std::hypot(nx - sx, ny - sy);
      if (!(depth > 0.0) || !(dx > 0.0) || !(dy > 0.0)) continue;
      const double number = std::sqrt(9.81 * depth) * dt * std::sqrt(1.0 / (dx * dx) + 1.0 / (dy * dy));
      if (number > worst.number) worst = {number, depth, dx, dy, i, j};
    }
  return worst;
}

// The wet columns of block r across each grid direction: the most that any line of columns
// holds (a line of constant i counts its wet columns along j, one of constant j along i).
struct ColumnsAcross {
  int count = 0;       // the smaller of the two widths
  int line = 0;        // the widest line of that direction
  bool alongJ = true;  // the count is along j (a line of constant i)
};

ColumnsAcross WetColumnsAcross(const BlockRecord& r) {
  ColumnsAcross alongJ{0, 0, true}, alongI{0, 0, false};
  for (int i = r.istart; i <= r.iend; ++i) {
    int wet = 0;
    for (int j = r.jstart; j <= r.jend; ++j) wet += Bottom(i, j) != 0;
    if (wet > alongJ.count) alongJ = {wet, i, true};
  }
  for (int j = r.jstart; j <= r.jend; ++j) {
    int wet = 0;
    for (int i = r.istart; i <= r.iend; ++i) wet += Bottom(i, j) != 0;
    if (wet > alongI.count) alongI = {wet, j, false};
  }
  return alongI.count < alongJ.count ? alongI : alongJ;
}

}  // namespace

namespace surfacework {

double WaterOfBlock(const BlockRecord& r) { return BlockWaterVolume(r); }

double FastestSurfaceWave(const BlockRecord& r, double* depth) {
  double deepest = 0.0;
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      if (Bottom(i, j) == 0) continue;
      for (int p = i - 1; p <= i; ++p)
        for (int q = j - 1; q <= j; ++q) deepest = std::max(deepest, Z(p, q) - Zb(p, q));
    }
  if (depth) *depth = deepest;
  return std::sqrt(9.81 * deepest);
}

void HoldBlockWater(const BlockRecord& r, double volume) {
  WaterVolumeKeeper keeper(r);
  keeper.Inflow(volume - BlockWaterVolume(r));
  keeper.Keep();
}

void RefuseStepBeyondWaveLimit() {
  if (!SurfaceCellFlowRule() || NoBlocks < 1 || !zval || !xcoord) return;
  // A block of two columns across has a grid point in the middle of each line across and one at
  // each side: the middle point against the two side points changes neither column's mean level,
  // so no column's balance sees that pattern nor takes it out, and what the boundary lines and
  // the corners at the walls put in it stays and grows. Such channels fell apart far below the
  // wave limit: 4 m wide on 10 m x 2 m columns 78 cm off a standard step at 1.5 s (wave number
  // 2.07), 8 m wide on 10 m x 4 m columns 5.7 cm off at 1.5 s (1.10), 6 m wide on 5 m x 3 m
  // columns 2.4 times the limit of a smooth surface off at 1.25 s (1.32), with no step below
  // which they held on all three. One column across, or three and more, hold below the limit.
  const ColumnsAcross across = WetColumnsAcross(BlockTable[1]);
  if (across.count == 2) {
    Log("Error: F 36 = %d moves each level by the flow of its columns, and block 1 holds 2 wet columns across "
        "(grid line %s = %d holds the most, along %s): the level of the grid point between them against those at "
        "its sides changes neither column's level, so no level update takes a pattern there out: such channels "
        "fell apart far below the wave limit of wider ones (at wave numbers from 1.1 on). Give the channel at least "
        "three columns across\n",
        SurfaceMethod(), across.alongJ ? "i" : "j", across.line, across.alongJ ? "j" : "i");
    RecordCheck("F 36", {SurfaceMethod()})
        .Rule(false, "F 36 " + std::to_string(SurfaceMethod()) +
                         " only on a block 1 of one wet column across or of three and more (it holds 2)")
        .Refuse(1);
  }
  if (!WaveLimitedCellRule() || !(TimeStep > 1e-8)) return;
  // F 36 11 moves a column by F 175 of its top cell's balance while the flow takes the whole
  // step: the wave is stepped by the root of that share (on the 8 m channel with F 175 0.1 it
  // held 5 s, 2.19, and failed at 6 s, 2.63).
  const double share = SurfaceMethodIs(kTopBalanceCells) ? std::sqrt(std::fabs(F175_1)) : 1.0;
  if (!(share > 0.0)) return;
  const WaveNumber w = LargestWaveNumber(BlockTable[1], TimeStep * share);
  if (!(w.number > kWaveLimit)) return;
  const double holds = TimeStep * kWaveLimit / w.number;
  Log("Error: F 36 = %d moves each level by the flow of one time step, and at a step of %g s a surface wave "
      "crosses more columns than its levels hold: the wave number sqrt(g h) dt sqrt(1/dx^2 + 1/dy^2)%s is %.2f at "
      "column %d %d (%.3f m deep, columns %.2f m x %.2f m), above %.1f, the largest these levels hold. The largest "
      "time step that holds is %.3g s: give it on the F 33 line\n",
      SurfaceMethod(), TimeStep, share != 1.0 ? " (dt times the root of F 175)" : "", w.number, w.i, w.j, w.depth, w.dx, w.dy,
      kWaveLimit, holds);
  // The bound as the message gives it, three digits, rounded down so that it holds.
  const double unit = std::pow(10.0, std::floor(std::log10(holds)) - 2.0);
  const std::string basis = "the wave limit of F 36 " + std::to_string(SurfaceMethod());
  RecordCheck("F 33", {TimeStep}).Value(1, AtMost(std::floor(holds / unit) * unit), basis.c_str()).Refuse(1);
}

bool SurfacePressureHeld() {
  const int M = F357_1;
  return SurfaceMethodIs(kTopPressureCells) && F181Option > 0 && ((M >= 0 && M <= 2) || M == -3);
}

void RegridForLevels(int firstCell, int lastCell, bool slideBlock, bool multigrid) {
  KeepFieldsAsOld(firstCell, lastCell);
  const int cells = NoCells;
  RegridCarryingTheFlow([&] {
    if (!slideBlock) {
      Unstructure();
    } else {
      if (AppendSlideBlock(1) != 0) {
        Log("Error: the slide block could not be rebuilt after the surface change\n");
        EndProcess(-1);
      }
    }
    metric();
    BedMake();
  });
  ClearStaleMomentumCoefficients(cells);
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  if (multigrid && MultigridCorrections() && NoBlocks >= 1 && BlockTable[NoBlocks].appendkind == 0) BuildMultigridLevels();
  RegridPending = 1;
}

}  // namespace surfacework

void RegridCarryingTheFlow(const std::function<void()>& build) {
  KeepColumnSideDischarges();
  const std::vector<SurfacePressure> surfacePressures = SurfacePressures();
  build();
  RestoreSurfacePressures(surfacePressures);
  CarryColumnSideDischarges();
}

void SlideLabelLevelChanges() {
  if (BVal[0] == 0) return;
  const int s = SlideBlock();
  if (s == 0) {
    Log("Error: F 236 3 needs the slide block\n");
    EndProcess(-99);
  }
  for (int k = 0; k < kSlideSlots; ++k) BValLevelChange[k] = 0.0;
  const BlockRecord& r = BlockTable[s];
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int B = Bottom(i, j);
      if (B == 0 || Ccellt[B] == 0) continue;
      const int bed = BedOf(B);
      if (bed == 0 || !Bflag || Bflag[bed] <= 0) continue;
      const int T = Top(B);
      if (Csurft[T] < 1 || Csurft[T] > NoSurfaces) continue;
      double D = ContinuityChange(T);
      if (D > 0.0) D = SoilRise(D, T, bed);
      D = CurrentLimit(D, T);
      if (F179_1 == 1 || F179_1 == 2) {
        const ColumnMean m = MeanOf(B);
        D = std::max(D, (m.um * m.um + m.vm * m.vm) / 981.0 - 2.0 * m.kd);
      }
      if (D < 0.0) D = NoFallBelowMovableBed(D, T, i, j);
      for (int k = 0; k < kSlideSlots && BVal[k] != 0; ++k)
        if (BVal[k] == Bflag[bed]) {
          BValLevelChange[k] += D;
          break;
        }
    }
  // A label without counted cells keeps a change of 0.
  for (int k = 0; k < kSlideSlots && BVal[k] != 0; ++k)
    BValLevelChange[k] = BValCount[k] > 0 ? BValLevelChange[k] / BValCount[k] : 0.0;
}

void surface_tfs(int mode, int block) {
  // 1. Entry and the pause checkpoint.
  SetRoutineText(" Surface_tfs ");
  PauseCheckpointWithText(70, "Pause in surface_tfs");
  if (block < 1 || block > NoBlocks || block >= kBlockTableSize) {
    LogOnce("surface_tfs block", "surface_tfs: block %d does not exist; the surface is not moved\n", block);
    return;
  }
  const BlockRecord& r = BlockTable[block];
  // 2. Element 0 stands for a missing neighbour: it adds nothing.
  Cxvel[0] = 0.0;
  Cyvel[0] = 0.0;
  Fflux[0] = 0.0;
  if (Bfroude) Bfroude[0] = 0.0;
  if (SlideOption == 3) F254_1 = 1.0;
  // 3. The copy records the levels before the change.
  if (F325Option > 0)
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) Zc(i, j) = Z(i, j);
  // 4. Mean level change per slide label.
  if (SlideOption == 3) SlideLabelLevelChanges();
  // The water of the block is kept to what the discharge groups carry (a flow run; a slide
  // block keeps its soil in the column loop). The flow of a sediment run's step is a time step
  // of the same rules and keeps its water alike: without the keeper the outflow line the
  // boundary rules set from the lines inside it took water at every step that nothing gave
  // back (a channel 10 m x 1.2 m with 0.12 m3/s in and out, F 36 16 under a held grid bed,
  // made 0.40 m3 in 30 s, 16 % of its water, where the water run of the same rule kept it to
  // 5e-16 m3). Only inside the sediment run's time loop: an update looked at on its own keeps
  // the rules' own level changes.
  const bool water = r.special == 0;
  if (water) CollectGroupInflow();
  else GroupInflow.assign(1, 0.0);
  const bool timeLoop = TimeStepsOfAFlow();
  std::optional<WaterVolumeKeeper> keeper;
  if (water && timeLoop) {
    keeper.emplace(r);
    keeper->Inflow(BlockGroupInflow(r) * TimeStep);
  }
  if (water) CarryTheWaterUnderDryPoints(r);
  std::optional<RowContinuity> rows;
  if (water && BalanceOnlyCellRule() && timeLoop) rows.emplace(RowsBefore(r));
  // The sections of a sediment run's flow are judged as a water run's at its end, the water the
  // bed change moved between the steps left out of the rows' storage.
  const bool sections = water && SurfaceCellMethod() && timeLoop;
  if (sections) NoteSectionsBefore(r, block);
  // 5-11. The columns move their corners.
  ColumnLoop(r, block);
  // The rules that move a column by its balance alone (F 36 11, 12, 16 and 18) take the
  // alternation out before the boundary lines are set from the lines inside them. The pressure
  // rule F 36 1 keeps its upstream corners, which put a column's change on one side of it on
  // purpose. The velocity rules F 36 13 and 14 and their blends (15, 17, 19) move a column by
  // the current through its surface, which a level pattern does change. Where a level of
  // "timei" holds a boundary line, the line beside it no longer follows the lines inside and
  // they grew it from there: with the outlet level held, F 36 15 and 13 ended 300 s with the
  // depths of the middle line alternating by 7 to 20 cm from point to point along the channel
  // (6 and 12 times the limit of a smooth surface). There they take it out as the balance
  // rules do. Without a held level the flow grows it where it accelerates (the side faces of
  // the columns follow the levels of their grid lines, and an alternating pattern gains at the
  // rate the velocity rises along the line): on a channel drawn down from its outlet it reached
  // 0.4 m in 0.5 m of water at 40 s (F 36 15). On a block whose water does not meet a bank
  // they take it out too, but leave the points next to the inflow and outflow lines alone:
  // the boundary rules set those lines from the points inside them, so a pair moved there lost
  // its end's share at every step, and without a balance to bring it back the outflow lines
  // sank (3 cm on a uniform channel over 600 s, a bank line fell dry). Where the water meets a
  // bank, taking the alternation out raised the bank line step after step (25 cm above the
  // water beside it after 600 s, where the rules left it 5 to 10 cm high), so there it stays.
  const bool balance = water && BalanceOnlyCellRule();
  if (balance || (water && SurfaceCellFlowRule() && SeriesHoldsALevel())) {
    RemoveLevelAlternation(r);
  } else if (water && SurfaceCellFlowRule() && !HasWaterEdge(r)) {
    RemoveLevelAlternation(r, GroupSidePoints());
  }
  // 12. Boundary levels of the discharge groups.
  if (DebugTrace == 1) Log("In surface_tfs-1\n");
  double downstream = -1.0, upstream = -1.0;
  if (water) {
    if (keeper) keeper->Imposed([&] { SeriesBoundaryLevels(&downstream, &upstream); }, true);
    else SeriesBoundaryLevels(&downstream, &upstream);
    NameSeriesWithoutAnOutletLevel();
    // The other balance rules (F 36 12, 16, 18) keep it there too where the block's water meets
    // no bank: spread, it made them carry 3 % more than their groups into the outflow column of
    // a plain channel 240 m long, growing along it. Where the water meets a bank they keep the
    // spread, as the velocity rules do everywhere: kept at the lines, on a short channel with a
    // shallow bank running near its critical depth F 36 12 and 16 dried the bank line before
    // the outlet or stopped on its kink (the spread's water had kept its shallow points wet),
    // and the velocity rules dried a bank line along the channel.
    if (keeper && (SurfaceMethodIs(kTopBalanceCells) || (balance && !HasWaterEdge(r))))
      keeper->KeptAtTheBoundary([&] { FrictionSlopeBoundaryLevels(downstream, upstream); });
    else FrictionSlopeBoundaryLevels(downstream, upstream);
  }
  // 13. Continuity print.
  ContinuityPrint();
  // 14-16. Slope limits, smoothing and the minimum depth at the outflow.
  if (F178_1 > 0 || F361_1 > 0) LimitSurfaceSlopes(block);
  if (F154_1 > 0) SmoothSurfaceLevels();
  if (keeper) {
    keeper->Imposed([&] { OutflowMinimumDepth(downstream); }, false);
    keeper->Keep();
  } else if (water) {
    OutflowMinimumDepth(downstream);
  }
  if (water && SurfaceCellFlowRule() && block == 1) NoteUnfinishedInnerIterations();
  if (rows) StopOnRowDefect(r, *rows, block);
  if (balance) StopOnColumnAlternation(r);
  if (water && SurfaceCellFlowRule()) StopOnColumnDeparture(r, !balance, downstream);
  if (water && SurfaceCellFlowRule()) StopOnWaterBelowCriticalAtOutflow(downstream, r, BlockGroupInflow(r));
  if (sections) StopOnSectionDefect(r, block);
  if (water && SurfaceCellFlowRule()) StopOnBoundaryNeighbourDeparture(r, !balance);
  if (water) StopOnRunawayLevels("the surface-cell method");
  // A nested block's surface lies on its parent's: under these rules only the main block's
  // columns move (their balances hold the reach's water), and a nested block left at its
  // start's levels stood 13 to 73 mm off its parent's at the points they share within 20 s.
  if (water && block == 1) NestedLevelsOnTheParents();
  // 17. The slide block carries its soil to the bed before it.
  if (r.special != 0 && SlideOption > 1) CarrySlideToBed(r, block);
  // 18. Regrid; in a sediment run only with F 166 1.
  if (mode == 0 && (WaterOnly() || F166_1 == 1))
    RegridForLevels(1, NoCells, BlockTable[0].special != 0, WaterOnly());
  else if (mode == 0)
    NoteLevelsAwaitGrid();
  // 19.
  if (DebugTrace == 1) Log("End surface_tfs\n");
}

// Velocity head (m) of the surface at grid point (i, j): |u|^2 / 2g of the top cells of the
// block's columns around it (horizontal velocity), their mean; false where none of them holds
// water.
bool SurfaceVelocityHead(const BlockRecord& r, int i, int j, double* head) {
  double sum = 0.0;
  int n = 0;
  for (int p = i; p <= i + 1; ++p)
    for (int q = j; q <= j + 1; ++q) {
      if (p < r.istart || p > r.iend || q < r.jstart || q > r.jend || !InStructuredTables(p, q)) continue;
      const int B = Bottom(p, q);
      const int T = B > 0 ? Top(B) : 0;
      if (T < 1 || T > NoCells) continue;
      sum += (Cxvel[T] * Cxvel[T] + Cyvel[T] * Cyvel[T]) / (2.0 * 9.81);
      ++n;
    }
  if (n == 0) return false;
  *head = sum / n;
  return true;
}

// The end of a transient run of the driver's level methods (every F 36 but the surface-cell
// rules, which judge their own end above, and those that keep the shape their levels start
// with: the lid, the uniform shift and the flux level change). These move the levels toward the
// surface the flow's pressures ask for, or each column on its own (F 36 9 without F 323 1,
// whose neighbour coefficients stay 0), and their water balance judges only the reach's water:
// on a reach of 59 m x 12.5 m (20 x 7 points, 4.263 m3/s) with a pit before a sill across half
// its width and a ridge rising out of the water on the other half, F 36 9 ran 56.6 s on from
// the steady surface of F 36 2 at a constant discharge with the reach's water within 0.51 m3 of
// its 576 m3 and ended 0 with the trough behind the sill crest deepened from 1.7 to 4.5 cm under
// the mean of its neighbours (the drop over the sill from 6.5 to 11.4 cm), where a standard step
// bends by half a centimetre. The same bed's steady F 36 9 stopped on its surface across the
// flow. A grid point away from the water's edge is measured from the band between a flat
// surface and the shapes the water's own flow gives it, 3 times the larger of 5 mm and 2 % of
// its depth allowed beyond it: along the flow the bends of a standard step of the energy
// equation (one level across, one block) on the point's line and the two beside it, where the
// step reaches the five lines around it; in a run that continues a steady flow, the point's own
// departure in that steady surface along the flow (a contraction beside an island or a ridge
// draws the surface over a sill down further than a one-level step: 2.1 times the limit beyond
// its bends on drawn beds of an independent check); and along the flow the bend the velocity
// head of its surface asks for (headBand below). Across the flow a steady surface rises or falls
// smoothly, and the steady start has already been held to that (StopOnUnevenSteadySurface: 2
// times the limit, 3 beside a dry point); the end is measured from a smooth surface there, and a
// point beside a dry one (the head or the tail of a bar rising out of the water) is measured
// where it and its two neighbours across stand in water, as at the end of a steady run. On a
// drawn reach of 17 x 7 points (5.62 m3/s, a bar whose head stands 1.3 cm under the water beside
// a deep channel, the outlet held), F 36 4 ran 54.4 s on from the steady surface of F 36 2 and
// ended 0 with the point behind the bar's head 2.8 cm under the mean of its neighbours across
// (5.62 times the limit; the start 1.35 cm, 2.7 times), where the steady F 36 4 stops at 4.2
// times: the point was taken for the water's edge, and across the flow the start's departure
// widened the band. With half the time step it settles 3.3 cm under them; the steady F 36 2
// stands 1.35 cm under them, and 1.5 cm on the same reach refined twice each way.
// Over a crest across half the width the flow runs fast and its surface drops by its velocity
// head, which a one-level step over the whole section does not see: on such a reach with its last line across dry, F 36 9 ran 35 steps of
// 0.566 s from the steady surface and stopped at 3.21 times, grid point 13 5 on the crest's last
// line 3.6 cm under its neighbours where the top cells' velocity heads put it 2.2 cm under; it now
// ends 0 with that point 1.95 times beyond, its mirror image with the mirrored levels. Where no
// step reaches, a point where the bed bends along the line is left alone (a step that passes the
// critical depth over a crest stops there, and the surface behind it falls as a weir's does). A
// run from rest is judged after its first minute, as the surface-cell rules' end is; a run that
// continues a steady flow at once.
void StopOnUnevenTransientSurface() {
  if (!WaterOnly() || !(TimeStep > 1e-8) || FreeSurfaceOption <= 0 || SurfaceCellFlowRule() || MPIBlocks > 0 || !zval)
    return;
  // The flux level change keeps the water and the shape its levels start with (a start over a
  // sill parallel to the bed keeps its bump), and its end is measured against a standard step
  // over the reach once a surface wave has run it up and back (StopOnFluxLevelsOffTheFlow); the
  // uniform shift moves the whole surface alike.
  if (SurfaceMethodIs(kFluxLevels) || SurfaceMethodIs(kFluxLevelsInInnerLoop) || SurfaceMethodIs(kUniformShift))
    return;
  if (!(stimet.load() >= JudgedAfter(kEndPointAfter) - 1e-6)) return;
  const bool steadyStart = ContinuesASteadyFlow();
  double inflow = 0.0;  // m3/s
  for (int g = 1; g < kDischargeGroups && g <= 9; ++g)
    if (GroupSurfaces(DischargeGroups[g]) > 0 && DischargeGroups[g].inflow == 1)
      inflow += 0.001 * std::fabs(GroupDischarge[g]);
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    std::optional<StepAlongTheFlow> step;
    if (NoBlocks == 1) step.emplace(r, inflow);
    // The step's own bends on the point's line and the two beside it, all three reached.
    auto stepBand = [&](int i, double* lo, double* hi) {
      for (int n = i - 1; n <= i + 1; ++n) {
        double bend = 0.0;
        if (!step || !step->Bend(n, &bend)) return false;
        *lo = std::min(*lo, bend), *hi = std::max(*hi, bend);
      }
      return true;
    };
    // The steady start's own departure at the point along (di, dj).
    auto startBand = [&](int i, int j, int di, int dj, double* lo, double* hi) {
      double a = 0.0, z = 0.0, c = 0.0;
      if (!steadyStart || !TransientStartLevel(i - di, j - dj, &a) || !TransientStartLevel(i, j, &z) ||
          !TransientStartLevel(i + di, j + dj, &c))
        return false;
      const double off = z - 0.5 * (a + c);
      *lo = std::min(*lo, off), *hi = std::max(*hi, off);
      return true;
    };
    // The surface's own energy along the flow: the pressure on the surface is the air's, so a
    // surface streamline keeps its level plus its velocity head, less a friction loss that falls
    // evenly over two grid spacings; a point then stands off the mean of its neighbours by the
    // opposite of its velocity head's departure from theirs (the drop where the flow over a crest
    // runs fast, which a one-level step over the whole section does not see). A saw-tooth of the
    // levels alone moves the velocity head by Fr^2 of its own height and is not covered by it:
    // the one 8.4 cm deep before a dry ridge on the reach above has its velocity head ask for a
    // rise of 2.1 cm there, and it stops at 5.65 times as before.
    auto headBand = [&](int i, int j, double* lo, double* hi) {
      double a = 0.0, b = 0.0, c = 0.0;
      if (!SurfaceVelocityHead(r, i - 1, j, &a) || !SurfaceVelocityHead(r, i, j, &b) ||
          !SurfaceVelocityHead(r, i + 1, j, &c))
        return false;
      const double off = -(b - 0.5 * (a + c));
      *lo = std::min(*lo, off), *hi = std::max(*hi, off);
      return true;
    };
    struct Band {
      double lo = 0.0, hi = 0.0;
      bool step = false, start = false, head = false;
    };
    auto band = [&](int i, int j, int di, int dj) {
      Band w;
      w.step = di != 0 && stepBand(i, &w.lo, &w.hi);
      if (!w.step) w.lo = w.hi = 0.0;
      w.start = di != 0 && startBand(i, j, di, dj, &w.lo, &w.hi);
      w.head = di != 0 && headBand(i, j, &w.lo, &w.hi);
      return w;
    };
    Alternation p = PointDeparture(
        r,
        [&](int i, int j, int di, int dj, double limit) {
          if (di != 0 && !band(i, j, di, dj).step && BedBends(r, i, j, di, dj, limit)) return kNotMeasured;
          return kEndPointShares;
        },
        [&](int i, int j, int di, int dj) {
          const Band w = band(i, j, di, dj);
          return std::clamp(Z(i, j) - 0.5 * (Z(i - di, j - dj) + Z(i + di, j + dj)), w.lo, w.hi);
        });
    // Across the flow beside a dry point (the head or the tail of a bar rising out of the water),
    // which the measure above takes for the water's edge: a point measured where it and its two
    // neighbours across stand in water, as at the end of a steady run.
    bool besideDry = false;
    int dryI = 0, dryJ = 0;
    const double edge = std::max(0.02, F403Value);  // m, as the steady check's edge
    auto wet = [&](int i, int j) { return Z(i, j) - Zb(i, j) > edge; };
    for (int i = r.istart + 1; i <= r.iend - 2; ++i)
      for (int j = r.jstart; j <= r.jend - 1; ++j) {
        if (!wet(i, j) || !wet(i, j - 1) || !wet(i, j + 1)) continue;
        bool dry = false;
        int di = 0, dj = 0;
        for (int a = i - 1; a <= i + 1 && !dry; ++a)
          for (int b = j - 1; b <= j + 1 && !dry; ++b)
            if (a >= r.istart - 1 && a <= r.iend && b >= r.jstart - 1 && b <= r.jend && !wet(a, b))
              dry = true, di = a, dj = b;
        if (!dry) continue;  // away from the water's edge: measured above
        const double depth = Z(i, j) - Zb(i, j), limit = std::max(0.005, 0.02 * depth);
        const double offset = Z(i, j) - 0.5 * (Z(i, j - 1) + Z(i, j + 1));
        const double share = std::fabs(offset) / limit;
        if (share / kEndPointShares > (p.i != 0 ? p.share / p.allowed : 0.0)) {
          p = {std::fabs(offset), depth, i, j, share};
          p.allowed = kEndPointShares;
          p.offset = offset;
          p.alongTheFlow = false;
          besideDry = true, dryI = di, dryJ = dj;
        }
      }
    if (p.i == 0 || !(p.share > p.allowed)) continue;
    const std::string method = LevelMethodName();
    const Band w = band(p.i, p.j, p.alongTheFlow ? 1 : 0, p.alongTheFlow ? 0 : 1);
    std::string shape;
    char text[400];
    if (w.step) {
      std::snprintf(text, sizeof text,
                    ", where a standard step of the energy equation (Strickler %g, one level across, %.3f m3/s up "
                    "from the outflow line's %.4f m) bends the surface",
                    Strickler, step->Discharge(), step->Start());
      shape += text;
    }
    if (w.start) shape += w.step ? " and the steady surface the run started from bends it" : ", where the steady surface "
                                                                                              "the run started from bends it";
    if (w.head)
      shape += w.step || w.start ? " and the velocity head of its surface bends it"
                                 : ", where the velocity head of its surface bends it";
    if (besideDry) {
      std::snprintf(text, sizeof text, ", beside the dry grid point %d %d", dryI, dryJ);
      shape += text;
    }
    if (w.step || w.start || w.head) {
      std::snprintf(text, sizeof text, " from %.4f to %.4f m off the mean of its neighbours%s", w.lo, w.hi,
                    w.step ? " on this line and the two beside it" : "");
      shape += text;
      double head = 0.0;
      if (w.head && SurfaceVelocityHead(r, p.i, p.j, &head))
        std::snprintf(text, sizeof text, ", %.4f m of velocity head at the point", head);
      else
        text[0] = 0;
      shape += text;
    }
    Log("Error in surface update: at the end of the transient run (%lf seconds) of %s grid point %d %d stands %.4f m %s "
        "the mean of its two neighbours %s%s (%.3f m deep): %.4f m beyond the water's own shape, %.2f times the larger "
        "of 5 mm and 2 %% of the depth, above %.0f times. %s moves the levels toward the surface the flow's pressures "
        "ask for%s, and its water balance judges only the reach's water: its surface ended off the shape of a flow; no "
        "result is written. Take F 36 16, which moves each column by its balance, or F 36 5 from the steady surface of "
        "F 36 2, for the transient run\n",
        stimet.load(), method.c_str(), p.i, p.j, std::fabs(p.offset), p.offset < 0.0 ? "under" : "over",
        p.alongTheFlow ? "along the flow" : "across the flow", shape.c_str(), p.depth, p.amplitude, p.share, p.allowed,
        method.c_str(), SurfaceMethodIs(kConveyanceLevels) && F323_1 != 1 ? ", each column on its own" : "");
    EndProcess(-1);
  }
}
