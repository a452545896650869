// Time-series tables of "timei" (transient runs only): steps 0..TimeiCapacity-1.
#pragma once

extern double* TimeiTime;
extern double* TimeiTimeStep;
extern double* TimeiH1;
extern double* TimeiH2;
extern double* TimeiIrradiance;
extern double* TimeiQ1060;
extern double** TimeiConc;  // [step][20]
extern double** TimeiWind;  // [step][3]
extern double** TimeiQ;     // [step][10]: discharge of groups 1..9
