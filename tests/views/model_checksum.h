// A checksum of every model array the result views read, so that a test can show that
// drawing leaves the model as it was.
#pragma once
#include <cstddef>
#include <cstdint>

#include "model/arrays.h"
#include "model/runstate.h"

// FNV-1a over the bytes of the model arrays a view reads.
struct Checksum {
  std::uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    // Null arrays add nothing to the hash, so the lists below may name arrays that are not
    // allocated.
    if (!p) return;
    const auto* b = static_cast<const unsigned char*>(p);
    // The hash carries over from one Add to the next, so the order of calls matters. Multiplying
    // by an odd number modulo 2^64 is reversible, so a change in a single byte always changes the
    // result.
    for (size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
  }
};

// Arrays are hashed to their full capacity, not to the count in use, so a stray write beyond the
// last used entry shows too.
inline std::uint64_t ModelChecksum() {
  Checksum s;
  for (double* a : {Cxvel, Cyvel, Czvel, Cpres, Ckinen, Cepsilon, Cgamma, Cgammav, Ckdist, Croughness, Cporosity,
                    Cpres_res, CresU, CresV, CresW, CresK, CresEps, Cxcenter, Cycenter})
    s.Add(a, sizeof(double) * CellCapacity);
  for (int* a : {Ccellw, Ccells, Ccelle, Ccelln, Ccellt, Ccellb, Csurfw, Csurfs, Csurfe, Csurfn, Csurfb, Csurft,
                 Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8, Cbedcell})
    s.Add(a, sizeof(int) * CellCapacity);
  for (double* a : {Fareas, Fvec_x, Fvec_y, Fvec_z}) s.Add(a, sizeof(double) * SurfaceCapacity);
  s.Add(Fflagflow, sizeof(int) * SurfaceCapacity);
  for (double* a : {Px, Py, Pz}) s.Add(a, sizeof(double) * PointCapacity);
  for (double* a : {Bgroundwater, Bedmove, Bdefect, Bformheight, Broughness, Bslopediff, Bwlevel, Bfractionsum})
    s.Add(a, sizeof(double) * BedCellCapacity);
  for (int* a : {Bcellb, Bkooi, Bkooj, Bflag, BlayerTop}) s.Add(a, sizeof(int) * BedCellCapacity);
  // The table and its layer pointers are tested here because they are indexed before Add can test
  // the final pointer.
  for (int l = 0; BSedDistrib != nullptr && l < LayerRows; ++l)
    for (int r = 0; r < SizeRows; ++r)
      if (BSedDistrib[l] != nullptr) s.Add(BSedDistrib[l][r], sizeof(double) * BedCellCapacity);
  for (int r = 0; r < SizeRows; ++r) {
    if (Cconc) s.Add(Cconc[r], sizeof(double) * CellCapacity);
    if (Bconc) s.Add(Bconc[r], sizeof(double) * BedCellCapacity);
  }
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) {
      s.Add(zval[i][j], sizeof(double) * StructLevels);
      s.Add(&xcoord[i][j], sizeof(double));
      s.Add(&ycoord[i][j], sizeof(double));
      // The address of an element is taken, so Add's own null test could not catch a null table.
      if (BedCellOf != nullptr) s.Add(&BedCellOf[i][j], sizeof(int));
      for (int p = 0; p < SurfacesPlanes; ++p) s.Add(&Surfaces[p][i][j], sizeof(double));
    }
  s.Add(BlockTable, sizeof BlockTable);
  // The counts need their own pass, since the capacity-sized loops do not depend on them.
  for (int v : {NoBlocks, NoCells, NoSurfaces, NoPoints, NoBedCells}) s.Add(&v, sizeof v);
  return s.h;
}

