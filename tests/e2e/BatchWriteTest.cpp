// «Записать в несколько модулей…» against the emulator: each module of the list gets the pages'
// relays and keeps its number, a silent one is named so and the run goes on, a stop ends the run
// with the modules done named and the module worked on let go, and the modules written go into
// the report while the pages hold those settings.
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "../report/ReportPdf.h"
#include "ToolFixture.h"
#include "backup/BackupStore.h"
#include "report/ReportLayout.h"
#include "shell/BatchTable.h"
#include "shell/BatchWriteCommands.h"
#include "shell/BatchWriteDialog.h"
#include "shell/ScanDialog.h"

namespace {

// What the dialog showed when its run had ended.
struct TShownRun {
    std::vector<QStringList> Rows;
    QStringList BackupTips;
    QString Status;
    QString Summary;
};

class BatchWriteTest : public ToolTest {
  protected:
    // Runs the command with the list typed into the dialog, «Начать» pressed, and `during` run
    // while the run takes the window's events; gives what the dialog showed.
    TShownRun RunBatch(const QString& numbers, bool onlyDiffering = true,
                       const std::function<void(TBatchWriteDialog&)>& during = {},
                       const std::function<void(TBatchWriteDialog&)>& after = {}) {
        TShownRun shown;
        m_answers.RunBatchWriteDialog = [&](TBatchWriteDialog& dialog) {
            ++m_batchDialogs;
            dialog.SetPortName(m_module->DevicePath());
            dialog.NumbersEdit->setText(numbers);
            (onlyDiffering ? dialog.OnlyDifferingButton : dialog.AllValuesButton)->setChecked(true);
            QTimer watch;
            if (during) {
                QObject::connect(&watch, &QTimer::timeout, [&] { during(dialog); });
                watch.start(2);
            }
            dialog.StartButton->click();
            watch.stop();
            for (int i = 0; i < dialog.ResultTable->topLevelItemCount(); ++i) {
                const QTreeWidgetItem& item = *dialog.ResultTable->topLevelItem(i);
                QStringList cells;
                for (int column = 0; column + 1 < dialog.ResultTable->columnCount(); ++column) {
                    cells << item.text(column);
                }
                shown.Rows.push_back(cells);
                shown.BackupTips << item.toolTip(2);
            }
            shown.Status = dialog.StatusLabel->text();
            shown.Summary = dialog.SummaryLabel->text();
            if (after) {
                after(dialog);
            }
        };
        Run(&TMainWindow::WriteSeveralModules);
        return shown;
    }

    int PdfPages(const std::string& pdf) const {
        const std::string info = RunTool(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
        return std::stoi(FieldValue(info, "Pages:"));
    }

    int m_batchDialogs = 0;
};

const QString kChecked = QString::fromUtf8("записано и проверено");

}  // namespace

// The list's module gets the pages' relays but keeps its own number; the silent number is said
// so and does not end the run; a copy of the module as it was is kept, and the window stays
// without a connection.
TEST_F(BatchWriteTest, EachModuleOfTheListKeepsItsNumberAndASilentOneIsNamed) {
    const TModuleState stored = PatternedState(10, 3);
    StartModule(stored);
    StartTool();
    const TModuleState pages = PatternedState(42, 5);
    SetPages(*m_controller, pages);
    ASSERT_TRUE(m_main->BatchWriteAction->isEnabled());

    const std::string csv = (Dir() / "модули.csv").string();
    m_answers.ChooseCsvFile = [&](const std::string&) { return std::optional<std::string>(csv); };
    const TShownRun shown = RunBatch(
        "10, 11", true, {}, [](TBatchWriteDialog& dialog) { dialog.SaveCsvButton->click(); });

    ASSERT_EQ(shown.Rows.size(), 2u) << shown.Status.toStdString();
    EXPECT_EQ(shown.Rows[0][0], "10");
    EXPECT_TRUE(shown.Rows[0][1].startsWith("VER 08.")) << shown.Rows[0][1].toStdString();
    EXPECT_NE(shown.Rows[0][3], "0");
    EXPECT_EQ(shown.Rows[0][4], kChecked);
    EXPECT_EQ(shown.Rows[1], (QStringList{"11", QString::fromUtf8("—"), QString::fromUtf8("нет"),
                                          "0", QString::fromUtf8("не отвечает")}));
    EXPECT_EQ(shown.Status, QString::fromUtf8("Запись закончена."));
    EXPECT_EQ(shown.Summary,
              QString::fromUtf8("Записано и проверено: 1; не отвечает: 1; с ошибкой: 0"));
    EXPECT_TRUE(m_reportedErrors.empty());
    EXPECT_FALSE(m_controller->IsConnected());
    EXPECT_FALSE(m_controller->IsExchangeRunning());

    TModuleState expected = pages;
    expected.ObjectNumber = 10;
    EXPECT_EQ(m_module->Snapshot(), expected);
    const std::vector<std::string> commands = ReceivedCommands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "*10o=42\\r"), 0);
    // The module is let go before the next number is asked, which is asked nothing but its
    // version.
    const auto asked = std::find(commands.begin(), commands.end(), "*11v\\r");
    ASSERT_NE(asked, commands.end());
    EXPECT_EQ(*(asked - 1), "+rb\\r");
    for (auto command = asked; command != commands.end(); ++command) {
        EXPECT_TRUE(command->rfind("*11", 0) != 0 || *command == "*11v\\r") << *command;
    }

    // The copy holds the module as it was, under its number, named as the table names it.
    const std::vector<TBackupEntry> backups = TBackupStore(BackupDir()).List();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].ObjectNumber, 10);
    EXPECT_EQ(backups[0].Origin.Port, m_module->DevicePath());
    EXPECT_EQ(shown.Rows[0][2], QString::fromStdString(backups[0].Path.filename().string()));
    EXPECT_EQ(shown.BackupTips[0], QString::fromStdString(backups[0].Path.string()));
    EXPECT_EQ(TBackupStore::Load(backups[0].Path).Relays, stored.Relays);

    const QStringList log = LogLines();
    EXPECT_TRUE(log.contains(QString::fromUtf8("Модуль 10:")));
    EXPECT_TRUE(log.contains(QString::fromUtf8("Модуль 11:")));
    EXPECT_TRUE(log.contains(
        QString::fromUtf8("Запись в несколько модулей: Записано и проверено: 1; не отвечает: 1; "
                          "с ошибкой: 0")))
        << log.join('\n').toStdString();

    std::ifstream file(csv, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\r\n10;" + shown.Rows[0][1].toStdString() + ";" +
                        backups[0].Path.string() + ";"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\n11;—;нет;0;не отвечает;"), std::string::npos) << text;
}

// «Только отличающиеся значения» reads first and writes nothing a module holds already, and then
// takes no copy; «Все значения» writes every value but the number.
TEST_F(BatchWriteTest, OnlyTheDifferingValuesOrAllOfThemAreWritten) {
    const TModuleState stored = PatternedState(10, 3);
    StartModule(stored);
    StartTool();
    SetPages(*m_controller, stored);
    const struct {
        bool OnlyDiffering;
        QString Written;
        QString Backup;
    } cases[] = {
        {true, "0", QString::fromUtf8("нет")},
        {false, QString::number(TDeviceController::ModuleCommands(false) - 1), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.OnlyDiffering);
        const std::size_t before = ReceivedCommands().size();
        const TShownRun shown = RunBatch("10", c.OnlyDiffering);
        ASSERT_EQ(shown.Rows.size(), 1u) << shown.Status.toStdString();
        EXPECT_EQ(shown.Rows[0][3], c.Written);
        EXPECT_EQ(shown.Rows[0][4], kChecked);
        if (!c.Backup.isEmpty()) {
            EXPECT_EQ(shown.Rows[0][2], c.Backup);
        }
        const std::vector<std::string> commands = ReceivedCommands();
        const auto writes = std::count_if(
            commands.begin() + static_cast<std::ptrdiff_t>(before), commands.end(),
            [](const std::string& command) { return command.find('=') != std::string::npos; });
        EXPECT_EQ(QString::number(writes), c.Written);
    }
    EXPECT_EQ(m_module->Snapshot(), stored);
}

// A stop between two modules: the module done stays in the table, and the status names it and
// those not written.
TEST_F(BatchWriteTest, AStopBetweenModulesKeepsTheRowsDoneAndNamesThem) {
    StartModule(PatternedState(10, 3));
    StartTool();
    SetPages(*m_controller, PatternedState(10, 4));
    const TShownRun shown = RunBatch("10, 11, 12", true, [](TBatchWriteDialog& dialog) {
        if (dialog.ResultTable->topLevelItemCount() > 0 && dialog.CancelButton->isEnabled()) {
            dialog.CancelButton->click();
        }
    });
    ASSERT_GE(shown.Rows.size(), 1u);
    EXPECT_EQ(shown.Rows[0][0], "10");
    EXPECT_EQ(shown.Rows[0][4], kChecked);
    for (std::size_t row = 1; row < shown.Rows.size(); ++row) {
        EXPECT_NE(shown.Rows[row][4], kChecked) << row;
    }
    EXPECT_EQ(shown.Status,
              QString::fromUtf8("Отменено. Записаны и проверены: 10; не записаны: 11, 12"));
    EXPECT_EQ(ReceivedCommands().back(), "+rb\\r");
    EXPECT_FALSE(m_controller->IsExchangeRunning());
}

// A stop in the middle of a module's write ends it after the command under way; the module is
// let go, and its row says the run was stopped there.
TEST_F(BatchWriteTest, AStopDuringAWriteLetsTheModuleGo) {
    m_replyDelayMs = 1;
    StartModule(PatternedState(10, 3));
    StartTool();
    SetPages(*m_controller, PatternedState(10, 4));
    const TShownRun shown = RunBatch("10, 11", false, [](TBatchWriteDialog& dialog) {
        if (dialog.ProgressLabel->text().startsWith(QString::fromUtf8("Запись")) &&
            dialog.ProgressBar->value() > 20 && dialog.CancelButton->isEnabled()) {
            dialog.CancelButton->click();
        }
    });
    ASSERT_EQ(shown.Rows.size(), 1u) << shown.Status.toStdString();
    EXPECT_EQ(shown.Rows[0][4], QString::fromUtf8("отменено"));
    EXPECT_EQ(shown.Status, QString::fromUtf8("Отменено. Не записаны: 10, 11"));
    const std::vector<std::string> commands = ReceivedCommands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(commands.end() - 4, commands.end()),
              (std::vector<std::string>{"]", "]", "]", "+rb\\r"}));
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "*11v\\r"), 0);
}

// The report of the pages gets a page of the modules written with them; pages that hold other
// relays, or were loaded from another file, have none.
TEST_F(BatchWriteTest, TheModulesWrittenGoIntoTheReportOfThoseSettings) {
    StartModule(PatternedState(10, 3));
    StartTool();
    SetPages(*m_controller, PatternedState(10, 4));
    const std::string saved = (Dir() / "настройки.txt").string();
    m_controller->SaveToFile(saved);
    const std::string pdf = (Dir() / "report.pdf").string();
    m_controller->MakeReport(pdf);
    EXPECT_EQ(PdfPages(pdf), kReportPageCount);

    const TShownRun shown = RunBatch("10, 11");
    ASSERT_EQ(shown.Rows.size(), 2u);
    m_controller->MakeReport(pdf);
    ASSERT_EQ(PdfPages(pdf), kReportPageCount + 1);
    const std::string page = PdfPageText(QString::fromStdString(pdf), kReportPageCount);
    EXPECT_NE(page.find(kWrittenModulesTitle), std::string::npos) << page;
    // A caption wider than its column wraps between its words.
    for (const char* caption : kBatchColumns) {
        for (const QString& word : QString::fromUtf8(caption).split(' ')) {
            EXPECT_NE(page.find(word.toStdString()), std::string::npos) << caption;
        }
    }
    EXPECT_NE(page.find("10 "), std::string::npos) << page;
    EXPECT_NE(page.find(shown.Rows[0][2].toStdString()), std::string::npos) << page;
    EXPECT_NE(page.find("записано и проверено"), std::string::npos) << page;
    EXPECT_NE(page.find("не отвечает"), std::string::npos) << page;

    // Other relays on the pages are not the settings the modules got; undone, they are again.
    m_controller->CopyRelay(1, {2});
    m_controller->MakeReport(pdf);
    EXPECT_EQ(PdfPages(pdf), kReportPageCount);
    m_controller->Undo();
    m_controller->MakeReport(pdf);
    EXPECT_EQ(PdfPages(pdf), kReportPageCount + 1);

    // The same file loaded again keeps them, and so does a save to another; a load of another
    // file, even of the same settings, does not.
    m_controller->LoadFromFile(saved);
    m_controller->MakeReport(pdf);
    EXPECT_EQ(PdfPages(pdf), kReportPageCount + 1);
    m_controller->SaveToFile((Dir() / "другой.txt").string());
    m_controller->MakeReport(pdf);
    EXPECT_EQ(PdfPages(pdf), kReportPageCount + 1);
    m_controller->LoadFromFile(saved);
    m_controller->MakeReport(pdf);
    EXPECT_EQ(PdfPages(pdf), kReportPageCount);
}

// The batch opens the port a connection would hold: while connected the command is disabled and
// asks nothing.
TEST_F(BatchWriteTest, WhileConnectedTheCommandIsDisabled) {
    StartModule(PatternedState(10, 3));
    StartTool();
    ConnectToModule();
    ASSERT_TRUE(m_controller->IsConnected());
    EXPECT_FALSE(m_main->BatchWriteAction->isEnabled());
    EXPECT_FALSE(m_main->BatchWriteAction->toolTip().isEmpty());
    m_controller->WriteSeveralModules();
    EXPECT_EQ(m_batchDialogs, 0);
    Run(&TMainWindow::DisconnectFromModule);
    EXPECT_TRUE(m_main->BatchWriteAction->isEnabled());
}

// The dialog offers the port the connect dialog last used and, behind «Номера из поиска», the
// numbers the last search found.
TEST_F(BatchWriteTest, TheDialogOffersTheLastPortAndTheNumbersTheSearchFound) {
    StartModule(PatternedState(37, 1));
    StartTool();
    ConnectToModule();
    Run(&TMainWindow::DisconnectFromModule);
    m_answers.RunScanDialog = [](TScanDialog& dialog) {
        // The search stops once the module is listed, as «Отмена» would.
        QTimer stop;
        QObject::connect(&stop, &QTimer::timeout, [&dialog] {
            if (dialog.FoundTable->topLevelItemCount() > 0 && dialog.CancelButton->isEnabled()) {
                dialog.CancelButton->click();
            }
        });
        stop.start(5);
        dialog.StartScan();
        return false;
    };
    std::string port;
    bool foundOffered = false;
    QString filled;
    m_answers.RunBatchWriteDialog = [&](TBatchWriteDialog& dialog) {
        port = dialog.PortName();
        foundOffered = dialog.FoundButton->isEnabled();
        dialog.FoundButton->click();
        filled = dialog.NumbersEdit->text();
    };
    Run(&TMainWindow::WriteSeveralModules);
    EXPECT_EQ(port, m_module->DevicePath());
    EXPECT_FALSE(foundOffered) << "no search has run yet";

    Run(&TMainWindow::FindModule);
    Run(&TMainWindow::WriteSeveralModules);
    EXPECT_TRUE(foundOffered);
    EXPECT_EQ(filled, "37");
}

// A port that does not open is said in the status; no module was reached, and the report has no
// page of them.
TEST_F(BatchWriteTest, APortThatDoesNotOpenIsSaidAndNothingIsKept) {
    StartTool();
    QString status;
    m_answers.RunBatchWriteDialog = [&](TBatchWriteDialog& dialog) {
        dialog.SetPortName("/dev/tarnel-no-such-port");
        dialog.NumbersEdit->setText("10");
        dialog.StartButton->click();
        status = dialog.StatusLabel->text();
        EXPECT_EQ(dialog.ResultTable->topLevelItemCount(), 0);
        EXPECT_TRUE(dialog.StartButton->isEnabled());
    };
    Run(&TMainWindow::WriteSeveralModules);
    EXPECT_TRUE(status.contains("/dev/tarnel-no-such-port")) << status.toStdString();
    EXPECT_TRUE(m_reportedErrors.empty());
    const std::string pdf = (Dir() / "report.pdf").string();
    m_controller->MakeReport(pdf);
    EXPECT_EQ(PdfPages(pdf), kReportPageCount);
}

// Three modules on one line, the middle one silent: the other two get the pages' relays under
// their own numbers, each with a copy of its own, and the silent one is left as it was.
TEST_F(BatchWriteTest, ThreeModulesOnOneLineWhereOneIsSilent) {
    std::vector<TPluggedModule> modules;
    for (const int number : {11, 12, 13}) {
        TModuleBehaviour behaviour;
        behaviour.Faults.Silent = number == 12;
        modules.push_back({PatternedState(number, number), behaviour});
    }
    StartModules(std::move(modules));
    StartTool();
    const TModuleState pages = PatternedState(42, 5);
    SetPages(*m_controller, pages);
    const TShownRun shown = RunBatch("11-13");

    ASSERT_EQ(shown.Rows.size(), 3u) << shown.Status.toStdString();
    const QString results[] = {kChecked, QString::fromUtf8("не отвечает"), kChecked};
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(shown.Rows[row][0], QString::number(11 + static_cast<int>(row)));
        EXPECT_EQ(shown.Rows[row][4], results[row]);
    }
    EXPECT_EQ(shown.Summary,
              QString::fromUtf8("Записано и проверено: 2; не отвечает: 1; с ошибкой: 0"));
    for (const int number : {11, 13}) {
        TModuleState expected = pages;
        expected.ObjectNumber = number;
        EXPECT_EQ(m_module->SnapshotOf(number), expected) << number;
    }
    EXPECT_EQ(m_module->SnapshotOf(12), PatternedState(12, 12));
    std::vector<int> copied;
    for (const TBackupEntry& backup : TBackupStore(BackupDir()).List()) {
        copied.push_back(backup.ObjectNumber);
        EXPECT_EQ(TBackupStore::Load(backup.Path).Relays,
                  PatternedState(backup.ObjectNumber, backup.ObjectNumber).Relays);
    }
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<int>{11, 13}));
}

// Four new modules at number 1, plugged one after another as the status asks; the third does not
// take its durations. Each is written once with the next number, checked and let go; the failed
// one keeps the number it got and is not taken again while it stays; each copy is of number 1.
TEST_F(BatchWriteTest, TheBenchWritesEachModulePluggedInOnce) {
    StartModules({});
    StartTool();
    const TModuleState pages = PatternedState(42, 5);
    SetPages(*m_controller, pages);
    constexpr std::size_t kModules = 4;
    constexpr std::size_t kFailing = 2;
    QStringList statuses;
    TShownRun shown;
    m_answers.RunBatchWriteDialog = [&](TBatchWriteDialog& dialog) {
        dialog.SetPortName(m_module->DevicePath());
        dialog.BenchBox->setChecked(true);
        dialog.NumbersEdit->setText("11-14");
        ASSERT_TRUE(dialog.StartButton->isEnabled()) << dialog.FaultLabel->text().toStdString();
        // The installer's hands: a module is plugged in when the bench waits for one, and taken
        // away a while after it is asked to be; the failed one stays longer.
        std::size_t plugged = 0;
        bool present = false;
        QElapsedTimer asked;
        QElapsedTimer whole;
        whole.start();
        QTimer hands;
        QObject::connect(&hands, &QTimer::timeout, [&] {
            const QString status = dialog.StatusLabel->text();
            if (statuses.isEmpty() || statuses.back() != status) {
                statuses << status;
            }
            if (whole.elapsed() > 60000 && dialog.CancelButton->isEnabled()) {
                ADD_FAILURE() << "the bench did not end: " << status.toStdString();
                dialog.CancelButton->click();
            }
            if (!present && plugged < kModules &&
                status.startsWith(QString::fromUtf8("Жду модуль"))) {
                TModuleBehaviour behaviour;
                if (plugged == kFailing) {
                    behaviour.Faults.IgnoreWriteLetters = "T";
                }
                m_module->Plug(PowerUpState(1), behaviour);
                ++plugged;
                present = true;
                asked.invalidate();
                return;
            }
            if (present && status.startsWith(QString::fromUtf8("Снимите модуль"))) {
                if (!asked.isValid()) {
                    asked.start();
                }
                if (asked.elapsed() >= (plugged == kFailing + 1 ? 1500 : 200)) {
                    m_module->Unplug();
                    present = false;
                }
            }
        });
        hands.start(20);
        dialog.StartButton->click();
        hands.stop();
        for (int i = 0; i < dialog.ResultTable->topLevelItemCount(); ++i) {
            const QTreeWidgetItem& item = *dialog.ResultTable->topLevelItem(i);
            shown.Rows.push_back({item.text(0), item.text(4)});
        }
        shown.Status = dialog.StatusLabel->text();
        shown.Summary = dialog.SummaryLabel->text();
    };
    Run(&TMainWindow::WriteSeveralModules);

    ASSERT_EQ(shown.Rows.size(), kModules) << statuses.join('\n').toStdString();
    for (std::size_t row = 0; row < kModules; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(shown.Rows[row][0], QString::fromUtf8("1 → %1").arg(11 + static_cast<int>(row)));
        if (row == kFailing) {
            EXPECT_TRUE(shown.Rows[row][1].startsWith(QString::fromUtf8("ошибка: ")))
                << shown.Rows[row][1].toStdString();
        } else {
            EXPECT_EQ(shown.Rows[row][1], kChecked);
        }
    }
    EXPECT_TRUE(
        statuses.contains(QString::fromUtf8("Жду модуль с номером 1… Он получит номер 12.")))
        << statuses.join('\n').toStdString();
    EXPECT_TRUE(statuses.contains(QString::fromUtf8("Снимите модуль 13…")))
        << statuses.join('\n').toStdString();
    EXPECT_EQ(shown.Status, QString::fromUtf8("Все номера списка выданы."));
    EXPECT_EQ(shown.Summary,
              QString::fromUtf8("Записано и проверено: 3; не отвечает: 0; с ошибкой: 1"));

    const std::vector<TModuleRecord> records = m_module->ModuleRecords();
    ASSERT_EQ(records.size(), kModules);
    for (std::size_t module = 0; module < kModules; ++module) {
        SCOPED_TRACE(module);
        const int number = 11 + static_cast<int>(module);
        EXPECT_EQ(records[module].State.ObjectNumber, number);
        if (module != kFailing) {
            TModuleState expected = pages;
            expected.ObjectNumber = number;
            EXPECT_EQ(records[module].State, expected);
        }
    }
    const std::vector<TBackupEntry> backups = TBackupStore(BackupDir()).List();
    EXPECT_EQ(backups.size(), kModules);
    for (const TBackupEntry& backup : backups) {
        EXPECT_EQ(backup.ObjectNumber, 1);
    }
}
