// The compare window: a checkable row a difference, the reaction pictures beside their names, and
// the result of the last write (or load) beside each row it took.
#include "shell/CompareWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "widgets/Icons.h"
#include "widgets/ReactionPictures.h"

namespace {

// The table's column order: page, place (row and column), the value on the compared side (module
// or file), the value on the pages, and the result of the last write or load. The loops in
// FitColumns run over kColumnCount, so it must equal the number of these enumerators.
enum TColumn : int { kPageColumn, kPlaceColumn, kSourceColumn, kPagesColumn, kResultColumn };
constexpr int kColumnCount = 5;

// The index of a row's difference, kept on the row's first cell.
constexpr int kIndexRole = Qt::UserRole;

// FitColumns never makes the window narrower than this width. The default height is used only
// once, when the window is made.
constexpr QSize kMinimumSize(640, 360);
constexpr int kDefaultHeight = 420;
// An opened window leaves some of the screen free around it, however long its lines.
constexpr double kMostOfScreen = 0.9;

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// An empty value (an object number left blank) still reads as something, on screen and aloud.
QString ValueText(const std::string& value) {
    return value.empty() ? QString::fromUtf8("(пусто)") : FromUtf8(value);
}

// A difference with Row "A" and Column "B" reads "A, B". With no column it reads just "A".
QString PlaceText(const TSettingsDifference& difference) {
    return difference.Column.empty() ? FromUtf8(difference.Row)
                                     : FromUtf8(difference.Row + ", " + difference.Column);
}

// The text is always set. The reaction picture is set only when that side carries a reaction code,
// so some cells have no icon.
void SetValueCell(QTreeWidgetItem& item, int column, const std::string& value,
                  const std::optional<TRelayReaction>& code) {
    item.setText(column, ValueText(value));
    if (code.has_value()) {
        item.setIcon(column, ReactionIcon(*code));
    }
}

}  // namespace

// The source chooses the action button's caption, the window title and the third column's header.
// The file name appears only in the title of a file comparison. The constructor ends with an empty
// list, so a window shown before any differences says so and has its buttons disabled.
TCompareWindow::TCompareWindow(TCompareSource source, const QString& fileName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      DifferenceTable(new QTreeWidget(this)),
      CountLabel(new QLabel(this)),
      ActionButton(new QPushButton(source == TCompareSource::Module
                                       ? QString::fromUtf8("Записать отмеченные")
                                       : QString::fromUtf8("Загрузить отмеченные"),
                                   this)),
      CheckAllButton(new QPushButton(QString::fromUtf8("Отметить все"), this)),
      UncheckAllButton(new QPushButton(QString::fromUtf8("Снять все"), this)),
      CloseButton(new QPushButton(QString::fromUtf8("Закрыть"), this)),
      m_source(source) {
    setObjectName("compareWindow");
    setWindowTitle(source == TCompareSource::Module
                       ? QString::fromUtf8("Сравнение с модулем")
                       : QString::fromUtf8("Сравнение с файлом %1").arg(fileName));
    setSizeGripEnabled(true);

    DifferenceTable->setObjectName("differenceTable");
    DifferenceTable->setAccessibleName(QString::fromUtf8("Различия"));
    DifferenceTable->setColumnCount(kColumnCount);
    DifferenceTable->setHeaderLabels(
        {QString::fromUtf8("Страница"), QString::fromUtf8("Место"),
         source == TCompareSource::Module ? QString::fromUtf8("В модуле")
                                          : QString::fromUtf8("В файле"),
         QString::fromUtf8("На страницах"), QString::fromUtf8("Результат")});
    DifferenceTable->setRootIsDecorated(false);
    DifferenceTable->setItemsExpandable(false);
    // Each row takes its own height: one row's may have no picture to leave room for.
    DifferenceTable->setUniformRowHeights(false);
    DifferenceTable->setAllColumnsShowFocus(true);
    DifferenceTable->setSelectionMode(QAbstractItemView::SingleSelection);
    DifferenceTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    DifferenceTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DifferenceTable->setIconSize(QSize(kPictureSize, kPictureSize));
    QHeaderView* header = DifferenceTable->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(kPlaceColumn, QHeaderView::Stretch);
    // Space and Enter act on the current row whichever of its cells has the focus.
    DifferenceTable->installEventFilter(this);
    // The check box lives in the first column, so only a change there can alter the checked count.
    // SetDifferences blocks this signal while it fills the table and counts once afterwards.
    connect(DifferenceTable, &QTreeWidget::itemChanged, this,
            [this](const QTreeWidgetItem*, int column) {
                if (column == kPageColumn) {
                    UpdateCount();
                }
            });
    connect(DifferenceTable, &QTreeWidget::itemDoubleClicked, this,
            [this](const QTreeWidgetItem* item) { RequestShowPlace(item); });

    CountLabel->setObjectName("countLabel");
    // Screen readers read each button by its caption.
    for (QPushButton* button : {ActionButton, CheckAllButton, UncheckAllButton, CloseButton}) {
        button->setAccessibleName(button->text());
    }
    ActionButton->setObjectName("actionButton");
    CheckAllButton->setObjectName("checkAllButton");
    UncheckAllButton->setObjectName("uncheckAllButton");
    CloseButton->setObjectName("closeButton");
    // Enter closes the window rather than writing: the dialog would otherwise make the first
    // button, the action, its default.
    CloseButton->setDefault(true);
    // The action button only emits ActionRequested: the window itself neither writes nor loads
    // anything.
    connect(ActionButton, &QPushButton::clicked, this, &TCompareWindow::ActionRequested);
    connect(CheckAllButton, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
    connect(UncheckAllButton, &QPushButton::clicked, this, [this] { SetAllChecked(false); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckAllButton);
    buttons->addWidget(UncheckAllButton);
    buttons->addStretch();
    buttons->addWidget(ActionButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CountLabel);
    layout->addWidget(DifferenceTable, 1);
    layout->addLayout(buttons);

    // The window starts at its minimum width. SetDifferences then calls FitColumns, which widens
    // it while it is still hidden.
    resize(kMinimumSize.width(), kDefaultHeight);
    SetDifferences({});
}

// Each row keeps its index into m_differences, so the list and the rows are always replaced
// together here. The signal blocker stops every row's setCheckState from calling UpdateCount
// during the fill.
void TCompareWindow::SetDifferences(const std::vector<TSettingsDifference>& differences) {
    m_differences = differences;
    {
        const QSignalBlocker blocker(DifferenceTable);
        DifferenceTable->clear();
        for (int index = 0; index < static_cast<int>(m_differences.size()); ++index) {
            AddRow(m_differences[index], index);
        }
        if (m_differences.empty()) {
            // A sentence, not a difference: nothing to check, write or show.
            auto* line = new QTreeWidgetItem(DifferenceTable);
            line->setText(kPageColumn, m_source == TCompareSource::Module
                                           ? QString::fromUtf8("Модуль и страницы совпадают")
                                           : QString::fromUtf8("Файл и страницы совпадают"));
            // The sentence row has only the enabled flag and no index. It cannot be checked or
            // selected, DifferenceOf gives null for it, and so checking, results and show requests
            // all pass it by.
            line->setFlags(Qt::ItemIsEnabled);
            line->setFirstColumnSpanned(true);
        }
    }
    if (!m_differences.empty()) {
        // The keyboard starts on the first row, without a highlight that would look like a choice.
        DifferenceTable->selectionModel()->setCurrentIndex(
            DifferenceTable->model()->index(0, kPageColumn), QItemSelectionModel::NoUpdate);
    }
    UpdateCount();
    FitColumns();
}

// Every new row starts checked, so by default the action covers all differences.
QTreeWidgetItem* TCompareWindow::AddRow(const TSettingsDifference& difference, int index) {
    auto* row = new QTreeWidgetItem(DifferenceTable);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(kPageColumn, Qt::Checked);
    row->setData(kPageColumn, kIndexRole, index);
    row->setText(kPageColumn, FromUtf8(difference.Page));
    row->setText(kPlaceColumn, PlaceText(difference));
    SetValueCell(*row, kSourceColumn, difference.ModuleValue, difference.ModuleCode);
    SetValueCell(*row, kPagesColumn, difference.PagesValue, difference.PagesCode);
    // The whole row in one line, for a column too narrow to show its cell.
    const QString whole =
        QString::fromUtf8("%1, %2: %3 «%4», на страницах «%5»")
            .arg(FromUtf8(difference.Page), PlaceText(difference),
                 m_source == TCompareSource::Module ? QString::fromUtf8("в модуле")
                                                    : QString::fromUtf8("в файле"),
                 FromUtf8(difference.ModuleValue), FromUtf8(difference.PagesValue));
    // Every cell gets the one-line tooltip except the result cell.
    for (int column = kPageColumn; column < kResultColumn; ++column) {
        row->setToolTip(column, whole);
    }
    return row;
}

// Returns a pointer into m_differences that stays valid until the next SetDifferences. It returns
// null for a null item, a row without an index, or an index outside the list.
const TSettingsDifference* TCompareWindow::DifferenceOf(const QTreeWidgetItem* item) const {
    if (item == nullptr) {
        return nullptr;
    }
    const QVariant index = item->data(kPageColumn, kIndexRole);
    if (!index.isValid() || index.toInt() < 0 ||
        index.toInt() >= static_cast<int>(m_differences.size())) {
        return nullptr;
    }
    return &m_differences[index.toInt()];
}

// Walks the rows in table order, which is the order of m_differences, and copies each checked
// difference.
std::vector<TSettingsDifference> TCompareWindow::CheckedDifferences() const {
    std::vector<TSettingsDifference> checked;
    for (int n = 0; n < DifferenceTable->topLevelItemCount(); ++n) {
        const QTreeWidgetItem* row = DifferenceTable->topLevelItem(n);
        const TSettingsDifference* difference = DifferenceOf(row);
        if (difference != nullptr && row->checkState(kPageColumn) == Qt::Checked) {
            checked.push_back(*difference);
        }
    }
    return checked;
}

TModuleValueSet TCompareWindow::CheckedPlaces() const {
    TModuleValueSet places;
    for (const TSettingsDifference& difference : CheckedDifferences()) {
        places.Add(difference.Section, difference.Key);
    }
    return places;
}

// A place found in both sets shows as failed, because failed is tested first. A row in neither set
// has its result text cleared, so an earlier result does not linger. Counts are per row: two rows
// with the same section and key both count. The summary stays in the count label until the next
// UpdateCount, for instance on a check toggle.
void TCompareWindow::ShowResults(const TModuleValueSet& done, const TModuleValueSet& failed) {
    const bool module = m_source == TCompareSource::Module;
    const QString doneText =
        module ? QString::fromUtf8("записано") : QString::fromUtf8("загружено");
    const QString failedText =
        module ? QString::fromUtf8("не записано") : QString::fromUtf8("не загружено");
    int doneCount = 0;
    int failedCount = 0;
    for (int n = 0; n < DifferenceTable->topLevelItemCount(); ++n) {
        QTreeWidgetItem* row = DifferenceTable->topLevelItem(n);
        const TSettingsDifference* difference = DifferenceOf(row);
        if (difference == nullptr) {
            continue;
        }
        QString result;
        if (failed.Contains(difference->Section, difference->Key)) {
            result = failedText;
            ++failedCount;
        } else if (done.Contains(difference->Section, difference->Key)) {
            result = doneText;
            ++doneCount;
        }
        row->setText(kResultColumn, result);
        row->setForeground(kResultColumn, result == failedText ? QBrush(Qt::darkRed) : QBrush());
    }
    DifferenceTable->resizeColumnToContents(kResultColumn);
    const QString summary = module ? QString::fromUtf8("Записано: %1, не записано: %2")
                                   : QString::fromUtf8("Загружено: %1, не загружено: %2");
    CountLabel->setText(summary.arg(doneCount).arg(failedCount));
}

// Space toggles the current row's check box and is always consumed, so it does nothing on the
// sentence row. Return and Enter are consumed too, and ask to show the current row's place.
bool TCompareWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DifferenceTable && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        QTreeWidgetItem* current = DifferenceTable->currentItem();
        switch (key->key()) {
            case Qt::Key_Space:
                if (current != nullptr && (current->flags() & Qt::ItemIsUserCheckable)) {
                    current->setCheckState(
                        kPageColumn, current->checkState(kPageColumn) == Qt::Checked ? Qt::Unchecked
                                                                                     : Qt::Checked);
                }
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Taken here, so that Enter on a row never reaches the dialog's buttons.
                RequestShowPlace(current);
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Each changed row emits itemChanged, so the count is updated once per row. The sentence row is
// skipped because it is not checkable.
void TCompareWindow::SetAllChecked(bool checked) {
    for (int n = 0; n < DifferenceTable->topLevelItemCount(); ++n) {
        QTreeWidgetItem* row = DifferenceTable->topLevelItem(n);
        if (row->flags() & Qt::ItemIsUserCheckable) {
            row->setCheckState(kPageColumn, checked ? Qt::Checked : Qt::Unchecked);
        }
    }
}

int TCompareWindow::CheckedCount() const {
    return static_cast<int>(CheckedDifferences().size());
}

// The action is enabled only when at least one row is checked. With 5 differences and 3 checked,
// the label reads "Различий: 5, отмечено: 3". The check buttons are enabled whenever there is any
// difference.
void TCompareWindow::UpdateCount() {
    const int checked = CheckedCount();
    ActionButton->setEnabled(checked > 0);
    CheckAllButton->setEnabled(!m_differences.empty());
    UncheckAllButton->setEnabled(!m_differences.empty());
    CountLabel->setText(m_differences.empty() ? QString::fromUtf8("Различий нет")
                                              : QString::fromUtf8("Различий: %1, отмечено: %2")
                                                    .arg(m_differences.size())
                                                    .arg(checked));
}

// The place column stretches; every other column fits its contents. The window's width is set only
// while it is hidden, so a window already shown is never resized under the user.
void TCompareWindow::FitColumns() {
    // The style's fonts and margins come with the polish; measured before, the columns and the
    // header's captions come out too narrow.
    ensurePolished();
    for (int column = 0; column < kColumnCount; ++column) {
        if (column != kPlaceColumn) {
            DifferenceTable->resizeColumnToContents(column);
        }
    }
    if (isVisible()) {
        return;
    }
    // The window opens wide enough for every column whole, within most of the screen.
    int wanted = DifferenceTable->frameWidth() * 2 +
                 DifferenceTable->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                 layout()->contentsMargins().left() + layout()->contentsMargins().right();
    // QTreeView hides the view's public column hint.
    const QAbstractItemView& view = *DifferenceTable;
    for (int column = 0; column < kColumnCount; ++column) {
        wanted += std::max(view.sizeHintForColumn(column),
                           DifferenceTable->header()->sectionSizeHint(column));
    }
    const QScreen* screen =
        this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const int most = screen != nullptr
                         ? static_cast<int>(screen->availableGeometry().width() * kMostOfScreen)
                         : wanted;
    // If the columns want 1500 pixels and the screen offers 1280, the window is 1152 wide; if they
    // want 500, it is 640. The max keeps the upper bound at least 640 on a small screen, as
    // std::clamp requires. With no screen at all, the upper bound is the wanted width itself.
    resize(std::clamp(wanted, kMinimumSize.width(), std::max(most, kMinimumSize.width())),
           height());
}

// Only rows with a difference emit the request, so a double-click or Enter on the sentence row
// does nothing.
void TCompareWindow::RequestShowPlace(const QTreeWidgetItem* item) {
    if (const TSettingsDifference* difference = DifferenceOf(item)) {
        emit ShowPlaceRequested(*difference);
    }
}
