// Command identifiers and labels of the main window's menus. The numbers are shared with the
// other windows (10004 Quit, 10217 .. 10221 the update commands, 10012 the 2D ParaView file).
#pragma once

enum MainWindowId {
  // File
  ID_SAVE_UNSTRUC = 10016,
  ID_READ_UNSTRUC = 10015,
  ID_SAVE_ALLDATA = 10018,
  ID_READ_ALLDATA = 10017,
  ID_SAVE_RESULT = 10003,
  ID_READ_RESULT = 10002,
  ID_SAVE_GEODATA = 10011,
  ID_READ_GEODATA = 10010,
  ID_SAVE_KOORDINA = 10019,
  ID_SAVE_PARAVIEW3D = 10013,
  ID_SAVE_PARAVIEW2D = 10012,
  ID_FILTER_VELOCITIES = 10020,
  ID_READ_TIMEI = 10021,
  ID_CONVERT_STL = 10022,
  ID_WRITE_OPENFOAM = 10023,
  ID_WRITE_CONTROL_NEW = 10014,
  ID_QUIT = 10004,
  // Views
  ID_PLAN_VIEW_VECTORS = 10310,
  ID_PLAN_VIEW_CONTOURS = 10319,
  ID_PLAN_VIEW_CONTOURS_VECTORS = 10320,
  ID_LONGITUDINAL_PROFILE = 10321,
  ID_CROSS_SECTION_PROFILE = 10322,
  ID_GRID_EDITOR = 10311,
  ID_DISCHARGE_EDITOR = 10313,
  // Commands
  ID_WATER_FLOW = 10100,
  ID_SEDIMENTS = 10101,
  ID_WATER_QUALITY = 10102,
  ID_BED_INTERPOLATIONS = 10103,
  // Pause
  ID_PAUSE_GO = 1144,
  ID_PAUSE_BEFORE_SIMPLE = 1145,
  ID_PAUSE_AFTER_SIMPLE = 1146,
  ID_PAUSE_BEFORE_BEDCHANGE = 1150,
  ID_PAUSE_AFTER_BEDCHANGE = 1151,
  ID_PAUSE_BEFORE_REGRID = 1147,
  ID_PAUSE_AFTER_INTERPOLATION = 1148,
  ID_PAUSE_BEFORE_SURFACE_TFS = 1152,
  ID_PAUSE_AFTER_SLIDE_LOCATION = 1153,
  ID_PAUSE_IN_SURFACE_LOCATION = 1154,
  ID_PAUSE_AFTER_SURFACE_LOCATION = 1155,
  // Update window
  ID_UPDATE_WINDOW = 10221,
  ID_UPDATE_EVERY_1S = 10217,
  ID_UPDATE_EVERY_10S = 10218,
  ID_UPDATE_EVERY_100S = 10219,
  ID_STOP_UPDATES = 10220,
  // Help
  ID_ABOUT = 10005,
  // The main window's refresh timer.
  ID_MAIN_TIMER = 10240,
  // The main window's watch on the workers: the status is repainted when a worker starts,
  // is held at a checkpoint or ends, without a key press.
  ID_RUN_WATCH_TIMER = 10242,
};

// One menu item: its label (with the mnemonic and accelerator marks) and its identifier.
struct MenuItemSpec {
  const char* label;
  int id;
};
struct MenuSpec {
  const char* title;
  const MenuItemSpec* items;
  int count;
};

// The six menus of the main window in menu-bar order.
extern const MenuSpec kMainMenus[6];

// A Pause item and the checkpoint number it stores in PauseFlag.
struct PauseItem {
  int id;
  int value;
};
extern const PauseItem kPauseItems[11];
