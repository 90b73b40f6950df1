/*
 * Connects the plane to level data: it registers the editor variables, saves and loads the archive
 * record, and draws the sway ball for debugging. Values arrive either from a record through
 * Serialize or from scene variables through OnSceneVariablesApplied. Both routes end in
 * ApplyLoadedPlaneFields, so the same checks run whichever way the plane was loaded.
 */
#include "ai/heli/cAirPlaneOnPath.h"

#include "SkerrowModule.h"
#include "ai/units/UnitArchiveFields.h"
#include "core/DebugDrawLine.h"
#include "entities/cVornHelper.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

namespace
{
// A bit mask tested against the debug flags, not a level or an index.
constexpr int DEBUG_AI_DISPLAY = 2;
// The ball moves within a tenth of a unit: drawn this many times farther out to be seen.
constexpr float SWAY_BALL_SCALE = 15.0f;
// Reaches this far to both sides of the ball, so each line of the cross is 120 units long.
constexpr float SWAY_AXIS_HALF = 60.0f;
constexpr float SWAY_LINE_WIDTH = 1.0f;
}

V_IMPLEMENT_SERIAL(cAirPlaneOnPath, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAirPlaneOnPath, cBaseEntity, "cAirPlaneOnPath", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VSTRING(cAirPlaneOnPath, mPathKey, "mPathKey", "", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAirPlaneOnPath, mRollSmoothing,
                       "A bedontes simasaga, 0.01 - 0.99, a nagyobb szam simabbat jelent. (0.8)", "0.8", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAirPlaneOnPath, mZAddon,
                       "A Z pozicio korrigacioja. minel nagyobb, annal inkabb nem fog bedolni kanyarban; ha kicsi, "
                       "akkor nagyon bedolhet, esetleg fejre is allhat. (200)",
                       "200.0", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAirPlaneOnPath, mSpeed,
                       "Mozgasi sebesseg a path-on, a vegighaladasi ido ennek a reciproka masodpercben (tehat pl. ha "
                       "10 mp kell, akkor 0.1) (0.1)",
                       "0.1", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAirPlaneOnPath, mLookAhead, "Elorenezesi ido, kanyar elott kb. ennyivel kezd el bedolni (1.5)",
                       "1.5", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAirPlaneOnPath, mPositionSmoothing,
                       "A path-ra lehet tenni ezzel extra simitast, 0.01 -  0.99, a nagyobb simabbat jelent (0.75)",
                       "0.75", 0, nullptr)
    V_DEFINE_VAR_BOOL(cAirPlaneOnPath, mActive,
                      "Ha TRUE, akkor magatol elindul a repulo, ha FALSE, akkor szkriptbol kell elinditani.", "FALSE",
                      0, nullptr)
    V_DEFINE_VAR_BOOL(cAirPlaneOnPath, mLoopEnabled, "Ha TRUE, akkor loop-os a mozgas, ujrakezdi a path vegen", "TRUE",
                      0, nullptr)
    V_DEFINE_VAR_ENUM(cAirPlaneOnPath, mEngineType, "Engine type", "Airplane", "Airplane,Jet,Rotor,ShipTrail", 0,
                      nullptr)
    V_DEFINE_VAR_VSTRING(cAirPlaneOnPath, mSequenceName, "Animacios szekvencia neve", "", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cAirPlaneOnPath, mSwayConfigName, "a Billeges parametereit tartalmazo settingskey neve", "",
                         0, nullptr)
    V_DEFINE_VAR_BOOL(cAirPlaneOnPath, mLoopAnimation, "Ha TRUE, akkor loop-os az animacio", "TRUE", 0, nullptr)
V_END_VAR_TABLE

cAirPlaneOnPath::cAirPlaneOnPath() : cBaseEntity(true) { ResetPathSpeedMuls(); }

// The write and read chains must list the same fields in the same order and with the same types. A
// field added to one side alone shifts everything read after it.
void cAirPlaneOnPath::Serialize(VArchive& archive)
{
    // The base part comes first in the record, for saving and loading alike.
    cBaseEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        // The flags and the engine type go out as int32_t, matching the int32_t locals they are
        // read into.
        archive << mPathKey << mRollSmoothing << mZAddon << mSpeed << mLookAhead << mPositionSmoothing
                << static_cast<int32_t>(mActive) << static_cast<int32_t>(mLoopEnabled)
                << static_cast<int32_t>(mEngineType) << mSequenceName << mSwayConfigName;
        return;
    }
    // Stops before this class's fields are read if the base part already failed.
    if (archive.HasError())
        return;
    // Reading goes into locals first, so a record that breaks off halfway leaves this class's
    // members as they were; the base part has already been read by then.
    VString pathKey, sequenceName, swayConfigName;
    float rollSmoothing = 0.0f, zAddon = 0.0f, speed = 0.0f, lookAhead = 0.0f, positionSmoothing = 0.0f;
    int32_t active = 0, loopEnabled = 0, engineType = 0;
    archive >> pathKey >> rollSmoothing >> zAddon >> speed >> lookAhead >> positionSmoothing >> active >>
        loopEnabled >> engineType >> sequenceName >> swayConfigName;
    if (archive.HasError())
        return;  // the loader drops the entity with the broken record

    mPathKey = pathKey;
    mRollSmoothing = rollSmoothing;
    mZAddon = zAddon;
    mSpeed = speed;
    mLookAhead = lookAhead;
    mPositionSmoothing = positionSmoothing;
    mActive = active;
    mLoopEnabled = loopEnabled;
    mEngineType = engineType;
    mSequenceName = sequenceName;
    mSwayConfigName = swayConfigName;
    // Runs last because it checks the raw values just copied into the members.
    ApplyLoadedPlaneFields();
}

void cAirPlaneOnPath::OnSceneVariablesApplied()
{
    cBaseEntity::OnSceneVariablesApplied();
    ApplyLoadedPlaneFields();
}

// The fallback numbers repeat the defaults in the variable table (0.8, 200, 0.1, 1.5, 0.75), so a
// changed default has to be changed in both places.
void cAirPlaneOnPath::ApplyLoadedPlaneFields()
{
    mRollSmoothing = CheckedFloat(mRollSmoothing, 0.8f, *this, "roll smoothing");
    mZAddon = CheckedFloat(mZAddon, 200.0f, *this, "height correction");
    mSpeed = CheckedFloat(mSpeed, 0.1f, *this, "speed");
    mLookAhead = CheckedFloat(mLookAhead, 1.5f, *this, "look-ahead time");
    mPositionSmoothing = CheckedFloat(mPositionSmoothing, 0.75f, *this, "position smoothing");
    // The value is an index into the table's enum text, 0 for Airplane to 3 for ShipTrail. A new
    // name there needs ENGINE_TYPE_COUNT raised as well.
    mEngineType = CheckedChoice(mEngineType, ENGINE_TYPE_COUNT, 0, *this, "engine type");
}

void cAirPlaneOnPath::DrawDebugText()
{
    // Called before the flag test, so the base class's text does not depend on the AI display bit.
    cBaseEntity::DrawDebugText();
    if ((GetDebugFlags() & DEBUG_AI_DISPLAY) == 0 || !cVornHelper::AllowsDebugDraw())
        return;
    VisDrawList_cl& lines = GetDebugRenderInterface();
    const VisVector_cl& position = GetPosition();
    // The offset is added along the world axes, without the plane's rotation. A ball at x = 0.1 is
    // drawn 0.1 * 15 = 1.5 units from the plane's position.
    VisVector_cl ball = position + mSway.mBallPosition * SWAY_BALL_SCALE;
    // Keeps the result a point, whatever w the scaled sum produced.
    ball.w = 1.0f;
    // These are directions with w = 0, so adding or subtracting them leaves the ball's w at 1.
    const VisVector_cl halves[3] = {VisVector_cl(SWAY_AXIS_HALF, 0.0f, 0.0f, 0.0f),
                                    VisVector_cl(0.0f, SWAY_AXIS_HALF, 0.0f, 0.0f),
                                    VisVector_cl(0.0f, 0.0f, SWAY_AXIS_HALF, 0.0f)};
    // Indexed together with halves: x is red, y green and z blue.
    const VColorRef colors[3] = {VColorRef(255, 0, 0, 255), VColorRef(0, 255, 0, 255), VColorRef(0, 0, 255, 255)};
    for (int axis = 0; axis < 3; ++axis)
        DebugDrawLine(lines, ball - halves[axis], ball + halves[axis], colors[axis], SWAY_LINE_WIDTH);
    // The white line ties the cross to its plane when several are on screen.
    DebugDrawLine(lines, position, ball, VColorRef(255, 255, 255, 255), SWAY_LINE_WIDTH);
}
