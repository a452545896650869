// The time steps of a morphology run: the flow when due, the suspended-sediment equations
// with their bed coupling, the bed composition and the bed change, the run's sediment mass
// balance, series and outputs, and the stop tests.
#include "morphology/slide_movement.h"
#include "morphology/morphology_tsc.h"

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "control/side_files.h"
#include "control/timei.h"
#include "flow/alternative_drivers.h"
#include "flow/depth_averaged.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "flow/eddy_viscosity.h"
#include "flow/grid_level_driver.h"
#include "flow/nested_boundary.h"
#include "flow/section_helpers.h"
#include "grid/column_averages.h"
#include "grid/discharge_groups.h"
#include "grid/grid_index.h"
#include "grid/grid_services.h"
#include "model/arrays.h"
#include "model/previous_fields.h"
#include "model/blocks.h"
#include "model/file_write.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"
#include "model/solver_options.h"
#include "model/slope_options.h"
#include "model/neighbour_options.h"
#include "morphology/bed_change.h"
#include "morphology/bed_change_variants.h"
#include "morphology/braiding.h"
#include "morphology/dredging.h"
#include "morphology/dunes.h"
#include "morphology/morphology_internal.h"
#include "morphology/sand_slide.h"
#include "morphology/side_slope.h"
#include "output/interpol.h"
#include "output/output.h"
#include "output/run_balance.h"
#include "output/timeseries.h"
#include "sediment/bed_change_cells.h"
#include "sediment/bed_fractions.h"
#include "sediment/cohesion.h"
#include "sediment/profiles.h"
#include "sediment/reference_conc.h"
#include "sediment/sediment_coefficients.h"
#include "sediment/sediment_inflow.h"
#include "sediment/sediment_state.h"
#include "sediment/suspended.h"
#include "sediment/transport_formulas.h"
#include "solver/pressure_state.h"
#include "solver/schemes.h"

using namespace morphology;

namespace {

// Bed cell and layer of the largest fraction-sum defect of the multi-layer bed (F 37 3).
int WorstFractionBed = 0, WorstFractionLayer = 0;

bool Valid(int c) { return c >= 1 && c <= NoCells; }
double At(const double* f, int c) { return f && Valid(c) ? f[c] : 0.0; }
// Calls fn(c) for each cell on either side of a face of an outflow group (a cell of two such
// faces is called twice).
template <class Fn>
void ForEachOutflowGroupCell(Fn&& fn) {
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (grp.surfaces <= 0 || grp.inflow != 0) continue;
    for (int k = 0; k < std::clamp(grp.surfaces, 0, kGroupMaxSurfaces); ++k) {
      const int f = grp.surf[k];
      if (f < 1 || f > NoSurfaces) continue;
      for (int c : {Fcell1[f], Fcell2[f]})
        if (Valid(c)) fn(c);
    }
  }
}

int FirstActiveCell() { return std::max(FirstCell, 1); }
int LastActiveCell() { return std::min(LastCell, NoCells); }
int FirstBed() { return std::max(FirstBedCell, 1); }
int LastBed() { return std::min(LastBedCell, NoBedCells); }
int Blocks() { return std::min(NoBlocks, kBlockTableSize - 1); }
bool ComputingBlock(const BlockRecord& r) { return r.appendkind == 0 && r.gridlevel == 0; }

bool OneSizeShared() { return NoSizes == 1 && !LayeredMorphology(); }

void Mark(int k) {
  if (DebugLetter == 'P' && k >= 0 && k < 53) Run.marks[k] = omp_get_wtime();
}

void CopyConcToOld() {
  if (!Cconc_old) return;
  for (int s = 1; s <= NoSizes; ++s)
    for (int c = FirstActiveCell(); c <= LastActiveCell(); ++c) Cconc_old[s][c] = Cconc[s][c];
}

// 1. Which steps log their lines.
void DecideQuietStep() {
  const int it = Iter;
  const bool loud = DebugLetter == 'D' || DebugLetter == 'E' || it <= 9 || it == iterGlobalMax ||
                    (it <= 99 && EveryStep(10)) || EveryStep(PrintInterval) || (DebugLetter == 'J' && EveryStep(100));
  QuietIteration = loud ? 0 : 1;
  if (DebugTrace == 1) Log("Start Iter = %d, zval = %lf\n", it, zval[1][1][znumber]);
}

// 2. Full-state files by interval and at the A times of the series.
void FullStateFiles(int* next_write) {
  if (AlldataInterval > 0 && Iter > 1 && EveryStep(AlldataInterval)) WriteAlldataNumbered();
  if (*next_write < TimeiOutputCount && *next_write < kTimeiOutputCapacity &&
      stimet > TimeiOutputTimes[*next_write]) {
    SetStatusText("Writing alldata file");
    WriteAlldataNumbered();
    WriteParaViewUnstructured();
    for (int n = 1; n <= Blocks(); ++n) {
      const BlockRecord& r = BlockTable[n];
      if (!ComputingBlock(r)) continue;
      if (n == 1) BalancePlaneCleared();
      for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, inumber + 1); ++i)
        for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, jnumber + 1); ++j) Surfaces[1][i][j] = 0.0;
    }
    ++*next_write;
    SetStatusText("Have written alldata file");
  }
}

// 6. The time step of this step.
void ChooseTimeStep() {
  if (TimeiStepFlag && NoTimeiSteps > 0 && TimeiTimeStep) {
    int k = 0;
    while (k < NoTimeiSteps && TimeiTime[k] < stimet) ++k;
    k = std::min(k, NoTimeiSteps - 1);
    TimeStep = TimeiTimeStep[k];
  }
  if (F532_1 > 0) {
    const int it = Iter;
    if (it > F532_1)
      TimeStep = F532_3;
    else if (it == 1)
      TimeStep = F532_2;
    else
      TimeStep = std::min(F532_2 * std::pow(F532_3 / F532_2, static_cast<double>(it - 1) / F532_1), F532_3);
  }
}

bool GroupCarried(int group) {
  if (G25Count == 0) return true;
  for (int n = 1; n <= std::min(G25Count, Blocks()); ++n)
    if (G25Flags[n] == group) return true;
  return false;
}

// 8. The water flow of one block group; true when the driver advanced the time.
bool FlowPass() {
  if (F328Option == 1) {
    WaterSolveNew();
  } else if (FastWaterSolver()) {
    watersolve_fast();
  } else if (Hydrostatic == 0 && NoGridLevels == 0) {
    WaterSolveMultiblock();
  } else if (NoGridLevels > 0) {
    WaterSolveLevels();
  } else if (Hydrostatic == 1) {
    WaterSolve2DHystat();
  } else if (Hydrostatic == 2) {
    for (int g = 1; g <= 9; ++g)
      if (std::fabs(DischargeGroups[g].discharge) > 1e-20) DischargeGroups[g].area = GroupWettedArea(g);
    return false;
  } else if (Hydrostatic == 3) {
    WaterSolve2D();
  } else if (Hydrostatic == 4) {
    WaterSolve2D();
    WaterSolveMultiblock();
  } else {
    return false;
  }
  return true;
}

// The largest residual of the flow at the end of the run's first time step (-1 before it).
double FirstStepResidual = -1.0;

// The flow of a sediment run that diverged: the solver's lines give the iterations, the residual
// and a dump of the cell; the run's last lines said only "Written from morphology due to
// ErrorBreak 1 in a WaterSolve function" (the sweep's bank beside a dry line with three sizes,
// F 37 2 with F 255 0, 1 or 3, diverged at its eleventh step of 10 s in the 3.5 cm top cell of a
// column two of whose corners stood dry). The sentence names the step, the cell and its column's
// depth, the residual after the first step, and how far the bed had moved.
void NameFlowDivergence() {
  if (FlowStopReason != kFlowStopDiverged) return;
  const int c = DefectMaxCell >= 1 && DefectMaxCell <= NoCells ? DefectMaxCell : 0;
  int ci = 0, cj = 0;
  const bool column = c > 0 && CellColumn(c, &ci, &cj) && ci >= 1 && cj >= 1 && ci < StructRows && cj < StructCols;
  double moved = 0.0, near = 0.0, shallow = HUGE_VAL, deep = -HUGE_VAL;
  if (Surfaces && SurfacesPlanes > 0)
    for (int i = 0; i < StructRows; ++i)
      for (int j = 0; j < StructCols; ++j) {
        const double d = std::fabs(zval[i][j][1] - Surfaces[0][i][j]);
        if (!std::isfinite(d)) continue;
        moved = std::max(moved, d);
        if (!column || i < ci - 1 || i > ci || j < cj - 1 || j > cj) continue;
        near = std::max(near, d);
        const double h = zval[i][j][znumber] - zval[i][j][1];
        shallow = std::min(shallow, h);
        deep = std::max(deep, h);
      }
  char where[160] = "";
  if (column)
    std::snprintf(where, sizeof where, " in cell %d of column (%d, %d), whose corners stand %.3f to %.3f m deep", c, ci,
                  cj, shallow, deep);
  char first[60] = "";
  if (FirstStepResidual >= 0.0 && Iter > 1)
    std::snprintf(first, sizeof first, ", %.3g after the first step", FirstStepResidual);
  Log("Error: the flow of the sediment run diverged in its time step %d (%.1f s, steps of %g s with %d inner "
      "iterations; largest residual %.3g%s%s); the bed had moved by up to %.4f m from its start, %.4f m at that "
      "column. A flow that does not settle within its steps (its residual rising from step to step) is kept by a "
      "shorter time step (F 33); a bed that fills its water column stops a run this way too\n",
      Iter.load(), stimet.load(), TimeStep, NoInnerIter, ResMax, where, first, moved, near);
}

// 8. Returns false when the run must end (after an error of the flow).
bool WaterFlow(bool* time_advanced) {
  const double start = stimet;
  if (Iter == 1) FirstStepResidual = -1.0;
  for (int l = 1; l <= Run.groups; ++l) {
    // A group number that no block carries has no cells: nothing to compute.
    if (!GroupCarried(l)) continue;
    SelectBlockRange(l);
    if (Iter > 1 && !EveryStep(F454_1)) {
      *time_advanced = true;
      // Between flow computations (F 454) the bed goes on moving the grid. Where it has filled
      // a group's section to the water surface the group's discharge can no longer pass: the
      // next flow computation would stop on its continuity, and without one the run went on
      // counting no inflow and ended as a finished run.
      if (const int g = GroupWithoutWettedArea(); g > 0) {
        Log("Error: discharge group %d carries %lf l/s, but at time %lf s its section has no wetted area left "
            "(the bed has filled it to the water surface): the sediment run stops\n",
            g, DischargeGroups[g].discharge, stimet.load());
        SetWriteReasonText("Written from morphology due to error");
        WriteOutputFiles();
        return false;
      }
    } else {
      const double t0 = omp_get_wtime();
      if (FlowPass()) *time_advanced = true;
      Run.water_time += omp_get_wtime() - t0;
      if (Iter == 1 && ErrorBreak == 0) FirstStepResidual = ResMax;
    }
    if (ErrorBreak == 1) {
      Log("Written from morphology due to ErrorBreak %d in a WaterSolve function\n", ErrorBreak.load());
      NameFlowDivergence();
      SetWriteReasonText("Written from morphology due to error");
      WriteOutputFiles();
      return false;
    }
  }
  // One morphology step is one time step, however many flow passes it took.
  if (*time_advanced) stimet = start + TimeStep;
  return true;
}

// 10. The sediment range by F 188.
void SedimentRange() {
  SetRoutineText(" Sediments            ");
  if (F188_1 == 0) {
    FirstCell = FirstSurface = FirstBedCell = 1;
    LastCell = NoCells;
    LastSurface = NoSurfaces;
    LastBedCell = NoBedCells;
    for (int n = 1; n <= Blocks(); ++n) BlockTable[n].active = BlockTable[n].gridlevel == 0;
    return;
  }
  if (F188_1 == -1) {
    SelectMarkedBlocks([](int n) { return BlockTable[n].level > 0; });
    return;
  }
  const int n = F188_1;
  for (int k = 1; k <= Blocks(); ++k) BlockTable[k].active = k == n;
  if (n < 1 || n > Blocks()) {
    FirstCell = 0;
    return;
  }
  const BlockRecord& r = BlockTable[n];
  FirstCell = r.firstcell;
  LastCell = r.lastcell;
  FirstSurface = r.firstsurface;
  LastSurface = r.lastsurface;
  FirstBedCell = r.firstbed;
  LastBedCell = r.lastbed;
}

double LayerSum(int b) {
  double t = 0.0;
  for (int l = 0; l <= std::clamp(BlayerTop[b], 0, NoLayers); ++l) t += BSedDistrib[l][0][b];
  return t;
}

// 12.4 The bed-load velocity turned down the transverse bed slope.
//
// The turned velocities of the bottom cells change the horizontal fluxes of the sediment
// equations between columns, and only those: a bottom cell's sediment goes to its neighbours in
// the turned direction. The face fluxes are interpolated from the velocities as they are, then
// from the turned ones, and the faces between two cells of neighbouring columns take the
// difference on top of the water's fluxes; the upper and lower faces of the cells and the
// boundary faces keep the water's. Every face carries from one cell what the other receives.
// With the interpolated fluxes on every face the turned velocities went into the sloped upper
// faces of the bottom cells as well, and the cells made or destroyed their water imbalance
// times their concentration (240 kg/s of imbalance against 120 kg/s of discharge): one size of
// 0.3 mm on a bed with a 1 in 3 bank lost 0.57 kg of suspension a step (1.71 kg in three steps,
// 1.145 kg fed), and the same with the difference on the upper faces too.
// The water's fluxes come back after the step's books (RestoreWaterFluxes).
std::vector<double> gWaterFluxes;  // the water's face fluxes while the turned ones are in use

void RestoreWaterFluxes() {
  if (gWaterFluxes.empty()) return;
  if (static_cast<int>(gWaterFluxes.size()) == NoSurfaces + 1)
    std::copy(gWaterFluxes.begin(), gWaterFluxes.end(), Fflux);
  gWaterFluxes.clear();
}

void BedSlopeRotation() {
  RestoreWaterFluxes();
  std::vector<int> cells;
  for (int b = FirstBed(); b <= LastBed(); ++b) {
    const int c = Bcellb[b];
    if (!Valid(c) || !Cxvel_old || !Cyvel_old) continue;
    Cxvel_old[c] = Cxvel[c];
    Cyvel_old[c] = Cyvel[c];
  }
  const std::vector<double> water(Fflux, Fflux + NoSurfaces + 1);
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  const std::vector<double> plain(Fflux, Fflux + NoSurfaces + 1);
  for (int b = FirstBed(); b <= LastBed(); ++b) {
    const int c = Bcellb[b];
    if (!Valid(c) || !Cxvel_old || !Cyvel_old) continue;
    const double U = Cxvel[c], V = Cyvel[c];
    cells.push_back(c);
    const double d1 = SedimentSize[1];
    double r = std::max(300.0 * Ckinen[c], 0.0) / (std::fabs(CriticalShields) * d1 * (SedimentDensity - 1.0) * 9810.0);
    if (SlopeTransportIs(kSlopeMeanDiameter)) {
      double dm = 0.0;
      for (int s = 1; s <= NoSizes; ++s) dm += SedimentSize[s] * BSedDistrib[1][s][b];
      r *= d1 / std::max(dm, SedimentSize[NoSizes]);
    }
    // Without bed shear there is no rotation (the factor r^-1/2 has no finite value).
    if (!(r > 0.0)) continue;
    const int f = Csurfb[c];
    if (f < 1 || f > NoSurfaces) continue;
    const double nx = Fvec_x[f], ny = Fvec_y[f], nz = Fvec_z[f];
    const double sinslope = std::sqrt(std::max(0.0, 1.0 - nz * nz));
    const double sinangle = (nx * V - ny * U) / (std::sqrt((U * U + V * V) * (nx * nx + ny * ny)) + 1e-30);
    const double a = sinangle * F78Value / std::sqrt(r) * sinslope;
    Cxvel[c] = U + a * V;
    Cyvel[c] = V - a * U;
  }
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  // The cells of the outflow groups let out the water the flow brings them (a zero-gradient
  // outflow by the velocity shares of its faces): their faces keep the water's fluxes.
  std::vector<char> outlet(static_cast<size_t>(NoCells) + 1, 0);
  ForEachOutflowGroupCell([&](int c) { outlet[c] = 1; });
  for (int f = 1; f <= NoSurfaces; ++f) {
    const bool between = Valid(Fcell1[f]) && Valid(Fcell2[f]) && !outlet[Fcell1[f]] && !outlet[Fcell2[f]];
    const bool horizontal = Ftype1[f] >= 1 && Ftype1[f] <= 4 && Ftype2[f] >= 1 && Ftype2[f] <= 4;
    Fflux[f] = between && horizontal ? water[f] + (Fflux[f] - plain[f]) : water[f];
  }
  gWaterFluxes = water;
  SedimentCoefficientTerms(FirstSurface, LastSurface);
  for (int c : cells) {
    Cxvel[c] = Cxvel_old[c];
    Cyvel[c] = Cyvel_old[c];
  }
}

// 12. Neighbour coefficients of the sediment equations. False when the run must return.
bool Coefficients() {
  EquationNo = 7;
  ComputeEddyViscosity(FirstCell, LastCell);
  if (F413Option == 1) ScaleInflowFluxes();
  // A flow held from its restart (F 68 2) keeps the surface fluxes the restart holds: they carry
  // the water of the converged flow through every section. Made again from the held cell
  // velocities they did not: on a drawn bed with banks, 0.145 to 0.238 m3/s crossed the grid lines
  // of a 0.170 m3/s reach, and the sediment went with that water. Without a restart's fluxes
  // they are made from the velocities.
  if (Hydrostatic == 2 && Iter == 1 && !RestartFluxesRead) ComputeSurfaceFluxes(FirstSurface, LastSurface);
  if (EquationScheme[7] == 1)
    for (double* a : {Caee, Caww, Cass, Cann, Cabb, Catt})
      if (a)
        for (int c = FirstActiveCell(); c <= LastActiveCell(); ++c) a[c] = 0.0;
  if (SizeSlopeTerms())
    SedimentCoefficientsAlt(FirstSurface, LastSurface);
  else if (OneSizeShared())
    SedimentCoefficients(FirstSurface, LastSurface);
  else
    SedimentCoefficientsMulti(FirstSurface, LastSurface);
  if (ErrorBreak == 1) return false;
  if ((SlopeTransportIs(kSlopeTransferFirst) && NoSizes == 1) || F84Option == 10) BedSlopeRotation();
  return true;
}

// The second-upwind coefficients that the cells two further on hold towards c (second-order
// scheme, one size): what those cells take from c, the share of c's sediment that their
// neighbours between do not pass on.
double SecondHeldTowards(int c) {
  if (NoSizes != 1 || EquationScheme[7] != 1 || !Caee || !Caww || !Cann || !Cass || !Catt || !Cabb) return 0.0;
  auto held = [c](const int* back, const int* ahead, const double* a) {
    const int n = back[c];
    const int k = Valid(n) ? back[n] : 0;
    if (!Valid(k) || !Valid(ahead[k]) || ahead[ahead[k]] != c) return 0.0;
    return a[k];
  };
  return held(Ccellw, Ccelle, Caee) + held(Ccelle, Ccellw, Caww) + held(Ccells, Ccelln, Cann) +
         held(Ccelln, Ccells, Cass) + held(Ccellb, Ccellt, Catt) + held(Ccellt, Ccellb, Cabb);
}

// The coefficient that the neighbours of the bottom cell c hold towards c, plus the transient
// term (the central coefficient of the fixed-bottom coupling).
double BottomCentral(int s, int c) {
  const double* above = NoSizes == 1 ? Cab : Cabm[s];
  return At(Can, Ccells[c]) + At(Cas, Ccelln[c]) + At(Cae, Ccellw[c]) + At(Caw, Ccelle[c]) + At(above, Ccellt[c]) +
         SecondHeldTowards(c) + 1000.0 * Cvolume[c] / TimeStep;
}

// 13. Transient terms, transport variants, inflows, bed sources and reference concentrations.
// The second-upwind coefficients of the second-order scheme (F 63 1) at cell c, 0 under the
// upwind scheme. The solvers take them as neighbours one cell further on; the central
// coefficient must hold them too, as in the flow equations, or every cell a flux passes acts
// as a sink of (d - 1) times that flux: a wash load fed at the inflow fell by a factor of 1.7
// per column and 95 % of the sediment fed was lost from the balance.
double SecondNeighbourSum(int c) {
  if (EquationScheme[7] != 1 || !Caee || !Caww || !Cann || !Cass || !Catt || !Cabb) return 0.0;
  return Caee[c] + Caww[c] + Cann[c] + Cass[c] + Catt[c] + Cabb[c];
}

// The central coefficient of the sediment equations holds the water that enters each cell (the
// neighbours' inflow coefficients and the water of the inflow groups): what the cell passes on
// equals that only where the face fluxes keep continuity. A flow held from its restart (F 68 2)
// or carried onto a moved grid keeps it to a fraction of a percent per cell, and each such cell
// made or destroyed its imbalance times its concentration: sediment fed into the lowest cells
// of the inflow columns (F 455, F 497) met the largest imbalances and lost 0.1 to 0.5 % of the
// feed. Here each cell lets out what its faces let out, so the sediment leaving a cell is what
// its neighbours receive. The cells of the outflow groups keep the entering water: their
// boundary outflow has no face flux, and lets out what the outflow books count out of them. A
// cell of the outlet that lets nothing out there (its outflow faces have no area, or its other
// faces take out more water than they bring) lets out what its other faces let out, as any
// other cell: kept at the entering water, a cell a regeneration had just added at the outlet
// of a bank beside a dry line (three sizes, F 37 2) made sediment the books never let out,
// 0.0038 and 0.0046 kg of sizes 2 and 3 in 50 steps.
void CentralFromFaceOutflow() {
  if (MultiNeighbourGrid() || NoNestSurf > 0) return;
  const std::vector<double>& inflow = InflowWaterOfCells();
  std::vector<double> net(static_cast<size_t>(NoCells) + 1, 0.0);  // kg/s entering minus leaving
  for (int f = 1; f <= NoSurfaces; ++f) {
    if (Valid(Fcell1[f])) net[Fcell1[f]] -= Fflux[f];
    if (Valid(Fcell2[f])) net[Fcell2[f]] += Fflux[f];
  }
  for (int c = 1; c <= NoCells && static_cast<size_t>(c) < inflow.size(); ++c) net[c] += inflow[c];
  const std::vector<double> water = OutflowFaceWater();
  std::vector<char> lets_out(net.size(), 0);
  for (int f = 1; f <= NoSurfaces && static_cast<size_t>(f) < water.size(); ++f) {
    const int c = Valid(Fcell1[f]) ? Fcell1[f] : Fcell2[f];
    if (Valid(c) && water[f] > 0.0) lets_out[c] = 1;
  }
  ForEachOutflowGroupCell([&](int c) {
    if (lets_out[c]) net[c] = 0.0;
  });
  const int first = FirstActiveCell(), last = LastActiveCell();
  for (int s = 1; s <= (OneSizeShared() ? 1 : NoSizes); ++s) {
    double* ap = OneSizeShared() ? Cap : Capm[s];
    for (int c = first; c <= last; ++c)
      if (ap[c] - net[c] > 0.0) ap[c] -= net[c];
  }
}

void TransientAndSources() {
  const int first = FirstActiveCell(), last = LastActiveCell();
  if (OneSizeShared()) {
    for (int c = first; c <= last; ++c) {
      const double a = 1000.0 * Cvolume[c] / TimeStep;
      Csource[c] = a * At(Cconc_old[1], c);
      Cap[c] = a + Cae[c] + Caw[c] + Cab[c] + Cat[c] + Can[c] + Cas[c] + SecondNeighbourSum(c);
    }
  } else {
    const bool alt = SizeSlopeTerms() && LayeredMorphology();
    for (int s = 1; s <= NoSizes; ++s)
      for (int c = first; c <= last; ++c) {
        const double a = 1000.0 * Cvolume[c] / TimeStep;
        Csourcem[s][c] = a * Cconc_old[s][c];
        if (alt)
          Capm[s][c] = a + Caem[s][c] + Cawm[s][c] + Cabm[s][c] + Catm[s][c] + Canm[s][c] + Casm[s][c];
        else
          Capm[s][c] = a + Cae[c] + Caw[c] + Cabm[s][c] + Catm[s][c] + Can[c] + Cas[c];
      }
  }
  // Transport variants.
  ClearSideSlopeGains();
  if (LayeredMorphology() && SideSlopeTransport1())
    SideSlopeTransport();
  else if (LayeredMorphology() && RefusedSlopeTransport())
    LogAndExit(-8, "F 78 between 11 and 19 does not work\n\n");
  else if (LayeredMorphology() && SideSlopeTransport2Form())
    SideSlopeTransport2();
  else if (LayeredMorphology() && SideSlopeTransport3Form())
    SideSlopeTransport3();
  else if (SizeSlopeTerms())
    SedimentSlopeTerms(FirstSurface, LastSurface);
  if (EquationScheme[7] > 1)
    for (int s = 1; s <= NoSizes; ++s) {
      CurrentSize = s;
      AddTvdCorrection(FirstSurface, LastSurface);
    }
  // Rising particles.
  if (F417Option == 1)
    for (int s = 1; s <= NoSizes; ++s) {
      const double w = FallVelocity[s];
      if (!(w < 0.0)) continue;
      double* ap = OneSizeShared() ? Cap : Capm[s];
      for (int c = first; c <= last; ++c) {
        const bool above = Valid(Ccellt[c]), below = Valid(Ccellb[c]);
        const int top = Csurft[c], bottom = Csurfb[c];
        if (!above && below && top >= 1 && top <= NoSurfaces) ap[c] += w * Faz[top] * 1000.0;
        if (!below && above && bottom >= 1 && bottom <= NoSurfaces) ap[c] -= w * Faz[bottom] * 1000.0;
      }
    }
  // Inflows and the bed's base source.
  for (int b = FirstBed(); b <= LastBed(); ++b)
    if (static_cast<size_t>(b) < Bgroupflux.size()) Bgroupflux[b] = 0.0;
  const bool nested = NoNestSurf > 0;
  if (OneSizeShared()) {
    SetInflowConcOneSize();
    if (nested) {
      EquationNo = 7;
      ApplyNestedBoundary();
    }
    for (int b = FirstBed(); b <= LastBed(); ++b) {
      const int c = Bcellb[b];
      if (!Valid(c)) continue;
      Bsource[1][b] = Csource[c];
      if (MassBalanceCoupling()) Bcapm[1][b] = BottomCentral(1, c);
    }
    if (MassBalanceCoupling()) AddSedimentInflow(1);
  } else {
    for (int s = 1; s <= NoSizes; ++s) {
      SetInflowConcSize(s);
      if (nested) {
        EquationNo = s + 6;
        ApplyNestedBoundary();
      }
      for (int b = FirstBed(); b <= LastBed(); ++b) {
        const int c = Bcellb[b];
        if (!Valid(c)) continue;
        Bsource[s][b] = Csourcem[s][c];
        if (MassBalanceCoupling()) Bcapm[s][b] = BottomCentral(s, c);
      }
      if (MassBalanceCoupling()) AddSedimentInflow(s);
    }
    EquationNo = 7;
  }
  CentralFromFaceOutflow();
  // Extra face neighbours: the first one of each side takes the bottom cell's coupling.
  if (MultiNeighbourGrid() && Cnbno_e && Cnbcell_e) {
    struct Side {
      int* count;
      int** cells;
      double** coef;
    };
    const Side sides[4] = {{Cnbno_e, Cnbcell_e, Cae_k}, {Cnbno_w, Cnbcell_w, Caw_k}, {Cnbno_n, Cnbcell_n, Can_k},
                           {Cnbno_s, Cnbcell_s, Cas_k}};
    for (int b = FirstBed(); b <= LastBed(); ++b) {
      const int c = Bcellb[b];
      if (!Valid(c)) continue;
      for (const Side& side : sides) {
        if (!side.count || !side.cells || !side.coef || side.count[c] < 1) continue;
        const int nb = side.cells[c][0];
        if (!Valid(nb)) continue;
        const int bb = Cbedcell[nb];
        if (bb < 1 || bb > NoBedCells) continue;
        for (int s = 1; s <= NoSizes; ++s) Bcapm[s][bb] += side.coef[c][0];
      }
    }
  }
  // Reference concentrations.
  if (F111Option == 0) BedConcentrationsByFormula();
  if (Flag == 4) ComputeDredging();
  if (DebugLetter == 'D' && NoSizes > 1)
    for (int c = first; c <= last; ++c)
      for (int s = 1; s <= NoSizes; ++s)
        if (Capm[s][c] < 1e-8 || Csourcem[s][c] > 1e8) {
          const int b = Cbedcell[c];
          const int f = Csurfb[c];
          Log("Warning in TSC method: l=%d, i=%d, j=%d, Capm = %lf, Csourcem = %lf\n", s,
              b >= 1 && b <= NoBedCells ? Bkooi[b] : 0, b >= 1 && b <= NoBedCells ? Bkooj[b] : 0, Capm[s][c],
              Csourcem[s][c]);
          Log("Vol = %lf, Az = %lf\n", Cvolume[c], f >= 1 && f <= NoSurfaces ? Faz[f] : 0.0);
        }
}

// 14. The inner iterations of the coupling of F 37.
void Solve() {
  if (NoSizes == 1) {
    if (MassBalanceCoupling())
      SolveConcLimitedOneSize();
    else if (BedFluxCoupling())
      SedimentIterationsSingleSize();
    else
      SedimentSolverV3();
  } else {
    if (MassBalanceCoupling())
      SolveConcLimitedSizes();
    else if (BedFluxCoupling())
      SedimentIterationsV2();
    else
      SedimentSolverV3();
  }
  if (DebugTrace == 1) Log("After sediment solver \n");
}

// 15. Concentrations above 1.5 F 256 are reported and set to F 256.
void LimitConcentrations() {
  for (int s = 1; s <= NoSizes; ++s)
    for (int c = FirstActiveCell(); c <= LastActiveCell(); ++c) {
      const double v = Cconc[s][c];
      if (!(v > 1.5 * F256Value)) continue;
      double depth = 0.0;
      int cells = 0, x = c;
      for (int steps = 0; Valid(x) && steps <= znumber + 2; ++steps, x = Ccellt[x]) {
        depth += 2.0 * Ckdist[x];
        ++cells;
      }
      const int b = Cbedcell[c];
      const bool bed = b >= 1 && b <= NoBedCells;
      const int bottom = bed ? Bcellb[b] : 0;
      Log("Warning for instability in TSC method: high sediment conc(%d,%d)=%lf, depth = %lf ", s, c, v, depth);
      Log("Bconc[%d] = %lf, frac = %lf\n", b, bed ? Bconc[s][b] : 0.0, bed ? BSedDistrib[1][s][b] : 0.0);
      Log("NoVcells = %d, c_bed = %d, 300k = %lf, velocity = %lf %lf %lf, Ckdist = %lf, Cconc[top] = %lf\n", cells,
          bottom, 300.0 * Ckinen[c], Cxvel[c], Cyvel[c], Czvel[c], Ckdist[c], At(Cconc[s], Ccellt[c]));
      const double bsrc = bed ? Bsource[s][b] : 0.0;
      if (NoSizes > 1)
        Log("Capm = %lf, Csourcem = %lf Bsource = %lf, Vol = %lf", Capm[s][c], Csourcem[s][c], bsrc, Cvolume[c]);
      else
        Log("Cap = %lf, Csource = %lf Bsource = %lf, Vol = %le", Cap[c], Csource[c], bsrc, Cvolume[c]);
      if (F499Option > 0 && Bshear && bed) Log(", bedshear = %lf", Bshear[Bkooi[b]][Bkooj[b]]);
      Log("\n");
      Cconc[s][c] = F256Value;
    }
}

// 16. A concentration outside 0..1 halts the computation for good (F 369 1).
void ConcentrationSanity() {
  if (F369Option != 1) return;
  for (int s = 1; s <= NoSizes; ++s)
    for (int c = FirstActiveCell(); c <= LastActiveCell(); ++c) {
      const double v = Cconc[s][c];
      if (v >= 0.0 && v <= 1.0) continue;
      Log("Bug found in sediment concentration, size %d, Cell %d, Iter = %d\n", s, c, Iter.load());
      Log("Concentration = %lf, shear = %lf\n", v, 300.0 * Ckinen[c]);
      PauseFlag = 41;
      // Without a window nobody can look at the halted state: the run ends.
      if (!WindowExists()) EndProcess(-1);
      for (long turn = 0;; ++turn) {
        if (turn % 100000 == 0) SetStatusText("Bug in conc. comp. found");
        usleep(1000);
      }
    }
}

// 18. The bed composition and the bed change per bed cell.
void BedComposition() {
  SetStatusText(" Morphology_fractions            ");
  if (MultiNeighbourGrid())
    BedChangeFromMassBalanceExtra(Run.maxgrain);
  else if (MassBalanceCoupling())
    BedChangeFromMassBalance(Run.maxgrain);
  else if (BedFluxCoupling())
    BedChangeFromBedFlux(Run.maxgrain);
  else
    Morphology_fractions(Run.maxgrain);
  if (DebugTrace == 1) Log("After morphology_fractions\n");
  sumConcGridMove();
}

// 19. The previous-step values take the present ones.
void OldValues() {
  CopyConcToOld();
  SavePreviousFields(FirstActiveCell(), LastActiveCell());
}

// 20. The group discharges at the present time and the sediment leaving through the outflows.
void OutflowAccounting() {
  if (TimeiSedimentInflow > 0 && NoTimeiSteps > 0 && TimeiQ) {
    const TimeiPoint p = TimeiPosition(stimet);
    for (int g = 1; g <= 9; ++g)
      if (DischargeGroups[g].surfaces > 0 || g <= 2) GroupDischarge[g] = TimeiGroupDischarge(p, g);
  } else {
    for (int g = 1; g <= 9; ++g) GroupDischarge[g] = DischargeGroups[g].discharge;
  }
  // What leaves through an outflow group's faces is the water the flow brings to their cells, as
  // the suspended-sediment equations let it out: a face carries what its cell receives through
  // its other faces (continuity), shared by area among the cell's outflow faces, at the cell's
  // concentration. The group's discharge spread in those shares counted out what the flow had
  // not brought: where the flow's continuity had not converged (the step after the stack rules
  // of F 255 4 moved the grid: 117.4 kg/s reached the outlet of a 120 kg/s reach) the step books
  // counted 2 % more of each size out than left, and the grid's other boundary faces that let
  // water out were not counted at all.
  const std::vector<double> water = OutflowFaceWater();
  auto book = [](int c, double q) {
    for (int s = 1; s <= NoSizes; ++s) {
      const double m = Cconc[s][c] * q * TimeStep * SedimentDensity;
      OutflowMassTotal += m;
      SizeOutflowMass[s] += m;
    }
  };
  std::vector<char> group_face(static_cast<size_t>(NoSurfaces) + 1, 0);
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    for (int k = 0; k < std::clamp(grp.surfaces, 0, kGroupMaxSurfaces); ++k) {
      const int f = grp.surf[k];
      if (f < 1 || f > NoSurfaces || group_face[f]) continue;
      group_face[f] = 1;
      const int c = Fcell1[f] >= 1 ? Fcell1[f] : Fcell2[f];
      if (grp.inflow == 0 && Valid(c) && water[f] > 0.0) book(c, water[f]);
    }
  }
  for (int f = 1; f <= NoSurfaces; ++f) {
    if (group_face[f]) continue;
    const bool in1 = Valid(Fcell1[f]), in2 = Valid(Fcell2[f]);
    if (in1 == in2) continue;
    const int c = in1 ? Fcell1[f] : Fcell2[f];
    if (Csurft[c] == f || Csurfb[c] == f) continue;
    const double q = in1 ? Fflux[f] : -Fflux[f];  // kg/s leaving the grid
    if (q > 0.0) book(c, q);
  }
}

// 21. The pause checkpoint of the loop and what follows it.
void PauseAndAfter() {
  PauseCheckpointWithText(12, "PauseFlag = 12");
  if (PauseFlag == 103) PauseFlag = 12;
  if (LayeredMorphology() && NoBlocks >= 1 && Bbedchange)
    for (int b = std::max(BlockTable[1].firstbed, 1); b <= std::min(BlockTable[1].lastbed, NoBedCells); ++b)
      for (int s = 1; s <= NoSizes; ++s) {
        // The change is bulk thickness at the packing it was computed for, not at F 26.
        const bool known = static_cast<size_t>(b) < BchangeSolidFraction.size() && BchangeSolidFraction[b] > 0.0;
        BedchangeMass[s] += Bbedchange[s][b] * Barea[b] * (known ? BchangeSolidFraction[b] : SolidFraction) * 1000.0;
      }
  if (Flag == 1) ComputeDredging();
  if (F453_1 > 0 && EveryStep(F453_1)) WriteProfiles();
}

// 22. The bed change by F 255, or the plain branch that only collects the bed movement.
void BedChange(bool* time_advanced) {
  SetStatusText(" Bedchanges                     ");
  if (DebugTrace == 1) Log("Before bedchange\n");
  if (Hydrostatic != 2) {
    switch (BedChangeAlgorithm) {
      case 0: bedchange(); return;
      case 1: BedChangePasses(); return;
      case 3: BedChangeCorners(); return;
      case 4: bedchange4(Iter == 1 ? 0 : 1); return;
      case 5: bedchange5(); return;
      default: break;
    }
  }
  // The time of this step advances once: here only when the flow pass did not advance it.
  if (!*time_advanced) {
    stimet += TimeStep;
    *time_advanced = true;
  }
  char text[kRoutineTextSize];
  std::snprintf(text, sizeof text, "Morphology_tsc, %lf sec.", stimet.load());
  SetRoutineText(text);
  // Each grid point moves by the volume its columns move over the plan area of all of them: a
  // uniform move raises every point alike, the block's edges included, and the bed volume
  // between the planes is the volume of the column moves.
  std::vector<double> moved(static_cast<size_t>(StructRows) * StructCols, 0.0), area(moved.size(), 0.0);
  auto at = [](int i, int j) { return static_cast<size_t>(i) * StructCols + j; };
  for (int n = 1; n <= Blocks(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!ComputingBlock(r)) continue;
    for (int i = std::max(r.istart, 1); i <= std::min(r.iend, inumber); ++i)
      for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, jnumber); ++j) {
        const int b = BedCellOf[i][j];
        if (b < 1 || b > NoBedCells) continue;
        // A dry column moves no bed, but bears its share of the moves of its corners: the
        // plane at a point beside the water holds what the wet columns carry to it.
        const bool wet = static_cast<int>(zval[i][j][0]) >= 1 && Valid(Bcellb[b]);
        const double m = wet && std::fabs(Bedmove[b]) > 1e-12 ? Bedmove[b] : 0.0;
        for (int di = -1; di <= 0; ++di)
          for (int dj = -1; dj <= 0; ++dj) {
            moved[at(i + di, j + dj)] += Barea[b] * m;
            area[at(i + di, j + dj)] += Barea[b];
          }
      }
  }
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j)
      if (area[at(i, j)] > 0.0) Surfaces[1][i][j] += moved[at(i, j)] / area[at(i, j)];
  // The grid's bed stays, but the levels the step's flow moved are built into the grid, as a
  // water run builds them after every level update: left on the start's grid, a sediment run
  // whose bed does not move drew away from the water run of the same levels (a plain channel
  // 30 m x 5 m under F 36 16, 30 steps of 0.3 s: 4.2e-3 m/s and 2.3 mm apart; a bank beside a
  // dry line under F 36 11 3.4e-2 m/s), and its cells held another water than its levels. A step
  // whose flow made no level update keeps its grid, as a water run's does: regenerated all the
  // same, the flux level change (F 36 5), whose updates wait for the residuals, drew 1.1e-6 m/s
  // away from its water run in 30 steps.
  if (Hydrostatic != 2 && BedChangeAlgorithm == 2) RegridOnTheLevels();
}

void AppendRow(const char* name, const char* error, int level) {
  FILE* f = std::fopen(name, "a");
  if (!f) LogAndExit(-1, "%s", error);
  std::fprintf(f, "%lf ", stimet.load());
  const int I = F522Option2;
  if (NoBlocks >= 1 && I >= 0 && I <= inumber + 1)
    for (int j = std::max(BlockTable[1].jstart - 1, 0); j <= std::min(BlockTable[1].jend, jnumber + 1); ++j)
      std::fprintf(f, "%lf ", zval[I][j][level]);
  std::fprintf(f, "\n");
  std::fclose(f);
}

// 23. After the bed change.
void AfterBedChange() {
  if (F467_1 == 1) scaleConcGridMove2();
  int interval = 0;
  for (int k = 0; k < 4; ++k)
    if (F101Options[k] > 0 && (interval == 0 || F101Options[k] < interval)) interval = F101Options[k];
  if (interval > 0 && EveryStep(interval)) WriteUnstrucNumbered();
  if (F522Option1 > 0 && EveryStep(F522Option1)) {
    AppendRow("barcelona", "Error writing 'barcelona' file\n\n", 1);
    AppendRow("barcelona_wl", "Error writing 'barcelona_wl' file\n\n", znumber);
  }
  if (F404Option > 0) UpdateAveragedSurfaces();
  if (CohesionOption > 2 || F330Count > 0) UpdateCohesion();
}

// 24. The sediment mass balance of the run.
void Continuity() {
  const int first = FirstActiveCell(), last = LastActiveCell();
  for (int c = first; c <= last; ++c) {
    double sum = 0.0;
    for (int s = 1; s <= NoSizes; ++s) sum += Cconc[s][c];
    Cconc[0][c] = sum;
  }
  const double rho = SedimentDensity;
  if (!LayeredMorphology()) {
    double bed = 0.0;
    for (int b = FirstBed(); b <= LastBed(); ++b) bed += Bedmove[b] * Barea[b] * 1000.0 * rho * SolidFraction;
    BedchangeMassTotal += bed;
    for (int s = 1; s <= NoSizes; ++s) {
      double m = 0.0;
      for (int b = FirstBed(); b <= LastBed(); ++b)
        m += (BSedDistrib[0][0][b] * BSedDistrib[0][s][b] + BSedDistrib[1][0][b] * BSedDistrib[1][s][b]) * Barea[b] *
             SolidFraction * 1000.0 * rho;
      SizeBedLayerChange[s] = m - SizeBedMassStart[s];
    }
  } else {
    MaxFractionDefect = 0.0;
    WorstFractionBed = WorstFractionLayer = 0;
    double thick = 0.0, solid = 0.0, movable = 0.0;
    int columns = 0, layers = 0;
    for (int b = FirstBed(); b <= LastBed(); ++b) {
      ++columns;
      for (int l = 0; l <= std::clamp(BlayerTop[b], 0, NoLayers); ++l) {
        double sum = 0.0;
        for (int s = 1; s <= NoSizes; ++s) sum += BSedDistrib[l][s][b];
        if (std::fabs(1.0 - sum) > std::fabs(MaxFractionDefect)) {
          MaxFractionDefect = std::fabs(1.0 - sum);
          WorstFractionBed = b;
          WorstFractionLayer = l;
        }
        thick += BSedDistrib[l][0][b];
        solid += Bsolidfraction ? Bsolidfraction[l][b] : SolidFraction;
        ++layers;
      }
      const int i = Bkooi[b], j = Bkooj[b];
      if (i >= 1 && i <= inumber && j >= 1 && j <= jnumber)
        movable += CornerBedLevel(i, j) - CornerMean(Surfaces[3], i, j);
    }
    MeanBedThickness = thick / std::max(columns, 1);
    MeanSolidFraction = solid / std::max(layers, 1);
    MeanMovableDepth = movable / std::max(columns, 1);
    for (int s = 1; s <= NoSizes; ++s) {
      double m = 0.0;
      for (int b = FirstBed(); b <= LastBed(); ++b)
        for (int l = 0; l <= std::clamp(BlayerTop[b], 0, NoLayers); ++l)
          m += Barea[b] * BSedDistrib[l][0][b] * BSedDistrib[l][s][b] *
               (Bsolidfraction ? Bsolidfraction[l][b] : SolidFraction) * rho * 1000.0;
      SizeBedLayerChange[s] = m - SizeBedMassStart[s];
    }
  }
  for (int s = 1; s <= NoSizes; ++s) {
    double m = 0.0;
    for (int c = 1; c <= NoCells; ++c) m += Cconc[s][c] * Cvolume[c] * 1000.0 * rho;
    SizeSuspendedMass[s] = m;
  }
  // Every column of the grid, the first row and line included: column (i, j) has its corners
  // at grid points i - 1..i and j - 1..j.
  BedVolumeChange = 0.0;
  for (int i = 1; i <= inumber; ++i)
    for (int j = 1; j <= jnumber; ++j)
      BedVolumeChange += ColumnArea[i][j] * 0.25 *
                         (Surfaces[1][i][j] + Surfaces[1][i - 1][j] + Surfaces[1][i][j - 1] + Surfaces[1][i - 1][j - 1]);
  double sum = 0.0, largest = 0.0;
  int count = 0;
  for (int b = FirstBed(); b <= LastBed(); ++b) {
    if (!Valid(Bcellb[b])) continue;
    sum += Bedmove[b];
    ++count;
    if (std::fabs(Bedmove[b]) > std::fabs(largest)) largest = Bedmove[b];
  }
  const double mean = sum / (count + 1e-20);
  if (DebugLetter == 'P') {
    double previous = Run.marks[33] = Run.marks[25];
    for (int k = 34; k <= 52; ++k) {
      const double now = Run.marks[k] > 0.0 ? Run.marks[k] : previous;
      Log("MORPH: OpenMP %d = %.16g, %16lf\n", k, now - previous, now - Run.marks[0]);
      previous = now;
    }
    const double step = Run.marks[52] - Run.marks[34];
    Run.sediment_time += step;
    Log("Sediment computation time: %lf seconds at %lf seconds\n", step, omp_get_wtime() - Run.marks[0]);
  }
  if (F277Option == 1 && Bdefect)
    for (int b = FirstBed(); b <= LastBed(); ++b) Bdefect[b] += Bedmove[b] - LayerSum(b);
  std::vector<double> D(NoSizes + 1, 0.0);
  for (int s = 1; s <= NoSizes; ++s) {
    D[s] = (SizeInflowMass[s] - SizeOutflowMass[s]) - (SizeSuspendedMass[s] - SizeSuspendedStart[s]) -
           SizeBedLayerChange[s];
    const double scale = SizeInflowMass[s] + SizeSuspendedMass[s] + SizeOutflowMass[s] + 1e-20;
    if (F448Option == 1)
      SizeMassDefect[s] = D[s] / (SizeSuspendedMass[s] + 1e-20);
    else if (F448Option == 2)
      SizeMassDefect[s] = std::clamp(D[s] / scale, -1.0, 1.0);
    else if (F448Option == 3)
      SizeMassDefect[s] = std::clamp(D[s] / scale, -10.0, 10.0);
  }
  const bool print = DebugLetter == 'D' || DebugLetter == 'E' || (DebugLetter == 'J' && QuietIteration == 0);
  if (print) {
    SetRoutineText(" Continuity check            ");
    Log("Time: %lf. Continuity: Bedchange %lf kg, Inflow %lf kg, Outflow %lf kg, Volume bed change %lf m3\n", stimet.load(),
        BedchangeMassTotal, InflowMassTotal, OutflowMassTotal, BedVolumeChange);
    Log("Defect from erosion under non-movable bed: %lf kg\n", NonMovableDefect);
    Log("Bed outflow move defect: %lf kg\n", BedOutflowMoveDefect);
    Log("Susp. volume change defect: %lg kg\n", SuspVolumeChangeDefect);
    if (LayeredMorphology()) {
      const int b = WorstFractionBed, l = WorstFractionLayer;
      const bool known = b >= 1 && b <= NoBedCells;
      Log("Max def. fractions: %lg (%d,%d) BSD[0]=%lg, BtopL=%d, delta solidfrac: %lg, AvBedThick %lg, AvSedD0: %lg\n",
          MaxFractionDefect, b, l, known ? BSedDistrib[l][0][b] : 0.0, known ? BlayerTop[b] : 0,
          MeanSolidFraction - SolidFraction, MeanBedThickness, MeanMovableDepth);
    }
    Log("Size  Inflow (kg) Outflow  Suspension BedLayerCh  Bedchange  Defect     Defect2    Def,PST    Def2,PST\n");
    MaxDefectPercent = 0.0;
    for (int s = 1; s <= NoSizes; ++s) {
      const double B = BedchangeMass[s] * rho;
      const double D2 = (SizeInflowMass[s] - SizeOutflowMass[s]) - (SizeSuspendedMass[s] - SizeSuspendedStart[s]) - B;
      // The defects in percent of the sediment the size moved: through the boundaries, into
      // or out of suspension, or into or out of the bed. A size that moved nothing (below a
      // milligram) has no defect to speak of.
      const double M = std::max({std::fabs(SizeInflowMass[s]), std::fabs(SizeOutflowMass[s]),
                                 std::fabs(SizeSuspendedMass[s] - SizeSuspendedStart[s]), std::fabs(SizeBedLayerChange[s]),
                                 std::fabs(B)});
      const double p1 = M > 1e-6 ? D[s] * 100.0 / M : 0.0, p2 = M > 1e-6 ? D2 * 100.0 / M : 0.0;
      Log("  %2d %15lg %15lg %15lg %15lg %15lg %10lg %10lg %10lg %10lg\n", s, SizeInflowMass[s], SizeOutflowMass[s],
          SizeSuspendedMass[s], SizeBedLayerChange[s], B, D[s], D2, p1, p2);
      MaxDefectPercent = std::fabs(std::max(std::fabs(MaxDefectPercent), p1));
      MaxDefectPercent = std::max(MaxDefectPercent, p2);
    }
    if (LayeredMorphology())
      for (int s = 1; s <= NoSizes; ++s)
        if (std::fabs(Bvollefttot[s]) > 1e-8) Log("Bvollefttot[%d] = %lf kg\n", s, Bvollefttot[s]);
    if (NoSizes >= 1 && D[NoSizes] > 10.0 && NoSizes == 1 && SlopeTransportIs(kSlopeTransferFirst))
      Log("Possible cause of continuity error: F 78 1. Try F 78 3 instead\n");
    if (F369Option == 1 && std::isnan(SuspVolumeChangeDefect))
      Log("Bugfind: Vol(1) = %lf, Cconc[1][1] = %lf\n", Cvolume[1], Cconc[1][1]);
    Log("Average bedchange: %lf, max: %lf\n", mean, largest);
  }
  if (DebugLetter == 'D' && InspaceOption > 0) {
    FILE* f = std::fopen("inconc.res", "a");
    if (!f) LogAndExit(-1, "Error in opening inconc file\n\n");
    std::fprintf(f, "%lf", stimet.load());
    for (int s = 1; s <= NoSizes; ++s) std::fprintf(f, " %lf", SizeInflowMass[s]);
    std::fprintf(f, "\n");
    std::fclose(f);
  }
  if (DebugLetter == 'H') {
    FILE* f = std::fopen("bootime", "a");
    if (!f) OpenFailedExit("bootime");
    std::fprintf(f, "%d ", Iter.load());
    std::fprintf(f, "%d %d %d %d ", LastInnerCount, NoCells, NoSurfaces, NoPoints);
    for (int k = 1; k <= 6; ++k) std::fprintf(f, "%22.16le ", MaxResidual[k].load());
    for (int s = 1; s <= NoSizes; ++s) {
      double v = 0.0;
      for (int c = 1; c <= NoCells; ++c) v += Cvolume[c] * Cconc[s][c];
      std::fprintf(f, "%22.16le ", v);
    }
    std::fprintf(f, "\n");
    std::fclose(f);
  }
}

// 25. Outputs and series at their intervals.
void OutputsAndSeries() {
  if ((Hydrostatic == 2 || F454_1 > 1) && P10Option != 0 && EveryStep(P10Option)) WriteOutputFiles();
  if (F368Given && EveryStep(100)) BraidingStatistics();
  if (F370_2 > 0 && EveryStep(F370_1)) DuneStatistics();
  if (ResultFormat == 30 || OutputFlags[10] == 130) WriteInterresProfiles();
  if (F433Option > 0) SumFractionClasses();
}

// 26. True when the run stops here.
bool StopTests() {
  if (F421_1 > 0.0) {
    double v = 0.0;
    for (int c = FirstActiveCell(); c <= LastActiveCell(); ++c) v += Cvolume[c];
    const double fraction = v / (Run.start_volume + 1e-30);
    if (fraction < F421_1) {
      Log("Stopped due to %lf percent left of reservoir volume\n\n", fraction * 100.0);
      return true;
    }
  }
  return stimet > MaxTime;
}

// One time step; kReturn when the run must return at once (after an error of the flow).
// kSlideFailed: the slide step found no soil block or its flow failed; the run ends with 1.
enum class Step { kGoOn, kStop, kReturn, kSlideFailed };

Step TimeStepOfRun(int* next_write) {
  Mark(34);
  DecideQuietStep();
  FullStateFiles(next_write);
  if (NoTimeoRecords > 0 && stimet >= TimeoRecords[0].time && stimet > 1e-10 &&
      (EveryStep(TimeoInterval) || Iter == 2))
    WriteTimeSeries();
  if (F350Flag == 1) SedimentTimeStepFromDischarge();
  CopyConcToOld();
  if (F439Option > 0) MeanDepositionEnds();
  if (TurbDensFlag > 0 && NoBlocks >= 1) ColumnDepthIntegrals(BlockTable[1].istart, BlockTable[1].iend);
  ChooseTimeStep();
  Mark(35);
  // 7. Slides.
  if (SlideOption > 1 && SlideOption != 100) {
    const double t0 = omp_get_wtime();
    SetRoutineText(" Slide movement             ");
    if (SlideOption == 3) {
      SlideBodyMovement();
    } else if (SlideMovement() == -1) {
      return Step::kSlideFailed;
    }
    if (DebugLetter == 'P') {
      const double took = omp_get_wtime() - t0;
      Run.slide_time += took;
      Log("Slide computation time: %lf seconds at %lf seconds\n", took, omp_get_wtime() - Run.marks[0]);
    }
  }
  Mark(36);
  // 8. Water flow.
  bool time_advanced = false;
  const double flow_start = omp_get_wtime();
  if (!WaterFlow(&time_advanced)) return Step::kReturn;
  // 9.
  if (F128Option == 1) {
    Cpres[0] = 0.0;
    for (int c = FirstActiveCell(); c <= LastActiveCell(); ++c) Cpres[c] = 0.0;
  }
  if (Bslopediff && Bfroude && NoBlocks >= 1) ComputeColumnAverages(BlockTable[1].firstbed, BlockTable[1].lastbed);
  if (DebugLetter == 'P')
    Log("Main grid WaterSolve time %lf seconds, at %lf seconds\n", omp_get_wtime() - flow_start,
        omp_get_wtime() - Run.marks[0]);
  Mark(37);
  // 10., 11.
  SedimentRange();
  if (F277Option == 1 && Bdefect)
    for (int b = FirstBed(); b <= LastBed(); ++b) Bdefect[b] += LayerSum(b);
  CopyConcToOld();
  Mark(38);
  // 12. to 14.
  if (!Coefficients()) return Step::kReturn;
  Mark(39);
  TransientAndSources();
  Mark(40);
  Solve();
  Mark(41);
  // 15. to 17.
  LimitConcentrations();
  Cf = Run.saved_cf;
  ConcentrationSanity();
  if (F414Option > 0) CheckBedLayerThickness();
  if (Flag == 2 || Flag == 3) ComputeDredging();
  if (F56_1 == 205 || F56_1 == 206) SandSlideRepose();
  Mark(42);
  // 18. to 21.
  BedComposition();
  Mark(43);
  OldValues();
  OutflowAccounting();
  BalanceSedimentStepEnds();
  RestoreWaterFluxes();
  Mark(44);
  PauseAndAfter();
  Mark(45);
  // 22., 23.
  BalanceBedChangeBegins();
  BedChange(&time_advanced);
  Mark(46);
  AfterBedChange();
  BalanceBedChangeEnds();
  Mark(47);
  if (!time_advanced) stimet += TimeStep;
  // 24. to 26.
  Mark(52);
  Continuity();
  OutputsAndSeries();
  return StopTests() ? Step::kStop : Step::kGoOn;
}

// The step counter of the A times of the series: never reset in the process.
int NextWriteTime = 0;
const RunStartReset kFreshRun([] {
  WorstFractionBed = WorstFractionLayer = 0;
  FirstStepResidual = -1.0;
  gWaterFluxes.clear();
  NextWriteTime = 0;
});

}  // namespace

int morphology_tsc() {
  SetUpRun();
  BalanceRunStarts(kBalanceSedimentRun);
  for (Iter = 1; Iter <= iterGlobalMax; ++Iter) {
    const Step step = TimeStepOfRun(&NextWriteTime);
    // The flow diverged (or the coefficients failed): the run ends as a diverged computation.
    if (step == Step::kReturn) return -1;
    if (step == Step::kSlideFailed) return 1;
    if (step == Step::kStop) break;
  }
  EndRun();
  return 0;
}
