// Start of a water-flow computation: inflow turbulence and residual references from the
// discharge groups and the wind, the working relaxation factors, the initial fields on the
// first start (FluxesInitialised 0), and the roughness of every cell.
#pragma once

void InitFlowComputation();
