// The page base's operations over the control kinds.
#include "pages/PageBase.h"
#include "widgets/PageFont.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "ini/IniFile.h"
#include "model/ModuleCompare.h"
#include "pages/PageSettingsKeys.h"
#include "widgets/StoredControls.h"

namespace {

// The caption of a page until the page that derives from the base titles itself.
constexpr char kPageCaption[] = "Страница";

std::string Std(const QString& text) {
    return text.toStdString();
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

void ClearLabelMarks(TLabel& label) {
    label.SetFontColor(QApplication::palette().color(QPalette::WindowText));
    SetNormalFontStyle(label);
}

// The effect of Clear and ClearMarks on one control; only Clear empties edits.
void ClearControl(QWidget* control, bool emptyValues) {
    if (auto* label = dynamic_cast<TLabel*>(control)) {
        ClearLabelMarks(*label);
    } else if (auto* edit = dynamic_cast<TEdit*>(control)) {
        if (emptyValues) {
            edit->setText(QString());
        }
        SetNormalFontStyle(*edit);
    }
}

void SetControlDefault(QWidget* control) {
    if (auto* edit = dynamic_cast<TEdit*>(control)) {
        edit->setText(edit->Hint());
    } else if (auto* combo = dynamic_cast<TComboBox*>(control)) {
        combo->SetItemIndex(combo->findText(combo->Hint(), Qt::MatchFixedString));
    }
}

const std::string& KeyOf(QWidget* control) {
    return dynamic_cast<TControlInfo&>(*control).SettingsKey();
}

void LoadControl(const TIniFile& ini, const std::string& section, QWidget* control) {
    const std::string& key = KeyOf(control);
    if (auto* edit = dynamic_cast<TEdit*>(control)) {
        if (ini.ValueExists(section, key)) {
            edit->setText(FromStd(ini.ReadString(section, key, "")));
        }
    } else if (auto* combo = dynamic_cast<TComboBox*>(control)) {
        if (ini.ValueExists(section, key)) {
            combo->SetItemIndex(ini.ReadInteger(section, key, combo->ItemIndex()));
        }
    } else if (auto* masked = dynamic_cast<TMaskEdit*>(control)) {
        masked->SetText(FromStd(ini.ReadString(section, key, Std(masked->Hint()))));
    }
}

void SaveControl(TIniFile& ini, const std::string& section, QWidget* control) {
    const std::string& key = KeyOf(control);
    if (auto* edit = dynamic_cast<TEdit*>(control)) {
        ini.WriteString(section, key, Std(edit->text()));
    } else if (auto* combo = dynamic_cast<TComboBox*>(control)) {
        ini.WriteInteger(section, key, combo->ItemIndex());
    } else if (auto* masked = dynamic_cast<TMaskEdit*>(control)) {
        ini.WriteString(section, key, Std(masked->Text()));
    }
}

// The settings-file walks skip controls without a key: they are not stored.
std::vector<QWidget*> StoredControls(QWidget& form) {
    auto controls = OwnedControls(form);
    std::erase_if(controls, [](QWidget* c) { return KeyOf(c).empty(); });
    return controls;
}

}  // namespace

TPageBase::TPageBase(QWidget* parent) : TPageBase(parent, QString::fromLatin1(kPageSection)) {}

// The controls outlive the page's own part: QWidget deletes them afterwards, and an edit that
// loses the focus then still signals. Nothing of the page may hear it.
TPageBase::~TPageBase() {
    for (QObject* child : findChildren<QObject*>()) {
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

TPageBase::TPageBase(QWidget* parent, const QString& sectionName)
    : QWidget(parent), m_sectionName(sectionName) {
    setObjectName(QStringLiteral("page"));
    setWindowTitle(QString::fromUtf8(kPageCaption));
    setWindowFlag(Qt::FramelessWindowHint);
    setFont(PageFont());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);

    ScrollArea = new QScrollArea(this);
    ScrollArea->setObjectName(QStringLiteral("scrollArea"));
    ScrollArea->setFrameShape(QFrame::NoFrame);
    ScrollArea->setWidgetResizable(true);
    // The box scrolls to the control that has the focus; a focus stop of its own would show
    // nothing, so Tab goes from the page tree straight to the page's first control.
    ScrollArea->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(ScrollArea);
    content->setAutoFillBackground(false);
    ScrollArea->setWidget(content);
    ScrollArea->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollArea);
}

void TPageBase::Clear() {
    for (QWidget* control : OwnedControls(*this)) {
        ClearControl(control, true);
    }
}

void TPageBase::ClearMarks() {
    for (QWidget* control : OwnedControls(*this)) {
        ClearControl(control, false);
    }
}

void TPageBase::NoteLoadReplacement(const TIniFile& ini, const TSettingsReplacement& replacement) {
    m_loadReplacements.push_back(
        {replacement.LogLine(ini.FileName()), replacement.Text(Caption().toStdString())});
}

void TPageBase::LoadFromIni(const TIniFile& ini) {
    LoadFormFromIni(ini, Std(m_sectionName), *this);
}

void TPageBase::SaveToIni(TIniFile& ini) {
    SaveFormToIni(ini, Std(m_sectionName), *this);
}

void TPageBase::SetDefaults() {
    for (QWidget* control : OwnedControls(*this)) {
        SetControlDefault(control);
    }
}

std::vector<QWidget*> OwnedControls(QWidget& form) {
    std::vector<QWidget*> controls;
    for (QWidget* child : form.findChildren<QWidget*>()) {
        if (dynamic_cast<TControlInfo*>(child) == nullptr) {
            continue;
        }
        bool nested = false;
        for (QWidget* p = child->parentWidget(); p != nullptr && p != &form;
             p = p->parentWidget()) {
            nested = nested || dynamic_cast<TPageBase*>(p) != nullptr;
        }
        if (!nested) {
            controls.push_back(child);
        }
    }
    std::sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
        return dynamic_cast<TControlInfo*>(a)->CreationOrder() <
               dynamic_cast<TControlInfo*>(b)->CreationOrder();
    });
    return controls;
}

void LoadFormFromIni(const TIniFile& ini, const std::string& section, QWidget& form) {
    for (QWidget* control : StoredControls(form)) {
        LoadControl(ini, section, control);
    }
}

void SaveFormToIni(TIniFile& ini, const std::string& section, QWidget& form) {
    for (QWidget* control : StoredControls(form)) {
        SaveControl(ini, section, control);
    }
}

void TPageBase::SayTypedReplacement(QWidget& control, const QString& label, const QString& typed,
                                    const QString& kept, const QString& range) {
    const QString text =
        QString::fromStdString(ReplacementText(Caption().toStdString(), label.toStdString(),
                                               typed.toStdString(), kept.toStdString())) +
        " (" + range + ")";
    // Under the control, where the eyes are while typing; the next key hides it.
    QToolTip::showText(control.mapToGlobal(QPoint(0, control.height())), text, &control);
    emit TypedValueReplaced(text);
}

// A step that changed nothing is dropped by whoever keeps the steps, so the edit need not know
// whether its text differs from the one it started with.
void TPageBase::FinishEdit(QLineEdit& edit, const QString& label) {
    edit.setModified(false);
    emit ValuesEdited(Caption() + ", " + label);
}
