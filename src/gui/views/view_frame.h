// What the five result view windows share: the frame (no parent, at (300, 100), 600 x 500,
// no close box), the back buffer shown by the paint handler, zoom about the centre, pan,
// the update timer (identifier 10241), and Quit, which frees the registry slot and stops and
// forgets the timer. A close request from the window manager acts as Quit.
#pragma once
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "gui/views/canvas.h"
#include "gui/views/fit.h"

enum ViewCommandId {
  ID_VIEW_QUIT = 10004,
  ID_VIEW_SAVE_PARAVIEW2D = 10012,
  ID_VIEW_ENLARGE = 1100,
  ID_VIEW_SHRINK = 1101,
  ID_VIEW_VALUES = 1102,
  ID_VIEW_LEFT = 1130,
  ID_VIEW_RIGHT = 1131,
  ID_VIEW_UP = 1132,
  ID_VIEW_DOWN = 1133,
  ID_VIEW_UPDATE_NOW = 10221,
  ID_VIEW_EVERY_1S = 10217,
  ID_VIEW_EVERY_10S = 10218,
  ID_VIEW_EVERY_100S = 10219,
  ID_VIEW_STOP_UPDATES = 10220,
  ID_VIEW_TIMER = 10241,
};

// Room the plan views with arrows leave at their sides: the longest arrow at the start.
inline constexpr int kArrowRoom = 22;

class ResultViewFrame : public wxFrame {
 public:
  ResultViewFrame(const wxString& caption, int slot);
  ~ResultViewFrame() override;

  // Redraws the whole picture into the back buffer and shows it.
  virtual void Draw() = 0;
  // The window takes the keyboard itself (it has no child that could).
  bool AcceptsFocus() const override { return true; }

  int WindowIndex;      // registry slot 0..9
  double Scale = 1.0;   // zoom factor
  int XOffset = 0;      // pan, pixels
  int YOffset = 0;
  int FrameWidth = 0;   // drawing size measured by the last draw (the client size)
  int FrameHeight = 0;

  // The part of the window the drawing is fitted into, clear of the texts and legends: the
  // whole window by default.
  virtual PictureArea FitArea() const { return {0, 0, FrameWidth, FrameHeight}; }
  // The part of the window the drawing is kept inside (its lines, fills and arrows), so that
  // an enlarged or panned picture stays off the texts and legends.
  virtual PictureArea DrawingArea() const { return FitArea(); }

  // The update timer this window's commands use (a member or the class's), null when none.
  virtual wxTimer*& TimerRef() = 0;
  // The last picture, item by item.
  const RecordingCanvas& LastPicture() const { return picture_; }
  // Tells the user, in this window, why a command changed nothing: the text stands in a box
  // at the picture's bottom left until the next command of this window.
  void Notice(const std::string& text);
  const std::string& NoticeText() const { return notice_; }
  // How often the picture was drawn.
  long DrawCount() const { return draws_; }

  void OnQuit(wxCommandEvent& event);
  void OnEnlarge(wxCommandEvent& event);
  void OnShrink(wxCommandEvent& event);
  void OnMove(wxCommandEvent& event);
  void OnUpdateNow(wxCommandEvent& event);
  void OnUpdateEvery1s(wxCommandEvent& event);
  void OnUpdateEvery10s(wxCommandEvent& event);
  void OnUpdateEvery100s(wxCommandEvent& event);
  void OnStopUpdates(wxCommandEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnClose(wxCloseEvent& event);

 protected:
  // Where a picture is laid out in the window at its present size: the zoom and offsets, and
  // for the views that have them the vertical stretch and the arrow factor.
  struct ViewFit {
    double scale = 1.0;
    int xoff = 0, yoff = 0;
    double vertical = 1.0, vector = 1.0;
  };
  // The fit of the drawing into FitArea() at the present FrameWidth and FrameHeight; false
  // while there is nothing to fit (nothing written). The first picture is drawn with it, and a
  // resize fits again, keeping the user's zoom, pan, stretch and arrow factor relative to it.
  virtual bool ComputeFit(ViewFit* fit) {
    (void)fit;
    return false;
  }
  // The vertical stretch and the arrow factor, for the views that have them.
  virtual double VerticalStretch() const { return 1.0; }
  virtual void SetVerticalStretch(double v) { (void)v; }
  virtual double ArrowScale() const { return 1.0; }
  virtual void SetArrowScale(double v) { (void)v; }
  // Pan step in pixels (40; the contour vector map 80).
  virtual int PanStep() const { return 40; }
  // Zoom moves the offsets so that the centre of the drawing stays (the cross-section keeps them).
  virtual bool ZoomKeepsCentre() const { return true; }
  // The pixel that zoom keeps in place: the centre of the part of the window the drawing is
  // fitted into (above or beside the legends), the window centre by default.
  virtual void ZoomCentre(int* x, int* y) const { CentreOf(FitArea(), x, y); }
  // The centre of `area`, for the windows whose drawing is fitted into it.
  static void CentreOf(const PictureArea& area, int* x, int* y) {
    *x = (area.x0 + area.x1) / 2;
    *y = (area.y0 + area.y1) / 2;
  }
  // Called by each class's destructor with its timer reference: a timer this window owns is
  // stopped and deleted.
  void StopOwnedTimer(wxTimer*& timer);
  // Empties this window's registry slot.
  virtual void FreeSlot() = 0;
  // Measures the drawing size, lets `paint` draw the picture into the back buffer (and the
  // recording) and shows it.
  void Paint(const std::function<void(Canvas&)>& paint);

 private:
  void StartUpdates(int milliseconds);
  // Fits the first picture, and fits again after a resize (see ComputeFit).
  void KeepFitted();
  // Scale times `factor`, the offsets moved by `step` (factor - 1) about the zoom centre.
  void Zoom(double factor, double step);
  void Quit();

  wxBitmap buffer_;
  RecordingCanvas picture_;
  std::string notice_;
  long draws_ = 0;
  bool quitting_ = false;
  bool opened_ = false;  // size events draw only once the opener has shown the window
  bool fitted_ = false;  // the fit below was made
  ViewFit fit_;          // the last fit, at the size fit_width_ x fit_height_
  int fit_width_ = 0, fit_height_ = 0;
  int fit_cx_ = 0, fit_cy_ = 0;  // the zoom centre at that size
  friend int OpenResultView(ResultViewFrame**, const std::function<wxString(int)>&,
                            const std::function<ResultViewFrame*(const wxString&, int)>&);
  wxDECLARE_EVENT_TABLE();
};

// A grid is in memory: the start-up worker or a reader says so and it holds cells (a failed
// reading of "unstruc" leaves none). A window without one says kNoGrid in its picture.
bool GridInMemory();
inline constexpr const char* kNoGrid = "No grid loaded in memory yet ";
// What a window too small for its picture says in its place.
inline constexpr const char* kWindowTooSmall = "Too small to draw in: enlarge the window";

// Refuses a command whose arrays this case lacks: the status line and the window say "<what>
// is not computed in this case " and nothing else changes.
void RefuseNotComputed(const std::string& what, ResultViewFrame* where);

// The keys of a window's menu items (the accelerator after the tab of a label), run by the
// window itself: the toolkit refuses an arrow key without modifier as an accelerator, and a
// key the window runs reaches exactly the item whose label shows it. True when the key ran
// an item; any other key is left to the toolkit.
class wxKeyEvent;
bool RunMenuKey(wxFrame* frame, wxKeyEvent& event);
// Lets the window take the keyboard and binds RunMenuKey to its key hook.
void BindMenuKeys(wxFrame* frame);

// What the contour map and the contour vector map say to Grid Show or Hide and to
// Level "Bed/Surface", which change nothing in their pictures.
constexpr const char* kNoGridLinesHere = "This view draws no grid lines: the plan view (vector/grid) does";
constexpr const char* kBedSurfaceHere = "Bed/Surface: choose Level Bed or Surface";

// Builds a menu of plain items with empty help texts.
class wxMenu;
wxMenu* PlainMenu(std::initializer_list<std::pair<const char*, int>> items);

// The File menu ("&Save 2D ParaView file", "&Quit") and the Move menu of every view.
wxMenu* FileMenu();
wxMenu* MoveMenu();

// The Vector menu of the plan view and the two sections: "Show", "Hide", "Enlarge\te",
// "Shrink\ts".
wxMenu* VectorMenu();
// Its four commands on a window's arrows; false for any other command.
bool ApplyVectorCommand(int id, int* shown, double* scale);
// A menu bar of the menus in their order.
class wxMenuBar;
wxMenuBar* MenuBarOf(std::initializer_list<std::pair<wxMenu*, const char*>> menus);

// "Block1" and "Block2" of the two plan views with contour lines: `block` becomes the shown
// block and the only visible one of blocks 1 and 2. False, and nothing changes, for block 2
// of a grid of one block.
bool ShowPlanBlock(int block, int* view_block);
// The Level commands on the level P3Option3 that the plan views share: Bed, Surface, Up and
// Down (stopping at 1 and znumber). False for any other command.
bool StepSharedLevel(int id);

// Starts `timer` continuously at `milliseconds`, making it first (owned by `owner`, with
// identifier `id`) when there is none. A running timer keeps its interval.
void StartUpdateTimer(wxTimer*& timer, wxEvtHandler* owner, int id, int milliseconds);

// Puts the window into the lowest free slot of `registry` (ten slots), captions it with
// `caption(slot)`, shows it on white and draws it once. Nothing when every slot is taken.
// Returns the slot, or -1.
int OpenResultView(ResultViewFrame** registry, const std::function<wxString(int)>& caption,
                   const std::function<ResultViewFrame*(const wxString&, int)>& make);
