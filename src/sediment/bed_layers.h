// The bed-layer stack of a bed cell: layers 0 (deepest, on the non-erodible level) to
// BlayerTop[b] (the active layer), each with its bulk thickness, size fractions and solid
// fraction (BSedDistrib, Bsolidfraction).
#pragma once

// RemoveEmptyLayers(b), which the full-state reader calls, is declared with the grid's
// upward calls.
#include "grid/grid_services.h"

// Merges layer k (k below 1 taken as 1) into the layer below it: thickness-weighted
// fractions and solid fraction, summed thickness; the layers above move down by one and the
// top layer count decreases by one.
void MergeLayerBelow(int b, int k);
