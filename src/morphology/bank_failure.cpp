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
  // The corners are shared with the neighbouring columns, and a corner on the edge of the
  // wetted area carries less bed than one inside: the corners move toward their mean weighed by
  // the area each carries, so that the failure moves soil without making or losing any.
  double w[4], wsum = 0.0, mean = 0.0;
  for (int k = 0; k < 4; ++k) {
    w[k] = CarriedArea(gi[k], gj[k]);
    wsum += w[k];
    mean += w[k] * Bed(gi[k], gj[k]);
  }
  if (!(wsum > 0.0)) return;
  mean /= wsum;
  double d[4], sum = 0.0;
  for (int k = 0; k < 4; ++k) {
    d[k] = mean - Bed(gi[k], gj[k]);
    sum += std::fabs(d[k]);
  }
  // A corner comes down no further than its lowest movable level; the corners that rise take
  // only what the others gave.
  double move[4], given = 0.0, raised = 0.0;
  for (int k = 0; k < 4; ++k) {
    move[k] = d[k] / (sum + 1e-20) * t;
    if (move[k] < 0.0) {
      move[k] = std::max(move[k], std::min(0.0, Plane(3, gi[k], gj[k]) - Bed(gi[k], gj[k])));
      given -= w[k] * move[k];
    } else {
      raised += w[k] * move[k];
    }
  }
  const double scale = raised > 0.0 ? given / raised : 0.0;
  for (int k = 0; k < 4; ++k) MoveBed(gi[k], gj[k], move[k] > 0.0 ? move[k] * scale : move[k]);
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
