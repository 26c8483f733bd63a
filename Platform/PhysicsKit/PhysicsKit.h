// The physics kit: the rigid-body world that 3D physics drives. A scene
// owns actors (static, or dynamic with a body), their shapes, materials by
// index and the reports it raises after a step; scene queries cast rays and
// collect shapes in a box.
//
// Sections: plain values; descriptions; reports; Shape; Actor; cloth;
// Scene; streams and mesh cooking; continuous collision skeletons; cloth
// meshes; material combining; global parameters; error output.
//
// Values from outside (poses, sizes, masses, forces) are checked where they
// enter the kit: a non-finite value refuses the call, a size below the
// smallest the kit simulates is raised to it, a mass beyond the largest is
// lowered to it; each with a message through the error output. Nothing
// non-finite reaches the simulation, so no NaN spreads through a scene.
//
// Reports are gathered while a step runs and delivered from fetchResults,
// after the poses are written; a report's receiver may release actors (the
// one reported included): a released actor's pending reports are dropped.
// The same holds for the hits raycastAllShapes hands to its receiver.
//
// Threads: one thread drives a scene; Shape::raycast may run on other
// threads while no step runs, when the caller serialises those calls.
#pragma once

#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace PhysicsKit
{
// --- plain values -------------------------------------------------------

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Quat
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

struct Pose
{
    Vec3 position;
    Quat rotation;
};

// The direction is expected to be of unit length.
struct Ray
{
    Vec3 origin;
    Vec3 direction;
};

enum ShapeType
{
    kShapeBox,
    kShapeSphere,
    kShapeCapsule,
    kShapeConvex,
    kShapeMesh,
    kShapeHeightField,
    kShapeWheel,
};

struct HeightField;

// Shape flags. kDynamicDynamicCCD: a skeleton's sweep also meets the
// shapes of other bodies, not only static ones.
enum : uint32_t
{
    kTriggerOnEnter = 1,
    kTriggerOnLeave = 2,
    kTriggerOnStay = 4,
    kTriggerEnable = 7,
    kDisableRaycasting = 64,
    kDynamicDynamicCCD = 0x2000,
};

// Mesh flags of a triangle mesh shape. kMeshSmoothSphereCollisions: a
// shape rolling or sliding over the mesh meets its inner edges as the
// surface they join, not as edges, so it does not bump on them (a sphere,
// or a capsule's end, also touches it right under its centre).
enum : uint32_t
{
    kMeshSmoothSphereCollisions = 1,
};

// Which shapes a query looks at.
enum ShapesType
{
    kStaticShapes = 1,
    kDynamicShapes = 2,
    kAllShapes = 3,
};

// Combine modes of two touching materials: the larger number of the two
// decides.
enum CombineMode
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

// Contact pair events (the actor group pair flags hold the ones wanted).
enum : uint32_t
{
    kNotifyOnStartTouch = 2,
    kNotifyOnEndTouch = 4,
    kNotifyOnTouch = 8,
};

// Body flags. A frozen position axis keeps the body's velocity along that
// world axis at 0, a frozen rotation axis its turning about it.
enum : uint32_t
{
    kBodyKinematic = 1,
    kBodyDisableGravity = 2,
    kBodyFrozenPosX = 4,
    kBodyFrozenPosY = 8,
    kBodyFrozenPosZ = 16,
    kBodyFrozenRotX = 32,
    kBodyFrozenRotY = 64,
    kBodyFrozenRotZ = 128,
};

enum ForceMode
{
    kForce,
    kImpulse,
    kVelocityChange,
    kAcceleration,
};

// The smallest size and the largest mass the kit simulates.
constexpr float kMinShapeSize = 1e-5f;
constexpr float kMaxMass = 1e9f;

class Shape;
class Actor;
struct CCDSkeleton;

// --- descriptions -------------------------------------------------------

// Material flags.
enum : uint32_t
{
    kMaterialAnisotropic = 1,
    kMaterialDisableFriction = 16,
};

// With the anisotropic flag a material has two frictions: the V values
// along dirOfAnisotropy (a direction in the frame of the shape that uses
// the material, laid onto each contact's plane) and the main values across
// it. At a contact the frictions along and across the direction are each
// combined from the two materials (a material without the flag gives its
// main friction both ways); when both shapes' materials are anisotropic
// the direction of the shape made first is used. A direction that lies
// along the contact normal leaves the contact with the main frictions.
// Friction holds a contact while what it takes stays within the dynamic
// friction times the push on the surface: the static frictions are kept
// with the material.
struct MaterialDesc
{
    float dynamicFriction = 0.5f;
    float staticFriction = 0.5f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    Vec3 dirOfAnisotropy{1.0f, 0.0f, 0.0f};
    uint32_t flags = 0;
    int frictionCombine = kCombineAverage;
    int restitutionCombine = kCombineAverage;
};

struct SpringDesc
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f;  // radians (revolute)
};

// A tire's force against its slip: rising from nothing to the extremum,
// falling to the asymptote, flat beyond; the whole scaled by the
// stiffness factor. Usable when 0 < extremumSlip < asymptoteSlip, both
// values are positive and the factor is not negative.
struct TireFunctionDesc
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;

    bool IsValid() const;
    float Evaluate(float slip) const;
};

// A wheel on a body: a ray from its pose down the body's y axis as long as
// the suspension travel and the radius, a spring that holds the body up
// where the ray meets the ground, and sideways grip from the lateral tire
// function of the wheel's sideways slip speed. The wheel rolls freely: no
// torque drives or brakes it, so it takes no force along its rolling
// direction (the longitudinal function is kept with it). Nothing collides
// with a wheel and rays pass it.
struct WheelDesc
{
    float suspensionTravel = 1.0f;
    SpringDesc suspension;  // targetValue: the spring's rest, as a part of the travel
    float inverseWheelMass = 1.0f;
    uint32_t wheelFlags = 0;
    TireFunctionDesc longitudinal;
    TireFunctionDesc lateral;
};

enum : uint32_t
{
    kCapsuleSweptShape = 1,
};

struct ShapeDesc
{
    ShapeType type = kShapeBox;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                  // sphere and capsule
    float height = 1.0f;                  // capsule: between the two sphere centres, along y
    // Capsule: kCapsuleSweptShape runs its segment from the shape's origin
    // a height along its local -y axis instead of centring it there.
    uint32_t capsuleFlags = 0;
    Pose localPose;
    uint16_t group = 0;
    uint32_t flags = 0;
    int materialIndex = 0;
    void* userData = nullptr;
    std::vector<Vec3> points;          // convex hull points and mesh vertices
    std::vector<uint32_t> triangles;   // mesh: three vertex indices a triangle
    bool flipNormals = false;          // mesh
    uint32_t meshFlags = 0;            // mesh: kMeshSmoothSphereCollisions
    // On a body: the skeleton its motion is swept with (continuous
    // collision detection, see Scene::simulate); none on a static shape.
    std::shared_ptr<const CCDSkeleton> ccdSkeleton;
    // Height field: sample (row, column) sits at x = row · rowScale,
    // z = column · columnScale, y = sample · heightScale in the shape's
    // frame. Static only. A contact on a field whose samples carry
    // materials takes its triangle's: materialIndexHighBits · 128 plus the
    // sample's 7 bits.
    std::shared_ptr<const HeightField> heightField;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    uint16_t materialIndexHighBits = 0;
    // Wheel (on a body only): its radius is radius above.
    WheelDesc wheel;
};

struct BodyDesc
{
    float mass = 1.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    Vec3 linearVelocity;
    Vec3 angularVelocity;
    uint32_t flags = 0;
    // A body whose shapes carry skeletons is swept in a step in which its
    // centre moves further than this (0: in every step it moves).
    float ccdMotionThreshold = 0.0f;
    // Solver iterations this body asks for; a step solves with the largest
    // count among the scene's bodies.
    int solverIterationCount = 8;
};

struct ActorDesc
{
    Pose globalPose;
    std::vector<ShapeDesc> shapes;
    bool dynamic = false;  // with a body (BodyDesc below), else static
    BodyDesc body;
    uint16_t group = 0;    // actor group, for the contact pair flags
    void* userData = nullptr;
};

struct SceneDesc
{
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    int solverIterations = 8;
};

// --- reports ------------------------------------------------------------

struct RaycastHit
{
    Shape* shape = nullptr;
    Vec3 worldImpact;
    Vec3 worldNormal;
    int faceID = 0;
    float distance = 0.0f;
    float u = 0.0f;  // barycentric coordinates on a mesh triangle
    float v = 0.0f;
};

class UserRaycastReport
{
public:
    virtual ~UserRaycastReport() = default;
    // False ends the query.
    virtual bool onHit(const RaycastHit& hit) = 0;
};

class UserTriggerReport
{
public:
    virtual ~UserTriggerReport() = default;
    // status: kTriggerOnEnter, kTriggerOnStay or kTriggerOnLeave.
    virtual void onTrigger(Shape& triggerShape, Shape& otherShape, uint32_t status) = 0;
};

// The two actors in the order they were created; the forces are those on
// the first from the second, summed over the step's contact points.
// One point where the pair touches: the two shapes (on actor 0 and actor 1)
// and the normal pointing from actor 1's side towards actor 0's.
struct ContactPointReport
{
    Shape* shapes[2] = {nullptr, nullptr};
    Vec3 point;
    Vec3 normal;
};

struct ContactPair
{
    Actor* actors[2] = {nullptr, nullptr};
    Vec3 sumNormalForce;
    Vec3 sumFrictionForce;
    // The touching points of this step (none for a pair that stopped
    // touching), shapes released since left out.
    std::vector<ContactPointReport> points;
};

class UserContactReport
{
public:
    virtual ~UserContactReport() = default;
    virtual void onContactNotify(ContactPair& pair, uint32_t events) = 0;
};

// --- Shape ----------------------------------------------------------------

class Shape
{
public:
    virtual ~Shape() = default;
    virtual Actor& getActor() = 0;
    virtual ShapeType getType() const = 0;
    virtual uint16_t getGroup() const = 0;
    virtual void setGroup(uint16_t group) = 0;
    virtual uint32_t getFlags() const = 0;
    virtual int getMaterial() const = 0;
    virtual void setMaterial(int materialIndex) = 0;
    virtual Pose getGlobalPose() const = 0;
    virtual void getWorldBounds(Vec3& min, Vec3& max) const = 0;
    // The continuous collision skeleton (null for none, and on a static
    // shape) and the mesh flags, as described.
    virtual const CCDSkeleton* getCCDSkeleton() const = 0;
    virtual uint32_t getMeshFlags() const = 0;
    // This shape alone; false when the ray misses it within maxDistance.
    virtual bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
    // A capsule's height in place (a swept one keeps its origin end); a
    // body's mass distribution is not recomputed. False (with a message) on
    // another shape or for a height that is not finite; below 0 counts as 0.
    virtual bool setHeight(float height) = 0;
    // A box's half extents, a sphere's or capsule's radius, in place, with
    // the limits of a new shape's sizes (raised to kMinShapeSize). False
    // (with a message) on another shape or for a value that is not finite.
    virtual bool setDimensions(const Vec3& halfExtents) = 0;
    virtual bool setRadius(float radius) = 0;
    // A static shape's flags in place (a trigger stops colliding at once);
    // false, changing nothing, on a body's shape, whose flags the kit keeps
    // for life.
    virtual bool setFlags(uint32_t flags) = 0;

    void* userData = nullptr;
};

// --- Actor ----------------------------------------------------------------

class Actor
{
public:
    virtual ~Actor() = default;
    virtual bool isDynamic() const = 0;
    virtual int getNbShapes() const = 0;
    virtual Shape* getShape(int index) = 0;
    virtual uint16_t getGroup() const = 0;
    virtual Pose getGlobalPose() const = 0;
    // False (with a message) for a non-finite pose.
    virtual bool setGlobalPose(const Pose& pose) = 0;

    // Body operations; on a static actor they do nothing.
    virtual float getMass() const = 0;
    virtual bool setMass(float mass) = 0;
    virtual Vec3 getLinearVelocity() const = 0;
    virtual bool setLinearVelocity(const Vec3& velocity) = 0;
    virtual Vec3 getAngularVelocity() const = 0;
    virtual bool setAngularVelocity(const Vec3& velocity) = 0;
    virtual bool addForce(const Vec3& force, ForceMode mode) = 0;
    virtual bool addTorque(const Vec3& torque, ForceMode mode) = 0;
    virtual void setLinearDamping(float damping) = 0;
    virtual void setAngularDamping(float damping) = 0;
    virtual uint32_t getBodyFlags() const = 0;
    virtual void setBodyFlags(uint32_t flags) = 0;
    virtual bool isSleeping() const = 0;
    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;
    // 0 on a static actor.
    virtual int getSolverIterationCount() const = 0;

    void* userData = nullptr;
};


// --- joints -----------------------------------------------------------------

enum JointType
{
    kJointRevolute = 1,
    kJointDistance = 6,
    kJointD6 = 9,
};

enum JointState
{
    kJointUnbound = 0,
    kJointSimulating = 1,
    kJointBroken = 2,
};

// Joint flags.
enum : uint32_t
{
    kJointCollisionEnabled = 1,
    kJointVisualization = 2,
};

// Revolute flags: limit 1, motor 2, spring 4. Distance flags: maximum 1,
// minimum 2, spring 4. D6 flags: the slerp drive 1.
enum : uint32_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteMotorEnabled = 2,
    kRevoluteSpringEnabled = 4,
    kDistanceMaxEnabled = 1,
    kDistanceMinEnabled = 2,
    kDistanceSpringEnabled = 4,
    kD6SlerpDrive = 1,
};

enum D6Motion
{
    kMotionLocked = 0,
    kMotionLimited = 1,
    kMotionFree = 2,
};

// Drive type bits.
enum : uint32_t
{
    kDrivePosition = 1,
    kDriveVelocity = 2,
};

struct JointLimitDesc
{
    float value = 0.0f;  // radians
    float restitution = 0.0f;
    float hardness = 1.0f;
};

struct SoftLimitDesc
{
    float value = 0.0f;  // radians, or a distance for the linear limit
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

struct MotorDesc
{
    float velTarget = FLT_MAX;  // radians a second
    float maxForce = 0.0f;
    int freeSpin = 0;
};


struct DriveDesc
{
    uint32_t driveType = 0;
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = FLT_MAX;
};

// One description for the three kinds; each reads the fields of its kind.
// Frame i is actor i's (the world's when the actor is null): the anchor,
// the axis and the normal in the actor's frame. MakeJointDesc gives a
// kind's defaults.
struct JointDesc
{
    JointType type = kJointD6;
    Actor* actors[2] = {nullptr, nullptr};
    Vec3 localNormal[2] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    Vec3 localAxis[2] = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
    Vec3 localAnchor[2];
    float maxForce = FLT_MAX;
    float maxTorque = FLT_MAX;
    uint32_t jointFlags = kJointVisualization;
    void* userData = nullptr;
    uint32_t flags = 0;
    int projectionMode = 0;
    float projectionDistance = 0.1f;
    float projectionAngle = 0.0872f;

    // revolute
    JointLimitDesc limitLow;
    JointLimitDesc limitHigh;
    MotorDesc motor;
    SpringDesc spring;  // also the distance joint's

    // distance
    float minDistance = 0.0f;
    float maxDistance = 0.0f;

    // D6
    int xMotion = kMotionFree, yMotion = kMotionFree, zMotion = kMotionFree;
    int swing1Motion = kMotionFree, swing2Motion = kMotionFree, twistMotion = kMotionFree;
    SoftLimitDesc linearLimit;
    SoftLimitDesc swing1Limit;
    SoftLimitDesc swing2Limit;
    SoftLimitDesc twistLimitLow;
    SoftLimitDesc twistLimitHigh;
    DriveDesc xDrive, yDrive, zDrive, swingDrive, twistDrive, slerpDrive;
    Vec3 drivePosition;
    Quat driveOrientation;
    Vec3 driveLinearVelocity;
    Vec3 driveAngularVelocity;
    float gearRatio = 1.0f;
};

JointDesc MakeJointDesc(JointType type);

class Joint
{
public:
    virtual ~Joint() = default;
    virtual JointType getType() const = 0;
    // Simulating, or broken: by its force, or because an actor of it was
    // released (the joint then holds nothing until it is loaded again).
    virtual JointState getState() const = 0;
    virtual void saveToDesc(JointDesc& desc) const = 0;
    // False (with a message) for a refused description; the joint keeps
    // its previous settings.
    virtual bool loadFromDesc(const JointDesc& desc) = 0;
    // The angle of a revolute joint: actor 1's frame to actor 0's about the
    // axis, in radians; 0 for other kinds.
    virtual float getAngle() const = 0;

    void* userData = nullptr;
};

// --- cloth -----------------------------------------------------------------

// Cloth flags.
enum : uint32_t
{
    kClothPressure = 0x1,
    kClothStatic = 0x2,
    kClothDisableCollision = 0x4,
    kClothSelfCollision = 0x8,
    kClothGravity = 0x20,
    kClothBending = 0x40,
    kClothDamping = 0x100,
    kClothCollisionTwoWay = 0x200,
    kClothTearable = 0x1000,
};

// Attachment flags.
enum : uint32_t
{
    kClothAttachmentTwoWay = 1,
    kClothAttachmentTearable = 2,
};

struct ClothMesh;

struct ClothConstrainCoefficients
{
    float maxDistance = 0.0f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.0f;
    float collisionSphereDistance = 0.0f;
};

// Where a cloth writes its results after each step: positions and normals
// (tightly packed), 16-bit triangle indices, and per vertex its parent: the
// vertex it split from when tearing made it, else itself. The counts
// receive how many entries were written; a buffer's maximum bounds what the
// cloth may write (and how many vertices tearing may add: none without a
// parent buffer). Normals and parent indices are optional.
struct ClothMeshData
{
    Vec3* verticesPos = nullptr;
    Vec3* verticesNormal = nullptr;
    uint32_t maxVertices = 0;
    uint32_t* numVertices = nullptr;
    uint16_t* indices = nullptr;
    uint32_t maxIndices = 0;
    uint32_t* numIndices = nullptr;
    uint16_t* parentIndices = nullptr;
    uint32_t maxParentIndices = 0;
    uint32_t* numParentIndices = nullptr;
};

// The thickest a cloth may be; thicker values (and values below 0) are
// brought into range with a message.
constexpr float kMaxClothThickness = 10.0f;
// The densest a cloth may be (mass per area), and the most that mutual
// collision hands a body of what the cloth was given. Values beyond them,
// negative ones, and a friction or an attachment response outside 0 to 1,
// are brought into range with a message: beyond them a cloth's push
// throws the bodies it meets (and the cloth with them) out of the finite.
constexpr float kMaxClothDensity = 1e4f;
constexpr float kMaxClothCollisionResponse = 100.0f;

// A cloth's description; the cloth's vertices start where the mesh's points
// are, in world space. Density is mass per area. The tear factors are the
// stretch (length over rest length) at which a link, or an attachment's
// link, tears; they are above 1.
struct ClothDesc
{
    std::shared_ptr<const ClothMesh> clothMesh;
    ClothMeshData meshData;
    float thickness = 0.01f;
    float selfCollisionThickness = 0.2f;
    float density = 1.0f;
    float bendingStiffness = 1.0f;
    float stretchingStiffness = 1.0f;
    float dampingCoefficient = 0.5f;
    float friction = 0.5f;
    float pressure = 1.0f;
    float tearFactor = 1.5f;
    float collisionResponseCoefficient = 0.2f;
    float attachmentResponseCoefficient = 0.2f;
    float attachmentTearFactor = 1.5f;
    int solverIterations = 5;
    Vec3 externalAcceleration;
    float wakeUpCounter = 0.4f;
    uint32_t flags = kClothGravity;
    uint16_t collisionGroup = 0;
    void* userData = nullptr;
};

// A cloth simulated in its scene's steps: stretching and bending links
// between its vertices, damping, gravity and a constant acceleration,
// pressure inside a closed mesh, tearing of overstretched links (a vertex
// splits in two along the tear) and vertices held by shapes.
// Unless collision is off, its vertices keep the thickness away from the
// solid shapes (boxes, spheres, capsules, convex hulls, triangle meshes
// from either side, height fields from above) of groups its group collides
// with, other than those it is attached to; friction slows them along a
// shape. With mutual collision a body's shapes are pushed back by the
// collision response coefficient times what the cloth was given (never
// more than brings the body's point to the vertex's own change); with self
// collision its vertices keep the self-collision thickness away from its
// own triangles that were further than that apart in the cooked mesh, and
// its edges from its own edges of other layers; no vertex passes through
// such a triangle in a step, nor an edge through such an edge, however far
// they move in it (what the step cannot part stays where the step found
// it). A two-way attachment pulls its body by the attachment response
// coefficient times what it takes to hold the cloth.
class Cloth
{
public:
    virtual ~Cloth() = default;
    virtual uint32_t getFlags() const = 0;
    virtual void setFlags(uint32_t flags) = 0;
    // Each setter refuses (with a message) a value that is not finite, and
    // brings one out of range into range (with a message).
    virtual void setThickness(float value) = 0;
    virtual float getThickness() const = 0;
    virtual void setSelfCollisionThickness(float value) = 0;
    virtual float getSelfCollisionThickness() const = 0;
    virtual void setBendingStiffness(float value) = 0;
    virtual float getBendingStiffness() const = 0;
    virtual void setStretchingStiffness(float value) = 0;
    virtual float getStretchingStiffness() const = 0;
    virtual void setDampingCoefficient(float value) = 0;
    virtual float getDampingCoefficient() const = 0;
    virtual void setFriction(float value) = 0;
    virtual float getFriction() const = 0;
    virtual void setPressure(float value) = 0;
    virtual float getPressure() const = 0;
    virtual void setTearFactor(float value) = 0;
    virtual float getTearFactor() const = 0;
    virtual void setAttachmentTearFactor(float value) = 0;
    virtual void setAttachmentResponseCoefficient(float value) = 0;
    virtual void setCollisionResponseCoefficient(float value) = 0;
    virtual float getDensity() const = 0;
    virtual void setExternalAcceleration(const Vec3& acceleration) = 0;
    virtual Vec3 getExternalAcceleration() const = 0;
    virtual bool isSleeping() const = 0;
    virtual void putToSleep() = 0;
    virtual void wakeUp(float wakeCounterValue) = 0;
    // Fixes every vertex inside the shape to it, where it is now in the
    // shape's frame. A tearable attachment lets go of a vertex whose links
    // stretch beyond the attachment tear factor. Answers the number of
    // vertices attached. A released shape's attachments end with it.
    virtual int attachToShape(Shape& shape, uint32_t attachmentFlags) = 0;
    virtual void detachFromShape(Shape& shape) = 0;
    virtual int getNbAttachedVertices() const = 0;
    virtual const ClothMesh& getClothMesh() const = 0;
    virtual int getNbVertices() const = 0;

    // Skinned cloths: per vertex a position (and a normal) it is held
    // near, and how far it may move away from it. After each step a vertex
    // further than its maxDistance from its constrain position is pulled
    // back onto that sphere; a maxDistance below 0 counts as 0. The bias
    // and the collision sphere values are kept with the coefficients, not
    // simulated. setPositions moves the vertices there at once (velocities
    // 0). Each refuses (with a message) a count other than the vertex
    // count or a value that is not finite.
    virtual bool setConstrainPositions(const Vec3* positions, int count) = 0;
    virtual bool setConstrainNormals(const Vec3* normals, int count) = 0;
    virtual bool setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, int count) = 0;
    virtual bool setPositions(const Vec3* positions, int count) = 0;

    void* userData = nullptr;
};

class UserNotify
{
public:
    virtual ~UserNotify() = default;
    // After the step that broke the joint; true releases it.
    virtual bool onJointBreak(float breakingForce, Joint& joint) = 0;
};

// --- Scene ----------------------------------------------------------------

class Scene
{
public:
    virtual ~Scene() = default;

    // Null, with a message, for a refused description (non-finite pose or
    // size, a mesh index out of range, a dynamic mesh, no shapes, a bad
    // mass). Sizes below kMinShapeSize are raised to it, masses above
    // kMaxMass lowered to it.
    virtual Actor* createActor(const ActorDesc& desc) = 0;
    // Safe from inside a report's receiver.
    virtual void releaseActor(Actor& actor) = 0;
    virtual int getNbActors() const = 0;

    // Material 0 exists from the start and is the default; indices of
    // released materials are given out again.
    virtual int createMaterial(const MaterialDesc& desc) = 0;
    virtual void releaseMaterial(int index) = 0;
    virtual bool saveToDesc(int index, MaterialDesc& desc) const = 0;
    virtual bool loadFromDesc(int index, const MaterialDesc& desc) = 0;

    virtual void setGravity(const Vec3& gravity) = 0;
    virtual Vec3 getGravity() const = 0;
    // Shapes of two groups (0..31) collide unless the pair is switched off.
    virtual void setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool collide) = 0;
    virtual bool getGroupCollisionFlag(uint16_t group1, uint16_t group2) const = 0;
    // Which contact pair events actors of two groups report.
    virtual void setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags) = 0;
    virtual uint32_t getActorGroupPairFlags(uint16_t group1, uint16_t group2) const = 0;

    virtual void setUserTriggerReport(UserTriggerReport* report) = 0;
    virtual void setUserContactReport(UserContactReport* report) = 0;

    // One step of dt; fetchResults delivers the step's reports.
    // Continuous collision detection: a body moving further than its
    // motion threshold in the step sweeps each of its shapes' skeletons
    // along the motion of its centre, and stops for that step where the
    // first of them meets a solid static shape (or, for a shape with
    // kDynamicDynamicCCD, the solid shape of another body) it collides
    // with; the next step's contact then takes its speed. A body without
    // skeletons moves from pose to pose and passes what is thinner than
    // its step.
    virtual void simulate(float dt) = 0;
    virtual void fetchResults() = 0;

    // Queries. groupMask holds one bit per shape group; shapes with
    // kDisableRaycasting are never hit; maxDistance +infinity means the
    // largest float.
    virtual Shape* raycastClosestShape(const Ray& ray, ShapesType type, RaycastHit& hit, uint32_t groupMask,
                                       float maxDistance) = 0;
    // Every hit, in the kit's order (not sorted); answers the number reported.
    virtual int raycastAllShapes(const Ray& ray, UserRaycastReport& report, ShapesType type, uint32_t groupMask,
                                 float maxDistance) = 0;
    // Shapes whose world bounds meet the box, at most maxShapes of them.
    virtual int overlapAABBShapes(const Vec3& min, const Vec3& max, ShapesType type, int maxShapes,
                                  Shape** shapes, uint32_t groupMask) = 0;

    // Joints. Null (with a message) for a description the kit refuses: no
    // dynamic actor, a released actor, values that are not finite, a
    // distance joint without its spring. Safe to release from inside a
    // report's receiver; a released actor's joints break without a report.
    virtual Joint* createJoint(const JointDesc& desc) = 0;
    virtual void releaseJoint(Joint& joint) = 0;
    virtual int getNbJoints() const = 0;
    virtual void setUserNotify(UserNotify* notify) = 0;

    // Sweeps an upright capsule (radius, height between the sphere centres)
    // from its centre along motion: the first shape it meets on a group of
    // the mask, triggers and the ignored actor's shapes left out. The hit's
    // distance runs along the motion; false when nothing is met within it.
    virtual bool sweepCapsule(const Vec3& centre, float radius, float height, const Vec3& motion, uint32_t groupMask,
                              const Actor* ignore, RaycastHit& hit) = 0;

    // Null, with a message, for a description without a cloth mesh, with a
    // value that is not finite or out of range, or with result buffers too
    // small for the mesh.
    virtual Cloth* createCloth(const ClothDesc& desc) = 0;
    virtual void releaseCloth(Cloth& cloth) = 0;
    virtual int getNbCloths() const = 0;
};

// The scene over the rigid-body library.
std::unique_ptr<Scene> CreateScene(const SceneDesc& desc);

// --- character controllers ------------------------------------------------

// A capsule that moves by displacements with its own collision response
// (collide and slide) over the scene's sweeps, upright along y: it climbs
// steps up to its step offset, walks up slopes whose normal is within the
// slope limit and slides along the rest, keeping its skin width off every
// surface. Its kinematic actor lets others meet it.

// Collision flags of a move.
enum : uint32_t
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4,
};

class Controller;

struct ControllerShapeHit
{
    Controller* controller = nullptr;
    Shape* shape = nullptr;
    Vec3 worldPos;
    Vec3 worldNormal;
    Vec3 dir;  // of the whole move, of unit length
    float length = 0.0f;
};

class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() = default;
    virtual void onShapeHit(const ControllerShapeHit& hit) = 0;
};

struct CapsuleControllerDesc
{
    Vec3 position;  // the capsule's centre
    float radius = 0.5f;
    float height = 1.0f;  // between the sphere centres
    float slopeLimit = 0.707f;  // cosine of the steepest walkable slope
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    UserControllerHitReport* callback = nullptr;
    void* userData = nullptr;
};

class Controller
{
public:
    virtual ~Controller() = default;
    // Moves by displacement against shapes of the active groups; a move
    // shorter than minDistance does nothing. Answers the collision flags.
    virtual uint32_t move(const Vec3& displacement, uint32_t activeGroups, float minDistance) = 0;
    virtual Vec3 getPosition() const = 0;
    // A teleport, without collision; false for a position not finite.
    virtual bool setPosition(const Vec3& position) = 0;
    virtual float getRadius() const = 0;
    virtual float getHeight() const = 0;
    virtual bool setRadius(float radius) = 0;
    virtual bool setHeight(float height) = 0;
    virtual Actor* getActor() = 0;
    // Off: moves pass through everything.
    virtual void setCollision(bool collide) = 0;

    void* userData = nullptr;
};

// Null (with a message) for a description the kit refuses: a negative
// slope limit, skin width or step offset, a radius or height not positive,
// a value not finite. The controller releases its actor when destroyed; the
// scene must outlive it.
std::unique_ptr<Controller> CreateCapsuleController(Scene& scene, const CapsuleControllerDesc& desc);

// --- streams and mesh cooking --------------------------------------------

// A byte stream that cooking writes and mesh creation reads: values in the
// machine's byte order, unaligned, without headers. Reads past the end
// answer 0.
class Stream
{
public:
    virtual ~Stream() = default;
    virtual uint8_t readByte() const = 0;
    virtual uint16_t readWord() const = 0;
    virtual uint32_t readDword() const = 0;
    virtual float readFloat() const = 0;
    virtual double readDouble() const = 0;
    virtual void readBuffer(void* buffer, uint32_t size) const = 0;
    virtual Stream& storeByte(uint8_t value) = 0;
    virtual Stream& storeWord(uint16_t value) = 0;
    virtual Stream& storeDword(uint32_t value) = 0;
    virtual Stream& storeFloat(float value) = 0;
    virtual Stream& storeDouble(double value) = 0;
    virtual Stream& storeBuffer(const void* buffer, uint32_t size) = 0;
};

// Cooking flags.
enum : uint32_t
{
    kCookFlipNormals = 1,
    kCook16BitIndices = 2,
    kCookComputeConvex = 4,
};

// What a mesh is cooked from: points, and for a triangle mesh three indices
// a triangle (16 or 32 bits wide, as the flags say, at the given stride in
// bytes).
struct CookMeshDesc
{
    uint32_t numVertices = 0;
    const Vec3* points = nullptr;
    uint32_t pointStrideBytes = sizeof(Vec3);
    uint32_t numTriangles = 0;
    const void* triangles = nullptr;
    uint32_t triangleStrideBytes = 0;
    uint32_t flags = 0;
};

// Writes the cooked mesh into the stream; false (with a message) for a
// description that names no points, an index out of range, or a value that
// is not finite.
bool CookConvexMesh(const CookMeshDesc& desc, Stream& stream);
bool CookTriangleMesh(const CookMeshDesc& desc, Stream& stream);

// A mesh the kit made from a cooked stream; shapes take its points (and
// triangles) into their description.
struct CookedMesh
{
    bool convex = false;
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;  // flipped meshes are stored flipped
};

// Null (with a message) for a stream that holds no cooked mesh of the kind
// asked for, or a damaged one (counts beyond the limit, indices out of
// range, values not finite).
std::shared_ptr<const CookedMesh> CreateMeshFromStream(const Stream& stream, bool convex);

// --- continuous collision skeletons --------------------------------------

// A closed triangle mesh inside a shape, in the shape's frame, that stands
// for the shape when its body's motion is swept (Scene::simulate): the hull
// of its points is swept. The smaller it is than the shape, the deeper the
// shape may sink into what it meets before the contact takes it up; the
// larger, the sooner a sweep meets surfaces the shape merely grazes.
struct CCDSkeleton
{
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;  // three vertex indices a triangle
};

// Made from points and triangles as a mesh is cooked from (CookMeshDesc;
// the flip flag turns the triangles); null (with a message) for a
// description without points or triangles, with a point that is not finite
// or an index out of range.
std::shared_ptr<const CCDSkeleton> CreateCCDSkeleton(const CookMeshDesc& desc);
// The same from points and three indices a triangle.
std::shared_ptr<const CCDSkeleton> CreateCCDSkeleton(const std::vector<Vec3>& points,
                                                     const std::vector<uint32_t>& triangles);

// --- height fields ------------------------------------------------------

// A grid of 16-bit height samples: rows run along x, columns along z, and
// sample (row, column) is samples[row · nbColumns + column]. The cell that
// starts at a sample (towards the next row and column) is cut into two
// triangles as the sample's tessellation flag says: set, along the diagonal
// from the sample to the one a row and a column on; clear, along the other
// (from the next row's sample to the next column's). A field without flags
// (empty) has every flag clear. Each sample may carry the materials of its
// cell's two triangles: materials0[i] for the first, materials1[i] for the
// other, each the low 7 bits of a material index (the shape's
// materialIndexHighBits give the rest). The first triangle of a cell cut
// from its sample is the one towards the next row; of a cell cut the other
// way, the one at the sample's corner. A field without materials (both
// empty) leaves its shape's own material to its contacts.
struct HeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    std::vector<int16_t> samples;
    std::vector<uint8_t> materials0;
    std::vector<uint8_t> materials1;
    std::vector<uint8_t> tessellation;
};

struct HeightField
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    std::vector<int16_t> samples;
    std::vector<uint8_t> materials0;
    std::vector<uint8_t> materials1;
    std::vector<uint8_t> tessellation;  // one flag (0 or 1) a sample, or empty
};

// Null (with a message) for fewer than two rows or columns, a grid beyond
// the kit's limit, a sample count other than rows × columns, or material
// or tessellation lists of another count (empty is none); of each material
// only its low 7 bits are kept, and any non-zero flag is set.
std::shared_ptr<const HeightField> CreateHeightField(const HeightFieldDesc& desc);

// Fills a shape description with a cooked mesh (a convex shape or a
// triangle mesh).
void SetShapeMesh(ShapeDesc& shape, const CookedMesh& mesh);

// --- cloth meshes --------------------------------------------------------

// Cloth mesh flags.
enum : uint32_t
{
    kClothMesh16BitIndices = 2,
    kClothMeshTearable = 0x100,
};

// What a cloth mesh is cooked from: points and three indices a triangle
// (16 or 32 bits wide, as the flags say, at the given strides in bytes).
struct ClothMeshDesc
{
    uint32_t numVertices = 0;
    const Vec3* points = nullptr;
    uint32_t pointStrideBytes = sizeof(Vec3);
    uint32_t numTriangles = 0;
    const void* triangles = nullptr;
    uint32_t triangleStrideBytes = 0;
    uint32_t flags = 0;
};

// The largest cloth mesh: its indices are 16 bits wide.
constexpr uint32_t kMaxClothVertices = 65536;

struct ClothMesh
{
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;
    bool tearable = false;
};

// False (with a message) for a description without points or triangles,
// more vertices than kMaxClothVertices, an index out of range, a triangle
// that uses one vertex twice, or a point that is not finite.
bool CookClothMesh(const ClothMeshDesc& desc, Stream& stream);
// Null (with a message) for a stream that holds no cooked cloth mesh, or a
// damaged one.
std::shared_ptr<const ClothMesh> CreateClothMeshFromStream(const Stream& stream);

// --- material combining -------------------------------------------------

// The value two touching materials give: the larger combine mode of the two
// decides (an unknown mode counts as average).
float CombineMaterialValues(float a, int modeA, float b, int modeB);

// --- global parameters --------------------------------------------------

// Settings shared by every scene, read at each step. The squared sleep
// velocities: a body whose linear and angular speeds both stay below their
// roots falls asleep. The bounce threshold is negative: contacts closing
// slower than its magnitude do not bounce. The skin width is how deep shapes
// may sink into each other before they are pushed apart. Bodies spin no
// faster than the maximum angular velocity (radians per second). With
// continuous collision off, skeletons are not swept.
enum Parameter
{
    kParamSkinWidth = 1,
    kParamDefaultSleepLinVelSquared = 2,
    kParamDefaultSleepAngVelSquared = 3,
    kParamBounceThreshold = 4,
    kParamMaxAngularVelocity = 7,
    kParamContinuousCD = 8,
    kParamCCDEpsilon = 73,
    kParamCount = 128,
};

// False (with a message) for a parameter out of range or a value that is
// not finite; the value is kept unchanged then.
bool SetParameter(int parameter, float value);
// 0 for a parameter out of range.
float GetParameter(int parameter);
// Every parameter back at the kit's default (a fresh start of the kit).
void ResetParameters();

// --- error output -------------------------------------------------------

// Receives the kit's messages; none installed writes them to stderr.
using ErrorOutput = std::function<void(const char* message)>;
void SetErrorOutput(ErrorOutput output);
}  // namespace PhysicsKit
