// The tree component's wind: sampled over the mesh renderer's world bounds
// and written into the renderer's own property block.
#include "Runtime/Terrain/Tree.h"

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Wind.h"

namespace
{
void TreeOnWillRenderObject(void* receiver, int, MessageData&)
{
    // The receiver arrives as an untyped pointer, so the cast names Object first and only then
    // goes down to Tree; it has to have been passed as an Object pointer.
    static_cast<Tree*>(static_cast<Object*>(receiver))->OnWillRenderObject();
}
}

void Tree::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kOnWillRenderObject, &TreeOnWillRenderObject, 0);
}

void Tree::OnWillRenderObject()
{
    Vexel::GameObject& go = GetGameObject();
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(go.QueryComponentExactTypeImplementation(MeshRenderer::kClassID));
    Transform* transform = static_cast<Transform*>(go.QueryComponentTransform());
    if (renderer == nullptr || transform == nullptr)
        return;
    const Vector4f wind = WindManager::GetInstance().ComputeWindForce(renderer->GetWorldAABB());
    // Only the xyz part is a direction and is turned into the tree's space; wind.w goes into the
    // block as computed.
    const Vector3f local = transform->InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z));
    MaterialPropertyBlock& block = renderer->GetPropertyBlockRememberToUpdateHash();
    // Clearing first keeps one _Wind entry from draw to draw, and drops whatever else the block
    // held.
    block.Clear();
    block.AddPropertyVector(Facetry::FastPropertyName("_Wind"), Vector4f(local.x, local.y, local.z, wind.w));
    // Must follow the last change to the block, whose hash it refreshes.
    renderer->ComputeCustomPropertiesHash();
}
