/*
 * Tests the save records, deferred references and scene loading of the area entities and the cover
 * pin. The record cases create an entity, set fields, save it to bytes, load those bytes, patched
 * or not, and compare. References to other entities travel as places in the game's entity list,
 * and a loaded entity asks for OnDeserializationCallback to turn them into handles. The shape's
 * own fields close the record, so cases reach a field by counting back from the end. Scene cases
 * write a scene text, load it and look the entities up by key.
 */
#include "ai/nav/cAiArea.h"

#include "entities/StaticEntityTestSupport.h"
#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cAiCoverPin.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/nav/cStandingArea.h"
#include "entities/cStaticBaseEntity.h"

#include "Vision/VARIABLE_LIST.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VisVariable_cl.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// The area part of a fresh area's record with empty texts and no covers: function, colour,
// text, two flags, height, landing behaviour, keys, cover count.
constexpr size_t AREA_RECORD_BYTES = 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4;

// mEntities is the base fixture's list of entities to free, so an entity that a case makes with
// new or gets from a scene load has to be added there.
class AreaFixture : public StaticEntityFixture
{
protected:
    AreaFixture() : StaticEntityFixture("") {}

    // The entities a scene load added, handed to the fixture to free.
    void AdoptLoadedEntities(int countBefore)
    {
        // Relies on the loader appending to the game's list: with 3 entities before the load and 5
        // after it, places 3 and 4 are the new ones. Take the count straight before the load, or
        // entities made in between are adopted as well.
        for (int i = countBefore; i < Vision::Game().GetEntityCount(); ++i)
            mEntities.push_back(Vision::Game().GetEntity(i));
    }

    static VisBaseEntity_cl* FindByKey(const char* key)
    {
        // The first match in list order wins; no match gives null.
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (VisBaseEntity_cl* entity = Vision::Game().GetEntity(i); std::strcmp(entity->GetObjectKey(), key) == 0)
                return entity;
        return nullptr;
    }

    // Overwrites four bytes in place, in the machine's byte order, so the record keeps its length.
    // The caller must keep offset + 4 within the vector.
    static void PutS32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) { std::memcpy(&bytes[offset], &value, 4); }
};
}

TEST_F(AreaFixture, EveryAreaShapeReadsBackWhatItSaved)
{
    // Every variable gets a value other than its default; the record keeps all but the display switches.
    struct cCase
    {
        const char* mShape;
        // What the shape adds to the common variables in areaValues, as name and text; empty where
        // there is nothing to add.
        std::vector<std::pair<const char*, const char*>> mOwn;
    };
    const cCase cases[] = {
        {"Area_Circle", {{"mRadius", "7.5"}}},
        {"Area_PathNode", {{"mLoop", "TRUE"}, {"mRadius", "3.25"}}},
        {"Area_Rect", {{"mLength", "4"}, {"mWidth", "5"}}},
        {"Area_Cross", {{"mLength", "4"}, {"mWidth", "5"}, {"mLength2", "6"}, {"mWidth2", "7"}}},
        {"Area_CircleRing", {{"mRadiusOuter", "40"}, {"mRadiusInner", "12"}}},
        {"Area_QuadRing", {{"mRingWidth", "1.5"}, {"mLength", "30"}, {"mWidth", "20"}}},
        {"Area_SplinePath", {{"mPathKey", "Road7"}, {"mLoop", "TRUE"}, {"mWidth", "55"}}},
        {"cStandingArea", {}},
    };
    const std::pair<const char*, const char*> areaValues[] = {
        {"mFollowTerrain", "FALSE"},      {"mHeightTreshold", "42.5"}, {"mDebugDisplayColor", "1,2,3,4"},
        {"mDebugText", "Landing zone"},  {"mDisplayDebugText", "FALSE"}, {"mAreaLandingBehavior", "Restore_Hp"},
        {"mAreaFunc", "AUTOCOVER"},      {"mCoverObjectKeys", "Bunker;Tower"}};
    for (const cCase& shape : cases)
    {
        SCOPED_TRACE(shape.mShape);
        auto* source = Create<cAiArea>(shape.mShape);
        auto* target = Create<cAiArea>(shape.mShape);
        ASSERT_TRUE(source && target);
        for (const auto& [name, value] : areaValues)
            ASSERT_TRUE(source->SetVariable(name, value)) << name;
        for (const auto& [name, value] : shape.mOwn)
            ASSERT_TRUE(source->SetVariable(name, value)) << name;
        // mDebugDisplay is on in both entities, so the 0 checked below proves that Load clears it.
        // mIgnoreRandom is on in the source alone, and its 0 shows that it was not carried over.
        source->mDebugDisplay = 1;
        source->mIgnoreRandom = 1;
        target->mDebugDisplay = 1;
        // Switched off beforehand so that the check after Load can see thinking being switched on.
        target->SetThinkFunctionStatus(false);

        const std::vector<uint8_t> saved = Save(*source);
        Load(*target, saved);
        const VARIABLE_LIST* list = source->GetTypeId()->GetVarList();
        // Walks the class's own variable list, so a variable added to a shape is compared without
        // a change here. The two switches are skipped because they differ on purpose.
        for (int i = 0; i < list->GetCount(); ++i)
        {
            const char* name = list->GetAt(i)->GetName();
            if (std::strcmp(name, "mDebugDisplay") == 0 || std::strcmp(name, "mIgnoreRandom") == 0 ||
                std::strcmp(name, "mGameSaveUID") == 0)
                continue;
            VString expected;
            VString loaded;
            ASSERT_TRUE(source->GetVariableValue(name, expected));
            ASSERT_TRUE(target->GetVariableValue(name, loaded));
            EXPECT_STREQ(loaded.AsChar(), expected.AsChar()) << name;
        }
        EXPECT_EQ(target->mDebugDisplay, 0);
        EXPECT_EQ(target->mIgnoreRandom, 0);
        EXPECT_TRUE(target->GetThinkFunctionStatus());
        EXPECT_EQ(target->GetAreaFunc(), AreaFunc_AUTOCOVER);
        EXPECT_EQ(target->GetLandingBehavior(), 2);
        // Saving the loaded area must give the same bytes, which also covers record fields that
        // are no editor variables.
        EXPECT_EQ(Save(*target), saved);
    }
}

TEST_F(AreaFixture, CircleRecordIsTheAreaFieldsInOrderThenTheRadius)
{
    auto* circle = Create<cAiCircleArea>("Area_Circle");
    ASSERT_NE(circle, nullptr);
    circle->mAreaFunc = AreaFunc_BurningMan;
    circle->mDebugDisplayColor = VColorRef(10, 20, 30, 40);
    circle->mDebugText = "Hill";
    circle->mDisplayDebugText = 0;
    circle->mFollowTerrain = 1;
    circle->mHeightTreshold = 12.5f;
    circle->mAreaLandingBehavior = AreaLanding_ReloadWeaponRestoreHp;
    circle->mCoverObjectKeys = "Bunker";
    circle->mRadius = 300.0f;

    // Spells out the layout, so a changed field order or width fails here even if saving and
    // loading still agree with each other. Only the end is compared, since the base entity's part
    // comes first.
    VArchive tail;
    tail.WriteS32(5);
    tail.WriteU32(0x280A141Eu);       // alpha 40, red 10, green 20, blue 30
    tail.WriteString("Hill");
    tail.WriteS32(0);
    tail.WriteS32(1);
    tail.WriteFloat(12.5f);
    tail.WriteU32(3);
    tail.WriteString("Bunker");
    tail.WriteU32(0);                 // no covers; a burning-man area keeps no unit list
    tail.WriteFloat(300.0f);
    EXPECT_TRUE(EndsWith(Save(*circle), tail));
}

TEST_F(AreaFixture, CoverAndLodUnitReferencesResolveOnceTheSceneExists)
{
    // childHouse is attached to the area but never passed to AddCoverEntity, while gone is added
    // and then destroyed before the save. These two make the loaded cover list differ from the one
    // built here.
    auto* area = Create<cAiCircleArea>("Area_Circle");
    auto* bunker = Create<cStaticBaseEntity>("Cover_Building");
    auto* childHouse = Create<cStaticBaseEntity>("Destructible_Static");
    auto* gone = Create<cStaticBaseEntity>("Destructible_Static");
    ASSERT_TRUE(area && bunker && childHouse && gone);
    auto* unit = new cAiUnit();
    mEntities.push_back(unit);
    ASSERT_TRUE(childHouse->AttachToParent(area));
    // An LOD area records its unit list, which a burning-man area leaves out, so the function must
    // be set before the save.
    area->mAreaFunc = AreaFunc_LOD;
    area->AddCoverEntity(bunker);
    area->AddCoverEntity(gone);
    area->AddUnit(unit);
    Destroy(gone);

    const std::vector<uint8_t> saved = Save(*area);
    auto* loaded = Create<cAiCircleArea>("Area_Circle");
    ASSERT_NE(loaded, nullptr);
    Load(*loaded, saved);
    // No scene loader runs here, so the test makes the callback itself. Afterwards the area must
    // stop asking for it.
    ASSERT_TRUE(loaded->WantsDeserializationCallback());
    loaded->OnDeserializationCallback();
    EXPECT_FALSE(loaded->WantsDeserializationCallback());

    // The gone cover stays as an empty handle; the static child joins the covers.
    ASSERT_EQ(loaded->GetCoverEntities().size(), 3u);
    EXPECT_TRUE(loaded->GetCoverEntities()[0].RefersTo(bunker));
    EXPECT_TRUE(loaded->GetCoverEntities()[1].IsEmpty());
    EXPECT_TRUE(loaded->GetCoverEntities()[2].RefersTo(childHouse));
    ASSERT_EQ(loaded->GetUnits().size(), 1u);
    EXPECT_TRUE(loaded->GetUnits()[0].RefersTo(unit));
}

TEST_F(AreaFixture, AReferenceToAnEntityOfAnotherClassLoadsAsNoCover)
{
    auto* area = Create<cAiCircleArea>("Area_Circle");
    auto* notACover = Create<cAiCircleArea>("Area_Circle");
    ASSERT_TRUE(area && notACover);
    // A fresh area's record ends with cover count 0 and the radius, four bytes each, so cutting 8
    // bytes removes just these two. The new tail holds count 1, the other area's place in the
    // entity list and radius 2.
    std::vector<uint8_t> saved = Save(*area);
    // Replace the empty cover list and the radius by one reference to the other area.
    saved.resize(saved.size() - 8);
    VArchive tail;
    tail.WriteU32(1);
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        if (Vision::Game().GetEntity(i) == notACover)
            tail.WriteS32(i);
    tail.WriteFloat(2.0f);
    saved.insert(saved.end(), tail.GetData(), tail.GetData() + tail.GetSize());

    Load(*area, saved);
    area->OnDeserializationCallback();
    ASSERT_EQ(area->GetCoverEntities().size(), 1u);
    EXPECT_TRUE(area->GetCoverEntities()[0].IsEmpty());
    // The radius follows the reference, so reading 2 shows that the refused entry was still
    // consumed in full.
    EXPECT_FLOAT_EQ(area->mRadius, 2.0f);
}

TEST_F(AreaFixture, ARecordOutsideTheEditorsRangesIsRefusedAndChangesNothing)
{
    auto* source = Create<cAiCircleArea>("Area_Circle");
    ASSERT_NE(source, nullptr);
    const std::vector<uint8_t> good = Save(*source);
    // Counted from the end: 4 bytes of radius, then the 36 of AREA_RECORD_BYTES. This holds only
    // while the texts are empty and there are no covers. Within the part, the function is at 0,
    // the height at 20, the landing behaviour at 24 and the cover count at 32.
    const size_t area = good.size() - 4 - AREA_RECORD_BYTES;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int32_t nanBits = 0;
    // The patch table holds integers, so the NaN travels as its bits; converting its value to
    // int32_t would be undefined.
    std::memcpy(&nanBits, &nan, 4);
    struct cPatch
    {
        const char* mWhat;
        size_t mOffset;
        int32_t mValue;
    };
    // Functions run from 0 to 5 and landing behaviours from 0 to 3, so 6, -1 and 4 lie just
    // outside. A million covers at four bytes each cannot fit in the 4 bytes left after the count.
    const cPatch patches[] = {
        {"function past the list", area + 0, 6},
        {"negative function", area + 0, -1},
        {"landing behaviour past the list", area + 24, 4},
        {"height not a number", area + 20, nanBits},
        {"cover count past the record", area + 32, 1000000},
    };
    for (const cPatch& patch : patches)
    {
        SCOPED_TRACE(patch.mWhat);
        std::vector<uint8_t> bad = good;
        PutS32(bad, patch.mOffset, patch.mValue);
        auto* target = Create<cAiCircleArea>("Area_Circle");
        ASSERT_NE(target, nullptr);
        // Marks that a partly applied load would overwrite. The cover count comes after the height
        // in the record, yet a bad count must leave the height at 3, so the area part has to be
        // checked as a whole before it is stored.
        target->mRadius = 9.0f;
        target->mHeightTreshold = 3.0f;
        VArchive in(bad.data(), bad.size());
        target->Serialize(in);
        EXPECT_TRUE(in.HasError());
        EXPECT_FLOAT_EQ(target->mRadius, 9.0f);
        EXPECT_FLOAT_EQ(target->mHeightTreshold, 3.0f);
        EXPECT_EQ(target->GetAreaFunc(), AreaFunc_None);
    }

    // A broken shape part: the loader drops the area, whose own radius stays untouched.
    std::vector<uint8_t> badRadius = good;
    // The area part before the radius is intact, so only the shape's own check can refuse this
    // record.
    PutS32(badRadius, good.size() - 4, nanBits);
    auto* circle = Create<cAiCircleArea>("Area_Circle");
    circle->mRadius = 9.0f;
    VArchive radiusIn(badRadius.data(), badRadius.size());
    circle->Serialize(radiusIn);
    EXPECT_TRUE(radiusIn.HasError());
    EXPECT_FLOAT_EQ(circle->mRadius, 9.0f);

    // An LOD area whose unit count cannot be in the record.
    source->mAreaFunc = AreaFunc_LOD;
    // With no covers and no units, an LOD record ends in cover count, unit count and radius, so
    // the unit count starts 8 bytes from the end.
    std::vector<uint8_t> lod = Save(*source);
    PutS32(lod, lod.size() - 8, -5);
    auto* target = Create<cAiCircleArea>("Area_Circle");
    VArchive in(lod.data(), lod.size());
    target->Serialize(in);
    EXPECT_TRUE(in.HasError());
    EXPECT_EQ(target->GetAreaFunc(), AreaFunc_None);
}

TEST_F(AreaFixture, ASceneSetsAreaVariablesByTextAndRefusesAnEnumerationOutsideItsList)
{
    mData.Write("data\\level\\areas.vscene", R"({
      "entities": [
        { "class": "Area_Circle", "key": "LZ", "position": [100, 200, 0],
          "variables": { "mRadius": "250", "mAreaFunc": "BurningMan", "mAreaLandingBehavior": "Restore_Hp",
                         "mDebugDisplayColor": "255,0,0,128", "mDebugText": "Landing zone", "mFollowTerrain": "FALSE" } },
        { "class": "Area_SplinePath", "key": "Road", "variables": { "mPathKey": "Road7", "mLoop": "TRUE" } }
      ] })");
    const int before = Vision::Game().GetEntityCount();
    VSceneLoader loader;
    ASSERT_TRUE(loader.LoadScene("data\\level\\areas.vscene", 0, false)) << loader.GetLastError();
    AdoptLoadedEntities(before);

    // The cast is unchecked: a null stays null, and IsOfType confirms the class before a circle
    // field is read.
    auto* circle = static_cast<cAiCircleArea*>(FindByKey("LZ"));
    ASSERT_NE(circle, nullptr);
    ASSERT_TRUE(circle->IsOfType(cAiCircleArea::GetClassTypeId()));
    EXPECT_FLOAT_EQ(circle->mRadius, 250.0f);
    EXPECT_EQ(circle->GetAreaFunc(), AreaFunc_BurningMan);
    EXPECT_EQ(circle->GetLandingBehavior(), AreaLanding_RestoreHp);
    EXPECT_EQ(circle->mDebugDisplayColor, VColorRef(255, 0, 0, 128));
    EXPECT_STREQ(circle->mDebugText.AsChar(), "Landing zone");
    EXPECT_EQ(circle->mFollowTerrain, 0);
    EXPECT_FLOAT_EQ(circle->mHeightTreshold, 10.0f);      // left out: the editor's default
    auto* spline = static_cast<cSplinePathArea*>(FindByKey("Road"));
    ASSERT_NE(spline, nullptr);
    ASSERT_TRUE(spline->IsOfType(cSplinePathArea::GetClassTypeId()));
    EXPECT_STREQ(spline->mPathKey.AsChar(), "Road7");
    EXPECT_EQ(spline->mLoop, 1);
    EXPECT_FLOAT_EQ(spline->mWidth, 10.0f);

    // A number past the list, an unknown name and a negative number must each fail the whole load.
    // The error has to name the variable; variables.mArea is the part that both names share.
    for (const char* bad : {R"("mAreaFunc": "6")", R"("mAreaFunc": "Teleport")", R"("mAreaLandingBehavior": "-1")"})
    {
        SCOPED_TRACE(bad);
        mData.Write("data\\level\\bad.vscene",
                    std::string(R"({ "entities": [ { "class": "Area_Rect", "key": "Bad", "variables": { )") + bad +
                        " } } ] }");
        const int countBefore = Vision::Game().GetEntityCount();
        VSceneLoader badLoader;
        EXPECT_FALSE(badLoader.LoadScene("data\\level\\bad.vscene", 0, false));
        EXPECT_NE(std::string(badLoader.GetLastError()).find("variables.mArea"), std::string::npos)
            << badLoader.GetLastError();
        // Entities the failed load made and removed are freed first, so the count shows that
        // nothing of the bad scene stays behind.
        Vision::Game().FreeRemovedEntities();
        EXPECT_EQ(Vision::Game().GetEntityCount(), countBefore);
        EXPECT_EQ(FindByKey("Bad"), nullptr);
    }
}

TEST_F(AreaFixture, ACoverPinKeepsItsLinkThroughTheLevelAndLosesALinkToAGoneCover)
{
    auto* bunker = Create<cStaticBaseEntity>("Cover_Building");
    auto* gone = Create<cStaticBaseEntity>("Cover_Building");
    auto* pin = Create<cAiCoverPin>("Cover_Pin");
    auto* otherPin = Create<cAiCoverPin>("Cover_Pin");
    ASSERT_TRUE(bunker && gone && pin && otherPin);
    pin->SetLinkedCover(bunker);
    otherPin->SetLinkedCover(gone);
    // One pin is saved while its cover exists, the other after its cover was destroyed. Destroy
    // must stay between the two saves, since the second is meant to record a link without a
    // target.
    const std::vector<uint8_t> linked = Save(*pin);
    Destroy(gone);
    const std::vector<uint8_t> unlinked = Save(*otherPin);

    auto* loaded = Create<cAiCoverPin>("Cover_Pin");
    // Gives the pin a pending loader; without it the null check after Load would prove nothing.
    ASSERT_NE(loaded->GetOrCreateMeshLoader(), nullptr);
    Load(*loaded, linked);
    EXPECT_EQ(loaded->GetMeshLoader(), nullptr) << "a pending model load is dropped on load";
    ASSERT_TRUE(loaded->WantsDeserializationCallback());
    loaded->OnDeserializationCallback();
    EXPECT_TRUE(loaded->GetLinkedCover().RefersTo(bunker));

    // The same pin is loaded again while it still links to bunker, so an empty link shows that the
    // second load replaces the old one.
    Load(*loaded, unlinked);
    loaded->OnDeserializationCallback();
    EXPECT_TRUE(loaded->GetLinkedCover().IsEmpty());
}
