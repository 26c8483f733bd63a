// How an animation asset stores the Kinetra constant it owns: read into
// (and written from) the asset's own chained allocator, so that the whole
// constant is freed with it, while the type tree walks a fresh record; and
// whether a read ran past the stored bytes.
#pragma once

#include <type_traits>

#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// ensure() makes the constant when the asset has none yet (reading,
// writing) and returns it.
template <class Constant, class TransferFunction, class Ensure>
void TransferAssetConstant(TransferFunction& transfer, Kinetra::memory::ChainedAllocator& allocator, Ensure ensure,
                           const char* name)
{
    transfer.SetUserData(&allocator);
    if (transfer.IsReading() || transfer.IsWriting())
    {
        transfer.Transfer(*ensure(), name);
    }
    else
    {
        Constant empty;
        transfer.Transfer(empty, name);
    }
    transfer.SetUserData(nullptr);
}

// The damage of a read whose counts asked for more than was stored; null
// otherwise.
template <class TransferFunction>
const char* FindStoredBytesDamage(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>>)
        if (transfer.GetCachedReader().IsOutOfBounds())
            return "counts beyond the stored bytes";
    (void)transfer;
    return nullptr;
}
