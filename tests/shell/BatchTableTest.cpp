// The words of «Записать в несколько модулей…»: a row's number and cells, what a stopped run
// names as done and not done, the summary, and the CSV file's fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/BatchTable.h"

namespace {

// Exercises the text helpers behind the batch write table on rows built here with only a number, a
// result and, for a bench, a given number. Each helper is called directly with no dialog or run,
// so every case stands alone. The row cells are checked against kBatchColumns for their count. The
// stop message is checked against a number list that can be longer than the rows done. The CSV
// text is checked byte for byte, prefix and line endings included.
TBatchModuleRow Row(int number, TBatchResult result, std::optional<int> given = std::nullopt) {
    TBatchModuleRow row;
    row.ObjectNumber = number;
    row.GivenNumber = given;
    row.Result = result;
    return row;
}

// Bench decides the form: off, only ObjectNumber shows ("11"); on, the number the module came
// with, an arrow and the given number, so 10 given 11 reads "10 → 11", and a row with no given
// number ends in a dash.
TEST(BatchTableTest, TheNumberSaysWhatTheModuleCameWithAndGotOnABench) {
    const struct {
        TBatchModuleRow Row;
        bool Bench;
        const char* Text;
    } cases[] = {
        {Row(11, TBatchResult::Checked), false, "11"},
        {Row(7, TBatchResult::Silent), false, "7"},
        {Row(10, TBatchResult::Checked, 11), true, "10 → 11"},
        {Row(1, TBatchResult::Failed), true, "1 → —"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatchNumberText(c.Row, c.Bench), c.Text);
    }
}

// By default the backup cell is the copy's file name cut from BackupPath; TBackupCell::Path asks
// for the whole path. A failed row puts "ошибка: " before its Reason.
TEST(BatchTableTest, TheCellsNameTheCopyByItsFileOrItsPath) {
    TBatchModuleRow copied = Row(12, TBatchResult::Failed);
    copied.Version = "VER 08.00";
    copied.BackupPath = "/home/монтажник/копии/obj12_VER-08.00_2026-12-10T18-05-12.txt";
    copied.ValuesWritten = 536;
    copied.Reason = "нет ответа на запись";
    const TBatchModuleRow silent = Row(13, TBatchResult::Silent);

    const std::vector<std::string> shown = BatchRowCells(copied, false);
    // The count must equal kBatchColumns, so reading indexes 0..4 below cannot run past the end.
    ASSERT_EQ(shown.size(), kBatchColumns.size());
    EXPECT_EQ(shown[0], "12");
    EXPECT_EQ(shown[1], "VER 08.00");
    EXPECT_EQ(shown[2], "obj12_VER-08.00_2026-12-10T18-05-12.txt");
    EXPECT_EQ(shown[3], "536");
    EXPECT_EQ(shown[4], "ошибка: нет ответа на запись");
    EXPECT_EQ(BatchRowCells(copied, false, TBackupCell::Path)[2], copied.BackupPath);

    // A silent row with nothing set fills its cells with a dash for the version, "нет" for the
    // copy and 0 for the values.
    const std::vector<std::string> none = BatchRowCells(silent, false, TBackupCell::Path);
    EXPECT_EQ(none[1], "—");
    EXPECT_EQ(none[2], "нет");
    EXPECT_EQ(none[3], "0");
    EXPECT_EQ(none[4], "не отвечает");
}

// In both cases the three counts appear even at zero, while the cancelled count appears only in
// the case that holds a cancelled row.
TEST(BatchTableTest, TheSummaryCountsEachResult) {
    EXPECT_EQ(BatchSummaryText({Row(10, TBatchResult::Checked), Row(11, TBatchResult::Silent),
                                Row(12, TBatchResult::Checked)}),
              "Записано и проверено: 2; не отвечает: 1; с ошибкой: 0");
    EXPECT_EQ(BatchSummaryText({Row(10, TBatchResult::Failed), Row(11, TBatchResult::Cancelled)}),
              "Записано и проверено: 0; не отвечает: 0; с ошибкой: 1; отменено: 1");
}

// The list's numbers fall into what was written and checked, what failed, and the rest; on a
// bench a module counts by the number it was given.
TEST(BatchTableTest, AStoppedRunNamesTheNumbersDoneAndNotDone) {
    // Consecutive numbers fold into a range (14, 15, 16 become "14-16") while a pair stays a list
    // ("11, 12"). A silent module joins the numbers not written (11 beside 14-16). On a bench, a
    // cancelled row that was given 13 is listed with the failed ones, and the numbers never given
    // are named apart.
    const struct {
        const char* Name;
        std::vector<TBatchModuleRow> Rows;
        std::vector<int> Numbers;
        bool Bench;
        const char* Text;
    } cases[] = {
        {"in the middle of a list",
         {Row(11, TBatchResult::Checked), Row(12, TBatchResult::Checked),
          Row(13, TBatchResult::Cancelled)},
         {11, 12, 13, 14},
         false,
         "Отменено. Записаны и проверены: 11, 12; не записаны: 13, 14"},
        {"a silent and a failed module",
         {Row(11, TBatchResult::Silent), Row(12, TBatchResult::Failed),
          Row(13, TBatchResult::Checked)},
         {11, 12, 13, 14, 15, 16},
         false,
         "Отменено. Записаны и проверены: 13; с ошибкой: 12; не записаны: 11, 14-16"},
        {"before the first module", {}, {11, 12}, false, "Отменено. Не записаны: 11, 12"},
        {"after the last module",
         {Row(11, TBatchResult::Checked)},
         {11},
         false,
         "Отменено. Записаны и проверены: 11"},
        {"on a bench",
         {Row(1, TBatchResult::Checked, 11), Row(1, TBatchResult::Failed, 12),
          Row(1, TBatchResult::Failed), Row(1, TBatchResult::Cancelled, 13)},
         {11, 12, 13, 14, 15, 16},
         true,
         "Отменено. Записаны и проверены: 11; с ошибкой: 12, 13; номера не выданы: 14-16"},
        {"a bench that met no module", {}, {11, 12}, true, "Отменено. Номера не выданы: 11, 12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatchCancelledText(c.Rows, c.Numbers, c.Bench), c.Text) << c.Name;
    }
}

// The separator is a semicolon, so a comma stays bare while a semicolon, a quote, a line break or
// a leading space makes the field quoted, and inner quotes are doubled ("OK" becomes ""OK""). An
// empty field stays empty.
TEST(BatchTableTest, CsvFieldsAreQuotedWhereASpreadsheetWouldSplitThem) {
    const struct {
        const char* Field;
        const char* Written;
    } cases[] = {
        {"10 → 11", "10 → 11"},
        {"ошибка: нет ответа", "ошибка: нет ответа"},
        {"Время, с", "Время, с"},
        {"a;b", "\"a;b\""},
        {"he said \"OK\"", "\"he said \"\"OK\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {" blank", "\" blank\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Each text starts with the same three-byte prefix and ends each record with \r\n.
        EXPECT_EQ(BatchCsvText({{c.Field, "x"}}),
                  std::string("\xEF\xBB\xBF") + c.Written + ";x\r\n")
            << c.Field;
    }
    // With two records the prefix comes once, before the first, and both records end in \r\n.
    EXPECT_EQ(BatchCsvText({{"Номер", "Версия"}, {"10", "VER 08.00"}}),
              "\xEF\xBB\xBFНомер;Версия\r\n10;VER 08.00\r\n");
}

}  // namespace
