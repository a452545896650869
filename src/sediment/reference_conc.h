// Reference bed concentrations: van Rijn's reference concentration and its bed-load variants
// (concRijn), the grain statistics of the bed surface, and the concentration of mixed beds with
// fines.
#pragma once

struct GrainSizes {
  double d50 = 0.0;
  double d90 = 0.0;
  double dm = 0.0;
};

// d50, d90 and the mean diameter of layer L of bed cell b: the cumulative fraction is taken at
// the middle of each size, walking from the finest size to the coarsest, and interpolated
// between the size where it passes the threshold and the next finer one.
GrainSizes GrainStatistics(int L, int b);

// The surface layer of bed cell b as the reference concentration uses it: the top layer, or
// layer 1 with the two-layer bed (F 134 2) outside F 37 3.
int SurfaceLayer(int b);

// Equilibrium concentration Bconc[s][b] of every size and bed cell of the active blocks from
// the present flow, with Bd90, the bed-form height and the bed roughness. Returns 0.
int concRijn();

struct FinesInput {
  double tau = 0.0;        // bed shear, Pa
  double tau_c = 0.0;      // critical shear of the size, Pa
  double D = 0.0;          // diameter of the size, m
  int reference = 0;       // F 60 first value
  double coef = 0.0;       // F 6: coefficient, exponent of T, exponent of D*
  double exp_T = 0.0;
  double exp_D = 0.0;
  double kd = 0.0;         // half height of the bottom cell, m
  double h = 0.0;          // water depth, m
  double C_D = 0.0;        // D* per metre of diameter
  double ks = 0.0;         // roughness height of the bottom cell, m
  double w_s = 0.0;        // fall velocity of the size, m/s
  double d50 = 0.0;        // m
  double solid = 0.0;      // solid volume fraction of the surface layer
  const double* fractions = nullptr;  // fractions [1..sizes] of the surface layer
  const double* diameters = nullptr;  // diameters [1..sizes]
  int sizes = 0;
};

// Reference concentration of a bed with fines (F 84 7): mud above 8 % of grains finer than
// 2 micrometres, sand below 5 %, a linear blend between. A negative value is noted in the file
// "test" and gives 0.
double ReferenceConcFines(const FinesInput& in);

// The standard normal distribution function (Abramowitz and Stegun 26.2.17), for x >= 0.
double NormalProbability(double x);
