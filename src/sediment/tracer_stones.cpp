/*
 * Carries marked stones over the bed with the near-bed flow and records their paths. The first
 * TracerStones call reads the stones from "tracer", drops those outside block 1 and writes the
 * header of "traceres"; every call then moves each stone once and appends a row of positions.
 * Positions and the bed cell of each stone live in the shared Tracer arrays, so a step starts from
 * where the last one ended. The bed cell must be known before a move, because velocity, cell
 * lengths and the bed value are taken from it.
 */
#include "sediment/tracer_stones.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "control/params.h"
#include "grid/plane_predicates.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "output/out_file.h"

// Negative means the stones are still to be read; 0 is a valid result (none kept) and does not
// trigger another read.
int NoTracerStones = -1;

namespace {
const RunStartReset kFreshRun([] {
  NoTracerStones = -1;
});
}  // namespace

namespace {

constexpr long kMaxCharacters = 100000;
static_assert(kMaxTracerStones < kMaxTracers, "the tracer arrays hold every stone");

bool ValidCell(int c) { return c >= 1 && c <= NoCells && c < CellCapacity; }
bool ValidBed(int b) { return b >= 1 && b <= NoBedCells && b < BedCellCapacity; }

[[noreturn]] void CannotWriteResults() {
  SetStatusText("cannot open file 'traceres' ");
  LogAndExit(-1, "cannot open file 'traceres' \n");
}

int LineOf(const std::string& text, size_t pos) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
}

// Every "P" followed by three numbers is the next stone; any other character is skipped.
void ReadTracerFile() {
  FILE* f = std::fopen("tracer", "r");
  if (!f) LogAndExit(-1, "Could not read file 'tracer'. This file is required for the F 424 data set\n\n");
  std::string text;
  for (int ch; static_cast<long>(text.size()) < kMaxCharacters && (ch = std::fgetc(f)) != EOF;)
    text.push_back(static_cast<char>(ch));
  std::fclose(f);

  int n = 0;
  for (size_t pos = 0; pos < text.size() && n < kMaxTracerStones; ++pos) {
    if (text[pos] != 'P') continue;
    const char* p = text.c_str() + pos + 1;
    double v[3];
    bool complete = true;
    for (double& value : v) {
      // strtod skips leading white space, line ends included, so the three numbers of a stone may
      // stand on separate lines.
      char* end = nullptr;
      value = std::strtod(p, &end);
      if (end == p) {
        complete = false;
        break;
      }
      // strtod also accepts "nan" and "inf", which would otherwise pass as coordinates.
      if (!std::isfinite(value)) {
        while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
        LogAndExit(-1, "Error in file 'tracer', line %d: the value '%.*s' of stone %d is not a finite number\n",
                   LineOf(text, static_cast<size_t>(p - text.c_str())), static_cast<int>(end - p), p, n);
      }
      p = end;
    }
    // A 'P' short of three numbers ends the reading; the stones before it are kept.
    if (!complete) break;
    TracerX[n] = v[0];
    TracerY[n] = v[1];
    TracerZ[n] = v[2];
    TracerBedCell[n] = 0;
    ++n;
    // One short of the unread text, since the loop adds 1: in "P1 2 3P4 5 6" p is at index 6, pos
    // becomes 5 and the second 'P' is still seen.
    pos = static_cast<size_t>(p - text.c_str()) - 1;
  }
  NoTracerStones = n;
}

// The bed cell of block 1 whose bottom cell holds stone n (the last one when several do), 0
// when none does.
int BedCellOfStone(int n) {
  if (NoBlocks < 1) return 0;
  const BlockRecord& r = BlockTable[1];
  int found = 0;
  for (int b = std::max(r.firstbed, 1); b <= std::min(r.lastbed, NoBedCells); ++b)
    if (ValidBed(b) && TracerInCell(n, Bcellb[b])) found = b;
  return found;
}

// A stone outside block 1 has no bed cell to move on: it is left out and the stones after it
// take the free numbers, so the numbers in "traceres" and in the log are those of the stones
// kept.
void PlaceStones() {
  int kept = 0;
  for (int n = 0; n < NoTracerStones; ++n) {
    const int b = BedCellOfStone(n);
    if (b == 0) {
      Log("Tracer stone %d of file 'tracer' (x = %lf, y = %lf) lies in no bed cell of block 1 and is left out\n\n", n,
          TracerX[n], TracerY[n]);
      continue;
    }
    // kept never exceeds n, so no unread stone is overwritten: with stone 1 of 0..2 left out,
    // stone 2 moves to place 1.
    TracerX[kept] = TracerX[n];
    TracerY[kept] = TracerY[n];
    TracerZ[kept] = TracerZ[n];
    TracerBedCell[kept] = b;
    ++kept;
  }
  NoTracerStones = kept;
}

void CreateResults() {
  FILE* f = std::fopen("traceres", "w");
  if (!f) CannotWriteResults();
  std::fprintf(f, "Time  ");
  for (int n = 0; n < NoTracerStones; ++n) std::fprintf(f, "X%d  Y%d   ", n, n);
  std::fprintf(f, "\n\n");
  // Buffered text may reach the disk only here, so a failed write can first show at closing.
  if (std::fclose(f) != 0) CannotWriteResults();
}

void AppendPositions() {
  FILE* f = std::fopen("traceres", "a");
  if (!f) CannotWriteResults();
  OutFile out(f, "traceres");
  out.Print("%lf ", out.Value(stimet));
  for (int n = 0; n < NoTracerStones; ++n) out.Print("%lf %lf ", out.Value(TracerX[n]), out.Value(TracerY[n]));
  out.Print("\n");
  if (!out.CloseChecked()) CannotWriteResults();
}

}  // namespace

void TracerStones() {
  if (!TracerX || !TracerY || !TracerZ || !TracerBedCell)
    LogAndExit(1, "Error: the tracer stones have no arrays; they need the F 424 data set\n");
  if (NoTracerStones < 0) {
    ReadTracerFile();
    PlaceStones();
    CreateResults();
  }
  for (int n = 0; n < NoTracerStones; ++n) MoveTracerStones(n);
  AppendPositions();
}

void MoveTracerStones(int n) {
  if (!TracerX || n < 0 || n >= std::min(NoTracerStones, kMaxTracerStones)) return;
  const int b = TracerBedCell[n];
  if (!ValidBed(b) || !ValidCell(Bcellb[b])) return;
  const int c = Bcellb[b];
  if (!(Cjdist[c] > 0.0)) {
    LogOnce("tracer stones: zero cell length",
            "Warning: a tracer stone lies on a bottom cell of zero length (cell %d); such stones are not moved\n", c);
    return;
  }
  const double conc = Bconc && Bconc[1] ? Bconc[1][b] : 0.0;
  // The velocity gives only the direction, w the length per unit time: U = 3, V = 4, w = 0.0004
  // and a step of 10 move the stone by 0.0024 and 0.0032, 0.004 in all. The 1e-20 below avoids 0 /
  // 0 in still water.
  const double w = conc * Ckdist[c] / Cjdist[c];
  const double U = Cxvel[c], V = Cyvel[c];
  const double speed = std::sqrt(U * U + V * V + 1e-20);
  TracerX[n] += U * w / speed * TimeStep;
  TracerY[n] += V * w / speed * TimeStep;
  if (TracerInCell(n, c)) return;

  const int i = Bkooi[b], j = Bkooj[b];
  static constexpr int kAround[8][2] = {{1, 0}, {1, 1}, {1, -1}, {0, 1}, {0, -1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (const auto& d : kAround) {
    const int ii = i + d[0], jj = j + d[1];
    if (ii < 0 || ii > inumber + 1 || jj < 0 || jj > jnumber + 1) continue;
    const double z0 = zval[ii][jj][0];  // the column's bottom cell; below 1 none
    // Tested as a double before the cast, which also turns away NaN.
    if (!(z0 >= 1.0 && z0 < CellCapacity)) continue;
    const int bottom = static_cast<int>(z0);
    const int next = BedCellOf[ii][jj];
    if (!ValidCell(bottom) || !ValidBed(next) || !TracerInCell(n, bottom)) continue;
    TracerBedCell[n] = next;
    return;
  }
  // Reached when none of the eight neighbours holds the stone: it keeps its new position but also
  // its old bed cell, which drives the next move.
  Log("Time step too large for stone number %d, cell indexes (%d,%d), b=%d, velocity = %lf\n\n", n, i, j, b, w);
}
