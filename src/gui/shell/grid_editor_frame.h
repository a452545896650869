// The grid editor: a plan view of the structured grid blocks over the bed points, in which the
// user makes blocks, moves grid points with the mouse, adds and deletes bed points, defines
// fixed points and links between blocks, and runs the grid-generation routines on the block
// in view. The editor's own state lives in the frame; what its dialogs share with it is
// process-wide (below).
#pragma once
#include "gui/shell/editor_frame.h"
#include "gui/views/fit.h"

enum GridEditorId {
  ID_GE_QUIT = 10004,
  ID_GE_WRITE_FIXPOINTS = 1235,
  ID_GE_ALL_NUMBERS = 1335,
  ID_GE_10TH_NUMBERS = 1336,
  ID_GE_100TH_NUMBERS = 1337,
  ID_GE_GRID_CELLS = 1221,
  ID_GE_LINE_THICKNESS = 1200,
  ID_GE_ALL_BLOCKS = 1238,
  ID_GE_BLOCK1 = 1140,
  ID_GE_BLOCK2 = 1141,
  ID_GE_BLOCK3 = 1142,
  ID_GE_BLOCK4 = 1143,
  ID_GE_BLOCK5 = 1144,
  ID_GE_READ_GEODATA = 10010,
  ID_GE_WRITE_GEODATA = 10011,
  ID_GE_SHOW_GEODATA = 1217,
  ID_GE_HIDE_GEODATA = 1218,
  ID_GE_MORE_POINTS = 1219,
  ID_GE_LESS_POINTS = 1220,
  ID_GE_ADD_DELETE_GEODATA = 1215,
  ID_GE_STOP_GEODATA = 1229,
  ID_GE_NEW_SIZE = 1120,
  ID_GE_CORNER1 = 1225,
  ID_GE_CORNER2 = 1226,
  ID_GE_CORNER3 = 1227,
  ID_GE_CORNER4 = 1228,
  ID_GE_DELETE_BLOCK = 1121,
  ID_GE_BLOCK_FROM_KOOSURF = 1209,
  ID_GE_ADD_NESTED = 1240,
  ID_GE_NESTED_FROM_KOOSURF = 1241,
  ID_GE_COORDINATES = 1134,
  ID_GE_FIXPOINTS_ALL = 1201,
  ID_GE_FIXPOINTS_SIDES = 1234,
  ID_GE_DELETE_LAST_FIXPOINT = 1202,
  ID_GE_DELETE_FIXPOINT_MOUSE = 1222,
  ID_GE_FIXPOINTS_ON_LINE = 1223,
  ID_GE_CONNECT_MODE = 1239,
  ID_GE_DELETE_CONNECTION = 1242,
  ID_GE_NEW_WATER_LEVEL = 1243,
  ID_GE_LEFT = 1130,
  ID_GE_RIGHT = 1131,
  ID_GE_UP = 1132,
  ID_GE_DOWN = 1133,
  ID_GE_ENLARGE = 1100,
  ID_GE_SHRINK = 1101,
  ID_GE_SQUARES_ENLARGE = 1230,
  ID_GE_SQUARES_SHRINK = 1231,
  ID_GE_CONTRAST_ENLARGE = 1232,
  ID_GE_CONTRAST_SHRINK = 1233,
  ID_GE_SCALE_COLOURS = 1236,
  ID_GE_COLOUR_MODE = 1237,
  ID_GE_SIDES = 1203,
  ID_GE_ELLIPTIC = 1204,
  ID_GE_TRANSFINITE_I = 1205,
  ID_GE_TRANSFINITE_J = 1206,
  ID_GE_BED_INTERPOLATION = 1207,
  ID_GE_3D_GRID = 1210,
};

// Mouse buttons held, as the mouse handler takes them.
enum MouseButtons { kLeftButton = 1, kRightButton = 2 };

class GridEditorFrame : public EditorFrame {
 public:
  explicit GridEditorFrame(const wxString& caption);
  ~GridEditorFrame() override;

  void Draw() override;

  // The mouse: buttons held (MouseButtons) and the pointer's client position. Fed by the
  // window's own mouse events only, so a click elsewhere never reaches it.
  void HandleMouse(int buttons, int u, int v);
  // The nearest grid point within 1 % of block 1's diagonal (in x and in y) of the world
  // point (x, y), over block BlockID (every block when BlockID is 0): sets PickI, PickJ,
  // PickedBlock, PickX, PickY, or clears PickI when none is near.
  void PickGridPoint(double x, double y);
  // The pixel of the world point (x, y) by the last redraw's mapping.
  int PixelX(double x) const;
  int PixelY(double y) const;
  // The world point of the client pixel (u, v).
  double WorldX(int u) const;
  double WorldY(int v) const;

  // Editor state.
  int ViewBlockID = 1;
  double Scale = 1.0;
  int XOffset = 20, YOffset = 50;
  double PixelScale = 1.0;
  double XMin = 0.0, YMin = 0.0;
  double WindowWidth = 0.0, WindowHeight = 0.0;
  int ShowGeodata = 0;
  int PointsLevel = 0;
  int SquareSize = 2;
  double GeoContrast = 1.0;
  int ColourMode = 0;
  int OutlineView = 1;
  int NumberSpacing = 0;
  int LineWidth = 1;
  int NodeClicked = 0;
  int FixpointMode = 0;
  int ConnectMode = 0;
  int CornerSet[4] = {0, 0, 0, 0};
  int NewBlockArmed = 0;
  int NewBlockKind = 0;
  int WaterLevelArmed = 0;
  int PickedBlock = 0;

  // Commands.
  void OnQuit(wxCommandEvent& event);
  void OnWriteFixpoints(wxCommandEvent& event);
  void OnView(wxCommandEvent& event);
  void OnGeodata(wxCommandEvent& event);
  void OnAddBlock(wxCommandEvent& event);
  void OnDefine(wxCommandEvent& event);
  void OnMove(wxCommandEvent& event);
  void OnScale(wxCommandEvent& event);
  void OnGenerate(wxCommandEvent& event);
  // Mouse events of the client area.
  void OnMouse(wxMouseEvent& event);

  // Arms a new block of `kind` (0 new block, 1 nested) for the gridBox that was opened;
  // the dialog's Cancel or close disarms it.
  void DisarmNewBlock() { NewBlockArmed = 0; }

 protected:
  void ForgetWindow() override;
  // The structured grid: blocks with their grid points (the editor can make a grid's first
  // block itself, so it needs no cells).
  bool HasGrid() const override;

 private:
  bool fitted_ = false;  // the first picture was fitted into the window
  // The last fit: the window size it was made for, its Scale and offsets.
  int fit_w_ = 0, fit_h_ = 0;
  double fit_scale_ = 1.0, fit_x_ = 0.0, fit_y_ = 0.0;
  void DrawPicture(EditorPainter& p, int w, int h);
  void CompleteBlock();
  void ApplyFixpointMode();
  void DrawBedPoints(EditorPainter& p);
  void DrawBlockLines(EditorPainter& p, int b);
  void DrawHoverLabel(EditorPainter& p);
  void LeftButton(int u, int v);
  void RightButton(int u, int v);
  bool rightHeld_ = false;
  int rightU_ = 0, rightV_ = 0;
  wxDECLARE_EVENT_TABLE();
};

// The open grid editor, or null.
extern GridEditorFrame* GridEditorWindow;
// Process-wide editor data shared with the dialogs.
extern int GridEditorDrawing;
extern int PickI, PickJ;
extern double PickX, PickY;
extern int CornerMode;
extern int AddGeodataMode;
extern int UserColourRange;
extern double GeoColourMin, GeoColourMax;
extern double GeodataLevel, NewWaterLevel;
extern int NewBlockCrossSections, NewBlockPointsInCs;
extern double NewBlockLevel;
extern int LastGeoMouseX, LastGeoMouseY;

// Where the grid editor's first picture is put in a w x h client area: below the texts at the
// top, above the scale bar, bed-level range and point count at the foot.
PictureArea GridEditorDataArea(int w, int h);

// Opens the grid editor when none is open (the main window's "GridEditor").
void OpenGridEditor();

// The editor's files: "control.fix" with one "W 6 i j" line per fixed point, and
// "geodata.new" with the bed points as E lines and the end line "Z 0 0 0" (none without
// points). False when the file could not be written whole.
bool WriteFixpointsFile();
bool WriteGeodataNewFile();
// Fills block BlockID from its corners: its sides, then its i lines.
void FillBlockFromCorners();
