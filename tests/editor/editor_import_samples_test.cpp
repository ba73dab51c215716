// Every shared spreadsheet sample, imported through the "Excel导入" command into a fresh editor.
// The rows it must give are worked out here from the sample's NAME.expected.json by the import's
// rules, independently of the code under test.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "fake_ports.h"
#include "sheet_samples.h"

namespace qvprt::editor {
namespace {

using testing::EditorFixture;

using ImportSamples = qvprt::testing::SheetSamplesTest;
using qvprt::testing::sheet_samples_dir;

// A cell's text as the import would store it: GBK bytes, or refused when the text holds a
// character that GBK lacks.
struct Text {
    std::string gbk;
    bool refused = false;
};

// Line breaks, tabs and no-break spaces become spaces, other characters below 0x20 are dropped,
// then the rest is encoded; e.g. "A\r\nB" gives "A B".
Text from_string(QString s) {
    // CRLF is replaced before the lone CR and LF, so a pair gives one space, not two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QChar(0xA0), QLatin1Char(' '));  // a no-break space is a space to the import
    QString kept;
    for (const QChar c : s) {
        if (c.unicode() >= 0x20) {
            kept += c;
        }
    }
    const text::EncodeResult r = text::utf8_to_gbk(kept.toStdString());
    return r.ok ? Text{r.bytes, false} : Text{{}, true};
}

// A format of zeros alone pads a whole value to that many digits, e.g. 7 with "000" gives "007"
// and -7 gives "-007"; other values print with six decimals, then trailing zeros and the point are
// stripped, e.g. 2.5 gives "2.5" and 3.0 gives "3".
std::string from_number(double v, const QString& format) {
    static const QRegularExpression zeros(QStringLiteral("^0+$"));
    char buf[400];
    if (zeros.match(format).hasMatch() && v == std::floor(v)) {
        std::snprintf(buf, sizeof buf, "%s%0*lld", v < 0 ? "-" : "",
                      static_cast<int>(format.size()), std::llabs(static_cast<long long>(v)));
        return buf;
    }
    // The zero test turns -0.0 into 0.0, so stripping can't leave "-0".
    std::snprintf(buf, sizeof buf, "%f", v == 0 ? 0.0 : v);
    std::string s = buf;
    while (s.back() == '0') {
        s.pop_back();
    }
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

// An elapsed-time format ("[hh]:mm:ss") shows the hours the serial holds; otherwise
// "YYYY-MM-DD..." gives its date, and "HH:MM:SS" stays below a day, else counts from the null date.
std::string from_date(const QJsonObject& cell, const QDate& null_date) {
    static const QRegularExpression elapsed(QStringLiteral("\\[[hHmMsS]+\\]"));
    if (elapsed.match(cell["format"].toString()).hasMatch()) {
        // Serial days to rounded seconds, with hours not wrapped at 24; e.g. 1.5 days is 129600 s,
        // giving "36:00:00".
        const auto total = std::llround(cell["serial"].toDouble() * 86400);
        char buf[48];
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
        return buf;
    }
    const QString v = cell["value"].toString();
    // A value starting with a YYYY- form keeps its first ten characters, the date alone.
    if (v.size() >= 10 && v[4] == QLatin1Char('-')) {
        return v.left(10).toStdString();
    }
    // An hour field below 24 keeps the value as written.
    if (v.section(QLatin1Char(':'), 0, 0).toInt() < 24) {
        return v.toStdString();
    }
    // Otherwise the whole days of the serial are counted from null_date, e.g. a serial of 2.25
    // adds 2 days.
    const auto days = static_cast<qint64>(std::floor(cell["serial"].toDouble()));
    return null_date.addDays(days).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

Text cell_text(const QJsonObject& cell, const QDate& null_date) {
    const QString type = cell["type"].toString();
    if (type == QLatin1String("string")) {
        return from_string(cell["value"].toString());
    }
    if (type == QLatin1String("number")) {
        return {from_number(cell["value"].toDouble(), cell["format"].toString())};
    }
    if (type == QLatin1String("date")) {
        return {from_date(cell, null_date)};
    }
    // Any other type gives an empty Text that is not refused, which the blank test treats as
    // blank.
    return {};
}

// A whole number alone (blanks aside) in 1..100; anything else counts 1, past 100 counts 100.
int repeat_of(const std::string& text) {
    const QString t = QString::fromStdString(text).trimmed();
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (t.isEmpty() || !whole.match(t).hasMatch()) {
        return 1;
    }
    // Worked values: "+5" gives 5, "-3" and "0" give 1, "250" gives 100, and a digit run too long
    // for long long fails toLongLong and also gives 100.
    const QString digits =
        t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')) ? t.mid(1) : t;
    const bool negative = t.startsWith(QLatin1Char('-'));
    bool ok = false;
    const long long v = digits.toLongLong(&ok);
    if (negative || (ok && v < 1)) {
        return 1;
    }
    return !ok || v > 100 ? 100 : static_cast<int>(v);
}

struct Expected {
    std::vector<std::string> rows;  // "A|B*repeat", UTF-8
    std::vector<std::string> messages;
};

// Works out the grid rows and messages the import should give: a text file skips blank rows and
// packs written rows from row 0, while a workbook stops at its first blank row and keeps each row
// at its own place.
Expected expected_import(const QJsonObject& e, bool csv, const std::string& path) {
    const QString null_text = e["meta"].toObject()["null_date"].toString();
    const QDate null_date = null_text.isEmpty()
                                ? QDate(1899, 12, 30)
                                : QDate::fromString(null_text, QStringLiteral("yyyy-MM-dd"));
    Expected out;
    // A fresh editor holds one empty row, which a workbook's first row writes over.
    std::vector<std::string> grid = {"|*1"};
    int overlong = 0, refused = 0, written = 0, row = 0, sheet_row = 0;
    // The expected rows stop at 1000, as a workbook's reader does; a text file's import writes
    // 1000 markers. Either tells what lies below.
    const QJsonArray rows = e["rows"].toArray();
    // A workbook's rows end at 1000 when its reader stopped; a text file's stop is told by a
    // record_count above the rows given.
    const bool more_rows =
        rows.size() >= 1000 && (!csv || e["record_count"].toInt() > static_cast<int>(rows.size()));
    std::string row_limit;
    bool ended = false;
    for (const QJsonValue& r : rows) {
        ++sheet_row;
        const QJsonArray cells = r.toArray();
        const Text a = cell_text(cells[0].toObject(), null_date);
        const Text b = cell_text(cells[1].toObject(), null_date);
        auto blank = [](const Text& t) {
            return !t.refused && t.gbk.find_first_not_of(' ') == std::string::npos;
        };
        if (blank(a) && blank(b)) {
            if (csv) {
                continue;
            }
            ended = true;
            break;
        }
        // A text file stops after 1000 written rows, naming the first sheet row left out.
        if (csv && written >= 1000) {
            row_limit = "已经到最大行数！表格第" + std::to_string(sheet_row) + "行起未导入。";
            ended = true;
            break;
        }
        // A workbook row keeps its position even when refused or overlong, leaving a "|*1" gap;
        // text-file rows close up.
        const int target = csv ? written : row++;
        if (a.refused || b.refused) {
            ++refused;
            continue;
        }
        // First cell, plus a separator byte and the second cell when it has any; e.g. 30 and 19
        // bytes store 50 and are kept, 30 and 20 store 51 and are counted overlong.
        const std::size_t stored = a.gbk.size() + (b.gbk.empty() ? 0 : 1 + b.gbk.size());
        if (stored > 50) {
            ++overlong;
            continue;
        }
        // The first written text-file row drops the fresh editor's empty row, which a workbook
        // instead overwrites at row 0.
        if (csv && written == 0) {
            grid.clear();
        }
        grid.resize(std::max<std::size_t>(grid.size(), target + 1), "|*1");
        // A date or time is no repeat count.
        const bool date = cells[2].toObject()["type"].toString() == QLatin1String("date");
        const Text c = date ? Text{} : cell_text(cells[2].toObject(), null_date);
        grid[target] = text::gbk_to_utf8(a.gbk) + "|" + text::gbk_to_utf8(b.gbk) + "*" +
                       std::to_string(repeat_of(c.gbk));
        ++written;
    }
    // Rows ran out with no blank row and no limit hit: a text file at the limit names the next
    // row, otherwise the message names the last row read.
    if (!ended && more_rows) {
        row_limit = csv && written >= 1000
                        ? "已经到最大行数！表格第" + std::to_string(sheet_row + 1) + "行起未导入。"
                        : "表格第" + std::to_string(sheet_row) + "行以下还有内容，未读入。";
    }
    out.rows = grid;
    if (overlong > 0) {
        out.messages.push_back("共有" + std::to_string(overlong) + "段超长！每段最大长度50！");
    }
    if (refused > 0) {
        out.messages.push_back("共有" + std::to_string(refused) +
                               "段含有无法打印的字符（GBK字符集中没有），未导入！");
    }
    if (!row_limit.empty()) {
        out.messages.push_back(row_limit);
    }
    // Why nothing was imported comes before the word that nothing was.
    if (written == 0) {
        out.messages.push_back("文件“" + path + "”中没有可导入的行，未做任何改动。");
    }
    return out;
}

// Walks the grid and the segment list side by side, checking that the joined text cells and the
// repeat cell match each record, and returns the rows in the "A|B*n" form.
std::vector<std::string> grid_rows(const EditorFixture& f) {
    std::vector<std::string> v;
    const model::SegmentNode* n = f.editor.segments().head();
    for (int r = 0; r < f.editor.grid().GetItemCount(); ++r, n = n->next) {
        std::string text = f.editor.grid().GetItemText(r, COL_TEXT);
        if (!f.editor.grid().GetItemText(r, COL_TEXT2).empty()) {
            // The second text cell joins the first through CODE_LINE_BREAK, the form the record
            // stores.
            text += model::CODE_LINE_BREAK + f.editor.grid().GetItemText(r, COL_TEXT2);
        }
        EXPECT_EQ(text, std::string(n->text.data(), n->text_length)) << "row " << r;
        EXPECT_EQ(f.Cell(r, COL_REPEAT), std::to_string(n->repeat)) << "row " << r;
        v.push_back(f.Cell(r, COL_TEXT) + "|" + f.Cell(r, COL_TEXT2) + "*" + f.Cell(r, COL_REPEAT));
    }
    return v;
}

TEST_F(ImportSamples, EverySampleGivesTheRowsItsCellsMake) {
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The expected file sits beside the sample, its extension replaced by .expected.json.
        QFile file(QString::fromStdString(sheet_samples_dir() + name.substr(0, name.rfind('.')) +
                                          ".expected.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string path = sheet_samples_dir() + name;
        const Expected want = expected_import(QJsonDocument::fromJson(file.readAll()).object(),
                                              name.ends_with(".csv"), path);

        EditorFixture f;
        // The chooser answers with the sample's path.
        f.prompts.files.push_back(path);
        f.editor.OnExcelImport();
        EXPECT_EQ(want.messages, f.prompts.Texts());
        EXPECT_EQ(want.rows, grid_rows(f));
        // The first row is current after any import.
        EXPECT_EQ(0, f.editor.current_row());
    }
}

}  // namespace
}  // namespace qvprt::editor
