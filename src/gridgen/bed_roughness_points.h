// Bed roughness from the scatter of the measured bed points about the computational bed:
// F 295 times their mean distance from a column's bed plane where points fall into the
// column, spread from the neighbours elsewhere. Written to "bedrough.new" ("B i j value"
// per wet column of block 1, the layout of "bedrough") and put into the roughness arrays.
#pragma once

// 0 when there are no bed points (nothing done), otherwise 1. Needs the geometry.
int MakeBedRoughnessFromPoints();
