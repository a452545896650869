// Opening the contour-range dialog, for the Values command of the views (the dialog itself,
// contourBox, settles the range modes of the view classes).
#pragma once

class contourBox;

// Opens a new contour-range dialog (every Values command opens one more); returns it.
contourBox* OpenContourBox();
