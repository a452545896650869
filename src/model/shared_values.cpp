/*
 * Defines the shared globals once, with the values they hold until other code sets them.
 */
#include "model/shared_values.h"

int BlockID = 1;
int CurrentSize = 1;
int CurrentGridLevel = 0;
int UnstrucFormat = 0;
int GridFromUnstrucFile = 0;
double MaxDepth = 0.0;
double SurfaceUpdateTime = 0.0;
double PrevSurfaceUpdateTime = 0.0;
double NetGroupInflow = 0.0;

double GroupWaterSinceUpdate = 0.0;
bool StepSinceUpdate = false;

// Clears the sum and its flag together, so the flag never vouches for water counted before the
// restart.
void StartGroupWaterCount() {
  GroupWaterSinceUpdate = 0.0;
  StepSinceUpdate = false;
}
int MaxBlockLevel = 0;
std::atomic<int> ViewSize{1};
std::atomic<int> ViewBedLayer{1};
std::atomic<int> ViewZCode{0};
int FirstCell = 0;
int LastCell = 0;
int FirstSurface = 0;
int LastSurface = 0;
int CellChunkSize = 0;
int SurfaceChunkSize = 0;
int FluxesInitialised = 0;
