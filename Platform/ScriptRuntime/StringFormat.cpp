// Composite formatting: the item parser and the text of each argument.
#include "Platform/ScriptRuntime/StringFormat.h"

#include <algorithm>

#include "Platform/ScriptRuntime/Delegate.h"
#include "Platform/ScriptRuntime/NumberFormat.h"
#include "Platform/ScriptRuntime/Reflection.h"

namespace vx
{
namespace
{
// Where the class library stops reading an index or an alignment; a
// longer number makes the item malformed, which also bounds the padding.
constexpr int kNumberLimit = 1000000;

[[noreturn]] void ThrowBadItem() { throw FormatException(String("Input string was not in a correct format.")); }

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The object's own ToString when its class (or a base) registers one; for
// a boxed value, its value type's.
String ObjectText(const Ref<ScriptObject>& object)
{
    const ScriptClass& klass = object->GetScriptClass();
    if (const MethodInfo* method = klass.FindMethod("ToString", 0, kMethodInstanceOnly))
        if (method->returnType.kind == kTypeString)
            return String(RefCast<StringObject>(method->invoke(*method, object.Get(), InvokeArguments{})));
    String text(PrintedTypeName(klass));
    if (const Exception* exception = dynamic_cast<const Exception*>(object.Get()))
        if (exception->GetMessage().Length() > 0)
            text = text + String(": ") + exception->GetMessage();
    return text;
}

// Reads a decimal number of at most kNumberLimit starting at pos; pos ends
// on the first character after it. The text must go on after the number.
int ReadNumber(std::u16string_view text, size_t& pos)
{
    if (pos == text.size() || text[pos] < u'0' || text[pos] > u'9')
        ThrowBadItem();
    int number = 0;
    do
    {
        number = number * 10 + (text[pos] - u'0');
        if (++pos == text.size())
            ThrowBadItem();
    } while (text[pos] >= u'0' && text[pos] <= u'9' && number < kNumberLimit);
    return number;
}

void SkipSpaces(std::u16string_view text, size_t& pos)
{
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
}
}

String FormatValue(const Variant& value, std::u16string_view format)
{
    switch (value.GetType())
    {
    case Variant::kNull: return String(u"");
    case Variant::kBoolean: return String(value.GetBoolean() ? u"True" : u"False");
    case Variant::kInt32: return String(Widen(FormatNumber(value.ToInt32(), format)));
    case Variant::kInt64: return String(Widen(FormatNumber(value.ToInt64(), format)));
    case Variant::kSingle: return String(Widen(FormatNumber(value.ToSingle(), format)));
    case Variant::kDouble: return String(Widen(FormatNumber(value.ToDouble(), format)));
    case Variant::kString: return value.GetString();
    case Variant::kObject: break;
    }
    String text = ObjectText(value.ToObject());
    return text.IsNull() ? String(u"") : text;
}

String FormatComposite(const String& format, std::span<const Variant> args)
{
    if (format.IsNull())
        throw ArgumentNullException(String("format"));
    const std::u16string_view text = format.View();
    std::u16string result;
    result.reserve(text.size() + args.size() * 8);
    size_t pos = 0;
    while (pos < text.size())
    {
        const char16_t c = text[pos++];
        if (c == u'}')
        {
            // Only "}}" may stand outside an item.
            if (pos == text.size() || text[pos] != u'}')
                ThrowBadItem();
            ++pos;
            result.push_back(u'}');
            continue;
        }
        if (c != u'{')
        {
            result.push_back(c);
            continue;
        }
        if (pos < text.size() && text[pos] == u'{')
        {
            ++pos;
            result.push_back(u'{');
            continue;
        }

        // An item: index, optional alignment, optional format string.
        const int index = ReadNumber(text, pos);
        if (size_t(index) >= args.size())
            throw FormatException(
                String("Index (zero based) must be greater than or equal to zero and less than the size of the argument list."));
        SkipSpaces(text, pos);
        bool leftAlign = false;
        int width = 0;
        if (pos < text.size() && text[pos] == u',')
        {
            ++pos;
            SkipSpaces(text, pos);
            if (pos < text.size() && text[pos] == u'-')
            {
                leftAlign = true;
                ++pos;
            }
            width = ReadNumber(text, pos);
        }
        SkipSpaces(text, pos);
        std::u16string itemFormat;
        if (pos < text.size() && text[pos] == u':')
        {
            // Braces inside the format string are doubled; a single "}"
            // ends it.
            for (++pos;; ++pos)
            {
                if (pos == text.size())
                    ThrowBadItem();
                const char16_t f = text[pos];
                if (f == u'{' || f == u'}')
                {
                    if (pos + 1 < text.size() && text[pos + 1] == f)
                        ++pos;
                    else if (f == u'{')
                        ThrowBadItem();
                    else
                        break;
                }
                itemFormat.push_back(f);
            }
        }
        if (pos == text.size() || text[pos] != u'}')
            ThrowBadItem();
        ++pos;

        const String value = FormatValue(args[size_t(index)], itemFormat);
        const size_t padding = size_t(std::max(0, width - value.Length()));
        if (!leftAlign)
            result.append(padding, u' ');
        result.append(value.View());
        if (leftAlign)
            result.append(padding, u' ');
    }
    return String(std::move(result));
}
}
