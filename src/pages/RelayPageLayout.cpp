// The relay page's fixed-pixel layout: its groups, grids and legend where the layout puts them,
// widened where the fonts at hand need more room.
#include <QFrame>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "pages/RelayPage.h"
#include "pages/RelayPageParts.h"
#include "widgets/InputController.h"
#include "widgets/PageFont.h"
#include "widgets/ReactionPictures.h"

using namespace RelayPageParts;

namespace {

// Room a caption column leaves after its widest caption.
constexpr int kCaptionSlack = 15;
// Space between a label and the control it names, and inside a group after its last control.
constexpr int kGap = 8;

// The group gets the UTF-8 caption as its title, the page font, and a fixed geometry in its
// parent's coordinates; Arrange later changes only its size and x.
QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* group = new QGroupBox(Text(caption), parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setFont(PageFont());
    group->setGeometry(geometry);
    return group;
}

// This geometry is only a starting point: Arrange resizes each grid to its ContentSize.
TDrawGrid* MakeGrid(QWidget* parent, const char* name, int cols, int rows, int fixedCols,
                    int fixedRows, QRect geometry) {
    auto* grid = new TDrawGrid(cols, rows, fixedCols, fixedRows, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setGeometry(geometry);
    return grid;
}

}  // namespace

// Every widget is given absolute pixel positions. Arrange keeps these positions and recomputes
// only widths and some x values, so it has to run after this.
void TRelayPage::CreateControls() {
    QWidget* content = ScrolledContent();
    RelayGroup = MakeGroup(content, "relayGroup", "Реле", {0, 0, 800, 600});
    // Only the relay frame is bold. Each child group sets PageFont explicitly in MakeGroup, so Qt
    // does not pass the bold font on to it.
    QFont bold = PageFont();
    bold.setBold(true);
    RelayGroup->setFont(bold);

    PulseGroup = MakeGroup(RelayGroup, "pulseGroup", "Импульс включения реле", {5, 11, 788, 54});
    DurationLabel = new TLabel(Text("Длительность"), PulseGroup);
    DurationLabel->setObjectName(QStringLiteral("durationLabel"));
    DurationLabel->move(10, 24);
    DurationLabel->adjustSize();
    DurationEdit = new TEdit(PulseGroup);
    DurationEdit->setObjectName(QStringLiteral("durationEdit"));
    DurationEdit->setGeometry(120, 21, 53, 21);
    // Three digits at most, so the edit can hold no more than 999; any tighter range is
    // FollowDurationEdit's to apply.
    DurationEdit->SetMaxLength(3);
    DurationEdit->SetDigitsOnly(true);
    // This text is set before the textChanged connection below, so it does not reach
    // FollowDurationEdit.
    DurationEdit->setText(QStringLiteral("0"));
    // Enter finishes the edit as a step and still reaches a dialog around the page.
    DurationEdit->OnKeyPress = [this](QChar& key) {
        // Enter runs FinishEdit, and the key then still goes through FilterDigitKey; nothing here
        // clears it.
        if (key == QChar('\r')) {
            FinishEdit(*DurationEdit, DurationLabel->text());
        }
        TInputController::FilterDigitKey(key);
    };
    DurationMarker = new TControlMarker(*DurationEdit);
    // Every later text change goes through FollowDurationEdit, whether typed or set; leaving the
    // edit finishes it just as Enter does.
    connect(DurationEdit, &QLineEdit::textChanged, this, [this] { FollowDurationEdit(); });
    connect(DurationEdit, &QLineEdit::editingFinished, this,
            [this] { FinishEdit(*DurationEdit, DurationLabel->text()); });

    // Both tables share one grid rectangle. The partition grid is moved one pixel left because its
    // group starts at x 4, not 3.
    const QRect tableGrid{6, 12, 587, 112};
    ZoneGroup = MakeGroup(RelayGroup, "zoneGroup", "Зоны", {3, 65, 600, 127});
    ZoneGrid = MakeGrid(ZoneGroup, "zoneGrid", kTableCols, kTableRows, 1, 1, tableGrid);
    PartitionGroup = MakeGroup(RelayGroup, "partitionGroup", "Разделы", {4, 192, 599, 127});
    PartitionGrid = MakeGrid(PartitionGroup, "partitionGrid", kTableCols, kTableRows, 1, 1,
                             tableGrid.translated(-1, 0));

    // The conditions in two lines under the tables, in the order of their numbers.
    struct TConditionPlace {
        const char* GroupName;
        const char* GridName;
        QPoint At;
    };
    // The first line holds three groups at y 320 and x 3, 159 and 315, 156 apart; the second holds
    // two at y 399. Arrange keeps each y and recomputes the x values.
    const std::array<TConditionPlace, kConditionCount> places{{
        {"panelLinkGroup", "panelLinkGrid", {3, 320}},
        {"journalGroup", "journalGrid", {159, 320}},
        {"powerGroup", "powerGrid", {315, 320}},
        {"fireGroup", "fireGrid", {3, 399}},
        {"delayGroup", "delayGrid", {159, 399}},
    }};
    const QRect conditionGrid{6, 12, 140, 56};
    for (int c = 1; c <= kConditionCount; ++c) {
        const TConditionPlace& place = places.at(c - 1);
        QGroupBox* group = MakeGroup(RelayGroup, place.GroupName, kConditionTexts.at(c - 1).Group,
                                     {place.At, QSize(150, 73)});
        ConditionGroups.at(c - 1) = group;
        // One fixed caption column and no fixed row.
        ConditionGrids.at(c - 1) = MakeGrid(group, place.GridName, 2, 2, 1, 0, conditionGrid);
    }
}

void TRelayPage::CreateLegend() {
    LegendGroup = MakeGroup(RelayGroup, "legendGroup", "Легенда", {605, 65, 189, 407});
    struct TEntry {
        const char* Name;
        TRelayReaction Code;
        int FrameTop;
        int CaptionTop;
    };
    const TEntry entries[] = {
        {"noReactionPicture", rrNone, 16, 20}, {"onPicture", rrOn, 40, 44},
        {"onTimedPicture", rrOnTimed, 63, 68}, {"offPicture", rrOff, 88, 92},
        {"on1HzPicture", rrOn1Hz, 113, 117},
    };
    for (const auto& e : entries) {
        auto* frame = new QFrame(LegendGroup);
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame->setLineWidth(1);
        // The frame is two pixels larger than the picture, so the picture at (1, 1) sits inside
        // the one-pixel sunken border. The caption at x 38 starts right of the frame.
        frame->setGeometry(6, e.FrameTop, kPictureSize + 2, kPictureSize + 2);
        QLabel*& image = LegendPictures.at(e.Code);
        image = new QLabel(frame);
        image->setObjectName(QString::fromLatin1(e.Name));
        image->setGeometry(1, 1, kPictureSize, kPictureSize);
        auto* caption =
            new TLabel("- " + QString::fromStdString(ReactionName(e.Code)), LegendGroup);
        caption->move(38, e.CaptionTop);
        caption->adjustSize();
        m_legendCaptions.push_back(caption);
    }
    // m_legendRatio starts at 0, so this first call draws the pictures.
    UpdateLegendPictures();
}

// The pictures are redrawn only when the ratio differs exactly from the one they were drawn at.
void TRelayPage::UpdateLegendPictures() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == m_legendRatio) {
        return;
    }
    m_legendRatio = ratio;
    for (TRelayReaction code = rrOn; code <= rrNone; ++code) {
        LegendPictures.at(code)->setPixmap(ReactionPixmap(code, ratio));
    }
}

void TRelayPage::showEvent(QShowEvent* event) {
    TPageBase::showEvent(event);
    // A window moved to a screen of another pixel ratio gets its legend drawn anew there.
    if (QWindow* handle = window()->windowHandle()) {
        connect(handle, &QWindow::screenChanged, this, &TRelayPage::UpdateLegendPictures,
                Qt::UniqueConnection);
    }
    // This also catches a ratio change that happened while the page was hidden.
    UpdateLegendPictures();
}

void TRelayPage::SizeColumns() {
    // Wide enough for "Пожарная тревога" as laid out, and for every row caption in the fonts at
    // hand.
    const QFontMetrics metrics(ZoneGrid->font());
    int widest = metrics.horizontalAdvance(Text("Пожарная тревога"));
    for (const auto* captions : {&kZoneCaptions, &kPartitionCaptions}) {
        for (const char* caption : *captions) {
            widest = std::max(widest, metrics.horizontalAdvance(Text(caption)));
        }
    }
    for (const auto& texts : kConditionTexts) {
        widest = std::max({widest, metrics.horizontalAdvance(Text(texts.Yes)),
                           metrics.horizontalAdvance(Text(texts.No))});
    }
    const int captionWidth = widest + kCaptionSlack;
    for (TDrawGrid* grid : Grids()) {
        grid->SetColWidth(0, captionWidth);
    }
    const int allWidth = metrics.horizontalAdvance(Text("Все")) + 2 * kAllTextIndent;
    for (TDrawGrid* grid : {ZoneGrid, PartitionGrid}) {
        // The "Все" column only grows here: it keeps its width unless the word plus twice
        // kAllTextIndent needs more.
        grid->SetColWidth(kAllCol, std::max(grid->ColWidth(kAllCol), allWidth));
    }
}

void TRelayPage::Arrange() {
    // Positions are those of the layout; widths follow the fonts, each group around its
    // contents and the legend beside the tables.
    const int labelRight = DurationLabel->x() + DurationLabel->width();
    const int editHeight =
        std::max(DurationEdit->height(), DurationEdit->minimumSizeHint().height());
    // The edit moves right only when the label's end plus kGap would pass its x; the height
    // becomes the taller of the current height and its size hint.
    DurationEdit->setGeometry(std::max(DurationEdit->x(), labelRight + kGap), DurationEdit->y(),
                              DurationEdit->width(), editHeight);

    const QSize table = ZoneGrid->ContentSize();
    ZoneGrid->resize(table);
    PartitionGrid->resize(table);
    // The zone group ends 7 px past its grid. The partition group is then stretched to end at the
    // same right edge.
    ZoneGroup->resize(ZoneGrid->x() + table.width() + 7, ZoneGroup->height());
    PartitionGroup->resize(ZoneGroup->x() + ZoneGroup->width() - PartitionGroup->x(),
                           PartitionGroup->height());

    QGroupBox* first = ConditionGroup(rcPanelLink);
    const QSize condition = ConditionGrid(rcPanelLink)->ContentSize();
    // The grid's left margin is counted on both sides, less 2: with x 6, the group is 10 px wider
    // than the grid. All five groups then share the widest of this and their title hints.
    int conditionWidth = condition.width() + 2 * ConditionGrid(rcPanelLink)->x() - 2;
    for (QGroupBox* group : ConditionGroups) {
        conditionWidth = std::max(conditionWidth, group->minimumSizeHint().width());
    }
    // With the starting layout this is 159 - 3 - 150 = 6 px. Since both x values and widths are
    // recomputed the same way, the gap stays 6 on later calls.
    const int spacing = ConditionGroup(rcJournal)->x() - first->x() - first->width();
    int bottom = 0;
    // Three conditions in the first line, two in the second.
    for (const auto& line : {std::vector<TRelayCondition>{rcPanelLink, rcJournal, rcPower},
                             std::vector<TRelayCondition>{rcFire, rcDelay}}) {
        int left = first->x();
        for (TRelayCondition c : line) {
            QGroupBox* group = ConditionGroup(c);
            group->setGeometry(left, group->y(), conditionWidth, group->height());
            ConditionGrid(c)->resize(condition);
            left += conditionWidth + spacing;
            bottom = std::max(bottom, group->y() + group->height());
        }
    }

    const int tablesRight = ZoneGroup->x() + ZoneGroup->width();
    int legendWidth = std::max(LegendGroup->width(), LegendGroup->minimumSizeHint().width());
    for (const TLabel* caption : m_legendCaptions) {
        legendWidth = std::max(legendWidth, caption->x() + caption->width() + kGap);
    }
    // The legend sits 2 px right of the tables and reaches down to the bottom of the lowest
    // condition group.
    LegendGroup->setGeometry(tablesRight + 2, LegendGroup->y(), legendWidth,
                             bottom - LegendGroup->y());
    const int right = LegendGroup->x() + LegendGroup->width();
    // The pulse group ends one pixel short of the legend's right edge. The relay frame ends 6 px
    // past it and kGap below the conditions, and the scrolled content cannot shrink below the
    // frame.
    PulseGroup->resize(right - 1 - PulseGroup->x(), PulseGroup->height());
    RelayGroup->resize(right + 6, bottom + kGap);
    ScrolledContent()->setMinimumSize(RelayGroup->size());
}
