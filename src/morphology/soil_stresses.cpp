/*
 * Treats the grid as an elastic soil body that settles under its own weight, using the flow arrays
 * Cxvel, Cyvel and Czvel for displacements, so whatever they held before is overwritten. Each
 * outer iteration sets the face fluxes, solves the vertical and then the two horizontal
 * components, derives the stresses from the new displacements and rates each cell by a failure
 * ratio. The components are coupled through the vertical stress S[2]: the horizontal sources read
 * it as the previous iteration left it. F259Option picks the stress formulas, and option 9 adds
 * shear terms from the coefficients of the x solve.
 */
#include "morphology/soil_stresses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "flow/gradients.h"
#include "grid/bedmake.h"
#include "grid/grid_services.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "morphology/slide_block.h"
#include "solver/active_range.h"
#include "solver/density.h"
#include "solver/gauss_seidel.h"

using namespace slides;

namespace {

constexpr int kReportedCell = 950;  // the cell whose forces and stresses are logged
constexpr int kStressPause = 4;
constexpr int kPauseNext = 101;

// A time step of 1e-8 or less counts as steady: the old displacement fields are then neither
// cleared nor updated.
bool Transient() { return TimeStep > 1e-8; }

// Zero for a cell without a top surface; ShearTerms tests for that before it divides.
double TopArea(int c) { return Csurft[c] > 0 ? Faz[Csurft[c]] : 0.0; }
double FaceAx(int f) { return f > 0 ? Fareax[f] : 0.0; }

// A ratio of two stresses, the previous value kept when the divisor is 0.
void SetRatio(double* row, int c, double num, double den) {
  if (den != 0.0)
    row[c] = num / den;
  else
    LogOnce("ComputeSoilStresses ratio", "ComputeSoilStresses: a cell without vertical stress keeps its stress ratios\n");
}

// Shear and horizontal normal terms from the x displacements of the neighbours (F 259 9).
void ShearTerms(double** S) {
  // Cae, Caw, Cat and Cab must still be those of the x component, so this runs straight after that
  // solve and before another component refills them.
  const double* U = Cxvel;
  for (int c = FirstCell; c <= LastCell; ++c) {
    const int w = Ccellw[c], e = Ccelle[c], t = Ccellt[c], b = Ccellb[c];
    const double ax = FaceAx(Csurfe[c]) + FaceAx(Csurfw[c]);
    const double ue = e > 0 ? (U[e] - U[c]) * Cae[c] : 0.0, uw = w > 0 ? (U[w] - U[c]) * Caw[c] : 0.0;
    if (ax != 0.0)
      S[6][c] = 2.0 * (uw + ue) / ax;
    else
      LogOnce("ComputeSoilStresses ax", "ComputeSoilStresses: a cell without east-west area keeps its normal term\n");
    const double az = TopArea(c);
    if (az != 0.0) {
      const double ut = t > 0 ? (U[t] - U[c]) * Cat[c] : 0.0, ub = b > 0 ? (U[b] - U[c]) * Cab[c] : 0.0;
      // With both neighbours, S[3] takes half the sum and S[5] half the difference of the two
      // exchanges: ut = 3, ub = -1 and az = 2 give 0.5 and 1. With one neighbour both terms take
      // that side alone, the lower one with its sign turned.
      if (t > 0 && b > 0) {
        S[3][c] = 0.5 * (ut + ub) / az;
        S[5][c] = 0.5 * (ut - ub) / az;
      } else if (t > 0) {
        S[3][c] = S[5][c] = ut / az;
      } else {
        S[3][c] = S[5][c] = -ub / az;
      }
    } else {
      LogOnce("ComputeSoilStresses az", "ComputeSoilStresses: a cell without top area keeps its shear terms\n");
    }
    if (c == kReportedCell) {
      Log("Forces cell %d (Newton): %lf %lf %lf %lf %lf\n", c, 0.5 * S[5][c] * ax, az * S[6][c], S[3][c] * az,
          Csource[c], Ckdist[c]);
      Log("Stresses cell %d (Pa): %lf %lf %lf %lf\n", c, S[5][c], S[6][c], S[3][c], S[2][c]);
    }
  }
}

// One displacement component: coefficients, weight or stress source, solve.
void SolveComponent(int n, double nu, double** S) {
  double* fields[4] = {nullptr, Cxvel, Cyvel, Czvel};
  double* olds[4] = {nullptr, Cxvel_old, Cyvel_old, Czvel_old};
  EquationNo = n;
  // The solver works through Cf and Cf_old, so they must point at this component before the
  // coefficients are computed.
  Cf = fields[n];
  Cf_old = olds[n];
  ComputeElasticCoefficients(n, FirstSurface, LastSurface);
  for (int c = FirstCell; c <= LastCell; ++c) {
    // Coefficients towards a missing top, east or west neighbour are cleared before the sum, so
    // such a face adds nothing to Cap. The floor of 1e-5 keeps Cap above zero.
    if (Ccellt[c] <= 0) Cat[c] = 0.0;
    if (Ccelle[c] <= 0) Cae[c] = 0.0;
    if (Ccellw[c] <= 0) Caw[c] = 0.0;
    Cap[c] = std::max(Cab[c] + Cat[c] + Cas[c] + Can[c] + Cae[c] + Caw[c], 1e-5);
    if (n == 3) {
      Csource[c] = -kWaterWeight * Cvolume[c];
    } else {
      const double half = n == 2 ? Cjdist[c] : Cidist[c];
      const double lateral = half != 0.0 ? nu * CellAreaDifference(S[2], n, c) * Ckdist[c] / half : 0.0;
      // The Poisson factor equals 1 / (1 - nu): nu = 0.3 gives 1.3 / 0.91, about 1.43. S[2] is
      // zero in the first iteration, set by the start loop.
      Csource[c] = lateral + CellDifference(S[2], n, c) * 2.0 * TopArea(c) * (1.0 + nu) / (1.0 - nu * nu);
    }
  }
  SolveCurrentEquation();
  if (Transient() && olds[n])
    for (int c = FirstCell; c <= LastCell; ++c) olds[n][c] = fields[n][c];
}

}  // namespace

// Runs iterGlobalMax iterations; the loop has no convergence test of its own.
void ComputeSoilStresses() {
  if (!Csoilstress || !Cslideratio || !Cslidecount) {
    Log("ComputeSoilStresses: the soil-stress arrays are missing (F 248 must be read before the grid)\n");
    return;
  }
  double** S = Csoilstress;
  // Set-up: the whole grid, the moduli, the weight-free start.
  FirstCell = 1;
  LastCell = NoCells;
  FirstSurface = 1;
  LastSurface = NoSurfaces;
  const double E = ElasticModulus, nu = PoissonRatio;
  // With nu = 0.25 this is 0.8 E and LameLambda is 0.4 E. PoissonRatio must stay below 0.5, where
  // the divisor of LameLambda reaches zero.
  const double modulus1 = E / (1.0 + nu);
  // The shear modulus E / (2 (1 + nu)) of the control reader stays in ElasticModulus2.
  LameLambda = E * nu / ((1.0 - 2.0 * nu) * (1.0 + nu));
  const double lambda = LameLambda;
  Cvolume[0] = 0.0;
  if (NoBedCells == 0) BedMake();
  for (int c = FirstCell; c <= LastCell; ++c) {
    Cxvel[c] = Cyvel[c] = Czvel[c] = 0.0;
    S[0][c] = S[1][c] = S[2][c] = 0.0;
    if (Transient()) {
      if (Cxvel_old) Cxvel_old[c] = 0.0;
      if (Cyvel_old) Cyvel_old[c] = 0.0;
      if (Czvel_old) Czvel_old[c] = 0.0;
    }
  }
  // SolveComponent redirects both pointers, so the caller's are kept here and put back after the
  // last iteration.
  double* const saved_cf = Cf;
  double* const saved_cf_old = Cf_old;
  for (int it = 0; it < iterGlobalMax; ++it) {
    // 1. Fluxes of the displacements; the top faces carry their own.
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    // Only cells with a top surface but no cell above are treated, after the general flux pass so
    // that these values stand.
    for (int c = FirstCell; c <= LastCell; ++c)
      if (Ccellt[c] <= 0 && Csurft[c] > 0) {
        const int f = Csurft[c];
        Fflux[f] = 1000.0 * (Czvel[c] * Faz[f] + Cxvel[c] * Fareax[f]);
      }
    // 2. W, V, U.
    for (int n = 3; n >= 1; --n) {
      // The vertical component goes first because its source is the weight, which needs no
      // stresses.
      SolveComponent(n, nu, S);
      if (n == 1 && F259Option == 9) ShearTerms(S);
    }
    // 3. Stresses.
    for (int c = FirstCell; c <= LastCell; ++c) {
      const double V = Cvolume[c];
      if (F259Option == 9) {
        const double gu = CellGradient(Cxvel, 1, c), gw = CellGradient(Czvel, 3, c);
        S[0][c] = E / (1.0 - nu * nu) * gu + nu * E * gw;
        S[2][c] = E / (1.0 - nu * nu) * gw;
        // Both ratios divide by S[2], so they follow its update; S[5] and S[6] come from
        // ShearTerms in this same iteration.
        SetRatio(S[4], c, S[6][c], S[2][c]);
        SetRatio(S[1], c, S[5][c], S[2][c]);
      } else if (!(V > 0.0)) {
        LogOnce("ComputeSoilStresses volume", "ComputeSoilStresses: a cell without volume keeps its stresses\n");
      } else if (F259Option == 4) {
        const double du = CellAreaDifference(Cxvel, 1, c), dw = CellAreaDifference(Czvel, 3, c);
        S[0][c] = ((2.0 * modulus1 + lambda) * du + lambda * dw) / V;
        S[2][c] = ((2.0 * modulus1 + lambda) * dw + lambda * du) / V;
      } else {
        S[0][c] = modulus1 * CellAreaDifference(Cxvel, 1, c) / V + lambda * S[4][c];
        S[2][c] = modulus1 * CellAreaDifference(Czvel, 3, c) / V;
      }
    }
    // 4. Failure ratio: deviatoric over mean normal stress.
    for (int c = FirstCell; c <= LastCell; ++c) {
      // The ratio passes 1 only when the two stresses differ in sign: -1 and -3 give 0.5 (class
      // 0), 1 and -3 give 2 (class 2). The small addend makes an unstressed cell 0 instead of 0 /
      // 0.
      const double r = std::fabs((S[0][c] - S[2][c]) / (S[2][c] + S[0][c] + 1e-20));
      Cslideratio[c] = r;
      Cslidecount[c] = r > 1.1 ? 2 : (r >= 0.9 ? 1 : 0);
    }
    // 5. Pause.
    PauseCheckpointWithText(kStressPause, "PauseFlag = 4");
    char text[kRoutineTextSize];
    std::snprintf(text, sizeof text, "Iter %d", it);
    SetRoutineText(text);
    if (WaterOnly()) {
      // The flag goes back to the stress pause only if it still holds kPauseNext; a value set
      // meanwhile by another thread is left alone.
      int next = kPauseNext;
      PauseFlag.compare_exchange_strong(next, kStressPause);
    }
  }
  Cf = saved_cf;
  Cf_old = saved_cf_old;
}
