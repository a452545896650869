// Vegetation (or any porous obstruction) given per water column in "vegdata" as vertical
// profiles, optionally for several times: the value of every cell, interpolated at its
// centre and at the current time, is kept in Cporosity, and the equation being assembled
// gets the vegetation drag (U, V, W) or, for blockage profiles (N records), a blockage of
// the velocities and wall-like terms of k and epsilon at the edges of the vegetation.
#pragma once

// Reads "vegdata" on its first call after "control" was read (fatal input errors end the
// run), then sets Cporosity from the profiles at the current time and adds the terms of
// EquationNo. Called only with F 115 > 0.
void ApplyVegetation();

// Reader state and time weighting, kept between calls.
extern int iTime;            // time set in use (-1 before the first record)
extern double midt;          // weight of set iTime against set iTime - 1
extern int VegMode;          // 1 V records, 2 A or C records, 3 both, 4 N records (blockage)
extern double VegErosionMax; // largest erosion measure so far (F 514 1st > 0)

// Value of a profile (levels L rising, values P, nl of them) at height z: P[0] at or below
// the lowest level, 0 above the highest (at it too when `blend`), linear in between, the
// value of a level for a height on it.
double VegProfileValue(const double* L, const double* P, int nl, double z, bool blend);
