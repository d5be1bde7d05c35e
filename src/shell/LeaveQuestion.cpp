#include "shell/LeaveQuestion.h"

#include <QMessageBox>
#include <QPushButton>

#include "shell/AppErrorReport.h"

namespace {

struct TLeaveWords {
    const char* WriteAndGo;
    const char* GoWithoutWriting;
    const char* Consequence;
};

TLeaveWords WordsOf(TLeaveReason reason) {
    switch (reason) {
        case TLeaveReason::Exit:
            return {"Записать изменения и выйти", "Выйти без записи",
                    "После выхода эти значения останутся только на страницах программы."};
        case TLeaveReason::Disconnect:
            return {"Записать изменения и отключиться", "Отключиться без записи",
                    "После отключения модуль сохранит свои прежние значения."};
        case TLeaveReason::Reconnect:
            return {"Записать изменения и подключиться", "Подключиться без записи",
                    "Новое подключение заменит связь с этим модулем; он сохранит свои прежние "
                    "значения."};
    }
    return {"", "", ""};
}

}  // namespace

TLeaveAnswer AskLeaveUnwrittenBox(QWidget* parent, int count, TLeaveReason reason) {
    const TLeaveWords words = WordsOf(reason);
    QMessageBox box(QMessageBox::Warning, ToolTitle(),
                    QString::fromUtf8("В модуле не записано значений: %1").arg(count),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QString::fromUtf8(words.Consequence));
    QPushButton* write =
        box.addButton(QString::fromUtf8(words.WriteAndGo), QMessageBox::AcceptRole);
    QPushButton* go =
        box.addButton(QString::fromUtf8(words.GoWithoutWriting), QMessageBox::DestructiveRole);
    QPushButton* stay = box.addButton(QString::fromUtf8("Отмена"), QMessageBox::RejectRole);
    // Enter alone must neither write the module nor drop the values.
    box.setDefaultButton(stay);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == write) {
        return TLeaveAnswer::WriteAndLeave;
    }
    if (box.clickedButton() == go) {
        return TLeaveAnswer::LeaveWithoutWriting;
    }
    return TLeaveAnswer::Stay;
}
