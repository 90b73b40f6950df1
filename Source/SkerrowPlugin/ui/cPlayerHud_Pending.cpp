// The displays whose own files are not part of this build yet: each does nothing here.
#include "ui/cPlayerHud.h"

void cPlayerHud::UpdateCameraView() {}
void cPlayerHud::UpdateWeaponPanel() {}
void cPlayerHud::UpdateCrosshairs() {}
void cPlayerHud::UpdateGuidedRocketView() {}
void cPlayerHud::UpdateRadar() {}
void cPlayerHud::UpdateMissileWarnings() {}
void cPlayerHud::UpdateRefuelGauges() {}
void cPlayerHud::UpdateTimedImages() {}
void cPlayerHud::UpdateDamageEffects() {}
void cPlayerHud::UpdateReturnWarning() {}
