// ObjShowF: far scenery hidden on the low graphics level.
#include "Game/ObjShowF.h"

#include "Game/PubF.h"
#include "Game/RunV.h"
#include "ScriptAPI/VexelEngine/Renderer.h"
#include "ScriptAPI/VexelEngine/Transform.h"

// Each update applies the distance rule to the component's own object, switching only the
// renderer, so the object stays active and a later update can show it again.
void ObjShowF::Update() { ShowByDistance(get_gameObject()); }

void ObjShowF::ShowByDistance(const vx::Ref<VexelEngine::GameObject>& object)
{
    if (PubF::gDisplayLevel != 0 || !object)
        return;
    vx::Ref<VexelEngine::Renderer> renderer = vx::RefCast<VexelEngine::Renderer>(object->get_renderer());
    if (!renderer)
        return;
    const float d = VexelEngine::Vector3::Distance(object->get_transform()->get_position(), RunV::gMainCamPos);
    // Exactly 250 still shows, and a distance that is not a number compares false and shows too.
    renderer->set_enabled(!(d > kShowDistance));
}

VX_REGISTER_CLASS(ObjShowF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(Update);
}
