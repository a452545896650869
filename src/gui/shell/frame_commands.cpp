// The main window's File, Views, Commands, Pause and Help commands. Every command runs on
// the window thread; one that would read or rebuild the model while a worker computes on it
// is refused with a status text and changes nothing.
#include <wx/msgdlg.h>

#include <cstdio>

#include "control/control_writers.h"
#include "run/runstart.h"
#include "control/timei.h"
#include "gridgen/gridgen.h"
#include "grid/geodata.h"
#include "grid/read_alldata.h"
#include "grid/read_unstruc.h"
#include "gridgen/stl_conversion.h"
#include "gui/shell/discharge_editor_frame.h"
#include "gui/shell/grid_editor_frame.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/menu_ids.h"
#include "gui/shell/run_guard.h"
#include "gui/views/contour_map_frame.h"
#include "gui/views/contour_vector_frame.h"
#include "gui/views/long_frame.h"
#include "gui/views/map_frame.h"
#include "gui/views/profile_frame.h"
#include "model/arrays.h"
#include "model/geodata.h"
#include "model/runstate.h"
#include "output/openfoam.h"
#include "output/output.h"
#include "output/velocity_filter.h"

namespace {

// Readers and other commands that change the model: refused while any worker is alive,
// held or not (a held worker goes on with the arrays it had).
bool RefusedWhileWorkerAlive() {
  if (!WorkerAlive()) return false;
  MainFrame->ShowRefusal(kNotWhileComputing);
  return true;
}

// Writers of model-array files: they read a consistent state only while no worker computes
// or while it is held at a checkpoint.
bool RefusedWhileComputing() {
  if (!WorkerComputing()) return false;
  MainFrame->ShowRefusal(kNotWhileComputing);
  return true;
}

// Commands on the unstructured arrays need them to exist (the start-up worker makes them).
bool RefusedWithoutArrays() {
  if (Cxvel != nullptr) return false;
  ::SetStatusText("No grid loaded in memory yet ");
  return true;
}

// The five result views open only with a grid in memory.
void OpenView(int (*open)()) {
  if (!GridInMemory()) {
    MainFrame->ShowRefusal(kNoGrid);
    NoOp();
    return;
  }
  open();
}

}  // namespace

// ---- File ----

void KORVUFrame::OnSaveUnstruc(wxCommandEvent&) {
  if (RefusedWhileComputing() || RefusedWithoutArrays()) return;
  WriteUnstruc();
}

void KORVUFrame::OnReadUnstruc(wxCommandEvent&) {
  if (RefusedWhileWorkerAlive()) return;
  const int result = ReadUnstructure();
  // A failed reading leaves a half-read grid: nothing may draw or compute on it.
  if (result == 0) {
    GridLoaded = 1;
    return;
  }
  GridLoaded = 0;
  switch (result) {
    case -58:
      ::SetStatusText(" Error in x or y values in koomin file       ");
      break;
    case -54:
      ::SetStatusText(" Error on 2nd integer, G 1 data set ");
      break;
    case -55:
      ::SetStatusText(" Error on 1st integer, G 1 data set ");
      break;
    case -1:  // the reader's own text: " Error in array allocation       "
      break;
    default:
      // A file that could not be opened keeps the reader's own text.
      if (result < 0) ::SetStatusText(" Error reading unstruc file  ");
      break;
  }
}

void KORVUFrame::OnSaveAlldata(wxCommandEvent&) {
  if (RefusedWhileComputing() || RefusedWithoutArrays()) return;
  WriteAlldataNumbered();
}

void KORVUFrame::OnReadAlldata(wxCommandEvent&) {
  if (RefusedWhileWorkerAlive()) return;
  ReadAlldata();
}

void KORVUFrame::OnSaveResult(wxCommandEvent&) {
  if (RefusedWhileComputing() || RefusedWithoutArrays()) return;
  WriteOutputFiles();
}

void KORVUFrame::OnReadResult(wxCommandEvent&) {
  if (RefusedWhileWorkerAlive() || RefusedWithoutArrays()) return;
  readres();
}

void KORVUFrame::OnSaveGeodata(wxCommandEvent&) {
  if (NoGeoPoints <= 0 || GeoX == nullptr) return;
  FILE* f = std::fopen("geodata.dat", "w");
  if (!f) {
    ::SetStatusText("Error opening geodata.dat file ");
    return;
  }
  for (int i = 0; i < NoGeoPoints; ++i) std::fprintf(f, "E %lf %lf %lf\n", GeoX[i], GeoY[i], GeoZ[i]);
  std::fprintf(f, "Z 0 0 0\n");
  if (std::fclose(f) != 0) ::SetStatusText("Error opening geodata.dat file ");
}

void KORVUFrame::OnReadGeodata(wxCommandEvent&) {
  if (RefusedWhileWorkerAlive()) return;
  ::SetStatusText(" Reading geodata file       ");
  DrawStatus();
  // The reader leaves the points as they were when no file opens; "boogie.bed" says why.
  ReadGeodata();
  if (NoGeoPoints <= 0)
    ::SetStatusText(" Error: no points in the geodata file       ");
  else
    ::SetStatusText(" Have read geodata file       ");
  DrawStatus();
}

void KORVUFrame::OnSaveKoordina(wxCommandEvent&) {
  if (RefusedWhileComputing()) return;
  WriteKoordinaNew();
  WriteKoosurfFamily();
}

void KORVUFrame::OnSaveParaview3d(wxCommandEvent&) {
  if (RefusedWhileComputing() || RefusedWithoutArrays()) return;
  WriteParaViewUnstructured();
}

void KORVUFrame::OnSaveParaview2d(wxCommandEvent&) {
  if (RefusedWhileComputing() || RefusedWithoutArrays()) return;
  WriteParaView2D(0, 1);
}

void KORVUFrame::OnFilterVelocities(wxCommandEvent&) {
  if (RefusedWhileWorkerAlive()) return;
  FilterVelocitiesToRegions();
}

void KORVUFrame::OnReadTimei(wxCommandEvent&) {
  if (RefusedWhileWorkerAlive()) return;
  ReadTimei();
}

void KORVUFrame::OnConvertStl(wxCommandEvent&) {
  if (RefusedWhileWorkerAlive()) return;
  // The conversion needs the bed cells of block 1.
  if (GridLoaded.load() != 1) {
    ::SetStatusText("No grid loaded in memory yet ");
    return;
  }
  // The converter ends the process on a missing input; the window program says so instead.
  FILE* f = std::fopen("stlfile.stl", "r");
  if (!f) f = std::fopen("stlfileb.stl", "r");
  if (f) {
    std::fclose(f);
  } else {
    ::SetStatusText("Could not read 'stlfile.stl' ");
    return;
  }
  const int result = ConvertStlToVegdata();
  if (result == -1)
    ::SetStatusText("Error: STL file not read ");
  else if (result == 0)
    ::SetStatusText("Have converted STL file ");
}

void KORVUFrame::OnWriteOpenFOAM(wxCommandEvent&) {
  // The OpenFOAM case recomputes the geometry: it changes the model.
  if (RefusedWhileWorkerAlive() || RefusedWithoutArrays()) return;
  WriteOpenFoamCase();
}

void KORVUFrame::OnWriteControlNew(wxCommandEvent&) { WriteControlNew(); }

// ---- Views ----

void KORVUFrame::OnPlanViewVectors(wxCommandEvent&) { OpenView(OpenMapView); }
void KORVUFrame::OnPlanViewContours(wxCommandEvent&) { OpenView(OpenContourMap); }
void KORVUFrame::OnPlanViewContoursVectors(wxCommandEvent&) { OpenView(OpenContourVectorMap); }
void KORVUFrame::OnLongitudinalProfile(wxCommandEvent&) { OpenView(OpenLongProfile); }
void KORVUFrame::OnCrossSectionProfile(wxCommandEvent&) { OpenView(OpenCrossSection); }
void KORVUFrame::OnGridEditor(wxCommandEvent&) { OpenGridEditor(); }
void KORVUFrame::OnDischargeEditor(wxCommandEvent&) { OpenDischargeEditor(); }

// ---- Commands ----

void KORVUFrame::OnWaterFlow(wxCommandEvent&) {
  // The start-up worker may still be reading the grid (ComputingFlag is 0 then).
  if (RefusedWhileWorkerAlive()) return;
  // The worker's first status line comes only after its set-up (time series, geometry, the
  // first iteration), which may take a while: until then the status says that the
  // computation has started, not what the program did before. Written before the worker
  // starts, so that it never covers a line of the worker.
  ::SetStatusText(kFlowStarted);
  StartFlowThread();
  // Its end (converged or not) is told in the status line.
  if (ComputingFlag.load() == 1) {
    WatchFlow();
    DrawStatus();
  } else {
    MainFrame->ShowRefusal(kFlowNotStarted);
  }
}

void KORVUFrame::OnSediments(wxCommandEvent&) {
  if (RefusedWhileWorkerAlive()) return;
  // On a worker, so that the window can still release a pause checkpoint.
  if (!StartSedimentThread()) ShowRefusal(kNotWhileComputing);
}

// ---- Pause ----

void KORVUFrame::OnPause(wxCommandEvent& event) {
  for (const PauseItem& item : kPauseItems)
    if (item.id == event.GetId()) PauseFlag = item.value;
}

// ---- Help ----

void KORVUFrame::OnAbout(wxCommandEvent&) { wxMessageBox("KORVU", "KORVU 2", wxOK | wxCENTRE, nullptr); }
