// What every transfer visitor shares: the instruction flags fixed when the
// visitor is made, the per-field meta flags, the user-data slot for class
// code, and the traits that tell the visitors how a field type is stored
// (its type-tree name, whether its bytes are copied as a block, and the
// least number of stream bytes one value takes).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Containers/FixedArray.h"
#include "Runtime/Containers/VectorMap.h"
#include "Runtime/BaseClasses/BaseObject.h"

typedef uint32_t TransferInstructionFlags;
enum : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // Persistent pointers travel as (local file index, file id).
    kReadFromSerializedFile = 0x1,
    kNoTypeTreeIndexInstruction = 0x20,
    kSerializedFileVisitor = 0x100,
    kSwapByteOrder = 0x200,
    kCloneTransfer = 0x4000,
    kReadOnLoadingThread = 0x800000,
};

typedef uint32_t TransferMetaFlags;
enum : uint32_t
{
    kNoTransferFlags = 0,
    kStrongReference = 0x40,
    kNoTypeTreeIndexMeta = 0x1000,
    kAlignAfterField = 0x4000,
    kChildAligns = 0x8000,
};

// The platform a writer lays data out for.
struct BuildTargetSelection
{
    int platform = 0;
    int subTarget = 0;
};

class TransferBase
{
public:
    explicit TransferBase(TransferInstructionFlags flags = 0) : m_Flags(flags) {}

    TransferInstructionFlags GetFlags() const { return m_Flags; }
    void SetFlags(TransferInstructionFlags flags) { m_Flags = flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* data) { m_UserData = data; }
    // Only the type tree keeps versions.
    void SetVersion(int) {}
    // Only the type tree keeps flags of a structure's own: a structure
    // adds them to its node from inside its Transfer.
    void AddMetaFlag(TransferMetaFlags) {}

protected:
    TransferInstructionFlags m_Flags;
    void* m_UserData = nullptr;
};

// --- field kinds ---

template <class T>
struct IsPersistentPointer : std::false_type
{
};
template <class T>
struct IsPersistentPointer<PPtr<T>> : std::true_type
{
};
template <class T>
struct IsImmediatePointer : std::false_type
{
};
template <class T>
struct IsImmediatePointer<ImmediatePtr<T>> : std::true_type
{
};

// Arrays: an int32 count, then the elements.
template <class T>
struct IsSerializedArray : std::false_type
{
};
template <class T, class A>
struct IsSerializedArray<std::vector<T, A>> : std::true_type
{
};
template <class T, size_t align>
struct IsSerializedArray<dynamic_array<T, align>> : std::true_type
{
};

template <class T, size_t N>
struct IsSerializedArray<FixedArray<T, N>> : std::true_type
{
};

// A fixed array keeps at most its capacity of the elements it reads.
template <class T>
struct IsFixedArray : std::false_type
{
};
template <class T, size_t N>
struct IsFixedArray<FixedArray<T, N>> : std::true_type
{
};

template <class T>
struct IsDynamicArray : std::false_type
{
};
template <class T, size_t align>
struct IsDynamicArray<dynamic_array<T, align>> : std::true_type
{
};

// Maps, multimaps and sets: an int32 count, then key (and value) per element.
template <class T>
struct IsSerializedMap : std::false_type
{
};
template <class K, class V, class C, class A>
struct IsSerializedMap<std::map<K, V, C, A>> : std::true_type
{
};
template <class K, class V, class C, class A>
struct IsSerializedMap<std::multimap<K, V, C, A>> : std::true_type
{
};
template <class K, class V>
struct IsSerializedMap<VectorMap<K, V>> : std::true_type
{
};
template <class T>
struct IsSerializedSet : std::false_type
{
};
template <class K, class C, class A>
struct IsSerializedSet<std::set<K, C, A>> : std::true_type
{
};

template <class T>
struct IsSerializedPair : std::false_type
{
};
template <class A, class B>
struct IsSerializedPair<std::pair<A, B>> : std::true_type
{
};

// The type-tree name of a basic value; null for anything else.
template <class T>
constexpr const char* BasicTypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_same_v<T, int8_t>)
        return "SInt8";
    else if constexpr (std::is_same_v<T, uint8_t>)
        return "UInt8";
    else if constexpr (std::is_same_v<T, int16_t>)
        return "SInt16";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return "UInt16";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, long long>)
        return "SInt64";
    else if constexpr (std::is_same_v<T, uint64_t> || std::is_same_v<T, unsigned long long>)
        return "UInt64";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else
        return nullptr;
}

template <class T>
constexpr bool kIsBasicSerializedType = BasicTypeName<T>() != nullptr;

// A structure whose stream bytes are exactly its memory (no pointers, no
// padding, no layout change) says so with
//   static constexpr bool kTransferAsPlainData = true;
// arrays of it are then read and written with one block copy.
template <class T>
constexpr bool IsPlainSerializedData()
{
    if constexpr (kIsBasicSerializedType<T>)
        return true;
    else if constexpr (requires { T::kTransferAsPlainData; })
        return T::kTransferAsPlainData;
    else
        return false;
}

// The fewest stream bytes one value of T takes: what bounds an element
// count read from a stream. A structure of unknown layout counts as one
// byte, so a count can never exceed the bytes that are left.
template <class T>
constexpr uint32_t MinimumSerializedSize()
{
    if constexpr (IsPlainSerializedData<T>())
        return sizeof(T) > 0 ? static_cast<uint32_t>(sizeof(T)) : 1u;
    else if constexpr (IsPersistentPointer<T>::value || IsImmediatePointer<T>::value)
        return 8;
    else if constexpr (std::is_same_v<T, std::string> || IsSerializedArray<T>::value || IsSerializedMap<T>::value ||
                       IsSerializedSet<T>::value)
        return 4;
    else if constexpr (IsSerializedPair<T>::value)
        return MinimumSerializedSize<typename T::first_type>() + MinimumSerializedSize<typename T::second_type>();
    else
        return 1;
}

// The type-tree name of a structure: it declares a static GetTypeString().
template <class T>
inline std::string SerializedTypeName()
{
    static_assert(requires { T::GetTypeString(); },
                  "a structure in a type tree declares static GetTypeString() returning its type name");
    return std::string(T::GetTypeString());
}

// The binary visitors' walk over one field, by kind: Derived reads or
// writes basic values (TransferBasicValue), strings (TransferString),
// arrays (TransferSTLStyleArray) and maps and sets (TransferSTLStyleMap);
// pairs and structures are walked here. A string that is an element of a
// container or pair is aligned after.
template <class Derived>
class StreamedBinaryTransfer : public TransferBase
{
public:
    // One field; the binary stream has no names and no per-field flags.
    template <class T>
    void Transfer(T& data, const char*, TransferMetaFlags = 0)
    {
        TransferValue(data);
    }

protected:
    template <class T>
    void TransferValue(T& data)
    {
        Derived& self = static_cast<Derived&>(*this);
        if constexpr (kIsBasicSerializedType<T>)
            self.TransferBasicValue(data);
        else if constexpr (std::is_same_v<T, std::string>)
            self.TransferString(data);
        else if constexpr (IsSerializedArray<T>::value)
            self.TransferSTLStyleArray(data);
        else if constexpr (IsSerializedMap<T>::value || IsSerializedSet<T>::value)
            self.TransferSTLStyleMap(data);
        else if constexpr (IsSerializedPair<T>::value)
        {
            TransferElement(data.first);
            TransferElement(data.second);
        }
        else
            data.Transfer(self);
    }

    template <class T>
    void TransferElement(T& data)
    {
        TransferValue(data);
        if constexpr (std::is_same_v<T, std::string>)
            static_cast<Derived&>(*this).Align();
    }
};

// An array field whose innermost elements carry meta flags of their own.
// Only a visitor that keeps per-node flags (the type-tree writer) takes
// them; the streams have no flags, so every other visitor transfers the
// field as usual.
template <class TransferFunction, class T>
void TransferWithElementFlags(TransferFunction& transfer, T& data, const char* name, TransferMetaFlags flags,
                              TransferMetaFlags elementFlags)
{
    if constexpr (requires { transfer.TransferArrayWithElementFlags(data, name, flags, elementFlags); })
        transfer.TransferArrayWithElementFlags(data, name, flags, elementFlags);
    else
        transfer.Transfer(data, name, flags);
}
