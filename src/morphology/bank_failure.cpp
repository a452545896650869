// Bank failure: the columns at the edge of the wetted area are tested for the balance of the
// force driving their bottom soil down the slope against friction and cohesion.
#include "morphology/bank_failure.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "surface/groundwater.h"
#include "model/arrays.h"
#include "morphology/grid_walk.h"

using namespace morphology;

namespace {

double GroundwaterOf(int neighbour, int own) {
  const int b = BedOfCell(neighbour);
  return Bgroundwater[b ? b : own];
}

void TestColumn(int i, int j, int c) {
  const int b = BedOfCell(c);
  if (!b) return;
  // Corner points 1..4 of the bottom cell: (i-1, j-1), (i, j-1), (i, j), (i-1, j).
  const int pts[4] = {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]};
  for (int p : pts)
    if (p < 1 || p > NoPoints) return;
  const double z1 = Pz[pts[0]], z2 = Pz[pts[1]], z3 = Pz[pts[2]], z4 = Pz[pts[3]];
  const double h = 0.5 * (z2 - z1 + z3 - z4), f = 0.5 * (z3 + z4 - z1 - z2);
  const double a = std::sqrt(h * h + f * f);
  const double V = 0.4 * Barea[b] * a;
  const double G = 9810.0 * SedimentDensity * SolidFraction * V;
  double D = 0.0;
  if (GroundwaterOption == 0 || !Bgroundwater) {
    const int s = Csurfb[c];
    const double nz = s >= 1 && s <= NoSurfaces ? std::clamp(Fvec_z[s], -1.0, 1.0) : 1.0;
    D = std::tan(std::acos(nz)) * G;
  } else {
    const double gW = GroundwaterOf(Ccellw[c], b), gE = GroundwaterOf(Ccelle[c], b);
    const double gN = GroundwaterOf(Ccelln[c], b), gS = GroundwaterOf(Ccells[c], b);
    const double w = 0.4 * Barea[b] * h * 1000.0 * 9.81 * SedimentDensity;
    const double Di = (gW - gE) * 0.5 * h * 2.0 * Cjdist[c] * 1000.0 * 9.81 + h * w / (2.0 * Cidist[c] + 1e-20);
    const double Dj = (gN - gS) * 0.5 * f * 2.0 * Cidist[c] * 1000.0 * 9.81 + f * w / (2.0 * Cjdist[c] + 1e-20);
    D = std::sqrt(Di * Di + Dj * Dj);
  }
  const double C = F266_3 * Barea[b], R = F266_2 * G;
  if (!(D - C > R)) return;
  const double A = std::max(C, R) + 1e-30;
  const double t = (0.02 + C / A) * 0.4 * a;
  // Grid points of the corners 1..4.
  const int gi[4] = {i - 1, i, i, i - 1}, gj[4] = {j - 1, j - 1, j, j};
  double mean = 0.0;
  for (int k = 0; k < 4; ++k) mean += 0.25 * Bed(gi[k], gj[k]);
  double d[4], sum = 0.0;
  for (int k = 0; k < 4; ++k) {
    d[k] = mean - Bed(gi[k], gj[k]);
    sum += std::fabs(d[k]);
  }
  for (int k = 0; k < 4; ++k) {
    const double move = d[k] / (sum + 1e-20) * t;
    double& z = Bed(gi[k], gj[k]);
    z += move;
    const double lowest = Plane(3, gi[k], gj[k]);
    if (z < lowest) z = lowest;
    Surfaces[1][gi[k]][gj[k]] += move;
  }
}

}  // namespace

void ComputeBankFailure() {
  if (GroundwaterOption > 0) ComputeGroundwater();
  if (F266_1 != 1) return;
  Bedmove[0] = 0.0;
  // Only columns next to a missing column are tested.
  ForEachWetColumn([](const BlockRecord&, int i, int j, int c) {
    if (!(ColumnCell(i, j + 1) && ColumnCell(i, j - 1) && ColumnCell(i + 1, j) && ColumnCell(i - 1, j)))
      TestColumn(i, j, c);
  });
  Cbedcell[0] = 0;
}
