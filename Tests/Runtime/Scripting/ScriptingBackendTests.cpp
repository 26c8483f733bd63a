// The backend layer's queries, wrapper link, arrays, raised exceptions and
// stack-trace handling.
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"

#include <cstddef>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/Threads/Thread.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_ScriptingBackendTests
{
using namespace ScriptingTest;

namespace
{
// Runs a raise and returns what it threw.
template <class F>
vx::Ref<vx::Exception> Raised(F raise)
{
    try
    {
        raise();
    }
    catch (const vx::Exception& thrown)
    {
        // The caught object ends with its handler, so the caller gets a clone that outlives it.
        // The tests compare the clone's script class, which must be that of the exception thrown.
        return thrown.Clone();
    }
    // Null means the raise returned normally. An exception that is not a vx::Exception isn't
    // caught here and reaches the test itself.
    return nullptr;
}

// A script class that is a list by name only.
class FakeList : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(FakeList, vx::ScriptObject)
    int32_t _size = 0;
    vx::Ref<vx::Array<int32_t>> _items;
};
// Has the name and namespace of the core list and even its _items field, so the assembly is what
// tells the two apart.
VX_REGISTER_CLASS_NAMED(FakeList, "List`1", "System.Collections.Generic", "ScriptingTests.dll")
{
    VX_FIELD(_size);
    VX_FIELD(_items);
}

// An enum over a narrow number, a value type and an abstract class with
// one concrete class, to measure fields on.
enum class Gait : int16_t
{
    // The int16_t base is what the enum query must report; with the default int it could not be
    // told from an ordinary enum.
    Walk,
    Gallop,
};
VX_SCRIPT_ENUM(Gait)
VX_REGISTER_ENUM(Gait, "Tests", "ScriptingTests.dll")

struct Stride
{
    VX_SCRIPT_STRUCT(Stride)
    float length = 0;
    int32_t count = 0;
};
// A value type with two four-byte fields, so the second one starts at a nonzero offset that can be
// checked.
VX_REGISTER_CLASS(Stride, "Tests", "ScriptingTests.dll")
{
    VX_FIELD(length);
    VX_FIELD(count);
}

class Farrier : public vx::ScriptObject
{
    // The pure virtual keeps Farrier from being created, so its field offsets can't be measured on
    // an instance of its own.
    VX_SCRIPT_CLASS(Farrier, vx::ScriptObject)
    virtual void Ride() = 0;
    int32_t weight = 0;
    static inline int32_t farriers = 0;
};
VX_REGISTER_CLASS(Farrier, "Tests", "ScriptingTests.dll")
{
    VX_FIELD(weight);
    // A static registered beside an instance field, to see that the offset query tells them apart.
    VX_FIELD(farriers);
}

class MasterFarrier final : public Farrier
{
    VX_SCRIPT_CLASS(MasterFarrier, Farrier)
    void Ride() override {}
    // The compiler may pad between the int32_t of the base and this double, so the test measures
    // the distance instead of writing a number down.
    double height = 0;
};
VX_REGISTER_CLASS(MasterFarrier, "Tests", "ScriptingTests.dll")
{
    VX_FIELD(height);
}
}

class ScriptingBackendTest : public ScriptingFixture
{
};

TEST_F(ScriptingBackendTest, EnumsNameTheTypeOfTheirNumber)
{
    // The null pointer carries nothing but the enum's type, which selects the overload; there is
    // no Gait object behind it.
    ScriptingClassPtr gait = &VxScriptEnumClass(static_cast<Gait*>(nullptr));
    ASSERT_TRUE(scripting_class_is_enum(gait));
    ASSERT_NE(nullptr, scripting_class_enum_basetype(gait));
    EXPECT_EQ(vx::kTypeInt16, scripting_type_get_type(scripting_class_enum_basetype(gait)));
    // Both a class and a value type give null. Stride matters here: being a value type is not
    // enough to have a number type.
    EXPECT_EQ(nullptr, scripting_class_enum_basetype(&Horse::StaticScriptClass()));
    EXPECT_EQ(nullptr, scripting_class_enum_basetype(&Stride::StaticScriptClass()));
}

TEST_F(ScriptingBackendTest, FieldOffsetsCountFromTheInstanceStart)
{
    vx::Ref<MasterFarrier> master = vx::New<MasterFarrier>();
    // Cast to ScriptObject first, because offsets count from that base. Reinterpreting the derived
    // pointer directly would be right only if the base happened to lie at its start.
    const unsigned char* start = reinterpret_cast<const unsigned char*>(static_cast<vx::ScriptObject*>(master.Get()));
    auto distance = [&](const void* member) {
        return int(static_cast<const unsigned char*>(member) - start);
    };
    ScriptingClassPtr horse = &Horse::StaticScriptClass();
    vx::Ref<Horse> aHorse = vx::New<Horse>();
    const unsigned char* horseStart =
        reinterpret_cast<const unsigned char*>(static_cast<vx::ScriptObject*>(aHorse.Get()));

    // Past the object header, where an instance keeps them.
    EXPECT_EQ(int(reinterpret_cast<const unsigned char*>(&aHorse->runs) - horseStart),
              scripting_field_get_offset(scripting_class_get_field_from_name(horse, "runs")));
    // Only a lower bound: whatever the exact layout, the first field can't overlap the
    // pointer-sized start of the object.
    EXPECT_GE(scripting_field_get_offset(scripting_class_get_field_from_name(horse, "name")), int(sizeof(void*)));
    EXPECT_EQ(distance(&master->height), scripting_field_get_offset(scripting_class_get_field_from_name(
                                             &MasterFarrier::StaticScriptClass(), "height")));
    // A field of an abstract class is measured on a class derived from it.
    EXPECT_EQ(distance(&master->weight),
              scripting_field_get_offset(scripting_class_get_field_from_name(&Farrier::StaticScriptClass(), "weight")));
    // A static has no place in an instance and gives -1. Zero would not do as the answer, since it
    // is a real offset for the first field of a value.
    EXPECT_EQ(
        -1, scripting_field_get_offset(scripting_class_get_field_from_name(&Farrier::StaticScriptClass(), "farriers")));

    // A value has no header: its first field is at 0.
    ScriptingClassPtr stride = &Stride::StaticScriptClass();
    EXPECT_EQ(0, scripting_field_get_offset(scripting_class_get_field_from_name(stride, "length")));
    // With a four-byte float in front, count lies at 4, and no header is added to that.
    EXPECT_EQ(int(offsetof(Stride, count)),
              scripting_field_get_offset(scripting_class_get_field_from_name(stride, "count")));
    // The number inside an enum is reached as a field named value__, at 0 like the first field of
    // a struct.
    EXPECT_EQ(0, scripting_field_get_offset(
                     scripting_class_get_field_from_name(&VxScriptEnumClass(static_cast<Gait*>(nullptr)), "value__")));
}

TEST_F(ScriptingBackendTest, OverloadsWithATypeRegistryForward)
{
    ScriptingTypeRegistry& registry = GetScriptingTypeRegistry();
    ScriptingMethodPtr describe = scripting_class_get_method_from_name(&Horse::StaticScriptClass(), "Describe", 2);
    EXPECT_EQ(2, scripting_method_get_argument_count(describe, registry));
    // Describe takes two arguments, so index 1 is the last valid one. The form with the registry
    // must give the very same type pointer as the one without.
    EXPECT_EQ(scripting_method_get_nth_argumenttype(describe, 1),
              scripting_method_get_nth_argumenttype(describe, 1, registry));
    vx::Ref<Pony> pony = vx::New<Pony>();
    // The static type of the handle plays no part: a Pony reports Pony and not its base Horse.
    EXPECT_EQ(&Pony::StaticScriptClass(), scripting_object_get_class(pony, registry));
    EXPECT_EQ(&Pony::StaticScriptClass(), scripting_class_from_systemtypeinstance(
                                              scripting_class_get_object(&Pony::StaticScriptClass()), registry));
}

TEST_F(ScriptingBackendTest, NullHandlesReadAsEmpty)
{
    // Callers may pass null handles to these queries without a check of their own: sizes and IDs
    // read as 0, pointers and classes as null, and text as an empty string.
    EXPECT_EQ(0, GetScriptingArraySize(nullptr));
    EXPECT_EQ(0, Scripting::GetInstanceIDFromScriptingWrapper(nullptr));
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(nullptr));
    EXPECT_EQ("", scripting_utf8_string_for(nullptr));
    EXPECT_EQ(nullptr, scripting_class_from_systemtypeinstance(nullptr));
    EXPECT_EQ(nullptr, scripting_class_get_object(nullptr).Get());
}

TEST_F(ScriptingBackendTest, WrapperLinkLivesInTheScriptObject)
{
    vx::Ref<vx::ScriptWrapper> wrapper = vx::New<vx::ScriptWrapper>();
    // Any address will do as the cached pointer: the test compares it and never reads through it.
    int engineObject = 0;
    Scripting::SetInstanceIDOnScriptingWrapper(wrapper, -12);
    Scripting::SetCachedPtrOnScriptingWrapper(wrapper, &engineObject);
    // A negative ID must come back with its sign.
    EXPECT_EQ(-12, Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
    EXPECT_EQ(&engineObject, Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
    // Read straight from the member, to show that the setter writes into the script object and not
    // into a table kept beside it.
    EXPECT_EQ(-12, wrapper->m_VexelRuntimeReferenceData.instanceID);
    // An object that is no wrapper has no link.
    Scripting::SetInstanceIDOnScriptingWrapper(vx::New<Horse>(), 5);
    // Setting the ID on a Horse must get through without raising, and reading one from a Horse
    // gives 0, the same answer as for null.
    EXPECT_EQ(0, Scripting::GetInstanceIDFromScriptingWrapper(vx::New<Horse>()));
}

TEST_F(ScriptingBackendTest, MethodLookupThroughTheBackend)
{
    ScriptingClassPtr pony = &Pony::StaticScriptClass();
    // Pony has its own IsFast, so the search stops there. Run is found on Horse, which shows that
    // the lookup climbs to the base class.
    EXPECT_EQ(pony, scripting_class_get_method_from_name(pony, "IsFast", 1).method->owner);
    EXPECT_EQ(&Horse::StaticScriptClass(),
              scripting_class_get_method_from_name_filter(pony, "Run", -1, 0).method->owner);
    // An argument count of -1 accepts any number of arguments, so the last number alone decides
    // here: the same Run that was found with 0 is refused with 8.
    EXPECT_TRUE(scripting_class_get_method_from_name_filter(pony, "Run", -1, 8).IsNull());
    EXPECT_TRUE(scripting_class_get_method_from_name_filter(pony, "Describe", -1, 1).IsNull());
    EXPECT_FALSE(scripting_class_get_method_from_name_filter(pony, "Describe", -1, 2).IsNull());
    // The bits add up as conditions. Describe passes with 2 and fails with 1, and 3, which is both
    // together, fails too: one fulfilled bit is not enough.
    EXPECT_TRUE(scripting_class_get_method_from_name_filter(pony, "Describe", -1, 3).IsNull());
    std::vector<ScriptingMethodPtr> own;
    scripting_class_get_methods(pony, own);
    // Only methods the class itself declares are listed. Run, which Pony can use through Horse, is
    // not among them.
    EXPECT_EQ(1u, own.size());

    ScriptingMethodPtr describe = scripting_class_get_method_from_name(pony, "Describe", 2);
    // Describe is static, yet it is found through Pony although Horse declares it.
    EXPECT_FALSE(scripting_method_is_instance(describe));
    EXPECT_EQ(vx::kTypeInt32, scripting_type_get_type(scripting_method_get_nth_argumenttype(describe, 1)));
    EXPECT_EQ(vx::kTypeString, scripting_type_get_type(scripting_method_get_returntype(describe)));
    // The type's name comes without its namespace.
    EXPECT_EQ("String", scripting_type_get_name(scripting_method_get_nth_argumenttype(describe, 0)));
}

TEST_F(ScriptingBackendTest, ClassQueries)
{
    ScriptingClassPtr horse = &Horse::StaticScriptClass();
    EXPECT_STREQ("Horse", scripting_class_get_name(horse));
    EXPECT_STREQ("Tests", scripting_class_get_namespace(horse));
    EXPECT_STREQ("ScriptingTests.dll", scripting_class_get_assemblyname(horse));
    EXPECT_EQ(horse, scripting_class_from_name(scripting_class_get_image(horse), "Tests", "Horse"));
    // The search is confined to the image it is given: the same namespace and name find nothing in
    // the core library.
    EXPECT_EQ(nullptr, scripting_class_from_name(scripting_get_corlib(), "Tests", "Horse"));
    EXPECT_TRUE(scripting_class_is_subclass_of(&Pony::StaticScriptClass(), horse));
    // Round trips: from class to type object or type and back must end at the same class pointer,
    // since classes are compared by address.
    EXPECT_EQ(horse, scripting_class_from_systemtypeinstance(scripting_class_get_object(horse)));
    EXPECT_EQ(horse, scripting_class_from_type(scripting_class_get_type(horse)));
    EXPECT_EQ(horse, scripting_object_get_class(scripting_object_new(horse)));
    // An interface can't be instantiated. The call answers with null and does not raise, so a
    // caller has to check the result.
    EXPECT_EQ(nullptr, scripting_object_new(&vx::IEnumeratorClass()).Get());

    std::vector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(horse, fields);
    // Asserted and not just expected, because the next lines index into the vector. Name comes
    // before runs, and a search by name gives the same field pointer as the listing.
    ASSERT_EQ(2u, fields.size());
    EXPECT_STREQ("name", scripting_field_get_name(fields[0]));
    EXPECT_EQ(fields[1], scripting_class_get_field_from_name(horse, "runs"));
    EXPECT_TRUE(Scripting::IsFieldFlagsPublic(scripting_field_get_flags(fields[1])));
}

TEST_F(ScriptingBackendTest, FieldFlagsAndListClasses)
{
    EXPECT_TRUE(Scripting::IsFieldFlagsPublic(0x16));
    // In binary the low three bits are 110 in 0x16 and 111 in 0x7. The second has both bits of the
    // first and still isn't public, so the low bits must be compared as one number and not tested
    // singly.
    EXPECT_FALSE(Scripting::IsFieldFlagsPublic(0x7));

    ScriptingClassPtr list = &vx::List<int32_t>::StaticScriptClass();
    EXPECT_TRUE(Scripting::IsSystemCollectionsGenericList(list));
    // Stops the test on null, as the lines below use the field.
    ASSERT_NE(nullptr, Scripting::BackingArrayFieldForListOfT(list));
    EXPECT_STREQ("_items", scripting_field_get_name(Scripting::BackingArrayFieldForListOfT(list)));
    // The field's type is an array of int32_t, and the query looks through the array to its
    // element class.
    EXPECT_EQ(&vx::Int32Class(),
              scripting_type_get_class_or_element_class(scripting_field_get_type(Scripting::BackingArrayFieldForListOfT(list))));
    // Named like the list but not from the core library.
    EXPECT_FALSE(Scripting::IsSystemCollectionsGenericList(&FakeList::StaticScriptClass()));
    // FakeList does have a field named _items, so null here shows that the class is checked before
    // the field is looked up by name.
    EXPECT_EQ(nullptr, Scripting::BackingArrayFieldForListOfT(&FakeList::StaticScriptClass()));

    // The text is put together from the field's type, its name and its class. The field need not
    // be an enum for that: here it is a string.
    EXPECT_EQ("Unsupported enum type 'String' used for field 'name' in class 'Horse'",
              Scripting::ErrorMessageForUnsupportedEnumField(scripting_class_get_field_from_name(&Horse::StaticScriptClass(), "name")));
}

TEST_F(ScriptingBackendTest, StringsConvertWithSurrogatePairs)
{
    // U+10348 as UTF-8 is four bytes; in the script string two code units.
    const char* gothic = "\xF0\x90\x8D\x88";
    ScriptingStringPtr text = scripting_string_new(gothic);
    // 0x10348 less 0x10000 is 0x348, which splits into the units D800 and DF48. Converting back
    // must join them into the same four bytes instead of encoding each unit by itself.
    EXPECT_EQ(2u, text->Units().size());
    EXPECT_EQ(gothic, scripting_utf8_string_for(text));
    // The length argument wins over the terminator: two of the three characters are taken.
    EXPECT_EQ("ab", scripting_utf8_string_for(scripting_string_new("abc", 2)));
    // Equal texts still give separate objects. Both temporaries live until the whole comparison is
    // done, so the second can't reuse the address of the first.
    EXPECT_NE(scripting_string_new("x").Get(), scripting_string_new("x").Get());
}

TEST_F(ScriptingBackendTest, ArraysOfObjectsAndValues)
{
    // Elements of a class type are references, so the element size is that of a pointer and not of
    // a Horse.
    ScriptingArrayPtr horses = scripting_array_new(&Horse::StaticScriptClass(), sizeof(void*), 3);
    ASSERT_TRUE(horses);
    EXPECT_EQ(3, scripting_array_length(horses));
    EXPECT_EQ(int(sizeof(void*)), scripting_array_element_size(&horses->GetScriptClass()));
    // There is one array class per element class, found again by address. Rank 1 is supported, and
    // rank 2 gives null.
    EXPECT_EQ(&horses->GetScriptClass(), scripting_array_class_get(&Horse::StaticScriptClass(), 1));
    EXPECT_EQ(nullptr, scripting_array_class_get(&Horse::StaticScriptClass(), 2));
    vx::Ref<Horse> horse = vx::New<Horse>();
    Scripting::SetScriptingArrayObjectElementImpl(horses, 1, horse);
    EXPECT_EQ(horse.Get(), Scripting::GetScriptingArrayObjectElementNoRefImpl(horses, 1).Get());
    // Slots nobody has written read as null.
    EXPECT_EQ(nullptr, Scripting::GetScriptingArrayObjectElementNoRefImpl(horses, 0).Get());
    // An array made at run time from a class pointer must be the same type as the one C++ names,
    // or this cast would give null.
    EXPECT_TRUE(vx::RefCast<vx::Array<vx::Ref<Horse>>>(horses));

    ScriptingArrayPtr numbers = scripting_array_new(&vx::Int32Class(), 4, 4);
    *static_cast<int32_t*>(scripting_array_element_ptr(numbers, 3, 4)) = 77;
    // Index 3 at four bytes an element is 12 bytes past the first one. Reading through the typed
    // array proves that the raw pointer hit the right slot.
    EXPECT_EQ(77, (*vx::RefCast<vx::Array<int32_t>>(numbers))[3]);
    EXPECT_EQ(4, scripting_array_element_size(&numbers->GetScriptClass()));

    ScriptingArrayPtr texts = scripting_array_new(&vx::StringObject::StaticScriptClass(), sizeof(void*), 2);
    *Scripting::GetScriptingArrayStringElementImpl(texts, 1) = vx::String("b");
    // The string was assigned through the element pointer, so that pointer must lead to the slot
    // itself and not to a copy.
    EXPECT_EQ("b", scripting_utf8_string_for(Scripting::GetScriptingArrayStringElementNoRefImpl(texts, 1)));
    // An object that isn't an array casts to null without raising.
    EXPECT_EQ(nullptr, scripting_cast_object_to_array(vx::New<Horse>()).Get());
}

TEST_F(ScriptingBackendTest, RaisesBuildTheNamedExceptionWithACutMessage)
{
    std::string longText(6000, 'x');
    // The long text goes in through %s, so what is measured is the formatted result and not the
    // format string.
    vx::Ref<vx::Exception> engine = Raised([&] { Scripting::RaiseMonoException("%s", longText.c_str()); });
    ASSERT_TRUE(engine);
    EXPECT_EQ(&vx::VexelException::StaticScriptClass(), &engine->GetScriptClass());
    // As a signed number 0x80004003 is -2147467261, hence the cast before comparing.
    EXPECT_EQ(int32_t(0x80004003), engine->GetHResult());
    // Of the 6000 characters 5119 are kept and the last 881 dropped; an overlong message is cut
    // and is no error.
    EXPECT_EQ(5119, engine->GetMessage().Length());

    // The pointer type is spelled out because nullptr alone gives the template nothing to deduce
    // it from.
    vx::Ref<vx::Exception> null = Raised([] { Scripting::RaiseIfNull<Horse*>(nullptr); });
    ASSERT_TRUE(null);
    EXPECT_EQ("System.NullReferenceException", null->GetScriptClass().FullName());
    EXPECT_EQ("(null)", null->GetMessage().ToUTF8());

    vx::Ref<vx::Exception> object = Raised([] { Scripting::RaiseNullExceptionObject(nullptr); });
    EXPECT_EQ(&vx::NullReferenceException::StaticScriptClass(), &object->GetScriptClass());
    // Same exception class as above, but with an empty message where RaiseIfNull gives "(null)".
    EXPECT_EQ(0, object->GetMessage().Length());

    EXPECT_EQ("System.ArgumentException",
              Raised([] { Scripting::RaiseArgumentException("bad %d", 3); })->GetScriptClass().FullName());
    // The message is formatted like printf: "bad %d" with 3 becomes "bad 3".
    EXPECT_EQ("bad 3", Raised([] { Scripting::RaiseArgumentException("bad %d", 3); })->GetMessage().ToUTF8());
    EXPECT_EQ("System.Security.SecurityException",
              Raised([] { Scripting::RaiseSecurityException("no"); })->GetScriptClass().FullName());

    Horse present;
    // A pointer that isn't null comes back unchanged, so the check can stand inside a larger
    // expression.
    EXPECT_EQ(&present, Scripting::RaiseIfNull(&present));
}

TEST_F(ScriptingBackendTest, InterfaceMethodsRunTheObjectsImplementation)
{
    vx::Ref<vx::EnumeratorObject> empty = vx::New<vx::EnumeratorObject>();
    ScriptingMethodPtr moveNext = scripting_class_get_method_from_name(&vx::IEnumeratorClass(), "MoveNext", 0);
    ASSERT_FALSE(moveNext.IsNull());
    // The interface's method has no body to run; the object's class decides which one does.
    ScriptingMethodPtr implementation = scripting_object_get_virtual_method(empty, moveNext);
    ASSERT_FALSE(implementation.IsNull());
    EXPECT_EQ(&vx::EnumeratorObject::StaticScriptClass(), implementation.method->owner);

    // Built on the interface method on purpose: the invocation itself has to find the
    // implementation from its object.
    ScriptingInvocation invocation(moveNext);
    invocation.object = empty;
    EXPECT_FALSE(invocation.Invoke<bool>());
    // A false result alone could also come from a call that failed, so the absence of an exception
    // is checked as well.
    EXPECT_FALSE(invocation.exception);

    ScriptingMethodPtr isFast = scripting_class_get_method_from_name(&Horse::StaticScriptClass(), "IsFast", 1);
    // Overrides resolve the same way as interfaces: Horse's IsFast asked of a Pony leads to
    // Pony's.
    EXPECT_EQ(&Pony::StaticScriptClass(), scripting_object_get_virtual_method(vx::New<Pony>(), isFast).method->owner);
}

TEST_F(ScriptingBackendTest, DefaultConstructorFaultsAreLoggedWithoutContext)
{
    // Null is accepted and leaves the log empty.
    Scripting::RuntimeObjectInitLogException(nullptr);
    EXPECT_TRUE(entries.empty());
    vx::Ref<Horse> horse = vx::New<Horse>();
    Scripting::RuntimeObjectInitLogException(horse);
    // The constructor has run without a fault, so the name is in place and nothing is logged.
    EXPECT_EQ("Bucephalus", horse->name.ToUTF8());
    EXPECT_TRUE(entries.empty());
}

TEST_F(ScriptingBackendTest, LogExceptionPutsThePrefixBeforeTheMessage)
{
    Scripting::LogException(vx::New<vx::ArgumentException>(vx::String("odd")), 3, "In Update: ");
    ASSERT_EQ(1u, entries.size());
    // The prefix is put in front as it stands, with its own colon and space. After it come the
    // class name without its namespace and the message.
    EXPECT_EQ("In Update: ArgumentException: odd", entries[0].message);
    EXPECT_EQ(LogType_Exception, entries[0].type);
}

TEST_F(ScriptingBackendTest, ExceptionTextFailuresLeaveTheInformationUntouched)
{
    // Makes the script side raise while the text is being extracted, so a second exception arises
    // while the first one is handled.
    StackTraceUtility::throwFromExtract = true;
    Scripting::StackTraceInfo info;
    info.message = "kept";
    Scripting::scripting_stack_trace_info_for(vx::New<vx::Exception>(vx::String("m")), info);
    // Neither the message nor the line may be half filled in when the extraction fails.
    EXPECT_EQ("kept", info.message);
    EXPECT_EQ(0, info.line);
    ASSERT_EQ(1u, entries.size());
    // The failure is logged as an error, not as an exception, and its text names the class of the
    // second exception, not of the one passed in.
    EXPECT_EQ(LogType_Error, entries[0].type);
    EXPECT_EQ("Couldn't extract exception string from exception (another exception of class "
              "'InvalidOperationException' was thrown while processing the stack trace)",
              entries[0].message);
}

TEST_F(ScriptingBackendTest, WithoutTheUtilityMethodTheMessageStaysUnset)
{
    // A default set holds no methods, so there is no script code to ask for the text.
    Scripting::SetStackTraceMethods(Scripting::StackTraceMethods());
    Scripting::StackTraceInfo info;
    info.message = "before";
    Scripting::scripting_stack_trace_info_for(vx::New<vx::Exception>(vx::String("m")), info);
    EXPECT_EQ("before", info.message);
    EXPECT_EQ("", info.stackTrace);
    // Unlike after a failed extraction, where line stays 0, the location is set here to its values
    // for an unknown place. Just the message is left as the caller had it.
    EXPECT_EQ(-1, info.line);
    EXPECT_EQ(Scripting::kNoSourceFileInformation, info.file);
}

TEST_F(ScriptingBackendTest, PostprocessFailureKeepsTheOutput)
{
    std::string out = "unchanged";
    Scripting::PostprocessStacktrace("A:B()\n", out);
    // The old content is replaced, not appended to. The "post:" in front shows that the text went
    // through the script method.
    EXPECT_EQ("post:A:B()\n", out);
    StackTraceUtility::throwFromPostprocess = true;
    // Reset first, or the text of the successful call would still be there and could not be told
    // from a new result.
    out = "unchanged";
    Scripting::PostprocessStacktrace("A:B()\n", out);
    EXPECT_EQ("unchanged", out);
    EXPECT_EQ(1, console.Count("Failed to postprocess stacktrace"));
    // This failure is written to the console alone and makes no log entry.
    EXPECT_TRUE(entries.empty());
}

// Calls ExtractStackTrace from inside a script method, as a log call from
// script code would.
class Logger : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Logger, vx::ScriptObject)
    static void Log(int32_t mode)
    {
        std::string file = "Game.cpp";
        int line = 56;
        // Both are static and keep the text of the previous call, so they are emptied before each
        // extraction.
        processed.clear();
        raw.clear();
        Scripting::ExtractStacktrace("message", processed, raw, 0, file, &line, mode, 0);
    }
    // Log is static and returns nothing; the tests read what it extracted from here.
    static inline std::string processed;
    static inline std::string raw;
};
VX_REGISTER_CLASS(Logger, "Tests", "ScriptingTests.dll")
{
    // Registering the method lets an invocation find it by name, and its parameter type shows up
    // as Int32 in the trace.
    VX_METHOD(Log);
}

TEST_F(ScriptingBackendTest, ExtractStacktraceGivesTheScriptStackOnTheMainThread)
{
    // On another thread nothing would be extracted, and the comparisons below would fail for a
    // misleading reason.
    ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
    ScriptingInvocation log(&Logger::StaticScriptClass(), "Log");
    log.AddInt(0x4400);
    log.Invoke();
    // A trace line is the full class name, a colon, the method and its parameter types, ended by a
    // newline. Here it is the one script method on the stack.
    EXPECT_EQ("Tests.Logger:Log(Int32)\n", Logger::raw);
    EXPECT_EQ("post:Tests.Logger:Log(Int32)\n", Logger::processed);

    // Without the script bit the native location is appended.
    ScriptingInvocation native(&Logger::StaticScriptClass(), "Log");
    native.AddInt(kLogModeError);
    native.Invoke();
    // The newline ending the trace is followed by an empty line and then by the file and line that
    // Log passed in.
    EXPECT_EQ("Tests.Logger:Log(Int32)\n\n[Game.cpp line 56]", Logger::raw);

    ScriptingInvocation skipped(&Logger::StaticScriptClass(), "Log");
    skipped.AddInt(0x40000);
    skipped.Invoke();
    // The call before left text in raw, so an empty string also shows that Log really ran and
    // cleared it.
    EXPECT_EQ("", Logger::raw);
}

TEST_F(ScriptingBackendTest, ExtractStacktraceDoesNothingOnAWorkerThread)
{
    std::string processed = "", raw = "";
    std::thread worker([&] {
        std::string file;
        int line = 0;
        Scripting::ExtractStacktrace("message", processed, raw, 0, file, &line, 0, 0);
    });
    // The worker writes to locals of this test by reference, so it must have finished before they
    // are read or go out of scope.
    worker.join();
    EXPECT_EQ("", processed);
    EXPECT_EQ("", raw);
}

// The project folder is handed over once per process; the check runs in a
// fresh process so that no earlier test has used up the first call.
TEST(ScriptingStackTraceOnce, ProjectFolderIsSetOnceEvenWhenItThrows)
{
    // In this style the test binary is started again for the death test instead of being continued
    // from a fork, which gives the fresh process needed here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the exit code gets back to the parent, so the child folds its checks into 0 or 1. The
    // first call hands over the folder, which throws and is logged. The second must not try again,
    // leaving one call and one logged message. There is no fixture, so the child installs the
    // methods itself, and _exit ends it without running static destructors.
    EXPECT_EXIT(
        {
            ScopedLogCapture console;
            const vx::ScriptClass& utility = StackTraceUtility::StaticScriptClass();
            Scripting::StackTraceMethods methods;
            methods.setProjectFolder = utility.FindMethod("SetProjectFolder", 1);
            methods.extractStringFromExceptionInternal = utility.FindMethod("ExtractStringFromExceptionInternal", 3);
            Scripting::SetStackTraceMethods(methods);
            StackTraceUtility::throwFromProjectFolder = true;
            std::string out;
            Scripting::PostprocessStacktrace("a", out);
            Scripting::PostprocessStacktrace("b", out);
            const bool loggedOnce = console.Count("ArgumentException: no folder") == 1;
            _exit(StackTraceUtility::projectFolderCalls == 1 && loggedOnce ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
}  // namespace file_Runtime_Scripting_ScriptingBackendTests
