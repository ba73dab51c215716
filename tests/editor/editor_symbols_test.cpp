// The electrical symbol command: the picker's answer appended to the current text cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor_access.h"
#include "fake_ports.h"
#include "layout/symbol_table.h"

namespace qvprt::editor {
namespace {

using testing::EditorFixture;
using testing::Shown;

const std::string kEarth(layout::kSymbolTable[0]);
const std::string kOmega(layout::kSymbolTable[76]);

std::string RecordText(const EditorFixture& f, int row) {
    const model::SegmentNode* n = f.editor.segments().at(row);
    return std::string(n->text.data(), n->text_length);
}
// The row's text as the next output compiles it.
std::string CompiledText(const EditorFixture& f, int row, layout::Form form) {
    return std::string(model::record_text(f.editor.Compile(form).records.at(row)));
}

bool Contains(const std::vector<std::uint8_t>& bytes, std::string_view part) {
    const std::string s(bytes.begin(), bytes.end());
    return s.find(part) != std::string::npos;
}

struct ColumnCase {
    int current_column;
    int target_column;
};

class InsertSymbolColumn : public ::testing::TestWithParam<ColumnCase> {};

// Only the two text columns take symbols; from any other column they go to the first line.
TEST_P(InsertSymbolColumn, AppendsToTheTextCell) {
    const ColumnCase c = GetParam();
    EditorFixture f;
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "L1");
    testing::Grid(f.editor).SetCellText(0, COL_TEXT2, "N");
    testing::Grid(f.editor).SetCurrentColumn(c.current_column);
    f.prompts.symbols.push_back(kEarth + kOmega);
    f.editor.InsertSymbol();
    const std::string first = c.target_column == COL_TEXT ? "L1" + kEarth + kOmega : "L1";
    const std::string second = c.target_column == COL_TEXT2 ? "N" + kEarth + kOmega : "N";
    EXPECT_EQ(f.editor.grid().GetItemText(0, COL_TEXT), first);
    EXPECT_EQ(f.editor.grid().GetItemText(0, COL_TEXT2), second);
    EXPECT_TRUE(f.prompts.messages.empty());
    EXPECT_FALSE(f.prompts.unexpected);
}

INSTANTIATE_TEST_SUITE_P(Columns, InsertSymbolColumn,
                         ::testing::Values(ColumnCase{COL_TEXT, COL_TEXT},
                                           ColumnCase{COL_TEXT2, COL_TEXT2},
                                           ColumnCase{0, COL_TEXT}, ColumnCase{2, COL_TEXT},
                                           ColumnCase{5, COL_TEXT}, ColumnCase{9, COL_TEXT},
                                           ColumnCase{-1, COL_TEXT}, ColumnCase{42, COL_TEXT}));

// The open cell editor commits once the user has chosen, before the cell is read; the symbols are
// committed at once, nothing is posted and no editor opens.
TEST(InsertSymbol, CommitsTheOpenEditorAndSendsNoCommit) {
    EditorFixture f;
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "PE");
    const int commits = f.view.commits;
    f.prompts.symbols.push_back(kEarth);
    f.editor.InsertSymbol();
    EXPECT_EQ(f.view.commits, commits + 1);
    EXPECT_EQ(f.editor.grid().GetItemText(0, COL_TEXT), "PE" + kEarth);
    EXPECT_EQ(RecordText(f, 0), "PE" + kEarth);
    EXPECT_TRUE(f.view.posted.empty());
    EXPECT_TRUE(f.view.opened.empty());
    EXPECT_EQ(CompiledText(f, 0, layout::Form::Edit), "PE" + kEarth);
}

TEST(InsertSymbol, CancelChangesNothing) {
    EditorFixture f;
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "PE");
    const int commits = f.view.commits;
    f.prompts.symbols.push_back(std::nullopt);
    f.editor.InsertSymbol();
    EXPECT_EQ(f.prompts.symbol_runs, 1);
    EXPECT_EQ(f.view.commits, commits);
    EXPECT_EQ(f.editor.grid().GetItemText(0, COL_TEXT), "PE");
    EXPECT_TRUE(f.prompts.messages.empty());
}

TEST(InsertSymbol, NothingCollectedLeavesTheText) {
    EditorFixture f;
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "PE");
    f.prompts.symbols.push_back(std::string());
    f.editor.InsertSymbol();
    EXPECT_EQ(f.editor.grid().GetItemText(0, COL_TEXT), "PE");
    EXPECT_TRUE(f.prompts.messages.empty());
}

// The limit is tested on the text before appending: 50 bytes take nothing; 49 bytes take the
// symbols only as far as a commit would, so the row is refused whole rather than cut.
TEST(InsertSymbol, LimitIsOnTheTextBeforeAppending) {
    EditorFixture f;
    testing::Current(f.editor)->auto_length = 1;
    const std::string text49(49, 'A');
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, text49);
    f.prompts.symbols.push_back(kEarth + kOmega);
    f.editor.InsertSymbol();
    EXPECT_EQ(f.editor.grid().GetItemText(0, COL_TEXT), text49);
    EXPECT_EQ(f.prompts.Texts(),
              (std::vector<std::string>{"输入内容超长！共53字节，每段最多50字节，请缩短。"}));
    EXPECT_EQ(f.editor.Compile(layout::Form::Edit).overlong_count, 0);

    f.prompts.messages.clear();
    const std::string text50(50, 'B');
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, text50);
    f.prompts.symbols.push_back(kEarth);
    f.editor.InsertSymbol();
    EXPECT_EQ(f.editor.grid().GetItemText(0, COL_TEXT), text50);
    EXPECT_EQ(f.prompts.messages,
              (std::vector<Shown>{{"本段内容超长！", "提示", MessageIcon::None}}));
}

// The printer gets every symbol with A1 as its first byte; the project file keeps the grid's AA.
TEST(InsertSymbol, PrinterFormAndProjectFileCodes) {
    EditorFixture f;
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "K");
    std::string all;
    for (std::string_view s : layout::kSymbolTable) {
        all += s;
    }
    // Four rows hold every entry between them, 24 symbols to a row.
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < all.size(); at += 48) {
        parts.push_back(all.substr(at, 48));
    }
    for (std::size_t r = 0; r < parts.size(); ++r) {
        if (r > 0) {
            f.editor.AddRow();
            f.editor.OnRowClicked(static_cast<int>(r), COL_TEXT);
        }
        // 24 symbols fit no fixed length.
        testing::Current(f.editor)->auto_length = 1;
        f.prompts.symbols.push_back(parts[r]);
        f.editor.InsertSymbol();
    }

    std::string printer;
    for (int i = 0; i < layout::SYMBOL_COUNT; ++i) {
        printer += '\xA1';
        printer += static_cast<char>(0xA1 + i);
    }
    for (std::size_t r = 0; r < parts.size(); ++r) {
        EXPECT_EQ(CompiledText(f, static_cast<int>(r), layout::Form::Printer),
                  (r == 0 ? "K" : "") + printer.substr(48 * r, 48));
    }
    f.editor.OnPrint();
    ASSERT_EQ(f.printer.jobs().size(), 1u);
    for (std::size_t r = 0; r < parts.size(); ++r) {
        EXPECT_TRUE(Contains(f.printer.jobs()[0], printer.substr(48 * r, 48))) << r;
    }

    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / "qvprt-symbols-project.qvk";
    f.prompts.files.push_back(path.string());
    f.editor.SaveProjectFile();
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> saved(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(path);
    for (std::size_t r = 0; r < parts.size(); ++r) {
        EXPECT_TRUE(Contains(saved, (r == 0 ? "K" : "") + parts[r])) << r;
    }
    EXPECT_FALSE(Contains(saved, printer.substr(0, 2)));
}

}  // namespace
}  // namespace qvprt::editor
