// A face-flux rule that clips its pressure term to 0.2 of the face's own flux (F 113 4 and 7,
// and 8 at triangular cells) leaves the term that ties the pressure to the velocities of
// neighbouring cells nearly nothing where the water is slow. The face flux is then the mean of
// its two cells' velocities, and a column running upstream between two running downstream
// carries, through its faces, the water of a column that runs downstream: nothing in the
// equations holds that mode down, and the run converges with columns running upstream and
// downstream in turn along the reach. A real eddy turns smoothly: where the water runs back, a
// column beside it along the flow runs slowly or back as well, and it does not turn again a few
// columns further along the same line.
//
// Measured on the option sweep's drawn beds, the column velocity taken along its grid line's mean
// flow direction and the figure of a column running upstream between two running downstream the
// smallest of the three speeds over the mean column speed: F 113 4 alternating over a pit and
// behind a sill 0.84 (four columns upstream, down to -0.71 m/s), in front of and behind a dry
// line 1.10, on three further beds 0.75 to 0.86; F 113 4 where the default runs back behind a dry
// point itself (-0.17 m/s between +0.36 and +0.22, the default -0.14) 0.51. On the converged runs
// of every other row on four seeds' flow beds (6 000 runs), the eddies behind dry lines,
// islands, pits and sills that the convection schemes and turbulence models give, up to 0.75,
// and never two such columns on one grid line above 0.08; F 113 4 gives two on a line at 0.21 to
// 0.40 where it alternates more gently (+0.51, -0.09, +0.50, +0.69, -0.09, +0.43 m/s behind a
// sill over half the width where F 113 3 runs +0.36, +0.26, +0.53, +0.67, +0.35, +0.34).
#include "flow/alternating_columns.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "control/params.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"
#include "solver/fluxes.h"

namespace {

// A column running upstream between two running downstream, each of the three faster than this
// share of the mean column speed, is the alternating mode; and so are two such columns on one
// grid line, each of the three of both faster than the second share.
constexpr double kAlternatingShare = 0.65;
constexpr double kRepeatedShare = 0.15;
// A column running upstream next along its grid line to one running downstream, each of the two
// faster than the mean column speed, is the same mode where it spans two columns (in front of a
// dry line over a pit the column before it runs back slowly as well): a real eddy turns over
// several columns along the flow, and where it runs back fast the column beside it along the line
// runs slowly. On the converged runs of the option sweep's other rows on three seeds' drawn beds
// (6 273 runs) the slower of the two stays at 0.76 of the mean column speed or below under the
// base's equations and at 0.89 under the other convection schemes and wall laws; F 113 4 in front
// of a dry line over a pit 1.59 (-0.51 m/s next to +0.61 m/s), on the same bed with 12 levels 1.96.
constexpr double kPairShare = 1.0;

struct Column {
  double u = 0.0, v = 0.0;
  double volume = 0.0, x = 0.0, y = 0.0;  // the column's water and the plan centre of its cells
};

using Key = std::tuple<int, int, int>;  // block, i, j

// Volume-weighted mean horizontal velocity of every column of the computational blocks.
std::map<Key, Column> ColumnVelocities() {
  std::map<Key, Column> cols;
  if (!Bcellb || !Bkooi || !Bkooj || !Cvolume || !Ccellt) return cols;
  for (int b = 1; b <= std::min(NoBlocks, kBlockTableSize - 1); ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.appendkind != 0 || r.gridlevel != 0) continue;
    for (int bc = std::max(r.firstbed, 1); bc <= std::min(r.lastbed, NoBedCells); ++bc) {
      double vol = 0.0, u = 0.0, v = 0.0, x = 0.0, y = 0.0;
      int n = 0;
      for (int c = Bcellb[bc]; c >= 1 && c <= NoCells && n <= NoCells; c = Ccellt[c], ++n) {
        vol += Cvolume[c];
        u += Cvolume[c] * Cxvel[c];
        v += Cvolume[c] * Cyvel[c];
        x += Cvolume[c] * Cxcenter[c];
        y += Cvolume[c] * Cycenter[c];
      }
      if (!(vol > 0.0)) continue;
      cols[{b, Bkooi[bc], Bkooj[bc]}] = {u / vol, v / vol, vol, x / vol, y / vol};
    }
  }
  return cols;
}

struct Turned {
  int block, i, j;
  double before, here, after;  // along the line: the column upstream, this one, the one downstream
  double share;                // the smallest of -here, before and after over the mean column speed
};

}  // namespace

void StopOnAlternatingColumns(bool converged, int iterations) {
  if (!WaterOnly() || TimeStep > 1e-8 || MPIBlocks > 0) return;
  // A coarse grid level's field is a step towards the run's flow, not its result.
  if (NoGridLevels > 0 && CurrentGridLevel >= 2) return;
  const int form = ClippedFaceFluxForm();
  if (form == 0) return;
  const std::map<Key, Column> cols = ColumnVelocities();
  if (cols.empty()) return;
  double mean = 0.0;
  std::map<std::pair<int, int>, Column> section;  // block, i: the sum of its columns' velocities
  for (const auto& [k, c] : cols) {
    mean += std::hypot(c.u, c.v);
    Column& s = section[{std::get<0>(k), std::get<1>(k)}];
    s.u += c.u;
    s.v += c.v;
  }
  mean /= static_cast<double>(cols.size());
  if (!(mean > 0.0)) return;
  auto along = [&](const Key& k, double* a) {
    const auto it = cols.find(k);
    if (it == cols.end()) return false;
    const Column& s = section[{std::get<0>(k), std::get<1>(k)}];
    const double n = std::hypot(s.u, s.v);
    if (!(n > 0.0)) return false;
    *a = (it->second.u * s.u + it->second.v * s.v) / n;
    return true;
  };
  std::map<std::pair<int, int>, std::vector<Turned>> lines;  // block, j: the line's turned columns
  for (const auto& [k, c] : cols) {
    const auto [b, i, j] = k;
    double here = 0.0, before = 0.0, after = 0.0;
    if (!along(k, &here) || !along({b, i - 1, j}, &before) || !along({b, i + 1, j}, &after)) continue;
    const double share = std::min({-here, before, after}) / mean;
    if (share > kRepeatedShare) lines[{b, j}].push_back({b, i, j, before, here, after, share});
  }
  std::vector<Turned> turned;
  const Turned* worst = nullptr;
  const Turned* again = nullptr;  // a second column on the worst one's line
  for (const auto& [line, list] : lines)
    for (const Turned& t : list) {
      if (list.size() < 2 && t.share <= kAlternatingShare) continue;
      turned.push_back(t);
      if (worst && t.share <= worst->share) continue;
      worst = &t;
      again = nullptr;
      for (const Turned& o : list)
        if (&o != &t && (!again || o.share > again->share)) again = &o;
    }
  // Failing a column between two, the fastest column running upstream next along its line to one
  // running downstream, each of the two faster than the mean column speed. Here a column's velocity
  // is taken along its grid line j (from the column before it to the one after it), pointing the
  // way the block's water runs along its lines (its columns' velocities along them summed by
  // volume): where the columns alternate before a dry line, neither the plain sum of a line i's
  // columns nor their sum by volume need point downstream (the cell velocities of this mode do not
  // carry the faces' discharge), and a column running back would read as running across or on.
  auto grid_line = [&](const Key& k, double* ex, double* ey) {
    const auto [b, i, j] = k;
    const auto it = cols.find(k);
    if (it == cols.end()) return false;
    const auto prev = cols.find({b, i - 1, j});
    const auto next = cols.find({b, i + 1, j});
    const Column& from = prev != cols.end() ? prev->second : it->second;
    const Column& to = next != cols.end() ? next->second : it->second;
    *ex = to.x - from.x;
    *ey = to.y - from.y;
    const double n = std::hypot(*ex, *ey);
    if (!(n > 0.0)) return false;
    *ex /= n;
    *ey /= n;
    return true;
  };
  std::map<int, double> runs;  // block: its columns' velocities along their grid lines, by volume
  for (const auto& [k, c] : cols) {
    double ex = 0.0, ey = 0.0;
    if (grid_line(k, &ex, &ey)) runs[std::get<0>(k)] += c.volume * (c.u * ex + c.v * ey);
  }
  auto on_line = [&](const Key& k, double* a) {
    double ex = 0.0, ey = 0.0;
    if (!grid_line(k, &ex, &ey)) return false;
    const Column& c = cols.at(k);
    *a = (c.u * ex + c.v * ey) * (runs[std::get<0>(k)] < 0.0 ? -1.0 : 1.0);
    return true;
  };
  int pair_block = 0, pair_i = 0, pair_j = 0, pair_next = 0;
  double pair_here = 0.0, pair_down = 0.0, pair_share = kPairShare;
  if (!worst)
    for (const auto& [k, c] : cols) {
      const auto [b, i, j] = k;
      double here = 0.0;
      if (!on_line(k, &here) || !(here < 0.0)) continue;
      for (const int n : {i - 1, i + 1}) {
        double down = 0.0;
        if (!on_line({b, n, j}, &down)) continue;
        const double share = std::min(-here, down) / mean;
        if (share <= pair_share) continue;
        pair_share = share;
        pair_block = b, pair_i = i, pair_j = j, pair_next = n;
        pair_here = here, pair_down = down;
      }
    }
  if (!worst && pair_i == 0) return;
  char state[64];
  if (converged)
    std::snprintf(state, sizeof state, "converged at iteration %d", iterations);
  else
    std::snprintf(state, sizeof state, "not converged after %d iterations", iterations);
  const bool flushed = F113OptionRead != F113Option;
  char block[32] = "";
  if (NoBlocksGrid > 1) std::snprintf(block, sizeof block, " of block %d", worst ? worst->block : pair_block);
  if (worst) {
    std::string list;
    for (size_t n = 0; n < turned.size() && n < 8; ++n) {
      char one[48];
      std::snprintf(one, sizeof one, "%s%d %d", n ? ", " : "", turned[n].i, turned[n].j);
      list += one;
    }
    if (turned.size() > 8) list += ", ...";
    char second[160] = "";
    if (again)
      std::snprintf(second, sizeof second,
                    ", and on the same line column i = %d at %.2f m/s between %.2f and %.2f m/s", again->i,
                    again->here, again->before, again->after);
    Log("Error: the steady run with F 113 %d%s (%s) ended with its columns running upstream and downstream in "
        "turn along the grid lines: column i = %d, j = %d%s runs upstream at %.2f m/s between the columns i = %d "
        "and %d running downstream at %.2f and %.2f m/s, each of the three at %.2f times the mean column speed of "
        "%.2f m/s or more%s; %zu such column%s (i j: %s; one such column above %.2f of the mean column speed each "
        "way, or two on one grid line above %.2f). F 113 %d clips the pressure term of every face flux to 0.2 of "
        "the face's own flux, so where the water is slow nothing ties the velocities of neighbouring columns "
        "together and they alternate, which no river flow does; no result is written\n",
        form, flushed ? ", set by the flushing of F 219" : "", state, worst->i, worst->j, block, worst->here,
        worst->i - 1, worst->i + 1, worst->before, worst->after, worst->share, mean, second, turned.size(),
        turned.size() == 1 ? "" : "s", list.c_str(), kAlternatingShare, kRepeatedShare, form);
  } else {
    Log("Error: the steady run with F 113 %d%s (%s) ended with its columns running upstream and downstream in "
        "turn along the grid lines: column i = %d, j = %d%s runs upstream at %.2f m/s next to the column i = %d "
        "running downstream at %.2f m/s, each of the two at %.2f times the mean column speed of %.2f m/s or more "
        "(a column running upstream next to one running downstream along its grid line, each faster than %.2f of "
        "the mean column speed). F 113 %d clips the pressure term of every face flux to 0.2 of the face's own "
        "flux, so where the water is slow nothing ties the velocities of neighbouring columns together and they "
        "alternate, which no river flow does; no result is written\n",
        form, flushed ? ", set by the flushing of F 219" : "", state, pair_i, pair_j, block, pair_here, pair_next,
        pair_down, pair_share, mean, kPairShare, form);
  }
  Log("Use F 113 3 (the same one-sided pressure term without the clip) or leave F 113 out%s\n\n",
      flushed ? " and lower the relaxation (K 3) so that no flush is needed" : "");
  EndProcess(-1);
}
