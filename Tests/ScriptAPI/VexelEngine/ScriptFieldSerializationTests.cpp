// A behaviour's own fields through the four visitors: which fields are
// stored and how each kind round-trips through bytes, what the type tree
// says of them, how the remap visitor reaches every stored reference, the
// serialization callbacks, the depth limit, and bytes that do not fit the
// class (counts too large, references to objects of the wrong class, data
// written by another version of the class).
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

#include <random>
#include <set>
#include <thread>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ScriptFieldCommands.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "ScriptAPI/VexelEngine/AnimationCurve.h"
#include "ScriptAPI/VexelEngine/Bounds.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Gradient.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "ScriptAPI/VexelEngine/LayerMask.h"
#include "ScriptAPI/VexelEngine/Matrix4x4.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "ScriptAPI/VexelEngine/VexelEvent.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_ScriptFieldSerializationTests
{
using namespace BehaviourApiTest;

namespace FieldTests
{
namespace VE = VexelEngine;

enum class Gait : int32_t
{
    Walk,
    Trot,
    Gallop,
};
VX_SCRIPT_ENUM(Gait)
enum class Coat : uint8_t
{
    Bay,
    Grey,
};
VX_SCRIPT_ENUM(Coat)
enum class Wide : int64_t
{
    Narrow,
};
VX_SCRIPT_ENUM(Wide)

struct Shoe
{
    VX_SCRIPT_STRUCT(Shoe)
    int32_t size = 0;
    float wear = 0.0f;
};

// A nested class; its own-class field is never stored.
class Saddle : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Saddle, vx::ScriptObject)
    int32_t weight = 0;
    vx::String maker;
    vx::Ref<VE::GameObject> owner;
    vx::Ref<vx::List<int32_t>> marks;
    vx::Ref<Saddle> next;
};

// Every kind of field, stored or not.
class Stable : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Stable, VE::MonoBehaviour)
    int32_t count = 0;
    float speed = 0.0f;
    double distance = 0.0;
    uint8_t level = 0;
    bool ready = false;
    vx::String name;
    vx::String nothing;
    Gait gait = Gait::Walk;
    Coat coat = Coat::Bay;
    Wide wide = Wide::Narrow;
    int16_t shortValue = 0;
    uint32_t unsignedValue = 0;
    int64_t longValue = 0;
    VE::Vector2 offset;
    VE::Vector3 position;
    VE::Vector4 tint4;
    VE::Quaternion turn;
    VE::Rect area;
    VE::Matrix4x4 pose;
    VE::Bounds box;
    VE::Color colour;
    VE::Color32 colour32;
    VE::LayerMask layers;
    vx::Ref<VE::GameObject> target;
    vx::Ref<VE::Transform> place;
    vx::Ref<Stable> self;
    vx::Ref<VE::Gradient> fade;
    vx::Ref<Saddle> saddle;
    Shoe shoe;
    vx::Ref<vx::Array<int32_t>> numbers;
    vx::Ref<vx::Array<int16_t>> shortArray;
    vx::Ref<vx::List<int16_t>> shortList;
    vx::Ref<vx::Array<bool>> flags;
    vx::Ref<vx::Array<vx::String>> names;
    vx::Ref<vx::Array<VE::Matrix4x4>> poses;
    vx::Ref<vx::Array<vx::Ref<VE::GameObject>>> marks;
    vx::Ref<vx::Array<vx::Ref<Saddle>>> saddles;
    vx::Ref<vx::Array<Shoe>> shoes;
    vx::Ref<vx::List<vx::Ref<Saddle>>> saddleList;
    vx::Ref<vx::Array<vx::Ref<VE::Gradient>>> fades;
    int32_t secret = 0;
    int32_t hidden = 0;
    int32_t fixedValue = 0;
    int32_t transient = 0;
    int32_t dotted = 0;
    static int32_t shared;
};
int32_t Stable::shared = 0;

// Private fields all stored through the class attribute.
class OpenStable : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(OpenStable, VE::MonoBehaviour)
    int32_t first = 0;
    int32_t second = 0;
};

// A class written by one version and read by another.
class StallV1 : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(StallV1, VE::MonoBehaviour)
    int32_t width = 0;
    vx::String label;
    vx::Ref<vx::Array<int32_t>> numbers;
    float depth = 0.0f;
};
class StallV2 : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(StallV2, VE::MonoBehaviour)
    vx::String label;  // moved first
    double width = 0.0;  // retyped
    vx::Ref<vx::Array<vx::String>> numbers;  // retyped elements
    int32_t added = 0;  // added; depth removed
};

// Holds only one array: its count is the last word but its elements.
class Counted : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Counted, VE::MonoBehaviour)
    vx::Ref<vx::Array<vx::Ref<Saddle>>> saddles;
    vx::Ref<vx::Array<int32_t>> values;
};

// Notes its serialization callbacks, and holds a nested object that does.
class Noted : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Noted, vx::ScriptObject)
    void OnBeforeSerialize() { Note("nested before"); }
    void OnAfterDeserialize() { Note("nested after"); }
    int32_t value = 0;
};
class Noting : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Noting, VE::MonoBehaviour)
    void OnBeforeSerialize() { Note("before"); }
    void OnAfterDeserialize() { Note("after"); }
    int32_t value = 0;
    vx::Ref<Noted> nested;
};

// Classes that hold each other, and one that holds a list of itself.
class Loop;
class LoopBack : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(LoopBack, vx::ScriptObject)
    vx::Ref<Loop> forth;
};
class Loop : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Loop, vx::ScriptObject)
    int32_t level = 0;
    vx::Ref<LoopBack> back;
};
class Tree : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Tree, vx::ScriptObject)
    vx::Ref<vx::List<vx::Ref<Tree>>> children;
};
class Looping : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Looping, VE::MonoBehaviour)
    vx::Ref<Loop> loop;
};
class Branching : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Branching, VE::MonoBehaviour)
    vx::Ref<Tree> tree;
};

// A jockey's colours: fields over native GUI records.
class Silks : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Silks, VE::MonoBehaviour)
    vx::Ref<VE::GUIStyle> style;
    vx::Ref<VE::RectOffset> margin;
    vx::Ref<VE::RectOffset> unset;
    vx::Ref<vx::Array<vx::Ref<VE::RectOffset>>> pads;
    vx::Ref<VE::GUIStyle> unsetStyle;
    vx::Ref<vx::Array<vx::Ref<VE::GUIStyle>>> styles;
};

// Stand-ins for the style class's after-deserialize hook: one with the
// method, one that inherits it, one whose method throws, one with only a
// static method of the name, one with none.
class HookedStyle : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(HookedStyle, vx::ScriptObject)
    void InternalOnAfterDeserialize() { Note("hooked"); }
};
class InheritingStyle : public HookedStyle
{
    VX_SCRIPT_CLASS(InheritingStyle, HookedStyle)
};
class ThrowingStyle : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ThrowingStyle, vx::ScriptObject)
    void InternalOnAfterDeserialize() { throw vx::ArgumentException(vx::String("damaged style")); }
};
class StaticHookStyle : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(StaticHookStyle, vx::ScriptObject)
    static void InternalOnAfterDeserialize() { Note("static"); }
};
class PlainStyle : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(PlainStyle, vx::ScriptObject)
};

// Curve fields: set, empty, and an array of them; a plain value beside.
class Pace : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Pace, VE::MonoBehaviour)
    vx::Ref<VE::AnimationCurve> curve;
    vx::Ref<VE::AnimationCurve> unset;
    vx::Ref<vx::Array<vx::Ref<VE::AnimationCurve>>> curves;
    float tempo = 0.0f;
};

// Small values, strings and arrays, for the exact stored bytes.
class Packed : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Packed, VE::MonoBehaviour)
    uint8_t small = 0;
    int32_t whole = 0;
    double wide = 0.0;
    vx::String none;
    vx::Ref<vx::Array<uint8_t>> bytes;
    vx::Ref<vx::Array<vx::String>> texts;
    bool flag = false;
    VE::Matrix4x4 pose;
};

// Arrays of the math value types, for the description of their elements.
class Herd : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Herd, VE::MonoBehaviour)
    vx::Ref<vx::Array<VE::Vector2>> marks;
    vx::Ref<vx::Array<VE::Vector3>> places;
    vx::Ref<vx::Array<VE::Vector4>> tints4;
    vx::Ref<vx::Array<VE::Quaternion>> turns;
    vx::Ref<vx::Array<VE::Color>> colours;
    vx::Ref<vx::Array<VE::Rect>> areas;
    vx::Ref<vx::Array<VE::Color32>> colours32;
};

VX_REGISTER_ENUM(Gait, "FieldTests", "ScriptAPITests.dll")
VX_REGISTER_ENUM(Coat, "FieldTests", "ScriptAPITests.dll")
VX_REGISTER_ENUM(Wide, "FieldTests", "ScriptAPITests.dll")
VX_REGISTER_CLASS(Shoe, "FieldTests", "ScriptAPITests.dll")
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(size);
    VX_FIELD(wear);
}
VX_REGISTER_CLASS(Saddle, "FieldTests", "ScriptAPITests.dll")
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(weight);
    VX_FIELD(maker);
    VX_FIELD(owner);
    VX_FIELD(marks);
    VX_FIELD(next);
}
VX_REGISTER_CLASS(Stable, "FieldTests", "ScriptAPITests.dll")
{
    VX_FIELD(count);
    VX_FIELD(speed);
    VX_FIELD(distance);
    VX_FIELD(level);
    VX_FIELD(ready);
    VX_FIELD(name);
    VX_FIELD(nothing);
    VX_FIELD(gait);
    VX_FIELD(coat);
    VX_FIELD(wide);
    VX_FIELD(shortValue);
    VX_FIELD(unsignedValue);
    VX_FIELD(longValue);
    VX_FIELD(offset);
    VX_FIELD(position);
    VX_FIELD(tint4);
    VX_FIELD(turn);
    VX_FIELD(area);
    VX_FIELD(pose);
    VX_FIELD(box);
    VX_FIELD(colour);
    VX_FIELD(colour32);
    VX_FIELD(layers);
    VX_FIELD(target);
    VX_FIELD(place);
    VX_FIELD(self);
    VX_FIELD(fade);
    VX_FIELD(saddle);
    VX_FIELD(shoe);
    VX_FIELD(numbers);
    VX_FIELD(shortArray);
    VX_FIELD(shortList);
    VX_FIELD(flags);
    VX_FIELD(names);
    VX_FIELD(poses);
    VX_FIELD(marks);
    VX_FIELD(saddles);
    VX_FIELD(shoes);
    VX_FIELD(saddleList);
    VX_FIELD(fades);
    VX_FIELD(secret, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(VE::SerializeField);
    VX_FIELD(hidden, vx::kFieldPrivate);
    VX_FIELD(fixedValue, vx::kFieldPublic | vx::kFieldInitOnly);
    VX_FIELD(transient, vx::kFieldPublic | vx::kFieldNotSerialized);
    VX_FIELD_ATTRIBUTE(VE::SerializeField);
    builder.template Field<&Self::dotted>("odd.name");
    VX_FIELD(shared);
}
VX_REGISTER_CLASS(OpenStable, "FieldTests", "ScriptAPITests.dll")
{
    VX_CLASS_ATTRIBUTE(VE::SerializePrivateVariables);
    VX_FIELD(first, vx::kFieldPrivate);
    VX_FIELD(second, vx::kFieldPrivate);
}
VX_REGISTER_CLASS(StallV1, "FieldTests", "ScriptAPITests.dll")
{
    VX_FIELD(width);
    VX_FIELD(label);
    VX_FIELD(numbers);
    VX_FIELD(depth);
}
VX_REGISTER_CLASS(StallV2, "FieldTests", "ScriptAPITests.dll")
{
    VX_FIELD(label);
    VX_FIELD(width);
    VX_FIELD(numbers);
    VX_FIELD(added);
}
VX_REGISTER_CLASS(Counted, "FieldTests", "ScriptAPITests.dll")
{
    VX_FIELD(saddles);
    VX_FIELD(values);
}
VX_REGISTER_CLASS(Noted, "FieldTests", "ScriptAPITests.dll")
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_IMPLEMENTS(VE::ISerializationCallbackReceiverClass());
    VX_METHOD(OnBeforeSerialize);
    VX_METHOD(OnAfterDeserialize);
    VX_FIELD(value);
}
VX_REGISTER_CLASS(Noting, "FieldTests", "ScriptAPITests.dll")
{
    VX_IMPLEMENTS(VE::ISerializationCallbackReceiverClass());
    VX_METHOD(OnBeforeSerialize);
    VX_METHOD(OnAfterDeserialize);
    VX_FIELD(value);
    VX_FIELD(nested);
}
VX_REGISTER_CLASS(LoopBack, "FieldTests", "ScriptAPITests.dll")
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(forth);
}
VX_REGISTER_CLASS(Loop, "FieldTests", "ScriptAPITests.dll")
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(level);
    VX_FIELD(back);
}
VX_REGISTER_CLASS(Tree, "FieldTests", "ScriptAPITests.dll")
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(children);
}
VX_REGISTER_CLASS(Looping, "FieldTests", "ScriptAPITests.dll")
{
    VX_FIELD(loop);
}
VX_REGISTER_CLASS(Branching, "FieldTests", "ScriptAPITests.dll")
{
    VX_FIELD(tree);
}
VX_REGISTER_CLASS(Packed, "FieldTests", "ScriptAPITests.dll")
{
    VX_FIELD(small);
    VX_FIELD(whole);
    VX_FIELD(wide);
    VX_FIELD(none);
    VX_FIELD(bytes);
    VX_FIELD(texts);
    VX_FIELD(flag);
    VX_FIELD(pose);
}
VX_REGISTER_CLASS(Herd, "FieldTests", "ScriptAPITests.dll")
{
    VX_FIELD(marks);
    VX_FIELD(places);
    VX_FIELD(tints4);
    VX_FIELD(turns);
    VX_FIELD(colours);
    VX_FIELD(areas);
    VX_FIELD(colours32);
}
VX_REGISTER_CLASS(Silks, "FieldTests", "ScriptAPITests.dll")
{
    VX_FIELD(style);
    VX_FIELD(margin);
    VX_FIELD(unset);
    VX_FIELD(pads);
    VX_FIELD(unsetStyle);
    VX_FIELD(styles);
}
VX_REGISTER_CLASS(HookedStyle, "FieldTests", "ScriptAPITests.dll")
{
    VX_METHOD(InternalOnAfterDeserialize);
}
VX_REGISTER_CLASS(InheritingStyle, "FieldTests", "ScriptAPITests.dll") {}
VX_REGISTER_CLASS(ThrowingStyle, "FieldTests", "ScriptAPITests.dll")
{
    VX_METHOD(InternalOnAfterDeserialize);
}
VX_REGISTER_CLASS(StaticHookStyle, "FieldTests", "ScriptAPITests.dll")
{
    VX_METHOD(InternalOnAfterDeserialize);
}
VX_REGISTER_CLASS(PlainStyle, "FieldTests", "ScriptAPITests.dll") {}
VX_REGISTER_CLASS(Pace, "FieldTests", "ScriptAPITests.dll")
{
    VX_FIELD(curve);
    VX_FIELD(unset);
    VX_FIELD(curves);
    VX_FIELD(tempo);
}
}  // namespace FieldTests

namespace
{
using namespace FieldTests;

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

vx::Ref<Saddle> MakeSaddle(int32_t weight, const char* maker, vx::Ref<VE::GameObject> owner)
{
    auto saddle = vx::New<Saddle>();
    saddle->weight = weight;
    saddle->maker = vx::String(maker);
    saddle->owner = std::move(owner);
    saddle->marks = ListOf<int32_t>({weight, -weight});
    return saddle;
}

typedef std::vector<uint8_t> Bytes;

class ScriptFieldTest : public BehaviourFixture
{
protected:
    MonoScript& ScriptFor(ScriptingClassPtr klass)
    {
        MonoScript& script = *NewObject<MonoScript>();
        script.Init(klass);
        script.Rebuild(klass);
        return script;
    }

    // An active game object running the script; its engine component.
    MonoBehaviour& AddWithScript(MonoScript& script, const char* name = "Horse")
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        MonoBehaviour& behaviour = *NewObject<MonoBehaviour>();
        go.AddComponentInternal(&behaviour);
        behaviour.SetScript(PPtr<MonoScript>(&script));
        go.Activate();
        return behaviour;
    }

    template <class T>
    static T& Instance(MonoBehaviour& behaviour)
    {
        return *static_cast<T*>(behaviour.GetInstance().Get());
    }

    template <class T>
    vx::Ref<T> Wrapper(Object& object)
    {
        return vx::RefCast<T>(Scripting::ScriptingWrapperFor(&object));
    }

    // The type tree of a new component of the script class.
    TypeTree TreeOfScript(ScriptingClassPtr klass)
    {
        TypeTree tree;
        GenerateTypeTree(AddWithScript(ScriptFor(klass)), &tree);
        return tree;
    }

    // The bytes that write stores through the binary writer.
    template <class Body>
    static Bytes WriteWith(Body write)
    {
        BlockMemoryCacheWriter memory(kMemTempAlloc);
        StreamedBinaryWrite<false> writer;
        writer.Init(kNoTransferInstructionFlags, BuildTargetSelection{});
        writer.GetCachedWriter().InitWrite(memory);
        write(writer);
        writer.GetCachedWriter().CompleteWriting();
        Bytes bytes(memory.GetFileLength());
        MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int>(memory.GetFileLength()),
                                      BlockMemoryCacheWriter::kBlockSize);
        blocks.DirectRead(bytes.data(), 0, bytes.size());
        return bytes;
    }

    // read, run through the binary reader over the bytes; the bytes it took.
    template <class Body>
    static size_t ReadWith(const Bytes& bytes, Body read)
    {
        std::vector<uint8_t*> pointers{const_cast<uint8_t*>(bytes.data())};
        MemoryCacherReadBlocks blocks(pointers.data(), static_cast<int>(bytes.size()),
                                      std::max<int>(int(bytes.size()), 1));
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(blocks, 0, static_cast<uint32_t>(bytes.size()), kMemTempAlloc.label);
        read(reader);
        return reader.GetCachedReader().End();
    }

    // The component's stored bytes.
    static Bytes Write(MonoBehaviour& behaviour)
    {
        return WriteWith([&](StreamedBinaryWrite<false>& writer) { behaviour.VirtualRedirectTransfer(writer); });
    }

    // The stored bytes of one value, written as a field of an engine class.
    template <class T>
    static Bytes WriteValue(T& value)
    {
        return WriteWith([&](StreamedBinaryWrite<false>& writer) { writer.Transfer(value, "value"); });
    }

    // Reads the bytes into one value; the bytes the read took.
    template <class T>
    static size_t ReadValue(const Bytes& bytes, T& value)
    {
        return ReadWith(bytes, [&](StreamedBinaryRead<false>& reader) { reader.Transfer(value, "value"); });
    }

    // Reads the bytes into the component; the bytes the read took.
    static size_t Read(const Bytes& bytes, MonoBehaviour& behaviour)
    {
        return ReadWith(bytes, [&](StreamedBinaryRead<false>& reader) { behaviour.VirtualRedirectTransfer(reader); });
    }

    // A component for reading: on its own game object, no script yet.
    MonoBehaviour& Blank(const char* name = "Reader")
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        MonoBehaviour& behaviour = *NewObject<MonoBehaviour>();
        go.AddComponentInternal(&behaviour);
        return behaviour;
    }

    static std::vector<std::string> ChildNames(const TypeTree& node)
    {
        std::vector<std::string> names;
        for (const TypeTree& child : node.m_Children)
            names.push_back(child.m_Name);
        return names;
    }
    static const TypeTree& Child(const TypeTree& node, const std::string& name)
    {
        for (const TypeTree& child : node.m_Children)
            if (child.m_Name == name)
                return child;
        ADD_FAILURE() << "no node " << name;
        return node;
    }
};

class RecordingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags) override
    {
        seen.push_back(oldInstanceID);
        const auto mapped = map.find(oldInstanceID);
        return mapped != map.end() ? mapped->second : oldInstanceID;
    }
    std::map<int, int> map;
    std::vector<int> seen;
};

}  // namespace

TEST_F(ScriptFieldTest, EveryStoredKindRoundTripsThroughBytes)
{
    MonoScript& script = ScriptFor(&Stable::StaticScriptClass());
    MonoBehaviour& written = AddWithScript(script, "Writer");
    Vexel::GameObject& other = *NewObject<Vexel::GameObject>();
    other.SetName("Other");
    Stable& source = Instance<Stable>(written);
    const vx::Ref<VE::GameObject> otherObject = Wrapper<VE::GameObject>(other);
    const vx::Ref<VE::GameObject> writerObject = Wrapper<VE::GameObject>(*written.GetGameObjectPtr());
    source.count = -77;
    source.speed = 2.5f;
    source.distance = 1e300;
    source.level = 250;
    source.ready = true;
    source.name = vx::String(u"gal\u00f3p");
    source.nothing = vx::String();
    source.gait = Gait::Gallop;
    source.coat = Coat::Grey;
    source.offset = VE::Vector2(1, 2);
    source.position = VE::Vector3(3, 4, 5);
    source.tint4 = VE::Vector4(6, 7, 8, 9);
    source.turn = VE::Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
    source.area = VE::Rect(1, 2, 3, 4);
    for (int i = 0; i < 16; ++i)
        source.pose[i] = float(i * i);
    source.box = VE::Bounds(VE::Vector3(1, 1, 1), VE::Vector3(2, 4, 6));
    source.colour = VE::Color(0.1f, 0.2f, 0.3f, 0.4f);
    source.colour32 = VE::Color32(1, 2, 3, 4);
    source.layers.set_value(-5);
    source.target = otherObject;
    source.self = vx::Ref<Stable>(&source);
    source.fade = vx::New<VE::Gradient>();
    source.fade->Construct();
    source.fade->m_Ptr->m_Keys[1] = ColorRGBA32(9, 8, 7, 6);
    source.fade->m_Ptr->m_ColorTimes[1] = 4321;
    source.saddle = MakeSaddle(12, "smith", otherObject);
    source.shoe = Shoe{3, 0.75f};
    source.numbers = ArrayOf<int32_t>({5, -6, 7});
    source.shortArray = ArrayOf<int16_t>({1, 2});
    source.shortList = ListOf<int16_t>({-300, 300, 3});
    source.flags = ArrayOf<bool>({true, false, true, true, false});
    source.names = ArrayOf<vx::String>({vx::String("a"), vx::String(), vx::String("")});
    source.poses = ArrayOf<VE::Matrix4x4>({source.pose, VE::Matrix4x4::identity()});
    source.marks = ArrayOf<vx::Ref<VE::GameObject>>({writerObject, nullptr, otherObject});
    source.saddles = ArrayOf<vx::Ref<Saddle>>({MakeSaddle(1, "one", nullptr), nullptr});
    source.shoes = ArrayOf<Shoe>({Shoe{1, 0.1f}, Shoe{2, 0.2f}});
    source.saddleList = ListOf<vx::Ref<Saddle>>({MakeSaddle(3, "three", writerObject)});
    source.fades = ArrayOf<vx::Ref<VE::Gradient>>({nullptr});
    source.secret = 11;
    source.hidden = 12;
    source.fixedValue = 13;
    source.transient = 14;
    source.dotted = 15;
    source.shortValue = 16;
    source.unsignedValue = 17;
    source.longValue = 18;
    source.wide = Wide(19);

    const Bytes bytes = Write(written);
    MonoBehaviour& read = Blank();
    EXPECT_EQ(bytes.size(), Read(bytes, read));
    ASSERT_EQ(&Stable::StaticScriptClass(), read.GetClass());
    const Stable& copy = Instance<Stable>(read);
    EXPECT_EQ(-77, copy.count);
    EXPECT_EQ(2.5f, copy.speed);
    EXPECT_EQ(1e300, copy.distance);
    EXPECT_EQ(250, copy.level);
    EXPECT_TRUE(copy.ready);
    EXPECT_EQ(source.name, copy.name);
    // Null is stored as empty.
    EXPECT_FALSE(copy.nothing.IsNull());
    EXPECT_EQ(0, copy.nothing.Length());
    EXPECT_EQ(Gait::Gallop, copy.gait);
    EXPECT_EQ(Coat::Grey, copy.coat);
    EXPECT_TRUE(source.offset.Equals(copy.offset));
    EXPECT_TRUE(source.position.Equals(copy.position));
    EXPECT_TRUE(source.tint4.Equals(copy.tint4));
    EXPECT_TRUE(source.turn.Equals(copy.turn));
    EXPECT_TRUE(source.area.Equals(copy.area));
    EXPECT_TRUE(source.pose.Equals(copy.pose));
    EXPECT_TRUE(source.box.Equals(copy.box));
    EXPECT_TRUE(source.colour.Equals(copy.colour));
    EXPECT_EQ(0, memcmp(&source.colour32, &copy.colour32, sizeof(VE::Color32)));
    EXPECT_EQ(-5, copy.layers.value());
    EXPECT_EQ(otherObject.Get(), copy.target.Get());
    EXPECT_TRUE(copy.place.IsNull());
    // A reference to its own component reads as the writer's wrapper.
    EXPECT_EQ(&source, copy.self.Get());
    ASSERT_FALSE(copy.fade.IsNull());
    EXPECT_NE(source.fade.Get(), copy.fade.Get());
    EXPECT_EQ(0, memcmp(source.fade->m_Ptr, copy.fade->m_Ptr, sizeof(GradientNEW)));
    ASSERT_FALSE(copy.saddle.IsNull());
    EXPECT_EQ(12, copy.saddle->weight);
    EXPECT_EQ("smith", copy.saddle->maker.ToUTF8());
    EXPECT_EQ(otherObject.Get(), copy.saddle->owner.Get());
    ASSERT_FALSE(copy.saddle->marks.IsNull());
    EXPECT_EQ(2, copy.saddle->marks->Count());
    EXPECT_EQ(-12, (*copy.saddle->marks)[1]);
    // Its own-class field is not stored.
    EXPECT_TRUE(copy.saddle->next.IsNull());
    EXPECT_EQ(3, copy.shoe.size);
    EXPECT_EQ(0.75f, copy.shoe.wear);
    ASSERT_FALSE(copy.numbers.IsNull());
    EXPECT_EQ((std::vector<int32_t>{5, -6, 7}), std::vector<int32_t>(copy.numbers->begin(), copy.numbers->end()));
    EXPECT_TRUE(copy.shortArray.IsNull());
    ASSERT_FALSE(copy.shortList.IsNull());
    EXPECT_EQ(3, copy.shortList->Count());
    EXPECT_EQ(-300, (*copy.shortList)[0]);
    EXPECT_EQ(3, (*copy.shortList)[2]);
    ASSERT_FALSE(copy.flags.IsNull());
    EXPECT_EQ((std::vector<bool>{true, false, true, true, false}), std::vector<bool>(copy.flags->begin(), copy.flags->end()));
    ASSERT_FALSE(copy.names.IsNull());
    ASSERT_EQ(3, copy.names->Length());
    EXPECT_EQ("a", (*copy.names)[0].ToUTF8());
    EXPECT_FALSE((*copy.names)[1].IsNull());
    EXPECT_EQ(0, (*copy.names)[1].Length());
    EXPECT_EQ(0, (*copy.names)[2].Length());
    ASSERT_EQ(2, copy.poses->Length());
    EXPECT_TRUE(source.pose.Equals((*copy.poses)[0]));
    EXPECT_TRUE(VE::Matrix4x4::identity().Equals((*copy.poses)[1]));
    ASSERT_EQ(3, copy.marks->Length());
    EXPECT_EQ(writerObject.Get(), (*copy.marks)[0].Get());
    EXPECT_TRUE((*copy.marks)[1].IsNull());
    EXPECT_EQ(otherObject.Get(), (*copy.marks)[2].Get());
    // Arrays of nested objects: writing filled the empty slot with a default.
    ASSERT_EQ(2, copy.saddles->Length());
    EXPECT_EQ(1, (*copy.saddles)[0]->weight);
    ASSERT_FALSE((*copy.saddles)[1].IsNull());
    EXPECT_EQ(0, (*copy.saddles)[1]->weight);
    EXPECT_FALSE((*source.saddles)[1].IsNull());
    ASSERT_EQ(2, copy.shoes->Length());
    EXPECT_EQ(2, (*copy.shoes)[1].size);
    ASSERT_EQ(1, copy.saddleList->Count());
    EXPECT_EQ("three", (*copy.saddleList)[0]->maker.ToUTF8());
    EXPECT_EQ(writerObject.Get(), (*copy.saddleList)[0]->owner.Get());
    ASSERT_EQ(1, copy.fades->Length());
    ASSERT_FALSE((*copy.fades)[0].IsNull());
    EXPECT_EQ(0, memcmp(GradientNEW().m_Keys, (*copy.fades)[0]->m_Ptr->m_Keys, sizeof(GradientNEW::m_Keys)));
    EXPECT_EQ(11, copy.secret);
    // Not stored: they keep their defaults.
    for (int32_t value : {copy.hidden, copy.fixedValue, copy.transient, copy.dotted, int32_t(copy.shortValue),
                          int32_t(copy.unsignedValue), int32_t(copy.longValue), int32_t(copy.wide)})
        EXPECT_EQ(0, value);
    // Once for each visitor's queue of the class.
    EXPECT_EQ(4, log.Count("Unsupported enum type 'Wide' used for field 'wide' in class 'Stable'"));
}

TEST_F(ScriptFieldTest, TheStoredFieldRules)
{
    struct Case
    {
        ScriptingClassPtr klass;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        // Public fields, the private one with SerializeField; never static,
        // read-only, not-serialized, dotted, 16-bit, unsigned 32-bit or
        // 64-bit integers, arrays of them, or unsupported enums.
        {&Stable::StaticScriptClass(),
         {"count",  "speed",  "distance", "level",  "ready",  "name",  "nothing",   "gait",     "coat",
          "offset", "position", "tint4",  "turn",   "area",   "pose",  "box",       "colour",   "colour32",
          "layers", "target", "place",    "self",   "fade",   "saddle", "shoe",     "numbers",  "shortList",
          "flags",  "names",  "poses",    "marks",  "saddles", "shoes", "saddleList", "fades",  "secret"}},
        // The class attribute stores private fields too.
        {&OpenStable::StaticScriptClass(), {"first", "second"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.klass->name);
        MonoBehaviour& behaviour = AddWithScript(ScriptFor(c.klass));
        TypeTree tree;
        GenerateTypeTree(behaviour, &tree);
        std::vector<std::string> expected = {"m_GameObject", "m_Enabled", "m_Script", "m_Name"};
        expected.insert(expected.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(expected, ChildNames(tree));
    }
}

TEST_F(ScriptFieldTest, TheTypeTreeNamesKindsAsTheStoredFormDoes)
{
    MonoBehaviour& behaviour = AddWithScript(ScriptFor(&Stable::StaticScriptClass()));
    TypeTree tree;
    GenerateTypeTree(behaviour, &tree);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("MonoBehaviour", tree.m_Type);
    struct Case
    {
        const char* field;
        const char* type;
        TransferMetaFlags flags;
        int version;
    };
    const Case cases[] = {
        {"count", "int", 0x800, 1},         {"ready", "UInt8", 0x900, 1},      {"level", "UInt8", 0x800, 1},
        {"distance", "double", 0x800, 1},   {"name", "string", 0x800, 1},      {"gait", "int", 0x800, 1},
        {"coat", "UInt8", 0x800, 1},        {"position", "Vector3f", 0x200800, 1}, {"area", "Rectf", 0x800, 2},
        {"turn", "Quaternionf", 0x200800, 1}, {"pose", "Matrix4x4f", 0x800, 1}, {"box", "AABB", 0x800, 1},
        {"colour", "ColorRGBA", 0x200800, 1}, {"colour32", "ColorRGBA", 0x800, 2}, {"layers", "BitField", 0x800, 2},
        {"target", "PPtr<$GameObject>", 0x800, 1}, {"place", "PPtr<$Transform>", 0x800, 1},
        {"fade", "GradientNEW", 0x800, 1},  {"saddle", "Saddle", 0x800, 1},    {"shoe", "Shoe", 0x800, 1},
        {"numbers", "vector", 0x800, 1},    {"flags", "vector", 0x900, 1},     {"saddles", "Saddle", 0x800, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        const TypeTree& node = Child(tree, c.field);
        EXPECT_EQ(c.type, node.m_Type);
        EXPECT_EQ(c.flags, node.m_MetaFlag & ~TransferMetaFlags(kAlignAfterField | kChildAligns));
        EXPECT_EQ(c.version, node.m_Version);
    }
    // One-byte values are followed by alignment.
    EXPECT_NE(0u, Child(tree, "ready").m_MetaFlag & kAlignAfterField);
    EXPECT_EQ(0u, Child(tree, "count").m_MetaFlag & kAlignAfterField);
    // A matrix is described row by row; a reference by its two ids.
    EXPECT_EQ("e01", std::next(Child(tree, "pose").m_Children.begin())->m_Name);
    EXPECT_EQ((std::vector<std::string>{"m_FileID", "m_PathID"}), ChildNames(Child(tree, "target")));
    // A nested object's node holds its class's fields; its own-class field
    // is left out.
    EXPECT_EQ((std::vector<std::string>{"weight", "maker", "owner", "marks"}), ChildNames(Child(tree, "saddle")));
    // An array of nested objects: one prototype element of no class.
    const TypeTree& array = Child(tree, "saddles").m_Children.front();
    EXPECT_TRUE(array.m_IsArray);
    EXPECT_EQ("Generic Mono", array.m_Children.back().m_Type);
    EXPECT_EQ((std::vector<std::string>{"weight", "maker", "owner", "marks"}), ChildNames(array.m_Children.back()));
}

// A vector, a quaternion and a colour mark their own node, as an element of
// an array as much as a field; the array's other nodes add no flag to the
// field's, which every node below it carries.
TEST_F(ScriptFieldTest, ElementsOfVectorQuaternionAndColourArraysMarkTheirOwnNode)
{
    const TypeTree tree = TreeOfScript(&Herd::StaticScriptClass());
    const struct
    {
        const char* field;
        const char* elementType;
        TransferMetaFlags elementFlags;
    } cases[] = {
        {"marks", "Vector2f", 0x200000},    {"places", "Vector3f", 0x200000},   {"tints4", "Vector4f", 0x200000},
        {"turns", "Quaternionf", 0x200000}, {"colours", "ColorRGBA", 0x200000}, {"areas", "Rectf", 0},
        {"colours32", "ColorRGBA", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.field);
        const TypeTree& vector = Child(tree, c.field);
        EXPECT_EQ("vector", vector.m_Type);
        EXPECT_EQ(0x800u, vector.m_MetaFlag);
        const TypeTree& array = Child(vector, "Array");
        EXPECT_EQ(0x800u, array.m_MetaFlag);
        const TypeTree& element = Child(array, "data");
        EXPECT_EQ(c.elementType, element.m_Type);
        EXPECT_EQ(0x800u | c.elementFlags, element.m_MetaFlag);
    }
}

// A script component's description hangs under "Base" of type
// "MonoBehaviour", a node that names no data; the name's node marks its
// alignment inside, after its characters, and not after itself.
TEST_F(ScriptFieldTest, AScriptComponentIsDescribedUnderABaseNodeWithoutData)
{
    const TypeTree tree = TreeOfScript(&Packed::StaticScriptClass());
    EXPECT_EQ(nullptr, tree.m_DirectPtr);
    EXPECT_EQ(-1, tree.m_ByteOffset);
    const TypeTree& name = Child(tree, "m_Name");
    EXPECT_EQ("string", name.m_Type);
    EXPECT_EQ(TransferMetaFlags(1 | kChildAligns), name.m_MetaFlag);
    EXPECT_NE(0u, Child(name, "Array").m_MetaFlag & kAlignAfterField);
    // The enabled flag is still followed by alignment.
    EXPECT_NE(0u, Child(tree, "m_Enabled").m_MetaFlag & kAlignAfterField);
}

TEST_F(ScriptFieldTest, TheRemapVisitsEveryStoredReferenceAndRewritesThemWhenItWritesBack)
{
    MonoBehaviour& behaviour = AddWithScript(ScriptFor(&Stable::StaticScriptClass()));
    Stable& stable = Instance<Stable>(behaviour);
    Vexel::GameObject& a = *NewObject<Vexel::GameObject>();
    Vexel::GameObject& b = *NewObject<Vexel::GameObject>();
    const vx::Ref<VE::GameObject> objectA = Wrapper<VE::GameObject>(a);
    const vx::Ref<VE::GameObject> objectB = Wrapper<VE::GameObject>(b);
    stable.target = objectA;
    stable.saddle = MakeSaddle(1, "x", objectA);
    stable.marks = ArrayOf<vx::Ref<VE::GameObject>>({objectA, objectB, nullptr});
    stable.saddles = ArrayOf<vx::Ref<Saddle>>({MakeSaddle(2, "y", objectB)});
    stable.saddleList = ListOf<vx::Ref<Saddle>>({MakeSaddle(3, "z", objectA)});

    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack ? "write back" : "collect");
        RecordingFunctor functor;
        functor.map = {{a.GetInstanceID(), b.GetInstanceID()}, {b.GetInstanceID(), a.GetInstanceID()}};
        RemapPPtrTransfer remap(kNoTransferInstructionFlags, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        behaviour.VirtualRedirectTransfer(remap);
        // The component's own references, then every reference field in order.
        std::vector<int> references(functor.seen.begin() + 2, functor.seen.end());
        // target, place, self, saddle's owner, marks, saddles' owners, the
        // list's owners: the gradient and plain values are not visited.
        const int ia = a.GetInstanceID();
        const int ib = b.GetInstanceID();
        EXPECT_EQ((std::vector<int>{ia, 0, 0, ia, ia, ib, 0, ib, ia}), references);
        const vx::Ref<VE::GameObject>& nowA = writeBack ? objectB : objectA;
        const vx::Ref<VE::GameObject>& nowB = writeBack ? objectA : objectB;
        EXPECT_EQ(nowA.Get(), stable.target.Get());
        EXPECT_EQ(nowA.Get(), stable.saddle->owner.Get());
        EXPECT_EQ(nowA.Get(), (*stable.marks)[0].Get());
        EXPECT_EQ(nowB.Get(), (*stable.marks)[1].Get());
        EXPECT_EQ(nowB.Get(), (*stable.saddles)[0]->owner.Get());
        EXPECT_EQ(nowA.Get(), (*stable.saddleList)[0]->owner.Get());
        if (writeBack)
        {
            // Swap back for the next round.
            RemapPPtrTransfer undo(kNoTransferInstructionFlags, true);
            undo.SetGenerateIDFunctor(&functor);
            behaviour.VirtualRedirectTransfer(undo);
        }
    }
}

TEST_F(ScriptFieldTest, CallbacksRunAroundWritingAndReadingOnly)
{
    MonoBehaviour& written = AddWithScript(ScriptFor(&Noting::StaticScriptClass()));
    Instance<Noting>(written).value = 5;
    Instance<Noting>(written).nested = vx::New<Noted>();
    TakeTrace();
    const Bytes bytes = Write(written);
    EXPECT_EQ("before nested before", TakeTrace());
    MonoBehaviour& read = Blank();
    Read(bytes, read);
    EXPECT_EQ("nested after after", TakeTrace());
    EXPECT_EQ(5, Instance<Noting>(read).value);
    TypeTree tree;
    GenerateTypeTree(read, &tree);
    EXPECT_EQ("", TakeTrace());
}

TEST_F(ScriptFieldTest, TheDepthLimitStopsCompositionCycles)
{
    struct Case
    {
        ScriptingClassPtr klass;
        const char* where;
        // Once for the four queues of the class; an element class's build
        // starts afresh, so a list of itself reports in each queue.
        int messages;
        // Nodes below the behaviour that are not arrays: a class level is one
        // node, a list level two (the field and its element).
        int depth;
    };
    const Case cases[] = {
        // Loop (1), LoopBack (2) ... LoopBack (8): its field is refused.
        {&Looping::StaticScriptClass(), "FieldTests::LoopBack", 1, 8},
        // Tree (1), then seven list levels until the list at depth 8.
        {&Branching::StaticScriptClass(), "FieldTests::Tree", 4, 1 + 2 * 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.klass->name);
        log.lines.clear();
        MonoBehaviour& behaviour = AddWithScript(ScriptFor(c.klass));
        TypeTree tree;
        GenerateTypeTree(behaviour, &tree);
        EXPECT_EQ(c.messages, log.Count(std::string("Serialization depth limit exceeded at '") + c.where +
                                        "'. There may be an object composition cycle in one or more of your "
                                        "serialized classes."));
        int depth = 0;
        for (const TypeTree* node = &tree.m_Children.back();; node = &node->m_Children.back())
        {
            depth += node->m_IsArray ? 0 : 1;
            if (node->m_Children.empty())
                break;
        }
        EXPECT_EQ(c.depth, depth);
        // The cut cycle still writes and reads.
        MonoBehaviour& read = Blank();
        EXPECT_EQ(Write(behaviour).size(), Read(Write(behaviour), read));
    }
}

TEST_F(ScriptFieldTest, DataOfAnotherVersionOfTheClassIsReadWithinItsBytes)
{
    MonoScript& script = ScriptFor(&StallV1::StaticScriptClass());
    MonoBehaviour& written = AddWithScript(script);
    StallV1& v1 = Instance<StallV1>(written);
    v1.width = 3;
    v1.label = vx::String("stall");
    v1.numbers = ArrayOf<int32_t>({100000, 2, 3});
    v1.depth = 4.5f;
    const Bytes bytes = Write(written);
    // The asset now names the class as it is now.
    script.Rebuild(&StallV2::StaticScriptClass());
    MonoBehaviour& read = Blank();
    log.lines.clear();
    const size_t taken = Read(bytes, read);
    ASSERT_EQ(&StallV2::StaticScriptClass(), read.GetClass());
    // Lengths and counts the bytes cannot hold are refused, and the last
    // field runs into the end: reported, never read past.
    EXPECT_LE(taken, bytes.size());
    EXPECT_FALSE(log.lines.empty());
    const StallV2& v2 = Instance<StallV2>(read);
    EXPECT_LE(size_t(v2.label.Length()), bytes.size());
    if (!v2.numbers.IsNull())
    {
        EXPECT_LE(size_t(v2.numbers->Length()) * 4, bytes.size());
    }
}

TEST_F(ScriptFieldTest, CountsThatTheBytesCannotHoldReadAsEmpty)
{
    MonoBehaviour& written = AddWithScript(ScriptFor(&Counted::StaticScriptClass()));
    Counted& counted = Instance<Counted>(written);
    counted.saddles = ArrayOf<vx::Ref<Saddle>>({MakeSaddle(1, "a", nullptr)});
    counted.values = ArrayOf<int32_t>({1, 2});
    const Bytes bytes = Write(written);
    // The values' count is the third word from the end.
    const size_t valuesCount = bytes.size() - 12;
    for (int32_t count : {-1, 3, 1000000, 0x7fffffff})
    {
        SCOPED_TRACE(count);
        Bytes damaged = bytes;
        memcpy(&damaged[valuesCount], &count, 4);
        log.lines.clear();
        MonoBehaviour& read = Blank();
        EXPECT_LE(Read(damaged, read), damaged.size());
        const Counted& copy = Instance<Counted>(read);
        EXPECT_TRUE(copy.values.IsNull() || copy.values->Length() == 0);
        EXPECT_EQ(1, copy.saddles->Length());
        EXPECT_FALSE(log.lines.empty());
    }
    // The saddles' count: the word after the engine fields.
    const size_t saddlesCount = bytes.size() - 12 - 4 - (4 + 4 + 4 + 8 + 4 + 8);
    int32_t stored = 0;
    memcpy(&stored, &bytes[saddlesCount], 4);
    ASSERT_EQ(1, stored);
    for (int32_t count : {-7, 50000000})
    {
        SCOPED_TRACE(count);
        Bytes damaged = bytes;
        memcpy(&damaged[saddlesCount], &count, 4);
        log.lines.clear();
        MonoBehaviour& read = Blank();
        EXPECT_LE(Read(damaged, read), damaged.size());
        EXPECT_EQ(0, Instance<Counted>(read).saddles->Length());
        EXPECT_EQ(1, log.Count("The script field 'saddles' stores " + std::to_string(count) +
                               " elements, more than its data can hold; it reads as empty."));
    }
}

TEST_F(ScriptFieldTest, AReferenceToAnObjectOfAnotherClassReadsAsNull)
{
    MonoBehaviour& written = AddWithScript(ScriptFor(&Stable::StaticScriptClass()));
    Stable& stable = Instance<Stable>(written);
    Vexel::GameObject& other = *NewObject<Vexel::GameObject>();
    stable.target = Wrapper<VE::GameObject>(other);
    const Bytes bytes = Write(written);
    // The stored id now names the writer's component, not a game object.
    Bytes damaged = bytes;
    const int32_t from = other.GetInstanceID();
    const int32_t to = written.GetInstanceID();
    size_t replaced = 0;
    for (size_t at = 0; at + 4 <= damaged.size(); at += 4)
        if (memcmp(&damaged[at], &from, 4) == 0)
        {
            memcpy(&damaged[at], &to, 4);
            ++replaced;
        }
    ASSERT_EQ(1u, replaced);
    log.lines.clear();
    MonoBehaviour& read = Blank();
    EXPECT_EQ(damaged.size(), Read(damaged, read));
    EXPECT_TRUE(Instance<Stable>(read).target.IsNull());
    EXPECT_EQ(1, log.Count("The script field 'target' refers to an object of class Stable where a GameObject is stored; "
                           "it reads as null."));
}

TEST_F(ScriptFieldTest, ReadingKeepsArraysAndElementsWhoseCountIsUnchanged)
{
    MonoScript& script = ScriptFor(&Stable::StaticScriptClass());
    MonoBehaviour& written = AddWithScript(script);
    Stable& source = Instance<Stable>(written);
    source.numbers = ArrayOf<int32_t>({1, 2, 3});
    source.saddles = ArrayOf<vx::Ref<Saddle>>({MakeSaddle(1, "a", nullptr), MakeSaddle(2, "b", nullptr)});
    source.shortList = ListOf<int16_t>({1, 2});
    const Bytes bytes = Write(written);

    MonoBehaviour& read = AddWithScript(script, "Reader");
    Stable& target = Instance<Stable>(read);
    target.numbers = ArrayOf<int32_t>({9, 9, 9});
    target.saddles = ArrayOf<vx::Ref<Saddle>>({MakeSaddle(8, "p", nullptr), MakeSaddle(9, "q", nullptr)});
    target.shortList = ListOf<int16_t>({5, 6, 7});
    target.names = ArrayOf<vx::String>({vx::String("old")});
    const vx::ArrayObject* numbers = target.numbers.Get();
    const Saddle* firstSaddle = (*target.saddles)[0].Get();
    const vx::List<int16_t>* list = target.shortList.Get();
    Read(bytes, read);
    // Same count: the same array, overwritten; the same element objects.
    EXPECT_EQ(numbers, target.numbers.Get());
    EXPECT_EQ(2, (*target.numbers)[1]);
    EXPECT_EQ(firstSaddle, (*target.saddles)[0].Get());
    EXPECT_EQ("a", (*target.saddles)[0]->maker.ToUTF8());
    // A list keeps its object; its size is the count read.
    EXPECT_EQ(list, target.shortList.Get());
    EXPECT_EQ(2, target.shortList->Count());
    // A null array was written as empty: it reads as an empty array.
    ASSERT_FALSE(target.names.IsNull());
    EXPECT_EQ(0, target.names->Length());
}

// Field data is outside input: a behaviour's bytes with bytes flipped, cut
// short or words replaced by count-like values, from fixed seeds, are read
// by a reader whose block ends exactly where the bytes do (so the address
// sanitizer sees any read past them). Nothing crashes, nothing is read past
// the data, no array is larger than its bytes, and an undamaged behaviour
// read afterwards is still read exactly.
TEST_F(ScriptFieldTest, DamagedFieldDataIsReadWithinItsBytes)
{
    MonoScript& script = ScriptFor(&Stable::StaticScriptClass());
    MonoBehaviour& written = AddWithScript(script, "Writer");
    Stable& source = Instance<Stable>(written);
    const vx::Ref<VE::GameObject> writerObject = Wrapper<VE::GameObject>(*written.GetGameObjectPtr());
    source.count = 5;
    source.name = vx::String("paddock");
    source.target = writerObject;
    source.fade = vx::New<VE::Gradient>();
    source.fade->Construct();
    source.saddle = MakeSaddle(3, "smith", writerObject);
    source.numbers = ArrayOf<int32_t>({1, 2, 3, 4});
    source.shortList = ListOf<int16_t>({7, 8, 9});
    source.flags = ArrayOf<bool>({true, false, true});
    source.names = ArrayOf<vx::String>({vx::String("a"), vx::String("bc")});
    source.poses = ArrayOf<VE::Matrix4x4>({VE::Matrix4x4::identity()});
    source.marks = ArrayOf<vx::Ref<VE::GameObject>>({writerObject, nullptr});
    source.saddles = ArrayOf<vx::Ref<Saddle>>({MakeSaddle(1, "one", nullptr), MakeSaddle(2, "two", writerObject)});
    source.shoes = ArrayOf<Shoe>({Shoe{1, 0.5f}});
    source.saddleList = ListOf<vx::Ref<Saddle>>({MakeSaddle(4, "four", nullptr)});
    source.fades = ArrayOf<vx::Ref<VE::Gradient>>({nullptr, nullptr});
    const Bytes valid = Write(written);

    MonoBehaviour& control = AddWithScript(script, "Control");
    Instance<Stable>(control).count = 77;
    Instance<Stable>(control).names = ArrayOf<vx::String>({vx::String("kept")});
    const Bytes controlBytes = Write(control);

    // No array has more elements than the data has bytes; read without an
    // error, none holds more than the bytes at its elements' stored size.
    auto expectBounded = [](const Stable& read, size_t size, bool clean, const std::string& what) {
        struct Held
        {
            const char* field;
            int count;
            int storedSize;
        };
        const Held held[] = {
            {"numbers", read.numbers.IsNull() ? 0 : read.numbers->Length(), 4},
            {"flags", read.flags.IsNull() ? 0 : read.flags->Length(), 1},
            {"names", read.names.IsNull() ? 0 : read.names->Length(), 4},
            {"poses", read.poses.IsNull() ? 0 : read.poses->Length(), 64},
            {"marks", read.marks.IsNull() ? 0 : read.marks->Length(), 8},
            {"saddles", read.saddles.IsNull() ? 0 : read.saddles->Length(), 1},
            {"shoes", read.shoes.IsNull() ? 0 : read.shoes->Length(), 8},
            {"shortList", read.shortList.IsNull() ? 0 : read.shortList->Count(), 2},
            {"saddleList", read.saddleList.IsNull() ? 0 : read.saddleList->Count(), 1},
            {"fades", read.fades.IsNull() ? 0 : read.fades->Length(), 1},
            {"name", read.name.Length(), 1},
        };
        for (const Held& h : held)
            EXPECT_LE(size_t(h.count) * size_t(clean ? h.storedSize : 1), size) << what << " " << h.field;
    };
    std::mt19937 random(20261218);
    int withErrors = 0;
    for (int round = 0; round < 1500; ++round)
    {
        Bytes bytes = valid;
        const std::string what = "round " + std::to_string(round);
        switch (round % 3)
        {
        case 0:
            for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                bytes[random() % bytes.size()] ^= uint8_t(1 + random() % 255);
            break;
        case 1:
            bytes.resize(1 + random() % (bytes.size() - 1));
            break;
        default:
        {
            const int32_t values[] = {-1, 0x7FFFFFFF, 0x40000000, 1000, int32_t(random())};
            const int32_t value = values[random() % 5];
            memcpy(&bytes[4 * (random() % (bytes.size() / 4))], &value, 4);
        }
        }
        log.lines.clear();
        // Left alive: damaged data may have tied it to another game object.
        MonoBehaviour& read = Blank();
        // Alignment may move the cursor up to the next word, reading nothing.
        EXPECT_LE(Read(bytes, read), (bytes.size() + 3) & ~size_t(3)) << what;
        withErrors += log.lines.empty() ? 0 : 1;
        if (read.GetClass() == &Stable::StaticScriptClass() && read.GetInstance() != nullptr)
            expectBounded(Instance<Stable>(read), bytes.size(), log.lines.empty(), what);
        if (round % 100 == 0)
        {
            MonoBehaviour& kept = Blank();
            ASSERT_EQ(controlBytes.size(), Read(controlBytes, kept)) << what;
            ASSERT_EQ(&Stable::StaticScriptClass(), kept.GetClass());
            EXPECT_EQ(77, Instance<Stable>(kept).count);
            EXPECT_EQ("kept", (*Instance<Stable>(kept).names)[0].ToUTF8());
        }
    }
    // Damage is reported, not passed over in silence.
    EXPECT_GT(withErrors, 500);
}

// Threads that ask for a class's queues at once each build a record; one
// is published and every thread gets its queues.
TEST_F(ScriptFieldTest, ThreadsAskingAtOnceShareTheOnePublishedRecord)
{
    // A class whose builds log nothing: the log capture is not shared.
    MonoScriptCache cache(&Counted::StaticScriptClass());
    const TransferRequestSignature signatures[] = {ScriptTransferVisitor<StreamedBinaryRead<false>>::kSignature,
                                                   ScriptTransferVisitor<StreamedBinaryWrite<false>>::kSignature,
                                                   ScriptTransferVisitor<ProxyTransfer>::kSignature,
                                                   ScriptTransferVisitor<RemapPPtrTransfer>::kSignature};
    constexpr int kThreads = 8;
    std::vector<const SerializationCommandQueue*> found(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            bool reported = false;
            found[size_t(i)] = FindCommandsInCache(&cache, signatures[i % 4], reported);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(log.lines.empty());
    const CachedSerializationData* record = cache.serializationData.load();
    ASSERT_NE(nullptr, record);
    for (int i = 0; i < kThreads; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(record->Get(signatures[i % 4]), found[size_t(i)]);
        ASSERT_NE(nullptr, found[size_t(i)]);
        EXPECT_FALSE(found[size_t(i)]->empty());
    }
    // The remap queue leaves out the plain values.
    EXPECT_LT(record->Get(signatures[3])->size(), record->Get(signatures[1])->size());
}

// The stored form, byte for byte: one-byte values and byte arrays padded to
// the next word, a double right after an int, a null string as an empty
// one, strings as their UTF-8 bytes up to a zero character, a matrix row
// by row.
TEST_F(ScriptFieldTest, TheStoredBytesAreTheFieldsInOrderWithTheirPadding)
{
    MonoScript& script = ScriptFor(&Packed::StaticScriptClass());
    MonoBehaviour& written = AddWithScript(script);
    Packed& packed = Instance<Packed>(written);
    packed.small = 0xAB;
    packed.whole = 0x01020304;
    packed.wide = 1.5;
    packed.bytes = ArrayOf<uint8_t>({1, 2, 3});
    packed.texts = ArrayOf<vx::String>({vx::String(u"a\u00e9"), vx::String::FromUTF16(u"x\0y", 3)});
    packed.flag = true;
    for (int i = 0; i < 16; ++i)
        packed.pose[i] = float(i);  // column by column: row r, column c at 4c + r

    Bytes expected = {0xAB, 0, 0, 0, 4, 3, 2, 1};
    const uint8_t wide[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    expected.insert(expected.end(), wide, wide + 8);
    const Bytes rest = {
        0, 0, 0, 0,                                      // none: empty
        3, 0, 0, 0, 1, 2, 3, 0,                          // bytes, padded
        2, 0, 0, 0,                                      // texts: two strings
        3, 0, 0, 0, 'a', 0xC3, 0xA9, 0,                  // "a" e-acute, padded
        1, 0, 0, 0, 'x', 0, 0, 0,                        // up to its zero character
        1, 0, 0, 0,                                      // flag, padded
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const float value = float(4 * column + row);
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
            expected.insert(expected.end(), raw, raw + 4);
        }
    const Bytes bytes = Write(written);
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(expected, Bytes(bytes.end() - ptrdiff_t(expected.size()), bytes.end()));

    MonoBehaviour& read = Blank();
    EXPECT_EQ(bytes.size(), Read(bytes, read));
    const Packed& copy = Instance<Packed>(read);
    EXPECT_EQ(0xAB, copy.small);
    EXPECT_EQ(1.5, copy.wide);
    EXPECT_FALSE(copy.none.IsNull());
    EXPECT_EQ(0, copy.none.Length());
    EXPECT_EQ(vx::String(u"a\u00e9"), (*copy.texts)[0]);
    EXPECT_EQ("x", (*copy.texts)[1].ToUTF8());
    EXPECT_TRUE(copy.pose.Equals(packed.pose));
}

TEST_F(ScriptFieldTest, GUIStyleAndRectOffsetFieldsRoundTripInTheirNativeForm)
{
    MonoScript& script = ScriptFor(&Silks::StaticScriptClass());
    MonoBehaviour& written = AddWithScript(script);
    Silks& source = Instance<Silks>(written);
    source.style = vx::New<VE::GUIStyle>();
    ::GUIStyle& nativeStyle = *static_cast<::GUIStyle*>(source.style->m_Ptr);
    nativeStyle.m_Name = "silks";
    nativeStyle.m_Padding.m_Left = 7;
    nativeStyle.m_Margin.m_Bottom = -3;
    nativeStyle.m_FontSize = 21;
    nativeStyle.m_WordWrap = true;
    source.margin = vx::New<VE::RectOffset>(1, 2, 3, 4);
    source.pads = ArrayOf<vx::Ref<VE::RectOffset>>({vx::New<VE::RectOffset>(5, 6, 7, 8), nullptr});

    const Bytes bytes = Write(written);
    MonoBehaviour& read = Blank();
    EXPECT_EQ(bytes.size(), Read(bytes, read));
    const Silks& copy = Instance<Silks>(read);
    ASSERT_FALSE(copy.style.IsNull());
    EXPECT_NE(source.style.Get(), copy.style.Get());
    const ::GUIStyle& readStyle = *static_cast<const ::GUIStyle*>(copy.style->m_Ptr);
    EXPECT_EQ("silks", readStyle.m_Name);
    EXPECT_EQ(7, readStyle.m_Padding.m_Left);
    EXPECT_EQ(-3, readStyle.m_Margin.m_Bottom);
    EXPECT_EQ(21, readStyle.m_FontSize);
    EXPECT_TRUE(readStyle.m_WordWrap);
    struct Case
    {
        const vx::Ref<VE::RectOffset>* offset;
        int left, right, top, bottom;
    };
    // An empty field and an empty element read as a new, zero offset.
    const Case cases[] = {{&copy.margin, 1, 2, 3, 4},
                          {&copy.unset, 0, 0, 0, 0},
                          {&(*copy.pads)[0], 5, 6, 7, 8},
                          {&(*copy.pads)[1], 0, 0, 0, 0}};
    ASSERT_EQ(2, copy.pads->Length());
    for (const Case& c : cases)
    {
        ASSERT_FALSE(c.offset->IsNull());
        const ::RectOffset& offset = *static_cast<const ::RectOffset*>((*c.offset)->m_Ptr);
        EXPECT_EQ(c.left, offset.m_Left);
        EXPECT_EQ(c.right, offset.m_Right);
        EXPECT_EQ(c.top, offset.m_Top);
        EXPECT_EQ(c.bottom, offset.m_Bottom);
    }
    // A short buffer is refused, not read past.
    const Bytes cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
    MonoBehaviour& truncated = Blank("Cut");
    EXPECT_GE(cut.size(), Read(cut, truncated));
}

// A style's stored form: its name padded to a multiple of four, the eight
// states (pointer and colour), the four offsets, the font, and the settings
// with each run of booleans padded: 312 bytes with an empty name.
TEST_F(ScriptFieldTest, AStylesNameIsPaddedBeforeItsStates)
{
    const struct
    {
        const char* name;
        size_t paddedName;
    } cases[] = {{"", 0}, {"abcd", 4}, {"abcde", 8}, {"silks and", 12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::GUIStyle style;
        style.m_Name = c.name;
        style.m_Normal.m_Background = PPtr<Texture2D>(42);
        style.m_StretchHeight = true;
        const Bytes bytes = WriteValue(style);
        ASSERT_EQ(312u + c.paddedName, bytes.size());
        int32_t firstBackground = 0;
        memcpy(&firstBackground, bytes.data() + 4 + c.paddedName, sizeof(firstBackground));
        EXPECT_EQ(42, firstBackground);
        ::GUIStyle read;
        EXPECT_EQ(bytes.size(), ReadValue(bytes, read));
        EXPECT_EQ(std::string(c.name), read.m_Name);
        EXPECT_EQ(42, read.m_Normal.m_Background.GetInstanceID());
        EXPECT_TRUE(read.m_StretchHeight);
    }
}

// The references the remap is shown, with the meta flags in force.
class FlagRecordingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags flags) override
    {
        seen.push_back(oldInstanceID);
        this->flags.push_back(flags);
        const auto mapped = map.find(oldInstanceID);
        return mapped != map.end() ? mapped->second : oldInstanceID;
    }
    std::map<int, int> map;
    std::vector<int> seen;
    std::vector<TransferMetaFlags> flags;
};

// A style field (and an array of them) reaches, under the remap, the eight
// looks' backgrounds and then the font, with the field's meta flags; with
// write-back the script objects hold the remapped references. An empty
// style field is left holding a new style.
TEST_F(ScriptFieldTest, TheRemapReachesEveryStylesBackgroundsAndFont)
{
    MonoBehaviour& behaviour = AddWithScript(ScriptFor(&Silks::StaticScriptClass()));
    Silks& silks = Instance<Silks>(behaviour);
    auto makeStyle = [](int base) {
        vx::Ref<VE::GUIStyle> style = vx::New<VE::GUIStyle>();
        ::GUIStyle& native = *static_cast<::GUIStyle*>(style->m_Ptr);
        for (int i = 0; i < 8; ++i)
            native.GetStyleState(i).m_Background = PPtr<Texture2D>(base + i);
        native.m_Font = PPtr<Font>(base + 8);
        return style;
    };
    silks.style = makeStyle(1000);
    silks.styles = ArrayOf<vx::Ref<VE::GUIStyle>>({makeStyle(2000), nullptr});
    silks.margin = vx::New<VE::RectOffset>(1, 2, 3, 4);

    std::vector<int> expected;
    for (int base : {1000, 2000})
        for (int i = 0; i <= 8; ++i)
            expected.push_back(base + i);
    // The empty element reaches nine empty references.
    expected.insert(expected.end(), 9, 0);

    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack ? "write back" : "collect");
        FlagRecordingFunctor functor;
        functor.map = {{1008, 7008}, {2003, 7003}};
        RemapPPtrTransfer remap(kNoTransferInstructionFlags, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        behaviour.VirtualRedirectTransfer(remap);
        // The component's own references come first; the empty style
        // field's nine references follow the field's.
        ASSERT_GE(functor.seen.size(), expected.size() + 9 + 2);
        std::vector<int> fields(functor.seen.begin() + 2, functor.seen.end());
        std::vector<int> wanted(expected.begin(), expected.begin() + 9);
        wanted.insert(wanted.end(), 9, 0);
        wanted.insert(wanted.end(), expected.begin() + 9, expected.end());
        EXPECT_EQ(wanted, fields);
        for (size_t i = 2; i < functor.flags.size(); ++i)
            EXPECT_NE(0u, functor.flags[i] & 0x800u) << i;
        ::GUIStyle& style = *static_cast<::GUIStyle*>(silks.style->m_Ptr);
        ::GUIStyle& element = *static_cast<::GUIStyle*>((*silks.styles)[0]->m_Ptr);
        EXPECT_EQ(writeBack ? 7008 : 1008, style.m_Font.GetInstanceID());
        EXPECT_EQ(writeBack ? 7003 : 2003, element.GetStyleState(3).m_Background.GetInstanceID());
        // Written back from native values: a style in every slot.
        ASSERT_FALSE(silks.unsetStyle.IsNull());
        ASSERT_FALSE((*silks.styles)[1].IsNull());
        EXPECT_EQ(1, static_cast<const ::RectOffset*>(silks.margin->m_Ptr)->m_Left);
    }
}

// The style class's hook runs when a style has been read or remapped into
// a script object: looked up by name on the class and its bases, instance
// methods only; an exception it throws is logged and the transfer goes on.
TEST_F(ScriptFieldTest, TheStyleHookRunsTheClassesOwnOrInheritedInstanceMethod)
{
    struct Case
    {
        const vx::ScriptClass& klass;
        vx::Ref<vx::ScriptObject> object;
        const char* trace;
        int exceptions;
    };
    const Case cases[] = {
        {HookedStyle::StaticScriptClass(), vx::New<HookedStyle>(), "hooked", 0},
        {InheritingStyle::StaticScriptClass(), vx::New<InheritingStyle>(), "hooked", 0},
        {ThrowingStyle::StaticScriptClass(), vx::New<ThrowingStyle>(), "", 1},
        {StaticHookStyle::StaticScriptClass(), vx::New<StaticHookStyle>(), "", 0},
        {PlainStyle::StaticScriptClass(), vx::New<PlainStyle>(), "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.klass.name);
        TakeTrace();
        log.lines.clear();
        ScriptFieldKinds::GUIStyleAfterDeserialize(c.object.Get(), &c.klass);
        EXPECT_EQ(c.trace, TakeTrace());
        EXPECT_EQ(c.exceptions, log.Count("damaged style"));
    }
    // Nothing to run it on: nothing happens.
    ScriptFieldKinds::GUIStyleAfterDeserialize(nullptr, &HookedStyle::StaticScriptClass());
    EXPECT_EQ("", TakeTrace());
}

namespace
{
::AnimationCurve MakeCurve(std::initializer_list<std::pair<float, float>> points, int pre, int post)
{
    ::AnimationCurve curve;
    for (const auto& [time, value] : points)
        curve.AddKey(::AnimationCurve::Keyframe(time, value));
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

vx::Ref<VE::AnimationCurve> ScriptCurve(const ::AnimationCurve& native)
{
    vx::Ref<VE::AnimationCurve> curve = vx::New<VE::AnimationCurve>();
    curve->Construct();
    *curve->m_Ptr = native;
    return curve;
}

void ExpectSameCurve(const ::AnimationCurve& expected, const vx::Ref<VE::AnimationCurve>& actual)
{
    ASSERT_FALSE(actual.IsNull());
    ASSERT_NE(nullptr, actual->m_Ptr);
    const ::AnimationCurve& curve = *actual->m_Ptr;
    ASSERT_EQ(expected.GetKeyCount(), curve.GetKeyCount());
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        EXPECT_EQ(expected.GetKey(i).time, curve.GetKey(i).time) << i;
        EXPECT_EQ(expected.GetKey(i).value, curve.GetKey(i).value) << i;
        EXPECT_EQ(expected.GetKey(i).inSlope, curve.GetKey(i).inSlope) << i;
        EXPECT_EQ(expected.GetKey(i).outSlope, curve.GetKey(i).outSlope) << i;
    }
    EXPECT_EQ(expected.GetPreInfinity(), curve.GetPreInfinity());
    EXPECT_EQ(expected.GetPostInfinity(), curve.GetPostInfinity());
}
}

TEST_F(ScriptFieldTest, CurveFieldsRoundTripInTheCurvesOwnForm)
{
    MonoScript& script = ScriptFor(&Pace::StaticScriptClass());
    MonoBehaviour& written = AddWithScript(script, "Writer");
    Pace& source = Instance<Pace>(written);
    const ::AnimationCurve stride = MakeCurve({{0.0f, 1.0f}, {0.5f, 3.0f}, {2.0f, -1.0f}}, kCurvePingPong, kCurveRepeat);
    const ::AnimationCurve single = MakeCurve({{1.0f, 7.0f}}, kCurveClamp, kCurvePingPong);
    source.curve = ScriptCurve(stride);
    source.curves = ArrayOf<vx::Ref<VE::AnimationCurve>>({ScriptCurve(single), nullptr});
    source.tempo = 1.5f;

    const Bytes bytes = Write(written);
    MonoBehaviour& read = Blank();
    EXPECT_EQ(bytes.size(), Read(bytes, read));
    const Pace& copy = Instance<Pace>(read);
    EXPECT_NE(source.curve.Get(), copy.curve.Get());
    ExpectSameCurve(stride, copy.curve);
    // The read curve evaluates as the written one.
    EXPECT_EQ(stride.Evaluate(0.25f), copy.curve->m_Ptr->Evaluate(0.25f));
    // An empty field and an empty element read as new curves without keys.
    ExpectSameCurve(::AnimationCurve(), copy.unset);
    ASSERT_FALSE(copy.curves.IsNull());
    ASSERT_EQ(2, copy.curves->Length());
    ExpectSameCurve(single, (*copy.curves)[0]);
    ExpectSameCurve(::AnimationCurve(), (*copy.curves)[1]);
    EXPECT_EQ(1.5f, copy.tempo);

    // A short buffer is refused, not read past.
    for (size_t cut : {size_t(0), bytes.size() / 3, bytes.size() - 4})
    {
        const Bytes part(bytes.begin(), bytes.begin() + cut);
        MonoBehaviour& truncated = Blank("Cut");
        EXPECT_GE(part.size(), Read(part, truncated)) << cut;
    }
}

TEST_F(ScriptFieldTest, CurveFieldsAreDescribedAsCurvesAndHoldNoReferenceToRemap)
{
    MonoBehaviour& behaviour = AddWithScript(ScriptFor(&Pace::StaticScriptClass()));
    Pace& pace = Instance<Pace>(behaviour);
    TypeTree tree;
    GenerateTypeTree(behaviour, &tree);
    const TypeTree& curve = Child(tree, "curve");
    EXPECT_EQ("AnimationCurve", curve.m_Type);
    EXPECT_EQ(2, curve.m_Version);
    EXPECT_EQ((std::vector<std::string>{"m_Curve", "m_PreInfinity", "m_PostInfinity"}), ChildNames(curve));
    const TypeTree& curves = Child(tree, "curves");
    EXPECT_EQ("vector", curves.m_Type);
    EXPECT_EQ("AnimationCurve", curves.m_Children.front().m_Children.back().m_Type);
    // A plain value's node is the field itself, so the tree says where the
    // value lives in the instance.
    EXPECT_EQ(static_cast<void*>(&pace.tempo), Child(tree, "tempo").m_DirectPtr);
    // Describing left the empty field empty.
    EXPECT_TRUE(pace.unset.IsNull());

    // A curve holds no engine object: the remap leaves the fields as they are.
    pace.curve = ScriptCurve(MakeCurve({{0.0f, 2.0f}}, kCurveClamp, kCurveClamp));
    VE::AnimationCurve* const before = pace.curve.Get();
    RemapPPtrTransfer remap(kNoTransferInstructionFlags, true);
    RecordingFunctor functor;
    remap.SetGenerateIDFunctor(&functor);
    behaviour.VirtualRedirectTransfer(remap);
    EXPECT_TRUE(pace.unset.IsNull());
    EXPECT_EQ(before, pace.curve.Get());
    EXPECT_EQ(2.0f, pace.curve->m_Ptr->GetKey(0).value);
}
}  // namespace file_ScriptAPI_VexelEngine_ScriptFieldSerializationTests
