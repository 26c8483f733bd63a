// The 2D physics module: its class list, in the order the module table
// expects, and its entry point.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Physics2D/AnchoredJoints2D.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DRegistration.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// The module table keeps its class list without calling it.
void RegisterPhysics2DClassesWithContext(ClassRegistrationContext&) {}
}

void RegisterPhysics2DBuildClasses()
{
    VX_REGISTER_ENGINE_CLASS(Physics2DSettings, &Physics2DSettings::InitializeClass, nullptr, &Physics2DSettings::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(Collider2D, &Collider2D::InitializeClass, nullptr, &Collider2D::CleanupClass);
}

void RegisterPhysics2DModuleOnlyClasses()
{
    VX_REGISTER_ENGINE_CLASS(Rigidbody2D, &Rigidbody2D::InitializeClass, nullptr, &Rigidbody2D::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(CircleCollider2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(PolygonCollider2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(PolygonColliderBase2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(BoxCollider2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(EdgeCollider2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Joint2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(AnchoredJoint2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(SpringJoint2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(DistanceJoint2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(HingeJoint2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(SliderJoint2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(WheelJoint2D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(PhysicsMaterial2D, nullptr, nullptr, nullptr);
}

// The hooks run in class id order whatever the order of the lines.
void RegisterPhysics2DClasses()
{
    RegisterPhysics2DBuildClasses();
    RegisterPhysics2DModuleOnlyClasses();
}

// The script-facing 2D functions are in the stripped list.
void RegisterPhysics2DICallModule() {}

void RegisterModule_Physics2D() { RegisterModuleInfo({&RegisterPhysics2DClassesWithContext, &RegisterPhysics2DICallModule}); }
