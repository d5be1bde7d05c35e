// The relay page's way from a place of RelayValueAt's order to the control that shows it.
#include "pages/RelayPagePlaces.h"

#include "pages/RelayPage.h"

void TRelayPage::ShowPlace(int place) {
    constexpr int kTableSize = kEventRowCount * kTableWidth;
    QWidget* shown = DurationEdit;
    if (place >= 1 && place <= 2 * kTableSize) {
        const int index = (place - 1) % kTableSize;
        TDrawGrid* grid = place <= kTableSize ? ZoneGrid : PartitionGrid;
        grid->SetFocusCell(index % kTableWidth + 1, index / kTableWidth + 1);
        shown = grid;
    } else if (place > 2 * kTableSize && place < kRelayValueCount) {
        const int index = place - 1 - 2 * kTableSize;
        const bool yes = index < kConditionCount;
        TDrawGrid* grid = ConditionGrid(static_cast<TRelayCondition>(index % kConditionCount + 1));
        grid->SetFocusCell(1, yes ? 0 : 1);
        shown = grid;
    }
    ScrollArea->ensureWidgetVisible(shown);
    shown->setFocus(Qt::OtherFocusReason);
}
