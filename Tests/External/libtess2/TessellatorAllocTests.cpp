// The tessellator under custom allocators: every allocation goes through
// the callbacks, every block comes back, and a failed allocation anywhere
// gives a clean 0 result instead of a crash or a leak.
#include "External/libtess2/Tessellator.h"
#include "Tests/External/libtess2/TessTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_External_libtess2_TessellatorAllocTests
{
using namespace tesstest;

namespace
{
// Counts blocks and can refuse the allocation with a given number.
struct CountingHeap
{
    int calls = 0;
    int failAt = -1; // allocation number to refuse, -1 for none
    std::set<void*> live;

    static void* Allocate(void* user, size_t size)
    {
        CountingHeap* h = static_cast<CountingHeap*>(user);
        if (h->calls++ == h->failAt)
            return nullptr;
        void* p = std::malloc(size);
        h->live.insert(p);
        return p;
    }
    static void* Reallocate(void* user, void* block, size_t size)
    {
        CountingHeap* h = static_cast<CountingHeap*>(user);
        if (h->calls++ == h->failAt)
            return nullptr;
        h->live.erase(block);
        void* p = std::realloc(block, size);
        h->live.insert(p);
        return p;
    }
    static void Free(void* user, void* block)
    {
        CountingHeap* h = static_cast<CountingHeap*>(user);
        EXPECT_EQ(h->live.erase(block), 1u) << "freed a block it did not hand out";
        std::free(block);
    }

    TESSalloc Settings()
    {
        TESSalloc a{};
        a.allocate = Allocate;
        a.reallocate = Reallocate;
        a.free = Free;
        a.userData = this;
        return a;
    }
};

// A pentagram beside a square with a hole, and a {21/10} star polygon:
// crossings, nesting, and 189 crossings in one contour.
std::vector<Contour> Workload()
{
    std::vector<Contour> contours = {{{0, 0}, {4, 10}, {8, 0}, {-2, 6}, {10, 6}},
                                     {{20, 0}, {30, 0}, {30, 10}, {20, 10}},
                                     {{22, 2}, {28, 2}, {28, 8}, {22, 8}}};
    Contour star;
    for (int i = 0; i < 21; ++i)
    {
        const double a = 2 * M_PI * (i * 10 % 21) / 21;
        star.push_back({50 + 10 * std::cos(a), 5 + 10 * std::sin(a)});
    }
    contours.push_back(star);
    return contours;
}
} // namespace

TEST(TessellatorAlloc, EveryBlockGoesThroughTheCallbacksAndComesBack)
{
    CountingHeap heap;
    const TESSalloc settings = heap.Settings();
    const Result r = Tessellate(Workload(), {}, &settings);
    ASSERT_EQ(r.rc, 1);
    EXPECT_NEAR(TotalSignedArea(r), ReferenceArea(Workload(), TESS_WINDING_ODD), 1e-3);
    EXPECT_GT(heap.calls, 0);
    EXPECT_TRUE(heap.live.empty());
}

TEST(TessellatorAlloc, AnyFailedAllocationGivesACleanZeroResult)
{
    CountingHeap probe;
    {
        const TESSalloc settings = probe.Settings();
        ASSERT_EQ(Tessellate(Workload(), {}, &settings).rc, 1);
    }
    const int total = probe.calls;
    ASSERT_GT(total, 5);

    for (int failAt = 0; failAt < total; ++failAt)
    {
        for (int type : {TESS_POLYGONS, TESS_CONNECTED_POLYGONS, TESS_BOUNDARY_CONTOURS})
        {
            CountingHeap heap;
            heap.failAt = failAt;
            const TESSalloc settings = heap.Settings();
            TESStesselator* tess = tessNewTess(&settings);
            if (tess)
            {
                Options o;
                o.elementType = type;
                o.polySize = 6;
                const int rc = AddAndTessellate(tess, Workload(), o);
                if (rc == 0)
                {
                    EXPECT_EQ(tessGetElementCount(tess), 0) << failAt;
                    EXPECT_EQ(tessGetVertexCount(tess), 0) << failAt;
                    EXPECT_EQ(tessGetElements(tess), nullptr) << failAt;
                    EXPECT_EQ(tessGetVertices(tess), nullptr) << failAt;
                }
                // Once memory is back, the same tessellator works again.
                heap.failAt = -1;
                EXPECT_EQ(AddAndTessellate(tess, {{{0, 0}, {1, 0}, {0, 1}}}, o), 1) << failAt;
                EXPECT_EQ(tessGetElementCount(tess), 1) << failAt;
                tessDeleteTess(tess);
            }
            EXPECT_TRUE(heap.live.empty()) << "leak after failing allocation " << failAt;
        }
    }
}

TEST(TessellatorAlloc, TinyAndHugeBucketSizesAreClamped)
{
    for (int size : {1, 16, 5000, 100000})
    {
        CountingHeap heap;
        TESSalloc settings = heap.Settings();
        settings.meshEdgeBucketSize = settings.meshVertexBucketSize = settings.meshFaceBucketSize = size;
        settings.dictNodeBucketSize = settings.regionBucketSize = size;
        const Result r = Tessellate(Workload(), {}, &settings);
        ASSERT_EQ(r.rc, 1) << size;
        EXPECT_NEAR(TotalSignedArea(r), ReferenceArea(Workload(), TESS_WINDING_ODD), 1e-3) << size;
        EXPECT_TRUE(heap.live.empty());
    }
}
}  // namespace file_External_libtess2_TessellatorAllocTests
