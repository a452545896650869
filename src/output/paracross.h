// A vertical cross-section of a structured block along one grid line as VTK polydata: the
// cells of every water column on the line as quadrilaterals in the plane of distance and
// elevation, with the in-plane velocity and one scalar per G 24 entry as cell data.
#pragma once

// Writes the section of block 1 or 2 along grid line i ("ParaCross_%d_%d.vtk" or the
// numbered "parc%d_%d_%05d.vtk"). A file that cannot be created ends the process with -3.
void WriteParaCross(int block, int i);
