// The plan-view variables: one-letter codes naming the quantities the contour maps draw over
// the nodes of the structured grid. A node code reads the per-point tables at the grid point;
// a cell code gives a value per cell, which the drawing averages over the four corner cells of
// a node. Every index is checked before it is read: a missing cell (0) reads the spare
// element 0 of an array, an index beyond an array's size or an array this case lacks reads 0.
#pragma once
#include <string>

// What one plot shows: the code, the sub-code of 'Z', and the bed layer and sediment size of
// the layer and size codes (copied once at the start of a draw).
struct PlanSelection {
  char code = '*';
  int subcode = 0;
  int layer = 1;
  int size = 1;
};

// Code of the plan view being drawn (each draw copies its window's code here first).
extern char PlotVariable;

// Plot parameters that no command of the program writes: the cumulative fraction of the
// percentile grain size, the water-quality component of 'q', the row of Csoilstress for 'T'
// and the bed-angle parameter of 'S' (0: none, so 'S' has no values).
inline constexpr double kGrainPercentile = 0.0;
inline constexpr int kPlotComponent = 0;
inline constexpr int kSoilStressComponent = 0;
inline constexpr int kBedAngleOption = 0;

// The six codes read directly at the grid points: 'z', 'v', 'y', 's', 't', 'M'.
bool PlanIsNodeCode(char code);
// The codes for which the drawing first sets the shown level to the bed (P3Option3 := 1).
bool PlanForcesBedLevel(char code);
// False for a code that defines no value (every node then takes one common value, 0).
bool PlanHasValues(const PlanSelection& s);
// True when every array the code reads exists in this case (and its layer and size rows).
bool PlanComputed(const PlanSelection& s);

// Value of a node code at grid point (i, j).
double PlanNodeValue(char code, int i, int j);
// Value of a cell code at cell c (the corner cell at the shown level; below 1: no cell).
double PlanCellValue(const PlanSelection& s, int c);

// Percentile grain size of fractions f[1..n] (size 1 coarsest) at cumulative fraction p:
// interpolated in the diameter between the middles of the two classes around p.
double PlanGrainPercentile(const double* f, int n, double p);

// The legend line of the code with the range it was drawn with; "Choose a variable from the
// menu" for a code without one. size_class is the window's size (the %d of 'c').
std::string PlanLegend(const PlanSelection& s, int size_class, double min, double max);
