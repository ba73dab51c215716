#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fake_ports.h"
#include "text/bytes.h"
#include "text/gbk.h"

namespace qvprt::editor {
namespace {

namespace fs = std::filesystem;
using model::SegmentNode;
using testing::EditorFixture;
using Bytes = std::vector<std::uint8_t>;

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(dir / "Jobs"); }

    static Bytes Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::string Save(EditorFixture& f, const std::string& name) {
        f.prompts.files.push_back((dir / "Jobs" / name).string());
        f.editor.SaveProjectFile();
        return (dir / "Jobs" / name).string();
    }

    testing::TestFolder folder{"qvprt-editor-files-"};
    const fs::path& dir = folder.path();
};

TEST_F(FilesTest, SaveRightAfterStartUp) {
    EditorFixture f;
    f.view.commits = 0;
    Save(f, "Wire List");
    ASSERT_EQ(f.prompts.choosers.size(), 1u);
    EXPECT_EQ(f.prompts.choosers[0].filter, "QVK(*.qvk)|*.qvk|");
    EXPECT_EQ(f.prompts.choosers[0].initial_name, "QVark.qvk");
    EXPECT_TRUE(f.prompts.choosers[0].confirm_overwrite);
    // The name is kept as typed, capitals and all.
    const Bytes b = Read(dir / "Jobs" / "Wire List.qvk");
    ASSERT_EQ(b.size(), 19u + 66u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 19),
              (Bytes{0, 0, 0, 0, 9, 'C', 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(b[19 + 57], 0);  // text_length
    EXPECT_EQ(f.view.commits, 1);
    EXPECT_EQ(f.editor.last_outcome(), Outcome::Done);
}

TEST_F(FilesTest, SaveCancelledOrRefused) {
    EditorFixture f;
    f.view.commits = 0;
    f.prompts.files.push_back(std::nullopt);
    f.editor.SaveProjectFile();
    EXPECT_TRUE(f.prompts.messages.empty());
    EXPECT_EQ(f.view.commits, 0);
    EXPECT_EQ(f.editor.last_outcome(), Outcome::Cancelled);
    f.prompts.files.push_back((dir / "missing" / "job").string());
    f.editor.SaveProjectFile();
    ASSERT_EQ(f.prompts.messages.size(), 1u);
    EXPECT_EQ(f.prompts.messages[0].caption, "提示");
    EXPECT_NE(f.prompts.messages[0].text.find((dir / "missing" / "job.qvk").string()),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_EQ(f.editor.last_outcome(), Outcome::FileError);
}

// Ctrl+S writes the job's own project file again once it has one (opened or saved); the
// button always asks, 另存为 asks starting from that file, and a U-disk file or a new job has
// none to write.
TEST_F(FilesTest, CtrlSWritesTheJobsProjectFile) {
    EditorFixture f;
    const std::string a = (dir / "Jobs" / "配电柜A.qvk").string();
    const std::string b = Save(f, "配电柜B.qvk");
    EXPECT_EQ(f.editor.job_file(), b);
    EXPECT_EQ(f.view.job_file, b);

    // No chooser: the same file takes the change.
    f.TypeRows({"L1"});
    ASSERT_TRUE(f.editor.IsModified());
    f.prompts.choosers.clear();
    f.editor.Save();
    EXPECT_TRUE(f.prompts.choosers.empty());
    EXPECT_FALSE(f.editor.IsModified());
    EXPECT_EQ(Read(b).size(), 19u + 66u + 2u);

    // 另存为 opens on it and moves the job to the new file; the button asks from QVark.qvk.
    f.prompts.files.push_back(a);
    f.editor.SaveProjectFileAs();
    ASSERT_EQ(f.prompts.choosers.size(), 1u);
    EXPECT_EQ(f.prompts.choosers[0].initial_name, b);
    EXPECT_EQ(f.editor.job_file(), a);
    f.prompts.files.push_back(std::nullopt);
    f.editor.SaveProjectFile();
    EXPECT_EQ(f.prompts.choosers.back().initial_name, "QVark.qvk");
    EXPECT_EQ(f.editor.job_file(), a);

    // Opened in replace mode, a project is the job's file; a U-disk file is named but not
    // written to, so Ctrl+S asks.
    EditorFixture g;
    g.prompts.files.push_back(b);
    g.editor.OpenFile();
    EXPECT_EQ(g.view.job_file, b);
    g.TypeRows({"L2"});
    g.editor.Save();
    EXPECT_EQ(g.prompts.choosers.size(), 1u);  // the open's only
    EXPECT_FALSE(g.editor.IsModified());
    const std::string qvu = (dir / "Jobs" / "stick.qvu").string();
    g.prompts.files.push_back(qvu);
    g.editor.SaveUdiskFile();
    g.prompts.answers.push_back(true);
    g.prompts.files.push_back(qvu);
    g.editor.OpenFile();
    EXPECT_EQ(g.view.job_file, qvu);
    EXPECT_FALSE(g.editor.job_file_is_project());
    g.prompts.files.push_back(std::nullopt);
    g.editor.Save();
    EXPECT_EQ(g.prompts.choosers.back().initial_name, "QVark.qvk");
    EXPECT_EQ(g.editor.last_outcome(), Outcome::Cancelled);

    // 新建 has no file.
    g.editor.NewJob();
    EXPECT_EQ(g.view.job_file, "");
    EXPECT_FALSE(g.prompts.unexpected);
}

TEST_F(FilesTest, ProjectRoundTripReplacesTheJob) {
    EditorFixture f;
    f.TypeRows({"L1", "端子X（2）", "A\xee\x80\x80"});  // the last holds symbol AA A1
    f.editor.OnRowClicked(1, COL_TEXT);
    f.editor.OnDecorationChanged(1);
    f.editor.CommitCell(1, COL_TEXT2, "B", false);
    testing::Grid(f.editor).SetCheck(2, false);
    f.editor.OnSpacingChanged(3);
    f.editor.OnMaterialChanged(1);
    f.editor.OnMaterialParamChanged(2);
    const std::string path = Save(f, "job.qvk");

    EditorFixture g;
    // One empty record: replaced without "是否删除当前内容？"; the cell's text not yet committed
    // is unsaved work all the same, and 否 drops it.
    testing::Grid(g.editor).SetCellText(0, COL_TEXT, "old");
    g.prompts.three_way.push_back(Answer::No);
    g.prompts.files.push_back(path);
    g.editor.OpenFile();
    ASSERT_EQ(g.prompts.questions.size(), 1u);
    EXPECT_EQ(g.prompts.questions[0].text, "当前内容尚未保存，是否保存？");
    EXPECT_TRUE(g.prompts.messages.empty());
    EXPECT_EQ(g.editor.last_outcome(), Outcome::Done);
    ASSERT_EQ(g.editor.grid().GetItemCount(), 3);
    EXPECT_EQ(g.Cell(0, COL_TEXT), "L1");
    EXPECT_EQ(g.Cell(1, COL_TEXT), "端子X(2)");  // compiled in the edit form: punctuation replaced
    EXPECT_EQ(g.Cell(1, COL_TEXT2), "B");
    EXPECT_EQ(g.Cell(1, COL_DECORATION), "边框");
    EXPECT_EQ(g.Cell(2, COL_TEXT), "A\xee\x80\x80");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(g.editor.grid().GetCheck(i));
        EXPECT_EQ(g.Cell(i, COL_NUMBER), std::to_string(i + 1));
        EXPECT_EQ(g.Cell(i, COL_CURRENT), i == 0 ? "★" : "");
    }
    EXPECT_EQ(g.editor.current_row(), 0);
    EXPECT_EQ(g.editor.grid().GetCurrentColumn(), COL_TEXT);
    EXPECT_EQ(g.editor.settings().spacing, 3);
    EXPECT_EQ(g.editor.controls().spacing.selection, 3);
    EXPECT_EQ(g.editor.controls().material.selection, 1);
    EXPECT_EQ(g.editor.controls().material_param.entries[2], "12mm");
    EXPECT_EQ(g.editor.controls().material_param.selection, 2);
    // Rows added now copy the material the boxes show.
    EXPECT_EQ(text::field_text(g.editor.settings().material_code), "LAB");
    EXPECT_EQ(text::field_text(g.editor.settings().material_param), "12");
    EXPECT_EQ(model::segment_count(g.editor.segments().head()), 3);
}

TEST_F(FilesTest, OpenAsksAndAppendsOnNo) {
    EditorFixture f;
    f.TypeRows({"A", "B"});
    const std::string path = Save(f, "two.qvk");
    f.prompts.answers.push_back(false);
    f.prompts.files.push_back(path);
    f.editor.OpenFile();
    ASSERT_EQ(f.prompts.questions.size(), 1u);
    EXPECT_EQ(f.prompts.questions[0].text, "是否删除当前内容？");
    EXPECT_EQ(f.prompts.questions[0].caption, "提示");
    ASSERT_EQ(f.editor.grid().GetItemCount(), 4);
    EXPECT_EQ(f.Cell(2, COL_TEXT), "A");
    EXPECT_EQ(f.Cell(3, COL_NUMBER), "4");
    EXPECT_EQ(f.editor.current_row(), 0);
    EXPECT_EQ(model::segment_count(f.editor.segments().head()), 4);
    // The first entry lists both kinds, so a project just saved shows.
    EXPECT_EQ(text::gbk_to_utf8(f.prompts.choosers.back().filter),
              "QVark 文件(*.qvu;*.qvk)|*.qvu;*.qvk|QVU(*.qvu)|*.qvu|QVK(*.qvk)|*.qvk|");
    EXPECT_EQ(f.prompts.choosers.back().default_extension, "qvu");
}

// 是 to "是否删除当前内容？" over unsaved work asks first what closing asks: 是 saves it (to its
// own project file), 否 drops it, 取消 keeps the job and reads nothing. An append loses nothing.
TEST_F(FilesTest, OpenOverUnsavedWorkAsksToSaveItFirst) {
    using testing::Shown;
    struct Case {
        const char* name;
        bool replace;
        std::optional<Answer> unsaved;  // none: not asked
        std::vector<std::string> want_rows;
        std::string want_saved_first_row;
        Outcome outcome;
    };
    const Case cases[] = {
        {"是 saves, then opens", true, Answer::Yes, {"B1"}, "A2", Outcome::Done},
        {"否 drops the work", true, Answer::No, {"B1"}, "A1", Outcome::Done},
        {"取消 keeps it", true, Answer::Cancel, {"A2"}, "A1", Outcome::Cancelled},
        {"an append asks nothing more", false, std::nullopt, {"A2", "B1"}, "A1", Outcome::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture other;
        other.TypeRows({"B1"});
        const std::string b = Save(other, "b.qvk");
        EditorFixture f;
        f.TypeRows({"A1"});
        const std::string a = Save(f, "a.qvk");
        f.editor.OnRowClicked(0, COL_TEXT);
        f.editor.CommitCell(0, COL_TEXT, "A2", false);
        ASSERT_TRUE(f.editor.IsModified());

        f.prompts.answers.push_back(c.replace);
        if (c.unsaved) {
            f.prompts.three_way.push_back(*c.unsaved);
        }
        f.prompts.files.push_back(b);
        f.editor.OpenFile();
        EXPECT_FALSE(f.prompts.unexpected);
        ASSERT_EQ(f.prompts.questions.size(), c.unsaved ? 2u : 1u);
        if (c.unsaved) {
            EXPECT_EQ(f.prompts.questions[1],
                      (Shown{"当前内容尚未保存，是否保存？", "QvprtTest", MessageIcon::Question}));
        }
        std::vector<std::string> rows;
        for (int r = 0; r < f.editor.grid().GetItemCount(); ++r) {
            rows.push_back(f.Cell(r, COL_TEXT));
        }
        EXPECT_EQ(rows, c.want_rows);
        EXPECT_EQ(f.editor.last_outcome(), c.outcome);
        EditorFixture check;
        check.prompts.files.push_back(a);
        check.editor.OpenFile();
        EXPECT_EQ(check.Cell(0, COL_TEXT), c.want_saved_first_row);
    }
}

TEST_F(FilesTest, ABadFileChangesNothing) {
    EditorFixture f;
    f.TypeRows({"A", "B"});
    const std::string path = Save(f, "cut.qvk");
    const Bytes whole = Read(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(whole.data()),
               static_cast<std::streamsize>(whole.size() - 3));
    for (bool answer : {true, false}) {
        f.prompts.answers.push_back(answer);
        f.prompts.files.push_back(path);
        f.prompts.messages.clear();
        f.editor.OpenFile();
        ASSERT_EQ(f.prompts.messages.size(), 1u);
        EXPECT_NE(f.prompts.messages[0].text.find("不完整"), std::string::npos);
        EXPECT_EQ(f.prompts.messages[0].caption, "提示");
        EXPECT_EQ(f.editor.grid().GetItemCount(), 2);
        EXPECT_EQ(f.Cell(1, COL_TEXT), "B");
        EXPECT_EQ(model::segment_count(f.editor.segments().head()), 2);
        EXPECT_EQ(f.editor.last_outcome(), Outcome::FileError);
    }
}

TEST_F(FilesTest, AppendPastAThousandRowsIsRefused) {
    EditorFixture f;
    f.AddRows(599);
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "A");
    const std::string path = Save(f, "six hundred.qvk");
    f.prompts.answers.push_back(false);
    f.prompts.files.push_back(path);
    f.editor.OpenFile();
    EXPECT_EQ(f.editor.grid().GetItemCount(), 600);
    ASSERT_EQ(f.prompts.messages.size(), 1u);
    EXPECT_NE(f.prompts.messages[0].text.find("1000"), std::string::npos);
    EXPECT_EQ(f.editor.last_outcome(), Outcome::Refused);
}

TEST_F(FilesTest, UdiskFileWrittenAndReadBack) {
    EditorFixture f;
    f.TypeRows({"A\xee\x80\x80", "B"});  // symbol AA A1 goes out as A1 A1
    f.editor.OnCopiesChanged("3");
    f.editor.OnDensityChanged(11);  // 12, written 0x13
    f.prompts.files.push_back((dir / "Jobs" / "Job").string());
    f.editor.SaveUdiskFile();
    EXPECT_TRUE(f.prompts.messages.empty());
    EXPECT_EQ(f.editor.last_outcome(), Outcome::Done);
    EXPECT_EQ(f.prompts.choosers[0].initial_name, "QVark");
    EXPECT_EQ(f.prompts.choosers[0].filter, "QVU(*.qvu)|*.qvu|");
    const fs::path written = dir / "Jobs" / "Job.QVU";
    const Bytes b = Read(written);
    ASSERT_EQ(b.size(), 10u + 55 + 3 + 55 + 1);
    EXPECT_EQ(b[4], 3);
    EXPECT_EQ(b[6], 0x13);
    // The file carries each text's length twice; the job's own records are left as they were.
    EXPECT_EQ(b[9 + 36], 3);
    EXPECT_EQ(b[9 + 58 + 36], 1);
    for (SegmentNode* n = testing::Records(f.editor).head(); n; n = n->next) {
        EXPECT_EQ(n->file_text_length, 0);
    }

    EditorFixture g;
    g.prompts.files.push_back(written.string());
    g.editor.OpenFile();
    ASSERT_TRUE(g.prompts.messages.empty()) << g.prompts.messages[0].text;
    EXPECT_EQ(g.Cell(0, COL_TEXT), "A\xe3\x80\x80");  // A1 A1 in GBK
    EXPECT_EQ(g.editor.settings().copies, 3);
    EXPECT_EQ(g.editor.controls().copies_edit_text, "3");
    EXPECT_EQ(g.editor.settings().density, 12);
    EXPECT_EQ(g.editor.controls().density.selection, 11);
}

// Nothing printable: the user is told, and no file is made or emptied.
TEST_F(FilesTest, UdiskFileOfNothingWritesNothing) {
    const fs::path kept = dir / "Jobs" / "kept.qvu";
    const Bytes old{0x02, 'A', 0, 10, 1, 'C', 9, 0, 0, 'E'};
    std::ofstream(kept, std::ios::binary)
        .write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
    for (const fs::path& target : {kept, dir / "Jobs" / "none.qvu"}) {
        SCOPED_TRACE(target.string());
        EditorFixture f;
        f.TypeRows({"A"});
        testing::Grid(f.editor).SetCheck(0, false);
        f.prompts.files.push_back(target.string());
        f.editor.SaveUdiskFile();
        EXPECT_EQ(f.prompts.Texts(), (std::vector<std::string>{"没有选择（或录入）打印内容！"}));
        EXPECT_EQ(f.editor.last_outcome(), Outcome::Refused);
    }
    EXPECT_EQ(Read(kept), old);
    EXPECT_FALSE(fs::exists(dir / "Jobs" / "none.qvu"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Jobs"), fs::directory_iterator()), 1);
}

// A refused two-line commit leaves the longer text in the cells; the next save, U-disk write or
// print cuts it and says so once, after the command. A text of exactly 50 bytes loses nothing.
TEST_F(FilesTest, RowsCutByTheCompilationAreReportedOnce) {
    enum Command { kSave, kUdisk, kPrint };
    for (Command command : {kSave, kUdisk, kPrint}) {
        SCOPED_TRACE(command);
        EditorFixture f;
        f.editor.OnFontSizeChanged(1);
        f.editor.OnAutoLength();  // every text up to 50 bytes fits
        f.TypeRows({std::string(30, 'A'), std::string(50, 'B'), std::string(30, 'C')});
        f.editor.OnRowClicked(0, COL_TEXT2);
        f.editor.CommitCell(0, COL_TEXT2, std::string(30, 'D'), false);
        f.editor.OnRowClicked(2, COL_TEXT2);
        f.editor.CommitCell(2, COL_TEXT2, std::string(25, 'E'), false);
        ASSERT_EQ(f.editor.grid().GetItemText(0, COL_TEXT2), std::string(30, 'D'));
        f.prompts.messages.clear();
        switch (command) {
            case kSave:
                Save(f, "cut.qvk");
                break;
            case kUdisk:
                f.prompts.files.push_back((dir / "Jobs" / "cut.qvu").string());
                f.editor.SaveUdiskFile();
                break;
            case kPrint:
                f.editor.OnPrint();
                ASSERT_EQ(f.printer.jobs().size(), 1u);
                break;
        }
        EXPECT_EQ(f.prompts.Texts(), (std::vector<std::string>{"共有2段超长！每段最大长度50！"}));
        // What went out was cut; the rows keep what the user typed.
        EXPECT_EQ(f.editor.Compile(layout::Form::Edit).records[0].text_length, 50);
        EXPECT_EQ(f.editor.grid().GetItemText(0, COL_TEXT2), std::string(30, 'D'));
    }
}

TEST_F(FilesTest, ExternalFontLibraryComesBackWithTheFile) {
    EditorFixture f;
    f.TypeRows({"A"});
    f.editor.OnExternalFontLibrary();
    const std::string path = Save(f, "out.qvk");
    EditorFixture g;
    g.prompts.files.push_back(path);
    g.editor.OpenFile();
    EXPECT_EQ(g.Cell(0, COL_SCALE), "out");
    EXPECT_TRUE(g.editor.controls().external_font);
    EXPECT_FALSE(g.editor.controls().local_font);
    EXPECT_FALSE(g.editor.controls().scale.enabled);
}

}  // namespace
}  // namespace qvprt::editor
