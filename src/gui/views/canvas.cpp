/*
 * Appends each drawing call to one list, in order and with the pen of that moment, so that Strokes
 * and Texts can pick the items out later.
 */
#include "gui/views/canvas.h"

void RecordingCanvas::Clear(int w, int h) {
  // Only the text colour goes back to its start value; the pen and the items recorded earlier
  // stay.
  text_colour_ = {0, 0, 0};
  items_.push_back({Kind::kClear, pen_, {{0, 0}, {w, h}}, "", {255, 255, 255}});
}

void RecordingCanvas::Line(int x1, int y1, int x2, int y2) {
  items_.push_back({Kind::kLine, pen_, {{x1, y1}, {x2, y2}}, "", {}});
}

void RecordingCanvas::Polyline(const std::vector<PixelPoint>& points) {
  items_.push_back({Kind::kPolyline, pen_, points, "", {}});
}

void RecordingCanvas::Polygon(const std::vector<PixelPoint>& points, Rgb fill) {
  items_.push_back({Kind::kPolygon, pen_, points, "", fill});
}

void RecordingCanvas::Ellipse(int x, int y, int w, int h) {
  items_.push_back({Kind::kEllipse, pen_, {{x, y}, {w, h}}, "", {255, 255, 255}});
}

void RecordingCanvas::Text(const std::string& text, int x, int y) {
  items_.push_back({Kind::kText, pen_, {{x, y}}, text, text_colour_});
}

// The pointers lead into items_, so a later drawing call can invalidate them.
std::vector<const RecordingCanvas::Item*> RecordingCanvas::Strokes() const {
  std::vector<const Item*> out;
  for (const Item& item : items_)
    if (item.kind == Kind::kLine || item.kind == Kind::kPolyline) out.push_back(&item);
  return out;
}

std::vector<std::string> RecordingCanvas::Texts() const {
  std::vector<std::string> out;
  for (const Item& item : items_)
    if (item.kind == Kind::kText) out.push_back(item.text);
  return out;
}
