// The layered bed drawn as VTK legacy files: sections through the layer stacks of the water
// columns along a grid line, the stacks of a block as hexahedra, and the stacks on a
// structured grid. Each layer of a column is one cell, stacked from the lowest movable level
// upward by the layer thicknesses.
#pragma once

// The section along i on grid line j of the block: "ParaBed2D.vtk" (numbered "pab2_%d_%05d.vtk"
// with P 10). j above the block's last line, 1 or negative writes nothing; 0 takes the middle
// line. With F 404 = 5 it also appends the continuity record of the block to "bedtest".
void WriteParaBed2D(int block, int j);
// The section along j on grid line i: "ParaBed2DC.vtk" (numbered "pabc2_%d_%05d.vtk").
void WriteParaBed2DC(int block, int i);
// The stacks of the block as hexahedra: "ParaBed3D.vtk" (numbered "pab3_%05d.vtk").
void WriteParaBed3D(int block);
// The stacks of the block on a structured grid, the fractions as point data or as cell data:
// "ParaBed3.vtk" (numbered "pab3_%05d.vtk").
void WriteParaBed3Points(int block);
void WriteParaBed3Cells(int block);
