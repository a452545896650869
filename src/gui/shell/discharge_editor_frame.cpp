#include "gui/shell/discharge_editor_frame.h"

#include <wx/log.h>

#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/shell/main_frame.h"
#include "model/arrays.h"
#include "model/params_gkpw.h"
#include "model/runstate.h"

DischargeEditorFrame* DischargeEditorWindow = nullptr;
int DischargeGroupNo = 1;

namespace {

constexpr EditorColour kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

// Block b is drawn and picked: not outblocked, not the soil or slide block, inside the arrays.
bool Shown(int b) {
  const BlockRecord& r = BlockTable[b];
  return r.appendkind != 1 && r.special == 0 && BlockInGrid(b) && r.istart <= r.iend && r.jstart <= r.jend;
}

bool InPoints(int p) { return p >= 1 && p < PointCapacity; }

struct Segment {
  int x1, y1, x2, y2;
};

// Whether the segment meets the box [x0, x1] x [y0, y1] (Liang-Barsky clipping).
bool SegmentMeetsBox(const Segment& s, int x0, int y0, int x1, int y1) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(s.x1 - x0), static_cast<double>(x1 - s.x1), static_cast<double>(s.y1 - y0),
                       static_cast<double>(y1 - s.y1)};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0.0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(DischargeEditorFrame, EditorFrame)
  EVT_MENU(ID_DE_QUIT, DischargeEditorFrame::OnQuit)
  EVT_MENU(ID_DE_NUMBERS, DischargeEditorFrame::OnNumbers)
  EVT_MENU_RANGE(ID_DE_GROUP1, ID_DE_GROUP9, DischargeEditorFrame::OnGroup)
  EVT_MENU(ID_DE_SET_VALUES, DischargeEditorFrame::OnSetDischargeValues)
  EVT_MENU_RANGE(ID_DE_ONE_CELL, ID_DE_SIDE, DischargeEditorFrame::OnAddMode)
  EVT_MENU(ID_DE_REMOVE_ALL, DischargeEditorFrame::OnRemoveAll)
  EVT_MENU_RANGE(ID_DE_LEFT, ID_DE_DOWN, DischargeEditorFrame::OnMove)
  EVT_MENU_RANGE(ID_DE_ENLARGE, ID_DE_SHRINK, DischargeEditorFrame::OnScale)
  EVT_LEFT_DOWN(DischargeEditorFrame::OnMouse)
wxEND_EVENT_TABLE()
// clang-format on

DischargeEditorFrame::DischargeEditorFrame(const wxString& caption) : EditorFrame(caption) {
  DischargeGroupNo = 1;
  wxMenuBar* bar = new wxMenuBar;
  wxMenu* close = new wxMenu;
  close->Append(ID_DE_QUIT, "Quit DischargeEditor", "");
  bar->Append(close, "Close window");
  wxMenu* show = new wxMenu;
  show->Append(ID_DE_NUMBERS, "Numbers", "");
  bar->Append(show, "Show");
  wxMenu* groups = new wxMenu;
  for (int g = 1; g <= 9; ++g) groups->Append(ID_DE_GROUP1 + g - 1, EditorText("%d", g), "");
  bar->Append(groups, "Discharge group");
  wxMenu* define = new wxMenu;
  define->Append(ID_DE_SET_VALUES, "Set Discharge Values", "");
  define->Append(ID_DE_ONE_CELL, "Give Discharge Boundary 1 cell", "");
  define->Append(ID_DE_TEN_CELLS, "Give Discharge Boundary 10 cells", "");
  define->Append(ID_DE_SIDE, "Give Discharge Boundary Side", "");
  define->Append(ID_DE_REMOVE_ALL, "Remove all in group", "");
  bar->Append(define, "Define");
  wxMenu* move = new wxMenu;
  wxLogNull quiet;  // the toolkit's note that it refuses the arrow keys as accelerators
  move->Append(ID_DE_LEFT, "Left\tLeft", "");
  move->Append(ID_DE_RIGHT, "Right\tRight", "");
  move->Append(ID_DE_UP, "Up\tUp", "");
  move->Append(ID_DE_DOWN, "Down\tDown", "");
  bar->Append(move, "Move");
  wxMenu* scale = new wxMenu;
  scale->Append(ID_DE_ENLARGE, "Enlarge\tPgUp", "");
  scale->Append(ID_DE_SHRINK, "Shrink\tPgDn", "");
  bar->Append(scale, "Scale");
  SetMenuBar(bar);
}

DischargeEditorFrame::~DischargeEditorFrame() {
  if (DischargeEditorWindow == this) DischargeEditorWindow = nullptr;
}

void DischargeEditorFrame::ForgetWindow() {
  if (DischargeEditorWindow == this) DischargeEditorWindow = nullptr;
}

void DischargeEditorFrame::OnQuit(wxCommandEvent&) { Quit(); }

void DischargeEditorFrame::OnNumbers(wxCommandEvent&) {
  NumbersShown = NumbersShown == 0 ? 1 : 0;
  Draw();
}

void DischargeEditorFrame::OnGroup(wxCommandEvent& event) {
  DischargeGroupNo = event.GetId() - ID_DE_GROUP1 + 1;
  Draw();
}

void DischargeEditorFrame::OnSetDischargeValues(wxCommandEvent&) {
  dischargeBox* box = new dischargeBox(nullptr, 0);
  box->Show(true);
}

void DischargeEditorFrame::OnAddMode(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_DE_ONE_CELL: AddMode = 1; break;
    case ID_DE_TEN_CELLS: AddMode = 10; break;
    default: AddMode = 100; break;
  }
  Draw();
}

void DischargeEditorFrame::OnRemoveAll(wxCommandEvent&) {
  if (!EditAllowed()) return;
  if (DischargeGroupNo >= 1 && DischargeGroupNo <= 9) {
    DischargeGroups[DischargeGroupNo].surfaces = 0;
    DischargeGroups[DischargeGroupNo].xyno = 0;
  }
  Draw();
}

void DischargeEditorFrame::OnMove(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_DE_LEFT: XOffset -= 30; break;
    case ID_DE_RIGHT: XOffset += 30; break;
    case ID_DE_UP: YOffset += 30; break;
    default: YOffset -= 30; break;
  }
  Draw();
}

void DischargeEditorFrame::OnScale(wxCommandEvent& event) {
  const double sign = event.GetId() == ID_DE_ENLARGE ? 1.0 : -1.0;
  Scale *= event.GetId() == ID_DE_ENLARGE ? 1.2 : 0.8;
  XOffset += sign * 0.2 * (XOffset - FrameWidth / 2);
  YOffset += sign * 0.2 * (YOffset - FrameHeight / 2);
  Draw();
}

void DischargeEditorFrame::Draw() {
  if (quitting_) return;
  Paint([this](EditorPainter& p, int w, int h) { DrawPicture(p, w, h); });
}

void DischargeEditorFrame::DrawPicture(EditorPainter& p, int w, int h) {
  FrameWidth = w;
  FrameHeight = h;
  const bool grid = xcoord != nullptr && ycoord != nullptr;
  MinX = MinY = 1e20;
  MaxX = MaxY = -1e20;
  // The scale comes from the blocks' grid points from istart and jstart on; the sides are
  // drawn from the grid lines before them, which the first picture's fit takes in too.
  double fx0 = 1e20, fy0 = 1e20, fx1 = -1e20, fy1 = -1e20;
  if (grid)
    for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
      const BlockRecord& r = BlockTable[b];
      if (!InGrid(r.istart, r.jstart) || !InGrid(r.iend, r.jend)) continue;
      for (int i = r.istart - 1; i <= r.iend; ++i)
        for (int j = r.jstart - 1; j <= r.jend; ++j) {
          if (!InGrid(i, j)) continue;
          fx0 = std::min(fx0, xcoord[i][j]), fx1 = std::max(fx1, xcoord[i][j]);
          fy0 = std::min(fy0, ycoord[i][j]), fy1 = std::max(fy1, ycoord[i][j]);
          if (i < r.istart || j < r.jstart) continue;
          MinX = std::min(MinX, xcoord[i][j]);
          MaxX = std::max(MaxX, xcoord[i][j]);
          MinY = std::min(MinY, ycoord[i][j]);
          MaxY = std::max(MaxY, ycoord[i][j]);
        }
    }
  if (MinX > MaxX) MinX = MaxX = MinY = MaxY = 0.0;  // no grid point: an empty picture
  p.Clear(w, h);
  const double xr = MaxX - MinX + 1e-5, yr = MaxY - MinY + 1e-5, s0 = std::min(w / xr, h / yr);
  // The first picture with a grid fits it, centred, below the texts at the top, with room
  // for the labels at its right and lower sides; Enlarge, Shrink and Move go on from there. A
  // resized editor fits its block again and keeps the zoom and pan given since the last fit
  // (both about the window's centre, as Enlarge and Shrink zoom).
  if ((!fitted_ || w != fit_w_ || h != fit_h_) && fx1 > fx0 && MaxX >= MinX) {
    const double zoom = fitted_ ? Scale / fit_scale_ : 1.0;
    const double pan_x = fitted_ ? XOffset - fit_w_ / 2.0 - zoom * (fit_x_ - fit_w_ / 2.0) : 0.0;
    const double pan_y = fitted_ ? YOffset - fit_h_ / 2.0 - zoom * (fit_y_ - fit_h_ / 2.0) : 0.0;
    double scale = 1.0;
    int xo = 0, yo = 0;
    if (FitSpanInto(fx1 - fx0 + 1e-5, fy1 - fy0 + 1e-5, s0, h, DischargeEditorDataArea(w, h), &scale, &xo, &yo)) {
      // The fit puts the lowest drawn point at the offsets; the mapping counts from MinX, MinY.
      const double s = s0 * scale;
      fit_scale_ = scale, fit_x_ = xo + s * (MinX - fx0), fit_y_ = yo + s * (MinY - fy0), fit_w_ = w, fit_h_ = h;
      Scale = scale * zoom;
      XOffset = w / 2.0 + zoom * (fit_x_ - w / 2.0) + pan_x;
      YOffset = h / 2.0 + zoom * (fit_y_ - h / 2.0) + pan_y;
      fitted_ = true;
    }
  }
  DrawScale = s0 * Scale + 1e-5;
  auto sx = [&](double x) { return ClampPixel(std::trunc(XOffset + (x - MinX) * DrawScale)); };
  auto sy = [&](double y) { return ClampPixel(std::trunc(FrameHeight - YOffset - (y - MinY) * DrawScale)); };
  p.SetTextColour(kBlue);
  LabelPlaces labels;
  // The texts at the top keep their places.
  auto keep_text = [&](const std::string& text, int x, int y) {
    int tw = 0, th = 0;
    p.TextSize(text, &tw, &th);
    labels.Take(x, y, tw, th);
  };
  keep_text("Discharge Editor", 50, 50);
  if (AddMode == 1) keep_text("Add Discharges", 50, 30);
  if (HitI > 0) keep_text(EditorText("Hit point (%d,%d)", HitI, HitJ), 50, 80);
  // The hit text of a pick has its place first.
  std::string hit_text;
  if (grid && HitI > 0 && InGrid(HitI, HitJ)) {
    hit_text = EditorText("Hit (%d,%d)", HitI, HitJ);
    int tw = 0, th = 0;
    p.TextSize(hit_text, &tw, &th);
    labels.Take(sx(xcoord[HitI][HitJ]), sy(ycoord[HitI][HitJ]), tw, th);
  }

  // Every line of the picture, so that the labels are put off all of them: the block sides,
  // the ticks and the group faces.
  std::vector<Segment> lines;
  struct Label {
    std::string text;
    int cx, cy, tx, ty;
  };
  std::vector<Label> wanted;
  if (grid)
    for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
      if (!Shown(b)) continue;
      const BlockRecord& r = BlockTable[b];
      // Sides in the order i-start, i-end, j-start, j-end: face k between grid points a and c,
      // its tick from c one cell into the block (to t).
      for (int side : {3, 4, 1, 2}) {
        const bool iside = side >= 3;
        const int first = iside ? r.jstart : r.istart, last = iside ? r.jend : r.iend;
        for (int k = first; k <= last; ++k) {
          int ai, aj, ci, cj, ti, tj;
          if (side == 3) { ai = r.istart - 1; aj = k - 1; ci = ai; cj = k; ti = r.istart; tj = k; }
          else if (side == 4) { ai = r.iend; aj = k - 1; ci = ai; cj = k; ti = r.iend - 1; tj = k; }
          else if (side == 1) { ai = k - 1; aj = r.jstart - 1; ci = k; cj = aj; ti = k; tj = r.jstart; }
          else { ai = k - 1; aj = r.jend; ci = k; cj = aj; ti = k; tj = r.jend - 1; }
          const int ax = sx(xcoord[ai][aj]), ay = sy(ycoord[ai][aj]);
          const int cx = sx(xcoord[ci][cj]), cy = sy(ycoord[ci][cj]);
          const int tx = sx(xcoord[ti][tj]), ty = sy(ycoord[ti][tj]);
          p.SetPen(kBlack, 1);
          if (ay > 50 && cy > 50) p.Line(ax, ay, cx, cy), lines.push_back({ax, ay, cx, cy});
          p.SetPen(k % 10 == 0 ? kRed : kBlack, k % 10 == 0 ? 2 : 1);
          if (cy > 50 && ty > 50) p.Line(cx, cy, tx, ty), lines.push_back({cx, cy, tx, ty});
          if (k % 10 == 0 && NumbersShown == 1 && cy > 50) wanted.push_back({EditorText("%d,%d", ci, cj), cx, cy, tx, ty});
        }
      }
    }
  struct GroupFace {
    EditorColour colour;
    Segment line;
  };
  std::vector<GroupFace> group_faces;
  if (Px != nullptr && Py != nullptr && Fpoint1 != nullptr && Fpoint3 != nullptr)
    for (int g = 1; g <= 9; ++g) {
      const DischargeGroup& group = DischargeGroups[g];
      if (group.surfaces <= 0) continue;
      const int n = std::min(group.surfaces, kGroupMaxSurfaces);
      for (int s = 0; s < n; ++s) {
        const int f = group.surf[s];
        if (f < 1 || f >= SurfaceCapacity) continue;
        const int a = Fpoint1[f], c = Fpoint3[f];
        if (!InPoints(a) || !InPoints(c)) continue;
        const int ay = sy(Py[a]), cy = sy(Py[c]);
        if (ay > 50 && cy > 50) {
          group_faces.push_back({group.inflow == 1 ? kBlue : kGreen, {sx(Px[a]), ay, sx(Px[c]), cy}});
          lines.push_back(group_faces.back().line);
        }
      }
    }
  // Every tenth face is labelled where the label finds room beside the others, outside the
  // block, inside the window and clear of every line (sides, ticks, group faces) by two
  // pixels: first at its place beside the face's end (above the upper side, below the lower,
  // left of the left, right of the right), else further out along the tick's direction, which
  // on a curved block is not that of the window's axes.
  for (const Label& l : wanted) {
    int tw = 0, th = 0;
    p.TextSize(l.text, &tw, &th);
    const int dx = l.cx - l.tx, dy = l.cy - l.ty;
    int lx = l.cx + 3, ly = dy > 0 ? l.cy + 3 : l.cy - th - 3;
    if (std::abs(dx) > std::abs(dy)) lx = dx > 0 ? l.cx + 3 : l.cx - tw - 3, ly = l.cy - th / 2;
    std::vector<std::pair<int, int>> places{{lx, ly}};
    const double len = std::hypot(dx, dy);
    if (len > 0.0) {
      const double ux = dx / len, uy = dy / len;
      const double reach = 3.0 + std::fabs(ux) * tw / 2.0 + std::fabs(uy) * th / 2.0;
      for (double more : {0.0, 4.0, 8.0, 14.0, 22.0, 32.0}) {
        const double mx = l.cx + ux * (reach + more), my = l.cy + uy * (reach + more);
        places.push_back({static_cast<int>(std::lround(mx - tw / 2.0)), static_cast<int>(std::lround(my - th / 2.0))});
      }
    }
    for (const auto& [x, y] : places) {
      if (x < 0 || y <= 50 || x + tw > w || y + th > h) continue;
      bool crossed = false;
      for (const Segment& g : lines) crossed = crossed || SegmentMeetsBox(g, x - 2, y - 2, x + tw + 2, y + th + 2);
      if (crossed || !labels.Take(x, y, tw, th)) continue;
      p.Text(l.text, x, y);
      break;
    }
  }
  if (grid && HitI > 0 && InGrid(HitI, HitJ)) {
    p.SetTextColour(kRed);
    p.Text(hit_text, sx(xcoord[HitI][HitJ]), sy(ycoord[HitI][HitJ]));
  }
  for (const GroupFace& f : group_faces) {
    p.SetPen(f.colour, 2);
    p.Line(f.line.x1, f.line.y1, f.line.x2, f.line.y2);
  }
  if (AddMode == 1) p.Text("Add Discharges", 50, 30);  // above the editor's name
  if (HitI > 0) {
    p.SetTextColour(kBlack);
    p.Text(EditorText("Hit point (%d,%d)", HitI, HitJ), 50, 80);
  }
  p.SetTextColour(kBlack);
  p.Text("Discharge Editor", 50, 50);
}

void DischargeEditorFrame::OnMouse(wxMouseEvent& event) {
  event.Skip();
  if (event.LeftDown()) Pick(event.GetX(), event.GetY());
}

void DischargeEditorFrame::Pick(int u, int v) {
  HitI = 0;
  PickX = u;
  PickY = v;
  if (NoBlocks < 1 || xcoord == nullptr || !(DrawScale > 0.0)) return;
  const double x = WorldX(u), y = WorldY(v);
  // As the grid editor's point pick: the face whose mid-point lies within kFacePickPixels of
  // the pointer on the screen, in x and in y, whatever the zoom; of several, the nearest.
  const double tolerance = kFacePickPixels / DrawScale;
  struct Face {
    int block = 0, side = 0, i = 0, k = 0;
    double distance = 0.0;
  } best;
  auto consider = [&](int b, int side, int i, int k, int ai, int aj, int ci, int cj) {
    if (!InGrid(ai, aj) || !InGrid(ci, cj)) return;
    const double xm = 0.5 * (xcoord[ai][aj] + xcoord[ci][cj]), ym = 0.5 * (ycoord[ai][aj] + ycoord[ci][cj]);
    const double ex = std::fabs(xm - x), ey = std::fabs(ym - y);
    if (!(ex < tolerance && ey < tolerance)) return;
    const double distance = std::hypot(ex, ey);
    if (best.block == 0 || distance < best.distance) best = {b, side, i, k, distance};
  };
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    if (!Shown(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int k = r.istart; k <= r.iend; ++k) consider(b, 1, k, r.jstart - 1, k - 1, r.jstart - 1, k, r.jstart - 1);
    for (int k = r.istart; k <= r.iend; ++k) consider(b, 2, k, r.jend, k - 1, r.jend, k, r.jend);
    for (int side : {3, 4}) {
      const int i = side == 3 ? r.istart - 1 : r.iend;
      for (int k = r.jstart; k <= r.jend; ++k) consider(b, side, i, k, i, k - 1, i, k);
    }
  }
  if (best.block == 0) return;
  const int group = DischargeGroupNo;
  if (best.side <= 2) {
    AddFace(best.i, best.k, best.block, group, best.side);
  } else {
    // Sides 3 and 4 by AddMode: one cell, ten cells (to the side's end) or the whole side.
    const BlockRecord& r = BlockTable[best.block];
    const int k = best.k;
    const int to = AddMode == 1 ? k : AddMode == 10 ? std::min(k + 9, r.jend) : r.jend;
    const int from = AddMode == 100 ? r.jstart : k;
    if (AddMode != 0)
      for (int n = from; n <= to; ++n) AddFace(best.i, n, best.block, group, best.side);
  }
  Draw();
  // The hit texts belong to the drawing that follows the pick only.
  HitI = 0;
}

void DischargeEditorFrame::AddFace(int i, int j, int block, int group, int side) {
  HitI = i;
  HitJ = j;
  if (AddMode == 0 || group < 1 || group > 9 || block < 1 || block >= kBlockTableSize) return;
  if (!FaceEditAllowed()) return;
  const BlockRecord& r = BlockTable[block];
  if (!((i == r.istart - 1 && side == 3) || (i == r.iend && side == 4) || (j == r.jstart - 1 && side == 1) ||
        (j == r.jend && side == 2)))
    return;
  const int ci = side == 3 ? i + 1 : i, cj = side == 1 ? j + 1 : j;
  // The face's two grid points.
  const int ai = side >= 3 ? i : i - 1, aj = side >= 3 ? j - 1 : j;
  if (!InGrid(ci, cj) || !InGrid(ai, aj) || !InGrid(i, j) || StructLevels < 1) return;
  DischargeGroup& g = DischargeGroups[group];
  const int bed = BedCellOf[ci][cj];
  if ((side == 3 || side == 4) && g.xyno > 0 && g.xyno <= kGroupMaxBedCells && g.bedcells[g.xyno - 1] == bed) return;

  // The column's faces of this side, bottom cell first; the walk stops after znumber + 2 cells.
  const int* face_of = side == 3 ? Csurfw : side == 4 ? Csurfe : side == 1 ? Csurfs : Csurfn;
  std::vector<int> faces;
  const double bottom = zval[ci][cj][0];
  int c = bottom >= 1 && bottom < CellCapacity ? static_cast<int>(bottom) : 0;
  for (int steps = 0; c >= 1 && c < CellCapacity && steps < znumber + 2; ++steps) {
    faces.push_back(face_of[c]);
    c = Ccellt[c];
  }
  const double xm = 0.5 * (xcoord[ai][aj] + xcoord[i][j]), ym = 0.5 * (ycoord[ai][aj] + ycoord[i][j]);
  // A column already in the group is not added again: its point or its bottom face is there.
  for (int n = 0; n < g.xyno && n < kGroupMaxPoints; ++n)
    if (g.x[n] == xm && g.y[n] == ym) return;
  if (!faces.empty())
    for (int n = 0; n < g.surfaces && n < kGroupMaxSurfaces; ++n)
      if (g.surf[n] == faces.front()) return;
  // Room first: the point, its bed cell and every face of the column.
  if (g.xyno < 0 || g.surfaces < 0 || g.xyno >= kGroupMaxPoints || g.xyno >= kGroupMaxBedCells ||
      g.surfaces + static_cast<long>(faces.size()) > kGroupMaxSurfaces) {
    ::SetStatusText("The discharge group is full ");
    if (MainFrame != nullptr) MainFrame->DrawStatus();
    return;
  }
  for (size_t n = 0; n < faces.size(); ++n) {
    g.surf[g.surfaces] = faces[n];
    g.ncells[g.surfaces] = static_cast<int>(n) + 1;
    ++g.surfaces;
    if (Fflagflow != nullptr && faces[n] >= 1 && faces[n] < SurfaceCapacity) Fflagflow[faces[n]] = 1;
  }
  g.bedcells[g.xyno] = bed;
  g.x[g.xyno] = xm;
  g.y[g.xyno] = ym;
  ++g.xyno;
}

PictureArea DischargeEditorDataArea(int w, int h) { return {50, 125, w - 50, h - 40}; }

void OpenDischargeEditor() {
  if (DischargeEditorWindow != nullptr) return;
  const std::string caption = "KORVU 2wx Discharge Editor case " + GetTitle();
  DischargeEditorFrame* frame = new DischargeEditorFrame(wxString::FromUTF8(caption.c_str()));
  DischargeEditorWindow = frame;
  frame->SetBackgroundColour(*wxWHITE);
  frame->Show(true);
  frame->Draw();
}

// ---- dischargeBox ----

dischargeBox::dischargeBox(wxWindow*, wxWindowID)
    : EditorDialog("Give data for discharge group", "Give discharge data", 267),
      group_(DischargeGroupNo >= 1 && DischargeGroupNo <= 9 ? DischargeGroupNo : 1) {
  const DischargeGroup& g = DischargeGroups[group_];
  Label("Discharge (m3/s)", 72, 42, "ID_STATICTEXT1");
  Label("Inflow", 72, 82, "ID_STATICTEXT2");
  Label("Zero gradient", 72, 130, "ID_STATICTEXT3");
  Label("Only bed cell", 72, 170, "ID_STATICTEXT3");
  Discharge = Field(EditorText("%g", g.discharge * 0.001), 168, 42, "ID_TEXTCTRL1");
  Inflow = new wxCheckBox(this, wxWindow::NewControlId(), " ", wxPoint(168, 82), wxDefaultSize, 0,
                          wxDefaultValidator, " ");
  ZeroGradient = new wxCheckBox(this, wxWindow::NewControlId(), " ", wxPoint(168, 130), wxDefaultSize, 0,
                                wxDefaultValidator, " ");
  OnlyBedCell = new wxCheckBox(this, wxWindow::NewControlId(), " ", wxPoint(168, 170), wxDefaultSize, 0,
                               wxDefaultValidator, " ");
  Button("OK", 40, 208, "ID_BUTTON1")->Bind(wxEVT_BUTTON, &dischargeBox::OnOK, this);
  Button("Cancel", 184, 208, "ID_BUTTON2")->Bind(wxEVT_BUTTON, &dischargeBox::OnCancel, this);
  Inflow->SetValue(g.inflow == 1);
  ZeroGradient->SetValue(g.zerograd == 1);
  OnlyBedCell->SetValue(g.levels == 2);
}

void dischargeBox::OnOK(wxCommandEvent&) {
  DischargeGroup& g = DischargeGroups[group_];
  double v = 0.0;
  const FieldNumber read = ReadFieldNumber(Discharge->GetValue(), &v);
  if (read == FieldNumber::kNonFinite || (read == FieldNumber::kFinite && !std::isfinite(1000 * v))) {
    Refuse("Give a finite number for the discharge");
    return;
  }
  if (!EditAllowed()) {
    Refuse("Not while a computation runs or without a grid");
    return;
  }
  if (read == FieldNumber::kFinite) g.discharge = 1000 * v;
  g.inflow = Inflow->GetValue() ? 1 : 0;
  g.zerograd = ZeroGradient->GetValue() ? 1 : 0;
  g.levels = OnlyBedCell->GetValue() ? 2 : 200;
  Close(true);
}

void dischargeBox::OnCancel(wxCommandEvent&) { Close(true); }
