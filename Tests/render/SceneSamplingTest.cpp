/*
 * Checks that the renderer's texture settings (LOD bias, filter mode and anisotropy) take effect
 * in a drawn frame. Both tests bring the outpost into play, move the camera up to a power line
 * cable, change a setting and draw again. Some checks then compare the pixels of two frames,
 * others read the state of the GL's sampler objects back. The order matters: the cable is looked
 * up among the wallmark quads of the level in play, and the samplers are read after a draw with
 * the new setting.
 */
#include "render/cRenderedGameWalk.h"

#include "Render/cWallmarkQuads.h"

#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisRenderer_cl.h"
#include "Vision/Vision.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The outpost in play, drawn off-screen close up to its power line, whose cables wear a picture.
class cOutpostSampling : public cRenderedGameWalk
{
protected:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 180;
    cOutpostSampling() : cRenderedGameWalk(WIDTH, HEIGHT) {}

    void TearDown() override
    {
        // The settings are static and belong to no fixture object, so a bias or filter mode left
        // behind would reach later tests in the same process.
        VisRenderer_cl::ResetSettings();
        cRenderedGameWalk::TearDown();
    }

    // The camera in front of the middle of the power line's first cable, its picture filling
    // most of the view.
    void LookAtTheCable()
    {
        // A failed assertion in here returns from this helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        std::vector<cWallmarkQuad> quads;
        WallmarkQuads_Collect(quads);
        const auto cable = std::find_if(quads.begin(), quads.end(), [](const cWallmarkQuad& quad) {
            return std::strstr(quad.mTexture, "electric_cable.dds") != nullptr;
        });
        ASSERT_NE(cable, quads.end()) << "the outpost's power line hangs its cables";
        // Corner 0 is the top left, 1 lies across from it and 3 below it. The pointer reaches into
        // quads, so it holds only while that vector is unchanged.
        const VisVector_cl* c = cable->mCorners;
        const VisVector_cl middle(0.25f * (c[0].x + c[1].x + c[2].x + c[3].x), 0.25f * (c[0].y + c[1].y + c[2].y + c[3].y),
                                  0.25f * (c[0].z + c[1].z + c[2].z + c[3].z));
        VisVector_cl across(c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z);
        VisVector_cl down(c[3].x - c[0].x, c[3].y - c[0].y, c[3].z - c[0].z);
        // The cross product of the two edges stands square on the quad: across (1, 0, 0) and down
        // (0, 0, -1) give (0, 1, 0). Its length is the quad's area, hence the Normalize before it
        // is scaled by a distance.
        VisVector_cl facing(across.y * down.z - across.z * down.y, across.z * down.x - across.x * down.z,
                            across.x * down.y - across.y * down.x);
        facing.Normalize();
        // As far off as the quad is tall, so its picture is drawn larger than it is stored.
        const float away = std::sqrt(down.x * down.x + down.y * down.y + down.z * down.z);
        LookFrom({middle.x + facing.x * away, middle.y + facing.y * away, middle.z + facing.z * away}, middle);
    }

    static int ChangedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int changed = 0;
        // Red, green and blue differences are summed and alpha is left out. A pixel off by 4 in
        // each channel sums to 12 and does not count yet; 13 does. Both pictures must have the
        // same size, as a's size bounds the loop.
        for (size_t at = 0; at + 3 < a.size(); at += 4)
            if (std::abs(a[at] - b[at]) + std::abs(a[at + 1] - b[at + 1]) + std::abs(a[at + 2] - b[at + 2]) > 12)
                ++changed;
        return changed;
    }

    struct cSamplerState
    {
        GLint mMin = 0;
        GLint mMag = 0;
        GLfloat mBias = 0.0f;
        GLfloat mAnisotropy = 0.0f;
    };
    // Every sampler object the renderer made, read from the GL.
    static std::vector<cSamplerState> Samplers()
    {
        std::vector<cSamplerState> found;
        const bool anisotropic = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                                 epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
        // GL has no call that lists its samplers, so the low names are tried one by one. A sampler
        // named 256 or higher would be missed.
        for (GLuint name = 1; name < 256; ++name)
        {
            if (!glIsSampler(name))
                continue;
            // Without anisotropic filtering the last field keeps its 0, as asking the GL for an
            // enum it does not know would raise an error.
            cSamplerState state;
            glGetSamplerParameteriv(name, GL_TEXTURE_MIN_FILTER, &state.mMin);
            glGetSamplerParameteriv(name, GL_TEXTURE_MAG_FILTER, &state.mMag);
            glGetSamplerParameterfv(name, GL_TEXTURE_LOD_BIAS, &state.mBias);
            if (anisotropic)
                glGetSamplerParameterfv(name, GL_TEXTURE_MAX_ANISOTROPY, &state.mAnisotropy);
            found.push_back(state);
        }
        return found;
    }
};
}

// The bias as the console's "lodbias" and the graphics detail settings set it.
TEST_F(cOutpostSampling, TheLodBiasChangesTheScenesPixels)
{
    ASSERT_NO_FATAL_FAILURE(PlayOutpost());
    ASSERT_NO_FATAL_FAILURE(LookAtTheCable());
    const std::vector<uint8_t> sharp = Draw();
    // A bias is added to the mip level, and each level halves the picture, so 6 asks for one 64
    // times smaller each way.
    VisRenderer_cl::SetTextureLODBias(6.0f);
    const std::vector<uint8_t> blurred = Draw();
    VisRenderer_cl::SetTextureLODBias(0.0f);
    EXPECT_GT(ChangedPixels(sharp, blurred), 100) << "the cable's picture blurs at a high bias";
    // An exact 0 also needs the level to stand still between draws; anything moving in view would
    // count as changed pixels.
    EXPECT_EQ(ChangedPixels(sharp, Draw()), 0) << "back at 0, the picture of before";
}

TEST_F(cOutpostSampling, TheFilterModeAndAnisotropyReachTheScenesSamplers)
{
    ASSERT_NO_FATAL_FAILURE(PlayOutpost());
    ASSERT_NO_FATAL_FAILURE(LookAtTheCable());
    // The engine's nine modes as GL's minification (with its mip step) and magnification.
    struct cCase
    {
        int mode;
        GLint min;
        GLint mag;
    };
    const cCase cases[] = {
        {0, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST}, {1, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
        {2, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR},  {3, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR},
        {4, GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST},  {5, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST},
        {6, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},   {7, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {8, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
    };
    // 1.5 differs from the default 0, so a sampler that ignores the setting does not match below.
    // A float holds it exactly, which lets the test compare with ==.
    VisRenderer_cl::SetTextureLODBias(1.5f);
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        VisRenderer_cl::SetDefaultTextureFilterMode(c.mode);
        (void)Draw();
        // Samplers with fixed settings of their own may exist too, so matches are counted instead
        // of asking every sampler to follow.
        int following = 0;
        for (const cSamplerState& state : Samplers())
            following += state.mMin == c.min && state.mMag == c.mag && state.mBias == 1.5f ? 1 : 0;
        EXPECT_GE(following, 2) << "the models' and the surfaces' samplers";
    }
    // Point sampling shows on the screen too: the cable's texels turn to blocks.
    VisRenderer_cl::SetTextureLODBias(0.0f);
    // Modes 7 and 0 differ in both filters, linear against nearest. The bias goes back to 0 first,
    // since a raised mip level could bring in the minification filter where the picture is
    // magnified.
    VisRenderer_cl::SetDefaultTextureFilterMode(7);
    const std::vector<uint8_t> linear = Draw();
    VisRenderer_cl::SetDefaultTextureFilterMode(0);
    EXPECT_GT(ChangedPixels(linear, Draw()), 0);

    // Stays 0 where the GL has no anisotropic filtering, which leads to the skip below; the filter
    // checks above have run by then.
    GLfloat most = 0.0f;
    if (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &most);
    if (most < 2.0f)
        GTEST_SKIP() << "the GL filters no anisotropy";
    // The anisotropic mode takes the setting's samples up to what the GL offers; other modes one.
    struct cAnisotropy
    {
        int mode;
        float setting;
        float expected;
    };
    // With mode 8 a setting of 2 is taken as it is, 1000 is cut to the GL's limit and 0 is raised
    // to 1. Mode 7 stays at 1 although 16 is set. The first row needs a limit of at least 2, which
    // the skip above ensures.
    const cAnisotropy anisotropy[] = {
        {8, 2.0f, 2.0f}, {8, 1000.0f, most}, {8, 0.0f, 1.0f}, {7, 16.0f, 1.0f},
    };
    for (const cAnisotropy& c : anisotropy)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.setting));
        VisRenderer_cl::SetDefaultTextureFilterMode(c.mode);
        VisRenderer_cl::SetMaxAnisotropy(c.setting);
        (void)Draw();
        int following = 0;
        // Modes 7 and 8 share this minification filter, so one condition serves all rows and
        // leaves out samplers that filter otherwise.
        for (const cSamplerState& state : Samplers())
            following += state.mAnisotropy == c.expected && state.mMin == GL_LINEAR_MIPMAP_LINEAR ? 1 : 0;
        EXPECT_GE(following, 2);
    }
}
