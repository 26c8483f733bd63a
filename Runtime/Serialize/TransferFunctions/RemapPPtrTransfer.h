// RemapPPtrTransfer visits only the persistent pointers of a class's
// Transfer: it hands each pointer's instance id, with the meta flags of
// the field and of every enclosing field, to a functor, and in write-back
// mode stores the functor's answer in the pointer. CollectPPtrs uses it to
// gather an object and everything it refers to strongly.
#pragma once

#include <set>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class GenerateIDFunctor
{
public:
    // The instance id to use instead of oldInstanceID.
    virtual int GenerateInstanceID(int oldInstanceID, TransferMetaFlags flags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

class RemapPPtrTransfer : public TransferBase
{
public:
    RemapPPtrTransfer(TransferInstructionFlags flags, bool writeBack);

    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    // Whether the functor's answers are stored back into the pointers.
    bool IsWritingBack() const { return m_ReadPPtrs; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }

    void PushMetaFlag(TransferMetaFlags flags);
    void PopMetaFlag();
    TransferMetaFlags GetMetaFlags() const { return m_CachedMetaMaskStackTop; }

    void Align() {}
    void TransferTypeless(unsigned*, const char*, TransferMetaFlags = 0) {}
    void TransferTypelessData(unsigned, void*, int = 0) {}

    template <class T>
    void Transfer(T& data, const char*, TransferMetaFlags flags = 0)
    {
        if constexpr (kIsBasicSerializedType<T> || std::is_same_v<T, std::string> || IsPlainSerializedData<T>())
        {
            // Plain values hold no pointer.
        }
        else if constexpr (IsPersistentPointer<T>::value || IsImmediatePointer<T>::value)
        {
            if (flags != 0)
                PushMetaFlag(flags);
            const int newID = m_GenerateIDFunctor->GenerateInstanceID(data.GetInstanceID(), m_CachedMetaMaskStackTop);
            if (m_ReadPPtrs)
                data.SetInstanceID(newID);
            if (flags != 0)
                PopMetaFlag();
        }
        else if constexpr (IsSerializedArray<T>::value)
            TransferSTLStyleArray(data, flags);
        else if constexpr (IsSerializedMap<T>::value || IsSerializedSet<T>::value)
            TransferSTLStyleMap(data, flags);
        else if constexpr (IsSerializedPair<T>::value)
        {
            Transfer(data.first, "first");
            Transfer(data.second, "second");
        }
        else
        {
            if (flags != 0)
                PushMetaFlag(flags);
            data.Transfer(*this);
            if (flags != 0)
                PopMetaFlag();
        }
    }

    template <class C>
    void TransferSTLStyleArray(C& data, TransferMetaFlags flags = 0)
    {
        if (flags != 0)
            PushMetaFlag(flags);
        for (auto& element : data)
            Transfer(element, "data");
        if (flags != 0)
            PopMetaFlag();
    }

    // Keys are visited in place, so a functor must keep their order.
    template <class C>
    void TransferSTLStyleMap(C& data, TransferMetaFlags flags = 0)
    {
        if (flags != 0)
            PushMetaFlag(flags);
        for (auto& element : data)
        {
            if constexpr (IsSerializedSet<C>::value)
                Transfer(const_cast<typename C::value_type&>(element), "data");
            else
            {
                Transfer(const_cast<typename C::key_type&>(element.first), "first");
                Transfer(element.second, "second");
            }
        }
        if (flags != 0)
            PopMetaFlag();
    }

private:
    GenerateIDFunctor* m_GenerateIDFunctor = nullptr;
    std::vector<TransferMetaFlags> m_MetaMaskStack;
    TransferMetaFlags m_CachedMetaMaskStackTop = 0;
    bool m_ReadPPtrs;
};

// Collects the instance ids of every object reachable through strong
// references, loading objects that are not in memory.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int>* ids) : m_IDs(ids) {}
    int GenerateInstanceID(int instanceID, TransferMetaFlags flags) override;

private:
    std::set<int>* m_IDs;
};

// The object and everything it refers to strongly, recursively.
void CollectPPtrs(Object& object, std::set<int>* ids);
