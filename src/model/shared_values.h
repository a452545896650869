// Values shared between subsystems that belong to no single array family.
#pragma once
#include <atomic>

extern int BlockID;               // block being worked on by the grid routines
extern int CurrentSize;           // sediment size being solved
extern int CurrentGridLevel;      // grid level whose flow is being solved (levels above 1 are coarse)
extern int UnstrucFormat;         // format number of the "unstruc" file read
// 1 while the grid in use is the one read from an "unstruc" file (task U), 0 once task Y has
// generated one: only the first can be an older version of the file that no longer fits "control".
extern int GridFromUnstrucFile;
extern double MaxDepth;           // largest water depth of the grid
extern double SurfaceUpdateTime;      // time of the last water-surface update
extern double PrevSurfaceUpdateTime;  // time of the update before it
// The water (m3) the discharge groups brought in over the time steps finished since the last
// surface update, or since the start of the run's steps, and whether such a step was finished
// (the step in progress is the update's own). A level update that holds the water it keeps to
// the groups' net inflow takes this: an update waits for the residuals to fall below F 224, so
// the updates come at uneven times, and between them the discharges of a time series change.
extern double GroupWaterSinceUpdate;
extern bool StepSinceUpdate;
void StartGroupWaterCount();
extern double NetGroupInflow;     // net inflow of the discharge groups, kg/s
extern int MaxBlockLevel;         // largest nesting level of the blocks (0 without nested blocks)

// Size fraction, bed layer and Z sub-code of the result variable being evaluated or drawn,
// shared by the visualisation writers (on a worker) and the result views (on the window
// thread): atomics, read with relaxed order, and a view copies them once per draw.
extern std::atomic<int> ViewSize;
extern std::atomic<int> ViewBedLayer;
extern std::atomic<int> ViewZCode;

// 0 after "control" was read; 1 once a water-flow driver computed the surface fluxes, or a
// restart or full-state file restored them with the flow field. While 0 the flow
// initialisation resets the fields.
extern int FluxesInitialised;

// Active ranges: the contiguous cells and surfaces that every assembly and solver loop
// covers (empty when first > last), set by the water-flow rule of SetActiveRange.
extern int FirstCell;
extern int LastCell;
extern int FirstSurface;
extern int LastSurface;
// Chunk lengths of the parallel assembly loops, set by the water-flow driver at every outer
// step (SetChunkSizes) and only read inside the parallel regions.
extern int CellChunkSize;
extern int SurfaceChunkSize;
