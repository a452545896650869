// The task letters of F 2: one table row per letter (its routine, whether a transient run
// reads the time series first, whether it runs in the first pass only) and the run
// driver's step that runs a letter from it. A letter whose routine this build does not have
// ends the run with a message instead of pretending to have done the work.
#pragma once

// Logs "Task letter %c is not available in this build" and ends the process with code 1.
[[noreturn]] void TaskNotAvailable(char letter);

// The morphology time loop (task S and the window's sediment command).
void RunMorphology();

// Runs the action of one task letter A..Z. Returns 0 to go on with the next letter,
// a positive value when the run driver must return at once with a normal result (a
// time-series error), or a negative value when it must return early on an error.
int RunTaskLetter(char letter, int pass);

// The check at the normal end of the run driver; returns 0 or ends the process.
int FinishRunChecks();
