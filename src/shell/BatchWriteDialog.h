// «Записать в несколько модулей»: the pages' settings to a list of modules that each keep their
// own number, or on a bench to each module plugged in after another, each given the next number
// of a list; a row per module as it is done, and the table saved as a CSV file.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/DeviceView.h"
#include "control/ModuleBatch.h"
#include "serial/SerialPortInfo.h"

class TComboBox;

// What «Начать» asks for.
struct TBatchRequest {
    std::string PortName;
    // On a bench, the number new modules come with; none for a list of modules that keep theirs.
    std::optional<int> BenchNumber;
    // The modules to write, or on a bench the numbers to give, in order.
    std::vector<int> Numbers;
    // Only the values a module holds otherwise are written; else every value.
    bool OnlyDiffering = true;

    bool operator==(const TBatchRequest&) const = default;
};

class TBatchWriteDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TBatchWriteDialog(QWidget* parent = nullptr);

    // Replaces the port list, as in the connect dialog; the port chosen before stays chosen.
    void SetPorts(std::vector<TSerialPortInfo> ports);
    // Selects the item of that device, or shows the name as typed text when no item has it.
    void SetPortName(const std::string& name);
    std::string PortName() const;
    // The numbers the last search found, which «Номера из поиска» puts into the list.
    void SetFoundNumbers(std::vector<int> numbers);
    // The number new modules come with on a bench.
    void SetArrivalNumber(int number);

    // What «Начать» would run; none while the form has a fault, which FaultLabel then says.
    std::optional<TBatchRequest> Request() const;

    // Runs a request: each module is told through ShowRow as it is done. Throws std::exception
    // with the reason when the run cannot go on (the port).
    std::function<void(const TBatchRequest& request)> Run;
    // Asks where to save the table; nothing when the user cancels.
    std::function<std::optional<std::string>()> ChooseCsvFile;

    // What a run tells while it goes on.
    void ShowRow(const TBatchModuleRow& row);
    void ShowBenchState(TBenchState state, int number);
    void ShowOperation(const TOperationProgress& progress);
    // «Отмена», Esc or a close during the run: the run ends after the current command.
    bool CancelRequested() const { return m_cancelRequested; }
    bool Running() const { return m_running; }
    // The rows of the last run, in the order they were done.
    const std::vector<TBatchModuleRow>& Rows() const { return m_rows; }

    QLabel* PortLabel;
    TComboBox* PortBox;
    QCheckBox* BenchBox;
    QLabel* ArrivalLabel;
    QLineEdit* ArrivalEdit;
    QLabel* NumbersLabel;
    QLineEdit* NumbersEdit;
    QPushButton* FoundButton;
    // Why «Начать» cannot run the form as it is, under the list; empty when it can.
    QLabel* FaultLabel;
    QRadioButton* OnlyDifferingButton;
    QRadioButton* AllValuesButton;
    QPushButton* StartButton;
    QPushButton* CancelButton;
    // What the run is doing, or how it ended.
    QLabel* StatusLabel;
    QProgressBar* ProgressBar;
    QLabel* ProgressLabel;
    QTreeWidget* ResultTable;
    // After a run: how many modules were checked, were silent, failed.
    QLabel* SummaryLabel;
    QPushButton* SaveCsvButton;
    QPushButton* CloseButton;

  public slots:
    // Runs the request of the form, keeping the window answering, until it ends or is stopped.
    void StartRun();
    // Saves the table where ChooseCsvFile says.
    void SaveCsv();
    // While a run goes on, Esc and «Отмена» ask it to stop instead of closing.
    void reject() override;

  signals:
    // A stop was asked for: a wait of the run ends at once.
    void StopAsked();

  protected:
    // A close during a run stops it, and the window closes once it has ended.
    void closeEvent(QCloseEvent* event) override;

  private:
    void UpdateForm();
    void SetRunning(bool running);
    void SetStatus(const QString& text);
    void SetFault(const QString& text);
    void SetSummary(const QString& text);
    // The list mode's status before each module: «Пишу модуль 11 (2 из 4)…».
    void ShowNextModule();
    void ShowEnd(const QString& failure);
    void AskStop();
    // The number the bench gives next.
    std::optional<int> NextBenchNumber() const;

    std::vector<int> m_foundNumbers;
    std::vector<TBatchModuleRow> m_rows;
    // The request of the running (or last) run.
    TBatchRequest m_request;
    bool m_running = false;
    bool m_cancelRequested = false;
    bool m_closeRequested = false;
    QButtonGroup* m_valuesGroup;
};
