// Control parameters of the data sets F 1 to F 299.
#pragma once

extern char DebugLetter;      // F 1: print and debug mode letter
extern char TaskLetters[20];  // F 2: task letters of the run driver
extern char F7Text[9];        // F 7: option letters, positions 1..8
extern int F182Option;        // F 7 letter B, F 182
extern int F7CorrectFlag;     // F 7 letter E
extern int F7PFlag;           // F 7 letter P (1) or G (2)
extern int F20_1;             // F 20: passes over the task letters
extern double TimeStep;       // F 17 / F 33: time step in seconds
extern int NoInnerIter;       // F 33: inner iterations per time step
extern int FlagTSC;           // F 37: sediment computation mode
extern int MaxCeller;         // F 65: cell capacity
extern int MaxFlater;         // F 65: surface capacity
extern int MaxPoints;         // F 65: point capacity
extern int F65Limit4;         // F 65: nested-block boundary list capacity
extern int F65Limit5;         // F 65: linked-pair list capacity
extern int NoThreads;         // F 206: threads of the parallel loops
