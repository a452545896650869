/*
 * Computes the diffusion conductance of one interior surface. FaceConductance takes the viscosity
 * from FaceViscosity, turns it into a plain conductance, scales that by direction, Peclet number
 * and stratification, and adds ExtraHorizontalDiffusion last. The functions only read the shared
 * arrays and return their result.
 */
#include "solver/face_conductance.h"

#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/turbulence_options.h"
#include "solver/coefficients_sides.h"
#include "solver/density.h"

namespace assembly {

double TurbulenceModelFactor() {
  if (KOmegaModel()) return EquationNo > 3 ? 0.5 : 1.0;
  if (RngModel()) return EquationNo > 3 ? 1.3900472616068946 : 1.0;
  if (TurbulenceModelIs(kKDiffusionKEpsilon) && EquationNo == 5) return 1.5;
  return 1.0;
}

double FaceViscosity(int s, int c1, int c2, bool vertical) {
  double visc;
  if (DirectionalViscosity()) {
    visc = vertical ? F77Value2 : F77Value1;
  } else {
    const double d1 = Fdist1[s], d2 = Fdist2[s];
    const double* g = vertical ? Cgammav : Cgamma;
    // Each cell's viscosity is weighted by the other cell's distance, so the nearer cell counts
    // more: with d1 = 1 and d2 = 3, c1 has weight 3/4 and c2 1/4.
    visc = (d1 * g[c2] + d2 * g[c1]) / (d1 + d2 + 1e-20);
  }
  if (TurbDensFlag == 3 && vertical) visc = MinGamma;
  return std::fmax(visc, MinGamma);
}

double FaceConductance(int s, int c1, int c2, double f24, bool power_law, bool floored) {
  const bool vertical = IsVerticalFluxFace(s);
  const double visc = FaceViscosity(s, c1, c2, vertical);
  const double d0 = visc * Fareas[s] / (Fdist1[s] + Fdist2[s] + 1e-20) * f24;
  double e = vertical ? F76Value2 : F76Value1;
  if (vertical && power_law) {
    // The Peclet number uses d0, before the F 76 scale is applied. At a value of 5 the weight is
    // 0.5^5 = 0.03125.
    const double peclet = std::fabs(Fflux[s]) / (d0 + 1e-20);
    e = PowerLawWeight(peclet) * e;
  }
  if (TurbDensFlag == 1 && vertical) {
    int lower, upper;
    LowerUpper(s, c1, c2, &lower, &upper);
    e *= StratificationFactor(lower, upper);
  }
  double d;
  // As d0 already contains visc, a scale of at least MinGamma / visc keeps d at or above the
  // conductance that MinGamma alone would give.
  if (floored)
    d = visc > 0.0 ? std::fmax(e, MinGamma / visc) * d0 : 0.0;
  else
    d = d0 * e;
  if (F176_1 > 0) d += ExtraHorizontalDiffusion(s, c1, c2);
  return d;
}

}  // namespace assembly

double ExtraHorizontalDiffusion(int s, int c1, int c2) {
  if (Ftype1[s] > 4) return 0.0;
  const int option = F176_1;
  if (option < 1 || option > 4) return 0.0;
  // Options 2 and 4 act only next to a bed cell, a cell with no cell below. The cell's own
  // geometry decides: the bottom coefficients are being assembled in the same pass (in
  // surface order, and by other threads), so they cannot tell a bed cell.
  if ((option == 2 || option == 4) && Ccellb[c1] > 0 && Ccellb[c2] > 0) return 0.0;
  const double um = (Cxvel[c1] + Cxvel[c2]) / 2.0, vm = (Cyvel[c1] + Cyvel[c2]) / 2.0;
  double extra = 1000.0 * Fareas[s] * F176_2 * std::sqrt(um * um + vm * vm);
  if (option >= 3) {
    auto bed = [](int c) {
      const int b = Cbedcell ? Cbedcell[c] : 0;
      return (b > 0 && b < BedCellCapacity) ? b : 0;
    };
    const int b1 = bed(c1), b2 = bed(c2);
    // Half the summed bedform heights over the summed depths: heights 0.2 and 0.4 with depths 2
    // and 4 give 0.5 * 0.6 / 6 = 0.05. A cell without a valid bed cell reads entry 0.
    extra *= 0.5 * (Bformheight[b1] + Bformheight[b2]) / (Bdepth[b1] + Bdepth[b2] + 1e-30);
  }
  return extra;
}
