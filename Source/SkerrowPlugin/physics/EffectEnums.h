#pragma once

// The words effect file names are built from; each value is its row in the word table.
namespace EffectEnums
{
constexpr int SOURCE_COUNT = 32;
constexpr int MATERIAL_COUNT = 15;
constexpr int IMPACT_TYPE_COUNT = 12;
constexpr int SIZE_COUNT = 9;
constexpr int KIND_COUNT = 90;

constexpr int SOURCE_NONE = 0;
constexpr int SOURCE_IMPACT = 29;
constexpr int KIND_NO_WORD = 1;

extern const char* const sEffectSourceFileName[SOURCE_COUNT];
extern const char* const sMaterialFileName[MATERIAL_COUNT];
extern const char* const sImpactTypeFileName[IMPACT_TYPE_COUNT];
extern const char* const sEffectSizeFileName[SIZE_COUNT];
extern const char* const sEffectKindFileName[KIND_COUNT];
}

enum eMaterial
{
    em_Ignore = 0,
    em_Metal,
    em_HeliMetal,
    em_Wood,
    em_Brick,
    em_Stone,
    em_Concrete,
    em_Flesh,
    em_Default,
    em_Ground,
    em_Misc,
    em_Sand,
    em_Water,
    em_Air,
    em_Flare,
    em_Last
};

namespace EffectSystem
{
// Row of the word, compared without regard to case; 0 for an empty or unknown word.
int StringToImpactType(const char* word);
int StringToMaterial(const char* word);
}
