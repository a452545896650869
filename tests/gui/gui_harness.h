// The window program run inside the test process: its application object starts in a case
// directory, commands arrive as menu events posted by id, and the screen is read back from
// the X server. The model state is global, so each case runs in a fresh process (CTest
// starts one per case).
#pragma once
#include <wx/image.h>
#include <wx/window.h>

#include <functional>
#include <string>

class KORVUFrame;

// Copies the files of cases/<name> into a new temporary directory and returns it.
// The channel is copied with its pressure block correction off (K 5 0), so that its flow
// computation runs long enough to be paused and looked at.
std::string CopyExampleCase(const std::string& name);
// Replaces the data set line that starts with `key` (for instance "F 2 ") by `line`.
void ReplaceControlLine(const std::string& dir, const std::string& key, const std::string& line);

// Starts the toolkit and the application object (KORVU3Main::OnInit) in `dir`.
void StartProgram(const std::string& dir);
KORVUFrame* Frame();
// Posts the menu command `id` to the main window and lets the event loop handle it.
void Post(int id);
// Runs the event loop for about `ms` milliseconds.
void Pump(int ms);
// Runs the event loop until cond() holds or `timeout_ms` has passed; returns cond().
bool PumpUntil(const std::function<bool()>& cond, int timeout_ms);
// The start-up worker has returned.
bool StartupFinished();

// The main window's client area (or, with the menu bar, its whole window) as the X server
// shows it.
wxImage Snapshot(bool with_menu_bar = false);
// The client area of any window as the X server shows it.
wxImage SnapshotOf(wxWindow* window);
// Posts the menu command `id` to `window` and lets the event loop handle it.
void PostTo(wxWindow* window, int id);
// Gives `window` the X server's keyboard focus (there is no window manager to do it), so
// that keys typed through the X server reach it.
void GiveKeyboardTo(wxWindow* window);
// Sends `window` the window manager's close request.
void SendWindowManagerCloseTo(wxWindow* window);

// Saves a snapshot under the build's screenshot folder; returns the path.
std::string SavePng(const wxImage& image, const std::string& name);
// Sends the main window the window manager's close request (WM_DELETE_WINDOW).
void SendWindowManagerClose();

// Waits up to `timeout_ms` for a top-level X window captioned `caption` (a dialog the
// toolkit shows natively), sends it the window manager's close request and returns true.
// Runs on a thread of its own while the window thread is inside the dialog.
bool CloseWindowCaptioned(const std::string& caption, int timeout_ms);
// The same, taking a snapshot of the window before it is closed (an empty image when no such
// window came).
wxImage SnapshotAndCloseCaptioned(const std::string& caption, int timeout_ms);
// The share of an image's pixels whose mean channel value is above 200.
double LightShare(const wxImage& image);

// Runs the program in `dir` in a child process of its own (its Quit ends the process):
// `body` runs once the start-up worker has returned. The child ends with 90 when it does not
// return, with 92 when `body` comes back (the program did not end). Gives the child's exit
// status (1000 + the signal when it was killed, also after five minutes) and what it wrote to
// stderr. `beside` runs in this process on a thread of its own while the child runs (started
// after the fork).
struct ChildProgram {
  int status = -1;
  std::string errors;
};
ChildProgram RunProgramInChild(const std::string& dir, const std::function<void()>& body,
                               const std::function<void()>& beside = {});

// Seconds of a monotonic clock shared by every process of the machine.
double MonotonicSeconds();
