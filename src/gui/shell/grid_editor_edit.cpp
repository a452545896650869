// The grid editor's commands and mouse: picking, dragging and linking grid points, placing
// block corners, adding and deleting bed points, the fixed points, the Generate commands and
// the two files the editor writes. Every change of the model waits until no worker computes
// and the grid arrays exist.
#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "grid/geodata.h"
#include "grid/interpolate_bed.h"
#include "gridgen/grid_editing.h"
#include "gridgen/gridgen.h"
#include "gui/shell/grid_editor_dialogs.h"
#include "gui/shell/grid_editor_frame.h"
#include "gui/shell/main_frame.h"
#include "model/arrays.h"
#include "model/geodata.h"
#include "model/params_gkpw.h"
#include "model/runstate.h"
#include "model/shared_values.h"

namespace {

constexpr int kMouseFixpointLimit = 2000;  // entries the mouse modes fill the W 6 list to

// A block's points run from istart - 1 to iend and from jstart - 1 to jend, both ends included.
// With istart = 2 and iend = 5 the points are i = 1 to 5, and the sides lie at 1 and 5.
bool IsSidePoint(int b, int i, int j) {
  const BlockRecord& r = BlockTable[b];
  return i == r.istart - 1 || i == r.iend || j == r.jstart - 1 || j == r.jend;
}

// The count is tested as well as the record because deleting a block only lowers NoBlocks and
// leaves its record in BlockTable.
bool BlockUsable(int b) { return b <= NoBlocks && BlockInGrid(b); }

// The water level `level` on every grid point of block b (surface and its copy).
void FillWaterLevel(int b, double level) {
  // Two layers are written, znumber and the one above it, so both must exist. With StructLevels =
  // 12, znumber = 10 passes and 11 is skipped.
  if (!BlockUsable(b) || znumber + 1 >= StructLevels) return;
  const BlockRecord& r = BlockTable[b];
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) zval[i][j][znumber] = zval[i][j][znumber + 1] = level;
}

}  // namespace

// The sides come first because transfinite interpolation fills the inside of a block from its
// border. CompleteBlock sets BlockID before it calls this.
void FillBlockFromCorners() {
  GenerateSides();
  GenerateTransfiniteI();
}

// Replaces control.fix in the working directory, and an empty list leaves an empty file and
// returns true. A failed line makes the result false, but the lines after it are still tried.
bool WriteFixpointsFile() {
  FILE* f = std::fopen("control.fix", "w");
  if (!f) return false;
  bool ok = true;
  // The list is 1-based: entry NoMovePointCount is the last one, and slot 0 is not written.
  for (int k = 1; k <= NoMovePointCount && k <= kNoMovePointCapacity; ++k)
    ok = std::fprintf(f, "W 6 %d %d\n", NoMovePointsI[k], NoMovePointsJ[k]) > 0 && ok;
  // fclose stands first so that the file is closed even after a failed line. Its result counts
  // too, since buffered output may fail only at this point.
  return std::fclose(f) == 0 && ok;
}

bool WriteGeodataNewFile() {
  if (NoGeoPoints <= 0 || GeoX == nullptr) return false;
  FILE* f = std::fopen("geodata.new", "w");
  if (!f) return false;
  bool ok = true;
  for (int k = 0; k < NoGeoPoints && k < GeoCapacity; ++k)
    ok = std::fprintf(f, "E %lf %lf %lf\n", GeoX[k], GeoY[k], GeoZ[k]) > 0 && ok;
  ok = std::fprintf(f, "Z 0 0 0\n") > 0 && ok;
  return std::fclose(f) == 0 && ok;
}

// ---- Commands ----

void GridEditorFrame::OnWriteFixpoints(wxCommandEvent&) { WriteFixpointsFile(); }

// These commands change only how the picture is drawn, so they do not ask EditAllowed. ViewBlockID
// matters beyond the view, though: OnGenerate takes it as the block to work on.
void GridEditorFrame::OnView(wxCommandEvent& event) {
  const int id = event.GetId();
  switch (id) {
    // Any spacing other than 0 goes to 0 first, so after the 10th numbers this item hides the
    // labels, and choosing it again shows them all.
    case ID_GE_ALL_NUMBERS: NumberSpacing = NumberSpacing == 0 ? 1 : 0; break;
    case ID_GE_10TH_NUMBERS: NumberSpacing = 10; break;
    case ID_GE_100TH_NUMBERS: NumberSpacing = 100; break;
    case ID_GE_GRID_CELLS: OutlineView = OutlineView == 1 ? 0 : 1; break;
    case ID_GE_LINE_THICKNESS: LineWidth = LineWidth == 1 ? 2 : 1; break;
    case ID_GE_ALL_BLOCKS: ViewBlockID = 0; break;
    case ID_GE_BLOCK1: ViewBlockID = 1; break;
    // The block number comes from the distance between ids, so the block ids must stay
    // consecutive. With three blocks, "Block 5" gives min(5, 3) = 3; with none it gives 0, which
    // shows all blocks.
    default: ViewBlockID = std::min(id - ID_GE_BLOCK1 + 1, NoBlocks); break;
  }
  Draw();
}

// Cases that leave with break are redrawn at the end. Those that return have changed nothing in
// the picture yet.
void GridEditorFrame::OnGeodata(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_GE_READ_GEODATA:
      if (!EditAllowed()) return;
      ReadGeodata();
      ShowGeodata = 1;
      break;
    case ID_GE_WRITE_GEODATA: WriteGeodataNewFile(); return;
    case ID_GE_SHOW_GEODATA: ShowGeodata = 1; break;
    case ID_GE_HIDE_GEODATA: ShowGeodata = 0; break;
    case ID_GE_MORE_POINTS:
      // The level can reach 11, one beyond the last level DrawBedPoints thins at, so that there
      // every point is drawn.
      if (PointsLevel <= 10) ++PointsLevel;
      break;
    case ID_GE_LESS_POINTS:
      if (PointsLevel > 0) --PointsLevel;
      break;
    case ID_GE_ADD_DELETE_GEODATA: OpenGeodataBox(); return;
    case ID_GE_STOP_GEODATA: AddGeodataMode = 0; break;
    default: return;
  }
  Draw();
}

// A new block takes several steps: it is armed here, sized in gridBox and given its corners by
// four clicks in LeftButton. The redraw that finds all four corners set then finishes it through
// CompleteBlock.
void GridEditorFrame::OnAddBlock(wxCommandEvent& event) {
  const int id = event.GetId();
  switch (id) {
    case ID_GE_NEW_SIZE:
    case ID_GE_ADD_NESTED:
      if (!EditAllowed()) return;
      // CompleteBlock stores this kind as the block's level, by which DrawPicture chooses black
      // lines for 0 and navy for 1.
      NewBlockKind = id == ID_GE_NEW_SIZE ? 0 : 1;
      NewBlockArmed = 1;
      OpenGridBox();
      return;
    case ID_GE_CORNER1:
    case ID_GE_CORNER2:
    case ID_GE_CORNER3:
    // Gives 1 to 4 in the order of the ids, the numbering that BlockCorner, CornerSet and the
    // prompts share. The mode lasts until a click has placed the corner.
    case ID_GE_CORNER4: CornerMode = id - ID_GE_CORNER1 + 1; break;
    case ID_GE_DELETE_BLOCK:
      if (!EditAllowed()) return;
      // Only the last block can go, by lowering the count. The view follows: showing block 3 of 3
      // turns to block 2, and deleting the only block turns to 0, all blocks.
      if (NoBlocks > 0) --NoBlocks;
      ViewBlockID = std::min(ViewBlockID, NoBlocks);
      break;
    case ID_GE_BLOCK_FROM_KOOSURF:
    case ID_GE_NESTED_FROM_KOOSURF:
      if (!EditAllowed()) return;
      if (id == ID_GE_BLOCK_FROM_KOOSURF)
        AddBlockFromKoosurf();
      else
        AddNestedFromKoosurf();
      ViewBlockID = 0;
      break;
    default: return;
  }
  Draw();
}

void GridEditorFrame::OnDefine(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_GE_COORDINATES: OpenCoordinateBox(); return;
    case ID_GE_FIXPOINTS_ALL:
      // Choosing the active mode again switches it off. The points themselves are taken by
      // ApplyFixpointMode during a redraw, not here.
      FixpointMode = FixpointMode == 3 ? 0 : 3;
      // Puts the pick position far outside the grid, so that DrawHoverLabel no longer marks the
      // point picked last.
      PickX = 1e20;
      PickY = -1e20;
      break;
    case ID_GE_FIXPOINTS_SIDES:
      FixpointMode = FixpointMode == 1 ? 0 : 1;
      PickX = 1e20;
      PickY = -1e20;
      break;
    case ID_GE_DELETE_LAST_FIXPOINT:
      if (!EditAllowed()) return;
      if (NoMovePointCount > 0) --NoMovePointCount;
      PickX = 1e20;
      PickY = -1e20;
      break;
    case ID_GE_DELETE_FIXPOINT_MOUSE: FixpointMode = 2; break;
    case ID_GE_FIXPOINTS_ON_LINE:
      if (!EditAllowed()) return;
      AddFixpointsOnLine();
      break;
    case ID_GE_CONNECT_MODE: ConnectMode = ConnectMode == 1 ? 0 : 1; break;
    case ID_GE_DELETE_CONNECTION:
      if (!EditAllowed()) return;
      if (NoConnections > 0) --NoConnections;
      break;
    case ID_GE_NEW_WATER_LEVEL:
      // Only arms the change. The level is written into the grid by the next "3D grid" command,
      // which clears the flag again.
      WaterLevelArmed = 1;
      OpenGeodataBox();
      return;
    default: return;
  }
  Draw();
}

void GridEditorFrame::OnMove(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_GE_LEFT: XOffset -= 30; break;
    case ID_GE_RIGHT: XOffset += 30; break;
    // PixelY subtracts YOffset from the window height, so a larger offset moves the picture up,
    // against the direction of pixel rows.
    case ID_GE_UP: YOffset += 30; break;
    case ID_GE_DOWN: YOffset -= 30; break;
    default: return;
  }
  Draw();
}

void GridEditorFrame::OnScale(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_GE_ENLARGE:
      // Zooms about the window's centre by stretching the offset's distance from it by the same
      // 1.2. In a window 800 wide, XOffset 100 becomes 100 + 0.2 * (100 - 400) = 40, so the
      // distance grows from 300 to 360.
      Scale *= 1.2;
      XOffset = static_cast<int>(XOffset + 0.2 * (XOffset - 0.5 * WindowWidth));
      YOffset = static_cast<int>(YOffset + 0.2 * (YOffset - 0.5 * WindowHeight));
      break;
    case ID_GE_SHRINK:
      // One Shrink does not quite undo one Enlarge, since 1.2 * 0.8 = 0.96.
      Scale *= 0.8;
      XOffset = static_cast<int>(XOffset - 0.2 * (XOffset - 0.5 * WindowWidth));
      YOffset = static_cast<int>(YOffset - 0.2 * (YOffset - 0.5 * WindowHeight));
      break;
    case ID_GE_SQUARES_ENLARGE: ++SquareSize; break;
    case ID_GE_SQUARES_SHRINK:
      if (SquareSize > 1) --SquareSize;
      break;
    // A smaller factor narrows the level range that the colours span, which makes the differences
    // between points stronger.
    case ID_GE_CONTRAST_ENLARGE: GeoContrast *= 0.8; break;
    case ID_GE_CONTRAST_SHRINK: GeoContrast *= 1.2; break;
    case ID_GE_SCALE_COLOURS: OpenGridScaleBox(); return;
    case ID_GE_COLOUR_MODE: ColourMode = (ColourMode + 1) % 3; break;
    default: return;
  }
  Draw();
}

// The routines get their block through BlockID, so it is set from the view before each call;
// Elliptic is the exception.
void GridEditorFrame::OnGenerate(wxCommandEvent& event) {
  if (!EditAllowed()) return;
  switch (event.GetId()) {
    case ID_GE_SIDES:
      BlockID = ViewBlockID;
      GenerateSides();
      break;
    case ID_GE_ELLIPTIC:
      // Smooths the block the generation routines worked on last; the view's block becomes
      // the current one afterwards.
      GenerateElliptic();
      BlockID = ViewBlockID;
      break;
    case ID_GE_TRANSFINITE_I:
      BlockID = ViewBlockID;
      GenerateTransfiniteI();
      break;
    case ID_GE_TRANSFINITE_J:
      BlockID = ViewBlockID;
      GenerateTransfiniteJ();
      break;
    case ID_GE_BED_INTERPOLATION:
      BlockID = ViewBlockID;
      if (BlockUsable(ViewBlockID)) BlockTable[ViewBlockID].ownlevels = 1;
      InterpolateBed();
      break;
    case ID_GE_3D_GRID:
      BlockID = ViewBlockID;
      // An armed level is used once, and it must be in the surface layers before Unstructure runs.
      if (WaterLevelArmed == 1) {
        WaterLevel = NewWaterLevel;
        // With every block in view, every block takes the new level.
        if (ViewBlockID == 0)
          for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) FillWaterLevel(b, WaterLevel);
        else
          FillWaterLevel(ViewBlockID, WaterLevel);
        WaterLevelArmed = 0;
      }
      Unstructure();
      break;
    default: return;
  }
  Draw();
}

// ---- Mouse ----

void GridEditorFrame::OnMouse(wxMouseEvent& event) {
  // Lets the toolkit go on with its own handling of the event.
  event.Skip();
  int buttons = 0;
  if (event.LeftDown() || (event.Dragging() && event.LeftIsDown())) buttons |= kLeftButton;
  if (event.RightDown() || (event.Dragging() && event.RightIsDown())) buttons |= kRightButton;
  // The release of the right button arrives here with no button bits. It ends the drag, so that
  // the next one starts with a zero offset.
  if (!(buttons & kRightButton)) rightHeld_ = false;
  if (buttons == 0) return;
  HandleMouse(buttons, event.GetX(), event.GetY());
}

void GridEditorFrame::HandleMouse(int buttons, int u, int v) {
  if (!(buttons & kRightButton)) rightHeld_ = false;
  if (buttons == 0 || !EditAllowed()) return;
  // With both buttons held the left one goes first, so a point is picked before the right button
  // acts on it.
  if (buttons & kLeftButton) LeftButton(u, v);
  if (buttons & kRightButton) RightButton(u, v);
}

// Looks for the nearest grid point within a square about (x, y), in the current block, or in every
// usable block when BlockID is 0. PickI = 0 afterwards means that none was near enough; PickX,
// PickY and PickedBlock then keep their old values.
void GridEditorFrame::PickGridPoint(double x, double y) {
  PickI = PickJ = 0;
  if (NoBlocks < 1 || !BlockUsable(1)) return;
  const int ie = BlockTable[1].iend, je = BlockTable[1].jend;
  if (!InGrid(1, 1)) return;
  // The diagonal of block 1 sets the reach: at 500 m a point counts within 5 m in x and in y. The
  // tiny term prevents a division by zero when both corners coincide.
  const double d = std::sqrt(std::pow(xcoord[1][1] - xcoord[ie][je], 2) +
                             std::pow(ycoord[1][1] - ycoord[ie][je], 2) + 1e-20);
  double best = 100000;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    if (!(BlockID == 0 || BlockID == b) || !BlockUsable(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        const double dx = std::fabs(x - xcoord[i][j]), dy = std::fabs(y - ycoord[i][j]);
        // Written as a negation so that a NaN coordinate is skipped too.
        if (!(dx / d < 0.01 && dy / d < 0.01)) continue;
        const double dist = std::sqrt(dx * dx + dy * dy);
        // On a tie the first point stays, so of two linked points with the same position the one
        // in the lower block is picked.
        if (dist < best) {
          PickI = i;
          PickJ = j;
          PickedBlock = b;
          PickX = xcoord[i][j];
          PickY = ycoord[i][j];
          best = dist;
        }
      }
  }
}

// A click serves one purpose, tried in this order: a block corner, a new bed point, then picking a
// grid point. NodeClicked lets RightButton move the picked point and DrawPicture show its label.
void GridEditorFrame::LeftButton(int u, int v) {
  NodeClicked = 1;
  const double x = WorldX(u), y = WorldY(v);
  if (CornerMode >= 1 && CornerMode <= 4) {
    // A corner needs a current block; without one the click is ignored.
    if (BlockUsable(BlockID)) {
      PickX = x;
      PickY = y;
      int i = 0, j = 0;
      BlockCorner(BlockID, CornerMode, &i, &j);
      xcoord[i][j] = PickX;
      ycoord[i][j] = PickY;
      if (znumber < StructLevels) zval[i][j][znumber] = NewBlockLevel;
      CornerSet[CornerMode - 1] = 1;
      CornerMode = 0;
      // After the fourth corner this redraw is the one that completes the block.
      Draw();
    }
    return;
  }
  // Both pixel coordinates must differ from the last ones used, which keeps a held button from
  // stacking points. After (200, 300), a drag to (201, 300) adds nothing, while (201, 301) adds a
  // point.
  if (AddGeodataMode == 1 && GeoX != nullptr && u != LastGeoMouseX && v != LastGeoMouseY &&
      NoGeoPoints < GeoCapacity) {
    LastGeoMouseX = u;
    LastGeoMouseY = v;
    GeoX[NoGeoPoints] = x;
    GeoY[NoGeoPoints] = y;
    GeoZ[NoGeoPoints] = GeodataLevel;
    if (GeoMark != nullptr) GeoMark[NoGeoPoints] = 0;
    ++NoGeoPoints;
    Draw();
    return;
  }
  if (NoBlocks > 0) {
    PickGridPoint(x, y);
    if (PickI != 0) Draw();
  }
}

void GridEditorFrame::RightButton(int u, int v) {
  // The drag moves the picked point by the pointer's offset since the last event.
  const int du = rightHeld_ ? u - rightU_ : 0, dv = rightHeld_ ? v - rightV_ : 0;
  // Kept in every mode, so each offset is measured from the event before. The first event of a
  // drag gives zero, and the point does not jump to the pointer.
  rightHeld_ = true;
  rightU_ = u;
  rightV_ = v;
  if (PickI > 0 && NodeClicked == 1 && AddGeodataMode == 0 && ConnectMode == 0) {
    if ((du != 0 || dv != 0) && InGrid(PickI, PickJ)) {
      // Pixels become model units through PixelScale: at 2 pixels per unit, 10 pixels right add 5
      // to x. The y change is subtracted because v grows downwards.
      xcoord[PickI][PickJ] += du / PixelScale;
      ycoord[PickI][PickJ] -= dv / PixelScale;
      PickX = xcoord[PickI][PickJ];
      PickY = ycoord[PickI][PickJ];
      Draw();
    }
  }
  // Links the picked point to a side point of another block that lies within 4 pixels of the
  // pointer. The first match in block order is taken, not the nearest.
  if (ConnectMode == 1 && PickI > 0 && AddGeodataMode == 0) {
    bool linked = false;
    for (int b = 1; b <= NoBlocks && b < kBlockTableSize && !linked && NoConnections < kBlockConnectionsSize; ++b) {
      if (b == PickedBlock || !BlockUsable(b)) continue;
      const BlockRecord& r = BlockTable[b];
      for (int i = r.istart - 1; i <= r.iend && !linked; ++i)
        for (int j = r.jstart - 1; j <= r.jend && !linked; ++j) {
          if (!IsSidePoint(b, i, j) || (i == PickI && j == PickJ)) continue;
          if (std::abs(u - PixelX(xcoord[i][j])) > 4 || std::abs(v - PixelY(ycoord[i][j])) > 4) continue;
          // The link is stored before the point moves, so a refused link leaves the coordinates as
          // they were.
          if (!InGrid(PickI, PickJ) || AppendBlockConnection(PickI, i, PickJ, j, PickedBlock, b) < 0) return;
          xcoord[PickI][PickJ] = xcoord[i][j];
          ycoord[PickI][PickJ] = ycoord[i][j];
          // Clearing the pick keeps a held button from linking the same point again.
          PickI = PickJ = 0;
          linked = true;
        }
    }
    Draw();
  }
  // Any positive mode deletes here, whereas LeftButton adds points only in mode 1.
  if (AddGeodataMode > 0 && ConnectMode == 0 && GeoX != nullptr && u != LastGeoMouseX && v != LastGeoMouseY) {
    for (int k = 0; k < NoGeoPoints && k < GeoCapacity; ++k) {
      if (std::abs(u - PixelX(GeoX[k])) > 4 || std::abs(v - PixelY(GeoY[k])) > 4) continue;
      // The arrays are parallel and must move down together, GeoMark too where it exists.
      for (int m = k; m + 1 < NoGeoPoints; ++m) {
        GeoX[m] = GeoX[m + 1];
        GeoY[m] = GeoY[m + 1];
        GeoZ[m] = GeoZ[m + 1];
        if (GeoMark != nullptr) GeoMark[m] = GeoMark[m + 1];
      }
      --NoGeoPoints;
      // The pointer must leave this row and column before the next deletion, so a held button does
      // not remove a whole cluster at one spot.
      LastGeoMouseX = u;
      LastGeoMouseY = v;
      break;
    }
    Draw();
  }
}

// ---- Fixed points, applied by every redraw ----

void GridEditorFrame::ApplyFixpointMode() {
  // Compares with the last entry only. It is needed because mode 1 keeps the pick, and each later
  // redraw would otherwise add the same point again.
  const int last = NoMovePointCount;
  const bool differs = last < 1 || NoMovePointsI[last] != PickI || NoMovePointsJ[last] != PickJ;
  if (FixpointMode == 3 || FixpointMode == 1) {
    if (NoMovePointCount >= kMouseFixpointLimit || PickI <= 0 || PickJ <= 0 || !differs) return;
    // Mode 1 accepts points on the sides of block 1 only.
    if (FixpointMode == 1 && !(BlockUsable(1) && IsSidePoint(1, PickI, PickJ))) return;
    ++NoMovePointCount;
    NoMovePointsI[NoMovePointCount] = PickI;
    NoMovePointsJ[NoMovePointCount] = PickJ;
    if (FixpointMode == 3) PickI = 0;
    return;
  }
  if (FixpointMode == 2 && PickI > 0 && PickJ > 0 && NoMovePointCount > 0) {
    for (int k = 1; k <= NoMovePointCount && k <= kNoMovePointCapacity; ++k) {
      if (NoMovePointsI[k] != PickI || NoMovePointsJ[k] != PickJ) continue;
      // Closes the gap in the 1-based list. The second limit keeps m + 1 within the capacity.
      for (int m = k; m < NoMovePointCount && m < kNoMovePointCapacity; ++m) {
        NoMovePointsI[m] = NoMovePointsI[m + 1];
        NoMovePointsJ[m] = NoMovePointsJ[m + 1];
      }
      --NoMovePointCount;
      // Without this the next redraw would go on to delete another entry for the same point.
      PickI = 0;
      return;
    }
  }
}
