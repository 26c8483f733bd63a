// ProxyTransfer describes a class's serialized layout as a type tree: run
// through the class's Transfer, every field becomes a node (name, type
// name, byte size, flags, and where the field lies in the object).
#pragma once

#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

// Walks a class's fields without loading or storing any value, and turns each Transfer call into a
// begin/end pair around a node. The redirect macro opens the root, then the class's Transfer calls
// back into Transfer here, which picks a branch by the field's static type and recurses down to
// basic values. m_ActiveFather is the node that flags and sizes act on, so begins and ends must
// nest. Containers are described from a temporary element, whatever they hold at the time.
class ProxyTransfer : public TransferBase
{
public:
    ProxyTransfer(TypeTree& root, TransferInstructionFlags flags, void* objectAddress, int objectSize);

    // With both of these false, a Transfer that guards a field with IsReading or IsWriting adds no
    // node for it here.
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }

    void BeginTransfer(const char* name, const char* typeName, char* data, TransferMetaFlags flags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, int& size, TransferMetaFlags flags);
    void EndArrayTransfer();
    void SetVersion(int version);
    // Adds meta flags to the node being transferred (a structure's own,
    // from inside its Transfer).
    void AddMetaFlag(TransferMetaFlags flags)
    {
        // With no node open the flags are dropped; otherwise they add to those already set.
        if (m_ActiveFather != nullptr)
            m_ActiveFather->m_MetaFlag |= flags;
    }
    void Align();
    // Sets the byte size of the node being transferred (for leaves).
    void SetActiveByteSize(int size) { m_ActiveFather->m_ByteSize = size; }

    void TransferTypeless(unsigned* byteSize, const char* name, TransferMetaFlags flags = 0);
    void TransferTypelessData(unsigned, void*, int = 0) {}

    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags flags = 0)
    {
        char* address = reinterpret_cast<char*>(&data);
        if constexpr (kIsBasicSerializedType<T>)
        {
            BeginTransfer(name, BasicTypeName<T>(), address, flags);
            // Needs the node opened just above: SetActiveByteSize uses m_ActiveFather without a
            // null test. An int becomes a leaf of 4 bytes.
            SetActiveByteSize(static_cast<int>(sizeof(T)));
            EndTransfer();
        }
        else if constexpr (std::is_same_v<T, std::string>)
        {
            BeginTransfer(name, "string", address, flags);
            int size = 0;
            BeginArrayTransfer("Array", "Array", size, 0x1);
            char element = 0;
            Transfer(element, "data");
            EndArrayTransfer();
            // The array is closed and the string still open here, the same point at which
            // TransferSTLStyleArray aligns.
            Align();
            EndTransfer();
        }
        else if constexpr (IsSerializedArray<T>::value)
        {
            BeginTransfer(name, IsFixedArray<T>::value ? "staticvector" : "vector", address, flags);
            TransferSTLStyleArray(data, 0);
            EndTransfer();
        }
        else if constexpr (IsSerializedMap<T>::value)
        {
            BeginTransfer(name, "map", address, flags);
            TransferSTLStyleMap(data, 0);
            EndTransfer();
        }
        else if constexpr (IsSerializedSet<T>::value)
        {
            BeginTransfer(name, "set", address, flags);
            TransferSTLStyleMap(data, 0);
            EndTransfer();
        }
        else if constexpr (IsSerializedPair<T>::value)
        {
            BeginTransfer(name, "pair", address, flags);
            Transfer(data.first, "first");
            Transfer(data.second, "second");
            EndTransfer();
        }
        else if constexpr (IsPersistentPointer<T>::value || IsImmediatePointer<T>::value)
        {
            BeginTransfer(name, T::GetTypeString().c_str(), address, flags);
            // The stored form is two ints, although RemapPPtrTransfer sees one instance id in the
            // same pointer. The locals only supply the type; their addresses lie outside the
            // object.
            int fileID = 0;
            int pathID = 0;
            Transfer(fileID, "m_FileID", 0x1);
            Transfer(pathID, "m_PathID", 0x1);
            EndTransfer();
        }
        else
        {
            const std::string typeName = SerializedTypeName<T>();
            BeginTransfer(name, typeName.c_str(), address, flags);
            data.Transfer(*this);
            EndTransfer();
        }
    }

    // An array field whose innermost elements carry meta flags of their
    // own: through a vector of vectors they reach the inner elements, not
    // the inner vectors.
    template <class C>
    void TransferArrayWithElementFlags(C& data, const char* name, TransferMetaFlags flags,
                                       TransferMetaFlags elementFlags)
    {
        static_assert(IsSerializedArray<C>::value, "element flags are for arrays");
        BeginTransfer(name, IsFixedArray<C>::value ? "staticvector" : "vector", reinterpret_cast<char*>(&data), flags);
        TransferSTLStyleArray(data, 0, elementFlags);
        EndTransfer();
    }

    // The "Array" node of an array, described once from a default element.
    template <class C>
    void TransferSTLStyleArray(C&, TransferMetaFlags flags = 0, TransferMetaFlags elementFlags = 0)
    {
        typedef typename C::value_type T;
        int size = 0;
        BeginArrayTransfer("Array", "Array", size, flags);
        // One value-initialised element is enough, so an empty array still gets its element node;
        // T must be default-constructible.
        T element{};
        // For a vector of vectors of int the nodes nest as vector, Array, data, Array, data. The
        // first data gets flags 0 and elementFlags land on the inner one, the int.
        if constexpr (IsSerializedArray<T>::value)
            TransferArrayWithElementFlags(element, "data", 0, elementFlags);
        else
            Transfer(element, "data", elementFlags);
        EndArrayTransfer();
        // The same condition as in StreamedBinaryRead's TransferSTLStyleArray; if the two
        // differed, the tree would no longer match the bytes read.
        if constexpr (sizeof(T) == 1 && IsPlainSerializedData<T>())
            Align();
    }

    template <class C>
    void TransferSTLStyleMap(C&, TransferMetaFlags flags = 0)
    {
        int size = 0;
        BeginArrayTransfer("Array", "Array", size, flags);
        if constexpr (IsSerializedSet<C>::value)
        {
            typename C::value_type element{};
            Transfer(element, "data");
        }
        else
        {
            // Not value_type, whose key is const: Transfer would deduce a const type, and tests
            // such as the one for std::string would fail.
            std::pair<typename C::key_type, typename C::mapped_type> element{};
            Transfer(element, "data");
        }
        EndArrayTransfer();
    }

private:
    // Held by reference, so the caller's tree must outlive this visitor.
    TypeTree& m_TypeTree;
    TypeTree* m_ActiveFather = nullptr;
    char* m_ObjectPtr;
    int m_ObjectSize;
    int m_Index = 0;
};
