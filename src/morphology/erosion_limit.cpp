/*
 * Picks an erosion depth for one column by F447_1, holds it at 0 from below and sums layers
 * downward to find where it ends. The depth is returned negated; the layer goes to the shared
 * BlayerLimit, if allocated. The two vector helpers keep no state.
 */
#include "morphology/erosion_limit.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"

namespace {

double Thickness(int l, int b) { return BSedDistrib[l][0][b]; }

// The depth the column may erode, before it is held at 0 from below.
double ErodibleDepth(int b, double dref, double fallback) {
  const int t = std::clamp(BlayerTop[b], 0, NoLayers);
  const double d1 = SedimentSize[1], d2 = NoSizes >= 2 ? SedimentSize[2] : SedimentSize[1];
  const bool sizes2 = NoSizes >= 2 && Bbedchange;
  switch (F447_1) {
    // A bed already lowered deepens the limit: dref 0.05 with Bedmove -0.02 gives 0.07.
    case 0: return dref - Bedmove[b];
    case 1: return d1 - Bedmove[b];
    case 2: return std::max(d1, -Bedmove[b]);
    case 3: return std::max(dref, -Bedmove[b]);
    case 4: return Bbedchange ? (d1 - Bbedchange[1][b]) * 0.5 : fallback;
    case 5:
      // Needs the bed change of two sizes.
      if (!sizes2) return fallback;
      // The tighter size governs; 0.05 keeps the divisor above 0 where a fraction is 0.
      return std::min((d1 - Bbedchange[1][b]) * 0.5 / (BSedDistrib[t][1][b] + 0.05),
                      (d2 - Bbedchange[2][b]) * 0.5 / (BSedDistrib[t][2][b] + 0.05));
    case 6: return d1;
    case 7: return dref;
    case 8: return Thickness(t, b);
    case 9: return t >= 1 ? Thickness(t, b) + Thickness(t - 1, b) : Thickness(t, b);
    default: return fallback;
  }
}

}  // namespace

double BedChangeLimit(int b, double dref, double fallback) {
  const double E = std::max(ErodibleDepth(b, dref, fallback), 0.0);
  const int t = std::clamp(BlayerTop[b], 0, NoLayers);
  int n = t;
  double sum = 0.0;
  for (; n >= 1; --n) {
    sum += Thickness(n, b);
    // With E 0.12 and layers of 0.05 over 0.10, the sum 0.15 stops at the second.
    if (sum > E) break;
  }
  if (BlayerLimit) BlayerLimit[b] = std::max(n, 0);
  return -E;
}

double CrossProduct2D(double a, double b, double c, double d) { return a * d - b * c; }

double AngleFromComponents(double a, double b, double c, double d, double e) {
  const double cross = a * e - b * d;
  // Including cross in the root keeps asin's argument within 1; 1e-20 avoids 0/0 for all-zero
  // input.
  return std::asin(std::fabs(cross) / (std::sqrt((c * e) * (c * e) + (c * d) * (c * d) + cross * cross) + 1e-20));
}
