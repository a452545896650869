// Diagnostics of the equation assembly: dumps of cells into "boogie", the stop on a central
// coefficient out of range, and the report of unset or negative neighbour coefficients.
#pragma once

// Dump of cell `cellno` (F 218) for inner iteration `inner`.
void BugtrapCell(int inner);
// Dump of every active cell with |Cf| above 100000 or Cap below 0.001 (F 183 1 becomes 99).
void DebugPressureCorrection();
// Dump of the geometry and neighbourhood of a triangular cell.
void BugtrapTrekant(int cell, int inner);
// Final dump of a cell whose central coefficient is out of range; ends the process with -1.
[[noreturn]] void CapErrorExit(int cell);
// With F 223 = 1: one line per neighbour coefficient of the active cells below -0.01.
void CheckCoefficients();
