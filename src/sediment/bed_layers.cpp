#include "sediment/bed_layers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"

namespace {

constexpr double kEmpty = 1e-10;  // thinner layers are merged away

double& Thickness(int l, int b) { return BSedDistrib[l][0][b]; }
double& Fraction(int l, int s, int b) { return BSedDistrib[l][s][b]; }

void SetSolid(int l, int b, double value) {
  if (Bsolidfraction) Bsolidfraction[l][b] = value;
}

// Layer `to` takes thickness, fractions and solid fraction of layer `from`.
void CopyLayer(int from, int to, int b) {
  for (int s = 0; s <= NoSizes; ++s) BSedDistrib[to][s][b] = BSedDistrib[from][s][b];
  if (Bsolidfraction) Bsolidfraction[to][b] = Bsolidfraction[from][b];
}

// The highest layer index that exists in the arrays (the spare row above a full stack).
int LastRow() { return std::min(NoLayers, LayerRows - 1); }

void SetVolLeft(int s, int b, double v) {
  if (Bvolleft) Bvolleft[s][b] = v;
}

int LayerLimit(int b) { return BlayerLimit ? BlayerLimit[b] : 0; }

// Every layer of the stack: fractions of a layer thicker than 1e-5 m sum to 1 within 1e-6, and
// no layer of a stack of several layers is thinner than 1e-15 m. A broken layer ends the run.
void CheckStack(int b, double movement, int removed) {
  const int top = BlayerTop[b];
  for (int l = 0; l <= top; ++l) {
    double sum = 0.0;
    for (int s = 1; s <= NoSizes; ++s) sum += Fraction(l, s, b);
    const double t = Thickness(l, b);
    const bool bad = (std::fabs(sum - 1.0) > 1e-6 && t > 1e-5) || (t < 1e-15 && top > 0) || std::isnan(sum) ||
                     std::isnan(t);
    if (!bad) continue;
    Log("Error in function ChangeLayers: sum of grain sizes layer %d = %lf for bedcell %d\n", l, sum, b);
    for (int s = 1; s <= NoSizes; ++s) Log("size=%d, fraction=%lg\n", s, Fraction(l, s, b));
    Log("Thickness of active layer: %lg meters, movement = %lg meters.\n", t, movement);
    Log("Number of top layer: %d, removed layers = %d\n", top, removed);
    EndProcess(-4);
  }
}

void Deposit(int b) {
  // The step's change is bulk thickness at the solid fraction of the top layer it was computed
  // for: the new layer keeps that solid fraction (and a size that erodes meanwhile converts by
  // it), so each size's solid volume is what the flow laid down, whatever F 26 says.
  const double phi = LayerSolidFraction(std::clamp(BlayerTop[b], 0, LastRow()), b);
  if (BlayerTop[b] >= NoLayers - 1) MergeLayerBelow(b, FindLayersToMerge(b));
  const int top = BlayerTop[b];
  double total = 0.0;
  for (int s = 1; s <= NoSizes; ++s) {
    const double change = Bbedchange[s][b];
    if (change < 0.0) {
      // A size that erodes while the column as a whole deposits: taken from the layers.
      double x = change * phi;
      for (int j = top; j >= 0; --j) {
        x = ChangeLayerFraction(b, j, s, x);
        if (x > -1e-15 || F412_1 == 0 || (F412_1 == 2 && j <= LayerLimit(b))) break;
      }
      SetVolLeft(s, b, std::min(x, 0.0));
    } else {
      total += change;
      SetVolLeft(s, b, 0.0);
    }
  }
  const int n = top + 1;
  if (n > LastRow()) return;  // cannot happen after the merge of a full stack
  BlayerTop[b] = n;
  Thickness(n, b) = total;
  for (int s = 1; s <= NoSizes; ++s) {
    const double change = Bbedchange[s][b];
    Fraction(n, s, b) = change >= 0.0 ? change / (total + 1e-80) : 0.0;
  }
  SetSolid(n, b, phi);
}

void Erode(int b, double movement) {
  const double D = -movement;
  const int top = BlayerTop[b];
  const double phitop = LayerSolidFraction(top, b);
  std::vector<double> e(NoSizes + 1, 0.0), a(NoSizes + 1, 0.0);
  for (int s = 1; s <= NoSizes; ++s) e[s] = -Bbedchange[s][b] * phitop;
  double sum = 0.0;
  int l = top;
  for (; l >= 0; --l) {
    const double t = Thickness(l, b), phi = LayerSolidFraction(l, b);
    for (int s = 1; s <= NoSizes; ++s) a[s] += t * Fraction(l, s, b) * phi;
    sum += t;
    if (sum > D) break;
    Thickness(l, b) = 0.0;
  }
  if (l < 0) l = 0;
  BlayerTop[b] = l;
  std::vector<double> c(NoSizes + 1, 0.0);
  for (int s = 1; s <= NoSizes; ++s) {
    c[s] = a[s] - e[s];
    if (c[s] < 0.0 && l > 0 && F412_1 > 0) {
      for (int j = l - 1; j >= 0; --j) {
        c[s] = ChangeLayerFraction(b, j, s, c[s]);
        if (c[s] > -1e-15 || (F412_1 == 2 && j <= LayerLimit(b))) break;
      }
    }
    if (std::fabs(c[s]) < 1e-15) c[s] = 0.0;
    if (c[s] < 0.0) {
      SetVolLeft(s, b, c[s]);
      c[s] = 0.0;
    } else {
      SetVolLeft(s, b, 0.0);
    }
  }
  double total = 0.0;
  for (int s = 1; s <= NoSizes; ++s) total += c[s];
  Thickness(l, b) = total / LayerSolidFraction(l, b);
  for (int s = 1; s <= NoSizes; ++s) Fraction(l, s, b) = c[s] / (total + 1e-80);
}

}  // namespace

double ReferenceLayerThickness() {
  if (LayerThickness > 0.0) return LayerThickness;
  double ref = 0.0;
  for (int s = 1; s <= NoSizes; ++s) ref = std::max(ref, SedimentSize[s]);
  return ref;
}

double LayerSolidFraction(int l, int b) { return Bsolidfraction ? Bsolidfraction[l][b] : SolidFraction; }

double StackThickness(int b) {
  if (!BSedDistrib || !BlayerTop) return 0.0;
  double t = 0.0;
  for (int l = 0; l <= std::clamp(BlayerTop[b], 0, NoLayers); ++l) t += BSedDistrib[l][0][b];
  return t;
}

double ChangeLayerFraction(int b, int l, int s, double x) {
  const double phi = LayerSolidFraction(l, b);
  const double V = Thickness(l, b) * phi;
  const double Vs = Fraction(l, s, b) * V;
  const double vs = std::max(Vs + x, 0.0);
  const double v = std::max(V - std::min(Vs, -x), 1e-40);
  Fraction(l, s, b) = vs / v;
  Thickness(l, b) = v / phi;
  for (int t = 1; t <= NoSizes; ++t)
    if (t != s) Fraction(l, t, b) *= V / v;
  return std::min(x + Vs, 0.0);
}

void MergeLayerBelow(int b, int k) {
  if (k < 1) k = 1;
  const int top = BlayerTop[b];
  if (k > top || k >= LayerRows) return;
  const double t = Thickness(k, b), u = Thickness(k - 1, b);
  // Fractions are shares of the solid volume: the merged layer holds each size's solid volume
  // of both, also where the two were packed differently.
  double vt = t * LayerSolidFraction(k, b), vu = u * LayerSolidFraction(k - 1, b);
  // Layers without a recorded solid fraction weigh by their bulk thickness; two empty layers
  // keep the lower one's fractions.
  if (!(vu + vt > 0.0)) {
    vu = u;
    vt = t;
  }
  if (!(vu + vt > 0.0)) {
    vu = 1.0;
    vt = 0.0;
  }
  for (int s = 1; s <= NoSizes; ++s)
    Fraction(k - 1, s, b) = (Fraction(k - 1, s, b) * vu + Fraction(k, s, b) * vt) / (vu + vt);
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

int FindLayersToMerge(int b) {
  const int top = BlayerTop[b];
  if (top < 1) return 1;
  if (1.5 * ReferenceLayerThickness() > Thickness(top - 1, b)) return top;
  for (int i = 1; i <= top; ++i)
    if (Thickness(i, b) + Thickness(i - 1, b) < 1e-7) return i;
  int best = top;
  double bestsum = 1e7;
  for (int i = 1; i <= top; ++i) {
    double d = 0.0;
    for (int s = 1; s <= NoSizes; ++s) d += std::fabs(Fraction(i, s, b) - Fraction(i - 1, s, b));
    if (d < bestsum) {
      bestsum = d;
      best = i;
    }
  }
  return best;
}

void SplitThickLayer(int b) {
  // Only halves and a split-off reference layer are defined; other option values split nothing.
  if (F434_1 != 1 && F434_1 != 2) return;
  const int top = BlayerTop[b];
  if (top >= NoLayers || top + 1 > LastRow()) return;
  const double ref = ReferenceLayerThickness();
  int i = top;
  while (i >= 0 && !(Thickness(i, b) > 3.0 * ref)) --i;
  if (i < 0) return;
  BlayerTop[b] = top + 1;
  for (int l = top; l >= i + 1; --l) CopyLayer(l, l + 1, b);
  CopyLayer(i, i + 1, b);
  const double t = Thickness(i, b);
  if (F434_1 == 1) {
    Thickness(i + 1, b) = ref;
    Thickness(i, b) = t - ref;
  } else {
    Thickness(i + 1, b) = 0.5 * t;
    Thickness(i, b) = 0.5 * t;
  }
}

void ChangeLayers(int b, double movement) {
  if (movement > 0.0)
    Deposit(b);
  else if (movement < 0.0)
    Erode(b, movement);
  const int removed = RemoveEmptyLayers(b);
  if (F434_1 > 0 && BlayerTop[b] < NoLayers - 2) SplitThickLayer(b);
  CheckStack(b, movement, removed);
}

double MoveThicknessBetweenLayers(double x, int from, int to, int b) {
  const double a = LayerSolidFraction(from, b), c = Thickness(to, b), bt = LayerSolidFraction(to, b);
  // Nothing to mix into an empty pair (the mixed solid fraction has no value).
  const double d = x + c != 0.0 ? (x * a + c * bt) / (x + c) : bt;
  SetSolid(to, b, d);
  for (int s = 1; s <= NoSizes; ++s)
    Fraction(to, s, b) = (Fraction(to, s, b) * c * bt + Fraction(from, s, b) * x * a) / (d * (x + c) + 1e-20);
  Thickness(from, b) -= x;
  Thickness(to, b) = x + c;
  return x + c;
}

void TopLayersComposition(double* values, int b, double depth) {
  for (int s = 1; s <= NoSizes; ++s) values[s] = 0.0;
  double sum = 0.0;
  for (int l = BlayerTop[b]; l >= 0; --l) {
    const double t = Thickness(l, b);
    sum += t;
    const double part = sum > depth ? t - (sum - depth) : t;
    for (int s = 1; s <= NoSizes; ++s) values[s] += Fraction(l, s, b) * part;
    if (sum > depth) break;
  }
  for (int s = 1; s <= NoSizes; ++s) values[s] /= depth + 1e-50;
}

namespace {

void Eroded(int b, double* values, double x, bool solid) {
  for (int s = 1; s <= NoSizes; ++s) values[s] = 0.0;
  if (x > 0.0) return;
  double sum = 0.0;
  for (int l = BlayerTop[b]; l >= 0; --l) {
    const double t = Thickness(l, b), phi = solid ? LayerSolidFraction(l, b) : 1.0;
    for (int s = 1; s <= NoSizes; ++s) values[s] += t * Fraction(l, s, b) * phi;
    sum += t;
    if (sum > -x) {
      for (int s = 1; s <= NoSizes; ++s) values[s] -= (sum + x) * Fraction(l, s, b) * phi;
      break;
    }
  }
}

}  // namespace

void ErodedComposition(int b, double* values, double x) {
  Eroded(b, values, x, true);
  if (F445_1 < 0.999999)
    for (int s = 1; s <= NoSizes; ++s) values[s] *= F445_1;
}

// The bulk composition the sand slide moves between columns: both columns get the same
// values, so the F 445 scale of the solver's eroded composition does not apply.
void ErodedCompositionPlain(int b, double* values, double x) { Eroded(b, values, x, false); }

namespace {

void ReportActiveLayer(int b, double movement) {
  const int top = BlayerTop[b];
  for (int l = top; l >= std::max(top - 1, 0); --l) {
    double sum = 0.0;
    for (int s = 1; s <= NoSizes; ++s) sum += Fraction(l, s, b);
    const double t = Thickness(l, b);
    if (!((sum < 0.99 || sum > 1.01) && t > 1e-5) && !(t < -1e-10)) continue;
    Log("Error in function ErosionLayers: sum of grain sizes active layer = %lf for bedcell %d\n", sum, b);
    for (int s = 1; s <= NoSizes; ++s) Log("size=%d, fraction=%lg\n", s, Fraction(l, s, b));
    Log("Thickness of active layer: %lg meters, movement = %lg meters.\n", t, movement);
  }
}

}  // namespace

void ErosionLayers(int b, int s, double movement) {
  const int top = BlayerTop[b];
  if (movement > 0.0) {
    const double old = Thickness(top, b);
    Thickness(top, b) = old + movement;
    if (NoSizes > 1) {
      Fraction(top, s, b) = (Fraction(top, s, b) * old + movement) / (old + movement + 1e-40);
      for (int t = 1; t <= NoSizes; ++t)
        if (t != s) Fraction(top, t, b) *= old / (old + movement);
    }
  } else if (movement < 0.0) {
    double amount = -movement;
    for (int l = top; l >= 0 && amount > 1e-30; --l) {
      if (l < top) amount *= LayerSolidFraction(l + 1, b) / LayerSolidFraction(l, b);
      double& T = Thickness(l, b);
      if (NoSizes == 1) {
        if (T >= amount) {
          T -= amount;
          break;
        }
        amount -= T;
        T = 0.0;
        continue;
      }
      const double f = Fraction(l, s, b);
      if (f * T >= amount) {
        const double factor = 1.0 - amount / (f * T + 1e-30) * f;
        const double held = f * T - amount;
        T *= factor;
        Fraction(l, s, b) = held / (T + 1e-30);
        for (int t = 1; t <= NoSizes; ++t)
          if (t != s) Fraction(l, t, b) /= factor + 1e-30;
        break;
      }
      amount -= f * T;
      T *= 1.0 - f;
      for (int t = 1; t <= NoSizes; ++t) Fraction(l, t, b) /= 1.0 - f + 1e-30;
      Fraction(l, s, b) = 0.0;
    }
  }
  ReportActiveLayer(b, movement);
}

double PercentileDiameter(double percent, const double* f) {
  const double p = percent * 0.01;
  double finer = 0.0;
  for (int i = NoSizes; i >= 1; --i) {
    const double middle = finer + 0.5 * f[i];
    if (middle > p) {
      if (i == NoSizes) return SedimentSize[NoSizes];
      const double span = 0.5 * (f[i] + f[i + 1]);
      const double t = span > 0.0 ? (middle - p) / span : 0.0;
      return t * SedimentSize[i + 1] + (1.0 - t) * SedimentSize[i];
    }
    finer += f[i];
  }
  return SedimentSize[1];
}
