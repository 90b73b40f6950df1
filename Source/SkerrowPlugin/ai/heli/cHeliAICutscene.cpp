/*
 * Ties a helicopter to the mission's cutscene start and end events and takes it off them again.
 * Initialisation subscribes outside the editor and keeps one pointer for each event; removal later
 * uses these pointers to find the helicopter's own entries. The event lists belong to the mission,
 * so with no mission subscribing does nothing and unsubscribing just forgets the pointers.
 */
#include "ai/heli/cHeliAI.h"

#include "MyGameManager.h"
#include "ai/units/cEventSubscribe.h"
#include "mission/cMission.h"

#include "Vision/Vision.h"

namespace
{
// Removes the subscription only while the list still holds it for this helicopter: a level
// reset may have cleared the list and its memory gone to another subscriber.
void RemoveOwn(cEventList& list, cEventSubscribe*& subscription, const cHeliAI* helicopter)
{
    if (!subscription)
        return;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        cEventSubscribe* entry = list.Get(i);
        if (entry == subscription && entry->GetSubscriber() == helicopter)
        {
            // Removal changes the list that the index walks, so the loop ends here.
            EventSubscriptions_Remove(list, entry);
            break;
        }
    }
    // Cleared even when no entry matched, so a pointer to a vanished subscription is not kept.
    subscription = nullptr;
}
}

void cHeliAI::InitFunction()
{
    cAiUnit::InitFunction();
    if (!Vision::IsInEditor())
        SubscribeToCutscenes();
}

void cHeliAI::SubscribeToCutscenes()
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    // Guards against a second pair of entries, which would overwrite the only pointers to the
    // first pair.
    if (!mission || IsSubscribedToCutscenes())
        return;
    mCutsceneStartSubscription = EventSubscriptions_Add<cHeliAI>(mission->GetCutsceneStartEvent(), this,
                                                                 &cHeliAI::OnCutsceneStarted, nullptr);
    mCutsceneEndSubscription = EventSubscriptions_Add<cHeliAI>(mission->GetCutsceneEndEvent(), this,
                                                               &cHeliAI::OnCutsceneEnded, nullptr);
}

void cHeliAI::UnsubscribeFromCutscenes()
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission)
    {
        // The events went with the mission.
        mCutsceneStartSubscription = nullptr;
        mCutsceneEndSubscription = nullptr;
        return;
    }
    RemoveOwn(mission->GetCutsceneStartEvent(), mCutsceneStartSubscription, this);
    RemoveOwn(mission->GetCutsceneEndEvent(), mCutsceneEndSubscription, this);
}
