// Control parameters of the data sets G, K, P, W, Q, H, I, L, M, N, S and T.
// Defaults are assigned by the control reader before every reading of "control";
// here every parameter starts at zero.
#pragma once


// ---- G 1 to G 6, G 9, G 29, G 30, G 62: grid size, levels and reference cell
extern int inumber;                          // G 1 1st: grid lines in i
extern int jnumber;                          // G 1 2nd: grid lines in j
extern int znumber;                          // G 1 3rd: grid levels per water column
extern int NoSizes;                          // G 1 4th, F 79 2nd: number of sediment sizes (at most 50)
constexpr int kZdistribSize = 5000;  // room of zdistrib (levels 1 .. 4999)
extern double zdistrib[kZdistribSize];       // G 3, G 30: relative height of grid level k (1 .. znumber) in a water column (elsewhere G3Levels, 0-based)
extern int G3Given;                          // G 3: 1 when the level distribution was given by G 3
extern int G2_1;                             // G 2 1st: index window (a, b in i; c, d in j); no further use
extern int G2_2;                             // G 2 2nd: index window (a, b in i; c, d in j); no further use
extern int G2_3;                             // G 2 3rd: index window (a, b in i; c, d in j); no further use
extern int G2_4;                             // G 2 4th: index window (a, b in i; c, d in j); no further use
extern int G4_1;                             // G 4 1st (also G 5 1st, i1): cell index i; read and kept, no use
extern int G4_2;                             // G 4 2nd (also G 5 3rd, j1): cell index j; read and kept, no use
extern int G4_3;                             // G 4 3rd (also G 5 5th, k1): cell index k; read and kept, no use
extern int G5_2;                             // G 5 2nd: i2 of the window; read and kept, no use
extern int G5_4;                             // G 5 4th: j2 of the window; read and kept, no use
extern int G5_6;                             // G 5 6th: k2 of the window; read and kept, no use
constexpr int kG4TableSize = 22;  // G 4 / G 5 per-size values, sizes 1 .. 21
extern double G4Table[kG4TableSize];         // G 4, G 5: one value per sediment size 1 .. NoSizes, read and kept; no use
extern int RefCellNo;                        // G 6 1st, G 62 1st: reference cell of the water level
extern int RefCellNo2;                       // G 6 2nd, G 62 2nd: second reference cell
extern int RefGroup;                         // G 6 3rd, G 62 3rd: discharge group of the reference
extern double RefRelax;                      // G 6 4th, G 62 5th: relaxation factor, no unit, of the water-level correction from the reference cell's pressure (G 62 4th is F250_1)
extern double RefResidual;                   // G 6 5th, G 62 6th: largest residual below which the water level is corrected at the reference cell
extern int G9_1;                             // G 9: a grid line in i (1 .. inumber); no further use
extern int G29_1;                            // G 29 1st: i1 of the window read by the morphology loop
extern int G29_2;                            // G 29 2nd: i2 of the window read by the morphology loop
extern int G29_3;                            // G 29 3rd: j1 of the window read by the morphology loop
extern int G29_4;                            // G 29 4th: j2 of the window read by the morphology loop

// ---- G 24 to G 27, G 31, G 50: output variables, per-block flags, MPI division, options
// One result variable of G 24.
struct G24Item {
  int level;   // vertical cell level or bed-layer number
  int size;    // size fraction (0 .. NoSizes) or water-quality component
  int zcode;   // Z code 100 .. 1000, letter Z only
  char letter; // the variable code
};
constexpr int kG24Capacity = 300;  // entries 0 .. G24Count - 1, at most 299 given
extern int G24Count;                         // G 24: number of result variables
extern G24Item G24Items[kG24Capacity];       // G 24: the result variables, entries 0 .. G24Count - 1
extern int G25Count;                         // G 25: number of flags given
extern int G25Flags[100];                    // G 25: sediment group of each block (0 .. 20): the morphology loop computes the blocks of one group together, elements 1 .. 99
extern int G26Count;                         // G 26: number of flags given
extern int G26Flags[100];                    // G 26: per-block flags 0 .. 10 (1: block takes part in the water-level algorithms), elements 1 .. 90
constexpr int kDivisionMPISize = 1000;  // entries 0 .. 999
extern int divisionMPI[kDivisionMPISize];    // G 27: last cell index in i of each MPI part, elements 1 .. MPIBlocks, rising
extern double G31Table[21];                  // G 31: factor of the inflow concentration per size, index 1 .. 20 (elements 0 .. 19 default 1.0)
extern int OpenMPOptions[10];                // G 50: ten switches 0 .. 2 that make parallel regions serial

// ---- G 7, G 10 to G 14, G 18, G 22, G 28, G 40 to G 42: record lists (count, capacity, records)
// G 7: one record per discharge group n (records 1 .. 19).
struct G7Record {
  int ivalue[8];     // ivalue[0] = 0: the group's discharge counts as inflow in the outflow balance
  double rvalue[4];
};
constexpr int kG7Capacity = 19;
extern int G7Count;                          // G 7: records in use (1 .. G7Count)
extern G7Record G7Records[kG7Capacity + 1];  // G 7: records 1 .. G7Count
// G 10 and G 11 (one list, one count; records 1 .. 19).
struct IndexBoxRecord {
  int i1, i2, j1, j2, k1, k2;
  double value1, value2;  // G 10 sets value2 to 2.0
};
constexpr int kIndexBoxCapacity = 19;
extern int IndexBoxCount;                    // G 10, G 11: records in use (1 .. IndexBoxCount)
extern IndexBoxRecord IndexBoxRecords[kIndexBoxCapacity + 1]; // G 10, G 11: records 1 .. IndexBoxCount; no further use
// G 12: a group and one concentration per sediment size 1 .. 50 (records 1 .. 19).
struct G12Record {
  int first;          // 1 .. 9
  double value[51];   // sizes 1 .. 50
};
constexpr int kG12Capacity = 19;
extern int G12Count;                         // G 12: records in use (1 .. G12Count)
extern G12Record G12Records[kG12Capacity + 1]; // G 12: records 1 .. G12Count; written back to control.new
// G 13: a block of the structured grid left out or marked (records 1 .. 499).
struct OutblockRecord {
  int kind;  // 0 .. 4
  int i1, i2, j1, j2, k1, k2;
};
constexpr int kOutblockCapacity = 499;
extern int NoOutblocks;                      // G 13: records in use (1 .. NoOutblocks)
extern OutblockRecord G13Records[kOutblockCapacity + 1]; // G 13: records 1 .. NoOutblocks (elsewhere Outblocks)
// G 14: four integers (records 1 .. 29).
struct G14Record {
  int a, b, c, d;
};
constexpr int kG14Capacity = 29;
extern int G14Count;                         // G 14: records in use (1 .. G14Count)
extern G14Record G14Records[kG14Capacity + 1]; // G 14: records 1 .. G14Count; no further use
// G 18: start values of the flow (records 1 .. 19; the last one is used). A line "G 18 u v w p k e":
// velocities u, v, w in m/s, pressure p, turbulent kinetic energy k in m2/s2 and its dissipation e in m2/s3.
struct G18Record {
  double u, v, w, pressure, k, epsilon;
};
constexpr int kG18Capacity = 19;
extern int G18Count;                         // G 18: records in use (1 .. G18Count)
extern G18Record G18Records[kG18Capacity + 1]; // G 18: records 1 .. G18Count
// G 22: drag zone of the momentum sinks (records 1 .. 19).
struct G22Record {
  int i1, i2, j1, j2;
  double value1, value2;  // lower and upper level of the zone
  double value3;          // drag coefficient
};
constexpr int kG22Capacity = 19;
extern int G22Count;                         // G 22: records in use (1 .. G22Count)
extern G22Record G22Records[kG22Capacity + 1]; // G 22: records 1 .. G22Count
// G 28: rating section, level r1 + (Q / r2)^(1 / r3) (records 0 .. 19).
struct G28Record {
  int i1, i2, j1, j2;
  double r1, r2, r3;
};
constexpr int kG28Capacity = 20;
extern int G28Count;                         // G 28: records in use (0 .. G28Count - 1)
extern G28Record G28Records[kG28Capacity];   // G 28: records 0 .. G28Count - 1
// G 40: one (level, value) pair of the initial temperature profile (records 0 .. 48).
struct G40Record {
  double level, value;
};
constexpr int kG40Capacity = 49;
extern int G40Count;                         // G 40: pairs in use (0 .. G40Count - 1); a later G 40 replaces the list
extern G40Record G40Records[kG40Capacity];   // G 40: pairs 0 .. G40Count - 1, from the top down
// G 41: initial vertical profile of one water-quality constituent (records 0 .. 9).
constexpr int kG41Points = 50;
struct G41Record {
  int constituent;  // a, 0 or more
  int count;        // p, 1 .. 49 pairs
  double level[kG41Points], value[kG41Points];  // pairs 0 .. count - 1
};
constexpr int kG41Capacity = 10;
extern int G41Count;                         // G 41: records in use (0 .. G41Count - 1)
extern G41Record G41Records[kG41Capacity];   // G 41: records 0 .. G41Count - 1
// G 42: two integers (records 0 .. 19).
struct G42Record {
  int first, second;
};
constexpr int kG42Capacity = 20;
extern int G42Count;                         // G 42: records in use (0 .. G42Count - 1)
extern G42Record G42Records[kG42Capacity];   // G 42: records 0 .. G42Count - 1; no further use

// ---- K: iterations and per-equation settings, indexed by EquationNo (1 U, 2 V, 3 W, 4 pressure correction, 5 k, 6 epsilon, 7 and up sediment and constituents)
constexpr int kMaxEquationNo = 60;  // highest equation number of the per-equation tables
extern int iterGlobalMax;                    // K 1 1st: number of time steps or outer iterations
extern int K1Option2;                        // K 1 2nd: iterations between the water-level corrections at the reference cell (G 6) and between the free-surface updates of the multiblock driver (its magnitude)
extern int K2_1;                             // K 2 1st: switch of the OpenFOAM case writer: non-zero gives frictionless side walls (elsewhere K2Option1)
extern int K2Option2;                        // K 2 2nd: 1 enables the free-surface updates
extern double Relaxation[kMaxEquationNo + 1]; // K 3: under-relaxation factor per equation (1 U, 2 V, 3 W, 4 pressure correction, 5 k, 6 epsilon), elements 1 .. 6 read
extern int K4[kMaxEquationNo + 1];           // K 4: Gauss-Seidel sweeps of the linear solver per equation, elements 1 .. 6 read (elsewhere SolverSweeps)
extern int K5[kMaxEquationNo + 1];           // K 5: correction schedule per equation: 1 block correction every iteration, 2 only in the first inner iteration, 3 only in the first of the run; 10 to 12 the same for the multigrid correction; elements 1 .. 6 read (elsewhere CorrectionOption)
extern int EquationScheme[kMaxEquationNo + 1]; // K 6: discretisation scheme of the convection per equation (0 power-law upwind, 1 second-order upwind, above 9 TVD), elements 1 .. 6 (7 .. 9 from F 63)

// ---- P: printing, plotting and output options
extern double P2_1;                          // P 2 1st: no computation reads it; written back to control.new
extern double P2_2;                          // P 2 2nd: no computation reads it; written back to control.new
extern double P2_3;                          // P 2 3rd: no computation reads it; written back to control.new
extern double P2_4;                          // P 2 4th: no computation reads it; written back to control.new
extern double P2_5;                          // P 2 5th: no computation reads it; written back to control.new
extern int P3_1;                             // P 3 1st: cross-section shown by the views (elsewhere P3Option1)
extern int P3Option2;                        // P 3 2nd: profile line of the views and 2D writers
extern int P3Option3;                        // P 3 3rd: level shown by the views and 2D writers
extern int P3_4;                             // P 3 4th: sediment size shown by the views (elsewhere P3Option4)
extern char P4Letter;                        // P 4: letter read by the 2D ParaView writer and the grid reader
extern int P5_1;                             // P 5: no further use
extern double P6_1;                          // P 6 1st: read and kept; no use
extern double P6_2;                          // P 6 2nd: read and kept (at least P6_1); no use
extern int P6Given;                          // P 6: 1 when P 6 was read
extern char P7_1;                            // P 7: a character; no further use
extern int P8_1;                             // P 8: read by the contour views (elsewhere P8Option)
extern int P9Option;                         // P 9: 1 = numbered compres and con2res files
extern int P10Option;                        // P 10: interval of numbered result and fracres files
extern int P11_1;                            // P 11: monitor line printed each iteration: 1 to 5 select what (1 the amount of constituent 2)
extern int P12_1;                            // P 12 1st (a): no further use
extern int P12_2;                            // P 12 2nd (n): count of integers in P12List
extern int P12List[51];                      // P 12: integers 1 .. P12_2 (1 .. 10000 each); read and kept, no use
extern int P13_1;                            // P 13 1st (a): no further use
extern int P13_2;                            // P 13 2nd (n): count of integers in P13List
extern int P13List[51];                      // P 13: integers 1 .. P13_2 (1 .. 10000 each); read and kept, no use
extern double P14_1;                         // P 14: read and kept; no use
extern int P15Option;                        // P 15: second interval of numbered result files
extern int P16_1;                            // P 16 1st: no further use
extern int P16_2;                            // P 16 2nd: no further use
extern int P16_3;                            // P 16 3rd: no further use
extern int P16_4;                            // P 16 4th: no further use
// P 17: a window of the velocity filter (records 1 .. P17Count).
struct P17Record {
  int i1, i2, istep, j1, j2, jstep;
};
constexpr int kP17Capacity = 100;
extern int P17Count;                         // P 17: records in use (1 .. P17Count)
extern P17Record P17Records[kP17Capacity + 1]; // P 17: records 1 .. P17Count
constexpr int kP18Capacity = 1000;
extern int P18Count;                         // P 18: cross-sections in P18List
extern int P18List[kP18Capacity + 1];        // P 18: cross-sections 1 .. P18Count written by the interpolated-point series

// ---- W: roughness and water level, grid lines, walls, fixed points, point records (W 1 given: W1ReadFlag of the reader)
extern double Strickler;                     // W 1 1st: Manning-Strickler coefficient M in m^(1/3)/s; gives the roughness ks = (26 / M)^6 when F 16 is negative
extern double W1_2;                          // W 1 2nd: discharge in m3/s of the backwater water-level algorithm when discharge group 1 has none
extern double WaterLevel;                    // W 1 3rd: water level of the case, top of the default box grid
constexpr int kW2Capacity = 299;
extern int W2Count;                          // W 2: grid lines in W2List
extern int W2List[kW2Capacity + 1];          // W 2: rising grid lines in i, elements 1 .. W2Count; read and kept, no use
// W 4: a wall (records 1 .. 29), in file order.
struct MWallRecord {
  int dir, posneg, node, min1, max1, min2, max2;
};
constexpr int kMWallCapacity = 29;
extern int MWallNo;                          // W 4: records in use (1 .. MWallNo); the walls are read and written back to control.new, no computation reads them
extern MWallRecord MWall[kMWallCapacity + 1]; // W 4: records 1 .. MWallNo; written back to control.new
constexpr int kNoMovePointCapacity = 19999;
extern int NoMovePointCount;                 // W 6: fixed grid points in use (1 .. NoMovePointCount)
extern int NoMovePointsI[kNoMovePointCapacity + 1]; // W 6: i of fixed grid point k (1-based)
extern int NoMovePointsJ[kNoMovePointCapacity + 1]; // W 6: j of fixed grid point k (1-based)
// W 7: a point record of the elliptic grid generator (records 1 .. 199); in the file
// the type comes first, then i and j, then the two reals.
struct W7Record {
  int i, j, type;
  double value1, value2;
};
constexpr int kW7Capacity = 199;
extern int W7Count;                          // W 7: records in use (1 .. W7Count)
extern W7Record W7Records[kW7Capacity + 1];  // W 7: records 1 .. W7Count

// ---- Q: process parameters of the water-quality constituents (NoConstituents: F 50)
constexpr int kQNames = 40;       // constituent names 0 .. 39
constexpr int kQNameLength = 40;  // characters of a name, without the terminating zero
// One Q data set: constituent s, code n, the code's integers and reals in file order.
struct QRecord {
  int s;
  int n;
  int ivalue[6];
  double rvalue[10];
};
constexpr int kQCapacity = 200;
extern char QNames[kQNames][kQNameLength + 1]; // Q code 0, F 67: name per constituent index
extern int QCount;                           // Q: records in use (0 .. QCount - 1); 0 at the start of every reading
extern QRecord QList[kQCapacity];            // Q: records 0 .. QCount - 1

// ---- H, I, L, M, N, S: point groups, per-size values, contour levels, inflow concentrations, grain sizes (T: Title, model/runstate.h)
// H: a group of up to 20 points (groups 0 .. 14; a higher group is refused); no computation reads them.
struct HGroupRecord {
  double value[21];
  int first[21];
  int second[21];
  int count;
};
constexpr int kHGroups = 15;
extern HGroupRecord HGroup[kHGroups];        // H: point groups 0 .. 14
extern double ITable[51];                    // I: one value per size 0 .. NoSizes; written back to control.new
constexpr int kContourLevels = 7;
extern double ContourLevels[kContourLevels]; // L: contour levels of the plot windows
// M: inflow concentrations of one discharge group, indexed by size or constituent s. A line
// "M g s c": discharge group g (1 .. 9), size s (0 .. G 1 4th) or constituent, volume concentration c (for a size 0 .. 1, refused outside).
struct MRecord {
  int order[20];     // running number of the M data set that set entry s; -1 when not given
  double value[20];  // concentration s; 0.0 when not given
};
constexpr int kMRecords = 10;  // discharge groups 1 .. 9
extern MRecord MData[kMRecords];             // M: records by discharge group 1 .. 9
extern int MCount;                           // M: number of M data sets read
constexpr int kNDistributions = 20;
constexpr int kNSizes = 51;  // index = size
extern double NFractions[kNDistributions][kNSizes]; // N: grain-size distributions (only distribution 0 is used); a line "N d s f": distribution d (0), size s (1 .. 49), fraction f (0 .. 1) of the bed
extern int NCount;                           // N: number of N data sets read
constexpr int kSizeTable = 51;  // sizes 0 .. 50
extern double SedimentSize[kSizeTable];      // S: grain diameter in metres per size 1 .. NoSizes, coarsest first; a line "S s d w": size s, diameter d in m (above 0), fall velocity w in m/s
extern double FallVelocity[kSizeTable];      // S: fall velocity in m/s per size 1 .. NoSizes (settling flux c w A)

// ---- B: index windows, read in a second pass after all other data sets (kind 0 = the whole grid)
struct BRecord {
  int kind, i1, i2, j1, j2;
};
constexpr int kBCapacity = 20;
extern int BRecordIndex;                     // B: index of the last record in use (-1: none)
extern BRecord BRecords[kBCapacity];         // B: records 0 .. BRecordIndex; no further use
