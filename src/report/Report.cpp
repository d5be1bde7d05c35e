/*
 * Lays the module's settings out as a report on a paged paint device, and writes it as an A4 PDF
 * in WriteReportPdf. PaintReport maps report points to device dots, then paints the fixed pages:
 * the title page on page 0, and each relay's block on the page that RelayReportPage gives for it.
 * After those it paints each table on as many pages as ReportTablePageCount allows. Every page
 * gets a footer whose total comes from ReportSheetCount, so that count and the painting loops must
 * agree. Cell rectangles come from the ReportGeometry place functions, and this code only draws
 * pictures and words around them.
 */
#include "report/Report.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "ini/FileErrorMessage.h"
#include "model/RelayCaptions.h"
#include "report/ReportLayout.h"
#include "widgets/ReactionPictures.h"

using namespace ReportGeometry;

namespace {

// Width between the side margins in report points; headings, full-width rows, table rules and the
// column-width budget all use it.
constexpr qreal kContentWidth = kReportPageWidth - 2 * kReportMargin;
constexpr int kTextSize = 9;
constexpr int kSmallTextSize = 8;
constexpr int kHeadingSize = 14;
constexpr int kTitleSize = 16;
constexpr qreal kTextIndent = 4.0;
// The picture keeps a point of white to the cell's frame on either side.
constexpr qreal kPictureScale = (kCellHeight - 2.0) / kPictureSize;
const QColor kFrameColor(128, 128, 128);

// All std::string texts here are UTF-8 (settings, captions, file names) and pass through this
// conversion.
QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// DejaVu Sans comes with the tool's packages and holds the Cyrillic letters; sizes are in
// points because the painter works in points.
QFont ReportFont(int size, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // After MapPageToDevice one painter unit is one point, so a pixel size of 9 gives 9-point text
    // whatever the device's resolution.
    font.setPixelSize(size);
    font.setBold(bold);
    // Hinting would fit the glyphs to a pixel grid the scaled painter does not have.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void DrawText(QPainter& painter, const QRectF& rect, int flags, const QString& text,
              const QFont& font) {
    painter.setFont(font);
    // The cells leave their frame's grey pen behind; words are black.
    painter.setPen(Qt::black);
    // TextSingleLine turns any line break in the text into a space, so the text stays on the
    // rect's one line.
    painter.drawText(rect, flags | Qt::TextSingleLine, text);
}

// A framed white cell with a code's picture in its middle.
void PaintCell(QPainter& painter, const QRectF& rect, TRelayReaction code) {
    // A 0.5-point grey frame; the white brush covers whatever was painted under the cell.
    painter.setPen(QPen(kFrameColor, 0.5));
    painter.setBrush(Qt::white);
    painter.drawRect(rect);
    const qreal side = kPictureSize * kPictureScale;
    // The translation and scale apply to the picture only; restore gives the next drawing the
    // page's coordinates again.
    painter.save();
    // Centres the scaled picture: with a scaled side of 12 and a cell centre at (100, 50), the
    // picture's origin goes to (94, 44).
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    painter.scale(kPictureScale, kPictureScale);
    PaintReaction(painter, QPoint(0, 0), code);
    painter.restore();
}

// Points of the report's page to the device: the page's own coordinates where the printable
// area holds the report's margins, else the margins' content scaled into that area.
void MapPageToDevice(QPainter& painter, const QPagedPaintDevice& device) {
    const QRectF printable = device.pageLayout().paintRect(QPageLayout::Point);
    const QRectF content(kReportMargin, kReportMargin, kContentWidth,
                         kReportPageHeight - 2 * kReportMargin);
    // Converts points to device dots; at 300 dpi one point is about 4.17 dots.
    const qreal dotsPerPoint = device.logicalDpiX() / 72.0;
    // The device's origin is the printable area's top-left, so translating by its negative makes
    // report coordinates equal page coordinates.
    if (printable.contains(content)) {
        painter.scale(dotsPerPoint, dotsPerPoint);
        painter.translate(-printable.topLeft());
        return;
    }
    // One factor for both axes keeps the proportions, and the content's top-left goes to the
    // printable origin. For example, a printable width of 500 against a content width of 540 gives
    // 0.926 when height is the looser fit.
    const qreal fit =
        std::min(printable.width() / content.width(), printable.height() / content.height());
    painter.scale(dotsPerPoint * fit, dotsPerPoint * fit);
    painter.translate(-content.topLeft());
}

void PaintFooter(QPainter& painter, const TModuleSettings& settings, int page, int pageCount) {
    // The footer sits 8 points into the bottom margin and is 12 points high.
    const QRectF line(kReportMargin, kReportPageHeight - kReportMargin + 8, kContentWidth, 12);
    // page counts from 0, so it is shown plus one; pageCount covers the whole document, table
    // pages included.
    const QString text = QString::fromUtf8("Тарнел, объект %1 — лист %2 из %3")
                             .arg(Text(settings.Common.ObjectNumber))
                             .arg(page + 1)
                             .arg(pageCount);
    DrawText(painter, line, Qt::AlignRight | Qt::AlignVCenter, text, ReportFont(kSmallTextSize));
}

// A row of the title block: its label, then its value.
qreal PaintField(QPainter& painter, qreal top, const char* label, const std::string& value) {
    // Each field is 16 points high and returns the next field's top, so calls chain.
    constexpr qreal kLabelWidth = 110.0;
    constexpr qreal kFieldHeight = 16.0;
    DrawText(painter, QRectF(kReportMargin, top, kLabelWidth, kFieldHeight), Qt::AlignVCenter,
             QString::fromUtf8(label), ReportFont(kTextSize + 1));
    DrawText(painter,
             QRectF(kReportMargin + kLabelWidth, top, kContentWidth - kLabelWidth, kFieldHeight),
             Qt::AlignVCenter, Text(value), ReportFont(kTextSize + 1, true));
    return top + kFieldHeight;
}

qreal PaintHeading(QPainter& painter, qreal top, const QString& text) {
    DrawText(painter, QRectF(kReportMargin, top, kContentWidth, kHeadingHeight),
             Qt::AlignLeft | Qt::AlignVCenter, text, ReportFont(kHeadingSize, true));
    return top + kHeadingHeight;
}

void PaintTitlePage(QPainter& painter, const TModuleSettings& settings,
                    const TReportSource& source) {
    qreal top = kReportMargin;
    DrawText(painter, QRectF(kReportMargin, top, kContentWidth, 30), Qt::AlignVCenter,
             QString::fromUtf8("Настройки модуля «Тарнел»"), ReportFont(kTitleSize, true));
    top += 36;
    top = PaintField(painter, top, "Номер объекта:", settings.Common.ObjectNumber);
    // Without a known version, the rows below move up by one field.
    if (!source.ModuleVersion.empty()) {
        top = PaintField(painter, top, "Версия модуля:", source.ModuleVersion);
    }
    top = PaintField(painter, top, "Дата и время:", source.MadeAt);
    top = PaintField(painter, top, "Источник:", source.Source);

    top = PaintHeading(painter, top + 20, QString::fromUtf8(kCommonPageCaption));
    top = PaintField(painter, top, "Номер объекта:", settings.Common.ObjectNumber);

    top = PaintHeading(painter, top + 20, QString::fromUtf8("Обозначения"));
    // Walks the codes from rrOn through rrNone with ++ as a legend, each row taking the cell's
    // height plus 4 points.
    for (TRelayReaction code = rrOn; code <= rrNone; ++code) {
        const QRectF cell(kReportMargin, top + 2, kCellWidth, kCellHeight);
        PaintCell(painter, cell, code);
        DrawText(painter, QRectF(cell.right() + 8, cell.top(), kContentWidth - 40, kCellHeight),
                 Qt::AlignVCenter, Text(ReactionName(code)), ReportFont(kTextSize + 1));
        top += kCellHeight + 4;
    }
}

void PaintGridTitle(QPainter& painter, qreal top, const char* title) {
    DrawText(painter, QRectF(kReportMargin, top, kContentWidth, kGridTitleHeight),
             Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(title),
             ReportFont(kTextSize + 1, true));
}

// A table of events: the column numbers over the cells, each row's words before them.
template <typename TEvent>
void PaintTable(QPainter& painter, int relayNumber, qreal blockTop, qreal tableTop,
                const char* title, const std::array<TReactionRow, kEventRowCount>& rows,
                const char* (*rowCaption)(TEvent), TReportPlace (*cellPlace)(int, TEvent, int)) {
    // Column numbers sit above the first row's cells, in a rect raised by kColumnCaptionHeight
    // with 6 points cut from its bottom as a gap. Events are cast from 1 upward, so the event
    // values must be numbered from 1.
    PaintGridTitle(painter, blockTop + tableTop, title);
    for (int column = 1; column <= kTableWidth; ++column) {
        const QRectF first = cellPlace(relayNumber, static_cast<TEvent>(1), column).Rect;
        DrawText(painter, first.translated(0, -kColumnCaptionHeight).adjusted(0, 0, 0, -6),
                 Qt::AlignCenter, QString::number(column), ReportFont(kSmallTextSize));
    }
    for (int row = 1; row <= kEventRowCount; ++row) {
        const auto event = static_cast<TEvent>(row);
        const QRectF first = cellPlace(relayNumber, event, 1).Rect;
        DrawText(painter,
                 QRectF(kReportMargin, first.top(), kRowCaptionWidth - kTextIndent, kCellHeight),
                 Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(rowCaption(event)),
                 ReportFont(kTextSize));
        for (int column = 1; column <= kTableWidth; ++column) {
            // row and column count from 1 while the arrays count from 0; at() throws
            // std::out_of_range if kTableWidth exceeds a row's length.
            PaintCell(painter, cellPlace(relayNumber, event, column).Rect,
                      rows.at(row - 1).at(column - 1));
        }
    }
}

void PaintConditions(QPainter& painter, const TRelaySettings& relay, qreal blockTop) {
    PaintGridTitle(painter, blockTop + kConditionsTop, "Условия");
    for (int c = 1; c <= kConditionCount; ++c) {
        const auto condition = static_cast<TRelayCondition>(c);
        // Yes is painted before No. The condition's caption is aligned with the Yes cell's top.
        for (const bool yes : {true, false}) {
            const QRectF cell = ConditionCellPlace(relay.Number, condition, yes).Rect;
            PaintCell(painter, cell, yes ? relay.YesOf(condition) : relay.NoOf(condition));
            DrawText(painter,
                     QRectF(cell.right() + kTextIndent, cell.top(), kStateTextWidth, kCellHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(ConditionStateCaption(condition, yes)),
                     ReportFont(kTextSize));
        }
        const QRectF first = ConditionCellPlace(relay.Number, condition, true).Rect;
        DrawText(
            painter,
            QRectF(kReportMargin, first.top(), kConditionCaptionWidth - kTextIndent, kCellHeight),
            Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(ConditionCaption(condition)),
            ReportFont(kTextSize));
    }
}

void PaintRelay(QPainter& painter, const TRelaySettings& relay) {
    // Every part of the block is offset from this top by the layout's constants, so relays sharing
    // a page do not overlap.
    const qreal top = RelayBlockTop(relay.Number);
    PaintHeading(painter, top, Text(RelayPageCaption(relay.Number)));
    DrawText(painter, QRectF(kReportMargin, top + kHeadingHeight, kContentWidth, kDurationHeight),
             Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("Импульс включения реле, длительность: %1").arg(relay.Duration),
             ReportFont(kTextSize + 1));
    PaintTable<TZoneEvent>(painter, relay.Number, top, kZonesTop, "Зоны", relay.Zones,
                           ZoneRowCaption, ZoneCellPlace);
    PaintTable<TPartitionEvent>(painter, relay.Number, top, kPartitionsTop, "Разделы",
                                relay.Partitions, PartitionRowCaption, PartitionCellPlace);
    PaintConditions(painter, relay, top);
}

// What a caption needs at least: its widest word, since a caption wraps between words.
qreal CaptionWidth(const QFontMetricsF& metrics, const std::string& caption) {
    // Words are split on spaces, with empty words skipped; an empty caption needs 0.
    qreal width = 0;
    for (const QString& word : Text(caption).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        width = std::max(width, metrics.horizontalAdvance(word));
    }
    return width;
}

// The width each column gets: what its widest cell and caption word need. Where the page is too
// narrow for all, the narrow columns keep their width and the widest ones share what is left
// alike, so that one long cell (a backup's file name) is cut rather than every column.
std::vector<qreal> TableColumnWidths(const TReportTable& table, const QFont& captionFont,
                                     const QFont& cellFont) {
    const QFontMetricsF captions(captionFont);
    const QFontMetricsF cells(cellFont);
    std::vector<qreal> widths;
    for (std::size_t column = 0; column < table.Columns.size(); ++column) {
        // A column needs the widest of its caption's widest word and every row's full cell text,
        // plus an indent on each side. Rows that are shorter than the column list add nothing for
        // this column.
        qreal width = CaptionWidth(captions, table.Columns[column]);
        for (const std::vector<std::string>& row : table.Rows) {
            if (column < row.size()) {
                width = std::max(width, cells.horizontalAdvance(Text(row[column])));
            }
        }
        widths.push_back(width + 2 * kTextIndent);
    }
    // Walks the widths from narrowest upward, offering each an equal share of the room still left.
    // The first width that exceeds its share sets the cap, and every column from there on gets
    // exactly that share. For example, with a content width of 500 and widths 50, 100, 600, the
    // shares are 166.7, then 225, then 350, which is under 600, giving 50, 100, 350. If no width
    // exceeds its share, the cap stays the content width and nothing is cut.
    std::vector<qreal> ascending = widths;
    std::sort(ascending.begin(), ascending.end());
    qreal room = kContentWidth;
    qreal widest = kContentWidth;
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        const qreal share = room / static_cast<qreal>(ascending.size() - i);
        if (ascending[i] > share) {
            widest = share;
            break;
        }
        room -= ascending[i];
    }
    qreal used = 0;
    for (qreal& width : widths) {
        width = std::min(width, widest);
        used += width;
    }
    // What is left over goes to the last column, so that the rules run the page's width.
    if (!widths.empty() && used < kContentWidth) {
        widths.back() += kContentWidth - used;
    }
    return widths;
}

// A cell's text on one line, cut with "…" where the column is too narrow for it.
void DrawCell(QPainter& painter, const QRectF& rect, const std::string& text, const QFont& font) {
    const QRectF inner = rect.adjusted(kTextIndent, 0, -kTextIndent, 0);
    const QString shown = QFontMetricsF(font).elidedText(Text(text), Qt::ElideRight, inner.width());
    DrawText(painter, inner, Qt::AlignLeft | Qt::AlignVCenter, shown, font);
}

// A column's caption, on two lines where its column is narrower than the whole caption.
void DrawCaption(QPainter& painter, const QRectF& rect, const std::string& text,
                 const QFont& font) {
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Word wrap breaks only between words, matching CaptionWidth's widest-word minimum, so no word
    // is wider than its column.
    painter.drawText(rect.adjusted(kTextIndent, 0, -kTextIndent, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, Text(text));
}

// One page of a table: its title, the column captions over a rule, then the rows from `first`.
void PaintTablePage(QPainter& painter, const TReportTable& table, std::size_t first) {
    const QFont captionFont = ReportFont(kTextSize, true);
    const QFont cellFont = ReportFont(kTextSize);
    // Widths are computed from all of the table's rows, not just this page's, so the columns line
    // up on every page of the table.
    const std::vector<qreal> widths = TableColumnWidths(table, captionFont, cellFont);
    qreal top = PaintHeading(painter, kReportMargin, Text(table.Title));
    auto paintRow = [&](const std::vector<std::string>& cells, const QFont& font, qreal height) {
        // Captions are recognised by address, so only table.Columns itself gets the wrapping
        // caption draw.
        const bool captions = &cells == &table.Columns;
        qreal left = kReportMargin;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const QRectF rect(left, top, widths[column], height);
            // A row with fewer cells leaves its later columns blank; cells beyond the column count
            // are not drawn.
            if (column < cells.size()) {
                (captions ? DrawCaption : DrawCell)(painter, rect, cells[column], font);
            }
            left += widths[column];
        }
        top += height;
        // A grey rule under each row, across the full content width.
        painter.setPen(QPen(kFrameColor, 0.5));
        painter.drawLine(QPointF(kReportMargin, top), QPointF(kReportMargin + kContentWidth, top));
    };
    paintRow(table.Columns, captionFont, kTableCaptionRowHeight);
    // The page shows rows first up to first plus the rows per page, or up to the table's end if
    // that comes sooner.
    const std::size_t last =
        std::min(table.Rows.size(), first + static_cast<std::size_t>(ReportTableRowsPerPage()));
    for (std::size_t row = first; row < last; ++row) {
        paintRow(table.Rows[row], cellFont, kTableRowHeight);
    }
}

}  // namespace

int ReportSheetCount(const std::vector<TReportTable>& tables) {
    // The fixed pages plus each table's pages; PaintReport's loops page the same way, so footers
    // show the right total.
    int count = kReportPageCount;
    for (const TReportTable& table : tables) {
        count += ReportTablePageCount(table.Rows.size());
    }
    return count;
}

std::string ReportTime(const QDateTime& time) {
    // Day.month.year with a 24-hour time.
    return time.toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString();
}

std::string ModuleReadSource(const QDateTime& readAt) {
    return "Прочитано из модуля " + ReportTime(readAt);
}

std::string FileSource(const std::string& fileName) {
    return "Файл: " + QFileInfo(Text(fileName)).fileName().toStdString();
}

std::string ReportFileName(const std::string& objectNumber, const QDate& day) {
    // The ISO date (year-month-day) keeps names sortable and free of characters a file system
    // could refuse.
    const QString date = day.toString(Qt::ISODate);
    // Whatever else the edit holds could be no part of a file's name.
    const QString name = IsShownObjectNumber(objectNumber)
                             ? QString::fromUtf8("Объект %1 %2").arg(Text(objectNumber), date)
                             : QString::fromUtf8("Отчёт %1").arg(date);
    return (name + ".pdf").toStdString();
}

void PaintReport(QPagedPaintDevice& device, const TModuleSettings& settings,
                 const TReportSource& source, const std::vector<TReportTable>& tables) {
    QPainter painter(&device);
    // The painter is inactive when the device could not begin painting; the report then fails with
    // a message instead of painting nothing.
    if (!painter.isActive()) {
        throw std::runtime_error("Не удалось начать печать отчёта");
    }
    MapPageToDevice(painter, device);
    const int pageCount = ReportSheetCount(tables);
    // Every page after the first starts with newPage, so no blank page is left at the end.
    for (int page = 0; page < kReportPageCount; ++page) {
        if (page > 0) {
            device.newPage();
        }
        if (page == 0) {
            PaintTitlePage(painter, settings, source);
        }
        // Several relays may share a page, each at its own RelayBlockTop.
        for (const TRelaySettings& relay : settings.Relays) {
            if (RelayReportPage(relay.Number) == page) {
                PaintRelay(painter, relay);
            }
        }
        PaintFooter(painter, settings, page, pageCount);
    }
    // Table pages continue the numbering after the fixed pages for their footers.
    int page = kReportPageCount;
    for (const TReportTable& table : tables) {
        for (int sheet = 0; sheet < ReportTablePageCount(table.Rows.size()); ++sheet, ++page) {
            device.newPage();
            // The first row shown is the sheet's index times the rows per page: sheet 2 at 30 rows
            // a page starts at row 60.
            PaintTablePage(painter, table,
                           static_cast<std::size_t>(sheet) *
                               static_cast<std::size_t>(ReportTableRowsPerPage()));
            PaintFooter(painter, settings, page, pageCount);
        }
    }
}

void WriteReportPdf(const std::string& fileName, const TModuleSettings& settings,
                    const TReportSource& source, const std::vector<TReportTable>& tables) {
    // QPdfWriter says nothing of why it could not open the file: opening it first gives the
    // system's reason, and the writer then replaces what this left.
    if (std::FILE* probe = std::fopen(fileName.c_str(), "ab")) {
        std::fclose(probe);
    } else {
        throw std::runtime_error(FileErrorMessage(fileName, errno, true));
    }
    QPdfWriter writer(Text(fileName));
    // With zero margins the printable area is the whole A4 page, and MapPageToDevice takes its
    // first branch only if the report's margins fit inside it.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // The resolution becomes the device's logical dpi, which sets MapPageToDevice's dots per
    // point.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("tarnel-config"));
    writer.setTitle(QString::fromUtf8("Настройки модуля «Тарнел», объект %1")
                        .arg(Text(settings.Common.ObjectNumber)));
    PaintReport(writer, settings, source, tables);
}
