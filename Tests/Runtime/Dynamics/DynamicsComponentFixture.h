// An engine scene for the 3D physics component tests: the object model with
// every 3D class, the manager in its slot over the main kit scene, and
// helpers that make game objects with transforms, colliders and bodies.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/DynamicsRegistration.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/ComponentSceneTest.h"

// Records the 3D trigger, collision and joint break messages its game
// object receives, as "<game object>:<message>:<other's game object>" (a
// joint break's force rounded in place of the other; "?" for a controller
// hit), into one shared log.
class ContactRecorder3D : public Vexel::Component
{
    VX_DECLARE_OBJECT(ContactRecorder3D, Vexel::Component, 178, false)
public:
    ContactRecorder3D(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }

    static void OnMessage(void* receiver, int messageID, MessageData& data)
    {
        ContactRecorder3D& self = *static_cast<ContactRecorder3D*>(static_cast<Object*>(receiver));
        std::string other = "?";
        if (data.type == kMessageParamCollision)
        {
            const Collision& c = *reinterpret_cast<const Collision*>(data.data);
            const Collider* collider = c.colliders[1 - c.side];
            other = collider != nullptr && collider->GetGameObjectPtr() ? collider->GetGameObject().GetName() : "-";
            lastCollision = c;
        }
        else if (data.type == kMessageParamFloat)
        {
            other = std::to_string(static_cast<int>(std::lround(data.GetFloat())));
        }
        else if (data.type == kMessageParamScriptObject)
        {
            lastScriptParameter = data.scriptParameter;
        }
        else if (data.type == Collider::kClassID)
        {
            const Collider* collider = reinterpret_cast<const Collider*>(data.data);
            other = collider != nullptr && collider->GetGameObjectPtr() ? collider->GetGameObject().GetName() : "-";
        }
        Log().push_back(self.GetGameObject().GetName() + std::string(":") +
                        Vexel::GameObject::GetMessageHandler().MessageIDToName(messageID) + ":" + other);
        if (self.onMessage)
            self.onMessage(self, messageID);
    }

    static void RegisterHandlers()
    {
        for (const MessageIdentifier* message :
             {&kEnterContact, &kStayContact, &kExitContact, &kEnterTrigger, &kStayTrigger, &kExitTrigger, &kJointBreak,
              &kControllerColliderHit})
            Vexel::GameObject::RegisterMessageHandler(kClassID, *message, &OnMessage, message->parameterClassID);
    }

    // Bit 0: handles OnCollisionStay; bit 1: OnCollisionEnter or Exit.
    int CalculateSupportedMessages() override { return supported; }

    void (*onMessage)(ContactRecorder3D&, int messageID) = nullptr;
    int supported = 3;
    static inline Collision lastCollision;
    // The script value of the message being delivered (valid only inside
    // onMessage).
    static inline ScriptingWrapperPtr lastScriptParameter = nullptr;
};

class DynamicsComponentTest : public ComponentSceneTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterDynamicsModuleOnlyClasses();
        VX_REGISTER_ENGINE_CLASS(ContactRecorder3D, nullptr, nullptr, nullptr);
    }

    void RegisterMessageHandlers() override
    {
        ContactRecorder3D::RegisterHandlers();
        ContactRecorder3D::Log().clear();
    }

    void SetUp() override
    {
        ComponentSceneTest::SetUp();
        manager = NewObject<PhysicsManager>();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
        ASSERT_NE(GetDynamicsScene(), nullptr);
    }

    void TearDown() override
    {
        ComponentSceneTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    }

    BoxCollider& MakeBox(const char* name, const Vector3f& position, const Vector3f& size, int layer = 0)
    {
        Vexel::GameObject& go = MakeNode(name, position);
        go.SetLayer(layer);
        BoxCollider& box = Add<BoxCollider>(go);
        box.SetSize(size);
        return box;
    }

    SphereCollider& MakeSphere(const char* name, const Vector3f& position, float radius, int layer = 0)
    {
        Vexel::GameObject& go = MakeNode(name, position);
        go.SetLayer(layer);
        SphereCollider& sphere = Add<SphereCollider>(go);
        sphere.SetRadius(radius);
        return sphere;
    }

    ContactRecorder3D& Record(Vexel::GameObject& go, int supported = 3)
    {
        ContactRecorder3D& recorder = Add<ContactRecorder3D>(go);
        recorder.supported = supported;
        go.SetSupportedMessagesDirty();
        return recorder;
    }

    Rigidbody& MakeBall(const char* name, const Vector3f& position, float radius = 0.5f)
    {
        SphereCollider& sphere = MakeSphere(name, position, radius);
        return Add<Rigidbody>(sphere.GetGameObject());
    }

    // The log's entries that start with the prefix, in order.
    static std::vector<std::string> LogOf(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& line : ContactRecorder3D::Log())
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        return out;
    }

    Transform& TransformOf(Vexel::Component& component) { return *component.GetGameObject().QueryComponent<Transform>(); }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            manager->FixedUpdate();
    }

    // Runs a scene twice, each time in a fresh engine scene (run makes and
    // steps it and answers its bodies), and expects the bodies' transform
    // poses after the second run to equal the first's bit for bit; answers
    // the first run's poses, seven floats a body (position, rotation).
    std::vector<float> ExpectTheSameTwice(const std::function<std::vector<Rigidbody*>()>& run)
    {
        auto poses = [this](const std::vector<Rigidbody*>& bodies) {
            std::vector<float> out;
            for (Rigidbody* body : bodies)
            {
                const Vector3f p = TransformOf(*body).GetPosition();
                const Quaternionf q = TransformOf(*body).GetRotation();
                out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
            }
            return out;
        };
        const std::vector<float> first = poses(run());
        TearDown();
        SetUp();
        const std::vector<float> second = poses(run());
        EXPECT_EQ(first.size(), second.size());
        for (size_t i = 0; i < first.size() && i < second.size(); ++i)
            EXPECT_EQ(first[i], second[i]) << i;
        return first;
    }

    PhysicsManager* manager = nullptr;
};
