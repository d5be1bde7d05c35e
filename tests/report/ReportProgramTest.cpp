// tarnel-config --report as a user runs it where there is no display: a settings file becomes a
// PDF, and a file without settings, or one that cannot be read, is refused with status 1 and the
// reason.
#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <QProcessEnvironment>
#include <cstdlib>

#include "ReportPdf.h"

namespace {

struct TReportRun {
    int Status = -1;
    std::string Err;
};

class ReportProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* build = std::getenv("TARNEL_BUILD_DIR");
        ASSERT_NE(build, nullptr) << "TARNEL_BUILD_DIR is not set";
        m_program =
            QDir(QString::fromLocal8Bit(build)).filePath(QStringLiteral("bin/tarnel-config"));
        ASSERT_TRUE(m_dir.isValid());
    }

    QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    void WriteFile(const char* name, const char* text) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The program with neither a display nor a chosen platform in its environment; asNobody runs
    // it as the user "nobody" when the test runs as root, whom file modes do not stop.
    TReportRun Run(const QStringList& args, bool asNobody = false) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        if (asNobody && ::geteuid() == 0) {
            process.start(QStringLiteral("runuser"),
                          QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                      QStringLiteral("--"), m_program} +
                              args);
        } else {
            process.start(m_program, args);
        }
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardError().toStdString()};
    }

    QString m_program;
    QTemporaryDir m_dir;
};

TEST_F(ReportProgramTest, SettingsFileBecomesPdfWithoutDisplay) {
    WriteFile("склад.txt", "[FormCommon]\netO=42\n");
    const TReportRun run = Run({QStringLiteral("--report"), Path("склад.txt"), Path("out.pdf")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string text = PdfPageText(Path("out.pdf"), 0);
    EXPECT_EQ(FieldValue(text, "Источник:"), "Файл: склад.txt") << text;
    EXPECT_EQ(FieldValue(text, "Номер объекта:"), "42") << text;
}

TEST_F(ReportProgramTest, RefusesWhatItCannotReport) {
    WriteFile("settings.txt", "[FormCommon]\netO=42\n");
    WriteFile("other.ini", "[Window]\nLeft=10\n");
    struct TCase {
        const char* Settings;
        const char* Report;
        int Status;
        const char* Says;
    };
    const TCase cases[] = {
        {"other.ini", "a.pdf", 1, "В файле {} нет настроек модуля"},
        {"missing.txt", "b.pdf", 1, "Не удалось прочитать файл {}: файла нет."},
        {"папка", "d.pdf", 1, "Не удалось прочитать файл {}: это папка, а не файл."},
        {"settings.txt", "нет/c.pdf", 1, "Не удалось записать файл"},
    };
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QString::fromUtf8("папка")));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Settings);
        const TReportRun run = Run({QStringLiteral("--report"), Path(c.Settings), Path(c.Report)});
        EXPECT_EQ(run.Status, c.Status);
        const QString says = QString::fromUtf8(c.Says).replace("{}", Path(c.Settings));
        EXPECT_NE(run.Err.find(says.toStdString()), std::string::npos) << run.Err;
        EXPECT_FALSE(QFile::exists(Path(c.Report)));
    }
    EXPECT_EQ(Run({QStringLiteral("--report"), Path("settings.txt")}).Status, 2);
}

// A settings file its reader may not read is refused for that reason, not taken for one without
// settings. The folder is the reader's own, so only the file's mode stands in the way.
TEST_F(ReportProgramTest, AFileThatCannotBeReadIsSaidToBeUnreadable) {
    WriteFile("закрыт.txt", "[FormCommon]\netO=42\n");
    ASSERT_TRUE(QFile::setPermissions(Path("закрыт.txt"), QFileDevice::Permissions()));
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        for (const QString& path : {m_dir.path(), Path("закрыт.txt")}) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid),
                      0)
                << path.toStdString();
        }
    }
    const TReportRun run =
        Run({QStringLiteral("--report"), Path("закрыт.txt"), Path("out.pdf")}, true);
    EXPECT_EQ(run.Status, 1) << run.Err;
    const std::string says = "Не удалось прочитать файл " + Path("закрыт.txt").toStdString() +
                             ": нет прав на чтение файла.";
    EXPECT_NE(run.Err.find(says), std::string::npos) << run.Err;
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));
}

}  // namespace
