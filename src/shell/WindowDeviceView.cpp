#include "shell/WindowDeviceView.h"

#include <QApplication>

#include "shell/MainWindow.h"
#include "shell/ProgressWindow.h"
#include "shell/UserQuestions.h"

void TWindowDeviceView::ShowPendingProgress() {
    if (m_pendingPosition) {
        m_progress.SetPosition(*m_pendingPosition);
        m_pendingPosition.reset();
    }
    for (; m_pendingSteps > 0; --m_pendingSteps) {
        m_progress.StepIt();
    }
    if (m_pendingText) {
        m_progress.SetText(*m_pendingText);
        m_pendingText.reset();
    }
    if (m_pendingLineQuality) {
        m_progress.SetLineQuality(*m_pendingLineQuality);
        m_pendingLineQuality.reset();
    }
}

void TWindowDeviceView::SetProgressPosition(int position) {
    m_pendingPosition = position;
    m_pendingSteps = 0;
}
void TWindowDeviceView::SetProgressMin(int minimum) {
    ShowPendingProgress();
    m_progress.SetMin(minimum);
}
void TWindowDeviceView::SetProgressMax(int maximum) {
    ShowPendingProgress();
    m_progress.SetMax(maximum);
}
void TWindowDeviceView::SetProgressStep(int step) {
    ShowPendingProgress();
    m_progress.SetStep(step);
}
void TWindowDeviceView::StepProgressBar() {
    ++m_pendingSteps;
}
void TWindowDeviceView::ShowProgress() {
    if (!m_progress.isVisible()) {
        ShowPendingProgress();
    }
    m_progress.ShowProgress();
}
void TWindowDeviceView::HideProgress() {
    ShowPendingProgress();
    m_progress.HideProgress();
}
void TWindowDeviceView::SetVersionText(const std::string& version) {
    m_main.SetStatusText(2, version);
}
void TWindowDeviceView::ProcessMessages() {
    ShowPendingProgress();
    QApplication::processEvents();
}
bool TWindowDeviceView::CancelRequested() {
    return m_progress.CancelRequested();
}
void TWindowDeviceView::ResetCancel() {
    m_progress.ResetCancel();
}
TRenumberAnswer TWindowDeviceView::ConfirmRenumber(int from, int to) {
    return m_questions.AskRenumber(from, to);
}
// The line's trouble has a line of its own under the bar, which wraps where the count does not.
void TWindowDeviceView::SetOperationProgress(const TOperationProgress& progress) {
    TOperationProgress count = progress;
    count.LineQuality.clear();
    m_pendingText = QString::fromStdString(OperationProgressText(count));
    const QString lineQuality = QString::fromStdString(progress.LineQuality);
    if (lineQuality != m_progress.LineLabel->text() || m_pendingLineQuality) {
        m_pendingLineQuality = lineQuality;
    }
}
