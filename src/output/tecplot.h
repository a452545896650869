// The Tecplot ASCII files: the plan view of a block as one ordered POINT zone and the
// three-dimensional grid as one FEPOINT zone of bricks.
#pragma once

// "tecplot2.dat" (block below 1), "tecplot2_n%d.dat" (block 1 or more), their ".mpi%d" forms
// and the numbered "tec2_%05d.dat", "tec2.mpi%d.%05d.dat", "tec2_n%d_%05d.dat" (P 10, P 15).
// The block number only names the file; F 268 chooses the block written.
void WriteTecplot2D(int block);

// "tecplfe.dat", "tecplfe.mpi%d.dat" or the numbered "tec3_%05d.dat": the grid points (or the
// F 268 range of them) with node values averaged over the cells at each node, and the cells
// as bricks. Rewrites PointList1/2/3 (the grid indices i, j and the mapped point of a point).
void WriteTecplot3D();
