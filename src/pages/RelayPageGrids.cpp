// The relay page's grids bound to its values: each cell's drawing, and the click or key that
// steps it.
#include <QPainter>
#include <algorithm>

#include "pages/RelayPage.h"
#include "pages/RelayPageParts.h"
#include "pages/RelayPagePlaces.h"
#include "widgets/GridCellStyle.h"
#include "widgets/ReactionPictures.h"

using namespace RelayPageParts;

namespace {

// Writes the text on one line from the cell's top left, moved right by indent and down by
// kTextIndent; nothing wraps, so SizeColumns has to make the caption column wide enough.
void DrawCaption(TDrawGrid& grid, const QRect& rect, int indent, const QString& text) {
    grid.Canvas()->drawText(rect.adjusted(indent, kTextIndent, 0, 0),
                            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace

// The order is the zone grid, the partition grid, then the condition grids in condition order.
// ConnectGrids builds the tab chain from it, and SizeColumns and SetAccessibleNames use it to
// reach every grid.
std::array<TDrawGrid*, 2 + kConditionCount> TRelayPage::Grids() const {
    std::array<TDrawGrid*, 2 + kConditionCount> grids{ZoneGrid, PartitionGrid};
    std::copy(ConditionGrids.begin(), ConditionGrids.end(), grids.begin() + 2);
    return grids;
}

// Each binding captures references to the page's own tables and "Все" values, which live as long
// as the page and its grids.
void TRelayPage::ConnectGrids() {
    BindTableGrid(*ZoneGrid, m_settings.Zones, m_zoneAll, kZoneCaptions, "зона",
                  TPageControl::ZoneGrid);
    BindTableGrid(*PartitionGrid, m_settings.Partitions, m_partitionAll, kPartitionCaptions,
                  "раздел", TPageControl::PartitionGrid);
    // Conditions are numbered from 1, and ConditionGrid turns a number into the index c - 1.
    for (int c = 1; c <= kConditionCount; ++c) {
        const auto condition = static_cast<TRelayCondition>(c);
        BindConditionGrid(*ConditionGrid(condition), condition);
    }

    // Tab goes from the duration edit to the zone grid, then the partition grid, then each
    // condition grid in turn.
    QWidget* previous = DurationEdit;
    for (TDrawGrid* grid : Grids()) {
        QWidget::setTabOrder(previous, grid);
        previous = grid;
    }
}

void TRelayPage::BindTableGrid(TDrawGrid& grid, TTable& table, TAllValues& all,
                               const TCaptions& captions, const char* columnWord,
                               TPageControl control) {
    // The grid, table, "Все" values and captions are held by reference and columnWord by its
    // pointer, so each must outlive the grid's handlers.
    grid.OnDrawCell = [this, &grid, &table, &all, &captions](int col, int row, const QRect& rect,
                                                             TGridDrawState state) {
        DrawTableCell(grid, table, all, captions, col, row, rect, state);
    };
    // The right button steps backward and any other button forward. A release that MouseToCell
    // places in no cell changes nothing.
    grid.OnMouseUp = [this, &grid, &table, &all](Qt::MouseButton button, const QPoint& point) {
        int col = -1;
        int row = -1;
        if (grid.MouseToCell(point, col, row)) {
            TableStep(grid, table, all, col, row, button != Qt::RightButton);
        }
    };
    // Keys take the mouse's path: the same step for the same cell.
    grid.OnKeyStep = [this, &grid, &table, &all](int col, int row, bool forward) {
        TableStep(grid, table, all, col, row, forward);
    };
    grid.OnCellName = [this, &grid, &captions, columnWord](int col, int row) {
        return TableCellName(grid, captions, columnWord, col, row);
    };
    // Caption and header cells have no value text. For example, column 3 of row 2 reads
    // table[1][2], and the "Все" column reads all[row - 1].
    grid.OnCellValue = [&table, &all](int col, int row) -> QString {
        if (col <= 0 || row <= 0) {
            return {};
        }
        return ReactionText(col == kAllCol ? all.at(row - 1) : table.at(row - 1).at(col - 1));
    };
    // Zone and partition grids look up their cells with condition 0. A cell the place map does not
    // hold gets no note, and one it holds gets ModuleNote's text, which is empty unless the place
    // is marked.
    grid.OnCellNote = [this, control](int col, int row) -> QString {
        const std::optional<int> place = PlaceOfCell(control, 0, col, row);
        return place ? ModuleNote(*place) : QString();
    };
}

// A condition grid has two columns and two rows and no fixed row: row 0 is the "yes" state and row
// 1 the "no" state, with the caption in column 0 and the picture in column 1.
void TRelayPage::BindConditionGrid(TDrawGrid& grid, TRelayCondition condition) {
    grid.OnDrawCell = [this, &grid, condition](int col, int row, const QRect& rect,
                                               TGridDrawState state) {
        DrawConditionCell(grid, condition, col, row, rect, state);
    };
    // Every mouse button steps forward, and so does every key that steps.
    grid.OnMouseUp = [this, &grid, condition](Qt::MouseButton, const QPoint& point) {
        // The hit test's result is not checked. The -1 start values lie outside ConditionStep's
        // range, so a miss that leaves them as they are changes nothing.
        int col = -1;
        int row = -1;
        grid.MouseToCell(point, col, row);
        ConditionStep(grid, condition, col, row);
    };
    // The direction flag is ignored, so a key that would step a table cell backward steps a
    // condition cell forward.
    grid.OnKeyStep = [this, &grid, condition](int col, int row, bool) {
        ConditionStep(grid, condition, col, row);
    };
    grid.OnCellName = [this, &grid, condition](int col, int row) {
        return ConditionCellName(grid, condition, col, row);
    };
    // Row 0 reads YesOf and row 1 reads NoOf; column 0 and any other row have no value text.
    grid.OnCellValue = [this, condition](int col, int row) -> QString {
        if (col < 1 || row < 0 || row > 1) {
            return {};
        }
        return ReactionText(row == 0 ? m_settings.YesOf(condition) : m_settings.NoOf(condition));
    };
    grid.OnCellNote = [this, condition](int col, int row) -> QString {
        const std::optional<int> place =
            PlaceOfCell(TPageControl::ConditionGrid, condition, col, row);
        return place ? ModuleNote(*place) : QString();
    };
}

// For example, a 27-wide cell with a 23-unit picture puts the picture 2 units in from the left.
void TRelayPage::DrawPicture(TDrawGrid& grid, const QRect& rect, TRelayReaction code) const {
    // Drawn at its own size in the middle of the cell: stretching 23 units over 27 would make
    // the three-unit trace uneven. Vectors keep it sharp on scaled screens.
    const QPoint at(rect.left() + (rect.width() - kPictureSize) / 2,
                    rect.top() + (rect.height() - kPictureSize) / 2);
    // A value outside 0..3, such as one read from the module, draws the no-reaction picture.
    PaintReaction(*grid.Canvas(), at, ShownCode(code));
}

// Row 0 is the header: the corner stays blank, "Все" uses its narrower indent, and the other
// columns show their numbers. Body rows show a caption, the row's "Все" value, or table[row -
// 1][col - 1].
void TRelayPage::DrawTableCell(TDrawGrid& grid, const TTable& table, const TAllValues& all,
                               const TCaptions& captions, int col, int row, const QRect& rect,
                               TGridDrawState state) {
    // Every cell, the blank corner included, goes through PrepareCell before anything is drawn
    // over it.
    PrepareCell(grid, rect, state);
    if (row == 0) {
        if (col == kAllCol) {
            DrawCaption(grid, rect, kAllTextIndent, Text("Все"));
        } else if (col > 0) {
            DrawCaption(grid, rect, kTextIndent, QString::number(col));
        }
        return;
    }
    if (col == 0) {
        DrawCaption(grid, rect, kTextIndent, Text(captions.at(row - 1)));
    } else if (col == kAllCol) {
        DrawPicture(grid, rect, all.at(row - 1));
    } else {
        DrawPicture(grid, rect, table.at(row - 1).at(col - 1));
    }
}

void TRelayPage::TableStep(TDrawGrid& grid, TTable& table, TAllValues& all, int col, int row,
                           bool forward) {
    if (col <= 0 || row <= 0) {
        return;
    }
    // NextReaction is chosen for forward and PrevReaction for backward.
    const auto step = forward ? NextReaction : PrevReaction;
    // The "Все" cell steps its own stored value, never a cell's. Fill then copies it over the
    // whole row and overwrites any cells that differed, and columns 1..kAllCol are repainted.
    if (col == kAllCol) {
        step(all.at(row - 1));
        table.at(row - 1).fill(all.at(row - 1));
        for (int c = 1; c <= kAllCol; ++c) {
            grid.NotifyCellChanged(c, row);
        }
    } else {
        step(table.at(row - 1).at(col - 1));
        grid.NotifyCellChanged(col, row);
    }
    // The signal carries the clicked cell's accessible name, from the OnCellName that
    // BindTableGrid set.
    emit ValuesEdited(grid.OnCellName(col, row));
}

void TRelayPage::DrawConditionCell(TDrawGrid& grid, TRelayCondition condition, int col, int row,
                                   const QRect& rect, TGridDrawState state) {
    PrepareCell(grid, rect, state);
    // The condition's caption texts sit at index condition - 1.
    const auto& texts = kConditionTexts.at(condition - 1);
    if (col == 0) {
        DrawCaption(grid, rect, kTextIndent, Text(row == 0 ? texts.Yes : texts.No));
    } else {
        DrawPicture(grid, rect,
                    row == 0 ? m_settings.YesOf(condition) : m_settings.NoOf(condition));
    }
}

void TRelayPage::ConditionStep(TDrawGrid& grid, TRelayCondition condition, int col, int row) {
    // This rejects the caption column and any row outside 0..1, including the -1 left by a missed
    // hit.
    if (col < 1 || row < 0 || row > 1) {
        return;
    }
    // The stored setting changes in place, through the reference that YesOf or NoOf gives.
    NextReaction(row == 0 ? m_settings.YesOf(condition) : m_settings.NoOf(condition));
    grid.NotifyCellChanged(col, row);
    emit ValuesEdited(grid.OnCellName(col, row));
}
