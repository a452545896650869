// What the numbers of the nested-block coupling (F 261 1st, F261Option) mean to the model. The
// control file keeps its numbers; the code asks these names.
//
// 1 to 9 couple after a solve (CoupleNestedBlocks): the coarse cells under a nested block move
// toward its cells; 11 to 19 add coupling terms to the equation before it is solved
// (CoupleNestedBlockTerms); 10 maps nothing and couples nothing.
#pragma once

#include "model/params_f001_299.h"

enum NestedCouplingKind : int {
  kNoNestedCoupling = 0,
  kNestedAfterSolveFirst = 1,
  kNestedSedimentAfterSolve = 2,     // also size 1 of the sediment after its iterations
  kNestedTurbulenceAfterSolve = 3,   // also k and epsilon after their solve
  kNestedAfterSolveLast = 9,
  kNestedCouplingNone = 10,          // no nested cells are mapped by it
  kNestedScaledTermsFirst = 11,      // 11 to 15: the parent's central coefficient scaled by 1 / (1 - w)
  kNestedSedimentBeforeSolve = 12,   // also size 1 of the sediment before each of its solves
  kNestedTurbulenceTerms = 13,       // also the terms of k
  kNestedScaledTermsLast = 15,
  kNestedVolumeTerms = 16,           // volume-weighted terms from every nested block
  kNestedVolumeTermsDeep = 17,       // as 16, from blocks of level above 1 only
  kNestedBoundaryMean = 18,          // the mean of the nested boundary cells, through the column work fields
  kNestedSourceReplacement = 19,     // the nested cells' sources replace the share they cover
};

// Any nested coupling chosen: the parent points and bed cells of the nested blocks are kept.
inline bool NestedCouplingChosen() { return F261Option > kNoNestedCoupling; }
// The nested cells are mapped onto their parents (every choice but 10).
inline bool NestedCellsCoupled() { return NestedCouplingChosen() && F261Option != kNestedCouplingNone; }
// 1 to 9: the coarse cells are coupled after each solve.
inline bool NestedCoupledAfterSolve() {
  return F261Option >= kNestedAfterSolveFirst && F261Option <= kNestedAfterSolveLast;
}
// 11 to 19: coupling terms are added before each solve.
inline bool NestedTermsBeforeSolve() {
  return F261Option >= kNestedScaledTermsFirst && F261Option <= kNestedSourceReplacement;
}
inline bool NestedScaledTerms() {
  return F261Option >= kNestedScaledTermsFirst && F261Option <= kNestedScaledTermsLast;
}
inline bool NestedVolumeWeightedTerms() {
  return F261Option == kNestedVolumeTerms || F261Option == kNestedVolumeTermsDeep;
}
inline bool NestedCouplingIs(int kind) { return F261Option == kind; }
// 16 and 18 solve the coupled cells with the column solvers, whose residuals the threads of
// F 206 make incorrect.
inline bool NestedColumnSolverCoupling() {
  return F261Option == kNestedVolumeTerms || F261Option == kNestedBoundaryMean;
}
