// A few bed cells with a layer stack of their own (any number of layers and sizes), put in
// place of the model's stack arrays for the length of a test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "model/arrays.h"

namespace stack_test {

// Builds zeroed layer arrays in its own vectors and points the model's global stack pointers at
// them, so routines that read those globals work on this small bed. The constructor saves the old
// pointers before replacing them and the destructor puts them back, so objects that overlap must
// end in reverse order of creation. A test fills layers through Set, raises BlayerTop itself, and
// compares Solid before and after a routine to check that mass is kept.
class Stack {
 public:
  // Bed cells count from 1, so one extra entry is allocated and index 0 stays unused.
  Stack(int cells, int layers, int sizes) : cells_(cells + 1) {
    ResetTestControls();
    saved_ = {BSedDistrib, Bsolidfraction, Bbedchange, Bvolleft};
    saved_top_ = BlayerTop;
    saved_limit_ = BlayerLimit;
    saved_rows_ = LayerRows;
    NoLayers = layers;
    NoSizes = sizes;
    LayerRows = layers + 1;
    // Row 0 of each layer is the thickness and rows 1 to sizes the fractions: 3 layers and 2 sizes
    // give 4 x 3 rows.
    distrib_.assign(LayerRows, std::vector<std::vector<double>>(sizes + 1, std::vector<double>(cells_, 0.0)));
    rows_.resize(LayerRows);
    for (int l = 0; l < LayerRows; ++l) {
      rows_[l].resize(sizes + 1);
      for (int s = 0; s <= sizes; ++s) rows_[l][s] = distrib_[l][s].data();
    }
    layer_ptrs_.resize(LayerRows);
    for (int l = 0; l < LayerRows; ++l) layer_ptrs_[l] = rows_[l].data();
    solid_.assign(LayerRows, std::vector<double>(cells_, SolidFraction));
    solid_ptrs_.resize(LayerRows);
    for (int l = 0; l < LayerRows; ++l) solid_ptrs_[l] = solid_[l].data();
    change_.assign(sizes + 1, std::vector<double>(cells_, 0.0));
    left_.assign(sizes + 1, std::vector<double>(cells_, 0.0));
    for (int s = 0; s <= sizes; ++s) {
      change_ptrs_.push_back(change_[s].data());
      left_ptrs_.push_back(left_[s].data());
    }
    // Every stack starts with layer 0 as its top.
    top_.assign(cells_, 0);
    limit_.assign(cells_, 0);
    BSedDistrib = layer_ptrs_.data();
    Bsolidfraction = solid_ptrs_.data();
    Bbedchange = change_ptrs_.data();
    Bvolleft = left_ptrs_.data();
    BlayerTop = top_.data();
    BlayerLimit = limit_.data();
  }
  ~Stack() {
    BSedDistrib = saved_.distrib;
    Bsolidfraction = saved_.solid;
    Bbedchange = saved_.change;
    Bvolleft = saved_.left;
    BlayerTop = saved_top_;
    BlayerLimit = saved_limit_;
    LayerRows = saved_rows_;
  }
  // Layer l of bed cell b: thickness, fractions of sizes 1.., solid fraction.
  void Set(int b, int l, double thickness, std::vector<double> fractions, double solid) {
    // Sizes beyond the given list keep their earlier fractions; the list may hold at most NoSizes
    // entries.
    BSedDistrib[l][0][b] = thickness;
    for (size_t s = 0; s < fractions.size(); ++s) BSedDistrib[l][s + 1][b] = fractions[s];
    Bsolidfraction[l][b] = solid;
  }
  // Solid volume of size s in the stack of b.
  static double Solid(int b, int s) {
    double v = 0.0;
    // Layers above BlayerTop are left out. A layer 0.1 thick with fraction 0.5 and solid fraction
    // 0.6 adds 0.03, a volume per unit bed area.
    for (int l = 0; l <= BlayerTop[b]; ++l) v += BSedDistrib[l][0][b] * BSedDistrib[l][s][b] * Bsolidfraction[l][b];
    return v;
  }

 private:
  struct Saved {
    double*** distrib;
    double** solid;
    double** change;
    double** left;
  } saved_;
  int* saved_top_;
  int* saved_limit_;
  int saved_rows_;
  int cells_;
  std::vector<std::vector<std::vector<double>>> distrib_;
  std::vector<std::vector<double*>> rows_;
  std::vector<double**> layer_ptrs_;
  std::vector<std::vector<double>> solid_;
  std::vector<double*> solid_ptrs_;
  std::vector<std::vector<double>> change_, left_;
  std::vector<double*> change_ptrs_, left_ptrs_;
  std::vector<int> top_, limit_;
};

}  // namespace stack_test
