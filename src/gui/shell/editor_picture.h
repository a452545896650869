// What the two editors draw, item by item: every line, rectangle, circle and text with the pen
// or text colour it was drawn in. The editors draw through EditorPainter into their back
// buffer, which keeps this record of the last picture beside it.
#pragma once
#include <wx/dc.h>

#include <string>
#include <vector>

#include "gui/views/label_places.h"

struct EditorColour {
  int r = 0, g = 0, b = 0;
  bool operator==(const EditorColour&) const = default;
};

struct EditorItem {
  enum Kind { kLine, kRectangle, kCircle, kText } kind;
  EditorColour colour;  // pen colour, or text colour for a text
  int width = 1;        // pen width
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line ends, or box corner and size
  std::string text;
};

using EditorPicture = std::vector<EditorItem>;

class EditorPainter {
 public:
  EditorPainter(wxDC& dc, EditorPicture* record) : dc_(dc), record_(record) {}
  // The background: the rectangle (0, 0, w, h) with a black outline and a white fill.
  void Clear(int w, int h);
  void SetPen(EditorColour colour, int width);
  void SetTextColour(EditorColour colour);
  void Line(int x1, int y1, int x2, int y2);
  // A rectangle with its top-left corner at (x, y), outlined with the pen, filled white.
  void Rectangle(int x, int y, int w, int h);
  // A circle inside the box (x, y, w, h), outlined with the pen, not filled.
  void Circle(int x, int y, int w, int h);
  void Text(const std::string& text, int x, int y);
  // The width and height in pixels of `text` in the font the texts are drawn in.
  void TextSize(const std::string& text, int* w, int* h);

 private:
  void Keep(EditorItem item);
  wxDC& dc_;
  EditorPicture* record_;
  EditorColour pen_{0, 0, 0};
  int width_ = 1;
  EditorColour text_{0, 0, 0};
};

// The items of `picture` of one kind, and the texts in drawing order.
std::vector<const EditorItem*> ItemsOf(const EditorPicture& picture, EditorItem::Kind kind);
std::vector<std::string> TextsOf(const EditorPicture& picture);
