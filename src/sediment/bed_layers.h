// The bed-layer stack of a bed cell: layers 0 (deepest, on the non-erodible level) to
// BlayerTop[b] (the active layer), each with its bulk thickness (row 0 of BSedDistrib), the
// volume fractions of its solids per size (rows 1..NoSizes) and its solid fraction
// (Bsolidfraction, or F 26 for every layer when the run keeps no per-layer value).
//
// Every change of the stack's shape goes through these operations; each touches only the
// entries of its own bed cell, so different bed cells may be worked on by different threads.
#pragma once

// RemoveEmptyLayers(b), which the full-state reader calls, is declared with the grid's
// upward calls.
#include "grid/grid_services.h"

// Reference layer thickness: F 106 when above 0, else the largest grain diameter.
double ReferenceLayerThickness();
// Solid fraction of layer l of bed cell b.
double LayerSolidFraction(int l, int b);
// Bulk thickness (m) of the whole layer stack of bed cell b, layers 0 to its top layer; 0
// before the stacks exist.
double StackThickness(int b);

// Applies the step's bed change, given per size in Bbedchange[s][b] (bulk metres, positive
// deposition), to the stack: a deposit becomes a new top layer (after one merge when the stack
// is full), erosion consumes layers from the top and mixes what remains; erosion that the stack
// cannot supply goes to Bvolleft[s][b] (solid metres, zero or negative). Thin layers are merged
// away and thick ones split (F 434). A layer whose fractions no longer sum to 1 ends the run
// with exit code -4.
void ChangeLayers(int b, double movement);
// Adds x solid metres of size s to layer l (negative: removes -x); returns the part of a
// removal that the layer did not hold (zero or negative).
double ChangeLayerFraction(int b, int l, int s, double x);
// Merges layer k (k below 1 taken as 1) into the layer below it: thickness-weighted
// fractions and solid fraction, summed thickness; the layers above move down by one and the
// top layer count decreases by one.
void MergeLayerBelow(int b, int k);
// The layer (1..BlayerTop) to be merged into the layer below it when a full stack takes a
// deposit: the active layer when the layer under it is thin, else a pair thinner than 1e-7 m
// together, else the most similar adjacent pair (the lowest on a tie).
int FindLayersToMerge(int b);
// Splits the highest layer thicker than three reference thicknesses (F 434 1: a layer of the
// reference thickness above it, F 434 2: two halves); other F 434 values split nothing.
void SplitThickLayer(int b);
// Moves bulk thickness x of layer `from` into layer `to` (solid volume conserved); returns the
// new thickness of `to`.
double MoveThicknessBetweenLayers(double x, int from, int to, int b);
// Size composition of the top `depth` metres of the stack (values[1..NoSizes]).
void TopLayersComposition(double* values, int b, double depth);
// Solid volume per size (values[1..NoSizes]) in the top -x metres (x negative); zeros for
// x above 0. ErodedCompositionPlain gives the bulk volumes.
void ErodedComposition(int b, double* values, double x);
void ErodedCompositionPlain(int b, double* values, double x);
// Deposits (movement above 0) into or erodes one size from the active layer, in bulk
// thickness, reaching down the stack for what the active layer does not hold.
void ErosionLayers(int b, int s, double movement);
// Grain diameter below which `percent` of the material lies, each size standing at the
// middle of its own fraction (fractions f[1..NoSizes], size 1 the coarsest).
double PercentileDiameter(double percent, const double* f);
