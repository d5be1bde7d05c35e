// What a screen reader hears of the status bar: each panel's accessible name carries the text the
// panel shows, and follows it as the connection, the version and the unwritten count change.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <array>
#include <functional>
#include <optional>

#include "shell/MainWindow.h"

namespace {

// The name a screen reader gets for a widget.
QString SpokenName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

struct PanelNamesCase {
    const char* name;
    std::function<void(TMainWindow&)> show;
    // The four panels' names, left to right: port, version, object, unwritten values.
    std::array<const char*, 4> spoken;
};

const PanelNamesCase kPanelNames[] = {
    {"at start",
     [](TMainWindow&) {},
     {"Нет связи", "Версия модуля", "Номер объекта", "Не записано: 0"}},
    {"connected",
     [](TMainWindow& form) {
         form.ShowConnection(TShownConnection{"ttyUSB1", 10, "Команд: 536, повторов: 7"});
         form.SetStatusText(2, QString("VER 08.00"));
         form.ShowUnwritten(7);
     },
     {"Порт: ttyUSB1", "Версия модуля: VER 08.00", "Объект 10", "Не записано: 7"}},
    {"connected, then let go",
     [](TMainWindow& form) {
         form.ShowConnection(TShownConnection{"/dev/ttyS0", 3, ""});
         form.SetStatusText(2, QString("VER 08.00"));
         form.ShowUnwritten(2);
         form.ShowConnection(std::nullopt);
         form.SetStatusText(2, QString());
         form.ShowUnwritten(0);
     },
     {"Нет связи", "Версия модуля", "Номер объекта", "Не записано: 0"}},
};

TEST(StatusBarNamesTest, EachPanelIsNamedByWhatItShows) {
    for (const PanelNamesCase& c : kPanelNames) {
        SCOPED_TRACE(c.name);
        TMainWindow form;
        c.show(form);
        const std::array<QWidget*, 4> panels{
            form.findChild<QLabel*>("StatusPanel1"), form.findChild<QLabel*>("StatusPanel2"),
            form.findChild<QLabel*>("StatusPanel3"), form.UnwrittenPanel};
        for (std::size_t i = 0; i < panels.size(); ++i) {
            ASSERT_NE(panels[i], nullptr) << i;
            EXPECT_EQ(SpokenName(panels[i]), QString::fromUtf8(c.spoken[i])) << "panel " << i + 1;
        }
    }
}

// The port's full path and the line's totals stand in the port panel's description, as in its
// tooltip, and leave with the connection.
TEST(StatusBarNamesTest, ThePortPanelDescribesThePathAndTheLineTotals) {
    TMainWindow form;
    auto* port = form.findChild<QLabel*>("StatusPanel1");
    ASSERT_NE(port, nullptr);
    form.ShowConnection(TShownConnection{"ttyUSB1", 10, "Команд: 536, повторов: 7"});
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(port);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description),
              QString::fromUtf8("/dev/ttyUSB1\nКоманд: 536, повторов: 7"));
    form.ShowConnection(std::nullopt);
    EXPECT_EQ(accessible->text(QAccessible::Description), QString());
    EXPECT_EQ(port->toolTip(), QString());
}

}  // namespace
