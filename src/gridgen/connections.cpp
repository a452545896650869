// Nested-block boundary lists and the connections between the columns of blocks that meet.
#include <algorithm>

#include "control/params.h"
#include "grid/nested.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "solver/active_range.h"

namespace {

// Appends one boundary face; false when the list is full.
bool AddNestEntry(int cell, int surface, int block) {
  if (NoNestSurf + 1 >= NestCapacity) return false;
  ++NoNestSurf;
  NestCell[NoNestSurf] = cell;
  NestSurface[NoNestSurf] = surface;
  NestBlock[NoNestSurf] = block;
  return true;
}

int** Neighbours(int side) { return gridgen::NeighbourTable(side); }
int** Faces(int side) { return gridgen::FaceTable(side); }
bool EastOrNorth(int side) { return side == kEast || side == kNorth; }

// Fcell1 / Fcell2 of the face of `own` on `side` toward `other`.
void SetOwners(int surface, int side, int own, int other) {
  if (surface <= 0 || surface > NoSurfaces) return;
  if (EastOrNorth(side)) {
    Fcell1[surface] = own;
    Fcell2[surface] = other;
  } else {
    Fcell1[surface] = other;
    Fcell2[surface] = own;
  }
}

void Link(int f, int fside, int g, int gside) {
  (*Neighbours(fside))[f] = g;
  (*Neighbours(gside))[g] = f;
  SetOwners((*Faces(fside))[f], fside, f, g);
  SetOwners((*Faces(gside))[g], gside, g, f);
}

void StorePair(int row, int f, int fside, int g, int gside) {
  const int sf = (*Faces(fside))[f], sg = (*Faces(gside))[g];
  LinkedPairs[row][0] = EastOrNorth(fside) ? sf : sg;
  LinkedPairs[row][1] = EastOrNorth(fside) ? sg : sf;
}

bool ValidCell(int c) { return c >= 1 && c <= NoCells; }

[[noreturn]] void PairListFull() {
  Log("Error, increase 5th integer on F 65 data set, now at: %d\n", LinkedPairCapacity);
  // The connections are half made: the run stops rather than go on with that grid.
  EndProcess(-5);
}

}  // namespace

int** gridgen::NeighbourTable(int side) {
  static int** const t[5] = {nullptr, &Ccells, &Ccelle, &Ccelln, &Ccellw};
  return t[side];
}
int** gridgen::FaceTable(int side) {
  static int** const t[5] = {nullptr, &Csurfs, &Csurfe, &Csurfn, &Csurfw};
  return t[side];
}

void gridgen::SidePoints(int c, int side, int* a, int* b) {
  switch (side) {
    case kSouth: *a = Cpoint1[c]; *b = Cpoint2[c]; break;
    case kEast: *a = Cpoint2[c]; *b = Cpoint3[c]; break;
    case kNorth: *a = Cpoint3[c]; *b = Cpoint4[c]; break;
    default: *a = Cpoint4[c]; *b = Cpoint1[c]; break;
  }
}

int BuildNestBoundaryLists() {
  NoNestSurf = 0;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.level <= 0) continue;
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const double v = zval[i][j][0];
        int c = v >= 1 && v <= NoCells ? static_cast<int>(v) : 0;
        for (int steps = 0; c > 0 && c <= NoCells && steps <= znumber + 2; ++steps) {
          Ccelltype[c] = 2;
          bool ok = true;
          if (Ccelle[c] == 0 && i == r.iend && F280Option != 3) ok = ok && AddNestEntry(c, Csurfe[c], b);
          if (Ccells[c] == 0 && j == r.jstart && F280Option != 3) ok = ok && AddNestEntry(c, Csurfs[c], b);
          if (Ccellw[c] == 0 && i == r.istart) ok = ok && AddNestEntry(c, Csurfw[c], b);
          if (Ccelln[c] == 0 && j == r.jend && F280Option != 3) ok = ok && AddNestEntry(c, Csurfn[c], b);
          if (Ccellt[c] == 0 && F241Option == 1) ok = ok && AddNestEntry(c, Csurft[c], b);
          if (!ok) {
            Log("Error, increase 4th integer on F 65 data set, now at: %d\n", NestCapacity);
            // A nested block whose boundary is only partly listed cannot be coupled.
            EndProcess(-5);
          }
          c = Ccellt[c];
        }
      }
  }
  return 0;
}

void DropJoinedNestEntries() {
  int kept = 0;
  const int n = std::min(NoNestSurf, NestCapacity - 1);
  // The refined block of F 130 has no parent cells: the coarse columns under it have none, and
  // its edge meets the grid around it face to face. A side of its edge that the connection pass
  // left without a cell is a wall (a bed step, a bank, above the water across; the join check
  // refuses any with water on both sides), not an inflow from the coarse cells beside it.
  const int refined = RefinedBlockNumber();
  for (int m = 1; m <= n; ++m) {
    const int c = NestCell[m], s = NestSurface[m];
    if (refined > 0 && NestBlock[m] == refined) continue;
    bool joined = false;
    if (ValidCell(c))
      for (int side = kSouth; side <= kWest; ++side)
        if ((*Faces(side))[c] == s && (*Neighbours(side))[c] != 0) joined = true;
    if (joined) continue;
    ++kept;
    NestCell[kept] = c;
    NestSurface[kept] = s;
    NestBlock[kept] = NestBlock[m];
  }
  NoNestSurf = kept;
}

int AddConnection(int pointA, int pointB, int cell, int side) {
  if (pointA < 1 || pointA > NoPoints || pointB < 1 || pointB > NoPoints || !ValidCell(cell)) return 0;
  const double xA = Px[pointA], yA = Py[pointA], xB = Px[pointB], yB = Py[pointB];
  int partner = 0, pside = 0;
  for (int c = FirstCell; c <= LastCell && partner == 0; ++c) {
    if (c == cell || !ValidCell(c) || Ccellt[c] != 0) continue;
    for (int s = kSouth; s <= kWest; ++s) {
      if ((*Neighbours(s))[c] != 0) continue;
      int a, b;
      gridgen::SidePoints(c, s, &a, &b);
      if (a < 1 || a > NoPoints || b < 1 || b > NoPoints) continue;
      if (PointsCoincide(xA, xB, Px[a], Px[b], yA, yB, Py[a], Py[b]) > 0) {
        partner = c;
        pside = s;
        break;
      }
    }
  }
  if (partner == 0) return 0;
  int f = partner, g = cell;
  int lastF = 0, lastG = 0;
  for (int steps = 0; steps <= znumber + 2; ++steps) {
    if (NoLinkedPairs + 1 >= LinkedPairCapacity) PairListFull();
    Link(f, pside, g, side);
    ++NoLinkedPairs;
    StorePair(NoLinkedPairs, f, pside, g, side);
    lastF = f;
    lastG = g;
    if (ValidCell(Ccellb[f]) && ValidCell(Ccellb[g])) {
      f = Ccellb[f];
      g = Ccellb[g];
      continue;
    }
    break;
  }
  const int a = GridAlgorithm;
  const bool joinsBottoms = (a >= 8 && a <= 13) || (a >= 30 && a <= 40) || a > 99;
  const bool bothEnded = !ValidCell(Ccellb[lastF]) && !ValidCell(Ccellb[lastG]);
  if (!joinsBottoms || bothEnded) return 1;
  // Unequal columns: the bottom cells are joined instead of the last pair by rank.
  const bool fLonger = ValidCell(Ccellb[lastF]);
  const int longer = fLonger ? lastF : lastG, lside = fLonger ? pside : side;
  const int shorter = fLonger ? lastG : lastF;
  (*Neighbours(lside))[longer] = 0;
  const int ls = (*Faces(lside))[longer];
  if (ls > 0 && ls <= NoSurfaces) {
    if (EastOrNorth(lside)) Fcell2[ls] = 0; else Fcell1[ls] = 0;
  }
  int bottom = longer;
  for (int steps = 0; ValidCell(Ccellb[bottom]) && steps <= znumber + 2; ++steps) bottom = Ccellb[bottom];
  const int nf = fLonger ? bottom : shorter, ng = fLonger ? shorter : bottom;
  Link(nf, pside, ng, side);
  StorePair(NoLinkedPairs, nf, pside, ng, side);
  return 1;
}
