#pragma once

// Maps the program's Windows fonts ("Verdana", "MS Sans Serif") to DejaVu Sans where they are
// missing, so that texts keep a sans-serif face and a known width. Call once the application
// object exists, before any window is made.
void SubstituteMissingFonts();
