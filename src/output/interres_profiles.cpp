/*
 * Writes vertical profiles of the bed layers at chosen points, and separately condenses selected
 * size fractions of each bed cell into one number. WriteInterresProfiles picks the points that are
 * due and hands each to Profile, which finds the nearest grid point and averages the four bed
 * cells around it, layer by layer from the top down. SumFractionClasses fills Bfractionsum. Both
 * read the layers through Thickness and Fraction, which share one table per layer.
 */
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "output/file_names.h"
#include "output/interpol.h"
#include "output/out_file.h"

namespace {

// While false, the next write opens the files with "w"; afterwards they are opened with "a", so
// that profiles of later times collect below the earlier ones.
bool ProfilesStarted = false;
const RunStartReset kFreshRun([] {
  ProfilesStarted = false;
});

// Depth below the bed surface from which "interres40" sums the layers.
constexpr double kSummedDepth = 0.3;

double Thickness(int layer, int b) {
  // Row 0 of a layer's table holds the thickness; rows from 1 up hold the size fractions, so size
  // numbers are 1-based.
  if (!BSedDistrib || layer < 0 || layer >= LayerRows) return 0.0;
  return Get2(BSedDistrib[layer], 0, SizeRows, b, BedCellCapacity);
}
double Fraction(int layer, int s, int b) {
  if (!BSedDistrib || layer < 0 || layer >= LayerRows) return 0.0;
  return Get2(BSedDistrib[layer], s, SizeRows, b, BedCellCapacity);
}

// Bed cell of column (i, j), 0 when none.
int BedCellAt(int i, int j) {
  return BedCellOf && i >= 0 && i < StructRows && j >= 0 && j < StructCols ? BedCellOf[i][j] : 0;
}

// The grid point (k, l) of block 1 nearest to (x, y).
bool NearestGridPoint(double x, double y, int* k, int* l) {
  const BlockRecord& r = BlockTable[1];
  // Also the search limit: a point farther than this from the whole grid finds nothing. On equal
  // distances the first grid point met is kept.
  double nearest = 1000000.0;
  bool found = false;
  // Stopping one short of iend and jend keeps the columns k+1 and l+1, which Profile reads, inside
  // the block.
  for (int i = r.istart; i <= r.iend - 1; ++i)
    for (int j = r.jstart; j <= r.jend - 1; ++j) {
      if (i < 0 || i >= StructRows || j < 0 || j >= StructCols || !xcoord) continue;
      const double dx = xcoord[i][j] - x, dy = ycoord[i][j] - y;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < nearest) {
        nearest = d;
        *k = i;
        *l = j;
        found = true;
      }
    }
  return found;
}

void Profile(OutFile& f30, OutFile* f40, int p) {
  int k = 0, l = 0;
  if (!NearestGridPoint(InterpolX[p], InterpolY[p], &k, &l)) return;
  // The grid point is a corner of the columns (k, l), (k+1, l), (k, l+1) and (k+1, l+1).
  const int cells[4] = {BedCellAt(k, l), BedCellAt(k + 1, l), BedCellAt(k, l + 1), BedCellAt(k + 1, l + 1)};
  f30.Print("F %lf %lf %lf sec.  ", f30.Value(InterpolX[p]), f30.Value(InterpolY[p]), f30.Value(stimet));
  if (f40) f40->Print("F %lf %lf %lf sec.  ", f40->Value(InterpolX[p]), f40->Value(InterpolY[p]), f40->Value(stimet));
  const int topLayer = BlayerTop && cells[0] >= 1 && cells[0] < BedCellCapacity ? BlayerTop[cells[0]] : 0;
  double depth = 0.0, weightSum = 0.0;
  std::vector<double> weighted(NoSizes + 1, 0.0);
  bool summed = false;
  int layersSummed = 0;
  for (int L = std::min(topLayer, LayerRows - 1); L >= 1; --L) {
    double thick = 0.0;
    for (int b : cells) thick += Thickness(L, b);
    const double mean = thick / 4.0;
    // The depth printed is the middle of the layer: mean thicknesses 0.1 and 0.2 give 0.05 and
    // 0.2.
    f30.Print("%d %lf ", L, f30.Value(depth + 0.5 * mean));
    for (int s = 1; s <= NoSizes; ++s) {
      double sum = 0.0;
      for (int b : cells) {
        sum += Fraction(L, s, b);
        // Weighted by each cell's own thickness, unlike the plain mean for f30. Two cells with
        // fraction 0.2 and thickness 0.1 and two with 0.6 and 0.3 give 0.5 here, 0.4 there.
        weighted[s] += Fraction(L, s, b) * Thickness(L, b);
      }
      f30.Print("%lf ", f30.Value(sum / 4.0));
    }
    f30.Print("\n");
    weightSum += thick;
    ++layersSummed;
    depth += mean;
    // The layer that passes the limit counts whole: layers of 0.2 give one line with depth 0.4 and
    // 2 layers.
    if (f40 && !summed && depth > kSummedDepth) {
      summed = true;
      f40->Print("Thick: %lf No_layers: %d Frac: ", f40->Value(depth), layersSummed);
      for (int s = 1; s <= NoSizes; ++s) f40->Print("%lf ", f40->Value(weighted[s] / (weightSum + 1e-20)));
      f40->Print("\n");
    }
  }
}

}  // namespace

void WriteInterresProfiles() {
  if (NoInterpolPoints == -1) ReadInterpolPoints();
  if (NoInterpolPoints < 0) return;
  const char* mode = ProfilesStarted ? "a" : "w";
  OutFile f30(CreateOrExit("interres30", mode), "interres30");
  OutFile* f40 = nullptr;
  // With a null file Print and Close do nothing, so it can be closed below whether or not it was
  // opened.
  OutFile layers40(nullptr, "interres40");
  if (NoLayers >= 3) {
    layers40.f = CreateOrExit("interres40", mode);
    f40 = &layers40;
  }
  ProfilesStarted = true;
  for (int p = 0; p < NoInterpolPoints; ++p) {
    // A point is written once, at the first call after its time has passed; a time equal to stimet
    // still waits.
    if (!InterpolPending[p] || !(InterpolTime[p] < stimet)) continue;
    InterpolPending[p] = 0;
    Profile(f30, f40, p);
  }
  f30.Close();
  layers40.Close();
}

void SumFractionClasses() {
  if (F433Option <= 0 || !Bfractionsum || !BSedDistrib || !BlayerTop) return;
  static const std::vector<int> kTracerSizes[] = {
      {3, 5, 7, 9},
      {3, 4, 6, 7, 9, 10, 12, 13},
      {2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17},
      {3, 5, 7, 9, 11, 13, 15, 17, 19, 21},
  };
  const std::vector<int>* sizes = nullptr;
  switch (NoSizes) {
    case 10: sizes = &kTracerSizes[0]; break;
    case 14: sizes = &kTracerSizes[1]; break;
    case 18: sizes = &kTracerSizes[2]; break;
    case 22: sizes = &kTracerSizes[3]; break;
    // Any other number of sizes leaves Bfractionsum as it was.
    default: return;
  }
  const int bedCells = NoBedCells < BedCellCapacity ? NoBedCells : BedCellCapacity - 1;
  for (int b = 1; b <= bedCells; ++b) {
    double T = 0.0, S = 0.0;
    for (int L = std::min(BlayerTop[b], LayerRows - 1); L >= 0; --L) {
      const double t = Thickness(L, b);
      double share = 0.0;
      for (int s : *sizes) share += Fraction(L, s, b);
      T += t;
      S += t * share;
      // The layer that passes F433_2 is included whole. With a limit of 0.05, thicknesses 0.03 and
      // 0.04 and shares 0.5 and 0.2 give 0.023 / 0.07, about 0.33.
      if (T > F433_2) break;
    }
    Bfractionsum[b] = S / (T + 1e-20);
  }
}
