/*
 * Draws on a device context, handing each item first to the recording, if there is one. Recording
 * comes before the empty-list returns and ignores clipping, so it can hold more than the window
 * shows. Pen, text colour and clip region persist between calls.
 */
#include "gui/views/wx_canvas.h"

#include <wx/brush.h>
#include <wx/pen.h>

namespace {
wxColour Colour(Rgb c) { return wxColour(c.r, c.g, c.b); }
std::vector<wxPoint> Points(const std::vector<PixelPoint>& points) {
  std::vector<wxPoint> out;
  out.reserve(points.size());
  for (const PixelPoint& p : points) out.emplace_back(p.x, p.y);
  return out;
}
}  // namespace

void WxCanvas::Clear(int w, int h) {
  if (record_) record_->Clear(w, h);
  dc_.SetBackground(*wxWHITE_BRUSH);
  dc_.Clear();
  // The black outline frames the w x h picture, and the items that follow start from this pen and
  // brush.
  dc_.SetPen(*wxBLACK_PEN);
  dc_.SetBrush(*wxWHITE_BRUSH);
  dc_.DrawRectangle(0, 0, w, h);
  dc_.SetTextForeground(*wxBLACK);
}

void WxCanvas::SetPen(const PenSpec& pen) {
  if (record_) record_->SetPen(pen);
  dc_.SetPen(wxPen(Colour(pen.colour), pen.width, pen.dotted ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID));
}

void WxCanvas::Line(int x1, int y1, int x2, int y2) {
  if (record_) record_->Line(x1, y1, x2, y2);
  dc_.DrawLine(x1, y1, x2, y2);
}

void WxCanvas::Polyline(const std::vector<PixelPoint>& points) {
  if (record_) record_->Polyline(points);
  if (points.empty()) return;
  std::vector<wxPoint> p = Points(points);
  dc_.DrawLines(static_cast<int>(p.size()), p.data());
}

void WxCanvas::Polygon(const std::vector<PixelPoint>& points, Rgb fill) {
  if (record_) record_->Polygon(points, fill);
  if (points.empty()) return;
  std::vector<wxPoint> p = Points(points);
  dc_.SetBrush(wxBrush(Colour(fill)));
  dc_.DrawPolygon(static_cast<int>(p.size()), p.data());
  // Back to white, so that no later shape inherits this fill.
  dc_.SetBrush(*wxWHITE_BRUSH);
}

void WxCanvas::Ellipse(int x, int y, int w, int h) {
  if (record_) record_->Ellipse(x, y, w, h);
  dc_.SetBrush(*wxWHITE_BRUSH);
  dc_.DrawEllipse(x, y, w, h);
}

void WxCanvas::Text(const std::string& text, int x, int y) {
  if (record_) record_->Text(text, x, y);
  dc_.DrawText(wxString::FromUTF8(text.c_str()), x, y);
}

void WxCanvas::SetTextColour(Rgb colour) {
  if (record_) record_->SetTextColour(colour);
  dc_.SetTextForeground(Colour(colour));
}

void WxCanvas::Clip(const PictureArea& area) {
  // A new clipping region would be intersected with the old one, so that goes first. An area
  // without width or height leaves drawing unclipped; x 10 to 110, y 20 to 70 gives 100 x 50
  // pixels.
  dc_.DestroyClippingRegion();
  if (area.x1 > area.x0 && area.y1 > area.y0) dc_.SetClippingRegion(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
}
