// The question asked before a connection ends while the pages hold values the module does not.
#pragma once

class QWidget;

// Why the connection would end.
enum class TLeaveReason { Exit, Disconnect, Reconnect };
enum class TLeaveAnswer { WriteAndLeave, LeaveWithoutWriting, Stay };

// «В модуле не записано значений: N» with a write-and-go button, a go-without-writing button and
// «Отмена», which is the default and Esc.
TLeaveAnswer AskLeaveUnwrittenBox(QWidget* parent, int count, TLeaveReason reason);
