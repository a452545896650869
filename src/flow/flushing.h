// Flushing of an exploding water-flow solution: the field restarts from the previous time
// step's values (or from rest) and a remedy that grows with the flush number is applied.
#pragma once

// f: number of the flush within the current driver call (1, 2, ...).
void FlushSolution(int f);
