// The HUD's critical-damage warning and the damage level the game sound follows.
#include "ui/cPlayerHud.h"

#include "entities/cBaseEntity.h"
#include "ui/cGuiOverlay.h"

#include <cmath>

// While the overlay is hidden the call is dropped, switching off included, so flag and element
// keep their last state.
void cPlayerHud::SetCriticalWarning(bool on)
{
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (overlay && overlay->IsHidden())
        return;
    mCriticalWarning = on;
    SetElementShown(ELEMENT_ROCKET_MALFUNCTION, on);
}

float cPlayerHud::GetDamageLevel() const
{
    const auto* unit = dynamic_cast<const cBaseEntity*>(GetUnit());
    if (!unit)
        return 0.0f;
    const float maximum = unit->GetMaxHP();
    if (!(maximum > 0.0f))
        return 0.0f;
    // 30 of 120 HP gives 0.75. HP above the maximum or below zero is clamped at the end.
    const float lost = 1.0f - unit->GetHP() / maximum;
    if (!std::isfinite(lost))
        return 0.0f;
    return lost < 0.0f ? 0.0f : lost > 1.0f ? 1.0f : lost;
}
