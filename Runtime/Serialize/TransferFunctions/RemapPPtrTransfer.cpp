// The remap visitor's flag stack and the strong-reference collector.
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

// Collection is a mutual recursion: IDCollectorFunctor walks an object with a RemapPPtrTransfer,
// which calls the functor back for the pointers it meets, until the shared id set stops it.
RemapPPtrTransfer::RemapPPtrTransfer(TransferInstructionFlags flags, bool writeBack)
    : TransferBase(flags), m_ReadPPtrs(writeBack)
{
    m_MetaMaskStack.reserve(4);
    // PopMetaFlag reads back() after popping, so this entry must stay at the bottom.
    m_MetaMaskStack.push_back(kNoTransferFlags);
}

void RemapPPtrTransfer::PushMetaFlag(TransferMetaFlags flags)
{
    m_MetaMaskStack.push_back(flags | m_CachedMetaMaskStackTop);
    m_CachedMetaMaskStackTop = m_MetaMaskStack.back();
}

void RemapPPtrTransfer::PopMetaFlag()
{
    m_MetaMaskStack.pop_back();
    m_CachedMetaMaskStackTop = m_MetaMaskStack.back();
}

int IDCollectorFunctor::GenerateInstanceID(int instanceID, TransferMetaFlags flags)
{
    if ((flags & kStrongReference) == 0)
        return instanceID;
    Object* object = instanceID != 0 ? PersistentIDToObject(instanceID) : nullptr;
    if (object == nullptr)
        return instanceID;
    // Inserting before descending ends cycles: in A to B to A, the second A returns here.
    if (!m_IDs->insert(instanceID).second)
        return instanceID;
    // A fresh visitor starts without flags, so this object's pointers don't inherit the strong
    // flag that led here.
    RemapPPtrTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(this);
    object->VirtualRedirectTransfer(transfer);
    return instanceID;
}

void CollectPPtrs(Object& object, std::set<int>* ids)
{
    IDCollectorFunctor collector(ids);
    collector.GenerateInstanceID(object.GetInstanceID(), kStrongReference);
}
