/*
 * Sends each shape to the device context and, when a record was given, also stores it with the pen
 * or text colour in force at that moment. The colour setters therefore update both the context and
 * the remembered state; setting a pen on the context directly would make the two disagree.
 */
#include "gui/shell/editor_picture.h"

#include <wx/brush.h>
#include <wx/pen.h>

namespace {
wxColour Colour(EditorColour c) { return wxColour(c.r, c.g, c.b); }
}  // namespace

void EditorPainter::Keep(EditorItem item) {
  if (record_) record_->push_back(std::move(item));
}

// The background goes straight to the context, so it leaves no item in the record. The closing
// SetPen brings the remembered pen back in line with the context.
void EditorPainter::Clear(int w, int h) {
  dc_.SetBackground(*wxWHITE_BRUSH);
  dc_.Clear();
  dc_.SetPen(*wxBLACK_PEN);
  dc_.SetBrush(*wxWHITE_BRUSH);
  dc_.DrawRectangle(0, 0, w, h);
  SetPen({0, 0, 0}, 1);
  SetTextColour({0, 0, 0});
}

void EditorPainter::SetPen(EditorColour colour, int width) {
  pen_ = colour;
  width_ = width;
  dc_.SetPen(wxPen(Colour(colour), width, wxPENSTYLE_SOLID));
}

void EditorPainter::SetTextColour(EditorColour colour) {
  text_ = colour;
  dc_.SetTextForeground(Colour(colour));
}

void EditorPainter::Line(int x1, int y1, int x2, int y2) {
  Keep({EditorItem::kLine, pen_, width_, x1, y1, x2, y2, {}});
  dc_.DrawLine(x1, y1, x2, y2);
}

void EditorPainter::Rectangle(int x, int y, int w, int h) {
  Keep({EditorItem::kRectangle, pen_, width_, x, y, w, h, {}});
  dc_.SetBrush(*wxWHITE_BRUSH);
  dc_.DrawRectangle(x, y, w, h);
}

void EditorPainter::Circle(int x, int y, int w, int h) {
  Keep({EditorItem::kCircle, pen_, width_, x, y, w, h, {}});
  dc_.SetBrush(*wxTRANSPARENT_BRUSH);
  dc_.DrawEllipse(x, y, w, h);
  // Restores the white fill, since the transparent brush is meant for this ellipse alone.
  dc_.SetBrush(*wxWHITE_BRUSH);
}

void EditorPainter::Text(const std::string& text, int x, int y) {
  Keep({EditorItem::kText, text_, 0, x, y, 0, 0, text});
  dc_.DrawText(wxString::FromUTF8(text.c_str()), x, y);
}

void EditorPainter::TextSize(const std::string& text, int* w, int* h) {
  wxCoord tw = 0, th = 0;
  dc_.GetTextExtent(wxString::FromUTF8(text.c_str()), &tw, &th);
  *w = tw;
  *h = th;
}

// The pointers refer into `picture` and dangle once it is cleared, as EditorFrame::Paint does on
// each redraw.
std::vector<const EditorItem*> ItemsOf(const EditorPicture& picture, EditorItem::Kind kind) {
  std::vector<const EditorItem*> out;
  for (const EditorItem& item : picture)
    if (item.kind == kind) out.push_back(&item);
  return out;
}

std::vector<std::string> TextsOf(const EditorPicture& picture) {
  std::vector<std::string> out;
  for (const EditorItem& item : picture)
    if (item.kind == EditorItem::kText) out.push_back(item.text);
  return out;
}
