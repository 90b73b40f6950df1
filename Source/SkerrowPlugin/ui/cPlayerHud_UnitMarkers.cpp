// Icons and health bars over the units on the view: not drawn yet (the units do not carry the
// marker flags the display reads); the frame's step is kept in its place.
#include "ui/cPlayerHud.h"

void cPlayerHud::UpdateUnitMarkers() {}
