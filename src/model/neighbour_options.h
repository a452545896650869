// What the multi-neighbour option (F 137, F137Option) means to the model. The control file keeps
// its number (the reader takes 0 and up); the code asks this name.
#pragma once

#include "model/params_f001_299.h"

// F 137 above 0: the grid generator builds columns that list several neighbour cells per side
// (the interface lists), and the flow, the solvers and the sediment routines work through those
// lists as well as through the single neighbours.
inline bool MultiNeighbourGrid() { return F137Option > 0; }
