// Control parameters of the data sets F 300 to F 534.
#pragma once

extern int DebugTrace;  // F 521: 1 writes the trace lines ("Start BedMake" ...)
