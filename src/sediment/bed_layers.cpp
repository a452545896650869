#include "sediment/bed_layers.h"

#include "control/params.h"
#include "model/arrays.h"

namespace {

constexpr double kEmpty = 1e-10;  // thinner layers are merged away

double& Thickness(int l, int b) { return BSedDistrib[l][0][b]; }

// Layer `to` takes thickness, fractions and solid fraction of layer `from`.
void CopyLayer(int from, int to, int b) {
  for (int s = 0; s <= NoSizes; ++s) BSedDistrib[to][s][b] = BSedDistrib[from][s][b];
  if (Bsolidfraction) Bsolidfraction[to][b] = Bsolidfraction[from][b];
}

}  // namespace

void MergeLayerBelow(int b, int k) {
  if (k < 1) k = 1;
  const int top = BlayerTop[b];
  if (k > top || k >= LayerRows) return;
  const double t = Thickness(k, b), u = Thickness(k - 1, b);
  for (int s = 1; s <= NoSizes; ++s)
    BSedDistrib[k - 1][s][b] = (BSedDistrib[k - 1][s][b] * u + BSedDistrib[k][s][b] * t) / (u + t + 1e-80);
  if (Bsolidfraction)
    Bsolidfraction[k - 1][b] = ((u + 1e-100) * Bsolidfraction[k - 1][b] + (t + 1e-100) * Bsolidfraction[k][b]) /
                               (u + t + 2e-100);
  Thickness(k - 1, b) = u + t;
  for (int i = k; i < top; ++i) CopyLayer(i + 1, i, b);
  for (int s = 0; s <= NoSizes; ++s) BSedDistrib[top][s][b] = 0.0;
  BlayerTop[b] = top - 1;
}

int RemoveEmptyLayers(int b) {
  if (BlayerTop[b] == 0) return 0;
  int removed = 0;
  int i = 1;
  for (int pass = 0; pass < 2 * NoLayers + 1 && i <= BlayerTop[b]; ++pass) {
    if (Thickness(i, b) < kEmpty) {
      MergeLayerBelow(b, i);
      ++removed;
    } else {
      ++i;
    }
  }
  if (Thickness(0, b) < kEmpty && BlayerTop[b] > 0) MergeLayerBelow(b, 1);
  return removed;
}
