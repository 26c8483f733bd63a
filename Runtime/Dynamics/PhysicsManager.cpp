// PhysicsManager and the module state: the main kit scene with its report
// receivers, the player-loop forwarders, the fixed step, report delivery
// and the ray casts.
//
// Sections: module state; report receivers; manager; step and reports;
// ray casts.
#include "Runtime/Dynamics/PhysicsManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "Platform/Host/DeviceInfo.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/DynamicsScene.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/PhysicsRaycast.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// ---- module state ----

class TriggerMessage : public PhysicsKit::UserTriggerReport
{
public:
    void onTrigger(PhysicsKit::Shape& triggerShape, PhysicsKit::Shape& otherShape, uint32_t status) override;
};

class ContactMessage : public PhysicsKit::UserContactReport
{
public:
    void onContactNotify(PhysicsKit::ContactPair& pair, uint32_t events) override;
};

class BrokenJointMessage : public PhysicsKit::UserNotify
{
public:
    bool onJointBreak(float breakingForce, PhysicsKit::Joint& joint) override;
};

// What the module holds between InitializeClass and CleanupClass. The scene and the ray cast
// interface are given the addresses of the members below, so these sit in one heap object that
// stays where it is.
struct DynamicsState
{
    std::unique_ptr<PhysicsKit::Scene> scene;
    TriggerMessage triggers;
    ContactMessage contacts;
    BrokenJointMessage joints;
    PhysicsRaycast raycast;
};

// Null before InitializeClass and after CleanupClass. It can also be set while its scene is null,
// when the kit could not make one; GetDynamicsScene turns both cases into a single null, which is
// what callers test.
DynamicsState* gDynamics = nullptr;

// Needs gDynamics to be set. It runs at start and again from RecreateDynamicsScene, so the setup
// that belongs to a new scene stands here and not in InitializeClass.
void CreateMainScene()
{
    PhysicsKit::SceneDesc desc;
    gDynamics->scene = PhysicsKit::CreateScene(desc);
    if (gDynamics->scene == nullptr)
        return;
    SetupDynamicsScene(*gDynamics->scene);
    // Gives material 0 its built-in values, which stand until a manager's SetupDefaultMaterial
    // puts the project's own default there.
    LoadBuiltinDefaultMaterial(*gDynamics->scene);
    Vexel::ResetClothingSceneSlots(systeminfo::GetProcessorCount());
    gDynamics->scene->setUserTriggerReport(&gDynamics->triggers);
    gDynamics->scene->setUserContactReport(&gDynamics->contacts);
    gDynamics->scene->setUserNotify(&gDynamics->joints);
}

// The player loop holds plain function pointers, hence this forwarder and the three after it. Each
// looks the manager up at the time of the call and does nothing while there is none.
void PhysicsFixedUpdateSlot()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->FixedUpdate();
}

void PhysicsUpdateSlot()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Update();
}

void PhysicsResetInterpolatedTransformPositionSlot()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ResetInterpolatedTransformPosition();
}

void PhysicsRefreshWhenPausedSlot()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RefreshWhenPaused();
}

void RecreateSceneAfterUnload() { RecreateDynamicsScene(); }

float FixedTimestep3D()
{
    if (Object* time = GetManagerPtrFromContext(ManagerContext::kTimeManager))
        return static_cast<TimeManager*>(time)->GetFixedDeltaTime();
    // Without a time manager the step is 0.02 seconds, which makes 50 steps for one second.
    return 0.02f;
}

// ---- report receivers ----

Collider* ColliderOfShape(PhysicsKit::Shape& shape) { return static_cast<Collider*>(shape.userData); }

Rigidbody* BodyOfActor(PhysicsKit::Actor* actor)
{
    return actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

// Runs while the scene steps, so it only records. ProcessRecordedReports sends the messages once
// the step is over, when receivers may destroy colliders or change the scene.
void TriggerMessage::onTrigger(PhysicsKit::Shape& triggerShape, PhysicsKit::Shape& otherShape, uint32_t status)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    PhysicsManager::RecordedTrigger record;
    record.status = status;
    record.trigger = ColliderOfShape(triggerShape);
    record.other = ColliderOfShape(otherShape);
    manager->GetRecordedTriggers().push_back(record);
}

// Copies out of the pair what the messages will need, because the pair itself is not kept. As with
// triggers, nothing is sent from here.
void ContactMessage::onContactNotify(PhysicsKit::ContactPair& pair, uint32_t events)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    PhysicsManager::RecordedCollision record;
    record.events = events;
    Vector3f velocities[2];
    for (int i = 0; i < 2; ++i)
    {
        PhysicsKit::Actor* actor = pair.actors[i];
        record.rigidbodies[i] = BodyOfActor(actor);
        // For an actor with several shapes the first one stands for this side. The colliders that
        // really touched are kept with each contact point below.
        if (actor != nullptr && actor->getNbShapes() > 0)
            record.colliders[i] = static_cast<Collider*>(actor->getShape(0)->userData);
        if (actor != nullptr && actor->isDynamic())
            velocities[i] = FromKit(actor->getLinearVelocity());
    }
    record.impactForceSum = FromKit(pair.sumNormalForce);
    record.frictionForceSum = FromKit(pair.sumFrictionForce);
    // Side 0 seen from side 1: velocities of (3, 0, 0) and (1, 0, 0) give (2, 0, 0). Both sides
    // later receive this same vector, unturned.
    record.relativeVelocity = velocities[0] - velocities[1];
    record.contacts.reserve(pair.points.size());
    for (const PhysicsKit::ContactPointReport& point : pair.points)
    {
        PhysicsManager::RecordedCollision::Point recorded;
        for (int i = 0; i < 2; ++i)
            recorded.colliders[i] = point.shapes[i] != nullptr ? static_cast<Collider*>(point.shapes[i]->userData)
                                                               : nullptr;
        recorded.point = FromKit(point.point);
        recorded.normal = FromKit(point.normal);
        record.contacts.push_back(recorded);
    }
    manager->GetRecordedCollisions().push_back(std::move(record));
}

bool BrokenJointMessage::onJointBreak(float breakingForce, PhysicsKit::Joint& joint)
{
    auto* component = static_cast<Vexel::Joint*>(joint.userData);
    // The component lets go of its kit joint at once, while the message and the component's own
    // destruction wait for ProcessRecordedReports.
    if (component != nullptr)
        component->ForgetKitJoint();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        PhysicsManager::RecordedJointBreak record;
        record.force = breakingForce;
        record.joint = component;
        manager->GetRecordedJointBreaks().push_back(record);
    }
    return true;
}

// The receiver of a report side: the attached body, else the collider.
Vexel::Component* ReceiverOf(Collider& collider)
{
    if (Rigidbody* body = collider.GetRigidbody())
        return body;
    return &collider;
}

void SendToComponent(Vexel::Component& target, const MessageIdentifier& message, MessageData& data)
{
    // A component without a game object is passed over, as it has nothing to send the message
    // through.
    if (target.GetGameObjectPtr() != nullptr)
        target.SendMessageAny(message, data);
}
}  // namespace

PhysicsKit::Scene* GetDynamicsScene() { return gDynamics != nullptr ? gDynamics->scene.get() : nullptr; }

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}

// Swaps the kit scene for a new one, but only an empty one: an actor or joint still in it, say of
// an object that outlived the unload, would lose the scene it belongs to. The order matters:
// materials forget their indices, the old scene goes, the new one comes, then the materials and
// after them the manager load into it.
void RecreateDynamicsScene()
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr || scene->getNbActors() != 0 || scene->getNbJoints() != 0)
        return;
    std::vector<Object*> materials;
    Object::FindObjectsOfType(PhysicMaterial::kClassID, &materials, false);
    // The indices name materials of the old scene. Set to -1, they make AwakeFromLoad below create
    // new kit materials instead of writing to indices the new scene never gave out.
    for (Object* object : materials)
        static_cast<PhysicMaterial*>(object)->ForgetKitMaterial();
    gDynamics->scene->setUserTriggerReport(nullptr);
    gDynamics->scene->setUserContactReport(nullptr);
    Vexel::ReleaseClothingScenes();
    gDynamics->scene.reset();
    CreateMainScene();
    for (Object* object : materials)
        object->AwakeFromLoad(kDefaultAwakeFromLoad);
    // After the materials, because SetupDefaultMaterial copies the default material only when its
    // index is above 0, which the loop above brings about. This call also gives the new scene the
    // stored gravity and layer matrix.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// ---- manager ----

PhysicsKitSettings ReadPhysicsKitSettings()
{
    PhysicsKitSettings settings;
    if (GetDynamicsScene() == nullptr)
    {
        settings.minPenetrationForPenalty = 1.0f;
        return settings;
    }
    // The kit keeps this threshold with the opposite sign: a setting of 2 is written as -2 and
    // read back as 2.
    settings.bounceThreshold = -PhysicsKit::GetParameter(PhysicsKit::kParamBounceThreshold);
    // The kit keeps the square of both sleep velocities: a setting of 0.5 is written as 0.25, and
    // the root gives 0.5 again. The sign is lost on the way, so -0.5 would also come back as 0.5.
    settings.sleepVelocity = std::sqrt(PhysicsKit::GetParameter(PhysicsKit::kParamDefaultSleepLinVelSquared));
    settings.sleepAngularVelocity = std::sqrt(PhysicsKit::GetParameter(PhysicsKit::kParamDefaultSleepAngVelSquared));
    settings.maxAngularVelocity = PhysicsKit::GetParameter(PhysicsKit::kParamMaxAngularVelocity);
    settings.minPenetrationForPenalty = PhysicsKit::GetParameter(PhysicsKit::kParamSkinWidth);
    return settings;
}

void WritePhysicsKitSettings(const PhysicsKitSettings& settings)
{
    if (GetDynamicsScene() == nullptr)
        return;
    // The kit refuses a value that is not finite (with a message) and keeps
    // the one it has.
    PhysicsKit::SetParameter(PhysicsKit::kParamBounceThreshold, -settings.bounceThreshold);
    PhysicsKit::SetParameter(PhysicsKit::kParamDefaultSleepLinVelSquared,
                             settings.sleepVelocity * settings.sleepVelocity);
    PhysicsKit::SetParameter(PhysicsKit::kParamDefaultSleepAngVelSquared,
                             settings.sleepAngularVelocity * settings.sleepAngularVelocity);
    PhysicsKit::SetParameter(PhysicsKit::kParamMaxAngularVelocity, settings.maxAngularVelocity);
    PhysicsKit::SetParameter(PhysicsKit::kParamSkinWidth, settings.minPenetrationForPenalty);
}

// The stored values get their defaults even when there is no scene. The kit is touched only with a
// scene, and material 0 is then set from the still unset default material, which means the
// built-in one.
PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    InitializeDefaults();
    if (GetDynamicsScene() == nullptr)
        return;
    PhysicsKit::SetParameter(PhysicsKit::kParamSkinWidth, 0.01f);
    PhysicsKit::SetParameter(PhysicsKit::kParamContinuousCD, 1.0f);
    PhysicsKit::SetParameter(PhysicsKit::kParamCCDEpsilon, 0.01f);
    SetupDefaultMaterial();
}

PhysicsManager::~PhysicsManager() = default;

void PhysicsManager::InitializeDefaults()
{
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_DefaultMaterial = PPtr<PhysicMaterial>();
    m_SolverIterationCount = 6;
    m_RaycastsHitTriggers = true;
    // 32 rows of 32 bits, one row for each layer and one bit in it for each other layer. All bits
    // start set.
    m_LayerCollisionMatrix.assign(32, 0xFFFFFFFFu);
}

void PhysicsManager::Reset()
{
    Super::Reset();
    // Changes the fields alone; gravity and layer matrix reach the scene with the next
    // AwakeFromLoad. The skin width has no field among these defaults and so goes to the kit
    // directly.
    InitializeDefaults();
    if (GetDynamicsScene() != nullptr)
        PhysicsKit::SetParameter(PhysicsKit::kParamSkinWidth, 0.01f);
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Done before the scene test, so that the loaded count is brought into range with or without a
    // scene.
    m_SolverIterationCount = ClampSolverIterationCount(m_SolverIterationCount);
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    SetGravity(m_Gravity);
    SetupCollisionLayerMatrix();
    // Material 0 is shared by the whole scene, so only the manager registered in the context may
    // fill it. Another instance being loaded would otherwise replace the default in use.
    if (GetPhysicsManagerPtr() == this)
        SetupDefaultMaterial();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // Gravity from data that is not finite would spread NaN through every
    // body of the scene at the next step.
    if (!IsFiniteVector3(gravity))
    {
        ErrorString("Gravity must be finite; the previous gravity is kept.");
        return;
    }
    // Stored even without a scene; AwakeFromLoad passes it on when there is one.
    m_Gravity = gravity;
    if (PhysicsKit::Scene* scene = GetDynamicsScene())
        scene->setGravity(ToKit(gravity));
}

void PhysicsManager::SetLayerCollisionRow(int layer, uint32_t bits)
{
    if (layer < 0 || layer >= 32)
        return;
    // Loaded data may hold fewer than 32 rows. With 20 rows and layer 25, for instance, 12 rows
    // with all bits set are added first, so that the write below stays inside the vector.
    if (m_LayerCollisionMatrix.size() < 32)
        m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
    m_LayerCollisionMatrix[size_t(layer)] = bits;
    SetupCollisionLayerMatrix();
}

void PhysicsManager::SetupCollisionLayerMatrix()
{
    if (PhysicsKit::Scene* scene = GetDynamicsScene())
        ::SetupCollisionLayerMatrix(*scene, m_LayerCollisionMatrix);
}

void PhysicsManager::SetupDefaultMaterial()
{
    m_DefaultMaterialCache = m_DefaultMaterial;
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // A material that has not been through AwakeFromLoad has index -1 and nothing in the kit to
    // copy, so the built-in values stand in. Because the cache is already set, the material's own
    // AwakeFromLoad finds itself there later and copies itself to index 0.
    if (m_DefaultMaterialCache != nullptr && m_DefaultMaterialCache->GetMaterialIndex() > 0)
        m_DefaultMaterialCache->CopyMaterialToDefault();
    else
        LoadBuiltinDefaultMaterial(*scene);
}

void PhysicsManager::InitializeClass()
{
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    // The name conversion above is registered on each call, while the rest runs only when physics
    // is not up already.
    if (gDynamics != nullptr)
        return;
    gDynamics = new DynamicsState();
    // Set before the scene is made, so that what the kit reports while making it reaches the log.
    PhysicsKit::SetErrorOutput([](const char* message) { ErrorString(message); });
    // Each start of physics begins from the kit's own settings, not from
    // those an earlier start in this process left.
    PhysicsKit::ResetParameters();
    PhysicsKit::SetParameter(98, 0.0f);
    CreateMainScene();
    // Start-up goes on without a scene: the step, the ray casts and the settings test for one and
    // then do nothing.
    if (gDynamics->scene == nullptr)
        ErrorString("Couldn't load physics");
    SetRaycastInterface(&gDynamics->raycast);
    InitializePhysicsModule();
    gPlayerLoopCallbacks.PhysicsFixedUpdate = &PhysicsFixedUpdateSlot;
    gPlayerLoopCallbacks.PhysicsUpdate = &PhysicsUpdateSlot;
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = &PhysicsRefreshWhenPausedSlot;
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition = &PhysicsResetInterpolatedTransformPositionSlot;
    gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate = &Vexel::UpdateSkinnedClothes;
    // Class initialisation runs again after every clean-up (each engine
    // start of a test program); the callback array keeps one entry.
    static bool registeredUnloadCallback = false;
    if (!registeredUnloadCallback)
        GlobalCallbacks::Get().didUnloadScene.Register(&RecreateSceneAfterUnload);
    registeredUnloadCallback = true;
}

// Takes down what InitializeClass set up, in an order where users go before what they use:
// callbacks and controllers first, then joints and clothing scenes, and the main scene last.
// Without a start before it, it does nothing.
void PhysicsManager::CleanupClass()
{
    if (gDynamics == nullptr)
        return;
    // Cleared only while it is still this module's own; an interface that somebody else has set
    // since then stays.
    if (GetRaycastInterface() == &gDynamics->raycast)
        SetRaycastInterface(nullptr);
    CleanupPhysicsModule();
    gPlayerLoopCallbacks.PhysicsFixedUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = nullptr;
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition = nullptr;
    // Controllers hold actors of the scene that goes next.
    CharacterController::CleanupControllerManager();
    // Joint components outlive the scene, so they drop their kit joints before these vanish with
    // it.
    Vexel::Joint::ForgetAllKitJoints();
    gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate = nullptr;
    Vexel::ReleaseClothingScenes();
    delete gDynamics;
    gDynamics = nullptr;
    // Taken away last, so that messages the kit gives while the scene is torn down are still
    // logged.
    PhysicsKit::SetErrorOutput(nullptr);
}

// ---- step and reports ----

void PhysicsManager::AddBody(int depth, Rigidbody& body)
{
    // Keeps a body in one list at most, also when it is added again with another depth. RemoveBody
    // counts on this and stops at the first find.
    RemoveBody(body);
    // Depths up to kDepthListCount - 2 have a list of their own. Deeper bodies share the last
    // list, where a parent may come after its child, hence the message. A negative depth goes into
    // list 0.
    if (depth > kDepthListCount - 2)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDepthListCount - 1;
    }
    m_Bodies[std::max(depth, 0)].push_back(&body);
}

void PhysicsManager::RemoveBody(Rigidbody& body)
{
    for (std::vector<Rigidbody*>& list : m_Bodies)
    {
        auto found = std::find(list.begin(), list.end(), &body);
        if (found != list.end())
        {
            list.erase(found);
            return;
        }
    }
}

void PhysicsManager::SetInterpolated(Rigidbody& body, bool interpolated)
{
    // Searched first, so that a repeated call with the same value changes nothing and a body is
    // listed only once.
    auto found = std::find(m_InterpolatedBodies.begin(), m_InterpolatedBodies.end(), &body);
    if (interpolated && found == m_InterpolatedBodies.end())
        m_InterpolatedBodies.push_back(&body);
    else if (!interpolated && found != m_InterpolatedBodies.end())
        m_InterpolatedBodies.erase(found);
}

bool PhysicsManager::IsInterpolated(const Rigidbody& body) const
{
    return std::find(m_InterpolatedBodies.begin(), m_InterpolatedBodies.end(), &body) != m_InterpolatedBodies.end();
}

// Places interpolated bodies for the current frame, between fixed steps. Only transforms are meant
// to move here; ResetInterpolatedTransformPosition puts them back on the bodies' own poses.
void PhysicsManager::Update()
{
    Object* object = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    if (object == nullptr || m_InterpolatedBodies.empty())
        return;
    const TimeManager& time = *static_cast<TimeManager*>(object);
    const float fixedStep = time.GetFixedDeltaTime();
    const float dt = static_cast<float>(time.GetCurTime() - time.GetFixedTime().curTime);
    // The share of a fixed step that has passed since the last one: with a step of 0.02, a fixed
    // time of 1.02 and a current time of 1.03, dt is 0.01 and t is 0.5. A step of zero gives 1.
    float t = fixedStep > 0.0f ? dt / fixedStep : 1.0f;
    // The test for finite values comes first because clamp would let a NaN through. Only t is
    // limited; dt goes on as it is.
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 1.0f;
    // Off while the poses are written, so that this in-between movement is not announced as a
    // change of the transform.
    SetTransformMessageEnabled(false);
    // Copied: a transform change may take a body out of the list.
    const std::vector<Rigidbody*> bodies = m_InterpolatedBodies;
    for (Rigidbody* body : bodies)
        body->InterpolateTransform(t, dt);
    SetTransformMessageEnabled(true);
}

void PhysicsManager::ResetInterpolatedTransformPosition()
{
    const std::vector<Rigidbody*> bodies = m_InterpolatedBodies;
    for (Rigidbody* body : bodies)
    {
        // Sleeping bodies keep the transform they have, and a body without a game object has none
        // to set.
        if (body->IsSleeping() || body->GetGameObjectPtr() == nullptr)
            continue;
        if (Transform* transform = body->GetGameObject().QueryComponent<Transform>())
            transform->SetPositionAndRotationSafeWithoutNotification(body->GetPosition(), body->GetRotation());
    }
}

// One fixed step, in an order that matters: interpolation is prepared while bodies still have
// their old poses, then the scene steps, the new poses go to the transforms, and the reports are
// sent last. Receivers of a trigger or contact message thus find transforms that match the step
// that caused it.
void PhysicsManager::FixedUpdate()
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    for (Rigidbody* body : m_InterpolatedBodies)
        body->BeginInterpolationStep();
    scene->simulate(FixedTimestep3D());
    scene->fetchResults();
    WriteBackBodyPoses();
    ProcessRecordedReports();
}

void PhysicsManager::RefreshWhenPaused()
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // A step of zero length lets no time pass, so there are no poses to write back and no
    // interpolation to begin. Reports that it raises are still sent.
    scene->simulate(0.0f);
    scene->fetchResults();
    ProcessRecordedReports();
}

void PhysicsManager::WriteBackBodyPoses()
{
    SetTransformMessageEnabled(false);
    // The lists run from the shallowest bodies to the deepest, so a parent is placed before its
    // nested bodies. The other way round, moving the parent would carry along a child that had
    // already been set to its pose.
    for (std::vector<Rigidbody*>& list : m_Bodies)
    {
        // Copied: a transform change may move a body between lists.
        const std::vector<Rigidbody*> bodies = list;
        for (Rigidbody* body : bodies)
        {
            PhysicsKit::Actor* actor = body->GetActor();
            // A sleeping actor has not moved, so its transform is left alone. This also keeps a
            // transform from being rewritten step after step while its body rests.
            if (actor == nullptr || actor->isSleeping() || body->GetDisableReadback() ||
                body->GetGameObjectPtr() == nullptr)
                continue;
            Transform* transform = body->GetGameObject().QueryComponent<Transform>();
            if (transform == nullptr)
                continue;
            const PhysicsKit::Pose pose = actor->getGlobalPose();
            transform->SetPositionAndRotationSafe(FromKit(pose.position), FromKit(pose.rotation));
            if ((body->GetGameObject().GetSupportedMessages() & 0x20) != 0)
            {
                Vector3f velocity = FromKit(actor->getLinearVelocity());
                MessageData data;
                data.type = kMessageParamVelocity;
                // Points to the local velocity, which lives only for this send: a receiver that
                // needs it later has to copy it.
                data.data = reinterpret_cast<intptr_t>(&velocity);
                body->SendMessageAny(kDidVelocityChange, data);
            }
        }
    }
    SetTransformMessageEnabled(true);
}

void PhysicsManager::ProcessRecordedReports()
{
    // Remembered and put back at the end instead of simply being switched off, because this can
    // run inside a receiver that steps the scene again, where the outer call still needs it on.
    const bool deferred = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);

    // Records are taken out first: a receiver that steps or refreshes the
    // scene again records into fresh lists instead of the walked ones.
    std::vector<RecordedTrigger> triggers;
    triggers.swap(m_RecordedTriggers);
    for (const RecordedTrigger& record : triggers)
    {
        // A status that is neither leave nor enter is sent as a stay message.
        const MessageIdentifier& message = record.status == PhysicsKit::kTriggerOnLeave   ? kExitTrigger
                                           : record.status == PhysicsKit::kTriggerOnEnter ? kEnterTrigger
                                                                                           : kStayTrigger;
        // Each send may destroy or disable either party, or move it to
        // another body: both are looked up again before every send.
        auto send = [&](Vexel::Component* target, const PPtr<Collider>& argument) {
            // Looked up at the moment of sending: a collider destroyed by an earlier message reads
            // as null here, and the send is dropped.
            Collider* data = argument;
            if (target == nullptr || data == nullptr)
                return;
            MessageData messageData;
            messageData.type = Collider::kClassID;
            messageData.data = reinterpret_cast<intptr_t>(data);
            SendToComponent(*target, message, messageData);
        };
        // Up to four sends for one record. Take a trigger T without a body and a collider O on a
        // child object of body B. T is told of O, then B of T, then O of T as well, since O sits
        // on another object than B. The fourth send is skipped, because without a body T is its
        // own receiver.
        if (Collider* trigger = record.trigger)
            send(trigger, record.other);
        if (Collider* other = record.other)
            send(ReceiverOf(*other), record.trigger);
        if (Collider* other = record.other)
            if (ReceiverOf(*other)->GetGameObjectPtr() != other->GetGameObjectPtr() && other->GetEnabled())
                send(other, record.trigger);
        if (Collider* trigger = record.trigger)
            if (ReceiverOf(*trigger)->GetGameObjectPtr() != trigger->GetGameObjectPtr())
                send(ReceiverOf(*trigger), record.other);
    }

    std::vector<RecordedCollision> collisions;
    collisions.swap(m_RecordedCollisions);
    for (const RecordedCollision& record : collisions)
    {
        // The events are bits and not alternatives: a record with several of them set gets a round
        // of messages for each, in the order enter, exit, stay.
        const std::pair<uint32_t, const MessageIdentifier*> kinds[] = {
            {PhysicsKit::kNotifyOnStartTouch, &kEnterContact},
            {PhysicsKit::kNotifyOnEndTouch, &kExitContact},
            {PhysicsKit::kNotifyOnTouch, &kStayContact}};
        for (const auto& kind : kinds)
        {
            if ((record.events & kind.first) == 0)
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                // Built anew for each kind and side, so nothing a receiver does to it reaches the
                // next one. Both sides get the same order of bodies, colliders and points;
                // collision.side tells the receiver which index is its own.
                Collision collision;
                collision.events = record.events;
                collision.side = side;
                for (int i = 0; i < 2; ++i)
                {
                    collision.rigidbodies[i] = record.rigidbodies[i];
                    collision.colliders[i] = record.colliders[i];
                }
                collision.impactForceSum = record.impactForceSum;
                collision.frictionForceSum = record.frictionForceSum;
                collision.relativeVelocity = record.relativeVelocity;
                // Looked up for each message: an earlier receiver may have
                // destroyed a collider of a point.
                for (const RecordedCollision::Point& point : record.contacts)
                    collision.contacts.push_back(
                        ContactPoint{point.colliders[0], point.colliders[1], point.point, point.normal});
                // The body takes the message for its colliders; a side without one falls back to
                // the collider. If both are gone by now, the side is left out.
                Vexel::Component* target = collision.rigidbodies[side] != nullptr
                                               ? static_cast<Vexel::Component*>(collision.rigidbodies[side])
                                               : collision.colliders[side];
                if (target == nullptr)
                    continue;
                MessageData data;
                data.type = kMessageParamCollision;
                // The address of a local, valid only until the send returns.
                data.data = reinterpret_cast<intptr_t>(&collision);
                SendToComponent(*target, *kind.second, data);
            }
        }
    }

    std::vector<RecordedJointBreak> breaks;
    breaks.swap(m_RecordedJointBreaks);
    for (const RecordedJointBreak& record : breaks)
    {
        // Looked up again before each use: the message may destroy it.
        Vexel::Joint* joint = record.joint;
        // Only a joint on an active game object gets the message, but the destruction below does
        // not ask for that: a broken joint on an inactive object goes too.
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActive())
        {
            MessageData data;
            data.SetFloat(record.force);
            joint->SendMessageAny(kJointBreak, data);
        }
        joint = record.joint;
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // Immediate destruction is allowed for this one call, as the joint's message has been
            // handled by now. It is off again before the next joint's message is sent.
            SetDisableImmediateDestruction(false);
            DestroyObjectHighLevel(joint);
            SetDisableImmediateDestruction(true);
        }
    }

    SetDisableImmediateDestruction(deferred);
}

// ---- ray casts ----

namespace
{
// An endless ray is passed on with the largest finite float as its length; other distances go
// through unchanged.
float KitDistance(float distance) { return distance == INFINITY ? FLT_MAX : distance; }

PhysicsKit::Ray KitRay(const Ray& ray) { return PhysicsKit::Ray{ToKit(ray.GetOrigin()), ToKit(ray.GetDirection())}; }

// Shared by both ray casts, so a hit looks the same from either. The collider is null when the kit
// names no shape.
void FillRaycastHit(const PhysicsKit::RaycastHit& kitHit, RaycastHit& hit)
{
    hit.m_Point = FromKit(kitHit.worldImpact);
    hit.m_Normal = FromKit(kitHit.worldNormal);
    hit.m_FaceID = kitHit.faceID;
    hit.m_Distance = kitHit.distance;
    hit.m_UV = Vector2f(kitHit.u, kitHit.v);
    hit.m_Collider = kitHit.shape != nullptr ? static_cast<Collider*>(kitHit.shape->userData) : nullptr;
}

// Writes straight into the caller's vector through a reference, so it must not outlive that
// vector. RaycastAll keeps it for a single call.
class RaycastCollector : public PhysicsKit::UserRaycastReport
{
public:
    explicit RaycastCollector(std::vector<RaycastHit>& hits) : m_Hits(hits) {}
    bool onHit(const PhysicsKit::RaycastHit& kitHit) override
    {
        RaycastHit hit;
        FillRaycastHit(kitHit, hit);
        m_Hits.push_back(hit);
        // True asks the kit to go on to the next hit. Hits are stored in the order in which they
        // are reported, with no sorting by distance.
        return true;
    }

private:
    std::vector<RaycastHit>& m_Hits;
};

// A ray that is not finite, or a distance that is NaN or negative, finds
// nothing rather than reaching the kit.
bool UsableRay(const Ray& ray, float distance)
{
    // The comparison is false for NaN, so that case needs no test of its own. Infinity passes and
    // is dealt with by KitDistance.
    return IsFiniteVector3(ray.GetOrigin()) && IsFiniteVector3(ray.GetDirection()) && distance >= 0.0f;
}
}  // namespace

// Finds the closest hit. The caller's hit is written only when the result is true; otherwise it
// keeps what it held.
bool PhysicsManager::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask)
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr || !UsableRay(ray, maxDistance))
        return false;
    PhysicsKit::RaycastHit kitHit;
    // The cast keeps the mask's bits: a layerMask of -1 becomes 0xFFFFFFFF, with all 32 layers
    // set.
    if (scene->raycastClosestShape(KitRay(ray), PhysicsKit::kAllShapes, kitHit, static_cast<uint32_t>(layerMask),
                                   KitDistance(maxDistance)) == nullptr)
        return false;
    FillRaycastHit(kitHit, hit);
    return true;
}

// Returns a reference to a member, so the result holds only until the next RaycastAll, which
// clears it even when its own ray is refused. A caller that casts again while walking the hits has
// to copy them first.
const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float maxDistance, int layerMask)
{
    m_RaycastAllHits.clear();
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr || !UsableRay(ray, maxDistance))
        return m_RaycastAllHits;
    RaycastCollector collector(m_RaycastAllHits);
    scene->raycastAllShapes(KitRay(ray), collector, PhysicsKit::kAllShapes, static_cast<uint32_t>(layerMask),
                            KitDistance(maxDistance));
    return m_RaycastAllHits;
}
