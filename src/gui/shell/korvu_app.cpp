/*
 * Starts the window program: sets the number locale, takes the case title from "control", then
 * starts the run thread and opens the main window. The thread mark and the title are set before
 * StartRunThread, so both are in place when the run begins. A missing "control" does not stop the
 * start.
 */
#include "gui/shell/korvu_app.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "run/runstart.h"
#include "gui/shell/fatal_notice.h"
#include "gui/shell/main_frame.h"
#include "model/pause.h"
#include "model/runstate.h"

namespace {
constexpr int kTitleScanLimit = 10000;
constexpr int kTitleWordLength = 68;
constexpr const char* kNoControlTitle = "Have not found file 'control' ";
}  // namespace

bool ReadTitleWord(std::string* word) {
  word->clear();
  FILE* f = std::fopen("control", "r");
  if (!f) return false;
  int c = EOF;
  for (int n = 0; n < kTitleScanLimit; ++n) {
    c = std::fgetc(f);
    if (c == EOF || c == 'T') break;
  }
  if (c == 'T') {
    // Blanks and line ends are skipped alike, and the T need not stand alone: "T Weir run" gives
    // "Weir", "Title" gives "itle".
    do c = std::fgetc(f);
    while (c != EOF && std::isspace(c));
    while (c != EOF && !std::isspace(c)) {
      if (static_cast<int>(word->size()) < kTitleWordLength) word->push_back(static_cast<char>(c));
      c = std::fgetc(f);
    }
  }
  std::fclose(f);
  return true;
}

bool KORVU3Main::OnInit() {
  // Every number is read and written in the "C" locale, whatever the toolkit set up.
  std::setlocale(LC_NUMERIC, "C");
  MarkWindowThread();
  InstallFatalNotice();

  std::string word;
  if (!ReadTitleWord(&word)) word = kNoControlTitle;
  // The title lives from position 1 on, as the control reader stores it.
  char chars[80] = {0};
  // At most 68 characters fill positions 1 to 68 of the zeroed array, so a terminating zero
  // remains.
  std::memcpy(chars + 1, word.data(), word.size());
  SetTitleChars(chars);

  StartRunThread();

  wxString caption = wxString::Format("KORVU 2wx main window case %s", word.c_str());
  KORVUFrame* frame = new KORVUFrame(nullptr, caption);
  frame->SetBackgroundColour(wxColour(255, 255, 255));
  frame->Show(true);
  frame->DrawStatus();
  return true;
}
