// Photographs the tool's windows for the documentation: the real windows and controller, talking
// to the module emulator, with a made-up USB adapter in the port list. Run it under an X server
// (Xvfb) with the scale factor to show; it writes one PNG a scene into the folder it is given.
#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "backup/BackupStore.h"
#include "emulator/ModuleEmulator.h"
#include "pages/RelayPage.h"
#include "shell/AppErrorReport.h"
#include "shell/BackupsDialog.h"
#include "shell/BatchWriteDialog.h"
#include "shell/CompareWindow.h"
#include "shell/ConnectDialog.h"
#include "shell/ErrorListWindow.h"
#include "shell/FormsController.h"
#include "shell/MainWindow.h"
#include "shell/ProgressWindow.h"
#include "shell/QtSyncDispatcher.h"
#include "shell/QtTranslations.h"
#include "shell/ScanDialog.h"
#include "shell/WindowQuestions.h"
#include "widgets/StoredControls.h"

namespace {

void Settle(int ms = 300) {
    QTimer wait;
    wait.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(&wait, &QTimer::timeout, &loop, &QEventLoop::quit);
    wait.start(ms);
    loop.exec();
}

// What the screen shows inside the rectangle (in logical pixels) of the widget and its pop-ups.
void Photograph(const QRect& area, const QString& fileName) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!shot.save(fileName)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
    } else {
        std::printf("%s %dx%d\n", qPrintable(fileName), shot.width(), shot.height());
    }
}

QRect Framed(const QWidget& window) {
    return window.frameGeometry().adjusted(-2, -2, 2, 2);
}

TModuleState SampleModule() {
    TModuleState state = PowerUpState(12);
    int value = 5;
    for (TRelaySettings& relay : state.Relays) {
        relay.Duration = 10 * relay.Number;
        for (auto& row : relay.Zones) {
            for (auto& code : row) {
                value = (value * 13 + 7) % 97;
                code = value % 7 < 4 ? 0 : value % 5;
            }
        }
        for (auto& row : relay.Partitions) {
            for (auto& code : row) {
                value = (value * 13 + 7) % 97;
                code = value % 5 < 3 ? 0 : value % 5;
            }
        }
        for (auto& code : relay.Yes) {
            value = (value * 13 + 7) % 97;
            code = value % 5;
        }
    }
    return state;
}

std::vector<TSerialPortInfo> SamplePorts() {
    std::vector<TSerialPortInfo> ports(3);
    ports[0].Name = "ttyUSB0";
    ports[0].IsUsb = true;
    ports[0].Manufacturer = "FTDI";
    ports[0].Product = "FT232R USB UART";
    ports[0].SerialNumber = "A50285BI";
    ports[0].VendorId = "0403";
    ports[0].ProductId = "6001";
    ports[1].Name = "ttyS0";
    ports[2].Name = "ttyS1";
    return ports;
}

// The message box the next command opens: photographed once it shows, then answered with its
// escape button («Отмена»).
void PhotographNextBox(const QString& fileName) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, fileName] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        Settle();
        Photograph(Framed(*box), fileName);
        if (QAbstractButton* cancel = box->escapeButton()) {
            cancel->click();
        } else {
            box->reject();
        }
    });
    poll->start(50);
}

// What the photographed windows do when the controller runs them: each scene sets its dialog's
// part; a dialog without a scene runs as the program runs it. The ports are the sample ones.
class TSceneQuestions : public TWindowQuestions {
  public:
    using TWindowQuestions::TWindowQuestions;

    std::function<bool(TConnectDialog& dialog)> ConnectDialogScene;
    std::function<void(TErrorListWindow& window)> ErrorWindowScene;
    std::function<void(TCompareWindow& window)> CompareWindowScene;
    std::function<bool(TBackupsDialog& dialog)> BackupsDialogScene;
    std::function<bool(QPrintDialog& dialog)> PrintDialogScene;
    std::function<bool(TScanDialog& dialog)> ScanDialogScene;
    std::function<void(TBatchWriteDialog& dialog)> BatchWriteDialogScene;

    std::vector<TSerialPortInfo> ListPorts() override { return SamplePorts(); }
    bool RunConnectDialog(TConnectDialog& dialog) override {
        return ConnectDialogScene ? ConnectDialogScene(dialog)
                                  : TWindowQuestions::RunConnectDialog(dialog);
    }
    void RunErrorWindow(TErrorListWindow& window) override {
        ErrorWindowScene ? ErrorWindowScene(window) : TWindowQuestions::RunErrorWindow(window);
    }
    void RunCompareWindow(TCompareWindow& window) override {
        CompareWindowScene ? CompareWindowScene(window)
                           : TWindowQuestions::RunCompareWindow(window);
    }
    bool RunBackupsDialog(TBackupsDialog& dialog) override {
        return BackupsDialogScene ? BackupsDialogScene(dialog)
                                  : TWindowQuestions::RunBackupsDialog(dialog);
    }
    bool RunPrintDialog(QPrintDialog& dialog) override {
        return PrintDialogScene ? PrintDialogScene(dialog)
                                : TWindowQuestions::RunPrintDialog(dialog);
    }
    bool RunScanDialog(TScanDialog& dialog) override {
        return ScanDialogScene ? ScanDialogScene(dialog) : TWindowQuestions::RunScanDialog(dialog);
    }
    void RunBatchWriteDialog(TBatchWriteDialog& dialog) override {
        BatchWriteDialogScene ? BatchWriteDialogScene(dialog)
                              : TWindowQuestions::RunBatchWriteDialog(dialog);
    }
};

// The tool's main window with its controller, its settings in the given folder.
struct TToolWindow {
    explicit TToolWindow(const std::filesystem::path& dir)
        : progress(&main),
          questions(main),
          controller(main, progress, questions, (dir / "current.ini").string()) {
        main.Controller = &controller;
        main.show();
        Settle();
    }
    TMainWindow main;
    TProgressWindow progress;
    TSceneQuestions questions;
    TFormsController controller;
};

// Connects to the emulated module, number 12, with the connect dialog filled in and not shown.
void ConnectQuietly(TToolWindow& tool, const TModuleEmulator& module) {
    tool.questions.ConnectDialogScene = [](TConnectDialog&) { return true; };
    tool.controller.ConnectTo(module.DevicePath(), 12);
}

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TQtSyncDispatcherScope syncDispatcher;
    // Qt's own dialogs (the print dialog) in Russian, as the program shows them.
    InstallRussianQtTexts(app);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    const QString suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(outDir);
    auto name = [&](const char* scene) {
        return outDir + "/" + scene + (suffix.isEmpty() ? "" : "-" + suffix) + ".png";
    };

    char pattern[] = "/tmp/tarnel-shots-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return 1;
    }
    const std::filesystem::path dir = pattern;

    TEmulatorOptions options;
    options.Pacing = true;
    TModuleEmulator module(options, SampleModule());

    {
        TToolWindow tool(dir);
        TMainWindow& main = tool.main;
        TFormsController& controller = tool.controller;

        // The connect dialog with its list dropped down, the USB adapter chosen.
        tool.questions.ConnectDialogScene = [&](TConnectDialog& dialog) {
            dialog.show();
            dialog.PortBox->setCurrentIndex(0);
            Settle();
            Photograph(Framed(dialog), name("connect-dialog"));
            dialog.PortBox->showPopup();
            Settle();
            const QWidget* popup = dialog.PortBox->view()->window();
            Photograph(Framed(dialog).united(popup->frameGeometry()), name("connect-ports"));
            dialog.PortBox->hidePopup();
            dialog.PortBox->setEditText(QString::fromStdString(module.DevicePath()));
            dialog.ObjectNumberEdit->setText("12");
            return true;
        };
        controller.Connect();

        // The progress window, photographed once reading every page is past its middle: a timer
        // of fixed length would miss a read that the idle machine finishes sooner.
        QTimer watch;
        bool photographed = false;
        QObject::connect(&watch, &QTimer::timeout, &main, [&] {
            const QProgressBar& bar = *tool.progress.ProgressBar;
            if (!photographed && tool.progress.isVisible() && bar.maximum() > 0 &&
                bar.value() * 2 >= bar.maximum()) {
                photographed = true;
                Photograph(main.frameGeometry(), name("progress"));
            }
        });
        watch.start(10);
        controller.ReadAll();
        watch.stop();
        controller.SelectPage(3);
        Settle();
        Photograph(Framed(main), name("relay-page"));
        controller.SelectPage(0);
        Settle();
        Photograph(Framed(main), name("common-page"));

        // Relay 2 with a few values changed since the read: its markers, the tree's mark and the
        // status bar's count; then the "Правка" menu and the compare window.
        controller.SelectPage(2);
        TRelayPage& relay = *controller.RelayPage(2);
        for (const auto& [col, row] : {std::pair{3, 1}, std::pair{4, 1}, std::pair{9, 2}}) {
            relay.ZoneGrid->SetFocusCell(col, row);
            QTest::keyClick(relay.ZoneGrid, Qt::Key_Space);
        }
        relay.PartitionGrid->SetFocusCell(16, 3);
        QTest::keyClick(relay.PartitionGrid, Qt::Key_Space);
        relay.DurationEdit->setText("45");
        QTest::keyClick(relay.DurationEdit, Qt::Key_Return);
        relay.ZoneGrid->setFocus();
        QCursor::setPos(relay.ZoneGrid->mapToGlobal(relay.ZoneGrid->CellRect(4, 1).center()));
        Settle(1200);
        Photograph(Framed(main), name("relay-page-marked"));
        QCursor::setPos(main.frameGeometry().bottomRight() + QPoint(50, 50));
        main.EditMenu->popup(main.menuBar()->mapToGlobal(
            main.menuBar()->actionGeometry(main.EditMenu->menuAction()).bottomLeft()));
        Settle();
        Photograph(Framed(main).united(main.EditMenu->frameGeometry()), name("edit-menu"));
        main.EditMenu->hide();
        tool.questions.CompareWindowScene = [&](TCompareWindow& window) {
            window.show();
            window.DifferenceTable->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
            Settle();
            Photograph(Framed(window), name("compare-window"));
        };
        controller.CompareWithModule();

        // The write of those changes keeps a copy of the module first; two older copies beside it
        // make the backups window's list.
        controller.SetBackupFolder(dir / "backups");
        const TBackupStore store(controller.BackupFolder());
        const auto now = std::chrono::system_clock::now();
        TModuleSettings older;
        older.Common.ObjectNumber = "12";
        older.Relays = SampleModule().Relays;
        store.Save(older, 12, "VER 08.03", now - std::chrono::hours(24 * 9 + 5));
        older.Relays[0].Duration = 0;
        store.Save(older, 12, "VER 08.03", now - std::chrono::hours(24 * 2 + 3));
        controller.WriteChanges();
        tool.questions.BackupsDialogScene = [&](TBackupsDialog& dialog) {
            dialog.show();
            Settle();
            Photograph(Framed(dialog), name("backups-window"));
            return false;
        };
        controller.ShowBackups();
        main.FileMenu->popup(main.menuBar()->mapToGlobal(
            main.menuBar()->actionGeometry(main.FileMenu->menuAction()).bottomLeft()));
        Settle();
        Photograph(Framed(main).united(main.FileMenu->frameGeometry()), name("file-menu"));
        main.FileMenu->hide();
        tool.questions.PrintDialogScene = [&](QPrintDialog& dialog) {
            dialog.show();
            Settle(600);
            Photograph(Framed(dialog), name("print-dialog"));
            return false;
        };
        controller.PrintReport();

        // Leaving with a value the module does not hold: the question, answered «Отмена».
        relay.ZoneGrid->SetFocusCell(7, 1);
        QTest::keyClick(relay.ZoneGrid, Qt::Key_Space);
        PhotographNextBox(name("leave-question"));
        controller.Disconnect();
        controller.Undo();
        controller.Disconnect();

        // The search for a module on the emulator's line, the whole range asked.
        tool.questions.ScanDialogScene = [&](TScanDialog& dialog) {
            dialog.show();
            dialog.SetPortName(module.DevicePath());
            dialog.StartScan();
            Settle();
            Photograph(Framed(dialog), name("scan-window"));
            return false;
        };
        controller.FindModule();

        // The pages, one value changed, written to the emulated module and to a number nobody
        // answers.
        relay.ZoneGrid->SetFocusCell(7, 1);
        QTest::keyClick(relay.ZoneGrid, Qt::Key_Space);
        tool.questions.BatchWriteDialogScene = [&](TBatchWriteDialog& dialog) {
            dialog.show();
            dialog.SetPortName(module.DevicePath());
            dialog.NumbersEdit->setText("12, 13");
            dialog.StartRun();
            Settle();
            Photograph(Framed(dialog), name("batch-write"));
        };
        controller.WriteSeveralModules();
        controller.Undo();
        main.close();
    }
    {
        // A module that does not answer the alarm rows of relay 2: the error window.
        TEmulatorOptions faultOptions;
        faultOptions.Behaviour.Faults.IgnoreLetters = "A";
        TModuleEmulator silentZones(faultOptions, SampleModule());
        TToolWindow tool(dir);
        TMainWindow& main = tool.main;
        TFormsController& controller = tool.controller;
        tool.questions.ErrorWindowScene = [&](TErrorListWindow& window) {
            window.show();
            Settle();
            Photograph(Framed(window), name("error-window"));
        };
        ConnectQuietly(tool, silentZones);
        controller.SelectPage(2);
        controller.ReadCurrent();
        controller.Disconnect();
        main.close();
    }
    {
        // A backups folder that takes no copy, then the cable pulled in the middle of
        // "Записать всё".
        TEmulatorOptions lostOptions;
        lostOptions.HangUpAfter = 1 + 57 + 1 + 107 * 2 + 40;
        TModuleEmulator pulled(lostOptions, SampleModule());
        TToolWindow tool(dir);
        TMainWindow& main = tool.main;
        TFormsController& controller = tool.controller;
        ConnectQuietly(tool, pulled);
        std::filesystem::create_directories(dir / "site");
        std::ofstream(dir / "site" / "backups") << "x";
        controller.SetBackupFolder(dir / "site" / "backups" / "copies");
        PhotographNextBox(name("backup-refused"));
        controller.WriteAll();
        controller.SetBackupFolder(dir / "backups");
        PhotographNextBox(name("lost-line"));
        try {
            controller.WriteAll();
        } catch (const std::exception&) {
            // The box above is the report.
        }
        main.close();
    }
    std::filesystem::remove_all(dir);
    return 0;
}
