// User lists: links mirrored on both sides through every move, nodes that
// change lists, clearing one side of two linked lists, unlinking on
// destruction, and messages to the linked owners while receivers unlink.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Misc/UserList.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A list only passes a message on; it never looks inside one, so any
// address stands for one here.
const char gMessageStorage = 0;
// Tests lists whose links are stored on both sides, so that each entry knows its own index in the
// other list. ExpectMirrored checks that bookkeeping after links are added, moved, cleared or
// destroyed. For messages, the fixture installs RecordMessage as the global sender; it notes each
// receiver and can run a callback that changes the list during the send. Messages are compared by
// address only, as this reference has no real message behind it.
const MessageIdentifier& kMessage = reinterpret_cast<const MessageIdentifier&>(gMessageStorage);

std::vector<Object*> gReceivers;
// Runs after the receiver is noted, so a test can unlink entries while SendMessage is still going
// through the list.
std::function<void(Object&)> gOnReceive;

void RecordMessage(Object& receiver, const MessageIdentifier& message)
{
    EXPECT_EQ(&kMessage, &message);
    gReceivers.push_back(&receiver);
    if (gOnReceive)
        gOnReceive(receiver);
}

// Every entry's other side points back at it.
void ExpectMirrored(const UserList& list)
{
    for (int i = 0; i < static_cast<int>(list.GetSize()); ++i)
    {
        const UserListBase::Entry& entry = list.GetEntry(i);
        // An index of -1 marks the other side as a node, which has one link and needs no index.
        // The casts below depend on this mark, since the entry stores only a base pointer.
        if (entry.indexInOther == -1)
        {
            const UserListNode* node = static_cast<const UserListNode*>(entry.other);
            EXPECT_EQ(&list, node->GetList()) << i;
            EXPECT_EQ(i, node->GetIndex()) << i;
        }
        else
        {
            const UserList* other = static_cast<const UserList*>(entry.other);
            // Asserts rather than expects, so that the lookups below never use an index past the
            // other list's end.
            ASSERT_LT(entry.indexInOther, static_cast<int>(other->GetSize())) << i;
            EXPECT_EQ(&list, other->GetEntry(entry.indexInOther).other) << i;
            EXPECT_EQ(i, other->GetEntry(entry.indexInOther).indexInOther) << i;
        }
    }
}

class UserListTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // These globals outlive a test, so each one starts with them empty.
        gReceivers.clear();
        gOnReceive = nullptr;
        SetUserListMessageSender(RecordMessage);
    }
    void TearDown() override
    {
        SetUserListMessageSender(nullptr);
        // The callback may capture a test's locals by reference, and those are gone by now.
        gOnReceive = nullptr;
        ObjectModelTest::TearDown();
    }

    // A new object for each list or node, so receivers can be told apart by address.
    Object* Owner() { return NewObject<EditorExtension>(); }
    std::unique_ptr<UserList> List() { return std::make_unique<UserList>(Owner(), kMemBaseObject); }
    std::unique_ptr<UserListNode> Node() { return std::make_unique<UserListNode>(Owner()); }
};

TEST_F(UserListTest, NodeAddedToASecondListLeavesTheFirstAndTheMovedEntryStaysMirrored)
{
    std::unique_ptr<UserList> first = List(), second = List();
    std::unique_ptr<UserListNode> a = Node(), b = Node(), c = Node();
    first->AddUser(*a);
    first->AddUser(*b);
    first->AddUser(*c);
    // Removing a from slot 0 of [a, b, c] leaves [c, b]: c's index has to change from 2 to 0 while
    // b keeps 1.
    second->AddUser(*a);

    ASSERT_EQ(2u, first->GetSize());
    EXPECT_EQ(c.get(), first->GetEntry(0).other);  // the last entry took a's slot
    EXPECT_EQ(0, c->GetIndex());
    EXPECT_EQ(second.get(), a->GetList());
    EXPECT_EQ(0, a->GetIndex());
    ExpectMirrored(*first);
    ExpectMirrored(*second);

    a->Clear();
    EXPECT_EQ(nullptr, a->GetList());
    EXPECT_EQ(-1, a->GetIndex());
    EXPECT_EQ(0u, second->GetSize());
}

TEST_F(UserListTest, ClearingOneOfTwoLinkedListsLeavesTheOthersValid)
{
    std::unique_ptr<UserList> cleared = List(), x = List(), y = List();
    std::unique_ptr<UserListNode> node = Node();
    x->AddUser(*y);
    cleared->AddUser(*x);
    x->AddUser(*node);
    cleared->AddUser(*y);
    cleared->AddUser(*x);  // a second link between the same two lists
    std::unique_ptr<UserListNode> own = Node();
    cleared->AddUser(*own);
    ExpectMirrored(*cleared);

    // At this point x holds [y, cleared, node, cleared]. If its link at 1 goes first, the one at 3
    // moves into that slot, and the index that the cleared list keeps for it must follow, or the
    // second removal would hit the wrong entry.
    cleared->Clear();
    EXPECT_EQ(0u, cleared->GetSize());
    EXPECT_EQ(nullptr, own->GetList());
    for (UserList* list : {x.get(), y.get()})
    {
        for (int i = 0; i < static_cast<int>(list->GetSize()); ++i)
            EXPECT_NE(cleared.get(), list->GetEntry(i).other);
        ExpectMirrored(*list);
    }
    EXPECT_EQ(2u, x->GetSize());  // y and the node
    EXPECT_EQ(1u, y->GetSize());
}

TEST_F(UserListTest, DestroyedListsAndNodesUnlinkThemselves)
{
    std::unique_ptr<UserList> list = List(), other = List();
    std::unique_ptr<UserListNode> kept = Node(), dropped = Node();
    list->AddUser(*dropped);
    list->AddUser(*kept);
    list->AddUser(*other);
    // Drops the entry at index 0, so the last one, the linked list, has to be moved and its
    // mirrored index updated.
    dropped.reset();
    EXPECT_EQ(2u, list->GetSize());
    ExpectMirrored(*list);

    // The node and the other list outlive this list, so its destructor must reset their side of
    // the links.
    list.reset();
    EXPECT_EQ(nullptr, kept->GetList());
    EXPECT_EQ(0u, other->GetSize());
}

TEST_F(UserListTest, MessagesGoLastEntryFirstAndGoOnPastAReceiverThatUnlinksItself)
{
    std::unique_ptr<UserList> list = List(), linked = List();
    std::vector<std::unique_ptr<UserListNode>> nodes;
    for (int i = 0; i < 3; ++i)
    {
        nodes.push_back(Node());
        list->AddUser(*nodes.back());
    }
    list->AddUser(*linked);

    list->SendMessage(kMessage);
    // The list was added last, at index 3, and so comes first, followed by the nodes at 2, 1 and
    // 0.
    EXPECT_EQ((std::vector<Object*>{linked->GetOwner(), nodes[2]->GetOwner(), nodes[1]->GetOwner(),
                                    nodes[0]->GetOwner()}),
              gReceivers);

    // The receiver at index 1 unlinks itself; the linked list moves into its
    // slot and is not visited a second time.
    gReceivers.clear();
    gOnReceive = [&](Object& receiver) {
        if (&receiver == nodes[1]->GetOwner())
            nodes[1]->Clear();
    };
    list->SendMessage(kMessage);
    EXPECT_EQ((std::vector<Object*>{linked->GetOwner(), nodes[2]->GetOwner(), nodes[1]->GetOwner(),
                                    nodes[0]->GetOwner()}),
              gReceivers);
    // Left are [nodes[0], linked, nodes[2]]. Going from the last entry down, the slot of a removed
    // receiver is filled by an entry already served, so none is skipped.
    EXPECT_EQ(3u, list->GetSize());
    ExpectMirrored(*list);
}

TEST_F(UserListTest, RestoringTheDefaultSenderStopsTheRecorder)
{
    // Null brings back the default sender; TearDown does the same again without harm.
    SetUserListMessageSender(nullptr);
    std::unique_ptr<UserList> list = List();
    std::unique_ptr<UserListNode> node = Node();
    list->AddUser(*node);
    list->SendMessage(kMessage);
    EXPECT_TRUE(gReceivers.empty());
}

TEST_F(UserListTest, RemovingAnIndexOutsideTheListIsRefused)
{
    std::unique_ptr<UserList> list = List();
    std::unique_ptr<UserListNode> node = Node();
    list->AddUser(*node);
    ScopedLogCapture log;
    // With one entry only index 0 is valid. Both 1, just past the end, and -1, the mark for no
    // index, must be logged and leave the list as it was.
    list->RemoveIndex(1);
    list->RemoveIndex(-1);
    EXPECT_EQ(2, log.Count("User list index out of range"));
    EXPECT_EQ(1u, list->GetSize());
    ExpectMirrored(*list);
}
}  // namespace
