// Limits of the pressure field and the velocities around the pressure correction, and the
// pressure force of the coupled fast solver.
#pragma once

// After the pressure correction: pressure of shallow corner cells (F 136) and vertical
// velocity at horizontal faces (F 203), over the active ranges.
void ApplyFlowLimiters();
// Corner columns of block 1 take the mean pressure of their two neighbouring columns (the
// bottom cell is set). The two cell numbers are not used.
void SetCornerColumnPressure(int firstCell, int lastCell);
// Caps every active pressure at the pressure of the reference column of F 317 plus 9810 Pa.
void LimitPressureToReference();
// Subtracts the pressure force of Cpres from the sources Csourcem[0..2] of the active cells.
void AddPressureForcesFast();
