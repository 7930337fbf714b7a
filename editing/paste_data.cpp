/*
 * Splits tab-separated clipboard text into a PasteArray, reads from its header row which band
 * system the data hold, and converts each data row into the field values of a record in a sheet's
 * band system. decodePasteText fills the array and readPasteSource describes it. pastedFields then
 * calls convertedBand for each target band; convertedBand reads cells through pasteBandValue and
 * keeps the -997, -999 and -998 markers out of all arithmetic. PasteRecord stores the resulting
 * fields on a recordset. Row 1 of the array is the header, so data row r is array row r + 1
 * throughout.
 */
#include "editing/paste_data.h"

#include "engine/bands.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/gui/clipboard.h"
#include "sheets/level_display.h"
#include "tables/band_table.h"

#include <cmath>

namespace {

// The cells before the bands: a row of 18 cells holds 10 bands and a row of 38 holds 30.
constexpr int kFieldCells = 8;

// A lasting empty string, so cell() can return a reference even for cells that hold nothing.
const QString& emptyText() {
    static const QString empty;
    return empty;
}

// The spectrum types whose bands convertedBand adds as energies when making octaves and divides
// into equal thirds when making thirds.
bool isLevelType(const QString& type) {
    return type == QLatin1String("Sound Level") ||
           type == QLatin1String("Vibration Acceleration") ||
           type == QLatin1String("Vibration Velocity") ||
           type == QLatin1String("Impact Sound Level");
}

// The value of a set of bands that holds a marker: an error wins, then a
// missing band, then a marked one. False when none holds a marker.
bool markerOf(std::initializer_list<double> bands, double& out) {
    // For {60, -999, -998} out becomes -999 and true is returned; for {60, 61, 62} out is left
    // untouched and false is returned.
    bool noValue = false, marked = false;
    for (double b : bands) {
        if (b == kErrorValue) {
            out = kErrorValue;
            return true;
        }
        noValue = noValue || b == kNoValue;
        marked = marked || b == kMarked;
    }
    if (noValue) out = kNoValue;
    if (!noValue && marked) out = kMarked;
    return noValue || marked;
}

// A sum of 0 gives minus infinity; the result then reaches checkFinite as an infinite value and is
// rejected there.
double log10OfSum(double sum) {
    return std::log(sum) / std::log(10.0);
}

// Rounds toward minus infinity, where / truncates toward zero: floorDiv(-1, 3) is -1 but -1 / 3 is
// 0; floorDiv(7, 3) is 2.
int floorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// An input large enough to make 10^(x/10) overflow ends up infinite here and becomes a db::Error
// naming the data row.
void checkFinite(double v, int row) {
    if (!std::isfinite(v))
        throw db::Error("Overflow in the band conversion of paste data row " + std::to_string(row));
}

} // namespace

// Gives 0 for a row outside 1 to rowCount().
int PasteArray::cellCount(int row) const {
    if (row < 1 || row > rowCount()) return 0;
    return static_cast<int>(rows_[static_cast<size_t>(row - 1)].size());
}

// Reads outside the stored text give the empty string and never throw; the returned reference
// stays valid only until the array is next changed.
const QString& PasteArray::cell(int row, int c) const {
    if (row < 1 || row > rowCount() || c < 1) return emptyText();
    const auto& r = rows_[static_cast<size_t>(row - 1)];
    return c <= static_cast<int>(r.size()) ? r[static_cast<size_t>(c - 1)] : emptyText();
}

// Unlike addRow, setCell creates any rows and cells in between as empty text, and columnCount()
// grows to the widest cell set.
void PasteArray::setCell(int row, int c, const QString& text) {
    if (row < 1 || row > kMaxRows || c < 1 || c > kMaxCells)
        throw db::Error("The paste array holds " + std::to_string(kMaxRows) + " rows of " +
                        std::to_string(kMaxCells) + " cells");
    if (row > rowCount()) rows_.resize(static_cast<size_t>(row));
    auto& r = rows_[static_cast<size_t>(row - 1)];
    if (c > static_cast<int>(r.size())) r.resize(static_cast<size_t>(c));
    r[static_cast<size_t>(c - 1)] = text;
    if (c > columns_) columns_ = c;
}

// The first row sets columnCount(); a later row raises it only when that row is longer.
void PasteArray::addRow(std::vector<QString> cells) {
    if (rowCount() >= kMaxRows || static_cast<int>(cells.size()) > kMaxCells)
        throw db::Error("The paste array holds " + std::to_string(kMaxRows) + " rows of " +
                        std::to_string(kMaxCells) + " cells");
    if (rows_.empty() || static_cast<int>(cells.size()) > columns_)
        columns_ = static_cast<int>(cells.size());
    rows_.push_back(std::move(cells));
}

void PasteArray::clear() {
    rows_.clear();
    columns_ = 0;
}

QString decodePasteText(const QString& text, PasteArray& pasteData) {
    pasteData.clear();
    if (text.isEmpty()) return kMsgNoPasteData;
    // Text with no CR comes from a program that ends its lines with LF alone.
    const bool crLines = text.contains(QLatin1Char('\r'));
    const QChar sep = crLines ? QLatin1Char('\r') : QLatin1Char('\n');
    const qsizetype len = text.size();
    QString message;
    int firstCount = -1;
    qsizetype rp = 0;
    // lineEnd is the index of the separator that ends the current line, or len when the last line
    // has none.
    qsizetype lineEnd = text.indexOf(sep, rp);
    if (lineEnd < 0) lineEnd = len;
    for (;;) {
        // This is checked before the row is stored, so when the message returns the array holds
        // its first kMaxRows rows.
        if (pasteData.rowCount() >= PasteArray::kMaxRows)
            return QString("Paste data has more than %1 rows").arg(PasteArray::kMaxRows);
        std::vector<QString> cells;
        qsizetype cs = rp;
        for (;;) {
            // A tab found past the line end belongs to a later line, so the cell runs to the line
            // end instead. An empty line still gives one empty cell.
            qsizetype ce = text.indexOf(QLatin1Char('\t'), cs);
            if (ce < 0 || ce > lineEnd) ce = lineEnd;
            if (static_cast<int>(cells.size()) >= PasteArray::kMaxCells)
                return QString("Paste data has more than %1 cells in a row")
                    .arg(PasteArray::kMaxCells);
            cells.push_back(text.mid(cs, ce - cs));
            cs = ce + 1;
            if (ce == lineEnd) break;
        }
        const int count = static_cast<int>(cells.size());
        pasteData.addRow(std::move(cells));
        // The first row's cell count is the standard. Any row that differs sets
        // kMsgNotRectangular, but decoding goes on.
        if (firstCount < 0)
            firstCount = count;
        else if (count != firstCount)
            message = kMsgNotRectangular;

        // A line break at the very end adds no row.
        if (lineEnd >= len - 1) break;
        // A CR LF at the very end adds no row either: "a\tb\r\n" has length 5 and its CR at index
        // 3, which is len - 2.
        if (crLines && lineEnd == len - 2 && text[len - 1] == QLatin1Char('\n')) break;
        rp = lineEnd + 1;
        // The LF of a CR LF pair is skipped, so the next row does not start with it.
        if (crLines && text[rp] == QLatin1Char('\n')) ++rp;
        lineEnd = text.indexOf(sep, rp);
        if (lineEnd < 0) lineEnd = len;
    }
    return message;
}

QString DecodePaste(PasteArray& pasteData) {
    return decodePasteText(platform::clipboardText(), pasteData);
}

// Cell 9 of the header row is the heading of the first band. It must equal a band-table frequency
// exactly.
bool readPasteSource(const PasteArray& pasteData, PasteSource& source) {
    if (pasteData.rowCount() < 2) return false;
    const int columns = pasteData.columnCount();
    // 18 cells are the 8 field cells plus 10 octave bands; 38 cells are the 8 field cells plus 30
    // third-octave bands.
    if (columns != 18 && columns != 38) return false;
    bool overflow = false;
    const double freq = readNumber(pasteData.cell(1, 9), &overflow);
    if (overflow) return false;
    int first = 0;
    for (int i = 1; i <= kBandTableSize; ++i)
        if (gBandFreq[static_cast<size_t>(i)] == freq) first = i;
    if (first == 0) return false;
    // Octave data start at an octave centre (band 2 of every three).
    if (columns == 18 && first % 3 != 2) return false;
    source.columns = columns;
    source.bandKind = columns == 38 ? 2 : 1;
    source.firstBand = first;
    return true;
}

double pasteBandValue(const QString& cell, bool* overflow) {
    if (overflow) *overflow = false;
    const QString t = cell.trimmed();
    if (t.isEmpty() || t == QLatin1String(".")) return kNoValue;
    if (t == QLatin1String("X")) return kMarked;
    if (t == QLatin1String("#ERR")) return kErrorValue;
    return readNumber(t, overflow);
}

double convertedBand(const PasteArray& pasteData, int row, int j, const PasteTarget& target,
                     const PasteSource& source) {
    const int line = row + 1;
    const int sourceBands = source.columns - kFieldCells;
    // Reads source band k. Positions outside the source's bands read as no value, so the uncovered
    // edges of a shifted range fill with -999 instead of failing.
    const auto band = [&](int k) {
        if (k < 1 || k > sourceBands) return kNoValue;
        bool overflow = false;
        const double v = pasteBandValue(pasteData.cell(line, k + kFieldCells), &overflow);
        if (overflow)
            throw db::Error("Paste data row " + std::to_string(row) + ", band " +
                            std::to_string(k) + ": the number is too large");
        return v;
    };
    const QString& type = pasteData.cell(line, 3);
    // This is the band-table offset between the two first bands. For example, a target first band
    // of 16 and a source first band of 14 give 2, so target third 1 reads source band 3.
    const int shift = target.firstBand - source.firstBand;

    if (target.bandKind == source.bandKind) {
        if (target.bandKind == 2) return band(j + shift);
        // Octave sheets start at octave centres: their bands line up in steps of 3.
        if (shift % 3 != 0) return kNoValue;
        // For example, a source starting at 14 and a target starting at 17 give a shift of 3, so
        // target octave 1 reads source octave 2.
        return band(j + shift / 3);
    }

    if (target.bandKind == 1) {
        // An octave from the three thirds around its centre.
        const int k = 3 * j - 2 + shift;
        // k is the source position of the octave's centre third, since target octave j is centred
        // on table index target.firstBand + 3(j - 1). With target first 17 and source first 16
        // (shift 1), octave 1 takes thirds 1, 2 and 3. An edge third outside the source reads as
        // -999, which then makes the whole octave -999.
        if (k < 1 || k > sourceBands) return kNoValue;
        const bool level = isLevelType(type);
        // Any other type takes the centre third alone, with its markers kept as they are.
        if (!level && type != QLatin1String("Transmission Loss")) return band(k);
        const double a = band(k - 1), b = band(k), c = band(k + 1);
        double out = 0;
        if (markerOf({a, b, c}, out)) return out;
        if (level) {
            // This is an energy sum: three thirds of 60 dB give 60 + 10 log10 3, about 64.8 dB.
            out = 10 * log10OfSum(std::pow(10.0, a / 10) + std::pow(10.0, b / 10) +
                                  std::pow(10.0, c / 10));
        } else {
            // Uses the mean of the three transmitted energies: 30, 30 and 30 give 30, while 20, 40
            // and 40 give about 24.7, so the weakest third dominates.
            out = -10 * log10OfSum((std::pow(10.0, -a / 10) + std::pow(10.0, -b / 10) +
                                    std::pow(10.0, -c / 10)) /
                                   3);
        }
        checkFinite(out, row);
        return out;
    }

    // A third from the octave that holds it.
    const int k = floorDiv(j + 3 + shift, 3);
    // k is the source octave holding target third j. With source first 17 and target first 16
    // (shift -1), third 1 (index 16) falls in octave 1 and third 4 (index 19) falls in octave 2.
    const double v = band(k);
    // Markers, and bands of any non-level type, are copied unchanged into each of the three
    // thirds.
    if (isMarker(v) || !isLevelType(type)) return v;
    // The level is split evenly: an octave of 64.8 dB gives thirds of about 60 dB.
    const double out = v - 10 * log10OfSum(3);
    checkFinite(out, row);
    return out;
}

std::vector<db::Value> pastedFields(const PasteArray& pasteData, int row, const PasteTarget& target,
                                    const PasteSource& source, bool withFormula) {
    const int bands = target.bandCount();
    // The vector has 8 + bandCount() elements, whatever the source holds; target band j goes to
    // element 7 + j.
    std::vector<db::Value> fields(static_cast<size_t>(kFieldCells + bands));
    const int line = row + 1;
    for (int f = 1; f <= 7; ++f)
        fields[static_cast<size_t>(f)] = db::Value(pasteData.cell(line, f + 1).toStdString());
    // Element 7 comes from cell 8, the formula cell; without withFormula the copied formula is
    // replaced by empty text.
    if (!withFormula) fields[7] = db::Value("");
    for (int j = 1; j <= bands; ++j)
        fields[static_cast<size_t>(7 + j)] =
            db::Value(convertedBand(pasteData, row, j, target, source));
    return fields;
}

void PasteRecord(db::Recordset& recordSet, const PasteArray& pasteData, int row,
                 const PasteTarget& target, const PasteSource& source, bool withFormula) {
    PasteRecord(recordSet, pastedFields(pasteData, row, target, source, withFormula));
}

void PasteRecord(db::Recordset& recordSet, const std::vector<db::Value>& fields) {
    // Throws before assigning anything. Assignment starts at field 1, so the record's Code is
    // never touched.
    if (recordSet.Fields().Count() < static_cast<int>(fields.size()))
        throw db::Error("The record has fewer fields than the bands of its sheet");
    for (size_t i = 1; i < fields.size(); ++i)
        recordSet.Fields(static_cast<int>(i)) = fields[i];
    recordSet.Update();
}
