// The capsule controller: collide and slide over the scene's capsule sweeps,
// in three passes as a walking character needs them. Up: the move's rise
// and, for a move with a sideways part, the step offset. Side: the
// sideways part, sliding along what it meets; a surface too steep to walk
// takes no climb from the slide. Down: the move's fall and the step offset
// back, landing on what lies below. Each surface met reports a hit; the
// flags say where the surfaces were (below: a normal within the slope
// limit; above: one facing down as steeply; sides: the rest).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
void KitCookingError(const std::string& message);

namespace
{
constexpr int kControllerMaxIterations = 4;

Vec3 CtlAdd(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 CtlScale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float CtlDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float CtlLength(const Vec3& a) { return std::sqrt(CtlDot(a, a)); }
bool CtlFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class CapsuleController final : public Controller
{
public:
    CapsuleController(Scene& scene, const CapsuleControllerDesc& desc) : m_Scene(scene), m_Desc(desc) {}
    ~CapsuleController() override
    {
        if (m_Actor != nullptr)
            m_Scene.releaseActor(*m_Actor);
    }

    bool MakeActor()
    {
        ActorDesc actor;
        actor.dynamic = true;
        actor.body.flags = kBodyKinematic | kBodyDisableGravity;
        actor.globalPose.position = m_Desc.position;
        ShapeDesc capsule;
        capsule.type = kShapeCapsule;
        capsule.radius = m_Desc.radius;
        capsule.height = m_Desc.height;
        actor.shapes.push_back(capsule);
        m_Actor = m_Scene.createActor(actor);
        return m_Actor != nullptr;
    }

    uint32_t move(const Vec3& displacement, uint32_t activeGroups, float minDistance) override;
    Vec3 getPosition() const override { return m_Desc.position; }
    bool setPosition(const Vec3& position) override
    {
        if (!CtlFinite(position))
        {
            KitCookingError("Physics: a controller's position is not finite; it stays where it is");
            return false;
        }
        m_Desc.position = position;
        SyncActor();
        return true;
    }
    float getRadius() const override { return m_Desc.radius; }
    float getHeight() const override { return m_Desc.height; }
    bool setRadius(float radius) override { return Resize(radius, m_Desc.height); }
    bool setHeight(float height) override { return Resize(m_Desc.radius, height); }
    Actor* getActor() override { return m_Actor; }
    void setCollision(bool collide) override { m_Collide = collide; }

private:
    bool Resize(float radius, float height)
    {
        if (!std::isfinite(radius) || !std::isfinite(height) || !(radius > 0.0f) || !(height > 0.0f))
        {
            KitCookingError("Physics: a controller's radius and height must be positive; they are left as they were");
            return false;
        }
        m_Desc.radius = radius;
        m_Desc.height = height;
        // The actor's capsule is made again at the new size.
        void* shapeUserData = nullptr;
        uint16_t group = 0;
        if (m_Actor != nullptr && m_Actor->getNbShapes() > 0)
        {
            shapeUserData = m_Actor->getShape(0)->userData;
            group = m_Actor->getShape(0)->getGroup();
        }
        if (m_Actor != nullptr)
            m_Scene.releaseActor(*m_Actor);
        m_Actor = nullptr;
        if (MakeActor() && m_Actor->getNbShapes() > 0)
        {
            m_Actor->getShape(0)->userData = shapeUserData;
            m_Actor->getShape(0)->setGroup(group);
        }
        return true;
    }

    void SyncActor()
    {
        if (m_Actor != nullptr)
            m_Actor->setGlobalPose(Pose{m_Desc.position, Quat{}});
    }

    uint32_t Classify(const Vec3& normal) const
    {
        const float limit = std::max(m_Desc.slopeLimit, 1e-4f);
        if (normal.y >= limit)
            return kControllerCollisionDown;
        if (-normal.y >= limit)
            return kControllerCollisionUp;
        return kControllerCollisionSides;
    }

    // Moves the centre along motion, sliding on what it meets; answers the
    // flags of the surfaces met. Without sliding the pass stops at the
    // first surface.
    // footY: where the move's foot was before the step lift; a side pass
    // takes a surface met higher above it than the step offset for a wall.
    uint32_t Pass(Vec3 motion, bool slide, bool noClimbOnSteep, uint32_t groups, float& travelled,
                  float footY = -INFINITY);

    Scene& m_Scene;
    CapsuleControllerDesc m_Desc;
    Actor* m_Actor = nullptr;
    bool m_Collide = true;
    Vec3 m_MoveDir;
    float m_MoveLength = 0.0f;
};

uint32_t CapsuleController::Pass(Vec3 motion, bool slide, bool noClimbOnSteep, uint32_t groups, float& travelled,
                                 float footY)
{
    uint32_t flags = 0;
    travelled = 0.0f;
    for (int i = 0; i < kControllerMaxIterations; ++i)
    {
        const float length = CtlLength(motion);
        if (length < 1e-6f)
            break;
        // The sweep reaches a skin width past the move: a surface that close
        // is met (a standing controller's fall ends on the ground every
        // time) instead of being crept up to inside the skin.
        const Vec3 dir = CtlScale(motion, 1.0f / length);
        const Vec3 reach = CtlScale(dir, length + m_Desc.skinWidth);
        RaycastHit hit;
        if (!m_Collide ||
            !m_Scene.sweepCapsule(m_Desc.position, m_Desc.radius, m_Desc.height, reach, groups, m_Actor, hit))
        {
            m_Desc.position = CtlAdd(m_Desc.position, motion);
            travelled += length;
            break;
        }
        // Stop a skin width short of the surface, measured along the normal.
        const float approach = std::max(-CtlDot(dir, hit.worldNormal), 0.05f);
        const float advance = std::clamp(hit.distance - m_Desc.skinWidth / approach, 0.0f, length);
        m_Desc.position = CtlAdd(m_Desc.position, CtlScale(dir, advance));
        travelled += advance;
        uint32_t kind = Classify(hit.worldNormal);
        // The capsule's round bottom meets an edge above the step offset
        // with a normal that looks walkable: it is a wall all the same.
        if (kind == kControllerCollisionDown && std::isfinite(footY) &&
            hit.worldImpact.y - footY > m_Desc.stepOffset + 1e-3f)
            kind = kControllerCollisionSides;
        flags |= kind;
        if (m_Desc.callback != nullptr)
        {
            ControllerShapeHit report;
            report.controller = this;
            report.shape = hit.shape;
            report.worldPos = hit.worldImpact;
            report.worldNormal = hit.worldNormal;
            report.dir = m_MoveDir;
            report.length = m_MoveLength;
            m_Desc.callback->onShapeHit(report);
        }
        if (!slide)
            break;
        Vec3 rest = CtlScale(dir, length - advance);
        rest = CtlAdd(rest, CtlScale(hit.worldNormal, -CtlDot(rest, hit.worldNormal)));
        if (noClimbOnSteep && kind != kControllerCollisionDown && rest.y > 0.0f)
        {
            // No climb: along the surface, horizontally.
            rest.y = 0.0f;
            Vec3 across{hit.worldNormal.x, 0.0f, hit.worldNormal.z};
            const float a = CtlLength(across);
            if (a > 1e-6f)
            {
                across = CtlScale(across, 1.0f / a);
                const float into = CtlDot(rest, across);
                if (into < 0.0f)
                    rest = CtlAdd(rest, CtlScale(across, -into));
            }
        }
        motion = rest;
    }
    return flags;
}

uint32_t CapsuleController::move(const Vec3& displacement, uint32_t activeGroups, float minDistance)
{
    if (!CtlFinite(displacement))
    {
        KitCookingError("Physics: a controller's move is not finite; it does not move");
        return 0;
    }
    const float total = CtlLength(displacement);
    if (total < minDistance || total < 1e-7f)
        return 0;
    m_MoveDir = CtlScale(displacement, 1.0f / total);
    m_MoveLength = total;

    const Vec3 side{displacement.x, 0.0f, displacement.z};
    const bool sideways = CtlLength(side) > 1e-6f;
    const Vec3 start = m_Desc.position;
    const float footY = start.y - m_Desc.height * 0.5f - m_Desc.radius;
    UserControllerHitReport* const report = m_Desc.callback;

    // One try of the three passes with the given step lift.
    auto attempt = [&](float lift) {
        const float rise = std::max(displacement.y, 0.0f);
        const float fall = std::max(-displacement.y, 0.0f);
        uint32_t flags = 0;
        // Up: a hit above ends the rise there (and shortens the lift).
        float risen = 0.0f;
        if (rise + lift > 0.0f)
        {
            const uint32_t up = Pass(Vec3{0.0f, rise + lift, 0.0f}, false, false, activeGroups, risen);
            // Only what the move's own rise met counts.
            if (rise > 0.0f && risen < rise + 1e-5f && risen < rise + lift - 1e-5f)
                flags |= up;
        }
        const float stepUsed = std::max(risen - rise, 0.0f);
        float moved = 0.0f;
        uint32_t sideFlags = 0;
        if (sideways)
            sideFlags = Pass(side, true, true, activeGroups, moved, lift > 0.0f ? footY : -INFINITY);
        flags |= sideFlags;
        // Down: the fall plus the lift given back.
        const float drop = fall + stepUsed;
        bool steepLanding = false;
        if (drop > 0.0f)
        {
            float dropped = 0.0f;
            const uint32_t down = Pass(Vec3{0.0f, -drop, 0.0f}, false, false, activeGroups, dropped);
            // A lift that ends on ground too steep to stand on is no step.
            steepLanding = down != 0 && down != kControllerCollisionDown;
            // Landing from the lift alone is no collision below unless the
            // move itself went down.
            if (dropped < drop - 1e-5f && fall > 0.0f)
                flags |= down & ~kControllerCollisionUp;
        }
        return std::make_pair(flags, (sideFlags & kControllerCollisionSides) != 0 || steepLanding);
    };

    uint32_t flags = 0;
    if (sideways && m_Desc.stepOffset > 0.0f)
    {
        // A step try that meets a wall, or lands on a slope too steep, is
        // undone (its hits unreported) and the move made without the lift.
        m_Desc.callback = nullptr;
        const auto lifted = attempt(m_Desc.stepOffset);
        m_Desc.callback = report;
        if (lifted.second)
        {
            m_Desc.position = start;
            flags = attempt(0.0f).first;
        }
        else
        {
            m_Desc.position = start;
            flags = attempt(m_Desc.stepOffset).first;
        }
    }
    else
    {
        flags = attempt(0.0f).first;
    }
    SyncActor();
    return flags;
}
}  // namespace

std::unique_ptr<Controller> CreateCapsuleController(Scene& scene, const CapsuleControllerDesc& desc)
{
    const bool finite = CtlFinite(desc.position) && std::isfinite(desc.radius) && std::isfinite(desc.height) &&
                        std::isfinite(desc.slopeLimit) && std::isfinite(desc.skinWidth) &&
                        std::isfinite(desc.stepOffset);
    if (!finite || desc.slopeLimit < 0.0f || desc.skinWidth < 0.0f || desc.stepOffset < 0.0f ||
        !(desc.radius > 0.0f) || !(desc.height > 0.0f))
    {
        KitCookingError("Physics: a controller description is refused (negative slope limit, skin width or step "
                        "offset, a size not positive, or a value not finite)");
        return nullptr;
    }
    auto controller = std::make_unique<CapsuleController>(scene, desc);
    controller->userData = desc.userData;
    if (!controller->MakeActor())
        return nullptr;
    return controller;
}
}  // namespace PhysicsKit
