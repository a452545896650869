// The water-quality components on a flow field already in memory (task letter C): one set of
// transport coefficients for all components, each component then solved with its own sources.
#pragma once

// Logs "Started components", builds the coefficients once and solves the F 50 components:
// one step of F 33 passes in a steady run, K 1 time steps in a transient one (every component
// starting from 0). The sources come from AddScalarSources.
void ComputeComponents();
