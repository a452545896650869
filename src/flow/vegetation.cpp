/*
 * Reads vertical vegetation profiles per grid column and turns them into drag on the momentum
 * equations and, for N records, into turbulence terms at the edge of the vegetation.
 * ApplyVegetation drives it: while VegdataRead is 0 it first reads the vegdata file into
 * VegParameters and VegLevels, then it picks the time sets to blend, fills Cporosity from the
 * profiles and changes Cap and Csource for the current EquationNo. The record letters set VegMode,
 * which selects the form of the terms. Reading uses iTime as its write position, so TimeWeight has
 * to set it again before any profile is evaluated.
 */
#include "flow/vegetation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "model/bedcells.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/scan.h"
#include "model/structured.h"
#include "model/surfaces.h"
#include "solver/active_range.h"

// While vegdata is read this is the set being filled, -1 before the first; afterwards it is the
// later of the two sets that are blended.
int iTime = -1;
// Weight of set iTime; set iTime - 1 gets 1 - midt.
double midt = 1.0;
// 0 before any profile record, 1 for V alone, 2 for A or C, 3 when V is mixed with A or C, 4 as
// soon as an N record is read.
int VegMode = 0;
double VegErosionMax = 0.0;

namespace {
const RunStartReset kFreshRun([] {
  iTime = -1;
  midt = 1.0;
  VegMode = 0;
  VegErosionMax = 0.0;
});
}  // namespace

namespace {

constexpr int kMaxProfileLevels = 21;  // levels of a V or A profile
constexpr double kEdgeK = 164.31676725154983;            // 1000 x 0.09^0.75
constexpr double kEdgeEpsilon = 1.6430000000000002e29;   // 1e30 x 0.09^0.75

bool Cell(int c) { return c >= 1 && c <= NoCells; }

// The first entry of zval holds the number of the bottom cell as a double. Points outside the grid
// and invalid cell numbers both give 0, which callers treat as no column.
int BottomCellAt(int i, int j) {
  if (!zval || i < 0 || i > inumber + 1 || j < 0 || j > jnumber + 1) return 0;
  const int c = static_cast<int>(zval[i][j][0]);
  return Cell(c) ? c : 0;
}

// Bed cell of the column at (i, j), 0 when there is none or it has no profile slot.
int ColumnSlot(int i, int j) {
  const int c = BottomCellAt(i, j);
  if (!c || !Cbedcell) return 0;
  const int b = Cbedcell[c];
  return (b >= 1 && b < BedCellCapacity) ? b : 0;
}

// Follows the Ccellt links upward until they leave the valid cell numbers. The step limit ends the
// walk even if the links form a loop.
template <class Fn>
void ForColumnUp(int c, Fn fn) {
  for (int steps = 0; Cell(c) && steps <= znumber + 2; ++steps) {
    fn(c);
    c = Ccellt[c];
  }
}

[[noreturn]] void Fail(int code) { EndProcess(code); }

// Free-format number; false when none can be read or it is not finite.
bool ReadNumber(FILE* f, double* v) { return std::fscanf(f, "%lf", v) == 1 && std::isfinite(*v); }
bool ReadInt(FILE* f, int* v) { return std::fscanf(f, "%d", v) == 1; }

// State of one reading of vegdata: sawU and sets are checked against F 201 at the end, the other
// counters and last values serve the debug log.
struct Reader {
  FILE* f = nullptr;
  int records = 0;   // N, C, V and A records read
  int lastChar = 0;
  int lastI = 0, lastJ = 0;
  bool sawU = false;
  int sets = 0;      // T records read
};

// Sets Cporosity of the column at (i, j) from row 1 of time set `set`.
void ColumnFromProfile(int i, int j, int set) {
  const int b = ColumnSlot(i, j);
  if (!b) return;
  double** rows = VegParameters[b][set];
  ForColumnUp(BottomCellAt(i, j), [&](int c) { Cporosity[c] = VegProfileValue(rows[0], rows[1], F201Option2, Czcenter[c], false); });
}

void ProfileRecord(Reader& r, char letter, int i, int j) {
  const int nl = F201Option2, set = std::max(iTime, 0);
  if (i < 0 || i > inumber + 1 || j < 0 || j > jnumber + 1) {
    Log("Error in vegdata file: %c record for grid point (%d,%d) outside the grid\n", letter, i, j);
    Fail(-4);
  }
  // Must come before the reading, since lev and val are fixed arrays of kMaxProfileLevels numbers.
  if (nl > kMaxProfileLevels) {
    Log("Error for cell (%d,%d) at time %d\n", i, j, set + 1);
    Log("A %c record holds at most %d levels, F 201 asks for %d\n", letter, kMaxProfileLevels, nl);
    Fail(-8);
  }
  double lev[kMaxProfileLevels], val[kMaxProfileLevels];
  int n = 0;
  while (n < nl && ReadNumber(r.f, &lev[n])) ++n;
  if (n < nl) {
    Log("Error for cell (%d,%d) at time %d\n", i, j, set + 1);
    Log("Have not read sufficient number of levels\n");
    // Unread levels continue upward in steps of 1.0: with 0.0 and 0.5 read out of four, the rest
    // become 1.5 and 2.5. The run still ends below unless a full set of values follows.
    for (int k = n; k < nl; ++k) lev[k] = k > 0 ? lev[k - 1] + 1.0 : 0.0;
  }
  int m = 0;
  while (m < nl && ReadNumber(r.f, &val[m])) ++m;
  if (m < nl) {
    Log("Error for cell (%d,%d) at time %d\n", i, j, set + 1);
    Log("Have not read sufficient number of vegparam values\n");
    Fail(-8);
  }
  // VegProfileValue divides by the distance between neighbouring levels, so equal or falling
  // levels are refused here.
  for (int k = 1; k < nl; ++k)
    if (!(lev[k] > lev[k - 1] + 1e-10)) {
      Log("Error for cell (%d,%d) at time %d\n", i, j, set + 1);
      Log("Levels must be given in rising order\n");
      Log("Lev[%d] = %lf, Lev[%d] = %lf\n", k - 1, lev[k - 1], k, lev[k]);
      Fail(-8);
    }
  // Looked up only after the numbers are consumed, so that a point without a column still leaves
  // the file at the next record.
  const int b = ColumnSlot(i, j);
  if (!b) return;  // a grid point without a water column: read and ignored
  double** rows = VegParameters[b][set];
  for (int k = 0; k < nl; ++k) {
    rows[0][k] = lev[k];
    rows[1][k] = val[k];
  }
  ColumnFromProfile(i, j, set);
}

// C (rows = NR + 1) and N (rows = 2) records: every number times F 514 3rd.
void RowsRecord(Reader& r, char letter, int i, int j, int rows) {
  const int nl = F201Option2, set = std::max(iTime, 0);
  if (i < 0 || i > inumber + 1 || j < 0 || j > jnumber + 1) {
    Log("Error in vegdata file: %c record for grid point (%d,%d) outside the grid\n", letter, i, j);
    Fail(-4);
  }
  const int b = ColumnSlot(i, j);
  for (int row = 0; row < rows; ++row)
    for (int k = 0; k < nl; ++k) {
      double v;
      if (!ReadNumber(r.f, &v)) {
        Log("Error in Vegdata file, line i=%d, j=%d, timestep=%d, var=%d, level=%d\n", i, j, set, row, k);
        Fail(-7);
      }
      // Row 0 holds the levels, so F 514 scales the heights as well as the values. Without a
      // column the number is read and dropped.
      if (b) VegParameters[b][set][row][k] = v * F514_3;
    }
}

// One record after its letter; false when the i and j of a profile record cannot be read
// (the pass ends there).
bool Record(Reader& r, char letter) {
  if (letter == 'T') {
    double t;
    if (!ReadNumber(r.f, &t)) {
      Log("Error in vegdata file: the time of a T record cannot be read\n");
      Fail(-8);
    }
    // A T record opens the set that the following records fill. Profile records ahead of the first
    // T go to set 0, and that T would then open set 1, so each T belongs before its records.
    ++iTime;
    ++r.sets;
    if (iTime >= F201Option3) {
      Log("Error in Vegdata file: number of time steps is larger than what is given on the F 201 data set\n");
      Fail(-4);
    }
    VegLevels[iTime] = t;
    return true;
  }
  if (letter == 'U') {
    int nr, nl, nt;
    const bool ok = ReadInt(r.f, &nr) && ReadInt(r.f, &nl) && ReadInt(r.f, &nt);
    if (!ok || nr != F201Option1 || nl != F201Option2 || nt != F201Option3) {
      Log("Error in Vegdata file: U data set does not correspond with F 201 data set in control file\n");
      Fail(-5);
    }
    r.sawU = true;
    return true;
  }
  int i, j;
  // A profile record whose i and j do not convert is refused with its line, not taken as the
  // end of the file.
  const ScanSource src{"vegdata", -4};
  const int got = ScanChecked(r.f, src, "%d %d", &i, &j);
  if (got != 2) {
    AtEndOfRecords(r.f, src, got, 2);
    return false;
  }
  r.lastI = i;
  r.lastJ = j;
  if (iTime < 0) iTime = 0;
  ++r.records;
  switch (letter) {
    case 'V':
      // Mode 4 is left alone here: once an N record has been read, later V, A and C records do not
      // change the mode.
      if (VegMode == 0) VegMode = 1;
      else if (VegMode == 2) VegMode = 3;
      ProfileRecord(r, letter, i, j);
      break;
    case 'A':
      if (VegMode == 0) VegMode = 2;
      else if (VegMode == 1) VegMode = 3;
      ProfileRecord(r, letter, i, j);
      break;
    case 'C':
      if (VegMode == 0) VegMode = 2;
      else if (VegMode == 1) VegMode = 3;
      RowsRecord(r, letter, i, j, F201Option1 + 1);
      break;
    case 'N':
      VegMode = 4;
      RowsRecord(r, letter, i, j, 2);
      break;
    default: break;
  }
  return true;
}

void ReadVegdata() {
  Reader r;
  r.f = OpenOptional("vegdata", "r", -4);
  if (!r.f) {
    Log("Could not read 'vegdata' file\n\n");
    Fail(-4);
  }
  iTime = -1;
  VegMode = 0;
  VegErosionMax = 0.0;
  const int nt = F201Option3;
  // The two limits bound the characters taken by the scan itself, not those read inside records.
  // With inumber 10, jnumber 5 and one time set they allow 40 passes of 200, or 8000 characters.
  const long passes = 4L * std::max(inumber, 1) * std::max(nt, 1);
  const long perPass = 40L * std::max(jnumber, 1);
  bool end = false;
  for (long pass = 0; pass < passes && !end; ++pass) {
    for (long k = 0; k < perPass; ++k) {
      const int ch = std::fgetc(r.f);
      if (ch == EOF) {
        end = true;
        break;
      }
      r.lastChar = ch;
      // Other characters are skipped, so a capital V, A, C, N, T or U in text between records
      // would be taken as the start of a record.
      if (ch != 'V' && ch != 'A' && ch != 'C' && ch != 'N' && ch != 'T' && ch != 'U') continue;
      if (!Record(r, static_cast<char>(ch))) break;
    }
  }
  std::fclose(r.f);
  // The U record may be left out only when F 201 is 1 4 1.
  if (!r.sawU && !(F201Option1 == 1 && F201Option2 == 4 && F201Option3 == 1)) {
    Log("Error in vegdata file, U data set is missing\n");
    Fail(-6);
  }
  // With a single time set the T record is optional, so the count is checked only for more.
  if (nt > 1 && r.sets != nt) {
    Log("Error in vegdata file: %d time steps given, while the\n", r.sets);
    Log("F 201 data set in the control file specifies %d data sets\n", nt);
    Fail(-8);
  }
  if (DebugLetter == 'D') {
    Log("Have read %d data sets from vegdata file\n", r.records);
    Log("Last parameters: %c %d %d\n", r.lastChar, r.lastI, r.lastJ);
  }
  VegdataRead = 1;
}

// Time set and weight at time (or erosion measure) t.
void TimeWeight(double t) {
  const int nt = F201Option3;
  const double* times = VegLevels;
  if (nt <= 1) {
    iTime = 0;
    midt = 1.0;
    return;
  }
  // From the last time onward the last set holds alone; nothing is extrapolated.
  if (t >= times[nt - 1]) {
    iTime = nt - 1;
    midt = 1.0;
    return;
  }
  if (t < times[0]) {
    // Before the first set: the first set alone.
    iTime = 1;
    midt = 0.0;
    return;
  }
  // Finds the interval that holds t. With times 0, 100 and 300 and t = 150, iTime becomes 2 and
  // midt 50 / 200 = 0.25, so set 2 counts a quarter and set 1 three quarters.
  iTime = 1;
  for (int k = 1; k <= nt - 1; ++k)
    if (times[k - 1] <= t && t < times[k]) iTime = k;
  midt = (t - times[iTime - 1]) / (times[iTime] - times[iTime - 1] + 1e-20);
}

// Erosion measure of F 514: bed lowering at the lowest vegetated column, never decreasing.
double ErosionMeasure() {
  double lowest = 1e300, e = 0.0;
  for (int i = 2; i <= inumber + 1; ++i)
    for (int j = 2; j <= jnumber + 1; ++j) {
      const int c = BottomCellAt(i, j);
      // Cporosity still holds the values from the reading or from an earlier call, because
      // CellValues runs after this. Without a vegetated bottom cell e stays 0.
      if (!c || !(Cporosity[c] > 100.0) || !(Czcenter[c] < lowest)) continue;
      lowest = Czcenter[c];
      e = (Surfaces && Surfaces[0]) ? Surfaces[0][i][j] - zval[i][j][1] : 0.0;
    }
  const double x = std::max(e, VegErosionMax) + F514_2;
  VegErosionMax = x;
  return x;
}

void ReportPorosity(int c, int i, int j, int b) {
  Log("Error in setting porosity: value (%d) = %le \n", c, Cporosity[c]);
  Log("i=%d,j=%d,b=%d,nx=%d,ny=%d,iTime=%d\n", i, j, b, inumber + 2, jnumber + 2, iTime);
  Log("midt = %le,\n", midt);
  const int nl = std::min(F201Option2, 4);
  for (int k = 0; k < nl; ++k) {
    Log("Bveg[b][iTime][0][%d] = %le,Bveg[b][iTime][1][%d] = %le\n", k, VegParameters[b][iTime][0][k], k,
        VegParameters[b][iTime][1][k]);
    if (iTime >= 1)
      Log("Bveg[b][iTime-1][0][%d] = %le,Bveg[b][iTime-1][1][%d] = %le\n", k, VegParameters[b][iTime - 1][0][k], k,
          VegParameters[b][iTime - 1][1][k]);
  }
}

void CellValues() {
  const int nl = F201Option2;
  for (int i = 2; i <= inumber + 1; ++i)
    for (int j = 2; j <= jnumber + 1; ++j) {
      const int b = ColumnSlot(i, j);
      if (!b) continue;
      double** now = VegParameters[b][iTime];
      // At iTime 0 there is no earlier set, so the same rows stand in and index -1 is never used.
      double** before = iTime >= 1 ? VegParameters[b][iTime - 1] : now;
      ForColumnUp(BottomCellAt(i, j), [&](int c) {
        const double z = Czcenter[c];
        // Each set is evaluated at the cell height first and the results are blended, so the sets
        // may have different levels. With midt 0.25 and values 8 and 4 the cell gets 0.25 x 8 +
        // 0.75 x 4 = 5.
        if (F201Option3 <= 1) Cporosity[c] = VegProfileValue(now[0], now[1], nl, z, false);
        else
          Cporosity[c] = midt * VegProfileValue(now[0], now[1], nl, z, true) +
                         (1.0 - midt) * VegProfileValue(before[0], before[1], nl, z, true);
        if (DebugLetter == 'D' && (Cporosity[c] < -10000000.0 || Cporosity[c] > 1000000.0)) ReportPorosity(c, i, j, b);
      });
    }
}

double BottomArea(int c) {
  const int s = Csurfb[c];
  return (s >= 1 && s <= NoSurfaces) ? Fareas[s] : 0.0;
}

void VelocityTerms(int eq) {
  const double* u = eq == 1 ? Cxvel : eq == 2 ? Cyvel : Czvel;
  // The explicit drag of option 2 acts on U and V only.
  if (eq == 3 && F115Option == 2) return;
  if (eq == 1 && F115Option == 101 && std::fabs(F513_1) > 1e-20) {
    // Shares a total of 1000 x F513_1 among the cells by volume times porosity, for U only. Two
    // cells of equal porosity with volumes 2 and 3 get 0.4 and 0.6 of it. The sum runs over all
    // cells, the source goes to the active ones.
    double sum = 0.0;
    for (int c = 1; c <= NoCells; ++c) sum += Cvolume[c] * Cporosity[c];
    if (sum == 0.0) {
      LogOnce("vegetation source sum", "Vegetation F 115 101: no vegetated volume, no source\n");
      return;
    }
    for (int c = FirstCell; c <= LastCell; ++c) Csource[c] += Cvolume[c] * Cporosity[c] * 1000.0 * F513_1 / sum;
    return;
  }
  // A linear resistance: the coefficient does not depend on the velocity, and F 115 does not
  // choose between implicit and explicit here.
  if (VegMode == 4) {
    for (int c = FirstCell; c <= LastCell; ++c) Cap[c] += 1000.0 * Cvolume[c] * Cporosity[c];
    return;
  }
  const bool area = VegMode == 2;
  if (F115Option == 1) {
    // Cap multiplies the unknown velocity, so one factor |u| here gives a quadratic drag taken
    // implicitly, which also strengthens the central coefficient.
    for (int c = FirstCell; c <= LastCell; ++c)
      Cap[c] += 1000.0 * Ckdist[c] * std::fabs(u[c]) * Cporosity[c] * (area ? BottomArea(c) : 1.0);
  } else if (F115Option == 2 && eq != 3) {
    // The same drag taken explicitly: a force against the velocity. Added with the velocity's
    // own sign it would push the flow on instead of holding it back.
    for (int c = FirstCell; c <= LastCell; ++c)
      Csource[c] -= 1000.0 * Ckdist[c] * u[c] * std::fabs(u[c]) * Cporosity[c] * (area ? BottomArea(c) : 1.0);
  }
}

// Cells without vegetation next to a vegetated cell above or below them.
bool EdgeCell(int c) {
  return Cporosity[c] < 0.01 && (Cporosity[Ccellb[c]] > 0.01 || Cporosity[Ccellt[c]] > 0.01);
}

void EdgeTerms(int eq) {
  // A missing neighbour has number 0, so EdgeCell reads this entry at the bed and at the surface;
  // it must count as unvegetated.
  Cporosity[0] = 0.0;
  const double ks = Roughness;
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (!EdgeCell(c) || !(Ckdist[c] > 0.0)) continue;
    const double h = Ckdist[c];
    const double k = std::max(Ckinen[c], F138_1);
    if (eq == 5) {
      // Log law over the cell height, with F139_2 as lower bound because b divides the source
      // below. For h = 0.5 and ks = 0.05 it is 2.5 ln 300, about 14.3.
      const double b = std::max(F139_2, 2.5 * std::log(30.0 * h / ks));
      const double u2 = Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c] + Czvel[c] * Czvel[c];
      Cap[c] += kEdgeK * std::sqrt(k) * b / h * Cvolume[c];
      Csource[c] += 31.62 * std::sqrt(300.0 * k) / b * u2 / h * Cvolume[c];
    } else {
      // Assigned, not added: the huge coefficient outweighs the neighbours and fixes epsilon at
      // Csource / Cap. For k = 0.01 and h = 0.5 that is 0.1643 x 0.001 / 0.2, about 0.00082.
      Cap[c] = 1e30;
      Csource[c] = kEdgeEpsilon * std::pow(k, 1.5) / (0.4 * h);
    }
  }
}

}  // namespace

// Linear interpolation in height: P[0] below the lowest level, 0 above the highest. For levels 0,
// 1, 2 with values 10, 20, 40, z = 1.5 gives 30. Exactly at the top level, blend gives 0 and the
// other form the top value. With one level a finite z returns before L[1] is read.
double VegProfileValue(const double* L, const double* P, int nl, double z, bool blend) {
  if (nl <= 0) return 0.0;
  if (z < L[0] || (!blend && z == L[0])) return P[0];
  if (blend ? z >= L[nl - 1] : z > L[nl - 1]) return 0.0;
  int e = 1;
  if (blend)
    while (e < nl - 1 && !(z < L[e])) ++e;  // L[e-1] <= z < L[e]
  else
    while (e < nl - 1 && !(z <= L[e])) ++e;  // L[e-1] < z <= L[e]
  const double f = std::max(0.0, L[e] - z) / (L[e] - L[e - 1] + 1e-20);
  return P[e - 1] * f + P[e] * (1.0 - f);
}

void ApplyVegetation() {
  if (!VegParameters || !VegLevels || !Cporosity) {
    LogOnce("vegetation arrays", "Vegetation: the profile arrays do not exist (F 115 must be given in control)\n");
    return;
  }
  if (!VegdataRead) ReadVegdata();
  TimeWeight(stimet);
  // The erosion measure replaces the time as the position between the sets, so VegLevels then
  // holds erosion values.
  if (F514_1 > 0) TimeWeight(ErosionMeasure());
  // Has to follow the choice of sets and precede the terms, which read Cporosity.
  CellValues();
  const int eq = EquationNo;
  if (eq >= 1 && eq <= 3) VelocityTerms(eq);
  else if ((eq == 5 || eq == 6) && VegMode == 4) EdgeTerms(eq);
}
