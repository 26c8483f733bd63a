/*
 * Keeps a surface material's stored values in step with one material in the kit scene.
 * AwakeFromLoad creates that material or overwrites it, and m_MaterialIndex ties the two together:
 * above 0 it names the material's own entry, and -1 means none. Index 0 is the scene's default,
 * which CopyMaterialToDefault fills.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

PhysicMaterial::~PhysicMaterial() { MainThreadCleanup(); }

void PhysicMaterial::InitializeClass() { RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness"); }

void PhysicMaterial::Reset()
{
    Super::Reset();
    m_Values = PhysicMaterialValues();
    m_FrictionDirection2 = Vector3f::zero;
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    m_Values.frictionDirection2 = ToKit(m_FrictionDirection2);
    const PhysicsKit::MaterialDesc desc = MakeKitMaterialDesc(m_Values);
    // Overwriting keeps the index, so colliders that name it stay right.
    if (m_MaterialIndex > 0)
        scene->loadFromDesc(m_MaterialIndex, desc);
    else
        m_MaterialIndex = scene->createMaterial(desc);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Index 0 holds a copy, which would otherwise keep the old values.
    if (manager != nullptr && manager->GetCachedDefaultMaterial() == this)
        CopyMaterialToDefault();
}

void PhysicMaterial::CopyMaterialToDefault() const
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    PhysicsKit::MaterialDesc desc;
    if (scene != nullptr && m_MaterialIndex > 0 && scene->saveToDesc(m_MaterialIndex, desc))
        scene->loadFromDesc(0, desc);
}

bool PhysicMaterial::MainThreadCleanup()
{
    if (m_MaterialIndex > 0)
        if (PhysicsKit::Scene* scene = GetDynamicsScene())
            scene->releaseMaterial(m_MaterialIndex);
    // Makes a second call, such as the destructor's, release nothing.
    m_MaterialIndex = -1;
    return true;
}
