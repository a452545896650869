// Density of the water, the damping of vertical diffusion by a stable density
// stratification, the buoyancy gradient between stacked cells, and the neighbour
// coefficients of the displacement equations of the soil-stress computation.
#pragma once

// Damping exponent and coefficient of StratificationFactor. The water-flow driver sets them
// before each equation when F 71 is above 0 (momentum: F 82 values 1 and 2; k and epsilon:
// values 3 and 4).
extern double StratAlpha;
extern double StratBeta;

// Density of water at temperature t (degrees Celsius) relative to 1000 kg/m3; largest at
// 4.029325 degrees.
double WaterDensity(double t);

// Damping factor of vertical diffusion between the stacked cells c1 (lower) and c2 (upper):
// (1 + StratBeta max(0, Ri))^StratAlpha with the gradient Richardson number Ri; 1 when the
// stratification is neutral or unstable.
double StratificationFactor(int c1, int c2);

// Buoyancy term 9.81 (rho_2 - rho_1) / dz between the lower cell c1 and the upper cell c2
// (rho relative to 1000 kg/m3), positive when the upper cell is denser.
double BuoyancyGradient(int c1, int c2);

// Neighbour coefficients Cas .. Cat of the displacement component `kind` (equal to
// EquationNo) over the surfaces first .. last, by F 259 (2, 5 or 9).
void ComputeElasticCoefficients(int kind, int first, int last);
