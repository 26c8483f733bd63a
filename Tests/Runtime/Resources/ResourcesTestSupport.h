// Helpers for the resource, bundle and download-cache tests: a builder of
// the binary form the visitors read (values, padded strings, pointers
// without the file flag, which travel as instance id then zero), and small
// asset classes registered under the engine's names and ids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"

class StreamBuilder
{
public:
    StreamBuilder& Int(int32_t value) { return Raw(&value, 4); }
    StreamBuilder& UInt(uint32_t value) { return Raw(&value, 4); }
    StreamBuilder& Ptr(int instanceID) { return Int(instanceID).Int(0); }
    // Length, bytes, then zeros up to the next multiple of 4.
    StreamBuilder& String(const std::string& text)
    {
        Int(static_cast<int32_t>(text.size()));
        Raw(text.data(), text.size());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }

    std::vector<uint8_t> bytes;

private:
    StreamBuilder& Raw(const void* data, size_t size)
    {
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
        return *this;
    }
};

namespace resources_test
{
#define VX_RESOURCES_TEST_ASSET(Name, Base, classID)                       \
    class Name : public Base                                                \
    {                                                                       \
        VX_DECLARE_OBJECT(Name, Base, classID, false)                       \
    public:                                                                 \
        Name(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {} \
    };

VX_RESOURCES_TEST_ASSET(Texture2D, NamedObject, 28)
VX_RESOURCES_TEST_ASSET(Font, NamedObject, 128)
VX_RESOURCES_TEST_ASSET(Shader, NamedObject, 48)
VX_RESOURCES_TEST_ASSET(MeshFilter, Vexel::Component, 33)
#undef VX_RESOURCES_TEST_ASSET

inline void RegisterTestAssets()
{
    Texture2D::RegisterClass();
    Font::RegisterClass();
    Shader::RegisterClass();
    MeshFilter::RegisterClass();
}
}  // namespace resources_test
