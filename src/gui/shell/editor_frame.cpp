/*
 * Gives every editor window the same drawing cycle: the picture goes into an off-screen bitmap,
 * and the paint handler only copies that bitmap to the screen. Open windows register themselves in
 * one list, so a refused edit shows up in each of them as well as in the main window. The
 * functions at the end check the model's state and index ranges and turn block records into grid
 * points. EditAllowed and FaceEditAllowed report the refusal themselves, so a caller only has to
 * stop on false.
 */
#include "gui/shell/editor_frame.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "gui/shell/main_frame.h"
#include "gui/shell/run_guard.h"
#include "gui/views/view_frame.h"
#include "model/arrays.h"
#include "model/capacity.h"
#include "model/params_gkpw.h"
#include "model/runstate.h"
#include "model/structured.h"

namespace {
constexpr long kEditorStyle =
    wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

// The editors open now: a refused edit is told in each of them, the one clicked among them.
std::vector<EditorFrame*> open_editors;

void Refuse(const char* text) {
  if (MainFrame != nullptr)
    MainFrame->ShowRefusal(text);
  else
    ::SetStatusText(text);
  for (EditorFrame* editor : open_editors) editor->Notice(text);
}
}  // namespace

EditorFrame::EditorFrame(const wxString& caption)
    : wxFrame(nullptr, wxID_ANY, caption, wxPoint(300, 120), wxDefaultSize, kEditorStyle, "frame") {
  // Sized before OnSize is bound, and OnSize also tests IsShown: Draw is pure virtual while this
  // constructor runs.
  SetSize(600, 500);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &EditorFrame::OnPaint, this);
  Bind(wxEVT_SIZE, &EditorFrame::OnSize, this);
  Bind(wxEVT_CLOSE_WINDOW, &EditorFrame::OnClose, this);
  BindMenuKeys(this);
  // Any command of this window takes the last notice away (bound handlers come before the
  // event table's).
  Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    notice_.clear();
    event.Skip();
  });
  open_editors.push_back(this);
}

// Destroy may delete the window later than Quit, so until then it is still in the list and Notice
// relies on quitting_ to avoid drawing.
EditorFrame::~EditorFrame() { std::erase(open_editors, this); }

void EditorFrame::Notice(const std::string& text) {
  notice_ = text;
  if (!quitting_ && IsShown()) Draw();
}

void EditorFrame::Paint(const std::function<void(EditorPainter&, int, int)>& paint) {
  const wxSize size = GetClientSize();
  const int w = std::max(size.x, 1), h = std::max(size.y, 1);
  // The bitmap is remade only when the size changes; a 0 x 0 client area still gets a valid 1 x 1
  // bitmap.
  if (!buffer_.IsOk() || buffer_.GetWidth() != w || buffer_.GetHeight() != h) buffer_.Create(w, h, 24);
  picture_.clear();
  {
    // The inner block ends the memory DC, which releases the bitmap before OnPaint draws it.
    wxMemoryDC dc(buffer_);
    EditorPainter painter(dc, &picture_);
    paint(painter, size.x, size.y);
    if (!HasGrid()) {
      painter.SetTextColour(EditorColour{0, 0, 0});
      painter.Text(kNoGrid, 50, 110);  // below the title and status texts at the top
    }
    if (!notice_.empty()) {
      // About 7 pixels a character of the default font, on white over the picture.
      const int top = h - 26;
      painter.SetPen(EditorColour{0, 0, 0}, 1);
      // A notice of 30 characters gets a box 7 * 30 + 12 = 222 pixels wide.
      painter.Rectangle(2, top, 7 * static_cast<int>(notice_.size()) + 12, 24);
      painter.SetTextColour(EditorColour{255, 0, 0});
      painter.Text(notice_, 8, top + 4);
    }
  }
  ++draws_;
  Refresh(false);
  Update();
}

bool EditorFrame::HasGrid() const { return GridInMemory(); }

void EditorFrame::OnPaint(wxPaintEvent&) {
  // A paint handler must create this DC even with nothing to draw, or the window stays marked as
  // needing paint.
  wxPaintDC dc(this);
  if (buffer_.IsOk()) dc.DrawBitmap(buffer_, 0, 0, false);
}

void EditorFrame::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (!quitting_ && IsShown()) Draw();
}

void EditorFrame::OnClose(wxCloseEvent&) { Quit(); }

void EditorFrame::Quit() {
  if (quitting_) return;
  quitting_ = true;
  ForgetWindow();
  Destroy();
}

bool EditAllowed() {
  if (WorkerAlive()) {
    Refuse(kNotWhileComputing);
    return false;
  }
  if (xcoord == nullptr || ycoord == nullptr || zval == nullptr || StructRows < 3 || StructCols < 3) {
    Refuse("No grid loaded in memory yet ");
    return false;
  }
  return true;
}

bool FaceEditAllowed() {
  if (!EditAllowed()) return false;
  if (Ccellt == nullptr || Csurfw == nullptr || BedCellOf == nullptr || CellCapacity < 2 ||
      SurfaceCapacity < 2) {
    Refuse("No grid loaded in memory yet ");
    return false;
  }
  return true;
}

bool InGrid(int i, int j) { return i >= 0 && j >= 0 && i < StructRows && j < StructCols; }

// Two opposite corners in the right order are enough to cover the block. With istart 2, iend 9,
// jstart 2 and jend 6 it spans 1..9 by 1..6 and needs at least 10 rows and 7 columns.
bool BlockInGrid(int b) {
  if (b < 1 || b >= kBlockTableSize) return false;
  const BlockRecord& r = BlockTable[b];
  return InGrid(r.istart - 1, r.jstart - 1) && InGrid(r.iend, r.jend) && r.istart - 1 <= r.iend &&
         r.jstart - 1 <= r.jend;
}

// For that same block, corners 1 to 4 are (1, 1), (1, 6), (9, 6) and (9, 1). Neither b nor n is
// checked here.
void BlockCorner(int b, int n, int* i, int* j) {
  const BlockRecord& r = BlockTable[b];
  *i = n <= 2 ? r.istart - 1 : r.iend;
  *j = (n == 1 || n == 4) ? r.jstart - 1 : r.jend;
}

void SetEditorBlockFields(int b, double level) {
  BlockRecord& r = BlockTable[b];
  r.nlayers = znumber;
  r.ownlevels = 1;
  r.editorflag1 = 1;
  r.editorflag2 = 0;
  r.refsearch = 1;
  r.height = 0.0;
  r.toplevel = level;
  r.visible = 1;
  r.appendkind = 0;
  r.gridlevel = 0;
}

int ClampPixel(double v) {
  // The negated test also catches NaN, whose conversion to int would be undefined.
  if (!(v > -1e9)) return -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int>(v);
}

std::string EditorText(const char* fmt, ...) {
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  // Longer text is cut to 255 characters.
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  return text;
}
