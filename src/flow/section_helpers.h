// Helpers on the cross-sections and water columns of block 1: the section discharge held to
// that of discharge group 1, the bed-pressure limiter, the reduced time step outside block 1
// and the depth integrals of each column up to the first flow reversal.
#pragma once

// Mass flux (kg/s) through the east faces of the cells of section i of block 1 (its columns
// j = jstart..jend, each from its bottom cell up).
double SectionFlux(int i);

// Scales the east-face fluxes of every section i = istart..iend of block 1 so that each
// carries the discharge of group 1. A section without flux (sum at most 1e-10) is left as it
// is (logged once).
void ScaleInflowFluxes();

// Sections istart..F 452 3rd value of block 1. Pressure correction (EquationNo 4): U of the
// section scaled by Q1 / section flux (a section without flux is left, logged once).
// U equation (EquationNo 1): Csource += (b - 1) Cap with b = Q1 / section flux clamped to 1..3.
void NormaliseSectionDischarge();

// Bed-pressure limiter of F 426 (rules 1 to 3) on the columns of block 1.
void LimitBedPressure();

// TimeStep := 0.1 x the first time step seen while the active range lies beyond block 1,
// the first time step itself otherwise.
void SetBlockTimeStep();
// The time step stored by the first call (-1 before it).
extern double BlockTimeStepFirst;

// For the columns i = i1..i2 (and all j) of block 1: the flow-layer depth (bed up to the
// first reversal of U from positive to negative), the depth-integrated U and the layer
// depth over the largest U (at least F 82 5th value) into ColumnDepth, ColumnUnitFlux and
// ColumnTimeScale.
void ColumnDepthIntegrals(int i1, int i2);
