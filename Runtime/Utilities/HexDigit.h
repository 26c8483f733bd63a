// The value of one hexadecimal digit: the one reader of hex digits for the
// texts the engine and everything above it take apart (URL and field
// escapes, colours, JSON's \u escapes, stored bytes).
#pragma once

// 0 to 15 for '0' to '9', 'a' to 'f' and 'A' to 'F'; -1 for any other
// character, so a caller tells a bad digit from a zero.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two digits, high first, as a byte; -1 when either is no digit.
constexpr int HexByteValue(char high, char low)
{
    const int h = HexDigitValue(high);
    const int l = HexDigitValue(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}
