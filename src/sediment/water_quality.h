// Water-quality constituents (F 50): each constituent m is a transport equation (number
// 8 + m) on the current flow field, with inflow values from the discharge groups and the M
// data sets, releases from the grid file and the sources, sinks and processes of the Q data
// sets.
#pragma once

// Rates given per day are turned into rates per second with this factor (1/84600, kept as the
// program has always used it, not 1/86400).
constexpr double kPerDayFactor = 1.182033e-5;

// Solves every constituent once on the present flow: eddy viscosity, surface fluxes and
// coefficients once for all, then per constituent the neighbour sums, the transient term,
// the nested-block values, the sources and two solver calls.
void SolveWaterQuality();

// Adds the sources of the constituent whose equation is EquationNo (8 + m) to Csource and Cap:
// the releases of the first step, the inflow groups, the M data sets, the surface, bed and
// volume codes, the processes, and the codes 2030, 1060, 123, 1102, 122, 11 and 2149.
void AddScalarSources();

// Adds the process terms of the constituent of EquationNo (light, Monod, temperature,
// growth, loss, settling and vertical exchange codes).
void WaterQualityProcesses();
