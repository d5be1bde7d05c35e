/*
 * Tracks a running operation's progress. Begin and End count nesting so only the outermost call
 * sets the name and total and hides the bar. StartPage and AddCommand widen the total, Step counts
 * a command and lets the view take its events, and Report hands the state to the view.
 * TViewEventsWhileWaiting puts TakeViewEvents into the transport's wait for its lifetime.
 */
#include "control/OperationPump.h"

#include <algorithm>

#include "transport/Transport.h"

bool TOperationPump::Begin(const std::string& name, int totalCommands) {
    // Depth grows even on a nested call, so each Begin needs its End; a nested call keeps the
    // outer name and counts.
    if (m_operation.Depth++ != 0) {
        return false;
    }
    m_operation.Name = name;
    m_operation.Total = totalCommands;
    m_operation.Done = 0;
    return true;
}

bool TOperationPump::End() {
    // An End with no open operation leaves Depth at zero and does nothing.
    if (m_operation.Depth > 0 && --m_operation.Depth == 0) {
        m_view.HideProgress();
        return true;
    }
    return false;
}

void TOperationPump::StartPage(int commands) {
    // A total that was counted short grows, so that the count never passes it.
    m_operation.Total = std::max(m_operation.Total, m_operation.Done + commands);
    m_view.SetProgressMin(0);
    m_view.SetProgressMax(m_operation.Total);
    m_view.SetProgressPosition(m_operation.Done);
    m_view.SetProgressStep(1);
}

void TOperationPump::AddCommand() {
    ++m_operation.Total;
    m_view.SetProgressMax(m_operation.Total);
}

void TOperationPump::Step() {
    // A module that answers before the transport waits leaves the view no time of its own; it
    // then takes its events here, so that «Отмена» still reaches the operation.
    TakeViewEvents(kViewEventsBetweenCommands);
    m_view.ShowProgress();
    ++m_operation.Done;
    m_view.StepProgressBar();
}

bool TOperationPump::TakeViewEvents(std::chrono::milliseconds interval) {
    const auto now = std::chrono::steady_clock::now();
    // The first call always passes, since the last time starts at the clock's epoch.
    if (now - m_lastViewEvents < interval) {
        return false;
    }
    m_lastViewEvents = now;
    m_view.ProcessMessages();
    return true;
}

void TOperationPump::Report(const std::string& page, int errors, const std::string& lineQuality) {
    m_view.SetOperationProgress(
        {m_operation.Name, page, m_operation.Done, m_operation.Total, errors, lineQuality});
}

TViewEventsWhileWaiting::TViewEventsWhileWaiting(TTransport& comm, TOperationPump& pump)
    : m_comm(comm) {
    // The lambda holds the pump by reference, so the pump must outlive this scope.
    m_comm.SetWaitingWork([&pump] { pump.TakeViewEvents(kViewEventsInterval); });
}

TViewEventsWhileWaiting::~TViewEventsWhileWaiting() {
    m_comm.SetWaitingWork({});
}

std::string OperationProgressText(const TOperationProgress& progress) {
    std::string text = progress.Operation;
    if (!progress.Page.empty()) {
        text += ": " + progress.Page;
    }
    // Example: operation "A", page "B", 3 of 10 done and 1 error give "A: B — 3 из 10, ошибок: 1".
    text += " — " + std::to_string(progress.Done) + " из " + std::to_string(progress.Total);
    if (progress.Errors > 0) {
        text += ", ошибок: " + std::to_string(progress.Errors);
    }
    if (!progress.LineQuality.empty()) {
        text += "\n" + progress.LineQuality;
    }
    return text;
}
