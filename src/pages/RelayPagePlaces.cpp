// The relay page's way from a place to the control that shows it, and back from a cell.
#include "pages/RelayPagePlaces.h"

#include <map>
#include <tuple>

#include "pages/RelayPage.h"

namespace {

using TCell = std::tuple<TPageControl, int, int, int>;

const std::map<TCell, int>& PlacesByCell() {
    // The map is built once, on the first call, from each place's control, condition, column and
    // grid row. If two places share a key, emplace keeps the first.
    static const std::map<TCell, int> places = [] {
        std::map<TCell, int> byCell;
        for (const TRelayPlace& place : RelayPlaces()) {
            byCell.emplace(TCell{place.Control, place.Condition, place.Column, place.GridRow},
                           place.Index);
        }
        return byCell;
    }();
    return places;
}

}  // namespace

// The key must match exactly, so zone and partition cells are looked up with condition 0.
std::optional<int> PlaceOfCell(TPageControl control, int condition, int col, int row) {
    const auto& places = PlacesByCell();
    const auto found = places.find(TCell{control, condition, col, row});
    return found == places.end() ? std::nullopt : std::optional<int>(found->second);
}

void TRelayPage::ShowPlace(int place) {
    // A place out of range, or the duration's place, ends on the duration edit.
    QWidget* shown = DurationEdit;
    if (place >= 0 && place < kRelayValueCount) {
        const TRelayPlace& where = RelayPlaceAt(place);
        TDrawGrid* grid = nullptr;
        switch (where.Control) {
            case TPageControl::ZoneGrid:
                grid = ZoneGrid;
                break;
            case TPageControl::PartitionGrid:
                grid = PartitionGrid;
                break;
            case TPageControl::ConditionGrid:
                grid = ConditionGrid(static_cast<TRelayCondition>(where.Condition));
                break;
            case TPageControl::DurationEdit:
                break;
        }
        if (grid != nullptr) {
            // The focus cell is set before the grid takes focus, so the framed cell is the one
            // shown.
            grid->SetFocusCell(where.Column, where.GridRow);
            shown = grid;
        }
    }
    // The control is scrolled into view before it takes the focus.
    ScrollArea->ensureWidgetVisible(shown);
    shown->setFocus(Qt::OtherFocusReason);
}
