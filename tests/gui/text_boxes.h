// Whether anything crosses a text on the screen: each text of a picture is drawn alone, the way
// the views and editors draw it into their back buffers (a memory device context, its default
// font, the text's colour, on white), and laid over the window's pixels. A pixel of the text's
// box that is ink on the screen (dark or coloured, black bars and ticks included) but white in
// the text's own drawing and around it belongs to something else that crosses the text.
#pragma once
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/shell/editor_picture.h"
#include "gui/views/canvas.h"

namespace text_boxes {

struct TextBox {
  std::string text;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // right and bottom exclusive
  Rgb colour;
  bool Overlaps(const TextBox& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
};

// The text drawn alone on white, its box's size.
inline wxImage DrawnAlone(const TextBox& t) {
  wxBitmap bitmap(std::max(t.x1 - t.x0, 1), std::max(t.y1 - t.y0, 1));
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(wxColour(t.colour.r, t.colour.g, t.colour.b));
    dc.DrawText(wxString::FromUTF8(t.text.c_str()), 0, 0);
  }
  return bitmap.ConvertToImage();
}

inline TextBox Measured(const std::string& text, int x, int y, Rgb colour) {
  wxBitmap bitmap(8, 8);
  wxMemoryDC dc(bitmap);
  wxCoord w = 0, h = 0;
  dc.GetTextExtent(wxString::FromUTF8(text.c_str()), &w, &h);
  return {text, x, y, x + w, y + h, colour};
}

inline std::vector<TextBox> TextBoxesOf(const RecordingCanvas& picture) {
  std::vector<TextBox> out;
  for (const auto& item : picture.Items())
    if (item.kind == RecordingCanvas::Kind::kText)
      out.push_back(Measured(item.text, item.points[0].x, item.points[0].y, item.fill));
  return out;
}

inline std::vector<TextBox> TextBoxesOf(const EditorPicture& picture) {
  std::vector<TextBox> out;
  for (const EditorItem& item : picture)
    if (item.kind == EditorItem::kText)
      out.push_back(Measured(item.text, item.x1, item.y1, {item.colour.r, item.colour.g, item.colour.b}));
  return out;
}

inline bool Ink(const wxImage& image, int x, int y) {
  const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
  return std::min({r, g, b}) < 200 || std::max({r, g, b}) - std::min({r, g, b}) > 40;
}

// The pixels of the text's box, inside the shot, that something else has inked.
inline int CrossedPixels(const wxImage& shot, const TextBox& t) {
  const wxImage alone = DrawnAlone(t);
  int crossed = 0;
  for (int y = std::max(t.y0, 0); y < std::min(t.y1, shot.GetHeight()); ++y)
    for (int x = std::max(t.x0, 0); x < std::min(t.x1, shot.GetWidth()); ++x) {
      if (!Ink(shot, x, y)) continue;
      bool own = false;
      for (int dy = -1; dy <= 1 && !own; ++dy)
        for (int dx = -1; dx <= 1 && !own; ++dx) {
          const int ax = x - t.x0 + dx, ay = y - t.y0 + dy;
          own = ax >= 0 && ay >= 0 && ax < alone.GetWidth() && ay < alone.GetHeight() && Ink(alone, ax, ay);
        }
      crossed += own ? 0 : 1;
    }
  return crossed;
}

// Why the texts of a picture are not clear: one line per text that leaves the window or is
// crossed on the screen; empty when every text is clear.
inline std::string TextsNotClear(const std::vector<TextBox>& boxes, const wxImage& shot) {
  std::string out;
  for (const TextBox& t : boxes) {
    if (t.x0 < 0 || t.y0 < 0 || t.x1 > shot.GetWidth() || t.y1 > shot.GetHeight())
      out += "\"" + t.text + "\" leaves the window (" + std::to_string(t.x0) + ", " + std::to_string(t.y0) + ", " +
             std::to_string(t.x1) + ", " + std::to_string(t.y1) + ")\n";
    const int crossed = CrossedPixels(shot, t);
    if (crossed > 0)
      out += "\"" + t.text + "\" at (" + std::to_string(t.x0) + ", " + std::to_string(t.y0) + ") is crossed on " +
             std::to_string(crossed) + " pixels\n";
  }
  return out;
}

}  // namespace text_boxes
