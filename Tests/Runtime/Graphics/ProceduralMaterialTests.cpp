// Procedural materials and textures over a recording kit: the stored forms,
// input rules, animation, clones, the substance system's queues, budget and
// waiting, and packing materials into one linked binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Tests/Runtime/Graphics/RecordingSubstanceKit.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Runtime/Graphics/UploadRecordingDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Fixture for the tests below: it installs a fresh recording kit, builds archives, textures and
// materials through the object model, and leaves the substance system to be made by the test. A
// helper that returns an awoken material has already run the checks and queueing of AwakeFromLoad;
// one that does not leaves room to change fields first.
class ProceduralTest : public ObjectModelTest
{
protected:
    // Makes the procedural classes known to the object model, so that NewObject can create them
    // and stored objects can be read back.
    void RegisterTestClasses() override { RegisterProceduralMaterialClasses(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The engine's start runs the class set-up; the object model alone
        // does not. Its clean-up comes with the object model's.
        ProceduralMaterial::InitializeClass();
        // Installs a pointer to a member of the fixture, so it must be taken out again before the
        // fixture is destroyed; TearDown does that last.
        SetSubstanceKit(&kit);
    }
    void TearDown() override
    {
        // The order runs from users to what they use. Objects go while the system and the kit
        // still exist, because cleaning a material releases engine handles through the kit. The
        // system goes next, with the kit still installed, and only then is the pointer to the
        // member dropped.
        ObjectModelTest::TearDown();
        DestroySubstanceSystem();
        SetSubstanceKit(nullptr);
    }

    // Passing false makes a system without a worker thread. Nothing is linked or rendered behind
    // the test's back: work waits in the queues until the test calls ProcessWork or WaitFinished,
    // which makes queue sizes exact at each step.
    SubstanceSystem& System() { return CreateSubstanceSystem(false); }

    // Three arbitrary bytes are enough, since the recording kit links whatever package it is
    // given. Each call makes a separate archive, so materials share a package only when a test
    // passes the same pointer to both.
    SubstanceArchive* NewArchive()
    {
        SubstanceArchive* archive = NewObject<SubstanceArchive>();
        const uint8_t bytes[] = {'P', 'K', 'G'};
        archive->SetBufferData(bytes, sizeof(bytes));
        return archive;
    }

    // A texture of the package output packageID (the high half of its
    // identifier).
    ProceduralTexture* NewTexture(uint32_t packageID, int type = 0)
    {
        ProceduralTexture* texture = NewObject<ProceduralTexture>();
        // The low half stays 0 until a link fills it in. Output 7 is stored as 7 << 32 here, and
        // the pack test below reads back (7 << 32) | 1000 afterwards.
        texture->SetSubstanceTextureUID(static_cast<uint64_t>(packageID) << 32);
        texture->SetType(type);
        return texture;
    }

    // Builds a material without awaking it, so inputs, flags and references can still be set
    // before AwakeFromLoad judges them. Name and prototype name are the same string. A null
    // archive is accepted and gives a material without a package.
    ProceduralMaterial* NewMaterial(const char* prototype, SubstanceArchive* archive,
                                    const std::vector<ProceduralTexture*>& textures,
                                    int behavior = ProceduralMaterial::kLoadingDoNothing)
    {
        ProceduralMaterial* material = NewObject<ProceduralMaterial>();
        material->SetName(prototype);
        material->SetPrototypeName(prototype);
        material->SetLoadingBehavior(behavior);
        material->SetSubstancePackage(archive);
        for (ProceduralTexture* texture : textures)
            material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
        return material;
    }

    // A material of one texture and the given inputs, awoken.
    ProceduralMaterial* SimpleMaterial(const std::vector<SubstanceInput>& inputs = {},
                                       int behavior = ProceduralMaterial::kLoadingDoNothing)
    {
        ProceduralMaterial* material = NewMaterial("Marble", NewArchive(), {NewTexture(7)}, behavior);
        // The inputs go in before the awake because AwakeFromLoad derives state from them, such as
        // the list of texture inputs. With a generating behaviour the awake also queues the
        // material, so it must be complete by then.
        material->GetSubstanceInputs() = inputs;
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        return material;
    }

    // The defaults of SubstanceInput remain for all fields not named here. An identifier of 0
    // means that the package identifier is not known, which makes packing look it up with an extra
    // link. Internal type 0 keeps fractions and type 4 rounds to whole numbers.
    static SubstanceInput Input(const char* name, int internalType, uint32_t identifier = 0)
    {
        SubstanceInput input;
        input.name = name;
        input.internalType = internalType;
        input.internalIdentifier = identifier;
        return input;
    }

    // Packs the material alone; the kit describes every input it has.
    void Link(ProceduralMaterial& material)
    {
        // The kit's list is rebuilt from this material's inputs, replacing that of an earlier
        // Link. Packing looks each input up among the descriptions of the engine handle, and an
        // input missing there would break the material.
        kit.inputIdentifiers.clear();
        for (const SubstanceInput& input : material.GetSubstanceInputs())
            kit.inputIdentifiers.push_back(input.internalIdentifier);
        std::vector<ProceduralMaterial*> alone = {&material};
        ProceduralMaterial::PackSubstances(alone);
        // A fatal failure here returns only from Link. The calling test carries on, so a test that
        // goes on to use the linked substance sees its own checks fail as well.
        ASSERT_NE(material.GetLinkedSubstance(), nullptr);
    }

    // Googletest makes a new fixture object for each test, so recorded calls, live handles and
    // planned failures start empty every time. Tests that loop over cases share this one kit and
    // must clear its calls or compare differences.
    RecordingSubstanceKit kit;
};

// --- stored forms ---

TEST_F(ProceduralTest, AStoredMaterialReadsBackWithItsRunTimeBitsCleared)
{
    ProceduralMaterial* source = NewMaterial("", NewArchive(), {NewTexture(3)});
    source->SetName("Marble");
    // With the prototype name stored empty, the reader falls back to the object's name, which is
    // why \"Marble\" is expected for both below.
    source->SetPrototypeName("");
    // Only bit 0x20 is meant to survive the round trip: reading clears 0x1 and 0x10000, so 0x10021
    // comes back as 0x20.
    source->SetFlags(0x10021);
    SubstanceInput input = Input("$time", 0, 77);
    input.flags = 0x13 | SubstanceInput::kFlagNotSent;
    input.alteredTexturesUID = {3, 9};
    input.enumValues = {{1, "one"}, {4, "four"}};
    input.componentLabels = {"x"};
    source->GetSubstanceInputs() = {input};
    source->SetAnimationUpdateRate(15);
    const std::vector<uint8_t> bytes = WriteStoredObject(*source);

    ProceduralMaterial* target = NewObject<ProceduralMaterial>();
    ReadStoredObject(bytes, *target);
    EXPECT_STREQ(target->GetName(), "Marble");
    EXPECT_EQ(target->GetPrototypeName(), "Marble");
    EXPECT_EQ(target->GetFlags(), 0x20u);
    EXPECT_EQ(target->GetAnimationUpdateRate(), 15);
    ASSERT_EQ(target->GetTextureReferences().size(), 1u);
    EXPECT_EQ(target->GetTextureReferences()[0], source->GetTextureReferences()[0]);
    EXPECT_EQ(target->GetSubstancePackageReference(), source->GetSubstancePackageReference());
    ASSERT_EQ(target->GetSubstanceInputs().size(), 1u);
    const SubstanceInput& read = target->GetSubstanceInputs()[0];
    EXPECT_EQ(read.name, "$time");
    EXPECT_EQ(read.internalIdentifier, 77u);
    // Loses "not sent", gains "must be sent".
    EXPECT_EQ(read.flags, 0x13u | SubstanceInput::kFlagMustSend);
    EXPECT_EQ(read.alteredTexturesUID, (std::set<uint32_t>{3, 9}));
    ASSERT_EQ(read.enumValues.size(), 2u);
    EXPECT_EQ(read.enumValues[1].text, "four");
}

// A procedural material is a material: its stored form is a material's
// followed by its own fields, which a plain material's reader would read as
// far as it goes; it resets and copies itself for a renderer as one, the
// copy keeping the class.
TEST_F(ProceduralTest, TheStoredFormStartsWithTheMaterialsFields)
{
    ProceduralMaterial* procedural = NewMaterial("Marble", NewArchive(), {NewTexture(3)});
    Vexel::Material* plain = NewObject<Vexel::Material>();
    // Both objects get identical base fields, so their stored bytes can be compared directly. Any
    // base field left different would break the prefix comparison for a reason that has nothing to
    // do with the layout.
    for (Vexel::Material* material : {static_cast<Vexel::Material*>(procedural), plain})
    {
        material->SetName("Marble");
        material->SetShaderKeywords({"VEINED", "POLISHED"});
        material->SetCustomRenderQueue(2100);
        material->GetWritableSavedProperties().m_Floats[Facetry::FastPropertyName("_Glossiness")] = 0.25f;
    }
    EXPECT_TRUE(procedural->IsDerivedFrom(Vexel::Material::kClassID));
    const std::vector<uint8_t> own = WriteStoredObject(*procedural);
    const std::vector<uint8_t> material = WriteStoredObject(*plain);
    // This must be fatal. The comparison below reads as many bytes of the derived form as the
    // plain form has, and the memcpy then reads four more; a shorter buffer would be read past its
    // end.
    ASSERT_GT(own.size(), material.size() + 4);
    EXPECT_TRUE(std::equal(material.begin(), material.end(), own.begin()));
    int32_t width = 0;
    std::memcpy(&width, own.data() + material.size(), sizeof(width));
    // No size was set on the material, so 9 is the value a new one starts with. It is read raw
    // from the first four bytes after the plain form, which pins the position of the field as well
    // as its value.
    EXPECT_EQ(width, 9) << "m_Width follows the material's fields";

    ProceduralMaterial* target = NewObject<ProceduralMaterial>();
    ReadStoredObject(own, *target);
    EXPECT_EQ(target->GetShaderKeywords(), (std::vector<std::string>{"VEINED", "POLISHED"}));
    EXPECT_EQ(target->GetCustomRenderQueue(), 2100);
    EXPECT_EQ(target->GetSavedProperties().m_Floats.at(Facetry::FastPropertyName("_Glossiness")), 0.25f);
    EXPECT_EQ(target->GetPrototypeName(), "Marble");
    ASSERT_EQ(target->GetTextureReferences().size(), 1u);

    // Reset is the material's.
    target->Reset();
    // A custom queue of -1 is what Reset leaves in place of the 2100 read from the stored form;
    // the saved floats are emptied with it.
    EXPECT_EQ(target->GetCustomRenderQueue(), -1);
    EXPECT_TRUE(target->GetSavedProperties().m_Floats.empty());
}

// GetInstantiatedMaterial has to produce a full clone when given a procedural material. The copy
// therefore carries the clone flags, shares the source's textures and keeps its inputs, in
// addition to the name suffix and owner that any instantiated material gets.
TEST_F(ProceduralTest, ARenderersCopyIsACloneOfItsOwnClass)
{
    ProceduralMaterial* source = SimpleMaterial({Input("value", 0, 3)});
    source->SetCustomRenderQueue(2200);
    Vexel::GameObject* owner = NewObject<Vexel::GameObject>();
    Vexel::Material* copy = Vexel::Material::GetInstantiatedMaterial(source, owner, true);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->GetClassID(), ProceduralMaterial::kClassID);
    EXPECT_STREQ(copy->GetName(), "Marble (Instance)");
    EXPECT_EQ(copy->GetCustomRenderQueue(), 2200);
    EXPECT_EQ(copy->GetOwnerInstanceID(), owner->GetInstanceID());
    ProceduralMaterial& clone = static_cast<ProceduralMaterial&>(*copy);
    EXPECT_NE(clone.GetFlags() & ProceduralMaterial::kFlagClone, 0u);
    EXPECT_NE(clone.GetFlags() & ProceduralMaterial::kFlagSharesSourceTextures, 0u);
    EXPECT_EQ(clone.GetTextures(), source->GetTextures());
    EXPECT_EQ(clone.GetSubstanceInputs()[0].name, "value");
    // Asking again with a copy that already belongs to this owner returns the same object. Without
    // that, every access by a renderer would make another copy of a copy.
    EXPECT_EQ(Vexel::Material::GetInstantiatedMaterial(copy, owner, true), copy);
    // A plain material's copy stays plain.
    Vexel::Material* plain = NewObject<Vexel::Material>();
    Vexel::Material* plainCopy = Vexel::Material::GetInstantiatedMaterial(plain, owner, true);
    ASSERT_NE(plainCopy, nullptr);
    EXPECT_EQ(plainCopy->GetClassID(), Vexel::Material::kClassID);
}

// Only 0 to 3 are valid stored formats. A stored 2 stays 2 and gives PVRTC_RGB4, while 4 and -1
// are both read as 0 and so give PVRTC_RGBA4. The runtime format is derived on awake, not while
// reading.
TEST_F(ProceduralTest, StoredTextureFormatsOutsideTheRangeBecomeZero)
{
    struct Case
    {
        int stored, read;
        TextureFormat runtime;
    };
    const Case cases[] = {{0, 0, kTexFormatPVRTC_RGBA4}, {1, 1, kTexFormatRGBA32}, {2, 2, kTexFormatPVRTC_RGB4},
                          {3, 3, kTexFormatRGBA32},      {4, 0, kTexFormatPVRTC_RGBA4}, {-1, 0, kTexFormatPVRTC_RGBA4}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.stored);
        ProceduralTexture* source = NewTexture(5);
        source->SetSubstanceFormat(test.stored);
        source->SetUsageMode(3);
        ProceduralTexture* target = NewObject<ProceduralTexture>();
        ReadStoredObject(WriteStoredObject(*source), *target);
        EXPECT_EQ(target->GetSubstanceFormat(), test.read);
        target->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(target->GetRuntimeFormat(), test.runtime);
        // A normal map stored as usage 3 is used as 4.
        EXPECT_EQ(target->GetUsageMode(), 4);
        EXPECT_EQ(target->GetSubstanceTextureUID(), 5ull << 32);
    }
}

// --- inputs ---

TEST_F(ProceduralTest, InputValuesAreClampedRoundedOrReplaced)
{
    struct Case
    {
        const char* name;
        int internalType;
        int type;
        uint32_t flags;
        float minimum, maximum;
        std::vector<SubstanceEnumItem> items;
        float given;
        float stored;
    };
    const uint32_t clamp = SubstanceInput::kFlagClamp;
    // The integer rows fit adding 0.5 and cutting the fraction towards zero: 2.5 gives 3, 2.4
    // gives 2, and -2.4 becomes -1.9 and then -1. Clamping still bounds the result, so 12.7 ends
    // at 10. An enumeration accepts only its listed values: 4 is kept, 2 is not listed and becomes
    // 1.
    const Case cases[] = {
        {"clamped float above", 0, 1, clamp, 0.0f, 1.0f, {}, 1.5f, 1.0f},
        {"clamped float below", 0, 1, clamp, 0.0f, 1.0f, {}, -0.5f, 0.0f},
        {"float inside", 0, 1, clamp, 0.0f, 1.0f, {}, 0.25f, 0.25f},
        {"integer half up", 4, 1, 0, 0.0f, 0.0f, {}, 2.5f, 3.0f},
        {"integer down", 4, 1, 0, 0.0f, 0.0f, {}, 2.4f, 2.0f},
        {"integer negative", 4, 1, 0, 0.0f, 0.0f, {}, -2.4f, -1.0f},
        {"clamped integer below", 4, 1, clamp, 0.0f, 10.0f, {}, -3.0f, 0.0f},
        {"clamped integer above", 4, 1, clamp, 0.0f, 10.0f, {}, 12.7f, 10.0f},
        {"enumeration unknown", 4, 7, 0, 0.0f, 0.0f, {{1, "a"}, {4, "b"}}, 2.0f, 1.0f},
        {"enumeration known", 4, 7, 0, 0.0f, 0.0f, {{1, "a"}, {4, "b"}}, 4.0f, 4.0f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        SubstanceInput input = Input("value", test.internalType);
        input.type = test.type;
        input.flags = test.flags;
        input.minimum = test.minimum;
        input.maximum = test.maximum;
        input.enumValues = test.items;
        ProceduralMaterial* material = SimpleMaterial({input});
        SubstanceValue value;
        value.scalar[0] = test.given;
        // The value is passed by reference and corrected in place, so the caller's copy and the
        // material's input must both show the stored number afterwards.
        material->Callback_SetSubstanceInput("value", value);
        EXPECT_EQ(value.scalar[0], test.stored);
        EXPECT_EQ(material->GetSubstanceInputs()[0].value.scalar[0], test.stored);
    }
}

TEST_F(ProceduralTest, ChangesAreRecordedOnlyWhenAValueDiffers)
{
    struct Case
    {
        const char* name;
        int behavior;
        float given;
        bool inputChanged;
        bool materialChanged;
    };
    // Two flags are tested separately. The input's own flag follows any real change of value. The
    // material's flag is set only under the caching behaviours 4 and 5; behaviour 1 changes the
    // input without it.
    const Case cases[] = {
        {"same value", ProceduralMaterial::kLoadingCache, 0.0f, false, false},
        {"new value, behaviour 4", ProceduralMaterial::kLoadingCache, 2.0f, true, true},
        {"new value, behaviour 5", ProceduralMaterial::kLoadingDoNothingAndCache, 2.0f, true, true},
        {"new value, behaviour 1", ProceduralMaterial::kLoadingGenerate, 2.0f, true, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        SubstanceInput input = Input("value", 1);
        // Starts with no flags, so that a changed bit seen afterwards can only come from the call
        // under test.
        input.flags = 0;
        ProceduralMaterial* material = SimpleMaterial({input}, test.behavior);
        SubstanceValue value;
        value.scalar[0] = test.given;
        material->Callback_SetSubstanceInput("value", value);
        EXPECT_EQ((material->GetSubstanceInputs()[0].flags & SubstanceInput::kFlagChanged) != 0, test.inputChanged);
        EXPECT_EQ((material->GetFlags() & ProceduralMaterial::kFlagInputsChangedSinceLoad) != 0,
                  test.materialChanged);
    }
    // An unknown name changes nothing.
    ProceduralMaterial* material = SimpleMaterial({Input("value", 1)});
    SubstanceValue value;
    value.scalar[0] = 5.0f;
    material->Callback_SetSubstanceInput("other", value);
    EXPECT_EQ(material->GetSubstanceInputs()[0].value.scalar[0], 0.0f);
    // A prefix of a name is no match: the lookup compares whole names and gives null when nothing
    // fits.
    EXPECT_EQ(material->FindSubstanceInput("valu"), nullptr);
}

// Unlike numbers, textures are not compared before the change is recorded. The same reference may
// hold new pixels, so assigning it again has to count as a change.
TEST_F(ProceduralTest, SettingATextureInputToItsTextureStillMarksItChanged)
{
    SubstanceInput input = Input("image", 5);
    input.type = SubstanceInput::kTypeTexture;
    input.flags = 0;
    Texture2D* texture = NewObject<Texture2D>();
    input.value.texture = PPtr<Texture2D>(texture);
    ProceduralMaterial* material = SimpleMaterial({input});
    // AwakeFromLoad collects the texture inputs into a list of their own, with the reference
    // resolved to the texture object.
    ASSERT_EQ(material->GetTextureInputs().size(), 1u);
    EXPECT_EQ(material->GetTextureInputs()[0].texture, texture);
    SubstanceValue value;
    value.texture = PPtr<Texture2D>(texture);
    material->Callback_SetSubstanceInput("image", value);
    EXPECT_NE(material->GetSubstanceInputs()[0].flags & SubstanceInput::kFlagChanged, 0u);
}

// With the constant flag set, size and seed are fixed inside the linked binary and can no longer
// be sent as inputs. Setting one therefore clears the flag and packs again with both as live
// inputs, and this happens even when the value given is the one already stored.
TEST_F(ProceduralTest, SizeOrSeedRepacksAConstantMaterialEvenWithAnUnchangedValue)
{
    ProceduralMaterial* material = SimpleMaterial({Input("$randomseed", 4, 11), Input("$outputsize", 8, 12)});
    material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagConstSizeAndSeed);
    // Set before Link because the constant takes the value the input holds at packing time; a
    // later assignment would not reach the first binary.
    material->GetSubstanceInputs()[0].value.scalar[0] = 3.0f;
    Link(*material);
    // Both inputs became constants of the binary, in input order.
    const auto constants = kit.CallsOf("substanceLinkerConstifyInput");
    ASSERT_EQ(constants.size(), 2u);
    EXPECT_EQ(constants[0].args[1], 11);
    EXPECT_EQ(constants[0].args[2], 3);
    EXPECT_EQ(constants[1].args[1], 12);
    // Only the difference matters from here on: one more link, but no further constant. The count
    // of constants therefore stays at the 2 of the first pack.
    const int links = kit.Count("substanceLinkerHandleLink");
    SubstanceValue value;
    value.scalar[0] = 3.0f;
    material->Callback_SetSubstanceInput("$randomseed", value);
    EXPECT_EQ(material->GetFlags() & ProceduralMaterial::kFlagConstSizeAndSeed, 0u);
    EXPECT_EQ(kit.Count("substanceLinkerHandleLink"), links + 1);
    EXPECT_EQ(kit.Count("substanceLinkerConstifyInput"), 2);
    EXPECT_NE(material->GetLinkedSubstance(), nullptr);
    // Released: the first engine handle went with the old linked substance.
    EXPECT_EQ(kit.Count("substanceHandleRelease"), 1);
}

// --- animation ---

TEST_F(ProceduralTest, AnimationRegeneratesOnlyAfterItsRateOrWhenTimeGoesBack)
{
    SubstanceSystem& system = System();
    ProceduralMaterial* material = SimpleMaterial({Input("$time", 0, 5)});
    Link(*material);
    struct Step
    {
        float time;
        bool regenerates;
    };
    // The interval at the default rate lies above 0.03 and is no longer than 0.05. At 0.05 enough
    // time has passed. 0.04 lies before that last animation time, so it regenerates at once and
    // becomes the new reference. 0.07 is then only 0.03 later and does nothing.
    const Step steps[] = {{0.0f, false}, {0.03f, false}, {0.05f, true}, {0.04f, true}, {0.07f, false}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.time);
        material->UpdateAnimation(step.time);
        const auto* queued = system.FindQueuedInputs(material);
        EXPECT_EQ(queued != nullptr, step.regenerates);
        if (queued != nullptr)
        {
            ASSERT_EQ(queued->count("$time"), 1u);
            EXPECT_FLOAT_EQ(queued->at("$time").scalar[0], step.time);
            EXPECT_EQ(system.GetGenerationQueueSize(), 1u);
        }
        // Without emptying the queue, a request from one step would still be found in the next and
        // hide a step that queued nothing.
        system.Update(true);  // drops what was queued
    }
    // The stored time is that of the last step that regenerated, not of the last call, which came
    // at 0.07. If skipped calls moved it, frames shorter than the interval would keep putting off
    // the animation for good.
    EXPECT_FLOAT_EQ(material->GetLastAnimationTime(), 0.04f);
    // A rate of 0 switches animation off altogether, so even a jump of almost ten seconds queues
    // nothing.
    material->SetAnimationUpdateRate(0);
    material->UpdateAnimation(10.0f);
    EXPECT_EQ(system.GetGenerationQueueSize(), 0u);
}

// --- awake and clones ---

TEST_F(ProceduralTest, MaterialsWithoutTheirPackageOrTexturesAreBroken)
{
    struct Case
    {
        const char* name;
        bool package;
        int textures;  // -1: a reference to an object that is no procedural texture
        int behavior;
        bool broken;
    };
    // A material needs at least one valid texture and its package. The bake-and-discard behaviour
    // is the exception for the package: its pixels are already stored with the textures, so it
    // works without anything to generate from.
    const Case cases[] = {
        {"complete", true, 1, ProceduralMaterial::kLoadingDoNothing, false},
        {"no textures", true, 0, ProceduralMaterial::kLoadingDoNothing, true},
        {"no package", false, 1, ProceduralMaterial::kLoadingDoNothing, true},
        {"no package, baked", false, 1, ProceduralMaterial::kLoadingBakeAndDiscard, false},
        {"wrong class", true, -1, ProceduralMaterial::kLoadingDoNothing, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<ProceduralTexture*> textures;
        if (test.textures > 0)
            textures.push_back(NewTexture(1));
        ProceduralMaterial* material = NewMaterial("P", test.package ? NewArchive() : nullptr, textures, test.behavior);
        // Puts the instance ID of an archive where a texture is expected. The reference resolves
        // to a live object of the wrong class, which awake must reject and clear rather than use
        // as a texture.
        if (test.textures < 0)
            material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(NewArchive()->GetInstanceID()));
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(material->IsBroken(), test.broken);
        if (test.textures < 0)
        {
            EXPECT_TRUE(material->GetTextureReferences()[0].IsNull());
        }
        // Awake also makes the material the owner of its textures. This is checked only for an
        // intact material with textures.
        if (test.textures > 0 && !test.broken)
        {
            EXPECT_EQ(textures[0]->GetOwner(), material);
        }
    }
}

// An alpha source is named by texture type. The first texture asks for type 2, finds the second
// one and takes its identifier, 41 << 32. The second asks for none and keeps 0. The third would
// find type 1 with 40 << 32, but an identifier already present wins, so 99 << 32 stays.
TEST_F(ProceduralTest, AlphaSourcesTakeTheirPackageIdentifierFromTheTextureOfThatType)
{
    ProceduralTexture* diffuse = NewTexture(40, 1);
    ProceduralTexture* mask = NewTexture(41, 2);
    ProceduralTexture* fixed = NewTexture(42, 3);
    diffuse->SetAlphaSource(2);
    fixed->SetAlphaSource(1);
    fixed->SetAlphaSourceUID(99ull << 32);
    ProceduralMaterial* material = NewMaterial("P", NewArchive(), {diffuse, mask, fixed});
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(diffuse->GetAlphaSourceUID(), 41ull << 32);
    EXPECT_EQ(mask->GetAlphaSourceUID(), 0u);
    EXPECT_EQ(fixed->GetAlphaSourceUID(), 99ull << 32);
}

TEST_F(ProceduralTest, AClonesSharesTexturesUntilItsFirstRebuild)
{
    SubstanceSystem& system = System();
    ProceduralMaterial* source = SimpleMaterial({Input("value", 0, 3)});
    // These two flags show what a clone inherits: the animated flag is carried over, the constant
    // size and seed flag is dropped. The clone and shared-texture flags are added on top.
    source->SetFlags(source->GetFlags() | ProceduralMaterial::kFlagConstSizeAndSeed | ProceduralMaterial::kFlagAnimated);
    source->SetSize(256, 128);
    ProceduralMaterial* clone = source->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetFlags(), static_cast<uint32_t>(ProceduralMaterial::kFlagAnimated | ProceduralMaterial::kFlagClone |
                                                       ProceduralMaterial::kFlagSharesSourceTextures));
    EXPECT_EQ(clone->GetTextures(), source->GetTextures());
    EXPECT_EQ(clone->GetWidth(), 256);
    EXPECT_EQ(clone->GetSubstanceInputs()[0].name, "value");
    // The shared texture keeps its first owner.
    EXPECT_EQ(source->GetTextures()[0]->GetOwner(), source);

    // The first rebuild ends the sharing, because rendering into the shared textures would change
    // the source's look too. The clone gets textures of its own for the same package outputs.
    // Until they have pixels they refer to the source's texture ID, and the inputs are marked to
    // be sent again.
    clone->RebuildTextures();
    EXPECT_EQ(clone->GetFlags() & ProceduralMaterial::kFlagSharesSourceTextures, 0u);
    ASSERT_EQ(clone->GetTextures().size(), 1u);
    ProceduralTexture* own = clone->GetTextures()[0];
    EXPECT_NE(own, source->GetTextures()[0]);
    EXPECT_EQ(own->GetOwner(), clone);
    EXPECT_EQ(own->GetSubstanceTextureUID(), source->GetTextures()[0]->GetSubstanceTextureUID());
    EXPECT_NE(own->GetRuntimeFlags() & ProceduralTexture::kFlagCloneBindsSource, 0);
    EXPECT_EQ(own->GetCloneSource(), source->GetTextures()[0]->GetTextureID());
    EXPECT_NE(clone->GetSubstanceInputs()[0].flags & SubstanceInput::kFlagMustSend, 0u);
    // The clone was never linked, so its rebuild goes to the loading queue and not to the
    // generation queue.
    EXPECT_EQ(system.GetLoadingQueueSize(), 1u);
}

TEST_F(ProceduralTest, ABakedCloneKeepsItsSourcesTexturesWhileTheWorldPlays)
{
    // Checked first because the behaviour depends on it: the expectations below hold for a playing
    // world only.
    ASSERT_TRUE(IsWorldPlaying());
    ProceduralMaterial* source = SimpleMaterial({}, ProceduralMaterial::kLoadingBakeAndDiscard);
    ProceduralMaterial* clone = source->Clone();
    ASSERT_NE(clone, nullptr);
    // A baked material has nothing to generate new pixels from, so the rebuild makes no textures
    // of its own. The sharing flag is cleared all the same, while the list still names the
    // source's textures.
    clone->RebuildTextures();
    EXPECT_EQ(clone->GetTextures(), source->GetTextures());
    EXPECT_EQ(clone->GetFlags() & ProceduralMaterial::kFlagSharesSourceTextures, 0u);
}

// --- the system's queues ---

TEST_F(ProceduralTest, OneUpdateUploadsOneRequestMoreThanTheBudget)
{
    SubstanceSystem& system = System();
    ProceduralMaterial* material = SimpleMaterial();
    for (int i = 0; i < 100; ++i)
        system.AddIntegratingRequest(new SubstanceRequest(material));
    // Each update takes 41 of the waiting requests, the budget of 40 and one more: 100 leaves 59,
    // and 59 leaves 18. An unforced update thus spreads uploads over frames instead of draining
    // the list.
    system.Update(false);
    EXPECT_EQ(system.GetIntegrationListSize(), 59u);
    system.Update(false);
    EXPECT_EQ(system.GetIntegrationListSize(), 18u);
}

// For a linked material a new value is held by the system, not written to the material, since the
// worker may be reading the inputs. RebuildTextures turns held values into a generation request.
// If none comes before the next update, the values are thrown away.
TEST_F(ProceduralTest, InputsOfALinkedMaterialNeedARebuildInTheSameFrame)
{
    SubstanceSystem& system = System();
    ProceduralMaterial* material = SimpleMaterial({Input("value", 0, 3)});
    Link(*material);
    material->SetSubstanceVector("value", Vector4f(0.5f, 0, 0, 0));
    EXPECT_EQ(system.GetPendingInputCount(), 1u);
    // The value waits with the request; the material's input is unchanged.
    EXPECT_EQ(material->GetSubstanceInputs()[0].value.scalar[0], 0.0f);
    system.Update(false);
    EXPECT_EQ(system.GetPendingInputCount(), 0u);
    EXPECT_EQ(system.FindQueuedInputs(material), nullptr);

    material->SetSubstanceVector("value", Vector4f(0.5f, 0, 0, 0));
    material->RebuildTextures();
    // The second call must find the request already queued for this material. It adds no second
    // one, and the value held in the first is kept.
    material->RebuildTextures();
    EXPECT_EQ(system.GetGenerationQueueSize(), 1u);
    EXPECT_EQ(system.GetPendingInputCount(), 0u);
    ASSERT_NE(system.FindQueuedInputs(material), nullptr);
    EXPECT_EQ(system.FindQueuedInputs(material)->at("value").scalar[0], 0.5f);
    // An unforced update clears pending inputs but leaves the generation queue alone, which is the
    // worker's to empty.
    system.Update(false);
    EXPECT_EQ(system.GetGenerationQueueSize(), 1u);

    // The worker applies the value, sends it and renders the texture; the
    // next update uploads it.
    system.ProcessWork();
    EXPECT_EQ(material->GetSubstanceInputs()[0].value.scalar[0], 0.5f);
    ASSERT_EQ(kit.inputsSet.size(), 1u);
    EXPECT_EQ(kit.inputsSet[0][1], 0.5f);
    EXPECT_EQ(system.GetIntegrationListSize(), 1u);
    system.Update(false);
    ProceduralTexture* texture = material->GetTextures()[0];
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated);
    EXPECT_EQ(texture->GetDataWidth(), 4);
}

// Without a linked substance the worker has no request that could be reading the inputs, so the
// value is stored directly and nothing is left pending. The first rebuild then sends the material
// to the loading queue, where linking comes before generation.
TEST_F(ProceduralTest, UnlinkedMaterialsTakeInputsAtOnceAndQueueForLinking)
{
    SubstanceSystem& system = System();
    ProceduralMaterial* material = SimpleMaterial({Input("value", 0, 3)}, ProceduralMaterial::kLoadingDoNothing);
    material->SetSubstanceVector("value", Vector4f(0.75f, 0, 0, 0));
    EXPECT_EQ(material->GetSubstanceInputs()[0].value.scalar[0], 0.75f);
    EXPECT_EQ(system.GetPendingInputCount(), 0u);
    material->RebuildTextures();
    EXPECT_EQ(system.GetLoadingQueueSize(), 1u);
    // Behaviour 0 queued while the world plays.
    EXPECT_NE(material->GetFlags() & ProceduralMaterial::kFlagDeferred, 0u);
    material->RebuildTextures();
    EXPECT_EQ(system.GetLoadingQueueSize(), 1u);
    // The worker links it and generates it.
    kit.inputIdentifiers = {3};
    // Identifier 3 has to be described by the kit before this runs, or the pack would break the
    // material instead of linking it. One call carries the material through both stages, up to a
    // result that waits for its upload.
    system.ProcessWork();
    EXPECT_EQ(system.GetLoadingQueueSize(), 0u);
    EXPECT_NE(material->GetLinkedSubstance(), nullptr);
    EXPECT_EQ(system.GetIntegrationListSize(), 1u);
    system.WaitFinished(nullptr);
    EXPECT_EQ(system.GetIntegrationListSize(), 0u);
}

// The worker thread links and generates what waits, and a system taken down
// while its worker sleeps, then made again, does the same.
TEST_F(ProceduralTest, AWorkerThreadLinksAndGeneratesAcrossARestart)
{
    // The second round is the real test of the restart: state left over from the first worker,
    // such as a stop request, would leave the new one idle and the wait without end.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        SubstanceSystem& system = CreateSubstanceSystem(true);
        ProceduralMaterial* material = SimpleMaterial({}, ProceduralMaterial::kLoadingGenerate);
        ProceduralTexture* texture = material->GetTextures()[0];
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        // This holds however fast the worker is. The worker only puts its result on the
        // integration list, and the upload that changes the state happens on this thread, inside
        // the wait.
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
        system.WaitFinished(nullptr);
        EXPECT_NE(material->GetLinkedSubstance(), nullptr);
        EXPECT_TRUE(system.AreQueuesEmpty());
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated);
        // The material goes before its system, while there is still one to withdraw it from.
        DestroySingleObject(material);
        DestroySubstanceSystem();
        EXPECT_EQ(GetSubstanceSystemPtr(), nullptr);
    }
}

TEST_F(ProceduralTest, FinishingNowUploadsFirstThenDropsTheGenerationQueue)
{
    SubstanceSystem& system = System();
    ProceduralMaterial* first = SimpleMaterial({Input("value", 0, 3)});
    ProceduralMaterial* second = SimpleMaterial({Input("value", 0, 3)});
    Link(*first);
    Link(*second);
    first->RebuildTextures();
    // Moves only the first material to the integration list. The second is queued after this call
    // and so stays in the generation queue, which gives the forced update one request of each
    // kind.
    system.ProcessWork();
    second->RebuildTextures();
    EXPECT_EQ(system.GetIntegrationListSize(), 1u);
    EXPECT_EQ(system.GetGenerationQueueSize(), 1u);
    system.Update(true);
    EXPECT_EQ(system.GetIntegrationListSize(), 0u);
    EXPECT_EQ(system.GetGenerationQueueSize(), 0u);
    EXPECT_EQ(first->GetTextures()[0]->GetUploadState(), ProceduralTexture::kUploadGenerated);
    // The dropped request leaves no trace on its texture. That texture was never awoken either, so
    // it does not even have the placeholder.
    EXPECT_EQ(second->GetTextures()[0]->GetUploadState(), ProceduralTexture::kUploadNothing);
}

TEST_F(ProceduralTest, WaitingWithNothingToDoReportsItselfDone)
{
    SubstanceSystem& system = System();
    struct Case
    {
        float total;
        float expected;
    };
    const Case cases[] = {{0.0f, 1.0f}, {4.0f, 0.0f}};
    for (const Case& test : cases)
    {
        // A start value outside the range of progress tells \"not written\" apart from \"written
        // as 0\". With an item count of 0 the wait reports 1; with 4 items and nothing done it
        // leaves the -1 untouched.
        float shown = -1.0f;
        LoadProgress progress;
        progress.progressOut = &shown;
        progress.itemCount = test.total;
        system.WaitFinished(&progress);
        EXPECT_EQ(shown, test.total == 0.0f ? test.expected : -1.0f);
    }
    // Materials of another integration tag are not waited for.
    ProceduralMaterial* material = SimpleMaterial({}, ProceduralMaterial::kLoadingGenerate);
    // The material is still in the loading queue, but with tag + 1 set on the system the check for
    // waiting work passes over it. Setting the material's own tag makes the same queue count as
    // not empty.
    system.SetIntegrationTag(material->GetIntegrationTag() + 1);
    EXPECT_EQ(system.GetLoadingQueueSize(), 1u);
    EXPECT_TRUE(system.AreIntegratingQueuesEmpty());
    system.SetIntegrationTag(material->GetIntegrationTag());
    EXPECT_FALSE(system.AreIntegratingQueuesEmpty());
}

TEST_F(ProceduralTest, AnimatedMaterialsFollowTheUpdatesAndLeaveWithTheirMaterial)
{
    SubstanceSystem& system = System();
    ProceduralMaterial* material = NewMaterial("P", NewArchive(), {NewTexture(1)});
    material->SetFlags(ProceduralMaterial::kFlagAnimated);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    // A second awake must not register the material twice, or the single withdrawal on destruction
    // would leave an entry that points to a deleted object.
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(system.IsAnimated(material));
    DestroySingleObject(material);
    EXPECT_FALSE(system.IsAnimated(material));
}

TEST_F(ProceduralTest, DestroyingATextureWithdrawsItsMaterialOnce)
{
    SubstanceSystem& system = System();
    ProceduralMaterial* material = SimpleMaterial({Input("value", 0, 3)});
    Link(*material);
    material->RebuildTextures();
    // Sets up one request in each queue: this call moves the first to the integration list, and
    // the rebuild after it queues another for generation. The destruction has to clear both.
    system.ProcessWork();
    material->RebuildTextures();
    EXPECT_EQ(system.GetGenerationQueueSize(), 1u);
    EXPECT_EQ(system.GetIntegrationListSize(), 1u);
    DestroySingleObject(material->GetTextures()[0]);
    EXPECT_EQ(system.GetGenerationQueueSize(), 0u);
    EXPECT_EQ(system.GetIntegrationListSize(), 0u);
    // The flag records that the system has been told. The material's own destruction can then see
    // that its requests are already withdrawn.
    EXPECT_NE(material->GetFlags() & ProceduralMaterial::kFlagDestructionNotified, 0u);
    EXPECT_EQ(material->GetTextures()[0], nullptr);
    // Queues ignore nothing yet; the material's own destruction adds nothing.
    DestroySingleObject(material);
}

// The worker uses the material while it renders, so destruction must block until that request is
// done. The hook holds the worker inside the render, and a third thread lets it go while this
// thread is stuck in the destructor's wait.
TEST_F(ProceduralTest, DestroyingAMaterialWaitsForTheWorkerToFinishItsRequest)
{
    std::atomic<bool> rendering{false}, release{false};
    kit.onRender = [&] {
        rendering = true;
        // The wait is bounded at about five seconds, so a failure elsewhere ends in a failed test
        // and not in a hang.
        for (int i = 0; i < 5000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    SubstanceSystem& system = CreateSubstanceSystem(true);
    ProceduralMaterial* material = SimpleMaterial({Input("value", 0, 3)});
    // Linking happens here on the test's thread, so the only work left for the worker is the
    // render that the hook holds up.
    Link(*material);
    material->RebuildTextures();
    system.Update(false);
    for (int i = 0; i < 5000 && !rendering; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Fatal, and placed before the releasing thread is made: returning later with that thread
    // still joinable would end the whole process in its destructor.
    ASSERT_TRUE(rendering);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    const auto start = std::chrono::steady_clock::now();
    DestroySingleObject(material);
    const auto waited = std::chrono::steady_clock::now() - start;
    releaser.join();
    EXPECT_TRUE(release);
    // The releaser may begin its 50 ms sleep shortly before the clock is read here, so the
    // measured wait can be somewhat shorter. 40 ms leaves room for that and still rules out a
    // return without waiting.
    EXPECT_GE(waited, std::chrono::milliseconds(40));
    EXPECT_FALSE(system.HasCurrentRequest());
    // The interrupted material's result must not reach the upload list, where it would refer to a
    // deleted material.
    EXPECT_EQ(system.GetIntegrationListSize(), 0u);
}

// --- packing ---

TEST_F(ProceduralTest, APackageIsPushedAgainOnlyForASecondMaterialOfOnePrototype)
{
    struct Case
    {
        const char* name;
        const char* first;
        const char* second;
        int pushes;
    };
    // Within one push a prototype can serve only one material. Two of \"Rock\" therefore need the
    // archive pushed twice, while \"Rock\" and \"Moss\" both find their prototype in a single
    // push.
    const Case cases[] = {{"same prototype", "Rock", "Rock", 2}, {"two prototypes", "Rock", "Moss", 1}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The kit is shared by both cases, so the counts below are right only if each case starts
        // with an empty record.
        kit.calls.clear();
        SubstanceArchive* archive = NewArchive();
        ProceduralMaterial* a = NewMaterial(test.first, archive, {NewTexture(1)});
        ProceduralMaterial* b = NewMaterial(test.second, archive, {NewTexture(2)});
        a->AwakeFromLoad(kDefaultAwakeFromLoad);
        b->AwakeFromLoad(kDefaultAwakeFromLoad);
        std::vector<ProceduralMaterial*> both = {a, b};
        ProceduralMaterial::PackSubstances(both);
        EXPECT_EQ(kit.Count("substanceLinkerHandlePushAssemblyMemory"), test.pushes);
        ASSERT_NE(a->GetLinkedSubstance(), nullptr);
        EXPECT_EQ(a->GetLinkedSubstance(), b->GetLinkedSubstance());
        // Both materials hold the same linked substance and each counts as one reference. Clean
        // gives one back, going from 2 to 1, and the last Clean releases the engine handle, which
        // the check after the loop confirms.
        EXPECT_EQ(a->GetLinkedSubstance()->refCount, 2);
        // The push marks are valid only during one pack. Left set, they would make the next pack
        // believe that its new linker already has the archive.
        EXPECT_FALSE(archive->m_IsPushed);
        EXPECT_TRUE(archive->m_PushedPrototypes.empty());
        // One linker, released; one engine handle made on the system's
        // context.
        EXPECT_EQ(kit.Count("substanceLinkerContextInit"), 1);
        EXPECT_EQ(kit.Count("substanceLinkerHandleRelease"), 1);
        EXPECT_EQ(kit.Count("substanceHandleInit"), 1);
        a->Clean();
        EXPECT_EQ(b->GetLinkedSubstance()->refCount, 1);
        b->Clean();
    }
    EXPECT_EQ(kit.LiveHandles(), 0u);
}

TEST_F(ProceduralTest, TheCallsOfAPackAreMadeInOrderWithTheirValues)
{
    SubstanceSystem& system = System();
    ProceduralMaterial* material = SimpleMaterial({Input("value", 0, 21)});
    ProceduralTexture* texture = material->GetTextures()[0];
    texture->SetSubstanceFormat(1);
    // The format was changed after the awake, so the runtime format has to be derived again by
    // hand. The link takes the output's format from it.
    texture->FixNormalUsageAndFormatAtRuntime();
    texture->SetMipmapCount(3);
    Link(*material);
    std::vector<std::string> names;
    for (const auto& call : kit.calls)
        names.push_back(call.name);
    // The full list is compared, so an extra call fails as well as a missing or misplaced one. The
    // linker is released before the engine handle is made, and input descriptions can only be
    // asked of that handle.
    const std::vector<std::string> expected = {
        "substanceContextInit",     "substanceLinkerContextInit",
        "substanceLinkerContextSetCallback", "substanceLinkerHandleInit",
        "substanceLinkerHandlePushAssemblyMemory", "substanceLinkerHandleCreateOutput",
        "substanceLinkerHandleSelectOutputs", "substanceLinkerHandleSelectOutputs",
        "substanceLinkerHandleLink", "substanceLinkerHandleRelease",
        "substanceLinkerContextRelease", "substanceHandleInit",
        "substanceHandleGetInputDesc"};
    EXPECT_EQ(names, expected);
    const auto init = kit.CallsOf("substanceLinkerContextInit")[0];
    EXPECT_EQ(init.args, (std::vector<long long>{0x10001, 0x13}));
    EXPECT_EQ(kit.CallsOf("substanceLinkerContextSetCallback")[0].args[1], 4);
    const auto output = kit.CallsOf("substanceLinkerHandleCreateOutput")[0];
    EXPECT_EQ(output.args[1], 0);  // RGBA32
    EXPECT_EQ(output.args[2], 3);
    EXPECT_EQ(output.args[3], 2);
    const auto select = kit.CallsOf("substanceLinkerHandleSelectOutputs");
    // The first selection names no output and concerns the whole pack. The next one picks a single
    // output, by the identifier it had before linking.
    EXPECT_EQ(select[0].args[1], 2);
    EXPECT_EQ(select[0].args[2], 0);
    EXPECT_EQ(select[1].args[1], 1);
    EXPECT_EQ(select[1].args[2], 7);  // the output before linking
    // Linking keeps the package output in the high half and adds the identifier of the created
    // output, 1000, in the low half. Later packs can thus still find the package output.
    EXPECT_EQ(texture->GetSubstanceTextureUID(), (7ull << 32) | 1000);
    const auto engine = kit.CallsOf("substanceHandleInit")[0];
    EXPECT_EQ(engine.args[2], static_cast<long long>(kit.LinkedBinary().size()));
    EXPECT_EQ(engine.args[0], reinterpret_cast<long long>(system.GetEngineContext()));
    EXPECT_EQ(material->GetSubstanceInputs()[0].internalIndex, 0u);
    EXPECT_EQ(0, std::memcmp(material->GetLinkedSubstance()->binary, kit.LinkedBinary().data(),
                             kit.LinkedBinary().size()));
}

TEST_F(ProceduralTest, InputIdentifiersAreProbedWhenThePackageHasNone)
{
    ProceduralMaterial* material = SimpleMaterial({Input("a", 0, 0), Input("b", 0, 0)});
    // With identifiers unknown, the index is all that ties an input to the package: index 0 finds
    // 31 and index 1 finds 32. Left at the same index, both inputs would get the same identifier.
    material->GetSubstanceInputs()[1].internalIndex = 1;
    kit.inputIdentifiers = {31, 32};
    std::vector<ProceduralMaterial*> alone = {material};
    ProceduralMaterial::PackSubstances(alone);
    ASSERT_NE(material->GetLinkedSubstance(), nullptr);
    EXPECT_EQ(material->GetSubstanceInputs()[0].internalIdentifier, 31u);
    EXPECT_EQ(material->GetSubstanceInputs()[1].internalIdentifier, 32u);
    // One link serves the probe and one makes the final binary. The probe's engine handle is the
    // single release counted below; the final handle lives until Clean.
    EXPECT_EQ(kit.Count("substanceLinkerHandleLink"), 2);
    EXPECT_EQ(kit.Count("substanceHandleRelease"), 1);
    material->Clean();
    EXPECT_EQ(kit.LiveHandles(), 0u);
}

// Four textures show the ways to fill the channels of an output: a normal map, alpha from a
// greyscale output, alpha from a colour output, and no alpha source. Both alpha sources name type
// 1, which is the normal map's output 1.
TEST_F(ProceduralTest, ChannelLayoutsOfNormalMapsAndAlphaSources)
{
    ProceduralTexture* normal = NewTexture(1, 1);
    normal->SetUsageMode(4);
    ProceduralTexture* grey = NewTexture(2, 2);
    grey->SetAlphaSource(1);
    ProceduralTexture* colour = NewTexture(3, 3);
    colour->SetAlphaSource(1);
    colour->SetAlphaSourceIsGrayscale(false);
    ProceduralTexture* plain = NewTexture(4, 4);
    ProceduralMaterial* material = NewMaterial("P", NewArchive(), {normal, grey, colour, plain});
    SubstanceInput altering = Input("a", 0, 9);
    altering.alteredTexturesUID = {1};
    material->GetSubstanceInputs() = {altering};
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Link(*material);
    ASSERT_EQ(kit.createdOutputs.size(), 4u);
    const SubstanceLinkerOutputDesc& n = kit.createdOutputs[0];
    for (int c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(n.channels[c].outputIdentifier, 1u);
        EXPECT_EQ(n.channels[c].sourceChannel, static_cast<uint32_t>(c));
        // Channel 1 of a normal map has its range turned round, from 1 down to 0, which inverts
        // the green component. The other three channels keep 0 to 1.
        EXPECT_EQ(n.channels[c].levelMin, c == 1 ? 1.0f : 0.0f);
        EXPECT_EQ(n.channels[c].levelMax, c == 1 ? 0.0f : 1.0f);
    }
    EXPECT_EQ(n.normalMap, 1u);
    // The alpha comes from output 1 (the normal map's package output).
    const SubstanceLinkerOutputDesc& g = kit.createdOutputs[1];
    EXPECT_EQ(g.channels[0].outputIdentifier, 2u);
    EXPECT_EQ(g.channels[3].outputIdentifier, 1u);
    // A greyscale source has its value in channel 0, so the alpha is read from there. For a source
    // marked as colour the alpha is read from channel 3, as the third output shows.
    EXPECT_EQ(g.channels[3].sourceChannel, 0u);
    EXPECT_EQ(g.normalMap, 0u);
    EXPECT_EQ(kit.createdOutputs[2].channels[3].sourceChannel, 3u);
    EXPECT_EQ(kit.createdOutputs[3].channels[3].outputIdentifier, 4u);
    // Changing the alpha source changes the textures fed by it.
    EXPECT_EQ(material->GetSubstanceInputs()[0].alteredTexturesUID, (std::set<uint32_t>{1, 2, 3}));
    material->Clean();
}

TEST_F(ProceduralTest, CollisionsRewriteTheIdentifiersOfTheMaterialBeingPushed)
{
    ProceduralTexture* texture = NewTexture(5, 1);
    ProceduralTexture* alpha = NewTexture(6, 2);
    texture->SetAlphaSource(2);
    ProceduralMaterial* material = NewMaterial("P", NewArchive(), {texture, alpha});
    material->GetSubstanceInputs() = {Input("a", 0, 50), Input("b", 0, 51)};
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Planned for the first push. Each entry holds a kind, an old identifier and a new one: kind 0
    // renames output 6 to 600, kind 1 renames input 51 to 510. The entry of kind 2 would turn
    // output 5 into 999 and must be ignored.
    kit.collisionsOnPush[1] = {{0, 6, 600}, {1, 51, 510}, {2, 5, 999}};
    // The engine handle knows the second input only by its new identifier. It gets index 1 only if
    // the lookup goes by the renamed identifier and not by the 51 stored in the package.
    kit.inputIdentifiers = {50, 510};
    std::vector<ProceduralMaterial*> alone = {material};
    ProceduralMaterial::PackSubstances(alone);
    ASSERT_NE(material->GetLinkedSubstance(), nullptr);
    EXPECT_EQ(material->GetSubstanceInputs()[1].linkedIdentifier, 510u);
    EXPECT_EQ(material->GetSubstanceInputs()[1].internalIndex, 1u);
    EXPECT_EQ(material->GetSubstanceInputs()[0].linkedIdentifier, 50u);
    // The alpha source's output was renamed 600 before the outputs were
    // made; type 2 changed nothing.
    EXPECT_EQ(alpha->GetPreLinkUID(), 600u);
    EXPECT_EQ(texture->GetPreLinkUID(), 5u);
    EXPECT_EQ(kit.createdOutputs[0].channels[3].outputIdentifier, 600u);
    material->Clean();
}

// Each row makes the nth call of one kit function fail, counting from 1. Failures in a step shared
// by the whole pack break all three materials. Failures tied to one material break only that one,
// and the others must still end up linked together.
TEST_F(ProceduralTest, EachFailingStepBreaksWhatItConcerns)
{
    struct Case
    {
        const char* call;
        int nth;
        const char* message;
        std::vector<bool> broken;  // of three materials
    };
    const Case cases[] = {
        {"substanceLinkerContextInit", 1, "Failed to initialize substance linker", {true, true, true}},
        {"substanceLinkerHandleInit", 1, "Failed to initialize substance linker", {true, true, true}},
        {"substanceLinkerHandlePushAssemblyMemory", 2,
         "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", {false, true, false}},
        {"substanceLinkerHandleCreateOutput", 3, "Failed to pack substance (ShuffleOutputs, 9)", {false, false, true}},
        {"substanceLinkerHandleSelectOutputs", 1, "Failed to pack substances (substanceLinkerHandleSelectOutputs)",
         {true, true, true}},
        // Selection runs from the last material to the first: the third
        // call concerns the second material.
        {"substanceLinkerHandleSelectOutputs", 3, "Failed to pack substance (Substance_Linker_Select_Select, 9)",
         {false, true, false}},
        {"substanceLinkerHandleLink", 1, "Failed to pack substances (substanceLinkerHandleLink)", {true, true, true}},
        {"substanceHandleInit", 1, "Failed to pack substances (substanceHandleInit)", {true, true, true}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.call << " " << test.nth);
        // A new kit for each row keeps call counts and planned failures apart. It lives only for
        // one turn of the loop, so the fixture's kit has to be installed again before the turn
        // ends.
        RecordingSubstanceKit failing;
        SetSubstanceKit(&failing);
        failing.Fail(test.call, test.nth);
        SubstanceArchive* archive = NewArchive();
        std::vector<ProceduralMaterial*> materials;
        // Three equal prototypes on one archive force one push per material. That makes the second
        // push belong to the second material, as the row for a failing push expects.
        const char* const prototypes[] = {"A", "A", "A"};
        for (int i = 0; i < 3; ++i)
        {
            ProceduralMaterial* material = NewMaterial(prototypes[i], archive, {NewTexture(10 + i)});
            material->GetSubstanceInputs() = {Input("v", 0, 3)};
            material->AwakeFromLoad(kDefaultAwakeFromLoad);
            materials.push_back(material);
        }
        failing.inputIdentifiers = {3};
        ScopedLogCapture log;
        ProceduralMaterial::PackSubstances(materials);
        // The message is logged once per failure, not once per material, even when all three are
        // broken by it.
        EXPECT_EQ(log.Count(test.message), 1);
        int linked = 0;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(materials[i]->IsBroken(), test.broken[i]) << i;
            EXPECT_EQ(materials[i]->GetLinkedSubstance() != nullptr, !test.broken[i]) << i;
            linked += materials[i]->GetLinkedSubstance() != nullptr;
        }
        if (linked > 0)
        {
            // Picks a material that survived: the first, or the second if the first is broken. The
            // count must equal the number of linked materials, so a broken one may not keep a
            // reference.
            EXPECT_EQ(materials[test.broken[0] ? 1 : 0]->GetLinkedSubstance()->refCount, linked);
        }
        for (ProceduralMaterial* material : materials)
            material->Clean();
        // Failing half way must release what was made up to then. Cleaning the broken materials as
        // well checks that this does no harm to the count.
        EXPECT_EQ(failing.LiveHandles(), 0u);
        for (ProceduralMaterial* material : materials)
            DestroySingleObject(material);
        SetSubstanceKit(&kit);
    }
}

TEST_F(ProceduralTest, AnInputTheEngineHandleLacksBreaksItsMaterialUnlessItIsAConstant)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        bool broken;
    };
    // A constant is part of the binary, so the engine handle has no description of it and its
    // absence is expected. The flag covers only size and seed: without it the missing
    // \"$outputsize\" breaks the material, and with it a missing \"other\" still does.
    const Case cases[] = {{"$outputsize", ProceduralMaterial::kFlagConstSizeAndSeed, false},
                          {"$outputsize", 0, true},
                          {"other", ProceduralMaterial::kFlagConstSizeAndSeed, true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.name << " " << test.flags);
        ProceduralMaterial* material = SimpleMaterial({Input("kept", 0, 3), Input(test.name, 8, 4)});
        material->SetFlags(material->GetFlags() | test.flags);
        kit.inputIdentifiers = {3};
        ScopedLogCapture log;
        std::vector<ProceduralMaterial*> alone = {material};
        ProceduralMaterial::PackSubstances(alone);
        EXPECT_EQ(material->IsBroken(), test.broken);
        EXPECT_EQ(log.Count("Failed to pack substances (SubstanceInputDesc)"), test.broken ? 1 : 0);
        // An input without a description gets this index in all three rows, including the one that
        // stays intact, so it marks \"not in the engine handle\" and not a failure.
        EXPECT_EQ(material->GetSubstanceInputs()[1].internalIndex, 0xFFFFFFFFu);
        material->Clean();
    }
    EXPECT_EQ(kit.LiveHandles(), 0u);
}

TEST_F(ProceduralTest, ALoneCloneSavesItsBinaryInThePackageAndTheNextOneReusesIt)
{
    ProceduralMaterial* source = SimpleMaterial({Input("v", 0, 3)});
    SubstanceArchive* archive = source->GetSubstancePackage();
    ProceduralMaterial* first = source->Clone();
    ProceduralMaterial* second = source->Clone();
    ASSERT_NE(first, nullptr);
    kit.inputIdentifiers = {3};
    std::vector<ProceduralMaterial*> one = {first};
    ProceduralMaterial::PackSubstances(one);
    ASSERT_NE(first->GetLinkedSubstance(), nullptr);
    EXPECT_TRUE(archive->IsCloneDataAvailable("Marble"));
    // Compares addresses, not contents: the linked substance uses the archive's buffer directly.
    // The package owns these bytes, so they must outlast the clones that use them.
    EXPECT_EQ(first->GetLinkedSubstance()->binary, archive->GetLinkedBinaryData("Marble"));
    EXPECT_EQ(kit.Count("substanceLinkerHandleLink"), 1);

    std::vector<ProceduralMaterial*> two = {second};
    ProceduralMaterial::PackSubstances(two);
    ASSERT_NE(second->GetLinkedSubstance(), nullptr);
    // Still 1: the second clone found the binary under the prototype name and made its engine
    // handle from it without a linker.
    EXPECT_EQ(kit.Count("substanceLinkerHandleLink"), 1);
    EXPECT_EQ(second->GetLinkedSubstance()->binary, archive->GetLinkedBinaryData("Marble"));
    // The cache keeps no size.
    EXPECT_EQ(kit.CallsOf("substanceHandleInit").back().args[2], 0);
    // A second save under the name is refused.
    ScopedLogCapture log;
    const uint8_t bytes[] = {1};
    EXPECT_FALSE(archive->SaveLinkedBinaryData("Marble", bytes, 1));
    EXPECT_EQ(log.Count("Trying to save linked substance data to a package that already has it"), 1);
    first->Clean();
    second->Clean();
    // Cleaning both clones drops their engine handles but must leave the saved binary, which
    // further clones of the same prototype can use.
    EXPECT_TRUE(archive->IsCloneDataAvailable("Marble"));
}

TEST_F(ProceduralTest, TheNullKitLeavesEveryMaterialBroken)
{
    // Removed before the system is made, so the system comes up without an engine context. Packing
    // has to fail cleanly in that state.
    SetSubstanceKit(nullptr);
    SubstanceSystem& system = System();
    EXPECT_EQ(system.GetEngineContext(), nullptr);
    ProceduralMaterial* material = SimpleMaterial({Input("v", 0, 3)}, ProceduralMaterial::kLoadingGenerate);
    EXPECT_EQ(system.GetLoadingQueueSize(), 1u);
    ScopedLogCapture log;
    // There is no worker, so the wait itself does the linking. The failure takes the material out
    // of the queue, which is what lets the wait end.
    system.WaitFinished(nullptr);
    EXPECT_EQ(log.Count("Failed to initialize substance linker"), 1);
    EXPECT_TRUE(material->IsBroken());
    EXPECT_EQ(material->GetLinkedSubstance(), nullptr);
    EXPECT_EQ(system.GetLoadingQueueSize(), 0u);
    // A broken material is not queued again. Otherwise each rebuild would repeat the failing pack
    // and its message.
    material->RebuildTextures();
    EXPECT_EQ(system.GetLoadingQueueSize(), 0u);
    SetSubstanceKit(&kit);
}

// --- texture uploads without a device ---

TEST_F(ProceduralTest, TextureUploadStatesAndSizes)
{
    ProceduralMaterial* material = SimpleMaterial();
    ProceduralTexture* texture = material->GetTextures()[0];
    // The awake gives the texture a placeholder only: the state changes, but there are no
    // generated pixels, so width and level count remain 0. HasMipMap is already true although
    // nothing has been counted.
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
    EXPECT_EQ(texture->GetDataWidth(), 0);
    EXPECT_EQ(texture->CountMipmaps(), 0);
    EXPECT_TRUE(texture->HasMipMap());

    // Must be set before the upload, since the readable copy is taken from the generated pixels
    // during that call.
    material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagKeepReadableCopies);
    texture->SetSubstanceFormat(1);
    texture->FixNormalUsageAndFormatAtRuntime();
    // The offset of level 9 is the size of levels 0 to 8, that is 256 down to 1 pixel per side, or
    // 349524 bytes in all. A smaller buffer would be read past its end.
    std::vector<uint8_t> pixels(CalculateMipMapOffset(256, 256, kTexFormatRGBA32, 9), 0x5A);
    SubstanceTexture_ out;
    out.buffer = pixels.data();
    out.level0Width = out.level0Height = 256;
    // A count of 0 asks for the full chain. The upload works it out from the size, 9 levels for
    // 256, and writes it back into the structure.
    out.mipmapCount = 0;
    texture->UploadSubstanceTexture(out);
    EXPECT_EQ(out.mipmapCount, 9);
    EXPECT_EQ(texture->CountMipmaps(), 9);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated);
    // The readable copy holds level 0 but records the whole chain.
    EXPECT_EQ(texture->GetBakedData().size(), 256u * 256u * 4u);
    EXPECT_EQ(texture->GetBakedParameters().mipLevels, 9);
    EXPECT_EQ(texture->GetBakedParameters().textureFormat, kTexFormatRGBA32);

    // Forgets the size and format of the upload, so a following one cannot be taken for the same
    // shape.
    texture->Invalidate();
    EXPECT_EQ(texture->GetDataWidth(), 0);
    EXPECT_EQ(texture->GetUploadedFormat(), kTexFormatCount);
    texture->RemoveTexture();
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadNothing);
}

TEST_F(ProceduralTest, BakedPixelsAreUploadedOnceAndRefusedWhenShort)
{
    struct Case
    {
        const char* name;
        int width, height, mips, format;
        size_t bytes;
        bool uploaded;
    };
    // The bytes must cover all levels: 4 by 4 RGBA takes 64 + 16 + 4 = 84, so 80 is refused. Such
    // a texture has at most three levels, so five are refused even with bytes to spare, as are an
    // unknown format and a negative size.
    const Case cases[] = {
        {"whole chain", 4, 4, 3, kTexFormatRGBA32, 84, true},
        {"level 0 only", 4, 4, 1, kTexFormatRGBA32, 64, true},
        {"short", 4, 4, 3, kTexFormatRGBA32, 80, false},
        {"unknown format", 4, 4, 1, 77, 64, false},
        {"too many levels", 4, 4, 5, kTexFormatRGBA32, 200, false},
        {"negative size", -4, 4, 1, kTexFormatRGBA32, 64, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ProceduralTexture* texture = NewTexture(1);
        texture->GetBakedData().assign(test.bytes, 7);
        texture->GetBakedParameters() = {test.width, test.height, test.mips, test.format};
        ScopedLogCapture log;
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(texture->GetUploadState() == ProceduralTexture::kUploadBaked, test.uploaded);
        EXPECT_EQ(log.Count("the baked pixels do not match their size and format"), test.uploaded ? 0 : 1);
        if (!test.uploaded)
            continue;
        // The stored pixels are freed once uploaded, which also keeps a second awake from
        // uploading them again.
        EXPECT_TRUE(texture->GetBakedData().empty());
        EXPECT_EQ(texture->GetDataWidth(), test.width);
        EXPECT_EQ(texture->CountMipmaps(), test.mips);
        EXPECT_EQ(texture->HasMipMap(), test.mips != 1);
    }
}

TEST_F(ProceduralTest, OutputFormatsAndTheDeviceUploadsOfGeneratedPixels)
{
    const TextureFormat formats[4] = {kTexFormatPVRTC_RGBA4, kTexFormatRGBA32, kTexFormatPVRTC_RGB4, kTexFormatRGBA32};
    for (int format = 0; format < 4; ++format)
        EXPECT_EQ(GetSubstanceTextureFormat(format), formats[format]) << format;

    UploadRecordingDevice device;
    ProceduralMaterial* material = SimpleMaterial();
    ProceduralTexture* texture = material->GetTextures()[0];
    texture->SetSubstanceFormat(3);
    texture->FixNormalUsageAndFormatAtRuntime();
    std::vector<uint8_t> pixels(CalculateMipMapOffset(256, 256, kTexFormatRGBA32, 9), 0x5A);
    // Clears the device's records before each call, so the returned upload and the list of
    // deletions belong to this call alone. An empty record is returned when nothing was uploaded,
    // which avoids reading a missing element after the failed count.
    const auto upload = [&](int side, int mips) {
        SubstanceTexture_ out;
        out.buffer = pixels.data();
        out.level0Width = out.level0Height = static_cast<uint16_t>(side);
        out.mipmapCount = static_cast<uint8_t>(mips);
        device.uploads.clear();
        device.deleted.clear();
        texture->UploadSubstanceTexture(out);
        EXPECT_EQ(device.uploads.size(), 1u);
        return device.uploads.empty() ? UploadRecordingDevice::Upload{} : device.uploads[0];
    };
    // The first upload makes the device texture; one of the same shape
    // updates it in place; another shape deletes and makes it again.
    UploadRecordingDevice::Upload first = upload(256, 0);
    EXPECT_EQ(first.flags, 1u);
    EXPECT_EQ(first.mipCount, 9);
    EXPECT_EQ(first.dataSize, CalculateMipMapOffset(256, 256, kTexFormatRGBA32, 9));
    EXPECT_EQ(first.format, kTexFormatRGBA32);
    // Count 0 was expanded to 9 in the first upload, so an explicit 9 at the same size is the same
    // shape and only updates the texture.
    EXPECT_EQ(upload(256, 9).flags, 0u);
    EXPECT_TRUE(device.deleted.empty());
    EXPECT_EQ(upload(128, 8).flags, 1u);
    EXPECT_EQ(device.deleted, std::vector<TextureID>{texture->GetTextureID()});
    // The master texture limit skips levels, but never the last one.
    Texture::SetMasterTextureLimit(2, false);
    // With a limit of 2 and nine levels the two largest are left out. A texture of one level has
    // none to spare and is uploaded whole.
    EXPECT_EQ(upload(256, 9).skippedLevels, 2);
    EXPECT_EQ(upload(256, 1).skippedLevels, 0);
    // The limit is global to all textures and outlives this test, so it is set back to 0 for those
    // that follow.
    Texture::SetMasterTextureLimit(0, false);
}
} // namespace
