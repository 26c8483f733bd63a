/*
 * Registers the 3D physics classes from two lists that share no class, so a program can run the
 * short one alone or both through the combined function. A line gives a class and its hooks, with
 * initialisation first and cleanup last, and null where there is none. The module record is a
 * separate path: both functions it points to do nothing, so a class gets registered only through
 * the lists.
 */
#include "Runtime/Dynamics/DynamicsRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
// The module table keeps its class list without calling it: the build's
// class registration list registers the manager and the collider bases.
void RegisterPhysicsClassesWithContext(ClassRegistrationContext&) {}
}  // namespace

void RegisterDynamicsBuildClasses()
{
    VX_REGISTER_ENGINE_CLASS(PhysicsManager, &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(Collider, &Collider::InitializeClass, nullptr, nullptr);
    // The one concrete collider in this list. Repeating it in the second list would register it
    // twice when RegisterDynamicsClasses runs both.
    VX_REGISTER_ENGINE_CLASS(TerrainCollider, &TerrainCollider::InitializeClass, nullptr, nullptr);
}

// Leaves out Collider, the base of the colliders named here, so a program that uses this list
// needs RegisterDynamicsBuildClasses as well.
void RegisterDynamicsModuleOnlyClasses()
{
    VX_REGISTER_ENGINE_CLASS(Rigidbody, &Rigidbody::InitializeClass, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(BoxCollider, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(SphereCollider, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(CapsuleCollider, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(MeshCollider, &MeshCollider::InitializeClass, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(ConstantForce, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(PhysicMaterial, &PhysicMaterial::InitializeClass, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Vexel::Joint, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Vexel::HingeJoint, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Vexel::FixedJoint, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(RaycastCollider, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(CharacterController, &CharacterController::InitializeClass, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Vexel::CharacterJoint, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Vexel::SpringJoint, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(WheelCollider, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Vexel::ConfigurableJoint, nullptr, nullptr, nullptr);
    // The two cloth kinds below pass no hooks of their own, so set-up and cleanup shared by all
    // cloth belong in this pair.
    VX_REGISTER_ENGINE_CLASS(Vexel::Cloth, &Vexel::Cloth::InitializeClass, nullptr, &Vexel::Cloth::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(Vexel::InteractiveCloth, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(ClothRenderer, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Vexel::SkinnedCloth, nullptr, nullptr, nullptr);
}

// The hooks run in class id order whatever the order of the lines.
void RegisterDynamicsClasses()
{
    RegisterDynamicsBuildClasses();
    RegisterDynamicsModuleOnlyClasses();
}

// Empty, yet it has to exist because RegisterModule_Physics takes its address.
void RegisterPhysicsICallModule() {}

// The order of the pair matters: the class pass comes first, the script function pass second.
void RegisterModule_Physics() { RegisterModuleInfo({&RegisterPhysicsClassesWithContext, &RegisterPhysicsICallModule}); }
