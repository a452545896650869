// Bed levels from the layer stacks (F 255 4 and 5): a column's level is its lowest movable level
// plus the thickness of its layers, and every grid point takes the mean of the columns around
// it. Also the exchange of layer material between neighbouring columns (F 451).
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/scan.h"
#include "model/runstate.h"
#include "morphology/bed_change.h"
#include "morphology/bed_change_variants.h"
#include "morphology/dredging.h"
#include "morphology/grid_walk.h"
#include "morphology/morphology_internal.h"
#include "morphology/sand_slide.h"
#include "morphology/slope_smoothing.h"
#include "sediment/bed_layers.h"
#include "sediment/sediment_state.h"

using namespace morphology;

namespace {

int Top(int b) { return std::clamp(BlayerTop[b], 0, NoLayers); }

// Bed move of column (i, j) in this step: a column without water has none.
double MoveOf(int i, int j) {
  const int b = ColumnBed(i, j);
  return b && Bcellb[b] >= 1 ? Bedmove[b] : 0.0;
}

// The level change of grid point (i, j) that carries the bed moves of the columns around it:
// each column's volume move shared by the plan area of all the columns the point is a corner
// of, so that the moves reach the grid whole.
double CarriedMove(int i, int j) {
  double v = 0.0;
  for (int di = 0; di <= 1; ++di)
    for (int dj = 0; dj <= 1; ++dj)
      if (const int b = ColumnBed(i + di, j + dj)) v += Barea[b] * MoveOf(i + di, j + dj);
  const double a = CarriedArea(i, j);
  return a > 0.0 ? v / a : 0.0;
}

// Level of column (i, j) with bed cell b: mean lowest movable level of its corners plus its
// layers.
double ColumnLevel(int i, int j, int b) { return CornerMean(Surfaces[3], i, j) + StackThickness(b); }

[[noreturn]] void NaNLevel(const char* routine, int n, double value, int b, int i, int j) {
  Log("Error in %s: NAN%d: %lf\n", routine, n, value);
  Log("Iter = %d, b=%d, i,j = (%d,%d)\n", Iter.load(), b, i, j);
  Log("BSedDistrib[0][b] = %lf %lf\n", BSedDistrib[0][0][b], BSedDistrib[Top(b)][0][b]);
  EndProcess(-4);
}

bool SandSlideDue() { return (F56_1 > 0 && F56_1 != 205 && F56_1 != 206) || (F56_1 <= 0 && F198_1 > 0); }

void AddAtPoint(int i, int j, double d, bool plane) {
  if (!PointInTable(i, j)) return;
  Bed(i, j) += d;
  if (plane) Surfaces[1][i][j] += d;
}

// The lateral edge line at grid line j = line moves by the bed moves of the columns along it
// (row jc): a point between two columns by their moves weighed by their plan areas (the
// column volumes reach the line whole where the columns differ in length), an end point by the
// move of its one column.
void EdgeLine(const BlockRecord& r, int line, int jc, bool plane) {
  auto area = [&](int i) {
    const int b = ColumnBed(i, jc);
    return b ? Barea[b] : 0.0;
  };
  for (int i = r.istart; i <= r.iend; ++i) {
    const double m = MoveOf(i, jc);
    if (i == r.istart) AddAtPoint(r.istart - 1, line, m, plane);
    double d = m;
    if (i < r.iend) {
      const double a = area(i), an = area(i + 1);
      d = a + an > 0.0 ? (a * m + an * MoveOf(i + 1, jc)) / (a + an) : 0.5 * (m + MoveOf(i + 1, jc));
    }
    AddAtPoint(i, line, d, plane);
  }
}

// What the first step moved each grid point by besides the bed change (m, i * StructCols + j),
// the level the point stood at before it and the level the stacks gave the point before the
// step's bed moves; `set` marks the points the step gave a level.
struct Settled {
  explicit Settled(size_t n) : move(n, 0.0), before(n, 0.0), stack(n, 0.0), set(n, 0) {}
  std::vector<double> move, before, stack;
  std::vector<char> set;
  void Note(int i, int j, double next, double carried) {
    const size_t p = static_cast<size_t>(i) * StructCols + j;
    move[p] = next - Bed(i, j) - carried;
    before[p] = Bed(i, j);
    stack[p] = next - carried;
    set[p] = 1;
  }
};

// Whether grid point (i, j) is a corner of a column on the edge of a block: the points the
// outflow edge rules move.
bool EdgeBandPoint(int i, int j) {
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r) || r.special != 0) continue;
    for (int ci = i; ci <= i + 1; ++ci)
      for (int cj = j; cj <= j + 1; ++cj)
        if (ci >= r.istart && ci <= r.iend && cj >= r.jstart && cj <= r.jend &&
            (ci == r.istart || ci == r.iend || cj == r.jstart || cj == r.jend))
          return true;
  }
  return false;
}

// The grid's move to the stack levels at the first step is no bed change, and the run's bed
// balance leaves it out; the log says how far it moved the points and how much volume it was, as
// plan area times the mean move of the four corners of every column. On a fresh bed that volume
// is none, as every point takes the mean of the stacks around it. A run restarted from "bedres"
// starts from the grid and the stacks of the run that wrote it, which agree to the written digits
// but where an outflow edge rule of that run had set edge points apart from the stacks at its
// last step (towards the start bed; the rule booked it there, and its next step would have taken
// it back): the first means take those points back, as that run's next step would have. Any
// other volume between the grid and the stacks is no state a restart can continue: a level
// changed in the file by hand, stacks of another bed, or what a dredging left a point off the
// stacks (kept in memory alone). Taken back to the stacks it would vanish from the grid without
// a word, and booked it would hide in the balance, so the file is refused with the line of the
// point that stands farthest off.
void LogSettledVolume(const Settled& s, int rule) {
  constexpr double kDigits = 2e-6;  // the lowest movable level is written to six decimals
  const size_t n = s.move.size();
  std::vector<char> edge(n, 0);
  double largest = 0.0;
  for (size_t p = 0; p < n; ++p) {
    if (!s.set[p]) continue;
    largest = std::max(largest, std::fabs(s.move[p]));
    const int i = static_cast<int>(p / StructCols), j = static_cast<int>(p % StructCols);
    if (!EdgeBandPoint(i, j)) continue;
    const double start = EdgeStartBed(i, j);
    edge[p] = s.before[p] >= std::min(start, s.stack[p]) - kDigits && s.before[p] <= std::max(start, s.stack[p]) + kDigits;
  }
  double V = 0.0, off = 0.0, area = 0.0;
  for (int b = 1; b <= BlockCount(); ++b) {
    const BlockRecord& r = BlockTable[b];
    if (!TakesPart(r) || r.special != 0) continue;
    for (int i = std::max(r.istart, 1); i <= std::min(r.iend, StructRows - 1); ++i)
      for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, StructCols - 1); ++j) {
        double d = 0.0, o = 0.0;
        for (const auto& [a, c] : {std::pair{i, j}, {i - 1, j}, {i - 1, j - 1}, {i, j - 1}}) {
          const size_t p = static_cast<size_t>(a) * StructCols + c;
          d += s.move[p];
          if (!edge[p]) o += s.move[p];
        }
        V += ColumnArea[i][j] * 0.25 * d;
        off += ColumnArea[i][j] * 0.25 * o;
        area += ColumnArea[i][j];
      }
  }
  // The written digits of the levels, over the grid, and the volume the run's balance allows.
  const double allowed = 1e-5 + 0.5 * kDigits * area;
  // A restart under F 222 2 or 3 books what its first means take back at the edge points as bed
  // put back at the edge, on the line where the run that wrote the files booked it as taken out:
  // the continued run's books then hold its own bed change and its edge line its own move. Left
  // out of the balance, the grid's change of a restart on bed A under F 37 3, F 255 5 and F 222 2
  // (15 + 15 steps) stood 1.13 kg (12 %) apart from its books, and its edge line read the whole
  // run's 2.25 kg. F 222 1 books no edge move, and F 222 0 keeps none: there it stays out.
  const double edge_volume = V - off;
  const bool put_back = BedresPointPosition.size() == n && (F222_1 == 2 || F222_1 == 3) && std::fabs(edge_volume) > allowed;
  const double put_back_kg = put_back ? edge_volume * 1000.0 * SedimentDensity * SolidFraction : 0.0;
  StackSettleVolume += put_back ? off : V;
  BedOutflowMoveDefect -= put_back_kg;
  if (put_back) {
    // That is bed put back at the edge, not a move of this run's edge rule: the balance books it
    // (the rule's own moves it judges against the sediment). F 222 2 and 3 set their points on
    // the bed-movement plane, and the uninterrupted run's next step takes the way back on it:
    // the continued run's plane takes it too, and stays that run's (it stood 1.05 mm off at the
    // reset points).
    StackSettleEdgeVolume += edge_volume;
    for (size_t p = 0; p < n; ++p)
      if (s.set[p] && edge[p]) Surfaces[1][p / StructCols][p % StructCols] += s.move[p];
  }
  Log("Bed levels set to the layer stacks at the first step (F 255 %d): points moved by up to %.4f m besides the bed "
      "change, the grid moved by %e m3 besides it\n",
      rule, largest, V);
  if (BedresPointPosition.size() != n) return;
  // A grid read from a flow run's "bedres", or with stacks of other fractions (no "fracres"), stands
  // apart from the stacks point by point, but holds their volume.
  if (std::fabs(off) > allowed && std::fabs(V) > allowed) {
    size_t worst = n;
    for (size_t p = 0; p < n; ++p)
      if (s.set[p] && !edge[p] && s.move[p] * off > 0.0 && (worst == n || std::fabs(s.move[p]) > std::fabs(s.move[worst])))
        worst = p;
    const int i = static_cast<int>(worst / StructCols), j = static_cast<int>(worst % StructCols);
    const long at = worst < n ? BedresPointPosition[worst] : -1L;
    const double gap = worst < n ? -s.move[worst] : 0.0;
    const std::string file = BedresPointFile;
    BedresPointPosition.clear();
    Log("The grid of '%s' and its layer stacks differ by more than an outflow edge rule of the run that wrote them "
        "leaves: a level changed by hand, stacks of another bed, or the point offsets of a dredging, which the restart "
        "files do not hold\n",
        file.c_str());
    RefuseRecord(ScanSource{file.c_str(), -1}, at >= 0 ? LineOfPosition(file.c_str(), at) : 0,
                 "the bed level %.6f m of point (%d, %d) stands %.4f m %s the %.6f m its layer stacks give; the grid "
                 "stands %.3g m3 %s the stacks, beyond its written digits (%.2g m3), away from an outflow edge rule's "
                 "points",
                 worst < n ? s.before[worst] : 0.0, i, j, std::fabs(gap), gap > 0.0 ? "above" : "below",
                 worst < n ? s.stack[worst] : 0.0, std::fabs(off), off < 0.0 ? "above" : "below", allowed);
  }
  BedresPointPosition.clear();
  if (put_back)
    Log("The grid of the restart files stood %e m3 %s the layer stacks at the block edges, where an outflow edge rule "
        "(F 222) of the run that wrote them had set it towards the start bed at its last step: the first step takes "
        "it back to the stacks, as that run's next step would have, and books it as bed put %s at the edge (%f kg "
        "on \"Bed outflow move defect\", where that run booked it)\n",
        std::fabs(V), V > 0.0 ? "below" : "above", V > 0.0 ? "back" : "out", -put_back_kg);
  else if (std::fabs(V) > allowed)
    Log("The grid of the restart files stood %e m3 %s the layer stacks at the block edges, where an outflow edge rule "
        "(F 222) of the run that wrote them had set it towards the start bed at its last step: the first step takes "
        "it back to the stacks, and the bed balance leaves that out (it is no bed change of this run)\n",
        std::fabs(V), V > 0.0 ? "below" : "above");
}

}  // namespace

// The level a grid point takes from the stacks of the columns around it: the mean of their levels
// weighed by their plan areas, over every column that has a layer stack, dry ones included; a
// point with no stack around it is left alone. Weighed over the wet columns alone, a point beside
// the water would drop to their level, let a dry column into the water at the next grid, and
// rise back when that column had dried again: a move of the bank top every step that no
// sediment made. Taken over every stack, the grid holds the volume of the stacks, for every
// point a column is a corner of weighs the column by its area: a column's change of level
// reaches the grid whole, and a dry column that no sediment reaches holds its corners.
static bool StackMean(int i, int j, double* level, int nan_routine) {
  double sum = 0.0, area = 0.0;
  int m = 0;
  for (const auto& [ci, cj] : {std::pair{i, j}, std::pair{i + 1, j}, std::pair{i, j + 1}, std::pair{i + 1, j + 1}}) {
    ++m;
    const int b = ColumnBed(ci, cj);
    if (!b) continue;
    const double L = Bbedlevel && nan_routine == 5 ? Bbedlevel[b] : ColumnLevel(ci, cj, b);
    if (nan_routine == 4 && std::isnan(L)) NaNLevel("bedchange4", m, L, b, i, j);
    sum += Barea[b] * L;
    area += Barea[b];
  }
  if (!(area > 0.0)) return false;
  *level = sum / area;
  return true;
}

bool StackPointLevel(int i, int j, double* level) { return StackMean(i, j, level, 0); }

bool OutflowEdgeBandPoint(int i, int j) { return EdgeBandPoint(i, j); }

void bedchange4(int later) {
  Run.marks[38] = omp_get_wtime();
  if (Barea) Barea[0] = 0.0;
  Bedmove[0] = 0.0;
  if (F144Option == 5) SmoothBedLevels();
  // The first step also brings the grid to the levels of the stacks; the bed-movement plane
  // takes only the step's bed change then (the edge lines move by the bed moves alone).
  const bool plane = later == 1;
  // The part of the first step's move that is not bed change, per grid point (m).
  Settled settled(plane ? 0 : static_cast<size_t>(StructRows) * StructCols);
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r) || r.special != 0) continue;
    int k0 = r.jstart, k1 = r.jend - 1;
    if (r.jstart != r.jend && !plane) {
      // The first step brings the lateral edge lines to the stacks as well. Left where they
      // stood, the points next to them took the mean of columns whose outer corners had not
      // moved: a bank on the edge line raised the line inside it by half the bank's rise, and
      // the grid gained or lost that volume (tenths of a cubic metre on a banked reach) with no
      // sediment moved. With every point at the mean of the stacks around it, each column's
      // level reaches the grid whole, and the grid holds the volume of the stacks.
      k0 = r.jstart - 1;
      k1 = r.jend;
    } else if (r.jstart != r.jend) {
      EdgeLine(r, r.jstart - 1, r.jstart, true);
      EdgeLine(r, r.jend, r.jend, true);
    } else {
      k0 = r.jstart - 1;
      k1 = r.jstart;
    }
    for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, StructRows - 2); ++i)
      for (int k = std::max(k0, 0); k <= std::min(k1, StructCols - 2); ++k) {
        double level;
        if (!StackMean(i, k, &level, 4)) continue;
        const double next = level + DredgedPointOffset(i, k);
        // The first step books the bed moves only, as the plan area of each column carries
        // them to this corner.
        const double carried = CarriedMove(i, k);
        // The outflow edge rules' move at the last step, which stayed off the plane (see
        // bedchange5).
        const double edge = UnbookOutflowEdgeMove(i, k);
        Surfaces[1][i][k] += plane ? next - Bed(i, k) + edge : carried;
        if (!plane) settled.Note(i, k, next, carried);
        Bed(i, k) = next;
      }
  }
  if (!plane) LogSettledVolume(settled, 4);
  BedChangeTailForm form;
  form.nested_plane1 = plane;
  form.smooth_layers = true;
  BedChangeTail(form);
}

void bedchange5() {
  Run.marks[38] = omp_get_wtime();
  if (Barea) Barea[0] = 0.0;
  Bedmove[0] = 0.0;
  if (Bbedchange)
    for (int s = 1; s <= NoSizes; ++s)
      for (int b = 1; b <= NoBedCells; ++b) Bbedchange[s][b] = 0.0;
  if (SandSlideDue()) SandSlideRepose();
  if (F451_1 > 0) SmoothBedLayers();
  // The first step of a run brings the grid to the stacks; the plane takes the bed moves of that
  // step only, as under F 255 4, so that it holds the sediment's change.
  const bool first = Iter.load() == 1;
  Settled settled(first ? static_cast<size_t>(StructRows) * StructCols : 0);
  std::vector<double> own;
  double* level = Bbedlevel;
  if (!level) {
    own.assign(NoBedCells + 1, 0.0);
    level = own.data();
  }
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r) || r.special != 0) continue;
    for (int i = std::max(r.istart, 1); i <= std::min(r.iend, StructRows - 2); ++i)
      for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, StructCols - 2); ++j) {
        const int b = ColumnBed(i, j);
        if (!b) continue;
        const double t = StackThickness(b);
        if (std::isnan(t)) NaNLevel("bedchange5", 5, t, b, i, j);
        level[b] = CornerMean(Surfaces[3], i, j) + t;
      }
    for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, StructRows - 2); ++i)
      for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, StructCols - 2); ++j) {
        double mean;
        if (!StackMean(i, j, &mean, 5)) continue;
        const double next = mean + DredgedPointOffset(i, j);
        // What the outflow edge rules moved the point by at the last step stayed off the plane;
        // the point leaves that move now, with its booking, so the plane holds the change from
        // the level the stacks gave.
        const double edge = UnbookOutflowEdgeMove(i, j);
        if (first) {
          const double carried = CarriedMove(i, j);
          settled.Note(i, j, next, carried);
          Surfaces[1][i][j] += carried;
        } else {
          Surfaces[1][i][j] += next - Bed(i, j) + edge;
        }
        Bed(i, j) = next;
      }
  }
  if (first) LogSettledVolume(settled, 5);
  NoteSlopeAfterStackMeans();
  BedChangeTailForm form;
  form.sand_slide = false;
  BedChangeTail(form);
}

namespace {

// Moves bulk thickness x of the top of bed cell `from` onto bed cell `to` (the composition of
// the eroded material); share 1 puts all of it on `to`, 0.5 half of it.
void Transfer(int from, int to, double x, double share, std::vector<double>& comp) {
  ErodedCompositionPlain(from, comp.data(), -x);
  for (int s = 1; s <= NoSizes; ++s) Bbedchange[s][from] = -comp[s];
  ChangeLayers(from, -x);
  for (int s = 1; s <= NoSizes; ++s) Bbedchange[s][to] = comp[s] * share;
  ChangeLayers(to, x * share);
}

// One triplet of columns left, middle, right (i, j of each) at plan distance N.
void SmoothTriplet(const int* I, const int* J, double N, std::vector<double>& comp) {
  int b[3];
  for (int k = 0; k < 3; ++k)
    if (!(b[k] = ColumnBed(I[k], J[k]))) return;
  const double L = ColumnLevel(I[0], J[0], b[0]), M = ColumnLevel(I[1], J[1], b[1]), R = ColumnLevel(I[2], J[2], b[2]);
  const double mean = 0.5 * (L + R), allowed = F451_2 * N;
  const double excess = M - mean - allowed, deficit = mean - M - allowed;
  if (excess > 0.0) {
    const double e = 0.5 * excess;
    ErodedCompositionPlain(b[1], comp.data(), -e);
    for (int s = 1; s <= NoSizes; ++s) Bbedchange[s][b[1]] = -comp[s];
    ChangeLayers(b[1], -e);
    for (int s = 1; s <= NoSizes; ++s) comp[s] *= 0.5;
    for (int side : {2, 0}) {
      for (int s = 1; s <= NoSizes; ++s) Bbedchange[s][b[side]] = comp[s];
      ChangeLayers(b[side], 0.5 * e);
    }
  } else if (deficit > 0.0) {
    const double q = 0.25 * deficit;
    Transfer(b[0], b[1], q, 1.0, comp);
    Transfer(b[2], b[1], q, 1.0, comp);
  }
}

}  // namespace

void SmoothBedLayers() {
  if (!Bbedchange) return;
  std::vector<double> comp(NoSizes + 1, 0.0);
  for (int n = 1; n <= BlockCount(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!TakesPart(r)) continue;
    for (int j = r.jstart + 1; j <= r.jend - 1; ++j)
      for (int i = r.istart; i <= r.iend; ++i) {
        if (!PointInTable(i, j + 1) || i < 1 || j < 2) continue;
        const double dx = xcoord[i][j] + xcoord[i - 1][j] - xcoord[i][j - 1] - xcoord[i - 1][j - 1];
        const double dy = ycoord[i][j] + ycoord[i - 1][j] - ycoord[i][j - 1] - ycoord[i - 1][j - 1];
        const int I[3] = {i, i, i}, J[3] = {j - 1, j, j + 1};
        SmoothTriplet(I, J, std::hypot(dx, dy), comp);
      }
    for (int i = r.istart + 1; i <= r.iend - 1; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        if (!PointInTable(i + 1, j) || i < 2 || j < 1) continue;
        const double dx = xcoord[i][j] + xcoord[i][j - 1] - xcoord[i - 1][j] - xcoord[i - 1][j - 1];
        const double dy = ycoord[i][j] + ycoord[i][j - 1] - ycoord[i - 1][j] - ycoord[i - 1][j - 1];
        const int I[3] = {i - 1, i, i + 1}, J[3] = {j, j, j};
        SmoothTriplet(I, J, std::hypot(dx, dy), comp);
      }
  }
}
