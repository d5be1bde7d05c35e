// The device controller's view onto the real windows: the progress window and the status bar.
#pragma once

#include <QString>
#include <optional>

#include "control/DeviceView.h"

class IUserQuestions;
class TMainWindow;
class TProgressWindow;

class TWindowDeviceView : public IDeviceView {
  public:
    // The renumber question goes to the user through the questions.
    TWindowDeviceView(TMainWindow& main, TProgressWindow& progress, IUserQuestions& questions)
        : m_main(main), m_progress(progress), m_questions(questions) {}

    void SetProgressPosition(int position) override;
    void SetProgressMin(int minimum) override;
    void SetProgressMax(int maximum) override;
    void SetProgressStep(int step) override;
    void StepProgressBar() override;
    void ShowProgress() override;
    void HideProgress() override;
    void SetOperationProgress(const TOperationProgress& progress) override;
    void SetVersionText(const std::string& version) override;
    void ProcessMessages() override;
    bool CancelRequested() override;
    void ResetCancel() override;
    TRenumberAnswer ConfirmRenumber(int from, int to) override;

  private:
    // Shows the bar's steps and the operation's line that came since the last look.
    void ShowPendingProgress();

    TMainWindow& m_main;
    TProgressWindow& m_progress;
    IUserQuestions& m_questions;
    // The progress after each command is kept here and shown when the window next takes its
    // events, while an answer is on its way: a label's and a bar's change cost their time after
    // an answer, before the next command.
    std::optional<int> m_pendingPosition;
    int m_pendingSteps = 0;
    std::optional<QString> m_pendingText;
    std::optional<QString> m_pendingLineQuality;
};
