#pragma once
#include <vector>

#include "Vision/VSmartPtr.h"
#include "Vision/VisShaders_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/VisVector_cl.h"

// One drawing step of a frame's post-processing, as it stood when a post-processor asked for
// it: the pass with its samplers' textures and its constants, where it draws, what it copies,
// the sprites it draws.
struct VPostProcessCommand
{
    enum eKind
    {
        PASS,      // the pass over the whole target
        COPY,      // the rectangle of the source (a context's target) into the target texture
        SPRITES,   // a quad a sprite with the pass, over the target
    };
    eKind mKind = PASS;
    VSmartPtr<VPostProcessPass> mPass;
    std::vector<VSmartPtr<VTextureObject>> mSamplers;   // by the pass's sampler index
    std::vector<float> mRegisters;                      // four a register of the pass
    VSmartPtr<VTextureObject> mTarget;                  // null: the frame
    VSmartPtr<VTextureObject> mSource;                  // COPY: read from (null: the frame)
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<VisVector_cl> mSprites;   // world centre, w the half size in world units
};

// The steps the current frame's post-processors asked for, in order. A renderer draws them
// over the scene; they stand until the next frame's post-processing begins, so a picture drawn
// again (a snapshot, a test) gets the same finish.
namespace VPostProcessFrame
{
void Begin();
void Add(VPostProcessCommand command);
const std::vector<VPostProcessCommand>& GetCommands();
}  // namespace VPostProcessFrame
