/*
 * Balances the mass of sediment size 1 along one grid line through block 1 and writes the result
 * as a text report. For each column Balance gathers the net mass brought in through the west and
 * east faces, the change held in the water and the gain of the bed, in kg over a time step.
 * WriteProfiles joins these into a defect per section, prints it and adds up the totals. The
 * present flow, concentration and bed state is only read; the one array written is Bdefect, and
 * that only under F277Option 2.
 */
#include "sediment/profiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/runstate.h"
#include "output/out_file.h"
#include "sediment/bed_layers.h"
#include "sediment/sediment_state.h"

namespace {

// Index 0, which marks a missing neighbour, fails here, so Conc and Flux can be called with
// neighbour numbers unchecked.
bool ValidCell(int c) { return c >= 1 && c <= NoCells && c < CellCapacity; }
bool ValidSurface(int f) { return f >= 1 && f <= NoSurfaces && f < SurfaceCapacity; }
bool ValidBed(int b) { return b >= 1 && b <= NoBedCells && b < BedCellCapacity; }

// Concentration of size 1 in cell c; a missing neighbour (0) carries none.
double Conc(int c) { return ValidCell(c) && Cconc && Cconc[1] ? Cconc[1][c] : 0.0; }
double Flux(int f) { return ValidSurface(f) && Fflux ? Fflux[f] : 0.0; }

struct Section {
  double x = 0.0;
  // Net inflow, gain of the water column and gain of the bed, in kg.
  double sdefc = 0.0, sdefv = 0.0, sdefb = 0.0;
  double bech = 0.0, bmove = 0.0;
  // Top of the layer stack minus the bed level of the grid; 0 when the two agree.
  double delta = 0.0;
  double upflux = 0.0, downflux = 0.0;  // kg over the step
};

// The cells of column (i, j) from the bottom cell up (at most znumber + 2 of them).
template <class F>
void ForColumnCells(int i, int j, F&& fn) {
  // The range is tested on the double because converting one that does not fit an int is
  // undefined; the negated form also turns away NaN.
  if (!(zval[i][j][0] >= 1.0 && zval[i][j][0] < CellCapacity)) return;
  int c = static_cast<int>(zval[i][j][0]);
  // The step limit ends the walk even if the chain of upper cells loops.
  for (int k = 0; k < znumber + 2 && ValidCell(c); ++k) {
    fn(c);
    c = Ccellt[c];
  }
}

Section Balance(int i, int j, bool first, bool last) {
  const double dt = TimeStep;
  Section s;
  s.x = 0.5 * (xcoord[i - 1][j] + xcoord[i][j]);

  // What the column's cells exchange with their west and east neighbours. A cell without an
  // east neighbour passes on what enters it from the west.
  double flux = 0.0, change = 0.0;
  ForColumnCells(i, j, [&](int c) {
    const double L = Flux(Csurfw[c]), M = Flux(Csurfe[c]), C = Conc(c);
    // Each face carries the concentration of the cell the flow leaves. With L = 2, M = 1, 0.1 in
    // the west cell and C = 0.05 the gain is 0.2 - 0.05 = 0.15.
    flux += std::max(L, 0.0) * Conc(Ccellw[c]) + std::max(-M, 0.0) * Conc(Ccelle[c]) - std::max(M, 0.0) * C -
            std::max(-L, 0.0) * C;
    if (Ccelle[c] < 1) flux -= std::max(L, 0.0) * C;
    // C V 1000 / dt - source, over the step: written without the division so that a steady
    // computation's tiny step needs no guard.
    const double source = Csourcem && Csourcem[1] ? Csourcem[1][c] : 0.0;
    change += Conc(c) * Cvolume[c] * 1000.0 - source * dt;
  });
  s.sdefc = flux * kProfileDensity * dt;
  // A missing west neighbour counts as concentration 0, so mass entering there has to be added
  // separately.
  if (first) s.sdefc += SizeInflowMass[1];
  if (last) s.sdefc -= SizeOutflowMass[1];
  s.sdefv = change * kProfileDensity;

  const int b = BedCellOf[i][j];
  // Averaged over the same two corners as x, so level and position belong together.
  const double bed_level = 0.5 * (zval[i - 1][j][1] + zval[i][j][1]);
  const double lowest = Surfaces ? 0.5 * (Surfaces[3][i - 1][j] + Surfaces[3][i][j]) : 0.0;
  s.delta = lowest + (ValidBed(b) ? StackThickness(b) : 0.0) - bed_level;
  if (ValidBed(b)) {
    s.bech = Get2(Bbedchange, 1, NoSizes + 1, b, BedCellCapacity);
    s.bmove = Get(Bedmove, b, BedCellCapacity);
    // A rise of 0.01 m over 2 m2 at solid fraction 0.6 is 0.012 m3 of grains, or 31.8 kg.
    s.sdefb = s.bech * Barea[b] * SolidFraction * 1000.0 * kProfileDensity;
    s.upflux = Get2(Bupflux, 1, NoSizes + 1, b, BedCellCapacity) * SedimentDensity * dt;
    const double z0 = zval[i][j][0];
    const int bottom = z0 >= 1.0 && z0 < CellCapacity ? static_cast<int>(z0) : 0;
    s.downflux = Conc(bottom) * FallVelocity[1] * Barea[b] * SedimentDensity * 1000.0 * dt;
  }
  return s;
}

}  // namespace

void WriteProfiles() {
  FILE* f = std::fopen("profiles", "w");
  if (!f) LogAndExit(-5, "Can not open profiles file\n\n");
  OutFile out(f, "profiles");
  out.Print("X, LB, zval[1], wl, LB+BSed[0], sdef [kg], sdefc [kg], sdefv [kg], sdefb [kg], bech [m], bmove [m], "
            "time = %lf sec\n\n",
            out.Value(stimet));

  const BlockRecord& r = BlockTable[1];
  const int i1 = std::max(r.istart, 1), i2 = std::min(r.iend, inumber);
  const int j = std::clamp((r.jstart + r.jend) / 2, 0, jnumber + 1);
  double total = 0.0, total_flux = 0.0, total_change = 0.0, total_bed = 0.0, up = 0.0, down = 0.0;
  double delta_sum = 0.0, delta_max = 0.0;
  int i_max = i1;
  bool any = false;
  for (int i = i1; NoBlocks >= 1 && i <= i2; ++i) {
    const Section s = Balance(i, j, i == i1, i == i2);
    // Zero when the books close: 10 kg brought in, 2 kg kept in the water and 8 kg on the bed give
    // 8 - 10 + 2 = 0.
    const double sdef = s.sdefb - s.sdefc + s.sdefv;
    out.Print("%lf %lf %lf %lf %lf %lf %lf\n", out.Value(s.x), out.Value(sdef), out.Value(s.sdefc),
              out.Value(s.sdefv), out.Value(s.sdefb), out.Value(s.bech), out.Value(s.bmove));
    const int b = BedCellOf[i][j];
    if (F277Option == 2 && Bdefect && ValidBed(b)) Bdefect[b] = sdef;
    total += sdef;
    total_flux += s.sdefc;
    total_change += s.sdefv;
    total_bed += s.sdefb;
    up += s.upflux;
    down += s.downflux;
    delta_sum += std::fabs(s.delta);
    // Compared by size but stored with its sign; the first section is taken whatever its value.
    if (!any || std::fabs(s.delta) > std::fabs(delta_max)) {
      delta_max = s.delta;
      i_max = i;
    }
    any = true;
  }
  const int count = i2 - i1 + 1;
  out.Print("Deltasum = %lf, deltamax[%d] = %lf\n", out.Value(count > 0 ? delta_sum / count : 0.0), i_max,
            out.Value(delta_max));
  out.Print("Total defect: %lf kg, Flux defect: %lf kg, Time change: %lf kg, Bed change: %lf kg\n", out.Value(total),
            out.Value(total_flux), out.Value(total_change), out.Value(total_bed));
  out.Print("Bupflux = %lf kg, downflux = %lf kg, difference: %lf kg.\n", out.Value(up), out.Value(down),
            out.Value(down - up));
  out.Close();
}
