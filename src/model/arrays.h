// The model state: every array family, the grid counts, the block table and the discharge
// groups, with the routines that create the arrays once per run.
#pragma once

#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/groups.h"
#include "model/nested.h"
#include "model/points.h"
#include "model/structured.h"
#include "model/surfaces.h"
#include "model/timeseries_arrays.h"

// Empties every model-array pointer and the recorded capacities (frees nothing). Called once at
// program start, before any array exists.
void ResetArrayPointers();
// Lowers the memory the arrays may take below the machine's physical memory (0: the machine's
// memory). The reader harnesses read many cases in one process and keep each to a small budget.
void SetArrayMemoryBudget(double bytes);
// Creates the tables per structured grid point that do not exist yet. 0 when every table exists
// afterwards, -1 when memory ran out. Ends the process with -3 when "boogie" cannot be opened and
// with -2 for more than 4997 vertical levels.
int AllocateStructuredArrays();
// Creates the per-cell, per-surface, per-point and per-bed-cell arrays with the capacities of
// F 65. Returns the bytes allocated, or -1 when memory ran out. A second call ends the process
// with exit code -1.
double AllocateUnstructuredArrays();
