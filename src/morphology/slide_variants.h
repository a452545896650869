// Further slide-location operations and slide tests on the soil block, its slots and arrays:
// a search with force-based sources that stops slides by an energy test, a search that
// spreads its result into the bed movement and the top levels, and a safety factor from the
// inclination of the soil surface. No control data set selects them.
#pragma once

// Slide search with force-based sources (fixed modulus 2e8) and a stop test per slide.
void ComputeSlideLocationB();
// Slide search whose deficits become bed movement and raise or lower the top levels.
void ComputeSlideLocationC();
// Energy test of the slide in slot m: 1 when the slide stops, 0 when it keeps moving (or no
// column of it counts).
int SlideStopTest(int m);
// Safety factor of the slide in slot m from the inclination of the soil surface over the
// first block whose special field is 1; also stores SlideFrictionTerm, SlideCohesionTerm and
// SlideSafety of the slot and clears its drive and thickness terms.
double SlideSafetyFactorSurface(int m);
