#include "sediment/bed_forms.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"

double BedFormRoughness(double D, double h) { return 1.1 * D * (1.0 - std::exp(-25.0 * D / (7.3 * h))); }

double BedFormHeight(int formula, const BedFormInput& in) {
  const double h = in.h;
  if (!(h > 0.0)) return 0.0;
  if (formula == 0 || formula == 1) {
    // Van Rijn's dune height: grows with the transport stage, washed out above a stage of 25.
    const double T = in.stage;
    double D = T <= 25.0 ? 0.11 * h * std::pow(in.dm / h, 0.3) * (1.0 - std::exp(-0.5 * T)) * (25.0 - T) : 0.0;
    if (formula == 0) {
      D = std::min(D, 0.5 * in.thick);
      D = std::min(D, 3.0 * h);
    }
    return D;
  }
  // Formulas 2 and 3: from the Froude number of the depth-averaged flow. The height tends to
  // 0 with the Froude number (as Fr^0.29), so still water has no bed forms.
  const double Fr = in.V / std::sqrt(9.81 * h);
  const double Fr2 = Fr * Fr;
  if (!(Fr2 > 1e-20)) return 0.0;
  const double X = in.tau / (9810.0 * h) - 0.0168 * std::pow(in.dm / h, 0.33) * Fr2;
  const double ratio = std::pow(6.28 * Fr2, 1.2) * std::max(X, 0.0) / (F476Coef * Fr2);
  return std::min(std::pow(ratio, 0.73), 2.0) * h;
}

void UpdateBedFormHeight(int b, int c, const BedFormInput& in, int L) {
  double D = BedFormHeight(F476_1, in);
  if (F103_1 == 2) {
    // The bed form grows or decays at the rate the bed load can fill or empty it.
    double load = 0.0;
    for (int s = 1; s <= NoSizes; ++s) load += Bconc[s][b] * BSedDistrib[L][s][b];
    const double speed = std::hypot(Cxvel[c], Cyvel[c]);
    const double num = 2.0 * Ckdist[c] * speed * TimeStep * load;
    const double den = 7.3 * D * 0.5 * in.h;
    const double rate = den > 1e-30 ? num / den : (num > 0.0 ? 1.0 : 0.0);
    D = D - (D - Bformheight[b]) * (1.0 - std::min(rate, 1.0));
  }
  Bformheight[b] = D;
}

void UpdateBedRoughness(int b, const BedFormInput& in) {
  if (BedroughFlag < 2 || BedroughFlag > 6) return;
  if (F103_1 < 0 || F103_1 > 3) return;
  const double kg = F398_1 * in.d90;
  const double rough = BedroughFlag == 2 ? kg : BedFormRoughness(Bformheight[b], in.h) + kg;
  if (in.thick > in.d90) {
    Broughness[b] = rough;
    return;
  }
  // A bed thinner than its d90: the roughness of the ground below.
  switch (F103_1) {
    case 1:
      Broughness[b] = Roughness;
      break;
    case 3:
      Broughness[b] = std::max(Roughness, F398_1 * in.thick);
      break;
    default:
      Broughness[b] = std::max(std::min(in.d90, Roughness), F398_1 * in.thick);
      break;
  }
}

namespace {

bool Active(const BlockRecord& r) { return r.active == 1; }

// The bed cell of grid column (i, j), 0 when there is none or (i, j) lies outside the tables.
int BedAt(int i, int j) {
  if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0;
  const int b = BedCellOf[i][j];
  return b >= 1 && b <= NoBedCells ? b : 0;
}

void SmoothLine(const BlockRecord& r, int option) {
  const int first = std::max(r.firstbed, 1), last = std::min(r.lastbed, NoBedCells);
  if (last - first < 2) return;
  double* B = Broughness;
  if (option == 1) {
    const std::vector<double> old(B + first, B + last + 1);
    for (int k = first + 1; k <= last - 1; ++k)
      B[k] = (old[k - 1 - first] + old[k - first] + old[k + 1 - first]) / 3.0;
    return;
  }
  for (int k = first + 1; k <= last - 1; ++k) B[k] = (B[k - 1] + B[k] + B[k + 1]) * 0.33333333;
  for (int k = last - 1; k >= first + 2; --k) B[k] = (B[k - 1] + B[k] + B[k + 1]) * 0.33333333;
  B[first] = B[first + 1];
}

void SmoothPlane(const BlockRecord& r) {
  auto relax = [](int i, int j) {
    const int p = BedAt(i, j), e = BedAt(i + 1, j), w = BedAt(i - 1, j), n = BedAt(i, j + 1), s = BedAt(i, j - 1);
    if (!p || !e || !w || !n || !s) return;
    double* B = Broughness;
    B[p] = (4.0 * B[p] + B[e] + B[w] + B[n] + B[s]) * 0.125;
  };
  for (int i = r.istart + 1; i <= r.iend - 1; ++i)
    for (int j = r.jstart + 1; j <= r.jend - 1; ++j) relax(i, j);
  for (int i = r.iend - 1; i >= r.istart + 1; --i)
    for (int j = r.jend - 1; j >= r.jstart + 1; --j) relax(i, j);
}

}  // namespace

void SmoothBedRoughness() {
  if (BedroughFlag <= 1 || (F460_1 != 1 && F460_1 != 2)) return;
  const int blocks = std::min(NoBlocks, kBlockTableSize - 1);
  for (int n = 1; n <= blocks; ++n) {
    const BlockRecord& r = BlockTable[n];
    if (Active(r) && r.jstart == r.jend) SmoothLine(r, F460_1);
  }
  if (F460_1 != 2) return;
  for (int n = 1; n <= blocks; ++n) {
    const BlockRecord& r = BlockTable[n];
    if (Active(r) && r.jstart < r.jend) SmoothPlane(r);
  }
}
