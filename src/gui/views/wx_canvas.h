// The drawing interface on a toolkit device context (the back buffer of a view), optionally
// recording what it draws as well.
#pragma once
#include <wx/dc.h>

#include "gui/views/canvas.h"

class WxCanvas : public Canvas {
 public:
  // `record`, when not null, receives a copy of every item.
  WxCanvas(wxDC& dc, RecordingCanvas* record) : dc_(dc), record_(record) {}
  void Clear(int w, int h) override;
  void SetPen(const PenSpec& pen) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Polyline(const std::vector<PixelPoint>& points) override;
  void Polygon(const std::vector<PixelPoint>& points, Rgb fill) override;
  void Ellipse(int x, int y, int w, int h) override;
  void Text(const std::string& text, int x, int y) override;
  void SetTextColour(Rgb colour) override;
  void Clip(const PictureArea& area) override;

 private:
  wxDC& dc_;
  RecordingCanvas* record_;
};
