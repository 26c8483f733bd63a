// BitField: a 32-bit layer mask, stored as "BitField" holding "m_Bits".
#pragma once

#include <cstdint>

struct BitField
{
    uint32_t m_Bits = 0;

    BitField() = default;
    constexpr explicit BitField(uint32_t bits) : m_Bits(bits) {}

    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits");
    }
};
