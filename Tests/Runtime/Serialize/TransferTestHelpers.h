// Helpers shared by the transfer visitor tests: building expected byte
// streams, a type tree printed as one line, and a pointer functor that
// records what it is shown.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace TransferTestHelpers
{
typedef std::vector<uint8_t> Bytes;

inline Bytes Int32Bytes(int32_t value)
{
    Bytes bytes(sizeof(value));
    memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes Chars(const char* text)
{
    return Bytes(text, text + strlen(text));
}

// "type name (child, child, ...)", recursively.
inline std::string Shape(const TypeTree& node)
{
    std::string text = node.m_Type + " " + node.m_Name;
    if (!node.m_Children.empty())
    {
        text += " (";
        for (const TypeTree& child : node.m_Children)
            text += (&child == &node.m_Children.front() ? "" : ", ") + Shape(child);
        text += ")";
    }
    return text;
}

typedef std::vector<std::pair<int, TransferMetaFlags>> Calls;

// Records every call and answers old id + 1000.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags flags) override
    {
        calls.push_back({oldInstanceID, flags});
        return oldInstanceID + 1000;
    }
    Calls calls;
};
}
