// The renderer leaves out an entity that stands beyond its own far clip from the camera.
#include "Render/cGLRenderer.h"

#include "cRenderFixture.h"
#include "platform/cTempFolder.h"

#include "Vision/VModelTable.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// A red box 200 cm a side on a flat square of terrain, seen from the south and above. The
// nearest corner of the box is 2862 cm from the camera, its middle 3013 cm.
class FarClipScene : public cRenderFixture
{
protected:
    void SetUp() override
    {
        cRenderFixture::SetUp();
        // gtest runs TearDown even after this return or a failed ASSERT below, so mBox starts as
        // null and is tested there.
        if (!mHost)
            return;
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
        mFolder.WriteFile("data/models.json", R"({"models":[
            {"path":"data\\red.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,200]},"color":[220,20,20]}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        auto terrain = std::make_unique<VTerrainSectorManager>();
        // One sector 4000 cm a side, from -2000 to 2000 on both axes, with 2 steps along a side: 3
        // x 3 corner heights, hence nine zeros.
        ASSERT_TRUE(terrain->SetGrid(-2000.0f, -2000.0f, 4000.0f, 1, 1, 2, std::vector<float>(9, 0.0f)));
        VisScene_cl::Get().SetTerrain(std::move(terrain));

        mBox = new VisBaseEntity_cl();
        mBox->SetPosition(VisVector_cl(-600.0f, 0.0f, 0.0f));
        mBox->SetModelFileName("data\\red.Model");

        // Tilted 30 degrees down, forward is (0, 0.866, -0.5). From 1500 up the view meets the
        // ground 1500 / tan 30 = 2598 further north, close to the origin, so the box at x = -600
        // stands left of the middle.
        const float down = 30.0f * 3.14159265f / 180.0f;
        const VisVector_cl forward(0.0f, std::cos(down), -std::sin(down));
        const VisVector_cl left(-1.0f, 0.0f, 0.0f);
        const VisVector_cl up(0.0f, std::sin(down), std::cos(down));
        VisMatrix3x3_cl rotation(forward.x, left.x, up.x, forward.y, left.y, up.y, forward.z, left.z, up.z);
        VisRenderContext_cl* camera = VisRenderContext_cl::GetMainRenderContext();
        camera->SetCamera(VisVector_cl(0.0f, -2600.0f, 1500.0f), rotation);
        camera->SetFieldOfView(90.0f, 0.0f);
        camera->SetClipPlanes(10.0f, 20000.0f);
    }

    void TearDown() override
    {
        if (mBox)
            mBox->Free();
        Vision::Game().FreeRemovedEntities();
        VisScene_cl::Get().Clear();
        VModelTable::Global().Clear();
        VisFile_cl::Get().RemoveAllDataDirectories();
        cRenderFixture::TearDown();
    }

    cRgb BoxMiddle() const
    {
        float x = 0.0f;
        float y = 0.0f;
        const VisVector_cl& foot = mBox->GetPosition();
        // Half the box's height of 200 above its foot. The box encloses this point, so the pixel
        // shows a near face when it is drawn and the terrain behind when it is left out.
        EXPECT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(
            VisVector_cl(foot.x, foot.y, foot.z + 100.0f), x, y));
        return PixelAt(x, y);
    }

    cTempFolder mFolder;
    VisBaseEntity_cl* mBox = nullptr;
};

// Ratios let shading vary: the model's (220, 20, 20) dimmed to a quarter is (55, 5, 5) and still
// passes, while a grey fails.
bool IsFarClipRed(cRgb c) { return c.r > 40 && c.r > 2 * c.g && c.r > 2 * c.b; }
}

TEST_F(FarClipScene, AnEntityBeyondItsFarClipIsLeftOutMeasuredToItsNearestPart)
{
    struct cCase
    {
        float mFarClip;
        bool mDrawn;
    };
    const cCase cases[] = {
        {0.0f, true},      // none: as far as the view
        {2900.0f, true},   // the middle is beyond, the near corner within
        {2800.0f, false},
        {500.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), true},
    };
    for (const cCase& c : cases)
    {
        // The nearest corner at 2862 decides: 2800 falls short of it and hides the box, 2900
        // reaches it. Ordered comparisons with NaN are false; the last case holds that such a
        // distance sets no limit.
        mBox->SetFarClipDistance(c.mFarClip);
        Draw();
        EXPECT_EQ(IsFarClipRed(BoxMiddle()), c.mDrawn) << c.mFarClip << ": " << BoxMiddle();
    }
}
