// Sand slides by the angle of repose: the bed is kept from becoming steeper than tan(phi).
#include "morphology/sand_slide.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/sediment_options.h"
#include "morphology/grid_walk.h"
#include "morphology/slope_smoothing.h"
#include "sediment/bed_layers.h"
#include "sediment/critical_shear.h"  // CosAngle2D

using namespace morphology;

namespace {

double TanPhi() { return F56_2; }

// Options 200 and 201: a column steeper than phi is turned about its centre onto a plane of
// slope phi in the direction of steepest descent; its mean level stays. x_call is cos(phi) of
// the control tangent.
void RotateColumn(int i, int j, int c, bool by_flow, double x_call) {
  const int b = ColumnBed(i, j);
  double x = x_call;
  // A bed-angle file gives each column its own angle of repose for this call.
  if (!by_flow && F274Option > 1 && Bbedangle4 && b) x = std::cos(std::atan(Bbedangle4[b]));
  if (by_flow) {
    const int f = Csurfb[c];
    double w = 0.5;
    if (f >= 1 && f <= NoSurfaces) w = (CosAngle2D(Fvec_x[f], Fvec_y[f], Cxvel[c], Cyvel[c]) + 1.0) / 2.0;
    x = std::cos(std::atan((1.0 - w) * F270_2 + w * F56_2));
  }
  const int gi[4] = {i, i, i - 1, i - 1}, gj[4] = {j, j - 1, j - 1, j};
  auto P = [&](int k, int d) {
    return d == 0 ? xcoord[gi[k]][gj[k]] : d == 1 ? ycoord[gi[k]][gj[k]] : Bed(gi[k], gj[k]);
  };
  double d1[3] = {}, d2[3] = {};
  for (int d = 0; d < 3; ++d) {
    d1[d] = P(0, d) - P(2, d);  // (i, j) - (i-1, j-1)
    d2[d] = P(1, d) - P(3, d);  // (i, j-1) - (i-1, j)
  }
  const double nx = d2[1] * d1[2] - d2[2] * d1[1];
  const double ny = d2[2] * d1[0] - d2[0] * d1[2];
  const double nz = d2[0] * d1[1] - d2[1] * d1[0];
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  const double cz = nz / (len + 1e-20);
  if (!(cz < x)) return;
  double thin = 1e300;
  for (int k = 0; k < 4; ++k) thin = std::min(thin, Bed(gi[k], gj[k]) - Plane(3, gi[k], gj[k]));
  if (!(thin > 2.0 * std::sqrt(len) * std::tan(std::acos(cz) - std::acos(x)))) return;
  const double k2 = std::sqrt((1.0 - x * x) / (1.0 - cz * cz));
  const double a = nx / (len + 1e-20) * k2, bb = ny / (len + 1e-20) * k2;
  double xc = 0.0, yc = 0.0, zc = 0.0;
  for (int k = 0; k < 4; ++k) {
    xc += 0.25 * P(k, 0);
    yc += 0.25 * P(k, 1);
    zc += 0.25 * P(k, 2);
  }
  // The corners are shared with the neighbouring columns, so the turn keeps the bed volume
  // when the corners' changes, each weighed by the plan area its point carries, sum to zero;
  // with equal weights (inside a uniform grid) this keeps the column's mean level.
  double w[4], dz[4], wsum = 0.0, moved = 0.0;
  for (int k = 0; k < 4; ++k) {
    double z = (a * xc + bb * yc + x * zc - a * P(k, 0) - bb * P(k, 1)) / x;
    z = std::max(z, Plane(3, gi[k], gj[k]));
    dz[k] = z - Bed(gi[k], gj[k]);
    w[k] = CarriedArea(gi[k], gj[k]);
    wsum += w[k];
    moved += w[k] * dz[k];
  }
  const double shift = wsum > 0.0 ? -moved / wsum : -0.25 * (dz[0] + dz[1] + dz[2] + dz[3]);
  for (int k = 0; k < 4; ++k) MoveBed(gi[k], gj[k], dz[k] + shift);
}

void PlaneRotation(bool by_flow) {
  const double x_call = std::cos(std::atan(F56_2));
  ForEachWetColumn([&](const BlockRecord&, int i, int j, int c) { RotateColumn(i, j, c, by_flow, x_call); });
}

// Level of column (i, j) from the lowest movable level and its layers (and, for 205, the
// pending bed change).
double LayerLevel(int i, int j, int b, bool pending) {
  double z = 0.25 * (Plane(3, i, j) + Plane(3, i - 1, j) + Plane(3, i - 1, j - 1) + Plane(3, i, j - 1));
  for (int l = 0; l <= std::clamp(BlayerTop[b], 0, NoLayers); ++l) z += BSedDistrib[l][0][b];
  if (pending) z += Bedmove[b];
  return z;
}

double MeanCornerLevel(int i, int j) { return 0.25 * (Bed(i, j) + Bed(i - 1, j) + Bed(i - 1, j - 1) + Bed(i, j - 1)); }

// Distance between the centres of column (i, j) and its neighbour (i + 1, j) (di 1) or
// (i, j + 1): a quarter of the plan vector from the far side of the first column to the far
// side of the second.
double CentreDistance(int i, int j, int di, int) {
  double vx, vy;
  if (di != 0) {
    vx = (xcoord[i + 1][j] + xcoord[i + 1][j - 1]) - (xcoord[i - 1][j] + xcoord[i - 1][j - 1]);
    vy = (ycoord[i + 1][j] + ycoord[i + 1][j - 1]) - (ycoord[i - 1][j] + ycoord[i - 1][j - 1]);
  } else {
    vx = (xcoord[i][j + 1] + xcoord[i - 1][j + 1]) - (xcoord[i][j - 1] + xcoord[i - 1][j - 1]);
    vy = (ycoord[i][j + 1] + ycoord[i - 1][j + 1]) - (ycoord[i][j - 1] + ycoord[i - 1][j - 1]);
  }
  return 0.25 * std::hypot(vx, vy);
}

bool Stack() { return BSedDistrib && BlayerTop; }

// Moves the top m metres of the higher column's layers onto the lower column.
void LayeredMove(int high, int low, double m) {
  if (!Bbedchange) return;
  std::vector<double> q(NoSizes + 1, 0.0);
  ErodedCompositionPlain(high, q.data(), -m);
  for (int s = 1; s <= NoSizes; ++s) {
    Bbedchange[s][high] = -q[s];
    Bbedchange[s][low] = q[s];
  }
  ChangeLayers(high, -m);
  ChangeLayers(low, m);
  for (int s = 1; s <= NoSizes; ++s) Bbedchange[s][high] = Bbedchange[s][low] = 0.0;
}

// One comparison of column A = (i, j) with B = (i + di, j + dj) by the layered rules.
// direction > 0: acts when A is higher; < 0 when B is higher; 0 either way.
void CompareLayered(int i, int j, int di, int dj, int direction) {
  const int a = ColumnBed(i, j), b = ColumnBed(i + di, j + dj);
  if (!ColumnCell(i, j) || !ColumnCell(i + di, j + dj) || !a || !b) return;
  const double allowed = CentreDistance(i, j, di, dj) * TanPhi();
  const double za = LayerLevel(i, j, a, false), zb = LayerLevel(i + di, j + dj, b, false);
  if (direction >= 0 && za - zb > allowed)
    LayeredMove(a, b, 0.5 * (za - zb - allowed));
  else if (direction <= 0 && zb - za > allowed)
    LayeredMove(b, a, 0.5 * (zb - za - allowed));
}

void Option202() {
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    for (int i = r.istart; i <= r.iend; ++i) {
      for (int j = r.jstart; j <= r.jend - 1; ++j) CompareLayered(i, j, 0, 1, 1);
      for (int j = r.jend - 1; j >= r.jstart; --j) CompareLayered(i, j, 0, 1, -1);
    }
    for (int j = r.jstart; j <= r.jend; ++j) {
      for (int i = r.istart; i <= r.iend - 1; ++i) CompareLayered(i, j, 1, 0, 1);
      for (int i = r.iend - 1; i >= r.istart; --i) CompareLayered(i, j, 1, 0, -1);
    }
  }
}

// The whole top layer of the higher column goes onto the lower one, when that levels the pair
// without tipping it: a layer thicker than (difference + allowed) / 2 would leave the lower
// column the steeper one, and the backward pass would carry it straight back. A steep pair that
// whole layers cannot level is named once in the log, so the run does not stop short in silence.
void MoveTopLayer(int block, int high, int low, double diff, double allowed) {
  const int from = BlayerTop[high];
  if (from < 1) {
    LogOnce("slide-203-base",
            "Sand slide F 56 203 in block %d stops short of the angle of repose: bed cell %d has only its lowest "
            "layer left, which stays where it is\n",
            block, high);
    return;
  }
  const double t = BSedDistrib[from][0][high];
  if (t > 0.5 * (diff + allowed)) {
    LogOnce("slide-203-thick",
            "Sand slide F 56 203 in block %d stops short of the angle of repose: the top layer of bed cell %d is %lf m "
            "thick, more than the %lf m that would level its step, and only whole layers move\n",
            block, high, t, 0.5 * (diff + allowed));
    return;
  }
  if (BlayerTop[low] >= NoLayers - 1) MergeLayerBelow(low, FindLayersToMerge(low));
  const int to = BlayerTop[low] + 1;
  if (to >= LayerRows) return;
  for (int s = 0; s <= NoSizes; ++s) BSedDistrib[to][s][low] = BSedDistrib[from][s][high];
  if (Bsolidfraction) Bsolidfraction[to][low] = Bsolidfraction[from][high];
  BSedDistrib[from][0][high] = 0.0;
  BlayerTop[high] = from - 1;
  BlayerTop[low] = to;
}

void Option203() {
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    for (int j = r.jstart; j <= r.jend; ++j) {
      auto compare = [&](int i, bool forward) {
        const int a = ColumnBed(i, j), b = ColumnBed(i + 1, j);
        if (!ColumnCell(i, j) || !ColumnCell(i + 1, j) || !a || !b) return;
        const double allowed = CentreDistance(i, j, 1, 0) * TanPhi();
        const double za = LayerLevel(i, j, a, false), zb = LayerLevel(i + 1, j, b, false);
        if (forward && za - zb > allowed) MoveTopLayer(n, a, b, za - zb, allowed);
        if (!forward && zb - za > allowed) MoveTopLayer(n, b, a, zb - za, allowed);
      };
      for (int i = r.istart; i <= r.iend - 1; ++i) compare(i, true);
      for (int i = r.iend - 1; i >= r.istart; --i) compare(i, false);
    }
  }
}

// Options 204 to 206: one pass along i.
void OnePassAlongI(int option) {
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    for (int i = r.istart; i <= r.iend - 1; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int a = ColumnBed(i, j), b = ColumnBed(i + 1, j);
        if (!ColumnCell(i, j) || !ColumnCell(i + 1, j) || !a || !b) continue;
        const double allowed = CentreDistance(i, j, 1, 0) * TanPhi();
        double za, zb;
        if (option == 206) {
          za = MeanCornerLevel(i, j);
          zb = MeanCornerLevel(i + 1, j);
        } else {
          za = LayerLevel(i, j, a, option == 205);
          zb = LayerLevel(i + 1, j, b, option == 205);
        }
        int high = 0, low = 0;
        double excess = 0.0;
        if (za - zb > allowed)
          high = a, low = b, excess = za - zb - allowed;
        else if (zb - za > allowed)
          high = b, low = a, excess = zb - za - allowed;
        if (!high) continue;
        const double m = 0.5 * excess;
        if (option == 204) {
          LayeredMove(high, low, m);
        } else if (option == 205) {
          Bedmove[high] -= m;
          Bedmove[low] += m;
          if (Bbedchange) {
            std::vector<double> q(NoSizes + 1, 0.0);
            ErodedCompositionPlain(high, q.data(), -m);
            for (int s = 1; s <= NoSizes; ++s) {
              Bbedchange[s][high] -= q[s];
              Bbedchange[s][low] += q[s];
            }
          }
        } else if (!(Bedmove[high] > 0.0)) {
          LogOnce("slide-206-rest",
                  "Sand slide F 56 206 in block %d leaves a bed steeper than the angle of repose: it diverts pending "
                  "deposition only, and bed cell %d takes none\n",
                  n, high);
        } else {
          // Pending deposition on a column already too high goes to its lower neighbour.
          Bedmove[low] += Bedmove[high];
          Bedmove[high] = 0.0;
          if (Bbedchange)
            for (int s = 1; s <= NoSizes; ++s) {
              Bbedchange[s][low] += Bbedchange[s][high];
              Bbedchange[s][high] = 0.0;
            }
        }
      }
  }
}

// Plan area around grid point (i, j) as the point smoothing weighs it: the ColumnArea of the
// block's columns around it, and the Barea of existing columns across the block boundary.
double PointArea(const BlockRecord& r, int i, int j) {
  double A = 0.0;
  for (int di = 0; di <= 1; ++di)
    for (int dj = 0; dj <= 1; ++dj) {
      const int ci = i + di, cj = j + dj;
      if (ci >= r.istart && ci <= r.iend && cj >= r.jstart && cj <= r.jend) {
        A += ColumnArea[ci][cj];
      } else if (ColumnCell(ci, cj)) {
        const int b = ColumnBed(ci, cj);
        if (b) A += Barea[b];
      }
    }
  return A;
}

struct Edge {
  int pi, pj, qi, qj;      // the two grid points
  int xi, xj;              // the column across the edge
  int pni, pnj, pdi, pdj;  // around p: the neighbour along the edge and the diagonal column
  int qni, qnj, qdi, qdj;  // around q
};

// Plan distance between the two grid points of an edge: the slope of the bed along the edge is
// their level difference over this length, whatever the slope itself.
double PlanLength(const Edge& e) {
  return std::hypot(xcoord[e.pi][e.pj] - xcoord[e.qi][e.qj], ycoord[e.pi][e.pj] - ycoord[e.qi][e.qj]);
}

// The four edges of column (i, j) in the order of treatment.
void EdgesOf(int i, int j, Edge* e) {
  // North and south edges (along i), then west and east edges (along j).
  for (int k = 0; k < 2; ++k) {
    const int jj = k == 0 ? j : j - 1, jx = k == 0 ? j + 1 : j - 1;
    e[k] = Edge{i, jj, i - 1, jj, i, jx, i + 1, j, i + 1, jx, i - 1, j, i - 1, jx};
  }
  for (int k = 0; k < 2; ++k) {
    const int ii = k == 0 ? i - 1 : i, ix = k == 0 ? i - 1 : i + 1;
    e[2 + k] = Edge{ii, j, ii, j - 1, ix, j, i, j + 1, ix, j + 1, i, j - 1, ix, j - 1};
  }
}

// Point smoothing (one size) or layered point transfer (several sizes) across the four edges
// of column (i, j) of block r, whose bottom cell is c.
void SmoothColumnEdges(const BlockRecord& r, int i, int j, bool layered) {
  const double tanphi = TanPhi();
  Edge edges[4];
  EdgesOf(i, j, edges);
  for (const Edge& e : edges) {
    const double allowed = PlanLength(e) * tanphi;
    const double zp = Bed(e.pi, e.pj), zq = Bed(e.qi, e.qj);
    const double diff = std::fabs(zp - zq);
    if (!(diff > allowed)) continue;
    const bool p_high = zp > zq;
    if (!layered) {
      const double ex = diff - allowed;
      const double A1 = PointArea(r, e.pi, e.pj), A2 = PointArea(r, e.qi, e.qj);
      if (!(A1 + A2 > 0.0)) continue;
      const double dp = ex * A2 / (A1 + A2), dq = ex * A1 / (A1 + A2);
      MoveBed(e.pi, e.pj, p_high ? -dp : dp);
      MoveBed(e.qi, e.qj, p_high ? dq : -dq);
      continue;
    }
    double m = 0.5 * (diff - allowed);
    const int hi = p_high ? e.pi : e.qi, hj = p_high ? e.pj : e.qj;
    const int li = p_high ? e.qi : e.pi, lj = p_high ? e.qj : e.pj;
    m = std::min(m, Bed(hi, hj) - Plane(3, hi, hj));
    if (!(m > 1e-12)) continue;
    const int b1 = ColumnBed(i, j), b2 = ColumnBed(e.xi, e.xj);
    const int pn = ColumnBed(e.pni, e.pnj), pd = ColumnBed(e.pdi, e.pdj);
    const int qn = ColumnBed(e.qni, e.qnj), qd = ColumnBed(e.qdi, e.qdj);
    if (!b1) continue;
    if (p_high)
      SlideTransferSediment(m, b1, b2, pn, pd, qn, qd, hi, hj, li, lj);
    else
      SlideTransferSediment(m, b1, b2, qn, qd, pn, pd, hi, hj, li, lj);
  }
}

void PointSmoothing(bool layered) {
  for (int rep = 0; rep < F56_1; ++rep)
    ForEachWetColumn([layered](const BlockRecord& r, int i, int j, int) { SmoothColumnEdges(r, i, j, layered); });
}

// With F 255 4 and 5 the bed of a column is its lowest movable level plus its layer stack, and
// every bed change takes the grid from the stacks again; a slide that only moved grid points
// would be undone at the next step. So the options that move points hand every column's change
// of mean level to its stack (the eroded material's composition, pooled, feeds the columns that
// rise), and under F 255 4, whose lateral edge lines follow the bed moves rather than the
// stacks, the grid points a slide leaves apart from the stacks are brought to them.
bool LevelsFromStacks() { return (BedChangeAlgorithm == 4 || BedChangeAlgorithm == 5) && Stack() && Bbedchange; }

// Per bed cell, the level of every existing column: the mean of its corners (grid) or its
// stack level (stacks).
std::vector<double> ColumnLevels(bool grid) {
  std::vector<double> z(NoBedCells + 1, 0.0);
  ForEachWetColumn([&](const BlockRecord&, int i, int j, int) {
    if (const int b = ColumnBed(i, j)) z[b] = grid ? MeanCornerLevel(i, j) : LayerLevel(i, j, b, false);
  });
  return z;
}

void HandLevelsToStacks(const std::vector<double>& before) {
  std::vector<double> pool(NoSizes + 1, 0.0), q(NoSizes + 1, 0.0);
  std::vector<std::pair<int, double>> rises;
  double eroded = 0.0, raised = 0.0;
  auto apply = [&](int b, double t) {
    ChangeLayers(b, t);
    for (int s = 1; s <= NoSizes; ++s) Bbedchange[s][b] = 0.0;
  };
  ForEachWetColumn([&](const BlockRecord&, int i, int j, int) {
    const int b = ColumnBed(i, j);
    if (!b) return;
    const double dz = MeanCornerLevel(i, j) - before[b];
    if (dz > 0.0) {
      rises.emplace_back(b, dz);
      raised += dz * Barea[b];
      return;
    }
    const double m = std::min(-dz, StackThickness(b));
    if (!(m > 0.0)) return;
    ErodedCompositionPlain(b, q.data(), -m);
    for (int s = 1; s <= NoSizes; ++s) {
      pool[s] += q[s] * Barea[b];
      Bbedchange[s][b] = -q[s];
    }
    apply(b, -m);
    eroded += m * Barea[b];
  });
  double total = 0.0;
  for (int s = 1; s <= NoSizes; ++s) total += pool[s];
  if (!(raised > 0.0) || !(eroded > 0.0) || !(total > 0.0)) return;
  // The rises take exactly what the falls gave, so the stacks keep their volume.
  for (const auto& [b, dz] : rises) {
    const double t = dz * eroded / raised;
    for (int s = 1; s <= NoSizes; ++s) Bbedchange[s][b] = t * pool[s] / total;
    apply(b, t);
  }
}

// The lateral edge lines of a block under F 255 4 (the lines j = jstart - 1 and jend).
bool OnEdgeLine(const BlockRecord& r, int j) { return r.jstart != r.jend && (j == r.jstart - 1 || j == r.jend); }

// Brings the grid points of the blocks beside columns whose stack the slide changed to the
// stacks (`before` holds the stack levels before the slide): a point of a lateral edge line
// takes the mean stack level of the columns beside it, as the other points take the mean of
// the columns around them at every bed change; with `interior`, the other points take the mean
// change of the columns around them now.
void MoveGridWithStacks(const std::vector<double>& before, bool interior) {
  const std::vector<double> after = ColumnLevels(false);
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r) || r.special != 0) continue;
    for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, StructRows - 2); ++i)
      for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, StructCols - 2); ++j) {
        const bool edge = OnEdgeLine(r, j);
        if (!edge && !interior) continue;
        double level = 0.0, change = 0.0;
        int count = 0;
        bool changed = false;
        for (int ci = i; ci <= i + 1; ++ci)
          for (int cj = j; cj <= j + 1; ++cj) {
            if (ci < r.istart || ci > r.iend || cj < r.jstart || cj > r.jend || !ColumnCell(ci, cj)) continue;
            const int b = ColumnBed(ci, cj);
            if (!b) continue;
            level += after[b];
            change += after[b] - before[b];
            changed = changed || after[b] != before[b];
            ++count;
          }
        if (count > 0 && changed) MoveBed(i, j, edge ? level / count - Bed(i, j) : change / count);
      }
  }
}

// Levels of the lateral edge lines' points, block by block, i outer and j inner; `restore`
// puts saved ones back (with the bed-movement plane).
void EdgeLineLevels(std::vector<double>* levels, bool restore) {
  size_t k = 0;
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r) || r.special != 0) continue;
    for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, StructRows - 2); ++i)
      for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, StructCols - 2); ++j) {
        if (!OnEdgeLine(r, j)) continue;
        if (!restore)
          levels->push_back(Bed(i, j));
        else if (k < levels->size())
          MoveBed(i, j, (*levels)[k++] - Bed(i, j));
      }
  }
}

void Dispatch(int option) {
  switch (option) {
    case 200: PlaneRotation(false); return;
    case 201: PlaneRotation(true); return;
    case 202:
      if (Stack()) Option202();
      return;
    case 203:
      if (Stack()) Option203();
      return;
    case 204:
    case 205:
    case 206:
      if (Stack()) OnePassAlongI(option);
      return;
    default: break;
  }
  if (NoSizes == 1)
    PointSmoothing(false);
  else if (!LayeredMorphology())
    PointSmoothing(true);
  else
    LogOnce("slide-points-sizes",
            "Sand slide F 56 %d does nothing with %d sediment sizes and F 37 3: its point transfer works on one size, "
            "or on several with F 37 1 or 2; options 202 and 204 move the layers\n",
            option, NoSizes);
}

}  // namespace

namespace {
// A point slide under F 255 5 moved the stacks in this step.
bool PointSlideBeforeMeans = false;
const RunStartReset kFreshRun([] {
  PointSlideBeforeMeans = false;
});
}  // namespace

void NoteSlopeAfterStackMeans() {
  if (!PointSlideBeforeMeans) return;
  PointSlideBeforeMeans = false;
  const double tanphi = TanPhi();
  if (!(tanphi > 0.0)) return;
  double steepest = 0.0;
  ForEachWetColumn([&](const BlockRecord&, int i, int j, int) {
    const int gi[4] = {i, i, i - 1, i - 1}, gj[4] = {j, j - 1, j - 1, j};
    for (int k = 0; k < 4; ++k) {
      const int a = k, b = (k + 1) % 4;
      const double len = std::hypot(xcoord[gi[a]][gj[a]] - xcoord[gi[b]][gj[b]], ycoord[gi[a]][gj[a]] - ycoord[gi[b]][gj[b]]);
      if (len > 0.0) steepest = std::max(steepest, std::fabs(Bed(gi[a], gj[a]) - Bed(gi[b], gj[b])) / len);
    }
  });
  if (steepest < 0.98 * tanphi)
    LogOnce("slide-points-255-5",
            "Sand slide F 56 %d under F 255 5 stops short of the angle of repose: the steepest slope between grid "
            "points is %.3f tan(phi) once the grid has taken the mean of the layer stacks around each point, which "
            "rounds off the slope the slide left at the angle (F 255 4, or F 56 202 under F 255 5, reach it)\n",
            F56_1, steepest / tanphi);
}

void SandSlideRepose() {
  const int option = F56_1;
  if (option <= 0) return;
  if (!LevelsFromStacks()) {
    Dispatch(option);
    return;
  }
  // 205 and 206 move the pending change of the step, which the layer update applies; the
  // layered point transfer (several sizes below F 37 3) moves the stacks with the points.
  const bool numbered = option >= 200 && option <= 206, layered = !numbered && NoSizes > 1 && !LayeredMorphology();
  const bool points = (!numbered && !layered) || option == 200 || option == 201;
  const bool stacks = option >= 202 && option <= 204;
  const bool edge_lines = BedChangeAlgorithm == 4 && (points || stacks);
  const std::vector<double> before = ColumnLevels(points), stack_before = ColumnLevels(false);
  std::vector<double> edge;
  if (edge_lines) EdgeLineLevels(&edge, false);
  Dispatch(option);
  if (points) {
    HandLevelsToStacks(before);
    // With one angle for the whole bed: the slope the means leave can be held against it.
    if (BedChangeAlgorithm == 5 && option != 201 && F274Option <= 1 && ColumnLevels(false) != stack_before)
      PointSlideBeforeMeans = true;
  }
  // Under F 255 4 the lateral edge lines follow the bed moves, not the stacks, and keep their
  // own shape: on a steep bank a generated edge line stands sharper than the means of the
  // columns the other points take, and a slide that only shifted it would leave it steep.
  // Where a slide changed the stacks they take the stacks' level, after a point slide in place
  // of its own moves of them. The other points take the stacks at the next step, or now after
  // a slide of the stacks.
  if (edge_lines) {
    if (points) EdgeLineLevels(&edge, true);
    MoveGridWithStacks(stack_before, stacks);
  }
}
