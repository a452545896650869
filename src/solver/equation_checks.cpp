/*
 * Prints the state of single cells to the log when an equation looks wrong, and stops the run when
 * a central coefficient cannot be used. Each report collects its lines in a local Dump and sends
 * them with one Write, with small helpers shared between the reports for the lines they have in
 * common. The solution arrays are only read; what changes is F183Option, and in CapErrorExit the
 * status text and ErrorBreak. StoreInverseCentral calls CapErrorExit before it would divide by the
 * bad coefficient.
 */
#include "solver/equation_checks.h"

#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <string>

#include "control/params.h"
#include "model/arrays.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "solver/active_range.h"
#include "solver/divergence_note.h"
#include "solver/pressure_state.h"

namespace {

// The lines of one dump, appended to "boogie" in one write so that they stay together.
class Dump {
 public:
  // One call holds at most 1023 characters and anything longer is cut, line end included. That can
  // happen in a diverged run, since %lf writes a value of 1e300 with 301 digits before the point.
  void Add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, fmt);
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    text_ += buf;
  }
  void Write() {
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    if (!text_.empty()) Log("%s", text_.c_str());
    text_.clear();
  }

 private:
  std::string text_;
};

// Maps a number outside the grid to entry 0, so that it can still be used as an index.
int Nb(int c) { return c > 0 && c <= NoCells ? c : 0; }
// A zero in a dump can therefore also mean that the array does not exist.
double At(const double* a, int i) { return a ? a[i] : 0.0; }

// Only the diffusion, k and epsilon arrays may be absent here; the others are read directly and
// must exist.
void CellLines(Dump& d, int c) {
  d.Add("Cf = %lf, Cap = %lf, Csource = %lf\n", Cf[c], Cap[c], Csource[c]);
  d.Add("Velocities: %lf %lf %lf, Diffusion, k, epsilon: %lf %le %le, Volume: %lf\n", Cxvel[c],
        Cyvel[c], Czvel[c], At(Cgamma, c), At(Ckinen, c), At(Cepsilon, c), Cvolume[c]);
  d.Add("Neigbours id: wsentb: %d %d %d %d %d %d\n", Ccellw[c], Ccells[c], Ccelle[c], Ccelln[c],
        Ccellt[c], Ccellb[c]);
  d.Add("Neigbours anb: wsentb: %le %le %le %le %le %le\n", Caw[c], Cas[c], Cae[c], Can[c], Cat[c],
        Cab[c]);
}
void AreaFluxLines(Dump& d, int c) {
  d.Add("Neigbours areas: wsen: %le %le %le %le\n", Fareas[Csurfw[c]], Fareas[Csurfs[c]],
        Fareas[Csurfe[c]], Fareas[Csurfn[c]]);
  // The net outflow of the cell follows from this line as e - w + n - s + t - b, the sum
  // AddNetOutflowToCentral forms. With w = 5, e = 4, t = 1 and the rest 0 it is 0, so the cell is
  // in balance.
  d.Add("Neigbours fluxes: wsentb: %le %le %le %le %le %le\n", Fflux[Csurfw[c]], Fflux[Csurfs[c]],
        Fflux[Csurfe[c]], Fflux[Csurfn[c]], Fflux[Csurft[c]], Fflux[Csurfb[c]]);
}
// The cell's own value comes first, then its neighbours in the order w s e n t b; a neighbour
// number of 0 prints entry 0.
void InvApLine(Dump& d, const char* head, int c) {
  d.Add("%s %lf %lf %lf %lf %lf %lf %lf\n", head, CinvAp[c], CinvAp[Ccellw[c]], CinvAp[Ccells[c]],
        CinvAp[Ccelle[c]], CinvAp[Ccelln[c]], CinvAp[Ccellt[c]], CinvAp[Ccellb[c]]);
}

}  // namespace

void BugtrapCell(int inner) {
  // The cell comes from the global cellno, not from an argument, and is checked first because
  // every line below uses it as an index.
  const int c = cellno;
  if (c < 1 || c > NoCells) {
    LogOnce("bug-cellno", "Error: debug cell %d of F 218 outside the grid\n", c);
    return;
  }
  Dump d;
  d.Add("Bugtrap, values for Iter = %d, cellno = %d, Equation = %d, InnerIter = %d\n", Iter.load(), c,
        EquationNo, inner);
  CellLines(d, c);
  const int f[6] = {Csurfw[c], Csurfs[c], Csurfe[c], Csurfn[c], Csurft[c], Csurfb[c]};
  d.Add("Neigbour surfaces id: %d %d %d %d %d %d\n", f[0], f[1], f[2], f[3], f[4], f[5]);
  d.Add("Neigbour surfaces neighbours id 1: %d %d %d %d %d %d\n", Fcell1[f[0]], Fcell1[f[1]],
        Fcell1[f[2]], Fcell1[f[3]], Fcell1[f[4]], Fcell1[f[5]]);
  d.Add("Neigbour surfaces neighbours id 2: %d %d %d %d %d %d\n", Fcell2[f[0]], Fcell2[f[1]],
        Fcell2[f[2]], Fcell2[f[3]], Fcell2[f[4]], Fcell2[f[5]]);
  AreaFluxLines(d, c);
  InvApLine(d, "invAp: lwsentb:", c);
  d.Write();
}

void DebugPressureCorrection() {
  for (int c = FirstCell; c <= LastCell; ++c) {
    // PressureCentralCoefficients gives a cell without any neighbour coefficients Cap = 1, which
    // passes the second test, while a cell held at its floor of 1e-10 is reported.
    if (!(std::fabs(Cf[c]) > 100000.0 || Cap[c] < 0.001)) continue;
    Dump d;
    d.Add("Debug, Pressure-correction, l=%d\n", c);
    CellLines(d, c);
    AreaFluxLines(d, c);
    InvApLine(d, "Neigbours+l invAp: lwsentb:", c);
    d.Write();
    // Changed at the first reported cell, but the loop goes on, so later cells of the same pass
    // are still dumped.
    if (F183Option == 1) F183Option = 99;
  }
}

void BugtrapTrekant(int cell, int inner) {
  const int c = cell;
  // Unlike BugtrapCell this returns without a message for a cell outside the grid.
  if (c < 1 || c > NoCells) return;
  Dump d;
  d.Add("\nBugtrap - trekant, Iter = %d, InnerIter = %d, Cellno = %d\n", Iter.load(), inner, c);
  d.Add("Cpres_res: %lf, MaxResidual[4].load(): %lf, Ctrekant: %d\n", At(Cpres_res, c), MaxResidual[4].load(),
        Ctrekant ? Ctrekant[c] : 0);
  d.Add("Croughness: %lf\n", Croughness[c]);
  d.Add("Geometry: Cdistances: %lf %lf %lf\n", Cidist[c], Cjdist[c], Ckdist[c]);
  d.Add("Geometry: Careas: %lf %lf %lf\n", Careax[c], Careay[c], Careaz[c]);
  // The faces here run s e n w b t, not w s e n t b as in the other dumps, and the cell lines
  // further down run cell, e, n, w, s. Keep the index arrays and the printed heads in step.
  const int f[6] = {Csurfs[c], Csurfe[c], Csurfn[c], Csurfw[c], Csurfb[c], Csurft[c]};
  d.Add("Geometry: Fflagflow (senwbt): %d %d %d %d %d %d\n", Fflagflow[f[0]], Fflagflow[f[1]],
        Fflagflow[f[2]], Fflagflow[f[3]], Fflagflow[f[4]], Fflagflow[f[5]]);
  const double* arrays[5] = {Fareas, Fflux, Fvec_x, Fvec_y, Fvec_z};
  const char* heads[5] = {"Geometry: Fareas:", "Surface fluxes:", "Surface vec_x:", "Surface vec_y:",
                          "Surface vec_z:"};
  for (int k = 0; k < 5; ++k)
    d.Add("%s %lf %lf %lf %lf %lf %lf\n", heads[k], arrays[k][f[0]], arrays[k][f[1]], arrays[k][f[2]],
          arrays[k][f[3]], arrays[k][f[4]], arrays[k][f[5]]);
  const int p[5] = {c, Ccelle[c], Ccelln[c], Ccellw[c], Ccells[c]};
  // These arrays are read through At and may be absent; the surface arrays above are read
  // directly.
  const double* cellArrays[6] = {Cpres, Cxvel, Cyvel, Czvel, Cpres_res, CinvAp};
  const char* cellHeads[6] = {"Pressures(penws):", "Velocities,x:", "Velocities,y:", "Velocities,z:",
                              "Cpres_res:", "CinvAp:"};
  for (int k = 0; k < 6; ++k)
    d.Add("%s %lf %lf %lf %lf %lf\n", cellHeads[k], At(cellArrays[k], p[0]), At(cellArrays[k], p[1]),
          At(cellArrays[k], p[2]), At(cellArrays[k], p[3]), At(cellArrays[k], p[4]));
  d.Write();
}

void CapErrorExit(int cell) {
  // The number as passed is kept for the messages, while c is used for indexing. For a cell
  // outside the grid the values shown are those of entry 0.
  const int c = Nb(cell);
  Dump d;
  d.Add("Error 2, Cap(%d) = %e\n", cell, Cap[c]);
  d.Add("Velocities: %e %e %e\n", Cxvel[c], Cyvel[c], Czvel[c]);
  d.Add("Volume = %e, Ckdist = %e\n", Cvolume[c], Ckdist[c]);
  // Order tbenws: top, bottom, east, north, west, south.
  const int nb[6] = {Ccellt[c], Ccellb[c], Ccelle[c], Ccelln[c], Ccellw[c], Ccells[c]};
  // Same order as nb, so position i in both arrays refers to the same side; the far faces below
  // rely on this.
  const int f[6] = {Csurft[c], Csurfb[c], Csurfe[c], Csurfn[c], Csurfw[c], Csurfs[c]};
  d.Add("Neighbour indexes: %d %d %d %d %d %d\n", nb[0], nb[1], nb[2], nb[3], nb[4], nb[5]);
  d.Add("Ftype1: %d %d %d %d %d %d\n", Ftype1[f[0]], Ftype1[f[1]], Ftype1[f[2]], Ftype1[f[3]],
        Ftype1[f[4]], Ftype1[f[5]]);
  d.Add("Ftype2: %d %d %d %d %d %d\n", Ftype2[f[0]], Ftype2[f[1]], Ftype2[f[2]], Ftype2[f[3]],
        Ftype2[f[4]], Ftype2[f[5]]);
  d.Add("Neighbour anb: %e %e %e %e %e %e\n", Cat[c], Cab[c], Cae[c], Can[c], Caw[c], Cas[c]);
  // The second-neighbour line is left out unless all six arrays exist.
  if (Catt && Cabb && Caee && Cann && Caww && Cass)
    d.Add("Neighbour anbb: %e %e %e %e %e %e\n", Catt[c], Cabb[c], Caee[c], Cann[c], Caww[c], Cass[c]);
  d.Add("Cidist, l+nb: %e %e %e %e %e %e %e\n", Cidist[c], Cidist[nb[0]], Cidist[nb[1]], Cidist[nb[2]],
        Cidist[nb[3]], Cidist[nb[4]], Cidist[nb[5]]);
  d.Add("Cjdist, l+nb: %e %e %e %e %e %e %e\n", Cjdist[c], Cjdist[nb[0]], Cjdist[nb[1]], Cjdist[nb[2]],
        Cjdist[nb[3]], Cjdist[nb[4]], Cjdist[nb[5]]);
  d.Add("Side fluxes (tbenws): %e %e %e %e %e %e\n", Fflux[f[0]], Fflux[f[1]], Fflux[f[2]], Fflux[f[3]],
        Fflux[f[4]], Fflux[f[5]]);
  // The far face of each neighbour: top of the cell above, bottom of the cell below, ...
  const int far[6] = {nb[0] > 0 ? Csurft[nb[0]] : 0, nb[1] > 0 ? Csurfb[nb[1]] : 0,
                      nb[2] > 0 ? Csurfe[nb[2]] : 0, nb[3] > 0 ? Csurfn[nb[3]] : 0,
                      nb[4] > 0 ? Csurfw[nb[4]] : 0, nb[5] > 0 ? Csurfs[nb[5]] : 0};
  d.Add("Side-side fluxes (tbenws): %e %e %e %e %e %e\n", Fflux[far[0]], Fflux[far[1]], Fflux[far[2]],
        Fflux[far[3]], Fflux[far[4]], Fflux[far[5]]);
  d.Add("Side areas (tbenws): %e %e %e %e %e %e\n", Fareas[f[0]], Fareas[f[1]], Fareas[f[2]],
        Fareas[f[3]], Fareas[f[4]], Fareas[f[5]]);
  // The neighbours above and below show Cgammav, while the cell itself and its horizontal
  // neighbours show Cgamma.
  d.Add("Gammas: l+anbb: %e %e %e %e %e %e %e\n", At(Cgamma, c), At(Cgammav, nb[0]), At(Cgammav, nb[1]),
        At(Cgamma, nb[2]), At(Cgamma, nb[3]), At(Cgamma, nb[4]), At(Cgamma, nb[5]));
  // The column is looked up only for a real cell; otherwise both levels are taken from entry 0.
  const int bottom = c > 0 ? ColumnBottomCell(c) : 0;
  const int top = c > 0 ? ColumnTopCell(c) : 0;
  // Centre minus half height of the lowest cell: a centre at 10.2 with Ckdist 0.2 gives a bed at
  // 10.0. The water level below adds the half height of the top cell in the same way.
  d.Add("Bed level: %e\n", Czcenter[bottom] - Ckdist[bottom]);
  const int b = Cbedcell[c];
  // The bed cell number is checked because it indexes Bkooi and Bkooj.
  if (b > 0 && b <= NoBedCells) d.Add("b = %d, i = %d, j = %d\n", b, Bkooi[b], Bkooj[b]);
  d.Add("Water level: %e\n", Czcenter[top] + Ckdist[top]);
  // Written before the closing sentence, so that the sentence follows the figures it explains.
  d.Write();
  // The dump alone does not say what happened: the sentence after it does.
  const int eq = EquationNo;
  char cause[200];
  // The limits quoted are those StoreInverseCentral tests. Its test is negated, so a coefficient
  // that is not a number ends here as well.
  std::snprintf(cause, sizeof cause,
                "the central coefficient of cell %d in the %s equation is %e, outside 1e-30 to 1e20, so the equation "
                "cannot be solved and the run stops (exit -1)",
                cell, FlowEquationName(eq), Cap[c]);
  LogDivergenceSentence(cause);
  char status[128];
  std::snprintf(status, sizeof status, "Error, Cap(%d) = %e\n", cell, Cap[c]);
  SetStatusText(status);
  // The status text and this flag must be set before EndProcess, because control does not come
  // back from it.
  ErrorBreak = 1;
  // A numerical breakdown never ends with code 0.
  EndProcess(-1);
}

// Negative coefficients matter because SumNeighbourCoefficients adds them into Cap and so lowers
// it. Values down to -0.01 are tolerated: -0.005 passes, -0.02 is logged. A cell can give up to
// six lines, one for each side.
void CheckCoefficients() {
  if (F223Option != 1) return;
  // The table is built on each call, so it holds the array pointers as they are at that moment.
  const struct {
    const char* name;
    double* a;
  } arrays[6] = {{"Cab", Cab}, {"Cat", Cat}, {"Cas", Cas}, {"Cae", Cae}, {"Caw", Caw}, {"Can", Can}};
  for (int c = FirstCell; c <= LastCell; ++c)
    for (const auto& x : arrays)
      if (x.a[c] < -0.01)
        Log("Error in setting coefficients: %s[%d] = %lf for Iter = %d\n", x.name, c, x.a[c], Iter.load());
}
