// The table of «Записать в несколько модулей…»: a module's row as the window, the report and the
// CSV file show it, and what the window says of a run that ended or was stopped.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "control/ModuleBatch.h"

// The columns, in order.
inline constexpr std::array<const char*, 6> kBatchColumns = {
    "Номер", "Версия", "Резервная копия", "Записано значений", "Результат", "Время, с"};

// How the backup's cell names the copy: by its file name in the window and the report, by its
// whole path in a CSV file, which has no tooltip to give it.
enum class TBackupCell { FileName, Path };

// The number as the table shows it: "11"; on a bench the number the module came with and the one
// it got, "10 → 11", or "10 → —" when it got none.
std::string BatchNumberText(const TBatchModuleRow& row, bool bench);
// The row's cells under kBatchColumns; a copy that was not taken is «нет», a version not given
// «—».
std::vector<std::string> BatchRowCells(const TBatchModuleRow& row, bool bench,
                                       TBackupCell backup = TBackupCell::FileName);

// What came of the modules of a run: «Записано и проверено: 2; не отвечает: 1; с ошибкой: 0»,
// with «; отменено: 1» when one was stopped.
std::string BatchSummaryText(const std::vector<TBatchModuleRow>& rows);
// A run the user stopped, by the numbers of the list: «Отменено. Записаны и проверены: 11, 12; не
// записаны: 13, 14», modules that failed «с ошибкой». On a bench the list is of the numbers to
// give: a number given to a module that was not checked is «с ошибкой», the rest «номера не
// выданы: 13-30». Empty groups are left out.
std::string BatchCancelledText(const std::vector<TBatchModuleRow>& rows,
                               const std::vector<int>& numbers, bool bench);

// The rows as a CSV file's text: UTF-8 with a byte order mark (so that a spreadsheet takes the
// Cyrillic letters as such), ';' between fields as spreadsheets set to Russian expect, CRLF line
// ends, the header row first; a field with ';', '"', a line break or blanks at its ends is quoted,
// its quotes doubled.
std::string BatchCsvText(const std::vector<std::vector<std::string>>& rows);
// Saves the text in one commit, as the settings files are saved; throws EIniFileError when the
// file cannot be written, and the file that was there stays as it was.
void SaveBatchCsv(const std::string& fileName, const std::string& text);
