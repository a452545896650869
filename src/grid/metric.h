// Geometry of the unstructured grid: per cell the direction vectors, half lengths, centre,
// projected areas and volume; per surface the area, normal, area vector, side codes, second
// cells, centre distances, height, flow type and sign.
#pragma once

// Computes the geometry of every cell and surface from the topology and the point
// coordinates. Returns at once when MetricDone is 1 and F 523 is 0. Stops the run on a cell
// with zero volume or a skewed cell (exit code -1); halts the worker for good on a cell whose
// vertical direction is negative (PauseFlag 10073, "Error, negative depth").
// Runs only on the thread that owns the computation: on the window thread while a worker
// computes it logs and returns without touching the model.
void metric();

// Side code of surface s as a face of cell c: 1 S, 2 E, 3 N, 4 W, 5 B, 6 T; the last match
// wins; 0 when c does not list s.
int SideCode(int c, int s);

// The flow type of an outer side face smaller than F 193: 2 when the bottom cell of the
// face's column has a neighbour on the face's side (a step of the bed), else 0.
int IsSurfaceAtBedStep(int surface);

// The halt of a worker on a cell whose vertical direction is negative: PauseFlag becomes
// 10073 and the status reads "Error, negative depth" for good. On the window thread it does
// not wait: it logs, sets the flag and the status, and returns.
void HaltNegativeDepth();
