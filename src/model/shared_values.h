// Values shared between subsystems that belong to no single array family.
#pragma once

extern int BlockID;               // block being worked on by the grid routines
extern int CurrentSize;           // sediment size being solved
extern int CurrentGridLevel;      // grid level whose flow is being solved (levels above 1 are coarse)
extern int UnstrucFormat;         // format number of the "unstruc" file read
extern double MaxDepth;           // largest water depth of the grid
extern double SurfaceUpdateTime;      // time of the last water-surface update
extern double PrevSurfaceUpdateTime;  // time of the update before it
extern double NetGroupInflow;     // net inflow of the discharge groups, kg/s
