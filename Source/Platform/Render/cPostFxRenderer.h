#pragma once
#include <memory>
#include <vector>

struct VPostProcessCommand;
class VTextureObject;

// Draws a frame's post-processing steps with OpenGL over a rectangle of the bound framebuffer
// (the frame): full-screen passes, copies and sprite passes from the shader libraries' GLSL.
// The frame's own targets (the node's colour and texture 0) are that rectangle; every other
// target is a texture of its own size; one a pass draws from depth keeps floating-point
// distances. A pass whose GLSL does not compile or link is skipped
// with one warning naming its files. The owner keeps a context current around every call.
class cPostFxRenderer
{
public:
    // Where the frame's rectangle lies and how its camera sees (column-major, as the scene's).
    struct cView
    {
        int mX = 0;
        int mY = 0;   // from the bottom, as GL counts
        int mWidth = 0;
        int mHeight = 0;
        float mViewProjection[16] = {};
        float mTanHalfX = 1.0f;
        float mTanHalfY = 1.0f;
        // A pass reading this texture gets the frame's depth as distances along the view, in
        // the scene's units, between these clip planes.
        const VTextureObject* mDepthTexture = nullptr;
        float mNear = 5.0f;
        float mFar = 7500.0f;
    };

    cPostFxRenderer();
    ~cPostFxRenderer();
    cPostFxRenderer(const cPostFxRenderer&) = delete;
    cPostFxRenderer& operator=(const cPostFxRenderer&) = delete;

    // The steps in order; textures in frameTextures stand for the frame. Leaves the frame's
    // framebuffer bound with the view's viewport.
    void Draw(const std::vector<VPostProcessCommand>& commands, const std::vector<const VTextureObject*>& frameTextures,
              const cView& view);
    // Passes drawn over the program's life.
    static unsigned long long GetPassesDrawn();
    // Releases the GL objects; the context must still be current.
    void Shutdown();

private:
    struct cState;
    std::unique_ptr<cState> mState;
};
