#include "render/WorldTrace.h"

#include "render/cTree.h"
#include "render/cTreeComponent.h"
#include "render/cWireNode.h"

#include "MyGameManager.h"
#include "states/cSplitScreenState.h"

#include "Vision/VisRenderContext_cl.h"

namespace
{
constexpr float TRACED_BEND_DEGREES = 1.0f;

void WriteView(float gameTime, const char* name, const VisRenderContext_cl* view, FILE* out)
{
    if (!view || !view->HasCamera())
        return;
    const VisVector_cl& eye = view->GetCameraPosition();
    const VisVector_cl forward = view->GetCameraRotation().GetColumn(0);
    const VisVector_cl up = view->GetCameraRotation().GetColumn(2);
    fprintf(out, "%s %.2f %.1f %.1f %.1f %.5f %.5f %.5f %.5f %.5f %.5f %.3f %.3f %.1f\n", name, gameTime, eye.x, eye.y,
            eye.z, forward.x, forward.y, forward.z, up.x, up.y, up.z, view->GetFovX(), view->GetEffectiveFovY(),
            view->GetFarClip());
}
}

void UnitTrace_WriteWorld(float gameTime, FILE* out)
{
    const tComponentArray<cTreeComponent>& trees = tComponentManager2<cTreeComponent>::Instance().GetRecords();
    for (uint32_t pos = 0; pos < trees.GetCount(); ++pos)
    {
        const cTreeComponent& record = trees.At(pos);
        if (record.mOwner && record.mBendDegrees > TRACED_BEND_DEGREES)
            fprintf(out, "tree %.2f %s %.1f\n", gameTime, record.mOwner->GetObjectKey(), record.mBendDegrees);
    }
    const MyGameManager& game = MyGameManager::GlobalManager();
    for (const cWireNode* node : cWireNode::GetAllNodes())
        for (const cCableSegment& cable : node->GetCables())
        {
            const int flags = cable.mFlags;
            if (flags == 0)
                continue;
            // The loose end: the one that fell, or fell and lies.
            const bool looseA = (flags & (cCableSegment::FLAG_A_FALLS | cCableSegment::FLAG_A_DOWN)) != 0;
            const VisVector_cl& loose = looseA ? cable.mEndA : cable.mEndB;
            fprintf(out, "cable %.2f %s %.1f %.1f\n", gameTime, node->GetObjectKey(), loose.z,
                    game.GetTerrainHeight(loose));
        }
    // Where the main view looks from, its forward and up, its field of view and its reach: enough
    // to place the horizon in its picture. A split screen's second view (its right half) the same.
    const VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
    const VisRenderContext_cl* second = cSplitScreenState::GetPlayerView(1);
    WriteView(gameTime, "view", main, out);
    if (second != main)
        WriteView(gameTime, "view2", second, out);
}
