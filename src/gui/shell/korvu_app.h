// The window program's application object.
#pragma once
#include <wx/app.h>

#include <string>

class KORVU3Main : public wxApp {
 public:
  bool OnInit() override;
};

// The first word after the first upper-case T within the first 10000 characters of
// "control", cut at 68 characters ("" when there is no T). False when "control" cannot be
// opened.
bool ReadTitleWord(std::string* word);
