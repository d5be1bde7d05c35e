// The window of «Записать в несколько модулей…». The run goes on the window's own thread: the
// controller's Run takes the window's events between commands, so that «Отмена» can be clicked.
#include "shell/BatchWriteDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "model/ObjectNumber.h"
#include "shell/AppErrorReport.h"
#include "shell/BatchTable.h"
#include "shell/PortBox.h"
#include "widgets/StoredControls.h"

namespace {

// Starting size of the window; the size grip set below lets the user change it.
constexpr QSize kDefaultSize(760, 560);
// The frame and padding of a line edit around its text.
constexpr int kEditMargins = 16;
// Indices into kBatchColumns used by ShowRow and the header: the backup cell gets the full backup
// path as a tooltip, and the result column stretches to fill whatever width the other columns
// leave.
constexpr int kBackupColumn = 2;
constexpr int kResultColumn = 4;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A sentence of the user's from a message that starts in lower case and has no full stop.
QString Sentence(const std::string& message) {
    QString text = Text(message);
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text.endsWith('.') ? text : text + '.';
}

}  // namespace

// CustomizeWindowHint keeps only the decorations listed with it, a title bar and a close button;
// every child widget is created with this window as parent, which owns them.
TBatchWriteDialog::TBatchWriteDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      PortLabel(new QLabel(QString::fromUtf8("Com-порт:"), this)),
      PortBox(new TComboBox(this)),
      BenchBox(new QCheckBox(QString::fromUtf8("Записывать каждый подключённый модуль"), this)),
      ArrivalLabel(new QLabel(QString::fromUtf8("Номер нового модуля:"), this)),
      ArrivalEdit(new QLineEdit(this)),
      NumbersLabel(new QLabel(this)),
      NumbersEdit(new QLineEdit(this)),
      FoundButton(new QPushButton(QString::fromUtf8("Номера из поиска"), this)),
      FaultLabel(new QLabel(this)),
      OnlyDifferingButton(
          new QRadioButton(QString::fromUtf8("Только отличающиеся значения"), this)),
      AllValuesButton(new QRadioButton(QString::fromUtf8("Все значения"), this)),
      StartButton(new QPushButton(QString::fromUtf8("Начать"), this)),
      CancelButton(new QPushButton(QString::fromUtf8("Отмена"), this)),
      StatusLabel(new QLabel(this)),
      ProgressBar(new QProgressBar(this)),
      ProgressLabel(new QLabel(this)),
      ResultTable(new QTreeWidget(this)),
      SummaryLabel(new QLabel(this)),
      SaveCsvButton(new QPushButton(QString::fromUtf8("Сохранить CSV…"), this)),
      CloseButton(new QPushButton(QString::fromUtf8("Закрыть"), this)),
      m_valuesGroup(new QButtonGroup(this)) {
    setObjectName("batchWriteDialog");
    setWindowTitle(QString::fromUtf8("Запись в несколько модулей"));
    setSizeGripEnabled(true);

    PortLabel->setObjectName("portLabel");
    PortLabel->setAccessibleName(QString::fromUtf8("Com-порт"));
    PortLabel->setBuddy(PortBox);
    SetUpTypedPortBox(*PortBox, QString::fromUtf8("Порт, к которому подключены модули"));
    // The port can be picked from the list or typed, so both signals re-check the form; an empty
    // port name is a fault that disables «Начать».
    connect(PortBox, &QComboBox::currentIndexChanged, this, &TBatchWriteDialog::UpdateForm);
    connect(PortBox, &QComboBox::editTextChanged, this, &TBatchWriteDialog::UpdateForm);

    BenchBox->setObjectName("benchBox");
    BenchBox->setAccessibleName(BenchBox->text());
    BenchBox->setAccessibleDescription(
        QString::fromUtf8("Новые модули подключаются по одному с одним и тем же номером; каждый "
                          "получает настройки и следующий номер из списка"));
    connect(BenchBox, &QCheckBox::toggled, this, &TBatchWriteDialog::UpdateForm);

    ArrivalLabel->setObjectName("arrivalLabel");
    ArrivalLabel->setBuddy(ArrivalEdit);
    ArrivalLabel->setAccessibleName(QString::fromUtf8("Номер нового модуля"));
    ArrivalEdit->setObjectName("arrivalEdit");
    ArrivalEdit->setAccessibleName(QString::fromUtf8("Номер нового модуля"));
    ArrivalEdit->setAccessibleDescription(
        QString::fromUtf8("Номер, с которым модули приходят с завода"));
    // The arrival number can have no more characters than kObjectNumberDigits.
    ArrivalEdit->setMaxLength(static_cast<int>(kObjectNumberDigits));
    // Two digits need no more room than a few characters.
    ArrivalEdit->setMaximumWidth(
        ArrivalEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + kEditMargins);
    // Starts from kDefaultObjectNumber as parsed, falling back to 1 when that text does not parse.
    ArrivalEdit->setText(QString::number(ParseObjectNumber(kDefaultObjectNumber).value_or(1)));
    connect(ArrivalEdit, &QLineEdit::textChanged, this, &TBatchWriteDialog::UpdateForm);

    NumbersLabel->setObjectName("numbersLabel");
    NumbersLabel->setBuddy(NumbersEdit);
    NumbersEdit->setObjectName("numbersEdit");
    NumbersEdit->setPlaceholderText(QString::fromUtf8("например: 11-14, 20"));
    connect(NumbersEdit, &QLineEdit::textChanged, this, &TBatchWriteDialog::UpdateForm);

    FoundButton->setObjectName("foundButton");
    FoundButton->setAccessibleName(FoundButton->text());
    // Replaces whatever list was typed with the found numbers as list text; the textChanged signal
    // then runs UpdateForm on the new list.
    connect(FoundButton, &QPushButton::clicked, this, [this] {
        NumbersEdit->setText(Text(ObjectNumberListText(m_foundNumbers)));
        NumbersEdit->setFocus();
    });

    FaultLabel->setObjectName("faultLabel");
    FaultLabel->setWordWrap(true);
    FaultLabel->setTextFormat(Qt::PlainText);

    OnlyDifferingButton->setObjectName("onlyDifferingButton");
    OnlyDifferingButton->setAccessibleName(OnlyDifferingButton->text());
    OnlyDifferingButton->setAccessibleDescription(
        QString::fromUtf8("Модуль сначала читается, и записываются только значения, которые в "
                          "нём другие"));
    AllValuesButton->setObjectName("allValuesButton");
    AllValuesButton->setAccessibleName(AllValuesButton->text());
    AllValuesButton->setAccessibleDescription(
        QString::fromUtf8("Записываются все значения страниц"));
    // The group keeps the two choices exclusive; «Только отличающиеся значения» starts checked,
    // matching the default OnlyDiffering of TBatchRequest.
    m_valuesGroup->addButton(OnlyDifferingButton);
    m_valuesGroup->addButton(AllValuesButton);
    OnlyDifferingButton->setChecked(true);

    StartButton->setObjectName("startButton");
    StartButton->setAccessibleDescription(
        QString::fromUtf8("Записать настройки страниц в модули списка"));
    CancelButton->setObjectName("cancelButton");
    CancelButton->setAccessibleDescription(
        QString::fromUtf8("Остановить запись после текущей команды"));
    SaveCsvButton->setObjectName("saveCsvButton");
    SaveCsvButton->setAccessibleDescription(
        QString::fromUtf8("Сохранить таблицу в файл для электронной таблицы"));
    CloseButton->setObjectName("closeButton");
    // With autoDefault off, none of these buttons becomes the Enter target just by taking focus,
    // so Enter keeps going to StartButton.
    for (QPushButton* button : {StartButton, CancelButton, SaveCsvButton, CloseButton}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }
    // Enter in the form starts the run, the likely next step once the list is typed.
    StartButton->setDefault(true);
    connect(StartButton, &QPushButton::clicked, this, &TBatchWriteDialog::StartRun);
    // Cancel and Close both go through reject(): during a run it asks the run to stop and keeps
    // the window open, and Close is disabled then anyway.
    connect(CancelButton, &QPushButton::clicked, this, &TBatchWriteDialog::reject);
    connect(SaveCsvButton, &QPushButton::clicked, this, &TBatchWriteDialog::SaveCsv);
    connect(CloseButton, &QPushButton::clicked, this, &TBatchWriteDialog::reject);

    StatusLabel->setObjectName("statusLabel");
    StatusLabel->setWordWrap(true);
    StatusLabel->setTextFormat(Qt::PlainText);
    ProgressBar->setObjectName("progressBar");
    ProgressBar->setAccessibleName(QString::fromUtf8("Ход записи модуля"));
    // A range of 0 to 1 at 0 shows an empty bar reading "0 из 1" until ShowOperation sets the real
    // count of the current operation.
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    ProgressBar->setFormat(QString::fromUtf8("%v из %m"));
    ProgressLabel->setObjectName("progressLabel");
    ProgressLabel->setTextFormat(Qt::PlainText);

    ResultTable->setObjectName("resultTable");
    ResultTable->setAccessibleName(QString::fromUtf8("Модули: 0"));
    // The column count and captions come from the same kBatchColumns list that SaveCsv writes as
    // its header row.
    ResultTable->setColumnCount(static_cast<int>(kBatchColumns.size()));
    QStringList captions;
    for (const char* caption : kBatchColumns) {
        captions << QString::fromUtf8(caption);
    }
    ResultTable->setHeaderLabels(captions);
    ResultTable->setRootIsDecorated(false);
    ResultTable->setItemsExpandable(false);
    ResultTable->setUniformRowHeights(true);
    ResultTable->setAllColumnsShowFocus(true);
    ResultTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ResultTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The last section does not stretch; the result column takes the spare width instead, so it
    // can sit anywhere in the column order.
    ResultTable->header()->setStretchLastSection(false);
    ResultTable->header()->setSectionResizeMode(kResultColumn, QHeaderView::Stretch);

    SummaryLabel->setObjectName("summaryLabel");
    SummaryLabel->setWordWrap(true);
    SummaryLabel->setTextFormat(Qt::PlainText);

    // Grid columns: labels in 0, inputs in 1 (the only one that stretches), «Номера из поиска» in
    // 2; the fault line and the value choice span columns 1 and 2 under the list.
    auto* form = new QGridLayout;
    form->addWidget(PortLabel, 0, 0);
    form->addWidget(PortBox, 0, 1, 1, 2);
    form->addWidget(BenchBox, 1, 1, 1, 2);
    form->addWidget(ArrivalLabel, 2, 0);
    form->addWidget(ArrivalEdit, 2, 1, Qt::AlignLeft);
    form->addWidget(NumbersLabel, 3, 0);
    form->addWidget(NumbersEdit, 3, 1);
    form->addWidget(FoundButton, 3, 2);
    form->addWidget(FaultLabel, 4, 1, 1, 2);
    auto* values = new QHBoxLayout;
    values->addWidget(OnlyDifferingButton);
    values->addWidget(AllValuesButton);
    values->addStretch();
    form->addLayout(values, 5, 1, 1, 2);
    form->setColumnStretch(1, 1);
    auto* run = new QHBoxLayout;
    run->addStretch();
    run->addWidget(StartButton);
    run->addWidget(CancelButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveCsvButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(run);
    layout->addWidget(StatusLabel);
    layout->addWidget(ProgressBar);
    layout->addWidget(ProgressLabel);
    layout->addWidget(ResultTable, 1);
    layout->addWidget(SummaryLabel);
    layout->addLayout(buttons);

    // Tab order follows the array: each widget is chained to the one after it, PortBox → BenchBox
    // → … → CloseButton.
    QWidget* order[] = {
        PortBox,         BenchBox,    ArrivalEdit,  NumbersEdit, FoundButton,   OnlyDifferingButton,
        AllValuesButton, StartButton, CancelButton, ResultTable, SaveCsvButton, CloseButton};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    resize(kDefaultSize);
    // The initial status says a backup is kept before each write; SetFoundNumbers({}) runs
    // UpdateForm, so the empty list's fault shows at once.
    SetStatus(
        QString::fromUtf8("Настройки страниц будут записаны в каждый модуль; перед записью "
                          "сохраняется резервная копия модуля."));
    SetSummary(QString());
    ProgressLabel->setAccessibleName(QString::fromUtf8("Операция"));
    SetFoundNumbers({});
    SetRunning(false);
    NumbersEdit->setFocus();
}

// The chosen name is read before FillPortBox replaces the items and set again afterwards, so a
// port chosen or typed earlier survives a refresh of the list.
void TBatchWriteDialog::SetPorts(std::vector<TSerialPortInfo> ports) {
    const std::string chosen = PortName();
    FillPortBox(*PortBox, std::move(ports));
    SetPortName(chosen);
}

// UpdateForm re-checks the form, since an empty port name is a fault and disables «Начать».
void TBatchWriteDialog::SetPortName(const std::string& name) {
    ShowPortInBox(*PortBox, name);
    UpdateForm();
}

std::string TBatchWriteDialog::PortName() const {
    return PortNameInBox(*PortBox);
}

void TBatchWriteDialog::SetFoundNumbers(std::vector<int> numbers) {
    m_foundNumbers = std::move(numbers);
    const QString found = Text(ObjectNumberListText(m_foundNumbers));
    FoundButton->setToolTip(m_foundNumbers.empty()
                                ? QString::fromUtf8("«Найти модуль…» ещё не нашёл ни одного модуля")
                                : QString::fromUtf8("Номера, найденные поиском: %1").arg(found));
    FoundButton->setAccessibleDescription(FoundButton->toolTip());
    UpdateForm();
}

void TBatchWriteDialog::SetArrivalNumber(int number) {
    ArrivalEdit->setText(QString::number(number));
}

// Checks the same things as UpdateForm and gives none in each case: empty port, an arrival number
// that does not parse in bench mode, a list ParseObjectNumberList rejects with
// std::invalid_argument, or a bench number that is also in the list. SetRunning calls it to decide
// whether «Начать» is enabled.
std::optional<TBatchRequest> TBatchWriteDialog::Request() const {
    TBatchRequest request;
    request.PortName = PortName();
    request.OnlyDiffering = OnlyDifferingButton->isChecked();
    if (request.PortName.empty()) {
        return std::nullopt;
    }
    if (BenchBox->isChecked()) {
        request.BenchNumber = ParseObjectNumber(ArrivalEdit->text().trimmed().toStdString());
        if (!request.BenchNumber) {
            return std::nullopt;
        }
    }
    try {
        request.Numbers = ParseObjectNumberList(NumbersEdit->text().toStdString());
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    // On a bench, the number modules arrive with cannot be given out; with arrival 1 and the list
    // "1-3", no request is made.
    if (request.BenchNumber && std::find(request.Numbers.begin(), request.Numbers.end(),
                                         *request.BenchNumber) != request.Numbers.end()) {
        return std::nullopt;
    }
    return request;
}

// The form's fault, the first that «Начать» would meet; the labels follow the mode.
void TBatchWriteDialog::UpdateForm() {
    // The labels, accessible texts and Start description switch between the list mode and the
    // bench mode; chopped(1) drops the label's final colon, so "Выдать номера:" is read out as
    // "Выдать номера".
    const bool bench = BenchBox->isChecked();
    NumbersLabel->setText(bench ? QString::fromUtf8("Выдать номера:")
                                : QString::fromUtf8("Номера модулей:"));
    NumbersLabel->setAccessibleName(NumbersLabel->text().chopped(1));
    NumbersEdit->setAccessibleName(NumbersLabel->accessibleName());
    NumbersEdit->setAccessibleDescription(
        bench ? QString::fromUtf8("Номера, которые получат модули по порядку, например 11-30")
              : QString::fromUtf8("Номера модулей, в которые записать настройки, например 11-14, "
                                  "20; каждый модуль сохраняет свой номер"));
    StartButton->setAccessibleDescription(
        bench ? QString::fromUtf8("Ждать модули и записывать каждый подключённый")
              : QString::fromUtf8("Записать настройки страниц в модули списка"));

    QString fault;
    const QString numbers = NumbersEdit->text().trimmed();
    const std::string arrival = ArrivalEdit->text().trimmed().toStdString();
    // In bench mode an unparsable arrival number comes first; ObjectNumberFault gives the reason
    // that is put into the sentence.
    if (bench && !ParseObjectNumber(arrival)) {
        fault = QString::fromUtf8("Номер нового модуля %1.").arg(Text(ObjectNumberFault(arrival)));
    } else if (numbers.isEmpty()) {
        fault = bench ? QString::fromUtf8(
                            "Введите номера, которые получат модули, например "
                            "11-30.")
                      : QString::fromUtf8("Введите номера модулей, например 11-14, 20.");
    } else {
        try {
            // Parsing is repeated here only to learn whether it fails and whether the arrival
            // number is in the list; the parser's message is turned into a sentence below.
            const std::vector<int> list = ParseObjectNumberList(numbers.toStdString());
            const std::optional<int> from = ParseObjectNumber(arrival);
            if (bench && from && std::find(list.begin(), list.end(), *from) != list.end()) {
                fault = QString::fromUtf8("Номер %1 — номер нового модуля; выдать его нельзя.")
                            .arg(*from);
            }
        } catch (const std::invalid_argument& error) {
            fault = Sentence(error.what());
        }
    }
    // The port is checked only when nothing else is wrong, so the one fault shown is the first one
    // «Начать» would meet.
    if (fault.isEmpty() && PortName().empty()) {
        fault = QString::fromUtf8("Выберите Com-порт или введите его имя.");
    }
    SetFault(fault);
    // Re-applies the enabled states under the current running flag; «Начать» follows whether
    // Request() now succeeds.
    SetRunning(m_running);
}

// Inputs are frozen during a run. The arrival number is live only in bench mode; Cancel is live
// only while running and until a stop has been asked; CSV saving needs at least one row.
void TBatchWriteDialog::SetRunning(bool running) {
    m_running = running;
    const bool bench = BenchBox->isChecked();
    for (QWidget* input : std::initializer_list<QWidget*>{PortBox, BenchBox, NumbersEdit,
                                                          OnlyDifferingButton, AllValuesButton}) {
        input->setEnabled(!running);
    }
    ArrivalLabel->setEnabled(!running && bench);
    ArrivalEdit->setEnabled(!running && bench);
    // The modules a search found keep their numbers: they are a list's, not a bench's.
    FoundButton->setEnabled(!running && !bench && !m_foundNumbers.empty());
    StartButton->setEnabled(!running && Request().has_value());
    CancelButton->setEnabled(running && !m_cancelRequested);
    SaveCsvButton->setEnabled(!running && !m_rows.empty());
    // «Отмена» is the one way out while a run goes on.
    CloseButton->setEnabled(!running);
}

// The text is also put into the accessible name with a prefix, so a screen reader announces the
// status as it changes.
void TBatchWriteDialog::SetStatus(const QString& text) {
    StatusLabel->setText(text);
    StatusLabel->setAccessibleName(QString::fromUtf8("Состояние: %1").arg(text));
    StatusLabel->setAccessibleDescription(text);
}

// The fault line takes no space when there is nothing to say.
void TBatchWriteDialog::SetFault(const QString& text) {
    FaultLabel->setText(text);
    FaultLabel->setVisible(!text.isEmpty());
    FaultLabel->setAccessibleName(text.isEmpty() ? QString::fromUtf8("Замечаний нет")
                                                 : QString::fromUtf8("Замечание: %1").arg(text));
    FaultLabel->setAccessibleDescription(text);
}

void TBatchWriteDialog::SetSummary(const QString& text) {
    SummaryLabel->setText(text);
    SummaryLabel->setAccessibleName(text.isEmpty() ? QString::fromUtf8("Итога пока нет")
                                                   : QString::fromUtf8("Итог: %1").arg(text));
    SummaryLabel->setAccessibleDescription(text);
}

// Run takes the window's events while it works, so a second click or Enter could reach this slot
// during a run; the m_running guard turns that into nothing. Nothing happens either while no Run
// is set.
void TBatchWriteDialog::StartRun() {
    if (m_running || !Run) {
        return;
    }
    const std::optional<TBatchRequest> request = Request();
    // An invalid form starts nothing; focus goes to the list, where most faults are fixed.
    if (!request) {
        NumbersEdit->setFocus();
        return;
    }
    // The request is kept in m_request because ShowRow, ShowNextModule, NextBenchNumber and
    // ShowEnd read it during and after the run; the rows, the table and the stop flags start empty
    // for each run.
    m_request = *request;
    m_rows.clear();
    ResultTable->clear();
    ResultTable->setAccessibleName(QString::fromUtf8("Модули: 0"));
    m_cancelRequested = false;
    m_closeRequested = false;
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    ProgressLabel->clear();
    SetSummary(QString());
    SetRunning(true);
    CancelButton->setFocus();
    // In list mode the first module's status is shown before Run starts; in bench mode the status
    // waits for ShowBenchState.
    if (!m_request.BenchNumber) {
        ShowNextModule();
    }

    QString failure;
    try {
        // Run returns only when the run ends; meanwhile it calls ShowRow, ShowBenchState and
        // ShowOperation on this window.
        Run(m_request);
    } catch (const std::exception& error) {
        // An exception with an empty message still gets a status, the general "Запись не
        // выполнена.".
        failure = QString::fromUtf8(error.what());
        if (failure.isEmpty()) {
            failure = QString::fromUtf8("Запись не выполнена.");
        }
    } catch (...) {
        // Whatever stopped the run, the window must come back to life.
        failure = QString::fromUtf8("Запись не выполнена.");
    }
    // The form is unlocked before the end status is set, so ShowEnd can move focus to a widget
    // that is enabled again.
    SetRunning(false);
    // The last module's count may not have been shown yet; after the run it would only mislead.
    ProgressBar->setRange(0, 1);
    // The bar ends full only on a clean finish; a failure or a stop leaves it at "0 из 1".
    ProgressBar->setValue(failure.isEmpty() && !m_cancelRequested ? 1 : 0);
    ProgressLabel->clear();
    ProgressLabel->setAccessibleName(QString::fromUtf8("Операция"));
    ShowEnd(failure);
    // A close asked during the run (see closeEvent) takes effect only now, after the run has ended
    // and its end has been shown.
    if (m_closeRequested) {
        QDialog::reject();
    }
}

// Each finished module is kept in m_rows for Rows() and SaveCsv, and added as a selectable,
// non-editable row that becomes current and is scrolled into view.
void TBatchWriteDialog::ShowRow(const TBatchModuleRow& row) {
    m_rows.push_back(row);
    const bool bench = m_request.BenchNumber.has_value();
    // BatchRowCells gets the mode, so bench rows and list rows can fill the cells differently.
    const std::vector<std::string> cells = BatchRowCells(row, bench);
    auto* item = new QTreeWidgetItem(ResultTable);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    for (std::size_t column = 0; column < cells.size(); ++column) {
        item->setText(static_cast<int>(column), Text(cells[column]));
    }
    // The backup cell's tooltip holds the full backup path, whatever the cell itself shows.
    item->setToolTip(kBackupColumn, Text(row.BackupPath));
    item->setToolTip(kResultColumn, Text(cells[kResultColumn]));
    ResultTable->setCurrentItem(item);
    ResultTable->scrollToItem(item);
    // The result's column takes the room the others leave.
    for (int column = 0; column < ResultTable->columnCount(); ++column) {
        if (column != kResultColumn) {
            ResultTable->resizeColumnToContents(column);
        }
    }
    ResultTable->setAccessibleName(QString::fromUtf8("Модули: %1").arg(m_rows.size()));
    if (bench) {
        // The installer at the bench looks at the module, not at the screen.
        QApplication::beep();
    } else {
        // In list mode the status moves on to the next module: after 2 rows of 11, 12, 14, 20 it
        // reads "Пишу модуль 14 (3 из 4)…".
        ShowNextModule();
    }
}

void TBatchWriteDialog::ShowNextModule() {
    // The number of rows done is the index of the next module in the list; nothing is shown after
    // a stop or once every module has a row.
    const std::size_t done = m_rows.size();
    if (m_cancelRequested || done >= m_request.Numbers.size()) {
        return;
    }
    SetStatus(QString::fromUtf8("Пишу модуль %1 (%2 из %3)…")
                  .arg(m_request.Numbers[done])
                  .arg(done + 1)
                  .arg(m_request.Numbers.size()));
}

std::optional<int> TBatchWriteDialog::NextBenchNumber() const {
    // Only rows that got a number count, so a module without one does not use up a number: with
    // the list 11, 12, 13 and two rows of which one has GivenNumber, the next number is 12. Once
    // the list is used up the result is none.
    const auto given = static_cast<std::size_t>(std::count_if(
        m_rows.begin(), m_rows.end(), [](const auto& row) { return row.GivenNumber.has_value(); }));
    if (given >= m_request.Numbers.size()) {
        return std::nullopt;
    }
    return m_request.Numbers[given];
}

void TBatchWriteDialog::ShowBenchState(TBenchState state, int number) {
    // After a stop has been asked, the run's states no longer overwrite the "stopping" status set
    // by AskStop.
    if (m_cancelRequested) {
        return;
    }
    const std::optional<int> next = NextBenchNumber();
    switch (state) {
        case TBenchState::WaitingForModule:
            // Once no number is left, the number the module arrived with is shown in place of the
            // next one.
            SetStatus(QString::fromUtf8("Жду модуль с номером %1… Он получит номер %2.")
                          .arg(number)
                          .arg(next.value_or(number)));
            break;
        case TBenchState::Writing:
            SetStatus(QString::fromUtf8("Пишу модуль: номер %1 → %2…")
                          .arg(number)
                          .arg(next.value_or(number)));
            break;
        case TBenchState::WaitingForRemoval:
            SetStatus(QString::fromUtf8("Снимите модуль %1…").arg(number));
            break;
    }
}

void TBatchWriteDialog::ShowOperation(const TOperationProgress& progress) {
    // Total is raised to at least 1, which keeps the bar away from Qt's busy range of 0 to 0, and
    // Done is clamped to it: Total 0 gives "0 из 1", and Total 8 with Done 10 gives "8 из 8".
    ProgressBar->setRange(0, std::max(progress.Total, 1));
    ProgressBar->setValue(std::min(progress.Done, std::max(progress.Total, 1)));
    const QString text = Text(OperationProgressText(progress));
    ProgressLabel->setText(text);
    ProgressLabel->setAccessibleName(QString::fromUtf8("Операция: %1").arg(text));
}

void TBatchWriteDialog::ShowEnd(const QString& failure) {
    // The status is chosen in order: a failure's message, then the stop text built from the rows
    // done against the list, then the bench or list completion text. Focus goes to the table when
    // there are rows, else back to «Начать».
    const bool bench = m_request.BenchNumber.has_value();
    if (!failure.isEmpty()) {
        SetStatus(failure);
    } else if (m_cancelRequested) {
        SetStatus(Text(BatchCancelledText(m_rows, m_request.Numbers, bench)));
    } else if (bench) {
        SetStatus(QString::fromUtf8("Все номера списка выданы."));
    } else {
        SetStatus(QString::fromUtf8("Запись закончена."));
    }
    SetSummary(Text(BatchSummaryText(m_rows)));
    (m_rows.empty() ? static_cast<QWidget*>(StartButton) : ResultTable)->setFocus();
}

void TBatchWriteDialog::SaveCsv() {
    // Saving needs a finished run with rows and a ChooseCsvFile; a cancelled file choice does
    // nothing.
    if (m_running || m_rows.empty() || !ChooseCsvFile) {
        return;
    }
    const std::optional<std::string> fileName = ChooseCsvFile();
    if (!fileName) {
        return;
    }
    const bool bench = m_request.BenchNumber.has_value();
    // The header row is the table's own captions; TBackupCell::Path asks for the backup column as
    // a path in every row.
    std::vector<std::vector<std::string>> rows{{kBatchColumns.begin(), kBatchColumns.end()}};
    for (const TBatchModuleRow& row : m_rows) {
        rows.push_back(BatchRowCells(row, bench, TBackupCell::Path));
    }
    try {
        SaveBatchCsv(*fileName, BatchCsvText(rows));
        SetStatus(QString::fromUtf8("Таблица сохранена в файл %1").arg(Text(*fileName)));
    } catch (const std::exception& error) {
        // A failed save is reported through ReportError, and the status keeps what it said before.
        ReportError(UserMessage(error));
    }
}

void TBatchWriteDialog::AskStop() {
    // Only the first stop request changes the state; StopAsked is emitted on each request, so a
    // repeated request signals again.
    if (!m_cancelRequested) {
        m_cancelRequested = true;
        CancelButton->setEnabled(false);
        SetStatus(QString::fromUtf8("Запись останавливается после текущей команды…"));
    }
    emit StopAsked();
}

void TBatchWriteDialog::reject() {
    // During a run Esc and «Отмена» ask for a stop and leave the window open; otherwise the dialog
    // closes as usual.
    if (m_running) {
        AskStop();
        return;
    }
    QDialog::reject();
}

void TBatchWriteDialog::closeEvent(QCloseEvent* event) {
    // The close is remembered for StartRun, which closes the window once the run has ended;
    // ignoring the event keeps the window open until then.
    if (m_running) {
        m_closeRequested = true;
        AskStop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
