#include "gui/gui_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/imagpng.h>
#include <wx/init.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/batch.h"
#include "run/runstart.h"
#include "gui/shell/korvu_app.h"
#include "gui/shell/main_frame.h"

namespace fs = std::filesystem;

namespace {
wxGUIEventLoop* event_loop = nullptr;
Display* display = nullptr;

Display* XDisplay() {
  if (!display) display = XOpenDisplay(nullptr);
  if (!display) throw std::runtime_error("no X display");
  return display;
}

// The X window of a top-level GTK window.
unsigned long XidOf(wxWindow* window) {
  using WidgetWindow = void* (*)(void*);
  using WindowXid = unsigned long (*)(void*);
  auto widget_window = reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
  auto window_xid = reinterpret_cast<WindowXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
  if (!widget_window || !window_xid) throw std::runtime_error("GTK symbols not found");
  return window_xid(widget_window(window->GetHandle()));
}
unsigned long FrameXid() { return XidOf(Frame()); }

// The pixels of the area (x, y, w, h) of X window `from`; an empty image when it cannot be read.
wxImage ImageOfArea(Display* d, Window from, int x, int y, int w, int h) {
  XImage* pixels = XGetImage(d, from, x, y, w, h, AllPlanes, ZPixmap);
  if (!pixels) return wxImage();
  wxImage image(w, h);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      const unsigned long p = XGetPixel(pixels, xx, yy);
      image.SetRGB(xx, yy, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
    }
  XDestroyImage(pixels);
  return image;
}
}  // namespace
wxImage SnapshotArea(wxWindow* window, bool with_menu_bar);

std::string CopyExampleCase(const std::string& name) {
  const std::string dir = MakeTempCase("gui-" + name);
  for (const auto& e : fs::directory_iterator(fs::path(KORVU_SOURCE_DIR) / "cases" / name))
    fs::copy_file(e.path(), fs::path(dir) / e.path().filename());
  // The window checks pause, look at and quit a computation while it runs: the channel keeps
  // the plain solver there (thousands of outer iterations from still water instead of the
  // hundred that the example's block correction, relaxation and start field need).
  if (name == "channel") {
    ReplaceControlLine(dir, "K 5 ", "K 5 0 0 0 0 0 0");
    ReplaceControlLine(dir, "K 3 ", "K 3 0.8 0.8 0.8 0.2 0.8 0.8");
    ReplaceControlLine(dir, "K 4 ", "K 4 1 1 1 5 2 2");
    ReplaceControlLine(dir, "G 18 ", "");
  }
  // Lines the caller adds to every copied case (bench/tsan_gui.sh runs the checks with the
  // parallel loops on, "F 206 4").
  if (const char* extra = std::getenv("KORVU_CHECK_CONTROL"); extra && *extra) {
    std::string control = ReadFile(dir + "/control");
    if (!control.empty() && control.back() != '\n') control += '\n';
    WriteFile(dir + "/control", control + extra + "\n");
  }
  return dir;
}

void ReplaceControlLine(const std::string& dir, const std::string& key, const std::string& line) {
  std::istringstream in(ReadFile(dir + "/control"));
  std::string out, l;
  while (std::getline(in, l)) out += (l.rfind(key, 0) == 0 ? line : l) + "\n";
  WriteFile(dir + "/control", out);
}

void StartProgram(const std::string& dir) {
  if (wxTheApp != nullptr) throw std::runtime_error("the program runs once per process");
  // A toolkit assertion is a failed check, not a dialog waiting for a click.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    std::fprintf(stderr, "toolkit assertion %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    std::fflush(nullptr);
    _exit(3);
  });
  if (chdir(dir.c_str()) != 0) throw std::runtime_error("no case directory");
  KORVU3Main* app = new KORVU3Main;
  wxApp::SetInstance(app);
  static int argc = 1;
  static char name[] = "korvu";
  static char* argv[] = {name, nullptr};
  if (!wxEntryStart(argc, argv)) throw std::runtime_error("the toolkit did not start");
  event_loop = new wxGUIEventLoop;
  wxEventLoopBase::SetActive(event_loop);
  if (!app->CallOnInit()) throw std::runtime_error("OnInit failed");
  Pump(200);
}

KORVUFrame* Frame() { return MainFrame; }

void Pump(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    wxTheApp->ProcessPendingEvents();
    while (event_loop->Pending()) event_loop->Dispatch();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < end);
}

bool PumpUntil(const std::function<bool()>& cond, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pump(10);
  }
  return true;
}

void Post(int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(Frame());
  wxPostEvent(Frame(), event);
  Pump(50);
}

bool StartupFinished() { return InitialFinished.load() == 1; }

wxImage Snapshot(bool with_menu_bar) { return SnapshotArea(Frame(), with_menu_bar); }

wxImage SnapshotOf(wxWindow* window) { return SnapshotArea(window, false); }

void PostTo(wxWindow* window, int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(window);
  wxPostEvent(window, event);
  Pump(50);
}

wxImage SnapshotArea(wxWindow* window, bool with_menu_bar) {
  Pump(100);
  Display* d = XDisplay();
  XSync(d, False);
  wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
  wxSize size = window->GetClientSize();
  if (with_menu_bar) {
    const wxRect r = window->GetScreenRect();
    size.y += origin.y - r.y;
    origin = r.GetPosition();
  }
  const wxImage image = ImageOfArea(d, DefaultRootWindow(d), origin.x, origin.y, size.x, size.y);
  if (!image.IsOk()) throw std::runtime_error("XGetImage failed");
  return image;
}

std::string SavePng(const wxImage& image, const std::string& name) {
  fs::create_directories(KORVU_SCREENSHOT_DIR);
  const std::string path = std::string(KORVU_SCREENSHOT_DIR) + "/" + name;
  wxImage::AddHandler(new wxPNGHandler);
  image.SaveFile(path, wxBITMAP_TYPE_PNG);
  return path;
}


namespace {
void SendDeleteWindow(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// The window below `w` (w included) whose WM_NAME is `caption`, or 0.
Window FindCaptioned(Display* d, Window w, const std::string& caption) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const bool match = caption == name;
    XFree(name);
    if (match) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned int k = 0; k < n && !found; ++k) found = FindCaptioned(d, children[k], caption);
  if (children) XFree(children);
  return found;
}
}  // namespace

double LightShare(const wxImage& image) {
  const int n = image.GetWidth() * image.GetHeight();
  if (n == 0) return 0.0;
  int light = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      light += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 600 ? 1 : 0;
  return static_cast<double>(light) / n;
}

namespace {
wxImage ImageOfWindow(Display* d, Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a)) return wxImage();
  return ImageOfArea(d, w, 0, 0, a.width, a.height);
}

bool CloseCaptioned(const std::string& caption, int timeout_ms, wxImage* snapshot) {
  Display* d = XOpenDisplay(nullptr);  // a connection of this thread's own
  if (!d) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  Window w = 0;
  while (!(w = FindCaptioned(d, DefaultRootWindow(d), caption)) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (w) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the dialog map and draw
    if (snapshot) {
      // A dialog mapped but not yet painted shows as a black rectangle: take the picture again
      // until its light background is there (at most 5 s more).
      const auto painted = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      *snapshot = ImageOfWindow(d, w);
      while (snapshot->IsOk() && LightShare(*snapshot) < 0.5 && std::chrono::steady_clock::now() < painted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        *snapshot = ImageOfWindow(d, w);
      }
    }
    SendDeleteWindow(d, w);
    // A dialog still busy drawing on a loaded machine can miss the request: ask again until no
    // window of that caption is left (at most 20 s more).
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (Window again; std::chrono::steady_clock::now() < gone;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (!(again = FindCaptioned(d, DefaultRootWindow(d), caption))) break;
      SendDeleteWindow(d, again);
    }
  }
  XCloseDisplay(d);
  return w != 0;
}
}  // namespace

bool CloseWindowCaptioned(const std::string& caption, int timeout_ms) {
  return CloseCaptioned(caption, timeout_ms, nullptr);
}

wxImage SnapshotAndCloseCaptioned(const std::string& caption, int timeout_ms) {
  wxImage image;
  CloseCaptioned(caption, timeout_ms, &image);
  return image;
}

void SendWindowManagerClose() { SendDeleteWindow(XDisplay(), FrameXid()); }

void GiveKeyboardTo(wxWindow* window) {
  window->Raise();
  Pump(50);
  Display* d = XDisplay();
  XSetInputFocus(d, XidOf(window), RevertToParent, CurrentTime);
  XSync(d, False);
  Pump(100);
}

void SendWindowManagerCloseTo(wxWindow* window) { SendDeleteWindow(XDisplay(), XidOf(window)); }

double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

ChildProgram RunProgramInChild(const std::string& dir, const std::function<void()>& body,
                               const std::function<void()>& beside) {
  const std::string errors = dir + "/.stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    StartProgram(dir);
    if (!PumpUntil(StartupFinished, 60000)) _exit(90);
    body();
    _exit(92);
  }
  // What the test does beside the child runs on a thread started only now: a thread running
  // while the process forks can leave the child a lock held for ever (the allocator's).
  std::thread side;
  if (beside) side = std::thread(beside);
  // A child that does not end within five minutes is stopped: a test fails, it never hangs.
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (side.joinable()) side.join();
  ChildProgram run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  run.errors = ReadFile(errors);
  return run;
}
