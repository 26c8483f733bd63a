// One frame of 1,000 closest-hit ray casts (a group mask that skips one
// layer in four) against 2,000 static colliders (boxes, spheres and
// capsules on a 50 x 40 grid, 1.25 apart): through the engine's layer (the
// physics manager over collider components on game objects), through the
// physics kit, and made on the rigid-body library directly with the same
// shapes, the same exact convex ray test and the same mask filter. All
// sides' hits are compared ray by ray before timing; the ratios of the
// medians are printed at the end.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/Physics/DynamicsBenchmarkWorld.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"

namespace
{
constexpr int kColumns = 50;
constexpr int kRows = 40;
constexpr int kRays = 1000;
constexpr float kSpacing = 1.25f;
// Every bit but bit 3 is set (0xFFFFFFF7), so colliders on layer 3 are passed through by all three
// sides.
constexpr uint32_t kMask = 0xFFFFFFFFu & ~(1u << 3);

// The size is a box's half extent and the radius of a sphere or capsule; a capsule's cylinder is
// two sizes long. Each side converts this to its own library's convention, and the hits agree only
// while those conversions match.
struct BenchCollider
{
    PhysicsKit::ShapeType type;
    float x, y, z;
    float size;
    uint16_t layer;
};

std::vector<BenchCollider> MakeColliders()
{
    std::vector<BenchCollider> colliders;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            // Everything about a collider follows from this index, so each side gets the same
            // scene. Index 5, for example, is a capsule at x 6.25, y 0.5 and z 0, of size 0.4 on
            // layer 5. Sizes stay at or below 0.6, so neighbours are at most 1.2 wide together and
            // never touch at a spacing of 1.25.
            const int i = r * kColumns + c;
            const PhysicsKit::ShapeType type =
                i % 3 == 0 ? PhysicsKit::kShapeBox : (i % 3 == 1 ? PhysicsKit::kShapeSphere : PhysicsKit::kShapeCapsule);
            colliders.push_back({type, kSpacing * static_cast<float>(c), 0.1f * static_cast<float>(i % 7),
                                 kSpacing * static_cast<float>(r), 0.4f + 0.05f * static_cast<float>(i % 5),
                                 static_cast<uint16_t>(i % 4 == 0 ? 3 : i % 8)});
        }
    return colliders;
}

struct BenchRay
{
    float ox, oy, oz, dx, dy, dz;
};

std::vector<BenchRay> MakeRays()
{
    // Slanted rays from above the grid, spread by a fixed sequence.
    std::vector<BenchRay> rays;
    // A fixed seed gives the same rays on every run. The order of the draws matters too: dx, dz,
    // then the origin's x and z, which the braces below evaluate from left to right.
    uint32_t seed = 12345;
    auto next = [&]() { return NextBenchmarkUniform(seed); };
    for (int i = 0; i < kRays; ++i)
    {
        float dx = next() - 0.5f, dy = -1.0f, dz = next() - 0.5f;
        // With dy at -1 the length is at least 1, so the divisions below are well defined. Unit
        // directions also make the distances of the three sides comparable.
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Origins cover x from 0 to 62.5 and z from 0 to 50 at height 20. Even the most slanted
        // ray reaches height 0 after about 24.5 units, well within the 100 each side casts.
        rays.push_back({next() * kSpacing * kColumns, 20.0f, next() * kSpacing * kRows, dx / len, dy / len, dz / len});
    }
    return rays;
}

struct KitSide
{
    std::unique_ptr<PhysicsKit::Scene> scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    explicit KitSide(const std::vector<BenchCollider>& colliders)
    {
        for (const BenchCollider& c : colliders)
        {
            PhysicsKit::ActorDesc desc;
            desc.globalPose.position = {c.x, c.y, c.z};
            PhysicsKit::ShapeDesc shape;
            shape.type = c.type;
            // The dimensions are filled in alike for every type. The height of two sizes is the
            // capsule's cylinder without its caps.
            shape.halfExtents = {c.size, c.size, c.size};
            shape.radius = c.size;
            shape.height = c.size * 2.0f;
            shape.group = c.layer;
            desc.shapes.push_back(shape);
            scene->createActor(desc);
        }
    }
    float Cast(const BenchRay& r)
    {
        PhysicsKit::RaycastHit hit;
        const PhysicsKit::Ray ray{{r.ox, r.oy, r.oz}, {r.dx, r.dy, r.dz}};
        // A hit's distance is not negative, so -1 marks a miss. All three Cast methods keep to
        // this, and CheckBothSides tells hit from miss by the sign.
        return scene->raycastClosestShape(ray, PhysicsKit::kAllShapes, hit, kMask, 100.0f) ? hit.distance : -1.0f;
    }
};

struct DirectSide
{
    btDefaultCollisionConfiguration config;
    // The dispatcher takes the configuration's address and the world takes those of all three, so
    // these members have to stay declared in this order.
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<int> layers;

    explicit DirectSide(const std::vector<BenchCollider>& colliders)
    {
        for (const BenchCollider& c : colliders)
        {
            std::unique_ptr<btCollisionShape> shape;
            if (c.type == PhysicsKit::kShapeBox)
            {
                shape = std::make_unique<btBoxShape>(btVector3(c.size, c.size, c.size));
                // For the sizes used here, 0.4 to 0.6, a tenth is 0.04 to 0.06, so the margin
                // comes to about 0.04. The cap would matter only for smaller boxes.
                shape->setMargin(std::min(0.04f, c.size * 0.1f));
            }
            else if (c.type == PhysicsKit::kShapeSphere)
                shape = std::make_unique<btSphereShape>(c.size);
            else
                shape = std::make_unique<btCapsuleShape>(c.size, c.size * 2.0f);
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
            // The user index carries the layer to needsCollision, which sees only the object.
            object->setUserIndex(c.layer);
            // Static objects are set not to pair with one another. The ray casts do not depend on
            // these filters, since MaskedClosest replaces the callback's own group test.
            world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            // Bullet keeps raw pointers to the shape and the object, so these vectors own them.
            // Moving a unique_ptr leaves its object where it is, so the pointers stay valid as the
            // vectors grow.
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(object));
        }
        world.updateAabbs();
    }
    // Filters by layer before the exact shape test. Layer 3 shifts the cleared bit of kMask down
    // and is skipped; layer 5 gives 1 and is tested. A layer must be below 32 for the shift to be
    // defined.
    struct MaskedClosest : btCollisionWorld::ClosestRayResultCallback
    {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            return (kMask >> object->getUserIndex()) & 1u;
        }
    };
    float Cast(const BenchRay& r)
    {
        const btVector3 from(r.ox, r.oy, r.oz);
        const btVector3 to = from + btVector3(r.dx, r.dy, r.dz) * 100.0f;
        MaskedClosest cb(from, to);
        // Has to be set before rayTest, which reads the flags to choose the GJK convex cast over
        // its default ray test for convex shapes.
        cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        world.rayTest(from, to, cb);
        // The fraction runs along a segment of 100 units, so 0.2 is a distance of 20.
        return cb.hasHit() ? cb.m_closestHitFraction * 100.0f : -1.0f;
    }
};

// The engine's side: one game object with a collider component per
// collider, the manager's ray cast with the layer mask.
struct EngineSide
{
    // Constructed before the constructor's body runs, so the object model and the physics manager
    // are up when the first Node is made.
    DynamicsBenchmarkWorld world;

    explicit EngineSide(const std::vector<BenchCollider>& colliders)
    {
        for (const BenchCollider& c : colliders)
        {
            // The box's size is its full edge, twice the half extent that the other two sides
            // take.
            Vexel::GameObject& go = world.Node(Vector3f(c.x, c.y, c.z), c.layer);
            if (c.type == PhysicsKit::kShapeBox)
                static_cast<BoxCollider*>(Vexel::AddComponent(go, BoxCollider::kClassID, nullptr, nullptr))
                    ->SetSize(Vector3f(2.0f * c.size, 2.0f * c.size, 2.0f * c.size));
            else if (c.type == PhysicsKit::kShapeSphere)
                static_cast<SphereCollider*>(Vexel::AddComponent(go, SphereCollider::kClassID, nullptr, nullptr))
                    ->SetRadius(c.size);
            else
            {
                // The engine's capsule height includes both caps: at size 0.5, a cylinder of 1 and
                // two caps of 0.5 make 2, four times the size.
                auto* capsule =
                    static_cast<CapsuleCollider*>(Vexel::AddComponent(go, CapsuleCollider::kClassID, nullptr, nullptr));
                capsule->SetRadius(c.size);
                capsule->SetHeight(4.0f * c.size);  // the kit's cylinder of 2 sizes between the caps
            }
        }
    }
    float Cast(const BenchRay& r)
    {
        RaycastHit hit;
        const Ray ray(Vector3f(r.ox, r.oy, r.oz), Vector3f(r.dx, r.dy, r.dz));
        // The cast only changes the type: the mask becomes -9, which has the same bits.
        return world.manager->Raycast(ray, 100.0f, hit, static_cast<int>(kMask)) ? hit.m_Distance : -1.0f;
    }
};

struct Fixture
{
    // Members are initialized in order of declaration, so the colliders have to come before the
    // three sides built from them.
    std::vector<BenchCollider> colliders = MakeColliders();
    std::vector<BenchRay> rays = MakeRays();
    KitSide kit{colliders};
    DirectSide direct{colliders};
    EngineSide engine{colliders};
};

Fixture& GetFixture()
{
    // Built once, on the first call, and shared by the check and all the benchmarks. The
    // benchmarks fetch it before their timed loops, so building the scenes is never timed.
    static Fixture fixture;
    return fixture;
}

bool CheckBothSides()
{
    Fixture& f = GetFixture();
    int hits = 0;
    for (size_t i = 0; i < f.rays.size(); ++i)
    {
        const float a = f.kit.Cast(f.rays[i]);
        const float b = f.direct.Cast(f.rays[i]);
        const float e = f.engine.Cast(f.rays[i]);
        // The library's result is the reference for the other two. The sign tests catch a hit on
        // one side against a miss on another; two misses are both -1 and pass. Distances may
        // differ by 0.01, as the sides need not round alike.
        if ((a < 0) != (b < 0) || std::fabs(a - b) > 1e-2f || (e < 0) != (b < 0) || std::fabs(e - b) > 1e-2f)
        {
            std::printf("ray %zu: the engine hit at %g, the kit at %g, the library at %g\n", i, e, a, b);
            return false;
        }
        hits += a >= 0;
    }
    // A frame that mostly missed would time nothing of interest.
    if (hits < kRays / 4 || hits == kRays)
    {
        // Reached with fewer than 250 hits, or with all 1,000.
        std::printf("%d of %d rays hit: the scene does not exercise both hits and misses\n", hits, kRays);
        return false;
    }
    std::printf("all sides agree on %d rays (%d hits)\n", kRays, hits);
    return true;
}

// Side is a template parameter, so each Cast is called directly and no virtual call is added to
// the times.
template <class Side>
void RunFrames(benchmark::State& state, Side& side)
{
    const std::vector<BenchRay>& rays = GetFixture().rays;
    for (auto _ : state)
    {
        // Summing the distances makes every cast's result count, so that the compiler cannot drop
        // the casts.
        float sum = 0.0f;
        for (const BenchRay& r : rays)
            sum += side.Cast(r);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_KitFrame(benchmark::State& state) { RunFrames(state, GetFixture().kit); }
BENCHMARK(BM_KitFrame)->Unit(benchmark::kMicrosecond);

void BM_DirectFrame(benchmark::State& state) { RunFrames(state, GetFixture().direct); }
BENCHMARK(BM_DirectFrame)->Unit(benchmark::kMicrosecond);

void BM_EngineFrame(benchmark::State& state) { RunFrames(state, GetFixture().engine); }
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
}  // namespace

// The names given to Measure have to match the functions registered above. Both ratios divide by
// the direct library's frame, and CheckBothSides is handed over as the comparison to make before
// timing.
int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(argc, argv,
                                       {{"kit / direct library, 1000 ray casts over 2000 colliders",
                                         vexel::bench::Measure("BM_KitFrame"), vexel::bench::Measure("BM_DirectFrame")},
                                        {"engine layer / direct library, 1000 ray casts over 2000 collider components",
                                         vexel::bench::Measure("BM_EngineFrame"), vexel::bench::Measure("BM_DirectFrame")}},
                                       CheckBothSides);
}
