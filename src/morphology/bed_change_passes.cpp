// Bed change in passes (F 255 1) and corner-averaged bed change (F 255 3).
#include <omp.h>

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "morphology/bed_change.h"
#include "morphology/bed_change_variants.h"
#include "morphology/grid_walk.h"
#include "morphology/morphology_internal.h"
#include "morphology/slope_smoothing.h"
#include "sediment/sediment_state.h"

using namespace morphology;

namespace {

constexpr int kCorners = 4;
// Corner k (0-based; 1..4 in the messages) of column (i, j): grid points (i, j), (i, j-1),
// (i-1, j-1), (i-1, j), and the matching corner points of its cells.
constexpr int kDi[kCorners] = {0, 0, -1, -1};
constexpr int kDj[kCorners] = {0, -1, -1, 0};
// Share of a pass: erosion of more than this part of the two lowest layers goes first.
constexpr double kDeepErosion = 0.9;

int CornerPoint(int c, int k) {
  switch (k) {
    case 0: return Cpoint3[c];
    case 1: return Cpoint2[c];
    case 2: return Cpoint1[c];
    default: return Cpoint4[c];
  }
}
bool PointValid(int p) { return p >= 1 && p <= NoPoints; }

int Down(int c) {
  for (int k = 0; k <= znumber + 2 && CellValid(c) && CellValid(Ccellb[c]); ++k) c = Ccellb[c];
  return CellValid(c) ? c : 0;
}
int Link(const int* table, int c) { return CellValid(c) ? table[c] : 0; }

double LayerPair(int b) { return BSedDistrib[0][0][b] + BSedDistrib[1][0][b]; }

void Warn(int i, int j, int b, int v, int ii, double rest, double dz, double area, const double* factor,
          const double* minmove, const double* move) {
  const double T1 = BSedDistrib[1][0][b], T0 = BSedDistrib[0][0][b];
  double avail = 0.0, eroded = 0.0, summin = 0.0, summove = 0.0;
  for (int k = 0; k < kCorners; ++k) {
    avail += factor[k] * minmove[k] * 0.25;
    eroded += factor[k] * move[k] * 0.25;
    summin += minmove[k];
    summove += move[k];
  }
  Log("Warning in bed change, i,j,ii,Bedmove,rest,dz,area = %d %d %d %lg %lg %lg %lg\n", i, j, ii, Bedmove[b], rest, dz,
      area);
  Log("Iter: %d, Thickness top: %lg bottom: %lg\n", Iter.load(), T1, T0);
  Log("Velocity, pressure, bedshear: %lg m/s, %lg m/s, %lg m/s, %lg Pa, %lg Pa\n", Cxvel[v], Cyvel[v], Czvel[v], Cpres[v],
      300.0 * Ckinen[v]);
  Log("Volume available: %lg, eroded: %lg, supp_eroded: %lg, avl_box_2: %lg, avl_box_1: %lg\n", avail, eroded,
      dz * area, area * 0.25 * summin, T1 * area);
  auto flux = [](int f) { return f >= 1 && f <= NoSurfaces ? Fflux[f] : 0.0; };
  Log("Fluxes through cell (tenws): %e %e %e %e %e\n", flux(Csurft[v]), flux(Csurfe[v]), flux(Csurfn[v]),
      flux(Csurfw[v]), flux(Csurfs[v]));
  Log("Neighbour cell indexes (tenws): %d %d %d %d %d\n", Ccellt[v], Ccelle[v], Ccelln[v], Ccellw[v], Ccells[v]);
  Log("Distances: i: %lf j: %lf k: %lf\n", Cidist[v], Cjdist[v], Ckdist[v]);
  Log("Barea: %lf, m_armap: %lf, Careaz: %lf\n", Barea[b], ColumnArea[i][j], Careaz[v]);
  Log("Distances: av_minmove: %lg, av_move: %lg, vaval/area: %lg, BSedDistrib[TOP]: %lg, BSedDistrib[BED]: %lg, dz: "
      "%lg\n",
      0.25 * summin, 0.25 * summove, avail / area, T1, T0, dz);
  for (int k = 0; k < kCorners; ++k)
    Log("Corner %d, move, factor, minmove = %lg %lg %lg\n", k + 1, move[k], factor[k], minmove[k]);
  for (int s = 1; s <= NoSizes; ++s)
    Log("Cell P: Size %d, Conc: %lg, Fraction: %lg\n", s, Cconc[s][v], BSedDistrib[1][s][b]);
}

// The water level raised towards the critical depth of the column's velocity (F 132).
void CriticalDepthRaise(int i, int j, int v) {
  const double U = Cxvel[v], V = Cyvel[v];
  const double hc = (U * U + V * V) / (F132Value * F132Value * 9.81);
  double P = 0.0;
  for (int k = 0; k < kCorners; ++k) {
    const int p = CornerPoint(v, k);
    P += 0.25 * (Water(i + kDi[k], j + kDj[k]) - (PointValid(p) ? Pz[p] : Bed(i + kDi[k], j + kDj[k])));
  }
  if (hc > P && P > 0.0) {
    for (int k = 0; k < kCorners; ++k) zval[i + kDi[k]][j + kDj[k]][znumber] += hc - P;
  } else if (SurfaceInterval > 10000 && P > 0.0) {
    const double Q = std::max(hc - P, 0.0);
    for (int k = 0; k < kCorners; ++k) {
      double* z = zval[i + kDi[k]][j + kDj[k]];
      const double s = z[znumber + 1], x = std::max(Q, z[znumber] - s);
      if (x > 0.0) z[znumber] = 0.97 * x + s;
    }
  }
}

}  // namespace

void BedChangeColumn(int i, int j, int b, int istart, int iend, int jstart, int jend) {
  if (Barea) Barea[0] = 0.0;
  double u = 50.0;
  switch (F205_1) {
    case 1: u = 1.5; break;
    case 2: u = 2.0; break;
    case 3: u = 5.0; break;
    case 4: u = 10.0; break;
    default: break;
  }
  const double dz = Bedmove[b];
  int v = Bcellb[b];
  if (!CellValid(v)) return;
  if (F64Flag == 1)
    for (int k = 0; k <= znumber + 2 && CellValid(Ccellt[v]); ++k) v = Ccellt[v];
  // Neighbours E, S, W, N, SE, SW, NW, NE through the cell links, each taken down to its bottom.
  const int E = Link(Ccelle, v), S = Link(Ccells, v), W = Link(Ccellw, v), N = Link(Ccelln, v);
  int nb[8] = {E, S, W, N, Link(Ccelle, S), Link(Ccellw, S), Link(Ccellw, N), Link(Ccelle, N)};
  if (!nb[4]) nb[4] = Link(Ccells, E);
  if (!nb[5]) nb[5] = Link(Ccells, W);
  if (!nb[6]) nb[6] = Link(Ccelln, W);
  if (!nb[7]) nb[7] = Link(Ccelln, E);
  static constexpr int kNi[8] = {1, 0, -1, 0, 1, -1, -1, 1}, kNj[8] = {0, -1, 0, 1, -1, -1, 1, 1};
  double area[8];
  for (int d = 0; d < 8; ++d) {
    const int ni = i + kNi[d], nj = j + kNj[d];
    const bool inside = ni >= istart && ni <= iend && nj >= jstart && nj <= jend && PointInTable(ni, nj);
    const int bed = BedOfCell(Down(nb[d]));
    area[d] = inside ? ColumnArea[ni][nj] : (bed ? Barea[bed] : 0.0);
  }
  const double a = ColumnArea[i][j];
  double factor[kCorners] = {a + area[0] + area[3] + area[7], a + area[0] + area[1] + area[4],
                             a + area[2] + area[1] + area[5], a + area[2] + area[3] + area[6]};
  double z[kCorners], w[kCorners], minmove[kCorners], move[kCorners] = {0.0, 0.0, 0.0, 0.0};
  for (int k = 0; k < kCorners; ++k) {
    z[k] = Bed(i + kDi[k], j + kDj[k]);
    w[k] = Water(i + kDi[k], j + kDj[k]);
  }
  const bool erosion = dz < 0.0;
  double before = 0.0;
  for (double f : factor) before += f;
  auto keep_sum = [&]() {
    double after = 0.0;
    for (double f : factor) after += f;
    if (after != 0.0)
      for (double& f : factor) f *= before / after;
  };
  if (F205_1 >= 1 && F205_1 <= 4) {
    const double zmax = *std::max_element(z, z + kCorners), zmin = *std::min_element(z, z + kCorners);
    const double R = zmax - zmin + 1e-20;
    for (int k = 0; k < kCorners; ++k) factor[k] *= (erosion ? (zmax - z[k]) / R : (z[k] - zmin) / R) + u;
    keep_sum();
  } else if (F205_1 == 5 || (F205_1 == 6 && erosion)) {
    const double U = Cxvel[v], V = Cyvel[v];
    for (int k = 0; k < kCorners; ++k) {
      const int p = CornerPoint(v, k);
      if (!PointValid(p)) continue;
      const double dx = Px[p] - Cxcenter[v], dy = Py[p] - Cycenter[v];
      const double cs = (dx * U + dy * V) / ((std::hypot(dx, dy) + 1e-20) * (std::hypot(U, V) + 1e-20));
      if (cs > 0.0) factor[k] *= 1.0 + cs;
    }
    keep_sum();
  }
  for (int k = 0; k < kCorners; ++k) {
    if (F163_1 == 2)
      minmove[k] = 1000.0;
    else if (!erosion)
      minmove[k] = F163_1 == 1 ? std::max(w[k] - z[k], 0.0) : 1000.0;
    else
      minmove[k] = std::max(z[k] - Plane(3, i + kDi[k], j + kDj[k]), 0.0);
  }
  static constexpr int kEven[kCorners] = {0, 1, 2, 3}, kOdd[kCorners] = {1, 0, 3, 2};
  const bool even = v % 2 == 0;
  const int* order = even ? kEven : kOdd;
  const int ii = even ? 5 : 3;
  const double stop = even ? 1e-9 : 1e-10;
  double rest = std::fabs(dz);
  for (int round = 0; round < std::max(F242_1, 1); ++round) {
    for (int k = 0; k < kCorners; ++k) move[k] += rest * a / factor[k];
    rest = 0.0;
    for (int n = 0; n < kCorners; ++n) {
      const int k = order[n];
      if (move[k] > minmove[k]) {
        rest += (move[k] - minmove[k]) * factor[k] * 0.25 / a;
        move[k] = minmove[k];
      }
    }
    if (rest < stop) break;
  }
  const double mass = a * SolidFraction * 1000.0 * SedimentDensity;
  if (std::isfinite(rest * mass)) {
    BedMoveDefect += dz / std::fabs(1e-20 + dz) * rest * mass;
    BedMoveDefectAbs += rest * mass;
  }
  if (std::fabs(rest) > 1e-6 && DebugLetter == 'S') Warn(i, j, b, v, ii, rest, dz, a, factor, minmove, move);
  for (int k = 0; k < kCorners; ++k) {
    double m = erosion ? -move[k] : move[k];
    // A move without a value keeps the corner where it is.
    if (std::isnan(m)) m = 0.0;
    MoveBed(i + kDi[k], j + kDj[k], m);
  }
  if (F132Value > 0.5) CriticalDepthRaise(i, j, v);
}

void BedChangePasses() {
  Run.marks[38] = omp_get_wtime();
  if (Barea) Barea[0] = 0.0;
  if (F144Option == 5) SmoothBedLevels();
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    for (int pass = 1; pass <= 3; ++pass)
      for (int i = std::max(r.istart, 1); i <= std::min(r.iend, StructRows - 2); ++i)
        for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, StructCols - 2); ++j) {
          const int c = ColumnCell(i, j), b = BedOfCell(c);
          if (!c || !b) continue;
          const double dz = Bedmove[b], share = -dz / (LayerPair(b) + 1e-20);
          const bool take = pass == 1   ? dz > 1e-12
                            : pass == 2 ? dz < -1e-12 && share > kDeepErosion
                                        : dz < -1e-12 && !(share > kDeepErosion);
          if (take) BedChangeColumn(i, j, b, r.istart, r.iend, r.jstart, r.jend);
        }
  }
  BedChangeTailForm form;
  BedChangeTail(form);
}

void BedChangeCorners() {
  if (Barea) Barea[0] = 0.0;
  if (F144Option == 5) SmoothBedLevels();
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, StructRows - 2); ++i)
      for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, StructCols - 2); ++j) {
        // Columns (i, j), (i+1, j), (i+1, j+1), (i, j+1). A point on the block's first or last
        // line in i belongs to the block's edge columns only: it moves with them, so the grid
        // gains what the columns gained (the next column inward has moves of its own). Across
        // the edge in j the cell links reach the neighbouring block's columns.
        int s1 = ColumnCell(i, j), s2 = ColumnCell(i + 1, j), s3 = ColumnCell(i + 1, j + 1), s4 = ColumnCell(i, j + 1);
        if (i == r.istart - 1) s1 = s4 = 0;
        if (i == r.iend) s2 = s3 = 0;
        if (j == r.jstart - 1) {
          s1 = Link(Ccells, s4);
          s2 = Link(Ccells, s3);
        }
        if (j == r.jend) {
          s4 = Link(Ccelln, s1);
          s3 = Link(Ccelln, s2);
        }
        // The point moves by what its columns carry to it: each column's volume move over the
        // plan area of every column the point is a corner of, the dry ones of the block
        // included, so that a column's volume reaches the grid whole through its four corners,
        // however unequal the columns, and a point beside the water moves by the share of its
        // wet columns only (a slot that occurs twice counts twice).
        int k = 0;
        double sum = 0.0, area = 0.0;
        const int si[4] = {i, i + 1, i + 1, i}, sj[4] = {j, j, j + 1, j + 1};
        const int slots[4] = {s1, s2, s3, s4};
        for (int m = 0; m < 4; ++m) {
          const int s = slots[m];
          if (!CellValid(s)) {
            // A dry column of the block bears its share of the point's move.
            const bool inside = si[m] >= r.istart && si[m] <= r.iend && sj[m] >= r.jstart && sj[m] <= r.jend;
            if (const int b = inside ? ColumnBed(si[m], sj[m]) : 0; b && Bcellb[b] < 1) area += Barea[b];
            continue;
          }
          const int b = BedOfCell(s);
          ++k;
          const double a = b ? Barea[b] : 0.0;
          sum += b ? a * Bedmove[b] : 0.0;
          area += a;
        }
        if (k == 0 || !(area > 0.0)) continue;
        const double now = Bed(i, j), next = std::max(Plane(3, i, j), now + sum / area);
        Surfaces[1][i][j] += next - now;
        Bed(i, j) = next;
      }
  }
  BedChangeTailForm form;
  form.smooth_all = false;
  form.stamps = false;
  BedChangeTail(form);
}
