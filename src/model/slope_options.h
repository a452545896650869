// What the numbers of the sediment solution method (F 78 1st, F78Option) mean to the model: how
// the bed slope turns the sediment transport. The control file keeps its numbers; the code asks
// these names.
//
// 1 and 3 transfer sediment down the transverse slope during the sediment iterations; 2 to 4,
// 21 to 29 and 31 to 39 are the side-slope transport forms of the layered bed (F 37 3); 5 to 9
// solve every size with coefficients of its own on all six sides and add the slope terms to
// them; 10 is the side-slope form of the morphology loop with the mean diameter; 11 to 19 are
// refused by the layered bed.
#pragma once

#include "model/params_f001_299.h"

enum SlopeTransportKind : int {
  kSlopeTransferFirst = 1,        // the transverse transfer at the first sediment iteration
  kSideSlopeFirst = 2,            // 2 to 4: the first side-slope transport form
  kSlopeTransferHalfway = 3,      // also the transverse transfer halfway through the iterations
  kSideSlopeLast = 4,
  kSizeSlopeTermsFirst = 5,       // 5 to 9: per-size coefficients with the slope terms
  kSizeSlopeTermsRawLast = 6,     // 5 and 6 take the Shields number as it is; 7 to 9 0.4 theta + 0.06
  kSizeSlopeTermsLimitedLast = 8, // 5 to 8 limit the slope factor to 1
  kSizeSlopeTermsLast = 9,
  kSlopeMeanDiameter = 10,        // the side-slope form of the morphology loop, with the mean diameter
  kRefusedSlopeFirst = 11,        // 11 to 19: not a form of the layered bed
  kRefusedSlopeLast = 19,
  kSideSlope2First = 21,          // 21 to 29: the second side-slope transport form
  kSideSlope2Last = 29,
  kSideSlope3First = 31,          // 31 to 39: the third side-slope transport form
  kSideSlope3Last = 39,
};

inline bool SlopeTransportIs(int kind) { return F78Option == kind; }
inline bool InSlopeRange(int first, int last) { return F78Option >= first && F78Option <= last; }
inline bool SideSlopeTransport1() { return InSlopeRange(kSideSlopeFirst, kSideSlopeLast); }
inline bool SideSlopeTransport2Form() { return InSlopeRange(kSideSlope2First, kSideSlope2Last); }
inline bool SideSlopeTransport3Form() { return InSlopeRange(kSideSlope3First, kSideSlope3Last); }
inline bool RefusedSlopeTransport() { return InSlopeRange(kRefusedSlopeFirst, kRefusedSlopeLast); }
// 5 to 9: every size solved with coefficients of its own on all six sides.
inline bool SizeSlopeTerms() { return InSlopeRange(kSizeSlopeTermsFirst, kSizeSlopeTermsLast); }
// Above 4: the per-size side coefficients are allocated (with the layered bed).
inline bool SizeSlopeCoefficientsKept() { return F78Option >= kSizeSlopeTermsFirst; }
// The slope terms of 5 to 9: the Shields number as it is (5, 6), the slope factor limited (5 to 8).
inline bool SlopeTermsRawShields() { return F78Option <= kSizeSlopeTermsRawLast; }
inline bool SlopeTermsLimited() { return F78Option <= kSizeSlopeTermsLimitedLast; }
// The Shields number of the side-slope forms: held at least 0.02 (2, 12, 22, 32), or
// 0.4 theta + 0.06 (3, 13, 23, 33).
inline bool SideSlopeShieldsFloor() { return F78Option >= 0 && F78Option <= 39 && F78Option % 10 == 2; }
inline bool SideSlopeShieldsShifted() { return F78Option >= 0 && F78Option <= 39 && F78Option % 10 == 3; }
