/*
 * Checks how a static object becomes cover, and how pins and helpers depend on such owners, using
 * a live registry and the real cover table. An owner gets its model, then its node set, then a
 * world transform, and only then enters the registry, whose list order decides which cover a pin
 * picks. Helpers hang under an owner as children, number themselves among their siblings and are
 * turned into source text that an export file collects.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "MyGameManager.h"
#include "ai/nav/cAiCoverPin.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cCoverDataExport.h"
#include "ai/nav/cCoverDataTable.h"
#include "ai/nav/cCoverHelper.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cStaticBaseEntity.h"

#include "Vision/IVFileStreamManager.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
constexpr const char* SANDBAG = "data\\level\\asset\\objects\\sandbag.Model";

class CoverEntities : public AiUnitFixture
{
protected:
    CoverEntities() : AiUnitFixture("") {}

    // A registered sandbag cover placed at the position.
    cStaticBaseEntity* Sandbag(const VisVector_cl& position)
    {
        auto* entity = Create<cStaticBaseEntity>("cStaticBaseEntity", position);
        if (!entity)
            return nullptr;
        // The qualified name binds to the cPhysXEntity version, so an override in
        // cStaticBaseEntity would not run here. The model has to be set first, because
        // CreateCoverSet() finds its row by file name.
        entity->cPhysXEntity::SetModelFile(SANDBAG);
        if (!entity->CreateCoverSet())
            return nullptr;
        // Row-major with the translation in elements 3, 7 and 11 and no rotation, so a node's
        // world position is the owner's position plus its local one: an entry at local x -31.9 of
        // a cover at 60 lands at 28.1.
        const float matrix[16] = {1, 0, 0, position.x, 0, 1, 0, position.y, 0, 0, 1, position.z, 0, 0, 0, 1};
        entity->GetCoverPoints()->SetTransform(matrix);
        Registry()->AddCoverEntity(entity);
        return entity;
    }

    cCoverHelper* Helper(cStaticBaseEntity& parent, const VisVector_cl& local)
    {
        auto* helper = Create<cCoverHelper>("cCoverHelper", parent.GetPosition() + local);
        if (helper)
        {
            // EXPECT and not ASSERT, since ASSERT returns without a value and this method has to
            // return the helper.
            EXPECT_TRUE(helper->AttachToParent(&parent));
        }
        return helper;
    }
};
}

// Sandbag entry node 8 stands at (32, 15.1) of its owner.
TEST_F(CoverEntities, APinLinksToTheLastCoverWithAnEntryWithin30InTheGroundPlane)
{
    cStaticBaseEntity* first = Sandbag(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(first, nullptr);
    // Distances to the entry at (32, 15.1): x 62 gives exactly 30 and links, x 62.01 gives 30.01
    // and does not, and y 45.1 gives 30 along the other axis.
    const struct
    {
        VisVector_cl at;
        bool linked;
    } cases[] = {
        {VisVector_cl(62.0f, 15.1f, 0.0f), true},
        {VisVector_cl(62.0f, 15.1f, 500.0f), true},   // height does not count
        {VisVector_cl(62.01f, 15.1f, 0.0f), false},
        {VisVector_cl(32.0f, 45.1f, 0.0f), true},
    };
    for (const auto& c : cases)
    {
        // A fresh pin for each case, because UpdateLink() searches again only after the pin has
        // moved.
        auto* pin = Create<cAiCoverPin>("cAiCoverPin", c.at);
        ASSERT_NE(pin, nullptr);
        pin->UpdateLink();
        EXPECT_EQ(pin->GetLinkedCover().Get(), c.linked ? first : nullptr) << c.at.x << ", " << c.at.z;
        // The exclamation marker above the pin shows only while the pin links to nothing.
        const VisBaseEntity_cl* marker = pin->GetMarker();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetParent(), pin);
        EXPECT_STREQ(marker->GetModelFileName(), "data\\helper\\excl_mark.Model");
        EXPECT_FLOAT_EQ(marker->GetPosition().z, c.at.z + cAiCoverPin::MARKER_HEIGHT);
        EXPECT_EQ(marker->GetVisibleBitmask(), c.linked ? 0u : 0xFFFFFFFFu);
    }

    // Near entries of two covers: the later one in the registry's list wins; a pin that
    // does not move keeps its link.
    cStaticBaseEntity* second = Sandbag(VisVector_cl(60.0f, 0.0f, 0.0f));   // entry 10 at (28.1, 15.1)
    // The pin is 2 from the first cover's entry and 1.9 from the second's, so both are in range.
    auto* pin = Create<cAiCoverPin>("cAiCoverPin", VisVector_cl(30.0f, 15.1f, 0.0f));
    pin->UpdateLink();
    EXPECT_EQ(pin->GetLinkedCover().Get(), second);
    Registry()->RemoveCoverEntity(second);
    pin->UpdateLink();
    EXPECT_EQ(pin->GetLinkedCover().Get(), second) << "not moved: no new link";
    // A move of 0.1 is enough to start a new search, which now finds just the first cover.
    pin->SetPosition(VisVector_cl(30.0f, 15.2f, 0.0f));
    pin->UpdateLink();
    EXPECT_EQ(pin->GetLinkedCover().Get(), first);
}

TEST_F(CoverEntities, HelpersNumberThemselvesUnderAStaticParentAndFindTheirSiblings)
{
    cStaticBaseEntity* house = Sandbag(VisVector_cl(100.0f, 0.0f, 0.0f));
    ASSERT_NE(house, nullptr);
    cCoverHelper* a = Helper(*house, VisVector_cl(1.0f, 0.0f, 0.0f));
    a->AssignIndex();
    EXPECT_EQ(a->mIndex, -1) << "alone: no number yet";
    cCoverHelper* b = Helper(*house, VisVector_cl(2.0f, 0.0f, 0.0f));
    // Numbers go out in call order, so a takes 0 and b takes 1 once each has a sibling.
    a->AssignIndex();
    b->AssignIndex();
    EXPECT_EQ(a->mIndex, 0);
    EXPECT_EQ(b->mIndex, 1);
    a->AssignIndex();
    EXPECT_EQ(a->mIndex, 0) << "a number is kept";
    EXPECT_EQ(b->FindSibling(0), a);
    EXPECT_EQ(a->FindSibling(1), b);
    EXPECT_EQ(a->FindSibling(0), a);
    EXPECT_EQ(a->FindSibling(7), nullptr);
    EXPECT_EQ(a->FindSibling(-1), nullptr);

    auto* loose = Create<cCoverHelper>("cCoverHelper", VisVector_cl(0.0f, 0.0f, 0.0f));
    // A stale number, so the -1 below proves a reset and not just an untouched default.
    loose->mIndex = 4;
    loose->AssignIndex();
    EXPECT_EQ(loose->mIndex, -1) << "no static parent, no number";
}

TEST_F(CoverEntities, TheExportWritesTheHelpersAsRowBuildingText)
{
    // The owner stands away from the origin so that world coordinates would show: the first helper
    // is at (112.5, 200, -3) but must be written as (12.5, 0, -3).
    cStaticBaseEntity* owner = Sandbag(VisVector_cl(100.0f, 200.0f, 0.0f));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(CoverData_BuildExportBlock(*owner, "x"), "") << "no helpers, no text";
    cCoverHelper* first = Helper(*owner, VisVector_cl(12.5f, 0.0f, -3.0f));
    cCoverHelper* second = Helper(*owner, VisVector_cl(0.0f, 7.25f, 0.0f));
    first->mIndex = 0;
    second->mIndex = 1;
    first->mEntry = 1;
    first->mFlee = 1;
    // A neighbour field holds the index of another helper: the value 1 on helper 0 becomes the
    // edge from 0 to 1.
    first->mNeighbour1 = 1;
    first->mNeighbour2 = 5;   // no such helper: no edge
    second->mShoot = 1;
    // A value other than 0 adds a fifth argument to AddNode; once it is 0 again further down, the
    // argument is left out.
    second->mArmor = 2.0f;
    // The name holds backslashes and quotes because it ends up inside a string literal: each of
    // them gets a backslash in front, in the comment line as well.
    const char* model = "data\\level\\asset\\objects\\\"odd\".Model";
    const std::string expected =
        "\t// data\\\\level\\\\asset\\\\objects\\\\\\\"odd\\\".Model\n"
        "\t{\n"
        "\t\tcCoverData cd;\n"
        "\t\tcd.mAllowCivilians = false;\n"
        "\t\tcd.mCustomType = <custom type ide ha akarsz>;\n"
        "\t\tcd.mFileName = \"data\\\\level\\\\asset\\\\objects\\\\\\\"odd\\\".Model\";\n"
        "\t\t/*0*/cd.AddNode( cnf_Entry | cnf_Flee,\t12.5f, 0.0f, -3f );\n"
        "\t\t/*1*/cd.AddNode( cnf_Shoot,\t0.0f, 7.25f, 0.0f, 2.0f );\n"
        "\t\tcd.AddEdge( 0, 0, 1 );\n"
        "\t\tgCoverData.PushBack( cd );\n"
        "\t}\n";
    EXPECT_EQ(CoverData_BuildExportBlock(*owner, model), expected);

    // No flags writes 0; all three in order; a civilian helper opens the whole row; a
    // helper naming itself joins itself.
    second->mShoot = 0;
    second->mArmor = 0.0f;
    second->mAllowCivilians = 1;
    second->mNeighbour6 = 1;
    first->mShoot = 1;
    const std::string block = CoverData_BuildExportBlock(*owner, "m");
    EXPECT_NE(block.find("cd.mAllowCivilians = true;"), std::string::npos);
    EXPECT_NE(block.find("/*0*/cd.AddNode( cnf_Entry | cnf_Shoot | cnf_Flee,\t"), std::string::npos);
    EXPECT_NE(block.find("/*1*/cd.AddNode( 0,\t0.0f, 7.25f, 0.0f );"), std::string::npos);
    EXPECT_NE(block.find("cd.AddEdge( 0, 1, 1 );"), std::string::npos);
}

TEST_F(CoverEntities, ARunsFirstExportStartsTheFileAfreshAndEveryExportAppends)
{
    IVFileStreamManager* files = GetFileManager();
    ASSERT_NE(files, nullptr);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("cover_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const VString before = files->GetOutputDirectory();
    ASSERT_TRUE(files->SetOutputDirectory(dir.c_str()));
    {
        // The inner scope closes the stream, so the old text is on disk before the export opens
        // the file.
        std::ofstream stale(dir / COVER_EXPORT_FILE);
        stale << "old text\n";
    }
    // Makes the next append count as the run's first, which replaces the old text; the second one
    // then adds to it.
    CoverData_ResetExportRun();
    EXPECT_TRUE(CoverData_AppendExport("A\n"));
    EXPECT_TRUE(CoverData_AppendExport("A\n"));
    std::ifstream in(dir / COVER_EXPORT_FILE);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "A\n\nA\n\n");

    // A file that cannot be created is reported, not claimed.
    CoverData_ResetExportRun();
    std::filesystem::remove(dir / COVER_EXPORT_FILE);
    // A directory under the file's own name makes opening it for writing fail, whatever rights the
    // user has.
    std::filesystem::create_directory(dir / COVER_EXPORT_FILE);
    EXPECT_FALSE(CoverData_AppendExport("B\n"));
    (void)files->SetOutputDirectory(before.AsChar());
    CoverData_ResetExportRun();
    std::filesystem::remove_all(dir);
}

// In the editor the mesh's own file name is looked up: one leading separator is dropped,
// a doubled backslash, a "/" spelling or another case finds nothing.
TEST_F(CoverEntities, InTheEditorTheMeshNameFindsItsRowWithoutOneLeadingSeparator)
{
    const struct
    {
        const char* meshName;
        bool found;
    } cases[] = {
        {"\\data\\level\\asset\\objects\\sandbag.Model", true},
        {"/data\\level\\asset\\objects\\sandbag.Model", true},
        {"data\\level\\asset\\objects\\sandbag.Model", true},
        {"\\\\data\\level\\asset\\objects\\sandbag.Model", false},
        {"data/level/asset/objects/sandbag.Model", false},
        {"data\\level\\asset\\objects\\SANDBAG.Model", false},
    };
    for (const auto& c : cases)
    {
        auto* entity = Create<cStaticBaseEntity>("cStaticBaseEntity", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(entity, nullptr);
        VSmartPtr<VDynamicMesh> mesh = new VDynamicMesh(c.meshName, VModelInfo{});
        entity->SetMesh(mesh.GetPtr());
        // Editor mode is global, so it is on for this single call and off again before anything is
        // checked.
        Vision::SetEditorState(true, 0);
        const bool found = entity->CreateCoverSet();
        Vision::SetEditorState(false, 0);
        EXPECT_EQ(found, c.found) << c.meshName;
        if (found)
        {
            EXPECT_EQ(entity->GetCoverPoints()->GetNodeCount(), 12) << c.meshName;
        }
        // Detached before the local smart pointer drops its reference at the end of the pass.
        entity->SetMesh(nullptr);
    }
}

// A pin is a static body built from its model and takes no damage.
TEST_F(CoverEntities, APinIsAStaticModelBodyThatTakesNoDamage)
{
    auto* pin = Create<cAiCoverPin>("cAiCoverPin", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(pin, nullptr);
    (void)pin->CreateRigidBody();
    EXPECT_EQ(pin->GetPhysicsType(), cPhysXEntity::PHYSICS_STATIC);
    ASSERT_NE(pin->GetRigidBody(), nullptr);
    EXPECT_EQ(pin->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_RENDER_MODEL);
    const float hp = pin->GetHP();
    pin->ApplyDamage(1.0e6f, 1.0f, true, 0.0f);
    EXPECT_EQ(pin->GetHP(), hp);
    EXPECT_TRUE(pin->IsAlive());
}
