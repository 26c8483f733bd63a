// The script side of web requests that needs no transfer: URL and
// quoted-printable escaping, form bodies in both layouts, the response
// header parser, URL escaping, header flattening and the text encodings.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/TextEncoding.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptAPI/VexelEngine/WWW.h"
#include "ScriptAPI/VexelEngine/WWWForm.h"
#include "ScriptAPI/VexelEngine/WWWTranscoder.h"
#include "Tests/ScriptAPI/VexelEngine/ServiceTestSupport.h"

namespace
{
namespace VE = VexelEngine;

std::string TextOf(const VE::WWWForm::ByteArray& bytes) { return std::string(bytes->begin(), bytes->end()); }

VE::WWWForm::ByteArray BytesOf(const std::string& text)
{
    VE::WWWForm::ByteArray bytes = vx::New<vx::Array<uint8_t>>(int(text.size()));
    std::copy(text.begin(), text.end(), bytes->begin());
    return bytes;
}

const std::string kPngSignature = "\x89PNG\r\n\x1A\n";
}

TEST(WWWTranscoderTest, URLAndQuotedPrintableEncodingEscapeTheirOwnSets)
{
    struct Case
    {
        const char* input;
        const char* url;
        const char* qp;
    };
    const Case cases[] = {
        {"a b+c/\xC3\xA9~", "a+b%2bc%2f%c3%a9~", "a_b=2Bc/=C3=A9~"},
        {"100% (sure)*~", "100%25+(sure)*~", "100=25_(sure)*~"},
        {"tab\there", "tab%09here", "tab=09here"},
        {"", "", ""},
        {"'\"@/_=", "%27%22%40%2f_%3d", "=27=22@/=5F=3D"},
        {"line\r\n\x7F", "line%0d%0a%7f", "line=0D=0A=7F"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.url, VE::WWWTranscoder::URLEncode(vx::String(c.input)).ToUTF8());
        EXPECT_EQ(c.qp, VE::WWWTranscoder::QPEncode(vx::String(c.input)).ToUTF8());
    }
}

TEST(WWWTranscoderTest, SevenBitCleanMeansPrintableASCIIOnly)
{
    EXPECT_TRUE(VE::WWWTranscoder::SevenBitClean(vx::String("plain text ~")));
    EXPECT_TRUE(VE::WWWTranscoder::SevenBitClean(VE::WWWTranscoder::Bytes()));
    for (const char* text : {"a\tb", "a\nb", "\x7F", "\xC3\xA9"})
        EXPECT_FALSE(VE::WWWTranscoder::SevenBitClean(vx::String(text))) << text;
}

TEST(WWWFormTest, AFormOfTextFieldsIsURLEncodedInOrder)
{
    VE::WWWForm form;
    EXPECT_EQ("", TextOf(form.data()));
    form.AddField(vx::String("user name"), vx::String("a&b c"));
    form.AddField(vx::String("city"), vx::String("Z\xC3\xBCrich"));
    form.AddField(vx::String("city"), vx::String("again"));
    EXPECT_EQ("user+name=a%26b+c&city=Z%c3%bcrich&city=again", TextOf(form.data()));
    // Latin-1 bytes for the value, UTF-8 for the name.
    VE::WWWForm latin;
    latin.AddField(vx::String("\xC3\xA9"), vx::String("\xC3\xA9"), vx::Encoding::GetEncoding(vx::String("latin1")));
    EXPECT_EQ("%c3%a9=%e9", TextOf(latin.data()));
}

TEST(WWWFormTest, AFailedAddLeavesTheFormAsItWas)
{
    VE::WWWForm form;
    form.AddField(vx::String("a"), vx::String("1"));
    EXPECT_THROW(form.AddField(vx::String("b"), vx::String()), vx::ArgumentException);
    EXPECT_EQ("a=1", TextOf(form.data()));
    // Null contents: the form is multipart from then on, with its one field.
    EXPECT_THROW(form.AddBinaryData(vx::String("c"), nullptr), vx::NullReferenceException);
    const std::string body = TextOf(form.data());
    EXPECT_NE(std::string::npos, body.find("name=\"a\"\r\n\r\n1"));
    EXPECT_EQ(std::string::npos, body.find("name=\"c\""));
}

TEST(WWWFormTest, ABinaryFieldMakesAMultipartBodyWithTheFormsBoundary)
{
    VE::WWWForm form;
    form.AddField(vx::String("name"), vx::String("Ann"));
    form.AddBinaryData(vx::String("photo"), BytesOf(kPngSignature + "x"));
    form.AddBinaryData(vx::String("raw"), BytesOf(kPngSignature));
    form.AddBinaryData(vx::String("given"), BytesOf("z"), vx::String("f.bin"), vx::String("text/x"));
    const std::string boundary(form.boundary().begin(), form.boundary().end());
    const std::string expected =
        "\r\n--" + boundary + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n" +
        "Content-disposition: form-data; name=\"name\"\r\n\r\nAnn" + "\r\n--" + boundary +
        "\r\nContent-Type: image/png\r\nContent-disposition: form-data; name=\"photo\"; filename=\"photo.png\"\r\n\r\n" +
        kPngSignature + "x" + "\r\n--" + boundary +
        "\r\nContent-Type: application/octet-stream\r\nContent-disposition: form-data; name=\"raw\"; "
        "filename=\"raw.dat\"\r\n\r\n" +
        kPngSignature + "\r\n--" + boundary +
        "\r\nContent-Type: text/x\r\nContent-disposition: form-data; name=\"given\"; filename=\"f.bin\"\r\n\r\nz" +
        "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(expected, TextOf(form.data()));
    EXPECT_EQ(expected, TextOf(form.data()));
}

TEST(WWWFormTest, NamesThatAreNotPlainASCIIBecomeEncodedWords)
{
    struct Case
    {
        const char* name;
        const char* written;
    };
    const Case cases[] = {
        {"Gr\xC3\xB6\xC3\x9F" "e", "=?utf-8?Q?Gr=C3=B6=C3=9Fe?="},
        {"a=?b", "=?utf-8?Q?a=3D=3Fb?="},
        {"plain name", "plain name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        VE::WWWForm form;
        form.AddBinaryData(vx::String(c.name), BytesOf("1"));
        EXPECT_NE(std::string::npos, TextOf(form.data()).find(std::string("name=\"") + c.written + "\"")) << TextOf(form.data());
    }
}

TEST(WWWFormTest, BoundariesAreFortyLettersOrDigitsAndDifferBetweenForms)
{
    VE::WWWForm first;
    VE::WWWForm second;
    EXPECT_EQ(40u, first.boundary().size());
    EXPECT_NE(first.boundary(), second.boundary());
    for (const uint8_t c : first.boundary())
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << int(c);
}

TEST(WWWHeaderParseTest, LinesSplitAtColonAndSpaceWithUpperCaseKeys)
{
    struct Case
    {
        const char* text;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {"Content-Length: 10\nX-A:b\n", {{"CONTENT-LENGTH", "10"}}},
        {"Set-Cookie: one\r\nSet-Cookie: two\r\n", {{"SET-COOKIE", "two"}}},
        {"HTTP/1.1 200 OK\rA: 1\n\nHTTP/1.1 404 No\n", {{"STATUS", "HTTP/1.1 200 OK"}, {"A", "1"}}},
        {"A:  spaced value \n", {{"A", " spaced value "}}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::map<std::string, std::string> parsed;
        for (const auto& [key, value] : VE::WWW::ParseHTTPHeaderString(vx::String(c.text)))
            parsed[key] = value.ToUTF8();
        EXPECT_EQ(c.expected, parsed);
    }
    try
    {
        VE::WWW::ParseHTTPHeaderString(vx::String());
        FAIL() << "no exception";
    }
    catch (const vx::ArgumentException& exception)
    {
        EXPECT_EQ("input was null to ParseHTTPHeaderString", exception.GetMessage().ToUTF8());
    }
}

TEST(WWWEscapeTest, EscapeURLKeepsNullAndEmptyAndEscapesTheRest)
{
    EXPECT_TRUE(VE::WWW::EscapeURL(vx::String()).IsNull());
    EXPECT_EQ(u"", VE::WWW::EscapeURL(vx::String("")).View());
    EXPECT_FALSE(VE::WWW::EscapeURL(vx::String("")).IsNull());
    EXPECT_EQ("a+b%2fc", VE::WWW::EscapeURL(vx::String("a b/c")).ToUTF8());
    EXPECT_TRUE(VE::WWW::EscapeURL(vx::String("a"), nullptr).IsNull());
}

TEST(WWWEscapeTest, FlattenedHeadersAlternateNamesAndValues)
{
    EXPECT_FALSE(VE::WWW::FlattenedHeadersFrom(nullptr));
    const VE::WWW::HeaderDictionary headers = {{vx::String("B"), vx::String("2")}, {vx::String("A"), vx::String("1")}};
    const vx::Ref<vx::Array<vx::String>> flat = VE::WWW::FlattenedHeadersFrom(&headers);
    ASSERT_EQ(4, flat->Length());
    EXPECT_EQ("B", (*flat)[0].ToUTF8());
    EXPECT_EQ("2", (*flat)[1].ToUTF8());
    EXPECT_EQ("A", (*flat)[2].ToUTF8());
    EXPECT_EQ("1", (*flat)[3].ToUTF8());
}

TEST(TextEncodingTest, NamesFindTheirEncodingsAndUnknownOnesRaise)
{
    EXPECT_EQ(&vx::Encoding::UTF8(), &vx::Encoding::GetEncoding(vx::String(" UTF-8 ")));
    EXPECT_EQ(&vx::Encoding::ASCII(), &vx::Encoding::GetEncoding(vx::String("us-ascii")));
    EXPECT_STREQ("iso-8859-1", vx::Encoding::GetEncoding(vx::String("ISO-8859-1")).WebName());
    EXPECT_THROW(vx::Encoding::GetEncoding(vx::String("utf-8\"")), vx::ArgumentException);
    EXPECT_THROW(vx::Encoding::GetEncoding(vx::String()), vx::ArgumentException);
    const uint8_t latin[] = {'c', 'a', 'f', 0xE9};
    EXPECT_EQ(u"caf\u00e9", vx::Encoding::GetEncoding(vx::String("latin1")).GetString(latin, 4).View());
    EXPECT_EQ(u"caf?", vx::Encoding::ASCII().GetString(latin, 4).View());
    EXPECT_EQ(std::vector<uint8_t>({'?', 'a'}), vx::Encoding::ASCII().GetBytes(vx::String("\xC3\xA9" "a")));
}

namespace
{
// The registered method of that name whose parameters have these kinds.
const vx::MethodInfo* WebScriptMethod(const vx::ScriptClass& klass, const char* name,
                                      std::initializer_list<vx::TypeKind> kinds)
{
    for (const vx::MethodInfo& method : klass.methods)
    {
        if (method.name != name || method.parameters.size() != kinds.size())
            continue;
        if (std::equal(kinds.begin(), kinds.end(), method.parameters.begin(),
                       [](vx::TypeKind kind, const vx::TypeInfo& parameter) { return parameter.kind == kind; }))
            return &method;
    }
    return nullptr;
}

// Calls a registered method as script code does; the thrown script
// exception's class name, or "" when none was thrown.
std::string WebScriptCall(const vx::MethodInfo* method, const vx::Ref<vx::ScriptObject>& self,
                          std::initializer_list<vx::Ref<vx::ScriptObject>> arguments,
                          vx::Ref<vx::ScriptObject>* result = nullptr)
{
    EXPECT_NE(nullptr, method);
    if (method == nullptr)
        return "no method";
    ScriptingInvocation invocation(method);
    invocation.object = self;
    size_t i = 0;
    for (const vx::Ref<vx::ScriptObject>& argument : arguments)
    {
        if (method->parameters[i++].kind == vx::kTypeString)
            invocation.AddString(vx::RefCast<vx::StringObject>(argument));
        else
            invocation.AddArray(vx::RefCast<vx::ArrayObject>(argument));
    }
    ScriptingExceptionPtr thrown;
    vx::Ref<vx::ScriptObject> value = invocation.Invoke(&thrown);
    if (result != nullptr)
        *result = value;
    return thrown.IsNull() ? std::string() : thrown->GetScriptClass().name;
}

vx::Ref<vx::ScriptObject> WebScriptText(const char* utf8) { return vx::String(utf8).Object(); }

bool WebScriptBoolean(const vx::Ref<vx::ScriptObject>& boxed)
{
    const vx::Ref<vx::BoxedObject> value = vx::RefCast<vx::BoxedObject>(boxed);
    EXPECT_TRUE(value);
    return value && *static_cast<const uint8_t*>(value->Data()) != 0;
}
}

TEST(WWWFormScriptTest, ScriptsBuildBothBodiesThroughTheRegisteredMembers)
{
    const vx::ScriptClass& klass = VE::WWWForm::StaticScriptClass();
    EXPECT_EQ("VexelEngine", klass.nameSpace);
    ASSERT_NE(nullptr, klass.factory);
    vx::Ref<vx::ScriptObject> form = klass.factory();
    const vx::MethodInfo* addField = WebScriptMethod(klass, "AddField", {vx::kTypeString, vx::kTypeString});
    EXPECT_EQ("", WebScriptCall(addField, form, {WebScriptText("user name"), WebScriptText("a&b c")}));
    EXPECT_EQ("", WebScriptCall(addField, form, {WebScriptText("city"), WebScriptText("Zürich")}));
    const vx::MethodInfo* getData = WebScriptMethod(klass, "get_data", {});
    vx::Ref<vx::ScriptObject> body;
    EXPECT_EQ("", WebScriptCall(getData, form, {}, &body));
    ASSERT_TRUE(vx::RefCast<vx::Array<uint8_t>>(body));
    EXPECT_EQ("user+name=a%26b+c&city=Z%c3%bcrich", TextOf(vx::RefCast<vx::Array<uint8_t>>(body)));

    // A null value changes nothing.
    EXPECT_EQ("ArgumentException", WebScriptCall(addField, form, {WebScriptText("x"), nullptr}));
    EXPECT_EQ("", WebScriptCall(getData, form, {}, &body));
    EXPECT_EQ("user+name=a%26b+c&city=Z%c3%bcrich", TextOf(vx::RefCast<vx::Array<uint8_t>>(body)));

    const vx::MethodInfo* addBinary = WebScriptMethod(klass, "AddBinaryData", {vx::kTypeString, vx::kTypeArray});
    const vx::MethodInfo* addNamedBinary = WebScriptMethod(
        klass, "AddBinaryData", {vx::kTypeString, vx::kTypeArray, vx::kTypeString, vx::kTypeString});
    EXPECT_EQ("", WebScriptCall(addBinary, form, {WebScriptText("photo"), BytesOf(kPngSignature + "!")}));
    EXPECT_EQ("", WebScriptCall(addNamedBinary, form,
                                {WebScriptText("notes"), BytesOf("hi"), WebScriptText("n.txt"), WebScriptText("text/x")}));
    EXPECT_EQ("", WebScriptCall(getData, form, {}, &body));
    const std::string multipart = TextOf(vx::RefCast<vx::Array<uint8_t>>(body));
    EXPECT_EQ(0u, multipart.find("\r\n--"));
    EXPECT_NE(std::string::npos, multipart.find("name=\"photo\"; filename=\"photo.png\""));
    EXPECT_NE(std::string::npos, multipart.find("Content-Type: image/png"));
    EXPECT_NE(std::string::npos, multipart.find("name=\"notes\"; filename=\"n.txt\"\r\n\r\nhi\r\n--"));
    EXPECT_NE(std::string::npos, multipart.find("Content-Type: text/x"));
}

TEST(WWWFormScriptTest, NullContentsRaiseAndTheFormIsMultipartFromThen)
{
    const vx::ScriptClass& klass = VE::WWWForm::StaticScriptClass();
    vx::Ref<vx::ScriptObject> form = klass.factory();
    EXPECT_EQ("", WebScriptCall(WebScriptMethod(klass, "AddField", {vx::kTypeString, vx::kTypeString}), form,
                                {WebScriptText("a"), WebScriptText("b")}));
    EXPECT_EQ("NullReferenceException",
              WebScriptCall(WebScriptMethod(klass, "AddBinaryData", {vx::kTypeString, vx::kTypeArray}), form,
                            {WebScriptText("file"), nullptr}));
    vx::Ref<vx::ScriptObject> body;
    EXPECT_EQ("", WebScriptCall(WebScriptMethod(klass, "get_data", {}), form, {}, &body));
    const std::string text = TextOf(vx::RefCast<vx::Array<uint8_t>>(body));
    EXPECT_EQ(0u, text.find("\r\n--"));
    EXPECT_EQ(std::string::npos, text.find("file"));
}

TEST(WWWTranscoderScriptTest, ScriptsEscapeTextAndBytesThroughTheRegisteredMembers)
{
    const vx::ScriptClass& klass = VE::WWWTranscoder::StaticScriptClass();
    EXPECT_EQ("VexelEngine", klass.nameSpace);
    vx::Ref<vx::ScriptObject> result;
    struct TextCase
    {
        const char* method;
        const char* input;
        const char* expected;
    };
    const TextCase cases[] = {
        {"URLEncode", "a b+%~", "a+b%2b%25~"},
        {"URLEncode", "Zürich", "Z%c3%bcrich"},
        {"QPEncode", "a=_ b?", "a=3D=5F_b=3F"},
        {"QPEncode", "Größe", "Gr=C3=B6=C3=9Fe"},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + c.input);
        EXPECT_EQ("", WebScriptCall(WebScriptMethod(klass, c.method, {vx::kTypeString}), nullptr,
                                    {WebScriptText(c.input)}, &result));
        EXPECT_EQ(c.expected, vx::String(vx::RefCast<vx::StringObject>(result)).ToUTF8());
    }

    const vx::MethodInfo* urlBytes = WebScriptMethod(klass, "URLEncode", {vx::kTypeArray});
    EXPECT_EQ("", WebScriptCall(urlBytes, nullptr, {BytesOf("x=1&y 2")}, &result));
    EXPECT_EQ("x%3d1%26y+2", TextOf(vx::RefCast<vx::Array<uint8_t>>(result)));
    EXPECT_EQ("NullReferenceException", WebScriptCall(urlBytes, nullptr, {nullptr}));

    struct CleanCase
    {
        std::string bytes;
        bool clean;
    };
    const CleanCase clean[] = {{"", true}, {"plain ~", true}, {"tab\there", false}, {"\x7f", false}, {"\xc3\xbc", false}};
    const vx::MethodInfo* cleanBytes = WebScriptMethod(klass, "SevenBitClean", {vx::kTypeArray});
    const vx::MethodInfo* cleanText = WebScriptMethod(klass, "SevenBitClean", {vx::kTypeString});
    for (const CleanCase& c : clean)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ("", WebScriptCall(cleanBytes, nullptr, {BytesOf(c.bytes)}, &result));
        EXPECT_EQ(c.clean, WebScriptBoolean(result));
        EXPECT_EQ("", WebScriptCall(cleanText, nullptr, {WebScriptText(c.bytes.c_str())}, &result));
        EXPECT_EQ(c.clean, WebScriptBoolean(result));
    }
    EXPECT_EQ("NullReferenceException", WebScriptCall(cleanBytes, nullptr, {nullptr}));
}
