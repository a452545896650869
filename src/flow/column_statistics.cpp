/*
 * Gathers per grid column the sums that a least-squares line of top-cell pressure against the call
 * counter needs, one sample per block point and call.
 */
#include "flow/column_statistics.h"

#include "flow/driver_state.h"
#include "control/params.h"
#include "solver/pressure_state.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/structured.h"

void AccumulateColumnStatistics() {
  // The counter advances even when an array is missing and nothing is summed.
  const long long t = ++SurfaceStatCount;
  if (!zval || !F143Sum1 || !F143Sum2 || !F143Count1 || !F143Count2 || !F143Count3) return;
  for (int b = 1; b <= NoBlocks; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.gridlevel != 0) continue;
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        if (i < 0 || j < 0 || i > inumber + 1 || j > jnumber + 1) continue;
        const int bottom = static_cast<int>(zval[i][j][0]);
        if (bottom < 1 || bottom > NoCells) continue;
        const int top = ColumnTopCell(bottom);
        const double p = Cpres[top];
        F143Count1[i][j] += 1;
        F143Count2[i][j] += t;
        // The product is 64-bit: from t = 46341 on, the square would overflow a 32-bit int.
        F143Count3[i][j] += t * t;
        F143Sum1[i][j] += p;
        F143Sum2[i][j] += static_cast<double>(t) * p;
      }
  }
}
