/*
 * Checks that the editor-facing entity types, the shapes, are registered as thin subclasses of
 * their game classes, and that they create, default, save and load as expected. One table,
 * Shapes(), holds the expected names, parents, flags and variables, and the registration, creation
 * and default tests loop over it, so a new shape is mostly a new row. Later tests carry tables of
 * their own for archive bytes, malformed records and the debug helper. Archive tests write bytes
 * by hand or through Save, read them back and compare fields or raw bytes. Editor state, the
 * current helper and the height-map registry are shared by the whole process, so tests that change
 * them must put them in a known state around their checks.
 */
#include "entities/cVornHelper.h"

#include "entities/StaticEntityTestSupport.h"
#include "entities/VariableTableTestSupport.h"
#include "SkerrowModule.h"
#include "ai/nav/cMoveCurveEditor.h"
#include "audio/cSoundEntity.h"
#include "entities/cAutoRotate.h"
#include "entities/cBoneAttachEntity.h"
#include "mission/cAnimationSequence.h"
#include "mission/cEventActivator.h"
#include "mission/cObjectivePosition.h"
#include "mission/cRandomPoint.h"
#include "render/cDecal.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"
#include "render/cTree.h"
#include "render/cTreeGenerator.h"

#include "Vision/VARIABLE_LIST.h"
#include "Vision/VType.h"
#include "Vision/VisVariable_cl.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// One expected registration: a shape, the class it derives from, and the variables that class
// adds. The table, not the engine, is the reference, so a renamed variable or changed default has
// to be entered here too.
struct ShapeRow
{
    // Name under which the type is looked up and created. The shape's variable list is also
    // expected to carry this same text as its description.
    const char* shape;
    // Direct parent of the shape. The instance sizes must match, so a shape cannot add data
    // members of its own.
    const char* gameClass;
    const char* listedAfter;   // the class whose variables come first
    // Flags expected on the game class's variable list only; the shape's own list is expected to
    // have 0. The random point is the row where both are 0.
    int gameClassFlags;
    // Variables in list order, each with name, type, default text, description and, for enums, the
    // comma-separated choices. An empty list means that the class adds none, as for the tree and
    // the random point. Order matters because the rows are matched by position after the base
    // class's variables.
    std::vector<cVarRow> own;
};

// Shared by the X and Y grid rows, which must show the same description.
constexpr const char* GRID_TEXT = "Egy szektoron belul ennyi vonalat rajzolunk ki (pl. tile-ok, heightmap felbontas "
                                  "kijelzesere). A vonalak csak akkor latszanak, ha mDrawTerrainGrid=True";

// Returns the table by reference. Callers keep references to its rows while looping, which holds
// because the vector is static and const.
const std::vector<ShapeRow>& Shapes()
{
    // Built on the first call and then kept until the program ends. The default texts are spelled
    // as the editor declares them, so "100", "100.0" and "100.0f" all occur and are compared as
    // written, while the value tests compare what the parser makes of them.
    static const std::vector<ShapeRow> rows = {
        {"Editor_Helper", "cVornHelper", "cBaseEntity", VCLASS_FLAG_HIDE,
         {{"mDrawWaterLevel", VVK_BOOL, "FALSE", "Ha TRUE, akkor a kamera korul kirajzoljuk a vizszintet", ""},
          {"mWaterLevel", VVK_FLOAT, "600.0f", "WaterLevel", ""},
          {"mEnableDebugDraw", VVK_BOOL, "FALSE", "Ha FALSE, akkor az egesz palyan nem lesz debug kiiras es kirajzolas",
           ""},
          {"mConnectAreasAndUnits", VVK_BOOL, "FALSE", "Ha TRUE, akkor az area-kat es a unit-jaikat osszekotjuk vonallal.",
           ""},
          {"mDrawTerrainSectors", VVK_BOOL, "FALSE",
           "Ha TRUE, akkor kirajzoljuk a terrain szektorok altalunk feltetelezett hatarait.", ""},
          {"mDrawTerrainGrid", VVK_BOOL, "FALSE", "Kapcsold be ha a terrain grid-et latni akarod", ""},
          {"mTerrainGridX", VVK_UINT, "16", GRID_TEXT, ""},
          {"mTerrainGridY", VVK_UINT, "16", GRID_TEXT, ""},
          {"mResetSettings", VVK_ENUM, "Nincs", "SettingsKey resetelo",
           "Nincs,Destructible_Static,Destructible_Dynamic,Unit_LandVehicle"},
          {"mRebuildTrafficLinks", VVK_BOOL, "FALSE", "Ha TRUE, akkor ujraepitjuk a forgalom szimulacio utjait.", ""},
          {"mRebuildWireLinks", VVK_BOOL, "FALSE", "Ha TRUE, akkor ujraepitjuk a villany vezetekeket.", ""},
          {"mCameraPathPos", VVK_VSTRING, "", "A path ObjectKey-je amin a kamera mozogjon", ""},
          {"mCameraPathTarget", VVK_VSTRING, "", "A path ObjectKey-je amire a kamera nezzen", ""},
          {"mPathCameraSpeed", VVK_FLOAT, "1.0f", "A relativ sebesseg", ""},
          {"mStartPathCamera", VVK_BOOL, "FALSE", "Kamera inditasa a path-on", ""},
          {"mResetCamera", VVK_BOOL, "FALSE", "mResetCamera", ""},
          {"mLoadCam0", VVK_BOOL, "FALSE", "mLoadCam0", ""},
          {"mLoadCam1", VVK_BOOL, "FALSE", "mLoadCam1", ""},
          {"mLoadCam2", VVK_BOOL, "FALSE", "mLoadCam2", ""},
          {"mLoadCam3", VVK_BOOL, "FALSE", "mLoadCam3", ""},
          {"mLoadCam4", VVK_BOOL, "FALSE", "mLoadCam4", ""},
          {"mSaveCam0", VVK_BOOL, "FALSE", "mSaveCam0", ""},
          {"mSaveCam1", VVK_BOOL, "FALSE", "mSaveCam1", ""},
          {"mSaveCam2", VVK_BOOL, "FALSE", "mSaveCam2", ""},
          {"mSaveCam3", VVK_BOOL, "FALSE", "mSaveCam3", ""},
          {"mSaveCam4", VVK_BOOL, "FALSE", "mSaveCam4", ""},
          {"mCameraData", VVK_VSTRING, "", "!!! NE IRJ BELE KEZZEL !!!", ""},
          {"mLogEntityModelsAndSettingsKeys", VVK_BOOL, "FALSE", "mLogEntityModelsAndSettingsKeys", ""}}},
        {"Tree_Dynamic", "cTree", "cBaseEntity", VCLASS_FLAG_HIDE, {}},
        {"Tree_Generator", "cTreeGenerator", "VisBaseEntity_cl", VCLASS_FLAG_HIDE,
         {{"mLength", VVK_FLOAT, "100", "mLength", ""},
          {"mWidth", VVK_FLOAT, "100", "mWidth", ""},
          {"mDensity", VVK_FLOAT, "1000", "Milyen surun rakjunk le fat a teruletre (db/ha)", ""},
          {"mSettingList", VVK_VSTRING, "",
           "A settingek listaja pontosvesszovel elvalasztva. Az skerrow_trees.txt-ben vannak beallitva.", ""},
          {"mRandomSeed", VVK_UINT, "14531", "A random-hoz kell", ""},
          {"mEditor_ManualRegenerate", VVK_BOOL, "FALSE", "Ha TRUE, akkor frissiti a fakat es visszaallitodik FALSE-ra.",
           ""},
          {"mEditor_AutoRegenerate", VVK_BOOL, "TRUE",
           "Ha TRUE, akkor masodpercenkent frissiti a fakat, hasznos pl. terrain igazgataskor.", ""}}},
        {"Editor_AutoRotate", "cAutoRotate", "VisBaseEntity_cl", VCLASS_FLAG_HIDE,
         {{"mAxis", VVK_VECTOR, "0/0/1", "Ekorul a tengely korul fogunk forgatni.", ""},
          {"mSpeed", VVK_FLOAT, "100.0", "Masodpercenkent ennyi a forgatasi sebesseg", ""},
          {"mObjectSpace", VVK_BOOL, "FALSE",
           "World space es object space tengely kozotti valasztas, default: FALSE (world space)", ""}}},
        {"Editor_BoneAttach", "cBoneAttachEntity", "VisBaseEntity_cl", VCLASS_FLAG_HIDE,
         {{"mBoneName", VVK_VSTRING, "", "A csont neve amihez kotni akarsz", ""},
          {"mSwapAxes", VVK_BOOL, "FALSE", "Swap Y/Z (Maya fix)", ""}}},
        {"Animation_Sequence", "cAnimationSequence", "cRefTargetEntity", VCLASS_FLAG_HIDE,
         {{"mActive", VVK_BOOL, "TRUE", "mActive", ""},
          {"mDisplayDebugText", VVK_BOOL, "TRUE", "mDisplayDebugText", ""},
          {"mDebugText", VVK_VSTRING, "", "DebugText", ""}}},
        {"Sound_Entity", "cSoundEntity", "cRefTargetEntity", VCLASS_FLAG_HIDE,
         {{"mActive", VVK_BOOL, "TRUE", "mActive", ""},
          {"mDisplayDebugText", VVK_BOOL, "TRUE", "mDisplayDebugText", ""},
          {"mDebugText", VVK_VSTRING, "", "DebugText", ""},
          {"mRadius", VVK_FLOAT, "100.0", "mRadius", ""},
          {"mEventName", VVK_VSTRING, "", "EventName", ""},
          {"mEventNameFromSetting", VVK_VSTRING, "", "EventNameFromSetting", ""}}},
        {"Editor_Heightmap", "cHeightMap", "VisBaseEntity_cl", VCLASS_FLAG_HIDE,
         {{"mDetailInSector", VVK_INT, "16", "mDetailInSector", ""},
          {"mHeightAddon", VVK_FLOAT, "0.0", "mHeightAddon", ""},
          {"mObstacleMaxAddon", VVK_FLOAT, "100.0", "mObstacleMaxAddon", ""},
          {"mGenerateNow", VVK_BOOL, "False", "mGenerateNow", ""},
          {"mDisplayHeightmap", VVK_BOOL, "False", "mDisplayHeightmap", ""},
          {"mType", VVK_ENUM, "NONE", "\"Heightmap's Type\"", "Landscape,TreesAndSmallBuildings,Raycast,All,NONE"}}},
        {"Editor_MoveOnPathTester", "cMoveCurveEditor", "VisBaseEntity_cl", VCLASS_FLAG_HIDE,
         {{"mActive", VVK_BOOL, "FALSE", "Ezzel lehet bekapcsolni", ""},
          {"mUnitKey", VVK_VSTRING, "", "Helikopter ObjectKey-e", ""},
          {"mMovePathName", VVK_VSTRING, "", "Move path ObjectKey-e", ""},
          {"mLookPathName", VVK_VSTRING, "", "Look path ObjectKey-e", ""},
          {"mUpPathName", VVK_VSTRING, "", "Up path ObjectKey-e", ""},
          {"mStartPos", VVK_FLOAT, "0", "start pozicio 0-1 kozott", ""},
          {"mMoveSpeed", VVK_FLOAT, "300", "atlagos repulesi sebesseg", ""},
          {"mAccelSpeed", VVK_FLOAT, "250", "maximalis gyorsulas,lassulas", ""},
          {"mFlyTime", VVK_FLOAT, "-1", "Ennyi masodperc alatt fog vegigrepulni a gorben, ha ez pozitiv", ""},
          {"mSmoothTime", VVK_FLOAT, "0", "Ha meg van adva a FlyTime, akkor annak a finomitasa", ""},
          {"mLookAngle", VVK_FLOAT, "0", "A helikopter az orrahoz kepest relativ ennyi fokkal fog rafordulni a celpontra",
           ""},
          {"mLook3D", VVK_BOOL, "TRUE", "3D-ben fodruljon, vagy csak 2D-ben", ""}}},
        {"Decal", "cDecal", "VisBaseEntity_cl", VCLASS_FLAG_HIDE,
         {{"mProjectionTexture", VVK_VSTRING, "", "Projektalt textura", ""},
          {"mProjectionAngle", VVK_FLOAT, "90", "Projekcios szog", ""},
          {"mColor", VVK_COLOR, "255/255/255/255", "Szin", ""},
          {"mTerrain", VVK_BOOL, "True", "Csak a talajon legyen", ""}}},
        {"Script_Position", "cObjectivePosition", "VisBaseEntity_cl", VCLASS_FLAG_HIDE,
         {{"mKey", VVK_VSTRING, "", "Egyedi objektiva azonosito", ""}}},
        {"Random_Point", "cRandomPoint", "VisBaseEntity_cl", 0, {}},
        {"Helper_EventActivator", "cEventActivator", "VisBaseEntity_cl", VCLASS_FLAG_HIDE,
         {{"mActive", VVK_BOOL, "FALSE", "Aktiv-e vagy nem.", ""},
          {"mLuaFunctionName", VVK_VSTRING, "",
           "Ezt a fuggvenyt fogja meghivni ha valamelyik player a sugaron belulre er; ilyen legyen: function "
           "Akarmi(self, activator, pos, rot)",
           ""},
          {"mRadius", VVK_FLOAT, "100.0f", "Ekkora sugaru kort nezunk.", ""},
          {"mDebugDisplayColor", VVK_COLOR, "0,0,0,255", "DebugDisplayColor", ""},
          {"mUse3DDistance", VVK_BOOL, "FALSE",
           "Ha FALSE (default), akkor a tavolsagvizsgalatnal a magassagot nem nezzuk - igy ugy mukodik mint az area-k",
           ""},
          {"mUseScriptRPC", VVK_BOOL, "TRUE",
           "Ha TRUE, akkor multiban az osszes gepen meg fog hivodni a Lua fuggveny, ha FALSE, akkor csak a hoston. Jol "
           "gondold vegig.",
           ""}}},
    };
    return rows;
}

// Finds a variable list by class name. An unregistered name gives null instead of a crash, so the
// loop over the table can assert on the result and name the shape in its trace.
VARIABLE_LIST* ListOf(const char* className)
{
    const VType* type = VType::FindType(className);
    return type ? type->GetVarList() : nullptr;
}

// Both lists hold the same variables in the same order.
void ExpectSameVariables(const VARIABLE_LIST& a, const VARIABLE_LIST& b)
{
    // A count mismatch leaves this helper before the loop, which would otherwise index past the
    // end of the shorter list. The ASSERT returns from the helper only, so the calling test goes
    // on.
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int i = 0; i < a.GetCount(); ++i)
        EXPECT_STREQ(a.GetAt(i)->GetName(), b.GetAt(i)->GetName()) << "position " << i;
}

// Reads a variable as text through the type system, so one comparison works for floats, switches,
// colours and strings alike. Two entities formatted by the same getter can be compared without
// caring how the default was spelled.
std::string ValueOf(const VTypedObject& object, const char* name)
{
    VString value;
    // A failed lookup is recorded with the variable's name but does not stop the test; the text is
    // still returned.
    EXPECT_TRUE(object.GetVariableValue(name, value)) << name;
    // Converts to std::string while the local VString is alive; returning the raw pointer would
    // leave it dangling.
    return value.AsChar();
}

// Gives the tests below the entity creation and archive helpers of the static entity fixture.
// Tests that only read type records use plain TEST and need no fixture.
class ToolShapesFixture : public StaticEntityFixture
{
protected:
    ToolShapesFixture() : StaticEntityFixture("") {}
};
} // namespace

TEST(ToolShapes, RecordsNameTheirGameClassAsParentInThePluginModule)
{
    for (const ShapeRow& row : Shapes())
    {
        // Names the row in a failure message, since the checks in the loop share their line
        // numbers between shapes.
        SCOPED_TRACE(row.shape);
        const VType* shape = VType::FindType(row.shape);
        const VType* game = VType::FindType(row.gameClass);
        ASSERT_NE(shape, nullptr);
        ASSERT_NE(game, nullptr);
        // Compares type record addresses, so the shape must derive directly from the game class; a
        // class inserted between them would fail here.
        EXPECT_EQ(shape->GetParentType(), game);
        EXPECT_EQ(shape->GetSchema(), 0);
        EXPECT_EQ(game->GetSchema(), 0);
        EXPECT_EQ(shape->GetModule(), &gSkerrowModule);
        EXPECT_EQ(game->GetModule(), &gSkerrowModule);
        EXPECT_NE(shape->GetFactory(), nullptr);
        // Equal sizes show that the shape adds no storage, so code holding a pointer to the game
        // class sees the complete object.
        EXPECT_EQ(shape->GetInstanceSize(), game->GetInstanceSize());
    }
    // The abstract base of random points sits between the point and the engine entity.
    EXPECT_EQ(cRandomPoint::GetClassTypeId()->GetParentType(), cRandomPosition::GetClassTypeId());
    // Together with the check before it this fixes the chain point, random position, engine
    // entity. The table cannot express the middle step, because its listedAfter column names only
    // the class whose variables come first.
    EXPECT_EQ(cRandomPosition::GetClassTypeId()->GetParentType(), VisBaseEntity_cl::GetClassTypeId());
    EXPECT_EQ(cRandomPosition::GetClassTypeId()->GetModule(), &gSkerrowModule);
    EXPECT_EQ(cRandomPosition::GetClassTypeId()->GetSchema(), 0);
    EXPECT_EQ(cSoundEntity::GetClassTypeId()->GetParentType(), cRefTargetEntity::GetClassTypeId());
    EXPECT_EQ(cVornHelper::GetClassTypeId()->GetParentType(), cBaseEntity::GetClassTypeId());
}

TEST(ToolShapes, VariableListsAreTheGameClassesAfterTheirBaseList)
{
    for (const ShapeRow& row : Shapes())
    {
        SCOPED_TRACE(row.shape);
        VARIABLE_LIST* shape = ListOf(row.shape);
        VARIABLE_LIST* game = ListOf(row.gameClass);
        VARIABLE_LIST* base = ListOf(row.listedAfter);
        // Stops the test at the first missing list, because the checks below dereference all three
        // pointers.
        ASSERT_NE(shape, nullptr);
        ASSERT_NE(game, nullptr);
        ASSERT_NE(base, nullptr);

        EXPECT_STREQ(shape->GetDescription(), row.shape);
        EXPECT_EQ(shape->GetClassFlags(), 0);
        EXPECT_TRUE(shape->HasDefaultModel());
        EXPECT_STREQ(shape->GetDefaultModel(), "");
        EXPECT_EQ(game->GetClassFlags(), row.gameClassFlags);
        EXPECT_TRUE(game->HasDefaultModel());
        EXPECT_STREQ(game->GetDefaultModel(), "");
        // The shape must repeat the game class's list exactly. With this established, the row
        // checks below need to look at the shape's list only.
        ExpectSameVariables(*shape, *game);

        // The base count is the index of the first own variable. If the base list holds 5 entries,
        // own[0] is expected at index 5 and own[1] at index 6.
        ExpectVariableRows(*shape, base->GetCount(), row.own);
        // Checks the part in front of that index by name, so the base variables must also keep
        // their order.
        for (int i = 0; i < base->GetCount(); ++i)
            EXPECT_STREQ(shape->GetAt(i)->GetName(), base->GetAt(i)->GetName());
    }
}

TEST(ToolShapes, GameClassDescriptionsAreTheirOwn)
{
    // The shape's description is its own name, whereas the game class may carry a longer text.
    // These are checked apart from the table, which has no column for them.
    EXPECT_STREQ(ListOf("cObjectivePosition")->GetDescription(),
                 "ObjectivePosition, ezzel lehet objektivakhoz tartozo helyeket megadni a palyan. Az azonosito "
                 "(ObjectiveKey) legyen egyedi!");
    EXPECT_STREQ(ListOf("cRandomPosition")->GetDescription(), "cRandomPosition");
    EXPECT_EQ(ListOf("cRandomPosition")->GetClassFlags(), 0);
    // Equal counts mean that the random position base adds no editor variables to those of the
    // engine entity.
    EXPECT_EQ(ListOf("cRandomPosition")->GetCount(), ListOf("VisBaseEntity_cl")->GetCount());
}

TEST(ToolShapes, ClassesWithoutFactoryAreCreatedOnlyThroughTheirShapes)
{
    // These classes are registered, so lookup succeeds, but they have no factory. Registration and
    // creation are tested separately because a missing type would also make creation by name
    // return null, and the assert rules out that explanation.
    for (const char* name : {"cEventActivator", "cRandomPoint", "cRandomPosition"})
    {
        SCOPED_TRACE(name);
        const VType* type = VType::FindType(name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetFactory(), nullptr);
        EXPECT_EQ(VType::CreateObject(name), nullptr);
    }
    // The static creation functions must agree with creation by name and return null as well.
    EXPECT_EQ(cEventActivator::CreateObject(), nullptr);
    EXPECT_EQ(cRandomPoint::CreateObject(), nullptr);
    EXPECT_EQ(cRandomPosition::CreateObject(), nullptr);
}

TEST_F(ToolShapesFixture, EachShapeIsCreatedByNameAsItsGameClass)
{
    for (const ShapeRow& row : Shapes())
    {
        SCOPED_TRACE(row.shape);
        VisBaseEntity_cl* entity = Create<VisBaseEntity_cl>(row.shape);
        ASSERT_NE(entity, nullptr);
        // The object reports the shape's type and not the game class's, so the type name it is
        // created under survives on the instance.
        EXPECT_EQ(entity->GetTypeId(), VType::FindType(row.shape));
        // Inheritance is checked for both the game class and the class whose variables come first,
        // which is an indirect ancestor in the case of the shape.
        EXPECT_TRUE(entity->IsOfType(VType::FindType(row.gameClass)));
        EXPECT_TRUE(entity->IsOfType(VType::FindType(row.listedAfter)));
    }
    // The engine's entity creation must refuse these names too, although the shapes derived from
    // the same classes were just created in the loop.
    for (const char* name : {"cEventActivator", "cRandomPoint"})
        EXPECT_EQ(Vision::Game().CreateEntity(name, VisVector_cl(0.0f, 0.0f, 0.0f)), nullptr) << name;
}

// Compares an entity straight from its constructor with one that has had the editor defaults
// applied. Where they agree, code that creates the entity without the editor gets the same
// starting values.
TEST_F(ToolShapesFixture, ConstructorsStartAtTheEditorDefaults)
{
    // The class gives these a value of its own before the editor's default is applied.
    struct Exception
    {
        const char* shape;
        const char* variable;
    };
    // Pairs of shape and variable where the two starting values must differ. Listing them makes
    // the test fail in both directions: when a new difference appears, and when one of these
    // disappears.
    const Exception exceptions[] = {{"Editor_AutoRotate", "mSpeed"},
                                    {"Editor_Heightmap", "mDetailInSector"},
                                    {"Helper_EventActivator", "mDebugDisplayColor"}};
    for (const ShapeRow& row : Shapes())
    {
        SCOPED_TRACE(row.shape);
        // Two separate entities are needed, since applying the defaults overwrites what the
        // constructor set.
        VisBaseEntity_cl* fresh = Create<VisBaseEntity_cl>(row.shape);
        VisBaseEntity_cl* defaulted = Create<VisBaseEntity_cl>(row.shape);
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(defaulted, nullptr);
        EXPECT_TRUE(defaulted->ApplyVariableDefaults());
        for (const cVarRow& variable : row.own)
        {
            SCOPED_TRACE(variable.name);
            // The names are wrapped in std::string because comparing the char pointers would
            // compare addresses, not text.
            const bool differs = std::any_of(std::begin(exceptions), std::end(exceptions), [&](const Exception& e) {
                return std::string(e.shape) == row.shape && std::string(e.variable) == variable.name;
            });
            if (differs)
                EXPECT_NE(ValueOf(*fresh, variable.name), ValueOf(*defaulted, variable.name));
            else
                EXPECT_EQ(ValueOf(*fresh, variable.name), ValueOf(*defaulted, variable.name));
        }
    }
    // Pins the constructor values behind the exceptions: 30 against the editor's 100, 48 against
    // 16, and a colour with zero alpha against one with alpha 255.
    auto* rotate = Create<cAutoRotate>("Editor_AutoRotate");
    auto* heightMap = Create<cHeightMap>("Editor_Heightmap");
    auto* activator = Create<cEventActivator>("Helper_EventActivator");
    EXPECT_FLOAT_EQ(rotate->mSpeed, 30.0f);
    EXPECT_EQ(heightMap->mDetailInSector, 48);
    EXPECT_EQ(activator->mDebugDisplayColor, VColorRef::FromARGB(0));
}

// Checks typed fields after the defaults are applied. The other default test compares two texts,
// so it would not notice if both sides were parsed wrongly in the same way.
TEST_F(ToolShapesFixture, EditorDefaultsGiveTheDocumentedFreshEntities)
{
    auto* helper = Create<cVornHelper>("Editor_Helper");
    auto* generator = Create<cTreeGenerator>("Tree_Generator");
    auto* heightMap = Create<cHeightMap>("Editor_Heightmap");
    auto* decal = Create<cDecal>("Decal");
    auto* activator = Create<cEventActivator>("Helper_EventActivator");
    auto* rotate = Create<cAutoRotate>("Editor_AutoRotate");
    // The element type is spelled out because the pointers have different classes and could not be
    // deduced to a common one.
    for (VTypedObject* object : std::initializer_list<VTypedObject*>{helper, generator, heightMap, decal, activator, rotate})
    {
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->ApplyVariableDefaults()) << object->GetTypeId()->GetClassName();
    }
    EXPECT_EQ(helper->mTerrainGridX, 16u);
    EXPECT_EQ(helper->mTerrainGridY, 16u);
    EXPECT_FLOAT_EQ(helper->mPathCameraSpeed, 1.0f);
    EXPECT_FLOAT_EQ(helper->mWaterLevel, 600.0f);
    // The enum default is the text "Nincs", the first choice in its list, and must arrive as the
    // constant for no reset.
    EXPECT_EQ(helper->mResetSettings, cVornHelper::RESET_SETTINGS_NONE);
    EXPECT_EQ(helper->mLoadCam2 + helper->mSaveCam4, 0);

    EXPECT_FLOAT_EQ(generator->mLength, 100.0f);
    EXPECT_FLOAT_EQ(generator->mWidth, 100.0f);
    EXPECT_FLOAT_EQ(generator->mDensity, 1000.0f);
    EXPECT_EQ(generator->mRandomSeed, 14531u);
    EXPECT_TRUE(generator->mEditor_AutoRegenerate);

    // Enum values are positions counted from 0: in
    // "Landscape,TreesAndSmallBuildings,Raycast,All,NONE" the default NONE is at 4.
    EXPECT_EQ(heightMap->mType, 4);
    // The constructor leaves 48 here, so 16 proves that the default was really applied; the
    // activator's colour and the rotation speed below serve the same purpose.
    EXPECT_EQ(heightMap->mDetailInSector, 16);

    EXPECT_FLOAT_EQ(decal->mProjectionAngle, 90.0f);
    EXPECT_EQ(decal->mColor, VColorRef(255, 255, 255, 255));
    EXPECT_NE(decal->mTerrain, 0);

    EXPECT_EQ(activator->mActive, 0);
    EXPECT_FLOAT_EQ(activator->mRadius, 100.0f);
    EXPECT_EQ(activator->mUse3DDistance, 0);
    EXPECT_NE(activator->mUseScriptRPC, 0);
    // This default is written with commas and the decal's with slashes, so the two colour checks
    // cover both separators.
    EXPECT_EQ(activator->mDebugDisplayColor, VColorRef(0, 0, 0, 255));

    EXPECT_FLOAT_EQ(rotate->mSpeed, 100.0f);
    EXPECT_FLOAT_EQ(rotate->mAxis.z, 1.0f);
}

TEST_F(ToolShapesFixture, TreesAndHelpersReportTheirSettingsKeys)
{
    auto* tree = Create<cTree>("Tree_Dynamic");
    auto* helper = Create<cVornHelper>("Editor_Helper");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(helper, nullptr);
    EXPECT_STREQ(tree->GetDefaultSettingsKey(), "Tree");
    EXPECT_STREQ(tree->GetEntityClassName(), "Tree_Dynamic");
    EXPECT_STREQ(helper->GetDefaultSettingsKey(), "Editor_Helper");
    EXPECT_STREQ(helper->GetEntityClassName(), "Editor_Helper");
    // A felled tree leaves the scene when its blast timer ends.
    EXPECT_NE(tree->GetRemovalFlags() & cPhysXEntity::REMOVAL_REMOVE, 0u);
}

// Sets chosen variables on one entity, saves it, loads the bytes into a second one and compares.
// The lists name only the variables expected to survive; a variable left out here is not claimed
// to be saved.
TEST_F(ToolShapesFixture, SavedFieldsComeBackThroughTheArchive)
{
    struct Case
    {
        const char* shape;
        // Variable name and value text. Each value must differ from what a newly created entity
        // has, or the check at the end of the loop fails.
        std::vector<std::pair<const char*, const char*>> saved;
    };
    const Case cases[] = {
        {"Editor_Helper",
         {{"mDrawWaterLevel", "TRUE"},
          {"mWaterLevel", "-250.5"},
          {"mEnableDebugDraw", "TRUE"},
          {"mDrawTerrainSectors", "TRUE"},
          {"mDrawTerrainGrid", "TRUE"},
          {"mTerrainGridX", "7"},
          {"mTerrainGridY", "200"}}},
        {"Tree_Generator",
         {{"mLength", "250"}, {"mWidth", "80.5"}, {"mDensity", "12"}, {"mSettingList", "Pine;Oak"}, {"mRandomSeed", "99"}}},
        {"Editor_AutoRotate", {{"mAxis", "1/2/3"}, {"mSpeed", "-45"}, {"mObjectSpace", "TRUE"}}},
        {"Editor_BoneAttach", {{"mBoneName", "turret"}, {"mSwapAxes", "TRUE"}}},
        {"Animation_Sequence", {{"mActive", "FALSE"}, {"mDisplayDebugText", "FALSE"}, {"mDebugText", "gate"}}},
        {"Sound_Entity",
         {{"mActive", "FALSE"},
          {"mDisplayDebugText", "FALSE"},
          {"mDebugText", "river"},
          {"mRadius", "42.5"},
          {"mEventName", "amb/river"},
          {"mEventNameFromSetting", "Sound.River"}}},
        {"Editor_MoveOnPathTester",
         {{"mUnitKey", "Heli1"}, {"mMovePathName", "Move"}, {"mLookPathName", "Look"}, {"mUpPathName", "Up"}}},
        {"Decal",
         {{"mProjectionTexture", "decals/crater.dds"},
          {"mProjectionAngle", "45"},
          {"mColor", "10/20/30/40"},
          {"mTerrain", "FALSE"}}},
        {"Script_Position", {{"mKey", "Objective_Bridge"}}},
    };
    // Must come before the loading loop, and is set back after it because the state is global and
    // later tests expect the game state.
    Vision::SetEditorState(true, 1);       // the game would switch the helper's drawing off
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shape);
        VisBaseEntity_cl* source = Create<VisBaseEntity_cl>(c.shape);
        VisBaseEntity_cl* copy = Create<VisBaseEntity_cl>(c.shape);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(copy, nullptr);
        for (const auto& [name, value] : c.saved)
            ASSERT_TRUE(source->SetVariable(name, value)) << name;
        // Both entities come from the same shape, so the reader sees exactly the layout the writer
        // produced.
        Load(*copy, Save(*source));
        for (const auto& [name, value] : c.saved)
        {
            SCOPED_TRACE(name);
            EXPECT_EQ(ValueOf(*copy, name), ValueOf(*source, name));
            // Guards against a pass by accident: if a field were never written, the copy would
            // keep its constructor value. Comparing with a third, untouched entity shows that the
            // value set was not that one.
            EXPECT_NE(ValueOf(*copy, name), ValueOf(*Create<VisBaseEntity_cl>(c.shape), name)) << "not a default";
        }
    }
    Vision::SetEditorState(false, 0);
}

// Fixes the byte layout rather than only the round trip. If Save and Load swapped two fields
// together, the round trip would still pass but existing level records would be misread.
TEST_F(ToolShapesFixture, RecordsEndWithTheClassFieldsInTheirOrder)
{
    using tWriteTail = void (*)(VArchive&);
    // A shape, the values to set on it, and a function writing the bytes expected at the end of
    // its record.
    struct Case
    {
        const char* shape;
        std::vector<std::pair<const char*, const char*>> values;
        // A plain function pointer is enough because the lambdas capture nothing.
        tWriteTail tail;
    };
    // Switches are written as 32-bit integers, and fields not set keep their editor defaults.
    // Archive order need not be the editor's: the sound entity and the animation sequence write
    // the debug text before its display switch. The decal colour "1,2,3,4" becomes 0x04010203,
    // with alpha in the top byte. In the rotation record, the 0.0f between axis and speed belongs
    // to none of the editor variables. The tree generator ends with two zero counts, for planted
    // entities and planted instances.
    const Case cases[] = {
        {"Decal", {{"mProjectionTexture", "crater"}, {"mColor", "1,2,3,4"}},
         [](VArchive& a) { a << "crater" << 90.0f << static_cast<uint32_t>(0x04010203u) << static_cast<int32_t>(1); }},
        {"Editor_Helper", {{"mDrawWaterLevel", "TRUE"}, {"mWaterLevel", "12.5"}, {"mTerrainGridY", "9"}},
         [](VArchive& a) {
             // Water drawing on, level 12.5, three switches off, then grid X at its default 16 and
             // grid Y at 9. The water switch stays 1 because saving, unlike loading in the game,
             // does not clear it.
             a << int32_t{1} << 12.5f << int32_t{0} << int32_t{0} << int32_t{0} << uint32_t{16} << uint32_t{9};
         }},
        {"Editor_AutoRotate", {{"mAxis", "1/0/0"}, {"mSpeed", "-10"}, {"mObjectSpace", "TRUE"}},
         [](VArchive& a) { a << VisVector_cl(1.0f, 0.0f, 0.0f, 1.0f) << 0.0f << -10.0f << int32_t{1}; }},
        {"Editor_BoneAttach", {{"mBoneName", "turret"}, {"mSwapAxes", "TRUE"}},
         [](VArchive& a) { a << "turret" << int32_t{1}; }},
        {"Sound_Entity", {{"mDebugText", "dbg"}, {"mDisplayDebugText", "FALSE"}, {"mEventName", "ev"}},
         [](VArchive& a) { a << int32_t{1} << "dbg" << int32_t{0} << 100.0f << "ev" << ""; }},
        {"Animation_Sequence", {{"mActive", "FALSE"}, {"mDebugText", "dbg"}},
         [](VArchive& a) { a << int32_t{0} << "dbg" << int32_t{1}; }},
        {"Editor_MoveOnPathTester", {{"mUnitKey", "u"}, {"mLookPathName", "l"}},
         [](VArchive& a) { a << "u" << "" << "l" << ""; }},
        {"Tree_Generator", {{"mWidth", "7"}, {"mSettingList", "Pine"}},
         [](VArchive& a) { a << 100.0f << 7.0f << 1000.0f << "Pine" << uint32_t{14531} << uint32_t{0} << uint32_t{0}; }},
        {"Script_Position", {{"mKey", "Bridge"}}, [](VArchive& a) { a << "Bridge"; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shape);
        VisBaseEntity_cl* entity = Create<VisBaseEntity_cl>(c.shape);
        ASSERT_NE(entity, nullptr);
        // Applied before the values are set, because the constructor and editor defaults differ
        // for some variables and applying them later would overwrite the values under test.
        ASSERT_TRUE(entity->ApplyVariableDefaults());
        for (const auto& [name, value] : c.values)
            ASSERT_TRUE(entity->SetVariable(name, value)) << name;
        VArchive tail;
        c.tail(tail);
        // Only the end is compared. What the base classes write in front is not part of this
        // check.
        EXPECT_TRUE(EndsWith(Save(*entity), tail));
    }
}

TEST_F(ToolShapesFixture, TheHelperBuiltLastIsCurrentUntilItGoes)
{
    // With no helper in existence debug drawing is allowed; a helper can only restrict it.
    EXPECT_TRUE(cVornHelper::AllowsDebugDraw());
    auto* first = Create<cVornHelper>("Editor_Helper");
    auto* second = Create<cVornHelper>("Editor_Helper");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cVornHelper::GetCurrent(), second);
    // Destroying a helper that is not current must not clear the current pointer, which still
    // refers to the second one.
    Destroy(first);
    EXPECT_EQ(cVornHelper::GetCurrent(), second);
    // The second helper has its debug switch off, so its existence alone turns debug drawing off.
    EXPECT_FALSE(cVornHelper::AllowsDebugDraw());
    second->mEnableDebugDraw = 1;
    EXPECT_TRUE(cVornHelper::AllowsDebugDraw());
    // After the current helper goes, the pointer must be null and not dangling, and the rule for
    // no helper applies again.
    Destroy(second);
    EXPECT_EQ(cVornHelper::GetCurrent(), nullptr);
    EXPECT_TRUE(cVornHelper::AllowsDebugDraw());
}

TEST_F(ToolShapesFixture, HelperLoadedInTheGameIsHiddenAndDrawsNothing)
{
    // Both ways a helper can arrive in a level must end in the same state: read from an archive,
    // or given its variables one by one and then told that they are complete.
    for (const bool fromRecord : {true, false})
    {
        SCOPED_TRACE(fromRecord ? "from a level record" : "from a scene file");
        auto* source = Create<cVornHelper>("Editor_Helper");
        auto* loaded = Create<cVornHelper>("Editor_Helper");
        ASSERT_NE(source, nullptr);
        ASSERT_NE(loaded, nullptr);
        for (const char* name : {"mDrawWaterLevel", "mEnableDebugDraw", "mDrawTerrainSectors", "mDrawTerrainGrid"})
            ASSERT_TRUE(source->SetVariable(name, "TRUE"));
        ASSERT_TRUE(source->SetVariable("mTerrainGridX", "1000"));   // past what the grid drawing takes
        ASSERT_TRUE(source->SetVariable("mResetSettings", "Destructible_Static"));
        // Removes a registry left over from earlier, so that finding one after loading proves that
        // the helper made it. Deleting null is harmless in C++ if there was none.
        delete cHeightMapRegistry::Instance();
        if (fromRecord)
        {
            // The saved fields do not include the reset choice, so it is set on the target itself.
            // Only then does finding it back at none show that loading cleared it.
            loaded->mResetSettings = cVornHelper::RESET_SETTINGS_DESTRUCTIBLE_STATIC;
            Load(*loaded, Save(*source));
        }
        else
        {
            for (const char* name : {"mDrawWaterLevel", "mEnableDebugDraw", "mDrawTerrainSectors", "mDrawTerrainGrid",
                                     "mTerrainGridX", "mResetSettings"})
                ASSERT_TRUE(loaded->SetVariable(name, ValueOf(*source, name).c_str()));
            // Setting variables alone does not finish the work; this call hides the helper, clears
            // the switches and limits the grid, as the archive route does during loading.
            loaded->OnSceneVariablesApplied();
        }
        EXPECT_EQ(loaded->GetVisibleBitmask(), 0u);
        EXPECT_EQ(loaded->mDrawWaterLevel + loaded->mEnableDebugDraw + loaded->mDrawTerrainSectors +
                      loaded->mDrawTerrainGrid,
                  0);
        // The 1000 set on the source is cut to the limit, while the Y count was never changed and
        // stays at 16, so limiting one axis leaves the other alone.
        EXPECT_EQ(loaded->mTerrainGridX, cVornHelper::MAX_TERRAIN_GRID_LINES);
        EXPECT_EQ(loaded->mTerrainGridY, 16u);
        EXPECT_EQ(loaded->mResetSettings, cVornHelper::RESET_SETTINGS_NONE);
        EXPECT_TRUE(loaded->HasHeightMapList());
        ASSERT_NE(cHeightMapRegistry::Instance(), nullptr);   // made empty when the level had none
        EXPECT_TRUE(cHeightMapRegistry::Instance()->mSearched.empty());
        // Both are destroyed so that the second round starts without helpers from the first.
        Destroy(source);
        Destroy(loaded);
    }
}

TEST_F(ToolShapesFixture, HelperInTheEditorKeepsItsSwitches)
{
    // Counterpart of the game test: the same call in the editor state must keep the switch and
    // leave the helper visible.
    Vision::SetEditorState(true, 1);
    auto* helper = Create<cVornHelper>("Editor_Helper");
    ASSERT_NE(helper, nullptr);
    ASSERT_TRUE(helper->SetVariable("mEnableDebugDraw", "TRUE"));
    helper->OnSceneVariablesApplied();
    EXPECT_NE(helper->mEnableDebugDraw, 0);
    EXPECT_NE(helper->GetVisibleBitmask(), 0u);
    Vision::SetEditorState(false, 0);
}

namespace
{
// A height-map record after the engine entity's data, as the level editor writes it.
struct HeightMapRecord
{
    // True writes the version marker and the two floats that belong to it. False gives the old
    // layout without them.
    bool marked = true;
    int32_t width = 1;
    int32_t height = 1;
    float cellSize = 50.0f;
    int32_t type = cHeightMap::TYPE_LANDSCAPE;
    // Samples sit on grid corners, so a grid needs (width + 1) * (height + 1) of them. The default
    // of 1 by 1 cells therefore has 2 * 2 = 4.
    std::vector<uint16_t> samples = {0, 8, 16, 24};
    // Full float heights used in place of the samples. Write puts out both lists, so a record
    // should fill only one of them.
    std::vector<float> heights;            // old records
    int32_t clusters = 0;

    // The write order is the format, so moving a line changes what the loader reads. The cell size
    // is written twice, once for each axis, and the fixed numbers after it are detail 20, height
    // addon 2, and origin -100, 300.
    void Write(VArchive& out) const
    {
        out << static_cast<int32_t>(1);
        if (marked)
            out << cHeightMap::RECORD_VERSION_MARKER;
        out << width << height << cellSize << cellSize << static_cast<int32_t>(20) << 2.0f << -100.0f << 300.0f;
        // Base height -40 and maximum obstacle addon 150. Old records have neither, so their base
        // has to be derived from the heights.
        if (marked)
            out << -40.0f << 150.0f;
        out << type;
        for (uint16_t sample : samples)
            out << sample;
        for (float value : heights)
            out << value;
        out << clusters;
    }
};

class HeightMapRecordFixture : public ToolShapesFixture
{
protected:
    // The record loaded into a map after the engine's part of an untouched map.
    cHeightMap* LoadRecord(const HeightMapRecord& record, bool& failed)
    {
        auto* map = Create<cHeightMap>("Editor_Heightmap");
        VArchive out;
        // The qualified call writes only the engine entity's part, bypassing the height map's own
        // Serialize, and the hand-made record then takes the place of the rest.
        map->VisBaseEntity_cl::Serialize(out);
        record.Write(out);
        // A second archive over the written bytes puts them through the normal reading path.
        VArchive in(out.GetData(), out.GetSize());
        map->Serialize(in);
        failed = in.HasError();
        return map;
    }
};
} // namespace

TEST_F(HeightMapRecordFixture, LoadsTheGridAndSavesItBackByteForByte)
{
    // Starts at the opposite of the expected result, so LoadRecord has to set it for the test to
    // pass.
    bool failed = true;
    cHeightMap* map = LoadRecord(HeightMapRecord{}, failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(map->GetWidth(), 1);
    EXPECT_EQ(map->GetHeight(), 1);
    EXPECT_FLOAT_EQ(map->GetCellSizeX(), 50.0f);
    // The inverse is not in the record; it follows from the cell size as 1 / 50 = 0.02.
    EXPECT_FLOAT_EQ(map->GetInvCellSizeY(), 0.02f);
    EXPECT_FLOAT_EQ(map->GetOriginX(), -100.0f);
    EXPECT_FLOAT_EQ(map->GetOriginY(), 300.0f);
    EXPECT_FLOAT_EQ(map->GetBaseHeight(), -40.0f);
    EXPECT_FLOAT_EQ(map->mObstacleMaxAddon, 150.0f);
    EXPECT_FLOAT_EQ(map->mHeightAddon, 2.0f);
    // The constructor's value is 48 and the editor's 16, so 20 can only have come from the record.
    EXPECT_EQ(map->mDetailInSector, 20);
    EXPECT_EQ(map->GetSamples(), (std::vector<uint16_t>{0, 8, 16, 24}));

    // Rebuilds the expected bytes from the engine part and the same record. Comparing whole
    // buffers also catches extra or missing bytes, which the field checks above cannot see.
    VArchive expected;
    map->VisBaseEntity_cl::Serialize(expected);
    HeightMapRecord{}.Write(expected);
    const std::vector<uint8_t> saved = Save(*map);
    EXPECT_EQ(saved, std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetSize()));
}

TEST_F(HeightMapRecordFixture, OldFloatRecordsAreQuantisedOverTheirLowestHeight)
{
    HeightMapRecord old;
    old.marked = false;
    // The default samples must go, or Write would put them in front of the float heights and shift
    // everything after them.
    old.samples.clear();
    old.heights = {5.0f, 7.5f, 10.0f, 12.25f};
    bool failed = true;
    cHeightMap* map = LoadRecord(old, failed);
    ASSERT_FALSE(failed);
    // The base is the lowest height, which makes each offset non-negative and so fit for unsigned
    // samples.
    EXPECT_FLOAT_EQ(map->GetBaseHeight(), 5.0f);
    // (h - 5) * 8 + 0.5, truncated: 0, 20.5, 40.5, 58.5.
    EXPECT_EQ(map->GetSamples(), (std::vector<uint16_t>{0, 20, 40, 58}));
    // A band wider than 8100 keeps the top 8100 and clamps the rest to the base.
    EXPECT_EQ(cHeightMap::QuantiseHeight(-9000.0f, 0.0f), 0);
    // The plain formula would give 56000 for 7000 over a base of 0, so the expected 52428 shows
    // that tall heights are limited.
    EXPECT_EQ(cHeightMap::QuantiseHeight(7000.0f, 0.0f), 52428);
}

TEST_F(HeightMapRecordFixture, RaycastMapsKeepTheirGridButNoSamples)
{
    HeightMapRecord record;
    // The record still carries four samples. The loader has to read past them to reach the cluster
    // count, but must not keep them.
    record.type = cHeightMap::TYPE_RAYCAST;
    bool failed = true;
    cHeightMap* map = LoadRecord(record, failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(map->GetWidth(), 1);
    EXPECT_TRUE(map->GetSamples().empty());
    EXPECT_EQ(map->mType, cHeightMap::TYPE_RAYCAST);
}

// One bad value must drop the whole record, not just the affected field: the archive reports an
// error and the map stays usable as an empty one of type none.
TEST_F(HeightMapRecordFixture, RecordsThatCannotBeAreDroppedAndTheMapKept)
{
    struct Case
    {
        const char* name;
        HeightMapRecord record;
    };
    HeightMapRecord base;
    std::vector<Case> cases;
    cases.push_back({"no cells", base});
    cases.back().record.width = 0;
    // With width 0 and height 1 the corner count is 1 * 2 = 2, so the record has the right length
    // and is refused for its width, not for missing samples.
    cases.back().record.samples = {0, 0};
    cases.push_back({"negative height", base});
    cases.back().record.height = -3;
    cases.push_back({"grid longer than the record", base});
    // The largest 32-bit signed value: adding 1 for the corners would overflow in that type, and
    // the record holds only four samples. The size has to be checked before memory is reserved
    // from it.
    cases.back().record.width = 0x7FFFFFFF;
    cases.push_back({"zero cell size", base});
    cases.back().record.cellSize = 0.0f;
    cases.push_back({"NaN cell size", base});
    // NaN needs a case of its own because comparisons such as "size <= 0" are false for it.
    cases.back().record.cellSize = std::numeric_limits<float>::quiet_NaN();
    cases.push_back({"type past the list", base});
    // The count is one past the last valid type, so this and the case of -1 test both edges of the
    // range.
    cases.back().record.type = cHeightMap::TYPE_COUNT;
    cases.push_back({"negative type", base});
    cases.back().record.type = -1;
    cases.push_back({"obstacle clusters", base});
    // A record announcing even one obstacle cluster is refused; the loader accepts a count of 0.
    cases.back().record.clusters = 1;
    cases.push_back({"old record with a NaN height", base});
    cases.back().record.marked = false;
    cases.back().record.samples.clear();
    // The NaN is second, so the heights before and after it are ordinary and the loader has to
    // look at each of them while searching for the lowest.
    cases.back().record.heights = {1.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f, 3.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // False here, the reverse of the tests for good records, so a load that reports no error
        // fails the check.
        bool failed = false;
        cHeightMap* map = LoadRecord(c.record, failed);
        EXPECT_TRUE(failed);
        EXPECT_EQ(map->GetWidth(), 0);
        EXPECT_TRUE(map->GetSamples().empty());
        EXPECT_EQ(map->mType, cHeightMap::TYPE_NONE);
    }
}

// The same generator takes all the bad records in turn, so anything a refused load left behind
// would show in the checks of that round.
TEST_F(ToolShapesFixture, TreeGeneratorRefusesPlantedTreesItCannotResolveAndNaNs)
{
    auto* generator = Create<cTreeGenerator>("Tree_Generator");
    ASSERT_NE(generator, nullptr);
    struct Case
    {
        const char* name;
        float length;
        uint32_t entities;
        uint32_t instances;
    };
    const Case cases[] = {{"planted entities", 10.0f, 2, 0},
                          {"planted instances", 10.0f, 0, 1},
                          {"NaN length", std::numeric_limits<float>::quiet_NaN(), 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VArchive out;
        generator->VisBaseEntity_cl::Serialize(out);
        // The counts come last, after the length and the setting list. A loader that stored fields
        // as it read them would already have taken 10 and "Pine" when it met the bad count, so
        // values must be held back until the whole record is accepted.
        out << c.length << 5.0f << 5.0f << "Pine" << static_cast<uint32_t>(3) << c.entities << c.instances;
        VArchive in(out.GetData(), out.GetSize());
        generator->Serialize(in);
        EXPECT_TRUE(in.HasError());
        // Still the constructor's 100, not the record's 10 or NaN.
        EXPECT_FLOAT_EQ(generator->mLength, 100.0f);
        EXPECT_STREQ(generator->mSettingList.AsChar(), "");
    }
}

TEST_F(ToolShapesFixture, RandomPointsAnswerWhereTheyStand)
{
    // Three different values, one of them negative, so that swapped axes or a lost sign would
    // show.
    auto* point = Create<cRandomPoint>("Random_Point", VisVector_cl(10.0f, -20.0f, 30.0f));
    ASSERT_NE(point, nullptr);
    // Asks through the abstract base, as code that does not know the concrete kind of position
    // would.
    const cRandomPosition& position = *point;
    const VisVector_cl at = position.GetRandomPosition();
    EXPECT_FLOAT_EQ(at.x, 10.0f);
    EXPECT_FLOAT_EQ(at.y, -20.0f);
    EXPECT_FLOAT_EQ(at.z, 30.0f);
}
