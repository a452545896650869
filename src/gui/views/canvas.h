// The drawing interface of the result views. A view's picture is drawn through it, either
// into the window's back buffer (the toolkit's device context) or into a recording that keeps
// every line, polygon, pen and text, so that a picture can be checked item by item.
#pragma once
#include <string>
#include <vector>

#include "gui/views/fit.h"

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct PenSpec {
  Rgb colour;
  int width = 1;
  bool dotted = false;
  bool operator==(const PenSpec&) const = default;
};

struct PixelPoint {
  int x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  // Clears the picture: the rectangle (0, 0, w, h) outlined black and filled white.
  virtual void Clear(int w, int h) = 0;
  virtual void SetPen(const PenSpec& pen) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  virtual void Polyline(const std::vector<PixelPoint>& points) = 0;
  // A polygon filled with `fill` and outlined with the current pen.
  virtual void Polygon(const std::vector<PixelPoint>& points, Rgb fill) = 0;
  // An ellipse in the box (x, y, w, h), filled white.
  virtual void Ellipse(int x, int y, int w, int h) = 0;
  // Text with its top-left corner at (x, y), in the default font and the text colour
  // (black after Clear).
  virtual void Text(const std::string& text, int x, int y) = 0;
  virtual void SetTextColour(Rgb colour) = 0;
  // Keeps what is drawn after it inside `area` (an empty area: the whole picture again). The
  // views draw their grids inside the part of the window their texts and legends leave.
  virtual void Clip(const PictureArea& area) { (void)area; }
};

// No clipping: the whole picture.
inline constexpr PictureArea kWholePicture{0, 0, 0, 0};

// Keeps what is drawn, in drawing order.
class RecordingCanvas : public Canvas {
 public:
  enum class Kind { kClear, kLine, kPolyline, kPolygon, kEllipse, kText };
  struct Item {
    Kind kind;
    PenSpec pen;                     // the pen current when the item was drawn
    std::vector<PixelPoint> points;  // line ends, polyline or polygon points, box corner and size
    std::string text;
    Rgb fill;  // the fill of a polygon, the colour of a text
  };

  void Clear(int w, int h) override;
  void SetPen(const PenSpec& pen) override { pen_ = pen; }
  void Line(int x1, int y1, int x2, int y2) override;
  void Polyline(const std::vector<PixelPoint>& points) override;
  void Polygon(const std::vector<PixelPoint>& points, Rgb fill) override;
  void Ellipse(int x, int y, int w, int h) override;
  void Text(const std::string& text, int x, int y) override;
  void SetTextColour(Rgb colour) override { text_colour_ = colour; }

  const std::vector<Item>& Items() const { return items_; }
  // Lines and polylines, as point lists (a line is a list of two).
  std::vector<const Item*> Strokes() const;
  // The texts drawn, in order.
  std::vector<std::string> Texts() const;

 private:
  PenSpec pen_;
  Rgb text_colour_;
  std::vector<Item> items_;
};
