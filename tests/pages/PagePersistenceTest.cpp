// The pages in settings files: sections, keys, round trips, files of the original tool and bad
// files.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <random>

#include "ExpectedRelayKeys.h"
#include "PageSet.h"
#include "PageTestSupport.h"
#include "ini/IniFile.h"
#include "model/RelaySettingsIni.h"
#include "pages/CommonPage.h"
#include "pages/RelayPage.h"

namespace {

// Gives every value a pattern that depends on the relay number k, so a load into the wrong relay
// shows. Durations are k × 40 (40 to 200), and each code is a sum or product modulo 5, so 0 to 4.
// For k = 2, zone event 1 number 1 gets (1 + 1 + 2) % 5 = 4, and partition event 1 number 1 gets
// (1 × 1 × 2) % 5 = 2.
void FillSample(TPageSet& pages) {
    pages.Common.ObjectNumberEdit->setText(QStringLiteral("7"));
    for (auto& relay : pages.Relays) {
        const int k = relay->Settings().Number;
        relay->DurationEdit->setText(QString::number(k * 40));
        // Settings() returns a writable reference, so the codes go straight into the page's
        // settings.
        auto& s = relay->Settings();
        for (int e = 1; e <= 3; ++e) {
            for (int n = 1; n <= 16; ++n) {
                s.Zone(static_cast<TZoneEvent>(e), n) = (e + n + k) % 5;
                s.Partition(static_cast<TPartitionEvent>(e), n) = (e * n * k) % 5;
            }
        }
        for (int c = 1; c <= 5; ++c) {
            s.YesOf(static_cast<TRelayCondition>(c)) = (c + k) % 5;
            s.NoOf(static_cast<TRelayCondition>(c)) = (c * k) % 5;
        }
    }
}

class PagePersistenceTest : public ::testing::Test {
  protected:
    TScratchFolder m_folder{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(PagePersistenceTest, SectionsAndKeysOfTheSixPages) {
    TPageSet pages;
    const auto path = m_folder.Path("current.ini");
    // A fresh set saved with no existing file shows the keys every page writes even at default
    // values.
    pages.Save(path);
    const TIniFile ini(path);
    // The common page writes a single key, holding its default "01".
    EXPECT_EQ(ini.ReadSection("FormCommon"), std::vector<std::string>{"etO"});
    EXPECT_EQ(ini.ReadString("FormCommon", "etO", ""), "01");
    const std::vector<std::string> keys = ExpectedRelayKeys();
    // 107 equals the values FillSample sets per relay: 2 × 3 × 16 zone and partition codes, 2 × 5
    // condition codes and the duration, so 96 + 10 + 1.
    ASSERT_EQ(keys.size(), 107u);
    const char* sections[] = {"FormRelay", "FormRelay_1", "FormRelay_2", "FormRelay_3",
                              "FormRelay_4"};
    // Relay 1 uses "FormRelay" and relay n otherwise uses "FormRelay_" with n − 1, so relay 3 is
    // FormRelay_2. The page name and RelaySectionName must agree on this.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(pages.Relays[n - 1]->Name().toStdString(), sections[n - 1]);
        EXPECT_EQ(RelaySectionName(n), sections[n - 1]);
        EXPECT_EQ(ini.ReadSection(sections[n - 1]), keys) << sections[n - 1];
    }
}

TEST_F(PagePersistenceTest, SavedPagesLoadBackAndASecondSaveGivesTheSameBytes) {
    const auto path = m_folder.Path("pages.txt");
    std::vector<TRelaySettings> saved;
    {
        TPageSet pages;
        FillSample(pages);
        pages.Save(path);
        for (auto& relay : pages.Relays) {
            saved.push_back(relay->Settings());
        }
    }
    const auto first = FileContents(path);
    TPageSet loaded;
    loaded.Load(path);
    EXPECT_EQ(loaded.Common.ObjectNumberEdit->text(), QStringLiteral("7"));
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(loaded.Relays[n]->Settings(), saved[n]) << "relay " << n + 1;
        EXPECT_EQ(loaded.Relays[n]->DurationEdit->text(),
                  QString::number(std::min(255, (n + 1) * 40)));
    }
    // Saving the loaded pages over the file and into a new file must both reproduce the first
    // file's bytes, so a save does not depend on what the target file held.
    loaded.Save(path);
    EXPECT_EQ(FileContents(path), first);
    const auto copy = m_folder.Path("copy.txt");
    loaded.Save(copy);
    EXPECT_EQ(FileContents(copy), first);
}

TEST_F(PagePersistenceTest, AWindowsFileOfTheOriginalToolLoadsAndKeepsTheRest) {
    // Uses CRLF line ends, a leading comment with non-ASCII bytes, unknown sections and keys, and
    // section and key names in different letter cases than the pages write.
    std::string original =
        "; \xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8 \xD2\xE0\xF0\xED\xE5\xEB\r\n"
        "[FormConnect]\r\n"
        "ComPorts=2\r\n"
        "etObjN=10\r\n"
        "meMasterKey=9618\r\n"
        "\r\n"
        "[formcommon]\r\n"
        "ETO=12\r\n"
        "\r\n"
        "[FORMRELAY_1]\r\n"
        "ETDURATION=25\r\n"
        "p11=3\r\n"
        "Z316=2\r\n"
        "yes4=1\r\n"
        "Comment=\xCF\xF0\xE8\xEC\xE5\xF7\xE0\xED\xE8\xE5\r\n";
    const auto path = m_folder.Write("old.txt", original);
    TPageSet pages;
    // Names match regardless of case: "formcommon"/"ETO" fill the object number, and "FORMRELAY_1"
    // is relay 2, so its values land in Relays[1].
    pages.Load(path);
    EXPECT_EQ(pages.Common.ObjectNumberEdit->text(), QStringLiteral("12"));
    const auto& relay2 = pages.Relays[1]->Settings();
    EXPECT_EQ(pages.Relays[1]->DurationEdit->text(), QStringLiteral("25"));
    // p11 is partition event 1 number 1, Z316 is zone event 3 number 16, and yes4 is the fire
    // condition. Z11 is absent, so that code keeps its default rrOn.
    EXPECT_EQ(relay2.Partition(peArm, 1), rrOn1Hz);
    EXPECT_EQ(relay2.Zone(zeFault, 16), rrOff);
    EXPECT_EQ(relay2.YesOf(rcFire), rrOnTimed);
    EXPECT_EQ(relay2.Zone(zeAlarm, 1), rrOn);
    pages.Save(path);
    const auto after = FileContents(path);
    // Everything up to the relay 2 keys stays as it was, spelling and comments included.
    EXPECT_EQ(after.substr(0, original.find("p11=")), original.substr(0, original.find("p11=")));
    // Unknown keys and the relay keys already present keep their exact lines, and a section the
    // file lacked is added under the page's own spelling.
    for (const char* kept : {"[FormConnect]\r\nComPorts=2\r\netObjN=10\r\nmeMasterKey=9618\r\n",
                             "Comment=\xCF\xF0\xE8\xEC\xE5\xF7\xE0\xED\xE8\xE5\r\n", "p11=3\r\n",
                             "Z316=2\r\n", "yes4=1\r\n", "[FormRelay_4]\r\n"}) {
        EXPECT_NE(after.find(kept), std::string::npos) << kept;
    }
    // Every blank line in the file is CRLF CRLF, so a bare "\n\n" could only come from a line
    // written without CR.
    EXPECT_EQ(after.find("\n\n"), std::string::npos) << "line ends stay CRLF";
}

TEST_F(PagePersistenceTest, ARelaySectionWithoutAKeyLeavesThatValue) {
    TPageSet pages;
    FillSample(pages);
    // Taken after FillSample so the untouched values are known; only the one key in the file may
    // change.
    const TRelaySettings before = pages.Relays[1]->Settings();
    const auto path = m_folder.Write("part.ini", "[FormRelay_1]\r\nZ11=4\r\n");
    pages.Load(path);
    TRelaySettings expected = before;
    expected.Zone(zeAlarm, 1) = rrNone;
    EXPECT_EQ(pages.Relays[1]->Settings(), expected);
    // Relay 2's duration stays at 2 × 40 and the common page at "7": absent keys and sections
    // leave values as they are.
    EXPECT_EQ(pages.Relays[1]->DurationEdit->text(), QStringLiteral("80"));
    EXPECT_EQ(pages.Common.ObjectNumberEdit->text(), QStringLiteral("7"));
}

// A code the page cannot show becomes "no reaction", and the page says so for the log.
TEST_F(PagePersistenceTest, BadValuesAreIgnoredAndOddCodesReplaced) {
    TPageSet pages;
    // Each line tries one bad input for the first relay: trailing letters, no number, the codes 9
    // and -3, hex, a line without "=", an empty key, a fraction and a number too big for an int.
    const auto path = m_folder.Write("bad.ini",
                                     "[FormRelay]\r\n"
                                     "etDuration=12abc\r\n"
                                     "P11=abc\r\n"
                                     "P12=9\r\n"
                                     "P13=-3\r\n"
                                     "P14=0x02\r\n"
                                     "P15\r\n"
                                     "=4\r\n"
                                     "P16=1.5\r\n"
                                     "P17=99999999999\r\n");
    pages.Load(path);
    const auto& s = pages.Relays[0]->Settings();
    // The duration with trailing letters becomes 0 rather than 12. "abc", the fraction, the
    // overflow and the malformed lines leave rrOn.
    EXPECT_EQ(pages.Relays[0]->DurationEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(s.Partition(peArm, 1), rrOn);
    EXPECT_EQ(s.Partition(peArm, 2), rrNone);
    // 9 and -3 become rrNone, while "0x02" is read as hex 2, rrOff.
    EXPECT_EQ(s.Partition(peArm, 3), rrNone);
    EXPECT_EQ(s.Partition(peArm, 4), rrOff);
    EXPECT_EQ(s.Partition(peArm, 5), rrOn);
    EXPECT_EQ(s.Partition(peArm, 6), rrOn);
    EXPECT_EQ(s.Partition(peArm, 7), rrOn);
    const std::string file = "Файл " + path + ": значение FormRelay/";
    // The log keeps the file's key names; the user reads the page's words.
    using TReplacement = TPageBase::TLoadReplacement;
    // Each replacement pairs a log line, with the path and the key as spelled in the file, and a
    // user line naming relay, table and position. Only the duration and the two odd codes are
    // reported; the ignored lines are not.
    EXPECT_EQ(pages.Relays[0]->TakeLoadReplacements(),
              (std::vector<TReplacement>{
                  {file + "etDuration=12abc заменено на 0",
                   "Реле 1, Импульс / Длительность: 12abc заменено на «0»"},
                  {file + "P12=9 заменено на 4",
                   "Реле 1, Разделы / Постановки, 2: 9 заменено на «Без реакции»"},
                  {file + "P13=-3 заменено на 4",
                   "Реле 1, Разделы / Постановки, 3: -3 заменено на «Без реакции»"}}));
    // TakeLoadReplacements hands the list over and empties it, so a second call returns nothing.
    EXPECT_TRUE(pages.Relays[0]->TakeLoadReplacements().empty());
    pages.Save(path);
    // The replaced code is what gets saved, so the file no longer holds 9.
    EXPECT_EQ(TIniFile(path).ReadInteger("FormRelay", "P12", 0), rrNone);
}

TEST_F(PagePersistenceTest, BinaryFilesNeitherCrashNorLoseData) {
    // A fixed seed makes the 300000 bytes the same on every run.
    std::mt19937 random(99);
    std::string binary;
    for (int i = 0; i < 300000; ++i) {
        binary += static_cast<char>(random() & 0xFF);
    }
    // The second content is given its length, 18, because its NUL bytes would end a C string
    // early.
    for (const auto& content : {binary, std::string("\0\0\0[FormRelay]\0=\0", 18)}) {
        const auto path = m_folder.Write("bad.txt", content);
        TPageSet pages;
        pages.Load(path);
        // Garbage must leave the common page at its default "01".
        EXPECT_EQ(pages.Common.ObjectNumberEdit->text(), QStringLiteral("01"));
        pages.Save(path);
        const auto after = FileContents(path);
        // The file only grows: saving keeps every byte it had and writes the pages after them, and
        // a reload gives relay 5 the same settings.
        ASSERT_GE(after.size(), content.size());
        EXPECT_EQ(after.substr(0, content.size()), content);
        TPageSet reloaded;
        reloaded.Load(path);
        EXPECT_EQ(reloaded.Relays[4]->Settings(), pages.Relays[4]->Settings());
    }
}

TEST_F(PagePersistenceTest, HugeFilesWithLongLinesLoadAndKeepWhatIsNotThePages) {
    const std::string longX(1000000, 'x');
    std::string content = "[FormRelay]\n";
    for (int n = 1; n <= 16; ++n) {
        // Values of 20000 digits do not fit an integer and are ignored, leaving each zone event 1
        // code at rrOn.
        content += "Z1" + std::to_string(n) + "=" + std::string(20000, '3') + "\n";
    }
    // The 5000 blanks before the 3 are skipped, so zone event 2 number 1 reads 3, rrOn1Hz.
    content += "Z21=" + std::string(5000, ' ') + "3\n";
    // A million-character line with no "=" sits in the common section before etO, and an unknown
    // section holds a value of the same length.
    content += "[FormCommon]\n" + longX + "\netO=5\n[Keep]\nlong=" + longX + "\n";
    const auto path = m_folder.Write("huge.txt", content);
    TPageSet pages;
    pages.Load(path);
    EXPECT_EQ(pages.Common.ObjectNumberEdit->text(), QStringLiteral("5"));
    EXPECT_EQ(pages.Relays[0]->Settings().Zone(zeAlarm, 1), rrOn) << "no integer: ignored";
    EXPECT_EQ(pages.Relays[0]->Settings().Zone(zeRestore, 1), rrOn1Hz);
    pages.Save(path);
    const TIniFile saved(path);
    // ReadString returns only 2047 characters of that value, yet the save still writes the whole
    // line back.
    EXPECT_EQ(saved.ReadString("Keep", "long", "").size(), 2047u);
    const auto after = FileContents(path);
    EXPECT_NE(after.find("[FormCommon]\n" + longX + "\netO=5\n"), std::string::npos);
    EXPECT_NE(after.find("[Keep]\nlong=" + longX + "\n"), std::string::npos);
}

TEST(CommonPage, ObjectNumberEdit) {
    TCommonPage page;
    EXPECT_EQ(page.Name(), QStringLiteral("FormCommon"));
    EXPECT_EQ(page.Caption(), QString::fromUtf8("Общие"));
    EXPECT_EQ(page.ObjectNumberEdit->text(), QStringLiteral("01"));
    page.ObjectNumberEdit->clear();
    // Only digits are kept and the text stops at two of them, so "a1b23" leaves "12".
    QTest::keyClicks(page.ObjectNumberEdit, QStringLiteral("a1b23"));
    EXPECT_EQ(page.ObjectNumberEdit->text(), QStringLiteral("12"));
    // Clear empties the object number, whereas the relay page's Clear sets its duration to "0".
    page.Clear();
    EXPECT_EQ(page.ObjectNumberEdit->text(), QString());
    page.SetDefaults();
    EXPECT_EQ(page.ObjectNumberEdit->text(), QStringLiteral("01"));
}

TEST_F(PagePersistenceTest, CommonPageSavesOneKey) {
    TCommonPage page;
    const auto path = m_folder.Path("common.ini");
    TIniFile ini(path);
    page.SaveToIni(ini);
    ini.UpdateFile();
    EXPECT_EQ(FileContents(path), "[FormCommon]\r\netO=01\r\n");
    page.ObjectNumberEdit->setText(QStringLiteral("7"));
    // A second save into the same TIniFile replaces the value instead of adding a line.
    page.SaveToIni(ini);
    ini.UpdateFile();
    EXPECT_EQ(FileContents(path), "[FormCommon]\r\netO=7\r\n");
}

}  // namespace
