// WWWForm: a builder of request bodies from named fields. Without binary
// fields the body is URL-encoded name=value pairs; with one it is a
// multipart form-data body split by the form's random 40-character
// boundary. The caller chooses the request's content type.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/TextEncoding.h"

namespace VexelEngine
{
class WWWForm : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(WWWForm, vx::ScriptObject)

    typedef vx::Ref<vx::Array<uint8_t>> ByteArray;

    WWWForm();

    // A null value leaves the form unchanged and raises ArgumentException.
    void AddField(const vx::String& fieldName, const vx::String& value) { AddField(fieldName, value, vx::Encoding::UTF8()); }
    void AddField(const vx::String& fieldName, const vx::String& value, const vx::Encoding& e);
    // Null contents raise NullReferenceException (after the form has turned
    // multipart). The contents are held, not copied, until the body is built.
    void AddBinaryData(const vx::String& fieldName, const ByteArray& contents)
    {
        AddBinaryData(fieldName, contents, vx::String(), vx::String());
    }
    void AddBinaryData(const vx::String& fieldName, const ByteArray& contents, const vx::String& fileName,
                       const vx::String& mimeType);
    ByteArray data() const;

    const std::vector<uint8_t>& boundary() const { return m_Boundary; }

private:
    std::vector<uint8_t> URLEncodedBody() const;
    std::vector<uint8_t> MultipartBody() const;

    std::vector<ByteArray> m_FormData;
    std::vector<vx::String> m_FieldNames;
    std::vector<vx::String> m_FileNames;
    std::vector<vx::String> m_Types;
    std::vector<uint8_t> m_Boundary;
    bool m_ContainsFiles = false;
};
}
