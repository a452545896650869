/*
 * Drives a vertical section picture for the window classes derived from it. Commands change the
 * window's state or the shared block and line, then call Draw, which copies the window's state
 * into a SectionView and keeps the scales that DrawSection returns. Derived classes supply
 * direction, block, range mode, drawing area and variables through virtual methods. ComputeFit
 * works out the zoom, offsets, vertical stretch and arrow scale that fit the section into the
 * window.
 */
#include "gui/views/section_frame.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "gui/views/arrow.h"
#include "gui/views/section_profile.h"
#include "model/arrays.h"

namespace {
// Derived classes repeat these values as plain numbers in their menus, so both must change
// together. Each vector pair has to stay consecutive because the event table binds it as a range.
enum SectionId {
  ID_GRID_SHOW = 1135,
  ID_GRID_HIDE = 1136,
  ID_FILL = 1211,
  ID_BLOCK1 = 1140,
  ID_BLOCK2 = 1141,
  ID_HIGHER = 1099,
  ID_LOWER = 1098,
  ID_SHOW_VECTORS = 10209,
  ID_HIDE_VECTORS = 10210,
  ID_VECTOR_ENLARGE = 10202,
  ID_VECTOR_SHRINK = 10203,
  ID_NEXT_LINE = 1142,
  ID_PREVIOUS_LINE = 1143,
};
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(SectionFrame, ResultViewFrame)
  EVT_MENU(ID_GRID_SHOW, SectionFrame::OnGridShow)
  EVT_MENU(ID_GRID_HIDE, SectionFrame::OnGridHide)
  EVT_MENU(ID_FILL, SectionFrame::OnFill)
  EVT_MENU(ID_BLOCK1, SectionFrame::OnBlock1)
  EVT_MENU(ID_BLOCK2, SectionFrame::OnBlock2)
  EVT_MENU(ID_HIGHER, SectionFrame::OnHigher)
  EVT_MENU(ID_LOWER, SectionFrame::OnLower)
  EVT_MENU_RANGE(ID_VECTOR_ENLARGE, ID_VECTOR_SHRINK, SectionFrame::OnVectors)
  EVT_MENU_RANGE(ID_SHOW_VECTORS, ID_HIDE_VECTORS, SectionFrame::OnVectors)
  EVT_MENU(2284, SectionFrame::OnVariable)
  EVT_MENU(2285, SectionFrame::OnVariable)
  EVT_MENU_RANGE(2804, 2809, SectionFrame::OnVariable)
  EVT_MENU(3000, SectionFrame::OnVariable)
  EVT_MENU(3106, SectionFrame::OnVariable)
  EVT_MENU(ID_NEXT_LINE, SectionFrame::OnNextLine)
  EVT_MENU(ID_PREVIOUS_LINE, SectionFrame::OnPreviousLine)
wxEND_EVENT_TABLE()
// clang-format on

void SectionFrame::Draw() {
  Paint([this](Canvas& canvas) {
    SectionView view;
    view.Longitudinal = Longitudinal();
    view.Variable = Variable;
    view.Scale = Scale;
    view.VectorScale = VectorScale;
    view.VerticalScale = VerticalScale;
    view.XOffset = XOffset;
    view.YOffset = YOffset;
    view.GridShown = GridShown;
    view.VectorsShown = VectorsShown;
    view.FillShown = FillShown;
    view.BedMode = BedModeNow();
    view.ThickLines = ThickLinesNow();
    view.FrameWidth = FrameWidth;
    view.FrameHeight = FrameHeight;
    view.ViewBlock = ViewBlockRef();
    view.RangeMode = RangeModeNow();
    view.Clip = DrawingArea();
    const SectionScales scales = DrawSection(view, canvas);
    PixelScale = scales.PixelScale;
    ArrowFactor = scales.ArrowFactor;
    LevelRange = scales.LevelRange;
    Length = scales.Length;
    UnzoomedScale = scales.UnzoomedScale;
  });
}

// Fits all lines of block 1 at once, not just the one shown, so the result does not depend on
// which line is on screen, apart from the arrow scale.
bool SectionFrame::ComputeFit(ViewFit* fit) {
  const PictureArea area = FitArea();
  if (NoBlocks < 1 || FrameWidth <= 0 || FrameHeight <= 0) return false;
  const BlockRecord& r = BlockTable[1];
  const int shown = Longitudinal() ? P3Option2 : P3_1;
  // Each line at zoom 1: its length and depth in pixels.
  double wide = 0.0, deep = 0.0, shown_scale = 0.0, any_scale = 0.0;
  for (int line = Longitudinal() ? r.jstart : r.istart; line <= (Longitudinal() ? r.jend : r.iend); ++line) {
    double length = 0.0, levels = 0.0;
    if (!SectionLineSize(Longitudinal(), line, ViewBlockRef(), &length, &levels)) continue;
    // Each line gets its own scale, so the greatest width and the greatest depth may come from
    // different lines.
    const double sc = std::min(FrameWidth / length, FrameHeight / levels);
    wide = std::max(wide, length * sc);
    deep = std::max(deep, levels * sc);
    if (line == shown) shown_scale = sc;
    if (any_scale == 0.0) any_scale = sc;
  }
  if (!(wide > 0.0) || !(deep > 0.0)) return false;
  // The depth drawn at the zoom that fits the length into the area, stretched to a third of
  // the area's height when it is less.
  const double depth = deep * (area.x1 - area.x0) / wide;
  const double stretch = (area.y1 - area.y0) / 3.0 / depth;
  fit->vertical = stretch > 1.0 && std::isfinite(stretch) ? stretch : 1.0;
  // The vertical stretch is already written when this fails, so a fit that returned false must not
  // be used.
  if (!FitSpanInto(wide, deep * fit->vertical, 1.0, FrameHeight, area, &fit->scale, &fit->xoff, &fit->yoff)) return false;
  // Falls back to the first line that has a size when the shown one has none.
  fit->vector = StartArrowScale(shown_scale > 0.0 ? shown_scale : any_scale);
  return true;
}

void SectionFrame::OnGridShow(wxCommandEvent&) {
  GridShown = 1;
  Draw();
}

void SectionFrame::OnGridHide(wxCommandEvent&) {
  GridShown = 0;
  Draw();
}

void SectionFrame::OnFill(wxCommandEvent&) {
  FillShown = FillShown == 0 ? 1 : 0;
  Draw();
}

void SectionFrame::OnBlock1(wxCommandEvent&) {
  ViewBlockRef() = 1;
  Draw();
}

void SectionFrame::OnBlock2(wxCommandEvent&) {
  // A grid of one block has no block 2: nothing at all.
  if (NoBlocks < 2) return;
  ViewBlockRef() = 2;
  Draw();
}

void SectionFrame::OnHigher(wxCommandEvent&) {
  // Higher and Lower are not inverses: one of each leaves the scale at 1.3 * 0.8 = 1.04 times its
  // old value.
  VerticalScale *= 1.3;
  Draw();
}

void SectionFrame::OnLower(wxCommandEvent&) {
  VerticalScale *= 0.8;
  Draw();
}

void SectionFrame::OnVectors(wxCommandEvent& event) {
  if (ApplyVectorCommand(event.GetId(), &VectorsShown, &VectorScale)) Draw();
}

void SectionFrame::OnVariable(wxCommandEvent& event) {
  // The window's own list decides what an id means; an id bound in the event table but absent from
  // the list changes nothing and draws nothing. A refused variable leaves the old picture and
  // letter in place.
  int count = 0;
  const SectionVariableItem* items = Variables(&count);
  for (int k = 0; k < count; ++k) {
    const SectionVariableItem& item = items[k];
    if (item.id != event.GetId()) continue;
    if (item.letter == '\0') {
      FillShown = 0;  // "No variable": the letter stays
    } else {
      // A variable whose array this case lacks is never read.
      if (!SectionComputed(item.letter)) {
        RefuseNotComputed(item.label, this);
        return;
      }
      Variable = item.letter;
      if (item.fills) FillShown = 1;
    }
    Draw();
    return;
  }
}

void SectionFrame::OnNextLine(wxCommandEvent&) {
  // The limits come from block 1 whichever block is shown. At the last line the number stays and
  // the same section is drawn again.
  const BlockRecord& r = BlockTable[1];
  if (Longitudinal()) {
    if (P3Option2 < r.jend) ++P3Option2;
  } else {
    if (P3_1 < r.iend) ++P3_1;
  }
  Draw();
}

void SectionFrame::OnPreviousLine(wxCommandEvent&) {
  const BlockRecord& r = BlockTable[1];
  if (Longitudinal()) {
    if (P3Option2 > r.jstart) --P3Option2;
  } else {
    if (P3_1 > r.istart) --P3_1;
  }
  Draw();
}
