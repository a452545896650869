// Critical bed shear stress of a grain-size fraction: the Shields parameter (a constant or
// one of four Shields curves), hiding in grain-size mixtures, the bed-slope factor and the
// additions for cohesion and for columns beside dry land.
#pragma once

// The critical Shields parameter at grain Reynolds number Re = u* D / nu on curve 0..3 of
// F 251 (curve 0: the cubic in log10 Re between Re 0.2 and 500, 0.6 below, 0.0624927 above).
// Curves above 3 do not exist: the caller refuses them first (CheckSedimentFormulaOptions).
double ShieldsParameter(int curve, double Re);

// Cosine of the angle between the plan vectors (a, b) and (c, d).
double CosAngle2D(double a, double b, double c, double d);

struct CriticalShear {
  double tau_c = 0.0;   // critical bed shear stress, Pa
  double K = 1.0;       // slope factor (1 when no slope option applies)
  double H = 1.0;       // hiding factor (1 when none applies)
  double factor = 0.0;  // theta (rho_s - rho) g of the size: tau_c = factor D K H without additions
};

// tau_c of size s at bed cell b with bottom cell c under the bed shear tau (Pa), with the d50
// and surface layer L of the bed cell and n_dry dry grid neighbours of its column.
CriticalShear CriticalShearStress(int b, int c, int s, double tau, double d50, int L, int n_dry);

// The hiding factor of size s alone (the part of CriticalShearStress that mixes the sizes).
double HidingFactor(int b, int s, double d50, int L);

// The bed-slope factor K of bed cell b with bottom cell c (1 when no option of F 182 applies
// there).
double SlopeFactor(int b, int c, int n_dry);

// F 251 and F 476 values for which no curve or formula is defined: a line naming the data set
// and its value in "boogie", exit code 1. Called before the formulas first run.
void CheckSedimentFormulaOptions();
