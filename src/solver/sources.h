// Source terms of the momentum equations: surface slope and weight of the water, wind stress
// at the water surface, Coriolis force, and an implicit friction in shallow bed cells.
#pragma once

// F 181 1 to 3: the pressure is the total one and carries the weight of the water, so its
// gradient and the flux correction take the piezometric head p + 9810 z.
bool PressureHoldsTheWeight();
// Weight and slope terms for velocity component 1, 2 or 3 over cells first .. last.
void AddGravityTerms(int component, int first, int last);
// Wind stress on the top cells of the active range (U, V), or k and epsilon fixed there.
void AddWindStress(int equation);
// Wind speed and direction factors at time `stimet` (time series or F 52).
void CurrentWind(double* speed, double* dx, double* dy);
// Wind drag term of F 73 for speed w.
double WindDrag(double w);
// After a flow with wind diverged: names in "boogie" the hold of k and epsilon in the top
// cells at the wind's values, with the wind's k against the k the inflow brings.
void NoteWindHoldOnDivergence();
// Coriolis force for equation 1 or 2 over the active cells.
void AddCoriolisTerms();
// Implicit bed friction of shallow cells (F 7 letter P, F 92 = 2 or 3) over the active cells.
void AddShallowBedFriction();
