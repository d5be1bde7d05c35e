// What the units of the relay page share: the shape of its tables and how a code is shown.
#pragma once

#include <QString>

#include "model/RelayCaptions.h"
#include "model/RelaySettings.h"

namespace RelayPageParts {

inline constexpr int kTableCols = kTableWidth + 2;  // captions, 16 cells, "Все"
inline constexpr int kTableRows = kEventRowCount + 1;
inline constexpr int kAllCol = kTableCols - 1;
inline constexpr int kTextIndent = 7;
inline constexpr int kAllTextIndent = 4;

inline QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Codes other than 0 to 3 show the no-reaction picture.
inline TRelayReaction ShownCode(TRelayReaction code) {
    return IsReactionCode(code) ? code : rrNone;
}

inline QString ReactionText(TRelayReaction code) {
    return QString::fromStdString(ReactionName(ShownCode(code)));
}

}  // namespace RelayPageParts
