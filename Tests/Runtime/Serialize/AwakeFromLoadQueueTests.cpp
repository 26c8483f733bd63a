// The awake-from-load queue: the queue of each class, the awake order
// across queues, the script execution order of script components against
// the persistent manager's order by instance id, reservation, clearing,
// objects gone before their awake, and the batch registration of objects
// made on the loading thread, with the awakes that follow it: an object
// destroyed by an earlier awake, one whose id another object held, and the
// lookups of ids made while the batch wakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Runtime/Serialize/AwakeRecordingSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// One recording class for every kind of object that has a queue of its
// own, under the class id that decides its queue.
VX_TEST_AWAKE_RECORDING_CLASS(QueueManager, GlobalGameManager, 230)
// The asset stands under an id no engine class holds: the terrain data below
// bakes its base map into a real texture as it awakes.
VX_TEST_AWAKE_RECORDING_CLASS(QueueTexture, NamedObject, 202)
VX_TEST_AWAKE_RECORDING_CLASS(QueueRigidbody, Vexel::Component, 54)
VX_TEST_AWAKE_RECORDING_CLASS(QueueRigidbody2D, Vexel::Component, 50)
VX_TEST_AWAKE_RECORDING_CLASS(QueueCanvas, Vexel::Component, 223)
VX_TEST_AWAKE_RECORDING_CLASS(QueueComponent, Vexel::Component, 231)
VX_TEST_AWAKE_RECORDING_CLASS(QueueAnimator, Vexel::Component, 95)

// Terrain data has a queue of its own under the id the engine's TerrainData
// holds, so the test uses the real class. Its awake tells the game objects
// that use it; this user writes that call into the awake log in the
// terrain data's name, in the order the calls come.
class TerrainAwakeWitness : public Vexel::Component
{
    VX_DECLARE_OBJECT(TerrainAwakeWitness, Vexel::Component, 203, false)
public:
    TerrainAwakeWitness(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

    static void OnTerrainChanged(void* receiver, int, MessageData& data)
    {
        auto& self = *static_cast<TerrainAwakeWitness*>(static_cast<Object*>(receiver));
        // An awake flushes twice (the tree prototypes' refresh, then the
        // awake itself); the first one marks the terrain's place.
        if (data.data == TerrainData::FlushEverythingImmediately && self.terrain != nullptr && !self.recorded)
        {
            self.recorded = true;
            AwakeLog::Record(*self.terrain, self.mode);
        }
    }

    TerrainData* terrain = nullptr;
    bool recorded = false;
    // The mode is not in the message; the test names the one it awakes with.
    AwakeFromLoadMode mode = kDefaultAwakeFromLoad;
};

// A script and a script component that names it, as the script bridge
// will have them.
class QueueScript : public NamedObject
{
    VX_DECLARE_OBJECT(QueueScript, NamedObject, 115, false)
public:
    QueueScript(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int m_ExecutionOrder = 0;
};

class QueueBehaviour : public Vexel::Component
{
    VX_DECLARE_OBJECT(QueueBehaviour, Vexel::Component, 114, false)
public:
    QueueBehaviour(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Vexel::Component::AwakeFromLoad(mode);
        AwakeLog::Record(*this, mode);
    }
    PPtr<QueueScript> m_Script;
};

// An asset whose awake destroys the object of another id, as an awake may
// destroy objects queued after it. It takes only the first step of the
// destruction (the object leaves the table); the memory stays until the
// test frees it, so a queue that still followed the object's pointer
// would be seen awaking it.
class QueueDestroyer : public NamedObject
{
    VX_DECLARE_OBJECT(QueueDestroyer, NamedObject, 205, false)
public:
    QueueDestroyer(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        NamedObject::AwakeFromLoad(mode);
        AwakeLog::Record(*this, mode);
        if (Object* victim = Object::IDToPointerNoThreadCheck(victimID))
        {
            delete_object_internal_step1(victim);
            taken = victim;
        }
    }
    int victimID = 0;
    Object* taken = nullptr;
};

// An asset whose awake looks up the ids it is given as a persistent
// pointer does, and notes what each id led to and whether the queue had
// an index of its objects installed while it did.
class QueueResolver : public NamedObject
{
    VX_DECLARE_OBJECT(QueueResolver, NamedObject, 206, false)
public:
    QueueResolver(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        NamedObject::AwakeFromLoad(mode);
        AwakeLog::Record(*this, mode);
        found.clear();
        for (int instanceID : lookups)
            found.push_back(PPtr<Object>(instanceID));
        indexInstalled = tLoadedIDIndex != nullptr;
    }
    std::vector<int> lookups;
    std::vector<Object*> found;
    bool indexInstalled = false;
};

// A manager that records its consistency repair and its awake calls.
std::vector<std::string> gManagerEvents;
class CheckedManager : public GlobalGameManager
{
    VX_DECLARE_OBJECT(CheckedManager, GlobalGameManager, 234, false)
public:
    CheckedManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    void CheckConsistency() override { gManagerEvents.push_back("check"); }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        GlobalGameManager::AwakeFromLoad(mode);
        gManagerEvents.push_back("awake" + std::to_string(mode));
    }
};

int QueueScriptExecutionOrder(Object& behaviour)
{
    QueueScript* script = static_cast<QueueBehaviour&>(behaviour).m_Script;
    return script != nullptr ? script->m_ExecutionOrder : 0;
}

class AwakeFromLoadQueueTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        QueueManager::RegisterClass();
        QueueTexture::RegisterClass();
        QueueRigidbody::RegisterClass();
        QueueRigidbody2D::RegisterClass();
        QueueCanvas::RegisterClass();
        QueueComponent::RegisterClass();
        QueueAnimator::RegisterClass();
        TerrainAwakeWitness::RegisterClass();
        QueueScript::RegisterClass();
        QueueBehaviour::RegisterClass();
        CheckedManager::RegisterClass();
        QueueDestroyer::RegisterClass();
        QueueResolver::RegisterClass();
    }

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Vexel::GameObject::RegisterMessageHandler(TerrainAwakeWitness::kClassID, kTerrainChanged,
                                                  &TerrainAwakeWitness::OnTerrainChanged, kMessageParamInt);
        Vexel::GameObject::InitializeMessageHandlers();
        AwakeLog::Clear();
        SetScriptExecutionOrderFunction(&QueueScriptExecutionOrder);
    }

    void TearDown() override
    {
        SetScriptExecutionOrderFunction(nullptr);
        ObjectModelTest::TearDown();
    }

    // A script component under a chosen id; with a script of the given
    // execution order unless hasScript is false.
    QueueBehaviour* Behaviour(int instanceID, int order, bool hasScript = true)
    {
        auto* behaviour = static_cast<QueueBehaviour*>(
            Object::Produce(QueueBehaviour::kClassID, instanceID, kMemBaseObject, kCreateObjectDefault));
        if (hasScript)
        {
            QueueScript* script = NewObject<QueueScript>();
            script->m_ExecutionOrder = order;
            behaviour->m_Script = script;
        }
        return behaviour;
    }

    AwakeFromLoadQueue queue{kMemTempAlloc};
};

TEST_F(AwakeFromLoadQueueTest, EachClassGoesToTheQueueOfItsKind)
{
    struct Case
    {
        int classID;
        int queueIndex;
    };
    const Case cases[] = {
        {54, AwakeFromLoadQueue::kRigidbodyQueue},               // a rigid body
        {50, AwakeFromLoadQueue::kRigidbodyQueue},               // a 2D rigid body
        {95, AwakeFromLoadQueue::kAnimatorQueue},                // a component, yet queue 5
        {4, AwakeFromLoadQueue::kGameObjectAndComponentQueue},   // Transform
        {231, AwakeFromLoadQueue::kGameObjectAndComponentQueue}, // any other component
        {1, AwakeFromLoadQueue::kGameObjectAndComponentQueue},   // GameObject
        {223, AwakeFromLoadQueue::kCanvasQueue},
        {5, AwakeFromLoadQueue::kManagersQueue},                 // TimeManager
        {230, AwakeFromLoadQueue::kManagersQueue},
        {78, AwakeFromLoadQueue::kManagersQueue},                // TagManager
        {28, AwakeFromLoadQueue::kAssetQueue},                   // a texture
        {115, AwakeFromLoadQueue::kAssetQueue},                  // a script asset
        {18, AwakeFromLoadQueue::kAssetQueue},                   // EditorExtension
        {200, AwakeFromLoadQueue::kAssetQueue},                  // not registered
        {156, AwakeFromLoadQueue::kTerrainsQueue},
        {114, AwakeFromLoadQueue::kMonoBehaviourQueue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AwakeFromLoadQueue::DetermineQueueIndex(c.classID), c.queueIndex) << "class id " << c.classID;
}

TEST_F(AwakeFromLoadQueueTest, AddKeepsTheObjectItsIdAndItsClass)
{
    QueueAnimator* animator = NewObject<QueueAnimator>();
    QueueManager* manager = NewObject<QueueManager>();
    queue.Add(*animator);
    queue.Add(*manager, nullptr, true, kDidLoadThreaded);

    const AwakeFromLoadQueue::ItemArray& animators = queue.GetItemArray(AwakeFromLoadQueue::kAnimatorQueue);
    ASSERT_EQ(animators.size(), 1u);
    EXPECT_EQ(animators[0].object, animator);
    EXPECT_EQ(animators[0].instanceID, animator->GetInstanceID());
    EXPECT_EQ(animators[0].classID, 95);
    const AwakeFromLoadQueue::ItemArray& managers = queue.GetItemArray(AwakeFromLoadQueue::kManagersQueue);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0].object, manager);
    for (int i = 0; i < AwakeFromLoadQueue::kMaxQueues; ++i)
    {
        const bool filled = i == AwakeFromLoadQueue::kAnimatorQueue || i == AwakeFromLoadQueue::kManagersQueue;
        EXPECT_EQ(queue.GetItemArray(i).empty(), !filled) << "queue " << i;
    }
}

TEST_F(AwakeFromLoadQueueTest, AwakesQueueByQueueAndKeepsTheAddOrderInsideAQueue)
{
    // Added from the last kind to the first; two components whose add
    // order is the reverse of their id order.
    Object* behaviour = Behaviour(20, 0);
    auto* terrainData = NewObject<TerrainData>();
    ASSERT_EQ(terrainData->GetClassID(), 156);
    Object* terrain = terrainData;
    Vexel::GameObject& user = *NewObject<Vexel::GameObject>();
    auto* witness = NewObject<TerrainAwakeWitness>();
    Vexel::GameObject::AddComponentInternal(user, *witness);
    witness->terrain = terrainData;
    witness->mode = kActivateAwakeFromLoad;
    terrainData->AddUser(&user);
    Object* animator = NewObject<QueueAnimator>();
    Object* firstComponent = NewObject<QueueComponent>();
    Object* secondComponent = NewObject<QueueComponent>();
    Object* canvas = NewObject<QueueCanvas>();
    Object* rigidbody = NewObject<QueueRigidbody>();
    Object* texture = NewObject<QueueTexture>();
    Object* manager = NewObject<QueueManager>();
    for (Object* object : {behaviour, terrain, animator, secondComponent, firstComponent, canvas, rigidbody, texture,
                           manager})
        queue.Add(*object);

    queue.AwakeFromLoad(kActivateAwakeFromLoad);

    const std::vector<int> expected = {manager->GetInstanceID(),         texture->GetInstanceID(),
                                       rigidbody->GetInstanceID(),       canvas->GetInstanceID(),
                                       secondComponent->GetInstanceID(), firstComponent->GetInstanceID(),
                                       animator->GetInstanceID(),        terrain->GetInstanceID(),
                                       behaviour->GetInstanceID()};
    EXPECT_EQ(AwakeLog::InstanceIDs(), expected);
    for (const AwakeCall& call : AwakeLog::Get())
        EXPECT_EQ(call.mode, kActivateAwakeFromLoad);
}

TEST_F(AwakeFromLoadQueueTest, ScriptsAwakeByExecutionOrderThenFromTheHighestId)
{
    for (auto [id, order] : {std::pair{20, 10}, std::pair{30, -5}, std::pair{40, 10}})
        queue.Add(*Behaviour(id, order));
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(AwakeLog::InstanceIDs(), (std::vector<int>{30, 40, 20}));
}

TEST_F(AwakeFromLoadQueueTest, PersistentManagerFormAwakesScriptsByIdAlone)
{
    for (auto [id, order] : {std::pair{40, 10}, std::pair{20, 10}, std::pair{30, -5}})
        queue.Add(*Behaviour(id, order));
    queue.PersistentManagerAwakeFromLoad(kDidLoadThreaded, nullptr);
    EXPECT_EQ(AwakeLog::InstanceIDs(), (std::vector<int>{20, 30, 40}));
    for (const AwakeCall& call : AwakeLog::Get())
        EXPECT_EQ(call.mode, kDidLoadThreaded);
}

TEST_F(AwakeFromLoadQueueTest, ScriptWithoutAResolvableScriptHasOrderZero)
{
    queue.Add(*Behaviour(40, 1));
    queue.Add(*Behaviour(20, 0, false));
    queue.Add(*Behaviour(30, -1));
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(AwakeLog::InstanceIDs(), (std::vector<int>{30, 20, 40}));

    EXPECT_EQ(GetScriptExecutionOrder(40), 1);
    EXPECT_EQ(GetScriptExecutionOrder(20), 0);
    // No object under the id, or an object that is no script component.
    EXPECT_EQ(GetScriptExecutionOrder(64), 0);
    EXPECT_EQ(GetScriptExecutionOrder(NewObject<QueueTexture>()->GetInstanceID()), 0);
    // Until the script bridge installs its lookup, every order is 0.
    SetScriptExecutionOrderFunction(nullptr);
    EXPECT_EQ(GetScriptExecutionOrder(40), 0);
}

TEST_F(AwakeFromLoadQueueTest, PersistentManagerFormAwakesOneQueueSortedById)
{
    QueueTexture* later = NewObject<QueueTexture>();
    QueueTexture* earlier = NewObject<QueueTexture>();
    ASSERT_LT(earlier->GetInstanceID(), later->GetInstanceID());
    QueueManager* manager = NewObject<QueueManager>();
    queue.Add(*later);
    queue.Add(*earlier);
    queue.Add(*manager);

    static bool callbackCalled = false;
    callbackCalled = false;
    queue.PersistentManagerAwakeFromLoad(AwakeFromLoadQueue::kAssetQueue, kDidLoadFromDisk,
                                         [](Object&, const TypeTree&) { callbackCalled = true; });
    EXPECT_EQ(AwakeLog::InstanceIDs(), (std::vector<int>{earlier->GetInstanceID(), later->GetInstanceID()}));
    EXPECT_FALSE(callbackCalled);

    AwakeLog::Clear();
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*manager, nullptr, kDidLoadFromDisk, false, nullptr);
    ASSERT_EQ(AwakeLog::Get().size(), 1u);
    EXPECT_EQ(AwakeLog::Get()[0].instanceID, manager->GetInstanceID());
    EXPECT_EQ(AwakeLog::Get()[0].mode, kDidLoadFromDisk);
}

TEST_F(AwakeFromLoadQueueTest, ManagersReadByThePersistentManagerAreRepairedBeforeTheirAwake)
{
    // Settings read from a file are clamped before the manager uses them;
    // objects awoken for other reasons (activation, instantiation) are not
    // loaded settings.
    struct Case
    {
        const char* what;
        void (*awake)(AwakeFromLoadQueue&, Object&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"whole queue", [](AwakeFromLoadQueue& q, Object&) { q.PersistentManagerAwakeFromLoad(kDidLoadThreaded, nullptr); },
         {"check", "awake3"}},
        {"managers queue",
         [](AwakeFromLoadQueue& q, Object&) {
             q.PersistentManagerAwakeFromLoad(AwakeFromLoadQueue::kManagersQueue, kDidLoadThreaded, nullptr);
         },
         {"check", "awake3"}},
        {"single object",
         [](AwakeFromLoadQueue&, Object& o) {
             AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(o, nullptr, kDidLoadFromDisk, false, nullptr);
         },
         {"check", "awake1"}},
        {"activation", [](AwakeFromLoadQueue& q, Object&) { q.AwakeFromLoad(kActivateAwakeFromLoad); }, {"awake8"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AwakeFromLoadQueue local(kMemTempAlloc);
        CheckedManager* manager = NewObject<CheckedManager>();
        QueueTexture* texture = NewObject<QueueTexture>();
        local.Add(*manager);
        local.Add(*texture);
        gManagerEvents.clear();
        c.awake(local, *manager);
        EXPECT_EQ(c.expected, gManagerEvents);
    }
}

TEST_F(AwakeFromLoadQueueTest, ReserveLeavesTheManagersQueueAlone)
{
    queue.Reserve(16);
    EXPECT_EQ(queue.GetItemArray(AwakeFromLoadQueue::kManagersQueue).capacity(), 0u);
    for (int i = AwakeFromLoadQueue::kAssetQueue; i < AwakeFromLoadQueue::kMaxQueues; ++i)
        EXPECT_GE(queue.GetItemArray(i).capacity(), 16u) << "queue " << i;

    QueueManager* manager = NewObject<QueueManager>();
    queue.Add(*manager);
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(AwakeLog::InstanceIDs(), std::vector<int>{manager->GetInstanceID()});
}

TEST_F(AwakeFromLoadQueueTest, AwakingDoesNotEmptyOnlyClearDoes)
{
    QueueTexture* texture = NewObject<QueueTexture>();
    QueueManager* manager = NewObject<QueueManager>();
    queue.Add(*texture);
    queue.Add(*manager);
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    const int t = texture->GetInstanceID();
    const int m = manager->GetInstanceID();
    EXPECT_EQ(AwakeLog::InstanceIDs(), (std::vector<int>{m, t, m, t}));

    queue.ClearQueue(AwakeFromLoadQueue::kManagersQueue);
    EXPECT_EQ(queue.GetItemArray(AwakeFromLoadQueue::kManagersQueue).capacity(), 0u);
    EXPECT_EQ(queue.GetItemArray(AwakeFromLoadQueue::kAssetQueue).size(), 1u);

    queue.Clear();
    AwakeLog::Clear();
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(AwakeLog::Get().empty());
    for (int i = 0; i < AwakeFromLoadQueue::kMaxQueues; ++i)
        EXPECT_EQ(queue.GetItemArray(i).capacity(), 0u) << "queue " << i;
}

TEST_F(AwakeFromLoadQueueTest, ObjectGoneBeforeItsAwakeIsSkipped)
{
    QueueTexture* kept = NewObject<QueueTexture>();
    QueueTexture* gone = NewObject<QueueTexture>();
    Object* behaviour = Behaviour(20, 0);
    queue.Add(*gone);
    queue.Add(*kept);
    queue.Add(*behaviour);
    DestroySingleObject(gone);
    DestroySingleObject(behaviour);

    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    queue.PersistentManagerAwakeFromLoad(kDidLoadThreaded, nullptr);
    EXPECT_EQ(AwakeLog::InstanceIDs(), (std::vector<int>{kept->GetInstanceID(), kept->GetInstanceID()}));
}

TEST_F(AwakeFromLoadQueueTest, RegistersObjectsMadeOnTheLoadingThreadInOneStep)
{
    // Objects made in creation mode 1 carry their id but are not findable.
    Object* texture = Object::Produce(QueueTexture::kClassID, 102, kMemBaseObject, kCreateObjectFromNonMainThread);
    Object* manager = Object::Produce(QueueManager::kClassID, 104, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(102), nullptr);
    queue.Add(*texture);
    queue.Add(*manager);

    // Without the registration the awake finds nothing under their ids.
    queue.AwakeFromLoad(kDidLoadThreaded);
    EXPECT_TRUE(AwakeLog::Get().empty());

    queue.RegisterObjectInstanceIDs();
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(102), texture);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(104), manager);
    queue.AwakeFromLoad(kDidLoadThreaded);
    EXPECT_EQ(AwakeLog::InstanceIDs(), (std::vector<int>{104, 102}));
}
// Objects queued with the id and class id noted as they were read go to
// the queue of that class, enter the table under that id and count for
// that class; the link repair before the awakes is handed only the objects
// of the class it was installed for and of the classes derived from it,
// whichever way they were queued.
TEST_F(AwakeFromLoadQueueTest, ObjectsQueuedAsReadAreEnteredByTheirNotedIdAndClassAndRepairedOnlyByTheirClass)
{
    static std::vector<int> gRepaired;
    gRepaired.clear();
    int previousClassID = 0;
    LoadedLinkRepairFunction* const previous = GetLoadedLinkRepairFunction(&previousClassID);
    SetLoadedLinkRepairFunction([](Object& object) { gRepaired.push_back(object.GetInstanceID()); },
                                Vexel::Component::kClassID);

    Object* texture = Object::Produce(QueueTexture::kClassID, 150, kMemBaseObject, kCreateObjectFromNonMainThread);
    Object* canvas = Object::Produce(QueueCanvas::kClassID, 152, kMemBaseObject, kCreateObjectFromNonMainThread);
    Object* component = Object::Produce(QueueComponent::kClassID, 154, kMemBaseObject, kCreateObjectFromNonMainThread);
    Object* animator = Object::Produce(QueueAnimator::kClassID, 156, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, canvas);
    ASSERT_NE(nullptr, component);
    ASSERT_NE(nullptr, animator);
    const int canvasesBefore = Object::CountObjectsOfExactClass(QueueCanvas::kClassID);
    const int texturesBefore = Object::CountObjectsOfExactClass(QueueTexture::kClassID);
    queue.AddRead(*texture, 150, QueueTexture::kClassID);
    queue.AddRead(*canvas, 152, QueueCanvas::kClassID);
    queue.Add(*component);
    queue.AddRead(*animator, 156, QueueAnimator::kClassID);
    EXPECT_EQ(1u, queue.GetItemArray(AwakeFromLoadQueue::kCanvasQueue).size());
    EXPECT_EQ(1u, queue.GetItemArray(AwakeFromLoadQueue::kAnimatorQueue).size());
    EXPECT_EQ(1u, queue.GetItemArray(AwakeFromLoadQueue::kAssetQueue).size());

    queue.RegisterObjectInstanceIDs();
    EXPECT_EQ(texture, Object::IDToPointerNoThreadCheck(150));
    EXPECT_EQ(canvas, Object::IDToPointerNoThreadCheck(152));
    EXPECT_EQ(component, Object::IDToPointerNoThreadCheck(154));
    EXPECT_EQ(animator, Object::IDToPointerNoThreadCheck(156));
    EXPECT_EQ(canvasesBefore + 1, Object::CountObjectsOfExactClass(QueueCanvas::kClassID));
    EXPECT_EQ(texturesBefore + 1, Object::CountObjectsOfExactClass(QueueTexture::kClassID));

    queue.PersistentManagerAwakeFromLoad(kDidLoadThreaded, nullptr);
    SetLoadedLinkRepairFunction(previous, previousClassID);
    std::sort(gRepaired.begin(), gRepaired.end());
    EXPECT_EQ((std::vector<int>{152, 154, 156}), gRepaired);
    std::vector<int> awoken = AwakeLog::InstanceIDs();
    std::sort(awoken.begin(), awoken.end());
    EXPECT_EQ((std::vector<int>{150, 152, 154, 156}), awoken);
    for (Object* object : {texture, canvas, component, animator})
        DestroySingleObject(object);
}

// Both awake forms after a batch registration: the queued pointer of an
// object that an earlier awake destroyed must not be followed.
TEST_F(AwakeFromLoadQueueTest, AnObjectDestroyedByAnEarlierAwakeOfARegisteredBatchIsSkipped)
{
    for (bool persistentManagerForm : {false, true})
    {
        SCOPED_TRACE(persistentManagerForm ? "persistent manager form" : "plain form");
        AwakeLog::Clear();
        AwakeFromLoadQueue batch(kMemTempAlloc);
        auto* destroyer = static_cast<QueueDestroyer*>(
            Object::Produce(QueueDestroyer::kClassID, 110, kMemBaseObject, kCreateObjectFromNonMainThread));
        Object* victim = Object::Produce(QueueTexture::kClassID, 112, kMemBaseObject, kCreateObjectFromNonMainThread);
        Object* survivor = Object::Produce(QueueTexture::kClassID, 114, kMemBaseObject, kCreateObjectFromNonMainThread);
        ASSERT_NE(nullptr, destroyer);
        ASSERT_NE(nullptr, victim);
        ASSERT_NE(nullptr, survivor);
        destroyer->victimID = 112;
        batch.Add(*destroyer);
        batch.Add(*victim);
        batch.Add(*survivor);
        batch.RegisterObjectInstanceIDs();
        if (persistentManagerForm)
            batch.PersistentManagerAwakeFromLoad(kDidLoadThreaded, nullptr);
        else
            batch.AwakeFromLoad(kDidLoadThreaded);
        EXPECT_EQ(AwakeLog::InstanceIDs(), (std::vector<int>{110, 114}));
        EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(112));
        ASSERT_EQ(victim, destroyer->taken);
        delete_object_internal_step2(victim);
        DestroySingleObject(destroyer);
        DestroySingleObject(survivor);
    }
}

// An object whose id another object already holds is not entered: the
// awakes reach the table's object under that id, as a lookup does, and
// the rest of the batch still wakes.
TEST_F(AwakeFromLoadQueueTest, AnObjectWhoseIdWasTakenIsNotAwokenInPlaceOfTheTablesObject)
{
    for (bool persistentManagerForm : {false, true})
    {
        SCOPED_TRACE(persistentManagerForm ? "persistent manager form" : "plain form");
        AwakeLog::Clear();
        AwakeFromLoadQueue batch(kMemTempAlloc);
        Object* holder = Object::Produce(QueueTexture::kClassID, 120, kMemBaseObject, kCreateObjectDefault);
        Object* late = Object::Produce(QueueCanvas::kClassID, 120, kMemBaseObject, kCreateObjectFromNonMainThread);
        Object* other = Object::Produce(QueueCanvas::kClassID, 122, kMemBaseObject, kCreateObjectFromNonMainThread);
        ASSERT_NE(nullptr, holder);
        ASSERT_NE(nullptr, late);
        ASSERT_NE(nullptr, other);
        batch.Add(*late);
        batch.Add(*other);
        {
            ScopedLogCapture log;
            batch.RegisterObjectInstanceIDs();
            EXPECT_TRUE(log.lines.empty());
        }
        EXPECT_EQ(holder, Object::IDToPointerNoThreadCheck(120));
        if (persistentManagerForm)
            batch.PersistentManagerAwakeFromLoad(kDidLoadThreaded, nullptr);
        else
            batch.AwakeFromLoad(kDidLoadThreaded);
        std::vector<std::pair<int, int>> calls;
        for (const AwakeCall& call : AwakeLog::Get())
            calls.push_back({call.instanceID, call.classID});
        EXPECT_EQ(calls,
                  (std::vector<std::pair<int, int>>{{120, QueueTexture::kClassID}, {122, QueueCanvas::kClassID}}));
        DestroySingleObject(holder);
        DestroySingleObject(other);
        delete_object_internal(late);
    }
}
// While a registered batch wakes, a lookup of an id finds what the table
// holds for it: the batch's object, an object outside the batch under an
// id among the batch's, nothing for an id nobody holds, and nothing for a
// batch object an earlier awake took out of the table. The batch's objects
// are indexed by id only while that index can hold, so a batch that did
// not enter every object (one id was taken) and one whose ids lie too far
// apart are looked up in the table; and the index is gone after the awake.
TEST_F(AwakeFromLoadQueueTest, LookupsDuringTheAwakeOfARegisteredBatchFindTheTablesObjects)
{
    struct Case
    {
        const char* name;
        // The ids of the resolver, the victim and the survivor; the outside
        // object lies at the survivor's id + 2 unless the victim's id is
        // taken by it.
        int resolverID, victimID, survivorID;
        bool victimIDTaken;
        bool indexExpected;
    };
    const Case cases[] = {
        {"ids close together", 140, 130, 134, false, true},
        {"ids far apart", 100140, 130, 200134, false, false},
        {"one id taken", 140, 130, 134, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AwakeLog::Clear();
        AwakeFromLoadQueue batch(kMemTempAlloc);
        // The destroyer wakes first (the lowest id) and takes the victim out.
        auto* destroyer = static_cast<QueueDestroyer*>(
            Object::Produce(QueueDestroyer::kClassID, 128, kMemBaseObject, kCreateObjectFromNonMainThread));
        const int outsideID = c.victimIDTaken ? c.victimID : c.survivorID + 2;
        Object* outside = Object::Produce(QueueTexture::kClassID, outsideID, kMemBaseObject, kCreateObjectDefault);
        Object* victim =
            Object::Produce(QueueTexture::kClassID, c.victimID, kMemBaseObject, kCreateObjectFromNonMainThread);
        Object* survivor =
            Object::Produce(QueueTexture::kClassID, c.survivorID, kMemBaseObject, kCreateObjectFromNonMainThread);
        auto* resolver = static_cast<QueueResolver*>(
            Object::Produce(QueueResolver::kClassID, c.resolverID, kMemBaseObject, kCreateObjectFromNonMainThread));
        ASSERT_NE(nullptr, destroyer);
        ASSERT_NE(nullptr, outside);
        ASSERT_NE(nullptr, victim);
        ASSERT_NE(nullptr, survivor);
        ASSERT_NE(nullptr, resolver);
        // The destroyer takes nothing when the victim was never entered.
        destroyer->victimID = c.victimIDTaken ? 0 : c.victimID;
        const int missingID = c.survivorID + 4;
        resolver->lookups = {c.survivorID, outsideID, c.victimID, missingID, c.resolverID};
        batch.Add(*destroyer);
        batch.Add(*victim);
        batch.Add(*survivor);
        batch.Add(*resolver);
        {
            ScopedLogCapture log;
            batch.RegisterObjectInstanceIDs();
            EXPECT_TRUE(log.lines.empty());
        }
        batch.PersistentManagerAwakeFromLoad(kDidLoadThreaded, nullptr);

        EXPECT_EQ(nullptr, tLoadedIDIndex);
        EXPECT_EQ(c.indexExpected, resolver->indexInstalled);
        Object* const victimFound = c.victimIDTaken ? outside : nullptr;
        EXPECT_EQ(resolver->found,
                  (std::vector<Object*>{survivor, outside, victimFound, nullptr, static_cast<Object*>(resolver)}));
        if (c.victimIDTaken)
            delete_object_internal(victim);
        else
        {
            ASSERT_EQ(victim, destroyer->taken);
            delete_object_internal_step2(victim);
        }
        DestroySingleObject(destroyer);
        DestroySingleObject(outside);
        DestroySingleObject(survivor);
        DestroySingleObject(resolver);
    }
}
}  // namespace
