// The result file: the flow of every cell and the mass flux of every surface, in the
// tagged text layout or the raw binary layout.
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/surface_options.h"
#include "model/params_f001_299.h"
#include "model/process.h"
#include "model/runstate.h"
#include "output/file_names.h"
#include "output/out_file.h"
#include "output/output.h"

namespace {

// Writes n + 1 values of an array (element 0 first); a missing array or a non-finite value
// gives zeros.
void WriteBinaryArray(OutFile& out, const double* a, int n, int capacity) {
  std::vector<double> row(static_cast<size_t>(n) + 1, 0.0);
  for (int k = 0; k <= n; ++k) row[k] = out.Value(Get(a, k, capacity));
  out.Write(row.data(), sizeof(double), row.size());
}

// What the header line of a transient run's "result" says of its pressure, by
// SurfacePressureReference: the run that goes on from the file keeps a pressure held at zero
// at the water surface (what it misses there is what the last step's inner iterations left,
// which the uninterrupted run carries on) and measures any other from the surface. No capital
// U, C or F in it: those start a record.
const char* const kPressureWords[3] = {
    "the pressure is not referred to the water surface",
    "the pressure is measured from zero at the water surface at its start",
    "the pressure is held at zero at the water surface",
};

}  // namespace

int SurfacePressureOfLine(const std::string& line, int* rule) {
  if (std::sscanf(line.c_str(), "Level rule %d:", rule) != 1) return -1;
  for (int k = kPressureHeldAtSurface; k > kPressureFreeOfTheSurface; --k)
    if (line.find(kPressureWords[k]) != std::string::npos) return k;
  return kPressureFreeOfTheSurface;
}

void WriteResultFile(int) {
  const bool binary = ResultFormat == 15;
  const char* mode = binary ? "wb" : "w";
  FILE* f = nullptr;
  std::string name, temp;
  // "result.end" and "resultb" are read back by a restart: written whole, so a full disk or a
  // killed run leaves the previous file.
  // The state of a failed computation is a diagnosis: it goes to "result.csh" and the restart
  // files keep the last good state.
  if (F257Option == 2 || FailureOutput()) {
    name = "result.csh";
    if (F257Option != 2)
      Log("The computation failed: its state is written to 'result.csh'; the restart file keeps the last good state\n");
    if (!(f = std::fopen(name.c_str(), mode))) OpenFailedExit(name, "cannot open file 'result' ");
  } else if (NumberedOutput()) {
    const std::string prefix = MPIBlocks > 0 ? Format("result.mpi%d.", MPIBlocks) : "result.";
    f = CreateNumberedOrExit(prefix, 4, "", &name, mode);
  } else if (binary) {
    name = "resultb";
    if (!(f = OpenWhole(name, &temp, mode))) OpenFailedExit(name, "cannot open file 'result' ");
  } else {
    name = MPIBlocks > 0 ? Format("result.mpi%d", MPIBlocks) : "result.end";
    f = CreateWholeOrExit(name, &temp, mode);
  }
  OutFile out(f, name, temp);

  if (binary) {
    const double* cellFields[6] = {Cxvel, Cyvel, Czvel, Ckinen, Cepsilon, Cpres};
    for (const double* a : cellFields) WriteBinaryArray(out, a, NoCells, CellCapacity);
    WriteBinaryArray(out, Fflux, NoSurfaces, SurfaceCapacity);
    out.Close();
    return;
  }

  // Title from element 0: the case title proper starts at element 1, so a normal run
  // writes an empty title and the line begins with the blank.
  char title[sizeof Title + 1] = {};
  for (size_t k = 0; k < sizeof Title && Title[k] != 0; ++k) title[k] = Title[k];
  // The time of the flow since its start: a transient run that continues a flow restored from a
  // file of a later time adds that time, so a chain of restarts keeps the flow's own time (before,
  // each part wrote its own, and the third of 45 + 45 + 10 steps of 0.9 s counted its flow from
  // 40.5 s where it had run 81 s, and ended 0 where the uninterrupted run's end checks stop it).
  double written = stimet;
  if (TimeStep > 1e-8 && ResultFileRead.load() == 1 && ResultFileTime.load() > 0.0) written += ResultFileTime.load();
  out.Print("%s %lf seconds\n", title, out.Value(written));
  out.Print("Results, iter = %d\n", Iter.load());
  out.Print("Residuals: %lf %lf %lf %lf %lf %lf\n", out.Value(MaxResidual[1]), out.Value(MaxResidual[2]),
            out.Value(MaxResidual[3]), out.Value(MaxResidual[4]), out.Value(MaxResidual[5]),
            out.Value(MaxResidual[6]));
  out.Print("Roughness : %lf\n", out.Value(Roughness));
  // A transient run's file names its level rule and how it refers its pressure to the surface.
  if (TimeStep > 1e-8) out.Print("Level rule %d: %s\n", SurfaceMethod(), kPressureWords[RunSurfacePressureReference()]);
  out.Print("U %d %d %d %d %d %d\n", NoPoints, NoCellsGrid, NoSurfacesGrid, NoBlocksGrid, NoConnectionsGrid,
            NoLinkedPairsGrid);
  out.Print(" i     u     v     w     k    e     p\n");
  const int cells = NoCellsGrid < CellCapacity ? NoCellsGrid : CellCapacity - 1;
  for (int c = 1; c <= cells; ++c) {
    out.Print("C %d %14.8e %14.8e %14.8e", c, out.Value(Get(Cxvel, c, CellCapacity)),
              out.Value(Get(Cyvel, c, CellCapacity)), out.Value(Get(Czvel, c, CellCapacity)));
    out.Print(" %14.8e %14.8e %14.8e\n", out.Value(Get(Ckinen, c, CellCapacity)),
              out.Value(Get(Cepsilon, c, CellCapacity)), out.Value(Get(Cpres, c, CellCapacity)));
  }
  const int surfaces = NoSurfacesGrid < SurfaceCapacity ? NoSurfacesGrid : SurfaceCapacity - 1;
  for (int s = 1; s <= surfaces; ++s) out.Print("F %d %14.8e\n", s, out.Value(Get(Fflux, s, SurfaceCapacity)));
  out.Close();
}
