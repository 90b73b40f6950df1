#pragma once
#include <span>

// The old settings keys of the ground units that the editor rewrites to the current ones.

// An old key, the key that replaced it, and the skill the old key stood for (both null when none).
struct cLegacyKey
{
    const char* mOld;
    const char* mNew;
    const char* mSkillName;
    const char* mSkill;
};

// The first row whose old key is key, compared case by case; null when none or without a key.
const cLegacyKey* GroundClassSettings_FindLegacyKey(std::span<const cLegacyKey> rows, const char* key);
