#include "model/arrays.h"

// Placeholder bodies; the array catalogue replaces this file.
void ResetArrayPointers() {}
int AllocateStructuredArrays() { return 0; }
double AllocateUnstructuredArrays(int, int, int) { return 0.0; }
