// Start of a water-flow computation: inflow turbulence and residual references from the
// discharge groups and the wind, the working relaxation factors, the initial fields on the
// first start (FluxesInitialised 0), and the roughness of every cell.
#pragma once

void InitFlowComputation();

// True while a driver runs that applies no wind stress (the fast coupled driver): the wind
// then neither enlarges the residual references nor sets the start turbulence, so that such a
// run converges as the same run without wind does.
extern bool WindNotApplied;
