// Assembly pieces shared by the equations of the default water-flow driver.
#include "control/params.h"
#include "flow/driver_internal.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/equations.h"
#include "model/runstate.h"
#include "solver/active_range.h"
#include "solver/equation_finishing.h"
#include "solver/residual.h"

namespace flowdriver {

void AddNeighbourSums(bool second, bool parallel) {
  if (!parallel) {
    SumNeighbourCoefficients(FirstCell, LastCell, second);
    return;
  }
  RunChunked(FirstCell, LastCell, NoThreads, CellChunkSize,
             [second](int from, int to) { SumNeighbourCoefficients(from, to, second); });
}

void EquationResidual(bool) {
  // One sum over the active cells in cell order whatever the thread setting, so that the
  // residuals (and with them the stop decisions) do not depend on it.
  const int e = EquationNo;
  if (e >= 1 && e <= 6) MaxResidual[e] = 0.0;
  ComputeResidual(FirstCell, LastCell);
}

}  // namespace flowdriver
