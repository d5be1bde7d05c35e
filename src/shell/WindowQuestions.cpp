#include "shell/WindowQuestions.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>

#include "serial/SerialEnum.h"
#include "shell/AppErrorReport.h"
#include "shell/BackupsDialog.h"
#include "shell/BatchWriteDialog.h"
#include "shell/CompareWindow.h"
#include "shell/ConnectDialog.h"
#include "shell/CopyRelayDialog.h"
#include "shell/DifferencesWindow.h"
#include "shell/ErrorListWindow.h"
#include "shell/ScanDialog.h"
#include "widgets/FileListAccessible.h"

std::vector<TSerialPortInfo> TWindowQuestions::ListPorts() {
    return ListSerialPorts();
}

bool TWindowQuestions::RunConnectDialog(TConnectDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

void TWindowQuestions::RunErrorWindow(TErrorListWindow& window) {
    window.exec();
}

TRenumberAnswer TWindowQuestions::AskRenumber(int from, int to) {
    QMessageBox box(
        QMessageBox::Question, ToolTitle(),
        QString::fromUtf8("Номер объекта модуля будет изменён с %1 на %2.").arg(from).arg(to),
        QMessageBox::NoButton, &m_parent);
    box.setInformativeText(
        QString::fromUtf8("Записать настройки с новым номером, оставить номер %1 или ничего не "
                          "записывать?")
            .arg(from));
    QPushButton* renumber =
        box.addButton(QString::fromUtf8("Записать с номером %1").arg(to), QMessageBox::AcceptRole);
    QPushButton* keep =
        box.addButton(QString::fromUtf8("Оставить номер %1 и записать остальное").arg(from),
                      QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(QString::fromUtf8("Отмена"), QMessageBox::RejectRole);
    // Enter alone must not renumber a module, nor write anything.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == renumber) {
        return TRenumberAnswer::Renumber;
    }
    if (box.clickedButton() == keep) {
        return TRenumberAnswer::KeepNumber;
    }
    return TRenumberAnswer::Cancel;
}

TLeaveAnswer TWindowQuestions::AskLeaveUnwritten(int count, TLeaveReason reason) {
    return AskLeaveUnwrittenBox(&m_parent, count, reason);
}

bool TWindowQuestions::AskWriteWithoutBackup(const std::string& question) {
    return AskGoOrStay(&m_parent, QMessageBox::Warning, QString::fromStdString(question),
                       QString::fromUtf8("Записать без резервной копии"),
                       QString::fromUtf8("Отмена"));
}

// A dialog of its own rather than Qt's static one, so that a screen reader reads its list as the
// window's other file dialogs read.
std::optional<std::string> TWindowQuestions::ChooseFolder(const std::string& current) {
    QFileDialog dialog(&m_parent, QString::fromUtf8("Папка резервных копий"),
                       QString::fromStdString(current));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    UseFileListAccessibility(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

void TWindowQuestions::ShowLoadNote(const std::string& text) {
    QMessageBox box(QMessageBox::Information, ToolTitle(), QString::fromStdString(text),
                    QMessageBox::Ok, &m_parent);
    box.exec();
}

void TWindowQuestions::ShowLoadReplacements(const std::vector<std::string>& lines) {
    TDifferencesWindow window(&m_parent);
    window.setWindowTitle(QString::fromUtf8("Заменённые значения"));
    window.SetLines(lines);
    window.CountLabel->setText(
        QString::fromUtf8("Страницы не могут показать эти значения файла; они заменены (%1):")
            .arg(lines.size()));
    window.exec();
}

void TWindowQuestions::RunCompareWindow(TCompareWindow& window) {
    window.exec();
}

bool TWindowQuestions::RunBackupsDialog(TBackupsDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

bool TWindowQuestions::RunScanDialog(TScanDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

bool TWindowQuestions::RunCopyRelayDialog(TCopyRelayDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

bool TWindowQuestions::RunPrintDialog(QPrintDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

void TWindowQuestions::RunBatchWriteDialog(TBatchWriteDialog& dialog) {
    dialog.exec();
}

// Over the window that asks: the batch dialog is open when the table is saved.
std::optional<std::string> TWindowQuestions::ChooseCsvFile(const std::string& offered) {
    QWidget* over = QApplication::activeModalWidget();
    QFileDialog dialog(over != nullptr ? over : &m_parent, QString::fromUtf8("Сохранить таблицу"),
                       QString::fromStdString(offered), QString::fromUtf8("Таблица CSV (*.csv)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("csv");
    UseFileListAccessibility(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}
