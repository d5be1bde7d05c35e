// The relay page's unwritten marks: the module's known values beside the page's, and the notes
// of the cells and the duration that differ.
#include "pages/RelayPage.h"
#include "pages/RelayPageParts.h"

using namespace RelayPageParts;

void TRelayPage::ShowModuleValues(const TRelaySettings& values,
                                  const std::bitset<kRelayValueCount>& known) {
    m_moduleValues = values;
    m_knownPlaces = known;
    RepaintGrids();
}

void TRelayPage::ForgetModuleValues() {
    m_knownPlaces.reset();
    RepaintGrids();
}

bool TRelayPage::IsMarked(int place) const {
    return place >= 0 && place < kRelayValueCount && m_knownPlaces.test(place) &&
           RelayValueAt(m_settings, place) != RelayValueAt(m_moduleValues, place);
}

int TRelayPage::UnwrittenCount() const {
    int count = 0;
    for (int place = 0; place < kRelayValueCount; ++place) {
        count += IsMarked(place) ? 1 : 0;
    }
    return count;
}

QString TRelayPage::ModuleNote(int place) const {
    if (!IsMarked(place)) {
        return {};
    }
    // A code the page cannot show is named by its number, so the note never hides it.
    const std::int32_t value = RelayValueAt(m_moduleValues, place);
    const QString shown = place == kDurationPlace ? QString::number(value)
                                                  : QString::fromStdString(ReactionName(value));
    return Text("в модуле: ") + shown;
}

void TRelayPage::UpdateDurationMarker() {
    DurationMarker->SetNote(ModuleNote(kDurationPlace));
}
