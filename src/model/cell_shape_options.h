// What the numbers of the cell-shape option (F 235, F235Option) mean to the model: how the
// triangular (cut) cells of the shore are made and treated. The control file keeps its numbers;
// the code asks these names. F 245 1st sets it as well.
#pragma once

#include "model/params_f001_299.h"

enum CellShapeKind : int {
  kNoCellShape = 0,
  kTriangleTimeTerm = 1,         // triangular cells get a time term from the previous values
  kTriangleFaceAreas = 2,        // their open side faces count twice their area
  kTriangleVolume = 3,           // their volume counts twice
  kTriangleNoSource = 5,         // their momentum source is cleared
  kTrianglePressureSmoothed = 6, // their p' is smoothed with the four neighbours
  kTrianglePressureSourceHalved = 7,  // their pressure-correction source is halved
  kTriangleBlendFirst = 8,       // 8 to 23: the face fluxes of triangular cells are blended (F 244)
  kFluxCorrectionsFirst = 9,     // 9 and up: the flux corrections apply (with F 164 below 20)
  kTriangleTimeBlend = 10,       // their values are blended with the previous ones (F 244)
  kTriangleRelaxed = 11,         // their velocities relaxed, and the nested terms between iterations
  kTriangleFluxRule = 13,        // the face pressure by the triangular rule
  kShoreLevelsLowered = 14,      // the shore corners lowered beside a cut cell
  kShoreEdgeKept = 15,           // the shore edge kept below the top of the deeper bottom cell
  kRoughBedLowered = 16,         // the deepest corner of a rough shallow column lowered
  kDryCornerDeepened = 17,       // beside a dry corner, a deep corner lowered towards the depths
  kTriangleAreasMax = 22,        // their side areas taken as the larger of the opposite faces
  kTriangleBlendLast = 23,
  kShoreOppositeLowered = 23,    // the corner opposite a single cut cell's pulled corner lowered
  kThreadSafeShape = 21,         // no treatment of its own in the flow; works with the threads of F 206
  kRelaxedEddyViscosity = 24,    // the relaxed k-epsilon eddy viscosity
  kCutCellMarksLast = 28,        // 1 to 28: one-cell columns at the shore get cut-cell marks
  kCellTypeCodesLast = 30,       // 1 to 30: the cell type codes are set
};

inline bool CellShapeIs(int kind) { return F235Option == kind; }
// Any cell-shape option chosen.
inline bool CellShapeChosen() { return F235Option > kNoCellShape; }
inline bool TriangleFluxesBlended() { return F235Option >= kTriangleBlendFirst && F235Option <= kTriangleBlendLast; }
inline bool CellShapeFluxCorrections() { return F235Option >= kFluxCorrectionsFirst; }
// 2, 3 and 22 change the geometry of the triangular cells.
inline bool TriangleGeometryChanged() {
  return CellShapeIs(kTriangleFaceAreas) || CellShapeIs(kTriangleVolume) || CellShapeIs(kTriangleAreasMax);
}
// Up to 28 (also 0 and below): the shore corners are pulled in every column; above, only in columns
// of more than one cell.
inline bool ShoreCornersPulledInSingleCells() { return F235Option <= kCutCellMarksLast; }
inline bool CutCellMarks() { return F235Option >= kTriangleTimeTerm && F235Option <= kCutCellMarksLast; }
inline bool CellTypeCodes() { return F235Option >= kTriangleTimeTerm && F235Option <= kCellTypeCodesLast; }
// 1, 5, 10 and 21 work with the threads of F 206; the others only without them.
inline bool CellShapeWorksWithThreads() {
  return CellShapeIs(kTriangleTimeTerm) || CellShapeIs(kTriangleNoSource) || CellShapeIs(kTriangleTimeBlend) ||
         CellShapeIs(kThreadSafeShape);
}
