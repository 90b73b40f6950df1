#include "ai/units/AiUnitTestSupport.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "player/cPlayer.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHud.h"
#include "ui/cUnitMarkerDisplay.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* SETTINGS = R"(
Tank.mHP = 100
Truck.mHP = 100
Truck.mHeavy = 1
Soldier.EntityClass = Unit_Infantry
Soldier.mHP = 100
)";

// The sight rays of the frame, and the marker points behind a hill.
struct cScriptedSight
{
    int mRays = 0;
    std::vector<VisVector_cl> mBehindHill;
};
cScriptedSight gSight;

void ScriptedRaycast(VisPhysicsRaycastBase_cl& query)
{
    ++gSight.mRays;
    for (const VisVector_cl& point : gSight.mBehindHill)
    {
        if (std::fabs(query.vRayEnd.y - point.y) < 1.0f)
        {
            VisPhysicsHit_cl hit;
            hit.fHitFraction = 0.5f;
            hit.eHitType = VIS_PHYSX_HIT_STATIC_GEOMETRY;
            query.onHit(hit);
        }
    }
}

// Local player 0 flies a unit at the origin; the view looks along +x from 1000 units back on a
// 1280 x 720 screen; an overlay and a menu system that shows no menu; scripted sight rays.
class UnitMarkers : public AiUnitFixture
{
protected:
    UnitMarkers() : AiUnitFixture(SETTINGS) {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        SetTextScreenFallbackSize(1280, 720);
        mMenus = std::make_unique<cMenuSystem>();
        mFonts = std::make_unique<cFontCache>();
        mOverlay = std::make_unique<cGuiOverlay>();
        VisRenderContext_cl* view = VisRenderContext_cl::GetMainRenderContext();
        view->SetViewport(1280, 720);
        view->SetCamera(VisVector_cl(-1000.0f, 0.0f, 0.0f), VisMatrix3x3_cl());
        mUnit = MakeUnit("Player", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(mUnit, nullptr);
        Player().SetRole(3);
        Player().SetControlledUnit(mUnit);
        Hud().SetPlayer(&Player());
        Hud().SetFrameTimeOverride(0.05f);
        gSight = cScriptedSight();
        cUnitMarkerDisplay::SetRaycast(&ScriptedRaycast);
    }

    void TearDown() override
    {
        cUnitMarkerDisplay::SetRaycast(nullptr);
        Player().SetControlledUnit(nullptr);
        Hud().SetFrameTimeOverride(-1.0f);
        mOverlay.reset();
        mFonts.reset();
        mMenus.reset();
        SetTextScreenFallbackSize(0, 0);
        VisFile_cl::Get().RemoveAllDataDirectories();
        AiUnitFixture::TearDown();
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }
    static cPlayerHud& Hud() { return *Player().GetHud(); }
    static const cUnitMarkerDisplay& Display() { return *Hud().GetUnitMarkers(); }

    cAiUnit* Target(const char* className, const char* team, const char* settingsKey, const VisVector_cl& at)
    {
        cUnitDesc desc;
        desc.className = className;
        desc.team = team;
        desc.settingsKey = settingsKey;
        desc.position = at;
        return MakeUnit(desc);
    }

    static std::string IconTexture(int index)
    {
        const VisScreenMask_cl* icon = Display().GetIcon(index);
        return icon ? icon->GetTextureFileName() : "";
    }

    std::unique_ptr<cMenuSystem> mMenus;
    std::unique_ptr<cFontCache> mFonts;
    std::unique_ptr<cGuiOverlay> mOverlay;
    cAiUnit* mUnit = nullptr;
};
}

// One unit 1500 units from the camera at a time (n = 0.875): the icon's colour follows the
// marker type or the side, its shape the kind, its size the class; the lock turns or locks it.
TEST_F(UnitMarkers, IconsFollowSideKindSizeAndLockAndBarsFollowHealth)
{
    const struct
    {
        const char* className;
        const char* team;
        const char* settingsKey;
        int markerType;
        float lock;
        bool healthBar;
        const char* icon;   // empty: none
        float rotation;
        const char* bar;    // empty: none
    } cases[] = {
        {"cAiUnit", "Enemy", "Tank", 0, 0.0f, false, "data\\gui\\marker\\umarker_rd_sqr_s.dds", 0.0f, ""},
        {"cAiUnit", "Friendly", "Tank", 0, 0.0f, false, "data\\gui\\marker\\umarker_gr_sqr_s.dds", 0.0f, ""},
        {"cAiUnit", "Neutral", "Tank", 0, 0.0f, false, "", 0.0f, ""},
        {"cAiUnit", "Civil", "Tank", 0, 0.0f, false, "", 0.0f, ""},
        {"cAiUnit", "Enemy", "Tank", 2, 0.0f, false, "data\\gui\\marker\\umarker_gr_sqr_s.dds", 0.0f, ""},
        {"cAiUnit", "Friendly", "Tank", 1, 0.0f, false, "data\\gui\\marker\\umarker_rd_sqr_s.dds", 0.0f, ""},
        {"cAiUnit", "Enemy", "Truck", 0, 0.0f, false, "data\\gui\\marker\\umarker_rd_sqr_b.dds", 0.0f, ""},
        {"cMachineGunAI", "Enemy", "Soldier", 0, 0.0f, false, "data\\gui\\marker\\umarker_rd_tri_s.dds", 0.0f, ""},
        {"cAiUnit", "Enemy", "Tank", 0, 0.5f, false, "data\\gui\\marker\\umarker_rd_sqr_s.dds", 22.5f, ""},
        {"cAiUnit", "Enemy", "Tank", 0, 1.0f, false, "data\\gui\\marker\\umarker_rd_sqr_s_locked.dds", 0.0f, ""},
        {"cAiUnit", "Enemy", "Tank", 7, 0.0f, true, "", 0.0f, "data\\gui\\marker\\hpbar_white\\hpbar_wh_08.dds"},
        {"cAiUnit", "Enemy", "Tank", 0, 0.0f, true, "data\\gui\\marker\\umarker_rd_sqr_s.dds", 0.0f,
         "data\\gui\\marker\\hpbar_red\\hpbar_rd_08.dds"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.team) + " " + c.settingsKey + " type " + std::to_string(c.markerType));
        cAiUnit* unit = Target(c.className, c.team, c.settingsKey, VisVector_cl(500.0f, 0.0f, 0.0f));
        ASSERT_NE(unit, nullptr);
        unit->mMarkerKind = c.markerType;
        unit->SetLockValue(false, c.lock);
        unit->SetMarkerFlag(c.healthBar);
        for (int frame = 0; frame < 2; ++frame)
            Hud().Draw();
        ASSERT_TRUE(unit->IsMarkerSeen()) << "nothing in the way";
        if (c.icon[0] != '\0')
        {
            ASSERT_EQ(Display().GetIconsUsed(), 1);
            EXPECT_EQ(IconTexture(0), c.icon);
            EXPECT_FLOAT_EQ(Display().GetIcon(0)->GetRotation(), c.rotation);
            EXPECT_TRUE(Display().GetIcon(0)->IsVisible());
        }
        else
            EXPECT_EQ(Display().GetIconsUsed(), 0);
        if (c.bar[0] != '\0')
        {
            ASSERT_EQ(Display().GetBarsUsed(), 1);
            EXPECT_STREQ(Display().GetBar(0)->GetTextureFileName(), c.bar);
        }
        else
            EXPECT_EQ(Display().GetBarsUsed(), 0);
        unit->SetDeadSilently();
    }
    Hud().Draw();
    for (int i = 0; i < 2; ++i)
    {
        if (const VisScreenMask_cl* icon = Display().GetIcon(i))
        {
            EXPECT_FALSE(icon->IsVisible()) << "a mask not used this frame is hidden";
        }
    }
}

// Alpha and size: n = (5000 - 1500) / (5000 - 1000); the unlocked icon's alpha is 0.75 n of
// full, its size n of the 16-pixel picture; the bar's level falls with health, to 0 at none.
TEST_F(UnitMarkers, DistanceFadesTheIconAndTheBarCountsHealthInEighths)
{
    cAiUnit* unit = Target("cAiUnit", "Enemy", "Tank", VisVector_cl(500.0f, 0.0f, 0.0f));
    ASSERT_NE(unit, nullptr);
    unit->SetMarkerFlag(true);
    Hud().Draw();
    const float n = 0.875f;
    ASSERT_EQ(Display().GetIconsUsed(), 1);
    EXPECT_EQ(Display().GetIcon(0)->GetColor().GetAlpha(), static_cast<uint8_t>(0.75f * n * 255.0f));
    EXPECT_NEAR(Display().GetIcon(0)->GetTargetWidth(), 16.0f * n, 1e-3f);
    ASSERT_EQ(Display().GetBarsUsed(), 1);
    EXPECT_EQ(Display().GetBar(0)->GetColor().GetAlpha(), static_cast<uint8_t>(n * 255.0f));
    // The bar's bottom edge a quarter of the icon above the unit's point.
    const VisScreenMask_cl& bar = *Display().GetBar(0);
    EXPECT_NEAR(bar.GetPosY() + bar.GetTargetHeight(), 360.0f - 16.0f * n * 0.25f, 1e-3f);

    // The share is the health over the maximum that the bonus raises.
    const struct
    {
        float hp;
        float bonusPercent;
        const char* bar;
    } levels[] = {{100.0f, 0.0f, "hpbar_rd_08"}, {100.0f, 100.0f, "hpbar_rd_05"}, {100.0f, 900.0f, "hpbar_rd_01"},
                  {0.0f, 0.0f, "hpbar_rd_00"}};
    for (const auto& level : levels)
    {
        unit->SetHPBonusPercent(0.0f);
        unit->SetBaseHP(level.hp);   // whole again: the health is the base
        unit->SetHPBonusPercent(level.bonusPercent);
        Hud().Draw();
        ASSERT_EQ(Display().GetBarsUsed(), 1) << level.hp;
        EXPECT_NE(std::string(Display().GetBar(0)->GetTextureFileName()).find(level.bar), std::string::npos)
            << level.hp << " shows " << Display().GetBar(0)->GetTextureFileName();
    }
}

// Two sight rays a frame, in turn through the list: a unit that goes behind a hill loses its
// marker by the time the turn comes round to it, and keeps it until then.
TEST_F(UnitMarkers, AUnitBehindAHillLosesItsMarkerWhenItsSightTestComesRound)
{
    std::vector<cAiUnit*> units;
    for (int i = 0; i < 5; ++i)
    {
        units.push_back(Target("cAiUnit", "Enemy", "Tank", VisVector_cl(500.0f, -200.0f + 100.0f * i, 0.0f)));
        ASSERT_NE(units.back(), nullptr);
    }
    for (int frame = 0; frame < 4; ++frame)
    {
        gSight.mRays = 0;
        Hud().Draw();
        EXPECT_LE(gSight.mRays, 2) << "frame " << frame;
    }
    for (cAiUnit* unit : units)
        EXPECT_TRUE(unit->IsMarkerSeen());
    EXPECT_EQ(Display().GetIconsUsed(), 5);

    cAiUnit* hidden = units[2];
    gSight.mBehindHill.push_back(hidden->GetPosition());
    int frames = 0;
    while (hidden->IsMarkerSeen() && frames < 10)
    {
        Hud().Draw();
        ++frames;
    }
    EXPECT_FALSE(hidden->IsMarkerSeen());
    EXPECT_LE(frames, 3) << "six units share two rays a frame";
    EXPECT_FLOAT_EQ(hidden->GetMarkerSight(), 0.0f);
    EXPECT_EQ(Display().GetIconsUsed(), 4);
    for (cAiUnit* unit : units)
    {
        if (unit != hidden)
        {
            EXPECT_TRUE(unit->IsMarkerSeen());
        }
    }
}

// A unit with its HUD-off flag shows no marker of its own; on the player's unit it switches the
// HUD off: no markers, and the achievement pictures wait hidden.
TEST_F(UnitMarkers, TheHudOffFlagHidesTheHudAndTheUnitsMarker)
{
    cAiUnit* unit = Target("cAiUnit", "Enemy", "Tank", VisVector_cl(500.0f, 0.0f, 0.0f));
    ASSERT_NE(unit, nullptr);
    Hud().Draw();
    ASSERT_TRUE(Hud().IsShown());
    ASSERT_EQ(Display().GetIconsUsed(), 1);
    unit->SetHudOff(true);
    Hud().Draw();
    EXPECT_EQ(Display().GetIconsUsed(), 0);
    unit->SetHudOff(false);
    Hud().QueueAchievementImage("data\\gui\\Time.dds", 3.0f);
    const VisScreenMask_cl* picture = Hud().GetAchievementImage(0)->mMask;
    Hud().Draw();
    ASSERT_TRUE(picture->IsVisible());
    const float shownFor = Hud().GetTimedImageTime();
    mUnit->SetHudOff(true);
    EXPECT_FALSE(Hud().IsShown());
    for (int frame = 0; frame < 5; ++frame)
        Hud().Draw();
    EXPECT_EQ(Display().GetIconsUsed(), 0) << "a HUD that is not shown draws no markers";
    EXPECT_FALSE(picture->IsVisible()) << "nor its pictures";
    EXPECT_FLOAT_EQ(Hud().GetTimedImageTime(), shownFor) << "which wait meanwhile";
    mUnit->SetHudOff(false);
    Hud().Draw();
    EXPECT_TRUE(picture->IsVisible());
}

// The black screen hides both local players' HUDs while it shows.
TEST_F(UnitMarkers, TheBlackScreenHidesBothLocalHudsWhileItShows)
{
    cPlayerHud& second = *MyGameManager::GlobalManager().GetPlayer(1)->GetHud();
    Hud().Draw();
    ASSERT_TRUE(Hud().IsShown());
    mMenus->ShowBlackScreen(true);
    EXPECT_FALSE(Hud().GetShownFlag());
    EXPECT_FALSE(second.GetShownFlag());
    EXPECT_FALSE(Hud().IsShown());
    mMenus->ShowBlackScreen(false);
    EXPECT_TRUE(Hud().GetShownFlag());
    EXPECT_TRUE(second.GetShownFlag());
    EXPECT_TRUE(Hud().IsShown());
}

// The distortion list holds each of the HUD's distorted masks once.
TEST_F(UnitMarkers, TheDistortionListHoldsTheRadarAimsAndTurboMasksOnce)
{
    Hud().Init();
    ASSERT_EQ(Hud().GetDistortionMaskCount(), 12);
    std::vector<std::string> names;
    for (int i = 0; i < Hud().GetDistortionMaskCount(); ++i)
    {
        const VisScreenMask_cl* mask = Hud().GetDistortionMask(i);
        ASSERT_NE(mask, nullptr);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(Hud().GetDistortionMask(j), mask) << "entered twice";
        names.push_back(mask->GetTextureFileName());
    }
    EXPECT_EQ(names[0], "data\\gui\\radar\\RadarBase.dds");
    EXPECT_EQ(names[1], "data\\gui\\radar\\RadarCompass.dds");
    EXPECT_EQ(names[11], "data\\gui\\radar\\RadarFlare05.dds");
    EXPECT_EQ(Hud().GetDistortionMask(12), nullptr);
}
