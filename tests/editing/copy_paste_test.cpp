// Copy and Paste through real worksheet windows and the real clipboard:
// spectra copied from one sheet and pasted into another come back as they
// were, in the order they were selected; octaves and thirds convert by
// spectrum type; text from spreadsheets pastes; refused text writes nothing.
#include "editing/paste_data.h"
#include "tests/editing/edit_fixture.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace editing_test {
namespace {

// The parameter is the band kind, 1 octave and 2 third-octave. The TEST_F cases use the fixture
// without it.
class CopyPaste : public EditFixture, public ::testing::WithParamInterface<int> {};

QStringList lines(const QString& text) {
    // Copied text separates lines with CRLF and has no trailing one; otherwise the header plus
    // three rows would split into five parts, not four.
    return text.split("\r\n");
}

// Every spectrum type once, with texts that must survive the round trip.
std::vector<SpectrumRow> everyType(int bands) {
    // There is one row per spectrum type. Band j of type t is t·10 + j·0.5 − 0.25, so type 2, band
    // 3 is 21.25. The type and both summary types come from columns 1 to 3 of the type table.
    std::vector<SpectrumRow> rows;
    for (int t = 1; t <= gSpectrumTypeCount; ++t) {
        std::vector<double> levels;
        for (int j = 1; j <= bands; ++j)
            levels.push_back(t * 10 + j * 0.5 - 0.25);
        SpectrumRow r = spectrum(levels, "", gSpectrumTypes[static_cast<size_t>(t)][1]);
        r.sum1Type = gSpectrumTypes[static_cast<size_t>(t)][2];
        r.sum2Type = gSpectrumTypes[static_cast<size_t>(t)][3];
        r.description = "spectrum " + std::to_string(t);
        rows.push_back(r);
    }
    // Index 1 is spectrum 2: its tab must be copied as a space. Spectrum 3's "007" must survive as
    // text, and spectrum 5 carries the −998, −997 and −999 markers and a 0.5.
    rows[1].description = "left\tright";
    rows[2].description = "007";
    rows[4].bands[0] = 0.5;
    rows[4].bands[1] = -998;
    rows[4].bands[2] = -997;
    rows[4].bands[3] = -999;
    return rows;
}

TEST_P(CopyPaste, CopiedSpectraPasteBackAsTheyWereInSelectionOrder) {
    const int kind = GetParam();
    const int bands = kind == 2 ? 30 : 10;
    // The first band is 13 (25 Hz) for thirds and 14 (31.5 Hz) for octaves. It is passed both to
    // the sheet and to the window.
    const int first = kind == 2 ? 13 : 14;
    file_->addSheet("From", kind, first, everyType(bands));
    file_->addSheet("To", kind, first, std::vector<SpectrumRow>(4, flat(20, bands)));
    // The third argument is the view, 1 Formula and 2 Spreadsheet. Source and target use opposite
    // views, so copying and pasting are each tried in both.
    WorksheetWindow* from = open("From", kind, kind == 2 ? 2 : 1, first);
    select(from, {5, 2, 3});
    choose("mnuEditCopy");
    const QStringList copied = lines(platform::clipboardText());
    ASSERT_EQ(copied.size(), 4);
    for (const QString& line : copied)
        EXPECT_EQ(line.count('\t'), bands + 7) << line.toStdString();
    EXPECT_TRUE(copied[1].startsWith("5\tspectrum 5\t"));
    EXPECT_TRUE(copied[2].startsWith("2\tleft right\t"));
    EXPECT_TRUE(copied[3].startsWith("3\t007\t"));
    // 0.5 is written ".5", and the markers are written as the numbers they are.
    EXPECT_TRUE(copied[1].contains("\t.5\t-998\t-997\t-999\t")) << copied[1].toStdString();

    WorksheetWindow* to = open("To", kind, kind == 2 ? 1 : 2, first);
    moveTo(to, 2);
    // Pasting at spectrum 2 fills spectra 2, 3 and 4 in the clipboard's order, which is selection
    // order 5, 2, 3.
    choose("mnuEditPaste");
    EXPECT_EQ(cursor(to), 2);
    // No formula is in the text, so no message box is raised.
    EXPECT_TRUE(script_->prompts().empty());
    const Rows source = rows("From");
    const Rows target = rows("To");
    ASSERT_EQ(target.size(), 4u);
    EXPECT_EQ(target[0][1].isNull(), true); // before the cursor: untouched
    const int order[] = {5, 2, 3};
    for (int i = 0; i < 3; ++i) {
        // The source is indexed by spectrum number, so the i-th pasted row is compared with
        // spectrum order[i].
        const auto& want = source[static_cast<size_t>(order[i] - 1)];
        const auto& got = target[static_cast<size_t>(i + 1)];
        EXPECT_EQ(got[0].toLong(), i + 2); // each record keeps its number
        // Field 1 is checked separately because its tab became a space. Field 7 reads as empty
        // text in the target.
        for (size_t f = 2; f < want.size(); ++f)
            if (f != 7) {
                EXPECT_EQ(got[f], want[f]) << "row " << i << " field " << f;
            }
        EXPECT_EQ(got[7].toText(), ""); // no formula: an empty one
    }
    EXPECT_EQ(target[2][1].toText(), "left right");
    EXPECT_EQ(target[3][1].toText(), "007");

    // Copied again from the target, the rows read as they did, codes apart.
    select(to, {2, 3, 4});
    choose("mnuEditCopy");
    // section('\t', 1) drops only the Code field, so the rows must match apart from the target's
    // numbers 2, 3, 4 against the source's 5, 2, 3.
    const QStringList again = lines(platform::clipboardText());
    ASSERT_EQ(again.size(), 4);
    EXPECT_EQ(again[0], copied[0]);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(again[i].section('\t', 1), copied[i].section('\t', 1));
}

INSTANTIATE_TEST_SUITE_P(BandSystems, CopyPaste, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Octave" : "Third"; });

TEST_F(CopyPaste, CopyWritesTheTextSpreadsheetsRead) {
    // The two −999 bands are written as −999. The empty formula shows as the double tab before the
    // first level.
    SpectrumRow r = spectrum({65.2, 63, 60.1, 58, 57.5, 55, 51.2, 47, -999, -999});
    r.description = "Fan";
    file_->addSheet("Sheet", 1, 14, {r, flat(40)});
    WorksheetWindow* w = open("Sheet", 1, 1, 14);
    moveTo(w, 1);
    choose("mnuEditCopy");
    const QString text = platform::clipboardText();
    // The summary values are read back after the window's recalculation, so the test does not fix
    // their numbers.
    const QString sum1 = field("Sheet", 1, "Summary 1 Val").toText().c_str();
    const QString sum2 = field("Sheet", 1, "Summary 2 Val").toText().c_str();
    EXPECT_EQ(text, "Code\tDescription\tType\tSummary 1 Type\tSummary 1 Val\tSummary 2 "
                    "Type\tSummary 2 Val\tFormula\t31.5\t63\t125\t250\t500\t1000\t2000\t4000\t8000"
                    "\t16000\r\n1\tFan\tSound Level\tdBA\t" +
                        sum1 + "\tdBL\t" + sum2 +
                        "\t\t65.2\t63\t60.1\t58\t57.5\t55\t51.2\t47\t-999\t-999");
    // With nothing selected the current spectrum is copied and shows selected.
    EXPECT_EQ(w->grdSpectra->SelBookmarks().Count(), 1);
    EXPECT_EQ(w->grdSpectra->SelBookmarks().Item(0), w->Data1.recordset().Bookmark());
}

TEST_F(CopyPaste, CopyEndsTheCellBeingTyped) {
    file_->addSheet("Sheet", 1, 14, {flat(40), flat(50)});
    WorksheetWindow* w = open("Sheet", 1, 2, 14);
    QTableView* view = w->grdSpectra->view();
    // Row 1 is spectrum 2, and column 5 is L2 in Spreadsheet view: four fixed columns, then L1 at
    // 4.
    const QModelIndex cell = w->grdSpectra->model()->index(1, 5); // spectrum 2, L2
    view->setCurrentIndex(cell);
    view->edit(cell);
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    // selectAll makes the typed "44" replace the stored 50.
    editor->selectAll();
    QTest::keyClicks(editor, "44");
    ASSERT_TRUE(w->grdSpectra->EditActive());
    choose("mnuEditCopy");
    EXPECT_FALSE(w->grdSpectra->EditActive());
    // L1 keeps 50 and L2 carries the typed 44. Copy must commit the open cell before reading the
    // row.
    EXPECT_TRUE(platform::clipboardText().endsWith("\t\t50\t44\t50\t50\t50\t50\t50\t50\t50\t50"))
        << platform::clipboardText().toStdString();
}

TEST_F(CopyPaste, OctavesAndThirdsConvertByType) {
    SpectrumRow absorption = spectrum({}, "", "Absorption");
    for (int j = 1; j <= 30; ++j)
        absorption.bands.push_back(j % 3 == 2 ? 0.5 : 0.9);
    absorption.sum1Type = absorption.sum2Type = "";
    SpectrumRow insulation = flat(60, 30);
    insulation.type = "Transmission Loss";
    insulation.sum1Type = "Rw";
    insulation.sum2Type = "Ctr";
    file_->addSheet("Thirds", 2, 13, {flat(60, 30), insulation, absorption});
    SpectrumRow octave = flat(70);
    octave.bands[9] = -998;
    SpectrumRow reverberation = spectrum(std::vector<double>(10, 1.2), "", "Reverberation Time");
    reverberation.sum1Type = reverberation.sum2Type = "";
    file_->addSheet("Octaves", 1, 14, {octave, reverberation, flat(0)});

    WorksheetWindow* thirds = open("Thirds", 2, 1, 13);
    select(thirds, {1, 2, 3});
    choose("mnuEditCopy");
    const QString fromThirds = platform::clipboardText();
    WorksheetWindow* octaves = open("Octaves", 1, 1, 14);
    select(octaves, {1, 2});
    choose("mnuEditCopy");
    const QString fromOctaves = platform::clipboardText();

    // Thirds 25 Hz to 20 kHz into octaves 31.5 Hz to 16 kHz: three thirds per octave.
    platform::setClipboard(fromThirds);
    moveTo(octaves, 1);
    choose("mnuEditPaste");
    // Three flat 60 dB thirds sum to 60 + 10·log10(3) ≈ 64.77. The flat insulation row stays 60,
    // and absorption takes the centre third, 0.5.
    EXPECT_NEAR(field("Octaves", 1, "L1").toDouble(), 64.77, 0.01);
    EXPECT_NEAR(field("Octaves", 1, "L9").toDouble(), 64.77, 0.01);
    EXPECT_NEAR(field("Octaves", 1, "L10").toDouble(), 64.77, 0.01);
    EXPECT_NEAR(field("Octaves", 2, "L1").toDouble(), 60, 1e-9);
    EXPECT_EQ(field("Octaves", 3, "L1").toDouble(), 0.5);
    EXPECT_EQ(field("Octaves", 3, "L10").toDouble(), 0.5);

    // Octaves into thirds: the level splits in three, other types copy, the
    // marker passes.
    platform::setClipboard(fromOctaves);
    // The octave window was opened last and is in front, so the third-octave one is brought back
    // first.
    activate(thirds);
    moveTo(thirds, 1);
    choose("mnuEditPaste");
    // 70 dB split in three is 70 − 10·log10(3) ≈ 65.23. Octave band 10's −998 reaches thirds 28 to
    // 30.
    EXPECT_NEAR(field("Thirds", 1, "L2").toDouble(), 65.23, 0.01);
    EXPECT_NEAR(field("Thirds", 1, "L1").toDouble(), 65.23, 0.01);
    EXPECT_EQ(field("Thirds", 1, "L29").toDouble(), -998);
    EXPECT_EQ(field("Thirds", 1, "L30").toDouble(), -998);
    EXPECT_EQ(field("Thirds", 2, "L5").toDouble(), 1.2);
    EXPECT_EQ(field("Thirds", 2, "Type").toText(), "Reverberation Time");
    // Only two rows were copied from the octaves, so the third row keeps its absorption 0.9.
    EXPECT_EQ(field("Thirds", 3, "L1").toDouble(), 0.9); // beyond the data: untouched
}

TEST_F(CopyPaste, SpreadsheetTextWithLineFeedsOrCarriageReturns) {
    file_->addSheet("Sheet", 1, 14, std::vector<SpectrumRow>(3, flat(40)));
    WorksheetWindow* w = open("Sheet", 1, 2, 14);
    const QString header = "Code\tDescription\tType\tSummary 1 Type\tSummary 1 Val\tSummary 2 "
                           "Type\tSummary 2 Val\tFormula\t31.5\t63\t125\t250\t500\t1000\t2000\t4000"
                           "\t8000\t16000";
    // The band cells hold "50", "", ".", "X" and "#ERR". They must read as 50, −999, −999, −998
    // and −997.
    const QString row1 =
        "1\tpump\tSound Level\tdBA\t\tdBL\t\t\t50\t\t.\tX\t#ERR\t51.5\t52\t53\t54\t55";
    const QString row2 =
        "2\tfan\tSound Level\tdBA\t\tdBL\t\t\t60\t60\t60\t60\t60\t60\t60\t60\t60\t60";
    for (const QString& eol : {QString("\n"), QString("\r\n")}) {
        platform::setClipboard(header + eol + row1 + eol + row2 + eol);
        moveTo(w, 2);
        // Pasting at spectrum 2 writes the two rows into spectra 2 and 3; the text's codes 1 and 2
        // are not used as targets.
        choose("mnuEditPaste");
        EXPECT_EQ(field("Sheet", 2, "Description").toText(), "pump");
        EXPECT_EQ(field("Sheet", 3, "Description").toText(), "fan");
        const double want[] = {50, -999, -999, -998, -997, 51.5, 52, 53, 54, 55};
        for (int j = 1; j <= 10; ++j)
            EXPECT_EQ(field("Sheet", 2, "L" + std::to_string(j)).toDouble(), want[j - 1]) << j;
        EXPECT_FALSE(field("Sheet", 3, "Summary 1 Val").toText().empty()); // recalculated
        EXPECT_EQ(rows("Sheet").size(), 3u);                               // no row added
        // Undo puts the sheet back so the second line ending starts from the same rows.
        choose("mnuEditUndo");
    }
    // Rows beyond the last spectrum are dropped: Paste adds none.
    moveTo(w, 3);
    choose("mnuEditPaste");
    EXPECT_EQ(rows("Sheet").size(), 3u);
    EXPECT_EQ(field("Sheet", 3, "Description").toText(), "pump");
    EXPECT_EQ(cursor(w), 3);

    // A spreadsheet in a decimal-comma language: "65,2" is 65.2, in the
    // header as in the bands, for Paste and Paste Insert alike.
    const QString commas =
        "1\tcomma\tSound Level\tdBA\t\tdBL\t\t\t65,2\t-3,5\t1,5.2\t7 0,25\t1\t1\t1\t1\t1\t1";
    platform::setClipboard(QString(header).replace("\t31.5", "\t31,5") + "\n" + commas);
    moveTo(w, 1);
    choose("mnuEditPaste");
    // The test expects "65,2" to read as 65.2, "-3,5" as −3.5, "1,5.2" as 1 and "7 0,25" as 70.25.
    const double pasted[] = {65.2, -3.5, 1, 70.25};
    for (int j = 1; j <= 4; ++j)
        EXPECT_DOUBLE_EQ(field("Sheet", 1, "L" + std::to_string(j)).toDouble(), pasted[j - 1]);
    // Octave text from 63 Hz lands one band on.
    platform::setClipboard(
        QString(header).replace("\t31.5\t63\t125", "\t63\t125\t250").replace("16000", "31500") +
        "\n" + commas);
    // Paste Insert adds a row at the cursor, so the sheet grows to four and the new values read at
    // spectrum 1.
    choose("mnuEditPasteInsert");
    EXPECT_EQ(rows("Sheet").size(), 4u);
    EXPECT_DOUBLE_EQ(field("Sheet", 1, "L1").toDouble(), -999);
    EXPECT_DOUBLE_EQ(field("Sheet", 1, "L2").toDouble(), 65.2);
    EXPECT_DOUBLE_EQ(field("Sheet", 1, "L3").toDouble(), -3.5);
    EXPECT_TRUE(script_->prompts().empty());
}

TEST_F(CopyPaste, FormulasGoInOnlyWhenTheUserSaysSo) {
    file_->addSheet("Sheet", 1, 14, {flat(40), flat(50), flat(0), flat(0)});
    WorksheetWindow* w = open("Sheet", 1, 1, 14);
    const QString text =
        "Code\tDescription\tType\tSummary 1 Type\tSummary 1 Val\tSummary 2 Type\tSummary 2 "
        "Val\tFormula\t31.5\t63\t125\t250\t500\t1000\t2000\t4000\t8000\t16000\r\n"
        "9\tsum\tSound Level\tdBA\t\tdBL\t\ts1 !+ s2\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1";
    platform::setClipboard(text);
    moveTo(w, 3);
    // Answering No to the formula question still pastes the levels but leaves the formula out.
    script_->answerMsgBox(platform::vbNo);
    choose("mnuEditPaste");
    EXPECT_EQ(field("Sheet", 3, "Formula").toText(), "");
    EXPECT_EQ(field("Sheet", 3, "L1").toDouble(), 1);

    moveTo(w, 4);
    script_->answerMsgBox(platform::vbYes);
    choose("mnuEditPaste");
    EXPECT_EQ(field("Sheet", 4, "Formula").toText(), "s1 !+ s2");
    // With the formula kept, L1 is recalculated from spectra 1 and 2: 10·log10(10^4 + 10^5) ≈
    // 50.41.
    EXPECT_NEAR(field("Sheet", 4, "L1").toDouble(), 50.41, 0.01); // recalculated
    ASSERT_EQ(script_->prompts().size(), 2u);
    EXPECT_EQ(script_->prompts()[0], kMsgFormulaQuestion);

    // The levels pasted and the results they give are one commit: where the
    // results cannot be written, neither are the levels.
    file_->database()->Execute("CREATE TRIGGER fail BEFORE UPDATE OF L1 ON Sheet WHEN NEW.Code "
                               "= 4 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    platform::setClipboard(QString(text).replace("s1 !+ s2", ""));
    moveTo(w, 1);
    script_->answerMsgBox(platform::vbOK);
    choose("mnuEditPaste");
    // The refused result rolls the pasted level back too. Spectrum 1 keeps 40, spectrum 4 keeps
    // 50.41, and the level box shows the stored 40.0.
    EXPECT_EQ(field("Sheet", 1, "L1").toDouble(), 40);
    EXPECT_NEAR(field("Sheet", 4, "L1").toDouble(), 50.41, 0.01);
    EXPECT_EQ(w->Lev(1)->text(), "40.0");
    EXPECT_TRUE(script_->prompts().back().contains("refused"));
}

// `name` labels a failing case. `message` is the exact text expected, or empty where any message
// will do.
struct Refusal {
    const char* name;
    QString text;
    QString message;
};

TEST_F(CopyPaste, RefusedTextWritesNothing) {
    file_->addSheet("Sheet", 1, 14, {flat(40), flat(50)});
    WorksheetWindow* w = open("Sheet", 1, 1, 14);
    const QString fields = "Code\tDescription\tType\tSummary 1 Type\tSummary 1 Val\tSummary 2 "
                           "Type\tSummary 2 Val\tFormula\t";
    const QString octaves = "31.5\t63\t125\t250\t500\t1000\t2000\t4000\t8000\t16000";
    const QString data = "\r\n1\ta\tSound Level\tdBA\t\tdBL\t\t\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1";
    QString tall = fields + octaves;
    // This is the header plus PasteArray::kMaxRows data rows.
    for (int r = 0; r < PasteArray::kMaxRows; ++r)
        tall += data;
    // The cases are: 30 Hz is not an octave centre; the shifted octaves match no centres; an extra
    // header cell and an extra data cell make 19 columns; 1e999 overflows a double; and an empty
    // Type is refused by the field.
    const Refusal cases[] = {
        {"empty clipboard", "", kMsgNoPasteData},
        {"ragged rows", fields + octaves + "\r\n1\ta", kMsgNotRectangular},
        {"header alone", fields + octaves, kMsgWrongFormat},
        {"no band at 30 Hz", fields + "30\t63\t125\t250\t500\t1000\t2000\t4000\t8000\t16000" + data,
         kMsgWrongFormat},
        {"octaves off their centres",
         fields + "40\t80\t160\t315\t630\t1250\t2500\t5000\t10000\t20000" + data, kMsgWrongFormat},
        {"nineteen cells", fields + octaves + "\tx" + data + "\tx", kMsgWrongFormat},
        {"too many rows", tall, "Paste data has more than 10000 rows"},
        {"too large a number",
         fields + octaves +
             "\r\n1\ta\tSound Level\tdBA\t\tdBL\t\t\t1e999\t1\t1\t1\t1\t1\t1\t1\t1\t1",
         "Paste data row 1, band 1: the number is too large"},
        {"a type the field refuses",
         fields + octaves + "\r\n1\ta\t\tdBA\t\tdBL\t\t\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1", ""},
    };
    const Rows before = rows("Sheet");
    for (const Refusal& c : cases) {
        for (const char* item : {"mnuEditPaste", "mnuEditPasteInsert"}) {
            // The empty case clears the clipboard instead of setting empty text.
            if (c.text.isEmpty())
                platform::clearClipboard();
            else
                platform::setClipboard(c.text);
            script_->answerMsgBox(platform::vbOK);
            const size_t seen = script_->prompts().size();
            moveTo(w, 1);
            choose(item);
            // Each refusal raises exactly one message box, the one answered OK above.
            ASSERT_EQ(script_->prompts().size(), seen + 1) << c.name << " " << item;
            if (!c.message.isEmpty()) {
                EXPECT_EQ(script_->prompts().back(), c.message) << c.name << " " << item;
            }
            // The rows are compared with the sheet as it was before the loop, so no case and
            // neither command, not even Paste Insert, may write or add a row.
            EXPECT_EQ(rows("Sheet"), before) << c.name << " " << item;
            EXPECT_EQ(cursor(w), 1);
        }
    }
}

} // namespace
} // namespace editing_test
