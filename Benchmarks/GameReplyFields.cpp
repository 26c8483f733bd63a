// Splitting a large server reply into fields, and scrambling it: the
// game's getData2 against the reference, one scan of the text by index
// into a vector of strings, and the scrambler's encode and decode on the
// same reply. Before timing, both splits must give the same fields on the
// large reply and on short ones with empty fields and an unterminated end.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "Game/PubF.h"
#include "Runtime/Engine/InternalCallRegistry.h"

namespace
{
// A ranking-sized reply: about 100 KB of short fields.
vx::String LargeReply()
{
    std::u16string text;
    for (int i = 0; text.size() < 100000; ++i)
    {
        const std::string field = "Horse" + std::to_string(i);
        text.append(field.begin(), field.end());
        text += char16_t(31);
    }
    return vx::String(text);
}

// The reference: every text before a delimiter is a field; the text after
// the last one is not.
std::vector<std::u16string> SplitInOnePass(std::u16string_view text, std::u16string_view delimiter)
{
    std::vector<std::u16string> fields;
    if (delimiter.empty())
        return fields;
    for (size_t from = 0, at; (at = text.find(delimiter, from)) != std::u16string_view::npos;
         from = at + delimiter.size())
        fields.emplace_back(text.substr(from, at - from));
    return fields;
}

bool SameFields(const vx::String& reply)
{
    const vx::Ref<GameArray> fields = PubF::getData2(reply, PubF::gSep);
    const std::vector<std::u16string> reference = SplitInOnePass(reply.View(), PubF::gSep.View());
    bool same = fields->Count() == static_cast<int32_t>(reference.size());
    for (int32_t i = 0; same && i < fields->Count(); ++i)
        same = PubF::ArrayStr(fields, i, false).View() == reference[static_cast<size_t>(i)];
    if (!same)
        std::printf("getData2 gave %d fields and the reference %zu, or other texts, for a reply of %d units\n",
                    fields->Count(), reference.size(), reply.Length());
    return same;
}

bool FieldsMatch()
{
    const std::u16string sep(1, char16_t(31));
    const std::u16string shortReplies[] = {u"a" + sep + sep + u"bc" + sep, sep + u"x" + sep + u"tail", u"no field"};
    for (const std::u16string& reply : shortReplies)
        if (!SameFields(vx::String(reply)))
            return false;
    return SameFields(LargeReply()) && PubF::getData2(LargeReply(), PubF::gSep)->Count() > 10000;
}

void BM_GetData2(benchmark::State& state)
{
    const vx::String reply = LargeReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(PubF::getData2(reply, PubF::gSep));
}
BENCHMARK(BM_GetData2)->Unit(benchmark::kMillisecond);

void BM_OnePassSplit_Reference(benchmark::State& state)
{
    const vx::String reply = LargeReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitInOnePass(reply.View(), PubF::gSep.View()));
}
BENCHMARK(BM_OnePassSplit_Reference)->Unit(benchmark::kMillisecond);

void BM_EncodeDecode(benchmark::State& state)
{
    const vx::String reply = LargeReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(PubF::DecodeStr(PubF::EncodeStr(reply)));
}
BENCHMARK(BM_EncodeDecode)->Unit(benchmark::kMillisecond);
}

// The scrambler draws its random keys through the engine's script API,
// whose members find their native functions in the registry: register
// them before anything runs, as the player's start-up does.
int main(int argc, char** argv)
{
    RegisterAllInternalCalls();
    return vexel::bench::RunBenchmarks(
        argc, argv, {{"Splitting a 100 KB reply, getData2 / one-pass split", {"BM_GetData2"}, {"BM_OnePassSplit_Reference"}}},
        FieldsMatch);
}
