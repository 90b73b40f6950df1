/*
 * Holds spotlight definitions in one static table of fixed capacity. A definition is taken with
 * SpotlightDefs_Add, then filled with lights and model paths. SpotlightDefs_UpdateKeys must run
 * after that, because the label key and the model keys that HasModelKey searches are derived
 * there.
 */
#include "render/cSpotlightDef.h"

#include <cstdio>
#include <cstring>

namespace
{
struct cSpotlightDefTable
{
    cSpotlightDef mDefs[SPOTLIGHT_DEF_CAPACITY];
    int mCount = 0;
};

cSpotlightDefTable& Table()
{
    static cSpotlightDefTable table;
    return table;
}
}

// One radius fills both the cone length and the spot radius, and one angle both the cone and the
// projection angle. The returned index is what SetLightBone expects.
int cSpotlightDef::AddSpotLight(const VisVector_cl& position, const VisVector_cl& orientation, uint8_t red,
                                uint8_t green, uint8_t blue, uint8_t alpha, int lightKind, bool corona,
                                float coronaScale, float multiplier, float radius, float angle)
{
    cSpotlightDefLight& light = mLights.emplace_back();
    light.mType = cSpotlightDefLight::TYPE_SPOT;
    light.mPosition = position;
    light.mOrientation = orientation;
    light.mColor = VColorRef(red, green, blue, alpha);
    light.mLightKind = lightKind;
    light.mCorona = corona;
    light.mCoronaScale = coronaScale;
    light.mMultiplier = multiplier;
    light.mConeLength = radius;
    light.mSpotRadius = radius;
    light.mConeAngle = angle;
    light.mProjectionAngle = angle;
    return static_cast<int>(mLights.size()) - 1;
}

// Orientation and the cone fields keep their defaults; the index counts spot and point lights
// together, in the order they were added.
int cSpotlightDef::AddPointLight(const VisVector_cl& position, uint8_t red, uint8_t green, uint8_t blue,
                                 uint8_t alpha, int lightKind, float radius, bool corona, float coronaScale,
                                 float multiplier)
{
    cSpotlightDefLight& light = mLights.emplace_back();
    light.mType = cSpotlightDefLight::TYPE_POINT;
    light.mPosition = position;
    light.mColor = VColorRef(red, green, blue, alpha);
    light.mLightKind = lightKind;
    light.mPointRadius = radius;
    light.mCorona = corona;
    light.mCoronaScale = coronaScale;
    light.mMultiplier = multiplier;
    return static_cast<int>(mLights.size()) - 1;
}

void cSpotlightDef::SetLightBone(int index, const char* bone, const VisVector_cl& offset)
{
    if (index < 0 || index >= static_cast<int>(mLights.size()))
        return;
    // A name too long for the buffer is cut and still terminated; a null bone clears the name.
    std::snprintf(mLights[index].mBone, sizeof(mLights[index].mBone), "%s", bone ? bone : "");
    mLights[index].mBoneOffset = offset;
}

// Null paths and those beyond MAX_MODELS are dropped without notice to the caller.
void cSpotlightDef::AddModelPath(const char* path)
{
    if (path && mModelPathCount < MAX_MODELS)
        mModelPaths[mModelPathCount++] = path;
}

bool cSpotlightDef::HasModelKey(const cStringKey64& key) const
{
    for (int i = 0; i < mModelKeyCount; ++i)
        if (mModelKeys[i] == key)
            return true;
    return false;
}

// Compares the stored paths directly, so it works before the keys are made, but case and slashes
// must match exactly.
bool cSpotlightDef::HasModelPath(const char* path) const
{
    for (int i = 0; i < mModelPathCount; ++i)
        if (path && std::strcmp(mModelPaths[i], path) == 0)
            return true;
    return false;
}

cSpotlightDef* SpotlightDefs_Add()
{
    cSpotlightDefTable& table = Table();
    if (table.mCount >= SPOTLIGHT_DEF_CAPACITY)
        return nullptr;
    cSpotlightDef& def = table.mDefs[table.mCount++];
    // The slot is reset before it is handed out. The array does not move, so the pointer stays
    // usable while further definitions are added.
    def = cSpotlightDef();
    return &def;
}

int SpotlightDefs_GetCount() { return Table().mCount; }

const cSpotlightDef* SpotlightDefs_Get(int index)
{
    cSpotlightDefTable& table = Table();
    return index >= 0 && index < table.mCount ? &table.mDefs[index] : nullptr;
}

void SpotlightDefs_UpdateKeys()
{
    cSpotlightDefTable& table = Table();
    for (int i = 0; i < table.mCount; ++i)
    {
        cSpotlightDef& def = table.mDefs[i];
        def.mLabelKey = cStringKey64(def.mLabel);
        // Counting from zero again lets this run repeatedly without piling up duplicate keys.
        def.mModelKeyCount = 0;
        for (int m = 0; m < def.mModelPathCount; ++m)
            def.mModelKeys[def.mModelKeyCount++] = cStringKey64(def.mModelPaths[m]);
    }
}

void SpotlightDefs_Clear()
{
    cSpotlightDefTable& table = Table();
    // Resetting the used slots drops their lights and paths; pointers handed out earlier now see
    // default definitions.
    for (int i = 0; i < table.mCount; ++i)
        table.mDefs[i] = cSpotlightDef();
    table.mCount = 0;
}
