// Column quantities shared by the transport formulas: depth, depth-averaged speed and top
// cell of a water column, and the dry grid neighbours of a column.
#pragma once

#include <algorithm>

constexpr double kWaterViscosity = 1e-6;  // kinematic viscosity of water, m2/s

// v held within lo .. hi (lo first, so a lower bound above hi wins as the formulas state).
inline double Limit(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

struct ColumnSums {
  double h = 0.0;         // water depth: twice the sum of the half heights
  double kd_sum = 0.0;    // sum of the half heights
  double speed_kd = 0.0;  // sum of the horizontal speed times the half height
  int top = 0;            // top cell of the column
  int cells = 0;          // cells of the column
};

// Walks up the column from its bottom cell (bounded; a broken chain ends the run with -1).
ColumnSums SumColumn(const char* routine, int bottom);

// Depth-averaged horizontal speed of the column (0 for an empty one).
inline double DepthAveragedSpeed(const ColumnSums& s) { return s.kd_sum > 0.0 ? s.speed_kd / s.kd_sum : 0.0; }

// Horizontal speed of cell c.
double HorizontalSpeed(int c);

// Number of the grid neighbours (i-1, j), (i+1, j), (i, j-1), (i, j+1) inside the columns of
// block n whose column has no bottom cell.
int DryNeighbours(int n, int i, int j);

// True for a block whose bed cells the formulas work on (active 1).
bool FormulaBlock(int n);

// Reduction (3 d90 / ks)^0.25, at most 1, of the shear to its grain part where the bottom cell c
// is rougher than its grains (1 without a roughness height).
double GrainShearFactor(int c, double d90);
