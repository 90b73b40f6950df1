/*
 * Registers the mine's editor variables, saves and loads them, and prepares them for use. Values
 * arrive by two paths, an archive record or a scene's variables, and both end in
 * ApplyLoadedMineFields, which checks them and draws the wave speed. That drawn speed is not
 * saved, so it is drawn anew after each load.
 */
#include "ai/ground/cMine.h"

#include "SkerrowModule.h"
#include "ai/units/UnitArchiveFields.h"
#include "core/cMersenneTwister.h"
#include "weapons/cBullet.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cMine, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cMine, cAiUnit, "cMine", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cMine, mFrequencyMin,
                       "Min hullamsebesseg; a max es a min kozott dobunk randomot, igy kapjuk a hullamzas sebesseget",
                       "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cMine, mFrequencyMax,
                       "Max hullamsebesseg; a max es a min kozott dobunk randomot, igy kapjuk a hullamzas sebesseget",
                       "2.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cMine, mMagnitude, "A hullamok ilyen erovel mozgatjak fel-le", "0.05f", 0, nullptr)
    V_DEFINE_VAR_VECTOR(cMine, mRotationStrength, "A hullamok a forgasara ilyen erovel hatnak", "0.5/1.5/1.75", 0,
                        nullptr)
    V_DEFINE_VAR_FLOAT(cMine, mChainLength, "A lanc hossza amivel ki van kotve", "150.0", 0, nullptr)
    V_DEFINE_VAR_BOOL(cMine, mWater, "Ha TRUE, akkor vizben van, ha FALSE, akkor szarazfoldon.", "FALSE", 0, nullptr)
V_END_VAR_TABLE

cMine::cMine(int team, float range) : cAiUnit(team, range) {}

// The fields must be read in the order and with the types they are written, or every value after
// the first mismatch is wrong.
void cMine::Serialize(VArchive& archive)
{
    cAiUnit::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mFrequencyMin << mFrequencyMax << mMagnitude << mRotationStrength << mChainLength
                << static_cast<int32_t>(mWater);
        return;
    }
    if (archive.HasError())
        return;
    // Reading into locals first means a record that breaks off halfway leaves the mine's own
    // fields untouched, though the base class has already read its part.
    float frequencyMin = 0.0f, frequencyMax = 0.0f, magnitude = 0.0f, chainLength = 0.0f;
    VisVector_cl rotationStrength;
    int32_t water = 0;
    archive >> frequencyMin >> frequencyMax >> magnitude >> rotationStrength >> chainLength >> water;
    if (archive.HasError())
        return;  // the loader drops the entity with the broken record

    mFrequencyMin = frequencyMin;
    mFrequencyMax = frequencyMax;
    mMagnitude = magnitude;
    mRotationStrength = rotationStrength;
    mChainLength = chainLength;
    mWater = water;
    ApplyLoadedMineFields();
}

void cMine::OnSceneVariablesApplied()
{
    cAiUnit::OnSceneVariablesApplied();
    ApplyLoadedMineFields();
}

// Each call takes a number from the shared generator, so an extra call on one peer would shift its
// later draws against the others.
void cMine::ApplyLoadedMineFields()
{
    // The limits are checked before the draw below, which uses both.
    mFrequencyMin = CheckedFloat(mFrequencyMin, 1.0f, *this, "minimum wave speed");
    mFrequencyMax = CheckedFloat(mFrequencyMax, 2.0f, *this, "maximum wave speed");
    mMagnitude = CheckedFloat(mMagnitude, 0.05f, *this, "wave strength");
    const VisVector_cl defaultStrength(0.5f, 1.5f, 1.75f, 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        mRotationStrength[axis] =
            CheckedFloat(mRotationStrength[axis], defaultStrength[axis], *this, "rotation strength");
    // The loop covers only x, y and z, so w is set by hand.
    mRotationStrength.w = 1.0f;
    mChainLength = CheckedFloat(mChainLength, 150.0f, *this, "chain length");
    // Each mine bobs at its own pace, drawn from the game's generator so every peer agrees.
    mFrequency = RandomFloatRange(mFrequencyMin, mFrequencyMax);
}

void cMine::OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact)
{
    // The cast gives null for a null partner too, so that contact is dropped like one with a
    // vehicle.
    if (dynamic_cast<const cBullet*>(partner))
        cAiUnit::OnContactEntity(partner, contact);
}
