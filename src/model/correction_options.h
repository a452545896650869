// What the numbers of the pressure-correction form (F 157, F157_1) mean to the model: how the
// pressure correction p' changes the face fluxes and the cell velocities. The control file keeps
// its numbers; the code asks these names.
#pragma once

#include "model/params_f001_299.h"

enum PressureCorrectionForm : int {
  kCorrectionDefault = 0,          // every cell and face
  kCorrectionSkipThinEdge = 1,     // not the single-layer edge cells thinner than half F 86
  kCorrectionSkipThinNarrow = 2,   // as 1, nor the columns with fewer than two side neighbours
  kCorrectionShallowClipped = 3,   // the velocity of shallow wide columns clipped by the log law
  kCorrectionCornerCross = 4,      // single-layer corner cells by the cross terms of the metric
  kCorrectionCornerLimited = 5,    // single-layer corner cells, the change of U limited to 20 %
  kCorrectionShallowDamped = 6,    // scaled by the square of the depth over F 86
  kCorrectionSkipThinClosed = 7,   // not the thin single-layer cells with a closed side
  kCorrectionClosedFaceHalved = 8, // the differences across closed faces halved
  kCorrectionSlideDamped = 9,      // as 8, times the cube of the slide ratio
  kCorrectionThinFace = 10,        // the thin-face rule
  kCorrectionOwnW = 11,            // W corrected from its own vertical difference only
  kCorrectionThinFaceSubstitute = 20,  // the thin-face rule with the substitute neighbours of F 114 20
  kCorrectionTopCells = 30,        // only the cells below the top, with the top-balance surface (F 36 11 sets it)
  kCorrectionEdgeHalved = 50,      // single-layer edge cells get half the correction
  kCorrectionVelocityLimit = 51,   // the velocity factor limited by 3 / (dx dy F 94)
};

inline bool PressureCorrectionFormIs(int form) { return F157_1 == form; }
inline int PressureCorrectionFormNumber() { return F157_1; }  // for a switch over the single forms
inline void SetPressureCorrectionForm(int form) { F157_1 = form; }
// 1 and 2: the thin edge cells are left out.
inline bool ThinEdgeCellsSkipped() {
  return F157_1 == kCorrectionSkipThinEdge || F157_1 == kCorrectionSkipThinNarrow;
}
