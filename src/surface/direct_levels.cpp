// Water-level updates that move the grid-point levels directly from the cell pressures: the
// uniform shift to the reference level (F 36 3) and the corner-level update that every other
// F 36 value without an algorithm of its own runs. A cell whose pressure lies above the
// reference pressure lies deeper under water than the reference, so the corners around it
// rise by the pressure difference divided by the unit weight of water, measured against the
// reference level.
#include <algorithm>
#include <cmath>

#include "control/timei.h"
#include "flow/driver_state.h"  // SurfaceStatCount, the step of the F 143 statistics
#include "grid/references.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/surface_options.h"
#include "model/surface_state.h"
#include "solver/surface_equation.h"
#include "surface/level_equations.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

// The restored pressure is referred once a run (to the reference column or to the surface).
bool ReferredToReference = false;
bool ReferredToSurface = false;
const RunStartReset kFreshRun([] {
  ReferredToReference = false;
  ReferredToSurface = false;
});

constexpr double kHeadPerPascal = 1.01937e-4;  // m of water per Pa

// The four columns around a grid point, completed and raised to their top cells.
struct Corner {
  int cell[4];  // f (i, j), o (i + 1, j), g (i, j + 1), h (i + 1, j + 1)
  int n;
};

// Steps 1 to 4 of every variant: false when no column around the point has a cell.
bool CornerCells(int i, int j, Corner* k) {
  int f = Bottom(i, j), o = Bottom(i + 1, j), g = Bottom(i, j + 1), h = Bottom(i + 1, j + 1);
  if (f + o + g + h < 1) return false;
  if (F64Flag == 1) {
    f = Top(f);
    o = Top(o);
    g = Top(g);
    h = Top(h);
  }
  // Columns of a neighbouring block fill the missing ones (element 0 of the neighbour tables
  // is 0, so a missing cell stays missing).
  if (NoBlocks > 1)
    for (int pass = 0; pass < 2; ++pass) FillPointColumns(f, g, h, o);
  k->cell[0] = f;
  k->cell[1] = o;
  k->cell[2] = g;
  k->cell[3] = h;
  k->n = 0;
  for (int& c : k->cell) {
    if (c != 0) ++k->n;
    if (F64Flag != 1) c = Top(c);
  }
  return true;
}

// Mean pressure of the corner cells (missing ones add 0), or of their column means (F 233 6, 7).
double CornerPressure(const Corner& k) {
  double sum = 0.0;
  const bool columns = (F233Option == 6 || F233Option == 7) && Bcolumnaverage;
  for (int c : k.cell) sum += columns ? (c > 0 ? Bcolumnaverage[Cbedcell[c]] : 0.0) : Cpres[c];
  return sum / k.n;
}

// Mean velocity of the corner cells.
void CornerVelocity(const Corner& k, double* u, double* v) {
  double su = 0.0, sv = 0.0;
  for (int c : k.cell) {
    su += Cxvel[c];
    sv += Cyvel[c];
  }
  *u = su / k.n;
  *v = sv / k.n;
}

// The new depth is at least the depth at which the mean velocity has the Froude number F 132.
double FroudeLimit(int i, int j, const Corner& k, double dz) {
  if (!(F132Value > 0.5) || !(Z(i, j) > Zb(i, j))) return dz;
  double u, v;
  CornerVelocity(k, &u, &v);
  const double depth = Z(i, j) - Zb(i, j);
  return std::max(dz, (u * u + v * v) / (9.81 * F132Value * F132Value) - depth);
}

// F 148: the level may not differ from a neighbouring point of the block by more than F 148
// times their plan distance.
double SlopeLimit(const BlockRecord& r, int i, int j, double dz) {
  if (!(F148_1 > 0.0)) return dz;
  double hi = 1e5, lo = -1e5;
  auto bound = [&](int p, int q) {
    const double s = std::hypot(xcoord[p][q] - xcoord[i][j], ycoord[p][q] - ycoord[i][j]);
    hi = std::min(hi, Z(p, q) + F148_1 * s);
    lo = std::max(lo, Z(p, q) - F148_1 * s);
  };
  if (i >= r.istart) bound(i - 1, j);
  if (i < r.iend) bound(i + 1, j);
  if (j < r.jend) bound(i, j + 1);
  if (j >= r.jstart) bound(i, j - 1);
  if (hi < lo) return 0.0;
  const double z = Z(i, j);
  return std::clamp(dz, lo - z, hi - z);
}

void Apply(int i, int j, double dz) {
  Z(i, j) += dz;
  Zc(i, j) = Z(i, j);
}

// Weight of the second reference at grid point (i, j): its share by plan distance to the
// centres of the two reference cells.
double SecondWeight(int i, int j, int refcell, int second) {
  const double dc = std::hypot(xcoord[i][j] - Cxcenter[refcell], ycoord[i][j] - Cycenter[refcell]);
  const double dx = std::hypot(xcoord[i][j] - Cxcenter[second], ycoord[i][j] - Cycenter[second]);
  return dc / (dc + dx + 1e-20);
}

double TwoReferenceChange(int i, int j, double P, int refcell, int second) {
  const double w = SecondWeight(i, j, refcell, second);
  return RefRelax * (kHeadPerPascal * (P - (1.0 - w) * GlobPresRef - w * PresRef2) -
                     (Z(i, j) - (1.0 - w) * GlobZRef - w * ZRef2));
}

// The relaxed change toward the level of pressure P: against the reference alone, or with a
// second reference against both, blended by distance.
double ReferenceChange(int i, int j, double P, int refcell, int second) {
  if (second != 0) return TwoReferenceChange(i, j, P, refcell, second);
  return RefRelax * (kHeadPerPascal * (P - GlobPresRef) - (Z(i, j) - GlobZRef));
}

// Variant D, the single reference. A point on a mild bed shallower than the critical depth of
// the discharge around it rises by at most its depth per update (LimitShallowRise). Its target
// is not held at the critical depth: a sill that the reference level leaves above the water
// must still be able to fall dry, and the stop of the run when its outflow section dries says
// so.
void SingleReference(const BlockRecord& r, int i, int j) {
  Corner k;
  if (!CornerCells(i, j, &k)) return;
  const double P = CornerPressure(k);
  double a = kHeadPerPascal * (P - GlobPresRef);
  if (F477_1 == 3) a *= PressureLevelFactor;
  double dz = LimitShallowRise(i, j, LeastPointLevel(i, j), RefRelax * PressureLevelFactor * (a - (Z(i, j) - GlobZRef)));
  dz = FroudeLimit(i, j, k, dz);
  if (F517_1 == 1) {
    double u, v;
    CornerVelocity(k, &u, &v);
    const double depth = Z(i, j) - Zb(i, j);
    dz *= std::max(1.0 - std::hypot(u, v) / std::max(depth, F94Value1), 0.01);
  }
  Apply(i, j, SlopeLimit(r, i, j, dz));
}

// Variant B (F 480): the whole pressure correction at once.
void FullCorrection(const BlockRecord& r, int i, int j) {
  Corner k;
  if (!CornerCells(i, j, &k)) return;
  const double P = CornerPressure(k);
  double dz = kHeadPerPascal * (P - GlobPresRef) - (Z(i, j) - GlobZRef);
  dz = FroudeLimit(i, j, k, dz);
  Apply(i, j, SlopeLimit(r, i, j, dz));
}

// Variant C: reference level and pressure interpolated between the two references.
void TwoReferences(const BlockRecord& r, int i, int j, int refcell, int second) {
  Corner k;
  if (!CornerCells(i, j, &k)) return;
  double P = 0.0;
  for (int c : k.cell) P += Cpres[c];
  P /= k.n;
  Apply(i, j, SlopeLimit(r, i, j, TwoReferenceChange(i, j, P, refcell, second)));
}

// Variant A: the pressure of the F 143 statistics, the mean (2) or the least-squares trend
// evaluated at the current step (1).
void PrepareStatistics() {
  const double t = SurfaceStatCount;
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const double n = F143Count1[i][j];
        if (n < 2) continue;
        const double sn = F143Count2[i][j], sn2 = F143Count3[i][j];
        const double mean = F143Sum1[i][j] / n;
        if (F143Option == 2) {
          F143Sum1[i][j] = mean;
        } else {
          const double den = sn2 - sn * sn / n;
          const double slope = den != 0.0 ? (F143Sum2[i][j] - sn * F143Sum1[i][j] / n) / den : 0.0;
          if (den == 0.0) LogOnce("surface F 143 trend", "F 143: no spread of the sample steps; the mean pressure is used\n");
          F143Sum1[i][j] = mean + slope * (t - sn / n);
        }
      }
  }
}

void StatisticsUpdate(const BlockRecord& r, int i, int j, int refcell, int second) {
  Corner k;
  if (!CornerCells(i, j, &k)) return;
  double P = 0.0;
  int m = 0;
  for (int c : k.cell) {
    if (c == 0) continue;
    const int bed = Cbedcell[c];
    if (bed < 1 || bed > NoBedCells) continue;
    P += F143Sum1[Bkooi[bed]][Bkooj[bed]];
    ++m;
  }
  if (m == 0) return;
  P /= m;
  const double dz = FroudeLimit(i, j, k, ReferenceChange(i, j, P, refcell, second));
  Apply(i, j, SlopeLimit(r, i, j, dz));
}

}  // namespace

void ShiftSurfaceToReference() {
  const double d = GlobZRef - Z(iPres, jPres);
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!Computed(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) Apply(i, j, d);
  }
}

void CornerLevelUpdate(int refcell, int second) {
  Cpres[0] = 0.0;
  const bool statistics = (F143Option == 1 || F143Option == 2) && F143Sum1 && F143Count1;
  if (statistics) {
    PrepareStatistics();
    if (InStructuredTables(iPres, jPres)) GlobPresRef = F143Sum1[iPres][jPres];
  }
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    if (statistics) {
      for (int i = r.istart; i <= r.iend; ++i)
        for (int j = r.jstart; j <= r.jend; ++j) StatisticsUpdate(r, i, j, refcell, second);
    } else if (F480_1 >= 1) {
      for (int i = r.iend; i >= r.istart - 1; --i)
        for (int j = r.jstart - 1; j <= r.jend; ++j) FullCorrection(r, i, j);
    } else if (second != 0) {
      for (int i = r.istart - 1; i <= r.iend; ++i)
        for (int j = r.jstart - 1; j <= r.jend; ++j) TwoReferences(r, i, j, refcell, second);
    } else {
      for (int i = r.istart - 1; i <= r.iend; ++i)
        for (int j = r.jstart - 1; j <= r.jend; ++j) SingleReference(r, i, j);
    }
  }
}

// The first update of a run takes its reference level from the top of the reference cell as
// the surface then stands. From rest that is the start level; from a restored converged surface
// it is the top of the reference cell, which stands off the level the run converged against
// by the pressure head the corner means add over that cell (about 1 mm on a drawn river bed):
// the continued run moved the whole surface by it and its flow by up to 4 % in epsilon. The
// converged surface keeps every corner at the reference level plus its pressure head over the
// reference pressure, so that level is read back from the corners of the reference column.
void ContinueRestoredReference(int refcell) {
  if (RestartLoaded.load() == 0 || SurfaceLevelsRestored == 0 || TimeStep > 1e-8 || refcell <= 0) return;
  if (!SurfaceMethodIs(kCornerPressureLevels) && !SurfaceMethodIs(kLidSurface)) return;
  // Levels that follow a series, a second reference, a group or the F 143 statistics, and
  // the scaled changes of F 477 3, are taken as they are.
  if (NoTimeiSteps > 0 || RefCellNo2 != 0 || RefGroup != 0 || F416_1 > 0 || F439Option > 0 || F477_1 == 3 ||
      F143Option == 1 || F143Option == 2 || !InStructuredTables(iPres, jPres))
    return;
  double sum = 0.0;
  int n = 0;
  for (int i = iPres - 1; i <= iPres; ++i)
    for (int j = jPres - 1; j <= jPres; ++j) {
      Corner k;
      if (!InStructuredTables(i, j) || !CornerCells(i, j, &k) || k.n == 0) continue;
      sum += Z(i, j) - kHeadPerPascal * (CornerPressure(k) - GlobPresRef);
      ++n;
    }
  if (n == 0) return;
  const double level = sum / n;
  Log("Free surface: the restored surface continues against the reference level %.5f m (the top of the reference "
      "cell stands at %.5f m)\n",
      level, GlobZRef);
  GlobZRef = level;
}

void LevelsFromPressure() {
  Cpres[0] = 0.0;
  const int r1 = InStructuredTables(iPres, jPres) ? Bottom(iPres, jPres) : 0;
  const int r2 = RefCellNo2 != 0 && InStructuredTables(iPres2, jPres2) ? Bottom(iPres2, jPres2) : 0;
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        Corner k;
        if (!CornerCells(i, j, &k)) continue;
        const double P = CornerPressure(k);
        Apply(i, j, SlopeLimit(r, i, j, FroudeLimit(i, j, k, ReferenceChange(i, j, P, r1, r2))));
      }
  }
}

// F 36 10 reads the pressure of the reference column's bottom cell as a head measured from zero,
// and every level it sets carries the pressure head of its own columns: the levels stand still
// only where that pressure is 0. A run from rest starts its pressure at 0; a restored flow
// carries the constant its own run's pressure corrections left, which no equation fixes and the
// order of the cells chooses. The two mirror images of one drawn river bed (20 x 8 points)
// restored 0.83 Pa and 13.27 Pa there: under F 36 10 one surface sank 0.08 mm an update and
// held its water (-0.75 m3 in 100 s), the other 1.4 mm an update and stopped (-11.47 m3). The
// restored pressure is measured from its value at the reference column's bottom cell, as a run
// from rest measures it from the zero it starts with; the flow depends on pressure differences
// only.
void ReferRestoredPressureToReference() {
  if (ReferredToReference) return;
  ReferredToReference = true;
  if (!SurfaceMethodIs(kReferenceBackwater) || RestartLoaded.load() == 0 || !InStructuredTables(iPres, jPres)) return;
  const int r = Bottom(iPres, jPres);
  if (r < 1 || r > NoCells) return;
  const double zero = Cpres[r];
  if (zero == 0.0) return;
  for (int c = 1; c <= NoCells; ++c) Cpres[c] -= zero;
  Log("Free surface: F 36 10 measures the restored pressure from the reference column's bottom cell (%.4f Pa there "
      "before), as a run from rest measures it from zero\n",
      zero);
}

// The pressure correction of a run without the surface condition (F 181 0, the steady rules
// among them) is referred to the last cell of the grid, so the pressure it leaves carries a
// constant that the corner of the grid numbered last chooses: the steady starts of a drawn river
// bed and its mirror image (18 x 5 points, a bank, a bar and an S-bend, F 36 2) stood 13.3 Pa
// apart everywhere. A transient run of a surface-cell method ties every top cell to the cell
// below so that the pressure falls to zero at the surface (F 181), which a restored constant
// misses; its first pressure corrections took that constant out of the top cells alone and
// pushed the water down at the surface by the difference: after one step of 0.8 s the currents
// of the two images stood 5.7e-2 of the mean speed apart, and 125 steps of F 36 12 ended 4.3e-2
// apart (now 6.6e-3; F 36 16 6.2e-1, now 1.2e-2, the rest what the inner iterations leave). The
// restored pressure is measured from the surface instead: less the constant C that the top cells
// T with a cell b below miss in the mean, sum (p_T - f p_b) = C sum (1 - f), f = kd_T / (2 kd_T +
// kd_b) the share the condition gives the top cell, which is the mean pressure at the surface
// that the top cell and the cell below give, weighted by 1 - f. The flow depends on pressure
// differences only. F 323 2 raises every level by a tenth of the pressure head of the top cells
// around it, measured from zero, and carried the constant into the water: a drawn river bed and
// its mirror image (18 x 6 points, a bend, 100 steps of 0.763 s of F 36 21 with F 323 2 from
// their steady starts, 14.1 Pa apart) gained 1.21 m3 (-13 on the water balance) and 0.30 m3 (0),
// from one constant 1.21 and 1.20 m3; measured from the surface 0.058 and 0.046 m3, both 0.
void ReferRestoredPressureToSurface() {
  if (ReferredToSurface) return;
  ReferredToSurface = true;
  const bool cells = SurfaceCellMethod() && F181Option > 0 && F357_1 >= 0 && F357_1 <= 2;
  const bool fromZero = F323_1 == 2 && !SurfaceMethodIs(kReferenceBackwater);
  if (!(cells || fromZero) || RestartLoaded.load() == 0) return;
  // A transient run continued from the files of a transient run (a "result" that holds a time)
  // goes on from the pressure that run carried into its next step: that run measured it from
  // the surface at its own start, and what it misses since is what the inner iterations of its
  // last step left, which the uninterrupted run keeps. Taken out here, it parted the two: on a
  // drawn bend (F 36 16, 20 inner iterations, every step unfinished) the restored pressure
  // missed the surface by 0.053 Pa over the top cells, and one step after the restart the
  // currents stood 2.9e-5 of the largest speed and the levels 3.5e-7 m off the uninterrupted
  // run's, 2.4e-3 of the speed after 50 steps; kept, 1e-8 and 2e-10 m after one step (the digits
  // "result" holds) and 4.8e-7 after 50.
  // That holds where the run that wrote the file held the pressure at zero at the surface as
  // this one does (or, for F 323 2 alone, measured it from there at its start): its "result"
  // names its level rule in a line of its own. A transient run of another rule (F 36 9, 2 or 0)
  // leaves the constant its own reference chooses, 6.6 to 11.9 Pa at the surface over the top
  // cells of three drawn beds (a bank, a sill, an uneven bed), which the first pressure
  // corrections took out of the top cells alone: ten steps of F 36 16 from it stood up to 1.0e-2
  // of the fastest current and 4.7 mm of level off the same run measured from the surface. A file
  // that names no rule (written before the files named theirs) is taken as its own run's.
  const int written = ResultFilePressure.load();
  const bool sameReference = written < 0 || written == kPressureHeldAtSurface ||
                             (!cells && written == kPressureMeasuredAtStart);
  if (TimeStep > 1e-8 && ResultFileTime.load() > 0.0 && sameReference) return;
  double missed = 0.0, weight = 0.0, largest = 0.0;
  for (int c = 1; c <= NoCells; ++c) {
    const int b = Ccellb[c];
    if (Ccellt[c] != 0 || b <= 0) continue;
    const double f = Ckdist[c] / (2.0 * Ckdist[c] + Ckdist[b]);
    missed += Cpres[c] - f * Cpres[b];
    weight += 1.0 - f;
    largest = std::max(largest, std::fabs(Cpres[b]));
  }
  if (!(weight > 0.0)) return;
  const double constant = missed / weight;
  // A pressure that holds the condition already (a restart of such a run) is kept as it is.
  if (!(std::fabs(constant) > 1e-9 * std::max(1.0, largest))) return;
  for (int c = 1; c <= NoCells; ++c) Cpres[c] -= constant;
  if (cells)
    Log("Free surface: F 36 %d holds the pressure at zero at the water surface (F 181 %d); the restored pressure "
        "missed that zero by %.4f Pa over the top cells and is measured from the surface, as a run from rest "
        "measures it from zero\n",
        FreeSurfaceOption, F181Option, constant);
  else
    Log("Free surface: F 323 2 raises the levels by the pressure head of the top cells measured from zero; the "
        "restored pressure missed that zero by %.4f Pa at the surface over the top cells and is measured from the "
        "surface, as a run from rest measures it from zero\n",
        constant);
  if (TimeStep > 1e-8 && ResultFileTime.load() > 0.0)
    Log("Free surface: the 'result' file holds the state of a transient run of F 36 %d at %lf seconds (its line "
        "\"Level rule %d: ...\"), which did not hold its pressure at zero at the water surface: the constant that "
        "run left is not what this run carries on, so the pressure is measured from the surface as a steady "
        "start's is\n",
        ResultFileLevelRule.load(), ResultFileTime.load(), ResultFileLevelRule.load());
  // "resultb" holds the fields alone, not the time nor whether a steady or a transient run wrote
  // them, so a transient run continued from it is measured too. That is right for a steady start
  // (whose constant is the order of its cells' choice, tens to hundreds of pascals) and costs a
  // continued transient run what its last step's unfinished inner iterations left (hundredths of
  // a pascal to a pascal and a half); the sizes of the two overlap, so the miss cannot tell them
  // apart. The user is told how to continue such a run exactly.
  if (TimeStep > 1e-8 && ResultFormat == 15 && ResultFileRead.load() == 0 && AlldataLoaded.load() == 0)
    Log("Note: the flow was restored from 'resultb', which holds no time: if a transient run wrote it, its pressure "
        "missed the zero at the surface only by what the inner iterations of its last step left, and the run "
        "continued here parts from that run's next steps by the %.4f Pa taken out. To continue a transient run "
        "exactly, write and read the text result file (without F 48 15: \"result.end\" renamed \"result\"), "
        "whose time keeps the restored pressure\n",
        constant);
}

void surfacework::ReferenceBackwater() {
  const int r = InStructuredTables(iPres, jPres) ? Bottom(iPres, jPres) : 0;
  GlobZRef -= kHeadPerPascal * Cpres[r];
  SurfaceBackwater(r, GlobZRef);
}
