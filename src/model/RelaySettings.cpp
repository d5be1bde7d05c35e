/*
 * Steps a reaction code forward or back, wrapping between rrOn and rrNone, and looks up each
 * event's or condition's command letter and Yes sub-index by 1-based index.
 */
#include "model/RelaySettings.h"

void NextReaction(TRelayReaction& code) {
    code = code < rrNone ? code + 1 : rrOn;
}

void PrevReaction(TRelayReaction& code) {
    code = code > rrOn ? code - 1 : rrNone;
}

char ZoneEventLetter(TZoneEvent e) {
    return kZoneRows.at(e - 1).Letter;
}

char PartitionEventLetter(TPartitionEvent e) {
    return kPartitionRows.at(e - 1).Letter;
}

char ConditionLetter(TRelayCondition c) {
    return kConditions.at(c - 1).Letter;
}

int YesSubIndex(TRelayCondition c) {
    return kConditions.at(c - 1).YesSubIndex;
}
