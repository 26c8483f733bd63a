// Object event chains: LIFO order, removal of the most recent match, the
// delete event and pool reuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/EventManager.h"

namespace
{
struct Call
{
    std::string who;
    Object* sender;
    int code;
};
std::vector<Call> gCalls;

void Record(void* userData, Object* sender, int code)
{
    gCalls.push_back({static_cast<const char*>(userData), sender, code});
}

void Other(void*, Object*, int) {}

// Stands in for an engine object: it owns the head of its chain and, when
// deleted, fires code 2 and frees the chain.
struct Holder
{
    EventManager::EventIndex head = nullptr;
    ~Holder()
    {
        GetEventManager().InvokeEvent(head, reinterpret_cast<Object*>(this), kEventWillDestroy);
        GetEventManager().RemoveEvent(head);
        head = nullptr;
    }
};

class EventManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EventManager::StaticInitialize();
        gCalls.clear();
    }
    void TearDown() override { EventManager::StaticDestroy(); }
    EventManager& events() { return GetEventManager(); }
    char a[2] = "A";
    char b[2] = "B";
    char c[2] = "C";
};

std::string Order()
{
    std::string order;
    for (const Call& call : gCalls)
        order += call.who;
    return order;
}
}

TEST_F(EventManagerTest, MostRecentSubscriptionIsCalledFirst)
{
    EventManager::EventIndex head = nullptr;
    head = events().AddEvent(Record, a, head);
    head = events().AddEvent(Record, b, head);
    Object* sender = reinterpret_cast<Object*>(&head);
    events().InvokeEvent(head, sender, kEventBecameVisible);
    EXPECT_EQ(Order(), "BA");
    EXPECT_EQ(gCalls[0].sender, sender);
    EXPECT_EQ(gCalls[1].code, kEventBecameVisible);
    events().RemoveEvent(head);
    EXPECT_EQ(events().GetLiveEntryCount(), 0u);
}

TEST_F(EventManagerTest, RemovingADoubledPairRemovesOnlyTheMostRecentEntry)
{
    EventManager::EventIndex head = nullptr;
    head = events().AddEvent(Record, a, head);
    head = events().AddEvent(Record, b, head);
    head = events().AddEvent(Record, a, head);
    events().InvokeEvent(head, nullptr, 1);
    EXPECT_EQ(Order(), "ABA");

    head = events().RemoveEvent(head, Record, a);
    gCalls.clear();
    events().InvokeEvent(head, nullptr, 1);
    EXPECT_EQ(Order(), "BA");
    EXPECT_TRUE(events().HasEvent(head, Record, a));

    // A match in the middle keeps the head.
    EventManager::EventIndex before = head;
    head = events().RemoveEvent(head, Record, a);
    EXPECT_EQ(head, before);
    EXPECT_FALSE(events().HasEvent(head, Record, a));
    EXPECT_EQ(events().GetLiveEntryCount(), 1u);
    events().RemoveEvent(head);
}

TEST_F(EventManagerTest, RemovingAMissingPairReturnsTheHeadUnchanged)
{
    EventManager::EventIndex head = events().AddEvent(Record, a, nullptr);
    EXPECT_EQ(events().RemoveEvent(head, Record, b), head);
    EXPECT_EQ(events().RemoveEvent(head, Other, a), head);
    EXPECT_FALSE(events().HasEvent(head, Other, a));
    EXPECT_EQ(events().RemoveEvent(nullptr, Record, a), nullptr);
    EXPECT_FALSE(events().HasEvent(nullptr, Record, a));
    events().RemoveEvent(head);
}

namespace
{
EventManager::EventIndex* gSelfRemovingHead = nullptr;
void RemoveSelf(void* userData, Object*, int)
{
    gCalls.push_back({"S", nullptr, 0});
    *gSelfRemovingHead = GetEventManager().RemoveEvent(*gSelfRemovingHead, RemoveSelf, userData);
}
}

TEST_F(EventManagerTest, CallbackMayRemoveItsOwnEntry)
{
    EventManager::EventIndex head = nullptr;
    head = events().AddEvent(Record, a, head);
    head = events().AddEvent(RemoveSelf, nullptr, head);
    head = events().AddEvent(Record, c, head);
    gSelfRemovingHead = &head;
    events().InvokeEvent(head, nullptr, 0);
    EXPECT_EQ(Order(), "CSA");
    EXPECT_FALSE(events().HasEvent(head, RemoveSelf, nullptr));
    EXPECT_EQ(events().GetLiveEntryCount(), 2u);
    events().RemoveEvent(head);
}

TEST_F(EventManagerTest, DeletingAnObjectCallsEverySubscriberOnceWithCodeTwo)
{
    Object* sender = nullptr;
    {
        Holder holder;
        sender = reinterpret_cast<Object*>(&holder);
        holder.head = events().AddEvent(Record, a, holder.head);
        holder.head = events().AddEvent(Record, b, holder.head);
        holder.head = events().AddEvent(Record, c, holder.head);
        EXPECT_EQ(events().GetLiveEntryCount(), 3u);
    }
    EXPECT_EQ(Order(), "CBA");
    for (const Call& call : gCalls)
    {
        EXPECT_EQ(call.code, 2);
        EXPECT_EQ(call.sender, sender);
    }
    EXPECT_EQ(events().GetLiveEntryCount(), 0u);
}

TEST_F(EventManagerTest, ManyEntriesSpanSeveralPoolBlocksAndAreReused)
{
    EventManager::EventIndex head = nullptr;
    const int count = 1000;  // far more than one 4096-byte block holds
    for (int i = 0; i < count; ++i)
        head = events().AddEvent(Record, a, head);
    EXPECT_EQ(events().GetLiveEntryCount(), static_cast<size_t>(count));
    events().InvokeEvent(head, nullptr, 3);
    EXPECT_EQ(gCalls.size(), static_cast<size_t>(count));
    events().RemoveEvent(head);
    EXPECT_EQ(events().GetLiveEntryCount(), 0u);
    head = events().AddEvent(Record, b, nullptr);
    EXPECT_TRUE(events().HasEvent(head, Record, b));
    events().RemoveEvent(head);
}
