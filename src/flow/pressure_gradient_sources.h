// Pressure force of the cells of a range added to Csource of the momentum equation
// EquationNo (1 U, 2 V, any other W), by the discretisation that F 114 selects.
#pragma once

void AddPressureForces(int first, int last);

// Parallel region over the F 206 chunks of the active cells (chunks of `chunksize` cells,
// the last one ending at LastCell): per chunk Cap and Csource cleared, the wall laws and
// the pressure forces. The velocity step's threaded momentum terms.
void WallAndPressureTermsParallel(int chunksize);
