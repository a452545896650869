#include "solver/coefficients_sides.h"

#include <cmath>

#include "control/params.h"
#include "model/log.h"
#include "solver/coefficients.h"
#include "solver/density.h"

namespace assembly {

int EquationIndex() { return (EquationNo >= 0 && EquationNo <= kMaxEquationNo) ? EquationNo : 0; }

double TurbulenceModelFactor() {
  if (TurbulenceModel == 15 || TurbulenceModel == 16) return EquationNo > 3 ? 0.5 : 1.0;
  if (TurbulenceModel == 1) return EquationNo > 3 ? 1.3900472616068946 : 1.0;
  if (TurbulenceModel == 14 && EquationNo == 5) return 1.5;
  return 1.0;
}

double FaceViscosity(int s, int c1, int c2, bool vertical) {
  double visc;
  if (TurbulenceModel == 6) {
    visc = vertical ? F77Value2 : F77Value1;
  } else {
    const double d1 = Fdist1[s], d2 = Fdist2[s];
    const double* g = vertical ? Cgammav : Cgamma;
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
    const double peclet = std::fabs(Fflux[s]) / (d0 + 1e-20);
    e = std::fmax(0.0, std::pow(1.0 - 0.1 * std::fmin(peclet, 20.0), 5)) * e;
  }
  if (TurbDensFlag == 1 && vertical) {
    int lower, upper;
    LowerUpper(s, c1, c2, &lower, &upper);
    e *= StratificationFactor(lower, upper);
  }
  double d;
  if (floored)
    d = visc > 0.0 ? std::fmax(e, MinGamma / visc) * d0 : 0.0;
  else
    d = d0 * e;
  if (F176_1 > 0) d += ExtraHorizontalDiffusion(s, c1, c2);
  return d;
}

void RequireSecondOrderArrays() {
  if (!Caee || !Caww || !Cass || !Cann || !Catt || !Cabb)
    LogAndExit(1,
               "Error: the second-order scheme of K 6 for equation %d needs the arrays made when K 6 of U, W "
               "or the sediment is 1\n",
               EquationNo);
}

bool ClampSurfaceRange(int* first, int* last) {
  if (*first < 1) *first = 1;
  if (*last > NoSurfaces) *last = NoSurfaces;
  if (*last > SurfaceCapacity - 1) *last = SurfaceCapacity - 1;
  return *first <= *last;
}

bool ClampCellRange(int* first, int* last) {
  if (*first < 1) *first = 1;
  if (*last > NoCells) *last = NoCells;
  if (*last > CellCapacity - 1) *last = CellCapacity - 1;
  return *first <= *last;
}

}  // namespace assembly
