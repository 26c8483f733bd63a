// The texts that the screens rely on in each language: the quoted texts,
// the two-line messages, the margin words, the separators before a value.
#include <gtest/gtest.h>

#include "Tests/Game/TxtFTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Game_TxtFTextSetTests
{
using namespace txtftest;

namespace
{
// One expected text. The row is found by field name and element in a snapshot, so the field must
// be spelled exactly as in the TxtF field list.
struct Expected
{
    int32_t language;
    const char* field;
    // The index into an array field, or -1 for a single text, as in Slot. An array field looked up
    // with -1 is not found.
    int element;
    // An empty text here means set but empty. A text that is unset reads as nullopt and does not
    // match it.
    const char* text;
};

// Texts the game's layout depends on, language by language.
const Expected kTexts[] = {
    {1, "TXT_RunAIHitSlow", -1, "Slow"},
    {1, "TRM_Msg1", -1, "Suggest to feed : "},
    {1, "MSG_RegisterWinHorse", -1, "Confirm register ?  Horse:"},
    {1, "MSG_BuyHorseFromGift", -1, " move to stable, are you sure?"},
    {1, "MSG_EatGrass2", -1, ""},
    {1, "MSG_RacingFirstTime2", -1, ""},
    {1, "MSG_NewUser1", -1, "Hello my boss, my name’s Baby, your secretary. Let me show you the way to our stable."},
    {1, "WIN_Body", -1, ""},
    {1, "WIN_1Over2", -1, "1/2"},
    {1, "WIN_Nil", -1, "Nil"},
    {1, "WIN_Lost", -1, "Nil"},
    {1, "IRE_NoValidDistance", 1, "not match"},
    {1, "EVE_Event", 17, "Horse International Races"},
    {1, "TXT_JHorseChampTitle", 6, "4 Stars' Championships - Jockey"},
    {1, "MSG_NameLength", -1, "Horse name cannot exceed 20 characters."},
    {2, "MSG_NewUser1", -1, "您好，我是您的秘書"},
    {2, "MSG_NewUser2", -1, "職責是處理馬房內的事務"},
    {2, "MSG_EatGrass1", -1, "放草可完全回復體力"},
    {2, "MSG_EatGrass2", -1, "大幅增加體重，但會降低速度及力量"},
    {2, "MSG_GateRun1", -1, "試閘可增強馬匹多項性能，"},
    {2, "MSG_RacingFirstTime2", -1, "首次出賽建議騁請騎師策騎"},
    {2, "WIN_1Over4", -1, "1/4 馬位"},
    {2, "WIN_1Body", -1, "1 馬位"},
    {2, "WIN_Body", -1, " 馬位"},
    {2, "IRE_NoValidDistance", 0, "路程不合"},
    {2, "IRE_NoValidDistance", 1, ""},
    {2, "IRE_Age4", 0, "只限四歲馬"},
    {2, "TRM_Msg1", -1, "建議進食："},
    {2, "TRM_Msg2", -1, "建議操練："},
    {2, "MSG_Registered", -1, "已經有馬匹報名比賽，馬匹："},
    {2, "MSG_RegisterWinHorse", -1, "確定報名?  馬匹："},
    {2, "MSG_BuyHorseFromGift", -1, "運送到馬房 ?"},
    {2, "MSG_DeleteMember", -1, "刪除朋友 ?"},
    {2, "TXT_Meter", -1, "米"},
    {2, "TXT_First400", -1, "首400米"},
    {2, "TXT_Last400", -1, "最後400米"},
    {2, "TXT_A4", -1, "只限四歲"},
    {2, "TXT_Win3", -1, "勝出三場"},
    {2, "TXT_Rating100", -1, "評分100"},
    {2, "MSG_NoSpace", -1, "最多只可飼養 50 匹馬"},
    {2, "MSG_NameLength", -1, "馬匹名稱最長4個中文字"},
    {2, "MSG_UserNameLength", -1, "馬主名稱最長4個中文字"},
    {3, "MSG_EatGrass2", -1, ""},
    {3, "MSG_NewUser2", -1, ""},
    {3, "WIN_1Over2", -1, "1/2"},
    {3, "WIN_Body", -1, ""},
    {3, "IRE_NoValidDistance", 0, " 競走距離が"},
    {3, "IRE_NoValidDistance", 1, "合わない"},
    {3, "IRE_Age4", 0, "４歳限定"},
    {3, "TXT_A4", -1, "４歳"},
    {3, "TXT_Race16", -1, "R16に勝つ"},
    {3, "TRM_Msg1", -1, "推奨エサ: "},
    {3, "TRM_Msg2", -1, "推奨トレーニング: "},
    {3, "MSG_Registered", -1, "馬が登録している, 馬名:"},
    {3, "MSG_RegisterWinHorse", -1, "レジスタを確認?  馬名:"},
    {3, "TXT_Meter", -1, "m"},
    {3, "TXT_First400", -1, "最初の400M"},
    {3, "TXT_Last400", -1, "最後の400M"},
    {3, "MSG_NameLength", -1, "馬名は20文字を超えることはできません。"},
    {3, "MSG_UserNameLength", -1, "オーナー名は20文字を超えることはできません。"},
    {4, "MSG_NewUser1", -1, "您好，我是您的秘书"},
    {4, "MSG_LoginFault2", -1, "请检查网络"},
    {4, "MSG_BackRun2", -1, "在比赛上留守较后位置"},
    {4, "MSG_GateRun2", -1, "出闸、转弯及脾气"},
    {4, "WIN_3Over4", -1, "3/4 马位"},
    {4, "WIN_Body", -1, " 马位"},
    {4, "IRE_NoValidDistance", 1, ""},
    {4, "IRE_Age4", 0, "只限四岁马"},
    {4, "TRM_Msg1", -1, "建议进食："},
    {4, "MSG_Registered", -1, "已经有马匹报名比赛，马匹："},
    {4, "MSG_RegisterWinHorse", -1, "确定报名?  马匹："},
    {4, "MSG_BuyHorseFromGift", -1, "运送到马房 ?"},
    {4, "TXT_Meter", -1, "米"},
    {4, "MSG_NameLength", -1, "马匹名称最长4个中文字"},
    {4, "MSG_UserNameLength", -1, "马主名称最长4个中文字"},
    // The stable's hover tags and the region picker, as the stable screen
    // quotes them in each language.
    {1, "Tag_Purchase", -1, "Purchase"},
    {1, "Tag_HorseDetail", -1, "Details"},
    {1, "Tag_Train", -1, "Feed/Training"},
    {1, "Tag_Item", -1, "Gear"},
    {1, "Tag_Race", -1, "Racing"},
    {1, "Tag_Retire", -1, "Retire"},
    {1, "TXT_SelectRegion", -1, "Region Selection"},
    {1, "MSG_ConfirmSelectFlag", -1, "Region unable to change, Confirm Save ?"},
    {2, "Tag_Purchase", -1, "購入馬匹"},
    {2, "Tag_HorseDetail", -1, "馬匹報告"},
    {2, "Tag_Train", -1, "飼養/操練"},
    {2, "Tag_Item", -1, "馬匹配備"},
    {2, "Tag_Race", -1, "報名出賽"},
    {2, "Tag_Retire", -1, "馬匹退役"},
    {2, "TXT_SelectRegion", -1, "請選擇連線地區"},
    {2, "MSG_ConfirmSelectFlag", -1, "選舉地區後，暫時不能更改，確定儲存 ?"},
    {3, "Tag_Purchase", -1, "購入"},
    {3, "Tag_HorseDetail", -1, "詳細"},
    {3, "Tag_Train", -1, "エサ/トレーニング"},
    {3, "Tag_Item", -1, "ギア"},
    {3, "Tag_Race", -1, "レース"},
    {3, "Tag_Retire", -1, "引退する"},
    {3, "TXT_SelectRegion", -1, "領域選択"},
    {3, "MSG_ConfirmSelectFlag", -1, "保存確認?"},
    {4, "Tag_Purchase", -1, "购入马匹"},
    {4, "Tag_HorseDetail", -1, "马匹报告"},
    {4, "Tag_Train", -1, "饲养/操练"},
    {4, "Tag_Item", -1, "马匹配备"},
    {4, "Tag_Race", -1, "报名出赛"},
    {4, "Tag_Retire", -1, "马匹退役"},
    {4, "TXT_SelectRegion", -1, "请选择连线地区"},
    {4, "MSG_ConfirmSelectFlag", -1, "选举地区后，暂时不能更改，确定储存 ?"},
};
}

// Every row stands alone: it loads its language and takes a new snapshot, so rows may be added in
// any order.
TEST(TxtFTextSets, QuotedTextsInEachLanguage)
{
    for (const Expected& expected : kTexts)
    {
        Load(expected.language);
        // The snapshot needs a name of its own because Find returns a reference into it. Passing
        // Snapshot() straight to Find would leave slot referring to a destroyed vector.
        const std::vector<Slot> slots = Snapshot();
        // An unknown name or index gives the static missing slot, whose text is nullopt. A
        // misspelt row therefore fails the comparison below and is not skipped.
        const Slot& slot = Find(slots, expected.field, expected.element);
        EXPECT_EQ(slot.text, std::optional<std::string>(expected.text))
            << expected.field << "[" << expected.element << "] in language " << expected.language;
    }
}

// Only the presence of the two messages and their difference are held here, so their wording can
// change freely as long as neither becomes empty and they don't become the same.
TEST(TxtFTextSets, OwnTextsForTooFewCoinsAndCredits)
{
    for (int32_t language : {1, 2, 3, 4})
    {
        Load(language);
        EXPECT_FALSE(vx::String::IsNullOrEmpty(TxtF::MSG_NoCoin1)) << language;
        EXPECT_FALSE(vx::String::IsNullOrEmpty(TxtF::MSG_NoCredit)) << language;
        EXPECT_FALSE(TxtF::MSG_NoCoin1 == TxtF::MSG_NoCredit) << language;
    }
}

TEST(TxtFTextSets, SwitchingFromTraditionalChineseToEnglishEmptiesTheSecondLines)
{
    Load(2);
    // The second line must hold a text first, or finding it empty after the switch would prove
    // nothing. The test stops here if it doesn't.
    ASSERT_FALSE(vx::String::IsNullOrEmpty(TxtF::MSG_NewUser2));
    Load(1);
    EXPECT_EQ(TxtF::MSG_NewUser2, vx::String(""));
    // Language 2 has the length word inside this text, as 1/2 馬位, so the bare fraction shows that
    // the switch replaced it.
    EXPECT_EQ(TxtF::WIN_1Over2, vx::String("1/2"));
}

TEST(TxtFTextSets, SwitchingSimplifiedChineseToJapaneseAndBack)
{
    // Pointers to the static fields, so that the same list reads the current texts after each
    // Load. A list of copies would keep the texts of the language loaded when it was made.
    const vx::String* secondLines[] = {&TxtF::MSG_NewUser2,  &TxtF::MSG_LoginFault2, &TxtF::MSG_EatGrass2,
                                       &TxtF::MSG_FrontRun2, &TxtF::MSG_BackRun2,    &TxtF::MSG_GateRun2,
                                       &TxtF::MSG_RacingFirstTime2};
    Load(4);
    // The slots hold UTF-8 copies of the texts, so the later loads don't change this snapshot and
    // it can be compared at the end.
    const std::vector<Slot> chinese = Snapshot();
    Load(3);
    // Japanese needs one line where Chinese has two. Each second line must be set to empty, or the
    // Chinese one would stay below the Japanese message.
    for (const vx::String* line : secondLines)
        EXPECT_EQ(*line, vx::String(""));
    EXPECT_EQ(TxtF::WIN_Body, vx::String(""));
    // This text goes the other way: element 1 is empty in Chinese and holds the second half of the
    // message in Japanese, so the switch has to fill it.
    EXPECT_EQ((*TxtF::IRE_NoValidDistance)[1], vx::String("合わない"));
    Load(4);
    for (const vx::String* line : secondLines)
        EXPECT_FALSE(vx::String::IsNullOrEmpty(*line));
    std::string difference;
    // SameTexts writes the label of the first differing slot, and only when it returns false. The
    // label then names the text that did not come back.
    EXPECT_TRUE(SameTexts(Snapshot(), chinese, &difference)) << difference;
}

TEST(TxtFTextSets, MarginOfTwoAndAHalfLengths)
{
    // Whole lengths, the fraction, then the length word with nothing between.
    const struct
    {
        int32_t language;
        const char* margin;
        const char* half;
    } cases[] = {
        {1, "2-1/2", "1/2"},
        {2, "2-1/2 馬位", "1/2 馬位"},
        {3, "2-1/2", "1/2"},
        {4, "2-1/2 马位", "1/2 马位"},
    };
    for (const auto& c : cases)
    {
        Load(c.language);
        // In Chinese WIN_Body starts with its own space, so 2-1/2 and the word join to 2-1/2 馬位.
        // In languages 1 and 3 it is empty and the number stands alone.
        EXPECT_EQ((vx::String("2-1/2") + TxtF::WIN_Body).ToUTF8(), c.margin) << c.language;
        // The half length is a complete text with its word already in it. Adding WIN_Body to it as
        // well would give the word twice in Chinese.
        EXPECT_EQ(TxtF::WIN_1Over2.ToUTF8(), c.half) << c.language;
    }
}

// The value is appended with nothing in between, so the colon has to be part of the text. Trimming
// a text or dropping its last character would run the label into the value.
TEST(TxtFTextSets, TextsFollowedByAValueEndWithTheirOwnSeparator)
{
    const vx::String* followed[] = {&TxtF::TRM_Msg1, &TxtF::TRM_Msg2, &TxtF::MSG_Registered,
                                    &TxtF::MSG_RegisterWinHorse};
    for (int32_t language : {2, 4})
    {
        Load(language);
        for (const vx::String* text : followed)
        {
            const std::string utf8 = text->ToUTF8();
            // Chinese uses the full-width colon, which is three bytes in UTF-8. Comparing with a
            // string and not a single char is what makes this match possible.
            EXPECT_TRUE(utf8.ends_with("：")) << utf8;
        }
    }
    Load(3);
    // Japanese uses the ASCII colon. The two suggestions also end with a space, the two
    // registration texts don't, so the expected endings differ.
    EXPECT_TRUE(TxtF::TRM_Msg1.ToUTF8().ends_with(": "));
    EXPECT_TRUE(TxtF::TRM_Msg2.ToUTF8().ends_with(": "));
    EXPECT_TRUE(TxtF::MSG_Registered.ToUTF8().ends_with(":"));
    EXPECT_TRUE(TxtF::MSG_RegisterWinHorse.ToUTF8().ends_with(":"));
    // The feed suggestion joined to a feed item's name.
    Load(2);
    // The colon comes from TRM_Msg1 alone. Code that joined the two with a separator of its own
    // would double it.
    EXPECT_EQ((TxtF::TRM_Msg1 + TxtF::BTN_Carrot).ToUTF8(), "建議進食：紅蘿蔔");
    Load(3);
    EXPECT_EQ((TxtF::TRM_Msg1 + TxtF::BTN_Carrot).ToUTF8(), "推奨エサ: ニンジン");
}

// In languages 1 and 3 both texts start with a space, so they can be put straight after a horse's
// name. The Chinese texts start with their first character, as in 運送到馬房 ?.
TEST(TxtFTextSets, GiftHorseTextStartsRightAfterTheNameOnlyInChinese)
{
    for (int32_t language : {1, 2, 3, 4})
    {
        Load(language);
        const bool chinese = language == 2 || language == 4;
        // One check covers both directions: for language 1 the comparison must be true, for
        // language 2 false. Only the ASCII space counts, so a full-width space at the start would
        // not pass for languages 1 and 3.
        EXPECT_EQ(TxtF::MSG_BuyHorseFromGift[0] == u' ', !chinese) << language;
        EXPECT_EQ(TxtF::MSG_TransferHorse[0] == u' ', !chinese) << language;
    }
}
}  // namespace file_Game_TxtFTextSetTests
