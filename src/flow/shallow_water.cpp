// A two-step Lax-Wendroff scheme: face states predicted from the two cells' states and the
// difference of their x fluxes, then finite-volume updates of h and hu with the fluxes (per
// metre of width) over the faces' widths, and Manning-Strickler bed friction.
//
// The face states are means of the two cells, and the face areas come from corner heights that
// are means of the cells around each corner: a depth and discharge that alternate from cell to
// cell are invisible to both, and only the Lax-Wendroff correction, second order in the time
// step, holds them back. The boundaries excite that alternation, so every interior face also
// carries a fourth-difference dissipation of h and hu (the flux form of Jameson, Schmidt and
// Turkel, 1981): it damps the alternation within a few cells, keeps the water volume exact (a
// face flux leaves one cell and enters the next), and is zero wherever h and hu vary linearly,
// so it leaves the uniform and the gradually varied steady flow as they are.
#include "flow/shallow_water.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "control/control_table.h"
#include "control/params.h"
#include "flow/column_block.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/log.h"
#include "model/points.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "output/file_names.h"
#include "output/out_file.h"
#include "solver/active_range.h"

std::vector<double> SwState[3];
std::vector<double> SwFluxX[3];
std::vector<double> SwFluxY[3];
std::vector<double> SwFaceX[4];
std::vector<double> SwFaceY[3];

namespace {
const RunStartReset kFreshRun([] {
  for (auto* set : {SwState, SwFluxX, SwFluxY, SwFaceY})
    for (int k = 0; k < 3; ++k) set[k].clear();
  for (std::vector<double>& v : SwFaceX) v.clear();
});
}  // namespace

namespace {

constexpr double kGravity = 9.81;
constexpr double kHalfGravity = 0.5 * kGravity;
constexpr double kInflowDepth = 0.22;     // m
constexpr double kBedLevelTolerance = 1e-6;  // m: the bed counts as level 0
constexpr double kInflowDischarge = 0.066;  // m2/s
constexpr double kInflowMomentum = 0.257202;  // 0.066^2 / 0.22 + 4.905 x 0.22^2
constexpr double kInflowPressure = 0.237402;  // 4.905 x 0.22^2
// Fourth-difference dissipation per unit of the wave speed |u| + sqrt(g h) of the face. A
// depth alternation decays by 16 x this x (|u| + sqrt(g h)) dt / dx per step, so it stays
// stable up to a Courant number of 0.5; the outflow's copied face leaves a kink in the last
// cell whose echo upstream this damps within about three cells.
constexpr double kFaceDissipation = 0.25;

bool Surface(int s) { return s >= 1 && s <= NoSurfaces; }
bool Cell(int c) { return c >= 1 && c <= NoCells; }

void Allocate() {
  for (auto* set : {SwState, SwFluxX, SwFluxY})
    for (int k = 0; k < 3; ++k) set[k].assign(NoCells + 1, 0.0);
  for (int k = 0; k < 4; ++k) SwFaceX[k].assign(NoSurfaces + 1, 0.0);
  for (int k = 0; k < 3; ++k) SwFaceY[k].assign(NoSurfaces + 1, 0.0);
}

// The cell fluxes of state h, hu, hv taken at depth `depth`.
void CellFluxes(int c, double depth) {
  const double hu = SwState[1][c], hv = SwState[2][c];
  SwFluxX[0][c] = hu;
  SwFluxX[1][c] = hu * hu / depth + kHalfGravity * depth * depth;
  SwFluxX[2][c] = hu * hv / depth;
  SwFluxY[0][c] = hv;
  SwFluxY[1][c] = hu * hv / depth;
  SwFluxY[2][c] = hv * hv / depth + kHalfGravity * depth * depth;
}

bool InflowCell(int c) { return !Cell(Ccellw[c]); }

void SetInflowFace(int c) {
  const int s = Csurfw[c];
  if (!Surface(s)) return;
  SwFaceX[0][s] = kInflowDischarge;
  SwFaceX[1][s] = kInflowMomentum;
  SwFaceX[2][s] = 0.0;
  SwFaceX[3][s] = kInflowDepth;
  SwFaceY[0][s] = 0.0;
  SwFaceY[1][s] = 0.0;
  SwFaceY[2][s] = kInflowPressure;
}

void SetInflowCorners(int c) {
  Pz[Cpoint5[c]] = kInflowDepth;
  Pz[Cpoint8[c]] = kInflowDepth;
}

// A depth of 0 or below has no velocity: the run stops instead of dividing by it.
void RequireDepth(int c, double h, int step) {
  if (h > 0.0) return;
  Log("Error in computation of Shallow Water Equations: depth %e in cell %d at step %d\n", h, c, step);
  SetStatusText("Error: shallow-water depth at or below 0  ");
  EndProcess(-1);
}

// Third difference of state component k across face s between c1 and c2, with the cells
// beyond them on the same line; at the block's edge the missing cell is extrapolated
// linearly from the two inside it, so a linear profile gives 0 there too.
double ThirdDifference(int k, int s, int c1, int c2) {
  int before = 0, after = 0;
  if (Csurfe[c1] == s) {
    before = Ccellw[c1];
    after = Ccelle[c2];
  } else if (Csurfn[c1] == s) {
    before = Ccells[c1];
    after = Ccelln[c2];
  }
  const double u1 = SwState[k][c1], u2 = SwState[k][c2];
  const double u0 = Cell(before) ? SwState[k][before] : 2.0 * u1 - u2;
  const double u3 = Cell(after) ? SwState[k][after] : 2.0 * u2 - u1;
  return u3 - 3.0 * u2 + 3.0 * u1 - u0;
}

// Face values of the step: the interior faces by prediction, the boundary faces by their
// conditions.
void FaceValues(double dt) {
  for (int s = FirstSurface; s <= LastSurface; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (!Cell(c1) || !Cell(c2)) continue;
    for (int k = 0; k < 3; ++k) SwFaceY[k][s] = 0.5 * (SwFluxY[k][c1] + SwFluxY[k][c2]);
    const double factor = dt / (2.0 * (Fdist1[s] + Fdist2[s]));
    double state[3];
    for (int k = 0; k < 3; ++k) {
      const double mean = 0.5 * (SwState[k][c1] + SwState[k][c2]);
      const double bound = 0.05 * std::fabs(mean);
      const double corr = std::clamp(factor * (SwFluxX[k][c2] - SwFluxX[k][c1]), -bound, bound);
      state[k] = mean - corr;
    }
    const double h = state[0], hu = state[1];
    const double u = h > 0.0 ? hu / h : 0.0;
    const double speed = h > 0.0 ? std::fabs(u) + std::sqrt(kGravity * h) : 0.0;
    SwFaceX[0][s] = hu + kFaceDissipation * speed * ThirdDifference(0, s, c1, c2);
    SwFaceX[1][s] = u * u * h + kHalfGravity * h * h + kFaceDissipation * speed * ThirdDifference(1, s, c1, c2);
    SwFaceX[2][s] = 0.0;
    SwFaceX[3][s] = h;
  }
  for (int c = FirstCell; c <= LastCell; ++c) {
    const double h = SwState[0][c];
    if (InflowCell(c) && Surface(Csurfw[c])) {
      // The inflow is subcritical: its discharge is given, its depth is that of the water
      // behind it. A face pressure held at 0.22 m against a cell that fills up drives the
      // inflow cell's momentum negative and the run apart within seconds. The face's corners
      // stay at 0.22 m, so that the fixed discharge passes through it whole; its momentum
      // flux is that of the discharge at the cell's depth, acting over the face's width.
      const int w = Csurfw[c];
      SwFaceX[1][w] = kInflowDischarge * kInflowDischarge / h + kHalfGravity * h * h;
    }
    if (!Cell(Ccelle[c]) && Surface(Csurfe[c]) && Surface(Csurfw[c])) {
      const int e = Csurfe[c], w = Csurfw[c];
      for (int k = 0; k < 3; ++k) {
        SwFaceX[k][e] = SwFaceX[k][w];
        SwFaceY[k][e] = SwFaceY[k][w];
      }
      SwFaceX[3][e] = h;
    }
    for (int s : {Csurfn[c], Csurfs[c]}) {
      if (!Surface(s) || (Cell(Fcell1[s]) && Cell(Fcell2[s]))) continue;
      for (int k = 0; k < 3; ++k) {
        SwFaceX[k][s] = SwFluxX[k][c] * Fvec_x[s];
        SwFaceY[k][s] = SwFluxY[k][c] * Fvec_y[s];
      }
      SwFaceX[3][s] = h;
    }
  }
}

// Height of a side face from its corner points: the mean of its two upper corners above the
// mean of its two lower ones.
double FaceHeight(int s) {
  double z[4] = {Pz[Fpoint1[s]], Pz[Fpoint2[s]], Pz[Fpoint3[s]], Pz[Fpoint4[s]]};
  std::sort(z, z + 4);
  return 0.5 * (z[2] + z[3] - z[0] - z[1]);
}
// The face fluxes are per metre of width: they act over the face's width (its x or y area
// over its height), whatever depth the corner points give the face. Taken over the whole face
// area and the momentum then divided by the cell's depth, the pressure part becomes
// d(g h^3 / 2) / dx / h = 1.5 g h dh/dx, half as much again as the pressure gradient; and an
// outflow face held at the corner floor of 0.2 m drained a cell shallower than that.
double Width(const double* area, int s) {
  const double height = FaceHeight(s);
  return height > 0.0 ? area[s] / height : 0.0;
}
// Volume flux of face s (m3/s): the unit discharges times the face's widths.
double VolumeFlux(int s) {
  if (!Surface(s)) return 0.0;
  return SwFaceX[0][s] * Width(Fareax, s) + SwFaceY[0][s] * Width(Fareay, s);
}
// Momentum force of face s over the water's density (m4/s2).
double MomentumFlux(int s) { return Surface(s) ? SwFaceX[1][s] * Width(Fareax, s) : 0.0; }
double BottomArea(int c) { return Surface(Csurfb[c]) ? Faz[Csurfb[c]] : 0.0; }

void UpdateCells(double dt, int step) {
  for (int c = FirstCell; c <= LastCell; ++c) {
    const double h_old = SwState[0][c], area = BottomArea(c);
    RequireDepth(c, h_old, step);
    const double q = VolumeFlux(Csurfe[c]) - VolumeFlux(Csurfw[c]) + VolumeFlux(Csurfs[c]) - VolumeFlux(Csurfn[c]);
    const double m =
        MomentumFlux(Csurfe[c]) - MomentumFlux(Csurfw[c]) + MomentumFlux(Csurfs[c]) - MomentumFlux(Csurfn[c]);
    const double h = h_old - dt * q / area;
    double hu = SwState[1][c] - dt * m / area;
    const double u = hu / h_old, M = Strickler;
    hu -= u * std::fabs(u) / (std::pow(h_old, 1.3333333) * M * M) * kGravity * h_old * dt;
    // The outflow cell passes on what reaches it: its east face copies its west face, so its
    // depth stays where it is (it holds the block's downstream level) and no pressure
    // difference acts on it. Its own momentum would only feel the bed friction and fall, and
    // the faces upstream of it, predicted from its state, would hold the water back: it
    // carries the unit discharge that enters it.
    if (!Cell(Ccelle[c]) && Surface(Csurfw[c]) && Surface(Csurfe[c])) hu = SwFaceX[0][Csurfw[c]];
    RequireDepth(c, h, step);
    SwState[0][c] = h;
    SwState[1][c] = hu;
    SwState[2][c] = 0.0;
    Cxvel[c] = hu / h;
    Cyvel[c] = 0.0;
    CellFluxes(c, h_old);
  }
}

// Mean depth of the cells around the corner of cell c between its neighbours a and b (the
// diagonal cell reached through either of them).
double CornerDepth(int c, int a, int b, int* (side_of_a), int* (side_of_b)) {
  double sum = SwState[0][c];
  int n = 1;
  int diagonal = 0;
  if (Cell(a)) {
    sum += SwState[0][a];
    ++n;
    diagonal = side_of_a[a];
  }
  if (Cell(b)) {
    sum += SwState[0][b];
    ++n;
    if (!Cell(diagonal)) diagonal = side_of_b[b];
  }
  if (Cell(diagonal)) {
    sum += SwState[0][diagonal];
    ++n;
  }
  return sum / n;
}

void MoveCorners() {
  for (int c = FirstCell; c <= LastCell; ++c) {
    const double floor = Cell(Ccelle[c]) ? 0.1 : 0.2;
    auto put = [&](int p, double z) { Pz[p] = std::max(z, floor); };
    put(Cpoint5[c], CornerDepth(c, Ccellw[c], Ccells[c], Ccells, Ccellw));  // south-west
    put(Cpoint6[c], CornerDepth(c, Ccelle[c], Ccells[c], Ccells, Ccelle));  // south-east
    put(Cpoint7[c], CornerDepth(c, Ccelle[c], Ccelln[c], Ccelln, Ccelle));  // north-east
    put(Cpoint8[c], CornerDepth(c, Ccellw[c], Ccelln[c], Ccelln, Ccellw));  // north-west
  }
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (InflowCell(c)) SetInflowCorners(c);
    for (int s : {Csurfn[c], Csurfs[c]}) {
      if (!Surface(s) || (Cell(Fcell1[s]) && Cell(Fcell2[s]))) continue;
      for (int k = 0; k < 3; ++k) SwFaceY[k][s] *= Fvec_x[s];
    }
  }
}

// The plan file of the block, "ParaView2_n<block>.vtk": every cell a quadrilateral through its
// four top corner points (their z the water depth, the bed at 0), with h, hu and hv as cell
// data and the depth-averaged velocity as a vector.
void WritePlanFile(int block) {
  const std::string name = "ParaView2_n" + std::to_string(block) + ".vtk";
  OutFile out(CreateOrExit(name), name);
  std::vector<int> index(NoPoints + 1, -1);
  std::vector<int> points;
  for (int c = FirstCell; c <= LastCell; ++c)
    for (int p : {Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]})
      if (p >= 1 && p <= NoPoints && index[p] < 0) {
        index[p] = static_cast<int>(points.size());
        points.push_back(p);
      }
  const int cells = LastCell - FirstCell + 1;
  out.Print("# vtk DataFile Version 2.0\n");
  out.Print("KORVU shallow-water block %d, %d steps of %lf s\n", block, iterGlobalMax, out.Value(TimeStep));
  out.Print("ASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS %d float\n", static_cast<int>(points.size()));
  for (int p : points) out.Print("%lf %lf %lf\n", out.Value(Px[p]), out.Value(Py[p]), out.Value(Pz[p]));
  out.Print("\nCELLS %d %d\n", cells, 5 * cells);
  for (int c = FirstCell; c <= LastCell; ++c)
    out.Print("4 %d %d %d %d\n", index[Cpoint5[c]], index[Cpoint6[c]], index[Cpoint7[c]], index[Cpoint8[c]]);
  out.Print("\nCELL_TYPES %d\n", cells);
  for (int c = FirstCell; c <= LastCell; ++c) out.Print("9\n");
  out.Print("\nCELL_DATA %d\n", cells);
  const char* names[3] = {"h", "hu", "hv"};
  for (int k = 0; k < 3; ++k) {
    out.Print("SCALARS %s float\nLOOKUP_TABLE default\n", names[k]);
    for (int c = FirstCell; c <= LastCell; ++c) out.Print("%lg\n", out.Value(SwState[k][c]));
  }
  out.Print("VECTORS Velocities float\n");
  for (int c = FirstCell; c <= LastCell; ++c) {
    const double h = SwState[0][c];
    out.Print("%lg %lg 0\n", out.Value(h > 0.0 ? SwState[1][c] / h : 0.0), out.Value(h > 0.0 ? SwState[2][c] / h : 0.0));
  }
  out.Close();
  Log("Have written '%s': depth h, unit discharges hu and hv of the shallow-water block\n", name.c_str());
}

}  // namespace

void SolveShallowWater() {
  if (F311Option == 0) {
    Log("The F 311 data set has to be used in the control file when computing the \n");
    Log("Shallow-Water equations\n\n");
    RecordCheck("F 311", {F311Option}).Value(1, Above(0)).Refuse(1);
  }
  const int b = ColumnBlock();
  if (b == 0 || b != NoBlocks) {
    Log("Error in computation of Shallow Water Equations: 2D block not correctly made\n");
    EndProcess(1);
  }
  const BlockRecord& r = BlockTable[b];
  FirstCell = r.firstcell;
  LastCell = r.lastcell;
  FirstSurface = r.firstsurface;
  LastSurface = r.lastsurface;
  // The block's top corners are placed at the computed depths: the bed must lie at z = 0, or
  // the tops fall below it (a bed above 0.2 m ended in the geometry with a negative cell).
  double low = 1e300, high = -1e300;
  for (int c = FirstCell; c <= LastCell; ++c)
    for (const int p : {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]})
      if (p >= 1 && p <= NoPoints) {
        low = std::min(low, Pz[p]);
        high = std::max(high, Pz[p]);
      }
  if (low <= high && (std::fabs(low) > kBedLevelTolerance || std::fabs(high) > kBedLevelTolerance)) {
    Log("Error: task L counts the water depths from z = 0 (the top of each cell lies at its depth), but the bed of "
        "the shallow-water block lies at %lf to %lf m: give the bed at level 0 in the grid\n\n",
        low, high);
    EndProcess(1);
  }
  for (int g = 1; g <= 9; ++g)
    if (std::fabs(DischargeGroups[g].discharge) > 1e-20) {
      Log("Task L: the discharges of the discharge groups are not used; the inflow is fixed at %g m2/s and %g m "
          "depth on the west side\n",
          kInflowDischarge, kInflowDepth);
      break;
    }
  metric();
  Allocate();

  const double h0 = 2.0 * Ckdist[FirstCell];
  for (int c = FirstCell; c <= LastCell; ++c) {
    SwState[0][c] = h0;
    SwState[1][c] = 0.2 * h0;
    SwState[2][c] = 0.0;
    CellFluxes(c, h0);
  }
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (!InflowCell(c)) continue;
    SetInflowCorners(c);
    SetInflowFace(c);
    SwFluxX[0][c] = kInflowDischarge;
    SwFluxX[1][c] = kInflowMomentum;
    SwFluxX[2][c] = 0.0;
    const int t = Csurft[c];
    if (Surface(t)) {
      Fvec_x[t] = 0.1;
      Fvec_z[t] = 0.994987;
    }
  }

  const double dt = TimeStep;
  for (int step = 0; step < iterGlobalMax; ++step) {
    FaceValues(dt);
    UpdateCells(dt, step);
    MoveCorners();
    MetricDone = 0;
    metric();
    Log("Iter %d\n", step);
  }
  WritePlanFile(b);
}
