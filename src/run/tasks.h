// The task letters of F 2: one table row per letter (its routine, whether a transient run
// reads the time series first, whether it runs in the first pass only) and the run
// driver's step that runs a letter from it. Every letter A..Z has its routine; any other
// character of F 2 is passed over by the run driver.
#pragma once

// The morphology time loop (task S and the window's sediment command).
void RunMorphology();

// Runs the action of one task letter A..Z. Returns 0 to go on with the next letter,
// a positive value when the run driver must return at once with a normal result (a
// time-series error), or a negative value when it must return early on an error.
int RunTaskLetter(char letter, int pass);

// Ends the process with -6 when both "timei" and the M data sets give the sediment inflow.
void RefuseSedimentInflowTwice();
// The same before the first task letter, from the control file and a look at "timei", when one
// of the first `count` letters reads the series in a transient run.
void RefuseSedimentInflowTwiceBeforeTheLetters(const char* letters, int count);

// The check at the normal end of the run driver; returns 0 or ends the process.
int FinishRunChecks();
