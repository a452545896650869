#include "gui/shell/main_frame.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <vector>

#include "gui/shell/menu_ids.h"
#include "gui/shell/run_guard.h"
#include "gui/views/view_frame.h"
#include "model/process.h"
#include "model/params_f001_299.h"
#include "model/runstate.h"

wxTimer* MainTimer = nullptr;
KORVUFrame* MainFrame = nullptr;

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kTextX = 50;
// How often the run watch looks at the workers' state and status lines: a new line shows
// within this time (and the painting's own few milliseconds).
constexpr int kRunWatchMilliseconds = 50;
// Top of each status line: title, routine, status, iteration and time, six residuals.
constexpr int kLineY[10] = {30, 50, 70, 90, 150, 170, 190, 210, 230, 250};
// As the log prints them: a residual far below 1e-6 still reads as a number.
constexpr const char* kResidualFormats[6] = {
    "Residual x-direction: %8.2le", "Residual y-direction: %8.2le", "Residual z-direction: %8.2le",
    "Residual pressure: %8.2le",    "Residual k: %8.2le",           "Residual epsilon: %8.2le"};

const MenuItemSpec kFileItems[] = {
    {"Save unstruc", ID_SAVE_UNSTRUC},
    {"Read unstruc", ID_READ_UNSTRUC},
    {"Save alldata", ID_SAVE_ALLDATA},
    {"Read alldata", ID_READ_ALLDATA},
    {"Save result", ID_SAVE_RESULT},
    {"Read result", ID_READ_RESULT},
    {"Save geodata", ID_SAVE_GEODATA},
    {"Read geodata", ID_READ_GEODATA},
    {"Save koordina", ID_SAVE_KOORDINA},
    {"Save paraview3d", ID_SAVE_PARAVIEW3D},
    {"Save paraview2d", ID_SAVE_PARAVIEW2D},
    {"Filter velocities P 17", ID_FILTER_VELOCITIES},
    {"Read timei file", ID_READ_TIMEI},
    {"Convert STL to vegdata", ID_CONVERT_STL},
    {"Write OpenFOAM files", ID_WRITE_OPENFOAM},
    {"Write control.new file", ID_WRITE_CONTROL_NEW},
    {"&Quit", ID_QUIT},
};
const MenuItemSpec kViewItems[] = {
    {"Plan view vector/grid", ID_PLAN_VIEW_VECTORS},
    {"Plan view contours", ID_PLAN_VIEW_CONTOURS},
    {"Plan view contours+vectors", ID_PLAN_VIEW_CONTOURS_VECTORS},
    {"Longitudinal profile", ID_LONGITUDINAL_PROFILE},
    {"Cross-section profile", ID_CROSS_SECTION_PROFILE},
    {"GridEditor", ID_GRID_EDITOR},
    {"DischargeEditor", ID_DISCHARGE_EDITOR},
};
const MenuItemSpec kCommandItems[] = {
    {"&Water flow computations", ID_WATER_FLOW},
    {"&Sediments", ID_SEDIMENTS},
    {"Water &quality", ID_WATER_QUALITY},
    {"&Bed interpolations", ID_BED_INTERPOLATIONS},
};
const MenuItemSpec kPauseMenuItems[] = {
    {"&Go", ID_PAUSE_GO},
    {"Before SIMPLE-corrections", ID_PAUSE_BEFORE_SIMPLE},
    {"After SIMPLE-corrections", ID_PAUSE_AFTER_SIMPLE},
    {"Before bedchange", ID_PAUSE_BEFORE_BEDCHANGE},
    {"After bedchange", ID_PAUSE_AFTER_BEDCHANGE},
    {"Before grid regeneration", ID_PAUSE_BEFORE_REGRID},
    {"After grid interpolation", ID_PAUSE_AFTER_INTERPOLATION},
    {"Before surface_tfs", ID_PAUSE_BEFORE_SURFACE_TFS},
    {"After slideLocation", ID_PAUSE_AFTER_SLIDE_LOCATION},
    {"In surface location", ID_PAUSE_IN_SURFACE_LOCATION},
    {"After surface location", ID_PAUSE_AFTER_SURFACE_LOCATION},
};
const MenuItemSpec kUpdateItems[] = {
    {"Update window\tu", ID_UPDATE_WINDOW},
    {"&Update every 1 second", ID_UPDATE_EVERY_1S},
    {"Update &every 10 seconds", ID_UPDATE_EVERY_10S},
    {"Update every &100 seconds", ID_UPDATE_EVERY_100S},
    {"Stop &automatic updates", ID_STOP_UPDATES},
};
const MenuItemSpec kHelpItems[] = {
    {"&About", ID_ABOUT},
};

template <size_t N>
constexpr MenuSpec Menu(const char* title, const MenuItemSpec (&items)[N]) {
  return MenuSpec{title, items, static_cast<int>(N)};
}

}  // namespace

const MenuSpec kMainMenus[6] = {
    Menu("&File", kFileItems),         Menu("&Views", kViewItems),
    Menu("&Commands", kCommandItems),  Menu("Pause", kPauseMenuItems),
    Menu("Update window", kUpdateItems), Menu("Help", kHelpItems),
};

const PauseItem kPauseItems[11] = {
    {ID_PAUSE_GO, 0},
    {ID_PAUSE_BEFORE_SIMPLE, 3},
    {ID_PAUSE_AFTER_SIMPLE, 4},
    {ID_PAUSE_BEFORE_BEDCHANGE, 12},
    {ID_PAUSE_AFTER_BEDCHANGE, 60},
    {ID_PAUSE_BEFORE_REGRID, 5},
    {ID_PAUSE_AFTER_INTERPOLATION, 6},
    {ID_PAUSE_BEFORE_SURFACE_TFS, 70},
    {ID_PAUSE_AFTER_SLIDE_LOCATION, 49},
    {ID_PAUSE_IN_SURFACE_LOCATION, 303},
    {ID_PAUSE_AFTER_SURFACE_LOCATION, 304},
};

// clang-format off
wxBEGIN_EVENT_TABLE(KORVUFrame, wxFrame)
  EVT_MENU(ID_SAVE_UNSTRUC, KORVUFrame::OnSaveUnstruc)
  EVT_MENU(ID_READ_UNSTRUC, KORVUFrame::OnReadUnstruc)
  EVT_MENU(ID_SAVE_ALLDATA, KORVUFrame::OnSaveAlldata)
  EVT_MENU(ID_READ_ALLDATA, KORVUFrame::OnReadAlldata)
  EVT_MENU(ID_SAVE_RESULT, KORVUFrame::OnSaveResult)
  EVT_MENU(ID_READ_RESULT, KORVUFrame::OnReadResult)
  EVT_MENU(ID_SAVE_GEODATA, KORVUFrame::OnSaveGeodata)
  EVT_MENU(ID_READ_GEODATA, KORVUFrame::OnReadGeodata)
  EVT_MENU(ID_SAVE_KOORDINA, KORVUFrame::OnSaveKoordina)
  EVT_MENU(ID_SAVE_PARAVIEW3D, KORVUFrame::OnSaveParaview3d)
  EVT_MENU(ID_SAVE_PARAVIEW2D, KORVUFrame::OnSaveParaview2d)
  EVT_MENU(ID_FILTER_VELOCITIES, KORVUFrame::OnFilterVelocities)
  EVT_MENU(ID_READ_TIMEI, KORVUFrame::OnReadTimei)
  EVT_MENU(ID_CONVERT_STL, KORVUFrame::OnConvertStl)
  EVT_MENU(ID_WRITE_OPENFOAM, KORVUFrame::OnWriteOpenFOAM)
  EVT_MENU(ID_WRITE_CONTROL_NEW, KORVUFrame::OnWriteControlNew)
  EVT_MENU(ID_QUIT, KORVUFrame::OnQuit)
  EVT_MENU(ID_PLAN_VIEW_VECTORS, KORVUFrame::OnPlanViewVectors)
  EVT_MENU(ID_PLAN_VIEW_CONTOURS, KORVUFrame::OnPlanViewContours)
  EVT_MENU(ID_PLAN_VIEW_CONTOURS_VECTORS, KORVUFrame::OnPlanViewContoursVectors)
  EVT_MENU(ID_LONGITUDINAL_PROFILE, KORVUFrame::OnLongitudinalProfile)
  EVT_MENU(ID_CROSS_SECTION_PROFILE, KORVUFrame::OnCrossSectionProfile)
  EVT_MENU(ID_GRID_EDITOR, KORVUFrame::OnGridEditor)
  EVT_MENU(ID_DISCHARGE_EDITOR, KORVUFrame::OnDischargeEditor)
  EVT_MENU(ID_WATER_FLOW, KORVUFrame::OnWaterFlow)
  EVT_MENU(ID_SEDIMENTS, KORVUFrame::OnSediments)
  EVT_MENU(ID_WATER_QUALITY, KORVUFrame::OnRunLetterOnly)
  EVT_MENU(ID_BED_INTERPOLATIONS, KORVUFrame::OnRunLetterOnly)
  EVT_MENU(ID_PAUSE_GO, KORVUFrame::OnPause)
  EVT_MENU(ID_PAUSE_BEFORE_SIMPLE, KORVUFrame::OnPause)
  EVT_MENU(ID_PAUSE_AFTER_SIMPLE, KORVUFrame::OnPause)
  EVT_MENU(ID_PAUSE_BEFORE_BEDCHANGE, KORVUFrame::OnPause)
  EVT_MENU(ID_PAUSE_AFTER_BEDCHANGE, KORVUFrame::OnPause)
  EVT_MENU(ID_PAUSE_BEFORE_REGRID, KORVUFrame::OnPause)
  EVT_MENU(ID_PAUSE_AFTER_INTERPOLATION, KORVUFrame::OnPause)
  EVT_MENU(ID_PAUSE_BEFORE_SURFACE_TFS, KORVUFrame::OnPause)
  EVT_MENU(ID_PAUSE_AFTER_SLIDE_LOCATION, KORVUFrame::OnPause)
  EVT_MENU(ID_PAUSE_IN_SURFACE_LOCATION, KORVUFrame::OnPause)
  EVT_MENU(ID_PAUSE_AFTER_SURFACE_LOCATION, KORVUFrame::OnPause)
  EVT_MENU(ID_UPDATE_WINDOW, KORVUFrame::OnUpdateWindow)
  EVT_MENU(ID_UPDATE_EVERY_1S, KORVUFrame::OnUpdateEvery1s)
  EVT_MENU(ID_UPDATE_EVERY_10S, KORVUFrame::OnUpdateEvery10s)
  EVT_MENU(ID_UPDATE_EVERY_100S, KORVUFrame::OnUpdateEvery100s)
  EVT_MENU(ID_STOP_UPDATES, KORVUFrame::OnStopUpdates)
  EVT_MENU(ID_ABOUT, KORVUFrame::OnAbout)
  EVT_TIMER(ID_MAIN_TIMER, KORVUFrame::OnTimer)
  EVT_PAINT(KORVUFrame::OnPaint)
  EVT_CLOSE(KORVUFrame::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

KORVUFrame::KORVUFrame(wxFrame* parent, const wxString& caption)
    : wxFrame(parent, wxID_ANY, caption, wxPoint(100, 100), wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX, "frame"),
      buffer_(kWidth, kHeight),
      run_watch_(this, ID_RUN_WATCH_TIMER) {
  MainFrame = this;
  wxMenuBar* bar = new wxMenuBar;
  for (const MenuSpec& spec : kMainMenus) {
    wxMenu* menu = new wxMenu;
    for (int k = 0; k < spec.count; ++k) menu->Append(spec.items[k].id, spec.items[k].label, "");
    bar->Append(menu, spec.title);
  }
  SetMenuBar(bar);
  // The status layout is 600 x 400 pixels of client area, whatever the menu bar takes.
  SetClientSize(kWidth, kHeight);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // Any command of the user takes the held text away (bound handlers run before the event
  // table's), except those of the Update window menu, which only show the status; timer ticks
  // are no commands.
  Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    const int id = event.GetId();
    if (id < ID_UPDATE_EVERY_1S || id > ID_UPDATE_WINDOW) held_.clear();
    event.Skip();
  });
  // The status says what the program does now: a worker that starts, waits at a checkpoint or
  // ends (the start-up run included) is shown at once, whether or not an Update-every timer
  // runs, and so is every new status or routine line a live worker writes (at the start of a
  // computation the worker's first line comes only after the run state has changed). With no
  // worker alive the status repaints only as the user asks.
  Bind(wxEVT_TIMER, &KORVUFrame::OnRunWatch, this, ID_RUN_WATCH_TIMER);
  run_watch_.Start(kRunWatchMilliseconds, wxTIMER_CONTINUOUS);
}

int KORVUFrame::RunState() { return !WorkerAlive() ? 0 : WorkerHeld() ? 2 : 1; }

void KORVUFrame::OnRunWatch(wxTimerEvent&) {
  const int state = RunState();
  if (state != painted_run_state_) {
    DrawStatus();
    return;
  }
  if (state != 0 && (::GetStatusText() != painted_worker_status_ || GetRoutineText() != painted_[1])) DrawStatus();
}

KORVUFrame::~KORVUFrame() {
  if (MainFrame == this) MainFrame = nullptr;
}

void KORVUFrame::DrawStatus() { PaintStatus(nullptr); }

void KORVUFrame::ShowRefusal(const char* text) {
  ::SetStatusText(text);
  held_ = text;
  PaintStatus(text);
}

void KORVUFrame::NoteRunEnd() {
  if (WorkerAlive()) return;
  bool ended = false;
  if (watch_startup_) {
    watch_startup_ = false;
    // The task letters that compute a water flow: W, and L (shallow water).
    for (char letter : TaskLetters)
      if (letter == 'W' || letter == 'L') ended = true;
  }
  if (watch_flow_) watch_flow_ = false, ended = true;
  if (ended) held_ = FlowEndText();
}

void KORVUFrame::PaintStatus(const char* status) {
  painted_run_state_ = RunState();
  NoteRunEnd();
  painted_[0] = ::GetTitle();  // the case title, not the caption
  painted_[1] = GetRoutineText();
  painted_worker_status_ = ::GetStatusText();
  painted_[2] = status ? status : !held_.empty() ? held_ : painted_worker_status_;
  char line[256];
  const double time = stimet;
  std::snprintf(line, sizeof line, "Iteration: %d, Time: %lf seconds or %lf hours", Iter.load(), time,
                time / 3600.0);
  painted_[3] = line;
  for (int r = 0; r < 6; ++r) {
    std::snprintf(line, sizeof line, kResidualFormats[r], MaxResidual[r + 1].load());
    painted_[4 + r] = line;
  }

  {
    wxMemoryDC dc(buffer_);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, kWidth, kHeight);
    dc.SetTextForeground(*wxBLACK);
    for (int k = 0; k < 10; ++k) dc.DrawText(wxString::FromUTF8(painted_[k].c_str()), kTextX, kLineY[k]);
  }
  Refresh(false);
  Update();
}

void KORVUFrame::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.DrawBitmap(buffer_, 0, 0, false);
}

void KORVUFrame::OnUpdateWindow(wxCommandEvent&) { DrawStatus(); }

void KORVUFrame::StartMainTimer(int milliseconds) { StartUpdateTimer(MainTimer, this, ID_MAIN_TIMER, milliseconds); }

void KORVUFrame::OnUpdateEvery1s(wxCommandEvent&) { StartMainTimer(1000); }
void KORVUFrame::OnUpdateEvery10s(wxCommandEvent&) { StartMainTimer(10000); }
void KORVUFrame::OnUpdateEvery100s(wxCommandEvent&) { StartMainTimer(100000); }

void KORVUFrame::OnStopUpdates(wxCommandEvent&) {
  if (MainTimer != nullptr) MainTimer->Stop();
}

void KORVUFrame::OnTimer(wxTimerEvent&) { DrawStatus(); }

void KORVUFrame::OnRunLetterOnly(wxCommandEvent& event) {
  // These computations start only from the task letters of "control" (C and V of F 2).
  ShowRefusal(event.GetId() == ID_WATER_QUALITY ? "Water quality: start it with task letter C in F 2 of 'control' "
                                                : "Bed interpolations: start them with task letter V in F 2 of 'control' ");
}

void KORVUFrame::OnQuit(wxCommandEvent&) { QuitProgram(); }

void KORVUFrame::OnClose(wxCloseEvent&) { QuitProgram(); }

void KORVUFrame::QuitProgram() {
  // Every other window goes first (views, editors, dialogs), each with its own timers, so
  // that no tick reaches a window that is gone.
  std::vector<wxWindow*> others;
  for (wxWindow* w : wxTopLevelWindows)
    if (w != this) others.push_back(w);
  for (wxWindow* w : others) {
    w->Close(true);
    if (!w->IsBeingDeleted()) w->Destroy();
  }
  if (MainTimer != nullptr) {
    MainTimer->Stop();
    delete MainTimer;
    MainTimer = nullptr;
  }
  run_watch_.Stop();
  // Workers may still compute: the process ends here, without static destructors.
  EndProcess(0);
}
