// Corrections of the surface fluxes after they are formed: cross-sections of block 1 toward
// the discharge or a balance (F 360), blends at the cut corner of triangular cells (F 235),
// and smoothing of the columns of block 1 with only two open sides (F 436).
#pragma once

// Sections i_first .. i_end - 1 (options 1, 2, 4, 5) or i_first + 1 .. i_end - 2 (option 3).
void CorrectSectionFluxes(int iFirst, int iEnd);
// Blends of the faces of triangular cells first .. last; Ctrekant[0] is set to 0.
void BlendTrekantFluxes(int first, int last);
// Columns of block 1 inside its outer grid lines with exactly two open sides.
void SmoothCornerFluxes();
