#include "gui/shell/fatal_notice.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <thread>

#include "model/pause.h"
#include "model/process.h"
#include "model/runstate.h"

namespace {

constexpr int kLogLinesShown = 8;
// 0 no end under way, 1 an end is queued for the window thread, 2 the window thread shows it.
std::atomic<int> ending{0};

void ShowNotice(int code) {
  ending = 2;
  const std::string text = FatalNoticeText(code);
  // Also for whoever started the program from a terminal.
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  wxMessageBox(wxString::FromUTF8(text.c_str()), kFatalNoticeCaption, wxOK | wxICON_ERROR);
}

void OnEndProcess(int code) {
  if (code == 0 || wxTheApp == nullptr) return;  // Quit, or no window program
  if (OnWindowThread()) {
    // The window thread ends the process itself (a command, or the end a worker queued):
    // the box is shown here unless it was shown already.
    if (ending.exchange(2) != 2) ShowNotice(code);
    return;
  }
  int expected = 0;
  if (ending.compare_exchange_strong(expected, 1)) {
    wxTheApp->CallAfter([code] {
      ShowNotice(code);
      EndProcess(code);
    });
    wxWakeUpIdle();
    // The window thread shows the box and ends the process; a window thread that does not
    // come within a few seconds is stuck, and the process ends from here as before.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ending.load() == 1 && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ending.load() == 1) return;
  }
  // Another end is under way: this thread waits for it.
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

std::string FatalNoticeText(int code) {
  std::string text = "The run ends with exit code " + std::to_string(code) + ".";
  const std::string status = GetStatusText();
  if (status.find_first_not_of(' ') != std::string::npos) text += "\n\n" + status;
  std::ifstream log("boogie");
  std::deque<std::string> last;
  for (std::string line; std::getline(log, line);) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    last.push_back(line);
    if (static_cast<int>(last.size()) > kLogLinesShown) last.pop_front();
  }
  if (!last.empty()) {
    text += "\n\nThe last lines of 'boogie':";
    for (const std::string& line : last) text += "\n" + line;
  }
  return text;
}

void InstallFatalNotice() { SetEndProcessHook(OnEndProcess); }
