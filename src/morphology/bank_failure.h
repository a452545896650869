// Failure of the banks of the wetted area: columns next to a missing column whose bed slope
// (or groundwater head) drives their soil down harder than friction and cohesion hold it.
#pragma once

// F 266 1: every failing column flattens, its corners moving toward their mean level, never
// below the lowest movable level. With F 262 above 0 the groundwater is computed first.
void ComputeBankFailure();
