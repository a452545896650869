// The ParaView plan file: one structured layer of points over the bed of a block, a value
// of every G 24 variable per point and the velocity of one cell level.
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "output/catalogue.h"
#include "output/file_names.h"
#include "output/out_file.h"
#include "output/output.h"
#include "output/plan_points.h"
#include "output/vtk_names.h"

namespace {

// The P3Option3-th cell from the bottom of column (i, j), or the top cell of a lower
// column; 0 for a column without cells.
int PlanCell(int i, int j) { return ColumnCell(i, j, P3Option3); }

// Letters whose plan value belongs to the bed cell under a point rather than to a water cell. Z
// counts only while F433Option is 1; otherwise WriteParaView2D treats it as a plane or cell value.
bool BedClassLetter(char l) {
  switch (l) {
    case 'r': case 'f': case 'l': case 'm': case 'N': case 'O': case 'a': case 'b':
    case 'S': case 'G': case 'U': case 'D': case 'L': case 'j':
      return true;
    case 'Z':
      return F433Option == 1;
    default:
      return false;
  }
}

int BedCellAt(int i, int j) { return BedCellOf && InStructGrid(i, j) ? BedCellOf[i][j] : 0; }

double BedClassValue(const G24Item& item, int b) {
  switch (item.letter) {
    case 'r': return Get(Broughness, b, BedCellCapacity);
    case 'm': {
      const int bottom = static_cast<int>(Get(Bcellb, b, BedCellCapacity));
      // The guard keeps a column without a bottom cell from reading entry 0. A k of 0.01 gives
      // 3.0.
      return bottom < 1 ? 0.0 : 300.0 * Get(Ckinen, bottom, CellCapacity);
    }
    case 'D': {
      const int bottom = static_cast<int>(Get(Bcellb, b, BedCellCapacity));
      return CellLetterValue(item, bottom, b, ResultWriter::ParaViewPlan, 0);
    }
    case 'Z':
      switch (item.zcode) {
        case 104: return 0.0;  // no task moves tracer stones
        case 105: return Get2(Cconc, 0, SizeRows, static_cast<int>(Get(Bcellb, b, BedCellCapacity)), CellCapacity);
        case 106: return 0.0;  // plastic deposits are not kept
        case 107: return Get(Bwlevel, b, BedCellCapacity);
        default: return 0.0;
      }
    default: {
      const int bottom = static_cast<int>(Get(Bcellb, b, BedCellCapacity));
      return CellLetterValue(item, bottom, b, ResultWriter::ParaViewPlan, item.zcode);
    }
  }
}

// Set only by calls with block below 1, so LastPlanViewFile does not return the name of a single
// block's file.
std::string last_plan_file;
const RunStartReset kFreshRun([] {
  last_plan_file.clear();
});

}  // namespace

std::string LastPlanViewFile() { return last_plan_file; }

// The arguments decide the file name and whether last_plan_file is updated; the block drawn is K,
// chosen further down. Points, scalars and velocities must visit the same points in the same
// order, i fastest, because the file ties values to points by position alone.
void WriteParaView2D(int fromDispatcher, int block) {
  std::string name;
  FILE* f;
  if (block >= 1) {
    if (P10Option != 0)
      f = CreateNumberedOrExit(Format("pav2_n%d_", block), 5, ".vtk", &name);
    else
      f = CreateOrExit(name = MPIBlocks > 0 ? Format("ParaView2_n%d.mpi%d.vtk", block, MPIBlocks)
                                            : Format("ParaView2_n%d.vtk", block));
  } else if (fromDispatcher != 0 || P10Option != 0) {
    f = CreateNumberedOrExit(MPIBlocks > 0 ? Format("pav2.mpi%d.", MPIBlocks) : "pav2_", 5, ".vtk", &name);
  } else {
    f = CreateOrExit(name = MPIBlocks > 0 ? Format("ParaView2.mpi%d.vtk", MPIBlocks) : "ParaView2.vtk");
  }
  if (block < 1) last_plan_file = name;
  OutFile out(f, name);

  out.Print("# vtk DataFile Version 2.0\n");
  out.Print("KORVU 2 %s %lf seconds.\n", GetTitle().c_str(), out.Value(stimet));
  out.Print("ASCII\n");
  int K = 1;
  // There is no break, so the highest-numbered block with a positive level wins. Levels 0, 1 and 2
  // for blocks 1 to 3 give K = 3; without a positive level K stays 1.
  if (F268_1 == 1)
    for (int b = 1; b <= NoBlocks; ++b)
      if (BlockTable[b].level > 0) K = b;
  const BlockRecord& r = BlockTable[K];
  // Two more points than columns each way: istart 2 and iend 11 are 10 columns and 12 points,
  // matching the loops from 1 to 12. These counts and the loop bounds below must change together.
  const int NI = r.iend - r.istart + 3, NJ = r.jend - r.jstart + 3;
  out.Print("DATASET STRUCTURED_GRID\n");
  out.Print("DIMENSIONS %d %d %d\n", NI, NJ, 1);
  out.Print("POINTS %d float\n", NI * NJ);
  for (int jj = r.jstart - 1; jj <= r.jend + 1; ++jj)
    for (int ii = r.istart - 1; ii <= r.iend + 1; ++ii) {
      // For columns 2..11, ii = 1 gives corners 1 and 1, on the boundary line; ii = 2 gives 2 and
      // 1, midway between two lines; ii = 12 gives 11 and 11. A corner point of the block thus
      // averages one grid point four times.
      const PlanIndex I = PlanIndexOf(ii, r.istart, r.iend), J = PlanIndexOf(jj, r.jstart, r.jend);
      auto mean4 = [&](auto value) {
        return 0.25 * (value(I.a, J.a) + value(I.b, J.a) + value(I.b, J.b) + value(I.a, J.b));
      };
      out.Print("%lf %lf %lf\n", out.Value(mean4([](int i, int j) { return GridAt(xcoord, i, j); })),
                out.Value(mean4([](int i, int j) { return GridAt(ycoord, i, j); })),
                out.Value(mean4([](int i, int j) { return GridLevel(i, j, 1); })));
    }
  out.Print("\n");
  out.Print("POINT_DATA %d\n", NI * NJ);

  // The first column alone decides for the whole block; if it has no bed cell, the bed letters are
  // treated as plane or cell values.
  const bool bedCells = NoBedCells > 0 && BedCellAt(r.istart, r.jstart) != 0;
  const int fields = G24Count < 1 ? 1 : std::min(G24Count, kG24Capacity);
  VtkNames names;
  for (int n = 0; n < fields; ++n) {
    G24Item item = G24Count < 1 ? G24Item{G24Items[0].level, P3_4, 0, P4Letter} : G24Items[n];
    SelectEntry(item);
    const bool bedClass = bedCells && BedClassLetter(item.letter);
    // A bed letter takes precedence, so an entry goes down exactly one of three branches: bed
    // cell, plane or water cell.
    const bool plane = !bedClass && (IsPlaneLetter(item.letter) || item.letter == 'M' || item.letter == 'X' ||
                                     (item.letter == 'Z' && item.zcode == 106 && F417Option > 0));
    out.Print("\nSCALARS %s float\n", names.Unique(ScalarName(item, ResultWriter::ParaViewPlan)).c_str());
    out.Print("LOOKUP_TABLE default\n");
    for (int jj = r.jstart - 1; jj <= r.jend + 1; ++jj) {
      for (int ii = r.istart - 1; ii <= r.iend + 1; ++ii) {
        const PlanIndex I = PlanIndexOf(ii, r.istart, r.iend), J = PlanIndexOf(jj, r.jstart, r.jend);
        auto mean4 = [&](auto value) {
          return 0.25 * (value(I.a, J.a) + value(I.b, J.a) + value(I.b, J.b) + value(I.a, J.b));
        };
        double v = 0.0;
        if (bedClass) {
          v = BedClassValue(item, BedCellAt(I.col, J.col));
        } else if (plane) {
          switch (item.letter) {
            case 'y': case 'z': case 'v': case 's': case 't':
              v = mean4([&](int i, int j) { return PlaneQuantity(item.letter, i, j); });
              break;
            case 'M': v = mean4([](int i, int j) { return GridPlane(6, i, j); }); break;
            case 'X': v = GridPlane(5, I.col, J.col); break;
            default: v = 0.0; break;  // Z 106: plastic deposits are not kept
          }
        } else {
          const int e = PlanCell(I.col, J.col);
          const int b = e >= 1 && Cbedcell ? Cbedcell[e] : 0;
          const int code = item.letter == 'Z' && item.zcode == 106 ? 0 : item.zcode;
          v = CellLetterValue(item, e, b, ResultWriter::ParaViewPlan, code);
        }
        v = out.Value(v);
        // Magnitudes under 1e-14 are written as 0.0, for example 3e-15. A NaN reaching this test
        // would fail the comparison and be written as 0.0 too.
        if (std::fabs(v) >= 1e-14)
          out.Print(" %lg", v);
        else
          out.Print(" 0.0");
      }
      out.Print("\n");
    }
  }

  out.Print("\nVECTORS Velocities float\n");
  // PlanCell returns 0 for a column without cells, so entry 0 of the shared velocity arrays is
  // cleared to make such points print a zero vector.
  Cxvel[0] = Cyvel[0] = Czvel[0] = 0.0;
  for (int jj = r.jstart - 1; jj <= r.jend + 1; ++jj)
    for (int ii = r.istart - 1; ii <= r.iend + 1; ++ii) {
      // The point's own indices are used here, so a boundary point reads the column beyond the
      // block's edge, while the scalars read the adjacent column inside.
      const int e = PlanCell(ii, jj);
      out.Print("%lf %lf %lf\n", out.Value(Cxvel[e]), out.Value(Cyvel[e]), out.Value(Czvel[e]));
    }
  out.Close();
  SetStatusText("have written ParaView 2D file  ");
}
