// Key filtering and value clamping for the number edits of the pages and the connect dialog.
#include "widgets/InputController.h"

#include <string>

#include "model/EditValue.h"
#include "widgets/StoredControls.h"

void TInputController::FilterDigitKey(QChar& key) {
    const bool digit = key >= QChar('0') && key <= QChar('9');
    if (!digit && key != QChar('\b')) {
        key = QChar(0);
    }
}

std::optional<TClampedNumber> TInputController::ClampEditValue(QObject* control, int minimum,
                                                               int fallback, int maximum) {
    auto* edit = dynamic_cast<TEdit*>(control);
    if (edit == nullptr) {
        return std::nullopt;
    }
    const std::string given = edit->text().toStdString();
    const int value = ClampedEditValue(given, minimum, fallback, maximum);
    const std::optional<int> number = ParseEditInteger(given);
    const QString text = QString::number(value);
    if (edit->text() != text) {
        edit->setText(text);
    }
    if (number.has_value() && *number != value) {
        return TClampedNumber{QString::fromStdString(given).trimmed(), value};
    }
    return std::nullopt;
}
