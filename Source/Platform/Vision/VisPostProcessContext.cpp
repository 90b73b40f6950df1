/*
 * Turns the post-processors' drawing calls into a list of commands for the frame instead of
 * drawing at once. Rendering a context makes it current and runs its loop, which reaches the
 * owner's Execute; the draw calls copy the pass's state into a command and add it to the list.
 * Begin empties that list and GetCommands hands it out. The current context is shared state:
 * CopyToTexture reads from its target and the particle call draws into it, so the right context
 * must be activated first.
 */
#include "Vision/VisPostProcessContext.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "Vision/VPostProcessFrame.h"
#include "Vision/VPostProcessingBaseComponent.h"
#include "Vision/VRecorder.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisShaders_cl.h"

namespace
{
// Not a counted reference; the context's destructor clears it so that it cannot point at a context
// that is gone.
VisPostProcessContext* gCurrentPostContext = nullptr;

// Made on first use, with one entry for each width, height, format and index, so two requests that
// differ only in index get separate textures.
std::map<std::tuple<int, int, int, int>, VSmartPtr<VTextureObject>>& ScratchPool()
{
    static std::map<std::tuple<int, int, int, int>, VSmartPtr<VTextureObject>> pool;
    return pool;
}

const char* PostFxName(const VTextureObject* texture) { return texture ? texture->GetFileName() : "none"; }

std::vector<VPostProcessCommand>& FrameCommands()
{
    static std::vector<VPostProcessCommand> commands;
    return commands;
}

// A frame asks for a few steps; one that asks for more has lost its way.
constexpr size_t MAX_FRAME_COMMANDS = 256;
// Each source draws this many sprites, as the scene's puffs do.
constexpr int SPRITES_PER_EFFECT = 8;

// The pass, its samplers and constants as they stand, drawing into the context's target.
VPostProcessCommand PassCommand(VPostProcessCommand::eKind kind, const VisPostProcessContext* target,
                                VPostProcessPass* pass)
{
    // A copy, because callers reuse a pass with other textures and constants before the frame's
    // list is read. The pass must not be null; a null target leaves the size at 0.
    VPostProcessCommand command;
    command.mKind = kind;
    command.mPass = pass;
    for (int i = 0; i < pass->GetSamplerCount(); ++i)
        command.mSamplers.emplace_back(pass->GetSamplerTexture(i));
    for (int i = 0; i < pass->GetRegisterCount(); ++i)
    {
        const float* value = pass->GetRegister(i);
        // Each register adds four floats to one flat list, so register 2 sits at places 8 to 11.
        command.mRegisters.insert(command.mRegisters.end(), value, value + 4);
    }
    command.mTarget = target ? target->GetRenderTarget(0) : nullptr;
    command.mWidth = target ? target->GetWidth() : 0;
    command.mHeight = target ? target->GetHeight() : 0;
    return command;
}
}  // namespace

namespace VPostProcessFrame
{
void Begin() { FrameCommands().clear(); }

void Add(VPostProcessCommand command)
{
    // Past the limit new commands are dropped and the earlier ones stay.
    if (FrameCommands().size() < MAX_FRAME_COMMANDS)
        FrameCommands().push_back(std::move(command));
}

// This is the live list, not a copy: the next Begin empties it, and an Add may move its elements.
const std::vector<VPostProcessCommand>& GetCommands() { return FrameCommands(); }
}  // namespace VPostProcessFrame

void PostProcessRenderLoop_cl::OnDoRenderLoop(void* userData)
{
    (void)userData;
    if (mOwner)
        mOwner->Execute();
}

// Width and height are raised to at least 1, so a context never has an empty size.
VisPostProcessContext::VisPostProcessContext(int width, int height, float nearClip, float farClip)
    : mWidth(width < 1 ? 1 : width), mHeight(height < 1 ? 1 : height), mNearClip(nearClip), mFarClip(farClip)
{
}

VisPostProcessContext::~VisPostProcessContext()
{
    if (gCurrentPostContext == this)
        gCurrentPostContext = nullptr;
}

void VisPostProcessContext::SetRenderTarget(int index, VTextureObject* target)
{
    if (index == 0)
        mTarget = target;
}

void VisPostProcessContext::Render()
{
    // Without a loop the context does not become current, and the one before it stays in place.
    if (!mLoop)
        return;
    Activate();
    VSmartPtr<IVisRenderLoop_cl> loop = mLoop;   // the loop may drop this context
    loop->OnDoRenderLoop(mUserData);
}

void VisPostProcessContext::Activate() { gCurrentPostContext = this; }

VisPostProcessContext* VisPostProcessContext::GetCurrent() { return gCurrentPostContext; }

VTextureObject* ScratchTexturePool_cl::GetScratchTexture(int width, int height, int format, int index)
{
    // The first request for a key inserts an empty entry, and the reference lets the new texture
    // be stored straight into it.
    VSmartPtr<VTextureObject>& held = ScratchPool()[{width, height, format, index}];
    if (!held)
    {
        char name[96];
        std::snprintf(name, sizeof(name), "Scratch%dx%d_%d_%d", width, height, format, index);
        held = CreateEmpty2DTextureObject(name, width, height);
    }
    // The pool keeps the reference; a caller that needs the texture beyond Clear must hold its
    // own.
    return held.GetPtr();
}

int ScratchTexturePool_cl::GetTextureCount() { return static_cast<int>(ScratchPool().size()); }

void ScratchTexturePool_cl::Clear() { ScratchPool().clear(); }

VTextureObject* ScratchTexturePool_cl::CreateEmpty2DTextureObject(const char* name, int width, int height)
{
    auto* texture = new VTextureObject(name, true);
    texture->SetSize(width < 1 ? 1 : width, height < 1 ? 1 : height);
    return texture;
}

namespace VPostProcessDraw
{
// Missing target, technique or pass is caught before anything changes, so a failed call leaves the
// current context and the samplers alone.
bool DrawFullScreenPass(VisPostProcessContext* target, VCompiledTechnique* technique, VTextureObject* source)
{
    VPostProcessPass* pass = technique ? technique->GetShader(0) : nullptr;
    if (!target || !pass)
        return false;
    target->Activate();
    // Bound before PassCommand copies the samplers, or the command would carry the previous
    // source. The binding stays on the pass afterwards.
    pass->SetSamplerTexture(0, source);
    pass->mRenderStateChanged = true;
    VRecorder::Record("PostFx Pass %s source %s target %s %dx%d", technique->GetName(), PostFxName(source),
                      PostFxName(target->GetRenderTarget(0)), target->GetWidth(), target->GetHeight());
    VPostProcessFrame::Add(PassCommand(VPostProcessCommand::PASS, target, pass));
    return true;
}

bool DrawScreenQuad(VisPostProcessContext* target, VPostProcessPass* pass, VTextureObject* texture)
{
    if (!target || !pass)
        return false;
    target->Activate();
    pass->mRenderStateChanged = true;
    std::string samplers;
    // Builds a comma-separated list such as "a,b,none" from the pass itself, so an empty first
    // sampler is logged as none even when the quad's texture fills it below.
    for (int i = 0; i < pass->GetSamplerCount(); ++i)
        samplers += std::string(i ? "," : "") + PostFxName(pass->GetSamplerTexture(i));
    VRecorder::Record("PostFx Quad texture %s samplers %s target %s %dx%d", PostFxName(texture), samplers.c_str(),
                      PostFxName(target->GetRenderTarget(0)), target->GetWidth(), target->GetHeight());
    VPostProcessCommand command = PassCommand(VPostProcessCommand::PASS, target, pass);
    // The quad's own texture stands in for a first sampler the caller left empty.
    if (!command.mSamplers.empty() && !command.mSamplers[0])
        command.mSamplers[0] = texture;
    VPostProcessFrame::Add(std::move(command));
    return true;
}

void CopyToTexture(VTextureObject* texture, int x, int y, int width, int height)
{
    const VisPostProcessContext* current = VisPostProcessContext::GetCurrent();
    // Logged before the checks, so a call that copies nothing still shows in the log.
    VRecorder::Record("PostFx CopyToTexture %s from %s %d %d %dx%d", PostFxName(texture),
                      PostFxName(current ? current->GetRenderTarget(0) : nullptr), x, y, width, height);
    if (!texture || width <= 0 || height <= 0)
        return;
    VPostProcessCommand command;
    command.mKind = VPostProcessCommand::COPY;
    command.mTarget = texture;
    // The source is the target of whichever context was activated last, by Render or by a draw
    // call; with no current context it is null.
    command.mSource = current ? current->GetRenderTarget(0) : nullptr;
    command.mX = x;
    command.mY = y;
    // For a copy, these are the size of the rectangle, not of the target texture.
    command.mWidth = width;
    command.mHeight = height;
    VPostProcessFrame::Add(std::move(command));
}

// Makes one command for all the effects, drawn into the current context. The group count goes only
// to the log; the number of sprites follows from the effects.
void RenderParticleSystemsWithShader(const std::vector<VisParticleEffect_cl*>& effects, int groupCount,
                                     const VCompiledShaderPass* pass)
{
    VRecorder::Record("PostFx Particles %d effects %d groups pass %s", static_cast<int>(effects.size()), groupCount,
                      pass ? "set" : "none");
    // A pass of another kind gives null here and, like an empty effect list, ends the call after
    // the log line.
    const auto* postPass = dynamic_cast<const VPostProcessPass*>(pass);
    if (!postPass || effects.empty())
        return;
    VPostProcessCommand command =
        PassCommand(VPostProcessCommand::SPRITES, VisPostProcessContext::GetCurrent(), const_cast<VPostProcessPass*>(postPass));
    for (const VisParticleEffect_cl* effect : effects)
    {
        if (!effect)
            continue;
        // The same fixed spiral the scene's puffs rise in, so a paused picture stays still.
        const VisVector_cl& origin = effect->GetPosition();
        for (int k = 0; k < SPRITES_PER_EFFECT; ++k)
        {
            // Runs from 0 to 7/8. For k = 4, t is 0.5: the sprite sits 30 out from the effect's
            // position and 125 above it, with a fourth value of 70 times the effect's scale.
            const float t = static_cast<float>(k) / SPRITES_PER_EFFECT;
            // Each sprite turns about 137.5 degrees on from the last, so no two of the eight stand
            // in the same direction.
            const float angle = static_cast<float>(k) * 2.39996f;
            command.mSprites.emplace_back(origin.x + std::cos(angle) * 60.0f * t, origin.y + std::sin(angle) * 60.0f * t,
                                          origin.z + 250.0f * t, (40.0f + 60.0f * t) * effect->GetScale());
        }
    }
    VPostProcessFrame::Add(std::move(command));
}
}  // namespace VPostProcessDraw
