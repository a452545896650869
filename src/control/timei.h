// The time-series file "timei" of transient runs: discharges, water levels, inflow
// concentrations, wind, irradiance and time steps per step, the requests for the "timeo"
// output and the output times of full-state files.
#pragma once

#include <string>
#include <vector>

// One request of the "timeo" output: at `time`, `count` items, each a letter with its integers.
constexpr int kTimeoItems = 25;
struct TimeoRecord {
  double time;
  int count;                    // items 0 .. count - 1 (at most 25)
  char letter[kTimeoItems];     // item letters
  int value[kTimeoItems];       // the integer after each letter
  int hzValue[kTimeoItems];     // a copy of it for the letters h and z
  int hzSecond[kTimeoItems];    // the second integer of h and z
  int spare[kTimeoItems];       // not filled by the reader
  int index[kTimeoItems];       // size index after c, constituent index after q, else 0
};
constexpr int kTimeoCapacity = 20;
extern TimeoRecord TimeoRecords[kTimeoCapacity];  // records 0 .. NoTimeoRecords - 1
extern int NoTimeoRecords;

constexpr int kTimeiOutputCapacity = 100;
extern double TimeiOutputTimes[kTimeiOutputCapacity];  // output times of the A records
extern int TimeiOutputCount;  // entries in use; reset only when "control" is read

extern int NoTimeiSteps;         // steps 0 .. NoTimeiSteps - 1 of the time-series tables
extern int TimeiStepFlag;        // 1: the morphology loop takes its time step from TimeiTimeStep
extern int TimeiSedimentInflow;  // 1: the series gives the group discharges of a transient run
// The record letters of the series of a transient run that gave sediment concentrations (I, J
// and C with F 37 set, N), and those that gave group discharges (D, Q, N), each letter once. (The M
// values of M records go with the M data sets by their running number: the water-quality
// constituents take them as their course in time; the sediment inflow keeps the M data sets'
// constants and says so.)
const char* TimeiConcentrationRecords();
const char* TimeiDischargeRecords();
// The same two lists from a look at "timei" before it is read (empty without the file): the
// record letters that start a record (a letter standing alone before a number), whatever the
// reading would make of the rest. Lets a run refuse a series beside data sets that exclude it
// before its first task letter.
struct TimeiRecordKinds {
  std::string concentrations;  // I, J and C with F 37 set, N
  std::string discharges;      // D, Q, N
};
TimeiRecordKinds LookAtTimeiRecords();
// The M records of the last reading: the time and the M values, value k for the M data set of
// running number k.
struct TimeiMRecord {
  double time;
  std::vector<double> values;
};
const std::vector<TimeiMRecord>& TimeiMRecords();

// Entries of one row of TimeiConc.
constexpr int kTimeiConcWidth = 20;

// Where time t lies in the series: the value at t is w x[i0] + (1 - w) x[i1] for a table x of
// the steps. Between two step times the value is interpolated linearly; before the first step
// time the first step's value holds and after the last step time the last step's, so a series
// is never carried beyond its ends. One step gives i0 = i1 = 0; no step i0 = i1 = -1.
struct TimeiPoint {
  int i0, i1;
  double w;
};
TimeiPoint TimeiPosition(double t);

// The groups 1..9 the series read gives a discharge: D, N and Q records give groups 1 to 9,
// I and J records group 1 only. A group it gives none keeps the discharge of "control".
extern bool TimeiDischargeGiven[10];
bool TimeiGivesDischarge(int g);
// Discharge of group g in l/s at the position p: the series value (m3/s) when the series gives
// the group one, else the group's own discharge.
double TimeiGroupDischarge(const TimeiPoint& p, int g);

// Reads "timei" of the current directory into the time-series tables. Returns 0 when read
// and when the file does not exist, else the error code of the first faulty record (the
// log then holds the code, its explanation and the steps read). With F 1 D the series is
// echoed into "timei.out". Ends the process (-3) only when "boogie" cannot be opened.
int ReadTimei();

// The time-series state a reading of "control" starts from: no steps, no "timeo" requests,
// no output times, both flags 0.
void ResetTimeiState();
