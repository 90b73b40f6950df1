/*
 * Keeps the game's entities in one list and drives them: creates them by class name, runs their
 * per-frame callbacks, passes them messages and deletes the ones marked as removed. A removed
 * entity stays in the list, skipped by the think passes, until FreeRemovedEntities moves it to a
 * second list and deletes it. The entity's mListState names the list that holds it, so both lists
 * and that field have to change together. Many entry points also leave a line with VRecorder.
 */
#include "Vision/VisGame_cl.h"

#include "Vision/IVisRenderBackend.h"
#include "Vision/VRecorder.h"
#include "Vision/VisVideo_cl.h"
#include "Vision/VType.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace
{
// Where an entity is held while it exists: VisBaseEntity_cl::mListState.
constexpr int LIST_NONE = 0;
constexpr int LIST_ENTITIES = 1;
// Lasts only within a FreeRemovedEntities pass, from the sorting until the entity's own turn to be
// deleted.
constexpr int LIST_TO_DELETE = 2;
}

void VisGame_cl::ProcessMessageQueue() { VRecorder::Record("ProcessMessageQueue"); }

bool VisGame_cl::SaveScreenShot(const char* fileName, bool flag, bool flag2)
{
    VRecorder::Record("SaveScreenShot %s %d %d", fileName ? fileName : "(numbered)", flag, flag2);
    IVisRenderBackend* backend = VisVideo_cl::GetRenderBackend();
    if (!backend)
        return false;
    // Declared outside the block below because fileName may point into it until the backend has
    // been called.
    char numbered[64];
    if (!fileName || fileName[0] == '\0')
    {
        // The next free number, so that a session's pictures never overwrite each other.
        for (int i = 1; i < 10000; ++i)
        {
            snprintf(numbered, sizeof(numbered), "screenshot_%04d.png", i);
            if (access(numbered, F_OK) != 0)
                break;
        }
        fileName = numbered;
    }
    return backend->SaveScreenShot(fileName);
}
void VisGame_cl::ResetUpdatedEntitiesList() { VRecorder::Record("ResetUpdatedEntitiesList"); }

void VisGame_cl::FreeRemovedEntities()
{
    VRecorder::Record("FreeRemovedEntities");
    // A nested pass would clear mEntitiesToDelete while the outer loop is still walking it.
    if (mFreeingEntities)
        return;     // a destructor asked again: the pass below picks its entities up
    mFreeingEntities = true;
    // Destructors may free further entities; each pass destroys at least one, so this ends.
    for (;;)
    {
        mEntitiesToDelete.clear();
        size_t kept = 0;
        for (size_t i = 0; i < mEntities.size(); ++i)
        {
            VisBaseEntity_cl* entity = mEntities[i];
            if (entity->mRemoved)
            {
                entity->mListState = LIST_TO_DELETE;
                mEntitiesToDelete.push_back(entity);
            }
            else
            {
                // Survivors close up in their old order: with entities 1 and 3 of five removed, 0,
                // 2 and 4 move to the front and kept ends at 3.
                mEntities[kept++] = entity;
            }
        }
        if (mEntitiesToDelete.empty())
            break;
        // Cut before the first delete, so an entity listed by a destructor is appended behind the
        // survivors and not lost.
        mEntities.resize(kept);
        for (VisBaseEntity_cl*& entity : mEntitiesToDelete)
        {
            // Null when an earlier destructor in this pass deleted it directly.
            VisBaseEntity_cl* doomed = entity;
            // The slot is emptied and the state reset before the delete, so an UnlistEntity call
            // for this entity during its destruction returns at once.
            entity = nullptr;
            if (doomed)
                doomed->mListState = LIST_NONE;
            delete doomed;
        }
    }
    mEntitiesToDelete.clear();
    mFreeingEntities = false;
}

// Compares addresses without reading the entity, so the pointer may be stale. An entity marked as
// removed still counts as listed until it is moved out for deletion.
bool VisGame_cl::IsListed(const VisBaseEntity_cl* entity) const
{
    return entity && std::find(mEntities.begin(), mEntities.end(), entity) != mEntities.end();
}

VisBaseEntity_cl* VisGame_cl::GetEntity(int index) const
{
    if (index < 0 || index >= GetEntityCount())
        return nullptr;
    return mEntities[static_cast<size_t>(index)];
}

void VisGame_cl::RunPreThink()
{
    // The count is taken once: if three entities are listed and a callback appends a fourth, index
    // 3 waits for the next pass. Should the list shrink meanwhile, GetEntity gives null for the
    // indices past its end.
    const int count = GetEntityCount();
    for (int i = 0; i < count; ++i)
    {
        VisBaseEntity_cl* entity = GetEntity(i);
        if (entity && !entity->IsRemoved() && entity->GetPreThinkFunctionStatus())
            entity->PreThinkFunction();
    }
}

void VisGame_cl::RunThink()
{
    const int count = GetEntityCount();
    for (int i = 0; i < count; ++i)
    {
        VisBaseEntity_cl* entity = GetEntity(i);
        if (entity && !entity->IsRemoved() && entity->GetThinkFunctionStatus())
            entity->ThinkFunction();
    }
}

void VisGame_cl::RunEditorThink(int entityIndex)
{
    VRecorder::Record("EditorThink %d", entityIndex);
    VisBaseEntity_cl* entity = GetEntity(entityIndex);
    if (entity && !entity->IsRemoved())
        entity->EditorThinkFunction();
}

// Returns null, after a warning, for an unknown class, one that is not an entity, one that yields
// no instance, or an instance that refuses its creation.
VisBaseEntity_cl* VisGame_cl::CreateEntity(const char* className, const VisVector_cl& position)
{
    const VType* type = VType::FindType(className);
    if (!type)
    {
        VisError_cl::Get().Warning("CreateEntity: no class '%s'", VPrintableText(className).c_str());
        return nullptr;
    }
    if (!type->IsDerivedFrom(VisBaseEntity_cl::GetClassTypeId()))
    {
        VisError_cl::Get().Warning("CreateEntity: class '%s' is not an entity", VPrintableText(className).c_str());
        return nullptr;
    }
    // The type check above makes the single-inheritance downcast safe.
    auto* entity = static_cast<VisBaseEntity_cl*>(type->CreateInstance());
    if (!entity)
    {
        VisError_cl::Get().Warning("CreateEntity: class '%s' cannot be created by name",
                                   VPrintableText(className).c_str());
        return nullptr;
    }
    if (entity->IsCreationRefused())
    {
        VisError_cl::Get().Warning("CreateEntity: an entity of class '%s' could not be created",
                                   VPrintableText(className).c_str());
        delete entity;
        return nullptr;
    }
    // Set before InitFunction so that the entity's own setup can already read its position.
    entity->SetPosition(position);
    entity->InitFunction();
    return entity;
}

// Delivered at once, within the call, and also to an entity already marked as removed; a null
// entity is ignored.
void VisGame_cl::SendMsg(VisBaseEntity_cl* entity, int id, intptr_t paramA, intptr_t paramB)
{
    if (entity)
        entity->MessageFunction(id, paramA, paramB);
}

// The entity must be non-null and not yet listed, as duplicates are not checked for.
void VisGame_cl::ListEntity(VisBaseEntity_cl* entity)
{
    mEntities.push_back(entity);
    entity->mListState = LIST_ENTITIES;
}

void VisGame_cl::UnlistEntity(VisBaseEntity_cl* entity)
{
    if (entity->mListState == LIST_NONE)
        return;
    // Searched from the back: short-lived entities are the recent ones.
    std::vector<VisBaseEntity_cl*>& list = entity->mListState == LIST_ENTITIES ? mEntities : mEntitiesToDelete;
    auto found = std::find(list.rbegin(), list.rend(), entity);
    if (found != list.rend())
    {
        // A reverse iterator's base() lies one element further on, hence the step: for a match at
        // index 1, found.base() is index 2 and next(found).base() is index 1. The deletion list
        // only has its slot nulled, since erasing would upset the loop in FreeRemovedEntities that
        // is walking it.
        if (entity->mListState == LIST_ENTITIES)
            list.erase(std::next(found).base());
        else
            *found = nullptr;
    }
    entity->mListState = LIST_NONE;
}
