#pragma once
#include <cstdint>

#include "Vision/VSmartPtr.h"
#include "Vision/VisObject3D_cl.h"
#include "Vision/VisObject3DVisData_cl.h"

class VArchive;
class VisAnimConfig_cl;
class VisMatrix4x4_cl;
class VisShaderSet_cl;

// Engine message: the editor changed a variable of the entity; the first parameter is the
// variable's name.
constexpr int VIS_MSG_EDITOR_PROPERTY_CHANGED = 11001;

// Engine message: the editor resets the save identifiers of the scene's objects
// (first parameter non-zero).
constexpr int VIS_MSG_EDITOR_RESET_SAVE_ID = 11008;

// The engine's entity: a scene object the engine creates by class name, thinks, sends
// messages to and removes. Every entity is in the engine's entity list
// (VisGame_cl) from construction to destruction; the scene owns it.
class VisBaseEntity_cl : public VisObject3D_cl
{
    V_DECLARE_DYNCREATE(VisBaseEntity_cl)
    V_DECLARE_VARTABLE(VisBaseEntity_cl)

public:
    VisBaseEntity_cl();
    ~VisBaseEntity_cl() override;

    // The engine's part of the entity's saved data: object key and local placement.
    // A load that finds a non-finite placement or an unknown version puts the archive in
    // error and keeps the entity where it was.
    virtual void Serialize(VArchive& archive);
    virtual void MessageFunction(int id, intptr_t paramA, intptr_t paramB) {}
    // Called once for every entity that wants it, after the whole scene has loaded.
    virtual bool WantsDeserializationCallback() const { return false; }
    virtual void OnDeserializationCallback() {}
    // A scene file set the entity's key, placement, model and editor variables: the point
    // where a level record's Serialize would have finished reading. Called once a scene is
    // complete, before any deserialisation callback.
    virtual void OnSceneVariablesApplied() {}
    // Called once by the engine after creation by class name, placed.
    virtual void InitFunction() {}
    virtual void PreThinkFunction() {}
    virtual void ThinkFunction() {}
    // Runs each step in the level editor while it is not playing.
    virtual void EditorThinkFunction() {}

    bool GetThinkFunctionStatus() const { return mThinkFunctionStatus; }
    void SetThinkFunctionStatus(bool status) { mThinkFunctionStatus = status; }
    bool GetPreThinkFunctionStatus() const { return mPreThinkFunctionStatus; }
    void SetPreThinkFunctionStatus(bool status) { mPreThinkFunctionStatus = status; }

    // The entity key is the object key under the name the entity functions use.
    const char* GetEntityKey() const { return GetObjectKey(); }
    void SetEntityKey(const char* key) { SetObjectKey(key); }

    // Removal through the engine: the entity stays listed (editor thinking skips it) until
    // the next VisGame_cl::FreeRemovedEntities destroys it. Freeing twice is harmless.
    void Free();
    bool IsRemoved() const { return mRemoved; }

    // True when a constructor could not give the entity what it needs to exist; creation
    // by class name then destroys it and answers null.
    bool IsCreationRefused() const { return mCreationRefused; }

    // The model a level names for the entity. The engine only keeps the name; classes that
    // draw or collide override this (calling it) to take the model on.
    virtual void SetModelFileName(const char* fileName) { mModelFileName = fileName; }
    const char* GetModelFileName() const { return mModelFileName.AsChar(); }

    // Whether the renderer drew the entity in any view during the last frames. Headless
    // there is no renderer to cull, so an entity counts as seen until told otherwise.
    bool WasVisibleInAnyLastFrame() const { return mVisibleInLastFrames; }
    void SetVisibleInLastFrames(bool visible) { mVisibleInLastFrames = visible; }

    // The render contexts the entity is drawn in, one bit each; 0 hides it everywhere.
    void SetVisibleBitmask(uint32_t mask) { mVisibleBitmask = mask; }
    uint32_t GetVisibleBitmask() const { return mVisibleBitmask; }

    // How far from the camera the entity is still drawn; 0 or less: as far as the view reaches.
    // A non-finite distance is taken as 0, so a broken value never hides the entity for good.
    void SetFarClipDistance(float distance);
    float GetFarClipDistance() const { return mFarClipDistance; }
    // Whether a point of the entity this far from the camera is drawn.
    bool IsDrawnAt(float distance) const { return mFarClipDistance <= 0.0f || distance <= mFarClipDistance; }

    // The world placement as one matrix: rotation upper-left, position in the fourth column.
    VisMatrix4x4_cl GetWorldMatrix() const;

    // How the entity's skeleton is animated; null for an entity without animation.
    VisAnimConfig_cl* GetAnimConfig() const { return mAnimConfig.GetPtr(); }
    void SetAnimConfig(VisAnimConfig_cl* config);

    // The visibility zones the renderer lists the entity in.
    VisObject3DVisData_cl* GetVisData() { return &mVisData; }
    const VisObject3DVisData_cl* GetVisData() const { return &mVisData; }

protected:
    void RefuseCreation() { mCreationRefused = true; }

    uint32_t mVisibleBitmask = 0xFFFFFFFFu;

private:
    friend class VisGame_cl;

    bool mThinkFunctionStatus = true;
    bool mPreThinkFunctionStatus = true;
    bool mRemoved = false;
    bool mCreationRefused = false;
    bool mVisibleInLastFrames = true;
    int mListState = 0;                  // which of the game's lists holds the entity
    float mFarClipDistance = 0.0f;
    VString mModelFileName;
    VSmartPtr<VisAnimConfig_cl> mAnimConfig;
    VisObject3DVisData_cl mVisData;

    // ---- The custom texture set of the entity's model, recorded as its skin variant (the
    // model table lists no surfaces to swap): -1 for the model's own textures.
public:
    void SetCustomTextureSkin(int skin) { mCustomTextureSkin = skin; }
    int GetCustomTextureSkin() const { return mCustomTextureSkin; }

    // Whether the entity throws a shadow; an entity does until told otherwise.
    void SetCastShadows(bool cast) { mCastShadows = cast; }
    bool GetCastShadows() const { return mCastShadows; }

private:
    int mCustomTextureSkin = -1;
    bool mCastShadows = true;

    // ---- The colour the entity's shader adds to its surfaces (an emissive glow, as the
    // thermal view and the editor's markers use it): (r, g, b, a), 0 none and 1 full; values
    // above 1 glow brighter. Recorded until the entity's shaders exist; the GL renderer adds it.
public:
    void SetShaderColor(const VisVector_cl& colour);
    void ClearShaderColor();
    bool HasShaderColor() const { return mHasShaderColor; }
    // (0, 0, 0, 0) while none is set.
    const VisVector_cl& GetShaderColor() const { return mShaderColor; }

private:
    bool mHasShaderColor = false;
    VisVector_cl mShaderColor{0.0f, 0.0f, 0.0f, 0.0f};

    // ---- The entity's own shader set, a clone of its model's whose passes it writes
    // constants into; null draws with the model's set. It stays when the model changes: a
    // surface is drawn with the pass of its name.
public:
    void SetCustomShaderSet(VisShaderSet_cl* set);
    VisShaderSet_cl* GetCustomShaderSet() const;
    // The custom set, else the model's (null when the model has none).
    VisShaderSet_cl* GetActiveShaderSet() const;

private:
    VSmartPtr<VisShaderSet_cl> mCustomShaderSet;
};
