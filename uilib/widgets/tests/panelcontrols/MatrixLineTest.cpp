#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/PanelPictures.h"
#include "panelcontrols/MatrixHighlight.h"
#include "panelcontrols/MatrixLine.h"

namespace
{
using Brivant::JuceBrivantLib::MatrixHighlight;
using Brivant::JuceBrivantLib::MatrixHighlightAttributes;
using Brivant::JuceBrivantLib::MatrixLine;
using Brivant::JuceBrivantLib::MatrixLineAttributes;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::RecordingListener;

/** Rows on parameter 1 (a bit mask value); cell pictures "cellOn.png" green and "cellOff.png" red. */
class MatrixLineTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "Row", 5.0f);
        Register(2, "Row2", 0.0f);
        mOn = Png("cellOn.png", juce::Colours::lime);
        mOff = Png("cellOff.png", juce::Colours::red);
        mPrefix = mOn.substr(0, mOn.size() - std::string("On.png").size());
    }

    std::string Png(const std::string& name, juce::Colour colour)
    {
        return Brivant::Testing::WritePanelPicture((mFolder.Path() / name).string(), 10, 10, colour);
    }
    /** A row of 8 columns over a matrix, 80 x 10 at (10, y): cells 10 px wide and 10 px apart. */
    std::string Row(const std::string& name, int y, const std::string& extra = R"(mask="0x0F")") const
    {
        return R"(<matrixline title=")" + name + R"(" x="10" y=")" + std::to_string(y) +
               R"(" w="80" h="10" param="Row" nb-column="8" img-path=")" + mPrefix + "\" " + extra + "/>";
    }
    bool BuildMatrix(const std::string& rows, const std::string& attributes = R"(columns="8")")
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
        return Build(R"(<rootnode><components x="0" y="0" w="300" h="400">
            <matrixhighlight title="matrix" x="0" y="0" w="100" h="400" )" +
                     attributes + ">" + rows + "</matrixhighlight></components></rootnode>");
    }
    MatrixLine* Line(const std::string& name) { return dynamic_cast<MatrixLine*>(Find(name)); }
    juce::Image Paint(SmartComponent& component)
    {
        juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g(image);
        component.DrawComponent(g);
        return image;
    }

    std::string mOn;
    std::string mOff;
    std::string mPrefix;
};

TEST_F(MatrixLineTest, CellsShowAndToggleTheBitsOfTheParameter)
{
    ASSERT_TRUE(BuildMatrix(Row("row", 5)));
    MatrixLine* row = Line("row");
    ASSERT_NE(row, nullptr);
    const juce::Image image = Paint(*row);
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colour(juce::Colours::lime)) << "cell 0 on";
    EXPECT_EQ(image.getPixelAt(15, 5), juce::Colour(juce::Colours::red)) << "cell 1 off";
    EXPECT_EQ(image.getPixelAt(25, 5), juce::Colour(juce::Colours::lime)) << "cell 2 on";
    EXPECT_EQ(image.getPixelAt(35, 5), juce::Colour(juce::Colours::red));
    EXPECT_EQ(image.getPixelAt(45, 5).getAlpha(), 0) << "cell 4 is not offered";

    row->mouseDown(MakeMouseEvent(row, 15, 5));
    EXPECT_FLOAT_EQ(Value(1), 7.0f);
    row->mouseDown(MakeMouseEvent(row, 55, 5));
    EXPECT_FLOAT_EQ(Value(1), 7.0f) << "cell 5 is not offered";
    // Cells touching: the last quarter of a cell selects the next column.
    row->mouseDown(MakeMouseEvent(row, 8, 5));
    EXPECT_FLOAT_EQ(Value(1), 5.0f);
}

TEST_F(MatrixLineTest, MaskAttributes)
{
    const struct
    {
        std::string extra;
        int32_t mask;
        bool warning;
    } cases[] = {
        {R"(mask="0x10")", 0x10, false}, {R"(mask="16")", 0x10, false},    {R"(mask="010")", 8, false},
        {R"(mask="abc")", 0, true},      {"", 0, false},                   {R"(mask="0xFF" nb-column="4")", 0x0F, false},
        {R"(mask="0xFFFFFFF")", 0xFF, false},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        std::string row = Row("row", 5, c.extra);
        if (c.extra.find("nb-column") != std::string::npos)
            row.replace(row.find(R"(nb-column="8")"), 13, "");
        ASSERT_TRUE(BuildMatrix(row)) << c.extra;
        EXPECT_EQ(Line("row")->GetMask(), c.mask) << c.extra;
        EXPECT_EQ(log.Contains("unknown mask :abc"), c.warning) << c.extra;
    }
}

TEST_F(MatrixLineTest, ImagePathsAndTheirErrors)
{
    ASSERT_TRUE(BuildMatrix(Row("row", 5, "mask=\"1\" img-off=\"" + mOn + "\"")));
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_TRUE(endsWith(Line("row")->GetImagePath("img-on"), "/cellOn.png")) << "img-path + On.png";
    EXPECT_TRUE(endsWith(Line("row")->GetImagePath("img-off"), "/cellOn.png"))
        << "an explicit img-off overrides only the off picture";
    ASSERT_TRUE(BuildMatrix(Row("row", 5, "mask=\"1\"")));
    EXPECT_TRUE(endsWith(Line("row")->GetImagePath("img-off"), "/cellOff.png")) << "img-path + Off.png";

    LogCapture log;
    EXPECT_FALSE(BuildMatrix(Row("row", 5, R"(mask="1" img-on="nowhere.png")")));
    EXPECT_TRUE(log.Contains("Can't find image nowhere.png for matrixline row(Create::Line"));
    EXPECT_FALSE(BuildMatrix(Row("row", 5, R"(mask="1" mouse-to-parent="yes")")));
    EXPECT_TRUE(log.Contains("Invalid argument for attribute mouse-to-parent in node matrixline: required 0 or 1"));
}

TEST_F(MatrixLineTest, TheLastCellIsSqueezedIntoTheRow)
{
    MatrixLineAttributes attributes;
    attributes.mask = 0x80;
    attributes.nbColumn = 8;
    MatrixLine row("row", attributes, &mGenerator, 2);
    ASSERT_TRUE(row.SetImage("img-off", mOff));
    row.setBounds(0, 0, 75, 11); // spacing 65 / 7, cell 7 at x 65, 11 wide: 10 left
    const juce::Image image = Paint(row);
    EXPECT_EQ(image.getPixelAt(74, 5).getRed(), 255);
    EXPECT_GT(image.getPixelAt(74, 5).getAlpha(), 240);
    EXPECT_EQ(image.getPixelAt(64, 5).getAlpha(), 0);
}

TEST_F(MatrixLineTest, ADisabledRowIgnoresTheMouse)
{
    ASSERT_TRUE(BuildMatrix(Row("row", 5)));
    MatrixLine* row = Line("row");
    RecordingListener listener("l");
    row->AddListener(&listener);
    row->setEnabled(false);
    LogCapture log({"gui_event"});
    row->mouseDown(MakeMouseEvent(row, 15, 5));
    row->mouseMove(MakeMouseEvent(row, 15, 5));
    EXPECT_FLOAT_EQ(Value(1), 5.0f);
    EXPECT_TRUE(listener.mJournal.empty());
    EXPECT_TRUE(log.Lines().empty());
    row->RemoveListener(&listener);
}

TEST_F(MatrixLineTest, PropertiesCarryTheValue)
{
    ASSERT_TRUE(BuildMatrix(Row("row", 5)));
    MatrixLine* row = Line("row");
    auto properties = row->GetProperties();
    EXPECT_EQ(properties.at("MatrixLinevalue"), "5");
    EXPECT_EQ(properties.at("name"), "row");
    properties["MatrixLinevalue"] = "3";
    std::vector<std::string> journal;
    Brivant::Testing::RecordingView view(&mGenerator, {1}, journal, "v");
    EXPECT_TRUE(row->SetProperties(properties));
    EXPECT_FLOAT_EQ(Value(1), 3.0f);
    EXPECT_TRUE(journal.empty()) << "set without notification";
    EXPECT_FALSE(row->SetProperties({{"name", "row"}}));
    EXPECT_FALSE(row->SetProperties({{"MatrixLinevalue", "1"}}));
}

TEST_F(MatrixLineTest, TheMatrixTakesItsGeometryFromTheFirstRow)
{
    ASSERT_TRUE(BuildMatrix(Row("row1", 5) + Row("row2", 20)));
    auto* matrix = dynamic_cast<MatrixHighlight*>(Find("matrix"));
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetColumnCentres(), (std::vector<int>{15, 25, 35, 45, 55, 65, 75, 85}));
    EXPECT_EQ(matrix->GetRowTops(), (std::vector<int>{5, 20}));
}

TEST_F(MatrixLineTest, HoverMarksTheColumnAndRowUnderTheMouse)
{
    ASSERT_TRUE(BuildMatrix(Row("row1", 5) + Row("row2", 20), R"(columns="8" color="ffffffff" hl-color="ffff0000")"));
    auto* matrix = dynamic_cast<MatrixHighlight*>(Find("matrix"));
    MatrixLine* row2 = Line("row2");
    row2->mouseEnter(MakeMouseEvent(row2, 1, 1));
    EXPECT_TRUE(matrix->IsHovered());
    row2->mouseMove(MakeMouseEvent(row2, 12, 5)); // x 22 in the matrix: column 1
    EXPECT_EQ(matrix->GetMarkedColumn(), 1);
    EXPECT_EQ(matrix->GetMarkedRowTop(), 20);
    row2->mouseMove(MakeMouseEvent(row2, 10, 5)); // x 20: half-way, the lower column
    EXPECT_EQ(matrix->GetMarkedColumn(), 0);
    row2->mouseMove(MakeMouseEvent(row2, 90, 5)); // x 100: beyond every column
    EXPECT_EQ(matrix->GetMarkedColumn(), -1);

    row2->mouseMove(MakeMouseEvent(row2, 12, 5));
    juce::Image image = Paint(*matrix);
    EXPECT_EQ(image.getPixelAt(25, 2).getRed(), 255);
    EXPECT_LT(image.getPixelAt(25, 2).getGreen(), 128) << "the marked column in the highlight colour";
    EXPECT_EQ(image.getPixelAt(15, 2).getGreen(), 255) << "other columns in the line colour";
    EXPECT_EQ(image.getPixelAt(50, 300).getAlpha(), 0) << "lines stop at the last row";

    row2->mouseExit(MakeMouseEvent(row2, 1, 1));
    EXPECT_FALSE(matrix->IsHovered());
    image = Paint(*matrix);
    EXPECT_EQ(image.getPixelAt(25, 2).getGreen(), 255) << "invisible marking while the mouse is away";
}

TEST_F(MatrixLineTest, RowsThatKeepTheMouseToThemselves)
{
    ASSERT_TRUE(BuildMatrix(Row("row", 5, R"(mask="0x0F" mouse-to-parent="0")")));
    auto* matrix = dynamic_cast<MatrixHighlight*>(Find("matrix"));
    MatrixLine* row = Line("row");
    LogCapture log({"gui_event"});
    row->mouseEnter(MakeMouseEvent(row, 1, 1));
    row->mouseMove(MakeMouseEvent(row, 12, 5));
    EXPECT_FALSE(matrix->IsHovered());
    EXPECT_EQ(matrix->GetMarkedColumn(), 0) << "never heard of the mouse";
    EXPECT_FALSE(log.Contains("Enter "));
}

TEST_F(MatrixLineTest, AnEmptyMatrixDrawsNothing)
{
    for (const std::string attributes : {R"(columns="8" color="ffffffff")", R"(columns="0" color="ffffffff")"})
    {
        ASSERT_TRUE(BuildMatrix(attributes.find("\"0\"") != std::string::npos ? Row("row", 5) : "", attributes));
        auto* matrix = dynamic_cast<MatrixHighlight*>(Find("matrix"));
        const juce::Image image = Paint(*matrix);
        for (int x = 0; x < 100; x += 5)
            EXPECT_EQ(image.getPixelAt(x, 10).getAlpha(), 0) << attributes << " " << x;
    }
}
} // namespace
