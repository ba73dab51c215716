// What goes out (a print, a U-disk file, a project file) is compiled from the rows and leaves them
// as the user left them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fake_ports.h"
#include "text/bytes.h"

namespace qvprt::editor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::EditorFixture;

// The symbol at AA B5 in the cells, A1 B5 on the wire.
constexpr std::string_view kSymbolEdit = "\xaa\xb5";
constexpr std::string_view kSymbolPrinter = "\xa1\xb5";

class OutputsTest : public ::testing::Test, public EditorFixture {
  protected:
    model::SegmentNode& Record(int i) { return *testing::Records(editor).at(i); }
    void Type(int row, int column, const std::string& text) {
        editor.OnRowClicked(row, column);
        editor.OnGridCursor(row, column);
        editor.CommitCell(row, column, text, false);
    }
    Bytes SaveProject(const std::string& name) {
        prompts.files.push_back((dir / name).string());
        editor.SaveProjectFile();
        std::ifstream in(dir / (name + ".qvk"), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static bool Holds(const Bytes& bytes, std::string_view part) {
        return std::search(bytes.begin(), bytes.end(), part.begin(), part.end(),
                           [](std::uint8_t b, char c) {
                               return b == static_cast<std::uint8_t>(c);
                           }) != bytes.end();
    }

    testing::TestFolder folder{"qvprt-editor-outputs-"};
    const fs::path& dir = folder.path();
};

TEST_F(OutputsTest, RefusedEditAfterAPrintKeepsTheSymbol) {
    Record(0).auto_font = 0;
    Record(0).font_size = 2;  // 240 - 48 dots of room: 8 characters
    Type(0, COL_TEXT, "K1");
    prompts.symbols.push_back(std::string(kSymbolEdit));
    editor.InsertSymbol();
    const std::string typed = "K1" + std::string(kSymbolEdit);
    ASSERT_EQ(editor.grid().GetItemText(0, COL_TEXT), typed);

    editor.OnPrint();
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_TRUE(Holds(printer.jobs()[0], "K1" + std::string(kSymbolPrinter)));

    Type(0, COL_TEXT, std::string(12, 'X'));  // too wide at size 2
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{
                  "输入内容超长！2号字时20毫米的段长放不下，请缩短内容、改小字号或加大段长。"}));
    EXPECT_EQ(editor.grid().GetItemText(0, COL_TEXT), typed);
    // The row still compiles to the symbol, in either form.
    EXPECT_EQ(model::record_text(editor.Compile(layout::Form::Edit).records[0]), typed);
    EXPECT_EQ(model::record_text(editor.Compile(layout::Form::Printer).records[0]),
              "K1" + std::string(kSymbolPrinter));
}

TEST_F(OutputsTest, SaveAfterPrintAndUdiskWriteGivesTheSameProject) {
    // A serial, a superscript, a symbol and full-width punctuation: each differs between the forms.
    editor.AddRow();
    Record(0).auto_length = 1;
    Record(1).auto_length = 1;
    Type(0, COL_TEXT,
         "A\xa3\xa8"
         "1\xa3\xa9" +
             std::string(kSymbolEdit));  // A（1）symbol
    prompts.serials.push_back(SerialChoice{1, 0, 0, 0, {'1'}, {'9'}});
    editor.OnSerialNumbers();
    Type(1, COL_TEXT,
         "X\xaa\xf2"
         "2");  // X, superscript 2
    Type(1, COL_TEXT2, "L3");
    const model::SegmentList& live = editor.segments();
    std::vector<model::SegmentNode> before;
    for (const model::SegmentNode* n = live.head(); n != nullptr; n = n->next) {
        before.push_back(model::SegmentList::unlinked_copy(*n));
    }

    const Bytes first = SaveProject("first");
    ASSERT_FALSE(first.empty());
    editor.OnPrint();
    ASSERT_EQ(printer.jobs().size(), 1u);
    prompts.files.push_back((dir / "job").string());
    editor.SaveUdiskFile();
    ASSERT_TRUE(fs::exists(dir / "job.QVU"));
    editor.OnPreview();
    EXPECT_EQ(SaveProject("second"), first);
    EXPECT_FALSE(editor.IsModified());

    // None of them wrote into the rows' records.
    std::size_t i = 0;
    for (const model::SegmentNode* n = live.head(); n != nullptr; n = n->next, ++i) {
        EXPECT_TRUE(model::same_fields(*n, before[i])) << i;
    }
}

TEST_F(OutputsTest, JobSizeCountsTickedRowsOnly) {
    // 586 rows of 50 bytes make 10 + 586 x 105 = 61540 bytes, past the printer's 61440.
    AddRows(585);
    model::SegmentNode* n = testing::Records(editor).head();
    for (int row = 0; row < 586; ++row, n = n->next) {
        n->auto_length = 1;
        if (row < 585) {
            testing::Grid(editor).SetCellText(row, COL_TEXT, std::string(50, 'A'));
            model::set_text(*n, std::string(50, 'A'));
        }
    }
    Type(585, COL_TEXT, std::string(50, 'B'));
    EXPECT_EQ(editor.Compile(layout::Form::Printer).stream_bytes, 10 + 586 * 105);

    // Unticked rows add nothing.
    editor.SetRowCheck(0, false);
    editor.SetRowCheck(1, false);
    Type(585, COL_TEXT, std::string(50, 'C'));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(editor.Compile(layout::Form::Printer).stream_bytes, 10 + 584 * 105);
}

}  // namespace
}  // namespace qvprt::editor
