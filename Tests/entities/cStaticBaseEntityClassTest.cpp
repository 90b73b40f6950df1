/*
 * Checks the settings that static entities add to their configuration: the defaults, the values
 * read from keys, and what a second load does. One table of fields is run against the base
 * configuration and the cover configuration, so a derived class that lost a field would fail here.
 */
#include "entities/cStaticBaseEntityClass.h"

#include "entities/EntityClassTestSupport.h"
#include "entities/cStaticCoverClass.h"

#include <memory>

namespace
{
// The last two columns are the text expected by default and the text expected from the fixture's
// settings.
const std::vector<cFieldRow<cStaticBaseEntityClass>> STATIC_ROWS = {
    {"destroy animation", [](const cStaticBaseEntityClass& c) { return AsText(c.mDestroyAnimationName.AsChar()); }, "", "collapse_anim"},
    {"destroy animation looped", [](const cStaticBaseEntityClass& c) { return AsText(c.mDestroyAnimationLooped); }, "false", "true"},
    {"camera shake factor", [](const cStaticBaseEntityClass& c) { return AsText(c.mCameraShakeFactor); }, "1", "0.5"},
};

template <class tConfig>
std::unique_ptr<cStaticBaseEntityClass> Make(const char* key)
{
    // The result is handed back as the base type, so both classes fit the one function pointer
    // type in Case.
    return std::make_unique<tConfig>(key);
}
}

TEST(cStaticBaseEntityClass, EveryFieldHasItsDefaultAndReadsItsKeyInEveryClass)
{
    struct Case { const char* name; std::unique_ptr<cStaticBaseEntityClass> (*create)(const char*); };
    const Case cases[] = {{"cStaticBaseEntityClass", Make<cStaticBaseEntityClass>},
                          {"cStaticCoverClass", Make<cStaticCoverClass>}};
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    LoadSettingsText(settings, FIXTURE_SETTINGS);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto constructed = c.create("Fix");
        const auto fixture = c.create("Fix");
        const auto empty = c.create("Empty");
        fixture->Load(settings);
        empty->Load(settings);
        ExpectFieldTable(STATIC_ROWS, *constructed, *fixture, *empty);
    }
}

TEST(cStaticBaseEntityClass, CameraShakeFallsBackToFullWhenItsKeyGoes)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    LoadSettingsText(settings, "Tower.mCameraShakePercent = 250\n");
    cStaticBaseEntityClass tower("Tower");
    tower.Load(settings);
    EXPECT_FLOAT_EQ(tower.mCameraShakeFactor, 2.5f);
    // The same object is loaded twice. The Tower group still exists the second time but lacks the
    // shake key, so the factor must return to 1 instead of keeping 2.5 (250 / 100).
    settings.Clear();
    LoadSettingsText(settings, "Tower.mHP = 1\n");
    tower.Load(settings);
    EXPECT_FLOAT_EQ(tower.mCameraShakeFactor, 1.0f);
}
