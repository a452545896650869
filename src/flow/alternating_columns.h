// The end of a steady run under a face-flux rule that clips its pressure term (F 113 4, 7, and 8
// on triangular cells): a field whose columns run upstream and downstream in turn from one grid
// line to the next is stopped, not written.
#pragma once

// Looks along every grid line j of the computational blocks for a column that runs upstream
// between two that run downstream, each of the three faster than the share kept in the source
// of the mean column speed; logs the columns, their speeds, the rule and what to use instead
// and ends the process with -1 (no result written). `converged`: whether the run's residuals
// converged, at outer iteration `iterations`.
void StopOnAlternatingColumns(bool converged, int iterations);
