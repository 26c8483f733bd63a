// Procedural materials: resolving their package and textures, their inputs
// and the rules that clamp input values, animation, clones and the reload
// after texture-wide changes.
#include "Runtime/Graphics/ProceduralMaterial.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"

// Drives a procedural material from load to generated textures. Awake turns stored references into
// cached pointers and hands the material to the SubstanceSystem, on the loading thread or the main
// thread. Input changes pass through the system's queue and return to Callback_SetSubstanceInput,
// which clamps, stores and flags them; RebuildTextures then asks for new output. Clones borrow
// their source's textures until their first rebuild. This one mutex guards the input lookups and
// writes of all materials, and it is taken again by a thread that already holds it, so it has to
// be re-entrant.
Mutex ProceduralMaterial::m_InputMutex;
ProceduralMaterial* ProceduralMaterial::m_PackedSubstance = nullptr;

namespace
{
// The bit of an awake mode that says the object was read on the loading
// thread.
constexpr int kThreadedLoadBit = 2;
constexpr size_t kTextureInputDescriptorBytes = 24;

bool IsSizeOrSeedInput(const std::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

// Resolves a reference of a procedural object: on the loading thread
// through the thread-safe lookup, on the main thread by dereferencing.
// Only an object of T (or a subclass) is accepted; without one the
// reference is cleared.
template <class T>
void AwakeProceduralObject(PPtr<T>& reference, T*& pointer, bool threaded)
{
    const int id = reference.GetInstanceID();
    Object* object = nullptr;
    if (id != 0)
        object = threaded ? InstanceIDToObjectThreadSafe(id) : PersistentIDToObject(id);
    // The class check comes before the cast because a stored ID may name an object of another
    // class.
    pointer = object != nullptr && object->IsDerivedFrom(T::kClassID) ? static_cast<T*>(object) : nullptr;
    if (pointer == nullptr)
        reference = PPtr<T>();
}

// The integer part of value + 0.5 (truncation toward zero).
float RoundHalfUpTruncated(float value)
{
    // 2.5 becomes 3 and 2.4 becomes 2. Below zero the truncation pulls upward: -1.7 gives
    // trunc(-1.2) = -1.
    return std::trunc(value + 0.5f);
}

Vexel::Material* CloneForInstancing(Vexel::Material& source)
{
    // The cast is unchecked: whoever calls through the hook must pass a ProceduralMaterial.
    return static_cast<ProceduralMaterial&>(source).Clone();
}
} // namespace

int GetSubstanceComponentCount(int internalType)
{
    // Types 0 to 3 hold one to four floats, 4 one integer, and 8 to 10 two to four integers. Types
    // 5 to 7 and unknown ones count 0, so loops over the components do nothing and never run past
    // the four scalars.
    static const int kCounts[11] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4};
    return internalType < 0 || internalType > 10 ? 0 : kCounts[internalType];
}

bool IsSubstanceIntegerType(int internalType)
{
    return internalType == 4 || internalType == 8 || internalType == 9 || internalType == 10;
}

void ProceduralMaterial::InitializeClass()
{
    // The base material knows this class only through the function pointer; CleanupClass clears it
    // again.
    Vexel::Material::SetProceduralMaterialClone(&CloneForInstancing);
}

void ProceduralMaterial::CleanupClass()
{
    Vexel::Material::SetProceduralMaterialClone(nullptr);
}

void RegisterProceduralMaterialClasses()
{
    RegisterInitializeClassCallback(SubstanceArchive::kClassID, &SubstanceArchive::RegisterClass, nullptr, nullptr,
                                    nullptr);
    RegisterInitializeClassCallback(ProceduralMaterial::kClassID, &ProceduralMaterial::RegisterClass,
                                    &ProceduralMaterial::InitializeClass, nullptr, &ProceduralMaterial::CleanupClass);
    RegisterInitializeClassCallback(ProceduralTexture::kClassID, &ProceduralTexture::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        m_IntegrationTag = system->GetIntegrationTag();
}

ProceduralMaterial::~ProceduralMaterial()
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
    {
        // The creation lock is given up just for the notification and then taken back, so the
        // destructor expects to be entered with it held. The system is told before Clean drops the
        // linked substance and before the input buffers go.
        UnlockObjectCreation();
        system->NotifySubstanceDestruction(this);
        LockObjectCreation();
    }
    Clean();
    for (TextureInput& input : m_TextureInputs)
    {
        // The entries are plain structs in a vector and free nothing themselves; the material owns
        // all three pointers, and the image comes from a different allocator than the other two.
        delete input.image;
        VX_FREE(kMemSubstance, input.descriptor);
        VX_FREE(kMemSubstance, input.buffer);
    }
}

// --- awake ---

void ProceduralMaterial::AwakeDependencies(bool threaded)
{
    if (m_Textures.empty())
    {
        m_Flags |= kFlagBroken;
        return;
    }
    AwakeProceduralObject(m_SubstancePackage, m_PingedPackage, threaded);
    // Bake-and-discard is the one loading behaviour that can go on without a package.
    if (m_PingedPackage == nullptr && m_LoadingBehavior != kLoadingBakeAndDiscard)
    {
        m_Flags |= kFlagBroken;
        return;
    }
    size_t imageInput = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != SubstanceInput::kInternalImage)
            continue;
        // The n-th image input uses the n-th entry of m_TextureInputs. An entry is added even if
        // its descriptor could not be allocated, which keeps the two sequences in step.
        if (m_TextureInputs.size() <= imageInput)
        {
            TextureInput entry;
            entry.descriptor =
                static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemSubstance, kTextureInputDescriptorBytes, 16));
            if (entry.descriptor != nullptr)
                std::memset(entry.descriptor, 0, kTextureInputDescriptorBytes);
            m_TextureInputs.push_back(entry);
        }
        AwakeProceduralObject(input.value.texture, m_TextureInputs[imageInput].texture, threaded);
        ++imageInput;
    }
    m_PingedTextures.resize(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        AwakeProceduralObject(m_Textures[i], m_PingedTextures[i], threaded);
        if (m_PingedTextures[i] == nullptr)
        {
            m_Flags |= kFlagBroken;
            return;
        }
        m_PingedTextures[i]->SetOwner(this);
    }
}

void ProceduralMaterial::FixAlphaSourcesUIDs()
{
    // A UID holds the package ID in its upper 32 bits and the texture's own part in the lower 32.
    // An alpha source with an empty upper half takes it from the first texture here of the wanted
    // type: with a source of 0x0000000700000012, 0x34 becomes 0x0000000700000034. Completed UIDs
    // are skipped, so a second pass leaves them alone.
    for (ProceduralTexture* texture : m_PingedTextures)
    {
        if (texture == nullptr || texture->GetAlphaSource() == 0 || (texture->GetAlphaSourceUID() >> 32) != 0)
            continue;
        for (ProceduralTexture* source : m_PingedTextures)
            if (source != nullptr && source->GetType() == texture->GetAlphaSource())
            {
                const uint64_t packageID = source->GetSubstanceTextureUID() >> 32;
                texture->SetAlphaSourceUID((packageID << 32) | (texture->GetAlphaSourceUID() & 0xFFFFFFFFull));
                break;
            }
    }
}

void ProceduralMaterial::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    AwakeDependencies(true);
    FixAlphaSourcesUIDs();
    SubstanceSystem* system = GetSubstanceSystemPtr();
    // Only the generating and caching behaviours are queued from the loading thread.
    if (system != nullptr && (m_LoadingBehavior == kLoadingGenerate || m_LoadingBehavior == kLoadingCache))
        system->QueueLoading(this);
}

void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SubstanceSystem* system = GetSubstanceSystemPtr();
    // With the bit set, AwakeFromLoadThreaded has already resolved and queued the material, and
    // only the creation notice below remains. Otherwise the same work happens here on the main
    // thread, queued through QueueSubstance.
    if ((mode & kThreadedLoadBit) == 0)
    {
        AwakeDependencies(false);
        FixAlphaSourcesUIDs();
        if (system != nullptr && m_LoadingBehavior != kLoadingDoNothing &&
            m_LoadingBehavior != kLoadingDoNothingAndCache)
            system->QueueSubstance(this);
    }
    if (system != nullptr)
        system->NotifySubstanceCreation(this);
}

// --- references ---

void ProceduralMaterial::SetSubstancePackage(SubstanceArchive* package)
{
    m_SubstancePackage = PPtr<SubstanceArchive>(package);
    m_PingedPackage = package;
}

SubstanceArchive* ProceduralMaterial::GetSubstancePackage() const
{
    // The package may have gone since it was resolved.
    if (m_PingedPackage == nullptr)
        return nullptr;
    // The ID is looked up afresh and compared with the cached pointer, which is not dereferenced,
    // so a destroyed package yields null instead of a dangling pointer.
    return Object::IDToPointerThreadSafe(m_SubstancePackage.GetInstanceID()) == m_PingedPackage ? m_PingedPackage
                                                                                                : nullptr;
}

void ProceduralMaterial::ForgetTexture(ProceduralTexture* texture)
{
    for (ProceduralTexture*& entry : m_PingedTextures)
        if (entry == texture)
            entry = nullptr;
}

// --- inputs ---

SubstanceHandle* ProceduralMaterial::GetSubstanceHandle() const
{
    return m_LinkedSubstance != nullptr ? m_LinkedSubstance->handle : nullptr;
}

SubstanceInput* ProceduralMaterial::FindSubstanceInput(const std::string& name)
{
    // The lock ends with this call, but the returned pointer leads into m_Inputs. Callers that go
    // on to use it hold m_InputMutex themselves, as Callback_SetSubstanceInput does.
    Mutex::AutoLock lock(m_InputMutex);
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

void ProceduralMaterial::SetSubstanceVector(const std::string& name, const Vector4f& vector)
{
    Mutex::AutoLock lock(m_InputMutex);
    // Unknown names are dropped here and never reach the queue.
    if (FindSubstanceInput(name) == nullptr)
        return;
    SubstanceValue value;
    value.scalar[0] = vector.x;
    value.scalar[1] = vector.y;
    value.scalar[2] = vector.z;
    value.scalar[3] = vector.w;
    // Without a system there is no queue: the value is applied at once, as
    // the system does for a material that is not linked.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueInput(this, name, value);
    else
        Callback_SetSubstanceInput(name, value);
}

// Applies one value, either for the system or directly from SetSubstanceVector. The value is
// corrected in place, so the caller sees the clamped numbers afterwards.
void ProceduralMaterial::Callback_SetSubstanceInput(const std::string& name, SubstanceValue& value)
{
    Mutex::AutoLock lock(m_InputMutex);
    SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return;
    const int count = GetSubstanceComponentCount(input->internalType);
    const bool integer = IsSubstanceIntegerType(input->internalType);
    bool changed = false;
    // An enum's list takes precedence over the clamp flag. With the values 0, 2 and 5, a request
    // for 3 falls back to the first entry, 0.
    if (input->type == SubstanceInput::kTypeEnum && !input->enumValues.empty())
    {
        const int chosen = static_cast<int>(value.scalar[0]);
        bool known = false;
        for (const SubstanceEnumItem& item : input->enumValues)
            known = known || item.value == chosen;
        if (!known)
            value.scalar[0] = static_cast<float>(input->enumValues[0].value);
    }
    else if ((input->flags & SubstanceInput::kFlagClamp) != 0 && integer)
    {
        // The limits are truncated too, so the result stays whole. With a range of 0.5 to 7.9 the
        // limits are 0 and 7, and 7.6 rounds to 8 and is then held at 7. Rounding after the clamp
        // could step past the maximum.
        const float low = std::trunc(input->minimum), high = std::trunc(input->maximum);
        for (int i = 0; i < count; ++i)
        {
            float component = RoundHalfUpTruncated(value.scalar[i]);
            if (component < low)
                component = low;
            else if (component > high)
                component = high;
            value.scalar[i] = component;
        }
    }
    else if ((input->flags & SubstanceInput::kFlagClamp) != 0)
    {
        for (int i = 0; i < count; ++i)
        {
            if (value.scalar[i] < input->minimum)
                value.scalar[i] = input->minimum;
            else if (value.scalar[i] > input->maximum)
                value.scalar[i] = input->maximum;
        }
    }
    else if (integer)
    {
        for (int i = 0; i < count; ++i)
            value.scalar[i] = RoundHalfUpTruncated(value.scalar[i]);
    }

    if (input->type == SubstanceInput::kTypeTexture)
    {
        if (input->value.texture != value.texture)
            input->value.texture = value.texture;
        changed = true;
    }
    else
    {
        for (int i = 0; i < count; ++i)
            if (std::memcmp(&input->value.scalar[i], &value.scalar[i], sizeof(float)) != 0)
                changed = true;
        if (changed)
            for (int i = 0; i < count; ++i)
                input->value.scalar[i] = value.scalar[i];
    }
    if (changed)
    {
        input->flags |= SubstanceInput::kFlagChanged;
        if (m_LoadingBehavior == kLoadingCache || m_LoadingBehavior == kLoadingDoNothingAndCache)
            m_Flags |= kFlagInputsChangedSinceLoad;
    }
    // While the flag is set, size and seed count as constants of the packed substance, so writing
    // either one means packing anew. The flag goes first, which makes this happen once; Clean then
    // lets go of the possibly shared substance and marks every input for sending, and the material
    // is packed alone. This does not depend on the value having changed.
    if ((m_Flags & kFlagConstSizeAndSeed) != 0 && IsSizeOrSeedInput(input->name))
    {
        m_Flags &= ~static_cast<uint32_t>(kFlagConstSizeAndSeed);
        Clean();
        std::vector<ProceduralMaterial*> alone = {this};
        PackSubstances(alone);
    }
}

// --- generation ---

void ProceduralMaterial::RebuildTextures()
{
    // A clone still showing its source's textures needs its own before anything is generated, or
    // it would overwrite the source's output.
    if ((m_Flags & kFlagSharesSourceTextures) != 0)
    {
        RebuildClone();
        return;
    }
    if (IsWorldPlaying() && m_LoadingBehavior == kLoadingBakeAndDiscard)
        return;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueSubstance(this);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // The rate is in milliseconds and time in seconds: at a rate of 40 and a last update at 1.0,
    // the next comes after 1.04. A time that runs backwards, as after a restart, updates at once.
    if (!(time < m_LastAnimationTime || time > m_LastAnimationTime + m_AnimationUpdateRate / 1000.0f))
        return;
    m_LastAnimationTime = time;
    // The new time is submitted before the rebuild is requested.
    SetSubstanceVector("$time", Vector4f(time, 0.0f, 0.0f, 0.0f));
    RebuildTextures();
}

// Makes a cheap copy: settings and inputs are copied, textures are only referenced, and no linked
// substance is carried over. Returns null if the object can't be created.
ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* clone =
        CreateObjectFromCode<ProceduralMaterial>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (clone == nullptr)
        return nullptr;
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_PrototypeName = m_PrototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    clone->m_Inputs = m_Inputs;
    clone->m_LoadingBehavior = m_LoadingBehavior;
    // The copy doesn't inherit constant size and seed, and kFlagSharesSourceTextures makes its
    // first RebuildTextures go through RebuildClone.
    clone->m_Flags = (m_Flags & ~static_cast<uint32_t>(kFlagConstSizeAndSeed)) | kFlagClone | kFlagSharesSourceTextures;
    clone->AwakeDependencies(false);
    return clone;
}

void ProceduralMaterial::RebuildClone()
{
    // Cleared first, so later rebuilds take the ordinary path and the textures are cloned once.
    m_Flags &= ~static_cast<uint32_t>(kFlagSharesSourceTextures);
    if (IsWorldPlaying() && m_LoadingBehavior == kLoadingBakeAndDiscard)
        return;
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* source = reference;
        ProceduralTexture* clone = source != nullptr ? source->Clone(this) : nullptr;
        // An empty source or a failed clone leaves an empty reference, which AwakeDependencies
        // below turns into kFlagBroken.
        reference = PPtr<ProceduralTexture>(clone);
    }
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kFlagMustSend;
    // The cached pointers still lead to the source's textures; resolving again moves them to the
    // copies, and this must precede the queueing.
    AwakeDependencies(false);
    // The do-nothing behaviours are still queued for loading, but marked as deferred.
    if (m_LoadingBehavior == kLoadingDoNothing || m_LoadingBehavior == kLoadingDoNothingAndCache)
        m_Flags |= kFlagDeferred;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueLoading(this);
}

void ProceduralMaterial::Clean()
{
    if (m_LinkedSubstance != nullptr)
    {
        // The linked substance is shared by count: of three users, the first two to leave take it
        // from 3 to 1 and the last one releases it. Clearing the pointer afterwards keeps a second
        // Clean from counting twice.
        if (m_LinkedSubstance->refCount <= 1)
            ReleaseLinkedSubstance(m_LinkedSubstance);
        else
            --m_LinkedSubstance->refCount;
        m_LinkedSubstance = nullptr;
    }
    // Whatever handle the material gets next knows none of its values, so all inputs must be sent
    // again.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kFlagMustSend;
}

void ReleaseLinkedSubstance(LinkedSubstance* linked)
{
    if (linked == nullptr)
        return;
    // The handle goes first, then the binary if this object owns it, and last the struct that
    // holds both pointers.
    if (linked->handle != nullptr)
        GetSubstanceKit().substanceHandleRelease(linked->handle);
    if (linked->ownsBinary)
        VX_FREE(kMemSubstance, linked->binary);
    VX_DELETE(linked, kMemSubstance);
}

void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    std::vector<int> ids;
    if (Object::FindAllDerivedObjects(kClassID, &ids, true) == 0)
        return;
    SubstanceSystem* system = GetSubstanceSystemPtr();
    // Queued work is waited for before textures are invalidated or unloaded, and again at the end
    // for the rebuilds started here.
    if (system != nullptr)
        system->WaitFinished(nullptr);
    for (int id : ids)
    {
        // IDs are collected rather than pointers, so a material that has gone in the meantime is
        // simply skipped.
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object == nullptr)
            continue;
        ProceduralMaterial& material = static_cast<ProceduralMaterial&>(*object);
        bool rebuild = false;
        for (ProceduralTexture* texture : material.m_PingedTextures)
        {
            if (texture == nullptr)
                continue;
            const int state = texture->GetUploadState();
            // Textures in other upload states are left as they are and don't cause a rebuild.
            if (state == ProceduralTexture::kUploadBaked || state == ProceduralTexture::kUploadGenerated)
            {
                texture->Invalidate();
                rebuild = rebuild || load;
            }
        }
        // Bake-and-discard textures are unloaded and uploaded directly, since RebuildTextures does
        // nothing for them during play. For the other behaviours only a pure unload touches the
        // device here; when load is set, their new contents come from the rebuild below.
        if (material.m_LoadingBehavior == kLoadingBakeAndDiscard || (unload && !load))
            for (ProceduralTexture* texture : material.m_PingedTextures)
            {
                if (texture == nullptr)
                    continue;
                if (unload)
                    texture->UnloadFromGfxDevice(false);
                if (load)
                    texture->UploadToGfxDevice();
            }
        if (rebuild)
            material.RebuildTextures();
    }
    if (system != nullptr)
        system->WaitFinished(nullptr);
}
