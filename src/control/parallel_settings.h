// The parallel-loop settings of F 206, applied by the control reader and again at the entry
// of every worker thread (OpenMP keeps them per thread).
#pragma once

// Applies the thread count of F 206 (0 means one thread) and switches dynamic teams off.
void ApplyParallelSettings();
