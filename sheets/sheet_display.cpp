/*
 * Redraws a sheet window's level boxes and small chart from the current record of its Data1 record
 * set. currentFields reads that record once into a vector, or reports that there is none, and both
 * fill functions work from that copy. The chart's overflow message is said once per window and
 * record, using the two file-level fields shared between calls.
 */
#include "sheets/sheet_display.h"

#include "engine/globals.h"
#include "platform/gui/bound_controls.h"
#include "platform/gui/chart.h"
#include "platform/gui/data_grid.h"
#include "platform/ui.h"
#include "sheets/level_display.h"
#include "sheets/sheet_window.h"

#include <QPalette>
#include <QPointer>

namespace {

// The record whose chart last failed: a record drawn again by the next
// handler of the same move does not repeat the message.
QPointer<SheetWindow> gOverflowWindow;
// Bookmark of that record, 0 when the window was at the end of its record set.
db::RecordKey gOverflowRecord = 0;

} // namespace

std::vector<db::Value> currentFields(db::Recordset& rs, bool& atEnd) {
    std::vector<db::Value> fields;
    // A closed set or either end marker counts as no current record.
    atEnd = !rs.isOpen() || rs.eof() || rs.bof();
    if (atEnd) return fields;
    const int n = rs.Fields().Count();
    fields.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        fields.push_back(rs.Fields(i).value());
    return fields;
}

void FillLevBoxes(SheetWindow& window) {
    SheetWindow* const w = &window;
    const int nBands = w->bandCount();
    bool atEnd = false;
    const auto fields = currentFields(w->Data1.recordset(), atEnd);
    const std::string type =
        atEnd || fields.size() < 3 || !fields[2].isText() ? std::string() : fields[2].text();
    for (int j = 1; j <= nBands; ++j) {
        platform::gui::TextBox* box = w->Lev(j);
        if (!box) continue;
        if (atEnd) {
            box->setText(QString());
            continue;
        }
        // Band j's level is field 7+j, so band 1 is field 8; a record too short for a band shows
        // -999.0.
        const size_t i = static_cast<size_t>(7 + j);
        const double level = i < fields.size() ? bandValue(fields[i]) : -999.0;
        QPalette p = box->palette();
        p.setColor(QPalette::Text, levelColour(level));
        box->setPalette(p);
        box->setText(QString::fromStdString(FormatLevel(level, type)));
    }
}

void FillChart(SheetWindow& window, int firstBand) {
    SheetWindow* const w = &window;
    const int nBands = w->bandCount();
    bool atEnd = false;
    const auto fields = currentFields(w->Data1.recordset(), atEnd);
    const SmallChartData data = smallChartData(fields, atEnd, nBands, firstBand);
    if (w->chtDisp) {
        platform::gui::Chart& chart = *w->chtDisp;
        const int rows = static_cast<int>(data.rows.size());
        chart.setSeriesCount(1);
        chart.setRowCount(rows);
        chart.setLoneRowsFrom(nBands + 1); // summary values are points, not bands
        for (int r = 1; r <= rows; ++r) {
            const auto& row = data.rows[static_cast<size_t>(r - 1)];
            chart.setPoint(r, 1, row.value, row.null);
            chart.setRowLabel(r, QString::fromStdString(row.label));
        }
        if (data.majorOverflow) {
            // Values too far apart for the division: the chart is drawn as
            // the graph window draws such values, in coarser steps.
            const AxisScale drawn = drawableScale(data);
            chart.setAxisScale(platform::gui::AxisId::Y1, drawn.maximum, drawn.minimum, drawn.major,
                               data.minor);
            db::Recordset& rs = w->Data1.recordset();
            const db::RecordKey key = atEnd ? 0 : rs.Bookmark();
            // Only a new window or record repeats the message: a second handler of the same move
            // redraws silently.
            if (gOverflowWindow != w || gOverflowRecord != key) {
                gOverflowWindow = w;
                gOverflowRecord = key;
                platform::MsgBox("Overflow");
            }
            // This also leaves the grid unrefreshed for an overflowing record.
            return;
        }
        chart.setAxisScale(platform::gui::AxisId::Y1, data.maximum, data.minimum, data.major,
                           data.minor);
        // A clean draw forgets the failure, so the same record overflowing later is reported
        // again.
        if (gOverflowWindow == w) gOverflowWindow = nullptr;
    }
    if (w->grdSpectra) w->grdSpectra->Refresh();
}
