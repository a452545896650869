// Column quantities shared by the transport formulas: depth, depth-averaged speed and top
// cell of a water column, and the dry grid neighbours of a column.
#pragma once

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
