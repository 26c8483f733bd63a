// 500 dynamic boxes on a static floor, stepped once per frame through the
// engine's 2D physics (the fixed step with its pose write-back to the
// transforms and the contact report) against the same world built and
// stepped on Box2D directly, the reference. Both sides run the same number
// of steps from the same start, and their piles are compared before timing.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DRegistration.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
constexpr int kBodies = 500;
// 500 boxes in rows of 25 make 20 rows.
constexpr int kColumns = 25;
constexpr int kSteps = 600;
// A collapsing pile is chaotic: rounding apart, the two sides drift apart
// after a second or so. The check compares them while they still agree.
constexpr int kCheckSteps = 30;
constexpr float kSpacing = 0.6f;
constexpr float kBoxSize = 0.5f;
// Only the Box2D side is given this step. The engine side advances by whatever FixedUpdate uses,
// so the two must agree for the comparison to hold.
constexpr float kTimestep = 0.02f;

// Both sides place box i here, so they start identical. The integer division 25 / 2 gives 12,
// which centres the columns on x = 0: box 0 starts at (-7.2, 1) and box 499, in column 24 of row
// 19, at (7.2, 12.4). Spacing 0.6 against a box of 0.5 leaves gaps of 0.1, so no boxes overlap at
// the start.
Vector2f StartOf(int i) { return Vector2f((i % kColumns - kColumns / 2) * kSpacing, 1.f + (i / kColumns) * kSpacing); }

// Brings the engine runtime up for its own lifetime and holds the scene built in it. The runtime
// lives in static state, so two instances must not exist at once; each user keeps one in a local
// scope.
struct Engine
{
    Engine()
    {
        ConstantStringManager::StaticInitialize();
        EventManager::StaticInitialize();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        RegisterPhysics2DModuleOnlyClasses();
        Object::InitializeAllClasses();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
        // Made only after the classes are registered and initialised, since Produce looks the type
        // up by its class ID.
        settings = static_cast<Physics2DSettings*>(
            Object::Produce(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
    }
    ~Engine()
    {
        // Game objects go first, through the high-level path, while the class and component tables
        // are still up. The sweep further down then deletes the objects that are left.
        std::vector<Object*> objects;
        Object::FindObjectsOfType(Vexel::GameObject::kClassID, &objects, true);
        for (Object* object : objects)
            Vexel::DestroyObjectHighLevel(object);
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
        ComponentRequirements::StaticDestroy();
        // The pointers in the list refer to game objects already destroyed, so it is emptied
        // before being filled again.
        objects.clear();
        Object::FindObjectsOfType(Object::kClassID, &objects, true);
        LockObjectCreation();
        for (Object* object : objects)
            delete_object_internal(object);
        UnlockObjectCreation();
        Object::CleanupAllClasses();
        // These three go down in the reverse of the order in which the constructor brought them
        // up.
        BaseObjectManager::StaticDestroy();
        EventManager::StaticDestroy();
        ConstantStringManager::StaticCleanup();
    }

    Vexel::GameObject& Node(const Vector2f& position)
    {
        Vexel::GameObject& go = *static_cast<Vexel::GameObject*>(
            Object::Produce(Vexel::GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        Vexel::AddComponent(go, Transform::kClassID, nullptr, nullptr);
        go.Activate();
        go.QueryComponent<Transform>()->SetPosition(Vector3f(position.x, position.y, 0));
        return go;
    }

    void BuildScene()
    {
        // The floor has no Rigidbody2D, which keeps it static. Centred at y = -0.5 and 1 high, it
        // has its top at y = 0, like the floor in DirectWorld.
        Vexel::GameObject& floor = Node(Vector2f(0, -0.5f));
        auto* floorBox = static_cast<BoxCollider2D*>(Vexel::AddComponent(floor, BoxCollider2D::kClassID, nullptr, nullptr));
        floorBox->SetSize(Vector2f(200, 1));
        floorBox->RecreateCollider(false, nullptr);
        for (int i = 0; i < kBodies; ++i)
        {
            Vexel::GameObject& go = Node(StartOf(i));
            auto* rigidbody = static_cast<Rigidbody2D*>(Vexel::AddComponent(go, Rigidbody2D::kClassID, nullptr, nullptr));
            // Resting boxes stay in the simulation, so late steps still work on all 500, matching
            // allowSleep = false on the other side.
            rigidbody->SetSleepMode(kNeverSleep2D);
            auto* box = static_cast<BoxCollider2D*>(Vexel::AddComponent(go, BoxCollider2D::kClassID, nullptr, nullptr));
            box->SetSize(Vector2f(kBoxSize, kBoxSize));
            box->RecreateCollider(false, nullptr);
            bodies.push_back(rigidbody);
        }
    }

    // Reads the transforms, not the bodies, so the result depends on the pose write-back. With no
    // bodies it is 0 / 0, a NaN, so BuildScene has to come first.
    float MeanHeight() const
    {
        double sum = 0;
        for (const Rigidbody2D* rigidbody : bodies)
            sum += rigidbody->GetGameObject().QueryComponent<Transform>()->GetPosition().y;
        return float(sum / bodies.size());
    }

    Physics2DSettings* settings = nullptr;
    // Not owned: the pointers are valid until the destructor destroys the game objects.
    std::vector<Rigidbody2D*> bodies;
};

// The same pile on Box2D alone: boxes of mass 1 (density 4 on an area of
// 0.25), the default friction of colliders without a material, no sleep.
struct DirectWorld
{
    // Gravity, damping, friction and the solver iterations are written out by hand on this side,
    // while BuildScene leaves them at the engine's defaults. If those defaults change, these
    // values have to follow.
    DirectWorld() : world(b2Vec2(0.f, -9.81f))
    {
        b2BodyDef floorDef;
        b2Body* floor = world.CreateBody(&floorDef);
        b2PolygonShape floorShape;
        // SetAsBox takes half extents, so this is the same 200 by 1 floor.
        floorShape.SetAsBox(100.f, 0.5f, b2Vec2(0.f, -0.5f), 0.f);
        b2FixtureDef floorFixture;
        floorFixture.shape = &floorShape;
        floorFixture.friction = 0.4f;
        floor->CreateFixture(&floorFixture);
        for (int i = 0; i < kBodies; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(StartOf(i).x, StartOf(i).y);
            def.angularDamping = 0.05f;
            def.allowSleep = false;
            b2Body* body = world.CreateBody(&def);
            // CreateFixture copies the shape, so a local one is enough.
            b2PolygonShape shape;
            shape.SetAsBox(kBoxSize * 0.5f, kBoxSize * 0.5f);
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.density = 1.f / (kBoxSize * kBoxSize);
            fixture.friction = 0.4f;
            body->CreateFixture(&fixture);
            bodies.push_back(body);
        }
    }

    float MeanHeight() const
    {
        double sum = 0;
        for (const b2Body* body : bodies)
            sum += body->GetPosition().y;
        return float(sum / bodies.size());
    }

    b2World world;
    // The world owns these bodies and frees them with itself.
    std::vector<b2Body*> bodies;
};

void Physics2DLayerStep500Bodies(benchmark::State& state)
{
    Engine engine;
    engine.BuildScene();
    Physics2DManager& manager = *GetPhysics2DManager();
    // The pile is not reset between iterations: the 600 timed steps follow it from the fall
    // onwards, with set-up outside the timing.
    for (auto _ : state)
        manager.FixedUpdate();
    benchmark::DoNotOptimize(engine.MeanHeight());
}

void ReferenceBox2DStep500Bodies(benchmark::State& state)
{
    DirectWorld direct;
    for (auto _ : state)
        direct.world.Step(kTimestep, 8, 3);
    benchmark::DoNotOptimize(direct.MeanHeight());
}

// Both piles after the same steps: every box above the floor, and the same
// mean height to a centimetre.
bool CheckBothPiles()
{
    float layer = 0.f, reference = 0.f, lowestLayer = 1e9f;
    {
        // The block ends the engine's life before the benchmarks start their own.
        Engine engine;
        engine.BuildScene();
        for (int i = 0; i < kCheckSteps; ++i)
            GetPhysics2DManager()->FixedUpdate();
        layer = engine.MeanHeight();
        for (const Rigidbody2D* rigidbody : engine.bodies)
        {
            // Checks that the write-back reached the transform, since the mean height relies on
            // it.
            const b2Vec2 p = rigidbody->GetBody()->GetPosition();
            const float y = rigidbody->GetGameObject().QueryComponent<Transform>()->GetPosition().y;
            if (std::fabs(p.y - y) > 1e-5f)
            {
                std::printf("transform %g and body %g disagree\n", double(y), double(p.y));
                return false;
            }
            lowestLayer = std::min(lowestLayer, y);
        }
    }
    {
        DirectWorld direct;
        // 30 steps are 0.6 s. The bottom row falls 0.75 m to rest at 0.25, which takes about 0.39
        // s, so the compared state already includes contacts.
        for (int i = 0; i < kCheckSteps; ++i)
            direct.world.Step(kTimestep, 8, 3);
        reference = direct.MeanHeight();
    }
    std::printf("mean height after %d steps: layer %.4f, direct %.4f; lowest box %.4f\n", kCheckSteps, double(layer),
                double(reference), double(lowestLayer));
    // A NaN height slips through both the tolerance test and std::min above, but it makes the mean
    // NaN, which isfinite catches.
    return std::isfinite(layer) && lowestLayer > 0.f && std::fabs(layer - reference) < 0.01f && layer < reference + 1.f;
}
}

// The fixed count gives both sides the same stretch of the collapse. It also becomes part of the
// benchmark's name, so the "iterations:600" strings in main must change along with kSteps.
BENCHMARK(Physics2DLayerStep500Bodies)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReferenceBox2DStep500Bodies)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(argc, argv,
                                       {{"500 dynamic 2D bodies per step, engine layer / Box2D directly",
                                         {"Physics2DLayerStep500Bodies/iterations:600"},
                                         {"ReferenceBox2DStep500Bodies/iterations:600"}}},
                                       &CheckBothPiles);
}
