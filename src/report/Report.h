// The report for the customer: the module's settings on A4 pages, the relays' grids drawn with
// the window's reaction pictures as vectors, and after them any tables of plain text the caller
// adds (the modules written with these settings).
#pragma once

#include <string>
#include <vector>

#include "model/ModuleSettings.h"

class QDate;
class QDateTime;
class QPagedPaintDevice;

// What the title block says besides the settings.
struct TReportSource {
    // Empty when the module was not asked: the line is left out.
    std::string ModuleVersion;
    // «Прочитано из модуля 10.12.2026 18:05» or «Файл: x.txt».
    std::string Source;
    // When the report was made: "10.12.2026 18:05".
    std::string MadeAt;
};

// A table on pages of its own after the relays: its title over every page it takes, the columns'
// captions, and the rows, each a cell of text per column.
struct TReportTable {
    std::string Title;
    std::vector<std::string> Columns;
    std::vector<std::vector<std::string>> Rows;
};

// The sheets of a report with these tables: the settings' pages, then each table's.
int ReportSheetCount(const std::vector<TReportTable>& tables);

// "10.12.2026 18:05", the form of every time the report shows.
std::string ReportTime(const QDateTime& time);
// The sources' words: «Прочитано из модуля <time>» and «Файл: <name without its folder>».
std::string ModuleReadSource(const QDateTime& readAt);
std::string FileSource(const std::string& fileName);
// The name a report is offered under, the same for a PDF and a print to a file: «Объект 10
// 2026-12-12.pdf», the object number as the report shows it; «Отчёт 2026-12-12.pdf» when the
// number is not one or two digits.
std::string ReportFileName(const std::string& objectNumber, const QDate& day);

// Paints every page, with newPage between them, onto a PDF writer or a printer set to A4; a
// page whose printable area is smaller than the report's margins leave is scaled to fit.
void PaintReport(QPagedPaintDevice& device, const TModuleSettings& settings,
                 const TReportSource& source, const std::vector<TReportTable>& tables = {});
// The report as an A4 PDF file; throws std::runtime_error with the reason in Russian when the
// file cannot be written.
void WriteReportPdf(const std::string& fileName, const TModuleSettings& settings,
                    const TReportSource& source, const std::vector<TReportTable>& tables = {});
