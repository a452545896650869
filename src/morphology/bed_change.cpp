// Bed change by column continuity: every column's volume goes to its four corner points.
//
// The bed change is the Exner equation of a bed fed by suspended sediment:
//   phi dz_b/dt = (D - E) / rho_w,   D = rho_w w c_b (settling), E = the pick-up,
// phi the solid fraction of the deposit (1 - porosity: F 26, default 0.5; per layer
// `Bsolidfraction` with F 37 3 and F 264), concentrations by volume, rho_w = 1000 kg/m3.
// The sediment routines integrate it over a time step and a column of bed area A_b:
//   dz_b = sum_s (c_s w_s A_z - E_s / rho_w) dt / (phi A_b)   (F 37 2 and 3),
// or, F 37 1, from the bottom cell's mass balance (what flows in from its neighbours less
// what stays suspended), and leave it in `Bedmove`[b]. The bed is carried by the grid points,
// so this routine (F 255 0) moves points, not columns. A column's volume dz_b A_col goes
// to its four corners: corner k moves by dz_b A_col w_k / F_k, F_k the plan area of the up to
// four columns around it (F 396: 4 A_col). A point moved by d changes the bed volume by d F_k
// / 4, so the four moves give back dz_b A_col: the volume is kept, and a corner moves by the
// area-weighted mean of its columns. F 205 skews the weights w_k by the corner levels, the
// slope, the flow or the bed normal. On erosion a corner goes no lower than the lowest movable
// bed (`Surfaces`[3]); F 163 1 limits deposition to the water depth. What a corner cannot
// take is handed to the corners again (F 242 rounds); the rest stays unplaced and is booked
// in kg as `BedMoveDefect` (rest A_col phi rho_w times the relative density). Each move goes
// into the bed level zval[.][.][1] and the accumulated bed movement `Surfaces`[1]; then the
// common tail smooths, fails banks, slides and regenerates the grid every F 99 steps.
#include "morphology/bed_change.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "morphology/bank_failure.h"
#include "morphology/grid_walk.h"
#include "morphology/morphology_internal.h"
#include "morphology/slope_smoothing.h"
#include "sediment/critical_shear.h"  // CosAngle2D
#include "sediment/sediment_state.h"

using namespace morphology;

namespace {

constexpr int kCorners = 4;
// Corner k (0-based here, 1..4 in the messages) of column (i, j): grid points (i, j),
// (i, j-1), (i-1, j-1), (i-1, j).
constexpr int kDi[kCorners] = {0, 0, -1, -1};
constexpr int kDj[kCorners] = {0, -1, -1, 0};

// Bottom cell of the neighbouring column (i, j) found through its bed cell, followed down to
// the lowest cell; 0 when it is missing.
int NeighbourCell(int i, int j) {
  const int b = ColumnBed(i, j);
  int c = b ? Bcellb[b] : 0;
  if (!CellValid(c)) return 0;
  for (int k = 0; k <= znumber + 2 && CellValid(Ccellb[c]); ++k) c = Ccellb[c];
  return c;
}

struct Neighbour {
  int cell = 0;  // bottom cell, 0 when missing
  int bed = 0;   // its bed cell
  double area = 0.0;
};

// The eight neighbours in the order E, S, W, N, SE, SW, NW, NE.
enum { kE, kS, kW, kN, kSE, kSW, kNW, kNE, kNeighbours };
constexpr int kNi[kNeighbours] = {1, 0, -1, 0, 1, -1, -1, 1};
constexpr int kNj[kNeighbours] = {0, -1, 0, 1, -1, -1, 1, 1};

struct Column {
  int i, j, c, b, ref;
  double dz, arp;
  double factor[kCorners], weight[kCorners], minmove[kCorners], move[kCorners];
  double z[kCorners], w[kCorners];
  Neighbour nb[kNeighbours];
};

double Clip(double x) { return std::max(x, 0.001); }

void KeepSum(double* f, double before) {
  double after = 0.0;
  for (int k = 0; k < kCorners; ++k) after += f[k];
  if (after != 0.0)
    for (int k = 0; k < kCorners; ++k) f[k] *= before / after;
}

void SumFour(double* w, double add = 0.0) {
  double sum = 0.0;
  for (int k = 0; k < kCorners; ++k) sum += w[k];
  for (int k = 0; k < kCorners; ++k) w[k] *= 4.0 / (sum + add);
}

double CornerX(const Column& col, int k) { return xcoord[col.i + kDi[k]][col.j + kDj[k]]; }
double CornerY(const Column& col, int k) { return ycoord[col.i + kDi[k]][col.j + kDj[k]]; }

// The corner weighting of F 205 (factors or weights of the four corners).
void Weighting(Column& col) {
  const int option = F205_1;
  const double v = F205_2;
  const bool erosion = col.dz < 0.0, deposition = col.dz > 0.0;
  double zmax = col.z[0], zmin = col.z[0], W = col.w[0];
  for (int k = 1; k < kCorners; ++k) {
    zmax = std::max(zmax, col.z[k]);
    zmin = std::min(zmin, col.z[k]);
    W = std::max(W, col.w[k]);
  }
  const double Bmin = zmin;
  double hi[kCorners], lo[kCorners];
  for (int k = 0; k < kCorners; ++k) {
    hi[k] = (col.z[k] - zmin) / (zmax - zmin + 1e-20);
    lo[k] = (zmax - col.z[k]) / (zmax - zmin + 1e-20);
  }
  double before = 0.0;
  for (int k = 0; k < kCorners; ++k) before += col.factor[k];
  auto by = [&](const double* x) {
    for (int k = 0; k < kCorners; ++k) col.factor[k] *= x[k] + v;
    KeepSum(col.factor, before);
  };
  auto weigh = [&](auto rule) {
    for (int k = 0; k < kCorners; ++k) col.weight[k] *= Clip(rule(k));
    SumFour(col.weight);
  };
  switch (option) {
    case 1:
      if (erosion) by(lo);
      else if (deposition) by(hi);
      break;
    case 2:
      if (erosion) by(lo);
      break;
    case 3: {
      const double K = Bslopediff[col.b];
      double m = 0.0;
      int n = 0;
      for (int d : {kE, kS, kW, kN})
        if (col.nb[d].bed) {
          m += Bslopediff[col.nb[d].bed];
          ++n;
        }
      m = n ? m / n : 0.0;
      if ((K > 0.03 && m < -0.03) || (K < -0.03 && m > 0.03)) {
        if (erosion) by(lo);
        else if (deposition) by(hi);
      }
      break;
    }
    case 4:
      if (deposition) by(lo);
      else if (erosion) by(hi);
      break;
    case 5:
    case 6: {
      if (option == 6 && !erosion) break;
      const int r = col.ref;
      for (int k = 0; k < kCorners; ++k) {
        const double cs = CosAngle2D(Cxvel[r], Cyvel[r], Cxcenter[r] - CornerX(col, k), Cycenter[r] - CornerY(col, k));
        if (cs > 0.0) col.factor[k] *= 1.0 + cs;
      }
      KeepSum(col.factor, before);
      break;
    }
    case 9: {
      const int r = col.ref, f = Csurfb[r];
      if (f < 1 || f > NoSurfaces) break;
      const double nx = Fvec_x[f], ny = Fvec_y[f], nz = Fvec_z[f];
      const double g = erosion ? -1.0 : std::min(nz / F109Value1, 1.0);
      for (int k = 0; k < kCorners; ++k)
        col.weight[k] = 1.0 + g * CosAngle2D(nx, ny, CornerX(col, k) - Cxcenter[r], CornerY(col, k) - Cycenter[r]);
      SumFour(col.weight, 1e-20);
      break;
    }
    case 11: {
      double mw = 0.0, mz = 0.0;
      for (int k = 0; k < kCorners; ++k) {
        mw += 0.25 * col.w[k];
        mz += 0.25 * col.z[k];
      }
      if (erosion && mw - mz > F94Value2) by(lo);
      break;
    }
    case 12:
      LogAndExit(-3, "Error in F 205 data set. Option 12 is discontinued due to bug\n");
    case 13:
    case 18:
    case 19: {
      if (option == 19 && !deposition) break;
      const double Wp = std::max(W, Bmin), r = 1.0 / std::max(Wp - Bmin, 1e-10);
      weigh([&](int k) { return std::max(Wp - col.z[k], 0.0) * r + v; });
      break;
    }
    case 14:
    case 15:
    case 16:
    case 21: {
      const double r14 = 1.0 / std::max(zmax - zmin, 1e-10), r15 = 1.0 / std::max(W - Bmin, 1e-10);
      const bool like14 = option == 14 || (option == 16 && erosion);
      weigh([&](int k) {
        if (like14)
          return erosion ? std::max(col.z[k] - zmin, 0.0) * r14 + v : std::max(zmax - col.z[k], 0.0) * r14 + v;
        return erosion ? std::max(col.z[k] - Bmin, 0.0) * r15 + v : std::max(W - col.z[k], 0.0) * r15 + v;
      });
      break;
    }
    case 17: {
      if (!deposition) break;
      double h = col.w[0] - col.z[0];
      for (int k = 1; k < kCorners; ++k) h = std::min(h, col.w[k] - col.z[k]);
      if (!(col.dz > h)) break;
      const double u = std::min(Bmin, h - F94Value1), r = 1.0 / std::max(h - u, 1e-10);
      weigh([&](int k) { return std::max(h - col.z[k], 0.0) * r + v; });
      break;
    }
    case 20: {
      const double r = 1.0 / std::max(W - Bmin, 1e-10);
      const bool up = col.dz > 0.0 || std::min(W, col.w[2] - col.z[2]) < 0.0;
      weigh([&](int k) { return (up ? std::max(W - col.z[k], 0.0) : std::max(col.z[k] - Bmin, 0.0)) * r + v; });
      break;
    }
    default:
      break;
  }
}

void WarningDump(const Column& col, double rest, int ii, int rounds) {
  const int b = col.b, t = Bcellb[b];
  const double T1 = BSedDistrib[1][0][b], T0 = BSedDistrib[0][0][b];
  double avail = 0.0, eroded = 0.0, summin = 0.0, summove = 0.0;
  for (int k = 0; k < kCorners; ++k) {
    avail += col.factor[k] * col.minmove[k] * 0.25;
    eroded += col.factor[k] * col.move[k] * 0.25;
    summin += col.minmove[k];
    summove += col.move[k];
  }
  Log("Warning in bed change, i,j,b,ii,l,Bedmove,rest,dz,area = %d %d %d %d %d %lg %lg %lg %lg\n", col.i, col.j, b, ii,
      rounds, Bedmove[b], rest, col.dz, col.arp);
  Log("Iter: %d, Thickness top: %lg bottom: %lg\n", Iter.load(), T1, T0);
  Log("Velocity, pressure, bedshear: %lg m/s, %lg m/s, %lg m/s, %lg Pa, %lg Pa\n", Cxvel[t], Cyvel[t], Czvel[t],
      Cpres[t], 300.0 * Ckinen[t]);
  for (int s = 1; s <= NoSizes; ++s) Log(" Conc[%d] = %lg", s, Cconc[s][t]);
  Log("\n");
  Log("Volume available: %lg, eroded: %lg, supp_eroded: %lg, avl_box_2: %lg, avl_box_1: %lg\n", avail, eroded,
      col.dz * col.arp, col.arp * 0.25 * summin, T1 * col.arp);
  auto flux = [](int f) { return f >= 1 && f <= NoSurfaces ? Fflux[f] : 0.0; };
  Log("Fluxes through cell (tenws): %e %e %e %e %e\n", flux(Csurft[t]), flux(Csurfe[t]), flux(Csurfn[t]),
      flux(Csurfw[t]), flux(Csurfs[t]));
  Log("Neighbour cell indexes (tenws): %d %d %d %d %d\n", Ccellt[t], Ccelle[t], Ccelln[t], Ccellw[t], Ccells[t]);
  Log("Distances: i: %lf j: %lf k: %lf\n", Cidist[t], Cjdist[t], Ckdist[t]);
  Log("Barea: %lf, m_armap: %lf, Careaz: %lf\n", Barea[b], ColumnArea[col.i][col.j], Careaz[t]);
  Log("Distances: av_minmove: %lg, av_move: %lg, vaval/area: %lg, BSedDistrib[TOP]: %lg, BSedDistrib[BED]: %lg, dz: "
      "%lg\n",
      0.25 * summin, 0.25 * summove, avail / col.arp, T1, T0, col.dz);
  for (int k = 0; k < kCorners; ++k)
    Log("Corner %d, move, factor, minmove, weight = %lg %lg %lg %lg\n", k + 1, col.move[k], col.factor[k],
        col.minmove[k], col.weight[k]);
  for (int s = 1; s <= NoSizes; ++s)
    Log("Cell P: Size %d, Conc: %lg, Fraction: %lg, Bbedmove %lg, Bsource %lg\n", s, Cconc[s][t],
        BSedDistrib[1][s][b], Bbedchange ? Bbedchange[s][b] : 0.0, Bsource ? Bsource[s][b] : 0.0);
}

// Adds a move to grid point (i, j) of a neighbouring block, when it lies in the tables.
void MoveShared(int i, int j, double d) {
  if (PointInTable(i, j)) MoveBed(i, j, d);
}

// The same corner moves for the neighbouring columns of other blocks that hold the corner
// points under their own indices.
void PropagateAcrossBlockEdges(const Column& col, const BlockRecord& r) {
  const int i = col.i, j = col.j;
  const double* m = col.move;  // m[0] corner 1 .. m[3] corner 4
  auto at = [&](int d, int di, int dj, double x) {
    const int nb = col.nb[d].bed;
    if (nb) MoveShared(Bkooi[nb] + di, Bkooj[nb] + dj, x);
  };
  const bool E = col.nb[kE].cell, S = col.nb[kS].cell, W = col.nb[kW].cell, N = col.nb[kN].cell;
  if (E && i == r.iend) {
    at(kE, -1, 0, m[0]);
    at(kE, -1, -1, m[1]);
  }
  if (S && j == r.jstart) {
    at(kS, -1, 0, m[2]);
    at(kS, 0, 0, m[1]);
  }
  if (W && i == r.istart) {
    at(kW, 0, 0, m[3]);
    at(kW, 0, -1, m[2]);
  }
  if (N && j == r.jend) {
    at(kN, 0, -1, m[0]);
    at(kN, -1, -1, m[3]);
  }
  if (col.nb[kSW].cell &&
      ((j == r.jstart && i != r.istart && !S) || (i == r.istart && j != r.jstart && !W)))
    at(kSW, 0, 0, m[2]);
  if (col.nb[kSE].cell && ((j == r.jstart && i != r.iend && !S) || (i == r.iend && j != r.jstart && !E)))
    at(kSE, -1, 0, m[1]);
  if (col.nb[kNW].cell && ((j == r.jend && i != r.istart && !N) || (i == r.istart && j != r.jend && !W)))
    at(kNW, 0, -1, m[3]);
  if (col.nb[kNE].cell && ((j == r.jend && i != r.iend && !N) || (i == r.iend && j != r.jend && !E)))
    at(kNE, -1, -1, m[0]);
}

void TreatColumn(Column& col, const BlockRecord& r) {
  const int i = col.i, j = col.j;
  // Neighbours and the plan areas sharing each corner.
  for (int d = 0; d < kNeighbours; ++d) {
    Neighbour& n = col.nb[d];
    n.cell = NeighbourCell(i + kNi[d], j + kNj[d]);
    n.bed = BedOfCell(n.cell);
    const int ni = i + kNi[d], nj = j + kNj[d];
    const bool inside = ni >= r.istart && ni <= r.iend && nj >= r.jstart && nj <= r.jend;
    n.area = inside ? ColumnArea[ni][nj] : (n.bed ? Barea[n.bed] : 0.0);
  }
  const double arp = col.arp;
  if (F396_1 != 0) {
    for (double& f : col.factor) f = 4.0 * arp;
  } else {
    col.factor[0] = arp + col.nb[kE].area + col.nb[kN].area + col.nb[kNE].area;
    col.factor[1] = arp + col.nb[kE].area + col.nb[kS].area + col.nb[kSE].area;
    col.factor[2] = arp + col.nb[kW].area + col.nb[kS].area + col.nb[kSW].area;
    col.factor[3] = arp + col.nb[kW].area + col.nb[kN].area + col.nb[kNW].area;
  }
  for (int k = 0; k < kCorners; ++k) {
    col.weight[k] = 1.0;
    col.move[k] = 0.0;
    col.z[k] = Bed(i + kDi[k], j + kDj[k]);
    col.w[k] = Water(i + kDi[k], j + kDj[k]);
  }
  Weighting(col);
  const bool erosion = col.dz < 0.0;
  for (int k = 0; k < kCorners; ++k) {
    if (F163_1 == 2)
      col.minmove[k] = 1000.0;
    else if (!erosion)
      col.minmove[k] = F163_1 == 1 ? std::max(col.w[k] - col.z[k], 0.0) : 1000.0;
    else
      col.minmove[k] = std::max(col.z[k] - Plane(3, i + kDi[k], j + kDj[k]), 0.0);
  }
  // Distribution.
  double rest = std::fabs(col.dz);
  int ii = 5, rounds = 0;
  if (F502_1 == 1) {
    for (int k = 0; k < kCorners; ++k) col.move[k] = rest * arp * col.weight[k] / col.factor[k];
    if (erosion) {
      rest = 0.0;
      for (int k = 0; k < kCorners; ++k)
        rest += std::max((col.move[k] - col.minmove[k]) * col.factor[k] / arp, 0.0);
    }
  } else {
    // The clipped excesses are summed corner by corner in an order set by the parity of the
    // reference cell.
    static constexpr int kEven[kCorners] = {0, 1, 2, 3}, kOdd[kCorners] = {1, 0, 3, 2};
    const int* order = col.ref % 2 == 0 ? kEven : kOdd;
    if (col.ref % 2 != 0) ii = 3;
    for (int round = 0; round < std::max(F242_1, 1); ++round) {
      for (int k = 0; k < kCorners; ++k) col.move[k] += rest * arp * col.weight[k] / col.factor[k];
      rest = 0.0;
      for (int n = 0; n < kCorners; ++n) {
        const int k = order[n];
        if (col.move[k] > col.minmove[k]) {
          rest += (col.move[k] - col.minmove[k]) * col.factor[k] * 0.25 / arp;
          col.move[k] = col.minmove[k];
        }
      }
      if (rest < 1e-9) break;
      ++rounds;
    }
  }
  const double mass = arp * SolidFraction * 1000.0 * SedimentDensity;
  // A column without a finite area or move adds nothing the totals could carry.
  if (std::isfinite(rest * mass)) {
    BedMoveDefect += col.dz / std::fabs(col.dz + 1e-20) * rest * mass;
    BedMoveDefectAbs += rest * mass;
  }
  if (std::fabs(rest) > F501Value) WarningDump(col, rest, ii, rounds);
  if (erosion)
    for (double& m : col.move) m = -m;
  for (int k = 0; k < kCorners; ++k) {
    if (!std::isnan(col.move[k])) continue;
    if (F369Option == 1) {
      Log("Bug in bedchange: i,j=(%d,%d), move(%d) = %lf\n", i, j, k + 1, col.move[k]);
      Log("factor = %lf, minmove = %lf, arp = %lf\n", col.factor[k], col.minmove[k], arp);
      if (F205_1 > 0) Log("This could be due to the F 205 data set\n");
    }
    // A move without a value keeps the corner where it is (NaN never enters the grid).
    col.move[k] = 0.0;
  }
  for (int k = 0; k < kCorners; ++k) MoveBed(i + kDi[k], j + kDj[k], col.move[k]);
  if (NoBlocks > 1) PropagateAcrossBlockEdges(col, r);
}

}  // namespace

void bedchange() {
  if (DebugLetter == 'P') Run.marks[37] = omp_get_wtime();
  if (Barea) Barea[0] = 0.0;
  Cbedcell[0] = 0;
  Bcellb[0] = 0;
  // Slide runs may rebuild the bed from the initial bed and the two movement planes.
  if (F471_1 == 1 && SlideOption > 0) {
    for (int n = 1; n <= BlockCount(); ++n) {
      const BlockRecord& r = BlockTable[n];
      if (!TakesPart(r) || r.special != 0) continue;
      for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, StructRows - 1); ++i)
        for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, StructCols - 1); ++j)
          Bed(i, j) = Plane(0, i, j) + Plane(1, i, j) + Plane(6, i, j);
    }
  }
  if (F144Option == 5) SmoothBedLevels();
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r) || r.special != 0) continue;
    for (int i = std::max(r.istart, 1); i <= std::min(r.iend, StructRows - 2); ++i)
      for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, StructCols - 2); ++j) {
        const int c = ColumnCell(i, j);
        const int b = BedOfCell(c);
        if (!c || !b || !CellValid(Bcellb[b])) continue;
        const double dz = Bedmove[b];
        if (!(std::fabs(dz) > 1e-12)) continue;
        Column col{};
        col.i = i;
        col.j = j;
        col.c = c;
        col.b = b;
        col.dz = dz;
        col.arp = ColumnArea[i][j] + 1e-20;
        col.ref = c;
        if (F64Flag == 1)
          for (int k = 0; k <= znumber + 2 && CellValid(Ccellt[col.ref]); ++k) col.ref = Ccellt[col.ref];
        TreatColumn(col, r);
      }
  }
  if (DebugLetter == 'P') Run.marks[38] = omp_get_wtime();
  BedChangeTailForm form;
  form.bank_failure = true;
  form.nested_by_points = true;
  form.full_regrid = true;
  BedChangeTail(form);
}
