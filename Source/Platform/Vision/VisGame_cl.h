#pragma once
#include <cstdint>
#include <vector>

class VisBaseEntity_cl;
class VisLightSource_cl;
class VisVector_cl;

// The engine's game object: frame counter, the entity table and its housekeeping.
class VisGame_cl
{
public:
    VisGame_cl() = default;
    VisGame_cl(const VisGame_cl&) = delete;
    VisGame_cl& operator=(const VisGame_cl&) = delete;

    void IncFrameCounter() { ++mFrameCounter; }
    unsigned int GetFrameCounter() const { return mFrameCounter; }
    void ResetFrameCounter() { mFrameCounter = 0; }

    void ProcessMessageQueue();
    // Destroys every entity freed since the last call (and any their destructors free),
    // in the order they were created.
    void FreeRemovedEntities();
    void ResetUpdatedEntitiesList();

    // Every existing entity, in creation order; entities freed but not yet destroyed
    // are still listed.
    int GetEntityCount() const { return static_cast<int>(mEntities.size()); }
    VisBaseEntity_cl* GetEntity(int index) const;     // null outside the table
    // Whether the entity is still in the table: for owners of plain entities that the scene's
    // end may already have destroyed.
    [[nodiscard]] bool IsListed(const VisBaseEntity_cl* entity) const;
    // The engine's per-step entity passes: every listed entity that is not freed and has
    // that function switched on, in creation order. Entities made during a pass wait for
    // the next one.
    void RunPreThink();
    void RunThink();

    // The entity's editor think function, used while the level editor is not playing;
    // nothing for an index outside the table or a freed entity.
    void RunEditorThink(int entityIndex);

    // Creates an entity by class name at the position and runs its InitFunction. Null,
    // with a warning, for an unknown class, one that is no entity or has no factory, a
    // failed allocation, or an entity whose constructor refused it.
    VisBaseEntity_cl* CreateEntity(const char* className, const VisVector_cl& position);

    // A new light source with no reference held; the caller keeps it counted.
    [[nodiscard]] VisLightSource_cl* CreateLight(const VisVector_cl& position, int type, float radius);

    // Saves the last presented frame as a picture (a numbered name when none is given).
    // Headless there is no frame to save: the request is logged and false returned.
    bool SaveScreenShot(const char* fileName, bool flag, bool flag2);

    // Delivers a message to the entity's MessageFunction at once; null is ignored.
    void SendMsg(VisBaseEntity_cl* entity, int id, intptr_t paramA, intptr_t paramB);

private:
    friend class VisBaseEntity_cl;
    void ListEntity(VisBaseEntity_cl* entity);
    void UnlistEntity(VisBaseEntity_cl* entity);

    unsigned int mFrameCounter = 0;
    std::vector<VisBaseEntity_cl*> mEntities;          // not owned: the scene's
    std::vector<VisBaseEntity_cl*> mEntitiesToDelete;  // reused each step
    bool mFreeingEntities = false;
};
