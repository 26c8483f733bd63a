// WWWForm's two body layouts (see WWWForm.h).
#include "ScriptAPI/VexelEngine/WWWForm.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "ScriptAPI/VexelEngine/WWWTranscoder.h"

namespace VexelEngine
{
namespace
{
const uint8_t kFormPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

void AppendFormText(std::vector<uint8_t>& body, const char* ascii)
{
    for (const char* c = ascii; *c != '\0'; ++c)
        body.push_back(uint8_t(*c));
}

void AppendFormBytes(std::vector<uint8_t>& body, const std::vector<uint8_t>& bytes)
{
    body.insert(body.end(), bytes.begin(), bytes.end());
}

// A name that is not plain printable ASCII, or that could be read as an
// encoded word itself, goes out as a quoted-printable encoded word.
vx::String HeaderSafe(const vx::String& name)
{
    const vx::Encoding& utf8 = vx::Encoding::UTF8();
    if (WWWTranscoder::SevenBitClean(name, utf8) && name.ToUTF8().find("=?") == std::string::npos)
        return name;
    return vx::String(std::string("=?") + utf8.HeaderName() + "?Q?" + WWWTranscoder::QPEncode(name, utf8).ToUTF8() +
                      "?=");
}
}

WWWForm::WWWForm()
{
    m_Boundary.reserve(40);
    for (int i = 0; i < 40; ++i)
    {
        int n = Random::Range(48, 110);
        if (n > 57)
            n += 7;
        if (n > 90)
            n += 6;
        m_Boundary.push_back(uint8_t(n));
    }
}

void WWWForm::AddField(const vx::String& fieldName, const vx::String& value, const vx::Encoding& e)
{
    // Encoded before anything is appended: a failure leaves the lists alike.
    std::vector<uint8_t> bytes = e.GetBytes(value);
    ByteArray data = vx::New<vx::Array<uint8_t>>(int(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), data->begin());
    m_FieldNames.push_back(fieldName);
    m_FileNames.push_back(vx::String());
    m_FormData.push_back(std::move(data));
    m_Types.push_back(vx::String(std::string("text/plain; charset=\"") + e.WebName() + "\""));
}

void WWWForm::AddBinaryData(const vx::String& fieldName, const ByteArray& contents, const vx::String& fileName,
                            const vx::String& mimeType)
{
    m_ContainsFiles = true;
    if (!contents)
        throw vx::NullReferenceException(vx::String("Object reference not set to an instance of an object"));
    bool isPng = contents->Length() > 8;
    for (int i = 0; isPng && i < 8; ++i)
        isPng = (*contents)[i] == kFormPngSignature[i];
    const std::string name = fieldName.ToUTF8();
    m_FieldNames.push_back(fieldName);
    m_FileNames.push_back(fileName.IsNull() ? vx::String(name + (isPng ? ".png" : ".dat")) : fileName);
    m_FormData.push_back(contents);
    m_Types.push_back(mimeType.IsNull() ? vx::String(isPng ? "image/png" : "application/octet-stream") : mimeType);
}

WWWForm::ByteArray WWWForm::data() const
{
    const std::vector<uint8_t> body = m_ContainsFiles ? MultipartBody() : URLEncodedBody();
    ByteArray result = vx::New<vx::Array<uint8_t>>(int(body.size()));
    std::copy(body.begin(), body.end(), result->begin());
    return result;
}

std::vector<uint8_t> WWWForm::URLEncodedBody() const
{
    std::vector<uint8_t> body;
    body.reserve(1024);
    for (size_t i = 0; i < m_FieldNames.size(); ++i)
    {
        const std::vector<uint8_t> name = WWWTranscoder::URLEncode(vx::Encoding::UTF8().GetBytes(m_FieldNames[i]));
        const std::vector<uint8_t> value =
            WWWTranscoder::URLEncode(std::vector<uint8_t>(m_FormData[i]->begin(), m_FormData[i]->end()));
        if (i > 0)
            body.push_back('&');
        AppendFormBytes(body, name);
        body.push_back('=');
        AppendFormBytes(body, value);
    }
    return body;
}

std::vector<uint8_t> WWWForm::MultipartBody() const
{
    const vx::Encoding& utf8 = vx::Encoding::UTF8();
    std::vector<uint8_t> body;
    body.reserve(1024);
    for (size_t i = 0; i < m_FieldNames.size(); ++i)
    {
        AppendFormText(body, "\r\n--");
        AppendFormBytes(body, m_Boundary);
        AppendFormText(body, "\r\nContent-Type: ");
        AppendFormBytes(body, utf8.GetBytes(m_Types[i]));
        AppendFormText(body, "\r\nContent-disposition: form-data; name=\"");
        AppendFormBytes(body, utf8.GetBytes(HeaderSafe(m_FieldNames[i])));
        AppendFormText(body, "\"");
        if (!m_FileNames[i].IsNull())
        {
            AppendFormText(body, "; filename=\"");
            AppendFormBytes(body, utf8.GetBytes(HeaderSafe(m_FileNames[i])));
            AppendFormText(body, "\"");
        }
        AppendFormText(body, "\r\n\r\n");
        body.insert(body.end(), m_FormData[i]->begin(), m_FormData[i]->end());
    }
    AppendFormText(body, "\r\n--");
    AppendFormBytes(body, m_Boundary);
    AppendFormText(body, "--\r\n");
    return body;
}

// The members scripts reach; the encoding-taking AddField stays native: no
// script class stands for a text encoding.
VX_REGISTER_CLASS(WWWForm, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_OVERLOAD(AddField, void (WWWForm::*)(const vx::String&, const vx::String&));
    VX_OVERLOAD(AddBinaryData, void (WWWForm::*)(const vx::String&, const WWWForm::ByteArray&));
    VX_OVERLOAD(AddBinaryData, void (WWWForm::*)(const vx::String&, const WWWForm::ByteArray&, const vx::String&,
                                                 const vx::String&));
    VX_METHOD_NAMED(data, "get_data");
}
}
