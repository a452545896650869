// The grid editor's small input windows: gridBox (size and water level of a new block),
// geodataBox (the level of new bed points and the next water level), gridScaleBox (the colour
// range of the bed points) and coordinateBox (one grid point's position and levels). Each is
// a top-level frame without parent, shown modeless; a value it refuses leaves the dialog open
// with the reason on its message line and the model unchanged.
#pragma once
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The number at the start of a field (after white space), as the dialogs read their fields.
enum class FieldNumber { kNone, kFinite, kNonFinite };
FieldNumber ReadFieldNumber(const wxString& text, double* value);

// What the dialogs share: the frame, the message line, the controls at fixed places.
class EditorDialog : public wxFrame {
 public:
  EditorDialog(const wxString& caption, const wxString& name, int client_height);
  // The message line: empty, or why the values were refused.
  wxString Message() const { return message_->GetLabel(); }
  wxButton* ButtonLabelled(const wxString& label) const;

 protected:
  wxTextCtrl* Field(const wxString& text, int x, int y, const char* name);
  void Label(const wxString& text, int x, int y, const char* name);
  wxButton* Button(const wxString& label, int x, int y, const char* name);
  void Refuse(const char* text) { message_->SetLabel(text); }

 private:
  wxStaticText* message_;
};

class gridBox : public EditorDialog {
 public:
  gridBox();
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  wxTextCtrl* CrossSections;
  wxTextCtrl* PointsInCs;
  wxTextCtrl* Waterlevel;

 private:
  bool done_ = false;  // OK made the block
};

class geodataBox : public EditorDialog {
 public:
  geodataBox();
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  wxTextCtrl* Level;
};

class gridScaleBox : public EditorDialog {
 public:
  gridScaleBox();
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  wxTextCtrl* MaxLevel;
  wxTextCtrl* MinLevel;
};

class coordinateBox : public EditorDialog {
 public:
  coordinateBox();
  void OnGet(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  wxTextCtrl* CrossSection;
  wxTextCtrl* LateralLine;
  wxTextCtrl* X;
  wxTextCtrl* Y;
  wxTextCtrl* ZWater;
  wxTextCtrl* ZBed;
};

gridBox* OpenGridBox();
geodataBox* OpenGeodataBox();
gridScaleBox* OpenGridScaleBox();
coordinateBox* OpenCoordinateBox();
