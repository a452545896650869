/*
 * Prepares the coefficient arrays before the terms of an equation are entered. The exported bodies
 * only choose a chunk size and forward to StartTurbulence or StartVelocity. The turbulence path is
 * three chunk loops with barriers between them, while the velocity path does all its steps chunk
 * by chunk in one loop.
 */
#include "solver/equation_start.h"

#include "control/params.h"
#include "flow/eddy_viscosity.h"
#include "flow/turbulence_sources.h"
#include "flow/wall_laws.h"
#include "model/equations.h"
#include "solver/active_range.h"
#include "solver/body_chunks.h"
#include "solver/stencil.h"
#include "solver/transient.h"  // PresetNeighbourCoefficients

namespace {

void StartTurbulence(int chunksize) {
  const bool second = solver_detail::SecondOrderScheme(EquationNo);
  ForOwnChunks(chunksize, [](int, int first, int last) { ComputeEddyViscosity(first, last); });
#pragma omp barrier
  // Clearing comes before the sources and the wall laws, so that nothing these enter in the
  // neighbour coefficients is wiped.
  ForOwnChunks(chunksize, [&](int, int first, int last) {
    ClearNeighbourCoefficients(first, last, second);
    ComputeTurbulenceSources(first, last);
  });
#pragma omp barrier
  ForOwnChunks(chunksize, [](int, int first, int last) { ApplyWallLaws(first, last); });
}

void StartVelocity(int chunksize) {
  // The coefficients serve U, V and W: the scheme of U decides.
  const bool second = EquationScheme[1] == 1;
  ForOwnChunks(chunksize, [&](int, int first, int last) {
    ComputeEddyViscosity(first, last);
    ClearNeighbourCoefficients(first, last, second);
    if (F223Option > 0) PresetNeighbourCoefficients(first, last);
  });
}

}  // namespace

void ClearNeighbourCoefficients(int first, int last, bool second) {
  // All six second-neighbour arrays must exist; if one is null, only the six direct coefficients
  // are cleared, even for a second-order scheme.
  second = second && Caee && Caww && Cann && Cass && Catt && Cabb;
  for (int c = first; c <= last; ++c) {
    Cat[c] = Cab[c] = Caw[c] = Cae[c] = Cas[c] = Can[c] = 0.0;
    if (second) Catt[c] = Cabb[c] = Caww[c] = Caee[c] = Cass[c] = Cann[c] = 0.0;
  }
}

void StartTurbulenceEquationParallel(const StartRecord* rec) { StartTurbulence(rec->chunksize); }
void StartTurbulenceEquationParallel2() { StartTurbulence(CellChunkSize); }
void StartTurbulenceEquationParallel3() { StartTurbulence(CellChunkSize); }
void StartVelocityEquationParallel(const StartRecord* rec) { StartVelocity(rec->chunksize); }
void StartVelocityEquationParallel2() { StartVelocity(CellChunkSize); }
