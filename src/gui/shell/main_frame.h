// The main window: run status, menus of the commands, refresh timer, pause control.
#pragma once
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <array>
#include <string>

class KORVUFrame : public wxFrame {
 public:
  KORVUFrame(wxFrame* parent, const wxString& caption);
  ~KORVUFrame() override;

  // Paints the run status into the back buffer and shows it at once.
  void DrawStatus();
  // Refuses a command: the text goes into the status line and is painted at once; it stays
  // there, whatever a computing worker writes meanwhile, until the user's next command.
  void ShowRefusal(const char* text);
  // The text that stands in the status line until the user's next command (a refusal, or how
  // the last flow computation ended); empty when none.
  const std::string& HeldText() const { return held_; }
  // A water-flow computation was started: its end is told in the status line.
  void WatchFlow() { watch_flow_ = true; }
  // The ten status lines of the last painting, top to bottom.
  const std::array<std::string, 10>& PaintedLines() const { return painted_; }

  // Update window menu and timer.
  void OnUpdateWindow(wxCommandEvent& event);
  void OnUpdateEvery1s(wxCommandEvent& event);
  void OnUpdateEvery10s(wxCommandEvent& event);
  void OnUpdateEvery100s(wxCommandEvent& event);
  void OnStopUpdates(wxCommandEvent& event);
  void OnTimer(wxTimerEvent& event);
  // File menu.
  void OnSaveUnstruc(wxCommandEvent& event);
  void OnReadUnstruc(wxCommandEvent& event);
  void OnSaveAlldata(wxCommandEvent& event);
  void OnReadAlldata(wxCommandEvent& event);
  void OnSaveResult(wxCommandEvent& event);
  void OnReadResult(wxCommandEvent& event);
  void OnSaveGeodata(wxCommandEvent& event);
  void OnReadGeodata(wxCommandEvent& event);
  void OnSaveKoordina(wxCommandEvent& event);
  void OnSaveParaview3d(wxCommandEvent& event);
  void OnSaveParaview2d(wxCommandEvent& event);
  void OnFilterVelocities(wxCommandEvent& event);
  void OnReadTimei(wxCommandEvent& event);
  void OnConvertStl(wxCommandEvent& event);
  void OnWriteOpenFOAM(wxCommandEvent& event);
  void OnWriteControlNew(wxCommandEvent& event);
  void OnQuit(wxCommandEvent& event);
  // Views menu.
  void OnPlanViewVectors(wxCommandEvent& event);
  void OnPlanViewContours(wxCommandEvent& event);
  void OnPlanViewContoursVectors(wxCommandEvent& event);
  void OnLongitudinalProfile(wxCommandEvent& event);
  void OnCrossSectionProfile(wxCommandEvent& event);
  void OnGridEditor(wxCommandEvent& event);
  void OnDischargeEditor(wxCommandEvent& event);
  // Commands menu.
  void OnWaterFlow(wxCommandEvent& event);
  void OnSediments(wxCommandEvent& event);
  // "Water &quality" and "&Bed interpolations": the status line says how to start them.
  void OnRunLetterOnly(wxCommandEvent& event);
  // Pause menu: every item stores its checkpoint number.
  void OnPause(wxCommandEvent& event);
  // Help menu.
  void OnAbout(wxCommandEvent& event);
  // Window events: the back buffer on paint; a close request from the window manager
  // acts as Quit.
  void OnPaint(wxPaintEvent& event);
  void OnClose(wxCloseEvent& event);

 private:
  // Paints the status; `status` in place of StatusText when not null.
  void PaintStatus(const char* status);
  void StartMainTimer(int milliseconds);
  [[noreturn]] void QuitProgram();

  // Takes up the end of a watched flow computation (started by the task letters or by the
  // Commands menu) into the held text.
  void NoteRunEnd();

  // What the workers do now: 0 none alive, 1 computing, 2 held at a pause checkpoint.
  static int RunState();
  void OnRunWatch(wxTimerEvent& event);

  wxBitmap buffer_;
  wxTimer run_watch_;
  int painted_run_state_ = -1;  // RunState() at the last painting
  std::array<std::string, 10> painted_;
  std::string held_;
  std::string painted_worker_status_;  // StatusText as the last painting read it
  bool watch_flow_ = false;     // a flow started from the Commands menu has not been told yet
  bool watch_startup_ = true;   // the start-up worker's end has not been looked at yet
  wxDECLARE_EVENT_TABLE();
};

// The main window's refresh timer (id 10240), null until an Update-every command makes it.
extern wxTimer* MainTimer;
// The main window, null before the application has made it.
extern KORVUFrame* MainFrame;
