// Line solvers along the water columns. A column's cells are numbered upward from its bottom
// cell, so the cell below c is c - 1 and the cell above c + 1; the bottom cell has Cab = 0
// and the top cell Cat = 0. With the horizontal neighbours taken from the current field, the
// vertical line equation
//     Cap[c] f[c] = Cat[c] f[c+1] + Cab[c] f[c-1] + H(c),
//     H(c) = Cae f[E] + Caw f[W] + Can f[N] + Cas f[S] + Csource,
// is tridiagonal and is solved exactly by the Thomas algorithm on TdmaWork1 (the forward
// factors P) and TdmaWork2 (Q).
#pragma once

// One Thomas pass over FirstCell..LastCell (over every cell 1..NoCells for a second-order
// equation whose second-neighbour arrays exist; those coefficients take no part). Because
// Cat is 0 at the top of one column and Cab 0 at the bottom of the next, the single long
// system falls apart into the columns and each is solved exactly.
void SolveVerticalTdma();

// One Thomas solve per water column of at least five cells of the grid's own blocks; shorter
// columns keep their values.
void SolveColumnsTdma();
