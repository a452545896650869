// The interpolation of the point series: the nearest top cell of a point, the four water
// columns around it with inverse-distance weights, and the walk down those columns.
#pragma once

#include "model/arrays.h"

namespace interres {

inline bool ValidCell(int c) { return c >= 1 && c <= NoCells && c < CellCapacity; }
inline bool InGrid(int i, int j) { return i >= 0 && i < StructRows && j >= 0 && j < StructCols; }

// The top cell whose corner point 1 lies nearest to (x, y), strictly nearer than `start`
// (0 when there is none).
int NearestTopCell(double x, double y, double start);

// The columns C, S, W and SW of a top cell with weights 1 / (d + 1e-6) of the horizontal
// distance from the point to each top cell's centre; a missing column has cell 0, weight 0.
struct FourColumns {
  int cell[4] = {0, 0, 0, 0};  // C, S, W, SW at the current level
  int top[4] = {0, 0, 0, 0};
  double weight[4] = {0, 0, 0, 0};

  FourColumns(int C, double x, double y);
  // Inverse-distance mean of v over the columns with a cell (0 when none has one).
  template <class Fn>
  double Mean(Fn v) const {
    double sum = 0.0, w = 0.0;
    for (int k = 0; k < 4; ++k)
      if (cell[k] > 0 && weight[k] > 0.0) {
        sum += weight[k] * v(cell[k]);
        w += weight[k];
      }
    return w > 0.0 ? sum / w : 0.0;
  }
  // One cell down in every column; a column without a cell below ends (cell 0).
  void Down();
  bool AnyLeft() const { return cell[0] || cell[1] || cell[2] || cell[3]; }
};

// The bottom cell of the column of c (bounded walk).
int BottomOf(int c);

// Grid-point interpolation in a block: the column (k, l) of the block whose centre lies
// nearest to (x, y) and the weights 1 / sqrt(d^2 + 1e-20) of its four corner grid points
// (k, l), (k-1, l), (k, l-1), (k-1, l-1). False when the block has no column in the grid.
struct CornerWeights {
  int k = 0, l = 0;
  int ci[4] = {0, 0, 0, 0}, cj[4] = {0, 0, 0, 0};
  double w[4] = {0, 0, 0, 0};
  // Weighted mean of a value at the corner grid points.
  template <class Fn>
  double Mean(Fn v) const {
    double sum = 0.0, total = 0.0;
    for (int n = 0; n < 4; ++n) {
      sum += w[n] * v(ci[n], cj[n]);
      total += w[n];
    }
    return total > 0.0 ? sum / total : 0.0;
  }
};
bool NearestBlockColumn(int block, double x, double y, CornerWeights* out);

}  // namespace interres
