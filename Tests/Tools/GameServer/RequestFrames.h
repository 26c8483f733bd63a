// Requests of the game server's messages as the game frames them, for the
// server's tests and benchmarks: the payload of a message by the named
// positions of its layout (Game/Messages/), its check key and request
// time, and the log-in's fields.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Messages/AccountMessages.h"
#include "Game/Messages/FriendMessages.h"
#include "Game/Messages/HorseMessages.h"
#include "Game/Messages/KnockoutMessages.h"
#include "Game/Messages/RacingMessages.h"
#include "Game/Messages/RankingMessages.h"
#include "Tools/GameServer/ReplayGuard.h"
#include "Tools/GameServer/ServerProtocol.h"

namespace gameserver
{
namespace msg = messages;
// The request positions of every message's layout, for the tests' requests.
namespace req
{
using LogIn = msg::LogIn::Request;
using Refresh = msg::Refresh::Request;
using RegisterName = msg::RegisterName::Request;
using Location = msg::Location::Request;
using Events = msg::Events::Request;
using Messages = msg::Messages::Request;
using GroupOpen = msg::GroupOpen::Request;
using BuyHorse = msg::BuyHorse::Request;
using ClaimGift = msg::ClaimGift::Request;
using GiftList = msg::GiftList::Request;
using TransferGift = msg::TransferGift::Request;
using CardCode = msg::CardCode::Request;
using DataCheck = msg::DataCheck::Request;
using RaceResult = msg::RaceResult::Request;
using OnlineEntry = msg::OnlineEntry::Request;
using OnlineCard = msg::OnlineCard::Request;
using SavePlan = msg::SavePlan::Request;
using GetPlans = msg::GetPlans::Request;
using Ranking = msg::Ranking::Request;
using ChampRanking = msg::ChampRanking::Request;
using CupRanking = msg::CupRanking::Request;
using HorseChampRanking = msg::HorseChampRanking::Request;
using History = msg::History::Request;
using StartCup = msg::StartCup::Request;
using CupChampRecord = msg::CupChampRecord::Request;
using FriendList = msg::FriendList::Request;
using FriendTimes = msg::FriendTimes::Request;
using FriendAdd = msg::FriendAdd::Request;
using FriendRemove = msg::FriendRemove::Request;
using FriendRegister = msg::FriendRegister::Request;
using Schedule = msg::Schedule::Request;
using Register = msg::Register::Request;
using KnockoutRace = msg::KnockoutRace::Request;
using KnockoutResult = msg::KnockoutResult::Request;
using SemiGroup = msg::SemiGroup::Request;
}

// Request fields by their payload positions (from 1, Game/Messages/); a
// position named twice takes the later value.
using Named = std::vector<std::pair<int, std::string>>;

// The payload fields of message M: the named positions of its layout,
// filler at the others; fields gives another payload length.
template <class M>
std::vector<std::string> PayloadOf(const Named& named, const std::string& filler = "ab",
                                   int fields = M::Request::kFields)
{
    std::vector<std::string> payload(size_t(fields), filler);
    for (const auto& [position, value] : named)
        payload.at(size_t(position - 1)) = value;
    return payload;
}

// The request frame (without its end character) of a payload with the
// check key and request time given at keyAt and after it.
inline std::string FrameRequest(const std::string& code, std::vector<std::string> payload, int keyAt,
                                const std::string& key, const std::string& time)
{
    payload.at(size_t(keyAt - 1)) = key;
    payload.at(size_t(keyAt)) = time;
    std::string text;
    for (const std::string& field : payload)
        text += field + kSep;
    return code + kSep + Scramble(text);
}

// The same with a new check key and the time now (seconds, UTC).
inline std::string FrameRequest(const std::string& code, std::vector<std::string> payload, int keyAt, int64_t now)
{
    return FrameRequest(code, std::move(payload), keyAt, "CheckKey" + RandomText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 8),
                        RequestTimeText(now));
}

// The request frame of message M (sent as code) by the named positions of
// its layout, with the check key and request time given.
template <class M>
std::string FrameNamed(const std::string& code, const Named& named, const std::string& key, const std::string& time)
{
    return FrameRequest(code, PayloadOf<M>(named), M::Request::kCheck, key, time);
}

// The log-in's fields from a device: a new account without a login id,
// else the account's (the others "0", as the game sends a summary of
// nothing).
inline Named LogInFields(const std::string& device, const std::string& login = "", const std::string& password = "")
{
    using Q = msg::LogIn::Request;
    return {{Q::kVersion, "2.09"},    {Q::kLang, "1"},        {Q::kDevice, device}, {Q::kMemberId, login},
            {Q::kPassword, password}, {Q::kName, "Player"}, {Q::kStart, "Start"}, {Q::kEnd, "End"}};
}
constexpr const char* kLogInFiller = "0";
}
