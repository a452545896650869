#include "model/shared_values.h"

int BlockID = 1;
int CurrentSize = 1;
int CurrentGridLevel = 0;
int UnstrucFormat = 0;
double MaxDepth = 0.0;
double SurfaceUpdateTime = 0.0;
double PrevSurfaceUpdateTime = 0.0;
double NetGroupInflow = 0.0;
