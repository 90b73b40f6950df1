#pragma once

class cAiUnit;
class cWeapon;
class VisVector_cl;

// What a blast asks of the AI side: helicopter pushes, close-impact notices and panic. The AI
// fills these in when its parts are registered; while one is unset that reaction does not
// happen. Tests record through them.
struct cBlastReactions
{
    // A push for `seconds`; several pushes may run at once.
    static inline void (*sAddImpulse)(cAiUnit& unit, const VisVector_cl& force, float seconds) = nullptr;
    static inline void (*sCloseImpact)(cAiUnit& unit, const VisVector_cl& blastPosition) = nullptr;
    // The panic manager decides whether the source counts (a player's shot, a range above 0).
    static inline void (*sAddPanicSource)(cAiUnit& attacker, const VisVector_cl& position, float range) = nullptr;
    // The panic range of the weapon's bullet class.
    static inline float (*sPanicRangeOf)(const cWeapon& weapon) = nullptr;
};
