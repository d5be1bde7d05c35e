// The relay page: click rules on real mouse events, the duration edit, pictures and persistence.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <memory>
#include <string>

#include "PageTestSupport.h"
#include "ini/IniFile.h"
#include "model/RelaySettingsIni.h"
#include "pages/CommonPage.h"
#include "pages/RelayPage.h"

namespace {

class RelayPageTest : public ::testing::Test {
  protected:
    // Numbered, sized and shown, then the test waits for exposure, so the grids have laid-out
    // cells for clicks to hit and paint events to record.
    void SetUp() override {
        m_page.SetNumber(1);
        m_page.resize(820, 620);
        m_page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_page));
    }

    // Presses and releases the button at the centre of cell (col, row). In the zone and partition
    // grids, row 0 and column 0 hold captions.
    static void Release(TDrawGrid* grid, int col, int row, Qt::MouseButton button) {
        QTest::mouseClick(grid, button, {}, grid->CellRect(col, row).center());
    }

    TRelayPage m_page;
};

TEST_F(RelayPageTest, StartsWithSwitchOnEverywhereAndDurationZero) {
    // A fresh page holds a default TRelaySettings with only Number set to 1.
    EXPECT_EQ(m_page.Settings(), [] {
        TRelaySettings s;
        s.Number = 1;
        return s;
    }());
    EXPECT_EQ(m_page.DurationEdit->text(), QStringLiteral("0"));
    for (int e = 1; e <= 3; ++e) {
        // The "all" value of every row starts at rrOn too.
        EXPECT_EQ(m_page.ZoneAll(static_cast<TZoneEvent>(e)), rrOn);
        EXPECT_EQ(m_page.PartitionAll(static_cast<TPartitionEvent>(e)), rrOn);
    }
    EXPECT_EQ(m_page.Name(), QStringLiteral("FormRelay"));
}

TEST_F(RelayPageTest, SetNumberTitlesThePage) {
    m_page.SetNumber(3);
    EXPECT_EQ(m_page.Settings().Number, 3);
    EXPECT_EQ(m_page.Caption(), QString::fromUtf8("Реле 3"));
    EXPECT_EQ(m_page.RelayGroup->title(), QString::fromUtf8("Реле 3"));
    // The section follows the number, whatever other pages live or were numbered before.
    TRelayPage other;
    EXPECT_EQ(other.Name(), QStringLiteral("FormRelay"));
    // Numbers 1, 2 and 5 map to FormRelay, FormRelay_1 and FormRelay_4: relay 1 has no suffix, and
    // the others use the number minus one.
    for (const auto& [number, section] :
         {std::pair{1, "FormRelay"}, std::pair{2, "FormRelay_1"}, std::pair{5, "FormRelay_4"}}) {
        other.SetNumber(number);
        EXPECT_EQ(other.Name(), QString::fromLatin1(section));
    }
    // Renumbering the other page leaves m_page in FormRelay_2, where SetNumber(3) put it.
    EXPECT_EQ(m_page.Name(), QStringLiteral("FormRelay_2"));
}

TEST_F(RelayPageTest, ACellClickStepsItsCodeAndRepaintsOnlyThatCell) {
    // The cell is the focus cell already, so that the click moves no focus frame.
    m_page.ZoneGrid->SetFocusCell(5, 1);
    m_page.ZoneGrid->setFocus();
    QApplication::processEvents();
    TPaintRecorder painted(m_page.ZoneGrid);
    // Columns are zone numbers and rows are events, so cell (5, 1) is zone 5 of zeAlarm.
    Release(m_page.ZoneGrid, 5, 1, Qt::LeftButton);
    EXPECT_EQ(m_page.Settings().Zone(zeAlarm, 5), rrOnTimed);
    QApplication::processEvents();
    EXPECT_EQ(painted.Painted.boundingRect(), m_page.ZoneGrid->CellRect(5, 1));
    // Left and middle clicks add one and wrap past rrNone to rrOn; a right click subtracts one and
    // wraps below rrOn to rrNone. Here: left gives rrOnTimed, right gives rrOn, right again gives
    // rrNone, and middle wraps to rrOn.
    Release(m_page.ZoneGrid, 5, 1, Qt::RightButton);
    EXPECT_EQ(m_page.Settings().Zone(zeAlarm, 5), rrOn);
    Release(m_page.ZoneGrid, 5, 1, Qt::RightButton);
    EXPECT_EQ(m_page.Settings().Zone(zeAlarm, 5), rrNone);
    Release(m_page.ZoneGrid, 5, 1, Qt::MiddleButton);
    EXPECT_EQ(m_page.Settings().Zone(zeAlarm, 5), rrOn);
    Release(m_page.PartitionGrid, 16, 3, Qt::LeftButton);
    EXPECT_EQ(m_page.Settings().Partition(peAlarm, 16), rrOnTimed);
    // Partition 15, next to the clicked cell, keeps rrOn.
    EXPECT_EQ(m_page.Settings().Partition(peAlarm, 15), rrOn);
}

TEST_F(RelayPageTest, TheAllCellFillsItsRow) {
    // Column 17 is the row's "all" cell. A right click steps the zeFault all value from rrOn back
    // to rrNone and writes it into all 16 zones; the zeRestore row stays rrOn.
    Release(m_page.ZoneGrid, 17, 3, Qt::RightButton);
    EXPECT_EQ(m_page.ZoneAll(zeFault), rrNone);
    for (int n = 1; n <= 16; ++n) {
        EXPECT_EQ(m_page.Settings().Zone(zeFault, n), rrNone);
        EXPECT_EQ(m_page.Settings().Zone(zeRestore, n), rrOn);
    }
    // Partition 1 is first changed on its own to rrOnTimed. The all value still steps from its own
    // rrOn to rrOnTimed, not from that cell's code, and overwrites all 16.
    Release(m_page.PartitionGrid, 1, 1, Qt::LeftButton);
    Release(m_page.PartitionGrid, 17, 1, Qt::LeftButton);
    EXPECT_EQ(m_page.PartitionAll(peArm), rrOnTimed);
    for (int n = 1; n <= 16; ++n) {
        EXPECT_EQ(m_page.Settings().Partition(peArm, n), rrOnTimed);
    }
}

TEST_F(RelayPageTest, HeaderCaptionAndOutsideClicksChangeNothing) {
    const TRelaySettings before = m_page.Settings();
    for (TDrawGrid* grid : {m_page.ZoneGrid, m_page.PartitionGrid}) {
        // Header cells, the corner cell and a caption cell, then a point at the grid's right edge
        // outside every cell: none may change a code.
        for (auto [col, row] : {std::pair{17, 0}, {3, 0}, {0, 0}, {0, 2}}) {
            for (auto button : {Qt::LeftButton, Qt::RightButton}) {
                Release(grid, col, row, button);
            }
        }
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->width() - 1, 5));
    }
    // The condition grid's caption column, in both rows, is just as inert.
    Release(m_page.ConditionGrid(rcFire), 0, 0, Qt::LeftButton);
    Release(m_page.ConditionGrid(rcFire), 0, 1, Qt::RightButton);
    EXPECT_EQ(m_page.Settings(), before);
    EXPECT_EQ(m_page.ZoneAll(zeAlarm), rrOn);
}

TEST_F(RelayPageTest, EveryButtonStepsAConditionForward) {
    struct TCase {
        TDrawGrid* Grid;
        TRelayCondition Condition;
    } const cases[] = {{m_page.ConditionGrid(rcPanelLink), rcPanelLink},
                       {m_page.ConditionGrid(rcJournal), rcJournal},
                       {m_page.ConditionGrid(rcPower), rcPower},
                       {m_page.ConditionGrid(rcFire), rcFire},
                       {m_page.ConditionGrid(rcDelay), rcDelay}};
    // In a condition grid every button steps forward. Cell (1, 1) is the No code and gets two
    // steps, rrOn to rrOnTimed to rrOff. Cell (1, 0) is the Yes code and gets one middle step, to
    // rrOnTimed.
    for (const auto& c : cases) {
        Release(c.Grid, 1, 1, Qt::RightButton);
        Release(c.Grid, 1, 1, Qt::LeftButton);
        Release(c.Grid, 1, 0, Qt::MiddleButton);
        EXPECT_EQ(m_page.Settings().NoOf(c.Condition), rrOff) << c.Grid->objectName().toStdString();
        EXPECT_EQ(m_page.Settings().YesOf(c.Condition), rrOnTimed)
            << c.Grid->objectName().toStdString();
    }
}

// 7 stepped forward passes rrNone and wraps to rrOn. -1 stepped back is below rrOn and wraps to
// rrNone. 7 stepped back only drops to 6, because stepping back wraps only below rrOn.
TEST_F(RelayPageTest, OddCodesFromAFileShowNoReactionAndStepOnward) {
    m_page.Settings().Zone(zeAlarm, 1) = 7;
    m_page.Settings().Zone(zeAlarm, 2) = -1;
    m_page.Settings().Zone(zeAlarm, 3) = 7;
    Release(m_page.ZoneGrid, 1, 1, Qt::LeftButton);
    Release(m_page.ZoneGrid, 2, 1, Qt::RightButton);
    Release(m_page.ZoneGrid, 3, 1, Qt::RightButton);
    EXPECT_EQ(m_page.Settings().Zone(zeAlarm, 1), rrOn);
    EXPECT_EQ(m_page.Settings().Zone(zeAlarm, 2), rrNone);
    EXPECT_EQ(m_page.Settings().Zone(zeAlarm, 3), 6);
}

TEST_F(RelayPageTest, EachCodeHasItsPictureAndOddCodesTheNoReactionOne) {
    // Each code from rrOn to rrNone has a 23 × 23 picture with the same top-left pixel colour, and
    // no two codes share a picture.
    for (TRelayReaction a = rrOn; a <= rrNone; ++a) {
        EXPECT_EQ(m_page.ReactionPicture(a).size(), QSize(23, 23));
        EXPECT_EQ(m_page.ReactionPicture(a).pixel(0, 0), qRgb(255, 0, 255));
        for (TRelayReaction b = a + 1; b <= rrNone; ++b) {
            EXPECT_NE(m_page.ReactionPicture(a), m_page.ReactionPicture(b)) << a << " " << b;
        }
    }
    // Codes outside rrOn..rrNone, large or negative, all draw the rrNone picture.
    for (TRelayReaction odd : {5, 7, -1, 1000}) {
        EXPECT_EQ(m_page.ReactionPicture(odd), m_page.ReactionPicture(rrNone)) << odd;
    }
}

TEST_F(RelayPageTest, AllCaptionColumnsShareOneWidth) {
    // All seven grids share one caption column width, taken from the zone grid, which must be
    // above 15 pixels.
    const int width = m_page.ZoneGrid->ColWidth(0);
    EXPECT_GT(width, 15);
    for (TDrawGrid* grid : {m_page.PartitionGrid, m_page.ConditionGrid(rcPanelLink),
                            m_page.ConditionGrid(rcJournal), m_page.ConditionGrid(rcPower),
                            m_page.ConditionGrid(rcFire), m_page.ConditionGrid(rcDelay)}) {
        EXPECT_EQ(grid->ColWidth(0), width);
    }
}

TEST_F(RelayPageTest, DurationTakesDigitsOnlyAndStaysWithin0To255) {
    TEdit* edit = m_page.DurationEdit;
    edit->selectAll();
    // With the old text selected, "9" and "99" fit, "999" is brought down to 255, and Duration
    // follows the text.
    QTest::keyClicks(edit, QStringLiteral("999"));
    EXPECT_EQ(edit->text(), QStringLiteral("255"));
    EXPECT_EQ(m_page.Settings().Duration, 255);
    edit->end(false);
    // Three backspaces from the end turn "255" into "25", then "2", then empty, which the change
    // handler turns into "0".
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    // Only the 4 of "x-y4 " is kept, and no leading 0 stays in front of it.
    QTest::keyClicks(edit, QStringLiteral("x-y4 "));
    EXPECT_EQ(edit->text(), QStringLiteral("4"));
    struct TCase {
        const char* Set;
        const char* Shown;
    } const cases[] = {{"007", "7"}, {"300", "255"}, {"", "0"}, {"abc", "0"}, {"-5", "0"}};
    for (const auto& c : cases) {
        edit->setText(QString::fromLatin1(c.Set));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.Shown)) << "set '" << c.Set << "'";
        EXPECT_EQ(m_page.Settings().Duration, edit->text().toInt());
    }
}

// A typed duration above 255 became 255 without a word; the page now says so under the edit
// and for the log. Text the program sets is reported where it comes from (a file, the module).
TEST_F(RelayPageTest, ATypedDurationOutOfRangeIsReplacedWithAWord) {
    TEdit* edit = m_page.DurationEdit;
    // The spy records each TypedValueReplaced message; the same text must also appear as the
    // tooltip.
    QSignalSpy said(&m_page, &TPageBase::TypedValueReplaced);
    struct TCase {
        const char* Typed;
        bool ByProgram;
        const char* Shown;
        const char* Said;  // empty for nothing said
    } const cases[] = {
        {"300", false, "255",
         "Реле 1, Длительность: 300 заменено на «255» (допустимо от 0 до 255)"},
        {"999", false, "255",
         "Реле 1, Длительность: 999 заменено на «255» (допустимо от 0 до 255)"},
        {"255", false, "255", ""},
        {"17", false, "17", ""},
        {"300", true, "255", ""},
    };
    // Typing "300" or "999" passes through shorter values that fit, so only the last keystroke
    // exceeds 255 and one message is expected. 255 and 17 say nothing, and 300 set by the program
    // is capped silently.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + (c.ByProgram ? " set by the program" : " typed"));
        said.clear();
        // Hidden before each case so that an earlier case's tooltip is not read as this one's.
        QToolTip::hideText();
        if (c.ByProgram) {
            edit->setText(QString::fromLatin1(c.Typed));
        } else {
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(c.Typed));
        }
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.Shown));
        EXPECT_EQ(m_page.Settings().Duration, edit->text().toInt());
        const QString expected = QString::fromUtf8(c.Said);
        if (expected.isEmpty()) {
            EXPECT_EQ(said.count(), 0);
            continue;
        }
        ASSERT_EQ(said.count(), 1);
        EXPECT_EQ(said.at(0).at(0).toString(), expected);
        EXPECT_EQ(QToolTip::text(), expected);
    }
}

// Typed keys were filtered before; pasted or dropped text went in whole. Now the edits of both
// pages take digits only however the text arrives.
TEST_F(RelayPageTest, NumberEditsTakeOnlyDigitsHoweverTheTextArrives) {
    TCommonPage common;
    for (TEdit* edit : {m_page.DurationEdit, common.ObjectNumberEdit}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        edit->selectAll();
        // Both pages' edits are checked the same way: whatever insert or paste does with the
        // non-digit, no letter may appear in the text.
        edit->insert(QStringLiteral("1a"));
        EXPECT_FALSE(edit->text().contains('a'));
        QApplication::clipboard()->setText(QStringLiteral("x5"));
        edit->selectAll();
        edit->paste();
        EXPECT_FALSE(edit->text().contains('x'));
        edit->selectAll();
        // Pure digits pass through insert unchanged.
        edit->insert(QStringLiteral("12"));
        EXPECT_EQ(edit->text(), QStringLiteral("12"));
    }
}

// The number edits' key filter once swallowed Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V as characters
// that are no digits; they are the edit's commands, and a paste still takes digits only.
TEST_F(RelayPageTest, NumberEditsSelectCopyCutAndPasteByKeys) {
    TCommonPage common;
    struct TCase {
        TEdit* Edit;
        const char* AfterCut;  // the duration's change handler turns an empty text into 0
    } const cases[] = {{m_page.DurationEdit, "0"}, {common.ObjectNumberEdit, ""}};
    QClipboard* clipboard = QApplication::clipboard();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Edit->objectName().toStdString());
        c.Edit->setText(QStringLiteral("12"));
        c.Edit->end(false);
        // With the cursor at the end, Ctrl+A must select the whole text, not be filtered as a
        // non-digit.
        QTest::keyClick(c.Edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(c.Edit->selectedText(), QStringLiteral("12"));
        clipboard->clear();
        QTest::keyClick(c.Edit, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard->text(), QStringLiteral("12"));
        EXPECT_EQ(c.Edit->text(), QStringLiteral("12"));
        clipboard->clear();
        // Cutting empties the text; the duration edit then shows 0 while the object number stays
        // empty.
        QTest::keyClick(c.Edit, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(clipboard->text(), QStringLiteral("12"));
        EXPECT_EQ(c.Edit->text(), QString::fromLatin1(c.AfterCut));

        clipboard->setText(QStringLiteral("34"));
        QTest::keyClick(c.Edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c.Edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.Edit->text(), QStringLiteral("34"));
        // Clipboard text with a non-digit is refused as a whole: the selected "34" stays, and no
        // lone "5" is pasted.
        clipboard->setText(QStringLiteral("5x"));
        QTest::keyClick(c.Edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c.Edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.Edit->text(), QStringLiteral("34"));
    }
}

TEST_F(RelayPageTest, DefaultsAndClearTouchOnlyTheDuration) {
    m_page.DurationEdit->setText(QStringLiteral("12"));
    m_page.Settings().Zone(zeFault, 4) = rrOff;
    const TRelaySettings tables = m_page.Settings();
    // SetDefaults and Clear both leave the duration at "0" and keep the zone, partition and
    // condition codes, and ClearMarks changes no value.
    m_page.SetDefaults();
    EXPECT_EQ(m_page.DurationEdit->text(), QStringLiteral("0"));
    m_page.DurationEdit->setText(QStringLiteral("12"));
    m_page.Clear();
    EXPECT_EQ(m_page.DurationEdit->text(), QStringLiteral("0"));
    m_page.ClearMarks();
    TRelaySettings expected = tables;
    expected.Duration = 0;
    EXPECT_EQ(m_page.Settings(), expected);
}

}  // namespace
