// The mutations of a stored data file (see StoredObjectMutator.h).
#include "Tests/Player/DataMutation/StoredObjectMutator.h"

#include <algorithm>
#include <cstring>

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

const char* const kMutationKindNames[kMutationKindCount] = {
    "bit flips",        "byte changes", "boundary word",  "swapped class ids", "self reference",
    "shared reference", "truncation",   "retyped object", "resized object"};
}  // namespace

const char* MutationKindName(MutationKind kind) { return kMutationKindNames[kind]; }

StoredObjectMutator::StoredObjectMutator(uint32_t seed, StoredDataFile& file, std::vector<int> aimedClasses,
                                         std::vector<int> retypeClasses)
    : m_Random(seed), m_File(file), m_AimedClasses(std::move(aimedClasses)), m_RetypeClasses(std::move(retypeClasses))
{
    for (const StoredObject& object : m_File.objects)
        if (IsAimed(object))
            m_Aimed.push_back(&object);
}

bool StoredObjectMutator::IsAimed(const StoredObject& object) const
{
    return !Aimed() ||
           std::find(m_AimedClasses.begin(), m_AimedClasses.end(), object.classID) != m_AimedClasses.end();
}

std::string StoredObjectMutator::Apply(MutationKind kind)
{
    if (m_File.bytes.empty())
        return "empty file";
    switch (kind)
    {
    case kBitFlips: return FlipBits();
    case kByteChanges: return ChangeBytes();
    case kBoundaryWord: return PutBoundaryWord();
    case kSwappedClassIDs: return SwapClassIDs();
    case kSelfReference: return Redirect(true);
    case kSharedReference: return Redirect(false);
    case kRetypedObject: return Retype();
    case kResizedObject: return Resize();
    default: return Truncate();
    }
}

const StoredObject* StoredObjectMutator::PickObject()
{
    return m_Aimed.empty() ? nullptr : m_Aimed[Next(static_cast<uint32_t>(m_Aimed.size()))];
}

// A position inside one object's data, or anywhere in the file (only when
// no class is aimed at).
size_t StoredObjectMutator::AnyPosition(bool objectData)
{
    if (objectData || Aimed())
        if (const StoredObject* object = PickObject())
            if (object->size > 0)
                return object->start + Next(static_cast<uint32_t>(object->size));
    return Next(static_cast<uint32_t>(m_File.bytes.size()));
}

std::string StoredObjectMutator::FlipBits()
{
    std::string what;
    for (uint32_t i = 0, count = 1 + Next(4); i < count; ++i)
    {
        const size_t at = AnyPosition(Next(4) != 0);
        const int bit = static_cast<int>(Next(8));
        m_File.bytes[at] ^= static_cast<uint8_t>(1 << bit);
        what += "bit " + std::to_string(bit) + " of byte " + std::to_string(at) + "; ";
    }
    return what;
}

std::string StoredObjectMutator::ChangeBytes()
{
    std::string what;
    for (uint32_t i = 0, count = 1 + Next(4); i < count; ++i)
    {
        const size_t at = AnyPosition(Next(4) != 0);
        m_File.bytes[at] = static_cast<uint8_t>(Next(256));
        what += "byte " + std::to_string(at) + " = " + std::to_string(m_File.bytes[at]) + "; ";
    }
    return what;
}

std::string StoredObjectMutator::PutBoundaryWord()
{
    static const uint32_t kValues[] = {0u,          1u,          2u,          0xFFFFFFFFu, 0x7FFFFFFFu,
                                       0x80000000u, 0x40000000u, 0x0000FFFFu, 0x00010000u, 1000000u,
                                       FloatBits(0.0f), FloatBits(-1.0f), FloatBits(1e30f), FloatBits(-1e30f),
                                       FloatBits(1e-30f), 0x7F800000u, 0xFF800000u, 0x7FC00000u,
                                       // Small values past the ends of stored enumerations.
                                       66u, 128u, 255u, 0x00000100u};
    const StoredObject* object = PickObject();
    if (object == nullptr || object->size < 4)
        return ChangeBytes();
    const size_t at = object->start + 4 * Next(static_cast<uint32_t>(object->size / 4));
    const uint32_t value = kValues[Next(sizeof(kValues) / sizeof(kValues[0]))];
    m_File.PutWord(at, value);
    return "word at " + std::to_string(at) + " of object " + std::to_string(object->fileID) + " = " +
           std::to_string(value);
}

std::string StoredObjectMutator::SwapClassIDs()
{
    const StoredObject* picked = PickObject();
    if (picked == nullptr || m_File.objects.size() < 2)
        return ChangeBytes();
    const StoredObject& a = *picked;
    const StoredObject& b = m_File.objects[Next(static_cast<uint32_t>(m_File.objects.size()))];
    const int classA = a.classID;
    m_File.Retype(a, b.classID);
    // Half the cases swap, half give both objects the same class.
    if (Next(2) == 0)
        m_File.Retype(b, classA);
    return "class of object " + std::to_string(a.fileID) + " and " + std::to_string(b.fileID);
}

// Points a stored reference (a local file index 0 followed by a file id of
// the file) at its own object, or at another object of the file: one of
// the same class as the old target when there is one.
std::string StoredObjectMutator::Redirect(bool self)
{
    std::vector<std::pair<const StoredObject*, size_t>> references;
    for (const StoredObject& object : m_File.objects)
    {
        if (!IsAimed(object))
            continue;
        for (size_t at = object.start + 4; at + 4 <= object.start + object.size; at += 4)
            if (m_File.Word(at - 4) == 0 && m_File.Find(static_cast<int>(m_File.Word(at))) != nullptr)
                references.push_back({&object, at});
    }
    if (references.empty())
        return ChangeBytes();
    const auto& [owner, at] = references[Next(static_cast<uint32_t>(references.size()))];
    const StoredObject* old = m_File.Find(static_cast<int>(m_File.Word(at)));
    int target = owner->fileID;
    if (!self)
    {
        std::vector<int> sameClass;
        for (const StoredObject& object : m_File.objects)
            if (object.classID == old->classID && object.fileID != old->fileID)
                sameClass.push_back(object.fileID);
        target = !sameClass.empty() ? sameClass[Next(static_cast<uint32_t>(sameClass.size()))]
                                    : m_File.objects[Next(static_cast<uint32_t>(m_File.objects.size()))].fileID;
    }
    m_File.PutWord(at, static_cast<uint32_t>(target));
    return "reference at " + std::to_string(at) + " in object " + std::to_string(owner->fileID) + " from " +
           std::to_string(old->fileID) + " to " + std::to_string(target);
}

std::string StoredObjectMutator::Truncate()
{
    // Aimed at objects, the file is cut inside one of them.
    const StoredObject* object = Aimed() ? PickObject() : nullptr;
    const size_t size = object != nullptr ? object->start + Next(static_cast<uint32_t>(object->size))
                                          : Next(static_cast<uint32_t>(m_File.bytes.size()));
    m_File.bytes.resize(size);
    // Half the cases also claim the new size in the header, so the cut
    // reaches the checks behind the header's.
    const bool claimed = size >= 8 && Next(2) == 0;
    if (claimed)
    {
        const uint32_t big = __builtin_bswap32(static_cast<uint32_t>(size));
        std::memcpy(&m_File.bytes[4], &big, 4);
    }
    return "cut to " + std::to_string(size) + (claimed ? " bytes, header claims it" : " bytes");
}

std::string StoredObjectMutator::Retype()
{
    std::vector<int> classes = m_RetypeClasses;
    classes.insert(classes.end(), m_AimedClasses.begin(), m_AimedClasses.end());
    if (classes.empty() || m_File.objects.empty())
        return ChangeBytes();
    const int to = classes[Next(static_cast<uint32_t>(classes.size()))];
    // Mostly an aimed object becomes another class; else any object of
    // the file becomes one of the aimed or retyped classes.
    const StoredObject* object = Next(4) != 0 ? PickObject() : nullptr;
    if (object == nullptr)
        object = &m_File.objects[Next(static_cast<uint32_t>(m_File.objects.size()))];
    m_File.Retype(*object, to);
    return "object " + std::to_string(object->fileID) + " of class " + std::to_string(object->classID) +
           " retyped to " + std::to_string(to);
}

std::string StoredObjectMutator::Resize()
{
    const StoredObject* object = PickObject();
    if (object == nullptr)
        return ChangeBytes();
    // Shorter, from nothing to all but one byte, or longer into what
    // follows it in the file.
    const uint32_t size = Next(3) != 0 ? Next(static_cast<uint32_t>(object->size))
                                       : static_cast<uint32_t>(object->size) + 4 * (1 + Next(64));
    m_File.Resize(*object, size);
    return "size of object " + std::to_string(object->fileID) + " from " + std::to_string(object->size) + " to " +
           std::to_string(size);
}
