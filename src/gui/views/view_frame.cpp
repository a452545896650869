#include "gui/views/view_frame.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <cmath>

#include "gui/views/wx_canvas.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/counts.h"
#include "model/runstate.h"
#include "control/params.h"
#include <wx/log.h>
#include <wx/menu.h>

// clang-format off
wxBEGIN_EVENT_TABLE(ResultViewFrame, wxFrame)
  EVT_MENU(ID_VIEW_QUIT, ResultViewFrame::OnQuit)
  EVT_MENU(ID_VIEW_ENLARGE, ResultViewFrame::OnEnlarge)
  EVT_MENU(ID_VIEW_SHRINK, ResultViewFrame::OnShrink)
  EVT_MENU(ID_VIEW_LEFT, ResultViewFrame::OnMove)
  EVT_MENU(ID_VIEW_RIGHT, ResultViewFrame::OnMove)
  EVT_MENU(ID_VIEW_UP, ResultViewFrame::OnMove)
  EVT_MENU(ID_VIEW_DOWN, ResultViewFrame::OnMove)
  EVT_MENU(ID_VIEW_UPDATE_NOW, ResultViewFrame::OnUpdateNow)
  EVT_MENU(ID_VIEW_EVERY_1S, ResultViewFrame::OnUpdateEvery1s)
  EVT_MENU(ID_VIEW_EVERY_10S, ResultViewFrame::OnUpdateEvery10s)
  EVT_MENU(ID_VIEW_EVERY_100S, ResultViewFrame::OnUpdateEvery100s)
  EVT_MENU(ID_VIEW_STOP_UPDATES, ResultViewFrame::OnStopUpdates)
  EVT_TIMER(ID_VIEW_TIMER, ResultViewFrame::OnTimer)
  EVT_SIZE(ResultViewFrame::OnSize)
  EVT_PAINT(ResultViewFrame::OnPaint)
  EVT_CLOSE(ResultViewFrame::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
constexpr long kViewStyle =
    wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;
}

ResultViewFrame::ResultViewFrame(const wxString& caption, int slot)
    : wxFrame(nullptr, wxID_ANY, caption, wxPoint(300, 100), wxSize(600, 500), kViewStyle, "frame"),
      WindowIndex(slot) {
  SetSize(600, 500);
  // The paint handler shows the back buffer: no background erase in between.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  BindMenuKeys(this);
  // Any command of this window takes the last notice away (bound handlers come before the
  // event table's).
  Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    notice_.clear();
    event.Skip();
  });
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    Notice("The 2D ParaView file is written by the main window (File, Save paraview2d)");
  }, ID_VIEW_SAVE_PARAVIEW2D);
}

void ResultViewFrame::Notice(const std::string& text) {
  notice_ = text;
  Draw();
}

ResultViewFrame::~ResultViewFrame() {
}

void ResultViewFrame::StopOwnedTimer(wxTimer*& timer) {
  // No tick may reach a window that is gone, whichever way it went.
  if (timer != nullptr && timer->GetOwner() == this) {
    timer->Stop();
    delete timer;
    timer = nullptr;
  }
}

void ResultViewFrame::Paint(const std::function<void(Canvas&)>& paint) {
  const wxSize size = GetClientSize();
  FrameWidth = size.x;
  FrameHeight = size.y;
  const int w = std::max(size.x, 1), h = std::max(size.y, 1);
  if (!buffer_.IsOk() || buffer_.GetWidth() != w || buffer_.GetHeight() != h) buffer_.Create(w, h, 24);
  if (GridInMemory()) KeepFitted();
  picture_ = RecordingCanvas();
  {
    wxMemoryDC dc(buffer_);
    WxCanvas canvas(dc, &picture_);
    // Without a grid there is nothing to draw: the window says so; so does a window too small
    // to hold the picture beside its texts and legends.
    const PictureArea room = FitArea();
    if (GridInMemory() && (room.x1 - room.x0 < 20 || room.y1 - room.y0 < 20)) {
      canvas.Clear(w, h);
      canvas.Text(kWindowTooSmall, 4, 4);
    } else if (GridInMemory()) {
      paint(canvas);
    } else {
      canvas.Clear(w, h);
      canvas.Text(kNoGrid, 50, 60);
    }
    if (!notice_.empty()) {
      // About 7 pixels a character of the default font, on pale yellow over the picture.
      const int width = 7 * static_cast<int>(notice_.size()) + 12, top = h - 26;
      canvas.SetPen(PenSpec{Rgb{0, 0, 0}, 1, false});
      canvas.Polygon({{2, top}, {2 + width, top}, {2 + width, h - 2}, {2, h - 2}}, Rgb{255, 255, 200});
      canvas.SetTextColour(Rgb{0, 0, 0});
      canvas.Text(notice_, 8, top + 4);
    }
  }
  ++draws_;
  Refresh(false);
  Update();
}

void ResultViewFrame::KeepFitted() {
  if (fitted_ && FrameWidth == fit_width_ && FrameHeight == fit_height_) return;
  ViewFit fit;
  // A window too small to draw in keeps what it had.
  if (!ComputeFit(&fit) || !(fit.scale > 0.0)) return;
  double zoom = 1.0, stretch = 1.0, arrows = 1.0, pan_x = 0.0, pan_y = 0.0;
  if (fitted_) {
    // The user's zoom, stretch and arrow factor relative to the last fit, and the pan beyond
    // what the zoom about the centre of the fit area gives: kept over the new fit.
    zoom = Scale / fit_.scale;
    stretch = VerticalStretch() / fit_.vertical;
    arrows = ArrowScale() / fit_.vector;
    const double yc = fit_height_ - fit_cy_;
    pan_x = XOffset - fit_cx_ - zoom * (fit_.xoff - fit_cx_);
    pan_y = YOffset - yc - zoom * (fit_.yoff - yc);
    if (!std::isfinite(zoom * stretch * arrows * pan_x * pan_y)) zoom = stretch = arrows = 1.0, pan_x = pan_y = 0.0;
  }
  fitted_ = true;
  fit_ = fit;
  fit_width_ = FrameWidth;
  fit_height_ = FrameHeight;
  ZoomCentre(&fit_cx_, &fit_cy_);
  const double yc = FrameHeight - fit_cy_;
  Scale = fit.scale * zoom;
  XOffset = static_cast<int>(std::lround(fit_cx_ + zoom * (fit.xoff - fit_cx_) + pan_x));
  YOffset = static_cast<int>(std::lround(yc + zoom * (fit.yoff - yc) + pan_y));
  SetVerticalStretch(fit.vertical * stretch);
  SetArrowScale(fit.vector * arrows);
}

void ResultViewFrame::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (buffer_.IsOk()) dc.DrawBitmap(buffer_, 0, 0, false);
}

void ResultViewFrame::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (opened_ && !quitting_) Draw();
}

void ResultViewFrame::Zoom(double factor, double step) {
  Scale *= factor;
  if (ZoomKeepsCentre()) {
    // X = xoff + s (x - xmin) and Y = H - yoff - s (y - ymin): the pixel (cx, cy) stays
    // when the offsets move away from cx and H - cy by the change of scale.
    int cx = 0, cy = 0;
    ZoomCentre(&cx, &cy);
    XOffset = static_cast<int>(XOffset + (XOffset - cx) * step);
    YOffset = static_cast<int>(YOffset + (YOffset - (FrameHeight - cy)) * step);
  }
  Draw();
}

void ResultViewFrame::OnEnlarge(wxCommandEvent&) { Zoom(1.2, 0.2); }

void ResultViewFrame::OnShrink(wxCommandEvent&) { Zoom(0.8, -0.2); }

void ResultViewFrame::OnMove(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_VIEW_LEFT: XOffset -= PanStep(); break;
    case ID_VIEW_RIGHT: XOffset += PanStep(); break;
    case ID_VIEW_UP: YOffset += PanStep(); break;
    case ID_VIEW_DOWN: YOffset -= PanStep(); break;
    default: return;
  }
  Draw();
}

void ResultViewFrame::OnUpdateNow(wxCommandEvent&) { Draw(); }

void StartUpdateTimer(wxTimer*& timer, wxEvtHandler* owner, int id, int milliseconds) {
  if (timer == nullptr) timer = new wxTimer(owner, id);
  if (timer->IsRunning()) return;
  timer->Start(milliseconds, wxTIMER_CONTINUOUS);
}

void ResultViewFrame::StartUpdates(int milliseconds) { StartUpdateTimer(TimerRef(), this, ID_VIEW_TIMER, milliseconds); }

void ResultViewFrame::OnUpdateEvery1s(wxCommandEvent&) { StartUpdates(1000); }
void ResultViewFrame::OnUpdateEvery10s(wxCommandEvent&) { StartUpdates(10000); }
void ResultViewFrame::OnUpdateEvery100s(wxCommandEvent&) { StartUpdates(100000); }

void ResultViewFrame::OnStopUpdates(wxCommandEvent&) {
  if (wxTimer* timer = TimerRef()) timer->Stop();
}

void ResultViewFrame::OnTimer(wxTimerEvent&) {
  if (opened_ && !quitting_) Draw();
}

void ResultViewFrame::Quit() {
  if (quitting_) return;
  quitting_ = true;
  FreeSlot();
  wxTimer*& timer = TimerRef();
  if (timer != nullptr) {
    timer->Stop();
    delete timer;
    timer = nullptr;
  }
  Destroy();
}

void ResultViewFrame::OnQuit(wxCommandEvent&) { Quit(); }
void ResultViewFrame::OnClose(wxCloseEvent&) { Quit(); }

int OpenResultView(ResultViewFrame** registry, const std::function<wxString(int)>& caption,
                   const std::function<ResultViewFrame*(const wxString&, int)>& make) {
  int slot = 0;
  while (slot < 10 && registry[slot] != nullptr) ++slot;
  if (slot == 10) return -1;
  ResultViewFrame* frame = make(caption(slot), slot);
  registry[slot] = frame;
  frame->SetBackgroundColour(*wxWHITE);
  frame->Show(true);
  frame->opened_ = true;
  frame->Draw();
  return slot;
}

bool GridInMemory() { return GridLoaded.load() == 1 && NoBlocks >= 1 && NoCells >= 1 && Cxvel != nullptr; }

void RefuseNotComputed(const std::string& what, ResultViewFrame* where) {
  const std::string text = what + " is not computed in this case ";
  ::SetStatusText(text.c_str());
  if (where != nullptr) where->Notice(text);
}

wxMenu* PlainMenu(std::initializer_list<std::pair<const char*, int>> items) {
  wxMenu* m = new wxMenu;
  for (const auto& [label, id] : items) m->Append(id, label, "");
  return m;
}

wxMenu* FileMenu() { return PlainMenu({{"&Save 2D ParaView file", ID_VIEW_SAVE_PARAVIEW2D}, {"&Quit", ID_VIEW_QUIT}}); }

wxMenu* MoveMenu() {
  wxLogNull quiet;  // the toolkit's note that it refuses the arrow keys as accelerators
  return PlainMenu({{"Left\tLeft", ID_VIEW_LEFT}, {"Right\tRight", ID_VIEW_RIGHT}, {"Up\tUp", ID_VIEW_UP}, {"Down\tDown", ID_VIEW_DOWN}});
}

bool ShowPlanBlock(int block, int* view_block) {
  // Only a grid of two blocks or more has a block 2 to show.
  if (block == 2 && NoBlocks < 2) return false;
  *view_block = block;
  BlockTable[1].visible = block == 1 ? 1 : 0;
  BlockTable[2].visible = block == 2 ? 1 : 0;
  return true;
}

bool StepSharedLevel(int id) {
  switch (id) {
    case 10204: P3Option3 = 1; return true;
    case 10205: P3Option3 = znumber; return true;
    case 10206:
      if (P3Option3 < znumber) ++P3Option3;
      return true;
    case 10207:
      if (P3Option3 > 1) --P3Option3;
      return true;
    default: return false;
  }
}

wxMenu* VectorMenu() { return PlainMenu({{"Show", 10209}, {"Hide", 10210}, {"Enlarge\te", 10202}, {"Shrink\ts", 10203}}); }

bool ApplyVectorCommand(int id, int* shown, double* scale) {
  switch (id) {
    case 10209: *shown = 1; return true;
    case 10210: *shown = 0; return true;
    case 10202: *scale *= 1.3; return true;
    case 10203: *scale *= 0.8; return true;
    default: return false;
  }
}

wxMenuBar* MenuBarOf(std::initializer_list<std::pair<wxMenu*, const char*>> menus) {
  wxMenuBar* bar = new wxMenuBar;
  for (const auto& [menu, title] : menus) bar->Append(menu, title);
  return bar;
}

namespace {
// The arrow key's name, as a menu label writes it after its tab; null for any other key.
const char* ArrowName(int key) {
  switch (key) {
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return "Left";
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return "Right";
    case WXK_UP: case WXK_NUMPAD_UP: return "Up";
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return "Down";
    default: return nullptr;
  }
}

// A plus or minus sign typed in any of its ways: the main keyboard's key (the plus sign is
// Shift+= on many layouts, and arrives as '=' with Shift from the key-down hook), or the
// keypad's. The toolkit cannot read "+" as an accelerator (it is its separator of modifiers).
bool IsSignKey(const wxKeyEvent& event, wxChar sign) {
  if (event.ControlDown() || event.AltDown()) return false;
  const int key = event.GetKeyCode();
  if (key == sign || event.GetUnicodeKey() == sign) return true;
  if (sign == '+') return key == WXK_ADD || key == WXK_NUMPAD_ADD || (key == '=' && event.ShiftDown());
  return key == WXK_SUBTRACT || key == WXK_NUMPAD_SUBTRACT;
}

// The item's accelerator, written after the tab of its label, is the key of `event`.
bool LabelNamesKey(const wxString& label, const wxKeyEvent& event) {
  const wxString after = label.AfterFirst('\t');
  if (label.Contains('\t') && (after == "+" || after == "-")) return IsSignKey(event, after[0]);
  const char* arrow = ArrowName(event.GetKeyCode());
  // The toolkit drops a refused accelerator (an arrow key without modifier) from the
  // label, which leaves the bare name ("Left\tLeft" reads "Left").
  if (arrow && event.GetModifiers() == wxMOD_NONE && (label == arrow || label.AfterFirst('\t') == arrow))
    return true;
  if (!label.Contains('\t')) return false;
  wxAcceleratorEntry accel;
  if (!accel.FromString(label)) return false;
  int key = event.GetKeyCode(), want = accel.GetKeyCode();
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  if (want >= 'a' && want <= 'z') want -= 'a' - 'A';
  int flags = 0;
  if (event.ControlDown()) flags |= wxACCEL_CTRL;
  if (event.AltDown()) flags |= wxACCEL_ALT;
  // A shifted character ('+') carries its shift in the character itself.
  if (event.ShiftDown() && accel.GetFlags() & wxACCEL_SHIFT) flags |= wxACCEL_SHIFT;
  return key == want && flags == (accel.GetFlags() & (wxACCEL_CTRL | wxACCEL_ALT | wxACCEL_SHIFT));
}
}  // namespace

bool RunMenuKey(wxFrame* frame, wxKeyEvent& event) {
  wxMenuBar* bar = frame->GetMenuBar();
  if (bar == nullptr) return false;
  for (size_t m = 0; m < bar->GetMenuCount(); ++m)
    for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
      if (item->IsSeparator() || !LabelNamesKey(item->GetItemLabel(), event)) continue;
      wxCommandEvent command(wxEVT_MENU, item->GetId());
      command.SetEventObject(frame);
      frame->ProcessWindowEvent(command);
      return true;
    }
  return false;
}

void BindMenuKeys(wxFrame* frame) {
  frame->SetCanFocus(true);
  frame->Bind(wxEVT_SHOW, [frame](wxShowEvent& event) {
    event.Skip();
    if (event.IsShown()) frame->SetFocus();
  });
  frame->Bind(wxEVT_CHAR_HOOK, [frame](wxKeyEvent& event) {
    if (!RunMenuKey(frame, event)) event.Skip();
  });
}
