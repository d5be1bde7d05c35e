// The running operation as the view sees it: its name, its commands done of all its pages', the
// progress bar, and the view's turns to take its events while the module is being talked to.
#pragma once

#include <chrono>
#include <string>

#include "control/DeviceView.h"

class TTransport;

// Leaves an operation for the stop (the user's cancel, a silent module); caught where the
// operation started.
struct TOperationStopped {
    // Nothing of the page was read or written before the stop.
    bool BeforeAnyCommand = false;
};

// During an operation the view takes its events (a window's repaints and clicks) at most this
// often: ten times a second keeps the progress moving and «Отмена» at hand, where taking them
// after every command would keep a core busy with repaints nobody can see.
inline constexpr std::chrono::milliseconds kViewEventsInterval{100};
// Between commands the view takes its events only after twice that, so that on a line whose
// answers are waited for, the wait, not the time between an answer and the next command, is
// where they are taken.
inline constexpr std::chrono::milliseconds kViewEventsBetweenCommands = 2 * kViewEventsInterval;

class TOperationPump {
  public:
    explicit TOperationPump(IDeviceView& view) : m_view(view) {}

    // Opens an operation, or one nested in it, which then takes the outer one's name and count;
    // true for the outermost.
    bool Begin(const std::string& name, int totalCommands);
    // Closes the innermost operation; the outermost one hides the progress and gives true.
    bool End();
    // Forgets an operation that was never ended.
    void Forget() { m_operation = {}; }
    bool Running() const { return m_operation.Depth > 0; }
    const std::string& Name() const { return m_operation.Name; }

    // Sets the bar for the page's commands within the operation's.
    void StartPage(int commands);
    // One more command than the operation counted (a list read again).
    void AddCommand();
    // Counts a command done: the view takes its events when it had none for a while, and the
    // bar moves on.
    void Step();
    // Lets the view take its events unless it took them within the interval; true when it did.
    bool TakeViewEvents(std::chrono::milliseconds interval);
    // Tells the view where the operation stands.
    void Report(const std::string& page, int errors, const std::string& lineQuality);

  private:
    struct TOperation {
        std::string Name;
        int Total = 0;
        int Done = 0;
        int Depth = 0;
    };

    IDeviceView& m_view;
    TOperation m_operation;
    // When the view last took its events: while answers are awaited, or after a command when
    // answers come too fast to be waited for.
    std::chrono::steady_clock::time_point m_lastViewEvents{};
};

// Opens an operation of the owner (its BeginOperation and EndOperation) for the scope's lifetime,
// on every way out.
template <typename TOwner>
class TOperationScope {
  public:
    TOperationScope(TOwner& owner, const std::string& name, int totalCommands) : m_owner(owner) {
        m_owner.BeginOperation(name, totalCommands);
    }
    ~TOperationScope() { m_owner.EndOperation(); }
    TOperationScope(const TOperationScope&) = delete;
    TOperationScope& operator=(const TOperationScope&) = delete;

  private:
    TOwner& m_owner;
};

// The window's repaints and clicks are taken while each answer is on its way, never between an
// answer and the next command: the transport runs this work while it waits, for the scope's
// lifetime.
class TViewEventsWhileWaiting {
  public:
    TViewEventsWhileWaiting(TTransport& comm, TOperationPump& pump);
    ~TViewEventsWhileWaiting();
    TViewEventsWhileWaiting(const TViewEventsWhileWaiting&) = delete;
    TViewEventsWhileWaiting& operator=(const TViewEventsWhileWaiting&) = delete;

  private:
    TTransport& m_comm;
};
