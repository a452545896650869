/*
 * Lets the user settle the contour range for the view classes whose range mode is -1, which means
 * waiting for this dialog. RangeClasses pairs each class's mode with its window registry, and the
 * button handlers loop over these pairs. Mode 0 makes a view measure its own range, mode 1 keeps
 * the bounds typed here. The bounds travel to the views through the shared ContourMin and
 * ContourMax, so they must be stored before a window is redrawn.
 */
#include "gui/views/contour_box.h"

#include <wx/button.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gui/views/contour_map.h"
#include "gui/views/contour_map_frame.h"

int LongFrameRangeMode = 0;
int ContourVectorRangeMode = 0;
ResultViewFrame* LongFrames[10] = {};
ResultViewFrame* ContourVectorFrames[10] = {};

namespace {

struct RangeClass {
  int* mode;
  ResultViewFrame** registry;
};
// The classes in the order the buttons settle them.
RangeClass RangeClasses(int k) {
  switch (k) {
    case 0: return {&ContourMapFrame::RangeMode, ContourMapFrames};
    case 1: return {&LongFrameRangeMode, LongFrames};
    default: return {&ContourVectorRangeMode, ContourVectorFrames};
  }
}

// Six significant digits: 1234.5678 is shown as 1234.57, and Interpolate reads that text back.
wxString Bound(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The number at the start of the field (after white space). False when the field does not
// begin with one; `finite` tells whether the number is a finite one.
bool ReadBound(const wxString& field, double* value, bool* finite) {
  const std::string text = field.ToStdString();
  const char* start = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  // Nothing was parsed, so value and finite keep what the caller preset: an empty field leaves the
  // bound as it was. "2.5 m" gives 2.5.
  if (end == start) return false;
  *value = v;
  *finite = std::isfinite(v);
  return true;
}

}  // namespace

contourBox::contourBox() : wxFrame(nullptr, wxID_ANY, "Give contours in meters") {
  SetClientSize(307, 267);
  upper_ = new wxTextCtrl(this, wxWindow::NewControlId(), Bound(ContourMax), wxPoint(168, 72));
  lower_ = new wxTextCtrl(this, wxWindow::NewControlId(), Bound(ContourMin), wxPoint(168, 112));
  new wxStaticText(this, wxWindow::NewControlId(), "max. contour", wxPoint(72, 72));
  new wxStaticText(this, wxWindow::NewControlId(), "min. contour", wxPoint(72, 112));
  wxButton* automatic = new wxButton(this, wxWindow::NewControlId(), "Automatic", wxPoint(40, 208));
  wxButton* cancel = new wxButton(this, wxWindow::NewControlId(), "Cancel", wxPoint(185, 208));
  wxButton* interpolate = new wxButton(this, wxWindow::NewControlId(), "Interpolate", wxPoint(120, 160));
  message_ = new wxStaticText(this, wxWindow::NewControlId(), "", wxPoint(10, 245));
  automatic->Bind(wxEVT_BUTTON, &contourBox::OnAutomatic, this);
  cancel->Bind(wxEVT_BUTTON, &contourBox::OnCancel, this);
  interpolate->Bind(wxEVT_BUTTON, &contourBox::OnInterpolate, this);
}

void contourBox::OnAutomatic(wxCommandEvent&) {
  for (int k = 0; k < 3; ++k) {
    const RangeClass c = RangeClasses(k);
    if (*c.mode != -1) continue;
    *c.mode = 0;
    // The mode is already 0 here, so the redraw can measure the range afresh.
    if (c.registry[0] != nullptr) c.registry[0]->Draw();
  }
  Close(true);
}

void contourBox::OnCancel(wxCommandEvent&) {
  // Unlike the other two buttons, this resets the classes whether they wait or not, and redraws
  // none.
  for (int k = 0; k < 3; ++k) *RangeClasses(k).mode = 0;
  Close(true);
}

void contourBox::OnInterpolate(wxCommandEvent&) {
  double upper = ContourMax, lower = ContourMin;
  bool upper_finite = true, lower_finite = true;
  const bool has_upper = ReadBound(upper_->GetValue(), &upper, &upper_finite);
  const bool has_lower = ReadBound(lower_->GetValue(), &lower, &lower_finite);
  // A bound that is not a finite number would poison every level: refused, the dialog stays.
  if ((has_upper && !upper_finite) || (has_lower && !lower_finite)) {
    message_->SetLabel("Give finite numbers for the contours");
    return;
  }
  if (has_upper) ContourMax = upper;
  if (has_lower) ContourMin = lower;
  // The copies let DrawContourMap notice that a view in mode 0 has since overwritten the shared
  // bounds.
  UserContourMin = ContourMin;
  UserContourMax = ContourMax;
  UserContourGiven = true;
  // The range now belongs to no view's variable; with an empty name SharedRangeLegend returns each
  // view's own legend.
  ContourRangeName.clear();
  for (int k = 0; k < 3; ++k) {
    const RangeClass c = RangeClasses(k);
    if (*c.mode != -1) continue;
    if (c.registry[0] != nullptr) c.registry[0]->Draw();
    *c.mode = 1;
  }
  Close(true);
}

contourBox* OpenContourBox() {
  // The frame has no parent and wxWidgets destroys it after Close, so the returned pointer is good
  // only until then.
  contourBox* box = new contourBox;
  box->Show(true);
  return box;
}
