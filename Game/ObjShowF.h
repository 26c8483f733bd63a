// ObjShowF: on the low graphics level, a scene object's renderer is shown
// only while the object lies within 250 units of the race camera's fixed
// position.
#pragma once

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/GameObject.h"

class ObjShowF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(ObjShowF, VexelEngine::MonoBehaviour)

    void Update();
    // The rule for one object: on level 0, its renderer on within the
    // distance and off beyond it; on any other level nothing changes. An
    // object without a renderer has nothing to hide.
    static void ShowByDistance(const vx::Ref<VexelEngine::GameObject>& object);

    static constexpr float kShowDistance = 250.0f;
};
