// The page base: form names, the control walk, and the load, save, clear and default
// rules of each control kind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "PageTestSupport.h"
#include "ini/IniFile.h"
#include "pages/PageBase.h"
#include "widgets/InputController.h"
#include "widgets/StoredControls.h"

namespace {

// A page with one control of every kind, some of them nested in group boxes. Each stored control's
// key is its object name with the "Control" dropped, so that a test sees which of the two a file
// holds; the label has no key.
class TSampleForm : public TPageBase {
  public:
    // Creation order is edit, combo, masked edit, label, while the edit sits two group boxes deep
    // and the masked edit one, so the walk tests can tell creation order from nesting depth.
    explicit TSampleForm(const QString& designName = QStringLiteral("FormSample"))
        : TPageBase(nullptr, designName) {
        auto* outer = new QGroupBox(this);
        auto* inner = new QGroupBox(outer);
        edit = Make<TEdit>(inner, "edit", "hint-text");
        edit->setText(QStringLiteral("typed"));
        combo = Make<TComboBox>(this, "combo", "beta");
        combo->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
        // Index 2 differs from the item that matches the combo's hint "beta", which is item 1, so
        // the tests can tell a kept choice from a default one.
        combo->setCurrentIndex(2);
        // The masked edit's hint "9618" differs from its starting text "1234", so a load that
        // falls back to the hint is visible. With the leading "!" in this mask, a short value is
        // reported with blanks in front; the masked-edit case table below shows this.
        masked = Make<TMaskEdit>(outer, "masked", "9618");
        masked->SetEditMask(QStringLiteral("!9999;1;_"));
        masked->SetText(QStringLiteral("1234"));
        label = Make<TLabel>(this, "label", "");
        // An empty settings key keeps the label out of the file, and the save test expects no line
        // for it.
        label->SetSettingsKey({});
    }

    // Each control gets the object name key + "Control" and the bare key as settings key, so a
    // file written under object names would fail the save test's exact contents.
    template <typename T>
    T* Make(QWidget* parent, const char* key, const char* hint) {
        auto* control = new T(parent);
        control->setObjectName(QString::fromLatin1(key) + "Control");
        control->SetSettingsKey(key);
        control->SetHint(QString::fromLatin1(hint));
        return control;
    }

    TEdit* edit;
    TComboBox* combo;
    TMaskEdit* masked;
    TLabel* label;
};

TEST(FormNames, AFormIsNamedByItsDerivedPageAloneWhateverElseLives) {
    auto first = std::make_unique<TSampleForm>(QStringLiteral("FormRelay"));
    // Two live pages with the same design name both report it unchanged, so the name is not made
    // unique per instance.
    auto second = std::make_unique<TSampleForm>(QStringLiteral("FormRelay"));
    EXPECT_EQ(first->Name(), QStringLiteral("FormRelay"));
    EXPECT_EQ(second->Name(), QStringLiteral("FormRelay"));
    // The section is the page's own, whatever its widget is called.
    first->setObjectName(QStringLiteral("renamedPage"));
    EXPECT_EQ(first->Name(), QStringLiteral("FormRelay"));
    // A page built without a design name reports "formIncl".
    EXPECT_EQ(TPageBase().Name(), QStringLiteral("formIncl"));
}

TEST(ControlWalk, ListsOwnedControlsInCreationOrderAtAnyDepth) {
    TSampleForm form;
    std::vector<QString> names;
    for (QWidget* c : OwnedControls(form)) {
        names.push_back(c->objectName());
    }
    EXPECT_EQ(names, (std::vector<QString>{"editControl", "comboControl", "maskedControl",
                                           "labelControl"}));

    // Created later inside an earlier group: still walked after the earlier controls.
    TPageBase late;
    // groupA is made before groupB, but the edit in groupB is made before the edit in groupA. The
    // expected order inB, inA shows the walk follows each control's own creation, not its group's,
    // and lists no group box.
    auto* groupA = new QGroupBox(&late);
    auto* groupB = new QGroupBox(&late);
    auto* inB = new TEdit(groupB);
    auto* inA = new TEdit(groupA);
    EXPECT_EQ(OwnedControls(late), (std::vector<QWidget*>{inB, inA}));
}

TEST(ControlWalk, AMaskedEditIsNoSingleLineEdit) {
    TSampleForm form;
    // A missing key keeps an edit's text but sets a masked edit to its hint, so a masked edit must
    // not pass as a TEdit in a cast.
    EXPECT_EQ(dynamic_cast<TEdit*>(static_cast<QWidget*>(form.masked)), nullptr);
}

class PageBaseFileTest : public ::testing::Test {
  protected:
    // Named after the running test, so each test writes into its own folder and the fixed file
    // names below do not collide.
    TScratchFolder m_folder{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    TSampleForm m_form;
};

TEST_F(PageBaseFileTest, MissingFileOrSectionKeepsEditsAndSetsMaskedEditsToTheirHint) {
    m_folder.Write("other.ini", "[SomethingElse]\nedit=x\ncombo=0\n");
    // missing.ini does not exist, and other.ini has the keys only under another section. Both must
    // leave edit and combo as they were, while the masked edit goes from "1234" to its hint
    // "9618".
    for (const char* name : {"missing.ini", "other.ini"}) {
        TSampleForm form;
        form.LoadFromIni(TIniFile(m_folder.Path(name)));
        EXPECT_EQ(form.edit->text(), QStringLiteral("typed")) << name;
        EXPECT_EQ(form.combo->ItemIndex(), 2) << name;
        EXPECT_EQ(form.masked->Text(), QStringLiteral("9618")) << name;
    }
}

TEST_F(PageBaseFileTest, AnEmptyValueEmptiesAnEdit) {
    // The key is written in capitals while the control's key is "edit", so key lookup ignores
    // case. An empty value, unlike a missing key, empties the edit.
    const auto path = m_folder.Write("f.ini", "[FormSample]\nEDIT=\n");
    m_form.LoadFromIni(TIniFile(path));
    EXPECT_EQ(m_form.edit->text(), QString());
}

TEST_F(PageBaseFileTest, ComboIndexRules) {
    struct TCase {
        const char* Stored;
        int Expected;
    } const cases[] = {{"1", 1}, {"0x01", 1}, {"3", -1}, {"-1", -1}, {"abc", 2}, {"", 2}};
    for (const auto& c : cases) {
        // Reset before every case, since a kept index is only visible against a known start; the
        // same file is rewritten each round.
        m_form.combo->setCurrentIndex(2);
        const auto path = m_folder.Write("f.ini", std::string("[FormSample]\ncombo=") + c.Stored);
        m_form.LoadFromIni(TIniFile(path));
        EXPECT_EQ(m_form.combo->ItemIndex(), c.Expected) << "stored '" << c.Stored << "'";
    }
}

TEST_F(PageBaseFileTest, LoadRunsTheChangeEventOfEdits) {
    QSignalSpy changes(m_form.edit, &QLineEdit::textChanged);
    // The surrounding quotes are stripped, and the load emits textChanged exactly once.
    const auto path = m_folder.Write("f.ini", "[FormSample]\nedit=\"quoted\"\n");
    m_form.LoadFromIni(TIniFile(path));
    EXPECT_EQ(m_form.edit->text(), QStringLiteral("quoted"));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(PageBaseFileTest, SavesEveryKindInWalkOrderAndLoadsItBack) {
    // Index -1 and a two-digit masked value cover the empty choice and blank padding on save: "12"
    // is stored as "  12".
    m_form.combo->setCurrentIndex(-1);
    m_form.masked->SetText(QStringLiteral("12"));
    const auto path = m_folder.Path("save.ini");
    {
        TIniFile ini(path);
        m_form.SaveToIni(ini);
        ini.UpdateFile();
    }
    // Under the controls' keys, not their object names; the label, without a key, is not stored.
    EXPECT_EQ(FileContents(path), "[FormSample]\r\nedit=typed\r\ncombo=-1\r\nmasked=  12\r\n");
    TSampleForm other(QStringLiteral("FormSample"));
    // Cleared first so that "typed" can only come from the file.
    other.edit->clear();
    other.LoadFromIni(TIniFile(path));
    EXPECT_EQ(other.edit->text(), QStringLiteral("typed"));
    EXPECT_EQ(other.combo->ItemIndex(), -1);
    EXPECT_EQ(other.masked->Text(), QStringLiteral("  12"));
}

TEST_F(PageBaseFileTest, AFailedSaveReachesTheCaller) {
    // The folder in this path does not exist. SaveToIni only fills the in-memory file; the failure
    // surfaces when UpdateFile writes, as an EIniFileError.
    TIniFile ini(m_folder.Path("no-folder/f.ini"));
    m_form.SaveToIni(ini);
    EXPECT_THROW(ini.UpdateFile(), EIniFileError);
}

TEST(PageBaseDefaults, EachControlTakesItsHint) {
    TSampleForm form;
    form.label->setText(QStringLiteral("label text"));
    // SetDefaults puts the hint into the edit and picks the combo item that matches the hint
    // regardless of case. It leaves the masked edit at "1234" rather than its hint "9618", and
    // leaves the label untouched.
    form.SetDefaults();
    EXPECT_EQ(form.edit->text(), QStringLiteral("hint-text"));
    EXPECT_EQ(form.combo->ItemIndex(), 1);  // "beta" matches "Beta"
    EXPECT_EQ(form.masked->Text(), QStringLiteral("1234"));
    EXPECT_EQ(form.label->text(), QStringLiteral("label text"));
    // A hint that no item has leaves the box without a choice.
    form.combo->SetHint(QStringLiteral("delta"));
    form.SetDefaults();
    EXPECT_EQ(form.combo->ItemIndex(), -1);
}

TEST(PageBaseMarks, ClearEmptiesAndUnmarksClearMarksOnlyUnmarks) {
    // Runs once with Clear and once with ClearMarks on a fresh form. Bold, underline and a red
    // label colour are the marks both must remove.
    for (const bool full : {true, false}) {
        TSampleForm form;
        QFont bold = form.edit->font();
        bold.setBold(true);
        bold.setUnderline(true);
        for (QWidget* w : std::initializer_list<QWidget*>{form.edit, form.label}) {
            w->setFont(bold);
        }
        form.label->SetFontColor(Qt::red);
        if (full) {
            form.Clear();
        } else {
            form.ClearMarks();
        }
        for (QWidget* w : std::initializer_list<QWidget*>{form.edit, form.label}) {
            EXPECT_TRUE(HasNormalFontStyle(*w)) << w->objectName().toStdString();
        }
        EXPECT_EQ(form.label->FontColor(), QApplication::palette().color(QPalette::WindowText));
        // Only Clear empties the edit; neither call touches the masked edit or the combo.
        EXPECT_EQ(form.edit->text(), full ? QString() : QStringLiteral("typed"));
        EXPECT_EQ(form.masked->Text(), QStringLiteral("1234"));
        EXPECT_EQ(form.combo->ItemIndex(), 2);
    }
}

TEST(Controls, DigitFilterKeepsDigitsAndBackspaceOnly) {
    TEdit edit;
    // The handler gets each typed character by reference before it is inserted, and FilterDigitKey
    // lets only digits and backspace through.
    edit.OnKeyPress = [](QChar& key) { TInputController::FilterDigitKey(key); };
    // Letters, minus, space and dot are dropped, so "a1b-2 3." leaves "123".
    QTest::keyClicks(&edit, QStringLiteral("a1b-2 3."));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    QTest::keyClick(&edit, Qt::Key_Home);
    // Delete is not filtered out: after Home it removes the leading "1" of "12".
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
    // Ctrl+V is the paste command, not a "v" typed: an empty clipboard adds nothing.
    QApplication::clipboard()->clear();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
}

TEST(Controls, AKeyPressHandlerMayChangeTheCharacter) {
    TEdit edit;
    // Upper-casing the reference shows that the changed character is the one inserted.
    edit.OnKeyPress = [](QChar& key) { key = key.toUpper(); };
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    EXPECT_EQ(edit.text(), QStringLiteral("AB"));
}

TEST(Controls, MaskedEditReportsEveryPositionWithBlanksLeading) {
    struct TCase {
        const char* Set;
        const char* Reported;
    } const cases[] = {{"9618", "9618"}, {"0012", "0012"}, {"12", "  12"},
                       {"ab", "    "},   {"", "    "},     {"123456", "1234"}};
    for (const auto& c : cases) {
        TMaskEdit edit;
        edit.SetEditMask(QStringLiteral("!9999;1;_"));
        edit.SetText(QString::fromLatin1(c.Set));
        EXPECT_EQ(edit.Text(), QString::fromLatin1(c.Reported)) << "set '" << c.Set << "'";
    }
    TMaskEdit edit;
    // Without the "!", the same short value is padded with blanks after it instead.
    edit.SetEditMask(QStringLiteral("9999;1;_"));
    edit.SetText(QStringLiteral("12"));
    EXPECT_EQ(edit.Text(), QStringLiteral("12  "));
}

TEST(Controls, MaskedEditSetToItsOwnTextDoesNotChange) {
    TMaskEdit edit;
    edit.SetEditMask(QStringLiteral("!9999;1;_"));
    edit.SetText(QStringLiteral("0012"));
    // The spy starts after the first SetText, so only the repeated, identical SetText is counted,
    // and it must emit nothing.
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    edit.SetText(QStringLiteral("0012"));
    EXPECT_EQ(changes.count(), 0);
}

}  // namespace
