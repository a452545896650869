// Diffusion across one interior surface: the face viscosity from the eddy viscosity of the two
// cells, the conductance it gives with the scales of F 76, the Peclet weighting and the
// stratification of vertical-flux faces, and the extra horizontal diffusion of F 176. Shared by
// the power-law and the second-order coefficient forms.
#pragma once

namespace assembly {

// Power-law weight of the diffusion across a face at the cell Peclet number `peclet`:
// (1 - 0.1 Pe)^5 for Pe below 10, zero above. Written as products: the fifth power through
// the maths library's pow was a fifth of the time of an outer iteration.
inline double PowerLawWeight(double peclet) {
  const double t = 1.0 - 0.1 * (peclet < 20.0 ? peclet : 20.0);
  if (!(t > 0.0)) return 0.0;
  const double t2 = t * t;
  return t2 * t2 * t;
}

// Multiplier of every diffusion conductance for the turbulence model (F 24) and equation.
double TurbulenceModelFactor();

// Face viscosity of the interior surface s between c1 and c2 (F 24 = 6 constants, or the
// distance-weighted eddy viscosity, horizontal or vertical by the face; F 71 = 3 on a
// vertical-flux face gives MinGamma), floored at MinGamma.
double FaceViscosity(int s, int c1, int c2, bool vertical);

// Diffusion conductance of the interior surface s between c1 and c2: the face viscosity times
// area over distance and f24, scaled by F 76 (horizontal or vertical). On a vertical-flux face
// the scale is weighted by the power law of the cell Peclet number when `power_law`, and by
// the stratification factor when TurbDensFlag is 1. With `floored` the scale is at least
// MinGamma / viscosity. The F 176 horizontal diffusion is added.
double FaceConductance(int s, int c1, int c2, double f24, bool power_law, bool floored);

}  // namespace assembly

// Extra horizontal diffusion conductance of surface s between c1 and c2 (F 176); options 2
// and 4 only when c1 or c2 has no cell below.
double ExtraHorizontalDiffusion(int s, int c1, int c2);
