// The contour-range dialog: the upper and lower contour bounds, and three buttons that settle
// the range modes of the view classes waiting for it (contour map, longitudinal profile,
// contour vector map, in that order), redrawing each such class's first-slot window.
#pragma once
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class contourBox : public wxFrame {
 public:
  contourBox();

  void OnAutomatic(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnInterpolate(wxCommandEvent& event);

  wxTextCtrl* UpperField() const { return upper_; }
  wxTextCtrl* LowerField() const { return lower_; }
  // The message line: empty, or why a bound was refused.
  wxString Message() const { return message_->GetLabel(); }

 private:
  wxTextCtrl* upper_;
  wxTextCtrl* lower_;
  wxStaticText* message_;
};

#include "gui/views/range_dialog.h"

// Range modes of the classes that are not built here yet; the contour map's is
// ContourMapFrame::RangeMode.
extern int LongFrameRangeMode;
extern int ContourVectorRangeMode;
// Their registries, for the first-slot redraws (empty until those windows exist).
class ResultViewFrame;
extern ResultViewFrame* LongFrames[10];
extern ResultViewFrame* ContourVectorFrames[10];
