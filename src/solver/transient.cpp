/*
 * Alters the assembled equation in place through the global cell arrays: central coefficient Cap,
 * source Csource and the neighbour coefficients. The four entry points do not call each other. The
 * time term adds to and multiplies what the assembly left, so it must come after it and run once
 * per cell and equation, while the preset overwrites the neighbour coefficients and must come
 * before they are filled. The top-cell and corner-cell steps work on coefficients that already
 * hold their values.
 */
#include "solver/transient.h"

#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/cell_shape_options.h"
#include "solver/pressure_state.h"

namespace {

// Adds p to Cap and p times the current Cf to the source, so the two cancel once Cf stops
// changing: the term damps the iteration without shifting its converged result.
void PseudoTime(int c, double tau) {
  const double p = 1000.0 * Cvolume[c] / tau;
  Cap[c] += p;
  Csource[c] += p * Cf[c];
}

double NeighbourOldSum(int c) {
  const int nb[6] = {Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c], Ccellt[c], Ccellb[c]};
  const double* a[6] = {Cae, Caw, Can, Cas, Cat, Cab};
  double sum = 0.0;
  for (int k = 0; k < 6; ++k)
    if (nb[k] > 0) sum += a[k][c] * Cf_old[nb[k]];
  return sum;
}

// Only the cells of first..last are scaled: the chunked finishing calls the time term once
// per chunk, and each chunk must scale its own cells once.
void ScaleSideWalls(int first, int last) {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  const int jl[4] = {r.jstart, r.jend, r.jstart + 1, r.jend - 1};
  const double factor[4] = {4.0, 4.0, 2.0, 2.0};
  for (int i = r.istart; i <= r.iend && i <= inumber + 1; ++i) {
    if (i < 0) continue;
    for (int k = 0; k < 4; ++k) {
      const int j = jl[k];
      if (j < 0 || j > jnumber + 1) continue;
      int c = static_cast<int>(zval[i][j][0]);
      for (int steps = 0; c > 0 && c <= NoCells && steps <= znumber + 2; c = Ccellt[c], ++steps)
        if (c >= first && c <= last) Cap[c] *= factor[k];
    }
  }
}

}  // namespace

void AddTransientTerm(int first, int last) {
  // Written as a negation so that a NaN time step is skipped too.
  if (!(TimeStep > 0.0)) {
    LogOnce("tr-dt", "Warning: time term skipped, time step %g\n", TimeStep);
    return;
  }
  const double dt = TimeStep;
  const bool slide = FlowSlideFlag.load() == 1;
  const double tau = F292Value;
  const bool tauOk = tau > 0.0;
  if (!tauOk && F292_1 >= 1 && F292_1 <= 6)
    LogOnce("tr-tau", "Warning: pseudo-time term skipped, time scale %g\n", tau);
  const double w61 = NeighbourWeight;
  // Keeps the divisor 1 - w61 below positive; at 1 or more the time term still goes in, with mix
  // left at 0.
  const bool mixOk = w61 < 1.0;
  if (!mixOk) LogOnce("tr-f61", "Warning: neighbour mixing of F 61 = %g skipped\n", w61);
  for (int c = first; c <= last; ++c) {
    const double T = 1000.0 * Cvolume[c] / dt;
    if (!(F482_1 == 1 && !slide)) {
      if (F208Option == 0 && w61 < 1e-8) {
        Cap[c] += T;
        Csource[c] += T * Cf_old[c];
      } else if (F208Option > 0 && w61 < 1e-8) {
        Cap[c] += T;
        // Without an older field the extrapolation 2 * old - older falls back to the old value;
        // with old 3 and older 2 it gives 4.
        const double older = Cf_older ? Cf_older[c] : Cf_old[c];
        Csource[c] += T * (2.0 * Cf_old[c] - older);
      } else {
        Cap[c] += T;
        double mix = 0.0;
        if (mixOk) mix = w61 / (1.0 - w61) * NeighbourOldSum(c);
        Csource[c] = T * Cf_old[c] + Csource[c] + mix;
      }
    }
    if (tauOk && ((F292_1 == 1 || F292_1 == 5) && (slide || F482_1 != 2))) PseudoTime(c, tau);
    if (tauOk && F292_1 == 6 && slide) PseudoTime(c, tau);
    if (EquationNo >= 1 && EquationNo <= 3) {
      const bool trek = Ctrekant && Ctrekant[c] != 0;
      if (CellShapeIs(kTriangleTimeTerm)) {
        if (trek) {
          // Comes on top of the T added above, so a triangular cell normally carries 2T.
          Cap[c] += T;
          Csource[c] += T * Cf_old[c];
        }
      } else if (CellShapeIs(kTriangleNoSource)) {
        // Also wipes the time source added above, while Cap keeps its T.
        if (trek) Csource[c] = 0.0;
      } else if (tauOk) {
        if (F292_1 == 2 && trek) PseudoTime(c, tau);
        else if (F292_1 == 3 && Iter.load() > 2) PseudoTime(c, tau);
        else if (F292_1 == 4 && slide) PseudoTime(c, tau);
      }
    }
  }
  // Placed after the loop so that the factors also multiply the time terms now in Cap; the source
  // stays unscaled.
  if ((F415_1 == 1 && EquationNo >= 1 && EquationNo <= 3) || (F415_1 == 2 && EquationNo == 5))
    ScaleSideWalls(first, last);
}

void SetTopCellCondition(int first, int last) {
  const int M = F357_1;
  const double G = F357_2;
  if (M == -1 || (M <= -4 && M >= -10) || M < -10) return;
  for (int c = first; c <= last; ++c) {
    const int b = Ccellb[c];
    if (Ccellt[c] != 0) {
      if (M == 2 && b == 0) {
        // A bottom cell that is not a top cell.
        const int bed = Cbedcell[c];
        if (bed > 0 && Bcellb[bed] == c) Csource[c] = 0.0;
      }
      continue;
    }
    const double kd = Ckdist[c];
    if (M >= 0 && M <= 2) {
      if (b > 0) {
        Cap[c] = 1e20;
        // The huge pair swamps the other terms and fixes the cell at kd / (2 kd + kd below) times
        // the value beneath, a line falling to zero at the cell's top; equal half heights give
        // 1/3.
        Cab[c] = 1e20 * kd / (2.0 * kd + Ckdist[b]);
      }
      if (M == 1) Csource[c] = 0.0;
      if (M == 2 && b == 0) {
        const int bed = Cbedcell[c];
        if (bed > 0 && Bcellb[bed] == c) Csource[c] = 0.0;
      }
    } else if (M == -3) {
      if (b > 0) {
        Cap[c] = 1e20;
        Cab[c] = 1e20 * kd / (2.0 * kd + Ckdist[b]);
        // The top cell's own source is drowned by 1e20, so it is handed to the cell below.
        Csource[b] += Csource[c];
      }
    } else if (M == -2) {
      if (b > 0 && kd > 0.0) {
        const double q = Cpres[c] / (9810.0 * kd);
        const double f = q * q * q * q;
        Cap[c] = Cap[c] * (1.0 + G * f);
        // Uses Cap as just raised: with Cap 100, G 1 and q 0.5, f is 0.0625, Cap becomes 106.25
        // and Cab gains about 2.21.
        Cab[c] += Cap[c] * G * f * 0.3333333333;
      }
    } else if (M >= 3) {
      // Down the column of c, at most M cells, each raised cell tied to the cell below it.
      int k = c;
      for (int m = 1; m <= M && k > 0 && Ccellb[k] > 0 && m <= znumber + 2; ++m, k = Ccellb[k]) {
        Cap[k] += G;
        // The ratios 1/3, 3/5, 5/7 are those of the centre depths of successive cells of equal
        // height.
        Cab[k] += G * (2.0 * m - 1.0) / (2.0 * m + 1.0);
      }
    }
  }
}

void PresetNeighbourCoefficients(int first, int last) {
  const bool second = EquationScheme[1] == 1 && F223Option == 2 && Catt && Cabb && Caww && Caee &&
                      Cass && Cann;
  for (int c = first; c <= last; ++c) {
    Cat[c] = Cab[c] = Caw[c] = Cae[c] = Cas[c] = Can[c] = -10.0;
    if (second) Catt[c] = Cabb[c] = Caww[c] = Caee[c] = Cass[c] = Cann[c] = -10.0;
  }
}

void RaiseCornerCellCoefficient(int first, int last) {
  for (int c = first; c <= last; ++c) {
    const int nbs[4] = {Ccelle[c], Ccellw[c], Ccells[c], Ccelln[c]};
    const int count = (nbs[0] > 0) + (nbs[1] > 0) + (nbs[2] > 0) + (nbs[3] > 0);
    if (count > 2) continue;
    for (int n : nbs) {
      if (n <= 0 || !(Ckdist[n] > 0.0)) continue;
      // Cap is raised in place to the largest scaled neighbour, so a later cell sees values
      // already raised; a neighbour with Cap 60 and twice the half height offers 30.
      const double v = Cap[n] * Ckdist[c] / Ckdist[n];
      if (v > Cap[c]) Cap[c] = v;
    }
  }
}
