#include "shell/BatchTable.h"

#include <algorithm>
#include <filesystem>

#include "ini/IniFile.h"
#include "model/ObjectNumber.h"

namespace {

const char kNoNumber[] = "—";

int CountOf(const std::vector<TBatchModuleRow>& rows, TBatchResult result) {
    return static_cast<int>(std::count_if(
        rows.begin(), rows.end(), [result](const auto& row) { return row.Result == result; }));
}

// A group of numbers after the others; the first begins its sentence with a capital.
struct TGroupCaption {
    const char* First;
    const char* Later;
};

void AddGroup(std::string& text, TGroupCaption caption, const std::vector<int>& numbers) {
    if (numbers.empty()) {
        return;
    }
    text += (text.empty() ? std::string(" ") + caption.First : std::string("; ") + caption.Later) +
            ": " + ObjectNumberListText(numbers);
}

bool NeedsQuotes(const std::string& field) {
    return field.find_first_of(";\"\r\n") != std::string::npos ||
           (!field.empty() && (field.front() == ' ' || field.back() == ' '));
}

std::string CsvField(const std::string& field) {
    if (!NeedsQuotes(field)) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

}  // namespace

std::string BatchNumberText(const TBatchModuleRow& row, bool bench) {
    if (!bench) {
        return std::to_string(row.ObjectNumber);
    }
    return std::to_string(row.ObjectNumber) + " → " +
           (row.GivenNumber ? std::to_string(*row.GivenNumber) : std::string(kNoNumber));
}

std::vector<std::string> BatchRowCells(const TBatchModuleRow& row, bool bench, TBackupCell backup) {
    std::string copy = "нет";
    if (!row.BackupPath.empty()) {
        copy = backup == TBackupCell::Path
                   ? row.BackupPath
                   : std::filesystem::path(row.BackupPath).filename().string();
    }
    return {BatchNumberText(row, bench),
            row.Version.empty() ? std::string(kNoNumber) : row.Version,
            copy,
            std::to_string(row.ValuesWritten),
            BatchResultText(row),
            BatchTimeText(row)};
}

std::string BatchSummaryText(const std::vector<TBatchModuleRow>& rows) {
    std::string text =
        "Записано и проверено: " + std::to_string(CountOf(rows, TBatchResult::Checked)) +
        "; не отвечает: " + std::to_string(CountOf(rows, TBatchResult::Silent)) +
        "; с ошибкой: " + std::to_string(CountOf(rows, TBatchResult::Failed));
    if (const int cancelled = CountOf(rows, TBatchResult::Cancelled); cancelled > 0) {
        text += "; отменено: " + std::to_string(cancelled);
    }
    return text;
}

std::string BatchCancelledText(const std::vector<TBatchModuleRow>& rows,
                               const std::vector<int>& numbers, bool bench) {
    std::vector<int> checked;
    std::vector<int> failed;
    for (const TBatchModuleRow& row : rows) {
        // On a bench a module is known by the number it was given; one that got none used up
        // no number of the list.
        const std::optional<int> number =
            bench ? row.GivenNumber : std::optional<int>(row.ObjectNumber);
        if (!number) {
            continue;
        }
        if (row.Result == TBatchResult::Checked) {
            checked.push_back(*number);
        } else if (row.Result == TBatchResult::Failed || bench) {
            failed.push_back(*number);
        }
    }
    std::vector<int> rest;
    for (const int number : numbers) {
        if (std::find(checked.begin(), checked.end(), number) == checked.end() &&
            std::find(failed.begin(), failed.end(), number) == failed.end()) {
            rest.push_back(number);
        }
    }
    std::string groups;
    AddGroup(groups, {"Записаны и проверены", "записаны и проверены"}, checked);
    AddGroup(groups, {"С ошибкой", "с ошибкой"}, failed);
    AddGroup(groups,
             bench ? TGroupCaption{"Номера не выданы", "номера не выданы"}
                   : TGroupCaption{"Не записаны", "не записаны"},
             rest);
    return "Отменено." + groups;
}

std::string BatchCsvText(const std::vector<std::vector<std::string>>& rows) {
    std::string text = "\xEF\xBB\xBF";
    for (const std::vector<std::string>& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            text += (i > 0 ? ";" : "") + CsvField(row[i]);
        }
        text += "\r\n";
    }
    return text;
}

void SaveBatchCsv(const std::string& fileName, const std::string& text) {
    TIniFile file(fileName, text);
    file.UpdateFile();
}
