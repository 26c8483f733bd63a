// VX_STORED_TEST_CLASS: a stored engine class for the loading tests, made
// under the given base and class id, whose one stored field has the given
// type and name (stored under that name).
#pragma once

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#define VX_STORED_TEST_CLASS(Class, Base, classID, FieldType, field)                \
    class Class : public Base                                                       \
    {                                                                               \
        VX_DECLARE_OBJECT(Class, Base, classID, false)                              \
        VX_DECLARE_TRANSFER_REDIRECTS(Class)                                        \
    public:                                                                         \
        Class(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}     \
        template <class TransferFunction>                                           \
        void Transfer(TransferFunction& transfer)                                   \
        {                                                                           \
            Super::Transfer(transfer);                                              \
            transfer.Transfer(field, #field);                                       \
        }                                                                           \
        FieldType field{};                                                          \
    };
