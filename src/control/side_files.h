// The optional inflow files read at the end of the control reading: the vertical profile of
// "cyclic", the cross-section values of "inflow" and the spatial sediment inflow of "inspace".
#pragma once

// Cyclic profile per vertical level 1 .. znumber (element 0 and znumber + 1 spare).
constexpr int kCyclicLevels = 5001;
extern double CyclicU[kCyclicLevels];
extern double CyclicK[kCyclicLevels];
extern double CyclicEps[kCyclicLevels];
extern int CyclicFileRead;   // 1 when "cyclic" gave more than one level
extern int CyclicCollected;  // 1 once the inflow conditions averaged the profile from the flow

// Inflow tables per section s (0 .. 499) and point p (0 .. 49).
constexpr int kInflowSections = 500;
constexpr int kInflowPoints = 51;
extern double InflowU[kInflowSections][kInflowPoints];
extern double InflowV[kInflowSections][kInflowPoints];
extern double InflowW[kInflowSections][kInflowPoints];
extern double InflowK[kInflowSections][kInflowPoints];
extern double InflowEps[kInflowSections][kInflowPoints];
extern int InflowSections;  // largest section read
extern int InflowPoints;    // largest point read

// Spatial inflow: the option of the A record, the constant values of the B records per size
// and point (sizes 1 .. 19, points 1 .. 10), and the number of T records read (their times
// and C values are in InspaceTime and InspaceTable, made with F 294).
constexpr int kInspaceSizes = 20;
constexpr int kInspacePoints = 10;
extern int InspaceOption;
extern double InspaceConstant[kInspaceSizes][kInspaceSizes];
extern int InspaceCount;

// The side files in their order: "cyclic" (F 174 above 0), "inflow", the reset of the
// "timeo" requests, "inspace". Resets the state they fill first. The log must be open for
// appending; a faulty file ends the process with its code.
void ReadSideFiles();

void ReadCyclicFile();
void ReadInflowFile();
void ReadInspaceFile();
