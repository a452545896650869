#include "model/params_gkpw.h"


// ---- G 1 to G 6, G 9, G 29, G 30, G 62: grid size, levels and reference cell
int inumber = 0;
int jnumber = 0;
int znumber = 0;
int NoSizes = 1;
double zdistrib[kZdistribSize] = {};
int G3Given = 0;
int G2_1 = 0;
int G2_2 = 0;
int G2_3 = 0;
int G2_4 = 0;
int G4_1 = 0;
int G4_2 = 0;
int G4_3 = 0;
int G5_2 = 0;
int G5_4 = 0;
int G5_6 = 0;
double G4Table[kG4TableSize] = {};
int RefCellNo = 0;
int RefCellNo2 = 0;
int RefGroup = 0;
double RefRelax = 0.0;
double RefResidual = 0.0;
int G9_1 = 0;
int G29_1 = 0;
int G29_2 = 0;
int G29_3 = 0;
int G29_4 = 0;

// ---- G 24 to G 27, G 31, G 50: output variables, per-block flags, MPI division, options
int G24Count = 0;
G24Item G24Items[kG24Capacity] = {};
int G25Count = 0;
int G25Flags[100] = {};
int G26Count = 0;
int G26Flags[100] = {};
int divisionMPI[kDivisionMPISize] = {};
double G31Table[21] = {};
int OpenMPOptions[10] = {};

// ---- G 7, G 10 to G 14, G 18, G 22, G 28, G 40 to G 42: record lists (count, capacity, records)
int G7Count = 0;
G7Record G7Records[kG7Capacity + 1] = {};
int IndexBoxCount = 0;
IndexBoxRecord IndexBoxRecords[kIndexBoxCapacity + 1] = {};
int G12Count = 0;
G12Record G12Records[kG12Capacity + 1] = {};
int NoOutblocks = 0;
OutblockRecord G13Records[kOutblockCapacity + 1] = {};
int G14Count = 0;
G14Record G14Records[kG14Capacity + 1] = {};
int G18Count = 0;
G18Record G18Records[kG18Capacity + 1] = {};
int G22Count = 0;
G22Record G22Records[kG22Capacity + 1] = {};
int G28Count = 0;
G28Record G28Records[kG28Capacity] = {};
int G40Count = 0;
G40Record G40Records[kG40Capacity] = {};
int G41Count = 0;
G41Record G41Records[kG41Capacity] = {};
int G42Count = 0;
G42Record G42Records[kG42Capacity] = {};

// ---- K: iterations and per-equation settings, indexed by EquationNo (1 U, 2 V, 3 W, 4 pressure correction, 5 k, 6 epsilon, 7 and up sediment and constituents)
int iterGlobalMax = 0;
int K1Option2 = 0;
int K2_1 = 0;
int K2Option2 = 0;
double Relaxation[kMaxEquationNo + 1] = {};
int K4[kMaxEquationNo + 1] = {};
int K5[kMaxEquationNo + 1] = {};
int EquationScheme[kMaxEquationNo + 1] = {};

// ---- P: printing, plotting and output options
double P2_1 = 0.0;
double P2_2 = 0.0;
double P2_3 = 0.0;
double P2_4 = 0.0;
double P2_5 = 0.0;
int P3_1 = 0;
int P3Option2 = 0;
int P3Option3 = 0;
int P3_4 = 0;
char P4Letter = 0;
int P5_1 = 0;
double P6_1 = 0.0;
double P6_2 = 0.0;
int P6Given = 0;
char P7_1 = 0;
int P8_1 = 0;
int P9Option = 0;
int P10Option = 0;
int P11_1 = 0;
int P12_1 = 0;
int P12_2 = 0;
int P12List[51] = {};
int P13_1 = 0;
int P13_2 = 0;
int P13List[51] = {};
double P14_1 = 0.0;
int P15Option = 0;
int P16_1 = 0;
int P16_2 = 0;
int P16_3 = 0;
int P16_4 = 0;
int P17Count = 0;
P17Record P17Records[kP17Capacity + 1] = {};
int P18Count = 0;
int P18List[kP18Capacity + 1] = {};

// ---- W: roughness and water level, grid lines, walls, fixed points, point records (W 1 given: W1ReadFlag of the reader)
double Strickler = 0.0;
double W1_2 = 0.0;
double WaterLevel = 0.0;
int W2Count = 0;
int W2List[kW2Capacity + 1] = {};
int MWallNo = 0;
MWallRecord MWall[kMWallCapacity + 1] = {};
int NoMovePointCount = 0;
int NoMovePointsI[kNoMovePointCapacity + 1] = {};
int NoMovePointsJ[kNoMovePointCapacity + 1] = {};
int W7Count = 0;
W7Record W7Records[kW7Capacity + 1] = {};

// ---- Q: process parameters of the water-quality constituents (NoConstituents: F 50)
char QNames[kQNames][kQNameLength + 1] = {};
int QCount = 0;
QRecord QList[kQCapacity] = {};

// ---- H, I, L, M, N, S: point groups, per-size values, contour levels, inflow concentrations, grain sizes (T: Title, model/runstate.h)
HGroupRecord HGroup[kHGroups] = {};
double ITable[51] = {};
double ContourLevels[kContourLevels] = {};
MRecord MData[kMRecords] = {};
int MCount = 0;
double NFractions[kNDistributions][kNSizes] = {};
int NCount = 0;
double SedimentSize[kSizeTable] = {};
double FallVelocity[kSizeTable] = {};

// ---- B: index windows of the second pass
int BRecordIndex = -1;
BRecord BRecords[kBCapacity] = {};
