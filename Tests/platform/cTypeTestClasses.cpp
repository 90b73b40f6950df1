/*
 * Defines typed classes whose variable tables cover every kind of variable, for tests of type
 * records, defaults and inheritance. Each class names its base in both its record and its table,
 * so a lookup can climb from the shape to cTypeTestBase. All of them belong to one module object.
 */
#include "platform/cTypeTestClasses.h"

#include "Vision/VVarTableRegistration.h"

// Defined above the records that take its address, since objects in one source file are
// constructed from top to bottom.
VModule gTypeTestModule(0x01000100u, "TypeTestPlugin", "Valdrake", "type record tests", nullptr);

V_IMPLEMENT_DYNCREATE(cTypeTestBase, VTypedObject, &gTypeTestModule)
V_START_VAR_TABLE(cTypeTestBase, VTypedObject, "cTypeTestBase", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_INT(cTypeTestBase, mSaveId, "Save identifier", "-1", 0, nullptr)
    V_VAR_CATEGORY("Random")
    V_DEFINE_VAR_UINT(cTypeTestBase, mSeed, "Seed", "14531", 0, nullptr)
V_END_VAR_TABLE

V_IMPLEMENT_DYNCREATE(cTypeTestMiddle, cTypeTestBase, &gTypeTestModule)
V_START_VAR_TABLE(cTypeTestMiddle, cTypeTestBase, "cTypeTestMiddle", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cTypeTestMiddle, mRadius, "mRadius", "600.0f", 0, nullptr)
    V_DEFINE_VAR_ENUM(cTypeTestMiddle, mTeam, "Team", "Enemy",
                      "Player,Enemy,Neutral,Friendly2,Convoy_Enemy,Convoy_Attacker,Friendly", 0, nullptr)
    V_DEFINE_VAR_BOOL(cTypeTestMiddle, mActive, "mActive", "TRUE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cTypeTestMiddle, mLooping, "mLooping", "False", 0, nullptr)
V_END_VAR_TABLE

V_IMPLEMENT_DYNCREATE(cTypeTestLeaf, cTypeTestMiddle, &gTypeTestModule)
V_START_VAR_TABLE(cTypeTestLeaf, cTypeTestMiddle, "cTypeTestLeaf", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VECTOR(cTypeTestLeaf, mRotationStrength, "Rotation strength", "0.5/1.5/1.75", 0, nullptr)
    V_DEFINE_VAR_VECTOR(cTypeTestLeaf, mAxis, "Axis", "0/0/1", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cTypeTestLeaf, mSettingsKey, "Settings key", "", 0, "dropdown(SettingsKey)")
    V_DEFINE_VAR_VSTRING(cTypeTestLeaf, mBirthBuilding, "Birth building", nullptr, 0, nullptr)
    V_DEFINE_VAR_CHARARRAY(cTypeTestLeaf, mEffectName, "Effect", "fire", 0, nullptr)
    V_DEFINE_VAR_COLOR(cTypeTestLeaf, mDebugColor, "DebugDisplayColor", "0,0,0,255", 0, nullptr)
V_END_VAR_TABLE

void cTypeTestLeaf::OnVariableValueChanged(VisVariable_cl* variable, const char* value)
{
    // Only the latest name is kept; the count shows whether earlier changes were reported too.
    ++mChangeCount;
    mLastChangedName = variable->GetName();
}

// The table has no rows of its own, so the shape's variables come from its bases; unlike theirs,
// its class flags are 0 and do not hide it.
V_IMPLEMENT_DYNCREATE(cTypeTestShape, cTypeTestLeaf, &gTypeTestModule)
V_START_VAR_TABLE(cTypeTestShape, cTypeTestLeaf, "cTypeTestShape", 0, "")
V_END_VAR_TABLE

V_IMPLEMENT_DYNAMIC(cTypeTestNoFactory, cTypeTestBase, &gTypeTestModule)

V_IMPLEMENT_SERIAL(cTypeTestSerial, VTypedObject, 0, &gTypeTestModule)
