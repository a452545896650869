// The state a run starts from.
#pragma once

// Puts every value a run keeps between its steps (model arrays and counts, run flags, sums
// and first-call marks of the computations) back where a fresh process has it, so that a
// run started again in the same process, or after another case, writes the files a run of
// its own writes. Called once at the start of every run, before "control" is read.
void ResetRunState();
