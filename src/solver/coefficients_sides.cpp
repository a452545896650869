#include "solver/coefficients_sides.h"

#include <cmath>

#include "control/params.h"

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
