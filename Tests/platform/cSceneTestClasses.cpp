/*
 * Gives scene tests a unit with editor variables and logs the engine's calls on it. Each callback
 * appends its name and the object key to one static list, so the order of calls can be read across
 * several units. The list keeps its entries until a test clears it.
 */
#include "platform/cSceneTestClasses.h"

#include "platform/cTypeTestClasses.h"

#include "Vision/VVarTableRegistration.h"

int cSceneTestUnit::sLiveCount = 0;
std::vector<std::string> cSceneTestUnit::sEvents;

V_IMPLEMENT_DYNCREATE(cSceneTestUnit, VisBaseEntity_cl, &gTypeTestModule)
V_START_VAR_TABLE(cSceneTestUnit, VisBaseEntity_cl, "cSceneTestUnit", 0, "")
    V_DEFINE_VAR_ENUM(cSceneTestUnit, mTeam, "Team", "Enemy", "Player,Enemy,Neutral", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cSceneTestUnit, mHitPoints, "Hit points", "100", 0, nullptr)
    V_DEFINE_VAR_BOOL(cSceneTestUnit, mWantsCallback, "Wants the deserialisation callback", "TRUE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cSceneTestUnit, mSettingsKey, "Settings key", "Default", 0, nullptr)
V_END_VAR_TABLE

V_IMPLEMENT_DYNCREATE(cSceneTestTower, cSceneTestUnit, &gTypeTestModule)
V_START_VAR_TABLE(cSceneTestTower, cSceneTestUnit, "cSceneTestTower", 0, "")
V_END_VAR_TABLE

void cSceneTestUnit::SetModelFileName(const char* fileName)
{
    VisBaseEntity_cl::SetModelFileName(fileName);
    ++mModelCalls;
}

void cSceneTestUnit::OnSceneVariablesApplied()
{
    // The team is logged as its number, which shows what mTeam held at this moment: "variables k
    // 1" for key k and team 1.
    sEvents.push_back(std::string("variables ") + GetObjectKey() + " " + std::to_string(mTeam));
}

void cSceneTestUnit::OnDeserializationCallback() { sEvents.push_back(std::string("deserialize ") + GetObjectKey()); }

void cSceneTestUnit::InitFunction()
{
    sEvents.push_back(std::string("init ") + GetObjectKey());
    mParentKnownAtInit = GetParent() != nullptr;
}
