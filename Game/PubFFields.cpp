// PubF reply fields and UTF-8 digit strings: records are flat texts with a
// separator after every field; names that are not plain printable ASCII
// travel as the decimal digits of their UTF-8 bytes.
#include <string>
#include <vector>

#include "Game/PubF.h"

vx::String PubF::gStrToUTF8(const vx::String& lStr)
{
    const std::string bytes = lStr.ToUTF8();
    if (bytes.empty())
        return "";
    std::string text = std::to_string(bytes.size() - 1) + " ";
    for (unsigned char byte : bytes)
    {
        const std::string digits = "000" + std::to_string(byte);
        text += digits.substr(digits.size() - 3);
    }
    return vx::String(text) + gUTF8;
}

vx::String PubF::gUTF8ToStr(const vx::String& lUTF8Str)
{
    if (inStr(lUTF8Str, gUTF8) < 1)
        return lUTF8Str;
    gGDArr = getData(lUTF8Str, " ");
    const vx::String digits = (*gGDArr)[1];
    const int64_t last = vx::Variant(Val((*gGDArr)[0])).ToInt64();
    // A count beyond the text's own length cannot come from the game's
    // writer; refusing it keeps a corrupt reply from claiming any amount of
    // memory. Smaller shortfalls still read their missing bytes as 0.
    if (last < 0 || last >= Len(lUTF8Str))
        return "";
    std::vector<char> bytes(size_t(last) + 1);
    for (int32_t i = 0; i <= int32_t(last); ++i)
        bytes[size_t(i)] = char(vx::Variant(Val(Mid(digits, 3 * i + 1, 3))).ToInt32() & 0xFF);
    return vx::String(bytes.data(), bytes.size());
}

vx::Ref<vx::Array<vx::String>> PubF::getData(const vx::String& lData, const vx::String& lDelimitor)
{
    auto parts = vx::New<vx::Array<vx::String>>(2);
    const int32_t p = inStr(lData, lDelimitor);
    if (p > 0)
    {
        (*parts)[0] = Left(lData, p - 1);
        (*parts)[1] = Right(lData, Len(lData) - p - Len(lDelimitor) + 1);
    }
    else
    {
        (*parts)[0] = "";
        (*parts)[1] = "";
    }
    return parts;
}

vx::Ref<GameArray> PubF::getData2(const vx::String& lData, const vx::String& lDelimitor)
{
    auto fields = vx::New<GameArray>();
    if (lData.Length() == 0 || lDelimitor.Length() == 0)
        return fields;
    const std::u16string_view text = lData.View();
    const std::u16string_view delimiter = lDelimitor.View();
    // Scans by index; cutting the rest off after each field would copy a
    // long reply once per field.
    for (size_t from = 0, at; (at = text.find(delimiter, from)) != std::u16string_view::npos;
         from = at + delimiter.size())
        fields->Add(vx::String(std::u16string(text.substr(from, at - from))).Object());
    return fields;
}

vx::String PubF::ArrayStr(const vx::Ref<GameArray>& lArr, int32_t lIndex, bool lDecodeUTF8)
{
    if (lIndex >= lArr->Count())
        return "";
    const vx::String element = CStr(vx::Variant((*lArr)[lIndex]));
    return lDecodeUTF8 ? gUTF8ToStr(element) : element;
}

double PubF::ArrayNum(const vx::Ref<GameArray>& lArr, int32_t lIndex)
{
    if (lIndex >= lArr->Count())
        return 0;
    return Val(CStr(vx::Variant((*lArr)[lIndex])));
}
