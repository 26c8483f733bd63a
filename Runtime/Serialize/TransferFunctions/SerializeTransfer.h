// The four transfer visitors together, and the one line that a stored
// class puts in its body (after VX_DECLARE_OBJECT) to reach its own
// Transfer from Object's virtual redirects:
//
//   VX_DECLARE_TRANSFER_REDIRECTS(Class)
//
// The type-tree redirect makes the class the root node "Base".
#pragma once

#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#define VX_DECLARE_TRANSFER_REDIRECTS(Class)                                                   \
public:                                                                                        \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override { Transfer(transfer); } \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override { Transfer(transfer); }  \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override { Transfer(transfer); }          \
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override                                     \
    {                                                                                                  \
        transfer.BeginTransfer("Base", Class::GetClassStringStatic(), reinterpret_cast<char*>(this), 0); \
        Transfer(transfer);                                                                            \
        transfer.EndTransfer();                                                                        \
    }                                                                                                  \
                                                                                                       \
private:
