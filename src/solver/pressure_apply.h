// Applying the pressure correction p' (the array Cf points at during equation 4): fluxes,
// velocities and pressures, with the options of the step.
#pragma once

// n: current inner iteration; the surfaces and cells to treat (inclusive).
void ApplyPressureCorrection(int n, int firstSurface, int lastSurface, int firstCell, int lastCell);

// Data record of the parallel bodies.
struct PressureCorrectionChunks {
  int n;           // inner iteration
  int cellChunk;   // cells per chunk (first body)
  int surfChunk;   // surfaces per chunk (first body)
};
// Bodies of the parallel correction: the active ranges cut into F 206 chunks, dealt statically
// to the threads. The first takes the chunk lengths from its record, the second from
// CellChunkSize and SurfaceChunkSize. Each opens its own parallel region.
void ApplyPressureCorrectionParallel(const PressureCorrectionChunks* data);
void ApplyPressureCorrectionParallel2(const PressureCorrectionChunks* data);

// Limits p' of the edge cells of block 1 (F 372 = 1).
void EdgeCellPressureCorrectionLimit();

// Velocity correction of the cells first .. last by the variant that F 157, F 69 and F 291
// select (p' in `pc`; `limit51` the velocity factor limit of F 157 51).
void CorrectCellVelocities(int first, int last, double* pc, double limit51);
