/*
 * Appends item values to the text file timeo and keeps run totals for a closing average.
 * WriteTimeSeries picks one record by simulated time and walks its items in order; an item's
 * letter selects a cell value, a global total or a helper that computes from the shared grid and
 * flow arrays. Items r and o also add to the global sums, so LogTimeSeriesAverages has to run
 * after the calls it averages. A cell or grid point outside the grid gives 0 and a log message,
 * which keeps the columns in place.
 */
#include "output/timeseries.h"

#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "control/timei.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/surface_state.h"
#include "output/file_names.h"
#include "output/out_file.h"
#include "sediment/sediment_state.h"

double ShearForceSums[4] = {0.0, 0.0, 0.0, 0.0};
double DepthSum = 0.0;
int DepthSumCount = 0;

namespace {
// The three totals are cleared together because the sums are later divided by the count; clearing
// only some would mix samples of two runs.
const RunStartReset kFreshRun([] {
  for (double& s : ShearForceSums) s = 0.0;
  DepthSum = 0.0;
  DepthSumCount = 0;
});
}  // namespace

namespace {

// Cell numbers start at 1, and a neighbour entry of 0 means there is none, so 0 fails here.
bool ValidCell(int c) { return c >= 1 && c <= NoCells && c < CellCapacity; }
bool InGrid(int i, int j) { return i >= 0 && i < StructRows && j >= 0 && j < StructCols; }

// A null array takes the same path as a bad cell number; item q relies on this when its
// constituent row does not exist.
double CellValue(const double* a, int c, char letter) {
  if (a && ValidCell(c)) return a[c];
  LogOnce("timeo cell", "timeo: cell %d of item %c is not a cell of the grid; 0 written\n", c, letter);
  return 0.0;
}

// Only i and j are checked. The caller must pass a k that exists in zval; the calls here use 1 or
// znumber.
double Level(int i, int j, int k, char letter) {
  if (zval && InGrid(i, j)) return zval[i][j][k];
  LogOnce("timeo point", "timeo: grid point (%d,%d) of item %c lies outside the grid; 0 written\n", i, j, letter);
  return 0.0;
}

// The cell above or below c, 0 when there is none.
int Up(int c) { return ValidCell(Ccellt[c]) ? Ccellt[c] : 0; }
int Down(int c) { return ValidCell(Ccellb[c]) ? Ccellb[c] : 0; }

// Sum of the half heights from c up (up = true) or down the column.
double HalfHeights(int c, bool up) {
  double h = 0.0;
  // The sum includes c itself, and c = 0 gives 0. The step limit ends the walk even if the
  // neighbour links form a loop. Half heights 0.1, 0.2 and 0.2 give 0.5, so callers double the
  // result to get a depth of 1.0.
  for (int steps = 0; c > 0 && steps <= znumber + 2; ++steps) {
    h += Ckdist[c];
    c = up ? Up(c) : Down(c);
  }
  return h;
}

double Surface(const double* a, int s) { return Get(a, s, SurfaceCapacity); }

// Mean water depth over all columns (twice the half heights from each bottom cell up).
double MeanDepth() {
  double sum = 0.0;
  int columns = 0;
  for (int c = 1; c <= NoCells && c < CellCapacity; ++c) {
    // A cell with nothing below it stands for its column, so each column is counted once. Columns
    // weigh the same whatever their area: half sums of 1.0 and 2.0 give 2 * 3.0 / 2 = 3.0.
    if (Ccellb[c] != 0) continue;
    sum += HalfHeights(c, true);
    ++columns;
  }
  if (columns == 0) {
    LogOnce("timeo depth", "timeo: no water column for the mean depth (item r); 0 written\n");
    return 0.0;
  }
  return 2.0 * sum / columns;
}

// Pressure gradient component of top cell c along one grid direction.
double Gradient(int c, int plus, int minus, double half) {
  // With both neighbours the centres lie four half widths apart if the cells are equally wide,
  // with one neighbour two. Pressures 120 and 80 with a half width of 5 give 40 / 20 = 2.
  const bool p = ValidCell(plus), m = ValidCell(minus);
  if (half <= 0.0) return 0.0;
  if (p && m) return (Cpres[plus] - Cpres[minus]) / (4.0 * half);
  if (p) return (Cpres[plus] - Cpres[c]) / (2.0 * half);
  if (m) return (Cpres[minus] - Cpres[c]) / (2.0 * half);
  return 0.0;
}

// Forces in newton: 0 bed shear, 1 weight component along a sloping water surface, 2 bed
// shear from the log law, 3 pressure gradient over the water body.
double Force(int kind) {
  double sum = 0.0;
  for (int c = 1; c <= NoCells && c < CellCapacity; ++c) {
    // In a column one cell deep the same cell is both bottom and top, so it counts for the bed
    // kinds and the surface kinds alike.
    const bool bottom = Ccellb[c] == 0, top = Ccellt[c] == 0;
    switch (kind) {
      case 0:
        if (bottom) sum += 300.0 * Ckinen[c] * Surface(Fareas, Csurfb[c]);
        break;
      case 1:
        if (top) {
          // Rounding can push the normal component just past 1, where acos returns NaN and would
          // spoil the whole sum. A level surface has nz = 1 and adds nothing; nz = 0.8 gives a
          // slope of 0.75.
          const double nz = std::max(-1.0, std::min(1.0, Surface(Fvec_z, Csurft[c])));
          sum += 19600.0 * HalfHeights(c, false) * std::tan(std::acos(nz)) * Surface(Fareas, Csurft[c]);
        }
        break;
      case 2:
        if (bottom) {
          const double r = Croughness ? Croughness[c] : 0.0;
          const double arg = r > 0.0 ? 30.0 * Ckdist[c] / r : 0.0;
          // A roughness of 30 half heights or more leaves no logarithmic layer in the cell.
          if (r > 0.0 && arg <= 1.0) {
            LogOnce("timeo log law", "timeo: roughness above the bottom-cell height in cell %d; its bed shear "
                    "(item o 2) is left out\n", c);
            break;
          }
          // The check above keeps log(arg) positive; arg = 1 would divide by zero. A half height
          // of 0.5 and a roughness of 0.1 give arg = 150 and f of about 0.08. Zero roughness gives
          // f = 0 and no shear.
          const double f = r > 0.0 ? 0.4 / std::log(arg) : 0.0;
          const double u2 = Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c];
          sum += 1000.0 * u2 * f * f * Get(Barea, Cbedcell ? Cbedcell[c] : 0, BedCellCapacity);
        }
        break;
      case 3:
        if (top) {
          const double gx = Gradient(c, Ccelle[c], Ccellw[c], Cidist[c]);
          const double gy = Gradient(c, Ccelln[c], Ccells[c], Cjdist[c]);
          sum += 2.0 * HalfHeights(c, false) * std::sqrt(gx * gx + gy * gy) * Surface(Fareas, Csurft[c]);
        }
        break;
      default:
        return 0.0;
    }
  }
  return sum;
}

// Mean over the grid lines istart + 3 .. iend - 4 of block 1 of the widest eroded run and
// of the wetted width.
void Widths(double* eroded, double* wetted) {
  const BlockRecord& r = BlockTable[1];
  double runSum = 0.0, wetSum = 0.0;
  int lines = 0;
  for (int m = r.istart + 3; m <= r.iend - 4; ++m) {
    // These two corners bound all indices used below, which run over m - 1 to m and jstart - 1 to
    // jend.
    if (!InGrid(m, r.jstart - 1) || !InGrid(m - 1, r.jend) || !zval || !xcoord || !ycoord) continue;
    ++lines;
    double run = 0.0, widest = 0.0;
    for (int j = r.jstart; j <= r.jend; ++j) {
      const double vx = xcoord[m][j] + xcoord[m - 1][j] - xcoord[m][j - 1] - xcoord[m - 1][j - 1];
      const double vy = ycoord[m][j] + ycoord[m - 1][j] - ycoord[m][j - 1] - ycoord[m - 1][j - 1];
      // Half the length of the summed edge vectors on lines m and m - 1, which is the width midway
      // between them. Two edges of (0, 4) sum to (0, 8) and give 4.
      const double w = 0.5 * std::sqrt(vx * vx + vy * vy);
      if (zval[m][j][0] >= 1.0) wetSum += w;
      double initial = 0.0, bed = 0.0;
      for (const auto& [a, b] : {std::pair{m, j}, {m - 1, j}, {m, j - 1}, {m - 1, j - 1}}) {
        initial += Surfaces ? Surfaces[0][a][b] : 0.0;
        bed += zval[a][b][1];
      }
      // Bed lowering is averaged over the four corners of the cell. Only adjoining eroded cells
      // add up: eroded widths 2 and 3, an uneroded cell, then 4 give runs of 5 and 4, and 5 is
      // kept.
      if ((initial - bed) / 4.0 > F94Value1) {
        run += w;
        widest = std::max(widest, run);
      } else {
        run = 0.0;
      }
    }
    runSum += widest;
  }
  *eroded = runSum / (lines + 1e-20);
  *wetted = wetSum / (lines + 1e-20);
}

// The centre of the first listed cell of the last of the second to eighth constituent
// releases of constituent p.
bool ReleasePoint(int p, double* x, double* y) {
  bool found = false;
  for (int r = 1; r <= 7 && r < kReleases; ++r) {
    const ConstituentRelease& rel = ConstituentReleases[r];
    if (rel.constituent != p || rel.count < 1 || !ValidCell(rel.cells[0])) continue;
    *x = Cxcenter[rel.cells[0]];
    *y = Cycenter[rel.cells[0]];
    // The loop goes on after a match, so a later release of the same constituent replaces the
    // point.
    found = true;
  }
  return found;
}

// The column with the largest mean of constituent p: its top cell and the mean.
void LargestColumnMean(int p, int* topCell, double* largest) {
  *topCell = 0;
  *largest = 0.0;
  if (!Cwq || p < 0 || p >= ConstituentRows || !Cwq[p]) return;
  for (int t = 1; t <= NoCells && t < CellCapacity; ++t) {
    if (Ccellt[t] != 0) continue;
    double sum = 0.0;
    int n = 0;
    for (int c = t, steps = 0; c > 0 && steps <= znumber + 2; c = Down(c), ++steps) {
      sum += Cwq[p][c];
      ++n;
    }
    // Cells count equally whatever their height. The divisor is at least 1, since the top cell
    // itself is always summed.
    const double mean = sum / n;
    // The strict comparison from 0 keeps the first of equal columns and leaves topCell at 0 when
    // no mean is positive; item m then writes a distance of 0.
    if (mean > *largest) {
      *largest = mean;
      *topCell = t;
    }
  }
}

// Mean concentrations of every discharge group with surfaces, rows 0 .. NoSizes.
void GroupConcentrations(OutFile& out) {
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (d.surfaces <= 0) continue;
    double V = 0.0, C[51] = {};
    // C has 51 entries, so row 50 is the last that fits.
    const int rows = std::min(NoSizes, 50);
    for (int k = 0; k < d.surfaces && k < kGroupMaxSurfaces; ++k) {
      const int s = d.surf[k];
      if (s < 1 || s >= SurfaceCapacity) continue;
      const int c = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
      if (!ValidCell(c)) continue;
      V += Cvolume[c];
      // Weighting by volume: cells of 2 and 6 with concentrations 0.1 and 0.3 give 2.0 / 8 = 0.25.
      // A cell behind two listed surfaces enters twice.
      for (int r = 0; r <= rows; ++r) C[r] += Get2(Cconc, r, SizeRows, c, CellCapacity) * Cvolume[c];
    }
    out.Print("A %d", g);
    for (int r = 0; r <= rows; ++r) out.Print(" %10.6e", out.Value(C[r] / (V + 1e-30)));
    out.Print("  ");
  }
}

}  // namespace

void WriteTimeSeries() {
  if (NoTimeoRecords <= 0) return;
  const int last = std::min(NoTimeoRecords, kTimeoCapacity) - 1;
  int chosen = last;
  // The array order decides, not the closest time. With times 100, 50 and 0 at stimet 60 the
  // second record is taken; at exactly 50 the comparison fails and the third is.
  for (int r = 0; r <= last; ++r)
    if (TimeoRecords[r].time < stimet) {
      chosen = r;
      break;
    }
  const TimeoRecord& rec = TimeoRecords[chosen];

  OutFile out(CreateOrExit("timeo", "a"), "timeo");
  out.Print("%10.4e ", out.Value(stimet));
  bool referenceTaken = false, haveReference = false;
  double refX = 0.0, refY = 0.0;
  for (int l = 0; l < rec.count && l < kTimeoItems; ++l) {
    const char letter = rec.letter[l];
    const int p = rec.value[l], i = rec.hzValue[l], j = rec.hzSecond[l];
    auto cell = [&](const double* a) { out.Print("%10.6e ", out.Value(CellValue(a, p, letter))); };
    switch (letter) {
      case 'u': cell(Cxvel); break;
      case 'v': cell(Cyvel); break;
      case 'w': cell(Czvel); break;
      case 'p': cell(Cpres); break;
      case 'k': cell(Ckinen); break;
      case 'e': cell(Cepsilon); break;
      case 'd': cell(Cgamma); break;
      case 'q': {
        // For item q the constituent comes from index, while value still holds the cell number.
        const int m = rec.index[l];
        cell(Cwq && m >= 0 && m < ConstituentRows ? Cwq[m] : nullptr);
        break;
      }
      case 'h': out.Print("%10.6e ", out.Value(Level(i, j, znumber, letter))); break;
      case 'z': out.Print("%10.6e ", out.Value(Level(i, j, 1, letter))); break;
      case 'n': out.Print("%d ", NoCells); break;
      case 'g': {
        // The discharge of the group the item names (g without a number, or g 0: group 1).
        int group = p == 0 ? 1 : p;
        if (group < 1 || group > 9) {
          LogOnce("timeo group", "timeo: item g %d names no discharge group (they are 1 to 9); 0 is written for it\n",
                  p);
          out.Print("%lf ", 0.0);
          break;
        }
        // A group the grid gives no surfaces holds the unset -1 l/s, which is no discharge.
        if (DischargeGroups[group].surfaces <= 0) {
          LogOnce("timeo empty group",
                  "timeo: item g %d names discharge group %d, which has no surfaces in this grid; 0 is written for it\n",
                  p, group);
          out.Print("%lf ", 0.0);
          break;
        }
        out.Print("%lf ", out.Value(GroupDischarge[group]));
        break;
      }
      case 's': out.Print("%lf ", out.Value(BedVolumeChange)); break;
      case 'x': out.Print("%10.5le ", out.Value(MaxDefectPercent)); break;
      case 't': out.Print("%10.5le %10.5le ", out.Value(GroupPressure1), out.Value(GroupPressure2)); break;
      case 'b':
        out.Print("%lf %lf %lf ", out.Value(BackwaterRise), out.Value(BackwaterSlopeFactor),
                  out.Value(PressureLevelFactor));
        break;
      case 'y': {
        const BlockRecord& r = BlockTable[1];
        // Integer division picks the middle row: jend 11 gives row 6.
        const int row = r.jend / 2 + 1;
        out.Print("%lf %lf ", out.Value(Level(r.istart - 1, row, znumber, letter)),
                  out.Value(Level(r.iend, row, znumber, letter)));
        break;
      }
      case 'f':
        out.Print("Cont: B I O R %10.6e %10.6e %10.6e %10.6e\n", out.Value(BedchangeMassTotal),
                  out.Value(InflowMassTotal), out.Value(OutflowMassTotal),
                  out.Value(MaxResidual[4]));
        break;
      case 'a': GroupConcentrations(out); break;
      case 'r': {
        const double depth = MeanDepth();
        out.Print("%lf ", out.Value(depth));
        DepthSum += depth;
        ++DepthSumCount;
        break;
      }
      case 'o': {
        const double force = out.Value(Force(p));
        out.Print("%10.5le ", force);
        // Force returns 0 for an unknown kind, but that kind must not index the four sums.
        if (p >= 0 && p <= 3) ShearForceSums[p] += force;
        break;
      }
      case 'i': {
        double eroded, wetted;
        Widths(&eroded, &wetted);
        out.Print("%lf %lf", out.Value(eroded), out.Value(wetted));
        break;
      }
      case 'm': {
        // The reference point is looked up at the first item m of the line and reused by later
        // ones.
        if (!referenceTaken) {
          referenceTaken = true;
          haveReference = ReleasePoint(p, &refX, &refY);
          if (!haveReference)
            LogOnce("timeo release", "timeo: no release of constituent %d in the grid file; the distance of "
                    "item m is written as 0\n", p);
        }
        int top;
        double largest;
        LargestColumnMean(p, &top, &largest);
        double distance = 0.0;
        if (haveReference && top > 0) distance = std::hypot(Cxcenter[top] - refX, Cycenter[top] - refY);
        out.Print("%10.6e %10.6e", out.Value(distance), out.Value(largest));
        break;
      }
      // An unknown letter writes no column, so the values after it move one place left.
      default: break;
    }
  }
  out.Print("\n");
  out.Close();
}

void LogTimeSeriesAverages() {
  if (DepthSumCount <= 0) return;
  // Only item r advances this count, while the shear sums grow with item o. Requests with o but
  // without r therefore log nothing.
  const double n = DepthSumCount;
  Log("Time-averaged depth: %lf m, shears: %10.5le %10.5le %10.5le %10.5le Newton\n", DepthSum / n,
      ShearForceSums[0] / n, ShearForceSums[1] / n, ShearForceSums[2] / n, ShearForceSums[3] / n);
}
