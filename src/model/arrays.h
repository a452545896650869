// Creation of the model arrays (temporary declarations until the array catalogue lands).
#pragma once

void ResetArrayPointers();
int AllocateStructuredArrays();
double AllocateUnstructuredArrays(int = 0, int = 0, int = 0);
