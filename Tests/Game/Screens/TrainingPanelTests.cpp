// The stable's training and gear panels as the GUI receives them: the slide
// in 40-millisecond frames, the two pages' rows with their costs, the
// trainer's advice, the special item's row and tag, the name line, the gear
// levels and prices, and nothing at all while the current horse trains.
// Every picture has a height of its own, so a draw tells which it was; the
// panels' fonts are set to the unit scale, so a label's rectangle is its
// design rectangle.
#include "ScreenKitTestSupport.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TrainF.h"
#include "Game/TxtF.h"

namespace
{
using H = HorseInfoF;

struct PanelPicture
{
    std::string name;
    float x, y;
};

struct PanelText
{
    std::string text;
    float x, y, w, h;
};

class TrainingPanelTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        H::ClassInit();
        TrainF::SetTranHorseItem();
        PubF::gLang = 1;
        TxtF::Init_Text();
        for (VexelEngine::Vector3* font :
             {&TxtF::gFont_11_11_J, &TxtF::gFont_08_08_J, &TxtF::gFont_08_08, &TxtF::gFont_1_1_2, &TxtF::gFont_09_09})
            *font = VexelEngine::Vector3(1, 1, 0);
        stable = vx::New<HorseInfoF>();
        int32_t height = 3000;
        const std::pair<const char*, vx::Ref<vx::ScriptObject>*> fields[] = {
            {"TR_train_bg_P1", &stable->TexTR_train_bg_P1}, {"TR_train_bg_P2", &stable->TexTR_train_bg_P2},
            {"HI_button_name", &stable->TexHI_button_name}, {"EQ_item_bg", &stable->TexEQ_item_bg},
            {"TR_train_food3", &stable->TexTR_train_food3}, {"TR_train_food4", &stable->TexTR_train_food4},
            {"TR_train_food5", &stable->TexTR_train_food5}, {"TR_train_food6", &stable->TexTR_train_food6},
            {"TR_train_food7", &stable->TexTR_train_food7}, {"TR_train_food8", &stable->TexTR_train_food8},
            {"HI_number_tag1", &(*stable->TexHI_number_tag)[1]},
        };
        for (const auto& [name, field] : fields)
        {
            *field = kit::Picture(40, height);
            byHeight[height++] = name;
        }
        H::gUserNoofHorse = 1;
        H::gCurHORNo = 1;
        (*H::gHORName)[1] = "1Flash";
        (*H::gTrainerMsg)[0] = "Finding";
        (*H::gTrainerMsg)[1] = "Care";
        H::gHorseTrainScreen = 1;
        H::gHorseTrainClose = false;
        H::gHorseTrainVec = VexelEngine::Vector2(0, 0);
        H::gHorseEquipScreen = 1;
        H::gHorseEquipClose = false;
        H::gHorseEquipVec = VexelEngine::Vector2(0, 0);
        RunV::gTimeElapsed = 40.0f;
    }
    void TearDown() override
    {
        stable = nullptr;
        RunV::gTimeElapsed = 0.0f;
        H::ClassInit();
        TrainF::ClassInit();
        TxtF::Init_Font(1);
        ScreenKitTest::TearDown();
    }

    void DrawTraining()
    {
        guitest::GUIState().draws.clear();
        Repaint([&] { stable->Draw_Training(); });
    }
    void DrawEquip()
    {
        guitest::GUIState().draws.clear();
        Repaint([&] { stable->Draw_Equip(); });
    }
    std::vector<PanelPicture> Pictures() const
    {
        std::vector<PanelPicture> shown;
        for (const guitest::FakeDraw& draw : guitest::GUIState().draws)
            if (draw.what == "texture")
            {
                const auto found = byHeight.find(int32_t(draw.position.m_Height));
                shown.push_back(
                    {found != byHeight.end() ? found->second : "?", draw.position.m_XMin, draw.position.m_YMin});
            }
        return shown;
    }
    std::optional<PanelPicture> Picture(const std::string& name) const
    {
        for (const PanelPicture& p : Pictures())
            if (p.name == name)
                return p;
        return std::nullopt;
    }
    std::vector<PanelText> Texts() const
    {
        std::vector<PanelText> texts;
        for (const guitest::FakeDraw& draw : Draws("label"))
            texts.push_back({draw.text, draw.position.m_XMin, draw.position.m_YMin, draw.position.m_Width,
                             draw.position.m_Height});
        return texts;
    }
    std::optional<PanelText> Text(const std::string& text) const
    {
        for (const PanelText& t : Texts())
            if (t.text == text)
                return t;
        return std::nullopt;
    }
    // The texts drawn with their left edge at x, top to bottom.
    std::vector<std::string> TextsAt(float x) const
    {
        std::vector<std::string> texts;
        for (const PanelText& t : Texts())
            if (t.x == x)
                texts.push_back(t.text);
        return texts;
    }

    vx::Ref<HorseInfoF> stable;
    std::map<int32_t, std::string> byHeight;
};

TEST_F(TrainingPanelTest, SlidesIn68Point8UnitsAFrameOf40MillisecondsAndOutAgain)
{
    H::gHorseTrainVec = VexelEngine::Vector2(-344, 0);
    const float opening[] = {-275.2f, -206.4f, -137.6f, -68.8f, 0.0f, 0.0f};
    for (const float x : opening)
    {
        DrawTraining();
        EXPECT_NEAR(H::gHorseTrainVec.x, x, 1e-3);
        ASSERT_TRUE(Picture("TR_train_bg_P1"));
        EXPECT_EQ(Picture("TR_train_bg_P1")->x, float(int32_t(H::gHorseTrainVec.x)));
    }
    H::gHorseTrainClose = true;
    for (int32_t frame = 1; frame <= 5; ++frame)
    {
        DrawTraining();
        EXPECT_EQ(H::gHorseTrainScreen, frame < 5 ? 1 : 0) << frame;
    }
    EXPECT_EQ(H::gHorseTrainVec.x, -344.0f);
    EXPECT_TRUE(Picture("TR_train_bg_P1"));  // drawn this last time
}

TEST_F(TrainingPanelTest, WhileTheHorseTrainsNothingIsDrawnAndTheSlideWaits)
{
    H::gHorseTrainVec = VexelEngine::Vector2(-100, 0);
    H::gHorseTrainClose = true;
    (*H::gHORCurTrain)[1] = 7;
    DrawTraining();
    EXPECT_TRUE(guitest::GUIState().draws.empty());
    EXPECT_EQ(H::gHorseTrainVec.x, -100.0f);
    H::gHorseEquipVec = VexelEngine::Vector2(-100, 0);
    DrawEquip();
    EXPECT_TRUE(guitest::GUIState().draws.empty());
    EXPECT_EQ(H::gHorseEquipVec.x, -100.0f);
    (*H::gHORCurTrain)[1] = 0;
    DrawTraining();
    EXPECT_NEAR(H::gHorseTrainVec.x, -168.8f, 1e-3);
}

TEST_F(TrainingPanelTest, TheNormalPageShowsItsRowsCostsAndTheTrainersAdvice)
{
    DrawTraining();
    EXPECT_EQ(TextsAt(127), (std::vector<std::string>{"Carrot", "Gallop in pairs", "Grazing", "Barrier Trial"}));
    EXPECT_EQ(TextsAt(247), (std::vector<std::string>{"5", "5", "10", "15"}));
    ASSERT_TRUE(Text("Gallop in pairs"));
    EXPECT_EQ(Text("Gallop in pairs")->y, 217.0f);
    EXPECT_EQ(Text("15")->y, 364.0f);
    ASSERT_TRUE(Text("Finding"));
    EXPECT_EQ(Text("Finding")->x, 30.0f);
    EXPECT_EQ(Text("Finding")->y, 445.0f);
    EXPECT_EQ(Text("Care")->y, 490.0f);
    EXPECT_TRUE(Text("Normal"));
    EXPECT_TRUE(Text("Special"));
    // The tag never shows on the Normal page, even for a special item.
    (*H::gHORSpecialTrain)[1] = PubF::EncodeStr(vx::String("13"));
    DrawTraining();
    EXPECT_FALSE(Picture("HI_number_tag1"));
}

TEST_F(TrainingPanelTest, TheSpecialPageAddsTheSpecialItemsRowAndTag)
{
    stable->lTrainMode = 2;
    DrawTraining();
    EXPECT_TRUE(Picture("TR_train_bg_P2"));
    EXPECT_EQ(TextsAt(247), (std::vector<std::string>{"15", "15", "20", "20"}));
    EXPECT_FALSE(Picture("HI_number_tag1"));
    EXPECT_FALSE(Text("Wheat"));

    (*H::gHORSpecialTrain)[1] = PubF::EncodeStr(vx::String("13"));
    DrawTraining();
    ASSERT_TRUE(Picture("TR_train_food5"));
    EXPECT_EQ(Picture("TR_train_food5")->x, 7.0f);
    EXPECT_EQ(Picture("TR_train_food5")->y, 419.0f);
    ASSERT_TRUE(Text("Wheat"));
    EXPECT_EQ(Text("Wheat")->y, 437.0f);
    EXPECT_EQ(TextsAt(247).back(), "30");
    ASSERT_TRUE(Picture("HI_number_tag1"));
    EXPECT_EQ(Picture("HI_number_tag1")->x, 150.0f);
    EXPECT_EQ(Picture("HI_number_tag1")->y, 54.0f);
    // A cost changed elsewhere shows on the next frame.
    (*TrainF::gTRHCredit)[13] = 31;
    DrawTraining();
    EXPECT_EQ(TextsAt(247).back(), "31");
}

TEST_F(TrainingPanelTest, ARenamedHorseHasNoRenameControl)
{
    DrawTraining();
    ASSERT_TRUE(Picture("HI_button_name"));
    EXPECT_EQ(Picture("HI_button_name")->x, 259.0f);
    EXPECT_EQ(Picture("HI_button_name")->y, 13.0f);
    (*H::gHORStatus)[1] = 1;
    DrawTraining();
    EXPECT_FALSE(Picture("HI_button_name"));
    DrawEquip();
    EXPECT_FALSE(Picture("HI_button_name"));
}

TEST_F(TrainingPanelTest, TheGearPanelShowsEachLevelAndTheNextPrice)
{
    (*H::gHORItemALevel)[1] = 1;
    (*H::gHORItemBLevel)[1] = 5;
    (*H::gHORHB)[1] = 2;
    (*H::gHORItemCLevel)[1] = 4;
    (*H::gHORHC)[1] = 4;
    (*H::gHORItemDLevel)[1] = 5;
    (*H::gHORHD)[1] = 5;
    H::gHorseEquipVec = VexelEngine::Vector2(-344, 0);
    DrawEquip();
    EXPECT_EQ(TextsAt(-89), (std::vector<std::string>{"Lv 0/1", "Lv 2/5", "Lv 4/4", "Lv 5/5", "2", "10", "-", "-"}));
    for (int32_t frame = 0; frame < 4; ++frame)
        DrawEquip();
    EXPECT_EQ(H::gHorseEquipVec.x, 0.0f);
    EXPECT_TRUE(Picture("EQ_item_bg"));
    ASSERT_TRUE(Text("Lv 2/5"));
    EXPECT_EQ(Text("Lv 2/5")->x, 186.0f);
    EXPECT_EQ(Text("Lv 2/5")->y, 215.0f);
    EXPECT_EQ(Text("10")->y, 252.0f);
}
}  // namespace
