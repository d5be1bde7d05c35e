// The window of «Записать в несколько модулей…» with a run of its own in place of the port: the
// form's faults and what can be pressed when, the rows and words of a run, a stop in the middle
// of it, the names a screen reader reads, and the table saved as a CSV file.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/AppErrorReport.h"
#include "shell/BatchWriteDialog.h"
#include "widgets/StoredControls.h"

namespace {

// Drives TBatchWriteDialog with its Run hook swapped for a lambda that records each TBatchRequest
// and then calls body, which plays the controller by calling ShowRow, ShowBenchState and
// ShowOperation on the dialog. Clicking Start calls Run before it returns, so body's checks see
// the running state and the lines after the click see the ended one. Tests that must show the
// window or catch Esc and close build their own dialog; the rest use the fixture's. Rows here give
// every non-silent result a version, so the table shows a version wherever a module answered.
TBatchModuleRow Row(int number, TBatchResult result, std::optional<int> given = std::nullopt) {
    TBatchModuleRow row;
    row.ObjectNumber = number;
    row.GivenNumber = given;
    row.Result = result;
    row.Version = result == TBatchResult::Silent ? "" : "VER 08.00";
    return row;
}

// The table's rows as their cells read, without the time.
std::vector<QStringList> TableRows(const TBatchWriteDialog& dialog) {
    std::vector<QStringList> rows;
    for (int i = 0; i < dialog.ResultTable->topLevelItemCount(); ++i) {
        const QTreeWidgetItem& item = *dialog.ResultTable->topLevelItem(i);
        QStringList cells;
        // The stop at columnCount minus one leaves out the last column, the time, so the expected
        // rows need not hold it.
        for (int column = 0; column + 1 < dialog.ResultTable->columnCount(); ++column) {
            cells << item.text(column);
        }
        rows.push_back(cells);
    }
    return rows;
}

// Read in binary, the \r\n endings and the leading prefix bytes reach the comparison as written.
std::string FileText(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class BatchWriteDialogTest : public testing::Test {
  protected:
    // One USB adapter, ttyUSB0, is listed and chosen, so the port is no fault unless a case clears
    // it.
    BatchWriteDialogTest() {
        TSerialPortInfo adapter;
        adapter.Name = "ttyUSB0";
        adapter.IsUsb = true;
        dialog.SetPorts({adapter});
        dialog.SetPortName("ttyUSB0");
        // Every request is kept before body runs, so a test can count starts even when body is
        // empty or throws.
        dialog.Run = [this](const TBatchRequest& request) {
            requests.push_back(request);
            if (body) {
                body(request);
            }
        };
    }

    // What can be pressed: the run's own button swaps with the others while it goes on.
    void ExpectRunning(bool running) const {
        EXPECT_EQ(dialog.Running(), running);
        // While a run goes on, every one of these inputs must be disabled, and when it ends, every
        // one must be enabled again.
        for (const QWidget* input : {static_cast<const QWidget*>(dialog.PortBox),
                                     static_cast<const QWidget*>(dialog.BenchBox),
                                     static_cast<const QWidget*>(dialog.NumbersEdit),
                                     static_cast<const QWidget*>(dialog.OnlyDifferingButton),
                                     static_cast<const QWidget*>(dialog.AllValuesButton),
                                     static_cast<const QWidget*>(dialog.StartButton),
                                     static_cast<const QWidget*>(dialog.CloseButton)}) {
            EXPECT_EQ(input->isEnabled(), !running) << input->objectName().toStdString();
        }
        // Cancel is the reverse. Found and Save CSV are checked only while running, because when
        // idle they depend on found numbers and on rows.
        EXPECT_EQ(dialog.CancelButton->isEnabled(), running);
        if (running) {
            EXPECT_FALSE(dialog.FoundButton->isEnabled());
            EXPECT_FALSE(dialog.SaveCsvButton->isEnabled());
        }
    }

    // gtest makes a new fixture for each TEST_F, so each test starts with a fresh dialog.
    TBatchWriteDialog dialog;
    std::vector<TBatchRequest> requests;
    // What the run does with the dialog, as the controller's would.
    std::function<void(const TBatchRequest&)> body;
};

// Each fault of the form is said under the list in words and keeps «Начать» from running; a
// whole form starts with the request it shows.
TEST_F(BatchWriteDialogTest, OnlyAWholeFormStartsAndAFaultIsSaidInWords) {
    // An empty Fault means the form is whole: no fault label, Start enabled, a request, and
    // exactly one call to Run.
    const struct {
        const char* Name;
        bool Bench;
        const char* Arrival;
        const char* Numbers;
        const char* Port;
        const char* Fault;
    } cases[] = {
        {"a list", false, "1", "11-14, 20", "ttyUSB0", ""},
        {"an empty list", false, "1", "  ", "ttyUSB0",
         "Введите номера модулей, например 11-14, 20."},
        {"an empty item", false, "1", "11,,12", "ttyUSB0",
         "В списке номеров пустой элемент: «11,,12»."},
        {"a range backwards", false, "1", "14-11", "ttyUSB0",
         "Диапазон «14-11» идёт от большего номера к меньшему."},
        {"no number", false, "1", "7a", "ttyUSB0", "Номер объекта «7a» не число."},
        {"a number twice", false, "1", "11, 9-12", "ttyUSB0", "Номер 11 в списке дважды."},
        {"a number out of range", false, "1", "100", "ttyUSB0",
         "Номер объекта 100 вне диапазона 0..99."},
        {"no port", false, "1", "11", "", "Выберите Com-порт или введите его имя."},
        {"the arrival number is only a bench's", false, "x", "11", "ttyUSB0", ""},
        {"a bench", true, "1", "11-30", "ttyUSB0", ""},
        {"a bench without numbers", true, "1", "", "ttyUSB0",
         "Введите номера, которые получат модули, например 11-30."},
        {"a bench without its number", true, "", "11-30", "ttyUSB0",
         "Номер нового модуля не задан."},
        {"a bench with no number", true, "x", "11-30", "ttyUSB0",
         "Номер нового модуля «x» не число."},
        {"a bench giving its own number", true, "5", "1-9", "ttyUSB0",
         "Номер 5 — номер нового модуля; выдать его нельзя."},
    };
    // The one dialog is reused for every case; each case sets all four inputs, so an earlier case
    // leaves nothing behind, and requests is cleared so the count below is this case's alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        requests.clear();
        dialog.BenchBox->setChecked(c.Bench);
        dialog.ArrivalEdit->setText(QString::fromUtf8(c.Arrival));
        dialog.NumbersEdit->setText(QString::fromUtf8(c.Numbers));
        dialog.SetPortName(c.Port);
        const QString fault = QString::fromUtf8(c.Fault);
        EXPECT_EQ(dialog.FaultLabel->text(), fault);
        // isVisibleTo(&dialog) is used because the dialog is never shown; it tells whether the
        // label would be visible once the dialog is.
        EXPECT_EQ(dialog.FaultLabel->isVisibleTo(&dialog), !fault.isEmpty());
        if (!fault.isEmpty()) {
            EXPECT_TRUE(dialog.FaultLabel->accessibleName().contains(fault));
        }
        EXPECT_EQ(dialog.StartButton->isEnabled(), fault.isEmpty());
        EXPECT_EQ(dialog.Request().has_value(), fault.isEmpty());
        // StartRun must refuse a faulty form without calling Run, so the count stays 0. With the
        // bench off, the arrival "x" is no fault, because that field counts only on a bench.
        dialog.StartRun();
        EXPECT_EQ(requests.size(), fault.isEmpty() ? 1u : 0u);
    }
    dialog.BenchBox->setChecked(true);
    dialog.ArrivalEdit->setText("1");
    dialog.NumbersEdit->setText("11-13");
    dialog.AllValuesButton->setChecked(true);
    dialog.SetPortName("/dev/pts/7");
    // On a bench the request holds the port, the bench number 1 and the numbers. Its last field is
    // false with AllValuesButton chosen and true with OnlyDifferingButton, as the next check
    // shows; off the bench the bench number is nullopt.
    EXPECT_EQ(dialog.Request(),
              (TBatchRequest{"/dev/pts/7", 1, std::vector<int>{11, 12, 13}, false}));
    dialog.BenchBox->setChecked(false);
    dialog.OnlyDifferingButton->setChecked(true);
    EXPECT_EQ(dialog.Request(),
              (TBatchRequest{"/dev/pts/7", std::nullopt, std::vector<int>{11, 12, 13}, true}));
}

// The search's numbers fill a list of modules that keep theirs, never a bench's; the bench's own
// number can be typed only on a bench, and the list is named for what it is there.
TEST_F(BatchWriteDialogTest, TheModeDecidesWhatCanBeTypedAndFilledIn) {
    // These are the defaults before anything is typed: list mode, only differing values, arrival 1
    // but not editable, and no found numbers or rows yet.
    EXPECT_FALSE(dialog.BenchBox->isChecked());
    EXPECT_TRUE(dialog.OnlyDifferingButton->isChecked());
    EXPECT_EQ(dialog.ArrivalEdit->text(), "1");
    EXPECT_FALSE(dialog.ArrivalEdit->isEnabled());
    EXPECT_EQ(dialog.NumbersEdit->accessibleName(), QString::fromUtf8("Номера модулей"));
    EXPECT_FALSE(dialog.FoundButton->isEnabled());
    EXPECT_FALSE(dialog.SaveCsvButton->isEnabled());

    // The found numbers are shown folded into ranges, so 10, 11, 12, 37 reads "10-12, 37", both in
    // the button's description and in the field once it is pressed.
    dialog.SetFoundNumbers({10, 11, 12, 37});
    ASSERT_TRUE(dialog.FoundButton->isEnabled());
    EXPECT_TRUE(dialog.FoundButton->accessibleDescription().contains("10-12, 37"));
    dialog.FoundButton->click();
    EXPECT_EQ(dialog.NumbersEdit->text(), "10-12, 37");
    EXPECT_TRUE(dialog.StartButton->isEnabled());

    // A bench disables Found even though found numbers are held. Leaving the bench enables it
    // again, and an empty found list disables it.
    dialog.BenchBox->setChecked(true);
    EXPECT_TRUE(dialog.ArrivalEdit->isEnabled());
    EXPECT_FALSE(dialog.FoundButton->isEnabled());
    EXPECT_EQ(dialog.NumbersEdit->accessibleName(), QString::fromUtf8("Выдать номера"));
    EXPECT_EQ(dialog.NumbersLabel->text(), QString::fromUtf8("Выдать номера:"));
    dialog.BenchBox->setChecked(false);
    EXPECT_TRUE(dialog.FoundButton->isEnabled());
    dialog.SetFoundNumbers({});
    EXPECT_FALSE(dialog.FoundButton->isEnabled());
}

// A row per module as it is done, the status naming the module written next; at the end the
// summary, and the table can be saved.
TEST_F(BatchWriteDialogTest, ARunListsEachModuleAsItIsDoneAndEndsWithASummary) {
    dialog.NumbersEdit->setText("10, 11");
    QStringList statuses;
    // body runs inside the click, so these checks see the dialog mid-run, and the two statuses
    // come from before the first row and after it.
    body = [&](const TBatchRequest& request) {
        EXPECT_EQ(request.Numbers, (std::vector<int>{10, 11}));
        ExpectRunning(true);
        statuses << dialog.StatusLabel->text();
        TBatchModuleRow written = Row(10, TBatchResult::Checked);
        written.BackupPath = "/tmp/копии/obj10_VER-08.00_2026-12-10T18-05-12.txt";
        written.ValuesWritten = 42;
        dialog.ShowRow(written);
        statuses << dialog.StatusLabel->text();
        dialog.ShowRow(Row(11, TBatchResult::Silent));
        // The last count shown is of a command in the middle of the last module's check.
        TOperationProgress progress;
        progress.Operation = "Чтение";
        progress.Page = "Реле 5";
        progress.Done = 51;
        progress.Total = 57;
        dialog.ShowOperation(progress);
    };
    // The click returns only after body is done, so everything below sees the ended run.
    dialog.StartButton->click();
    // After the run no count of a command under way is left standing.
    EXPECT_TRUE(dialog.ProgressLabel->text().isEmpty())
        << dialog.ProgressLabel->text().toStdString();
    EXPECT_EQ(dialog.ProgressBar->value(), dialog.ProgressBar->maximum());

    // The status names the next module by its place in the list: module 10 is 1 of 2 before any
    // row, and module 11 is 2 of 2 after row 10.
    EXPECT_EQ(statuses, (QStringList{QString::fromUtf8("Пишу модуль 10 (1 из 2)…"),
                                     QString::fromUtf8("Пишу модуль 11 (2 из 2)…")}));
    ExpectRunning(false);
    EXPECT_EQ(TableRows(dialog), (std::vector<QStringList>{
                                     {"10", "VER 08.00", "obj10_VER-08.00_2026-12-10T18-05-12.txt",
                                      "42", QString::fromUtf8("записано и проверено")},
                                     {"11", QString::fromUtf8("—"), QString::fromUtf8("нет"), "0",
                                      QString::fromUtf8("не отвечает")}}));
    // The cell shows only the copy's file name, while its tooltip keeps the whole path.
    EXPECT_EQ(dialog.ResultTable->topLevelItem(0)->toolTip(2),
              QString::fromUtf8("/tmp/копии/obj10_VER-08.00_2026-12-10T18-05-12.txt"));
    EXPECT_EQ(dialog.StatusLabel->text(), QString::fromUtf8("Запись закончена."));
    EXPECT_EQ(dialog.SummaryLabel->text(),
              QString::fromUtf8("Записано и проверено: 1; не отвечает: 1; с ошибкой: 0"));
    // The table's accessible name carries the row count, so a screen reader hears how many modules
    // were done.
    EXPECT_EQ(dialog.ResultTable->accessibleName(), QString::fromUtf8("Модули: 2"));
    EXPECT_TRUE(dialog.SaveCsvButton->isEnabled());
    EXPECT_EQ(dialog.Rows().size(), 2u);
}

// On a bench the status says what it waits for and which number comes next; each row shows the
// number a module came with and the one it got.
TEST_F(BatchWriteDialogTest, ABenchSaysWhatItWaitsForAndTheNumbersGiven) {
    // The arrival number keeps its default of 1, which the request must carry as BenchNumber.
    dialog.BenchBox->setChecked(true);
    dialog.NumbersEdit->setText("11-13");
    QStringList statuses;
    // The number promised next moves on once a row with a given number is shown: 11 before row "1
    // → 11", then 12 after it.
    body = [&](const TBatchRequest& request) {
        EXPECT_EQ(request.BenchNumber, 1);
        dialog.ShowBenchState(TBenchState::WaitingForModule, 1);
        statuses << dialog.StatusLabel->text();
        dialog.ShowBenchState(TBenchState::Writing, 1);
        statuses << dialog.StatusLabel->text();
        dialog.ShowRow(Row(1, TBatchResult::Checked, 11));
        dialog.ShowBenchState(TBenchState::WaitingForRemoval, 11);
        statuses << dialog.StatusLabel->text();
        dialog.ShowBenchState(TBenchState::WaitingForModule, 1);
        statuses << dialog.StatusLabel->text();
        dialog.ShowRow(Row(1, TBatchResult::Failed));
    };
    dialog.StartButton->click();

    EXPECT_EQ(statuses,
              (QStringList{QString::fromUtf8("Жду модуль с номером 1… Он получит номер 11."),
                           QString::fromUtf8("Пишу модуль: номер 1 → 11…"),
                           QString::fromUtf8("Снимите модуль 11…"),
                           QString::fromUtf8("Жду модуль с номером 1… Он получит номер 12.")}));
    const std::vector<QStringList> rows = TableRows(dialog);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], QString::fromUtf8("1 → 11"));
    // A failed module got no number, so its first cell ends in a dash.
    EXPECT_EQ(rows[1][0], QString::fromUtf8("1 → —"));
    EXPECT_EQ(dialog.StatusLabel->text(), QString::fromUtf8("Все номера списка выданы."));
}

// However the stop is asked for while the run goes on (the window answers between commands), the
// run is told at once, the rows done stay and the status names the modules done and not done; a
// close of the window closes it once the run has ended.
TEST_F(BatchWriteDialogTest, AStopDuringTheRunEndsItAndNamesTheModulesDone) {
    // Three ways to stop one run, with a flag for whether the way also closes the window.
    const struct {
        const char* Name;
        std::function<void(TBatchWriteDialog&)> Stop;
        bool Closes;
    } cases[] = {
        {"«Отмена»",
         [](TBatchWriteDialog& d) { QTest::mouseClick(d.CancelButton, Qt::LeftButton); }, false},
        {"Esc", [](TBatchWriteDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"the frame's close", [](TBatchWriteDialog& d) { d.close(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A separate window per case, shown and exposed, because key presses and close need a real
        // window and one case hides it.
        TBatchWriteDialog window;
        window.SetPortName("ttyUSB0");
        window.NumbersEdit->setText("11-14");
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The spies count StopAsked and finished, so the checks below see whether the stop was
        // signalled and whether the dialog finished.
        QSignalSpy stopAsked(&window, &TBatchWriteDialog::StopAsked);
        QSignalSpy finished(&window, &QDialog::finished);
        bool toldWhileRunning = false;
        window.Run = [&](const TBatchRequest&) {
            window.ShowRow(Row(11, TBatchResult::Checked));
            window.ShowRow(Row(12, TBatchResult::Checked));
            // A zero timer queues the stop, so it fires only when the wait below takes events,
            // which is while Running is still true.
            QTimer::singleShot(0, &window, [&] { c.Stop(window); });
            // The controller's wait for the module's answer, taking the window's events.
            for (int turn = 0; turn < 100 && !window.CancelRequested(); ++turn) {
                QTest::qWait(1);
            }
            // Both must hold: the flag the controller polls, and at least one StopAsked signal.
            toldWhileRunning = window.CancelRequested() && stopAsked.count() > 0;
            // Once a stop is asked, Cancel is disabled so it cannot be asked twice, and the status
            // says the stop waits for the current command.
            EXPECT_FALSE(window.CancelButton->isEnabled());
            EXPECT_EQ(window.StatusLabel->text(),
                      QString::fromUtf8("Запись останавливается после текущей команды…"));
            // The module under way is reported as cancelled; 14 never gets a row, so it appears
            // among the numbers not written.
            window.ShowRow(Row(13, TBatchResult::Cancelled));
        };
        window.StartButton->click();

        EXPECT_TRUE(toldWhileRunning);
        EXPECT_EQ(TableRows(window).size(), 3u);
        EXPECT_EQ(window.StatusLabel->text(),
                  QString::fromUtf8("Отменено. Записаны и проверены: 11, 12; не записаны: 13, 14"));
        EXPECT_EQ(window.SummaryLabel->text(),
                  QString::fromUtf8(
                      "Записано и проверено: 2; не отвечает: 0; с ошибкой: 0; отменено: 1"));
        EXPECT_FALSE(window.Running());
        // Only the frame's close hides the window and emits finished, once, after the run; Cancel
        // and Esc end the run but leave the window open.
        EXPECT_EQ(window.isVisible(), !c.Closes);
        EXPECT_EQ(finished.count(), c.Closes ? 1 : 0);
    }
}

TEST_F(BatchWriteDialogTest, AFailedRunSaysWhyAndCanStartAgain) {
    dialog.NumbersEdit->setText("11-13");
    // The exception stands for a lost port; its text goes to the status, the row shown before it
    // stays, and the controls come back.
    body = [this](const TBatchRequest&) {
        dialog.ShowRow(Row(11, TBatchResult::Checked));
        throw std::runtime_error("Связь с портом ttyUSB0 потеряна: устройство отключено.");
    };
    dialog.StartButton->click();
    EXPECT_EQ(dialog.StatusLabel->text(),
              QString::fromUtf8("Связь с портом ttyUSB0 потеряна: устройство отключено."));
    EXPECT_EQ(TableRows(dialog).size(), 1u);
    ExpectRunning(false);

    // A second start clears the old rows: requests reaches 2 while the table is empty.
    body = nullptr;
    dialog.StartButton->click();
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(TableRows(dialog).size(), 0u);
}

// Every control has a name; a button's is its caption, and the lines whose words change carry
// them in their names.
TEST_F(BatchWriteDialogTest, EveryControlHasANameThatCarriesWhatItShows) {
    // "7a" is a fault, so the fault label has text for the check below.
    dialog.NumbersEdit->setText("7a");
    body = [](const TBatchRequest&) {};
    const QWidget* controls[] = {
        dialog.PortLabel,           dialog.PortBox,         dialog.BenchBox,
        dialog.ArrivalLabel,        dialog.ArrivalEdit,     dialog.NumbersLabel,
        dialog.NumbersEdit,         dialog.FoundButton,     dialog.FaultLabel,
        dialog.OnlyDifferingButton, dialog.AllValuesButton, dialog.StartButton,
        dialog.CancelButton,        dialog.StatusLabel,     dialog.ProgressBar,
        dialog.ProgressLabel,       dialog.ResultTable,     dialog.SummaryLabel,
        dialog.SaveCsvButton,       dialog.CloseButton};
    for (const QWidget* control : controls) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
    for (const QAbstractButton* button : {static_cast<QAbstractButton*>(dialog.StartButton),
                                          static_cast<QAbstractButton*>(dialog.CancelButton),
                                          static_cast<QAbstractButton*>(dialog.FoundButton),
                                          static_cast<QAbstractButton*>(dialog.SaveCsvButton),
                                          static_cast<QAbstractButton*>(dialog.CloseButton),
                                          static_cast<QAbstractButton*>(dialog.BenchBox),
                                          static_cast<QAbstractButton*>(dialog.OnlyDifferingButton),
                                          static_cast<QAbstractButton*>(dialog.AllValuesButton)}) {
        // Each button's accessible name must equal its caption.
        EXPECT_EQ(button->accessibleName(), button->text());
    }
    EXPECT_TRUE(dialog.FaultLabel->accessibleName().contains(dialog.FaultLabel->text()));
    // A valid list and an empty body give an ended run, so the status and summary lines both hold
    // text to check.
    dialog.NumbersEdit->setText("11");
    dialog.StartButton->click();
    for (const QLabel* line : {dialog.StatusLabel, dialog.SummaryLabel}) {
        EXPECT_FALSE(line->text().isEmpty()) << line->objectName().toStdString();
        EXPECT_TRUE(line->accessibleName().contains(line->text()))
            << line->objectName().toStdString();
    }
    TOperationProgress progress;
    progress.Operation = "Запись";
    progress.Page = "Реле 2";
    progress.Done = 214;
    progress.Total = 536;
    // ShowOperation sets the bar to Done (214 of 536) and puts its words in the label's accessible
    // name.
    dialog.ShowOperation(progress);
    EXPECT_TRUE(dialog.ProgressLabel->accessibleName().contains(dialog.ProgressLabel->text()));
    EXPECT_EQ(dialog.ProgressBar->value(), 214);
}

// The table goes to the file the user chooses, each copy by its whole path; a choice cancelled
// writes nothing, and a file that cannot be written is said in Russian.
TEST_F(BatchWriteDialogTest, TheTableIsSavedAsCsvWhereTheUserChooses) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    dialog.NumbersEdit->setText("10, 11");
    body = [this](const TBatchRequest&) {
        TBatchModuleRow written = Row(10, TBatchResult::Checked);
        written.BackupPath = "/tmp/копии/obj10.txt";
        dialog.ShowRow(written);
        TBatchModuleRow failed = Row(11, TBatchResult::Failed);
        failed.Reason = "проверка нашла различий: 1 (Реле 1; длительность)";
        dialog.ShowRow(failed);
    };
    dialog.StartButton->click();
    std::optional<std::string> chosen;
    int asked = 0;
    // ChooseCsvFile stands in for the file dialog; a nullopt answer is a cancelled choice.
    dialog.ChooseCsvFile = [&] {
        ++asked;
        return chosen;
    };

    // A cancelled choice still asks once, and the folder stays empty.
    dialog.SaveCsvButton->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    const QString path = folder.filePath(QString::fromUtf8("модули.csv"));
    chosen = path.toStdString();
    dialog.SaveCsvButton->click();
    const std::string text = FileText(path);
    // The header is the prefix, then the six captions joined by semicolons, then \r\n; "Время, с"
    // stays unquoted because it holds no semicolon.
    EXPECT_EQ(text.substr(0, text.find("\r\n") + 2),
              "\xEF\xBB\xBFНомер;Версия;Резервная копия;Записано значений;Результат;Время, с\r\n");
    EXPECT_NE(text.find("\r\n10;VER 08.00;/tmp/копии/obj10.txt;0;записано и проверено;"),
              std::string::npos)
        << text;
    // Values written is 0 because the rows never set it. The reason holds a semicolon, so the
    // whole result field is quoted.
    EXPECT_NE(text.find("\r\n11;VER 08.00;нет;0;\"ошибка: проверка нашла различий: 1 (Реле 1; "
                        "длительность)\";"),
              std::string::npos)
        << text;
    EXPECT_TRUE(dialog.StatusLabel->text().contains(path));

    std::vector<QString> reported;
    // SetErrorReporter returns the reporter it replaces; putting it back right after the click
    // keeps the capture from outliving this test.
    const TErrorReporter previous =
        SetErrorReporter([&](const QString& error) { reported.push_back(error); });
    // The "нет" folder was never made, so the file cannot be written and exactly one error is
    // reported.
    chosen = folder.filePath(QStringLiteral("нет/модули.csv")).toStdString();
    dialog.SaveCsvButton->click();
    SetErrorReporter(previous);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].startsWith(QString::fromUtf8("Не удалось записать файл")))
        << reported[0].toStdString();
}

}  // namespace
