/*
 * Defines the storage behind the extern control values, initialised to what holds before a control
 * file is read.
 */
#include "control/params_f001_299.h"

char DebugLetter = 'N';
char TaskLetters[20] = {0};
char F7Text[9] = {0};
int F182Option = 0;
int F7CorrectFlag = 0;
int F7PFlag = 0;
int F20_1 = 1;
double TimeStep = 1e-20;
int NoInnerIter = 1;
int FlagTSC = 0;
int MaxCeller = 50000;
int MaxFlater = 80000;
int MaxPoints = 50000;
int F65Limit4 = 10000;
int F65Limit5 = 1000;
int NoThreads = 0;
