// Behaviours keep their fields in data files: the data builder writes the
// first scene's field sample (a value in every kind of stored field) into
// real files, the player reads the scene back, and every stored field holds
// what the builder gave it; fields that are not stored keep the class's
// defaults.
#include "Tests/Player/PlayerTestSupport.h"

#include <cstring>

#include "Game/StoredFieldsSample.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Tools/DataBuilder/FieldSample.h"

namespace
{
namespace VE = VexelEngine;

// What a stored string reads back as: null is stored as empty.
vx::String AsStored(const vx::String& text) { return text.IsNull() ? vx::String("") : text; }

// Copies the array into a vector so that two arrays can be compared with == in one expectation.
// Null becomes an empty vector, so a null array and one of length 0 count as equal here;
// ExpectSameArrays is stricter and fails on a null actual array.
template <class T>
std::vector<T> Elements(const vx::Ref<vx::Array<T>>& array)
{
    return array.IsNull() ? std::vector<T>() : std::vector<T>(array->begin(), array->end());
}

// Compares element by element through the predicate same, which lets strings, records and object
// references each have their own idea of equality. The expected array is dereferenced unchecked
// and must not be null. A failed ASSERT leaves this helper only, so the calling test goes on to
// its next field.
template <class T, class Same>
void ExpectSameArrays(const vx::Ref<vx::Array<T>>& expected, const vx::Ref<vx::Array<T>>& actual, Same same,
                      const char* field)
{
    SCOPED_TRACE(field);
    ASSERT_FALSE(actual.IsNull());
    // Must be fatal: the loop runs to the expected length but indexes both arrays. With 3 expected
    // and 2 actual elements, i = 2 would read past the end of actual.
    ASSERT_EQ(expected->Length(), actual->Length());
    for (int i = 0; i < expected->Length(); ++i)
        EXPECT_TRUE(same((*expected)[i], (*actual)[i])) << "element " << i;
}

// The list counterpart of ExpectSameArrays, with Count in place of Length and the same rules:
// expected must not be null, and the counts must agree before the loop indexes both lists.
template <class T, class Same>
void ExpectSameLists(const vx::Ref<vx::List<T>>& expected, const vx::Ref<vx::List<T>>& actual, Same same,
                     const char* field)
{
    SCOPED_TRACE(field);
    ASSERT_FALSE(actual.IsNull());
    ASSERT_EQ(expected->Count(), actual->Count());
    for (int i = 0; i < expected->Count(); ++i)
        EXPECT_TRUE(same((*expected)[i], (*actual)[i])) << "element " << i;
}

// The two sides are not interchangeable: expected null against actual empty is true, because
// AsStored turns the null into an empty string, but a null actual is false even when expected is
// null too.
bool SameString(const vx::String& expected, const vx::String& actual)
{
    return !actual.IsNull() && AsStored(expected) == actual;
}

// Only actual may be null, which gives false; expected is dereferenced. The holder is compared by
// identity, so both records must point at the very same loaded object, while weights go through
// Elements and treat null and empty alike.
bool SameRecord(const vx::Ref<SampleRecord>& expected, const vx::Ref<SampleRecord>& actual)
{
    return !actual.IsNull() && expected->id == actual->id && SameString(expected->label, actual->label) &&
           expected->holder.Get() == actual->holder.Get() &&
           Elements(expected->weights) == Elements(actual->weights);
}

bool SamePoint(const SamplePoint& expected, const SamplePoint& actual)
{
    return expected.x == actual.x && expected.y == actual.y && expected.weight == actual.weight;
}

// An exact comparison with no tolerance: floats must match bit for bit, so 0.0 and -0.0 differ. It
// suits flat values only, since a pointer inside would be compared as an address.
bool SameBytes(const void* expected, const void* actual, size_t size) { return memcmp(expected, actual, size) == 0; }

class ScriptFieldSceneTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // The data has to be written before StartPlayer, so that the player finds the sample scene
        // when it loads.
        WriteData([](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, FirstSceneScripts())); });
        StartPlayer();
    }
};
}  // namespace

TEST_F(ScriptFieldSceneTest, TheFirstSceneReadsEveryStoredFieldAsTheBuilderWroteIt)
{
    Vexel::GameObject* holder = FindGameObject(FieldSampleScript().gameObjectName);
    Vexel::GameObject* root = FindGameObject("GameRoot");
    ASSERT_NE(nullptr, holder);
    ASSERT_NE(nullptr, root);
    MonoBehaviour* behaviour = holder->QueryComponent<MonoBehaviour>();
    ASSERT_NE(nullptr, behaviour);
    // Guards the static_cast below, which checks nothing itself: an instance of another class
    // would be read with the wrong layout.
    ASSERT_EQ(&StoredFieldsSample::StaticScriptClass(), behaviour->GetClass());
    const StoredFieldsSample& actual = *static_cast<StoredFieldsSample*>(behaviour->GetInstance().Get());

    // The builder's values, given again here against the loaded scene, so
    // references name the objects the player read.
    const vx::Ref<StoredFieldsSample> expectedObject = vx::New<StoredFieldsSample>();
    // A plain reference into expectedObject, which has to stay alive until the last comparison.
    StoredFieldsSample& expected = *expectedObject;
    FillFieldSample(expected, *root);

    EXPECT_EQ(expected.count, actual.count);
    EXPECT_EQ(expected.speed, actual.speed);
    EXPECT_EQ(expected.distance, actual.distance);
    EXPECT_EQ(expected.level, actual.level);
    EXPECT_EQ(expected.ready, actual.ready);
    EXPECT_TRUE(SameString(expected.title, actual.title));
    // Empty and null both read back as empty strings, never null.
    EXPECT_TRUE(expected.missingTitle.IsNull());
    EXPECT_FALSE(expected.emptyTitle.IsNull());
    for (const vx::String* text : {&actual.emptyTitle, &actual.missingTitle})
    {
        EXPECT_FALSE(text->IsNull());
        EXPECT_EQ(0, text->Length());
    }
    EXPECT_EQ(expected.mood, actual.mood);
    EXPECT_EQ(expected.size, actual.size);
    EXPECT_TRUE(SameBytes(&expected.offset, &actual.offset, sizeof(actual.offset)));
    EXPECT_TRUE(SameBytes(&expected.position, &actual.position, sizeof(actual.position)));
    EXPECT_TRUE(SameBytes(&expected.tint, &actual.tint, sizeof(actual.tint)));
    EXPECT_TRUE(SameBytes(&expected.turn, &actual.turn, sizeof(actual.turn)));
    EXPECT_TRUE(SameBytes(&expected.area, &actual.area, sizeof(actual.area)));
    EXPECT_TRUE(SameBytes(&expected.pose, &actual.pose, sizeof(actual.pose)));
    EXPECT_TRUE(SameBytes(&expected.box, &actual.box, sizeof(actual.box)));
    EXPECT_TRUE(SameBytes(&expected.colour, &actual.colour, sizeof(actual.colour)));
    EXPECT_TRUE(SameBytes(&expected.colour32, &actual.colour32, sizeof(actual.colour32)));
    EXPECT_EQ(expected.layers.value(), actual.layers.value());
    // Without this check two null references would compare equal below and the test would pass
    // with nothing restored.
    ASSERT_FALSE(actual.target.IsNull());
    EXPECT_EQ(expected.target.Get(), actual.target.Get());
    ASSERT_FALSE(actual.targetTransform.IsNull());
    EXPECT_EQ(expected.targetTransform.Get(), actual.targetTransform.Get());
    // A null object reference stays null, unlike a null string, which comes back empty.
    EXPECT_TRUE(actual.nothing.IsNull());
    ASSERT_FALSE(actual.fade.IsNull());
    // Compares the gradient data behind m_Ptr; the two wrappers are separate objects.
    EXPECT_TRUE(SameBytes(expected.fade->m_Ptr, actual.fade->m_Ptr, sizeof(GradientNEW)));
    EXPECT_TRUE(SameRecord(expected.record, actual.record));
    EXPECT_TRUE(SamePoint(expected.point, actual.point));

    EXPECT_EQ(Elements(expected.scores), Elements(actual.scores));
    EXPECT_EQ(Elements(expected.flags), Elements(actual.flags));
    ExpectSameArrays(expected.names, actual.names, SameString, "names");
    ExpectSameArrays(
        expected.path, actual.path,
        [](const VE::Vector3& a, const VE::Vector3& b) { return SameBytes(&a, &b, sizeof(a)); }, "path");
    // Elements match by identity, so a null mark matches only a null mark.
    ExpectSameArrays(
        expected.marks, actual.marks,
        [](const vx::Ref<VE::GameObject>& a, const vx::Ref<VE::GameObject>& b) { return a.Get() == b.Get(); },
        "marks");
    ExpectSameArrays(expected.records, actual.records, SameRecord, "records");
    ExpectSameArrays(expected.points, actual.points, SamePoint, "points");
    ExpectSameLists(expected.shortList, actual.shortList, [](int16_t a, int16_t b) { return a == b; }, "shortList");
    ExpectSameLists(expected.nameList, actual.nameList, SameString, "nameList");
    ExpectSameLists(expected.recordList, actual.recordList, SameRecord, "recordList");
    ExpectSameArrays(
        expected.fades, actual.fades,
        [](const vx::Ref<VE::Gradient>& a, const vx::Ref<VE::Gradient>& b) {
            // Only the loaded element is checked for null, so each expected fade must be set.
            return !b.IsNull() && SameBytes(a->m_Ptr, b->m_Ptr, sizeof(GradientNEW));
        },
        "fades");
    ExpectSameLists(expected.longList, actual.longList, [](int64_t a, int64_t b) { return a == b; }, "longList");
    ExpectSameLists(
        expected.unsignedList, actual.unsignedList, [](uint32_t a, uint32_t b) { return a == b; }, "unsignedList");
    EXPECT_EQ(expected.secret, actual.secret);

    // Not stored: a private field without SerializeField, one marked not
    // serialized, and the class-level one.
    EXPECT_NE(0, expected.scratch);
    // The nonzero check on expected gives this one its meaning: had the sample left 0 there, a 0
    // here could not tell a skipped field from a stored one.
    EXPECT_EQ(0, actual.scratch);
    EXPECT_NE(0, expected.transientCount);
    EXPECT_EQ(0, actual.transientCount);
}
