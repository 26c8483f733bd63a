// Object event chains: LIFO order, removal of the most recent match, the
// delete event and pool reuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/EventManager.h"
#include "Tests/Support/RunningMemoryManager.h"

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

// The entries are blocks of the memory pool's label and the manager an
// object of the manager label, both through the memory manager (neither
// comes from the global new, whose label has an allocator of its own).
TEST_F(EventManagerTest, EntriesComeFromAPoolUnderThePoolLabel)
{
    {
        RunningMemoryManager memory;
        EventManager::StaticDestroy();
        EventManager::StaticInitialize();
        EventManager::EventIndex head = events().AddEvent(Record, a, nullptr);
        BaseAllocator* pool = memory->GetAllocator(kMemPoolAlloc);
        ASSERT_NE(nullptr, pool);
        EXPECT_EQ(pool, memory->GetAllocatorContainingPtr(head));
        EXPECT_EQ(memory->GetAllocator(kMemManager), memory->GetAllocatorContainingPtr(&events()));
        EXPECT_NE(memory->GetAllocator(kMemNewDelete), memory->GetAllocatorContainingPtr(head));
        events().RemoveEvent(head);
        EventManager::StaticDestroy();
    }
    EventManager::StaticInitialize();
}

namespace
{
// What a callback does to the chain it is called from, by its user data.
enum class Action
{
    kNothing,
    kRemoveNext,      // the entry called right after it
    kRemoveLast,      // the entry called last
    kRemoveOthers,    // every other entry
    kRemoveSelfAndNext,
    kAdd,             // a new entry, which this invocation does not call
    kReleaseChain,    // the whole chain, as destroying the sender does
};

struct Subscriber
{
    std::string name;
    Action action = Action::kNothing;
};

struct Chain
{
    EventManager::EventIndex head = nullptr;
    std::vector<Subscriber*> subscribers;  // in call order
};
Chain* gChain = nullptr;

void Act(void* userData, Object*, int code);

void RemoveSubscriber(Subscriber* subscriber)
{
    gChain->head = GetEventManager().RemoveEvent(gChain->head, Act, subscriber);
}

void Act(void* userData, Object* sender, int code)
{
    Subscriber* self = static_cast<Subscriber*>(userData);
    gCalls.push_back({self->name.c_str(), sender, code});
    std::vector<Subscriber*>& order = gChain->subscribers;
    const size_t at = std::find(order.begin(), order.end(), self) - order.begin();
    switch (self->action)
    {
        case Action::kNothing:
            break;
        case Action::kRemoveNext:
            RemoveSubscriber(order[at + 1]);
            break;
        case Action::kRemoveLast:
            RemoveSubscriber(order.back());
            break;
        case Action::kRemoveOthers:
            for (Subscriber* other : order)
                if (other != self)
                    RemoveSubscriber(other);
            break;
        case Action::kRemoveSelfAndNext:
            RemoveSubscriber(self);
            RemoveSubscriber(order[at + 1]);
            break;
        case Action::kAdd:
            gChain->head = GetEventManager().AddEvent(Record, const_cast<char*>("N"), gChain->head);
            break;
        case Action::kReleaseChain:
            GetEventManager().RemoveEvent(gChain->head);
            gChain->head = nullptr;
            break;
    }
}
}

// A callback that changes the chain while it is invoked: entries it removes
// further down are not called (nor read after they are freed), the others
// are called once each, and every removed entry returns to the pool.
TEST_F(EventManagerTest, CallbacksMayRemoveLaterEntriesOfTheChainBeingInvoked)
{
    const struct
    {
        Action firstAction;  // of the entry called first; the others do nothing
        const char* calls;
        const char* callsAfterwards;
    } cases[] = {
        {Action::kNothing, "ABCD", "ABCD"},
        {Action::kRemoveNext, "ACD", "ACD"},
        {Action::kRemoveLast, "ABC", "ABC"},
        {Action::kRemoveOthers, "A", "A"},
        {Action::kRemoveSelfAndNext, "ACD", "CD"},
        {Action::kAdd, "ABCD", "NABCD"},
        {Action::kReleaseChain, "A", ""},
    };
    for (const auto& c : cases)
    {
        Subscriber subscribers[4] = {{"A", c.firstAction}, {"B"}, {"C"}, {"D"}};
        Chain chain;
        gChain = &chain;
        for (int i = 3; i >= 0; --i)
        {
            chain.head = events().AddEvent(Act, &subscribers[i], chain.head);
            chain.subscribers.insert(chain.subscribers.begin(), &subscribers[i]);
        }
        const size_t entries = events().GetLiveEntryCount();

        gCalls.clear();
        events().InvokeEvent(chain.head, nullptr, kEventBecameInvisible);
        EXPECT_EQ(Order(), c.calls) << c.calls;
        // The first call changed the chain once; later ones leave it alone.
        subscribers[0].action = Action::kNothing;
        gCalls.clear();
        events().InvokeEvent(chain.head, nullptr, kEventBecameInvisible);
        EXPECT_EQ(Order(), c.callsAfterwards) << c.calls;
        EXPECT_EQ(events().GetLiveEntryCount(), entries - 4 + std::string(c.callsAfterwards).size()) << c.calls;

        events().RemoveEvent(chain.head);
        EXPECT_EQ(events().GetLiveEntryCount(), entries - 4) << c.calls;
        gChain = nullptr;
    }
}

namespace
{
Holder* gDoomed = nullptr;
void DestroyDoomed(void*, Object*, int)
{
    gCalls.push_back({"X", nullptr, 0});
    delete std::exchange(gDoomed, nullptr);
}
}

// A callback that destroys the sender: the sender's delete event goes to
// every remaining subscriber once, and the interrupted invocation calls
// nobody else.
TEST_F(EventManagerTest, CallbackThatDestroysTheSenderEndsItsInvocation)
{
    gDoomed = new Holder;
    Holder* sender = gDoomed;
    gDoomed->head = events().AddEvent(Record, a, gDoomed->head);
    gDoomed->head = events().AddEvent(Record, b, gDoomed->head);
    gDoomed->head = events().AddEvent(DestroyDoomed, nullptr, gDoomed->head);
    gDoomed->head = events().AddEvent(Record, c, gDoomed->head);
    events().InvokeEvent(sender->head, reinterpret_cast<Object*>(sender), kEventBecameVisible);
    // C and X for the visibility event; then the delete event from the
    // destructor: C, X (which finds nothing left to destroy), B, A.
    EXPECT_EQ(Order(), "CXCXBA");
    EXPECT_EQ(events().GetLiveEntryCount(), 0u);
}
