// Start of a momentum or turbulence equation on the active cells: the eddy viscosity brought
// up to date, the neighbour coefficients of the previous equation cleared, and for k and
// epsilon the turbulence sources and the wall laws entered.
//
// Each body is the function one OpenMP parallel region runs (all threads of the team call it
// with the same record); outside a region the calling thread does all chunks. The chunks are
// those of the finishing bodies (solver/body_chunks.h). Every step runs on all chunks before
// the next begins (a barrier between them), so that what one step reads of a neighbouring
// chunk is what the serial loop would read: the sources of a cell see the eddy viscosity
// of every cell, and the wall laws, which may add to cells above their range, come after
// every chunk has its sources.
#pragma once

// StartTurbulenceEquationParallel, StartVelocityEquationParallel.
struct StartRecord {
  int chunksize;
};

// k or epsilon (EquationNo 5 or 6): eddy viscosity, cleared coefficients (second-neighbour
// ones for a second-order equation), turbulence sources, wall laws.
void StartTurbulenceEquationParallel(const StartRecord* rec);
// The same on chunks of CellChunkSize (the default driver's k and epsilon steps).
void StartTurbulenceEquationParallel2();
void StartTurbulenceEquationParallel3();
// Before U, V and W: eddy viscosity, cleared coefficients (the second-neighbour ones when U
// is second order, whatever EquationNo holds), and with F 223 the marker values.
void StartVelocityEquationParallel(const StartRecord* rec);
void StartVelocityEquationParallel2();

// Sets the six neighbour coefficients of first..last to 0, and with `second` the six
// second-neighbour ones (when they exist).
void ClearNeighbourCoefficients(int first, int last, bool second);
