// The layered bed (F 37 3) after the sediment solve of a time step: the step's bed change per
// size goes into every bed cell's layer stack, the solid fraction of the layers is renewed
// (F 264), and Bedmove becomes the change of the stack's thickness, which the bed-level
// updates then apply to the grid. Also the two per-step services around it: moving deposition
// off columns whose layers stand above their bed (F 414), and the time-filtered bed change and
// secondary-current angle (F 404).
#pragma once

// morphology3_fractions for every bed cell of the active range, in one OpenMP region of F 206
// threads (contiguous blocks of bed cells) when F 206 is above 0, else one after the other.
void Morphology_fractions(double ref);
// One bed cell: ChangeLayers with the step's change, the solid fraction of F 264, the active
// layer held at ref (F 264 above 0), the F 1 'D' check; Bedmove[b] becomes the change of the
// stack's total thickness. Erosion the stack did not hold is added to Bvollefttot (kg) unless
// `left` is given, which then receives it (one sum per thread).
void morphology3_fractions(int b, double ref, double* left = nullptr);

// F 414: a depositing column whose stack stands more than two reference thicknesses above its
// bed passes its deposit (Bbedchange and Bedmove) to its lowest neighbour.
void CheckBedLayerThickness();
// F 404: plane 5 of Surfaces filters (or, with 5, sums) the bed change and plane 6 the angle
// between bottom and surface velocity; both planes start from 0 at the first call after each
// reading of "control".
void UpdateAveragedSurfaces();

// The plane-6 angle in degrees per radian: 180/3.1415, as the filtered angle has always been
// kept (not 180/pi).
constexpr double kDegreesPerRadian = 57.29746936176985;
