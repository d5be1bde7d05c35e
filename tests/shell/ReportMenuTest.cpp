// "Файл → Отчёт…" writes the pages as the customer's PDF, saying where their values came from, and
// "Печать…" sends the same pages to the printer the dialog chose. The report is proposed in the
// folder last used, named after the object and the day.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolWindowFixture.h"
#include "pages/CommonPage.h"
#include "shell/AppErrorReport.h"
#include "shell/FormsController.h"
#include "shell/MainWindow.h"
#include "widgets/LogModel.h"

namespace {

QString PdfText(const std::string& fileName) {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {QString::fromStdString(fileName), "-"});
    pdftotext.waitForFinished(30000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

class ReportMenuTest : public ToolWindowTest {
  protected:
    // The window, with the box of a saved report answered by m_open and nothing opened for real.
    void StartWindow() {
        Start();
        m_main->AskOpenReport = [this](const QString& text) {
            m_told.push_back(text.toStdString());
            return m_open;
        };
        m_main->OpenUrl = [this](const QUrl& url) {
            m_opened.push_back(url);
            return true;
        };
    }
    std::string File(const char* name) const { return (m_dir / name).string(); }
    QString Folder(const char* name) const {
        std::filesystem::create_directories(m_dir / name);
        return QString::fromStdString((m_dir / name).string());
    }
    bool LogHas(const std::string& line) const {
        const TLogModel& log = *m_main->ExchangeLog->LogModel();
        for (int n = 0; n < log.LineCount(); ++n) {
            if (log.LineText(n) == line) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> m_told;
    std::vector<QUrl> m_opened;
    bool m_open = false;
};

// What a file dialog offered when it was run: its folder and the name in its line.
struct TOffer {
    QString Folder;
    QString Name;
};

TOffer OfferOf(const QFileDialog& dialog) {
    const QStringList files = dialog.selectedFiles();
    return {dialog.directory().absolutePath(),
            files.isEmpty() ? QString() : QFileInfo(files.first()).fileName()};
}

// «Объект 42 2026-12-12.pdf» of today, or of the day before when the day changed meanwhile.
bool IsTodaysName(const QString& name, const QString& object) {
    const QDate today = QDate::currentDate();
    for (const QDate& day : {today, today.addDays(-1)}) {
        if (name == QString::fromUtf8("Объект %1 %2.pdf").arg(object, day.toString(Qt::ISODate))) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(ReportMenuTest, TheReportNamesTheFileThePagesCameFrom) {
    StartWindow();
    m_controller->SaveToFile(File("site.txt"));
    m_controller->LoadFromFile(File("site.txt"));
    const std::string pdf = File("report.pdf");
    m_main->RunFileDialog = [&](QFileDialog* dialog) -> std::optional<QString> {
        EXPECT_EQ(dialog, m_main->ReportDialog);
        return QString::fromStdString(pdf);
    };
    m_main->ReportAction->trigger();
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Файл: site.txt"))) << text.toStdString();
    for (int n = 1; n <= 5; ++n) {
        EXPECT_TRUE(text.contains(QString::fromUtf8("Реле %1").arg(n))) << n;
    }
}

// The first report is offered beside the settings file the pages came from, the next in the folder
// of the report before; the name is the object's number and the day.
TEST_F(ReportMenuTest, TheReportIsOfferedInTheFolderLastUsedUnderTheObjectAndDay) {
    StartWindow();
    const QString sites = Folder("объекты");
    const QString reports = Folder("отчёты");
    m_controller->CommonPage()->ShowSettings({"42"});
    m_controller->SaveToFile((sites + "/склад.txt").toStdString());
    m_controller->LoadFromFile((sites + "/склад.txt").toStdString());

    std::vector<TOffer> offers;
    m_main->RunFileDialog = [&](QFileDialog* dialog) -> std::optional<QString> {
        offers.push_back(OfferOf(*dialog));
        return reports + "/" + offers.back().Name;
    };
    m_main->ReportAction->trigger();
    m_main->ReportAction->trigger();

    ASSERT_EQ(offers.size(), 2U);
    EXPECT_EQ(offers[0].Folder.toStdString(), sites.toStdString());
    EXPECT_EQ(offers[1].Folder.toStdString(), reports.toStdString());
    for (const TOffer& offer : offers) {
        EXPECT_TRUE(IsTodaysName(offer.Name, "42")) << offer.Name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(reports + "/" + offers[0].Name));
}

// After the save the window says where the report went, in a box whose «Открыть» shows it with
// the desktop's program, and in the log.
TEST_F(ReportMenuTest, TheWindowSaysWhereTheReportWasSavedAndOpensItOnRequest) {
    const struct {
        const char* Name;
        const char* Button;
        bool ViewerFound;
        bool Opened;
        const char* Error;
    } cases[] = {
        {"«Открыть»", "Открыть", true, true, ""},
        {"«Закрыть»", "Закрыть", true, false, ""},
        {"no program for PDF files", "Открыть", false, true, "Не удалось открыть отчёт "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        std::vector<QUrl> opened;
        m_main->OpenUrl = [&](const QUrl& url) {
            opened.push_back(url);
            return c.ViewerFound;
        };
        std::vector<QString> errors;
        const TErrorReporter previous =
            SetErrorReporter([&](const QString& text) { errors.push_back(text); });
        const QString pdf = Folder("отчёты") + "/" + c.Name + ".pdf";
        m_main->RunFileDialog = [&](QFileDialog*) -> std::optional<QString> { return pdf; };
        QString boxText = "(no box)";
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            boxText = box->text();
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QString::fromUtf8(c.Button)) {
                    button->click();
                    return;
                }
            }
            box->reject();
        });
        answer.start();
        m_main->ReportAction->trigger();
        answer.stop();
        SetErrorReporter(previous);

        EXPECT_EQ(boxText.toStdString(), "Отчёт сохранён в файл\n" + pdf.toStdString());
        EXPECT_TRUE(LogHas("Отчёт сохранён: " + pdf.toStdString()));
        EXPECT_EQ(opened,
                  c.Opened ? std::vector<QUrl>{QUrl::fromLocalFile(pdf)} : std::vector<QUrl>{});
        ASSERT_EQ(errors.size(), *c.Error == '\0' ? 0U : 1U);
        if (!errors.empty()) {
            EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(c.Error) + pdf))
                << errors[0].toStdString();
        }
    }
}

// A print to a PDF file is offered the report's folder and name, as "Отчёт…" is, and is told as a
// saved report is; a print on paper says nothing.
TEST_F(ReportMenuTest, APrintToAFileIsOfferedAndToldAsTheReportIs) {
    StartWindow();
    const QString sites = Folder("объекты");
    m_controller->CommonPage()->ShowSettings({"7"});
    m_controller->SaveToFile((sites + "/склад.txt").toStdString());

    QPrinter printer(QPrinter::HighResolution);
    m_main->OfferReportFile(printer);
    EXPECT_TRUE(IsTodaysName(printer.docName() + ".pdf", "7")) << printer.docName().toStdString();
    // The print dialog takes the file it offers as the print's file when it is accepted.
    QPrintDialog dialog(&printer, m_main.get());
    dialog.show();
    dialog.accept();
    const QFileInfo printed(printer.outputFileName());
    EXPECT_EQ(printed.absolutePath().toStdString(), sites.toStdString());
    EXPECT_TRUE(IsTodaysName(printed.fileName(), "7")) << printed.fileName().toStdString();

    m_main->ShowReportPrinted(printer);
    EXPECT_EQ(m_told, std::vector<std::string>{"Отчёт сохранён в файл\n" +
                                               printed.absoluteFilePath().toStdString()});
    QPrinter onPaper;
    m_main->ShowReportPrinted(onPaper);
    EXPECT_EQ(m_told.size(), 1U);
}

TEST_F(ReportMenuTest, PrintingSendsTheReportToTheChosenPrinter) {
    StartWindow();
    const std::string printed = File("printed.pdf");
    bool asked = false;
    m_answers.RunPrintDialog = [&](QPrintDialog& dialog) {
        asked = true;
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(QString::fromStdString(printed));
        return true;
    };
    m_main->PrintAction->trigger();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(PdfText(printed).contains(QString::fromUtf8("Реле 3")));

    // A cancelled dialog prints nothing.
    std::filesystem::remove(printed);
    m_answers.RunPrintDialog = [](QPrintDialog&) { return false; };
    m_main->PrintAction->trigger();
    EXPECT_FALSE(std::filesystem::exists(printed));
}
