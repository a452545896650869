// Step lines of the stepped column layers (F 64 9): the faces between columns whose cell
// counts jump at a bed step, followed as lines through the grid points. F64Grid9Table1 holds
// the step on the face between columns (i, j) and (i+1, j), F64Grid9Table2 the step between
// (i, j) and (i, j+1) (the difference of the cell counts, 0 = no step), F64Grid9Table3 the
// smallest step at each grid point, and PointMark the number of step faces at each point.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"

namespace {

// Repair passes of the step lines with F 232 second value 1.
constexpr int kRepairPasses = 10;

int N(int i, int j) { return gridgen::Cells(i, j); }
int& FaceI(int i, int j) { return F64Grid9Table1[i][j]; }
int& FaceJ(int i, int j) { return F64Grid9Table2[i][j]; }
double Bed(int i, int j) { return zval[i][j][1]; }

// Bed slope across the face from column (i0, j0) to column (i1, j1) (the grid-line pairs
// around both column centres) and the step of the cell counts; a step down is recorded where
// the bed rises, a step up where it falls (against the threshold F 232 third value).
int Step(double s, int e) {
  if ((e < -F232_1 && s > F232_3) || (e > F232_1 && s < F232_3)) return e;
  return 0;
}

// The four faces that meet at grid point (i, j).
void PointFaces(int i, int j, int f[4]) {
  f[0] = FaceI(i, j);
  f[1] = FaceI(i, j + 1);
  f[2] = FaceJ(i, j);
  f[3] = FaceJ(i + 1, j);
}

void CountPointFaces(const BlockRecord& b, bool smallest) {
  for (int j = b.jstart - 1; j <= b.jend; ++j)
    for (int i = b.istart - 1; i <= b.iend; ++i) {
      int f[4];
      PointFaces(i, j, f);
      int count = 0, least = 0;
      for (int v : f) {
        if (v == 0) continue;
        ++count;
        least = least == 0 ? std::abs(v) : std::min(least, std::abs(v));
      }
      PointMark[i][j] = count;
      if (smallest) F64Grid9Table3[i][j] = least;
    }
}

// A step line that reaches the block's boundary does not end there.
void BoundaryPoints(const BlockRecord& b) {
  auto raise = [](int i, int j) {
    if (PointMark[i][j] == 1) PointMark[i][j] = 2;
  };
  for (int j = b.jstart - 1; j <= b.jend; ++j) {
    raise(b.istart - 1, j);
    raise(b.iend, j);
  }
  for (int i = b.istart; i <= b.iend - 1; ++i) {
    raise(i, b.jstart - 1);
    raise(i, b.jend);
  }
}

void RepairPass(const BlockRecord& b) {
  for (int j = b.jstart; j <= b.jend - 1; ++j)
    for (int i = b.istart; i <= b.iend - 1; ++i) {
      if (PointMark[i][j] != 1) continue;
      // Two line ends side by side: the face between them goes.
      if (PointMark[i - 1][j] == 1) {
        PointMark[i][j] = PointMark[i - 1][j] = 0;
        FaceJ(i, j) = 0;
      } else if (PointMark[i][j - 1] == 1) {
        PointMark[i][j] = PointMark[i][j - 1] = 0;
        FaceI(i, j) = 0;
      }
      if (PointMark[i][j] != 1) continue;
      // Otherwise the line goes on straight through the point.
      if (FaceI(i, j) != 0 && std::abs(N(i + 1, j + 1) - N(i, j + 1)) > 1)
        FaceI(i, j + 1) = N(i + 1, j + 1) - N(i, j + 1);
      if (FaceI(i, j + 1) != 0 && std::abs(N(i + 1, j) - N(i, j)) > 1) FaceI(i, j) = N(i + 1, j) - N(i, j);
      if (FaceJ(i, j) != 0 && std::abs(N(i + 1, j + 1) - N(i + 1, j)) > 1)
        FaceJ(i + 1, j) = N(i + 1, j + 1) - N(i + 1, j);
      if (FaceJ(i + 1, j) != 0 && std::abs(N(i, j + 1) - N(i, j)) > 1) FaceJ(i, j) = N(i, j + 1) - N(i, j);
    }
  CountPointFaces(b, false);
  BoundaryPoints(b);
}

}  // namespace

void FindStepFaces(const BlockRecord& b) {
  const int is = b.istart, ie = b.iend, js = b.jstart, je = b.jend;
  auto slope = [](double dx, double dy, double dz) { return 0.25 * dz / (0.5 * std::sqrt(dx * dx + dy * dy) + 1e-20); };
  for (int j = js; j <= je; ++j)
    for (int i = is; i <= ie - 1; ++i) {
      const double dx = xcoord[i + 1][j] + xcoord[i + 1][j - 1] - xcoord[i - 1][j] - xcoord[i - 1][j - 1];
      const double dy = ycoord[i + 1][j] + ycoord[i + 1][j - 1] - ycoord[i - 1][j] - ycoord[i - 1][j - 1];
      const double dz = Bed(i + 1, j) + Bed(i + 1, j - 1) - Bed(i - 1, j) - Bed(i - 1, j - 1);
      if (const int e = Step(slope(dx, dy, dz), N(i + 1, j) - N(i, j))) FaceI(i, j) = e;
    }
  for (int j = js; j <= je - 1; ++j)
    for (int i = is; i <= ie; ++i) {
      const double dx = xcoord[i][j + 1] + xcoord[i - 1][j + 1] - xcoord[i][j - 1] - xcoord[i - 1][j - 1];
      const double dy = ycoord[i][j + 1] + ycoord[i - 1][j + 1] - ycoord[i][j - 1] - ycoord[i - 1][j - 1];
      const double dz = Bed(i, j + 1) + Bed(i - 1, j + 1) - Bed(i, j - 1) - Bed(i - 1, j - 1);
      if (const int e = Step(slope(dx, dy, dz), N(i, j + 1) - N(i, j))) FaceJ(i, j) = e;
    }
  CountPointFaces(b, true);
  BoundaryPoints(b);
  if (F232_2 == 1) {
    for (int pass = 0; pass < kRepairPasses; ++pass) RepairPass(b);
    for (int j = js - 1; j <= je; ++j)
      for (int i = is - 1; i <= ie; ++i) {
        int f[4];
        PointFaces(i, j, f);
        int least = 0;
        for (int v : f)
          if (v != 0) least = least == 0 ? std::abs(v) : std::min(least, std::abs(v));
        F64Grid9Table3[i][j] = least;
      }
  }
  // Faces beside step lines take the step of the faces on both sides of them.
  for (int j = js; j <= je; ++j)
    for (int i = is; i <= ie - 1; ++i) {
      const int e = N(i + 1, j) - N(i, j);
      if (FaceI(i, j) != 0 || e == 0) continue;
      if ((FaceJ(i, j) > 1 && FaceJ(i + 1, j) > 1) || (FaceJ(i, j - 1) < -1 && FaceJ(i + 1, j - 1) < -1))
        FaceI(i, j) = e;
    }
  for (int j = js; j <= je - 1; ++j)
    for (int i = is; i <= ie; ++i) {
      const int e = N(i, j + 1) - N(i, j);
      if (FaceJ(i, j) != 0 || e == 0) continue;
      if ((FaceI(i, j) > 1 && FaceI(i, j + 1) > 1) || (FaceI(i - 1, j) < -1 && FaceI(i - 1, j + 1) < -1))
        FaceJ(i, j) = e;
    }
  // An interior end of a step line lowers its corners by one level (never below one level).
  for (int j = js; j <= je - 1; ++j)
    for (int i = is; i <= ie - 1; ++i)
      if (PointMark[i][j] == 1 && PointLayers[i][j] > 1) --PointLayers[i][j];
}
