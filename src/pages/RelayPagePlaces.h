// Where each grid's values begin in RelayValueAt's order of a relay's places, and the way back
// from a place to the control that shows it (TRelayPage::ShowPlace, in RelayPagePlaces.cpp).
#pragma once

#include "model/RelaySettings.h"
#include "model/SettingsHistory.h"

inline constexpr int kZonePlace = ZonePlace(zeAlarm, 1);
inline constexpr int kPartitionPlace = PartitionPlace(peArm, 1);
inline constexpr int kYesPlace = ConditionPlace(rcPanelLink, true);
inline constexpr int kNoPlace = ConditionPlace(rcPanelLink, false);
static_assert(kNoPlace + kConditionCount == kRelayValueCount);
