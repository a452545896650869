#include "run/tasks.h"

#include <string>

#include "control/control_table.h"
#include "control/params.h"
#include "control/timei.h"
#include "flow/components.h"
#include "flow/flow_state.h"
#include "flow/flow_thread.h"
#include "flow/init_flow.h"
#include "flow/shallow_water.h"
#include "grid/bedmake.h"
#include "grid/geodata.h"
#include "grid/interpolate_bed.h"
#include "grid/metric.h"
#include "grid/read_alldata.h"
#include "grid/read_unstruc.h"
#include "grid/references.h"
#include "gridgen/bed_roughness_points.h"
#include "gridgen/gridgen.h"
#include "gridgen/stl_conversion.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "morphology/morphology_tsc.h"
#include "morphology/slide_location.h"
#include "morphology/slide_movement.h"
#include "morphology/soil_stresses.h"
#include "output/output.h"
#include "output/restart_files.h"
#include "output/run_balance.h"
#include "output/weir_stl.h"
#include "sediment/reference_conc.h"
#include "sediment/transport_formulas.h"
#include "solver/active_range.h"
#include "surface/surface.h"
#include "surface/groundwater.h"

void RunMorphology() { morphology_tsc(); }

// Sediment inflow may come from the time series or from the M data sets, not from both: a run
// that went on would book the M constants and drop the series (and X ends the process before
// the end of the letters). The records that carry concentrations (I, J and C with F 37 set, N)
// count as sediment inflow, and so do the group discharges of a transient run (D, Q, N). The
// message says what the file holds, a series of discharges alone included.
namespace {

void RefuseSedimentInflowFromBoth(const std::string& conc, const std::string& flow) {
  Log("Error: Sediment inflow can not be specified in both the timei file and\n");
  Log("on the M data sets in the control file\n\n");
  if (!conc.empty())
    Log("The timei file gives sediment concentrations on its %s records\n", conc.c_str());
  else if (!flow.empty())
    Log("The timei file gives group discharges only (%s records), which a transient run takes as the series of "
        "its sediment inflow: give the concentrations in the timei file or the discharges on the F 237 data sets\n",
        flow.c_str());
  RecordCheck("M", {std::to_string(MCount) + (MCount == 1 ? " data set" : " data sets")})
      .Rule(false, "none while the timei file gives the sediment inflow (" +
                       (conc.empty() ? flow.empty() ? std::string("its sediment series") : flow + " records"
                                     : conc + " records") + ")")
      .Refuse(-6);
}

}  // namespace

void RefuseSedimentInflowTwice() {
  const std::string conc = TimeiConcentrationRecords(), flow = TimeiDischargeRecords();
  if (SedimentComputed() && (TimeiSedimentInflow > 0 || !conc.empty()) && MCount > 0)
    RefuseSedimentInflowFromBoth(conc, flow);
}

int FinishRunChecks() {
  RefuseSedimentInflowTwice();
  return 0;
}

namespace {

void RequireGeometry();

// Letter W: the water flow by the driver that the case chooses.
int WaterFlowLetter() {
  if (SedimentComputed()) {
    Log("Error in control file. The F 37 data set should not be used\n");
    Log("when computing only water flow (F 2 W)\n\n");
    RecordCheck("F 37", {SedimentComputation()}).Rule(false, "F 37 0 (or no F 37) with task W, the water flow alone").Refuse(-5);
  }
  // A grid without cells (every water level at or below the bed) holds no water: a driver
  // would find nothing to solve and report convergence.
  if (NoCells <= 0) {
    Log("Error: the grid has no cells, every water level lies at or below the bed: there is no water flow to compute\n");
    EndProcess(-1);
  }
  RefuseTurbulenceFreeRestart();
  // A generated grid gets its geometry and bed cells here, as a grid read from a file has them
  // from its reader: the same flow on the same grid, and the bed restart "bedres" written with
  // the results.
  RequireGeometry();
  CheckReferenceColumnAtStart();
  SetActiveRange();
  ComputingFlag = 1;
  if (SlideOption > 0) FlowSlideFlag = 1;
  BalanceRunStarts(kBalanceWaterRun);
  const int no_driver = RunChosenWaterFlowDriver(true);
  ComputingFlag = 0;
  // An F 68 value without a driver (2, 4 and above: the morphology loop's own uses) computes
  // no water flow and writes no result: the task the case asked for fails, and the run ends
  // with the reason rather than 0.
  if (no_driver) {
    BalanceRunAbandoned();
    Log("Error: task W computes no water flow with F 68 %d: F 68 2 keeps the flow of the restart files and F 68 4 "
        "runs its two drivers only in the sediment loop (task S); use F 68 0, 1 or 3 for task W\n\n",
        Hydrostatic);
    SetStatusText(" Error: no water-flow driver for F 68 ");
    return 1;
  }
  // A divergence or a continuity error ends the task list with a failure code.
  // A run that ends well by its own rules but whose written water does not add up fails too.
  const int code = WaterFlowExitCode();
  const int balance = BalanceRunEnds();
  return code != 0 ? code : balance;
}

// The status line after a failed grid reading, by the reader's result.
struct ReadFailureText {
  int result;
  const char* status;
};
constexpr ReadFailureText kGridReadFailures[] = {
    {-58, " Error in x or y values in koomin file       "},
    {-54, " Error on 2nd integer, G 1 data set "},
    {-55, " Error on 1st integer, G 1 data set "},
};
constexpr const char* kGridReadFailure = " Error reading unstruc file  ";

// Letter U: reads the grid. A grid is in memory afterwards whatever the reader returned,
// but a failed reading ends the run (exit code = the reader's result) so that no later
// letter computes on a half-read grid.
int GridReaderLetter() {
  const int result = ReadUnstructure();
  GridLoaded = 1;
  if (result == 0) return 0;
  // The grid file could not be opened: the reader's status and log line stand.
  if (result > 0) return 1;
  const char* status = kGridReadFailure;
  for (const ReadFailureText& f : kGridReadFailures)
    if (f.result == result) status = f.status;
  SetStatusText(status);
  return result;
}

// Geometry and bed cells of a grid just generated (letter Y leaves them to the later letters).
void RequireGeometry() {
  if (MetricDone || NoCells == 0) return;
  metric();
  BedMake();
}

// Letter G: the groundwater table, computed only when F 262 asks for it.
int GroundwaterLetter() {
  if (GroundwaterOption == 1) {
    RequireGeometry();
    ComputeGroundwater();
  } else
    Log("Task letter G: F 262 is not 1, no groundwater computed\n");
  return 0;
}

// Letter P: the STL body into a vegetation profile per column and bed points. It needs the
// bed cells of block 1, so a grid must be in memory.
int StlLetter() {
  if (GridLoaded.load() != 1 || NoCells == 0) {
    Log("Task letter P: no grid in memory; read or generate one first (task letters U or Y)\n\n");
    EndProcess(1);
  }
  RequireGeometry();
  if (ConvertStlToVegdata() != 0) {
    Log("Task letter P: no triangle converted from the STL file\n\n");
    EndProcess(1);
  }
  return 0;
}

// Letter K: the bed roughness from the scatter of the bed points ("bedrough.new").
int RoughnessLetter() {
  RequireGeometry();
  if (MakeBedRoughnessFromPoints() == 0) Log("Task letter K: no bed points, no bed roughness made\n");
  return 0;
}

// Letter N: soil stresses (F 248 1) or the slide location (F 248 2) on the initial flow.
int SoilLetter() {
  if (F248_1 == 1) {
    InitFlowComputation();
    ComputeSoilStresses();
  } else if (F248_1 == 2) {
    InitFlowComputation();
    ComputeSlideLocation();
  } else {
    Log("Task letter N: F 248 is neither 1 nor 2, nothing computed\n");
  }
  return 0;
}

int EndRunLetter() { EndProcess(0); }

int NothingLetter() { return 0; }

int WriteOutputLetter() {
  SetWriteReasonText("Written from initial");
  WriteOutputFiles();
  return 0;
}

int WriteGridLetter() {
  // A grid file or a side file that cannot be written is a failure, not a normal end.
  const int written = WriteUnstruc();
  if (written == -4 || written == -5) EndProcess(-3);
  return 0;
}

int WriteAlldataLetter() {
  WriteAlldataNumbered();
  return 0;
}

// Letter R: the restart files. A flow state restored from "result" or "resultb" comes with
// its surface fluxes, so the next computation continues from it instead of starting anew.
int RestartLetter() {
  const int before = RestartLoaded;
  RestartLoaded = 0;
  RestartFluxesRead = 0;
  RestartReadFailed = 0;
  readres();
  if (RestartReadFailed) {
    Log("Task letter R: the result file could not be restored; the run ends\n");
    EndProcess(1);
  }
  if (RestartLoaded) {
    FluxesInitialised = 1;
    // The restored fields belong to the grid as it stands. A grid generated just before (task
    // Y) still waits to take the fields of the grid it replaced, and the first bed-cell build
    // after this (the sediment loop's set-up) would overwrite the restored velocities and
    // fluxes with that empty transfer: a held flow (F 68 2) then carried no sediment at all,
    // and a recomputed flow started its first sediment step from rest.
    RegridFieldsFlag = 0;
  } else
    RestartLoaded = before;
  return 0;
}

// Letter Y: the grid from "koosurf"; geometry and bed cells are left to the later letters.
int GenerateGridLetter() {
  ReadKoosurf();
  Unstructure();
  GridFromUnstrucFile = 0;
  // The bed roughness per column (F 16 or W 1, then "bedrough"), as after a grid read from
  // "unstruc": with F 90 1 the flow takes each bottom cell's roughness from it.
  ReadBedrough();
  GridLoaded = 1;
  return 0;
}

int InterpolateBedLetter() {
  // Without a bed-point file the bed would stay as it was and the run would look done.
  if (NoGeoPoints == 0) ReadGeodata();
  if (NoGeoPoints <= 0) {
    Log("Error: task V found no bed points: no geodata, geodatk, geodatm, geodatn or lumbrix file could be read "
        "(see boogie.bed)\n");
    return 1;
  }
  InterpolateBed();
  return 0;
}

// Letter Z: the weir surface "weir.stl" from "weir.txt"; a missing "weir.txt" is a failure.
int WeirLetter() {
  if (WriteWeirStl() == 1) {
    SetStatusText("cannot open file 'weir.txt' ");
    Log("cannot open file 'weir.txt' \n");
    EndProcess(-3);
  }
  return 0;
}

int SplitGridLetter() {
  WriteKoosurfMpi();
  return 0;
}

// Letter I: the reference bed concentrations of the present flow; a transient sediment case
// starts its next step from the concentrations as they are now.
int ReferenceConcLetter() {
  // The bed concentrations of the formula F 10 chooses, named in the log.
  if (const char* line = EquilibriumFormulaLine(SedimentFormula))
    Log("%s", line);
  else
    Log("Using van Rijns reference concentration\n");
  BedConcentrationsByFormula();
  if (SedimentComputed() && Cconc_old)
    for (int s = 1; s <= NoSizes; ++s)
      for (int c = 1; c <= NoCells; ++c) Cconc_old[s][c] = Cconc[s][c];
  return 0;
}

// Letter C: the water-quality components on the flow in memory.
int ComponentsLetter() {
  // The same cells as the flow: after a restart (task R) no driver has set them.
  SetActiveRange();
  ComponentsRunning = 1;
  ComputeComponents();
  ComponentsRunning = 0;
  return 0;
}

// Letter L: the explicit shallow-water flow on the column block of F 311.
int ShallowWaterLetter() {
  SolveShallowWater();
  return 0;
}

// Letter S: the morphology time loop on the present grid and flow.
int SedimentLetter() {
  RefuseTurbulenceFreeRestart();
  ComputingFlag = 2;
  SedimentRunning = 1;
  const int result = morphology_tsc();
  SedimentRunning = 0;
  ComputingFlag = 0;
  if (result == 0) return BalanceRunEnds();
  BalanceRunAbandoned();
  return result;
}

// Letter D: the flow of the soil block and the slides it moves (a water-only case); a
// missing soil block or a failed flow ends the run with 1.
int SlideLetter() { return SlideMovement() == -1 ? 1 : 0; }

// Letter O: the concentration, constituent and fraction restart files.
int RestartFilesLetter() {
  ReadRestartFiles();
  return 0;
}

// Letters E and F: a restart file that cannot be written is a failure, not a normal end.
int WriteCompresLetter() {
  if (WriteCompres() == 1) LogAndExit(-3, "cannot open file 'compres' \n");
  return 0;
}

int WriteCon2resLetter() {
  if (WriteCon2res() == 1) {
    Log("%s\n", GetStatusText().c_str());
    EndProcess(-3);
  }
  return 0;
}

// Letter Q: the one-dimensional backwater levels along block 1. A grid generated since the
// last geometry (task Y) gets its geometry first, and its bed cells when the friction law
// takes the d90 of the bed.
int BackwaterLetter() {
  const bool stale = MetricDone.load() == 0;
  metric();
  if (stale && F475_1 > 0) BedMake();
  BackwaterSurface();
  return 0;
}

struct TaskRow {
  char letter;
  int (*action)();
  bool time_series_first;  // a transient run reads "timei" before the letter
  bool first_pass_only;    // later passes skip the letter
};

constexpr TaskRow kTasks[] = {
    {'A', SplitGridLetter, false, false},
    {'B', ReadAlldata, false, false},
    {'C', ComponentsLetter, true, false},
    {'D', SlideLetter, false, false},
    {'E', WriteCompresLetter, false, false},
    {'F', WriteCon2resLetter, false, false},
    {'G', GroundwaterLetter, true, false},
    {'H', WriteGridLetter, false, false},
    {'I', ReferenceConcLetter, false, false},
    {'J', WriteAlldataLetter, false, false},
    {'K', RoughnessLetter, false, false},
    {'L', ShallowWaterLetter, false, false},
    {'M', WriteOutputLetter, false, false},
    {'N', SoilLetter, false, false},
    {'O', RestartFilesLetter, false, false},
    {'P', StlLetter, false, false},
    {'Q', BackwaterLetter, false, false},
    {'R', RestartLetter, false, false},
    {'S', SedimentLetter, true, false},
    {'T', NothingLetter, false, false},
    {'U', GridReaderLetter, false, true},
    {'V', InterpolateBedLetter, false, false},
    {'W', WaterFlowLetter, true, false},
    {'X', EndRunLetter, false, false},
    {'Y', GenerateGridLetter, false, false},
    {'Z', WeirLetter, false, false},
};
static_assert(sizeof kTasks / sizeof kTasks[0] == 26, "one row per letter A..Z");

// Every letter A..Z has its row, in order, and every row its routine: the run driver looks a
// letter up by its place in the alphabet and calls the routine without asking.
constexpr bool EveryLetterHasItsRoutine() {
  for (int k = 0; k < 26; ++k)
    if (kTasks[k].letter != 'A' + k || kTasks[k].action == nullptr) return false;
  return true;
}
static_assert(EveryLetterHasItsRoutine(), "a row per letter A..Z, in order, each with its routine");

}  // namespace

// The pair is known from the control file and a look at "timei" before the first letter runs:
// a run whose letters read the series in a transient run is refused then, with nothing written.
// (Found only when "timei" was read, it was refused after the letters before the sediment loop
// had run: the grid generated, the restart files read.)
void RefuseSedimentInflowTwiceBeforeTheLetters(const char* letters, int count) {
  if (!SedimentComputed() || MCount <= 0 || !(TimeStep > 1e-8)) return;
  bool reads = false;
  for (int k = 0; k < count && letters[k] != 'X'; ++k)  // X ends the process: no letter after it runs
    if (letters[k] >= 'A' && letters[k] <= 'Z' && kTasks[letters[k] - 'A'].time_series_first) reads = true;
  if (!reads) return;
  const TimeiRecordKinds kinds = LookAtTimeiRecords();
  if (!kinds.concentrations.empty() || !kinds.discharges.empty())
    RefuseSedimentInflowFromBoth(kinds.concentrations, kinds.discharges);
}

int RunTaskLetter(char letter, int pass) {
  if (letter < 'A' || letter > 'Z') return 0;
  const TaskRow& row = kTasks[letter - 'A'];
  if (row.first_pass_only && pass > 1) return 0;
  // A transient run reads the time series first; an error of the series file makes the run
  // driver return at once.
  if (row.time_series_first && TimeStep > 1e-8) {
    const int code = ReadTimei();
    if (code > 0) return code;
    RefuseSedimentInflowTwice();
  }
  return row.action();
}
