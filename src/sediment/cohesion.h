// Cohesion of the bed layers (Pa, Bcohesion[layer][bed cell]): set at the start of a morphology
// run (F 385) and renewed after each step's bed change, from a table of erosion depth (F 330)
// or by the wetting and erosion rules of F 385 3 to 7.
#pragma once

// Sets every layer of every column to the cohesion of F 385 (mode 4: 0 where the water is deeper
// than F 94 1st); mode 2 then reads the file "cohesion". Returns 0 for F 385 0, -20 when mode 2
// cannot open "cohesion", 1 otherwise.
int InitCohesion();
// Renews the cohesion of the top layer of the columns of block 1 after the bed change.
void UpdateCohesion();
