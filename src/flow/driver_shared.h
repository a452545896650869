// Pieces that every water-flow driver runs the same way: the refresh after a regrid, the
// outer-step count, the start of a time step, the "timeo" file and line, the velocity blend
// of nested blocks, the mass defect of the pressure correction, the triangular-cell
// diagnostics.
#pragma once

// The start of a water-flow run: a grid without cells or a discharge group without faces ends
// it (1), F 1 Q ends it (-5), F 308 is only logged.
void CheckRunOptions();

// Every driver before its first iteration (the flow computed alone, F 37 0): a grid without
// cells, or a discharge group with a discharge but no face to enter or leave by, ends the run
// (1) with the reason in "boogie", so that no driver reports convergence on it.
void RefuseGridWithoutWater();

// At the start of every flow run and after every regrid: when the whole inflow of a discharge
// group lies in wet cells that no path of wet cells joins to an outflow group, the dry
// cross-sections of block 1 between them are named ("Error: Grid split for cross-section no")
// with their profiles, and the run ends with -77 before another iteration, whatever F 1 says.
// Cells are joined only through faces of wetted area, so that a single grid line standing
// above the water between wet columns splits the reach too (the line is named). With
// wet_faces_only false every face joins its cells: after the regrid of a transient run, where
// a surface drawn below a sill leaves a pool behind it, only a section without any column is
// a split. With levels_moved (after a level update of a steady run of the flow alone) the same
// split is the levels' doing, not the bed's: the start grid joined the inflow to the outflow,
// and no steady flow leaves a section between them dry (the water passes the highest bed of a
// section at its critical depth at least), so the levels ran away with a flow that had not
// converged, as levels that rise past the runaway bound do; the run ends with -1 saying so.
void RefuseSplitGrid(bool wet_faces_only = true, bool levels_moved = false);

// The fast coupled and the depth-averaged drivers (F 170, F 68 1 and 3), at the start of a
// run of the flow alone: a grid line of block 1 that stands above the water over most of the
// reach's width, so that its faces hold less than four tenths of the wetted area of the lines
// beside it, is a gap these drivers do not carry the flow through (they stall and end "not
// converged"). The line and its areas are named with the
// driver's data set `driver` and the advice to use the default driver; the run ends with 1
// before its first iteration, nothing written. A steady run over a sill is refused there too
// below a half of the area beside it (F 170 1) or three fifths (the depth-averaged drivers,
// `depth_averaged`).
void RefuseNarrowGapLine(const char* driver, bool depth_averaged);
// A steady water-only run over a sill near the surface (one grid line under water across its
// whole width whose faces hold less than a quarter of the wetted area of the lines beside it,
// or two such lines side by side holding less than a fifth) is refused before its first
// iteration under every driver, naming the lines and their depth. Under F 170 1 the limit is a
// half and under F 68 1 and 3 three fifths (RefuseNarrowGapLine).
void RefuseShallowSillLine();
// A steady water-only run that ended not converged over a sill holding less than three fifths
// of the area beside it: the field of its last iteration swings with the jet over the sill. The
// sill, its share and what to do are named, nothing is written, and the run ends with -1.
void StopNotConvergedOverSill(int iterations);

// Every driver after its last outer step of a run of the flow alone (F 37 0) that neither
// converged, diverged nor was stopped: a steady run says in "boogie" that it did not
// converge, with `iterations` and `largest`, the largest residual of the last iteration; a
// transient run has run all its time steps. Either writes its results as a converged steady
// run writes them ("result.end", "bedres.t" and whatever else the case selects), so that a
// restart can continue it.
void FinishFlowRun(int iterations, double largest);

// Every driver at its start: with 0 inner iterations (F 33 second value) no step would compute
// anything, while the run still advanced its clock and wrote its results as computed: the
// run ends (1) with the reason in "boogie".
void RefuseRunWithoutInnerIterations();

// The grid changed (RegridPending 1): the flag cleared, geometry, start values, inflow and
// surface fluxes anew; EquationNo 1.

void RefreshAfterRegrid();

// The start of a water-flow run that every driver makes, up to its outer steps: the run's
// state at entry, the option checks, geometry, bed cells, the flow's start values, the first
// surface fluxes, the slide counters and the "timeo" file. The drivers differ where their
// methods differ; each difference stands here with the reason.
struct FlowRunStart {
  // The default and the alternative driver clear the mass defect of the last call and check
  // every option combination; the coupled driver holds its defect in locals and only refuses
  // a grid without water.
  bool full_checks;
  // Bed cells before the flow's start values.
  enum class BedCells {
    // The default driver: with bed roughness (F 90), a surface method that keeps column values
    // on the bed cells from the start (F 36 1, 11 and above) or F 115, when none exist yet, in
    // a steady run or at iteration 0 (the morphology loop makes them itself later).
    kByOptions,
    // The alternative driver: at every call, whatever the options.
    kAlways,
    // The coupled driver: only with bed roughness, when none exist yet.
    kByRoughness,
  } bed_cells;
  // The default and the alternative driver compute a steady run on the active range; the
  // coupled driver on the whole grid.
  bool active_range;
  // Clears the driver's averages of the run's statistics with the first surface fluxes (the
  // coupled driver keeps none: null).
  void (*clear_statistics)();
  // The level methods 2 to 10 keep their values on the bed cells: made in a steady run when
  // none exist yet (default and coupled driver; the alternative driver made them above).
  bool level_bed_cells;
  // The default driver finds the reference column of a reference group (G 6 third value)
  // for a free surface.
  bool reference_from_group;
  // The slide counters of the cells are cleared while the simulated time is below this: the
  // default driver at 1e-9, the alternative driver at 1e-8 (each as its own slide steps count
  // a start); negative: the coupled driver, which has no slide steps, clears nothing.
  double slide_reset_time;
  // The default driver sums the sediment sizes into the total concentration Cconc[0] that
  // the density coupling of the turbulence (F 71) reads.
  bool total_concentration;
  // The alternative and the coupled driver name the surface method before counting their
  // outer steps; the default driver names it after its multigrid levels and idle corrections.
  bool note_surface_method;
};
void StartFlowRun(const FlowRunStart& start);
// The outer steps' start that every driver makes after counting them: a transient run of the
// flow alone starts its clock, and the multigrid levels of F 168 are built.
void StartOuterSteps(bool transient);

// With "timeo" records and the flow computed alone (F 37 0): an empty "timeo"; when it cannot
// be made, "cannot open file 'timeo'" in "boogie" and exit code -3.
void CreateTimeoFile();
// The "timeo" line of this outer step, when its time has come and Iter is a multiple of
// F 53 fourth value or 2. Called after the step's work (inner iterations, outputs, level
// update), so that the line named t holds the state and the discharges at t.
void TimeSeriesLineWhenDue();

// Outer steps a coarse level (2 and above) makes in the grid-level driver's first pass. A
// coarse level has one cell per water column (or per 2 x 2 columns) and gives the
// computational grid its start; further steps refine its own depth-averaged solution, which
// is not the computational grid's (on the example channel the computational grid needed as
// many steps after 300 coarse steps as after 10).
constexpr int kCoarseLevelSteps = 10;

// The continuity residual of the start field on the active range: surface fluxes from the
// present velocities, the mass imbalance of every active cell with the inflows and outflows
// of the discharge groups (the source of the pressure correction), the sum of its absolute
// values over the reference discharge (ReferenceFlux[4]). Leaves Fflux of the active surfaces
// and Csource of the active cells as the first pressure correction would find them.
double StartContinuityResidual();

// Outer steps of one driver call: with F 152 300 on the computational grid and
// kCoarseLevelSteps on a coarse level, 1 in the morphology loop (F 37), else K 1.
int OuterStepCount();

// A time step begins: with `older` and F 208 the previous U, V, W into their older copies,
// then U, V, W, k and epsilon into the _old arrays (active cells), the constituents too with
// F 62 1; stimet += TimeStep.
void BeginTimeStep(bool older);
// The start of a transient run's time steps: the clock at 0 and the count of the water the
// discharge groups bring in between level updates started.
void StartTimeSteps();

// Nested blocks with F 66 above 1e-8: U, V, W of every cell with a nearest coarser cell
// blended towards that cell's, cells in increasing order.
void BlendNestedVelocities();

// Sum of Csource over the active cells, its largest absolute value and the first cell that
// holds it (cell 1 when every source is 0).
struct MassDefect {
  double sum;
  double max;
  int cell;
};
MassDefect PressureSourceDefect();

// End of an inner iteration: the triangular type of DefectMaxCell counted at the last inner
// iteration, and with F 235 and F 1 letter D the dump of such a cell with a large residual.
void TrekantDiagnostics(int n);

// With slides (F 236 above 1): the failure ratio of the soil block by the F 289 variant (0 to
// 3; 4 and above none), in every inner iteration n from the second on and in the first of
// step 1. With `slide_flow_only` only while the slide flow is computed (FlowSlideFlag 1), as
// the default driver has it.
void SlideFailureRatio(int n, bool slide_flow_only);
