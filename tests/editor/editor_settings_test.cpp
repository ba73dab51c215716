/*
 * Tests for the editor's job settings: material and its parameter list, the copies field with its
 * 1 to 20 range, reading the length, repeat and copies edits as one block, exit handling, and the
 * mapping from box positions to settings values. Each case works through an EditorFixture's
 * editor, fake prompts, view and status window; table-driven tests build a fresh fixture for each
 * row of their table.
 */
#include <gtest/gtest.h>

#include "fake_ports.h"

namespace qvprt::editor {
namespace {

using testing::EditorFixture;

class SettingsTest : public ::testing::Test, public EditorFixture {};

TEST_F(SettingsTest, MaterialRefillsTheParameterBoxAndTellsThePreview) {
    editor.AddRow();
    editor.AddRow();
    editor.OnRowClicked(0, COL_TEXT);
    // Material position 1 refills the parameter box, selects "9 mm", writes 'L' and '9' into every
    // record rather than only the current one, and passes height 9.0 to the preview.
    editor.OnMaterialChanged(1);
    EXPECT_EQ(editor.controls().material_param.entries,
              (std::vector<std::string>{"6 mm", "9 mm", "12mm"}));
    EXPECT_EQ(editor.controls().material_param.selection, 1);
    EXPECT_EQ(view.preview_heights, (std::vector<double>{9.0}));
    for (auto* n = testing::Records(editor).head(); n; n = n->next) {
        EXPECT_EQ(n->material[0], 'L');
        EXPECT_EQ(n->material_param[0], '9');
    }
    editor.OnMaterialParamChanged(2);
    // Position 2, "12mm", writes "12" into the third record as well, so a parameter change also
    // reaches every record.
    EXPECT_EQ(std::string(editor.segments().head()->next->next->material_param.data(), 2), "12");
}

TEST_F(SettingsTest, CopiesOutOfRangeIsResetToOne) {
    struct Case {
        const char* text;
        int copies;
        std::vector<std::string> messages;
    };
    // 0 and 21 fall outside [1, 20], so one message is shown and copies become 1; 20 and 7 are
    // kept.
    const Case cases[] = {
        {"0", 1, {"打印份数应在[1-20]之间！"}},
        {"21", 1, {"打印份数应在[1-20]之间！"}},
        {"20", 20, {}},
        {"7", 7, {}},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        // Copies start at 5 so the result shows the reset goes to 1, not back to the earlier
        // value.
        testing::Settings(f.editor).copies = 5;
        f.editor.OnCopiesChanged(c.text);
        EXPECT_EQ(f.editor.settings().copies, c.copies) << c.text;
        EXPECT_EQ(f.prompts.Texts(), c.messages) << c.text;
        if (!c.messages.empty()) {
            EXPECT_EQ(f.prompts.messages[0].caption, "提示");
            EXPECT_EQ(f.editor.controls().copies_edit_text, "1");
        }
    }
}

TEST_F(SettingsTest, EditsAreReadAsABlockInOrder) {
    struct Case {
        const char* length;
        const char* repeat;
        const char* copies;
        bool ok;
        Control focus;
        int length_value, repeat_value;
    };
    // A leading space and '+' are accepted; empty text, a trailing space, a non-number and an
    // overflowing value are not. Reading stops at the first bad edit: values before it are kept
    // and later ones stay at the defaults 20 and 1. For example, "30" then "x" keeps 30, leaves
    // repeat at 1 and focuses RepeatEdit.
    const Case cases[] = {
        {"30", "4", "2", true, Control::LengthEdit, 30, 4},
        {" 30", "+4", "2", true, Control::LengthEdit, 30, 4},
        {"", "4", "2", false, Control::LengthEdit, 20, 1},
        {"30", "x", "2", false, Control::RepeatEdit, 30, 1},
        {"30", "4", "", false, Control::CopiesEdit, 30, 4},
        {"30 ", "4", "2", false, Control::LengthEdit, 20, 1},
        {"99999999999", "4", "2", false, Control::LengthEdit, 20, 1},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        testing::ControlsOf(f.editor).length_edit_text = c.length;
        testing::ControlsOf(f.editor).repeat_edit_text = c.repeat;
        testing::ControlsOf(f.editor).copies_edit_text = c.copies;
        // Each failing case shows exactly one message, since reading stops at the first bad field.
        EXPECT_EQ(f.editor.ReadEdits(), c.ok);
        EXPECT_EQ(f.editor.length_edit_value(), c.length_value);
        EXPECT_EQ(f.editor.repeat_edit_value(), c.repeat_value);
        if (!c.ok) {
            ASSERT_EQ(f.prompts.messages.size(), 1u);
            EXPECT_EQ(f.prompts.messages[0].text, "请键入一个整数。");
            EXPECT_EQ(f.prompts.messages[0].caption, "QvprtTest");
            EXPECT_EQ(f.view.focused, (std::vector<Control>{c.focus}));
        }
    }
}

TEST_F(SettingsTest, RefusedExitLeavesEverythingWorking) {
    // The link is opened first so the test can see whether exit keeps it open.
    ASSERT_TRUE(testing::Link(editor).open());
    testing::ControlsOf(editor).length_edit_text = "abc";
    // An unreadable length refuses the exit, and both the status window and the link stay open.
    EXPECT_FALSE(editor.OnExit());
    EXPECT_TRUE(status.exists);
    EXPECT_TRUE(editor.printer_link().is_open());
    testing::ControlsOf(editor).length_edit_text = "20";
    // Once the text is valid, exit succeeds, removes the status window and closes the link.
    EXPECT_TRUE(editor.OnExit());
    EXPECT_FALSE(status.exists);
    EXPECT_FALSE(editor.printer_link().is_open());
}

TEST_F(SettingsTest, BoxPositions) {
    // Density position 9 stores 10, one more than the position, just as startup position 8 stands
    // for "9". Cut position 2 stores 'L', while spacing and arrangement store the position as it
    // is.
    editor.OnDensityChanged(9);
    EXPECT_EQ(editor.settings().density, 10);
    editor.OnCutChanged(2);
    EXPECT_EQ(editor.settings().cut_mode, 'L');
    editor.OnSpacingChanged(3);
    EXPECT_EQ(editor.settings().spacing, 3);
    editor.OnArrangementChanged(1);
    EXPECT_EQ(editor.settings().arrangement, 1);
}

}  // namespace
}  // namespace qvprt::editor
