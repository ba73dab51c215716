// 排序 and 合并相同, where refused markers go, and the import settings kept under a name.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "compat/qt.h"
#include "import/import_plan.h"
#include "import/import_preset_store.h"
#include "import/import_presets.h"
#include "import/import_rows.h"
#include "import/import_view.h"
#include "sheet_samples.h"
#include "text/gbk.h"

namespace qvprt::importing {
namespace {

using files::CellType;
using files::Sheet;
using files::SheetCell;
using files::SheetRow;

// Rows of string cells, "" for an empty one.
Sheet SheetOf(const std::vector<std::vector<std::string>>& rows) {
    // An empty string leaves a default cell rather than a String cell holding "", and each value
    // goes to the column of its index.
    Sheet s;
    for (const auto& r : rows) {
        SheetRow row;
        for (std::size_t i = 0; i < r.size(); ++i) {
            SheetCell c;
            if (!r[i].empty()) {
                c.type = CellType::String;
                c.text = r[i];
            }
            set_cell(row, static_cast<int>(i), c);
        }
        s.rows.push_back(row);
    }
    return s;
}

// rows is the number of existing grid rows, each counting 0 bytes and enabled, in a grid of at
// most 1000 rows.
GridShape Grid(int rows) {
    GridShape g;
    g.row_bytes.assign(static_cast<std::size_t>(rows), 0);
    g.row_enabled.assign(static_cast<std::size_t>(rows), 1);
    g.max_rows = 1000;
    return g;
}

// Each marker as "grid:line1|line2*repeat" when written, else "rSHEETROW:status".
std::vector<std::string> Markers(const ImportPlan& p) {
    std::vector<std::string> v;
    for (const PlannedMarker& m : p.markers) {
        // Written markers are named by their grid row and refused ones by their sheet row, so one
        // expected list shows both where markers went and which were left out.
        if (m.status == MarkerStatus::Written) {
            v.push_back(std::to_string(m.grid_row) + ":" + text::gbk_to_utf8(m.line1) + "|" +
                        text::gbk_to_utf8(m.line2) + "*" + std::to_string(m.repeat));
        } else {
            v.push_back("r" + std::to_string(m.sheet_row) + ":" +
                        text::gbk_to_utf8(status_text(m.status)));
        }
    }
    return v;
}

// Sheets here are never text files. A failed plan is reported with its message and an empty plan
// is returned, so the test goes on to its other checks.
ImportPlan Plan(const Sheet& sheet, const ImportOptions& o, const GridShape& g = Grid(0)) {
    PlanError e;
    std::optional<ImportPlan> p = plan_sheet_import(sheet, false, o, g, &e);
    EXPECT_TRUE(p.has_value()) << text::gbk_to_utf8(e.message);
    return p.value_or(ImportPlan{});
}

ImportOptions Options(bool sort, bool merge, ImportMode mode = ImportMode::Overwrite) {
    ImportOptions o;
    o.sort = sort;
    o.merge = merge;
    o.mode = mode;
    return o;
}

// The default options take column A as the first line, B as the second and C as the repeat.
// Sorting orders W1, W2, W10 by their numbers and the two W2 by their second line. Merging adds
// the repeats of equal markers into the first one, here 2 + 5 = 7, and otherwise keeps the sheet
// order.
TEST(ImportOrder, SortThenMerge) {
    // 😀 has no GBK code; the long one does not fit a record.
    const Sheet s = SheetOf({{"W10", "", "2"},
                             {"W2", "b", "1"},
                             {"W2", "a", "3"},
                             {"😀", "", "1"},
                             {"W10", "", "5"},
                             {std::string(51, 'x'), "", "1"},
                             {"W1", "", "1"}});
    const struct {
        const char* what;
        ImportOptions options;
        int grid_rows;
        std::vector<std::string> markers;
    } cases[] = {
        {"sorted",
         Options(true, false),
         0,
         {"1:W1|*1", "2:W2|a*3", "3:W2|b*1", "4:W10|*2", "5:W10|*5", "r6:超长",
          "r4:含无法打印的字符"}},
        {"merged in sheet order",
         Options(false, true),
         0,
         {"1:W10|*7", "2:W2|b*1", "3:W2|a*3", "r4:含无法打印的字符", "r6:超长", "4:W1|*1"}},
        {"sorted and merged, appended",
         Options(true, true, ImportMode::Append),
         3,
         {"4:W1|*1", "5:W2|a*3", "6:W2|b*1", "7:W10|*7", "r6:超长", "r4:含无法打印的字符"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With grid_rows 3 and Append, the first marker goes on row 4.
        const ImportPlan p = Plan(s, c.options, Grid(c.grid_rows));
        EXPECT_EQ(c.markers, Markers(p));
        EXPECT_TRUE(p.ordered);
        // There is one marker template, so there is one marker per sheet row read.
        EXPECT_EQ(p.markers.size(), p.rows.size());
        // A refused marker takes no row: the rows written have no gaps.
        EXPECT_EQ(c.grid_rows + p.written, p.last_grid_row);
        EXPECT_EQ(1, p.overlong);
        EXPECT_EQ(1, p.unprintable);
    }
}

// Three X rows of 100, 100 and 50 merge to 250. That total is split into pieces of at most 100,
// placed where the first X was. merged on the first piece counts the three rows.
TEST(ImportOrder, MergedRepeatsAboveAHundredAreSplit) {
    const Sheet s = SheetOf({{"X", "", "100"}, {"Y", "", "1"}, {"X", "", "100"}, {"X", "", "50"}});
    const ImportPlan p = Plan(s, Options(false, true));
    EXPECT_EQ((std::vector<std::string>{"1:X|*100", "2:X|*100", "3:X|*50", "4:Y|*1"}), Markers(p));
    EXPECT_EQ(3, p.markers[0].merged);
    // The pieces go up to the grid's last row like any markers.
    Sheet many;
    // 1000 rows with a repeat of 100 each merge to 100,000, which is a thousand pieces. Appended
    // after 990 rows only 10 fit, and the other 990 are counted as past the last row.
    many.rows.assign(1000, SheetOf({{"Z", "", "100"}}).rows[0]);
    const ImportPlan m = Plan(many, Options(false, true, ImportMode::Append), Grid(990));
    EXPECT_EQ(10, m.written);
    EXPECT_EQ(990, m.past_last_row);
    EXPECT_EQ(ReadEnd::LastRow, m.end);
}

// A ² is the 上标 mark and a 2 when markers are compared, so "A²" sorts after "A10".
TEST(ImportOrder, NaturalOrderOfMarkedText) {
    // Digits compare as numbers, so 1,5 < 2,5 < 10 and A2 < A10. Where the sheet has ², shown1
    // holds the mark followed by a 2.
    const Sheet s = SheetOf({{"A²"}, {"10mm²"}, {"A10"}, {"2,5mm²"}, {"A2"}, {"1,5mm²"}});
    ImportOptions o = Options(true, false);
    // One marker per row, taken from column A, with no second line.
    o.markers = {{"{A}", ""}};
    std::vector<std::string> lines;
    for (const PlannedMarker& m : Plan(s, o).markers) {
        lines.push_back(m.shown1);
    }
    EXPECT_EQ((std::vector<std::string>{"1,5mm\uE0512", "2,5mm\uE0512", "10mm\uE0512", "A2", "A10",
                                        "A\uE0512"}),
              lines);
}

// Refused markers in sheet order: 追加 gives them no row, 覆盖 leaves their rows as they were.
TEST(ImportOrder, RefusedMarkersInSheetOrder) {
    const Sheet s = SheetOf({{"a"}, {"b"}, {"😀"}, {"😀"}, {"c"}, {"d"}});
    // Appending after 4 rows, the written markers take rows 5 to 8 in turn and the refused ones
    // take none.
    const ImportPlan append = Plan(s, Options(false, false, ImportMode::Append), Grid(4));
    EXPECT_EQ((std::vector<std::string>{"5:a|*1", "6:b|*1", "r3:含无法打印的字符",
                                        "r4:含无法打印的字符", "7:c|*1", "8:d|*1"}),
              Markers(append));
    EXPECT_EQ(0, append.rows_kept_as_were);

    // Overwriting keeps each sheet row's place: the refused rows 3 and 4 are passed over, and c
    // and d land on rows 5 and 6.
    const ImportPlan over = Plan(s, Options(false, false, ImportMode::Overwrite), Grid(3));
    EXPECT_EQ((std::vector<std::string>{"1:a|*1", "2:b|*1", "r3:含无法打印的字符",
                                        "r4:含无法打印的字符", "5:c|*1", "6:d|*1"}),
              Markers(over));
    // Row 3 keeps its old text; row 4 was not there before.
    EXPECT_TRUE(over.markers[2].row_kept);
    EXPECT_FALSE(over.markers[3].row_kept);
    // Only rows 1 to 3 existed in a grid of 3 rows, so exactly one row counts as kept.
    EXPECT_EQ(1, over.rows_kept_as_were);
    // The totals count 4 written, 2 unprintable and the 1 kept row.
    EXPECT_EQ("导入4段，含无法打印的字符2段，保留原内容1行",
              text::gbk_to_utf8(plan_totals_text(over)));
    // There is one line per refused row; the first one also says that row 3 kept its content.
    const std::vector<std::string> why = rows_not_imported(over);
    ASSERT_EQ(2u, why.size());
    EXPECT_EQ("第3行：含无法打印的字符，第3行保留原内容", text::gbk_to_utf8(why[0]));
}

// With the count preset, every wire number of a project is one marker whose repeat is the number
// of its wire ends, as QElectroTech's own wire-number export counts them.
TEST(ImportOrder, WireNumbersOfTheSampleProjectsAreCounted) {
    // Each listed .qet sample has a .expected.json beside it. Its figures give the number of
    // distinct wire numbers, the total of wire ends, and the five most used numbers with their
    // counts.
    const std::vector<std::string> names =
        qvprt::testing::manifest_files(qvprt::testing::ecad_samples_dir(), ".qet");
    if (names.empty()) {
        GTEST_SKIP() << "the QElectroTech samples are not on this machine";
    }
    // The preset is taken by its position, so its name is checked first.
    const ImportPreset& counted = builtin_presets()[2];
    ASSERT_EQ("QElectroTech 线号计数", counted.name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = qvprt::testing::ecad_samples_dir() + name;
        QFile f(QString::fromStdString(path + ".expected.json"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QJsonObject figures =
            QJsonDocument::fromJson(f.readAll()).object()["figures"].toObject();
        const files::SheetResult r = files::read_sheet(path);
        ASSERT_TRUE(r.ok());
        const ImportPlan p = Plan(r.sheet, counted.options);
        // There is one marker per distinct number, and the repeats add up to the number of wire
        // ends.
        EXPECT_EQ(figures["distinct_numbers"].toInt(), p.written);
        int ends = 0;
        for (const PlannedMarker& m : p.markers) {
            ends += m.repeat;
        }
        EXPECT_EQ(figures["ends_rows"].toInt(), ends);
        for (const QJsonValue& top : figures["top5"].toArray()) {
            const std::string number = top.toArray()[0].toString().toStdString();
            // The number is cleaned by sanitize_cell_text and converted to GBK so that it compares
            // with line1.
            const std::string gbk = text::utf8_to_gbk(sanitize_cell_text(number)).bytes;
            const auto it = std::find_if(p.markers.begin(), p.markers.end(),
                                         [&](const PlannedMarker& m) { return m.line1 == gbk; });
            ASSERT_NE(p.markers.end(), it) << number;
            // Each of the top five must have the count that the expected file gives.
            EXPECT_EQ(top.toArray()[1].toInt(), it->repeat) << number;
        }
    }
}

// Checks the four built-in presets in their order. Text written by preset_text must read back to a
// preset that writes the same text again.
TEST(ImportPresets, BuiltInAndSaved) {
    std::vector<std::string> names;
    for (const ImportPreset& p : builtin_presets()) {
        names.push_back(p.name);
    }
    EXPECT_EQ((std::vector<std::string>{"A列线号", "QElectroTech 线端（本端/对端）",
                                        "QElectroTech 线号计数", "两端（起点/终点）"}),
              names);
    ImportPreset p = builtin_presets()[3];
    // ';', '=' and ':' also appear in the settings text itself, as the refused texts below show,
    // and doubled braces are literal braces in a template; the value has to survive being written
    // and read.
    p.options.markers[1].line2 = "a;b=3:{{x}}";
    p.options.mode = ImportMode::Append;
    p.options.read.delimiter = files::Delimiter::Tab;
    // The name comes from the first argument, not from the text.
    const std::optional<ImportPreset> back = preset_from_text("mine", preset_text(p));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ("mine", back->name);
    // The presets are compared through their written text, which covers every field preset_text
    // writes. qet_sheet is checked on its own.
    EXPECT_EQ(preset_text(p), preset_text(*back));
    EXPECT_EQ("导线", back->qet_sheet);

    // What a damaged or foreign settings file holds is no preset.
    for (const char* bad : {"", "garbage", "line1=99:{A};", "line1=3:{A};first_row=1:0;",
                            "line1=2:{A;", "line2=3:{B};", "line1=3:{A};repeat=1:€;"}) {
        // Text that is empty, in no known form, cut short, or carrying values that fail their
        // checks is refused.
        EXPECT_FALSE(preset_from_text("x", bad).has_value()) << bad;
    }
}

// What the window saves is there after a restart, for each kind of file apart; a damaged or
// foreign file is ignored with a note.
TEST(ImportPresets, StoreKeepsThemAcrossRuns) {
    // The qvprt folder does not exist yet in the new temporary directory, so the first save has to
    // create it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("qvprt/import.ini")).toStdString();
    {
        // This store lives only inside this block; the second PresetStore reads what the first one
        // left on disk.
        PresetStore store(path);
        ImportPreset mine = builtin_presets()[2];
        // The '=' and ';' in the name have to survive the stored file.
        mine.name = "我的=方案;1";
        EXPECT_TRUE(store.Save(mine));
        mine.name = "A列线号";
        // A built-in name cannot be saved over, and that failed save leaves the earlier one as it
        // was, so only one preset is found later.
        EXPECT_FALSE(store.Save(mine));
        ImportPreset used;
        used.options.merge = true;
        used.options.first_row = 3;
        // Last-used settings are kept per file group; only the QElectroTech group is given any
        // here.
        store.SetLastUsed(FileGroup::QElectroTech, used);
    }
    const PresetStore again(path);
    ASSERT_EQ(1u, again.Saved().size());
    EXPECT_EQ("我的=方案;1", again.Saved()[0].name);
    // Find returns saved presets and built-ins alike, and nothing for an unknown name.
    EXPECT_TRUE(again.Find("我的=方案;1")->options.merge);
    EXPECT_TRUE(again.Find("两端（起点/终点）").has_value());
    EXPECT_FALSE(again.Find("nope").has_value());
    const std::optional<ImportPreset> last = again.LastUsed(FileGroup::QElectroTech);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(3, last->options.first_row);
    // No last settings were kept for workbooks, so the groups stay apart.
    EXPECT_FALSE(again.LastUsed(FileGroup::Workbook).has_value());
    EXPECT_TRUE(again.Notes().empty());
    // file_group maps the .qet, CSV and xlsx sheet kinds to their groups.
    EXPECT_EQ(FileGroup::QElectroTech, file_group(files::SheetKind::Qet));
    EXPECT_EQ(FileGroup::Text, file_group(files::SheetKind::Csv));
    EXPECT_EQ(FileGroup::Workbook, file_group(files::SheetKind::Xlsx));

    // Two cases: a stored preset whose settings text does not parse, and bytes that are no
    // settings file at all. Each gives an empty store and exactly one note.
    for (const QByteArray& content :
         {QByteArray("[presets]\nsize=1\n1\\name=x\n1\\settings=line1=9:{A};\n"),
          QByteArray("\xFF\xFE[\x00\x01garbage\n=\n[[[")}) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This overwrites the file written above, so each store starts from this content alone.
        f.write(content);
        f.close();
        const PresetStore damaged(path);
        EXPECT_TRUE(damaged.Saved().empty());
        EXPECT_FALSE(damaged.LastUsed(FileGroup::QElectroTech).has_value());
        EXPECT_EQ(1u, damaged.Notes().size()) << content.toStdString();
    }
}

}  // namespace
}  // namespace qvprt::importing
