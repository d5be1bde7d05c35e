// The relay page's accessible names: its edit, its grids and each of their cells.
#include "pages/RelayPage.h"
#include "pages/RelayPageParts.h"

using namespace RelayPageParts;

namespace {

// For example, "зона 5" for column 5, and "все" for the "Все" column.
QString ColumnWord(const char* word, int col) {
    return col == kAllCol ? Text("все") : Text(word) + ' ' + QString::number(col);
}

}  // namespace

void TRelayPage::SetAccessibleNames() {
    DurationEdit->setAccessibleName(Caption() + Text(", Длительность"));
    for (TDrawGrid* grid : Grids()) {
        // Each grid is named by its group's title.
        grid->setAccessibleName(GroupOf(*grid).title());
    }
}

const QGroupBox& TRelayPage::GroupOf(const TDrawGrid& grid) {
    // This relies on every grid having its group as parent, as CreateControls arranges.
    return *static_cast<const QGroupBox*>(grid.parentWidget());
}

QString TRelayPage::TableCellName(const TDrawGrid& grid, const TCaptions& captions,
                                  const char* columnWord, int col, int row) const {
    const QString group = GroupOf(grid).title();
    if (row == 0) {
        // In the header row, the corner takes the group's title and the other cells only the
        // column word.
        return col == 0 ? group : ColumnWord(columnWord, col);
    }
    const QString rowCaption = Text(captions.at(row - 1));
    if (col == 0) {
        return rowCaption;
    }
    // A body cell gets the full path, for example "Реле 3, Зоны, Тревоги, зона 5".
    return Caption() + ", " + group + ", " + rowCaption + ", " + ColumnWord(columnWord, col);
}

QString TRelayPage::ConditionCellName(const TDrawGrid& grid, TRelayCondition condition, int col,
                                      int row) const {
    // Row 0 names the "yes" state, and any other row the "no" state.
    const QString state = Text(ConditionStateCaption(condition, row == 0));
    if (col == 0) {
        return state;
    }
    return Caption() + ", " + GroupOf(grid).title() + ", " + state;
}
