// The result variables of the G 24 list: the value each letter stands for at a cell and
// bed cell, and the scalar name each visualisation writer prints for it.
#pragma once
#include <string>

#include "control/params.h"

// ViewSize, ViewBedLayer, ViewZCode: the view state shared with the result views.
#include "model/shared_values.h"

enum class ResultWriter { TecplotPlan, TecplotFE, ParaViewPlan, ParaViewUnstructured, CrossSection };

// Sets ViewSize and ViewBedLayer for an entry (layer = level - 1, at least 0).
void SelectEntry(const G24Item& item);

// The letters evaluated at grid points (y, z, v, s, t) rather than at cells.
bool IsPlaneLetter(char letter);

// Value of an entry at cell e with bed cell b, for the given writer, with the layer and
// size of ViewBedLayer and ViewSize. Letters without a rule, plane letters and indexes
// outside their tables give 0. zcode is the Z sub-code the writer uses.
double CellLetterValue(const G24Item& item, int e, int b, ResultWriter writer, int zcode);

// Grain-size percentile of fractions f[1..n] with diameters SedimentSize[1..n] (size 1
// coarsest) at the cumulative fraction p.
double GrainPercentile(const double* f, int n, double p);

// The scalar name the writer prints for the entry ("Error" for letters without a name).
// For the VTK writers the name never holds a blank and is never empty.
std::string ScalarName(const G24Item& item, ResultWriter writer);
