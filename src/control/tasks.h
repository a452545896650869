// The operations behind the task letters and the window commands, as the run driver
// calls them. Each routes to its subsystem's routine; a routine this build does not have
// ends the run with a message instead of pretending to have done the work.
#pragma once

// Logs "Task letter %c is not available in this build" and ends the process with code 1.
[[noreturn]] void TaskNotAvailable(char letter);

// Reads "timei" for a transient run; returns its error code (0 = read).
int ReadTimeSeries();
// Water-flow worker body of the window command (clears ComputingFlag on every way out).
void RunWaterFlowWorker();
// The morphology time loop.
void RunMorphology();

// Runs the action of one task letter A..Z. Returns 0 to go on with the next letter,
// 1 when the run driver must return at once with a normal result (a time-series error),
// or a negative value when it must return early on an error.
int RunTaskLetter(char letter, int pass);

// The check at the normal end of the run driver; returns 0 or ends the process.
int FinishRunChecks();
