// Water-level references of G 6 / G 62, the bed roughness per column ("bedrough") and the
// water surface from a volume-fraction field ("alpha1").
#pragma once

// Grid indexes of the second reference cell (the first are iPres, jPres of F 91).
extern int iPres2;
extern int jPres2;

// Turns the reference cells of G 6 / G 62 into grid indexes and checks the reference cell
// against its discharge group; only indexes still 0 are filled. Ends the process on failure.
void ResolveG6ReferenceIndexes();
// Sets Croughness2D from F 16 or W 1 and then from "bedrough" (or "bedrough.mpi%d").
void ReadBedrough();
// Sets the water surface of block 1 from the volume fraction of water in "alpha1".
void ReadAlpha1WaterLevel();
