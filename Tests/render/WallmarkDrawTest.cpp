/*
 * Draws wallmarks in a real frame and judges them by how dark single pixels are. Each case builds
 * an orientation whose columns carry the mark's directions and half sizes, hands it to the global
 * wallmark manager, draws, and looks up the pixels where chosen points of the plane y = 0 show.
 * The manager outlives a case, so its marks are removed before the next one is set up.
 */
#include "render/cRenderFixture.h"

#include "Vision/VWallmarkManager.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisTextureManager_cl.h"

#include <cmath>

namespace
{
constexpr const char* CABLE = "data\\level\\asset\\objects\\Textures\\electric_cable.dds";
constexpr const char* BLADE = "data\\level\\asset\\helicopters\\Textures\\rotor_single.dds";

// Marks drawn from the game's own pictures, seen from 100 south of the plane y = 0 through
// a narrow lens, looking north at height 285.
class WallmarkScene : public cRenderFixture
{
protected:
    void SetUp() override
    {
        cRenderFixture::SetUp();
        if (!mHost)
            return;
        ASSERT_TRUE(UseDataFolder(VALDRAKE_SOURCE_DIR "/Data"));
        LookNorth(VisVector_cl(0.0f, -100.0f, 285.0f), 20.0f, 1.0f, 5000.0f);
    }

    void TearDown() override
    {
        // Runs even when SetUp returned early or failed; marks and data directories are global and
        // would reach the next test.
        VWallmarkManager::GlobalManager().RemoveAll();
        VisFile_cl::Get().RemoveAllDataDirectories();
        cRenderFixture::TearDown();
    }

    // The vectors are not normalised, so their lengths survive: the cable's second column (100, 0,
    // 0) gives m(0, 1) = 100, half its length.
    static VisMatrix3x3_cl Columns(const VisVector_cl& c0, const VisVector_cl& c1, const VisVector_cl& c2)
    {
        VisMatrix3x3_cl m;
        const VisVector_cl columns[3] = {c0, c1, c2};
        for (int column = 0; column < 3; ++column)
        {
            m(0, column) = columns[column].x;
            m(1, column) = columns[column].y;
            m(2, column) = columns[column].z;
        }
        return m;
    }

    void Mark(const char* texture, const VisVector_cl& centre, const VisMatrix3x3_cl& orientation, VColorRef colour)
    {
        VTextureObject* picture = VisTextureManager_cl::GlobalManager().Load2DTexture(texture);
        // A mark must be made even when its picture is missing. A failed ASSERT leaves Mark but
        // not the calling test, which goes on to draw.
        ASSERT_NE(VWallmarkManager::GlobalManager().CreateWallmark(picture, 2, centre, orientation, colour, -1.0f, 0.0f),
                  nullptr);
    }

    cRgb At(float x, float z) const
    {
        float sx = 0.0f;
        float sy = 0.0f;
        // EXPECT, because the fatal ASSERT macros need a function that returns void.
        EXPECT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(VisVector_cl(x, 0.0f, z), sx, sy));
        return PixelAt(sx, sy);
    }

    // All three channels must be low, so a sky of 140, 173, 217 does not count as dark.
    static bool IsDark(cRgb c) { return c.r < 90 && c.g < 90 && c.b < 90; }
};

// A cable 200 long between (-100, 0, 300) and (100, 0, 300), made as a wire node makes it:
// its quad reaches 20 below the ends, and only the sagging line through it is drawn.
TEST_F(WallmarkScene, ACableShowsItsSagLineAndNotItsSquare)
{
    struct Probe
    {
        const char* where;
        float x, z;
        bool dark;
    };
    struct Case
    {
        const char* name;
        const char* texture;
        VColorRef colour;
        std::vector<Probe> probes;
    };
    // A filled quad would darken the probes at 290 and 298 too.
    const std::vector<Probe> drawn = {{"the lowest point", 0.0f, 281.0f, true},
                                      {"inside the quad above the line", 0.0f, 290.0f, false},
                                      {"inside the quad near its top", 0.0f, 298.0f, false},
                                      {"below the quad", 0.0f, 276.0f, false},
                                      {"on the curve 15 left of the middle", -15.0f, 281.2f, true},
                                      {"5 above the curve there", -15.0f, 286.2f, false}};
    const std::vector<Probe> nothing = {{"the lowest point", 0.0f, 281.0f, false},
                                        {"inside the quad", 0.0f, 290.0f, false}};
    const Case cases[] = {
        {"shipped picture", CABLE, VColorRef(255, 255, 255, 255), drawn},
        {"fully faded", CABLE, VColorRef(255, 255, 255, 0), nothing},
        // A picture that cannot be read leaves the mark out rather than filling its square.
        {"picture missing", "data\\level\\asset\\objects\\Textures\\no_such_cable.dds", VColorRef(255, 255, 255, 255),
         nothing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float half = 100.0f;
        const float sag = 0.1f * half;
        // With half = 100 and sag = 10 the centre is at 290 and the third column reaches 10 each
        // way, so the quad spans heights 280 to 300.
        Mark(c.texture, VisVector_cl(0.0f, 0.0f, 300.0f - sag),
             Columns(VisVector_cl(0.0f, half, 0.0f), VisVector_cl(half, 0.0f, 0.0f), VisVector_cl(0.0f, 0.0f, sag)),
             c.colour);
        Draw();
        for (const Probe& probe : c.probes)
        {
            const cRgb seen = At(probe.x, probe.z);
            EXPECT_EQ(IsDark(seen), probe.dark) << probe.where << " " << seen;
        }
        // Otherwise the shipped cable would still darken the lowest point in the cases that expect
        // nothing there.
        VWallmarkManager::GlobalManager().RemoveAll();
    }
}

// A rotor blade reaches from its hub out along the mark's second axis; a turn about the
// first axis (the rotor's own) swings it round.
TEST_F(WallmarkScene, ABladeTurnsAboutTheMarksFirstAxis)
{
    struct Case
    {
        const char* name;
        float turnDeg;
        bool right, up, left;
    };
    const Case cases[] = {
        {"at rest", 0.0f, true, false, false},
        {"a quarter turn", 90.0f, false, true, false},
        {"half a turn", 180.0f, false, false, true},
    };
    const float radius = 10.0f;
    const VisVector_cl hub(0.0f, 0.0f, 285.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float t = c.turnDeg * 3.14159265f / 180.0f;
        // Both vectors turn together, staying 10 long and at right angles. At 90 degrees along is
        // (0, 0, 10) and across is (-10, 0, 0), so the blade points up.
        const VisVector_cl along(radius * std::cos(t), 0.0f, radius * std::sin(t));
        const VisVector_cl across(-radius * std::sin(t), 0.0f, radius * std::cos(t));
        Mark(BLADE, hub, Columns(VisVector_cl(0.0f, -radius, 0.0f), along, across), VColorRef(255, 255, 255, 255));
        Draw();
        // The probes lie 5 from the hub, half the blade's reach. A quarter turn the wrong way
        // would point down and leave the upper probe light.
        EXPECT_EQ(IsDark(At(5.0f, 285.0f)), c.right) << At(5.0f, 285.0f);
        EXPECT_EQ(IsDark(At(0.0f, 290.0f)), c.up) << At(0.0f, 290.0f);
        EXPECT_EQ(IsDark(At(-5.0f, 285.0f)), c.left) << At(-5.0f, 285.0f);
        VWallmarkManager::GlobalManager().RemoveAll();
    }
}
}  // namespace
