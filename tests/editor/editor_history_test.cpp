/*
 * Tests the editor's undo history through the EditorFixture's fake prompts and view. Each command
 * runs on a fresh fixture, and See captures its state as a Seen value before and after, so undo
 * and redo can be compared against both. Refused, cancelled and no-op commands must leave the
 * history untouched, a posted commit must join its command's step, and the history holds at most
 * Editor::kMaxUndoSteps steps. The modified flag and the exit question are checked against the
 * last saved or replace-opened project file. The suite setup writes a CSV and a two-row project
 * into a per-process temp folder once, for the open and import cases to read.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor_access.h"
#include "fake_ports.h"
#include "text/bytes.h"
#include "text/gbk.h"

namespace qvprt::editor {
namespace {

namespace fs = std::filesystem;
using testing::EditorFixture;

// What a step must bring back, in a comparable form: grid cells and checks, header, records'
// user fields, settings, boxes and edits, current row.
struct Seen {
    // Every grid cell row by row, kGridColumns per row, so a changed or shifted cell anywhere
    // makes two Seen values differ.
    std::vector<std::string> cells;
    std::vector<bool> checks;
    int header = 0;
    std::vector<std::string> records;
    std::string settings;
    Controls controls;
    int current_row = -1;
    int copies = 0;
    // A defaulted memberwise comparison, so Controls itself has to be comparable with ==.
    bool operator==(const Seen&) const = default;
};

// Turns a fixed-size field into a std::string through text::field_text, so fields can be joined
// into the record and settings strings below.
std::string F(const auto& field) {
    return std::string(text::field_text(field));
}

Seen See(const Editor& e) {
    Seen s;
    const SegmentGrid& g = e.grid();
    for (int r = 0; r < g.GetItemCount(); ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            s.cells.push_back(g.GetItemText(r, c));
        }
        s.checks.push_back(g.GetCheck(r));
    }
    s.header = g.GetHeaderCheckState(COL_CHECK);
    // Walks the segment list from head, one string per node, so a record added, dropped or changed
    // shows even where the grid text is the same.
    for (const model::SegmentNode* n = e.segments().head(); n != nullptr; n = n->next) {
        // Groups are split by '|'; direction contributes exactly its first two chars, and numbers
        // and flags are written as decimal digits.
        s.records.push_back(
            F(n->material) + "|" + F(n->length_text) + "|" + std::to_string(n->font_size) +
            n->decoration + std::to_string(n->char_scale) + "|" +
            std::string(n->direction.data(), 2) + std::to_string(n->repeat) +
            std::to_string(n->auto_length) + std::to_string(n->auto_font) + "|" +
            std::to_string(n->has_serial) + std::to_string(n->serial_natural) +
            std::to_string(n->serial_lower) + F(n->serial_start) + "-" + F(n->serial_end));
    }
    const model::JobSettings& j = e.settings();
    // Settings are concatenated so that a change in any one of them changes the string.
    s.settings = F(j.material_code) + std::to_string(j.material_index) +
                 std::to_string(j.material_param_index) + j.cut_mode + std::to_string(j.spacing) +
                 std::to_string(j.arrangement) + std::to_string(j.density) +
                 std::to_string(j.copies);
    s.controls = e.controls();
    s.current_row = e.current_row();
    // The copies edit's value is taken apart from the settings' copies, so a step that restores
    // one but not the other shows.
    s.copies = e.copies_edit_value();
    return s;
}

// Both a gtest fixture and an EditorFixture, so the TEST_F bodies use editor, prompts and view
// directly; the table-driven cases build their own EditorFixture per case.
class HistoryTest : public ::testing::Test, public EditorFixture {
  protected:
    static void SetUpTestSuite() {
        // Named by the process id, so separate runs of the suite don't share files;
        // TearDownTestSuite removes the whole folder.
        dir_ = fs::temp_directory_path() / ("qvprt-history-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Binary mode keeps the CRLF line ends exactly as written.
        std::FILE* csv = std::fopen(Csv().c_str(), "wb");
        ASSERT_NE(csv, nullptr);
        std::fputs("C1,L1,2\r\nC2,,3\r\nC3,,\r\n", csv);
        std::fclose(csv);
        // A project of two rows that the open cases read.
        EditorFixture f;
        // On top of the fixture's starting row this gives rows 0 and 1.
        f.AddRows(1);
        f.editor.CommitCell(0, COL_TEXT, "P1", false);
        f.editor.CommitCell(1, COL_TEXT, "P2", false);
        // The save's file chooser answers with Project().
        f.prompts.files = {Project()};
        f.editor.SaveProjectFile();
        ASSERT_EQ(f.editor.last_outcome(), Outcome::Done);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    static std::string Project() { return (dir_ / "p.qvk").string(); }
    static std::string Csv() { return (dir_ / "rows.csv").string(); }

    // Converts the UTF-8 literal to GBK through text::gbk before committing it to the row's text
    // cell.
    void Type(int row, const char* utf8) {
        editor.CommitCell(row, COL_TEXT, text::gbk(utf8), false);
    }
    static fs::path dir_;
};
fs::path HistoryTest::dir_;

// A serial-number dialog answer with natural set and the given start and end; other SerialChoice
// fields keep their defaults.
SerialChoice Serial(const char* start, const char* end) {
    SerialChoice c;
    c.natural = 1;
    text::copy_field(c.start, start);
    text::copy_field(c.end, end);
    return c;
}

// Each command is one step: undo brings back what was before it, redo what was after it, and
// the view hears of every control the restore sets.
TEST_F(HistoryTest, EveryCommandUndoesAndRedoesAsOneStep) {
    struct Case {
        const char* name;
        const char* step;  // what the grid's menu calls it
        std::function<void(EditorFixture&)> run;
        // Typing into an edit is no step of its own; it comes before the command.
        std::function<void(EditorFixture&)> type = [](EditorFixture&) {};
    };
    // The step names are compared with the undo and redo labels after GBK conversion; several
    // commands share one name, such as every cell commit under 输入.
    const Case cases[] = {
        {"add row", "增加一行", [](EditorFixture& f) { f.editor.AddRow(); }},
        {"commit cell", "输入",
         [](EditorFixture& f) { f.editor.CommitCell(1, COL_TEXT, "AB12", false); }},
        {"commit second line", "输入",
         [](EditorFixture& f) { f.editor.CommitCell(1, COL_TEXT2, "CD", false); }},
        {"commit repeat", "输入",
         [](EditorFixture& f) { f.editor.CommitCell(1, COL_REPEAT, "4", false); }},
        {"delete checked rows", "删除一行",
         [](EditorFixture& f) {
             // The queued true agrees to the delete confirmation.
             f.prompts.answers = {true};
             f.editor.DeleteCheckedRows();
         }},
        {"header tick", "勾选", [](EditorFixture& f) { f.editor.OnCheckColumnClick(COL_CHECK); }},
        {"row check box", "勾选", [](EditorFixture& f) { f.editor.SetRowCheck(0, false); }},
        {"material", "材料", [](EditorFixture& f) { f.editor.OnMaterialChanged(1); }},
        {"material parameter", "材料参数",
         [](EditorFixture& f) { f.editor.OnMaterialParamChanged(3); }},
        {"cut", "切割设置", [](EditorFixture& f) { f.editor.OnCutChanged(0); }},
        {"spacing", "字距", [](EditorFixture& f) { f.editor.OnSpacingChanged(4); }},
        {"arrangement", "排列", [](EditorFixture& f) { f.editor.OnArrangementChanged(1); }},
        {"density", "浓度", [](EditorFixture& f) { f.editor.OnDensityChanged(2); }},
        {"copies", "打印份数", [](EditorFixture& f) { f.editor.OnCopiesChanged("5"); }},
        {"font size", "字号", [](EditorFixture& f) { f.editor.OnFontSizeChanged(2); }},
        {"font size, current row only", "字号",
         [](EditorFixture& f) { f.editor.OnFontSizeChanged(3); },
         [](EditorFixture& f) { f.editor.OnScopeChanged(true); }},
        {"scale", "缩放", [](EditorFixture& f) { f.editor.OnScaleChanged(1); }},
        {"decoration", "修饰", [](EditorFixture& f) { f.editor.OnDecorationChanged(1); }},
        {"direction", "方向", [](EditorFixture& f) { f.editor.OnDirectionChanged(1); }},
        {"auto length", "自动段长", [](EditorFixture& f) { f.editor.OnAutoLength(); },
         [](EditorFixture& f) { f.editor.OnFontSizeChanged(2); }},
        {"set length", "设定段长", [](EditorFixture& f) { f.editor.OnSetLength(); },
         [](EditorFixture& f) { f.editor.OnEditTextChanged(Control::LengthEdit, "40"); }},
        {"set repeat", "设定重复", [](EditorFixture& f) { f.editor.OnSetRepeat(); },
         [](EditorFixture& f) { f.editor.OnEditTextChanged(Control::RepeatEdit, "3"); }},
        {"external font", "外部字库", [](EditorFixture& f) { f.editor.OnExternalFontLibrary(); }},
        {"superscript with its posted commit", "上标",
         [](EditorFixture& f) {
             // RunPosted runs the commit the command posted, so it lands inside the same step
             // before the after-snapshot.
             f.editor.OnSuperscript();
             f.view.RunPosted();
         }},
        {"subscript with its posted commit", "下标",
         [](EditorFixture& f) {
             f.editor.OnSubscript();
             f.view.RunPosted();
         }},
        {"serial numbers", "设置序号",
         [](EditorFixture& f) {
             f.prompts.serials = {Serial("1", "9")};
             f.editor.OnSerialNumbers();
         }},
        {"symbols", "电气符号",
         [](EditorFixture& f) {
             // The symbol picker's answer, inserted at the current cell.
             f.prompts.symbols = {std::string("\xAA\xA1\xAA\xA2")};
             f.editor.InsertSymbol();
         }},
        {"open, replacing", "打开文件",
         [](EditorFixture& f) {
             // True picks replacing the job over appending to it.
             f.prompts.answers = {true};
             f.prompts.three_way = {Answer::No};  // the typed row is dropped
             f.prompts.files = {Project()};
             f.editor.OpenFile();
         }},
        {"import", "Excel导入", [](EditorFixture& f) { f.editor.ImportSpreadsheet(Csv()); }},
        {"import through the chooser", "Excel导入",
         [](EditorFixture& f) {
             f.prompts.files = {Csv()};
             f.editor.OnExcelImport();
         }},
        {"paste of a cell range", "粘贴",
         [](EditorFixture& f) { f.editor.PasteText("W1\tL1\t2\r\nW2\t\t5\r\n"); }},
        {"paste of one value", "粘贴", [](EditorFixture& f) { f.editor.PasteText("W007\r\n"); }},
        {"open, appending", "打开文件",
         [](EditorFixture& f) {
             // False picks appending; no three-way answer is queued, as the open is expected to
             // ask nothing further.
             f.prompts.answers = {false};
             f.prompts.files = {Project()};
             f.editor.OpenFile();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so one case's history can't carry into the next.
        EditorFixture f;
        f.AddRows(2);
        f.editor.CommitCell(0, COL_TEXT, "X1", false);
        f.editor.OnRowClicked(1, COL_TEXT);
        // Row 1 is current in the text column, so commands aimed at the current cell act on the
        // empty row 1 rather than the typed row 0.
        testing::Grid(f.editor).SetCurrentColumn(COL_TEXT);
        // Typing runs before the before-snapshot, so it is part of the starting state and not of
        // the step under test.
        c.type(f);
        const Seen before = See(f.editor);
        c.run(f);
        ASSERT_FALSE(f.prompts.unexpected);
        // The first message is streamed so a failure shows which box appeared.
        ASSERT_TRUE(f.prompts.messages.empty()) << f.prompts.messages[0].text;
        const Seen after = See(f.editor);
        // A command that changed nothing would make the undo and redo checks pass vacuously.
        ASSERT_NE(after, before);
        ASSERT_TRUE(f.editor.CanUndo());
        EXPECT_EQ(f.editor.UndoName(), text::gbk(c.step));
        // One undo brings it all back, so the command made one step.
        f.view.changed.clear();
        f.editor.Undo();
        EXPECT_EQ(f.editor.RedoName(), text::gbk(c.step));
        EXPECT_EQ(See(f.editor), before);
        // Each control must be reported, even ones whose value the step left alone.
        for (Control id : kAllControls) {
            EXPECT_NE(std::find(f.view.changed.begin(), f.view.changed.end(), id),
                      f.view.changed.end())
                << static_cast<int>(id);
        }
        EXPECT_TRUE(f.editor.CanRedo());
        f.editor.Redo();
        EXPECT_EQ(See(f.editor), after);
        // Nothing is left to redo after one redo, which holds only if the command made exactly one
        // step.
        EXPECT_FALSE(f.editor.CanRedo());
        // The records stay paired with the rows after a restore.
        EXPECT_EQ(f.editor.segments().size(), f.editor.grid().GetItemCount());
        // The current segment must be the record at the current row's index after the restore.
        EXPECT_EQ(f.editor.current_segment(), f.editor.segments().at(f.editor.current_row()));
    }
}

// A command refused with its message, cancelled, or changing nothing leaves no step.
TEST_F(HistoryTest, RefusalsLeaveNoStep) {
    // Fifty bytes fills a cell to the limit the paste message names, so any insertion into it is
    // refused for length.
    const std::string full(50, 'a');
    struct Case {
        const char* name;
        std::function<void(EditorFixture&)> run;
        // Expected message box texts in order; {"*"} lets any messages appear unchecked.
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"copies out of range",
         [](EditorFixture& f) { f.editor.OnCopiesChanged("0"); },
         {"打印份数应在[1-20]之间！"}},
        {"length out of range",
         [](EditorFixture& f) {
             f.editor.OnEditTextChanged(Control::LengthEdit, "200");
             f.editor.OnSetLength();
         },
         {"输入段长值应在(6-150)之间!"}},
        {"repeat out of range",
         [](EditorFixture& f) {
             f.editor.OnEditTextChanged(Control::RepeatEdit, "0");
             f.editor.OnSetRepeat();
         },
         {"重复次数应在[1-100]之间！"}},
        {"repeat cell out of range",
         [](EditorFixture& f) { f.editor.CommitCell(1, COL_REPEAT, "101", false); },
         {"重复次数应在[1-100]之间，设置无效！"}},
        {"superscript on a full cell",
         [&full](EditorFixture& f) {
             // Written through the grid access helper and not by a command, so no step is made;
             // otherwise the closing undo would leave two rows.
             testing::Grid(f.editor).SetCellText(1, COL_TEXT, full);
             f.editor.OnSuperscript();
             f.view.RunPosted();
         },
         {"本段内容超长！"}},
        {"serial numbers on a full cell",
         [&full](EditorFixture& f) {
             testing::Grid(f.editor).SetCellText(1, COL_TEXT, full);
             f.prompts.serials = {Serial("1", "3")};
             f.editor.OnSerialNumbers();
         },
         {"本段内容超长！"}},
        {"symbols on a full cell",
         [&full](EditorFixture& f) {
             testing::Grid(f.editor).SetCellText(1, COL_TEXT, full);
             f.prompts.symbols = {std::string("\xAA\xA1")};
             f.editor.InsertSymbol();
         },
         {"本段内容超长！"}},
        {"serial dialog cancelled",
         [](EditorFixture& f) {
             // nullopt stands for a cancelled dialog.
             f.prompts.serials = {std::nullopt};
             f.editor.OnSerialNumbers();
         },
         {}},
        {"picker cancelled",
         [](EditorFixture& f) {
             f.prompts.symbols = {std::nullopt};
             f.editor.InsertSymbol();
         },
         {}},
        {"delete answered No",
         [](EditorFixture& f) {
             f.prompts.answers = {false};
             f.editor.DeleteCheckedRows();
         },
         {}},
        {"open cancelled",
         [](EditorFixture& f) {
             f.prompts.files = {std::nullopt};
             f.editor.OpenFile();
         },
         {}},
        {"open of a missing file",
         [](EditorFixture& f) {
             f.prompts.answers = {true};
             // No such file exists in the suite folder, so the open fails after the replace
             // answer.
             f.prompts.files = {(dir_ / "missing.qvk").string()};
             f.editor.OpenFile();
         },
         {"*"}},
        {"import of a missing file",
         [](EditorFixture& f) { f.editor.ImportSpreadsheet((dir_ / "missing.csv").string()); },
         {"*"}},
        {"import cancelled",
         [](EditorFixture& f) {
             f.prompts.files = {std::nullopt};
             f.editor.OnExcelImport();
         },
         {}},
        {"paste without a GBK code",
         [](EditorFixture& f) { f.editor.PasteText("\xF0\x9F\x98\x80"); },
         {"输入内容含有无法打印的字符！"}},
        {"paste of an over-long value",
         [](EditorFixture& f) { f.editor.PasteText(std::string(51, 'x')); },
         {"输入内容超长！共51字节，每段最多50字节，请缩短。"}},
        {"row clicks", [](EditorFixture& f) { f.editor.OnRowClicked(0, COL_TEXT); }, {}},
        {"scope radio", [](EditorFixture& f) { f.editor.OnScopeChanged(true); }, {}},
        {"preview and print",
         [](EditorFixture& f) {
             // Both compile the job; neither may count as an edit.
             f.editor.OnPreview();
             f.editor.OnPrint();
         },
         {"*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        // Two rows, with row 1 made current so commands have a target.
        f.AddRows(1);
        f.editor.OnRowClicked(1, COL_TEXT);
        testing::Grid(f.editor).SetCurrentColumn(COL_TEXT);
        f.editor.Undo();  // the AddRow, so that a step made now shows as one
        f.editor.Redo();
        // The history now ends with the AddRow step, so one undo after a refused case must bring
        // the grid back to one row.
        ASSERT_TRUE(f.editor.CanUndo());
        c.run(f);
        // Exact texts are checked except for the "*" cases, whose messages come from the file
        // system or the print path.
        if (c.messages != std::vector<std::string>{"*"}) {
            EXPECT_EQ(f.prompts.Texts(), c.messages);
        }
        EXPECT_TRUE(f.editor.CanUndo());
        f.editor.Undo();
        EXPECT_EQ(f.editor.grid().GetItemCount(), 1) << "the undo took a step of the refusal";
    }
}

// A subscript marks the cell and posts its commit: an undo asked before the commit runs must
// change nothing, and after it runs one undo removes mark and commit together while the added row
// stays.
TEST_F(HistoryTest, PostedCommitStaysInItsStep) {
    AddRows(1);
    testing::Grid(editor).SetCurrentColumn(COL_TEXT);
    editor.OnSubscript();
    const Seen marked = See(editor);
    editor.Undo();  // waits for the posted commit
    EXPECT_EQ(See(editor), marked);
    view.RunPosted();
    editor.Undo();
    // Cell is the fixture's text accessor; the text cell is empty again.
    EXPECT_EQ(Cell(1, COL_TEXT), "");
    EXPECT_EQ(editor.grid().GetItemCount(), 2);
}

TEST_F(HistoryTest, NewCommandClearsRedoAndHistoryIsBounded) {
    AddRows(1);
    // Undoing the AddRows step leaves something to redo, and any new command must drop it.
    editor.Undo();
    EXPECT_TRUE(editor.CanRedo());
    Type(0, "A");
    EXPECT_FALSE(editor.CanRedo());
    // kMaxUndoSteps + 20 commits, so the oldest steps fall out of the history.
    for (int i = 0; i < static_cast<int>(Editor::kMaxUndoSteps) + 20; ++i) {
        Type(0, std::to_string(i).c_str());
    }
    int undone = 0;
    while (editor.CanUndo()) {
        editor.Undo();
        ++undone;
    }
    // Worked trace: the "A" step and commits 0..N+19 make N+21 steps; only the last N, commits
    // 20..N+19, are kept, so undoing all of them stops at commit 19's text.
    EXPECT_EQ(undone, static_cast<int>(Editor::kMaxUndoSteps));
    EXPECT_EQ(Cell(0, COL_TEXT), "19");
    // Byte use of the stored snapshots, still above zero here with every step undone.
    EXPECT_GT(editor.HistoryBytes(), 0u);
}

TEST_F(HistoryTest, AsksOnExitOnlyWhileTheJobDiffersFromTheLastFile) {
    // A fresh job matches its empty starting state, so exit passes without a question.
    EXPECT_FALSE(editor.IsModified());
    EXPECT_TRUE(editor.OnExit());
    EXPECT_TRUE(prompts.questions.empty());

    Type(0, "AB");
    EXPECT_TRUE(editor.IsModified());
    EXPECT_TRUE(view.modified);
    // Cancel on the save question keeps the window open.
    prompts.three_way = {Answer::Cancel};
    EXPECT_FALSE(editor.OnExit());
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, "当前内容尚未保存，是否保存？");
    // The caption comes from the fixture's application name.
    EXPECT_EQ(prompts.questions[0].caption, "QvprtTest");

    // Undo back to the saved state: nothing to ask.
    editor.Undo();
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(view.modified);
    // With nothing modified, ConfirmClose answers true and asks nothing.
    EXPECT_TRUE(editor.ConfirmClose());
    editor.Redo();
    EXPECT_TRUE(view.modified);

    // 是 with a cancelled save keeps the window; 是 with a save marks the job saved.
    prompts.three_way = {Answer::Yes};
    prompts.files = {std::nullopt};
    // Yes, then a cancelled save chooser, refuses the close.
    EXPECT_FALSE(editor.ConfirmClose());
    const std::string project = (dir_ / "job.qvk").string();
    prompts.three_way = {Answer::Yes};
    prompts.files = {project};
    // The chosen path becomes the project file that later saves write to.
    EXPECT_TRUE(editor.ConfirmClose());
    EXPECT_FALSE(view.modified);

    // From then on 是 writes that project file again, without a chooser.
    Type(0, "XY");
    prompts.three_way = {Answer::Yes};
    EXPECT_TRUE(editor.ConfirmClose());
    EXPECT_FALSE(view.modified);
    EXPECT_FALSE(prompts.unexpected);

    // A save that fails keeps the window: the project file's place is taken by a folder.
    Type(0, "XZ");
    // A folder at the project's path makes the write fail.
    fs::remove(project);
    fs::create_directory(project);
    prompts.three_way = {Answer::Yes};
    EXPECT_FALSE(editor.ConfirmClose());
    EXPECT_TRUE(view.modified);
    fs::remove(project);
    // Undo returns to the "XY" job last saved, so the flag clears even though the latest save
    // failed.
    editor.Undo();
    EXPECT_FALSE(view.modified);
    // Save writes the remembered path again, free now that the folder is gone.
    editor.Save();
    ASSERT_EQ(editor.last_outcome(), Outcome::Done);

    // A preview recompiles but changes nothing; a new row differs; 否 closes without saving.
    editor.OnPreview();
    EXPECT_FALSE(editor.IsModified());
    // A new row differs from the saved job, so exit asks, and No lets it close.
    editor.AddRow();
    prompts.three_way = {Answer::No};
    EXPECT_TRUE(editor.OnExit());

    // Opening the project in replace mode makes it the last file again. A written U-disk file does
    // not: it cannot give the job back whole, so closing must still ask; a note says where it went.
    // An append does not either.
    prompts.answers = {true};
    prompts.three_way = {Answer::No};
    prompts.files = {project};
    // The replace-mode open makes the project the last file, clearing the modified flag.
    editor.OpenFile();
    ASSERT_EQ(editor.last_outcome(), Outcome::Done);
    EXPECT_FALSE(view.modified);
    Type(0, "CD");
    prompts.files = {(dir_ / "job.qvu").string()};
    const std::size_t messages = prompts.messages.size();
    // The U-disk write reports through a view note and leaves the job modified.
    editor.SaveUdiskFile();
    EXPECT_TRUE(view.modified);
    ASSERT_EQ(view.notes.size(), 1u);
    EXPECT_EQ(text::gbk_to_utf8(view.notes[0]), "已写入U盘文件：" + (dir_ / "job.qvu").string());
    EXPECT_EQ(prompts.messages.size(), messages);  // no box to close
    prompts.answers = {true};
    prompts.three_way = {Answer::No};  // the unsaved work is dropped for the file
    prompts.files = {project};
    // A replace open again resets the saved state, with No discarding the typed "CD".
    editor.OpenFile();
    EXPECT_FALSE(view.modified);
    prompts.answers = {false};
    prompts.files = {project};
    // The append changes the job away from the file, so the flag is set again.
    editor.OpenFile();
    EXPECT_TRUE(view.modified);
    EXPECT_FALSE(prompts.unexpected);
}

// Snapshots share runs of rows between steps: a change anywhere in a long job, at a run's edge or
// inside one, is still undone exactly, and the row numbers and the star follow rows that come and
// go in the middle.
TEST_F(HistoryTest, LongJobsUndoTheRowsTheyChanged) {
    // A 70-row job typed through the fixture, so each row's text is W0 to W69.
    EditorFixture f;
    std::vector<std::string> texts;
    for (int i = 0; i < 70; ++i) {
        texts.push_back("W" + std::to_string(i));
    }
    f.TypeRows(texts);
    // The texts of one column over every row currently in the grid.
    auto column = [&f](int col) {
        std::vector<std::string> v;
        for (int i = 0; i < f.editor.grid().GetItemCount(); ++i) {
            v.push_back(f.Cell(i, col));
        }
        return v;
    };
    const std::vector<std::string> before = column(COL_TEXT);
    // Ends of the job and the three neighbouring rows 31 to 33, each changed and undone on its
    // own.
    for (const int row : {0, 31, 32, 33, 69}) {
        f.editor.OnRowClicked(row, COL_TEXT);
        f.editor.CommitCell(row, COL_TEXT, "X", false);
        ASSERT_EQ(f.Cell(row, COL_TEXT), "X");
        f.editor.Undo();
        EXPECT_EQ(column(COL_TEXT), before) << row;
        // The record's own text must come back too, not just the grid cell.
        EXPECT_EQ(std::string(testing::Records(f.editor).at(row)->text.data()), texts[row]) << row;
    }

    // Each row's number cell is its index plus one, and only the current row shows the star.
    auto numbers_and_star = [&] {
        const std::string star = "★";
        for (int i = 0; i < f.editor.grid().GetItemCount(); ++i) {
            EXPECT_EQ(f.Cell(i, COL_NUMBER), std::to_string(i + 1)) << i;
            EXPECT_EQ(f.Cell(i, COL_CURRENT), i == f.editor.current_row() ? star : "") << i;
        }
    };
    f.editor.OnRowClicked(40, COL_NUMBER);
    // Row 40 is clicked, so the new row goes in at 41 and becomes current.
    f.editor.AddRow();  // a row after row 40
    EXPECT_EQ(f.editor.current_row(), 41);
    numbers_and_star();
    f.prompts.answers = {true};
    for (int i = 0; i < f.editor.grid().GetItemCount(); ++i) {
        // Only row 10 and the new row 41 are ticked; the queued true confirms, so 71 rows fall to
        // 69.
        testing::Grid(f.editor).SetCheck(i, i == 10 || i == 41);
    }
    f.editor.DeleteCheckedRows();
    EXPECT_EQ(f.editor.grid().GetItemCount(), 69);
    numbers_and_star();
    // The first undo restores the two deleted rows.
    f.editor.Undo();
    EXPECT_EQ(f.editor.grid().GetItemCount(), 71);
    numbers_and_star();
    // The second undo removes the added row, leaving the 70 original texts.
    f.editor.Undo();
    EXPECT_EQ(column(COL_TEXT), before);
    numbers_and_star();
    // A click after the restores must still move the star to the clicked row.
    f.editor.OnRowClicked(5, COL_NUMBER);
    numbers_and_star();
}

}  // namespace
}  // namespace qvprt::editor
