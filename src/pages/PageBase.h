// The page base: an embeddable form with the five page operations, and the settings-file walks.
#pragma once

#include <QScrollArea>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "model/ModuleSettingsIni.h"
#include "pages/PageInterfaces.h"

class QLineEdit;
class TIniFile;

// A borderless form that fills its host. Its name is its section in a settings file, given by the
// page that derives from it ("FormCommon", a relay page after its number) and kept apart from the
// widget's object name.
class TPageBase : public QWidget, public IDefaultable, public IIniStorable, public IClearable {
    Q_OBJECT
  public:
    explicit TPageBase(QWidget* parent = nullptr);
    ~TPageBase() override;

    QString Name() const { return m_sectionName; }
    // The page's caption, which the page tree shows.
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // Fills the form and scrolls its content when the host is smaller than the page.
    QScrollArea* ScrollArea;
    // The widget inside ScrollArea that holds a page's scrolled controls.
    QWidget* ScrolledContent() const { return ScrollArea->widget(); }

    void Clear() override;
    void ClearMarks() override;
    // The form's controls that have a settings key (LoadFormFromIni, SaveFormToIni); the pages of
    // the module store their settings through the model instead.
    void LoadFromIni(const TIniFile& ini) override;
    void SaveToIni(TIniFile& ini) override;
    void SetDefaults() override;

    // A value the last load replaced because the page cannot show it: the log's line, in the
    // file's key names, and the same in the page's words for the user.
    struct TLoadReplacement {
        std::string LogLine;
        std::string Text;
        bool operator==(const TLoadReplacement&) const = default;
    };
    // What the last load replaced, one each; taking them empties the list.
    std::vector<TLoadReplacement> TakeLoadReplacements() {
        return std::exchange(m_loadReplacements, {});
    }

  signals:
    // The user changed the page's values: a cell stepped, a row filled, an edit finished. `step`
    // names the change in the page's words ("Реле 2, Зоны, Тревоги, Все").
    void ValuesEdited(const QString& step);
    // The page holds another value than the one the user typed, which it cannot take: `text`
    // says so in the page's words, for the log.
    void TypedValueReplaced(const QString& text);

  protected:
    TPageBase(QWidget* parent, const QString& sectionName);
    // A relay page takes its section when it is numbered.
    void SetSectionName(const QString& sectionName) { m_sectionName = sectionName; }
    // Notes a value of the file that the page replaced, for the log and in the page's words.
    // An edit's typing is finished: says so as one step named "<page>, <label>", and leaves the
    // edit's own undo to typing that follows.
    void FinishEdit(QLineEdit& edit, const QString& label);
    void NoteLoadReplacement(const TIniFile& ini, const TSettingsReplacement& replacement);
    // The user typed a number that the control, labelled `label`, cannot hold and it shows
    // another: says so at the control, as a tooltip, and by TypedValueReplaced.
    void SayTypedReplacement(QWidget& control, const QString& label, const QString& typed,
                             const QString& kept, const QString& range);

  private:
    QString m_sectionName;
    std::vector<TLoadReplacement> m_loadReplacements;
};

// The controls a form owns at any depth, in the order they were created, skipping those of
// forms nested in it.
std::vector<QWidget*> OwnedControls(QWidget& form);

// The form's controls that have a settings key, each under its key in `section`.
void LoadFormFromIni(const TIniFile& ini, const std::string& section, QWidget& form);
// Throws EIniFileError when the file cannot be written; keys written before stay.
void SaveFormToIni(TIniFile& ini, const std::string& section, QWidget& form);
