/*
 * Adjusts the face fluxes in Fflux in place, through three separate passes. CorrectSectionFluxes
 * limits or rescales the fluxes of whole cross-sections, BlendTrekantFluxes draws the faces of
 * specially shaped cells towards a common value, and SmoothCornerFluxes evens out the flow through
 * columns closed on two adjacent sides. Sections and corner columns are gathered from the first
 * block by walking each column upward from its bottom cell. Because a face belongs to two cells, a
 * change made for one cell is seen by cells handled later.
 */
#include "solver/flux_corrections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/cell_shape_options.h"

namespace {

constexpr double kTiny = 1e-20;

// Cells of column (i, j) from the bottom cell upward (empty without one).
std::vector<int> Column(int i, int j) {
  std::vector<int> cells;
  if (i < 0 || i > inumber + 1 || j < 0 || j > jnumber + 1) return cells;
  int c = static_cast<int>(zval[i][j][0]);
  // The step limit ends the walk even if the Ccellt links form a loop; a link outside 1..NoCells
  // ends it too.
  for (int steps = 0; c > 0 && c <= NoCells && steps <= znumber + 2; c = Ccellt[c], ++steps)
    cells.push_back(c);
  return cells;
}

std::vector<int> Section(int i) {
  std::vector<int> cells;
  const BlockRecord& r = BlockTable[1];
  for (int j = r.jstart; j <= r.jend; ++j) {
    const std::vector<int> col = Column(i, j);
    cells.insert(cells.end(), col.begin(), col.end());
  }
  return cells;
}

double& F(int s) { return Fflux[s]; }

}  // namespace

void CorrectSectionFluxes(int iFirst, int iEnd) {
  if (NoBlocks < 1) return;
  const int opt = F360Option;
  const double f = F360_2;
  int from = iFirst, to = iEnd - 1;
  // Option 3 leaves out one more section at each end of the range than the other options do.
  if (opt == 3) {
    from = iFirst + 1;
    to = iEnd - 2;
  }
  if (opt < 1 || opt > 5) return;
  for (int i = from; i <= to; ++i) {
    const std::vector<int> cells = Section(i);
    if (opt == 1) {
      double Qs = 0.0;
      for (int c : cells) Qs += F(Csurfe[c]);
      // The correction is capped, and applied only outside the band 1/f..f. With f = 1.5, a ratio
      // d of 2 multiplies the east fluxes by 1.5, while a ratio of 1.2 changes nothing. If Qs and
      // the discharge are both 0, d is NaN and the section is left alone.
      const double d = DischargeGroups[1].discharge / Qs;
      double m = 1.0;
      if (d > f) m = f;
      else if (d < 1.0 / f) m = 1.0 / f;
      if (m != 1.0 && !std::isnan(d))
        for (int c : cells) F(Csurfe[c]) *= m;
    } else if (opt == 2) {
      for (int c : cells) {
        const double r = std::fabs(F(Csurft[c]) + F(Csurfb[c])) /
                         (std::fabs(F(Csurfe[c]) + F(Csurfw[c])) + kTiny);
        if (r > f) {
          // Brings the ratio of net vertical to net horizontal flux down to f: with r = 4 and f =
          // 2 both vertical fluxes are halved. The factor never falls below 0.01, so a cell with
          // almost no net horizontal flux keeps a hundredth of its vertical flux.
          const double m = std::max(0.01, f / r);
          F(Csurfb[c]) *= m;
          F(Csurft[c]) *= m;
        }
      }
    } else if (opt == 3) {
      double Sw = 0.0, Se = 0.0;
      for (int c : cells) {
        Sw += F(Csurfw[c]);
        Se += F(Csurfe[c]);
      }
      if (std::fabs(Sw) < kTiny || std::fabs(Se) < kTiny) {
        LogOnce("fc-360-3", "Warning: F 360 3: a section without flux at i = %d is left as it is\n", i);
        continue;
      }
      // The side with the smaller sum is raised to match the larger one: Sw = 12, Se = 10 and f =
      // 1.1 give we = 1.2, so the east fluxes then add up to 12. Sections run in ascending i, so a
      // changed east face already counts when the next section reads it as its west face.
      const double we = Sw / Se, ew = Se / Sw;
      if (we > f)
        for (int c : cells) F(Csurfe[c]) *= we;
      else if (ew > f)
        for (int c : cells) F(Csurfw[c]) *= ew;
    } else if (opt == 4) {
      const BlockRecord& r = BlockTable[1];
      for (int j = r.jstart; j <= r.jend; ++j) {
        const std::vector<int> col = Column(i, j);
        // Only the twelfth cell from the bottom and those above it are touched; shorter columns
        // pass unchanged. Here f serves as a minimum velocity, and lo is the flux it gives through
        // the east face.
        for (size_t k = 11; k < col.size(); ++k) {
          const int c = col[k];
          const double lo = f * 1000.0 * Fareas[Csurfe[c]];
          if (Csurfe[c] > 0 && F(Csurfe[c]) < lo) F(Csurfe[c]) = lo;
          if (Cxvel[c] < f) Cxvel[c] = f;
        }
      }
    } else if (opt == 5) {
      for (int c : cells) {
        const double r = std::fabs(F(Csurfb[c]) + F(Csurft[c])) /
                         (std::fabs(F(Csurfw[c]) + F(Csurfe[c])) + kTiny);
        if (r > f) {
          // The factor is 1 at r = f and grows linearly from there, so the correction sets in
          // without a jump: r = 3 with f = 2 doubles both horizontal fluxes.
          F(Csurfe[c]) *= r - f + 1.0;
          F(Csurfw[c]) *= r - f + 1.0;
        }
      }
    }
  }
  Fflux[0] = 0.0;
}

void BlendTrekantFluxes(int first, int last) {
  if (!Ctrekant) return;
  Ctrekant[0] = 0;
  const double w = F244_2;
  // Both helpers keep 1 - w of the old flux; toward adds w * h and away subtracts it, for faces
  // whose positive direction is opposite. In case 1, fluxes n = 4 and e = -2 give h = 3; with w =
  // 0.5 they become 3.5 and -2.5, and the difference n - e stays 6.
  auto toward = [w](double h, double old) { return w * h + (1.0 - w) * old; };
  auto away = [w](double h, double old) { return (1.0 - w) * old - w * h; };
  for (int c = first; c <= last; ++c) {
    const int n = Csurfn[c], e = Csurfe[c], s = Csurfs[c], wf = Csurfw[c];
    double h;
    switch (Ctrekant[c]) {
      case 1:
        h = (F(n) - F(e)) / 2;
        F(n) = toward(h, F(n));
        F(e) = away(h, F(e));
        break;
      case 2:
        h = (F(wf) + F(n)) / 2;
        F(n) = toward(h, F(n));
        F(wf) = (1.0 - w) * F(wf) + w * h;
        break;
      case 3:
        h = (F(s) - F(wf)) / 2;
        F(s) = toward(h, F(s));
        F(wf) = away(h, F(wf));
        break;
      case 4:
        h = (F(e) + F(s)) / 2;
        F(s) = toward(h, F(s));
        F(e) = (1.0 - w) * F(e) + w * h;
        break;
      default:
        break;
    }
  }
  if (!(CellShapeFluxCorrections() && F164_1 < 20)) {
    Fflux[0] = 0.0;
    return;
  }
  // Face X of the neighbour on side Y: 0 when that neighbour is missing (surface 0).
  auto nbFace = [](int nb, int* faces) { return nb > 0 ? faces[nb] : 0; };
  // This pass also writes faces of the neighbour cells, which may lie outside first..last, so
  // ranges run at the same time could touch the same flux. The result also depends on the cell
  // order.
  for (int c = first; c <= last; ++c) {
    const int n = Csurfn[c], e = Csurfe[c], s = Csurfs[c], wf = Csurfw[c];
    const int E = Ccelle[c], W = Ccellw[c], N = Ccelln[c], S = Ccells[c];
    double h;
    switch (Ctrekant[c]) {
      case 5: {
        const int nE = nbFace(E, Csurfn);
        h = (F(n) - F(e) - F(nE)) * 0.3333;
        F(n) = toward(h, F(n));
        F(e) = away(h, F(e));
        F(nE) = away(h, F(nE));
        break;
      }
      case 9: {
        const int sW = nbFace(W, Csurfs);
        h = (F(s) - F(wf) - F(sW)) * 0.3333;
        F(s) = toward(h, F(s));
        F(wf) = away(h, F(wf));
        F(sW) = away(h, F(sW));
        break;
      }
      case 7: {
        const int wN = nbFace(N, Csurfw);
        h = (F(n) + F(wf) - F(wN)) * 0.3333;
        F(wf) = toward(h, F(wf));
        F(n) = toward(h, F(n));
        F(wN) = away(h, F(wN));
        break;
      }
      case 11: {
        const int eS = nbFace(S, Csurfe);
        h = (F(s) + F(e) - F(eS)) * 0.3333;
        F(e) = toward(h, F(e));
        F(s) = toward(h, F(s));
        F(eS) = away(h, F(eS));
        break;
      }
      case 13: {
        const int eN = nbFace(N, Csurfe), nE = nbFace(E, Csurfn);
        // From case 13 on, the two neighbour faces alone set h; the cell's own two faces are drawn
        // to it without entering the mean.
        h = (F(eN) - F(nE)) * 0.5;
        F(eN) = toward(h, F(eN));
        F(n) = toward(h, F(n));
        F(nE) = away(h, F(nE));
        F(e) = away(h, F(e));
        break;
      }
      case 16: {
        const int wN = nbFace(N, Csurfw), nW = nbFace(W, Csurfn);
        h = (F(wN) + F(nW)) * 0.5;
        F(nW) = toward(h, F(nW));
        F(wN) = toward(h, F(wN));
        F(n) = away(h, F(n));
        F(wf) = away(h, F(wf));
        break;
      }
      case 19: {
        const int wS = nbFace(S, Csurfw), sW = nbFace(W, Csurfs);
        h = (F(wS) - F(sW)) * 0.5;
        F(wS) = toward(h, F(wS));
        F(s) = toward(h, F(s));
        F(sW) = away(h, F(sW));
        F(wf) = away(h, F(wf));
        break;
      }
      case 22: {
        const int eS = nbFace(S, Csurfe), sE = nbFace(E, Csurfs);
        h = (F(eS) + F(sE)) * 0.5;
        F(sE) = toward(h, F(sE));
        F(eS) = toward(h, F(eS));
        F(e) = away(h, F(e));
        F(s) = away(h, F(s));
        break;
      }
      default:
        break;
    }
  }
  // A missing neighbour's face is surface 0, whose flux stays 0.
  Fflux[0] = 0.0;
}

void SmoothCornerFluxes() {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  // The outermost columns of the block are left out.
  for (int i = r.istart + 1; i <= r.iend - 1; ++i) {
    for (int j = r.jstart + 1; j <= r.jend - 1; ++j) {
      const std::vector<int> col = Column(i, j);
      if (col.empty()) continue;
      const int b = col.front();
      // The bottom cell's neighbours decide which sides are open for the whole column.
      const bool E = Ccelle[b] > 0, W = Ccellw[b] > 0, N = Ccelln[b] > 0, S = Ccells[b] > 0;
      auto sums = [&col](int* faces, double* area, double* flux) {
        *area = 0.0;
        *flux = 0.0;
        for (int c : col) {
          *area += Fareas[faces[c]];
          *flux += Fflux[faces[c]];
        }
      };
      auto apply = [&col](int* faces, double g, double total, double sign) {
        if (!(total > 0.0)) return;
        for (int c : col) {
          const int s = faces[c];
          // Each face keeps a tenth of its flux and gets a share of g by area, so the column's sum
          // becomes 0.1 * sum + sign * g. With g = 9, a face holding a quarter of the area
          // receives 2.25.
          if (s > 0) Fflux[s] = 0.1 * Fflux[s] + sign * g * Fareas[s] / total;
        }
      };
      double Aw, Sw, Ae, Se, An, Sn, As, Ss;
      sums(Csurfw, &Aw, &Sw);
      sums(Csurfe, &Ae, &Se);
      sums(Csurfn, &An, &Sn);
      sums(Csurfs, &As, &Ss);
      if (!E && !S) {  // open W and N
        // With Sw = 6 and Sn = 10, g is 7.2 and the sums become 7.8 and 8.2: the two sides move
        // close together while their total stays 16.
        const double g = 0.9 * (Sw + Sn) / 2;
        apply(Csurfw, g, Aw, 1.0);
        apply(Csurfn, g, An, 1.0);
        // A column closed on three sides meets two of these conditions, so the sums are refreshed
        // for the next one to start from the changed fluxes.
        sums(Csurfw, &Aw, &Sw);
        sums(Csurfn, &An, &Sn);
      }
      if (!W && !S) {  // open E and N
        // East and north enter with opposite signs, so the difference Sn - Se is what stays
        // unchanged here.
        const double g = 0.9 * (Sn - Se) / 2;
        apply(Csurfe, g, Ae, -1.0);
        apply(Csurfn, g, An, 1.0);
        sums(Csurfe, &Ae, &Se);
        sums(Csurfn, &An, &Sn);
      }
      if (!E && !N) {  // open W and S
        const double g = 0.9 * (Ss - Sw) / 2;
        apply(Csurfw, g, Aw, -1.0);
        apply(Csurfs, g, As, 1.0);
        sums(Csurfw, &Aw, &Sw);
        sums(Csurfs, &As, &Ss);
      }
      if (!W && !N) {  // open E and S
        const double g = 0.9 * (Se + Ss) / 2;
        apply(Csurfe, g, Ae, 1.0);
        apply(Csurfs, g, As, 1.0);
      }
    }
  }
  Fflux[0] = 0.0;
}
