// 100 fixed steps of 500 balls (radius 0.2, 1 kg, 15 m/s in fixed
// pseudo-random directions, no gravity, no friction, fully elastic) bouncing
// off each other and the walls of a closed 20 m box (walls 0.5 m thick),
// with continuous collision detection off and on: through the engine's layer
// (the physics manager over rigid-body and collider components), through the
// physics kit (a skeleton at half the ball's size swept against walls and
// balls), and made on the rigid-body library directly with the same shapes
// (its own swept sphere of half the radius, against everything). Each side
// sweeps every ball moving further than its radius in a step (0.3 m at full
// speed): the kit and the library by that threshold, the engine's bodies
// every step they move. Every run starts from the same places and
// velocities (set outside the timing), so that each side times the same
// stretch of the scene: the library's own continuous detection takes energy
// from the balls, which would otherwise make its scene ever slower and
// emptier. Before timing each side's run must keep every ball in the box
// and the energy within bounds. The ratios of the medians are printed at
// the end, and each side's cost of its continuous detection.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/Physics/DynamicsBenchmarkWorld.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace
{
constexpr int kBalls = 500;
constexpr float kRadius = 0.2f;
constexpr float kSpeed = 15.0f;
constexpr float kStep = 0.02f;
constexpr float kInside = 10.0f;       // the box's inner half size
constexpr float kWallHalf = 0.25f;     // half a wall's thickness
constexpr int kSteps = 100;

struct Ball
{
    float x, y, z, vx, vy, vz;
};

std::vector<Ball> MakeBalls()
{
    std::vector<Ball> balls;
    uint32_t seed = 2024;
    auto next = [&]() { return NextBenchmarkUniform(seed); };
    for (int i = 0; i < kBalls; ++i)
    {
        const int a = i % 10, b = (i / 10) % 10, c = i / 100;
        float dx = next() - 0.5f, dy = next() - 0.5f, dz = next() - 0.5f;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz) + 1e-6f;
        dx *= kSpeed / length;
        dy *= kSpeed / length;
        dz *= kSpeed / length;
        balls.push_back({-7.2f + 1.6f * a, -3.2f + 1.6f * c, -7.2f + 1.6f * b, dx, dy, dz});
    }
    return balls;
}

// The six walls: centre and half extents.
struct Wall
{
    float x, y, z, hx, hy, hz;
};

std::vector<Wall> MakeWalls()
{
    const float out = kInside + kWallHalf, span = kInside + 2.0f * kWallHalf;
    return {{out, 0, 0, kWallHalf, span, span},  {-out, 0, 0, kWallHalf, span, span},
            {0, out, 0, span, kWallHalf, span},  {0, -out, 0, span, kWallHalf, span},
            {0, 0, out, span, span, kWallHalf},  {0, 0, -out, span, span, kWallHalf}};
}

// Every ball in the box, and the energy neither grown by more than a tenth
// nor fallen below half the start's (the library's own continuous detection
// stops a ball at its impact and its contact then takes up to a third of
// the energy over the steps checked).
bool Contained(const char* side, const std::vector<Ball>& start, const std::vector<Ball>& now)
{
    double before = 0.0, after = 0.0;
    int outside = 0;
    for (size_t i = 0; i < now.size(); ++i)
    {
        const Ball& b = now[i];
        outside += std::fabs(b.x) > kInside || std::fabs(b.y) > kInside || std::fabs(b.z) > kInside ||
                   !std::isfinite(b.x + b.y + b.z);
        before += 0.5 * (start[i].vx * start[i].vx + start[i].vy * start[i].vy + start[i].vz * start[i].vz);
        after += 0.5 * (b.vx * b.vx + b.vy * b.vy + b.vz * b.vz);
    }
    if (outside != 0 || after > 1.1 * before || after < 0.5 * before)
    {
        std::printf("%s: %d balls left the box, the energy went from %.1f to %.1f J\n", side, outside, before, after);
        return false;
    }
    std::printf("%s: all %zu balls in the box, energy %.1f J from %.1f J\n", side, now.size(), after, before);
    return true;
}

PhysicsKit::MaterialDesc Elastic()
{
    PhysicsKit::MaterialDesc m;
    m.dynamicFriction = m.staticFriction = 0.0f;
    m.restitution = 1.0f;
    return m;
}

struct KitSide
{
    std::unique_ptr<PhysicsKit::Scene> scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    std::vector<PhysicsKit::Actor*> actors;

    explicit KitSide(bool continuous)
    {
        scene->setGravity({0, 0, 0});
        scene->loadFromDesc(0, Elastic());
        for (const Wall& w : MakeWalls())
        {
            PhysicsKit::ActorDesc desc;
            desc.globalPose.position = {w.x, w.y, w.z};
            PhysicsKit::ShapeDesc box;
            box.halfExtents = {w.hx, w.hy, w.hz};
            desc.shapes.push_back(box);
            scene->createActor(desc);
        }
        // The sphere collider's skeleton: an octahedron of half the radius.
        const float r = 0.5f * kRadius;
        const auto skeleton =
            PhysicsKit::CreateCCDSkeleton({{0, -r, 0}, {-r, 0, 0}, {0, 0, -r}, {r, 0, 0}, {0, 0, r}, {0, r, 0}},
                                          {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4});
        for (const Ball& b : MakeBalls())
        {
            PhysicsKit::ActorDesc desc;
            desc.dynamic = true;
            desc.globalPose.position = {b.x, b.y, b.z};
            desc.body.linearVelocity = {b.vx, b.vy, b.vz};
            desc.body.angularDamping = 0.0f;
            desc.body.ccdMotionThreshold = kRadius;
            PhysicsKit::ShapeDesc ball;
            ball.type = PhysicsKit::kShapeSphere;
            ball.radius = kRadius;
            if (continuous)
            {
                ball.ccdSkeleton = skeleton;
                ball.flags = PhysicsKit::kDynamicDynamicCCD;
            }
            desc.shapes.push_back(ball);
            actors.push_back(scene->createActor(desc));
        }
    }
    void Reset()
    {
        const std::vector<Ball> balls = MakeBalls();
        for (size_t i = 0; i < actors.size(); ++i)
        {
            actors[i]->setGlobalPose({{balls[i].x, balls[i].y, balls[i].z}, {}});
            actors[i]->setLinearVelocity({balls[i].vx, balls[i].vy, balls[i].vz});
            actors[i]->setAngularVelocity({});
        }
    }
    void Step()
    {
        scene->simulate(kStep);
        scene->fetchResults();
    }
    std::vector<Ball> Balls() const
    {
        std::vector<Ball> out;
        for (PhysicsKit::Actor* a : actors)
        {
            const PhysicsKit::Vec3 p = a->getGlobalPose().position, v = a->getLinearVelocity();
            out.push_back({p.x, p.y, p.z, v.x, v.y, v.z});
        }
        return out;
    }
};

struct DirectSide
{
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btSphereShape ballShape{kRadius};
    std::vector<std::unique_ptr<btBoxShape>> wallShapes;
    std::vector<std::unique_ptr<btCollisionObject>> walls;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit DirectSide(bool continuous)
    {
        world.setGravity(btVector3(0, 0, 0));
        for (const Wall& w : MakeWalls())
        {
            auto shape = std::make_unique<btBoxShape>(btVector3(w.hx, w.hy, w.hz));
            shape->setMargin(std::min(0.04f, std::min({w.hx, w.hy, w.hz}) * 0.1f));
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(w.x, w.y, w.z)));
            object->setFriction(0.0f);
            object->setRestitution(1.0f);
            world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            wallShapes.push_back(std::move(shape));
            walls.push_back(std::move(object));
        }
        btVector3 inertia;
        ballShape.calculateLocalInertia(1.0f, inertia);
        for (const Ball& b : MakeBalls())
        {
            auto motion =
                std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), btVector3(b.x, b.y, b.z)));
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, motion.get(), &ballShape, inertia);
            info.m_friction = 0.0f;
            info.m_restitution = 1.0f;
            auto body = std::make_unique<btRigidBody>(info);
            body->setLinearVelocity(btVector3(b.vx, b.vy, b.vz));
            if (continuous)
            {
                body->setCcdMotionThreshold(kRadius);
                body->setCcdSweptSphereRadius(0.5f * kRadius);
            }
            world.addRigidBody(body.get());
            motions.push_back(std::move(motion));
            bodies.push_back(std::move(body));
        }
    }
    ~DirectSide()
    {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
        for (auto& w : walls)
            world.removeCollisionObject(w.get());
    }
    void Reset()
    {
        const std::vector<Ball> balls = MakeBalls();
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            const btTransform pose(btQuaternion::getIdentity(), btVector3(balls[i].x, balls[i].y, balls[i].z));
            btRigidBody& body = *bodies[i];
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            motions[i]->setWorldTransform(pose);
            body.setLinearVelocity(btVector3(balls[i].vx, balls[i].vy, balls[i].vz));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationLinearVelocity(body.getLinearVelocity());
            body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
            body.clearForces();
            body.activate(true);
            world.updateSingleAabb(&body);
        }
    }
    void Step() { world.stepSimulation(kStep, 0, kStep); }
    std::vector<Ball> Balls() const
    {
        std::vector<Ball> out;
        for (const auto& b : bodies)
        {
            const btVector3 p = b->getWorldTransform().getOrigin(), v = b->getLinearVelocity();
            out.push_back({p.x(), p.y(), p.z(), v.x(), v.y(), v.z()});
        }
        return out;
    }
};

// The engine's side: a game object with a sphere collider and a rigid body
// per ball, one with a box collider per wall, stepped by the manager (pose
// write-back to the transforms and the reports included). Its one scene is
// switched between the modes.
struct EngineSide
{
    DynamicsBenchmarkWorld world;
    std::vector<Rigidbody*> bodies;
    int mode = 0;

    EngineSide()
    {
        GetDynamicsScene()->loadFromDesc(0, Elastic());
        for (const Wall& w : MakeWalls())
            static_cast<BoxCollider*>(
                Vexel::AddComponent(world.Node(Vector3f(w.x, w.y, w.z)), BoxCollider::kClassID, nullptr, nullptr))
                ->SetSize(Vector3f(2.0f * w.hx, 2.0f * w.hy, 2.0f * w.hz));
        for (const Ball& b : MakeBalls())
        {
            Vexel::GameObject& go = world.Node(Vector3f(b.x, b.y, b.z));
            static_cast<SphereCollider*>(Vexel::AddComponent(go, SphereCollider::kClassID, nullptr, nullptr))
                ->SetRadius(kRadius);
            Rigidbody& body = *static_cast<Rigidbody*>(Vexel::AddComponent(go, Rigidbody::kClassID, nullptr, nullptr));
            body.SetUseGravity(false);
            body.SetAngularDrag(0.0f);
            body.SetVelocity(Vector3f(b.vx, b.vy, b.vz));
            bodies.push_back(&body);
        }
    }
    // Continuous dynamic, so that balls sweep against each other as well,
    // as the library's own detection does.
    void SetContinuous(bool continuous)
    {
        const int wanted = continuous ? 2 : 0;
        if (wanted == mode)
            return;
        mode = wanted;
        for (Rigidbody* body : bodies)
            body->SetCollisionDetectionMode(mode);
    }
    void Reset()
    {
        const std::vector<Ball> balls = MakeBalls();
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            bodies[i]->GetGameObject().QueryComponent<Transform>()->SetPositionAndRotationSafe(
                Vector3f(balls[i].x, balls[i].y, balls[i].z), Quaternionf(0, 0, 0, 1));
            bodies[i]->SetVelocity(Vector3f(balls[i].vx, balls[i].vy, balls[i].vz));
            bodies[i]->SetAngularVelocity(Vector3f(0, 0, 0));
        }
    }
    void Step() { world.manager->FixedUpdate(); }
    std::vector<Ball> Balls() const
    {
        std::vector<Ball> out;
        for (const Rigidbody* body : bodies)
        {
            const Vector3f p = body->GetGameObject().QueryComponent<Transform>()->GetPosition(), v = body->GetVelocity();
            out.push_back({p.x, p.y, p.z, v.x, v.y, v.z});
        }
        return out;
    }
};

struct Fixture
{
    KitSide kit{false};
    KitSide kitContinuous{true};
    DirectSide direct{false};
    DirectSide directContinuous{true};
    EngineSide engine;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

template <class Side>
bool CheckSide(const char* name, Side& side)
{
    side.Reset();
    const std::vector<Ball> start = side.Balls();
    for (int i = 0; i < kSteps; ++i)
        side.Step();
    return Contained(name, start, side.Balls());
}

bool CheckAllSides()
{
    Fixture& f = GetFixture();
    bool ok = CheckSide("kit, discrete", f.kit) && CheckSide("kit, continuous", f.kitContinuous) &&
              CheckSide("library, discrete", f.direct) && CheckSide("library, continuous", f.directContinuous);
    ok = ok && CheckSide("engine, discrete", f.engine);
    f.engine.SetContinuous(true);
    ok = ok && CheckSide("engine, continuous", f.engine);
    return ok;
}

template <class Side>
void RunSteps(benchmark::State& state, Side& side)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        side.Reset();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            side.Step();
    }
}

void BM_KitStep(benchmark::State& state) { RunSteps(state, GetFixture().kit); }
BENCHMARK(BM_KitStep)->Unit(benchmark::kMillisecond);

void BM_KitStepContinuous(benchmark::State& state) { RunSteps(state, GetFixture().kitContinuous); }
BENCHMARK(BM_KitStepContinuous)->Unit(benchmark::kMillisecond);

void BM_DirectStep(benchmark::State& state) { RunSteps(state, GetFixture().direct); }
BENCHMARK(BM_DirectStep)->Unit(benchmark::kMillisecond);

void BM_DirectStepContinuous(benchmark::State& state) { RunSteps(state, GetFixture().directContinuous); }
BENCHMARK(BM_DirectStepContinuous)->Unit(benchmark::kMillisecond);

void BM_EngineStep(benchmark::State& state)
{
    GetFixture().engine.SetContinuous(false);
    RunSteps(state, GetFixture().engine);
}
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMillisecond);

void BM_EngineStepContinuous(benchmark::State& state)
{
    GetFixture().engine.SetContinuous(true);
    RunSteps(state, GetFixture().engine);
}
BENCHMARK(BM_EngineStepContinuous)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    using vexel::bench::Measure;
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"kit / direct library, 100 steps of 500 balls, continuous detection off", Measure("BM_KitStep"),
          Measure("BM_DirectStep")},
         {"kit / direct library, 100 steps of 500 balls, continuous detection on", Measure("BM_KitStepContinuous"),
          Measure("BM_DirectStepContinuous")},
         {"engine layer / direct library, 100 steps of 500 ball components, continuous detection off",
          Measure("BM_EngineStep"), Measure("BM_DirectStep")},
         {"engine layer / direct library, 100 steps of 500 ball components, continuous detection on",
          Measure("BM_EngineStepContinuous"), Measure("BM_DirectStepContinuous")},
         {"kit, continuous / discrete", Measure("BM_KitStepContinuous"), Measure("BM_KitStep")},
         {"direct library, continuous / discrete", Measure("BM_DirectStepContinuous"), Measure("BM_DirectStep")}},
        CheckAllSides);
}
