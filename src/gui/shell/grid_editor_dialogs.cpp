/*
 * Small free-standing windows in which the user types grid sizes, levels and coordinates for the
 * grid editor. Each OK handler parses its fields with ReadFieldNumber, refuses non-finite input
 * while leaving the box open, and otherwise stores the values in the model's global variables and
 * closes. The boxes are not modal and have no parent, so the grid, the worker and the editor
 * window may all change while one is open. That is why the handlers that write grid arrays ask
 * EditAllowed at the moment of OK, and why the editor pointer is tested before each use.
 */
#include "gui/shell/grid_editor_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/shell/grid_editor_frame.h"
#include "model/arrays.h"
#include "model/geodata.h"
#include "model/log.h"
#include "model/params_gkpw.h"
#include "model/runstate.h"
#include "model/shared_values.h"

namespace {

wxString Shown(const char* fmt, double v) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, v);
  return text;
}

// The editor may have been closed while the box stayed open.
void RedrawEditor() {
  if (GridEditorWindow != nullptr) GridEditorWindow->Draw();
}

// The four numbers of a grid point that coordinateBox shows.
bool PointValues(int i, int j, double* v) {
  // The water level is read at layer znumber and the bed at layer 1, so znumber must be a valid
  // layer index. On false, v is left as it was.
  if (xcoord == nullptr || zval == nullptr || !InGrid(i, j) || znumber < 1 || znumber >= StructLevels) return false;
  v[0] = xcoord[i][j];
  v[1] = ycoord[i][j];
  v[2] = zval[i][j][znumber];
  v[3] = zval[i][j][1];
  return true;
}

}  // namespace

// Reads the leading number and ignores what follows it, so "12 m" gives 12. Without a number
// *value stays untouched, which lets callers preload it with the current setting. "inf", "nan" and
// an overflowing "1e999" do overwrite *value, so the result must be tested before the value is
// used.
FieldNumber ReadFieldNumber(const wxString& field, double* value) {
  const std::string text = field.ToStdString();
  const char* start = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  if (end == start) return FieldNumber::kNone;
  *value = v;
  return std::isfinite(v) ? FieldNumber::kFinite : FieldNumber::kNonFinite;
}

EditorDialog::EditorDialog(const wxString& caption, const wxString& name, int client_height)
    : wxFrame(nullptr, 0, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, name) {
  SetClientSize(307, client_height);
  // In a box 267 high the message stands at y = 245, below the buttons at 208.
  message_ = new wxStaticText(this, wxWindow::NewControlId(), "", wxPoint(10, client_height - 22));
}

wxTextCtrl* EditorDialog::Field(const wxString& text, int x, int y, const char* name) {
  return new wxTextCtrl(this, wxWindow::NewControlId(), text, wxPoint(x, y), wxDefaultSize, 0,
                        wxDefaultValidator, name);
}

void EditorDialog::Label(const wxString& text, int x, int y, const char* name) {
  // A label that would run under the fields (x = 168) moves left until it ends before them,
  // so that it is read whole.
  constexpr int kFieldX = 168, kGap = 6, kMargin = 8;
  wxStaticText* label = new wxStaticText(this, wxWindow::NewControlId(), text, wxPoint(x, y), wxDefaultSize, 0, name);
  const int width = label->GetBestSize().x;
  // A label at x = 55 that is 130 wide would end at 185, past the limit of 162, so it moves to 168
  // - 6 - 130 = 32. One 170 wide would get -8 and is held at the margin of 8.
  if (x < kFieldX && x + width > kFieldX - kGap) label->Move(std::max(kMargin, kFieldX - kGap - width), y);
}

wxButton* EditorDialog::Button(const wxString& label, int x, int y, const char* name) {
  return new wxButton(this, wxWindow::NewControlId(), label, wxPoint(x, y), wxDefaultSize, 0, wxDefaultValidator,
                      name);
}

// Looks at direct children only and returns the first match, or nullptr if no button has that
// label.
wxButton* EditorDialog::ButtonLabelled(const wxString& label) const {
  for (wxWindow* child : GetChildren())
    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label) return button;
  return nullptr;
}

// ---- gridBox ----

gridBox::gridBox() : EditorDialog("Give grid size (2D)", "Give grid size (2D)", 267) {
  // The label takes the width of its text, so that it is read whole.
  new wxStaticText(this, wxWindow::NewControlId(), "Give integers for initial grid size", wxPoint(46, 32),
                   wxDefaultSize, 0, "ID_STATICTEXT4");
  Label("No. Cross-sections", 55, 72, "ID_STATICTEXT1");
  CrossSections = Field("9", 168, 72, "ID_TEXTCTRL1");
  Label("No. points in Cs", 55, 112, "ID_STATICTEXT2");
  PointsInCs = Field("6", 168, 112, "ID_TEXTCTRL2");
  Label("Waterlevel", 55, 160, "ID_STATICTEXT3");
  Waterlevel = Field(Shown("%g", WaterLevel), 168, 160, "ID_TEXTCTRL3");
  Button("OK", 40, 208, "ID_BUTTON1")->Bind(wxEVT_BUTTON, &gridBox::OnOK, this);
  Button("Cancel", 184, 208, "ID_BUTTON2")->Bind(wxEVT_BUTTON, &gridBox::OnCancel, this);
  Bind(wxEVT_CLOSE_WINDOW, &gridBox::OnClose, this);
}

// Goes through Close so that OnClose can end the new-block mode on this path too.
void gridBox::OnCancel(wxCommandEvent&) { Close(true); }

void gridBox::OnClose(wxCloseEvent&) {
  // Without a block made here, the new-block mode of the editor ends: four corner clicks
  // must not complete the last existing block.
  if (!done_ && GridEditorWindow != nullptr) GridEditorWindow->DisarmNewBlock();
  // Handling the close event replaces the default handler, so the window has to be destroyed here.
  Destroy();
}

// The typed values and the array limits are all checked before the first global is assigned, so
// those refusals leave the model unchanged.
void gridBox::OnOK(wxCommandEvent&) {
  if (!EditAllowed()) {
    Refuse("Not while a computation runs or without a grid");
    return;
  }
  double c = 0, pts = 0, level = NewBlockLevel;
  if (ReadFieldNumber(CrossSections->GetValue(), &c) != FieldNumber::kFinite ||
      ReadFieldNumber(PointsInCs->GetValue(), &pts) != FieldNumber::kFinite) {
    Refuse("Give whole numbers for the grid size");
    return;
  }
  const FieldNumber lf = ReadFieldNumber(Waterlevel->GetValue(), &level);
  if (lf == FieldNumber::kNonFinite) {
    Refuse("Give a finite number for the water level");
    return;
  }
  // Unlike the two counts, the water level may be left blank; it then falls back to NewBlockLevel.
  if (lf == FieldNumber::kNone) level = NewBlockLevel;
  // Truncated before the minimum test, so 1.9 counts as 1 and is refused. The counts stay doubles
  // until the limits are checked, because a huge entry would not fit an int.
  c = std::trunc(c);
  pts = std::trunc(pts);
  if (c < 2 || pts < 2) {
    Refuse("At least 2 cross-sections and 2 points in each");
    return;
  }
  const int b = NoBlocks + 1;
  if (b >= kBlockTableSize) {
    Refuse("No room for another block (at most 99)");
    return;
  }
  // The new block is placed beside the last one in the j direction. If that block has jend = 6, g
  // is 8 and the new points start at j = 9, leaving columns 7 and 8 between them; the first block
  // has g = 0 and starts at 1.
  const int g = b > 1 ? BlockTable[b - 1].jend + 2 : 0;
  const double jend = g + pts;
  // For 9 cross-sections and 6 points with g = 0, inumber must be at least 11, jnumber 8,
  // StructRows 12 and StructCols 9. These limits keep the corner and water level writes below
  // inside the arrays.
  if (c >= inumber - 1 || jend >= jnumber - 1 || c + 2 >= StructRows || jend + 2 >= StructCols) {
    // Counts too large for the arrays of G 1: said in "boogie" as the log always did, and
    // in the dialog; the program and the unsaved edits go on.
    const double ci = std::min(c, 1e9) + 2, ji = std::min(jend, 1e9) + 2;
    // Both numbers were capped near 1e9 above, which keeps the casts within int.
    LogTry("Error in allocation of array sizes. Increase 2D grid size on the G 1 data set to at least %d %d\n\n",
           static_cast<int>(ci), static_cast<int>(ji));
    char text[160];
    std::snprintf(text, sizeof text, "Increase G 1 to at least %d %d", static_cast<int>(ci), static_cast<int>(ji));
    Refuse(text);
    return;
  }
  const int C = static_cast<int>(c), P = static_cast<int>(pts);
  NewBlockCrossSections = C;
  NewBlockPointsInCs = P;
  NewBlockLevel = level;
  // The new record must land at index b, since g and the limits were worked out for that block.
  if (AppendBlockRecord() != b) {
    Refuse("No room for another block (at most 99)");
    return;
  }
  WaterLevel = NewBlockLevel;
  BlockRecord& r = BlockTable[b];
  // Block records start one above their first grid line: with C = 9, P = 6 and g = 0 the record
  // reads 2..9 by 2..6 and covers the points 1..9 by 1..6.
  r.istart = 2;
  r.iend = C;
  r.jstart = g + 2;
  r.jend = g + P;
  SetEditorBlockFields(b, NewBlockLevel);
  BlockID = b;
  // With geodata points present, the block is stretched over their bounding box and its corners
  // take the lowest z as bed level. Without them the coordinates are not set here.
  if (NoGeoPoints > 0 && GeoX != nullptr) {
    double xmin = 1e20, xmax = -1e20, ymin = 1e20, ymax = -1e20, zmin = 1e20;
    for (int k = 0; k < NoGeoPoints && k < GeoCapacity; ++k) {
      xmin = std::min(xmin, GeoX[k]);
      xmax = std::max(xmax, GeoX[k]);
      ymin = std::min(ymin, GeoY[k]);
      ymax = std::max(ymax, GeoY[k]);
      zmin = std::min(zmin, GeoZ[k]);
    }
    // The corners run around the block, and the two index arrays and two coordinate arrays must
    // keep the same order: (1, g + 1) gets (xmin, ymin), and (C, g + P) gets (xmax, ymax).
    const int ci[4] = {1, C, C, 1}, cj[4] = {g + 1, g + 1, g + P, g + P};
    const double cx[4] = {xmin, xmax, xmax, xmin}, cy[4] = {ymin, ymin, ymax, ymax};
    for (int n = 0; n < 4; ++n) {
      xcoord[ci[n]][cj[n]] = cx[n];
      ycoord[ci[n]][cj[n]] = cy[n];
      zval[ci[n]][cj[n]][1] = zmin;
    }
    FillBlockFromCorners();
  }
  // Writes layers znumber and znumber + 1, so both must exist. It comes after the fill, so these
  // layers end at the water level whatever was there before.
  if (znumber + 1 < StructLevels)
    for (int i = 1; i <= C; ++i)
      for (int j = g + 1; j <= g + P; ++j) zval[i][j][znumber] = zval[i][j][znumber + 1] = WaterLevel;
  // Must be set before Close, or OnClose would disarm the new-block mode although a block was
  // made.
  done_ = true;
  RedrawEditor();
  Close(true);
}

// ---- geodataBox ----

geodataBox::geodataBox() : EditorDialog("Give level in meters", "Give geodatas", 267) {
  Label("vertical level", 72, 72, "ID_STATICTEXT1");
  Level = Field(Shown("%g", GeodataLevel), 168, 72, "ID_TEXTCTRL1");
  Button("OK", 40, 208, "ID_BUTTON1")->Bind(wxEVT_BUTTON, &geodataBox::OnOK, this);
  Button("Cancel", 184, 208, "ID_BUTTON2")->Bind(wxEVT_BUTTON, &geodataBox::OnCancel, this);
}

// A field without a number keeps the present GeodataLevel, and OK still switches AddGeodataMode
// on. No grid array is touched here.
void geodataBox::OnOK(wxCommandEvent&) {
  double v = GeodataLevel;
  if (ReadFieldNumber(Level->GetValue(), &v) == FieldNumber::kNonFinite) {
    Refuse("Give a finite number for the level");
    return;
  }
  GeodataLevel = v;
  AddGeodataMode = 1;
  NewWaterLevel = GeodataLevel;
  Close(true);
}

void geodataBox::OnCancel(wxCommandEvent&) { Close(true); }

// ---- gridScaleBox ----

gridScaleBox::gridScaleBox() : EditorDialog("Give max and min levels", "Give max and min levels", 267) {
  new wxStaticText(this, wxWindow::NewControlId(), "Give max and min levels for scaling", wxPoint(46, 32),
                   wxDefaultSize, 0, "ID_STATICTEXT4");  // as wide as its text
  Label("Max level", 55, 72, "ID_STATICTEXT1");
  MaxLevel = Field(Shown("%g", GeoColourMax), 168, 72, "ID_TEXTCTRL1");
  Label("Min level", 55, 112, "ID_STATICTEXT2");
  MinLevel = Field(Shown("%g", GeoColourMin), 168, 112, "ID_TEXTCTRL2");
  Button("OK", 40, 208, "ID_BUTTON1")->Bind(wxEVT_BUTTON, &gridScaleBox::OnOK, this);
  Button("Cancel", 184, 208, "ID_BUTTON2")->Bind(wxEVT_BUTTON, &gridScaleBox::OnCancel, this);
}

void gridScaleBox::OnOK(wxCommandEvent&) {
  double top = GeoColourMax, bottom = GeoColourMin;
  if (ReadFieldNumber(MaxLevel->GetValue(), &top) == FieldNumber::kNonFinite ||
      ReadFieldNumber(MinLevel->GetValue(), &bottom) == FieldNumber::kNonFinite) {
    Refuse("Give finite numbers for the levels");
    return;
  }
  // Truncation comes before the comparison: 12.8 and 12.1 both become 12 and are refused. A field
  // without a number keeps its current limit.
  top = std::trunc(top);
  bottom = std::trunc(bottom);
  // The colour factor divides by the range: a range of whole metres that is not positive
  // would overflow it.
  if (!(top > bottom)) {
    Refuse("The max level must be above the min level");
    return;
  }
  GeoColourMax = top;
  GeoColourMin = bottom;
  UserColourRange = 1;
  RedrawEditor();
  Close(true);
}

// Cancel is not neutral: it switches the user's colour range off, though the stored limits stay.
void gridScaleBox::OnCancel(wxCommandEvent&) {
  UserColourRange = 0;
  Close(true);
}

// ---- coordinateBox ----

coordinateBox::coordinateBox() : EditorDialog("Give coordinates in meters", "Give coordinates", 400) {
  double v[4] = {0, 0, 0, 0};
  // If the picked point cannot be read, the zeros set above are shown.
  PointValues(PickI, PickJ, v);
  char text[32];
  Label("cross-section", 72, 70, "ID_STATICTEXT2");
  std::snprintf(text, sizeof text, "%d", PickI);
  CrossSection = Field(text, 168, 70, "ID_TEXTCTRL5");
  Label("lateral line", 72, 110, "ID_STATICTEXT3");
  std::snprintf(text, sizeof text, "%d", PickJ);
  LateralLine = Field(text, 168, 110, "ID_TEXTCTRL6");
  Label("x-coordinate", 72, 150, "ID_STATICTEXT1");
  X = Field(Shown("%g", v[0]), 168, 150, "ID_TEXTCTRL1");
  Label("y-coordinate", 72, 190, "ID_STATICTEXT2");
  Y = Field(Shown("%g", v[1]), 168, 190, "ID_TEXTCTRL2");
  Label("z_waterlevel", 72, 230, "ID_STATICTEXT3");
  ZWater = Field(Shown("%g", v[2]), 168, 230, "ID_TEXTCTRL3");
  Label("z_bed", 72, 270, "ID_STATICTEXT1");
  ZBed = Field(Shown("%g", v[3]), 168, 270, "ID_TEXTCTRL4");
  Button("Get", 20, 330, "ID_BUTTON3")->Bind(wxEVT_BUTTON, &coordinateBox::OnGet, this);
  Button("OK", 120, 330, "ID_BUTTON1")->Bind(wxEVT_BUTTON, &coordinateBox::OnOK, this);
  Button("Cancel", 220, 330, "ID_BUTTON2")->Bind(wxEVT_BUTTON, &coordinateBox::OnCancel, this);
}

// Loads the typed point into the four value fields and leaves the grid alone. ToLong accepts whole
// numbers only, so "3.5" ends the handler, as does a point beyond iend or jend of block 1.
void coordinateBox::OnGet(wxCommandEvent&) {
  long i = 0, j = 0;
  if (!CrossSection->GetValue().ToLong(&i, 10) || !LateralLine->GetValue().ToLong(&j, 10)) return;
  if (NoBlocks < 1 || i < 1 || j < 1 || i > BlockTable[1].iend || j > BlockTable[1].jend) return;
  double v[4];
  if (!PointValues(static_cast<int>(i), static_cast<int>(j), v)) return;
  X->SetValue(Shown("%lf", v[0]));
  Y->SetValue(Shown("%lf", v[1]));
  ZWater->SetValue(Shown("%lf", v[2]));
  ZBed->SetValue(Shown("%lf", v[3]));
}

void coordinateBox::OnOK(wxCommandEvent&) {
  double v[4];
  FieldNumber read[4];
  wxTextCtrl* fields[4] = {X, Y, ZWater, ZBed};
  // All four fields are checked before any is stored, so a non-finite entry cannot leave a point
  // half changed.
  for (int n = 0; n < 4; ++n) {
    read[n] = ReadFieldNumber(fields[n]->GetValue(), &v[n]);
    if (read[n] == FieldNumber::kNonFinite) {
      Refuse("Give finite numbers for the coordinates");
      return;
    }
  }
  long i = 0, j = 0;
  const bool indexed = CrossSection->GetValue().ToLong(&i, 10) && LateralLine->GetValue().ToLong(&j, 10);
  if (indexed && i >= 1 && j >= 1 && i < StructRows && j < StructCols) {
    if (!EditAllowed()) {
      Refuse("Not while a computation runs or without a grid");
      return;
    }
    const int I = static_cast<int>(i), J = static_cast<int>(j);
    // Each value is stored on its own, so a blank field leaves that part of the point as it was.
    if (read[0] == FieldNumber::kFinite) xcoord[I][J] = v[0];
    if (read[1] == FieldNumber::kFinite) ycoord[I][J] = v[1];
    if (read[2] == FieldNumber::kFinite && znumber < StructLevels) zval[I][J][znumber] = v[2];
    if (read[3] == FieldNumber::kFinite && StructLevels > 1) zval[I][J][1] = v[3];
    const int last = NoMovePointCount;
    // The list is used from index 1, so the count is also the index of its last entry. Only that
    // entry is compared: pressing OK twice for one point adds it once, but a point recorded
    // earlier can appear again.
    const bool differs = last < 1 || NoMovePointsI[last] != I || NoMovePointsJ[last] != J;
    const BlockRecord& r = BlockTable[1];
    // Only points on the edge of block 1 are recorded. For a block covering 1..9 by 1..6, (1, 4)
    // and (5, 6) qualify, while (5, 4) does not.
    const bool side = NoBlocks >= 1 && (I == r.istart - 1 || I == r.iend || J == r.jstart - 1 || J == r.jend);
    if (differs && side && NoMovePointCount < kNoMovePointCapacity) {
      ++NoMovePointCount;
      NoMovePointsI[NoMovePointCount] = I;
      NoMovePointsJ[NoMovePointCount] = J;
    }
  }
  Close(true);
  RedrawEditor();
}

void coordinateBox::OnCancel(wxCommandEvent&) { Close(true); }

// ---- Openers ----

template <class Box>
Box* Open() {
  // Every call makes a new window and returns without waiting for an answer. wxWidgets deletes the
  // frame after it is closed, so the caller must neither delete the pointer nor keep it beyond
  // that.
  Box* box = new Box;
  box->Show(true);
  return box;
}

gridBox* OpenGridBox() { return Open<gridBox>(); }
geodataBox* OpenGeodataBox() { return Open<geodataBox>(); }
gridScaleBox* OpenGridScaleBox() { return Open<gridScaleBox>(); }
coordinateBox* OpenCoordinateBox() { return Open<coordinateBox>(); }
