// The mission's objectives: registration, the state roll-up through parents, the
// exclusive root, and their messages.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "mission/cMissionScript.h"
#include "msggen/msGenCancelAllObjectives.h"
#include "msggen/msGenRegisterObjective.h"
#include "msggen/msGenSetObjectiveParent.h"
#include "msggen/msGenSetObjectiveState.h"
#include "net/cNetworkManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cLevelInfo.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

namespace
{
constexpr int MAX_OBJECTIVES = 256;
const char* Text(const char* text) { return text ? text : ""; }

// The values index mObjectiveSounds, and the first six must stay in the order of the key table in
// FillObjectiveCues. The mission cue stands last because its key is built from the level's name.
enum eObjectiveCue
{
    CUE_NEW,
    CUE_NEW_MINI,
    CUE_COMPLETED,
    CUE_MINI_COMPLETED,
    CUE_FAILED,
    CUE_CANCELLED,
    CUE_MISSION_COMPLETED,
};

// The overlay's line kind for a state: 1 new, 4 new sub-objective, 2 completed, 3 failed or cancelled.
int OverlayKind(int state, bool hasParent)
{
    switch (state)
    {
    case os_Active: return hasParent ? 4 : 1;
    case os_Completed: return 2;
    case os_Failed:
    case os_Cancelled: return 3;
    default: return 0;
    }
}

// A score of 0 still counts as scored. A primary objective with score -1 does not, and gets the
// mini cues like a secondary one.
bool IsScored(const cObjective& objective) { return objective.mPrimary && objective.mScore >= 0; }
}

void cMission::FillObjectiveCues()
{
    static const char* const KEYS[OBJECTIVE_CUE_COUNT - 1] = {"NewObjective",           "NewMiniObjective",
                                                              "ObjectiveCompleted",     "MiniObjectiveCompleted",
                                                              "ObjectiveFailed",        "ObjectiveCancelled"};
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    const cSettingsGroup* sound = settings ? &settings->GetGroup("Sound") : nullptr;
    // Stops one short of the count, leaving the mission cue to the lines below. Without settings
    // each sound gets an empty event name.
    for (int cue = 0; cue < OBJECTIVE_CUE_COUNT - 1; ++cue)
        mObjectiveSounds[cue].SetEventName(sound ? sound->GetString(KEYS[cue]) : "");
    // A started level named "Harbour" looks up "Harbour_MissionCompleted". With no level or an
    // empty name, the ordinary completion key serves instead.
    VString levelCue("ObjectiveCompleted");
    if (mStartedLevel && mStartedLevel->mName[0] != '\0')
        levelCue = VString(mStartedLevel->mName) + "_MissionCompleted";
    mObjectiveSounds[CUE_MISSION_COMPLETED].SetEventName(sound ? sound->GetString(levelCue.AsChar()) : "");
}

void cMission::PlayObjectiveCue(int cue, bool evenHidden)
{
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    // Unless evenHidden is set, a missing overlay silences the cue just as a hidden one does. An
    // index outside the table is ignored.
    if (cue < 0 || cue >= OBJECTIVE_CUE_COUNT || (!evenHidden && (!overlay || overlay->IsHidden())))
        return;
    mObjectiveSounds[cue].Play();
}

void cMission::WriteObjectiveLine(const cObjective& objective, int state) const
{
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (!overlay)
        return;
    // An objective without a text id shows its identifier. A negative score keeps it off the
    // message line; every objective written is listed.
    overlay->AddMessage(objective.mText == 0 ? objective.mIdentifier.AsChar() : nullptr, objective.mText,
                        OverlayKind(state, objective.mParent >= 0), objective.mPrimary, true, objective.mScore);
}

// Returns the first match, so of two objectives with the same identifier only the earlier one can
// be reached by name. -1 stands for not found and doubles as the value for no parent.
int cMission::FindObjective(const char* identifier) const
{
    if (!identifier)
        return -1;
    for (size_t i = 0; i < mObjectives.size(); ++i)
        if (mObjectives[i].mIdentifier == identifier)
            return static_cast<int>(i);
    return -1;
}

// Collects direct children only, not grandchildren, and compares the parent's identifier rather
// than its index. With a null vector it just counts.
int cMission::CollectObjectiveChildren(const char* parent, std::vector<int>* indices) const
{
    int count = 0;
    for (size_t i = 0; i < mObjectives.size(); ++i)
    {
        const int parentIndex = mObjectives[i].mParent;
        if (parentIndex < 0 || mObjectives[static_cast<size_t>(parentIndex)].mIdentifier != Text(parent))
            continue;
        ++count;
        if (indices)
            indices->push_back(static_cast<int>(i));
    }
    return count;
}

int cMission::GetObjectiveState(const char* identifier) const
{
    const int index = FindObjective(identifier);
    // -1 marks an unknown objective and must stay distinct from the real states.
    return index < 0 ? -1 : mObjectives[static_cast<size_t>(index)].mState;
}

void cMission::RegisterObjective(const char* identifier, int text, int description, bool primary, int score)
{
    cMsgRegisterObjective* msg = CreateMsgRegisterObjective();
    if (!msg)
        return;
    msg->mIdentifier = Text(identifier);
    msg->mText = text;
    msg->mDescription = description;
    msg->mPrimary = primary;
    msg->mScore = score;
    // The change is applied here first through the same function the message handler calls, so
    // this peer and the others run the same code.
    OnMsgRegisterObjective(*msg);
    // The message needs exactly one end: it is released here when it stays local, otherwise it is
    // handed over to SendToOthers and not touched again.
    if (cMissionScript::sLocalOnly == 1)
        msg->Release();
    else
        SendToOthers(msg);
}

void cMission::OnMsgRegisterObjective(const cMsgRegisterObjective& msg)
{
    // An objective refused here does not exist for later calls: its state reads -1, and setting
    // its state or parent does nothing.
    if (mObjectives.size() >= static_cast<size_t>(MAX_OBJECTIVES))
    {
        VisError_cl::Get().Warning("RegisterObjective: %d objectives already; %s is not registered", MAX_OBJECTIVES,
                                   VPrintableText(msg.mIdentifier.AsChar()).c_str());
        return;
    }
    cObjective objective;
    objective.mIdentifier = msg.mIdentifier;
    objective.mText = msg.mText;
    objective.mDescription = msg.mDescription;
    objective.mPrimary = msg.mPrimary;
    objective.mScore = msg.mScore;
    // Parent links are indices into this vector, so entries may be appended but not removed or
    // reordered without rewriting those links.
    mObjectives.push_back(objective);
}

void cMission::SetObjectiveParent(const char* identifier, const char* parent)
{
    cMsgSetObjectiveParent* msg = CreateMsgSetObjectiveParent();
    if (!msg)
        return;
    msg->mIdentifier = Text(identifier);
    msg->mParentIdentifier = Text(parent);
    OnMsgSetObjectiveParent(*msg);
    if (cMissionScript::sLocalOnly == 1)
        msg->Release();
    else
        SendToOthers(msg);
}

bool cMission::ObjectiveParentMakesCycle(int index, int parent) const
{
    // Walking up from the new parent must never reach the objective itself.
    for (int at = parent, steps = 0; at >= 0 && steps <= static_cast<int>(mObjectives.size()); ++steps)
    {
        if (at == index)
            return true;
        at = mObjectives[static_cast<size_t>(at)].mParent;
    }
    return false;
}

void cMission::OnMsgSetObjectiveParent(const cMsgSetObjectiveParent& msg)
{
    const int index = FindObjective(msg.mIdentifier.AsChar());
    if (index < 0)
        return;
    // A parent name that matches no objective gives -1, which is stored below and makes the
    // objective a root again.
    const int parent = FindObjective(msg.mParentIdentifier.AsChar());
    if (parent >= 0 && ObjectiveParentMakesCycle(index, parent))
    {
        VisError_cl::Get().Warning("SetObjectiveParent: %s under %s would close a cycle; refused",
                                   VPrintableText(msg.mIdentifier.AsChar()).c_str(),
                                   VPrintableText(msg.mParentIdentifier.AsChar()).c_str());
        return;
    }
    mObjectives[static_cast<size_t>(index)].mParent = parent;
}

void cMission::SetObjectiveState(const char* identifier, int state, bool writeToGui)
{
    // A peer that is not the host drops the change altogether in local-only mode, whereas
    // registration is still applied there.
    if (!IsHost() && cMissionScript::sLocalOnly == 1)
        return;
    cMsgSetObjectiveState* msg = CreateMsgSetObjectiveState();
    if (!msg)
        return;
    msg->mIdentifier = Text(identifier);
    msg->mState = state;
    msg->mWriteToGui = writeToGui;
    msg->mForceNoChecks = false;
    OnMsgSetObjectiveState(*msg);
    SendToOthers(msg);
}

// Differs from SetObjectiveState in skipping the check that keeps os_Debug_Cancelled objectives
// closed. Since only an active state asks for a line, a forced completion stays off the overlay.
void cMission::OverrideObjectiveState(const char* identifier, int state)
{
    if (!IsHost() && cMissionScript::sLocalOnly == 1)
        return;
    cMsgSetObjectiveState* msg = CreateMsgSetObjectiveState();
    if (!msg)
        return;
    msg->mIdentifier = Text(identifier);
    msg->mState = state;
    msg->mWriteToGui = state == os_Active;
    msg->mForceNoChecks = true;
    OnMsgSetObjectiveState(*msg);
    SendToOthers(msg);
}

void cMission::OnMsgSetObjectiveState(const cMsgSetObjectiveState& msg)
{
    const int index = FindObjective(msg.mIdentifier.AsChar());
    // The state comes from a message, so its range is checked before it is used; os_MAX itself is
    // not a state.
    if (index < 0 || msg.mState < os_Inactive || msg.mState >= os_MAX)
        return;
    ApplyObjectiveState(index, msg.mState, msg.mWriteToGui, msg.mForceNoChecks);
}

// Carries out one state change: overlay line, statistics and cue first, then the new state, then
// its effect on the parent. A parent that changes comes back here through SetObjectiveState, so a
// change can climb level by level to the root. The ban on cycles is what guarantees that this
// recursion ends.
void cMission::ApplyObjectiveState(int index, int state, bool writeToGui, bool forceNoChecks)
{
    // This reference holds only while the vector does not grow, so nothing called from here may
    // register an objective.
    cObjective& objective = mObjectives[static_cast<size_t>(index)];
    // An objective closed by CancelAllObjectives can only be reactivated; a late completion or
    // failure is ignored unless it is forced.
    if (!forceNoChecks && objective.mState == os_Debug_Cancelled && state != os_Active)
        return;
    // Only a completion can be kept off the overlay; any other state is written even when
    // writeToGui is false.
    if (writeToGui || state != os_Completed)
        WriteObjectiveLine(objective, state);
    // A completion counts for both local players' statistics, the second one in single play too.
    if (objective.mState != os_Completed && state == os_Completed)
    {
        MyGameManager& game = MyGameManager::GlobalManager();
        cPlayer* first = game.GetPlayer(0);
        cPlayer* second = game.GetPlayer(1);
        // When both slots hold the same player, the second becomes null and the completion is
        // counted once.
        for (cPlayer* player : {first, second == first ? nullptr : second})
            if (player)
            {
                if (objective.mPrimary)
                    player->GetStatistics().AddPrimaryObjectiveCompleted();
                else
                    player->GetStatistics().AddSecondaryObjectiveCompleted();
            }
    }
    const bool scored = IsScored(objective);
    if (objective.mState != os_Active && state == os_Active)
        PlayObjectiveCue(scored ? CUE_NEW : CUE_NEW_MINI, true);
    // Stored before the children are collected, because this objective is one of them and must
    // count with its new state.
    objective.mState = state;
    const int parent = objective.mParent;
    if (parent >= 0)
    {
        std::vector<int> children;
        (void)CollectObjectiveChildren(mObjectives[static_cast<size_t>(parent)].mIdentifier.AsChar(), &children);
        // Cancelled children are neutral. Completed and cancelled together complete the parent,
        // completed and active leave it unchanged, and one failure fails it whatever the others
        // are. Only when every child is cancelled is the parent cancelled too.
        bool allCancelled = true;
        bool allClosed = true;
        bool failed = false;
        for (int child : children)
        {
            const int childState = mObjectives[static_cast<size_t>(child)].mState;
            if (childState == os_Cancelled)
                continue;
            allCancelled = false;
            if (childState == os_Failed)
            {
                failed = true;
                break;
            }
            // os_Debug_Cancelled is not among the open states, so such a child counts as closed
            // and does not hold the parent back.
            if (childState == os_Inactive || childState == os_Active)
                allClosed = false;
        }
        // The parent's own change goes the game function's way: to the peers, and here at once.
        const VString parentName = mObjectives[static_cast<size_t>(parent)].mIdentifier;
        if (failed)
        {
            PlayObjectiveCue(CUE_FAILED, false);
            SetObjectiveState(parentName.AsChar(), os_Failed, writeToGui);
        }
        else if (allCancelled)
        {
            PlayObjectiveCue(CUE_CANCELLED, false);
            SetObjectiveState(parentName.AsChar(), os_Cancelled, writeToGui);
        }
        else if (allClosed)
        {
            // A child that completes while a sibling is still open plays no cue; the sound comes
            // with the one that closes the group.
            PlayObjectiveCue(scored ? CUE_COMPLETED : CUE_MINI_COMPLETED, false);
            SetObjectiveState(parentName.AsChar(), os_Completed, writeToGui);
        }
    }
    else if (state == os_Completed)
        PlayObjectiveCue(scored ? CUE_COMPLETED : CUE_MINI_COMPLETED, false);
    else if (state == os_Failed)
        PlayObjectiveCue(CUE_FAILED, false);
    else if (state == os_Cancelled)
        PlayObjectiveCue(CUE_CANCELLED, false);
    // Passing the current root again only refreshes the markers: SetExclusiveRootObjective returns
    // early when the name is unchanged. The objective is read by index because the nested calls
    // above may have changed other entries.
    if (mObjectives[static_cast<size_t>(index)].mPrimary && !mExclusiveRootObjective.IsEmpty())
        SetExclusiveRootObjective(mExclusiveRootObjective.AsChar(), true);
}

void cMission::CancelAllObjectives()
{
    cMsgCancelAllObjectives* msg = CreateMsgCancelAllObjectives();
    cNetworkManager* network = cNetworkManager::Instance();
    if (!msg)
        return;
    // Without a network the change is applied directly and the message released. Otherwise nothing
    // is applied at this point, unlike in the other commands; it is left to the message sent to
    // TARGET_ALL.
    if (!network)
    {
        OnMsgCancelAllObjectives(*msg);
        msg->Release();
        return;
    }
    network->Send(nullptr, msg, cNetworkManager::TARGET_ALL);
}

void cMission::OnMsgCancelAllObjectives(const cMsgCancelAllObjectives&)
{
    // The states are written directly, not through ApplyObjectiveState, so there are no lines,
    // cues, statistics or parent changes. Completed, failed and inactive objectives keep their
    // state.
    for (cObjective& objective : mObjectives)
        if (objective.mState == os_Active)
            objective.mState = os_Debug_Cancelled;
    if (cPlayer* first = MyGameManager::GlobalManager().GetPlayer(0))
        first->SetActionArea(nullptr);
}

void cMission::SetExclusiveRootObjective(const char* identifier, bool show)
{
    // Copied before the assignment, since the comparison below needs the old name.
    const VString previous = mExclusiveRootObjective;
    // The HUD's objective markers follow this root.
    mExclusiveRootObjective = Text(identifier);
    ShowObjectiveMarkers();
    // With show false the markers still follow the new root, but the overlay's list stays as it
    // is.
    if (previous == mExclusiveRootObjective || !show)
        return;
    // A new root: its line heads the overlay's objectives, in place of the old primary ones.
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->RemovePrimaryObjectives();
    // The old primary lines are gone by now; an empty or unknown root adds nothing in their place.
    if (const int root = FindObjective(mExclusiveRootObjective.AsChar()); root >= 0)
        WriteObjectiveLine(mObjectives[static_cast<size_t>(root)], mObjectives[static_cast<size_t>(root)].mState);
}

// Connects incoming messages to the same OnMsg functions that local commands call. Each handler
// asks for the mission when a message arrives instead of capturing one, so a message that comes
// while there is no mission is ignored. AcceptFromHost must also agree before anything is changed.
void cMission::RegisterObjectiveHandlers()
{
    cMsgRegisterObjective::sHandler = [](cMsgRegisterObjective& msg, VisBaseEntity_cl*) {
        if (cMission* mission = MyGameManager::GlobalManager().GetMission(); mission && AcceptFromHost(msg, true))
            mission->OnMsgRegisterObjective(msg);
    };
    cMsgSetObjectiveParent::sHandler = [](cMsgSetObjectiveParent& msg, VisBaseEntity_cl*) {
        if (cMission* mission = MyGameManager::GlobalManager().GetMission(); mission && AcceptFromHost(msg, true))
            mission->OnMsgSetObjectiveParent(msg);
    };
    cMsgSetObjectiveState::sHandler = [](cMsgSetObjectiveState& msg, VisBaseEntity_cl*) {
        if (cMission* mission = MyGameManager::GlobalManager().GetMission(); mission && AcceptFromHost(msg, true))
            mission->OnMsgSetObjectiveState(msg);
    };
    cMsgCancelAllObjectives::sHandler = [](cMsgCancelAllObjectives& msg, VisBaseEntity_cl*) {
        if (cMission* mission = MyGameManager::GlobalManager().GetMission(); mission && AcceptFromHost(msg, true))
            mission->OnMsgCancelAllObjectives(msg);
    };
}
