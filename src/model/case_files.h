// Names of the per-case files in the working directory.
#pragma once

// Name of a per-case input file: "stem", or "stem.mpi%d" with F 308 when that is not 0 and
// task letter A is not among the task letters.
void CaseFileName(char* out, int size, const char* stem);
