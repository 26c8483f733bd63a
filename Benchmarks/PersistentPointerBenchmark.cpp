// Resolving persistent pointers through the object table, for ids that are
// present (hit) and ids of destroyed objects (miss), against the same ids
// looked up in three references, each followed by the class test every
// pointer makes: a node-based std::unordered_map<int, Object*>, and an
// open-addressing table (linear probing, at most half full) once with the
// id itself as the hash and once with the object table's own mix. Before
// timing, every side must resolve each live id to its object and each
// destroyed one to null.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"

namespace
{
// The ids are handed out in sequence, so as their own hash they fill
// neighbouring slots.
struct IdentityHash
{
    // Going through uint32_t keeps a negative id from being sign-extended across the whole of
    // size_t.
    size_t operator()(int id) const { return static_cast<uint32_t>(id); }
};

// The table never grows and has no removal. It relies on the caller inserting at most the count
// given to the constructor, so that empty slots remain to end each probe.
template <class Hash>
class OpenAddressingMap
{
public:
    explicit OpenAddressingMap(size_t count)
    {
        // The size is a power of two, so that masking with size - 1 does the work of a modulo. It
        // is at least twice the count: 1,000 ids get 2,048 slots and 50,000 get 131,072.
        size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        m_Slots.assign(size, Slot{kEmpty, nullptr});
        m_Mask = size - 1;
    }

    void Insert(int id, Object* object)
    {
        // Probing stops at the first empty slot or at the id itself, so inserting an id again
        // replaces its object. The id 0 must not be inserted: its slot would still count as empty.
        size_t i = Hash()(id) & m_Mask;
        while (m_Slots[i].id != kEmpty && m_Slots[i].id != id)
            i = (i + 1) & m_Mask;
        m_Slots[i] = Slot{id, object};
    }

    Object* Find(int id) const
    {
        // The loop has no bound of its own and relies on meeting the id or an empty slot. As
        // nothing is ever removed, an empty slot proves the id absent. For id 0 the first test
        // already matches an empty slot and returns its null object.
        for (size_t i = Hash()(id) & m_Mask;; i = (i + 1) & m_Mask)
        {
            const Slot& slot = m_Slots[i];
            if (slot.id == id)
                return slot.object;
            if (slot.id == kEmpty)
                return nullptr;
        }
    }

private:
    // No object has the id 0.
    static constexpr int kEmpty = 0;
    struct Slot
    {
        int id;
        Object* object;
    };
    std::vector<Slot> m_Slots;
    size_t m_Mask = 0;
};

struct World
{
    // The entry at an index here belongs to the one at the same index in liveObjects. The check in
    // Resolving depends on that pairing.
    std::vector<int> liveIDs;
    std::vector<int> deadIDs;
    std::vector<Object*> liveObjects;
    std::unordered_map<int, Object*> unorderedMap;
    OpenAddressingMap<IdentityHash> openByID;
    OpenAddressingMap<InstanceIDHashFunctor> openByMix;

    explicit World(int count) : openByID(count), openByMix(count)
    {
        ConstantStringManager::StaticInitialize();
        EventManager::StaticInitialize();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        for (int i = 0; i < count; ++i)
        {
            // Live and dead objects are made in turn, so with ids handed out in sequence the
            // misses lie among the hits, not in a range of their own.
            Object* live = Object::Produce(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
            Object* dead = Object::Produce(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
            liveIDs.push_back(live->GetInstanceID());
            // The dead object's id has to be read before the object is destroyed below. It goes
            // into none of the reference maps.
            deadIDs.push_back(dead->GetInstanceID());
            liveObjects.push_back(live);
            unorderedMap[live->GetInstanceID()] = live;
            openByID.Insert(live->GetInstanceID(), live);
            openByMix.Insert(live->GetInstanceID(), live);
            DestroySingleObject(dead);
        }
    }
    ~World()
    {
        // The remaining objects go first, while the object table and the classes are still up; the
        // rest is then taken down in roughly the reverse of the constructor's order.
        for (int id : liveIDs)
            DestroySingleObject(Object::IDToPointerNoThreadCheck(id));
        Object::CleanupAllClasses();
        BaseObjectManager::StaticDestroy();
        EventManager::StaticDestroy();
        ConstantStringManager::StaticCleanup();
    }
};

// The class test of a pointer to an EditorExtension.
EditorExtension* OfClass(Object* object)
{
    // The null test has to come first, since a miss hands in null and IsDerivedFrom is called on
    // the object.
    return object != nullptr && object->IsDerivedFrom(EditorExtension::kClassID) ? static_cast<EditorExtension*>(object)
                                                                                 : nullptr;
}

struct ByPPtr
{
    // The world is not used: the PPtr is built from the id alone, and its conversion to a plain
    // pointer does the lookup and the class test.
    EditorExtension* operator()(const World&, int id) const { return PPtr<EditorExtension>(id); }
};
struct ByUnorderedMap
{
    EditorExtension* operator()(const World& world, int id) const
    {
        const auto it = world.unorderedMap.find(id);
        return OfClass(it == world.unorderedMap.end() ? nullptr : it->second);
    }
};
struct ByOpenAddressingID
{
    EditorExtension* operator()(const World& world, int id) const { return OfClass(world.openByID.Find(id)); }
};
struct ByOpenAddressingMix
{
    EditorExtension* operator()(const World& world, int id) const { return OfClass(world.openByMix.Find(id)); }
};

// Resolve is a stateless functor type, not a function pointer, so the compiler can inline each
// lookup into the timed loop.
template <class Resolve>
void Resolving(benchmark::State& state)
{
    World world(static_cast<int>(state.range(0)));
    const bool hit = state.range(1) != 0;
    const std::vector<int>& ids = hit ? world.liveIDs : world.deadIDs;
    const Resolve resolve;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // For a hit the result must be the very object made for that id, for a miss null. This
        // pass also touches every id once before timing.
        if (resolve(world, ids[i]) != (hit ? world.liveObjects[i] : nullptr))
        {
            state.SkipWithError("an id resolved to another object");
            return;
        }
    }
    for (auto _ : state)
        for (int id : ids)
            benchmark::DoNotOptimize(resolve(world, id));
    // Counts single lookups: 10 iterations over 1,000 ids are 10,000 items.
    state.SetItemsProcessed(state.iterations() * ids.size());
}

void ResolvePPtr(benchmark::State& state) { Resolving<ByPPtr>(state); }
void ReferenceUnorderedMap(benchmark::State& state) { Resolving<ByUnorderedMap>(state); }
void ReferenceOpenAddressingByID(benchmark::State& state) { Resolving<ByOpenAddressingID>(state); }
void ReferenceOpenAddressingByMix(benchmark::State& state) { Resolving<ByOpenAddressingMix>(state); }

// Arguments: object count, 1 for hits / 0 for misses.
BENCHMARK(ResolvePPtr)->ArgsProduct({{1000, 50000}, {1, 0}});
BENCHMARK(ReferenceUnorderedMap)->ArgsProduct({{1000, 50000}, {1, 0}});
BENCHMARK(ReferenceOpenAddressingByID)->ArgsProduct({{1000, 50000}, {1, 0}});
BENCHMARK(ReferenceOpenAddressingByMix)->ArgsProduct({{1000, 50000}, {1, 0}});
}  // namespace

int main(int argc, char** argv)
{
    std::vector<vexel::bench::MedianRatio> ratios;
    const struct
    {
        const char* name;
        const char* benchmark;
    } references[] = {{"unordered_map", "ReferenceUnorderedMap"},
                      {"open addressing, id as hash", "ReferenceOpenAddressingByID"},
                      {"open addressing, the table's hash", "ReferenceOpenAddressingByMix"}};
    for (const char* count : {"1000", "50000"})
        for (const char* hit : {"1", "0"})
            for (const auto& reference : references)
            {
                // Google Benchmark appends the arguments to a run's name, so this must give the
                // same text, such as "/1000/1" for hits among 1,000 objects. The counts and flags
                // here have to match the ArgsProduct lists above.
                const std::string args = std::string("/") + count + "/" + hit;
                ratios.push_back({std::string("Resolving ") + (std::string(count) == "1000" ? "1,000" : "50,000") +
                                      " persistent pointers (" + (hit[0] == '1' ? "hits" : "misses") +
                                      "), engine / " + reference.name,
                                  {"ResolvePPtr" + args},
                                  {reference.benchmark + args}});
            }
    return vexel::bench::RunBenchmarks(argc, argv, ratios);
}
