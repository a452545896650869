// The roughness of a column with bed points is the mean distance of its points from the
// plane of its bottom face, times F 295; a column without points takes a value spread from
// its neighbours by the two-dimensional Laplace-type equation on the bottom cells, whose
// columns with points are fixed.
#include "gridgen/bed_roughness_points.h"

#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "grid/geodata.h"
#include "grid/plane_predicates.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "solver/surface_equation.h"

namespace {

// A column with bed points keeps its value in the spreading.
constexpr double kFixed = 1e20;
// The Gauss-Seidel cycles of the bottom-cell equation.
constexpr int kSpreadMethod = 4;

int BottomCell(int i, int j) {
  if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0;
  const double v = zval[i][j][0];
  const int c = v >= 1 && v <= NoCells ? static_cast<int>(v) : 0;
  return c;
}

template <class F>
void ForWetColumnsOfBlock1(F f) {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j)
      if (const int c = BottomCell(i, j)) f(i, j, c);
}

// Coupling of c with its neighbour across face s: the face's area times c's half length
// toward the neighbour.
double Coupling(int neighbour, int face, double halfLength) {
  if (neighbour <= 0 || face <= 0) return 0.0;
  return Fareas[face] * halfLength;
}

}  // namespace

int MakeBedRoughnessFromPoints() {
  if (NoGeoPoints <= 0) ReadGeodata();
  if (NoGeoPoints <= 0) return 0;
  double* const saved = Cf;
  Cf = Croughness;
  ForWetColumnsOfBlock1([](int, int, int c) {
    Can[c] = Coupling(Ccelln[c], Csurfn[c], Cjdist[c]);
    Cas[c] = Coupling(Ccells[c], Csurfs[c], Cjdist[c]);
    Cae[c] = Coupling(Ccelle[c], Csurfe[c], Cidist[c]);
    Caw[c] = Coupling(Ccellw[c], Csurfw[c], Cidist[c]);
    Cap[c] = Can[c] + Cas[c] + Cae[c] + Caw[c] + 1e-20;
  });
  ForWetColumnsOfBlock1([](int, int, int c) {
    const int b = Csurfb[c];
    const double nx = b > 0 ? Fvec_x[b] : 0.0, ny = b > 0 ? Fvec_y[b] : 0.0, nz = b > 0 ? Fvec_z[b] : 1.0;
    const double qx = Cxcenter[c], qy = Cycenter[c], qz = Czcenter[c] - Ckdist[c];
    int count = 0;
    double sum = 0.0;
    for (int p = 0; p < NoGeoPoints; ++p) {
      if (GeodataPointInCell(p, c) != 1) continue;
      ++count;
      sum += std::fabs(nx * (GeoX[p] - qx) + ny * (GeoY[p] - qy) + nz * (GeoZ[p] - qz));
    }
    Croughness[c] = F295_1 * sum / (count + 1e-10);
    if (count > 0) {
      Cap[c] = kFixed;
      Csource[c] = Croughness[c] * kFixed;
    } else {
      // A column without points takes its value from its neighbours alone.
      Csource[c] = 0.0;
    }
  });
  SolveSurfaceEquation(kSpreadMethod);
  Cf = saved;

  FILE* f = std::fopen("bedrough.new", "w");
  if (!f) {
    SetStatusText("have not used 'bedrough.new' file ");
    return 1;
  }
  ForWetColumnsOfBlock1([&](int i, int j, int c) {
    const double k = Croughness[c];
    if (!std::isfinite(k)) return;  // never written; the column keeps its roughness
    std::fprintf(f, "B %d %d %lf\n", i, j, k);
    Croughness2D[i][j] = k;
    const int b = Cbedcell ? Cbedcell[c] : 0;
    if (Broughness && b > 0 && b < BedCellCapacity) Broughness[b] = k;
  });
  std::fclose(f);
  return 1;
}
