// Packing procedural materials: their packages pushed into one linker, a
// derived output per procedural texture, the outputs in use kept, one
// linked binary and one engine handle shared by the materials that
// succeed. Identifier collisions between packages come back through the
// linker's callback.
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint32_t kLinkerApiVersion = 0x10001;
constexpr uint32_t kLinkerPlatform = 0x13;
constexpr int kCollisionCallbackKind = 4;
constexpr int kDerivedOutputKind = 2;
constexpr int kSelectUnselectAll = 2;
constexpr int kSelectKeep = 1;
// Marks an input that has no index in the engine handle. Searches stop below kMaximumInputIndex,
// so a found index cannot equal it.
constexpr uint32_t kNoInputIndex = 0xFFFFFFFFu;
// Input indices asked of the engine handle before giving up on a kit that
// never says there are no more.
constexpr uint32_t kMaximumInputIndex = 1u << 16;

// A linker context and handle, released together.
struct Linker
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* handle = nullptr;

    // Covers the early returns of the functions that hold a Linker. After an explicit Release both
    // pointers are null, so the destructor then does nothing.
    ~Linker() { Release(); }
    void Release()
    {
        SubstanceKit& kit = GetSubstanceKit();
        // The handle was made from the context, so it goes first.
        if (handle != nullptr)
            kit.substanceLinkerHandleRelease(handle);
        if (context != nullptr)
            kit.substanceLinkerContextRelease(context);
        handle = nullptr;
        context = nullptr;
    }
};

void MarkBroken(const std::vector<ProceduralMaterial*>& materials)
{
    // The flag is added to the others. PackSubstances skips materials that carry it.
    for (ProceduralMaterial* material : materials)
        material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagBroken);
}

void MarkBroken(ProceduralMaterial& material)
{
    material.SetFlags(material.GetFlags() | ProceduralMaterial::kFlagBroken);
}

bool IsPackedSizeOrSeedInput(const std::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

uint32_t LowHalf(uint64_t uid)
{
    return static_cast<uint32_t>(uid);
}

uint32_t HighHalf(uint64_t uid)
{
    return static_cast<uint32_t>(uid >> 32);
}

uint64_t WithLowHalf(uint64_t uid, uint32_t low)
{
    // Replaces the low 32 bits and keeps the high ones: 0x0000000500000009 with low 12 becomes
    // 0x000000050000000C.
    return (uid & 0xFFFFFFFF00000000ull) | low;
}

// The package's input identifiers, asked of an engine handle made from
// the package linked alone. False when the probe's linker fails.
bool ProbeInputIdentifiers(ProceduralMaterial& material, SubstanceArchive& archive)
{
    SubstanceKit& kit = GetSubstanceKit();
    Linker probe;
    const void* binary = nullptr;
    size_t size = 0;
    // The steps depend on each other and stop at the first that fails; the probe's destructor
    // releases whatever was made by then.
    if (kit.substanceLinkerContextInit(&probe.context, kLinkerApiVersion, kLinkerPlatform) != 0 ||
        kit.substanceLinkerHandleInit(&probe.handle, probe.context) != 0 ||
        kit.substanceLinkerHandlePushAssemblyMemory(probe.handle, archive.GetBufferData(), archive.GetBufferSize()) !=
            0 ||
        kit.substanceLinkerHandleLink(probe.handle, &binary, &size) != 0)
        return false;
    SubstanceSystem* system = GetSubstanceSystemPtr();
    SubstanceHandle* handle = nullptr;
    if (kit.substanceHandleInit(&handle, system != nullptr ? system->GetEngineContext() : nullptr, binary, size, 0) ==
        0)
    {
        // Inputs are matched by the index they already carry. One whose description cannot be read
        // keeps the identifier it had.
        for (SubstanceInput& input : material.GetSubstanceInputs())
        {
            SubstanceInputDesc description;
            if (kit.substanceHandleGetInputDesc(handle, input.internalIndex, &description) == 0)
                input.internalIdentifier = description.identifier;
        }
        // The engine handle was made from the binary the probe linked, so it is released while the
        // probe's linker still exists.
        kit.substanceHandleRelease(handle);
    }
    return true;
}

// Pushes the material's package and creates its outputs; false (the
// material broken) when something fails.
bool AddMaterialToLinker(ProceduralMaterial& material, SubstanceLinkerHandle* linker)
{
    SubstanceKit& kit = GetSubstanceKit();
    SubstanceArchive* archive = material.GetSubstancePackage();
    // The collision callback receives no material, so the one being added is published here,
    // before the push that can trigger the callback.
    ProceduralMaterial::m_PackedSubstance = &material;
    // Undoes the identifiers an earlier packing assigned, so that this one starts again from the
    // package's own.
    for (ProceduralTexture* texture : material.GetTextures())
        if (texture != nullptr)
            texture->SetSubstanceShuffledUID(texture->GetSubstanceBaseTextureUID());
    std::vector<SubstanceInput>& inputs = material.GetSubstanceInputs();
    // The first input stands for all of them: an identifier of 0 there means they have not been
    // read yet. A material without inputs needs no probe.
    if (archive != nullptr && !inputs.empty() && inputs[0].internalIdentifier == 0 &&
        !ProbeInputIdentifiers(material, *archive))
    {
        ErrorStringForObject("Failed to initialize substance linker", material);
        return false;
    }
    // Must come before the push: the callback overwrites linkedIdentifier for inputs that collide,
    // and the others keep the package's identifier.
    for (SubstanceInput& input : inputs)
        input.linkedIdentifier = input.internalIdentifier;
    // The high half of an alpha source identifier keeps the package's value and the low half the
    // one current in the linker. This resets the low half, for example 0x0000000500000009 to
    // 0x0000000500000005, before a collision can change it.
    for (ProceduralTexture* texture : material.GetTextures())
        if (texture != nullptr)
            texture->SetAlphaSourceUID(WithLowHalf(texture->GetAlphaSourceUID(), HighHalf(texture->GetAlphaSourceUID())));

    // A second material of a prototype already pushed needs its own copy of
    // the graph; another prototype of the same package does not.
    const std::string& prototype = material.GetPrototypeName();
    // Take materials A, B and C of one package, with A and C sharing a prototype. A pushes the
    // package, B uses that copy, and C pushes a second one.
    const bool push = archive == nullptr || !archive->m_IsPushed || archive->m_PushedPrototypes.count(prototype) != 0;
    if (push)
    {
        if (archive == nullptr ||
            kit.substanceLinkerHandlePushAssemblyMemory(linker, archive->GetBufferData(), archive->GetBufferSize()) !=
                0)
        {
            ErrorStringForObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", material);
            return false;
        }
        archive->m_IsPushed = true;
    }
    archive->m_PushedPrototypes.insert(prototype);

    // Runs after the push because the derived outputs refer to outputs already in the linker,
    // under the identifiers the collision callback may have changed.
    const int result = ProceduralShuffleOutputs(linker, material.GetTextures(), inputs);
    if (result != 0)
    {
        ErrorStringForObject(Format("Failed to pack substance (ShuffleOutputs, %d)", result), material);
        return false;
    }
    // With this flag the output size and random seed are fixed at their present values in the
    // linked binary. FindInputIndices therefore accepts that these two may be absent from the
    // engine handle.
    if ((material.GetFlags() & ProceduralMaterial::kFlagConstSizeAndSeed) != 0)
        for (const SubstanceInput& input : inputs)
        {
            if (!IsPackedSizeOrSeedInput(input.name))
                continue;
            // Four values are always passed, whatever the input's own width, with fractions cut
            // off: 9.0 becomes 9.
            const int values[4] = {static_cast<int>(input.value.scalar[0]), static_cast<int>(input.value.scalar[1]),
                                   static_cast<int>(input.value.scalar[2]), static_cast<int>(input.value.scalar[3])};
            // A refusal ends the loop but does not fail the material; inputs not made constant
            // remain ordinary inputs.
            if (kit.substanceLinkerConstifyInput(linker, input.linkedIdentifier, values) != 0)
                break;
        }
    return true;
}

// Finds each input's index in the engine handle; false when an input that
// must be there is not.
bool FindInputIndices(ProceduralMaterial& material, SubstanceHandle* handle)
{
    SubstanceKit& kit = GetSubstanceKit();
    bool complete = true;
    for (SubstanceInput& input : material.GetSubstanceInputs())
    {
        // Cleared first so that an index from an earlier engine handle cannot pass for a match in
        // this one.
        input.internalIndex = kNoInputIndex;
        for (uint32_t index = 0; index < kMaximumInputIndex; ++index)
        {
            SubstanceInputDesc description;
            // An error from the kit is taken as the end of the input list.
            if (kit.substanceHandleGetInputDesc(handle, index, &description) != 0)
                break;
            // The comparison uses the linked identifier, since the engine handle knows an input by
            // the number it got in the linker and not by the package's.
            if (description.identifier == input.linkedIdentifier)
            {
                input.internalIndex = index;
                break;
            }
        }
        const bool mayBeConstant =
            (material.GetFlags() & ProceduralMaterial::kFlagConstSizeAndSeed) != 0 && IsPackedSizeOrSeedInput(input.name);
        // The loop goes on after a missing input, so the remaining ones still get their indices
        // even though the material will be rejected.
        if (input.internalIndex == kNoInputIndex && !mayBeConstant)
            complete = false;
    }
    return complete;
}
} // namespace

int ProceduralShuffleOutputs(SubstanceLinkerHandle* handle, const std::vector<ProceduralTexture*>& textures,
                             std::vector<SubstanceInput>& inputs)
{
    SubstanceKit& kit = GetSubstanceKit();
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            continue;
        // This is the identifier after any collision was resolved. It is kept as the pre-link UID
        // because SetSubstanceShuffledUID below gives the texture the derived output's identifier,
        // while PackSubstances selects outputs by the earlier one.
        const uint32_t own = LowHalf(texture->GetSubstanceTextureUID());
        texture->SetPreLinkUID(own);
        SubstanceLinkerOutputDesc output;
        if (texture->GetUsageMode() == 4)
        {
            // All four channels come from the texture's own output. The second has its levels
            // reversed, running from 1 to 0 where the others run from 0 to 1.
            for (uint32_t channel = 0; channel < 4; ++channel)
            {
                output.channels[channel].outputIdentifier = own;
                output.channels[channel].sourceChannel = channel;
                output.channels[channel].levelMin = channel == 1 ? 1.0f : 0.0f;
                output.channels[channel].levelMax = channel == 1 ? 0.0f : 1.0f;
            }
            output.normalMap = 1;
        }
        else
        {
            // Colour comes from the texture's own output; only the fourth channel can be taken
            // from elsewhere.
            for (uint32_t channel = 0; channel < 3; ++channel)
            {
                output.channels[channel].outputIdentifier = own;
                output.channels[channel].sourceChannel = channel;
            }
            const uint32_t alphaSource = LowHalf(texture->GetAlphaSourceUID());
            // Another output supplies alpha only when an alpha source is set and its current
            // identifier is not 0; otherwise the texture's own output does. A grayscale source is
            // read from channel 0, as its value is there, and others from channel 3.
            output.channels[3].outputIdentifier = texture->GetAlphaSource() != 0 && alphaSource != 0 ? alphaSource : own;
            output.channels[3].sourceChannel = texture->GetAlphaSourceIsGrayscale() ? 0 : 3;
            output.normalMap = 0;
        }
        const TextureFormat format = texture->GetRuntimeFormat();
        const int formatCode = format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4 ? 7 : 0;
        uint32_t created = 0;
        const int result = kit.substanceLinkerHandleCreateOutput(handle, &created, formatCode,
                                                                 texture->GetMipmapCount(), kDerivedOutputKind, output);
        // Stops at the first failure and hands the kit's code to the caller for its message.
        // Textures handled before it already carry their new identifiers.
        if (result != 0)
            return result;
        texture->SetSubstanceShuffledUID(created);
        if (texture->GetAlphaSource() != 0)
        {
            // An input that alters the alpha source now alters this texture too. If the source has
            // package identifier 5, each input listing 5 also gets this texture's base identifier.
            // The high half is used because collisions leave it unchanged.
            const uint32_t alphaPackageID = HighHalf(texture->GetAlphaSourceUID());
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(alphaPackageID) != 0)
                    input.alteredTexturesUID.insert(texture->GetSubstanceBaseTextureUID());
        }
    }
    return 0;
}

void ProceduralHandleUIDConflict(SubstanceLinkerHandle*, int type, uint32_t previous, uint32_t next)
{
    // Null outside the adding of materials, in which case the collision is ignored.
    ProceduralMaterial* material = ProceduralMaterial::m_PackedSubstance;
    if (material == nullptr)
        return;
    if (type == 0)
    {
        // There is no early exit, because one output can serve several textures, as their own or
        // as their alpha source. Matching uses the high half, the package's identifier: if 5 is
        // renamed to 12, an alpha source of 5 in both halves keeps 5 above and gets 12 below.
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture == nullptr)
                continue;
            if (HighHalf(texture->GetSubstanceTextureUID()) == previous)
                texture->SetSubstanceShuffledUID(next);
            if (HighHalf(texture->GetAlphaSourceUID()) == previous)
                texture->SetAlphaSourceUID(WithLowHalf(texture->GetAlphaSourceUID(), next));
        }
    }
    else if (type == 1)
    {
        // Matching uses the package's identifier, which stays as it is; only linkedIdentifier
        // takes the new number.
        for (SubstanceInput& input : material->GetSubstanceInputs())
            if (input.internalIdentifier == previous)
            {
                input.linkedIdentifier = next;
                break;
            }
    }
}

void ProceduralMaterial::PackSubstances(std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    SubstanceKit& kit = GetSubstanceKit();
    Linker linker;
    // The callback is set before the handle is made and before any package is pushed, so no
    // collision goes unreported. If any step fails, every material of the call is marked broken.
    if (kit.substanceLinkerContextInit(&linker.context, kLinkerApiVersion, kLinkerPlatform) != 0 ||
        kit.substanceLinkerContextSetCallback(linker.context, kCollisionCallbackKind, ProceduralHandleUIDConflict) !=
            0 ||
        kit.substanceLinkerHandleInit(&linker.handle, linker.context) != 0)
    {
        ErrorString("Failed to initialize substance linker");
        MarkBroken(materials);
        return;
    }

    // Holds the materials still in the running. One that fails is marked broken and left out, and
    // the others carry on.
    std::vector<ProceduralMaterial*> packed;
    for (ProceduralMaterial* material : materials)
    {
        if (material->IsBroken())
            continue;
        if (AddMaterialToLinker(*material, linker.handle))
            packed.push_back(material);
        else
            MarkBroken(*material);
    }
    // All pushes are done, so later callbacks must not change the last material.
    m_PackedSubstance = nullptr;
    if (packed.empty())
        return;

    // Everything is deselected first, so that only the outputs the textures below ask for are
    // kept.
    if (kit.substanceLinkerHandleSelectOutputs(linker.handle, kSelectUnselectAll, 0) != 0)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        MarkBroken(packed);
        return;
    }
    // Walks backwards because a failing material is erased on the way: removing entry i moves only
    // entries already handled. The break is needed too, since packed[i] is then another material
    // or past the end.
    for (size_t i = packed.size(); i-- > 0;)
        for (ProceduralTexture* texture : packed[i]->GetTextures())
        {
            if (texture == nullptr)
                continue;
            const int result = kit.substanceLinkerHandleSelectOutputs(linker.handle, kSelectKeep, texture->GetPreLinkUID());
            if (result != 0)
            {
                ErrorStringForObject(Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", result),
                                     *packed[i]);
                MarkBroken(*packed[i]);
                packed.erase(packed.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    if (packed.empty())
        return;

    LinkedSubstance* record = VX_NEW_ALIGNED(LinkedSubstance, kMemSubstance, 32)();
    if (record == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        MarkBroken(packed);
        return;
    }
    ProceduralMaterial& first = *packed[0];
    SubstanceArchive* firstArchive = first.GetSubstancePackage();
    // Only a clone packed by itself can use the package's cache, which is keyed by prototype name;
    // a binary shared by several materials would not fit that key.
    const bool loneClone = packed.size() == 1 && (first.GetFlags() & kFlagClone) != 0;
    const bool cached = loneClone && firstArchive != nullptr && firstArchive->IsCloneDataAvailable(first.GetPrototypeName());
    const void* linked = nullptr;
    size_t linkedSize = 0;
    // A cached binary spares the link step only. The push and the output creation above have still
    // run, as they give the textures and inputs their identifiers.
    if (!cached && kit.substanceLinkerHandleLink(linker.handle, &linked, &linkedSize) != 0)
    {
        ErrorStringForObject("Failed to pack substances (substanceLinkerHandleLink)", first);
        MarkBroken(packed);
        VX_DELETE(record, kMemSubstance);
        return;
    }
    if (cached)
    {
        // The cache keeps no size.
        record->binary = firstArchive->GetLinkedBinaryData(first.GetPrototypeName());
        // The buffer belongs to the package, whose destructor frees it.
        record->ownsBinary = false;
        linkedSize = 0;
    }
    else
    {
        if (loneClone && firstArchive != nullptr)
        {
            // On success the record borrows the cached copy. On failure its binary stays null, and
            // the block below makes a copy of its own.
            if (firstArchive->SaveLinkedBinaryData(first.GetPrototypeName(), static_cast<const uint8_t*>(linked),
                                                   linkedSize))
            {
                record->binary = firstArchive->GetLinkedBinaryData(first.GetPrototypeName());
                record->ownsBinary = false;
            }
            else
                WarningString(Format("Failed to save SBSBIN data for material %s", first.GetName()));
        }
        if (record->binary == nullptr)
        {
            record->binary =
                linkedSize > 0 ? static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemSubstance, linkedSize, 32)) : nullptr;
            if (record->binary == nullptr)
            {
                ErrorString("Could not allocate memory for Substance linked data");
                MarkBroken(packed);
                VX_DELETE(record, kMemSubstance);
                return;
            }
            // The linked bytes come from the linker, which is released further down, so the record
            // needs its own copy.
            std::memcpy(record->binary, linked, linkedSize);
            record->ownsBinary = true;
        }
    }
    // The marks describe what this linker holds. Left set, they would make a later packing skip a
    // push its own linker needs. The loop covers all the materials passed in, since one that
    // failed may have set them as well.
    for (ProceduralMaterial* material : materials)
        if (SubstanceArchive* archive = material->GetSubstancePackage())
        {
            archive->m_IsPushed = false;
            archive->m_PushedPrototypes.clear();
        }
    // Released early, as the engine handle below works from the record's binary and no longer
    // needs the linker.
    linker.Release();

    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (kit.substanceHandleInit(&record->handle, system != nullptr ? system->GetEngineContext() : nullptr,
                                record->binary, linkedSize, 0) != 0)
    {
        ErrorStringForObject("Failed to pack substances (substanceHandleInit)", first);
        MarkBroken(packed);
        // Clears whatever the failed call may have left, so that releasing the record does not
        // treat it as a live handle. No material refers to the record yet.
        record->handle = nullptr;
        ReleaseLinkedSubstance(record);
        return;
    }
    for (ProceduralMaterial* material : packed)
    {
        if (!FindInputIndices(*material, record->handle))
        {
            ErrorStringForObject("Failed to pack substances (SubstanceInputDesc)", *material);
            MarkBroken(*material);
            continue;
        }
        material->SetLinkedSubstance(record);
        // One reference for each material that takes the record: if three were packed and one
        // lacks an input, the count ends at 2.
        ++record->refCount;
    }
    // Every material failed its input search, so nobody else would release the record.
    if (record->refCount == 0)
        ReleaseLinkedSubstance(record);
}
