// Extra terms of the momentum equations (U, V, W): drag of bed forms, roughness elements,
// vegetation and marked areas, losses at shallow faces, buoyancy of warm water and of
// suspended sediment, damping of marked and special-block cells and extra under-relaxation.
// Each adds to Cap (an implicit sink) or Csource of the current equation EquationNo over
// the active cells unless said otherwise.
#pragma once

// Every optional term of the current velocity component, in this order: inflow and outflow,
// vegetation (F 115), bed forms (F 498 = 1), gravity (F 181, F 135), nested boundaries,
// wind (U, V), the baroclinic force (F 67 = 1 without F 75), temperature buoyancy (W with
// F 75), Coriolis, sediment buoyancy (W, F 18 > 0.001), the TVD correction (K 6 > 9),
// marked cells (F 96 = 1), triangular cells (F 235 = 11), steep cells (F 291 2nd 1..3),
// shallow faces (F 341 > 0) and the G 22 areas.
void AddVelocitySources();
// The first part of that order, inflow and outflow up to the TVD correction (the default
// driver adds the damping and relaxation terms at its own places).
void AddVelocityForceTerms();

// Bed-form drag of every column of block 1: each cell gets Cap += 9810/676 (s / n) k_f / n,
// s the speed of the top cell, n the cells of the column, k_f = (1.1 D (1 - exp(-25 D /
// (7.3 H))))^0.333 with the bed-form height D and the depth H. U, V and W only.
void AddBedFormDrag();
// Drag of the G 22 areas: Cap += 1000 L C sqrt(column area), L the cell's height inside the
// level band, times the cell's horizontal speed when C < 0.7.
void AddAreaDrag();
// Loss at the faces of block 1 between shallow bed cells (F 341).
void AddShallowFaceLoss();
// Drag inside the bed roughness (F 189) of the cells first..last that have a cell above;
// writes only cells of the range. U and V only.
void AddRoughnessLayerDrag(int first, int last);
// Parallel region over the F 206 chunks of the active cells: cleared Cap and Csource, wall
// laws, pressure forces and, with F 189 1st > 0, the roughness-layer drag per chunk.
void WallPressureRoughnessParallel();
// Weight of suspended sediment in W: Csource -= 9810 Vol (s - 1) F 18 c.
void AddSedimentBuoyancy();
// Damping of the cell above the bottom cell of every column of the last special block:
// Cap += bottom-face area x F 338 / half height.
void AddSpecialBlockDamping();
// Buoyancy of W against the reference temperature F 75: Csource += 1000 Vol (rho(F 75) - rho(T)).
void AddTemperatureBuoyancy();
// Cells marked 1 in Cmark (F 96 = 1): Cap += 1000 Vol.
void AddMarkedCellDamping();

// Extra under-relaxation by one half of cell c: Cap doubled, Csource += half of it x Cf.
void RelaxByHalf(int c);
// Column bed area over the vertical area of the cell's bottom face above 1.1 (cells whose
// bottom face is steep).
bool SteepCell(int c);
// F 235 = 11: every triangular cell relaxed by one half.
void RelaxTriangularCells();
// F 291 2nd value 1, 2 or 3: steep cells (1: only those alone in their column; 3: also each
// of their horizontal neighbours) relaxed by one half.
void RelaxSteepCells();
