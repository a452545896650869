// Run state shared between the window thread and the worker threads.
#pragma once
#include <atomic>
#include <string>
#include <vector>

// Flags read and written by several threads.
extern std::atomic<int> PauseFlag;          // checkpoint number a worker must wait at, 0 = run
extern std::atomic<int> ComputingFlag;      // 0 none, 1 water flow, 2 sediments
extern std::atomic<int> GridLoaded;         // 1 when a grid is in memory
extern std::atomic<int> SedimentRunning;
extern std::atomic<int> ComponentsRunning;
extern std::atomic<int> RegridPending;      // the free surface regenerated the grid
extern std::atomic<int> FlowSlideFlag;      // sand slides take part in the flow computation
extern std::atomic<int> MPISplitTask;       // task letter A among the task letters
extern std::atomic<int> Iter;               // current iteration
extern std::atomic<int> ErrorBreak;
extern std::atomic<int> MetricDone;         // geometry is up to date
extern std::atomic<int> SaveColumnsFlag;    // the next bed-cell build saves the old columns
extern std::atomic<int> RegridFieldsFlag;   // the next bed-cell build moves the fields
extern std::atomic<int> RestartLoaded;
// 1 once "result" or "resultb" restored the flow with the flux of every surface of the grid.
extern std::atomic<int> RestartFluxesRead;
// 1 after a restart file was there but could not be restored (wrong grid, no cell values):
// the run letter that asked for it ends the run instead of computing on the old state.
extern std::atomic<int> RestartReadFailed;
extern std::atomic<int> ResultFileRead;
// The simulated time (s) the "result" read holds: 0 for a steady run's, -1 when none was read.
extern std::atomic<double> ResultFileTime;
// How the run that wrote the "result" read referred its pressure to the water surface, as its
// header line names it (SurfacePressureReference); -1 when the file names none (a steady run's,
// or one written before transient files named their level rule) or none was read.
extern std::atomic<int> ResultFilePressure;
extern std::atomic<int> ResultFileLevelRule;  // the level rule (F 36) it names, -1 none
extern std::atomic<int> AlldataLoaded;
// 1 once "fracres" was read to its end by task O (0 at each reading of "control"): the
// morphology set-up then keeps the bed-layer stack that was read.
extern int FracresRead;
// The "bedres" just read by task R: its name and the file position of the line of each grid point
// (i * StructCols + j, -1 for none); empty when the grid was not read from one. The first step of
// F 255 4 and 5 holds the grid against the layer stacks read with it.
extern std::string BedresPointFile;
extern std::vector<long> BedresPointPosition;
// What the restart files show of a bed rule other than this run's, said with a bed balance that
// fails (empty when they show none); set by the morphology set-up.
extern std::string RestartOtherBedRule;

// Progress values painted by the main window.
extern std::atomic<double> stimet;  // simulated time in seconds (the main window paints it)
extern std::atomic<double> MaxResidual[7];  // [1..6]: U, V, W, pressure correction, k, epsilon

// Status texts: copied under one small mutex, always zero-terminated.
constexpr int kStatusTextSize = 232;
constexpr int kRoutineTextSize = 232;
constexpr int kWriteReasonTextSize = 200;
void SetStatusText(const char* text);
void SetRoutineText(const char* text);
void SetWriteReasonText(const char* text);
std::string GetStatusText();
std::string GetRoutineText();
std::string GetWriteReasonText();

// The case title of data set T: positions 1..69 written by the control reader,
// position 0 never written, positions 70..79 always zero.
extern char Title[80];
std::string GetTitle();
// Stores the 80 title characters as the reader built them.
void SetTitleChars(const char* chars80);  // the title from position 1, as the log and captions show it
