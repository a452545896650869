// Corrections of the grid-point water levels after a level algorithm moved them and before
// the grid is regenerated: the outlet level, boundary levels copied inward, smoothing along
// the shore and over the surface, the lowest levels that keep the grid whole and the levels
// of shallow, nearly still points.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "model/log.h"
#include "model/surface_state.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

// Calls f(B, i, j) for every outlet column of discharge group g: a listed surface whose cell
// is a top cell, walked down to its bottom cell B in column (i, j).
template <class F>
void ForOutletColumns(int g, F&& f) {
  if (g < 1 || g > 9 || !Bkooi) return;
  const DischargeGroup& d = DischargeGroups[g];
  for (int k = 0; k < GroupSurfaces(d); ++k) {
    int B, i, j;
    if (OutletColumn(GroupSurfaceCell(d.surf[k]), &B, &i, &j)) f(B, i, j);
  }
}

void SetBoth(int i, int j, double z) {
  Z(i, j) = z;
  Zc(i, j) = z;
}

// A neighbour column counts as dry when the bed cell of its bottom-cell entry is 0.
bool DryNeighbour(int i, int j) {
  if (!InStructuredTables(i, j)) return true;
  return Cbedcell[Bottom(i, j)] == 0;
}

// Column (i, j) is wet: it has a bottom cell.
bool Wet(int i, int j) { return InStructuredTables(i, j) && Bottom(i, j) >= 1; }

void CopyBoundaryFromInside() {
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        if (i < 1 || j < 1 || !Wet(i, j)) continue;
        const bool n = DryNeighbour(i, j + 1), s = DryNeighbour(i, j - 1);
        const bool e = DryNeighbour(i + 1, j), w = DryNeighbour(i - 1, j);
        if (n && !s) {
          SetBoth(i, j, Z(i, j - 1));
          SetBoth(i - 1, j, Z(i - 1, j - 1));
        } else if (s && !n) {
          SetBoth(i, j - 1, Z(i, j));
          SetBoth(i - 1, j - 1, Z(i - 1, j));
        } else if (e && !w) {
          SetBoth(i, j, Z(i - 1, j));
          SetBoth(i, j - 1, Z(i - 1, j - 1));
        } else if (w && !e) {
          SetBoth(i - 1, j, Z(i, j));
          SetBoth(i - 1, j - 1, Z(i, j - 1));
        }
      }
  }
}

// F 187 2..99: the open sides of the outlet columns at the level, and n point lines inward
// raised to at least the level.
void RaiseOutletLines(int n, double level) {
  ForOutletColumns(RefGroup, [&](int B, int i, int j) {
    auto raise = [&](int p, int q) {
      Z(p, q) = std::max(Z(p, q), level);
      Zc(p, q) = Z(p, q);
    };
    const char* rule = "F 187 outlet lines";
    if (Ccelle[B] == 0 && LinesInside(i, j, i - n, i, j - 1, j, rule)) {
      SetBoth(i, j - 1, level);
      SetBoth(i, j, level);
      for (int k = 1; k <= n; ++k) {
        raise(i - k, j - 1);
        raise(i - k, j);
      }
    }
    if (Ccellw[B] == 0 && LinesInside(i, j, i - 1, i + n - 1, j - 1, j, rule)) {
      SetBoth(i - 1, j - 1, level);
      SetBoth(i - 1, j, level);
      for (int k = 0; k < n; ++k) {
        raise(i + k, j - 1);
        raise(i + k, j);
      }
    }
    if (Ccelln[B] == 0 && LinesInside(i, j, i - 1, i, j - n, j, rule)) {
      SetBoth(i - 1, j, level);
      SetBoth(i, j, level);
      for (int k = 1; k <= n; ++k) {
        raise(i - 1, j - k);
        raise(i, j - k);
      }
    }
    if (Ccells[B] == 0 && LinesInside(i, j, i - 1, i, j - 1, j + n - 1, rule)) {
      SetBoth(i - 1, j - 1, level);
      SetBoth(i, j - 1, level);
      for (int k = 0; k < n; ++k) {
        raise(i - 1, j + k);
        raise(i, j + k);
      }
    }
  });
}

// F 187 100 and 101: the open east side at the level, and a transition over the four point
// lines upstream. The k-th line inward keeps the share w = 0.2 k of its own level (100) or of
// the level five lines upstream (101), so the weight stays in 0..1 and the transition runs
// from the outlet level to the upstream surface.
// A point shared by two outlet columns is blended once.
void BlendOutletLines(bool fromFifthLine, double level) {
  std::set<std::pair<int, int>> blended;
  ForOutletColumns(RefGroup, [&](int B, int i, int j) {
    if (Ccelle[B] != 0) return;
    if (!LinesInside(i, j, i - (fromFifthLine ? 5 : 4), i, j - 1, j, "F 187 outlet transition")) return;
    SetBoth(i, j - 1, level);
    SetBoth(i, j, level);
    for (int k = 1; k <= 4; ++k) {
      const double w = 0.2 * k;
      for (int q = j - 1; q <= j; ++q) {
        if (!blended.insert({i - k, q}).second) continue;
        const double own = fromFifthLine ? Z(i - 5, q) : Z(i - k, q);
        SetBoth(i - k, q, w * own + (1.0 - w) * level);
      }
    }
  });
}

// F 187 -1: at the inflow, the open sides between two present neighbours stay at least
// 1.0001 times the lower wet/dry depth above the bed.
void KeepInflowWet() {
  if (DischargeGroups[1].inflow != 1) return;
  ForOutletColumns(1, [&](int B, int i, int j) {
    auto lift = [&](int p, int q) {
      Z(p, q) = std::max(Z(p, q), Zb(p, q) + 1.0001 * F94Value1);
      Zc(p, q) = Z(p, q);
    };
    const bool ns = Ccelln[B] != 0 && Ccells[B] != 0, ew = Ccelle[B] != 0 && Ccellw[B] != 0;
    if (Ccelle[B] == 0 && ns) {
      lift(i, j - 1);
      lift(i, j);
    }
    if (Ccellw[B] == 0 && ns) {
      lift(i - 1, j - 1);
      lift(i - 1, j);
    }
    if (Ccelln[B] == 0 && ew) {
      lift(i - 1, j);
      lift(i, j);
    }
    if (Ccells[B] == 0 && ew) {
      lift(i - 1, j - 1);
      lift(i, j - 1);
    }
  });
}

// Weight of the F 154 5 smoothing from column (i, j): the second value, growing with the
// pressure deficit of the column's top cell (the top cell emptying as the surface drops
// through it), always within 0..1; a dry column takes the second value. The pressure is
// measured from the water surface, the reference column's (ReferenceSurfacePressure): the
// pressure field carries a constant of the solver's own, and a bed and its mirror image across
// the channel settled at constants 64 Pa apart (the same flow, the same levels), so measured
// from zero their columns took weights up to 0.02 apart (0.90 and 0.88 at one bank) and their
// velocities ended 1.7e-3 of the mean speed apart.
double ColumnSmoothingWeight(int i, int j) {
  const double c = F154_2;
  const int T = InStructuredTables(i, j) ? Top(Bottom(i, j)) : 0;
  if (T == 0) return std::clamp(c, 0.0, 1.0);
  const double kd = std::max(Ckdist[T], 1e-6);
  const int below = Ccellb[T] > 0 ? Ccellb[T] : T;
  const double datum = ReferenceSurfacePressureSet ? ReferenceSurfacePressure : 0.0;
  const double r = (1.5 * kd - (Cpres[below] - datum) / 9810.0) / (1.5 * kd);
  const double h = c * (1.0 + 0.5 * std::max(0.0, r - 0.05));
  return std::isfinite(h) ? std::clamp(h, 0.0, 1.0) : std::clamp(c, 0.0, 1.0);
}

// Weight of the F 154 5 smoothing at grid point (i, j): the larger of the weights of the two
// columns beside it across the flow, (i, j) and (i, j + 1). The weight of column (i, j) alone
// took the column on the side of the lower j, which is the other bank's side on the mirror
// image: a bed and its mirror image across the channel were smoothed by different columns and
// their velocities ended 1.2e-2 of the mean speed apart.
double ShallowSmoothingWeight(int i, int j) {
  return std::max(ColumnSmoothingWeight(i, j), ColumnSmoothingWeight(i, j + 1));
}

// The inner points j = first .. last of grid line i smoothed toward the mean of their four
// neighbours (where `take`(i, j) holds), every point of the line from the levels its
// neighbours across had before the line was smoothed. Along the flow the line before is
// already smoothed, as the sweep goes; across it a sweep that took each point's smoothed
// neighbour at once ran from one bank to the other, so a bed and its mirror image across the
// channel were smoothed differently: their levels ended up to 2.5 mm apart (F 154 2) and their
// velocities 3.9e-3 of the mean speed (F 154 3), against 1.8e-7 from the same line's levels.
template <class Take>
void SmoothLineAcross(int i, int first, int last, double c, Take take) {
  std::vector<double> next;
  next.reserve(static_cast<size_t>(std::max(0, last - first + 1)));
  for (int j = first; j <= last; ++j)
    next.push_back(take(i, j) ? (1 - c) * Zc(i, j) + c * 0.25 * (Zc(i - 1, j) + Zc(i, j - 1) + Zc(i + 1, j) + Zc(i, j + 1))
                              : Zc(i, j));
  for (int j = first; j <= last; ++j)
    if (take(i, j)) SetBoth(i, j, next[static_cast<size_t>(j - first)]);
}

// The first or last grid line i (points j = first .. last where `take`(i, j) holds) smoothed
// along itself toward the mean of its two neighbours, each from the levels before the line.
template <class Take>
void SmoothEndLine(int i, int first, int last, double c, Take take) {
  std::vector<double> next;
  next.reserve(static_cast<size_t>(std::max(0, last - first + 1)));
  for (int j = first; j <= last; ++j)
    next.push_back(take(i, j) ? (1 - c) * Zc(i, j) + c * 0.5 * (Zc(i, j - 1) + Zc(i, j + 1)) : Zc(i, j));
  for (int j = first; j <= last; ++j)
    if (take(i, j)) SetBoth(i, j, next[static_cast<size_t>(j - first)]);
}

void SmoothBlock(const BlockRecord& r, int option, double c) {
  const int i0 = r.istart - 1, i1 = r.iend, j0 = r.jstart - 1, j1 = r.jend;
  auto zc = [](int i, int j) -> double& { return Zc(i, j); };
  auto set = [](int i, int j, double v) { SetBoth(i, j, v); };
  // Column (i, j) wet, for the options that smooth only between wet columns.
  auto wet4 = [](int i, int j) { return Wet(i, j) && Wet(i + 1, j) && Wet(i, j + 1) && Wet(i + 1, j + 1); };
  switch (option) {
    case 1:
    case 2: {
      for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) zc(i, j) = Z(i, j);
      for (int i = r.istart; i <= i1 - 1; ++i) {
        SmoothLineAcross(i, r.jstart, j1 - 1, c, [](int, int) { return true; });
        for (int j : {j0, j1}) set(i, j, (1 - c) * zc(i, j) + c * 0.5 * (zc(i - 1, j) + zc(i + 1, j)));
      }
      if (option == 2) {
        SmoothEndLine(i0, r.jstart, j1 - 1, c, [](int, int) { return true; });
        zc(i0, j0) = (1 - c) * Z(i0, j0) + c * zc(i0, r.jstart);
        SmoothEndLine(i1, r.jstart, j1 - 1, c, [](int, int) { return true; });
      }
      zc(i1, j1) = (1 - c) * Z(i1, j1) + c * zc(i1, j1 - 1);
      break;
    }
    case 3:
    case 4: {
      for (int i = r.istart; i <= i1 - 1; ++i) {
        SmoothLineAcross(i, r.jstart, j1 - 1, c, wet4);
        if (option == 4) {
          if (Wet(i, r.jstart) && Wet(i + 1, r.jstart))
            set(i, j0, (1 - c) * zc(i, j0) + c * 0.5 * (zc(i - 1, j0) + zc(i + 1, j0)));
          if (Wet(i, j1) && Wet(i + 1, j1)) set(i, j1, (1 - c) * zc(i, j1) + c * 0.5 * (zc(i - 1, j1) + zc(i + 1, j1)));
        }
      }
      if (option == 4) {
        SmoothEndLine(i0, r.jstart, j1 - 1, c, [&](int, int j) { return Wet(r.istart, j) && Wet(r.istart, j + 1); });
        SmoothEndLine(i1, r.jstart, j1 - 1, c, [&](int, int j) { return Wet(i1, j) && Wet(i1, j + 1); });
      }
      break;
    }
    case 5: {
      for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) zc(i, j) = Z(i, j);
      for (int i = r.istart; i <= i1 - 1; ++i)
        for (int j = j0; j <= j1; ++j) {
          const double h = ShallowSmoothingWeight(i, j);
          zc(i, j) = (1 - h) * Z(i, j) + h * 0.5 * (Z(i - 1, j) + Z(i + 1, j));
        }
      for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) Z(i, j) = zc(i, j);
      break;
    }
    default: break;
  }
}

}  // namespace

void OutletLevel() {
  const double level = GlobZRef;
  // 1. The open sides of the outlet columns at the reference level.
  ForOutletColumns(RefGroupFound, [&](int B, int i, int j) {
    if (Ccelle[B] == 0) Z(i, j - 1) = Z(i, j) = level;
    if (Ccellw[B] == 0) Z(i - 1, j - 1) = Z(i - 1, j) = level;
    if (Ccelln[B] == 0) Z(i - 1, j) = Z(i, j) = level;
    if (Ccells[B] == 0) Z(i - 1, j - 1) = Z(i, j - 1) = level;
  });
  // 2. F 353 10: a linear transition over nine lines to the level ten lines upstream.
  if (F353_1 == 10)
    ForOutletColumns(RefGroupFound, [&](int B, int i, int j) {
      if (Ccelle[B] != 0 || !LinesInside(i, j, i - 10, i, j - 1, j, "F 353 10 outlet transition")) return;
      for (int k = 1; k <= 9; ++k)
        for (int q = j - 1; q <= j; ++q) Z(i - k, q) = 0.1 * k * Z(i - 10, q) + (1.0 - 0.1 * k) * level;
    });
  // 3. F 353 11: on block 1 a parabola from the tenth line upstream to the outlet line.
  if (F353_1 == 11 && NoBlocks >= 1) {
    const BlockRecord& r = BlockTable[1];
    const int ie = r.iend, iu = r.iend - 10;
    if (iu < r.istart - 1) {
      LogOnce("F 353 11 outlet parabola",
              "F 353 11 outlet parabola: block 1 has fewer than ten point lines; skipped\n");
      return;
    }
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      const double xe = xcoord[ie][j], xu = xcoord[iu][j];
      const double dx = xe - xu;
      if (dx == 0.0) continue;
      const double zu = Z(iu, j), v = (Z(ie, j) - zu) / (dx * dx);
      for (int d = 1; d <= 9; ++d) {
        const double s = xcoord[ie - d][j] - xu;
        Z(ie - d, j) = zu + v * s * s;
      }
    }
  }
}

void CopyBoundaryLevels(double level) {
  const int n = F187_1;
  if (n == 1) {
    CopyBoundaryFromInside();
  } else if (n >= 2 && n <= 101) {
    if (RefGroup <= 0 || !Bkooi) return;
    if (n <= 99)
      RaiseOutletLines(n, level);
    else
      BlendOutletLines(n == 101, level);
  } else if (n == -1) {
    KeepInflowWet();
  }
}

void SmoothShorelineLevels() {
  if (NoBlocks < 1 || !F425Mark) return;
  const BlockRecord& r = BlockTable[1];
  int** mask = F425Mark;
  auto dry = [](int i, int j) {
    const int b = BedCellOf[i][j];
    return b < 1 || b > NoBedCells || Bcellb[b] == 0;
  };
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) mask[i][j] = 1;
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j)
      if (dry(i, j)) mask[i][j] = mask[i - 1][j] = mask[i][j - 1] = mask[i - 1][j - 1] = 0;
  if (F425Option == 1) {
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j)
        if (dry(i, j) && NoCellsColumn[i][j] > 0)
          for (int p = i - 1; p <= i; ++p)
            for (int q = j - 1; q <= j; ++q)
              if (mask[p][q] == 0) mask[p][q] = 2;
  } else if (F425Option == 2) {
    for (int i = r.istart; i <= r.iend - 1; ++i)
      for (int j = r.jstart; j <= r.jend - 1; ++j) {
        if ((NoCellsColumn[i][j] > 0) != (NoCellsColumn[i + 1][j] > 0)) mask[i][j] = mask[i][j - 1] = 2;
        if ((NoCellsColumn[i][j] > 0) != (NoCellsColumn[i][j + 1] > 0)) mask[i][j] = mask[i - 1][j] = 2;
      }
  }
  auto smooth = [&](int i, int j) {
    if (mask[i][j] != 2) return;
    double sum = 0.0;
    int n = 0;
    const int nb[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
    for (const auto& p : nb)
      if (mask[p[0]][p[1]] > 0) {
        sum += Z(p[0], p[1]);
        ++n;
      }
    if (n == 0) return;
    SetBoth(i, j, 0.5 * Z(i, j) + 0.5 * sum / n);
  };
  for (int pass = 0; pass < 4; ++pass)
    for (int i = r.istart; i <= r.iend - 1; ++i) {
      for (int j = r.jstart; j <= r.jend - 1; ++j) smooth(i, j);
      for (int j = r.jend - 1; j >= r.jstart; --j) smooth(i, j);
    }
}

void SmoothSurfaceLevels() {
  for (int b = 1; b <= NoBlocks; ++b)
    if (TakesPart(b)) SmoothBlock(BlockTable[b], F154_1, F154_2);
}

void RaiseSurfaceToColumnLevels() {
  if (F371Option <= 0 || NoBlocks < 1 || !Bwlevel) return;
  const BlockRecord& r = BlockTable[1];
  auto level = [](int i, int j) {
    const int b = BedCellOf[i][j];
    return (b >= 1 && b <= NoBedCells && Bcellb[b] != 0) ? Bwlevel[b] : -1e21;
  };
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      double a = level(i, j);
      if (a < -1e20) continue;
      a = std::max({a, level(i + 1, j), level(i, j + 1), level(i + 1, j + 1)});
      if (a > -100.0) SetBoth(i, j, std::max(Z(i, j), a));
    }
}

void LevelsFromTurbulence() {
  if (F379_1 != 1) return;
  auto shear = [](int i, int j) {
    const int c = Bottom(i, j);
    return c >= 1 ? 300.0 * Ckinen[c] : -1e20;
  };
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        if (Bottom(i, j) < 1) continue;
        const double s = std::max({shear(i, j), shear(i + 1, j), shear(i, j + 1), shear(i + 1, j + 1)});
        if (s > 0.0 && s < F379_3 && Z(i, j) - Zb(i, j) < F379_2 * F94Value1)
          Z(i, j) = std::min(Z(i, j), Zb(i, j) + 0.5 * F94Value1);
      }
  }
}
