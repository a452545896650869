// Operations of the subsystems above the grid that the grid reader, the geometry, the level
// files and the field transfer call. They are declared here, where the grid floor can see
// them without including the headers of the floors above it; the headers of the generator
// and of the writers include this file, so each keeps one declaration.
#pragma once

#include "model/log.h"
#include "model/process.h"

// Grid generator: builds the unstructured grid anew. 1 built; 0 handed to the second
// generator (F 488). The run ends (after its messages and exports) when the arrays cannot be
// made or an F 65 capacity is reached, and on a full nested-boundary list.
int Unstructure();
// Plan area of every column of the blocks taking part (ColumnArea).
void ComputeCellAreas2D();

// Discharge-group surfaces: rebuilds the surface list of group g (1..9): surf, surfaces and
// area; the listed faces get Fflagflow 1 and their cells CgroupMark g (inflow) or -g. A group
// that matches no face logs the zero-area warning and keeps an empty list.
void SetDischargeSurfaces(int g);
// Clears CgroupMark and rebuilds the lists of every group with a discharge and points; with
// F 174 or "inflow" sections also the level of every listed surface (ncells).
void SetAllDischargeSurfaces();

// Surface fluxes: the fluxes of the surfaces first .. last by the variant that F 36, F 235,
// F 113 and F 69 select, then the steps that cover the whole grid: nested-block surfaces,
// interface sums (F 137), the top-face limit (F 203 = 4), top-surface fluxes (F 36 = 50,
// F 226 = 1) and the block interface balance (F 348).
void ComputeSurfaceFluxes(int first, int last);

// Bed-layer stack: merges away the layers of bed cell b thinner than 1e-10 m (negative
// thicknesses included); returns the number merged in the main pass (a thin bottom layer
// taking the content of the layer above it afterwards is not counted).
int RemoveEmptyLayers(int b);

// Writers: every output the case selects (F 329, F 48, F 212): the result file, "bedres",
// the visualisation files, the cell table and the report files. Callers with a reason copy
// it into WriteReasonText first. Leaves StatusText at "have written output files  ".
void WriteOutputFiles();
// The numbered full state "alldata.%d". Returns 0.
int WriteAlldataNumbered();

// Free surface: the water levels of nested blocks from their parent columns (F 238 3, 5).
void SurfaceFromParentBlock();

// Not yet part of the build: each is declared weak, and until its subsystem is built a call
// logs "<name> is not available in this build" and ends the run with exit code 1 instead of
// pretending to have done the work.

void ReadBedAngles() __attribute__((weak));

template <class R>
void CallService(R (*fn)(), const char* name) {
  if (fn == nullptr) {
    Log("%s is not available in this build\n", name);
    EndProcess(1);
  }
  fn();
}
