#include "morphology/dredging.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/scan.h"
#include "model/sediment_options.h"
#include "morphology/bed_change_variants.h"
#include "morphology/grid_walk.h"
#include "morphology/morphology_internal.h"
#include "output/run_balance.h"
#include "sediment/bed_layers.h"
#include "sediment/sediment_state.h"

namespace {

using morphology::GridBedMoves;

constexpr int kOperations = 100;
constexpr int kAreas = 20;
constexpr long kMaxCharacters = 10000000;
// Map thicknesses below this are noise of the map, not a feeding (rules 3, 7, 9).
constexpr double kMapThreshold = 0.05;

enum Kind { kDredge = 0, kDump = 2, kFeedMap = 4, kKindE = 5 };

struct Area {
  int i1, i2, j1, j2;  // columns i1 + 1 .. i2, j1 + 1 .. j2
};

struct Operation {
  double start = 0.0, end = 0.0;
  int kind = kDredge;
  int areas = 0;
  Area area[kAreas];
  double lvalue = 0.0;
};

Operation Ops[kOperations];
// Set once an operation has said that it finds nothing to dredge.
bool NothingToDredge[kOperations];

// Per grid point, how far the dredging left the point from the mean level of the columns
// around it (F 255 4 and 5); cleared when "bagger" is read.
std::vector<double> PointOffset;
int OffsetCols = 0;
const RunStartReset kFreshRun([] {
  for (Operation& op : Ops) op = Operation();
  std::fill(NothingToDredge, NothingToDredge + kOperations, false);
  PointOffset.clear();
  OffsetCols = 0;
});

// ---------------------------------------------------------------- reading "bagger"

struct Reader {
  FILE* f = nullptr;
  int ops = 0;       // T records read
  int accepted = 0;  // D, E, K and Z records accepted
  int last_i = 0, last_j = 0;
};

bool HasTable(int op) { return op >= 0 && op < DredgeCount && DredgeLevel && DredgeValue && DredgeFraction; }

// A record of an operation that has no table: the second value of F 386 sets how many
// operations the tables hold, so the message says what to set.
void ExplainTables(int op) {
  if (op >= 0 && !HasTable(op))
    Log("Dredging no. %d has no table: F 386 second value (now %d) is the number of operations of the bagger "
        "file; set F 386 %d %d or more in control\n",
        op + 1, DredgeCount, Flag, op + 1);
}


// The operation of the records that follow a T record; records before any T end the reading.
int Current(const Reader& r) { return r.ops - 1; }

void ReadT(Reader& r) {
  double a = 0.0, b = 0.0;
  const int got = std::fscanf(r.f, "%lf %lf", &a, &b);
  if (got != 2 || a > b || r.ops >= kOperations)
    LogAndExit(-5, "Error for T data set no. %d in bagger file\n", r.ops + 1);
  Operation& op = Ops[r.ops++];
  op.start = a;
  op.end = b;
  op.areas = 0;
  op.kind = kDredge;
}

void ReadN(Reader& r) {
  const int op = Current(r);
  Area a{0, 0, 0, 0};
  const int got = std::fscanf(r.f, "%d %d %d %d", &a.i1, &a.i2, &a.j1, &a.j2);
  const int number = op >= 0 ? Ops[op].areas + 1 : 1;
  const bool ok = got == 4 && op >= 0 && a.j2 >= a.j1 && a.i2 >= a.i1 && a.i1 > 1 && a.j1 > 1 &&
                  a.i2 <= inumber && a.j2 <= jnumber && Ops[op].areas < kAreas;
  if (!ok) {
    if (got == 4 && op >= 0 && (a.i1 <= 1 || a.j1 <= 1))
      Log("N %d %d %d %d: i1 and j1 must be above 1 (the areas are the columns i1 + 1 .. i2 and j1 + 1 .. j2), so "
          "the first column and the first row of columns of block 1 cannot be dredged\n",
          a.i1, a.i2, a.j1, a.j2);
    else if (got == 4 && op >= 0 && (a.i2 > inumber || a.j2 > jnumber))
      Log("N %d %d %d %d: i2 and j2 must lie within the grid (%d x %d grid lines)\n", a.i1, a.i2, a.j1, a.j2, inumber,
          jnumber);
    LogAndExit(-5, "Error for dredging no. %d, N data set no. %d, in bagger file\n", op + 1, number);
  }
  Ops[op].area[Ops[op].areas++] = a;
}

// K, D and E: a value of the level grid at grid point (i, j).
void ReadLevel(Reader& r, char letter) {
  const int op = Current(r);
  int i = 0, j = 0;
  double u1 = 0.0, u2 = 0.0, level = 0.0;
  const int got = std::fscanf(r.f, "%d %d %lf %lf %lf", &i, &j, &u1, &u2, &level);
  r.last_i = i;
  r.last_j = j;
  const int areas = op >= 0 ? Ops[op].areas : 0;
  // Records before any operation (or a K before any area) have nothing to belong to.
  const int before = op < 0 || (letter == 'K' && areas == 0) ? -5 : -6;
  bool ok = got == 5 && before == -6 && op <= MaxNo && HasTable(op);
  if (ok && letter == 'K') {
    const Area& a = Ops[op].area[areas - 1];
    ok = i >= a.i1 && i <= a.i2 && j >= a.j1 && j <= a.j2;
  } else if (ok) {
    const BlockRecord& b = BlockTable[1];
    ok = NoBlocks >= 1 && i >= b.istart - 1 && i <= b.iend && j >= b.jstart - 1 && j <= b.jend;
  }
  ok = ok && i >= 0 && i <= inumber + 1 && j >= 0 && j <= jnumber + 1;
  if (!ok) {
    const int code = before == -5 ? -5 : -6;
    if (got == 5 && before == -6) ExplainTables(op);
    if (letter == 'K')
      LogAndExit(code, "Error for K data set in bagger file: Dredging no. %d, area no. %d, i=%d, j=%d, level=%lf\n",
                 op + 1, areas, i, j, level);
    LogAndExit(code, "Error for %c data set in bagger file: Feeding no. %d, area no. %d, i=%d, j=%d, level=%lf\n",
               letter, op + 1, areas, i, j, level);
  }
  // Dredging to levels digs until the column's bed reaches them; a bed change that never moves
  // the grid's bed gives it no bed to measure, and every step would dig the whole depth again.
  if (letter == 'K' && !GridBedMoves())
    LogAndExit(1,
               "Error in control file: dredging to levels (K records of the bagger file, F 386) needs a bed change "
               "that moves the grid's bed, and %s does not: set F 255 to 0, 1, 3, 4 or 5\n",
               Hydrostatic == 2 ? "F 68 2" : "F 255 2");
  DredgeLevel[op][i][j] = level;
  if (letter == 'D') Ops[op].kind = kFeedMap;
  if (letter == 'E') Ops[op].kind = kKindE;
  ++r.accepted;
}

void ReadF(Reader& r) {
  const int op = Current(r);
  const int areas = op >= 0 ? Ops[op].areas : 0;
  for (int s = 1; s <= NoSizes; ++s) {
    double v = 0.0;
    const int got = std::fscanf(r.f, "%lf", &v);
    const bool ok = got == 1 && op >= 0 && HasTable(op) && v >= 0.0 && v <= 1.0;
    if (!ok && got == 1) ExplainTables(op);
    if (!ok)
      LogAndExit(op < 0 ? -5 : -6,
                 "Error for F data set in bagger file: Feeding no. %d, area no. %d, i=%d, j=%d, size = %d, "
                 "fraction=%lf\n",
                 op + 1, areas, r.last_i, r.last_j, s, v);
    DredgeFraction[op][s] = v;
  }
}

void ReadL(Reader& r) {
  const int op = Current(r);
  double v = 0.0;
  if (std::fscanf(r.f, "%lf", &v) != 1 || op < 0)
    LogAndExit(op < 0 ? -5 : -4, "Error for L data set no. %d in bagger file\n", op + 1);
  Ops[op].lvalue = v;
}

void ReadZ(Reader& r) {
  const int op = Current(r);
  double z = 0.0;
  const int got = std::fscanf(r.f, "%lf", &z);
  const bool ok = got == 1 && op >= 0 && op <= MaxNo && HasTable(op);
  if (!ok && got == 1) ExplainTables(op);
  if (!ok)
    LogAndExit(op < 0 ? -5 : -6, "Error for Z data set in bagger file: Feeding no. %d, area no. %d, level=%lf\n",
               op + 1, op >= 0 ? Ops[op].areas : 0, z);
  DredgeValue[op] = z;
  Ops[op].kind = kDump;
  ++r.accepted;
}

void ReadBagger() {
  Reader r;
  r.f = OpenOptional("bagger", "r", -8);
  if (!r.f) LogAndExit(-8, "Could not open 'baggger' file\n");
  FILE* res = std::fopen("bag_res", "w");
  if (!res) {
    std::fclose(r.f);
    LogAndExit(-9, "Could not open 'bag_res' file\n");
  }
  std::fputs("Time [sec], Volume [m3]\n\n", res);
  std::fclose(res);
  for (Operation& op : Ops) {
    op.areas = 0;
    op.kind = kDredge;
  }
  for (bool& said : NothingToDredge) said = false;
  PointOffset.assign(static_cast<size_t>(std::max(StructRows, 0)) * std::max(StructCols, 0), 0.0);
  OffsetCols = StructCols;
  long read = 0;
  int c;
  while (read < kMaxCharacters && (c = std::fgetc(r.f)) != EOF) {
    ++read;
    switch (c) {
      case 'T': ReadT(r); break;
      case 'N': ReadN(r); break;
      case 'K':
      case 'D':
      case 'E': ReadLevel(r, static_cast<char>(c)); break;
      case 'F': ReadF(r); break;
      case 'L': ReadL(r); break;
      case 'Z': ReadZ(r); break;
      default: break;
    }
  }
  std::fclose(r.f);
  res = std::fopen("bag_res", "a");
  if (!res) LogAndExit(-9, "Could not open 'bag_res' file\n");
  std::fprintf(res, "Have read %d T data sets and %d D/E/F/N/K data sets from bagger file\n", r.ops, r.accepted);
  std::fclose(res);
  // Without any operation the file is read again on the next call.
  DredgeOperations = r.ops > 0 ? r.ops : -1;
}

// ---------------------------------------------------------------- applying

// Bed changes that move the grid's points from each column's movement (F 255 0, 1 and 3)
// spread a column's lowering over its four corners, which it shares with the columns around
// it: a dredged rectangle would never reach its levels and the columns outside it would lose
// bed. Those that take the grid's bed from the layer stacks (F 255 4 and 5) set every point to
// the mean of the columns around it, which smooths the rectangle's edge away and, as the
// stacks never learnt of the dredging, dug again at every step. Under all of them the dredging
// moves the rectangle's grid points itself (GridBedMoves).
bool DredgesStacks() { return Hydrostatic != 2 && (BedChangeAlgorithm == 4 || BedChangeAlgorithm == 5); }

void LogVolume(double t, double volume) {
  FILE* res = std::fopen("bag_res", "a");
  if (!res) LogAndExit(-10, "Could not open 'bag_res' file\n");
  std::fprintf(res, "%lf, %lf\n", t, volume);
  std::fclose(res);
}

double Corner4(double** g, int i, int j) { return 0.25 * (g[i][j] + g[i - 1][j] + g[i][j - 1] + g[i - 1][j - 1]); }

double MeanBed(int i, int j) {
  return 0.25 * (zval[i][j][1] + zval[i - 1][j][1] + zval[i][j - 1][1] + zval[i - 1][j - 1][1]);
}

// Rise of the column's bed above its initial level (Surfaces plane 0).
double Rise(int i, int j) { return MeanBed(i, j) - Corner4(Surfaces[0], i, j); }

int BedOf(int i, int j) {
  if (i < 1 || j < 1 || i > inumber || j > jnumber) return 0;
  const int b = BedCellOf[i][j];
  return b >= 1 && b <= NoBedCells ? b : 0;
}

template <class F>
void ForAreaColumns(const Operation& op, F&& each) {
  for (int a = 0; a < op.areas; ++a)
    for (int i = op.area[a].i1 + 1; i <= op.area[a].i2; ++i)
      for (int j = op.area[a].j1 + 1; j <= op.area[a].j2; ++j)
        if (const int b = BedOf(i, j)) each(i, j, b);
}

template <class F>
void ForBlockColumns(F&& each) {
  if (NoBlocks < 1) return;
  const BlockRecord& blk = BlockTable[1];
  for (int i = std::max(blk.istart, 1); i <= blk.iend; ++i)
    for (int j = std::max(blk.jstart, 1); j <= blk.jend; ++j)
      if (const int b = BedOf(i, j)) each(i, j, b);
}

// The top layer of bed cell b takes a dumped thickness h of composition F. The layer below it
// grows by h; where the stack has a single layer the dump mixes into that layer.
void MixIntoTop(int b, double h, const double* F, bool map, int i, int j) {
  const int top = BlayerTop[b];
  double sum = 0.0;
  if (top < 1) {
    const double tt = BSedDistrib[top][0][b];
    for (int s = 1; s <= NoSizes; ++s) {
      double& ft = BSedDistrib[top][s][b];
      ft = (F[s] * h + ft * tt) / (tt + h + 1e-30);
      sum += ft;
    }
    BSedDistrib[top][0][b] = tt + h;
  } else {
    const int below = top - 1;
    const double tt = BSedDistrib[top][0][b], tb = BSedDistrib[below][0][b];
    for (int s = 1; s <= NoSizes; ++s) {
      double& ft = BSedDistrib[top][s][b];
      double& fb = BSedDistrib[below][s][b];
      if (h < tt) {
        fb = (ft * h + fb * tb) / (tb + h);
        ft = (F[s] * h + (tt - h) * ft) / tt;
      } else {
        fb = (ft * tt + fb * tb + F[s] * (h - tt)) / (tb + h);
        ft = F[s];
      }
      sum += ft;
    }
    BSedDistrib[below][0][b] = tb + h;
  }
  if (sum >= 0.99 && sum <= 1.01) return;
  if (!map)
    Log("Error in bagger algorithm: sum = %lf for i=%d, j=%d\n", sum, i, j);
  else if (BSedDistrib[top][0][b] > 1e-7)
    Log("Error in bagger algorithm: sum = %lf for i=%d, j=%d, TopLayer = %lf m\n", sum, i, j, BSedDistrib[top][0][b]);
}

// Sediment of composition F and thickness h x share added to bed cell b through the bed change.
void AddToBedChange(int b, double hs, const double* F) {
  for (int s = 1; s <= NoSizes; ++s) {
    if (Bbedchange) Bbedchange[s][b] += F[s] * hs;
    SizeInflowMass[s] += F[s] * hs * Barea[b] * SedimentDensity * 1000.0 * SolidFraction;
  }
  Bedmove[b] += hs;
}

double& OffsetAt(int i, int j) {
  static double none = 0.0;
  const size_t k = static_cast<size_t>(i) * OffsetCols + j;
  if (i < 0 || j < 0 || j >= OffsetCols || k >= PointOffset.size()) return none = 0.0;
  return PointOffset[k];
}

// Solid volume per size (m3 per m2 of bed) of the whole stack of bed cell b; only the layered
// bed (F 37 3) keeps a solid fraction per layer.
std::vector<double> StackSolids(int b) {
  std::vector<double> v(NoSizes + 1, 0.0);
  for (int l = 0; l <= std::clamp(BlayerTop[b], 0, NoLayers); ++l)
    for (int s = 1; s <= NoSizes; ++s)
      v[s] += BSedDistrib[l][0][b] * BSedDistrib[l][s][b] * (LayeredMorphology() ? LayerSolidFraction(l, b) : SolidFraction);
  return v;
}

// Bed cell b gives up the top x metres of its stack (no more than it holds) to the dredger.
// What leaves is sediment that leaves the river: the mass balance counts it as outflow and as
// bed change, so the defects stay as they were.
void DredgeStack(int b, double x) {
  x = std::min(x, StackThickness(b));
  if (!(x > 0.0)) return;
  const std::vector<double> before = StackSolids(b);
  std::vector<double> comp(NoSizes + 1, 0.0), kept(NoSizes + 1, 0.0);
  ErodedCompositionPlain(b, comp.data(), -x);
  if (Bbedchange) {
    // The step's own bed change of the column stays for whoever reads it after the dredging.
    for (int s = 1; s <= NoSizes; ++s) {
      kept[s] = Bbedchange[s][b];
      Bbedchange[s][b] = -comp[s];
    }
    ChangeLayers(b, -x);
    for (int s = 1; s <= NoSizes; ++s) Bbedchange[s][b] = kept[s];
  } else {
    // Without the layered bed's change table the stack is bulk at F 26: the top x goes, layer
    // by layer from the top, and what stays keeps its composition (the layer count stays, as
    // the bed change of these runs leaves emptied layers in place).
    double left = x;
    for (int l = std::clamp(BlayerTop[b], 0, NoLayers); l >= 0 && left > 0.0; --l) {
      double& t = BSedDistrib[l][0][b];
      const double take = std::min(t, left);
      t -= take;
      left -= take;
    }
  }
  const std::vector<double> after = StackSolids(b);
  for (int s = 1; s <= NoSizes; ++s) {
    const double solid = (before[s] - after[s]) * Barea[b] * 1000.0;  // m3 x 1000, as the balance counts it
    SizeOutflowMass[s] += solid * SedimentDensity;
    OutflowMassTotal += solid * SedimentDensity;
    BedchangeMass[s] -= solid;
    BalanceSedimentTakenOut(s, solid * SedimentDensity);
  }
}

// The grid points of an operation's areas (the corners of its columns), each once, move the
// share f of the way down to their levels; none rises. Returns the volume the grid's bed
// changes by: every column with a moved corner, by its plan area and the mean of its corners'
// moves (the columns beside the rectangle lose what its edge points take from them). Under the
// bed changes from the layer stacks every such column gives up that much of its stack, and
// every corner of these columns keeps how far it now stands from the stacks' mean, so the
// next bed change leaves the points where the dredging put them.
double DredgePoints(const Operation& op, double** level, double f, int* deeper) {
  std::set<std::pair<int, int>> points;
  for (int a = 0; a < op.areas; ++a)
    for (int i = std::max(op.area[a].i1, 0); i <= std::min(op.area[a].i2, inumber); ++i)
      for (int j = std::max(op.area[a].j1, 0); j <= std::min(op.area[a].j2, jnumber); ++j) points.insert({i, j});
  std::map<std::pair<int, int>, double> move;
  for (const auto& [i, j] : points) {
    const double d = std::min(level[i][j] - zval[i][j][1], 0.0) * f;
    if (d < 0.0) move[{i, j}] = d;
  }
  *deeper = static_cast<int>(move.size());
  // Columns (ci, cj) with a corner (i, j): ci = i or i + 1, cj = j or j + 1.
  std::set<std::pair<int, int>> columns;
  for (const auto& [p, d] : move)
    for (int ci = p.first; ci <= p.first + 1; ++ci)
      for (int cj = p.second; cj <= p.second + 1; ++cj)
        if (BedOf(ci, cj)) columns.insert({ci, cj});
  auto moved = [&](int i, int j) {
    const auto it = move.find({i, j});
    return it == move.end() ? 0.0 : it->second;
  };
  auto columnMove = [&](int ci, int cj) {
    return 0.25 * (moved(ci, cj) + moved(ci - 1, cj) + moved(ci, cj - 1) + moved(ci - 1, cj - 1));
  };
  double volume = 0.0;
  for (const auto& [ci, cj] : columns) volume += ColumnArea[ci][cj] * columnMove(ci, cj);
  if (DredgesStacks()) {
    std::map<std::pair<int, int>, double> mean;
    for (const auto& [ci, cj] : columns)
      for (int i = ci - 1; i <= ci; ++i)
        for (int j = cj - 1; j <= cj; ++j)
          if (double m; !mean.count({i, j}) && StackPointLevel(i, j, &m)) mean[{i, j}] = m;
    for (const auto& [ci, cj] : columns) DredgeStack(BedOf(ci, cj), -columnMove(ci, cj));
    for (const auto& [p, m] : mean)
      if (double now; StackPointLevel(p.first, p.second, &now)) OffsetAt(p.first, p.second) += moved(p.first, p.second) - (now - m);
  }
  for (const auto& [p, d] : move) morphology::MoveBed(p.first, p.second, d);
  return volume;
}

int TopCellOf(int b) {
  int c = Bcellb ? Bcellb[b] : 0;
  if (c < 1 || c > NoCells) return 0;
  for (int guard = 0; guard < NoCells && Ccellt[c] >= 1 && Ccellt[c] <= NoCells; ++guard) c = Ccellt[c];
  return c;
}

void Apply(int n) {
  const Operation& op = Ops[n];
  const double t = stimet, dt = TimeStep;
  if (!(op.start < t && t < op.end)) return;
  const double span = op.end - op.start;
  double a = t - op.start <= dt ? t - op.start : dt;
  if (dt > op.end - t) a = op.end - t + dt;
  const double share = a / span;
  const bool table = HasTable(n);
  double** level = table ? DredgeLevel[n] : nullptr;
  const double* F = table ? DredgeFraction[n] : nullptr;
  const double elapsed = (t - op.start) / span;

  // 1. Dredging down to the level grid; a column already below it is left alone.
  if (op.kind == kDredge && table) {
    double f = (t - op.start) / (span + 1e-20);
    if (!(dt <= op.end - t && f < 1.0)) f = 1.0;
    double volume = 0.0;
    int deeper = 0;
    if (GridBedMoves()) {
      volume = DredgePoints(op, level, f, &deeper);
    } else {
      ForAreaColumns(op, [&](int i, int j, int b) {
        const double d = std::min(Corner4(level, i, j) - MeanBed(i, j), 0.0);
        if (d < 0.0) ++deeper;
        Bedmove[b] += d * f;
        volume += d * f * Barea[b];
      });
    }
    // The stacks' dredging books its sediment size by size; the bed alone, by its volume.
    if (!(GridBedMoves() && DredgesStacks())) BalanceBedTakenOut(-volume);
    if (deeper == 0 && !NothingToDredge[n]) {
      NothingToDredge[n] = true;
      Log("Dredging no. %d removes nothing: its levels lie at or above the bed of every column of its areas\n", n + 1);
    }
    LogVolume(t, volume);
  }
  if (!table) return;
  if (op.kind == kKindE) {
    LogOnce("bagger-kind-e", "Dredging operation %d (E records): no rule applies this kind\n", n + 1);
    return;
  }
  // 2. Dumping a thickness over the areas, mixed into the bed stack.
  if (Flag == 1 && op.kind == kDump) {
    double volume = 0.0;
    const double h = DredgeValue[n] * share;
    ForAreaColumns(op, [&](int i, int j, int b) {
      Bedmove[b] += h;
      if (h > 1e-5) MixIntoTop(b, h, F, false, i, j);
      volume += h * Barea[b];
    });
    LogVolume(t, volume);
  }
  // 3. Feeding the thickness map, mixed into the bed stack.
  if (Flag == 1 && op.kind == kFeedMap) {
    double volume = 0.0;
    ForBlockColumns([&](int i, int j, int b) {
      double m = Corner4(level, i, j);
      if (m < kMapThreshold) m = 0.0;
      const double h = m * share;
      Bedmove[b] += h;
      if (h > 1e-5) MixIntoTop(b, h, F, true, i, j);
      volume += Barea[b] * h;
    });
    LogVolume(t, volume);
  }
  // 4. and 5. Feeding the map as a bed source of the suspended sediment.
  if (BedFluxCoupling() && (Flag == 2 || Flag == 3) && op.kind == kFeedMap) {
    double volume = 0.0;
    ForBlockColumns([&](int i, int j, int b) {
      double h = Corner4(level, i, j);
      if (Flag == 3 && (!(h > 0.0) || Rise(i, j) > elapsed * h)) h = 0.0;
      for (int s = 1; s <= NoSizes; ++s) {
        if (Bsource) Bsource[s][b] -= F[s] * h * share * Barea[b] * SolidFraction * 1000.0 / dt;
        SizeInflowMass[s] += F[s] * h * share * Barea[b] * SedimentDensity * 1000.0 * SolidFraction;
      }
      Bedmove[b] += h * share;
      volume += h * Barea[b] * share;
    });
    LogVolume(t, volume);
  }
  // 6. Dumping over the areas into the bed change of the layered bed.
  if (LayeredMorphology() && Flag == 2 && op.kind == kDump) {
    double volume = 0.0;
    const double z = DredgeValue[n];
    ForAreaColumns(op, [&](int, int, int b) {
      AddToBedChange(b, z * share, F);
      volume += z * Barea[b] * share;
    });
    LogVolume(t, volume);
  }
  // 7. and 8. Feeding the map into the bed change of the layered bed.
  if (LayeredMorphology() && (Flag == 2 || Flag == 3) && op.kind == kFeedMap) {
    const double g = dt < t - op.start ? elapsed : 0.0;
    double volume = 0.0;
    ForBlockColumns([&](int i, int j, int b) {
      double h = Corner4(level, i, j);
      if (Flag == 2 && h < kMapThreshold) h = 0.0;
      if (Flag == 3 && (h < 0.01 || Rise(i, j) > g * h)) h = 0.0;
      AddToBedChange(b, h * share, F);
      volume += h * Barea[b] * share;
    });
    LogVolume(t, volume);
  }
  // 9. Feeding the map into the flow at the top of each column.
  if (SedimentComputed() && Flag == 4 && op.kind == kFeedMap) {
    double volume = 0.0;
    ForBlockColumns([&](int i, int j, int b) {
      double h = Corner4(level, i, j);
      if (h < kMapThreshold) h = 0.0;
      const int top = TopCellOf(b);
      for (int s = 1; s <= NoSizes; ++s) {
        if (top && Csourcem && s < CsourcemRows)
          Csourcem[s][top] += F[s] * h * share * Barea[b] * SolidFraction * 1000.0 / dt;
        SizeInflowMass[s] += F[s] * h * share * Barea[b] * SedimentDensity * 1000.0 * SolidFraction;
      }
      Bedmove[b] += h * share;
      volume += h * Barea[b] * share;
    });
    LogVolume(t, volume);
  }
}

}  // namespace

// True when the bed change moves the grid's bed points. The plain branch (F 255 2, or the
// hydrostatic solver F 68 2) leaves them and only collects each step's movement in Surfaces
// plane 1, spread over the four corners of each column.
bool morphology::GridBedMoves() {
  if (Hydrostatic == 2) return false;
  const int a = BedChangeAlgorithm;
  return a == 0 || a == 1 || a == 3 || a == 4 || a == 5;
}

double DredgedPointOffset(int i, int j) {
  if (Flag <= 0 || DredgeOperations < 0) return 0.0;
  return OffsetAt(i, j);
}

bool DredgingOperationWindow(int op, double* start, double* end) {
  if (op < 0 || op >= DredgeOperations || op >= kOperations) return false;
  *start = Ops[op].start;
  *end = Ops[op].end;
  return true;
}

void ComputeDredging() {
  if (DredgeOperations < 0) ReadBagger();
  for (int n = 0; n < DredgeOperations && n < kOperations; ++n) Apply(n);
}
