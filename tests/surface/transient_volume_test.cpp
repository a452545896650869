// The water volume of transient runs whose inflow equals their outflow, for the level methods
// that move the surface by continuity: the flux level equation (F 36 5) and the
// surface-cell method (F 36 1 and 11 to 19). Each row is a fresh korvu-batch run of 600 s in
// steps of 0.5 s on a channel of 10 x 6 grid points, 16 m x 2 m columns, bed slope 1/1024,
// Strickler 50, started at rest 1 m deep (the normal depth of 15.625 m3/s on the 10 m wide
// channel); the bank rows let the bed rise 0.25 m a grid line across, so that the last two
// lines start dry and the water's edge lies on the bank; the steep-bank rows raise the last
// line alone by 1.5 m, a bank whose foot line is 1 m deep and whose top line is dry, with
// 12 m3/s (Strickler's discharge of that section at 1 m: 12.6 m3/s), and the drying-bank rows
// start it 0.52 m higher but on its last two lines across. The levels at the end come
// from "koosurf.t" (task H); the volume is each column's plan area times the mean wet depth of
// its four corners, and the start volume is the hand value of the channel (144 m long, 10 m
// wide and 1 m deep: 1440 m3; with the bank 144 m times a section of 4 m2: 576 m3; with the
// steep bank four columns 1 m deep and the bank column 0.5 m, 144 m times 9 m2: 1296 m3).
//
// The surface-cell rows change more water than the groups carry without the volume keeping of
// the level update: the inflow and outflow lines set from the lines inside them threw away the
// rise of the inflow column and lowered the outflow line together with the fallen line inside
// it, and the top cells next to the groups left the groups' discharge out of their balance
// (from -20.6 % for F 36 18 to +188 % for F 36 19 over the 600 s).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"
#include "end_levels.h"

namespace {

struct VolumeRow {
  const char* name;
  const char* surface;  // control lines of the level method
  double bank;          // rise of the bed per grid line across (m)
  double levelBand;     // every grid point's level at the end within this of its start (0: not checked)
  const char* solver = "";  // solver lines added to the case
  bool level = false;       // started from a horizontal surface at 11 m instead of 1 m deep
  double outflowShare = 1.0;  // the outflow group's discharge over the inflow's
  double step = 0.0;        // rise of the last grid line across alone (m): a steep bank
  double across = 0.0;      // largest alternation of the levels across the channel (0: not checked)
  double rise = 0.0;        // start this much higher upstream of the last two grid lines across (m)
  bool onBed = false;       // the dry grid points start on their bed, not at the water's level under it
  bool stops = false;       // the run stops after its first minute: its surface stays off its smooth shape
  bool sections = false;    // the run stops at its end: its sections stay more than 2 % off the inflow
  bool slope = false;       // the run stops at its end: its surface rises off a standard step of the flow
  bool unsettled = false;   // the run stops at its end: more than 2 cm off a standard step, still moving
};

// The relaxation and the pressure block correction of cases/channel. The surface-cell methods
// carry the total hydrostatic pressure, whose surface cells are held at a fraction of the cell
// below; the block correction took them as moving with their planes, put first-iteration
// pressure corrections of some 1e5 Pa on a channel 1 m deep, and every such run diverged in its
// first iteration.
constexpr const char* kChannelSolver = "K 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 5 0 0 0 1 0 0\n";

// The surface-cell rows run with equal corner weights (F 179 0) and with the data sets'
// default (F 179 1 0). With the default, each column's change used to go to the corners its
// flow comes from, and every row but F 36 1 grew a saw-tooth along the channel: F 36 11, 13
// and 15-18 diverged within 35 to 352 s, F 36 14 and 19 ran their 600 s with a collapsed
// surface and +15.7 % and +609 % of the water. F 36 12 kept its volume but lowered the outflow
// line to the minimum depth of F 403, 0.98 m below its start, while the pressure of a lid stayed
// under its moved surface; its equal-weights row checks no depths, its default row does. F 36 6
// moves the levels once a step of the sediment loop and ends a water-only run after its first
// update, so it has no row here.
//
// The bank rows check every level within 0.5 m of its start. F 36 12 diverged there at 280 s
// (136 s with the solver lines of cases/channel) while the pressure of a lid stayed under its
// moved surface. The kinematic part of F 36 14, 15, 17 and 19 took the centre velocity of the
// top cell as the surface's, and in the thin top cells and wedges at the water's edge that
// velocity is far from what the cell's faces carry: F 36 14 diverged at 280 s (45 s with the
// solver lines of cases/channel) and F 36 19 at 100 s with them; F 36 15, 17 and 19 ran their
// 600 s with levels 0.76 to 1.29 m from their start at the edge.
// The sections, storage counted, over the last minute of each run (the end-of-run check of the
// surface-cell rules): rows whose sections stayed more than 2 % off the inflow ended 0 with a
// warning before and now stop, naming the rule, the line and the figure (`sections`). With the
// inflow and outflow lines of F 353 1 the outflow line is set a friction step below the line
// inside it, and the water that takes returns through the line into the outflow column: on the
// plain channel F 36 11 carries 5.8 % more there, F 36 1 2.3 %, the blends F 36 15, 17 and 19
// 2.7 %, and over the steep bank F 36 16 and 18 4.9 %, F 36 11 4.7 %. With F 353 0 (the lines as
// their columns give them) the same runs keep their sections within 2 %: their "Default",
// "Channel" and on-bed rows run so and keep every check of the water and the levels. F 36 12
// over the bank (7.2 and 11.9 % less) and F 36 1 over the steep bank (32 %) or from the high
// start (152 %) stop with F 353 0 as well.
const VolumeRow kRows[] = {
    {"FluxLevels5", "F 36 5\n", 0.0, 0.03},       {"FluxLevels5Bank", "F 36 5\n", 0.25, 0.0, "", false, 1.0, 0.0, 0.0, 0.0, false, false, false, true},
    {"Pressure1", "F 36 1\nF 179 0 0\n", 0.0, 0.03, "", false, 1.0, 0.0, 0.0, 0.0, false, false, true},
    // F 36 11 takes 20 inner iterations (5.8 % more at the line i = 9 whichever bank the sweeps
    // start from, 6.1 to 6.4 % with 16): with 8 to 12 its run ended 0 or stopped on 5.9 to 6.1 %
    // depending on the bank the sweeps started from and on the count.
    {"TopCell11", "F 36 11\nF 179 0 0\n", 0.0, 0.03, "F 33 0.5 20\n", false, 1.0, 0.0, 0.0, 0.0, false, false, true},
    {"Column12", "F 36 12\nF 179 0 0\n", 0.0, 0.0},  {"Velocity13", "F 36 13\nF 179 0 0\n", 0.0, 0.03},
    {"Velocity14", "F 36 14\nF 179 0 0\n", 0.0, 0.03},
    {"Mixed15", "F 36 15\nF 179 0 0\n", 0.0, 0.03, "", false, 1.0, 0.0, 0.0, 0.0, false, false, true},
    {"Continuity16", "F 36 16\nF 179 0 0\n", 0.0, 0.03},
    {"Mixed17", "F 36 17\nF 179 0 0\n", 0.0, 0.03, "", false, 1.0, 0.0, 0.0, 0.0, false, false, true},
    {"Limited18", "F 36 18\nF 179 0 0\n", 0.0, 0.03},
    {"Blended19", "F 36 19\nF 179 0 0\n", 0.0, 0.03, "", false, 1.0, 0.0, 0.0, 0.0, false, false, true},
    {"Pressure1Default", "F 36 1\nF 353 0\n", 0.0, 0.03},      {"TopCell11Default", "F 36 11\nF 353 0\n", 0.0, 0.03},
    {"Velocity13Default", "F 36 13\n", 0.0, 0.03},   {"Velocity14Default", "F 36 14\n", 0.0, 0.03},
    {"Mixed15Default", "F 36 15\nF 353 0\n", 0.0, 0.03},      {"Continuity16Default", "F 36 16\n", 0.0, 0.03},
    {"Mixed17Default", "F 36 17\nF 353 0\n", 0.0, 0.03},      {"Limited18Default", "F 36 18\n", 0.0, 0.03},
    {"Blended19Default", "F 36 19\nF 353 0\n", 0.0, 0.03},
    {"Pressure1Channel", "F 36 1\nF 353 0\n", 0.0, 0.03, kChannelSolver},
    {"TopCell11Channel", "F 36 11\nF 353 0\n", 0.0, 0.03, kChannelSolver},
    {"Velocity13Channel", "F 36 13\n", 0.0, 0.03, kChannelSolver},
    {"Velocity14Channel", "F 36 14\n", 0.0, 0.03, kChannelSolver},
    {"Mixed15Channel", "F 36 15\nF 353 0\n", 0.0, 0.03, kChannelSolver},
    {"Continuity16Channel", "F 36 16\n", 0.0, 0.03, kChannelSolver},
    {"Mixed17Channel", "F 36 17\nF 353 0\n", 0.0, 0.03, kChannelSolver},
    {"Limited18Channel", "F 36 18\n", 0.0, 0.03, kChannelSolver},
    {"Blended19Channel", "F 36 19\nF 353 0\n", 0.0, 0.03, kChannelSolver},
    {"Continuity16EqualWeightsChannel", "F 36 16\nF 179 0 0\n", 0.0, 0.03, kChannelSolver},
    {"Column12Default", "F 36 12\n", 0.0, 0.03},
    // F 36 12 over the bank with 10 inner iterations ended 0 with the lines across the
    // channel standing 5 to 20 cm apart in no regular pattern (0.98, 1.06, 1.21 and 1.08 m on
    // the lines j = 2 to 5 at the inflow; a column 4.3 times the limit of a smooth surface off
    // its neighbours), and the run now stops there. As for F 36 16, each time step must bring
    // the flow's continuity down: with 30 inner iterations it holds (2.4 times at most).
    {"Column12Bank", "F 36 12\n", 0.25, 0.5, "F 33 0.5 30\n", false, 1.0, 0.0, 0.0, 0.0, false, false, true},
    {"Column12BankChannel", "F 36 12\n", 0.25, 0.5, kChannelSolver, false, 1.0, 0.0, 0.0, 0.0, false, false, true},
    // The velocity rules and their blends move a column by the current through its surface, and
    // over the bank nothing brings their levels back to the water's shape: the lines across
    // bent up to the bank line and stayed so, and the runs ended 0 with grid points 4 to 22
    // times the limit of a smooth surface off the mean of their neighbours (F 36 15, 17 and 19
    // 4.7 times, 13 10 times, 14 22 times; columns 3.8 to 14 times). They now stop once the
    // columns' departure has stayed above 3 times the limit (a running mean over three
    // minutes), after the start's first minute, with no result.
    {"Velocity13Bank", "F 36 13\n", 0.25, 0.5, "", false, 1.0, 0.0, 0.0, 0.0, false, true},
    {"Velocity14Bank", "F 36 14\n", 0.25, 0.5, "", false, 1.0, 0.0, 0.0, 0.0, false, true},
    {"Mixed15Bank", "F 36 15\n", 0.25, 0.5, "", false, 1.0, 0.0, 0.0, 0.0, false, true},
    {"Mixed17Bank", "F 36 17\n", 0.25, 0.5, "", false, 1.0, 0.0, 0.0, 0.0, false, true},
    {"Blended19Bank", "F 36 19\n", 0.25, 0.5, "", false, 1.0, 0.0, 0.0, 0.0, false, true},
    {"Velocity14BankChannel", "F 36 14\n", 0.25, 0.5, kChannelSolver, false, 1.0, 0.0, 0.0, 0.0, false, true},
    {"Mixed15BankChannel", "F 36 15\n", 0.25, 0.5, kChannelSolver, false, 1.0, 0.0, 0.0, 0.0, false, true},
    {"Mixed17BankChannel", "F 36 17\n", 0.25, 0.5, kChannelSolver, false, 1.0, 0.0, 0.0, 0.0, false, true},
    {"Blended19BankChannel", "F 36 19\n", 0.25, 0.5, kChannelSolver, false, 1.0, 0.0, 0.0, 0.0, false, true},
    // The flux level equation counts the outlet's open faces as an outflowing side, so that
    // the outlet column follows the one upstream of it; on a rise that side let water out of
    // the equation which the fixed discharge of the outflow group never took out of the flow:
    // -0.52 % on the channel and -0.56 % on the bank.
    {"FluxLevels5Channel", "F 36 5\n", 0.0, 0.03, kChannelSolver},
    {"FluxLevels5BankChannel", "F 36 5\n", 0.25, 0.0, kChannelSolver, false, 1.0, 0.0, 0.0, 0.0, false, false, false, true},
    // From a horizontal surface the bank's water's edge lies inside the fifth grid line and
    // the columns' cell counts differ across the channel, so that neighbouring top cells do
    // not share their side faces and their balances do not cancel: -1.25 %.
    {"FluxLevels5BankLevel", "F 36 5\n", 0.25, 0.0, "", true, 1.0, 0.0, 0.0, 0.0, false, false, false, true},
    // A tenth less outflow than inflow: the channel fills by 0.1 x 15.625 m3/s x 600 s =
    // 937.5 m3. The levels move every tenth step, and an update that held one step's net
    // inflow raised the volume by a tenth of that.
    {"FluxLevels5Filling", "F 36 5\n", 0.0, 0.0, "", false, 0.9},
    // The steep bank: every level within 0.1 m of its start, and across the channel no wet
    // line's level more than 5 cm from the mean of the lines on either side. The depth cap
    // raised the dry corners of the bank line by a tenth of their height under the bed at
    // every step and the least depth of the outflow lifted the outlet's bank point to its bed:
    // the bank line stood up to half a metre above the water, and the lines across
    // settled at depths of 0.5, 1.5, 0.5, 1.5 and 0.5 m (an alternation of 1.0 m) with every
    // rule that ran; F 36 16 diverged at 52 s and F 36 1 at 233 s (150 s with the solver lines
    // of cases/channel).
    {"Continuity16SteepBank", "F 36 16\n", 0.0, 0.1, "", false, 1.0, 1.5, 0.05, 0.0, false, false, true},
    {"Pressure1SteepBank", "F 36 1\n", 0.0, 0.1, "", false, 1.0, 1.5, 0.05, 0.0, false, false, true},
    {"TopCell11SteepBank", "F 36 11\n", 0.0, 0.1, "", false, 1.0, 1.5, 0.05, 0.0, false, false, true},
    {"Velocity14SteepBank", "F 36 14\n", 0.0, 0.1, "", false, 1.0, 1.5, 0.05},
    {"Limited18SteepBank", "F 36 18\n", 0.0, 0.1, "", false, 1.0, 1.5, 0.05, 0.0, false, false, true},
    {"Continuity16SteepBankChannel", "F 36 16\nF 353 0\n", 0.0, 0.1, kChannelSolver, false, 1.0, 1.5, 0.05},
    {"Pressure1SteepBankChannel", "F 36 1\n", 0.0, 0.1, kChannelSolver, false, 1.0, 1.5, 0.05, 0.0, false, false, true},
    // The water leaves the steep bank: started 0.52 m higher upstream of the last two lines,
    // whose water is 1 m deep, so that the bank's top line starts 2 cm wet; the water runs
    // down to the outlet and the surface falls below the top of the bank (held volume 1860
    // m3). A wet corner moved by at most a tenth of its depth per column and step and the
    // volume keeping held the points at their bed, so the bank line stayed on its bed at
    // depth 0, where a corner does not move, while the water fell past it: the lines across
    // alternated by 0.21 m (F 36 11, 14 and 15 with the solver lines of cases/channel) and
    // 0.42 m (F 36 18).
    // F 36 11 there takes 30 inner iterations, every step ending them unfinished: which of the
    // end's checks the last state meets first follows the last digits of the grid. With the sweeps
    // taken from one bank its row i = 4 stood just under or just over the 5 % its row check allows
    // (6.3 %) depending on that bank; once the column layers closed their squeezed corners on the
    // levels of the shallow points (1e-11 m from where they stood) 12 met the row check first
    // (7.0 %) and 10 and 11 the sections (6.4 % at the line i = 4, 15.8 % at i = 8). Once the
    // removal of the levels' alternation no longer ended its sweeps at a fixed count, 10, 16 and 40
    // met the row check first (the row i = 3 6.2 %, i = 4 6.8 % and 6.1 %), 30 the sections (6.6 %
    // at the line i = 4), whether the removal may run 300 sweeps or 600.
    {"TopCell11DryingBank", "F 36 11\n", 0.0, 0.0, "F 33 0.5 30\n", false, 1.0, 1.5, 0.05, 0.52, false, false, true},
    {"Velocity14DryingBank", "F 36 14\n", 0.0, 0.0, "", false, 1.0, 1.5, 0.05, 0.52},
    // F 36 18 on it ended 0 at 600 s with the line i = 4 3.1 cm under a standard step while its
    // lines still moved by 3.3 cm over the last passage of a surface wave up the reach and back: it
    // now stops, naming that, and the water it holds (the start's 1860 m3) in its message.
    {"Limited18DryingBank", "F 36 18\nF 353 0\n", 0.0, 0.0, "", false, 1.0, 1.5, 0.05, 0.52, false, false, false, false, true},
    // F 36 15 with the solver lines ended 0: its sections, storage counted, stayed within 2 % of
    // the inflow as a running mean of a minute's time constant, but the balance of its last minute
    // has the line i = 5 carry 2.1 % more than the groups bring up to it less what the columns up
    // to it store (2.4 % over the 480 s after its first two minutes, 2.9 % over its whole run at
    // the line i = 9): it now stops.
    {"Mixed15DryingBankChannel", "F 36 15\n", 0.0, 0.0, kChannelSolver, false, 1.0, 1.5, 0.05, 0.52, false, false, true},
    // The plain channel started 0.52 m higher upstream of its last two lines: a step down into
    // the outlet columns. A regrid that reshaped the outlet column's top cell left it a surface
    // pressure that no iteration of the flow removes, and the pressure rule raised the outlet
    // lines on it at every step while the volume keeping lowered the rest: they rose 0.41 m in
    // the first 100 s, at 300 s the lines across alternated by 0.14 m, at 500 s a wet point
    // stood 4 cm under its bed, and at 533 s the outflow section fell dry (exit code 255).
    {"Pressure1HighStart", "F 36 1\n", 0.0, 0.0, "", false, 1.0, 0.0, 0.05, 0.52, false, false, true},
    // The flux level equation over the bank the water leaves, with the outflow 5 % above the
    // inflow (360 m3 out in 600 s) and 5 % below it (360 m3 in). The columns' balances hold a
    // column's change over its whole area, but the columns the water's edge crosses hold water
    // over part of it: with the outflow a tenth above the inflow the grid kept 12.9 % of the
    // drawdown, with it a tenth below it missed 4.8 % of the rise.
    {"FluxLevels5BankDrawdown", "F 36 5\n", 0.0, 0.0, "", false, 1.05, 1.5, 0.0, 0.52},
    {"FluxLevels5BankRise", "F 36 5\n", 0.0, 0.0, "", false, 0.95, 1.5, 0.0, 0.52},
    // The steep bank with its dry top line started on its bed, 0.5 m above the water, as a
    // start surface that follows the ground gives it. A point on its bed stays there as the
    // water's edge, and the bank column's cells reached up to it above the water: the lines
    // across alternated by 0.93 to 2.03 m, F 36 11 lost 1.9 % of its water and left a bank point
    // 2.65 m above its bed (exit 0 every time).
    {"Continuity16SteepBankOnBed", "F 36 16\nF 353 0\n", 0.0, 0.1, "", false, 1.0, 1.5, 0.05, 0.0, true},
    {"TopCell11SteepBankOnBed", "F 36 11\nF 353 0\n", 0.0, 0.1, "", false, 1.0, 1.5, 0.05, 0.0, true},
    {"Continuity16SteepBankOnBedChannel", "F 36 16\nF 353 0\n", 0.0, 0.1, kChannelSolver, false, 1.0, 1.5, 0.05, 0.0, true},
};

constexpr int kNi = 10, kNj = 6;

double Bed(int i, int j, double bank, double step = 0.0) {
  return 10.0 - (i - 1) / 64.0 + bank * (j - 1) + (j == kNj ? step : 0.0);
}

// "koosurf" of ni x nj grid points dx x dy apart, with the bed and the water level of each.
template <class BedLevel, class WaterLevel>
std::string Koosurf(int ni, int nj, double dx, double dy, BedLevel bed, WaterLevel level) {
  std::string text;
  char line[200];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * dx, (j - 1) * dy, bed(i, j),
                    level(i, j));
      text += line;
    }
  return text;
}

// The water level at the start: 1 m over the channel's deepest line across, or 11 m; `rise`
// higher upstream of the last two lines across.
double StartLevel(int i, bool level, double rise = 0.0) {
  return level ? 11.0 : Bed(i, 1, 0.0) + 1.0 + (i <= kNi - 2 ? rise : 0.0);
}

// The channel at rest; `onBed` puts the dry points on their bed.
std::string ChannelKoosurf(double bank, bool level, double step, double rise, bool onBed = false) {
  return Koosurf(
      kNi, kNj, 16.0, 2.0, [bank, step](int i, int j) { return Bed(i, j, bank, step); },
      [=](int i, int j) {
        const double z = StartLevel(i, level, rise);
        return onBed ? std::max(z, Bed(i, j, bank, step)) : z;
      });
}

// Each column's plan area times the mean wet depth of its four corners, from the levels of
// the grid points (i, j) -> (bed, surface).
double CornerVolume(std::map<std::pair<int, int>, std::pair<double, double>>& level) {
  double volume = 0.0;
  for (int a = 2; a <= kNi; ++a)
    for (int b = 2; b <= kNj; ++b) {
      double d = 0.0;
      for (int p = a - 1; p <= a; ++p)
        for (int r = b - 1; r <= b; ++r) d += 0.25 * std::max(level[{p, r}].second - level[{p, r}].first, 0.0);
      volume += d * 16.0 * 2.0;
    }
  return volume;
}

void PrintTo(const VolumeRow& row, std::ostream* os) { *os << row.name; }

class TransientVolume : public ::testing::TestWithParam<VolumeRow> {};

TEST_P(TransientVolume, HoldsTheWaterTheGroupsLetIn) {
  const VolumeRow& row = GetParam();
  const double q = row.bank > 0.0 ? 6.0 : row.step > 0.0 ? 12.0 : 15.625;
  char line[200];
  std::snprintf(line, sizeof line,
                "T transient volume\nG 1 %d 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nF 91 %d 4\n"
                "K 1 1200 20\nF 33 0.5 10\nF 2 YWHX\n",
                kNi + 2, q, q * row.outflowShare, kNi);
  const std::string dir = MakeTempCase("transient_volume");
  WriteFile(dir + "/koosurf", ChannelKoosurf(row.bank, row.level, row.step, row.rise, row.onBed));
  WriteFile(dir + "/control", std::string(line) + row.surface + row.solver);
  // The velocity rules F 36 13 and 14 keep the water but not the discharge of the sections: over
  // the last minute, storage counted, the sections of these rows carried 4.3 % (F 36 13) and 4.8
  // to 5.2 % (F 36 14) more than the groups, on the plain channel and the steep and drying banks,
  // and the runs ended 0. They now stop at the end of the run, naming the method and the line.
  const std::string method(row.surface, row.surface[6] == '\n' ? 6 : 7);
  if (row.sections || (!row.stops && (method == "F 36 13" || method == "F 36 14"))) {
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 2000);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Error in surface_tfs: at the end of the run (600.000000 seconds) " + method.substr(0, 4) + " = " +
                       method.substr(5) + " does not keep the discharge of the sections: over the 60.0 seconds of its "
                       "last minute the grid line i = "),
              std::string::npos)
        << Tail(dir + "/boogie", 2000);
    // The figure: the line's defect in m3/s and in per cent of the inflow, above 2 %.
    const size_t at = log.find(" m3/s (", log.find("does not keep the discharge of the sections"));
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stod(log.substr(at + 7)), 2.0);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    // Beside a bank the stop advises the boundary lines as the columns give them, which may stop
    // on the bank line next to the inflow line, and the column balance from the steady surface
    // (the held bank of tests/surface/inflow_line_end_test.cpp ends 0 under it with either rule).
    if (log.find("where the water meets a bank, the inflow and outflow lines that F 353 1 sets") != std::string::npos) {
      EXPECT_NE(log.find("Take F 353 0 (the inflow and outflow lines as the columns give them) or F 36 5 (the levels "
                         "from the balance of the columns) from the steady surface of F 36 2"),
                std::string::npos)
          << Tail(dir + "/boogie", 2000);
    }
    return;
  }
  // The bank rows of the flux level change kept the start's surface, which rises 0.14 m over the
  // reach where the steady surface of the flow (F 36 2) rises 0.21 m and a standard step 0.22 m,
  // and ended 0: they now stop at the end, naming the method and the line.
  if (row.slope) {
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 2000);
    const std::string log = ReadFile(dir + "/boogie");
    const size_t at = log.find("Error: at the end of the transient run (600.000000 seconds) of F 36 = 5 grid line i = 1 ");
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 2000);
    double rise = 0.0, step = 0.0;
    const size_t r = log.find("the surface rises ", at);
    ASSERT_NE(r, std::string::npos);
    ASSERT_EQ(std::sscanf(log.c_str() + r, "the surface rises %lf m from the outflow line to that line, the step %lf m",
                          &rise, &step),
              2);
    EXPECT_GT(std::fabs(step - rise), 0.02);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    return;
  }
  if (row.unsettled) {
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 2000);
    const std::string log = ReadFile(dir + "/boogie");
    const size_t at = log.find("Error: at the end of the transient run (600.000000 seconds) of F 36 = ");
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 2000);
    EXPECT_NE(log.find("and the surface has not settled: its lines still moved by up to ", at), std::string::npos)
        << log.substr(at, 900);
    // The water the reach holds, against the start (the hand value below) and what the groups brought.
    const size_t holds = log.find("The reach holds ", at);
    ASSERT_NE(holds, std::string::npos) << log.substr(at, 900);
    ASSERT_FALSE(row.level);
    const double start = row.rise > 0.0 ? (row.step > 0.0 ? 1860.0 : 2064.0) : row.bank > 0.0 ? 576.0
                         : row.step > 0.0 ? 1296.0 : 1440.0;
    const double brought = (1.0 - row.outflowShare) * q * 600.0;
    EXPECT_NEAR(std::atof(log.c_str() + holds + 16), start + brought, 0.005 * (start + brought)) << log.substr(holds, 80);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    return;
  }
  if (row.stops) {
    EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 2000);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Error in surface_tfs: "), std::string::npos) << Tail(dir + "/boogie", 2000);
    EXPECT_NE(log.find("the water surface departs from a smooth shape by "), std::string::npos)
        << Tail(dir + "/boogie", 2000);
    EXPECT_NE(log.find("moves a column by the current through its surface, and its levels stay off the water's own "
                       "shape; no result is written"),
              std::string::npos);
    // The time of the stop: after the start's first minute, by the columns' running departure
    // or by the grid points of the last step.
    const size_t at = log.find(") after ", log.find("departs from a smooth shape by "));
    const size_t end = log.find("at the end of the run (");
    double seconds = 0.0;
    ASSERT_TRUE(at != std::string::npos || end != std::string::npos);
    if (at != std::string::npos)
      ASSERT_EQ(std::sscanf(log.c_str() + at, ") after %lf seconds", &seconds), 1);
    else
      ASSERT_EQ(std::sscanf(log.c_str() + end, "at the end of the run (%lf seconds)", &seconds), 1);
    EXPECT_GT(seconds, 60.0);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
    return;
  }
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Iter: 1200,"), std::string::npos) << "the run did not reach 600 s";
  EXPECT_EQ(log.find("saw-tooth"), std::string::npos);

  // The levels at the end, grid point by grid point.
  std::map<std::pair<int, int>, std::pair<double, double>> level = EndLevels(dir);  // (i, j) -> (bed, surface)
  ASSERT_EQ(level.size(), static_cast<size_t>(kNi * kNj));
  std::map<std::pair<int, int>, std::pair<double, double>> first;
  for (auto& [ij, bs] : level) {
    ASSERT_TRUE(std::isfinite(bs.second)) << ij.first << " " << ij.second;
    const double depth = bs.second - bs.first;
    const double bed0 = Bed(ij.first, ij.second, row.bank, row.step);
    const double level0 = StartLevel(ij.first, row.level, row.rise);
    first[ij] = {bed0, level0};
    // The points wet at the start: the whole plain channel, the lines j = 1 to 4 on the bank
    // (and j = 5 but its first point from the horizontal surface), 1 to 5 on the steep bank.
    // The top line of a bank that the water leaves starts wet and may dry.
    const bool leaves = row.rise > 0.0 && ij.second == kNj;
    if (bed0 < level0 && !leaves) {
      EXPECT_GT(depth, 0.0) << ij.first << " " << ij.second;
    }
    if (row.levelBand > 0.0) {
      EXPECT_NEAR(bs.second, level0, row.levelBand) << ij.first << " " << ij.second;
    }
  }
  // The start of 1 m depth holds 144 m x 10 m x 1 m, with the bank 144 m times 4 m2, with the
  // steep bank 144 m times 9 m2. Started 0.52 m higher upstream of the last two lines, the
  // steep bank holds 112 m times 13.7 m2, the columns between the high and the low line
  // 32 m2 x (4 x 1.26 m + 0.635 m) and the last ones 32 m2 x 4.5 m: 1860 m3; the plain
  // channel 160 m2 x (7 x 1.52 m + 1.26 m + 1 m): 2064 m3.
  const double start = row.level        ? CornerVolume(first)
                      : row.rise > 0.0   ? (row.step > 0.0 ? 1860.0 : 2064.0)
                      : row.bank > 0.0   ? 576.0
                      : row.step > 0.0   ? 1296.0
                                         : 1440.0;
  const double brought = (1.0 - row.outflowShare) * q * 600.0;
  EXPECT_NEAR(CornerVolume(level), start + brought, 0.005 * (start + brought));
  // A saw-tooth across the channel: each line j = 2 to 4 (wet, between wet lines) against the
  // mean of its neighbours, at every line along. A level pattern that alternates from line to
  // line changes no column's mean level, so the flow does not see it and a check of volume or
  // of single levels alone lets it pass.
  if (row.across > 0.0)
    for (int a = 1; a <= kNi; ++a)
      for (int b = 2; b <= kNj - 2; ++b) {
        const double z = level[{a, b}].second, mean = 0.5 * (level[{a, b - 1}].second + level[{a, b + 1}].second);
        EXPECT_NEAR(z, mean, row.across) << a << " " << b;
      }
}

INSTANTIATE_TEST_SUITE_P(Methods, TransientVolume, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<VolumeRow>& info) { return std::string(info.param.name); });

// The levels of the last step become the result. Over the bank F 36 15 after 120 s (10 inner
// iterations) ended 0 with the line j = 2 bent 8.7 cm under the mean of its neighbours at
// i = 3, 6 times the limit of a smooth surface (the larger of 5 mm and 2 % of the depth),
// before its three minutes' mean reached the stop. Where the water meets a bank the last step
// now measures the grid points and stops above 3 times that limit, naming the point, with no
// result.
TEST(TransientVolumeEnd, VelocityRuleStopsAtTheEndOfARunOffItsShape) {
  const std::string dir = MakeTempCase("transient_volume");
  WriteFile(dir + "/koosurf", ChannelKoosurf(0.25, false, 0.0, 0.0));
  WriteFile(dir + "/control", "T transient volume\nG 1 12 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 6\nF 237 2 6\n"
                              "F 91 10 4\nK 1 240 20\nF 33 0.5 10\nF 2 YWHX\nF 36 15\n");
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Error in surface_tfs: at the end of the run (120.000000 seconds) the water surface departs from a "
                     "smooth shape by "),
            std::string::npos)
      << Tail(dir + "/boogie", 2000);
  EXPECT_NE(log.find(" at grid point "), std::string::npos);
  EXPECT_FALSE(FileExists(dir + "/result.end"));
}

// A reservoir drawn down and filled by a "timei" series of the group discharges, flux level
// equation F 36 5. The reservoir: 12 x 6 grid points 10 m x 2.5 m apart, its bed at 7 m on the
// lines 1 to 6 along and at 10 m from line 7 on (a face 3 m high over one grid line), the
// lines 1 and 6 across 2 m higher (a bank that is wet over the reservoir and dry beside the
// reach below it), still at 11.5 m: 2562.5 + 331.25 + 750 = 3643.75 m3 by the columns' mean
// corner depths. The drawdown takes 5 m3/s out for 3 m3/s in until 200 s (400 m3), then both
// are 3 m3/s; the filling brings in 3 to 6 m3/s and back to 3 over 200 s with 3 m3/s out: over
// the time steps of 1 s, 300 m3. After 300 s the grid's water must be the start plus that.
//
// Each update holds the groups' discharges over the time since the update before it. When
// they waited for the residuals to fall below F 224, the first one came at 40 s with the solver
// lines of cases/free_surface_channel and held a single step: the drawdown kept 2.1 % (K lines)
// and 6.5 % (defaults) of the start volume too much, the filling missed 8.2 % and gained 0.8 %.
// Under the default F 224 the levels of this reservoir stand for 40 to 110 s, where a surface
// wave crosses it in 17 s, and such a run now stops naming the wait
// (tests/surface/waiting_updates_test.cpp); F 224 1e9 lets every update run here.
//
// The bank beside the reach below the face stays dry (the water rises to some 11.58 m, the
// bank's top is at 12 m), so none of its grid points may hold water at the end. The "OnBed"
// rows start those points on their bed, as a start surface that follows the ground gives
// them, instead of at 11.5 m under it: the flux level equation raised them with the water of
// the bank columns beside them, 0.08 m above their bed and 0.5 m above the water, and counted
// a film of water on the dry bank.
struct SeriesRow {
  const char* name;
  const char* series;  // "timei": time and the discharges of the groups 1 to 9 (m3/s)
  double brought;      // the groups' net inflow over the 300 steps (m3)
  const char* solver;
  bool onBed = false;  // the dry points start on their bed
  const char* logged = nullptr;  // a discharge line the log must hold (F 1 H); none when null
  // The run stops on its sections: where the groups let in and out different amounts the levels
  // take the difference from every column alike while the flow's faces do not carry it (filling:
  // +29 % at 100-200 s). The levels still hold the water, which the run's water budget gives.
  bool stops = true;
};

constexpr const char* kDrawdown =
    "D 0 3 5 0 0 0 0 0 0 0\nD 200 3 5 0 0 0 0 0 0 0\nD 201 3 3 0 0 0 0 0 0 0\nD 100000 3 3 0 0 0 0 0 0 0\n";
constexpr const char* kFilling =
    "D 0 3 3 0 0 0 0 0 0 0\nD 100 6 3 0 0 0 0 0 0 0\nD 200 3 3 0 0 0 0 0 0 0\nD 100000 3 3 0 0 0 0 0 0 0\n";

// A series whose first time is 50 s, rising from 3 to 5 m3/s by 100 s and back by 150 s, with
// 3 m3/s out: until 50 s the first discharge holds, so the grid gains 51 + 49 = 100 m3 by the
// time steps. Carried backwards from its first interval, the series let 1.04 m3/s in at 1 s and
// the grid missed 49 m3.
constexpr const char* kLateStart =
    "D 50 3 3 0 0 0 0 0 0 0\nD 100 5 3 0 0 0 0 0 0 0\nD 150 3 3 0 0 0 0 0 0 0\nD 100000 3 3 0 0 0 0 0 0 0\n";
// The filling by I records, which give group 1 alone: the outflow group keeps its 3 m3/s of
// "control" (F 237 2 3). The series used to set it to 0, and the reservoir filled by 900 m3
// more than the series brings.
constexpr const char* kFillingByI = "I 0 0 3 0 0\nI 100 0 6 0 0\nI 200 0 3 0 0\nI 100000 0 3 0 0\n";

const SeriesRow kSeriesRows[] = {
    {"LateStart", kLateStart, 100.0, "", false, "Discharge for group 1 = 3000.000000, stimet = 1.000000\n", false},
    {"FillingByIRecords", kFillingByI, 300.0, "", false, "Discharge for group 2 = 3000.000000, stimet = 1.000000\n"},
    {"DrawdownDefaults", kDrawdown, -400.0, ""},
    {"DrawdownChannel", kDrawdown, -400.0, kChannelSolver},
    {"FillingDefaults", kFilling, 300.0, ""},
    {"FillingChannel", kFilling, 300.0, kChannelSolver},
    {"FillingOnBedDefaults", kFilling, 300.0, "", true},
    {"FillingOnBedChannel", kFilling, 300.0, kChannelSolver, true},
};

void PrintTo(const SeriesRow& row, std::ostream* os) { *os << row.name; }

class ReservoirSeries : public ::testing::TestWithParam<SeriesRow> {};

TEST_P(ReservoirSeries, HoldsTheWaterTheSeriesLetsIn) {
  const SeriesRow& row = GetParam();
  constexpr int ni = 12, nj = 6;
  const auto bed = [](int i, int j) { return (i <= 6 ? 7.0 : 10.0) + (j == 1 || j == nj ? 2.0 : 0.0); };
  const std::string dir = MakeTempCase("reservoir_series");
  WriteFile(dir + "/koosurf",
            Koosurf(ni, nj, 10.0, 2.5, bed, [&](int i, int j) { return row.onBed ? std::max(11.5, bed(i, j)) : 11.5; }));
  WriteFile(dir + "/timei", row.series);
  WriteFile(dir + "/control", std::string("T reservoir series\nG 1 14 8 6 1\nW 1 40\nF 70 1\nF 314 1 1\nF 237 1 3\n"
                                          "F 237 2 3\nF 91 12 3\nK 1 300 20\nF 33 1 10\nF 2 YWHX\nF 36 5\nF 224 1e9\n") +
                                  row.solver + (row.logged ? "F 1 H\n" : ""));
  ASSERT_EQ(RunBatch(dir), row.stops ? ExitStatus(-1) : 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Iter: 300,"), std::string::npos) << "the run did not reach 300 s";
  if (row.logged) {
    EXPECT_NE(log.find(row.logged), std::string::npos) << row.logged;
  }
  if (row.stops) {
    EXPECT_NE(log.find("F 36 = 5 does not keep the discharge of the sections"), std::string::npos)
        << Tail(dir + "/boogie", 2000);
    // No "koosurf.t" after the stop: the water the grid gained, from the run's budget.
    const size_t at = log.find("the grid gained ");
    ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 2000);
    EXPECT_NEAR(std::atof(log.c_str() + at + 16), row.brought, 0.001 * 3643.75) << log.substr(at, 120);
    return;
  }
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  int i = 0, j = 0, points = 0;
  double x = 0.0, y = 0.0, b = 0.0, z = 0.0, volume = 0.0;
  std::map<std::pair<int, int>, double> depth;
  while (in >> i >> j >> x >> y >> b >> z) {
    ASSERT_TRUE(std::isfinite(z)) << i << " " << j;
    if (b >= 12.0) {
      EXPECT_LE(z, b + 1e-6) << "water on the dry bank at " << i << " " << j;
    }
    depth[{i, j}] = std::max(z - b, 0.0);
    ++points;
  }
  ASSERT_EQ(points, ni * nj);
  for (int a = 2; a <= ni; ++a)
    for (int c = 2; c <= nj; ++c)
      volume += 0.25 * (depth[{a - 1, c - 1}] + depth[{a - 1, c}] + depth[{a, c - 1}] + depth[{a, c}]) * 25.0;
  EXPECT_NEAR(volume, 3643.75 + row.brought, 0.001 * 3643.75);
}

INSTANTIATE_TEST_SUITE_P(FluxLevels5, ReservoirSeries, ::testing::ValuesIn(kSeriesRows),
                         [](const ::testing::TestParamInfo<SeriesRow>& info) { return std::string(info.param.name); });

// A lake at rest: 110 m long over a flat bed 2 m deep, a bank rising 1.5 m a grid line (5 m)
// across from the fourth line, so that its water's edge lies inside a column line, and a
// through-flow of 1e-3 m3/s (the driver needs a discharge).
constexpr double kLakeLevel = 12.0;

std::string LakeCase(const char* name, const char* lines) {
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/koosurf", Koosurf(
                                  12, 7, 10.0, 5.0, [](int, int j) { return j > 4 ? 10.0 + 1.5 * (j - 4) : 10.0; },
                                  [](int, int) { return kLakeLevel; }));
  WriteFile(dir + "/control",
            std::string("T lake\nG 1 14 9 8 1\nW 1 40\nF 70 1\nF 314 1 1\nF 237 1 0.001\nF 237 2 0.001\nF 91 12 2\n") +
                lines);
  return dir;
}

// Every level of "koosurf.t" stays within 1 mm of its start and no current of "result.end"
// exceeds three times the through-flow's mean speed (discharge over the wet section, 36.7 m2).
void ExpectLakeAtRest(const std::string& dir) {
  std::istringstream levels(ReadFile(dir + "/koosurf.t"));
  int i = 0, j = 0, points = 0;
  double x = 0.0, y = 0.0, b = 0.0, z = 0.0;
  while (levels >> i >> j >> x >> y >> b >> z) {
    ++points;
    EXPECT_NEAR(z, kLakeLevel, 0.001) << i << " " << j;
  }
  EXPECT_EQ(points, 84);
  // The wet section: three columns 2 m deep, one from 2 m to 0.5 m, one from 0.5 m to dry.
  const double mean = 0.001 / (3 * 5.0 * 2.0 + 5.0 * 1.25 + 0.5 * 5.0 / 3.0 * 0.5 + 0.0);
  std::istringstream result(ReadFile(dir + "/result.end"));
  std::string word;
  double vmax = 0.0;
  int fields = 0;
  while (result >> word) {
    if (word != "C") continue;
    int c = 0;
    double u = 0.0, v = 0.0, w = 0.0;
    result >> c >> u >> v >> w;
    vmax = std::max(vmax, std::sqrt(u * u + v * v + w * w));
    ++fields;
  }
  EXPECT_GT(fields, 200);
  EXPECT_LE(vmax, 3.0 * mean);
}

// The transient run of 600 s (F 36 5): the levels and currents above, and the grid of the last
// regrid has the cell count of the first.
TEST(TransientLake, DryBankStaysAtRest) {
  const std::string dir = LakeCase("transient_lake", "K 1 600 20\nF 33 1 10\nF 2 YWMHX\nF 36 5\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Iter: 600,"), std::string::npos);
  // The first grid's count (a transient run announces only its first grid) against the grid
  // of the last regrid, written by task H.
  const size_t first = log.find("End Unstructure ");
  ASSERT_NE(first, std::string::npos);
  const int cells = std::atoi(log.c_str() + first + 16);
  std::istringstream grid(ReadFile(dir + "/unstruc"));
  int kind = 0, lastCells = 0;
  grid >> kind >> lastCells;
  EXPECT_GT(cells, 200);
  EXPECT_EQ(lastCells, cells);
  ExpectLakeAtRest(dir);
}

// The steady run, rigid lid and with the free surface moved by the steady level method: the
// still water's turbulence dies out to the lower limits of k and epsilon, and the run must
// still report convergence (largest residual below 0.001) long before its 40000 iterations.
// Before the floor of epsilon was treated as a bound, its destruction term kept an epsilon
// residual of 874 in the cells at the limit and the run ended unconverged.
TEST(SteadyLake, DryBankConverges) {
  for (const char* surface : {"", "F 36 0\nG 6 1 0 0 0.1 0.01\n"}) {
    SCOPED_TRACE(surface);
    const std::string dir = LakeCase("steady_lake", (std::string("K 1 40000 20\nF 2 YWMHX\n") + surface).c_str());
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Solution converged"), std::string::npos) << Tail(dir + "/boogie", 2000);
    EXPECT_EQ(log.find("Iter: 5000,"), std::string::npos);
    ExpectLakeAtRest(dir);
  }
}

}  // namespace

namespace {

// F 36 16 with equal corner weights (F 179 0 0) on a channel with a dry bank: 12 x 6 grid
// points 16 m x 2 m apart, bed slope 1/1024, the line j = 5 0.5 m and the line j = 6 1.25 m
// above the bed of the lines 1 to 4, 7 m3/s in and out, 200 steps of 1 s with 30 inner
// iterations and the solver lines of cases/channel, started 1 m deep over the lines 1 to 4
// (the bank line j = 6 dry by 0.25 m). The "Drawdown" row takes 3 m3/s more out than in from
// a "timei" series (a rise over 40 s, 80 s at 3 m3/s, a fall over 40 s: 360 m3), started
// 1.3 m deep. Start volumes by the columns' mean corner depths over 176 m: 8 m2 (1408 m3) and
// 10.75 m2 (1892 m3).
//
// No column sees a level pattern that alternates along a grid line (its level is the mean of
// its four corners), so no balance removes it, and the steps after the balances put some in
// at every step: the levels alternated by 2 to 4.4 cm along and across the channel beside the
// bank (ratio 2.2 to the limit below) and by 6.6 cm along the drawdown's reach (ratio 3.0),
// and both runs ended 0. The rows run with the inflow and outflow lines as their columns give
// them (F 353 0): with those of F 353 1 their sections, storage counted, stay 3.6 % over the
// inflow into the outflow column (Bank) and 4.8 % under it at the second line (Drawdown) over the
// last minute, and the runs stop at their end. The drawdown's reach still swings at 200 s from
// the fall of the outflow at 160 s, and with 1 s steps the state it ended with carried 2.4 % more
// through the line i = 9 than the groups bring less what the columns up to it store (2.2 % with
// 60 inner iterations, 2.1 % with 100): the run now stops on it. With 0.5 s steps its levels
// follow its flow and it ends 0.
//
// The bank's start from 1 m over the lines 1 to 4 has not settled after 200 s: its lines moved by
// 23.9 cm over the last passage of a surface wave up the reach and back (118 s), 4.3 cm off a
// standard step, and such a run now stops; after 600 s it lies within 1.3 cm and ends 0.
struct AlternationRow {
  const char* name;
  const char* series;  // "timei" (empty: none)
  double start;        // depth over the lines 1 to 4 (m)
  double volume;       // start volume plus what the groups bring (m3)
  const char* steps;   // K 1 and F 33
};

const AlternationRow kAlternationRows[] = {
    {"Bank", "", 1.0, 1408.0, "K 1 600 20\nF 33 1 30\n"},
    {"Drawdown",
     "D 0 7 7 0 0 0 0 0 0 0\nD 40 7 10 0 0 0 0 0 0 0\nD 120 7 10 0 0 0 0 0 0 0\nD 160 7 7 0 0 0 0 0 0 0\n"
     "D 100000 7 7 0 0 0 0 0 0 0\n",
     1.3, 1892.0 - 360.0, "K 1 400 20\nF 33 0.5 30\n"},
};

void PrintTo(const AlternationRow& row, std::ostream* os) { *os << row.name; }

class LevelAlternation : public ::testing::TestWithParam<AlternationRow> {};

// Every grid point's level against the mean of its two neighbours on the same line, along and
// across the channel, stays within the larger of 5 mm and 2 % of its depth, away from the
// water's edge (the three points hold more than 2 cm and none has a neighbour that holds
// less); the volume follows the groups within 0.1 %.
TEST_P(LevelAlternation, ContinuityLevelsStaySmoothBesideABank) {
  const AlternationRow& row = GetParam();
  constexpr int ni = 12, nj = 6;
  const auto bed = [](int i, int j) { return 10.0 - (i - 1) / 64.0 + (j == 5 ? 0.5 : j == 6 ? 1.25 : 0.0); };
  const std::string dir = MakeTempCase("level_alternation");
  WriteFile(dir + "/koosurf", Koosurf(ni, nj, 16.0, 2.0, bed, [&](int i, int) { return bed(i, 1) + row.start; }));
  if (*row.series) WriteFile(dir + "/timei", row.series);
  WriteFile(dir + "/control", std::string("T level alternation\nG 1 14 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 7\n"
                                          "F 237 2 7\nF 91 12 3\n") +
                                  row.steps + "F 2 YWHX\nF 36 16\nF 179 0 0\nF 353 0\n" + kChannelSolver);
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  std::map<std::pair<int, int>, std::pair<double, double>> level = EndLevels(dir);  // (i, j) -> (bed, surface)
  ASSERT_EQ(level.size(), static_cast<size_t>(ni * nj));
  auto holds = [&](int p, int q) {
    auto it = level.find({p, q});
    return it == level.end() || it->second.second - it->second.first > 0.02;
  };
  auto inside = [&](int p, int q) {
    for (int dp = -1; dp <= 1; ++dp)
      for (int dq = -1; dq <= 1; ++dq)
        if (!holds(p + dp, q + dq)) return false;
    return true;
  };
  int checked = 0;
  for (int p = 2; p < ni; ++p)
    for (int q = 1; q <= nj; ++q)
      for (int along = 0; along < 2; ++along) {
        const int dp = along, dq = 1 - along;
        if (q - dq < 1 || q + dq > nj) continue;
        if (!inside(p, q) || !inside(p - dp, q - dq) || !inside(p + dp, q + dq)) continue;
        const auto& [bed0, z0] = level[{p, q}];
        const double mean = 0.5 * (level[{p - dp, q - dq}].second + level[{p + dp, q + dq}].second);
        EXPECT_LE(std::fabs(z0 - mean), std::max(0.005, 0.02 * (z0 - bed0))) << p << " " << q << " along " << along;
        ++checked;
      }
  EXPECT_GT(checked, 40);
  // The columns' plan area (32 m2) times the mean wet depth of their corners.
  double volume = 0.0;
  for (int p = 2; p <= ni; ++p)
    for (int q = 2; q <= nj; ++q)
      for (int a = p - 1; a <= p; ++a)
        for (int c = q - 1; c <= q; ++c) volume += 8.0 * std::max(level[{a, c}].second - level[{a, c}].first, 0.0);
  EXPECT_NEAR(volume, row.volume, 0.001 * row.volume);
}

INSTANTIATE_TEST_SUITE_P(Continuity16, LevelAlternation, ::testing::ValuesIn(kAlternationRows),
                         [](const ::testing::TestParamInfo<AlternationRow>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The water's edge columns of a bank hold one cell. The pressure correction holds the continuity
// of a one-cell column as of any cell without a cell above it, so its balance is nil at every
// step, and the balance rules moved its corners only by the shares of the deeper columns beside
// it and the volume shift: the bank line stayed where the start's flow had put it. The bank
// channel of the rows above, 6 lines long (80 m, 320 m3), after 120 s of 0.5 s steps with 30
// inner iterations: the bank line, which starts 0.25 m deep, fell dry over the last two lines
// while the water beside it stood 18 to 24 cm higher (F 36 12, 16 and 18), and on the 10 lines
// of the rows above it ended 600 s 12 to 14 cm under the water beside it. A straight channel
// carries no cross slope worth a centimetre: across every line away from the inflow and outflow
// lines each wet point lay within 1 cm of the deepest point's level, the lines that started
// wet held water, and the volume stayed what the groups carry; but the sections did not carry
// the inflow (below), and the run now stops at its end.
struct BankLineRow {
  const char* name;
  const char* surface;
};

const BankLineRow kBankLineRows[] = {
    {"Column12", "F 36 12\n"},
    {"Continuity16", "F 36 16\n"},
    {"Limited18", "F 36 18\n"},
};

void PrintTo(const BankLineRow& row, std::ostream* os) { *os << row.name; }

class BankLine : public ::testing::TestWithParam<BankLineRow> {};

TEST_P(BankLine, StaysWithTheWaterBesideIt) {
  constexpr int ni = 6, nj = 6;
  const std::string dir = MakeTempCase("bank_line");
  WriteFile(dir + "/koosurf",
            Koosurf(ni, nj, 16.0, 2.0, [](int i, int j) { return Bed(i, j, 0.25); },
                    [](int i, int) { return StartLevel(i, false); }));
  WriteFile(dir + "/control", std::string("T bank line\nG 1 8 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 6\nF 237 2 6\n"
                                          "F 91 6 4\nK 1 240 20\nF 33 0.5 30\nF 2 YWHX\n") +
                                  GetParam().surface);
  // Its sections over the last minute, storage counted, stay 10 to 14 % under the inflow at the
  // line into the outflow column (F 36 12 10.1 %, 16 10.7 %, 18 14.0 %; with F 353 0 4.1 to 4.6 %
  // at the line before, and 2.5 to 2.7 % after 240 s): the run ended 0 with a warning and now
  // stops at its end, naming the line and the figure. Its levels are not written. A run of two
  // minutes from rest is judged on the balance of its sections over its last minute (F 36 12
  // 5.7 % at the line i = 2, 16 5.8 %, 18 6.6 % at i = 5) and over its whole run (21.5, 22.2 and
  // 28.9 % at i = 5).
  ASSERT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find(std::string("Error in surface_tfs: at the end of the run (120.000000 seconds) F 36 = ") +
                     std::string(GetParam().surface).substr(5, 2) +
                     " does not keep the discharge of the sections: over the 60.0 seconds of its last minute the grid line i = "),
            std::string::npos)
      << Tail(dir + "/boogie", 2000);
  EXPECT_FALSE(FileExists(dir + "/result.end"));
}

INSTANTIATE_TEST_SUITE_P(Balance, BankLine, ::testing::ValuesIn(kBankLineRows),
                         [](const ::testing::TestParamInfo<BankLineRow>& info) { return std::string(info.param.name); });

}  // namespace
