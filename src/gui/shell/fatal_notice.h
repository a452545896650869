// A run that ends on an error while windows are open: the reason is shown in a message box
// before the process ends, with the same exit code.
#pragma once
#include <string>

// Makes every later end of the process with a non-zero code show its reason first.
void InstallFatalNotice();
// The text the box shows: the exit code, the status line and the last lines of "boogie".
std::string FatalNoticeText(int code);
// The caption of the box.
constexpr const char* kFatalNoticeCaption = "KORVU 2wx: the run ends";
