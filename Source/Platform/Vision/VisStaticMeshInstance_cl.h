#pragma once

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <vector>

// One drawn part of a placed static mesh: it is drawn only between its near and its far
// clip distance from the camera (0 and 0: always).
class VisStaticSubmeshInstance_cl
{
public:
    // Ignored unless 0 <= near <= far, both finite.
    void SetClipSettings(float nearClip, float farClip);
    float GetNearClip() const { return mNearClip; }
    float GetFarClip() const { return mFarClip; }
    // Whether a point at this distance from the camera is drawn.
    bool IsDrawnAt(float distance) const;

private:
    float mNearClip = 0.0f;
    float mFarClip = 0.0f;
};

// A static mesh the scene places (a building shell, rocks, a planted tree) with its
// submesh instances.
class VisStaticMeshInstance_cl
{
public:
    static constexpr int MAX_SUBMESHES = 64;

    // The submesh count is cut to 1..MAX_SUBMESHES.
    VisStaticMeshInstance_cl(const char* objectKey, const char* modelName, const VisVector_cl& position,
                             int submeshCount);

    const char* GetObjectKey() const { return mObjectKey.AsChar(); }
    const char* GetModelName() const { return mModelName.AsChar(); }
    const VisVector_cl& GetPosition() const { return mPosition; }
    int GetSubmeshInstanceCount() const { return static_cast<int>(mSubmeshes.size()); }
    VisStaticSubmeshInstance_cl* GetSubmeshInstance(int index);   // null outside
    const VisStaticSubmeshInstance_cl* GetSubmeshInstance(int index) const;

private:
    VString mObjectKey;
    VString mModelName;
    VisVector_cl mPosition;
    std::vector<VisStaticSubmeshInstance_cl> mSubmeshes;
};
