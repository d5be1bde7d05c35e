// The common page: the module's object number.
#include "pages/CommonPage.h"

#include <QVBoxLayout>
#include <algorithm>

#include "ini/IniFile.h"
#include "model/ModuleCompare.h"
#include "model/ModuleSettingsIni.h"
#include "model/RelayCaptions.h"
#include "widgets/InputController.h"
#include "widgets/PageFont.h"

// Builds the object group at fixed positions, wires the edit's finishing and typing signals, and
// then lets Arrange correct the positions for the actual font.
TCommonPage::TCommonPage(QWidget* parent)
    : TPageBase(parent, QString::fromLatin1(kCommonSectionName)) {
    setObjectName(QStringLiteral("commonPage"));
    SetCaption(QString::fromUtf8(kCommonPageCaption));

    SettingsGroup = new QGroupBox(QString::fromUtf8("Общие настройки"), ScrolledContent());
    SettingsGroup->setObjectName(QStringLiteral("settingsGroup"));
    QFont bold = PageFont();
    bold.setBold(true);
    SettingsGroup->setFont(bold);

    // Setting the page font here stops the inner group and its children from inheriting the outer
    // group's bold title font.
    ObjectGroup = new QGroupBox(QString::fromUtf8("Объект"), SettingsGroup);
    ObjectGroup->setObjectName(QStringLiteral("objectGroup"));
    ObjectGroup->setFont(PageFont());
    ObjectGroup->setGeometry(9, 11, 320, 49);

    ObjectNumberLabel = new TLabel(QString::fromUtf8("Номер объекта"), ObjectGroup);
    ObjectNumberLabel->setObjectName(QStringLiteral("objectNumberLabel"));
    ObjectNumberLabel->move(18, 16);
    ObjectNumberLabel->adjustSize();

    ObjectNumberEdit = new TEdit(ObjectGroup);
    ObjectNumberEdit->setObjectName(QStringLiteral("objectNumberEdit"));
    ObjectNumberEdit->setGeometry(230, 16, 75, 21);
    // Two digits only, with the default as the hint, which is the value TPageBase::SetDefaults
    // writes back into the edit.
    ObjectNumberEdit->SetMaxLength(2);
    ObjectNumberEdit->SetDigitsOnly(true);
    ObjectNumberEdit->setText(QString::fromLatin1(kDefaultObjectNumber));
    ObjectNumberEdit->SetHint(QString::fromLatin1(kDefaultObjectNumber));
    // Enter finishes the edit as a step and still reaches a dialog around the page.
    ObjectNumberEdit->OnKeyPress = [this](QChar& key) {
        if (key == QChar('\r')) {
            FinishEdit(*ObjectNumberEdit, ObjectNumberLabel->text());
        }
        TInputController::FilterDigitKey(key);
    };
    // Losing the focus also finishes the edit as one step, named after the label.
    connect(ObjectNumberEdit, &QLineEdit::editingFinished, this,
            [this] { FinishEdit(*ObjectNumberEdit, ObjectNumberLabel->text()); });
    ObjectNumberEdit->setAccessibleName(ObjectNumberLabel->text());
    ObjectNumberMarker = new TControlMarker(*ObjectNumberEdit);
    // The marker follows typing, not only the finished edit.
    connect(ObjectNumberEdit, &QLineEdit::textChanged, this,
            [this] { UpdateObjectNumberMarker(); });
    Arrange();
}

// Worked example: with the label at x 18 and 150 wide, the edit stays at max(230, 176) = 230. If
// the label is 220 wide, the edit moves to 246 and the group widens to max(320, 246 + 75 + 15) =
// 336.
void TCommonPage::Arrange() {
    // The layout's positions, with the edit moved right and the groups widened where the label
    // needs more room in the fonts at hand; the outer group fills the page beyond its needs.
    constexpr int kGap = 8;
    constexpr int kMargin = 9;
    const int editHeight =
        std::max(ObjectNumberEdit->height(), ObjectNumberEdit->minimumSizeHint().height());
    ObjectNumberEdit->setGeometry(
        std::max(ObjectNumberEdit->x(), ObjectNumberLabel->x() + ObjectNumberLabel->width() + kGap),
        ObjectNumberEdit->y(), ObjectNumberEdit->width(), editHeight);
    ObjectGroup->resize(
        std::max({ObjectGroup->width(), ObjectNumberEdit->x() + ObjectNumberEdit->width() + 15,
                  ObjectGroup->minimumSizeHint().width()}),
        std::max(ObjectGroup->height(), ObjectNumberEdit->y() + ObjectNumberEdit->height() + 12));
    // With the default geometry the page needs 9 + 320 + 9 = 338 by 11 + 49 + 9 = 69 pixels,
    // unless the outer group's hint asks for more width.
    const QSize needed(std::max(ObjectGroup->x() + ObjectGroup->width() + kMargin,
                                SettingsGroup->minimumSizeHint().width()),
                       ObjectGroup->y() + ObjectGroup->height() + kMargin);
    SettingsGroup->setMinimumSize(needed);
    // This installs a layout on the scrolled content, so Arrange runs only once, from the
    // constructor.
    auto* layout = new QVBoxLayout(ScrolledContent());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SettingsGroup);
    ScrolledContent()->setMinimumSize(needed);
}

void TCommonPage::LoadFromIni(const TIniFile& ini) {
    // Starts from the edit's current value so the loader has something to keep. Each value it
    // replaced is noted for the log and the user.
    TCommonSettings settings = Settings();
    for (const TSettingsReplacement& replacement : LoadShownCommonSettings(ini, settings)) {
        NoteLoadReplacement(ini, replacement);
    }
    ShowSettings(settings);
}

void TCommonPage::SaveToIni(TIniFile& ini) {
    SaveCommonSettings(ini, Settings());
}

TCommonSettings TCommonPage::Settings() const {
    // The edit's text is the page's only copy of the object number, so Settings and SaveToIni
    // always reflect what is typed.
    return {ObjectNumberEdit->text().toStdString()};
}

void TCommonPage::ShowSettings(const TCommonSettings& settings) {
    ObjectNumberEdit->setText(QString::fromStdString(settings.ObjectNumber));
}

void TCommonPage::ShowModuleObjectNumber(const std::optional<std::string>& number) {
    m_moduleObjectNumber = number;
    UpdateObjectNumberMarker();
}

int TCommonPage::UnwrittenCount() const {
    // The comparison is numeric. A module number "7" with "07" in the edit counts as equal and
    // gives 0. An unknown module number (nullopt) always gives 0.
    return m_moduleObjectNumber && !SameObjectNumber(*m_moduleObjectNumber, Settings().ObjectNumber)
               ? 1
               : 0;
}

void TCommonPage::UpdateObjectNumberMarker() {
    // The module number is dereferenced only when UnwrittenCount is 1, which requires that number
    // to be known. Otherwise the note is emptied.
    ObjectNumberMarker->SetNote(UnwrittenCount() > 0
                                    ? QString::fromUtf8("в модуле: ") +
                                          QString::fromStdString(*m_moduleObjectNumber)
                                    : QString());
}
