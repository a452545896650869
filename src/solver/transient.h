// Terms added to an equation between the coefficient assembly and the solver: the time
// derivative, the condition of the pressure correction at the water surface, the marker of
// unset coefficients and the raised central coefficient of corner cells.
#pragma once

// Time term 1000 V / dt (with the F 208 and F 61 forms), pseudo-time terms (F 292), terms of
// triangular cells (F 235) and side-wall terms of block 1 (F 415), for cells first .. last.
void AddTransientTerm(int first, int last);
// Condition of the pressure correction in the top cells of first .. last by F 357.
void SetTopCellCondition(int first, int last);
// Neighbour coefficients (and second-neighbour ones for F 223 = 2 with K 6 of U at 1) set to
// the marker -10.
void PresetNeighbourCoefficients(int first, int last);
// Cells with at most two horizontal neighbours take at least the neighbour's central
// coefficient scaled by the ratio of half heights.
void RaiseCornerCellCoefficient(int first, int last);
