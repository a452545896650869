// Bed-form (dune) height and bed roughness of the water columns, and the smoothing of the
// roughness between columns.
#pragma once

struct BedFormInput {
  double h = 0.0;        // water depth, m
  double dm = 0.0;       // mean grain diameter of the surface layer, m
  double d90 = 0.0;      // d90 of the surface layer, m
  double stage = 0.0;    // mean transport stage: sum over sizes of the relative excess shear / NoSizes
  double tau = 0.0;      // bed shear stress, Pa
  double V = 0.0;        // depth-averaged speed of the column, m/s
  double thick = 0.0;    // thickness of the surface layer plus layer 0, m
};

// The equilibrium bed-form height of formula F 476 (0 to 3; 0 with the limits of the layer
// thickness and three depths, 1 without them, 2 and 3 from the Froude number).
double BedFormHeight(int formula, const BedFormInput& in);

// Bed-form height of bed cell b with bottom cell c after F 103 2 lets it approach its previous
// value in time at the rate of the bed-load transport; stored in Bformheight[b].
void UpdateBedFormHeight(int b, int c, const BedFormInput& in, int L);

// Roughness height of bed cell b from the grain roughness F 398 d90 and the bed-form height,
// by F 90 (2 grain, 3..6 grain plus bed forms) and F 103 (0..3); stored in Broughness[b].
// Other options leave it unchanged.
void UpdateBedRoughness(int b, const BedFormInput& in);

// The bed-form roughness 1.1 D (1 - exp(-25 D / (7.3 h))) of a bed form of height D.
double BedFormRoughness(double D, double h);

// Smoothing of Broughness over the active blocks by F 460 (1, 2) when F 90 is above 1.
void SmoothBedRoughness();
