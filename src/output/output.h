// The result, restart and visualisation files: the output dispatcher and the writers it
// calls, the grid and full-state files, and the restart reader of task letter R.
#pragma once

// WriteOutputFiles (the dispatcher of every output the case selects) and
// WriteAlldataNumbered are declared in grid/grid_services.h, where the grid floor calls them.
#include <string>

#include "grid/grid_services.h"

// The result file: "result.end" (text), "resultb" (binary, F 48 = 15), "result.csh"
// (F 257 = 2) or the numbered "result.%04d" series (P 10, P 15). The argument is not used.
void WriteResultFile(int unused = 0);
// The header line of a transient run's "result" that names its level rule ("Level rule 16: the
// pressure is held at zero at the water surface"): how that run referred its pressure to the
// water surface (SurfacePressureReference), -1 for any other line; *rule the level rule named.
int SurfacePressureOfLine(const std::string& line, int* rule);
// True while the outputs of a failed computation are written (WriteFailureOutputFiles, or the
// morphology loop's write after a failed step).
bool FailureOutput();

// "unstruc" (F 297 layouts 2..4) with its side files. Returns -4 when the grid file cannot
// be opened, -5 when a side file cannot be opened (the later side files are not written),
// otherwise the number of grid points without cells (counted for F 297 at most 2).
int WriteUnstruc();
// The numbered grid "unstruc.%d" with the current counts, when Iter is a multiple of the
// first F 101 value.
void WriteUnstrucNumbered();

// "ParaView3U.vtk" (or the numbered "paru3_%05d.vtk"): the 3D grid of block 1 with the
// velocity and the G 24 variables as point data.
void WriteParaViewUnstructured();
// The plan view of a block as a VTK structured grid: "ParaView2.vtk", "ParaView2_n%d.vtk"
// or their numbered forms. fromDispatcher non-zero numbers the whole-grid file.
void WriteParaView2D(int fromDispatcher, int block);
// The name of the last whole-grid plan file written by this process ("" before the first):
// the divergence report points the user to the file it actually wrote.
std::string LastPlanViewFile();

// Task letter R: restores "bedres" (levels and bed cells) and then "result" or "resultb".
void readres();
// A flow computation about to start from a restart whose k and epsilon are 0 in every cell
// (the state a diverged run wrote in place of its numbers) while the k-epsilon equations are
// solved: the run ends (-1) with the file's name.
void RefuseTurbulenceFreeRestart();
