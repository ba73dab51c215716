// The last check before a print or a U-disk file: segments wider than their fixed length.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor_access.h"
#include "fake_ports.h"

namespace qvprt::editor {
namespace {

using testing::EditorFixture;

// Rows of 20 mm (192 dots of text): "ABCDEFGHIJ" takes 160 at size 1 at least, ten characters
// never fit below; "AB" fits.
void Rows(EditorFixture& f, const std::vector<std::string>& texts) {
    // Adds one row fewer than there are texts, so every index from 0 to texts.size() - 1 is
    // expected to exist once it returns; each row then gets its text in the grid and its record's
    // font settings.
    f.AddRows(static_cast<int>(texts.size()) - 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int row = static_cast<int>(i);
        testing::Grid(f.editor).SetCellText(row, COL_TEXT, texts[i]);
        model::SegmentNode& n = *testing::Records(f.editor).at(row);
        // With the automatic font off and size 3 fixed, the width check judges each text at that
        // size and cannot shrink it to fit.
        n.auto_font = 0;
        n.font_size = 3;
    }
}

// One fixed path in the test temp directory; each case removes it first, so its existence
// afterwards tells whether the U-disk file was written.
std::string UdiskPath() {
    return (std::filesystem::path(::testing::TempDir()) / "qvprt-overflow.qvu").string();
}

TEST(LastCheckTest, AsksBeforeClippedSegmentsGoOut) {
    const std::string wide = "ABCDEFGHIJ";
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::vector<int> unticked;
        // Filled only for cases that expect the question, and then queued as the answer to it.
        std::optional<bool> answer;  // none: no question
        std::string question;
        bool goes_out;
        int current;  // afterwards
    };
    // Ten overflowing rows: the question counts all ten but lists only the first eight numbers
    // before the ellipsis.
    std::vector<std::string> many(10, wide);
    const Case cases[] = {
        {"every segment fits", {"AB", "CD"}, {}, std::nullopt, "", true, 0},
        {"否 goes to the first",
         {"AB", wide, "CD", wide},
         {},
         false,
         "有2段内容超出段长（第2、4段），是否继续？",
         false,
         1},
        {"是 goes on",
         {"AB", wide, "CD", wide},
         {},
         true,
         "有2段内容超出段长（第2、4段），是否继续？",
         true,
         0},
        {"an unticked one does not print", {"AB", wide}, {1}, std::nullopt, "", true, 0},
        {"ten of them",
         many,
         {},
         false,
         "有10段内容超出段长（第1、2、3、4、5、6、7、8…段），是否继续？",
         false,
         0},
    };
    // Every case runs once through the print and once through the U-disk file, and both paths must
    // act the same.
    for (const bool print : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (print ? " (print)" : " (U-disk)"));
            // A fresh fixture per case, so prompts, printer jobs and the current row start clean.
            EditorFixture f;
            Rows(f, c.texts);
            for (const int row : c.unticked) {
                testing::Grid(f.editor).SetCheck(row, false);
            }
            // Row 0 is made current first, so current_row afterwards shows where a refusal moved
            // it: row 1 (shown as 第2段) in the "否" case, the first overflowing row.
            f.editor.MakeRowCurrent(0);
            if (c.answer) {
                f.prompts.answers.push_back(*c.answer);
            }
            std::filesystem::remove(UdiskPath());
            if (print) {
                f.editor.OnPrint();
            } else {
                f.prompts.files.push_back(UdiskPath());
                f.editor.SaveUdiskFile();
            }
            EXPECT_FALSE(f.prompts.unexpected);
            if (c.answer) {
                ASSERT_EQ(f.prompts.questions.size(), 1u);
                EXPECT_EQ(f.prompts.questions[0],
                          (testing::Shown{c.question, "提示", MessageIcon::Question}));
            } else {
                EXPECT_TRUE(f.prompts.questions.empty());
            }
            // A print counts as gone out when the fake printer holds exactly one job; a U-disk
            // save when the file exists.
            const bool went =
                print ? f.printer.jobs().size() == 1 : std::filesystem::exists(UdiskPath());
            EXPECT_EQ(went, c.goes_out);
            EXPECT_EQ(f.editor.last_outcome(), c.goes_out ? Outcome::Done : Outcome::Cancelled);
            EXPECT_EQ(f.editor.current_row(), c.current);
            // The printer link is closed afterwards whatever the answer, and no other message box
            // was raised.
            EXPECT_FALSE(f.editor.printer_link().is_open());
            EXPECT_TRUE(f.prompts.messages.empty());
        }
    }
    std::filesystem::remove(UdiskPath());
}

}  // namespace
}  // namespace qvprt::editor
