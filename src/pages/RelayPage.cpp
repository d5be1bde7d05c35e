// The relay page: its values, the duration edit, and the settings file. The layout, the grids,
// the accessible names, the unwritten marks and the places are each in a unit of their own
// (RelayPageLayout, RelayPageGrids, RelayPageNames, RelayPageMarks, RelayPagePlaces).
#include "pages/RelayPage.h"

#include <algorithm>

#include "ini/IniFile.h"
#include "model/ModuleSettingsIni.h"
#include "pages/RelayPageParts.h"
#include "widgets/InputController.h"
#include "widgets/ReactionPictures.h"

using namespace RelayPageParts;

TRelayPage::TRelayPage(QWidget* parent)
    : TPageBase(parent, QString::fromStdString(RelaySectionName(1))) {
    m_settings.Number = 1;
    setObjectName(QStringLiteral("relayPage1"));
    SetCaption(Text("Реле"));
    for (TRelayReaction code = rrOn; code <= rrNone; ++code) {
        m_bitmaps.at(code) = MakeReactionBitmap(code);
    }
    m_zoneAll.fill(rrOn);
    m_partitionAll.fill(rrOn);
    CreateControls();
    CreateLegend();
    SizeColumns();
    Arrange();
    ConnectGrids();
    SetAccessibleNames();
}

void TRelayPage::SetNumber(int n) {
    m_settings.Number = n;
    setObjectName(QStringLiteral("relayPage%1").arg(n));
    SetSectionName(QString::fromStdString(RelaySectionName(n)));
    SetCaption(QString::fromStdString(RelayPageCaption(n)));
    RelayGroup->setTitle(Caption());
    SetAccessibleNames();
}

const QImage& TRelayPage::ReactionPicture(TRelayReaction code) const {
    return m_bitmaps.at(ShownCode(code));
}

void TRelayPage::ShowSettings(const TRelaySettings& settings) {
    m_settings = settings;
    DurationEdit->setText(QString::number(settings.Duration));
    FollowRowsInAll(m_settings.Zones, m_zoneAll);
    FollowRowsInAll(m_settings.Partitions, m_partitionAll);
    RepaintGrids();
}

// Values that come from elsewhere (a read, a load, an undo) leave no «Все» showing a fill the row
// no longer has: a row of one code shows it, any other row the value a new page starts with.
void TRelayPage::FollowRowsInAll(const TTable& table, TAllValues& all) {
    for (std::size_t row = 0; row < all.size(); ++row) {
        const auto& cells = table.at(row);
        const bool uniform = std::all_of(
            cells.begin(), cells.end(), [&cells](TRelayReaction code) { return code == cells[0]; });
        all.at(row) = uniform && IsReactionCode(cells[0]) ? cells[0] : rrOn;
    }
}

void TRelayPage::RepaintGrids() {
    // New values may bring new notes as well.
    for (TDrawGrid* grid : Grids()) {
        grid->NotifyNotesChanged();
    }
    UpdateDurationMarker();
}

void TRelayPage::LoadFromIni(const TIniFile& ini) {
    TRelaySettings settings = m_settings;
    for (const TSettingsReplacement& replacement : LoadShownRelaySettings(ini, settings)) {
        NoteLoadReplacement(ini, replacement);
    }
    ShowSettings(settings);
}

void TRelayPage::SaveToIni(TIniFile& ini) {
    SaveRelaySettings(ini, m_settings);
}

void TRelayPage::FollowDurationEdit() {
    // Text the program sets is in range or was reported where it came from; only typing is
    // answered here.
    const bool typed = DurationEdit->isModified();
    const std::optional<TClampedNumber> clamped =
        TInputController::ClampEditValue(DurationEdit, 0, 0, kMaxDuration);
    m_settings.Duration = DurationEdit->text().toInt();
    UpdateDurationMarker();
    if (typed && clamped) {
        SayTypedReplacement(*DurationEdit, DurationLabel->text(), clamped->Given,
                            QString::number(clamped->Kept),
                            Text("допустимо от 0 до %1").arg(kMaxDuration));
    }
}
