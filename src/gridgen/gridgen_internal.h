// Helpers shared by the grid-generation files, and the operations of other parts of the
// program that the generator calls. Those are declared weak: until they are part of the
// build, a run that needs one logs "<name> is not available in this build" and ends with
// exit code 1 rather than going on with a grid the case did not ask for.
#pragma once

// Logs "Grid generation option <what> is not available in this build" and ends with 1.
[[noreturn]] void GridOptionNotAvailable(const char* what);
// Ends with 1 after "<name> is not available in this build" when fn is missing.
void RequireService(bool present, const char* name);

int Unstructure2() __attribute__((weak));
void AddRefinedBlock() __attribute__((weak));
void MultiNeighbourColumns() __attribute__((weak));
void ConnectInterfaceBlocks() __attribute__((weak));
void AdjustPointsF533() __attribute__((weak));
void SmoothShorePoints0() __attribute__((weak));
void SmoothShorePoints1() __attribute__((weak));
void SmoothShorePoints2() __attribute__((weak));
void SmoothShorePoints3() __attribute__((weak));
void SmoothShorePoints4() __attribute__((weak));
void SmoothShorePoints5() __attribute__((weak));
void SmoothShorePoints6() __attribute__((weak));
void SetCellTypeCodes() __attribute__((weak));
void AdjustPointsF390() __attribute__((weak));
int AppendSlideBlock(int) __attribute__((weak));
void ComputeDredging() __attribute__((weak));
int ColumnLayersSteepBed() __attribute__((weak));
int ColumnLayersStepped() __attribute__((weak));
int ColumnLayersShore() __attribute__((weak));
int ColumnLayersLevelPoints() __attribute__((weak));
int ColumnLayersPlanes() __attribute__((weak));
