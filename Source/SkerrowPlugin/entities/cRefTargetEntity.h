#pragma once
#include <cstdint>
#include <vector>

#include "Vision/VisBaseEntity_cl.h"
#include "core/iZipLoadHost.h"
#include "entities/cEntityHandle.h"

class VArchive;

// Root of the game's entity tree: an engine entity that others can reach by handle and
// that carries the save identifier of the level file. The engine's scene owns it.
class cRefTargetEntity : public VisBaseEntity_cl, public iZipLoadReceiver
{
    V_DECLARE_DYNCREATE(cRefTargetEntity)
    V_DECLARE_VARTABLE(cRefTargetEntity)

public:
    // Takes a slot of the entity table last, once fully built. With the table full the
    // entity is refused (its handle stays empty) and creation by class name fails.
    cRefTargetEntity();
    ~cRefTargetEntity() override;

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    // Plain reference targets neither think nor pre-think: they switch both off.
    void ThinkFunction() override;
    void PreThinkFunction() override;
    void EditorThinkFunction() override {}

    // Hooks of the entity tree, empty at its root.
    virtual void SerializeGameState(VArchive& archive) {}
    virtual void DrawDebugText() {}
    // A background load this entity asked for has been opened (or failed to open).
    void OnEntityEvent(ZipLoadRequest* request) override {}

    // The source of every handle to this entity; empty when the table refused it.
    const cEntityHandle& GetHandle() const { return mHandle; }
    int GetGameSaveUID() const { return mGameSaveUID; }

    // Handles of the entities loaded from the current level, in load order. The level
    // loader empties the list (keeping its storage) when a level starts loading.
    static const std::vector<cEntityHandle>& GetLoadedEntities();
    static void ClearLoadedEntities();

private:
    void ListAsLoaded();

    cEntityHandle mHandle;
    int mGameSaveUID = 0;         // editor variable; reset when saved
};
