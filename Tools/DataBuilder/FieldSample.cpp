// The values of the first scene's field sample.
#include "Tools/DataBuilder/FieldSample.h"

#include "Game/StoredFieldsSample.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tools/DataBuilder/SceneObjects.h"

namespace
{
namespace VE = VexelEngine;

// Returns the script-side wrapper of an engine object, cast to T. T has to be the script class
// that stands for the object's own class, such as VE::Transform for a Transform.
template <class T>
vx::Ref<T> WrapperOf(Object& object)
{
    return vx::RefCast<T>(Scripting::ScriptingWrapperFor(&object));
}

// The array is allocated at its final length and filled in order. An empty list gives an array of
// length zero, not a null reference, which is what the record "one" gets for its weights.
template <class T>
vx::Ref<vx::Array<T>> ArrayOf(std::initializer_list<T> values)
{
    auto array = vx::New<vx::Array<T>>(int(values.size()));
    int i = 0;
    for (const T& value : values)
        (*array)[i++] = value;
    return array;
}

template <class T>
vx::Ref<vx::List<T>> ListOf(std::initializer_list<T> values)
{
    auto list = vx::New<vx::List<T>>();
    for (const T& value : values)
        list->Add(value);
    return list;
}

// The holder may be null, as for the record "two"; weights always becomes an array, even from {}.
vx::Ref<SampleRecord> Record(int32_t id, const char* label, vx::Ref<VE::GameObject> holder,
                             std::initializer_list<float> weights)
{
    auto record = vx::New<SampleRecord>();
    record->id = id;
    record->label = vx::String(label);
    record->holder = std::move(holder);
    record->weights = ArrayOf(weights);
    return record;
}

// Has the signature SceneScript::setFields asks for. An instance of another class fails the cast
// and keeps its defaults.
void SetFields(vx::ScriptObject& instance, Vexel::GameObject& sceneRoot)
{
    if (auto* sample = dynamic_cast<StoredFieldsSample*>(&instance))
        FillFieldSample(*sample, sceneRoot);
}
}

// nameSpace stays empty because the class is in the global namespace; index 1 of the assembly
// names is the game's assembly.
SceneScript FieldSampleScript()
{
    SceneScript script;
    script.gameObjectName = "FieldSample";
    script.className = "StoredFieldsSample";
    script.assemblyName = kScriptAssemblyNames[1];
    script.setFields = &SetFields;
    return script;
}

void FillFieldSample(StoredFieldsSample& sample, Vexel::GameObject& sceneRoot)
{
    Transform& rootTransform = TransformOf(sceneRoot);
    // The root must already have a child here: the result of GetChild(0) is dereferenced without a
    // check.
    Vexel::GameObject& camera = rootTransform.GetChild(0)->GetGameObject();
    const vx::Ref<VE::GameObject> root = WrapperOf<VE::GameObject>(sceneRoot);
    const vx::Ref<VE::GameObject> cameraObject = WrapperOf<VE::GameObject>(camera);

    sample.count = -123456;
    sample.speed = 3.25f;
    sample.distance = 12345.678901234;
    sample.level = 200;
    sample.ready = true;
    // Mixes ASCII, accented Latin and katakana, which take one, two and three bytes per character
    // in UTF-8.
    sample.title = vx::String(u"Derby \u00e9t\u00e9 \u30c0\u30fc\u30d3\u30fc");
    sample.emptyTitle = vx::String("");
    sample.missingTitle = vx::String();
    sample.mood = SampleMood::Eager;
    sample.size = SampleSize::Large;
    sample.offset = VE::Vector2(1.5f, -2.0f);
    sample.position = VE::Vector3(1.0f, 2.0f, 3.0f);
    sample.tint = VE::Vector4(0.1f, 0.2f, 0.3f, 0.4f);
    // A quarter turn about y: 0.70710678 is both the sine and the cosine of 45 degrees, so the
    // squares add up to 1.
    sample.turn = VE::Quaternion(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    sample.area = VE::Rect(1.0f, 2.0f, 30.0f, 40.0f);
    // Each element gets its own value, 1 to 16, so a shifted or transposed matrix can be told
    // apart.
    for (int i = 0; i < 16; ++i)
        sample.pose[i] = float(i + 1);
    sample.box = VE::Bounds(VE::Vector3(1.0f, 2.0f, 3.0f), VE::Vector3(8.0f, 10.0f, 12.0f));
    sample.colour = VE::Color(0.25f, 0.5f, 0.75f, 1.0f);
    sample.colour32 = VE::Color32(10, 20, 30, 40);
    // Bits 0 and 7 (1 + 128).
    sample.layers.set_value(0x81);
    sample.target = root;
    sample.targetTransform = WrapperOf<VE::Transform>(TransformOf(camera));
    sample.nothing = nullptr;

    sample.fade = vx::New<VE::Gradient>();
    // Construct comes before m_Ptr is dereferenced, here and for the element of fades below.
    sample.fade->Construct();
    GradientNEW& fade = *sample.fade->m_Ptr;
    fade.m_NumColorKeys = 3;
    fade.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
    fade.m_Keys[1] = ColorRGBA32(0, 255, 0, 128);
    fade.m_Keys[2] = ColorRGBA32(0, 0, 255, 0);
    // Key times rise up to 65535, the largest 16-bit value; 30000 puts the middle key a little
    // before halfway.
    fade.m_ColorTimes[0] = 0;
    fade.m_ColorTimes[1] = 30000;
    fade.m_ColorTimes[2] = 65535;
    fade.m_NumAlphaKeys = 2;
    fade.m_AlphaTimes[1] = 65535;

    sample.record = Record(7, "paddock", cameraObject, {0.5f, 1.5f});
    sample.point = SamplePoint{4.0f, -5.0f, 6};
    sample.scores = ArrayOf<int32_t>({1, -2, 3});
    sample.flags = ArrayOf<bool>({true, false, true});
    // Puts a default-constructed and an empty string inside an array, next to a filled one.
    sample.names = ArrayOf<vx::String>({vx::String("first"), vx::String(), vx::String("")});
    sample.path = ArrayOf<VE::Vector3>({VE::Vector3(1.0f, 0.0f, 0.0f), VE::Vector3(0.0f, 1.0f, 0.0f)});
    sample.marks = ArrayOf<vx::Ref<VE::GameObject>>({root, nullptr, cameraObject});
    sample.records = ArrayOf<vx::Ref<SampleRecord>>({Record(1, "one", root, {}), Record(2, "two", nullptr, {2.0f})});
    sample.points = ArrayOf<SamplePoint>({SamplePoint{1.0f, 2.0f, 3}, SamplePoint{-1.0f, -2.0f, -3}});
    sample.shortList = ListOf<int16_t>({-7, 32000});
    sample.nameList = ListOf<vx::String>({vx::String("x"), vx::String("y")});
    sample.recordList = ListOf<vx::Ref<SampleRecord>>({Record(9, "nine", cameraObject, {9.0f})});
    sample.fades = ArrayOf<vx::Ref<VE::Gradient>>({vx::New<VE::Gradient>()});
    (*sample.fades)[0]->Construct();
    (*sample.fades)[0]->m_Ptr->m_Keys[0] = ColorRGBA32(1, 2, 3, 4);
    // -9000000000 does not fit in 32 bits, and the 4000000000 below fits only when read as
    // unsigned.
    sample.longList = ListOf<int64_t>({-9000000000LL, 5});
    sample.unsignedList = ListOf<uint32_t>({4000000000u});
    sample.secret = 42;
    sample.scratch = 99;
    sample.transientCount = 77;
}
