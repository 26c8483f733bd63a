// DataProcF framing: how a builder makes its request (check key and time,
// payload, frame, port, transport), the reply check that turns every
// failure into the status "C", and how parsers read reply fields.
#include <algorithm>
#include <cmath>
#include <string>

#include "Game/DataProcF.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/Messages/MessageLayout.h"
#include "Game/MsgBoxF.h"
#include "Game/NetF.h"
#include "Game/TxtF.h"
#include "Runtime/Utilities/LogAssert.h"

// --- Building a request ---------------------------------------------------

void DataProcF::NewCheckKey()
{
    // One key and time pair serves the whole class. Check writes it into the message, CheckReply
    // compares the reply with it and DataProcess clears it. A second request replaces the pair, so
    // a late reply that carries the first key ends as "C".
    gConnectCheckKey = PubF::RndStrNo();
    gConnectTime = PubF::DateToStr(DateTime::UtcNow());
}

DataProcF::Payload& DataProcF::Payload::At(int32_t position, const vx::String& value)
{
    // A position set twice or out of order is a builder's mistake: the
    // message would not be the one its layout names.
    Assert(position > count);
    // Skipped positions are filled first, so the value lands exactly on its position. With count
    // 1, At(4, v) adds two fillers for positions 2 and 3, then v, and count becomes 4.
    End(position - 1);
    text += value + PubF::gSep;
    count = std::max(count, position);
    return *this;
}

DataProcF::Payload& DataProcF::Payload::At(int32_t position, int64_t value) { return At(position, PubF::CStr(value)); }

DataProcF::Payload& DataProcF::Payload::Check(int32_t position)
{
    // Takes two positions: the key at position and the time right after it. The next At must
    // therefore use position + 2 or higher.
    return At(position, gConnectCheckKey).At(position + 1, gConnectTime);
}

DataProcF::Payload& DataProcF::Payload::End(int32_t fields)
{
    // Fillers are random short numbers rather than empty fields. Nothing is added when count has
    // already reached fields.
    for (; count < fields; ++count)
        text += PubF::RndShortStrNo() + PubF::gSep;
    return *this;
}

vx::String DataProcF::Frame(const vx::String& sendCode, const Payload& payload)
{
    // Only the payload is encoded. The send code stays readable in front of it, and gInd closes
    // the frame.
    return sendCode + PubF::gSep + PubF::EncodeStr(payload.text) + PubF::gInd;
}

int32_t DataProcF::ChoosePort(int32_t& field, int32_t base, int32_t spread)
{
    // 0 means that no port has been chosen yet. A draw of 0.37 with spread 10 gives 3.7, cut to 3,
    // so the port is base + 3. The caller's field keeps it, and later requests through that field
    // use the same port.
    if (field == 0)
        field = int32_t(float(base) + PubF::Int(vx::Variant(PubF::Rnd() * float(spread))));
    return field;
}

void DataProcF::Send(const vx::String& sendCode, const Payload& payload, const vx::String& address,
                     int32_t& portField, int32_t portBase, float timeout)
{
    const vx::String frame = Frame(sendCode, payload);
    const int32_t port = ChoosePort(portField, portBase);
    NetF::NetConnect(address, port, frame, timeout);
}

void DataProcF::TakeDeviceID()
{
    // The identifier is a callback that may be unset, in which case the device id becomes empty
    // text. At most 100 characters are kept.
    const auto& identifier = GetGameEngine().deviceUniqueIdentifier;
    PubF::gDeviceID = PubF::Left(identifier ? identifier() : vx::String(""), 100);
}

void DataProcF::LogPayload(const char* label, const vx::String& payload)
{
    // Only the number of fields reaches the log, not their values.
    const int32_t fields = PubF::getData2(payload, PubF::gSep)->Count();
    LogString(std::string(label) + "<" + std::to_string(fields) + " fields>");
}

// --- The reply check --------------------------------------------------------

vx::String DataProcF::CheckReply(const vx::String& received, int32_t lErrorNo)
{
    // The made-up reply has the same form as a real one, a status and a separator, so Status can
    // split it and the parser needs no separate error path.
    if (lErrorNo != 0)
        return vx::String("C") + PubF::gSep;
    // Positions count from 1, so a result below 1 means the end mark is absent and the reply did
    // not arrive whole.
    if (PubF::inStr(received, PubF::gInd) < 1)
    {
        LogString("Check Key Error");
        return vx::String("C") + PubF::gSep;
    }
    LogString("PubF.inStr(NetF.gNetReceiveStr, PubF.gInd)");
    const vx::String text = PubF::Left(received, PubF::Len(received) - PubF::Len(PubF::gInd));
    PubF::gGDArr = PubF::getData(text, PubF::gSep);
    const vx::String replyCode = (*PubF::gGDArr)[0];
    const vx::String scrambled = (*PubF::gGDArr)[1];
    // The scrambled body is the game's payload: its size only.
    LogString("lData=<" + std::to_string(scrambled.Length()) + " characters>");
    const vx::String body = PubF::DecodeStr(scrambled);
    // The body is taken apart from the front: each split gives one leading field in element 0 and
    // the remainder in element 1. The order is key, time, then the rest, which begins with the
    // status.
    PubF::gGDArr = PubF::getData(body, PubF::gSep);
    const vx::String key = (*PubF::gGDArr)[0];
    PubF::gGDArr = PubF::getData((*PubF::gGDArr)[1], PubF::gSep);
    const vx::String time = (*PubF::gGDArr)[0];
    const vx::String rest = (*PubF::gGDArr)[1];
    // A reply to another request fails without a log line.
    if (PubF::Left(replyCode, 3) != PubF::Left(gConnectType, 3))
        return vx::String("C") + PubF::gSep;
    // The time is compared as text: its fixed-width form sorts in time
    // order. Both sides tell it in UTC, so the zones of device and server
    // do not matter.
    if (key != gConnectCheckKey || time.View() < PubF::DateToStr(DateTime::UtcNow()).View())
    {
        LogString("Check Key Error");
        return vx::String("C") + PubF::gSep;
    }
    return rest;
}

void DataProcF::DataProcess(const vx::String&, int32_t lErrorNo)
{
    // After a network error the receive buffer is not read. CheckReply answers "C" from the error
    // number alone.
    const vx::String working = CheckReply(lErrorNo == 0 ? NetF::gNetReceiveStr() : vx::String(""), lErrorNo);
    // Cleared after the comparison but before the parser runs, so that a request started inside a
    // parser would keep its own new key.
    gConnectCheckKey = "";
    gConnectTime = "";
    CallParser(gConnectType, working);
}

// --- Reading a reply ----------------------------------------------------------

vx::String DataProcF::Status(const vx::String& lData)
{
    // Splits off the status and leaves the fields, still joined, in element 1 of gGDArr. The order
    // is Status, SplitFields, then the Field readers, which all work on gArr.
    PubF::gGDArr = PubF::getData(lData, PubF::gSep);
    return (*PubF::gGDArr)[0];
}

void DataProcF::SplitFields() { PubF::gArr = PubF::getData2((*PubF::gGDArr)[1], PubF::gSep); }

// A negative position means an absent field and reads as 0. The text readers return empty text for
// it.
double DataProcF::FieldNumber(int32_t i) { return i < 0 ? 0 : PubF::ArrayNum(PubF::gArr, i); }
int32_t DataProcF::FieldInt(int32_t i) { return vx::Variant(FieldNumber(i)).ToInt32(); }
int64_t DataProcF::FieldLong(int32_t i) { return vx::Variant(FieldNumber(i)).ToInt64(); }
vx::String DataProcF::FieldText(int32_t i) { return i < 0 ? vx::String("") : PubF::ArrayStr(PubF::gArr, i, false); }
vx::String DataProcF::FieldName(int32_t i) { return i < 0 ? vx::String("") : PubF::ArrayStr(PubF::gArr, i, true); }

vx::String DataProcF::FieldMinutes(int32_t i)
{
    const double minutes = FieldNumber(i);
    // Zero minutes gives empty text here, whereas FieldMinutesFromNow turns zero into the current
    // time.
    if (minutes == 0 || std::isnan(minutes))
        return "";
    return PubF::DateToStr(AddMinutes(DateTime::Now(), minutes));
}

vx::String DataProcF::FieldMinutesFromNow(int32_t i)
{
    return PubF::DateToStr(AddMinutes(DateTime::Now(), FieldNumber(i)));
}

vx::String DataProcF::HourAhead() { return PubF::DateToStr(AddMinutes(DateTime::Now(), 60)); }

bool DataProcF::FieldIsNumber(int32_t i)
{
    double value = 0;
    // Parsers use this to tell a real 0 from a field that is absent or not numeric, before they
    // change coins or lists. Infinity and NaN are refused too.
    return i >= 0 && i < PubF::gArr->Count() && PubF::TryVal(FieldText(i), value) && std::isfinite(value);
}

DateTime DataProcF::AddMinutes(DateTime when, double minutes)
{
    // Ticks of 9999-12-31 23:59:59, the last moment dates can name.
    constexpr double kLastTicks = 3155378975990000000.0;
    if (!std::isfinite(minutes))
        return when;
    // 60 minutes adds 36,000,000,000 ticks. A double near today's tick count moves in steps of 128
    // ticks, about 13 microseconds, which does not matter for dates kept to the second.
    const double ticks = double(when.ticks) + minutes * 60.0 * double(DateTime::kTicksPerSecond);
    DateTime result;
    // The limits are applied before the cast, because converting a double outside the range of
    // int64_t is undefined in C++.
    result.ticks = ticks <= 0 ? 0 : ticks >= kLastTicks ? int64_t(kLastTicks) : int64_t(ticks);
    return result;
}

void DataProcF::RefuseReply(const char* code, const char* why)
{
    // The log gets the message code and the reason, while the player sees the ordinary disconnect
    // text. The caller has to return by itself afterwards.
    LogString(std::string("Reply refused: ") + code + " " + why);
    ShowMessage(TxtF::MSG_Disconnect);
}

void DataProcF::ShowMessage(const vx::String& text) { MsgBoxF::ShowInfo(text); }

void DataProcF::ShowVersion()
{
    // Splits the fields itself, so a "V" branch can call it straight after Status.
    SplitFields();
    using V = messages::VersionRefusal;
    ShowMessage(FieldName(V::kText) + " (ver. " + FieldName(V::kVersion) + ")");
    HorseInfoF::gGetVersion = true;
}

void DataProcF::ReloadCredits()
{
    // Holds references to the current reply's arrays while the credits are loaded and puts them
    // back afterwards, so the parser can go on reading its fields even if the load replaces the
    // globals.
    const vx::Ref<GameArray> fields = PubF::gArr;
    const vx::Ref<vx::Array<vx::String>> halves = PubF::gGDArr;
    HorseInfoF::getUserCredits();
    PubF::gArr = fields;
    PubF::gGDArr = halves;
}

void DataProcF::SaveProfile(bool reEncode)
{
    // DataSave comes last, after the separate parts have been saved. Callers set every changed
    // value before calling this.
    HorseInfoF::SaveUserInfo();
    if (reEncode)
        HorseInfoF::ReEncodeData();
    HorseInfoF::SaveSecurityInfo();
    HorseInfoF::SaveSystemInfo();
    HorseInfoF::DataSave();
}
