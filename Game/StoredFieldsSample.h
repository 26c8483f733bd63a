// StoredFieldsSample: a behaviour whose fields take every kind a script
// field can be stored as, for the data folder's first scene. The data
// builder gives it values; the player reads them back with the scene,
// which shows that behaviours keep their fields in data files.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Bounds.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Gradient.h"
#include "ScriptAPI/VexelEngine/LayerMask.h"
#include "ScriptAPI/VexelEngine/Matrix4x4.h"
#include "ScriptAPI/VexelEngine/Quaternion.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "ScriptAPI/VexelEngine/Vector.h"

enum class SampleMood : int32_t
{
    Calm,
    Eager,
    Tired,
};
VX_SCRIPT_ENUM(SampleMood)

enum class SampleSize : uint8_t
{
    Small,
    Large,
};
VX_SCRIPT_ENUM(SampleSize)

// A serializable struct: stored in place inside what holds it.
struct SamplePoint
{
    VX_SCRIPT_STRUCT(SamplePoint)
    float x = 0.0f;
    float y = 0.0f;
    int32_t weight = 0;
};

// A serializable class: stored field by field inside what holds it.
class SampleRecord : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(SampleRecord, vx::ScriptObject)
    int32_t id = 0;
    vx::String label;
    vx::Ref<VexelEngine::GameObject> holder;
    vx::Ref<vx::Array<float>> weights;
};

class StoredFieldsSample : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(StoredFieldsSample, VexelEngine::MonoBehaviour)

    // Numbers and booleans.
    int32_t count = 0;
    float speed = 0.0f;
    double distance = 0.0;
    uint8_t level = 0;
    bool ready = false;
    // Strings: a null one is stored as the empty one.
    vx::String title;
    vx::String emptyTitle;
    vx::String missingTitle;
    SampleMood mood = SampleMood::Calm;
    SampleSize size = SampleSize::Small;
    // The engine's value types.
    VexelEngine::Vector2 offset;
    VexelEngine::Vector3 position;
    VexelEngine::Vector4 tint;
    VexelEngine::Quaternion turn;
    VexelEngine::Rect area;
    VexelEngine::Matrix4x4 pose;
    VexelEngine::Bounds box;
    VexelEngine::Color colour;
    VexelEngine::Color32 colour32;
    VexelEngine::LayerMask layers;
    // References to engine objects.
    vx::Ref<VexelEngine::GameObject> target;
    vx::Ref<VexelEngine::Transform> targetTransform;
    vx::Ref<VexelEngine::GameObject> nothing;
    vx::Ref<VexelEngine::Gradient> fade;
    // Nested objects.
    vx::Ref<SampleRecord> record;
    SamplePoint point;
    // Arrays and lists.
    vx::Ref<vx::Array<int32_t>> scores;
    vx::Ref<vx::Array<bool>> flags;
    vx::Ref<vx::Array<vx::String>> names;
    vx::Ref<vx::Array<VexelEngine::Vector3>> path;
    vx::Ref<vx::Array<vx::Ref<VexelEngine::GameObject>>> marks;
    vx::Ref<vx::Array<vx::Ref<SampleRecord>>> records;
    vx::Ref<vx::Array<SamplePoint>> points;
    vx::Ref<vx::List<int16_t>> shortList;
    vx::Ref<vx::List<vx::String>> nameList;
    vx::Ref<vx::List<vx::Ref<SampleRecord>>> recordList;
    vx::Ref<vx::Array<vx::Ref<VexelEngine::Gradient>>> fades;
    // Kinds stored only as list elements.
    vx::Ref<vx::List<int64_t>> longList;
    vx::Ref<vx::List<uint32_t>> unsignedList;
    // Private: stored with SerializeField only.
    int32_t secret = 0;
    int32_t scratch = 0;
    // Never stored: marked not serialized, or class-level.
    int32_t transientCount = 0;
    static int32_t sharedCount;
};
