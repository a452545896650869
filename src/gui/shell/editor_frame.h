// What the grid editor and the discharge editor share: the frame (no parent, at (300, 120),
// 600 x 500, no close box), the back buffer shown by the paint handler, the redraw on
// resizing, the close request that acts as the editor's own Quit, and the refusal of edits
// while a worker computes or before the grid arrays exist.
#pragma once
#include <wx/bitmap.h>
#include <wx/frame.h>

#include <functional>
#include <string>

#include "gui/shell/editor_picture.h"

class EditorFrame : public wxFrame {
 public:
  explicit EditorFrame(const wxString& caption);
  ~EditorFrame() override;

  // Redraws the whole picture into the back buffer and shows it.
  virtual void Draw() = 0;
  // The last picture, item by item, and how often it was drawn.
  const EditorPicture& LastPicture() const { return picture_; }
  long DrawCount() const { return draws_; }
  // Tells the user, in this window, why an edit changed nothing: the text stands in a box
  // at the picture's bottom left until the next command of this window.
  void Notice(const std::string& text);
  const std::string& NoticeText() const { return notice_; }

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnClose(wxCloseEvent& event);

 protected:
  // Empties the editor pointer and destroys the window (once).
  void Quit();
  virtual void ForgetWindow() = 0;
  // The grid this editor works on is in memory; without it the picture says kNoGrid.
  virtual bool HasGrid() const;
  // Lets `paint` draw into the back buffer of the client size (w, h) and shows it.
  void Paint(const std::function<void(EditorPainter&, int w, int h)>& paint);
  bool quitting_ = false;

 private:
  wxBitmap buffer_;
  EditorPicture picture_;
  std::string notice_;
  long draws_ = 0;
};

// An edit of the model may go on: no worker is alive (the start-up worker included) and the
// structured grid arrays exist. Otherwise the main window's status line and the open editors
// say why and the edit changes nothing.
bool EditAllowed();
// The same for edits of the unstructured grid (the discharge groups' faces): those arrays
// must exist too.
bool FaceEditAllowed();
// The grid point (i, j) lies inside the structured arrays.
bool InGrid(int i, int j);
// Every grid line of block b (istart - 1 .. iend by jstart - 1 .. jend) lies inside them.
bool BlockInGrid(int b);
// Grid point of corner n (1..4: upstream right, upstream left, downstream left, downstream
// right) of block b.
void BlockCorner(int b, int n, int* i, int* j);
// The fields of block record b that every block made in the editor takes: its own levels of
// znumber layers, the main-block switches, no height, the water level given, visible, computed.
void SetEditorBlockFields(int b, double level);
// A pixel coordinate kept within the integer range, whatever the world values are.
int ClampPixel(double v);
// printf-style text for the pictures.
std::string EditorText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
