#include "Platform/PhysicsKit/RecordingScene.h"

#include <cstdio>

namespace PhysicsKit
{
namespace
{
std::string RecNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

std::string RecHex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

std::string RecRay(const Ray& ray)
{
    return DescribeVec3(ray.origin) + " " + DescribeVec3(ray.direction);
}

std::string RecMaterial(const MaterialDesc& desc)
{
    return RecNumber(desc.dynamicFriction) + " " + RecNumber(desc.staticFriction) + " " + RecNumber(desc.restitution) +
           " V " + RecNumber(desc.dynamicFrictionV) + " " + RecNumber(desc.staticFrictionV) + " dir " +
           DescribeVec3(desc.dirOfAnisotropy) + " flags " + RecHex(desc.flags) + " combine " +
           std::to_string(desc.frictionCombine) + " " + std::to_string(desc.restitutionCombine);
}

const char* RecShapeName(ShapeType type)
{
    switch (type)
    {
    case kShapeBox:
        return "box";
    case kShapeSphere:
        return "sphere";
    case kShapeCapsule:
        return "capsule";
    case kShapeConvex:
        return "convex";
    case kShapeMesh:
        return "mesh";
    case kShapeHeightField:
        return "heightfield";
    case kShapeWheel:
        return "wheel";
    }
    return "unknown";
}
}  // namespace

std::string DescribeVec3(const Vec3& v)
{
    return "(" + RecNumber(v.x) + "," + RecNumber(v.y) + "," + RecNumber(v.z) + ")";
}

std::string DescribeShape(const ShapeDesc& shape)
{
    std::string text = RecShapeName(shape.type);
    switch (shape.type)
    {
    case kShapeBox:
        text += DescribeVec3(shape.halfExtents);
        break;
    case kShapeSphere:
        text += "(" + RecNumber(shape.radius) + ")";
        break;
    case kShapeCapsule:
        text += "(" + RecNumber(shape.radius) + "," + RecNumber(shape.height) + ")";
        break;
    case kShapeConvex:
    case kShapeMesh:
        text += "(" + std::to_string(shape.points.size()) + " points," + std::to_string(shape.triangles.size() / 3) +
                " triangles" + (shape.flipNormals ? ",flipped" : "") + ")";
        break;
    case kShapeHeightField:
        text += "(" + (shape.heightField ? std::to_string(shape.heightField->nbRows) + "x" +
                                               std::to_string(shape.heightField->nbColumns)
                                         : std::string("none")) +
                " scale " + RecNumber(shape.rowScale) + "," + RecNumber(shape.heightScale) + "," +
                RecNumber(shape.columnScale) +
                (shape.materialIndexHighBits != 0
                     ? " material high bits " + std::to_string(shape.materialIndexHighBits)
                     : std::string()) +
                ")";
        break;
    case kShapeWheel:
        text += "(" + RecNumber(shape.radius) + " travel " + RecNumber(shape.wheel.suspensionTravel) + " spring " +
                RecNumber(shape.wheel.suspension.spring) + "," + RecNumber(shape.wheel.suspension.damper) + ")";
        break;
    }
    text += " at " + DescribeVec3(shape.localPose.position) + " group " + std::to_string(shape.group) + " flags " +
            RecHex(shape.flags) + " material " + std::to_string(shape.materialIndex);
    if (shape.meshFlags != 0)
        text += " meshFlags " + RecHex(shape.meshFlags);
    if (shape.ccdSkeleton)
        text += " skeleton " + std::to_string(shape.ccdSkeleton->points.size()) + " points";
    return text;
}

std::string DescribeActor(const ActorDesc& actor)
{
    std::string text = actor.dynamic ? "dynamic" : "static";
    text += " at " + DescribeVec3(actor.globalPose.position) + " group " + std::to_string(actor.group);
    if (actor.dynamic)
        text += " mass " + RecNumber(actor.body.mass) + " bodyFlags " + RecHex(actor.body.flags);
    for (const ShapeDesc& shape : actor.shapes)
        text += " [" + DescribeShape(shape) + "]";
    return text;
}

RecordingScene::RecordingScene(std::unique_ptr<Scene> inner) : m_Inner(std::move(inner))
{
    if (!m_Inner)
        m_Inner = CreateScene(SceneDesc{});
}

std::vector<std::string> RecordingScene::CallsOf(const std::string& name) const
{
    std::vector<std::string> lines;
    for (const std::string& line : calls)
    {
        if (line.compare(0, name.size(), name) == 0 && (line.size() == name.size() || line[name.size()] == ' '))
            lines.push_back(line);
    }
    return lines;
}

Actor* RecordingScene::createActor(const ActorDesc& desc)
{
    Record("createActor " + DescribeActor(desc));
    return m_Inner->createActor(desc);
}

void RecordingScene::releaseActor(Actor& actor)
{
    Record(std::string("releaseActor ") + (actor.isDynamic() ? "dynamic" : "static"));
    m_Inner->releaseActor(actor);
}

int RecordingScene::createMaterial(const MaterialDesc& desc)
{
    Record("createMaterial " + RecMaterial(desc));
    return m_Inner->createMaterial(desc);
}

void RecordingScene::releaseMaterial(int index)
{
    Record("releaseMaterial " + std::to_string(index));
    m_Inner->releaseMaterial(index);
}

bool RecordingScene::loadFromDesc(int index, const MaterialDesc& desc)
{
    Record("loadFromDesc " + std::to_string(index) + " " + RecMaterial(desc));
    return m_Inner->loadFromDesc(index, desc);
}

void RecordingScene::setGravity(const Vec3& gravity)
{
    Record("setGravity " + DescribeVec3(gravity));
    m_Inner->setGravity(gravity);
}

void RecordingScene::setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool collide)
{
    Record("setGroupCollisionFlag " + std::to_string(group1) + " " + std::to_string(group2) + " " +
           (collide ? "1" : "0"));
    m_Inner->setGroupCollisionFlag(group1, group2, collide);
}

void RecordingScene::setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags)
{
    Record("setActorGroupPairFlags " + std::to_string(group1) + " " + std::to_string(group2) + " " +
           std::to_string(flags));
    m_Inner->setActorGroupPairFlags(group1, group2, flags);
}

void RecordingScene::setUserTriggerReport(UserTriggerReport* report)
{
    Record(std::string("setUserTriggerReport ") + (report ? "set" : "none"));
    m_Inner->setUserTriggerReport(report);
}

void RecordingScene::setUserContactReport(UserContactReport* report)
{
    Record(std::string("setUserContactReport ") + (report ? "set" : "none"));
    m_Inner->setUserContactReport(report);
}

void RecordingScene::simulate(float dt)
{
    Record("simulate " + RecNumber(dt));
    m_Inner->simulate(dt);
}

void RecordingScene::fetchResults()
{
    Record("fetchResults");
    m_Inner->fetchResults();
}

Shape* RecordingScene::raycastClosestShape(const Ray& ray, ShapesType type, RaycastHit& hit, uint32_t groupMask,
                                           float maxDistance)
{
    Record("raycastClosestShape " + RecRay(ray) + " " + std::to_string(type) + " " + RecHex(groupMask) + " " +
           RecNumber(maxDistance));
    return m_Inner->raycastClosestShape(ray, type, hit, groupMask, maxDistance);
}

int RecordingScene::raycastAllShapes(const Ray& ray, UserRaycastReport& report, ShapesType type, uint32_t groupMask,
                                     float maxDistance)
{
    Record("raycastAllShapes " + RecRay(ray) + " " + std::to_string(type) + " " + RecHex(groupMask) + " " +
           RecNumber(maxDistance));
    return m_Inner->raycastAllShapes(ray, report, type, groupMask, maxDistance);
}

int RecordingScene::overlapAABBShapes(const Vec3& min, const Vec3& max, ShapesType type, int maxShapes, Shape** shapes,
                                      uint32_t groupMask)
{
    Record("overlapAABBShapes " + DescribeVec3(min) + " " + DescribeVec3(max) + " " + std::to_string(type) + " " +
           std::to_string(maxShapes) + " " + RecHex(groupMask));
    return m_Inner->overlapAABBShapes(min, max, type, maxShapes, shapes, groupMask);
}

std::string DescribeJoint(const JointDesc& j)
{
    std::string out = "type=" + std::to_string(j.type) + " actors=" + (j.actors[0] ? "a" : "-") +
                      (j.actors[1] ? "a" : "-") + " anchor0=" + DescribeVec3(j.localAnchor[0]) +
                      " anchor1=" + DescribeVec3(j.localAnchor[1]) + " axis0=" + DescribeVec3(j.localAxis[0]) +
                      " axis1=" + DescribeVec3(j.localAxis[1]) + " normal0=" + DescribeVec3(j.localNormal[0]) +
                      " normal1=" + DescribeVec3(j.localNormal[1]) + " maxForce=" + RecNumber(j.maxForce) +
                      " maxTorque=" + RecNumber(j.maxTorque) + " jointFlags=" + std::to_string(j.jointFlags) +
                      " flags=" + std::to_string(j.flags);
    if (j.type == kJointRevolute)
        out += " low=" + RecNumber(j.limitLow.value) + " high=" + RecNumber(j.limitHigh.value) +
               " velTarget=" + RecNumber(j.motor.velTarget) + " motorForce=" + RecNumber(j.motor.maxForce) +
               " spring=" + RecNumber(j.spring.spring) + " damper=" + RecNumber(j.spring.damper) +
               " target=" + RecNumber(j.spring.targetValue);
    if (j.type == kJointDistance)
        out += " min=" + RecNumber(j.minDistance) + " max=" + RecNumber(j.maxDistance) + " spring=" +
               RecNumber(j.spring.spring) + " damper=" + RecNumber(j.spring.damper);
    if (j.type == kJointD6)
        out += " motions=" + std::to_string(j.xMotion) + std::to_string(j.yMotion) + std::to_string(j.zMotion) +
               std::to_string(j.twistMotion) + std::to_string(j.swing1Motion) + std::to_string(j.swing2Motion) +
               " twist=" + RecNumber(j.twistLimitLow.value) + ".." + RecNumber(j.twistLimitHigh.value) +
               " swing1=" + RecNumber(j.swing1Limit.value) + " swing2=" + RecNumber(j.swing2Limit.value) +
               " linear=" + RecNumber(j.linearLimit.value);
    return out;
}

Joint* RecordingScene::createJoint(const JointDesc& desc)
{
    Record("createJoint " + DescribeJoint(desc));
    return m_Inner->createJoint(desc);
}

void RecordingScene::releaseJoint(Joint& joint)
{
    Record("releaseJoint");
    m_Inner->releaseJoint(joint);
}

void RecordingScene::setUserNotify(UserNotify* notify)
{
    Record(std::string("setUserNotify ") + (notify ? "set" : "none"));
    m_Inner->setUserNotify(notify);
}

bool RecordingScene::sweepCapsule(const Vec3& centre, float radius, float height, const Vec3& motion,
                                  uint32_t groupMask, const Actor* ignore, RaycastHit& hit)
{
    Record("sweepCapsule " + DescribeVec3(centre) + " " + RecNumber(radius) + " " + RecNumber(height) + " " +
           DescribeVec3(motion) + " " + RecHex(groupMask));
    return m_Inner->sweepCapsule(centre, radius, height, motion, groupMask, ignore, hit);
}

std::string DescribeCloth(const ClothDesc& cloth)
{
    std::string text = cloth.clothMesh ? "(" + std::to_string(cloth.clothMesh->points.size()) + " points," +
                                             std::to_string(cloth.clothMesh->triangles.size() / 3) + " triangles" +
                                             (cloth.clothMesh->tearable ? ",tearable" : "") + ")"
                                       : std::string("(no mesh)");
    text += " flags " + RecHex(cloth.flags) + " group " + std::to_string(cloth.collisionGroup);
    text += " thickness " + RecNumber(cloth.thickness) + " " + RecNumber(cloth.selfCollisionThickness);
    text += " density " + RecNumber(cloth.density) + " bending " + RecNumber(cloth.bendingStiffness) +
            " stretching " + RecNumber(cloth.stretchingStiffness) + " damping " + RecNumber(cloth.dampingCoefficient);
    text += " friction " + RecNumber(cloth.friction) + " pressure " + RecNumber(cloth.pressure) + " tear " +
            RecNumber(cloth.tearFactor);
    text += " response " + RecNumber(cloth.collisionResponseCoefficient) + " attachment " +
            RecNumber(cloth.attachmentResponseCoefficient) + " " + RecNumber(cloth.attachmentTearFactor);
    text += " buffers " + std::to_string(cloth.meshData.maxVertices) + " " + std::to_string(cloth.meshData.maxIndices) +
            " " + std::to_string(cloth.meshData.maxParentIndices);
    return text;
}

Cloth* RecordingScene::createCloth(const ClothDesc& desc)
{
    Record("createCloth " + DescribeCloth(desc));
    return m_Inner->createCloth(desc);
}

void RecordingScene::releaseCloth(Cloth& cloth)
{
    Record("releaseCloth " + std::to_string(cloth.getNbVertices()));
    m_Inner->releaseCloth(cloth);
}
}  // namespace PhysicsKit
