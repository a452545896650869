// The run driver of the start-up worker.
#pragma once

// Reads the case, allocates the unstructured arrays and runs the task letters of F 2.
// Returns 0 after a normal end; a non-zero value when it returned early on an error
// (array allocation, grid reading, time series), which the batch program exits with.
int initial();
