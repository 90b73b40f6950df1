#pragma once
#include <memory>
#include <span>

class cEntityClass;

// Settings steps the ground units share: their class read from the game's settings, and the
// old settings keys the editor rewrites to the current ones.

// The class filled from the game's settings when they are loaded; the caller owns it.
cEntityClass* GroundClassSettings_Load(std::unique_ptr<cEntityClass> configuration);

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
