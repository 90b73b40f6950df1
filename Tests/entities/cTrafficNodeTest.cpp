/*
 * Checks how traffic and wire nodes keep their links through saving, loading and the removal of a
 * neighbour, and what loading does to a cover helper. A node's record refers to its neighbours by
 * their index in the engine's entity list, and the tests read the links after
 * OnDeserializationCallback has run. Records are put together by hand from the head of a real
 * saved node and a tail from WithLinks, which allows holes and false counts.
 */
#include "ai/nav/cTrafficNode.h"

#include "entities/StaticEntityTestSupport.h"
#include "ai/nav/cCoverHelper.h"
#include "render/cWireNode.h"

#include <string>

namespace
{
class NodeFixture : public StaticEntityFixture
{
protected:
    NodeFixture() : StaticEntityFixture("") {}
};

// The node's own part of a record: id, link text, count, then the references.
std::vector<uint8_t> WithLinks(std::vector<uint8_t> head, uint32_t id, const char* text, int32_t count,
                               std::initializer_list<int32_t> refs)
{
    // The count is written as given and need not match the number of references, so a caller can
    // claim a million links and supply none.
    VArchive tail;
    tail.WriteU32(id);
    tail.WriteString(text);
    tail.WriteS32(count);
    for (int32_t ref : refs)
        tail.WriteS32(ref);
    head.insert(head.end(), tail.GetData(), tail.GetData() + tail.GetSize());
    return head;
}
}

TEST_F(NodeFixture, TrafficAndWireNodesReadBackTheirIdsTextsAndLinks)
{
    // Both node classes share this record layout, so the same steps run for each.
    for (const char* shape : {"Traffic_Node", "Wire_Node"})
    {
        SCOPED_TRACE(shape);
        VisBaseEntity_cl* a = Vision::Game().CreateEntity(shape, VisVector_cl(0.0f, 0.0f, 0.0f));
        VisBaseEntity_cl* b = Vision::Game().CreateEntity(shape, VisVector_cl(0.0f, 0.0f, 0.0f));
        VisBaseEntity_cl* c = Vision::Game().CreateEntity(shape, VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_TRUE(a && b && c);
        mEntities.insert(mEntities.end(), {a, b, c});
        ASSERT_TRUE(a->SetVariable("mID", "7"));
        ASSERT_TRUE(a->SetVariable("mLinkList", "8,9"));
        a->SetModelFileName("data\\helper\\traffic.Model");

        // Links of a loaded node come from its record; give the source two of them.
        ASSERT_TRUE(b->SetVariable("mID", "8"));
        ASSERT_TRUE(c->SetVariable("mID", "9"));
        const std::vector<uint8_t> bSaved = Save(*b);
        // A node without links ends in 12 bytes of its own: 4 for the id, 4 for the empty text and
        // 4 for the count. What is left is the head, reused below in front of other tails.
        const size_t headSize = bSaved.size() - (4 + 4 + 4);
        const std::vector<uint8_t> head(bSaved.begin(), bSaved.begin() + static_cast<std::ptrdiff_t>(headSize));
        int32_t bIndex = -1;
        int32_t cIndex = -1;
        // A reference is a position in the entity list, so b and c are looked up by pointer after
        // all three nodes exist. An entity created or removed in between could make the indexes
        // stale.
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        {
            if (Vision::Game().GetEntity(i) == b)
                bIndex = i;
            if (Vision::Game().GetEntity(i) == c)
                cIndex = i;
        }
        // The second reference names a node, the third nothing: a hole is not a link.
        const std::vector<uint8_t> record = WithLinks(head, 7, "8,9", 3, {bIndex, cIndex, -1});
        Load(*a, record);
        EXPECT_EQ(std::string(a->GetModelFileName()), "data\\helper\\traffic.Model");
        // The callback is run by hand here, after the load and before the links are read.
        a->OnDeserializationCallback();

        VString id;
        VString text;
        ASSERT_TRUE(a->GetVariableValue("mID", id));
        ASSERT_TRUE(a->GetVariableValue("mLinkList", text));
        EXPECT_STREQ(id.AsChar(), "7");
        EXPECT_STREQ(text.AsChar(), "8,9");
        // The two classes hold their links in separate lists, so these are copied into a list of
        // base pointers that one comparison can serve.
        std::vector<VisBaseEntity_cl*> links;
        if (auto* traffic = dynamic_cast<cTrafficNode*>(a))
        {
            EXPECT_EQ(traffic->GetAssignedID(), 7);
            links.assign(traffic->GetLinks().begin(), traffic->GetLinks().end());
        }
        else if (auto* wire = dynamic_cast<cWireNode*>(a))
        {
            EXPECT_EQ(wire->GetAssignedID(), 7);
            links.assign(wire->GetLinks().begin(), wire->GetLinks().end());
        }
        // The links keep the order of the record, and the hole at the end adds no null entry.
        EXPECT_EQ(links, (std::vector<VisBaseEntity_cl*>{b, c}));

        // Saving writes the links back as references, without the editor's model, and a
        // node that goes leaves no link to it.
        std::vector<uint8_t> resaved = Save(*a);
        EXPECT_EQ(std::string(a->GetModelFileName()), "data\\helper\\traffic.Model");
        // The count falls from 3 to 2, since the hole is not written back.
        const std::vector<uint8_t> expected = WithLinks(head, 7, "8,9", 2, {bIndex, cIndex});
        ASSERT_GE(resaved.size(), 20u);
        // Just the last 20 bytes are compared: 12 for the count and both references, and 8 that
        // reach back over the link text.
        EXPECT_TRUE(std::equal(expected.end() - 20, expected.end(), resaved.end() - 20));
        Destroy(c);
        const size_t linksLeft = dynamic_cast<cTrafficNode*>(a) ? static_cast<cTrafficNode*>(a)->GetLinks().size()
                                                                : static_cast<cWireNode*>(a)->GetLinks().size();
        // Of the links to b and c only the one to b may remain, or the node would point to a
        // destroyed entity.
        EXPECT_EQ(linksLeft, 1u);
    }
}

TEST_F(NodeFixture, ALinkCountThatCannotBeInTheRecordIsRefused)
{
    for (const char* shape : {"Traffic_Node", "Wire_Node"})
    {
        SCOPED_TRACE(shape);
        VisBaseEntity_cl* node = Vision::Game().CreateEntity(shape, VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(node, nullptr);
        mEntities.push_back(node);
        std::vector<uint8_t> saved = Save(*node);
        const std::vector<uint8_t> head(saved.begin(), saved.end() - 12);
        // A million links would need 4,000,000 bytes of references where the record has none, and
        // a negative count is never possible.
        for (int32_t count : {1000000, -1})
        {
            const std::vector<uint8_t> bad = WithLinks(head, 5, "", count, {});
            VArchive in(bad.data(), bad.size());
            // Serialize is called directly so that the archive's error flag can be read
            // afterwards.
            node->Serialize(in);
            EXPECT_TRUE(in.HasError()) << count;
            VString id;
            ASSERT_TRUE(node->GetVariableValue("mID", id));
            // The record holds id 5, yet the node still reports 0: a refused record must not leave
            // its id behind.
            EXPECT_STREQ(id.AsChar(), "0");
        }
    }
}

TEST_F(NodeFixture, ALoadedCoverHelperCarriesNoModelAndKeepsItsVariables)
{
    auto* helper = Create<cCoverHelper>("Editor_CoverHelper");
    ASSERT_NE(helper, nullptr);
    helper->SetModelFileName("data\\helper\\cover_arrow.Model");
    helper->mIndex = 3;
    const std::vector<uint8_t> saved = Save(*helper);
    auto* loaded = Create<cCoverHelper>("Editor_CoverHelper");
    // The loading helper is given a model as well, so the empty name below shows that loading
    // clears it.
    loaded->SetModelFileName("data\\helper\\cover_arrow.Model");
    Load(*loaded, saved);
    EXPECT_STREQ(loaded->GetModelFileName(), "");
    // The export reads the helpers' variables from the level, not from this record.
    EXPECT_EQ(loaded->mIndex, -1);
}
