// The balance of a run, computed at its end from the state it writes (the face fluxes and levels
// of the result and grid files, the concentrations of the concentration restart, the bed of the
// bed restart), printed to "boogie" after the run's own last lines and judged: a run whose water,
// sediment or bed does not add up ends with one line naming the balance, the figure and where,
// and with kBalanceExitCode.
#pragma once

#include <string>
#include <vector>

// The exit code of a run whose written state fails its balance.
constexpr int kBalanceExitCode = -13;

// What a run is judged by.
enum BalanceRunKind { kBalanceWaterRun = 1, kBalanceSedimentRun = 2 };

// The run begins (task letters W and S): the water, the suspension per size and the bed of the
// grid as the run takes it over. A transient water run takes its start at its first time step.
// The restart files there before the run are kept aside (linked, not copied), so that a run
// whose balance fails leaves them as they were.
void BalanceRunStarts(BalanceRunKind kind);
// A time step of a transient water run begins: the step just finished is booked with the
// fluxes through the grid's boundary faces over its time step; the first one takes the water
// in the grid as the start.
void BalanceTimeStepBegins();
// The level of grid point (i, j) at the first time step of the transient water run (false before
// it, or in another kind of run).
bool TransientStartLevel(int i, int j, double* z);
// A boundary rule of the free surface has set levels that bring water (m3, negative: take it)
// from outside the grid, as a held level does.
void BalanceWaterLetIn(double m3);
// A morphology time step has ended: the sediment each size brought in and carried out through
// the grid's boundary faces over the step.
void BalanceSedimentStepEnds();
// The bed change of a morphology step begins and ends: the water the bed moved out of the grid
// (or let into it, where it fell) under the levels of the step's flow is booked.
void BalanceBedChangeBegins();
void BalanceBedChangeEnds();
// Sediment of size s (kg) taken out of the bed by a rule that removes it from the model (dredging).
void BalanceSedimentTakenOut(int s, double kg);
// Bed volume (m3) taken out of the model by a rule that lowers the bed alone (dredging to levels).
void BalanceBedTakenOut(double m3);
// The accumulated-movement plane is cleared (a full-state write within the run): what it held
// stays booked.
void BalancePlaneCleared();

// One row of the balance table.
struct BalanceRow {
  std::string name;     // "water sections", "water volume", "sediment size 2", "bed volume"
  bool computed = false;
  bool judged = false;  // false: printed only (a steady run that did not converge)
  bool failed = false;
  double figure = 0.0;  // the defect, in the unit of the row
  double limit = 0.0;   // what a right answer keeps, in the same unit
  std::string unit;
  std::string where;    // block and section, cell, size
  std::string detail;   // the figures behind the defect, for the final line
  std::string budget;   // a line printed beneath the row whether it holds or not (the water's in and out)
  std::string unjudged;  // why a row that is not judged is printed only (empty: the run did not converge)
  int exit_code = 0;     // the run's exit code when the row fails (0: kBalanceExitCode)
};

// The balance rows of the state in memory, without printing or judging the run (tests).
std::vector<BalanceRow> ComputeBalanceRows();

// The run has ended: computes the rows, prints the table to "boogie" and judges. Returns 0 when
// every judged row holds (or none could be computed). A failed row: the restart files the run
// wrote go to names of their own ("result.csh", "bedres.csh", "fracres.csh", "con2res.csh",
// "resultb.csh"), the ones from before the run are put back, and the final line names the
// balance, the figure, where, and the files; returns the row's exit code (the transient sections
// of F 36 5 where the groups' discharges differ: -1, as the surface-cell rules stop on theirs),
// else kBalanceExitCode.
int BalanceRunEnds();

// The run ended on an error of its own before its balance: the files kept aside go, the run's
// own stay, nothing is judged.
void BalanceRunAbandoned();

// True once BalanceRunEnds found a failed row in this process.
bool BalanceFailed();
