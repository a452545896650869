// Labels that a person can read: each label is drawn only where its box clears every box kept
// before by two pixels, so that a row of labels denser than the font allows thins out instead
// of running into one band.
#pragma once
#include <vector>

// The box of a text of the default font where the picture cannot measure it: about 8 pixels a
// character and 17 a line.
constexpr int kTextWidthPerChar = 8;
constexpr int kTextHeight = 17;

class LabelPlaces {
 public:
  // True, and the box (x, y, w, h) kept, when it clears every kept box.
  bool Take(int x, int y, int w, int h);

 private:
  struct Box {
    int x, y, w, h;
  };
  std::vector<Box> boxes_;
};
