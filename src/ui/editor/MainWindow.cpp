/*
 * Builds the editor's main window at fixed template positions and connects its Qt widgets to
 * editor::Editor, which holds the job and the state of every control. User input goes one way:
 * toolbar actions, shortcuts, combo picks, radio clicks and edits are turned into editor calls,
 * either through OnCommand or through the kBindings table. The editor answers through the view,
 * status-window and grid callbacks near the end of the file; the main one is ControlChanged, which
 * copies editor::Controls back into a widget through MirrorControl. A single-shot print timer lets
 * the editor send a print in steps, and a note timer briefly puts a message in place of the job
 * summary line.
 */
#include "ui/editor/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "printing/job_summary.h"
#include "ui/editor/AboutDialog.h"
#include "ui/editor/Application.h"
#include "ui/editor/ProofMenu.h"
#include "ui/editor/QtPrompts.h"
#include "ui/grid/CellEditor.h"
#include "ui/grid/FilteredEdit.h"
#include "ui/grid/GridModel.h"
#include "ui/preview/PreviewPicture.h"
#include "ui/preview/PreviewStrip.h"
#include "ui/preview/StatusWindow.h"
#include "ui/qt_text.h"
#include "ui/style.h"
#include "ui/symbol_font.h"

namespace qvprt::ui {

using editor::Control;

namespace {

// 另存为, beside Ctrl+S.
const QKeySequence kSaveAsKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_S);

// Template 102 is laid out in dialog units of 1.5 pixels; the toolbar band is taller than the room
// the template leaves above the first group, so everything below it moves down by the difference.
int Px(int units) {
    // Converts template units to pixels; std::lround rounds halves away from zero, so Px(10) is 15
    // and Px(33) is lround(49.5), which is 50.
    return static_cast<int>(std::lround(units * 1.5));
}
constexpr int kTemplateBand = 58;  // 39 units
// Converts a template y to a window y, shifted by the gap between the real toolbar band and the
// template's band. The 文件信息 group at y 39 has Px(39) = 59, so it lands at kToolbarBand + 1.
int Top(int units) {
    return Px(units) + MainWindow::kToolbarBand - kTemplateBand;
}
// Scales all four values, but only y gets the toolbar shift, because x, width and height do not
// depend on the band above.
QRect UnitRect(int x, int y, int w, int h) {
    return QRect(Px(x), Top(y), Px(w), Px(h));
}
// A drop-down list shows one line whatever height its template gives the open list.
constexpr int kComboHeight = 20;

// One toolbar entry. The id is passed to OnCommand and is also the key in commands_. The icon is a
// base name that BuildToolbar expands to ":/icons/<icon>.svg".
struct ToolButton {
    int id;  // 0: separator
    const char* text;
    const char* icon;
    bool enabled;
};
// The commands that later work builds are present but disabled.
const ToolButton kToolButtons[] = {
    {ID_FILE_OPEN, "打开文件", "open", true},
    {ID_FILE_SAVE, "保存文件", "save", true},
    {0, nullptr, nullptr, false},
    {ID_UDISK, "存U盘", "udisk", true},
    {ID_EXCEL_IMPORT, "Excel导入", "excel", true},
    {0, nullptr, nullptr, false},
    {ID_ADD_ROW, "增加一行", "add_row", true},
    {ID_DELETE_ROW, "删除一行", "delete_row", true},
    {0, nullptr, nullptr, false},
    {ID_SUPERSCRIPT, "上标", "superscript", true},
    {ID_SUBSCRIPT, "下标", "subscript", true},
    {0, nullptr, nullptr, false},
    {ID_PREVIEW, "打印预览", "preview", true},
    {ID_PRINT, "打印", "print", true},
    {0, nullptr, nullptr, false},
    {ID_SYMBOL, "电气符号", "symbol", true},
    {0, nullptr, nullptr, false},
    {ID_EXIT, "退出", "exit", true},
};

// Widths asked for; the grid adds 4 pixels to each.
constexpr int kColumnWidths[editor::kGridColumns] = {16, 16, 40, 260, 90, 45, 45, 75, 95, 45};

// A drop-down list's position and width in template units. Its height always comes from
// kComboHeight, not from the template.
struct BoxSpec {
    Control id;
    int x, y, w;
};
const BoxSpec kBoxes[] = {
    {Control::Material, 38, 53, 41},     {Control::MaterialParam, 126, 53, 40},
    {Control::Cut, 214, 53, 44},         {Control::Spacing, 293, 53, 34},
    {Control::Arrangement, 363, 53, 34}, {Control::Density, 432, 54, 33},
    {Control::FontSize, 41, 177, 60},    {Control::Decoration, 41, 213, 60},
    {Control::Direction, 41, 232, 60},   {Control::Scale, 41, 195, 60},
};

// A radio's text and template rectangle. A hidden one is still built and bound, so the editor can
// still set it, but it is never shown.
struct RadioSpec {
    Control id;
    const char* text;
    int x, y, w, h;
    bool hidden;
};
const RadioSpec kRadios[] = {
    {Control::AutoLength, "自动", 16, 121, 32, 10, true},
    {Control::FixedLength, "指定", 53, 121, 32, 10, true},
    {Control::LocalFont, "本地字库", 22, 286, 48, 10, false},
    {Control::ExternalFont, "外部字库", 22, 300, 48, 10, false},
    {Control::CurrentOnly, "当前段", 10, 87, 38, 10, false},
    {Control::CurrentAndBelow, "当前段以下", 52, 87, 53, 10, false},
};

// A static label. Only its top-left corner is given; its size comes from adjustSize() on its text.
struct LabelSpec {
    const char* text;
    int x, y;
};
const LabelSpec kLabels[] = {
    {"材料：", 13, 55},  {"材料参数：", 86, 55}, {"切割设置：", 173, 55}, {"字距：", 264, 55},
    {"排列：", 337, 55}, {"浓度：", 406, 56},    {"打印份数", 473, 56},   {"重复：", 15, 161},
    {"字号：", 15, 179}, {"缩放：", 15, 197},    {"修饰：", 15, 215},     {"方向：", 15, 235},
};

// A titled frame in template units. One entry has an empty title and draws only a frame.
struct GroupSpec {
    const char* title;
    int x, y, w, h;
};
const GroupSpec kGroups[] = {
    {"文件信息", 4, 39, 542, 34},  {"段落信息", 4, 104, 106, 165}, {"段长", 9, 111, 96, 40},
    {"字库选择", 4, 272, 106, 41}, {"", 4, 314, 106, 84},          {"设置类型", 4, 76, 106, 25},
};

// Each control the editor reports: where its state lives in editor::Controls, and the editor call a
// user's pick or click makes. A box keeps its own enabled flag; a radio, an edit or a button may
// name one.
using editor::Controls;
// Every pointer is optional. MirrorControl checks them in order: box first (that branch returns
// early), then checked, then text, then enabled. A binding with no enabled pointer makes the
// widget always enabled when it is mirrored.
struct ControlBinding {
    Control id;
    editor::ComboBox Controls::*box = nullptr;
    bool Controls::*checked = nullptr;
    std::string Controls::*text = nullptr;
    bool Controls::*enabled = nullptr;
    void (*picked)(editor::Editor&, int position) = nullptr;
    void (*clicked)(editor::Editor&) = nullptr;
};
// A control missing from this table is never mirrored and calls no editor handler, even if it has
// a widget in controls_.
const ControlBinding kBindings[] = {
    {.id = Control::Material,
     .box = &Controls::material,
     .picked = [](editor::Editor& e, int p) { e.OnMaterialChanged(p); }},
    {.id = Control::MaterialParam,
     .box = &Controls::material_param,
     .picked = [](editor::Editor& e, int p) { e.OnMaterialParamChanged(p); }},
    {.id = Control::Cut,
     .box = &Controls::cut,
     .picked = [](editor::Editor& e, int p) { e.OnCutChanged(p); }},
    {.id = Control::Spacing,
     .box = &Controls::spacing,
     .picked = [](editor::Editor& e, int p) { e.OnSpacingChanged(p); }},
    {.id = Control::Arrangement,
     .box = &Controls::arrangement,
     .picked = [](editor::Editor& e, int p) { e.OnArrangementChanged(p); }},
    {.id = Control::Density,
     .box = &Controls::density,
     .picked = [](editor::Editor& e, int p) { e.OnDensityChanged(p); }},
    {.id = Control::FontSize,
     .box = &Controls::font_size,
     .picked = [](editor::Editor& e, int p) { e.OnFontSizeChanged(p); }},
    {.id = Control::Decoration,
     .box = &Controls::decoration,
     .picked = [](editor::Editor& e, int p) { e.OnDecorationChanged(p); }},
    {.id = Control::Direction,
     .box = &Controls::direction,
     .picked = [](editor::Editor& e, int p) { e.OnDirectionChanged(p); }},
    {.id = Control::Scale,
     .box = &Controls::scale,
     .picked = [](editor::Editor& e, int p) { e.OnScaleChanged(p); }},
    {.id = Control::LocalFont,
     .checked = &Controls::local_font,
     .clicked = [](editor::Editor& e) { e.OnLocalFontLibrary(); }},
    {.id = Control::ExternalFont,
     .checked = &Controls::external_font,
     .enabled = &Controls::external_font_enabled,
     .clicked = [](editor::Editor& e) { e.OnExternalFontLibrary(); }},
    {.id = Control::AutoLength,
     .checked = &Controls::auto_length,
     .clicked = [](editor::Editor& e) { e.OnAutoLength(); }},
    {.id = Control::FixedLength,
     .checked = &Controls::fixed_length,
     .clicked = [](editor::Editor& e) { e.OnFixedLength(); }},
    {.id = Control::CurrentOnly,
     .checked = &Controls::current_only,
     .clicked = [](editor::Editor& e) { e.OnScopeChanged(true); }},
    {.id = Control::CurrentAndBelow,
     .checked = &Controls::current_and_below,
     .clicked = [](editor::Editor& e) { e.OnScopeChanged(false); }},
    {.id = Control::LengthEdit,
     .text = &Controls::length_edit_text,
     .enabled = &Controls::length_edit_enabled},
    {.id = Control::RepeatEdit, .text = &Controls::repeat_edit_text},
    {.id = Control::CopiesEdit, .text = &Controls::copies_edit_text},
    {.id = Control::SetLength, .enabled = &Controls::set_length_enabled},
};

// A linear search over the short table. It returns nullptr for ids with no binding, and callers
// must check for that.
const ControlBinding* Binding(Control id) {
    for (const ControlBinding& b : kBindings) {
        if (b.id == id) {
            return &b;
        }
    }
    return nullptr;
}

}  // namespace

// The dialog flags give a top-level window with title bar, system menu, minimise/maximise and
// close buttons.
MainWindow::MainWindow(printing::Ch375Driver& driver, editor::Prompts* prompts,
                       printing::Clock* clock, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    // With no Prompts given, the window makes and owns a QtPrompts. An injected one, from a test
    // for example, is used as given and not owned.
    if (prompts == nullptr) {
        own_prompts_ = std::make_unique<QtPrompts>(this);
        prompts = own_prompts_.get();
    }
    // prompts_ is set before BuildToolbar, because the preview button's proof menu is given
    // *prompts_.
    prompts_ = prompts;
    // The one place the editor is made.
    editor_ = std::make_unique<editor::Editor>(
        *prompts_, *this, *this, driver, clock != nullptr ? *clock : printing::system_clock());
    // Hidden until a print shows it; a window of its own, not owned by this one.
    status_window_ = std::make_unique<StatusWindow>();

    // The name lets other code find this window with findChild or objectName.
    setObjectName(QStringLiteral("MainWindow"));
    // An empty path sets the bare program title with its "[*]" placeholder, before any job file is
    // known.
    JobFileChanged({});
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kWindowColor);
    setPalette(p);
    // Gives the template's full size: Px(550) is 825 pixels wide, and the height is Top(452) plus
    // the summary line under the strip.
    resize(Px(550), Top(452) + kSummaryLine);

    // The order matters. SetUpGrid needs editor_->grid(), SetTabOrder needs every control in
    // controls_, and all of them must exist before editor_->Initialize() reports control states
    // through ControlChanged.
    BuildToolbar();
    BuildControls();
    SetUpGrid();
    SetTabOrder();
    // Below the template's size the controls would lie under the window's edges, and the grid
    // and the strip, which follow the edges, would vanish; the toolbar keeps all its buttons. A
    // smaller screen still holds the whole window.
    QSize least(std::max(Px(550), toolbar_->sizeHint().width()), Top(452) + kSummaryLine);
    // screen() can be null, for example with no screen attached; the limit then stays at the
    // template size.
    if (const QScreen* s = screen()) {
        least = least.boundedTo(s->availableGeometry().size());
    }
    setMinimumSize(least);
    // Initialize runs after the widgets exist, so every MirrorControl it causes finds its widget
    // in controls_.
    editor_->Initialize();
    // resizeEvent moves the grid and the strip only once this is set, so they are not repositioned
    // while the window is still being built.
    layout_ready_ = true;
    // Keys typed at once go into the grid, on the first row's text cell.
    editor_->OnGridCursor(0, editor::COL_TEXT);
    // OtherFocusReason marks this as focus set by code, not by Tab or a mouse click.
    grid_->setFocus(Qt::OtherFocusReason);

    // The shortcuts every desktop program has, shown in the buttons' tooltips.
    const std::pair<int, QKeySequence> command_keys[] = {
        {ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ID_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ID_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},
    };
    // Each shortcut belongs to this window, so it works wherever focus is inside the window. The
    // tooltip gains the key text in the platform's own form, for example "打开文件 (Ctrl+O)".
    for (const auto& [id, keys] : command_keys) {
        // Every id in command_keys has a toolbar action, so the lookup here is not null.
        QAction* a = command(id);
        auto* shortcut = new QShortcut(keys, this);
        if (id == ID_FILE_SAVE) {
            // Ctrl+S writes the job's own project file again; the button always asks where.
            connect(shortcut, &QShortcut::activated, this, [this] { editor_->Save(); });
        } else {
            // Ctrl+O and Ctrl+P take the same path as the buttons. Ctrl+P reaches
            // editor_->OnPrint() with no range, as the print button's main part does.
            connect(shortcut, &QShortcut::activated, this, [this, id] { OnCommand(id); });
        }
        a->setToolTip(
            QStringLiteral("%1 (%2)").arg(a->text(), keys.toString(QKeySequence::NativeText)));
    }
    // The shortcuts from here on have no toolbar button. The context menu shows the same commands
    // with these keys as labels.
    auto* save_as = new QShortcut(kSaveAsKeys, this);
    connect(save_as, &QShortcut::activated, this, [this] { editor_->SaveProjectFileAs(); });
    auto* new_job = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    connect(new_job, &QShortcut::activated, this, [this] { editor_->NewJob(); });

    auto* about = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(about, &QShortcut::activated, this, &MainWindow::ShowAbout);
    // A cell editor keeps these for its own text while it has something to undo.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        // Only Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z both redo.
        const bool undo = keys == QKeySequence(Qt::CTRL | Qt::Key_Z);
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, undo] { UndoOrRedo(undo); });
    }
}

MainWindow::~MainWindow() {
    // Stopped first, so a pending timeout cannot reach the editor while the window is being torn
    // down.
    print_timer_->stop();
    // The grid and its model let go of the editor before it goes; an open cell editor is dropped.
    if (grid_ != nullptr) {
        // Detach is needed because child widgets outlive the editor. Members such as editor_ are
        // destroyed before the QDialog base destructor deletes the children.
        grid_->Detach();
    }
    // The editor drops its pointer to the model before the model is deleted, so it can never
    // notify a freed listener.
    editor_->SetGridListener(nullptr);
    // The model is deleted here explicitly and nulled, so nothing that runs later in teardown sees
    // a stale pointer.
    delete model_;
    model_ = nullptr;
}

// Returns nullptr for an id with no toolbar action.
QAction* MainWindow::command(int id) const {
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

// Returns nullptr for an id that BuildControls or SetUpGrid never registered.
QWidget* MainWindow::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Builds one action per kToolButtons entry in table order, with a separator for each id 0.
void MainWindow::BuildToolbar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(32, 32));
    toolbar_->setAutoFillBackground(true);
    toolbar_->setContentsMargins(0, 0, 0, 0);
    QPalette p = toolbar_->palette();
    p.setColor(QPalette::Window, kWindowColor);
    p.setColor(QPalette::Button, kWindowColor);
    toolbar_->setPalette(p);
    toolbar_->setStyleSheet(
        QStringLiteral("QToolBar { background: %1; border: none; padding: 2px; spacing: 0px; }"
                       "QToolButton { border: 1px solid transparent; padding: 0px; }"
                       "QToolButton:hover { border: 1px solid #a0a0a0; }"
                       "QToolButton:pressed { border: 1px solid #606060; }"
                       "QToolButton:disabled { color: #a0a0a0; }")
            .arg(WindowColorCss()));
    for (const ToolButton& b : kToolButtons) {
        // A separator entry makes no action, so commands_ holds only real commands.
        if (b.id == 0) {
            toolbar_->addSeparator();
            continue;
        }
        const QIcon icon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(b.icon)));
        // The action stores its id in data() and in commands_, so callers can find it by id.
        QAction* a = toolbar_->addAction(icon, QString::fromUtf8(b.text));
        a->setData(b.id);
        a->setEnabled(b.enabled);
        commands_[b.id] = a;
        if (QWidget* w = toolbar_->widgetForAction(a)) {
            // Every button gets the same 72-pixel square whatever its text, so the row keeps an
            // even spacing. The object name "cmd<id>" lets other code find the button.
            w->setFixedSize(72, 72);
            w->setObjectName(QStringLiteral("cmd%1").arg(b.id));
        }
        const int id = b.id;
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // The print button gets a drop-down for choosing which rows to print. The preview button
        // below gets a proof menu.
        if (id == ID_PRINT) {
            BuildPrintMenu(a);
        }
        if (auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(a));
            button != nullptr && id == ID_PREVIEW) {
            AttachProofMenu(*button, *this, *prompts_, [this] {
                // An open cell editor is committed first, so the compiled preview includes text
                // the user is still typing.
                CommitCellEditor();
                return editor_->Compile(layout::Form::Edit);
            });
        }
    }
    // The toolbar is not in a layout, so it is placed by hand here and again in every resizeEvent.
    toolbar_->setGeometry(0, 0, width(), kToolbarBand);
}

void MainWindow::BuildPrintMenu(QAction* print) {
    // Without a QToolButton behind the action, the print button simply has no menu.
    auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(print));
    if (button == nullptr) {
        return;
    }
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("printMenu"));
    using Kind = printing::PrintRange::Kind;
    // Each entry passes a PrintRange whose kind picks the rows: ticked rows, all rows, or (in the
    // dialog) a range of segments.
    connect(menu->addAction(QStringLiteral("打印勾选的行")), &QAction::triggered, this,
            [this] { editor_->OnPrint({Kind::Ticked}); });
    connect(menu->addAction(QStringLiteral("打印全部行")), &QAction::triggered, this,
            [this] { editor_->OnPrint({Kind::All}); });
    connect(menu->addAction(QStringLiteral("打印第…段至第…段...")), &QAction::triggered, this,
            &MainWindow::PrintSegmentRange);
    button->setMenu(menu);
    // MenuButtonPopup splits the button. Its main part still triggers ID_PRINT; only the arrow
    // opens this menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

// Asks for a 1-based segment range. It prints only on 打印; 取消 or closing the dialog prints nothing.
void MainWindow::PrintSegmentRange() {
    const int rows = editor_->grid().GetItemCount();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("printRange"));
    dialog.setWindowTitle(QStringLiteral("打印范围"));
    auto* form = new QFormLayout(&dialog);
    auto* first = new QSpinBox(&dialog);
    auto* last = new QSpinBox(&dialog);
    for (QSpinBox* box : {first, last}) {
        // The floor of 1 keeps the range valid on an empty grid, where it becomes 1..1.
        box->setRange(1, std::max(rows, 1));
        box->setSuffix(QStringLiteral(" 段"));
    }
    first->setObjectName(QStringLiteral("first"));
    last->setObjectName(QStringLiteral("last"));
    // current_row() is 0-based and may be negative; clamping makes -1 show as segment 1. With 5
    // rows and row 2 current, the dialog opens at 3 to 5.
    first->setValue(std::max(editor_->current_row(), 0) + 1);
    last->setValue(std::max(rows, 1));
    form->addRow(QStringLiteral("从第"), first);
    form->addRow(QStringLiteral("至第"), last);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("打印"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() == QDialog::Accepted) {
        // Both values go to the editor as the user left them, still 1-based.
        editor_->OnPrint({printing::PrintRange::Kind::Segments, first->value(), last->value()});
    }
}

// Builds every fixed control at template positions and registers each one in controls_ under its
// numeric id. That registry is what control(), MirrorControl and SetTabOrder use.
void MainWindow::BuildControls() {
    // Group boxes first so that the controls lie above their frames.
    for (const GroupSpec& g : kGroups) {
        auto* box = new QGroupBox(QString::fromUtf8(g.title), this);
        box->setGeometry(UnitRect(g.x, g.y, g.w, g.h));
        // The title sits on the frame's top line, as a dialog's group box draws it.
        box->setStyleSheet(
            QStringLiteral("QGroupBox { border: 1px solid #a0a0a0; margin-top: 6px; }"
                           "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: "
                           "top left; left: 6px; top: 0px; padding: 0px 1px; background: %1; }")
                .arg(WindowColorCss()));
    }
    // Labels are not registered in controls_: nothing looks them up or changes them later.
    for (const LabelSpec& l : kLabels) {
        auto* label = new QLabel(QString::fromUtf8(l.text), this);
        label->adjustSize();
        label->move(Px(l.x), Top(l.y));
    }
    for (const BoxSpec& b : kBoxes) {
        auto* combo = new QComboBox(this);
        // setMaxVisibleItems(21) lets the open list show up to 21 entries before it scrolls.
        combo->setGeometry(Px(b.x), Top(b.y), Px(b.w), kComboHeight);
        combo->setMaxVisibleItems(21);
        // The object name is the control's numeric id, so other code can find each widget by name.
        combo->setObjectName(QString::number(static_cast<int>(b.id)));
        controls_[static_cast<int>(b.id)] = combo;
        const Control id = b.id;
        // activated fires only on a user's pick, not on setCurrentIndex from code, so mirroring
        // the editor's choice does not call the editor again.
        connect(combo, qOverload<int>(&QComboBox::activated), this,
                [this, id](int position) { OnBoxActivated(id, position); });
    }
    // The font-library list is registered but is always disabled and hidden here. It keeps its
    // place in the tab order, and the focus chain skips it.
    auto* font_library = new QComboBox(this);
    font_library->setGeometry(Px(18), Top(314), Px(69), kComboHeight);
    font_library->setEnabled(false);
    font_library->hide();
    controls_[IDC_FONT_LIBRARY] = font_library;

    for (const RadioSpec& r : kRadios) {
        auto* radio = new QRadioButton(QString::fromUtf8(r.text), this);
        // The style's wider gap between circle and text would push "当前段以下" into its group's
        // frame.
        radio->setStyleSheet(QStringLiteral("QRadioButton { spacing: 3px; }"));
        // Radios are sized from template units, then widened below if their text needs more room.
        radio->setGeometry(UnitRect(r.x, r.y, r.w, r.h));
        // Never narrower than its text.
        radio->resize(std::max(radio->width(), radio->sizeHint().width()), radio->height());
        // The editor keeps the radios' states; all six share this parent.
        radio->setAutoExclusive(false);
        radio->setObjectName(QString::number(static_cast<int>(r.id)));
        // The two length radios (AutoLength, FixedLength) are created hidden but still bound.
        radio->setVisible(!r.hidden);
        controls_[static_cast<int>(r.id)] = radio;
        const Control id = r.id;
        connect(radio, &QRadioButton::clicked, this, [this, id] { OnRadioClicked(id); });
    }

    struct EditSpec {
        Control id;
        int x, y, w, h;
    };
    const EditSpec edits[] = {{Control::LengthEdit, 15, 125, 59, 14},
                              {Control::RepeatEdit, 41, 158, 33, 14},
                              {Control::CopiesEdit, 507, 53, 33, 14}};
    // All three edits report only textEdited, which fires on typing and not on setText. So
    // MirrorControl rewriting an edit never reaches OnEditEdited.
    for (const EditSpec& e : edits) {
        // Length and repeat take digits only; the copies edit takes any text and its handler
        // answers a non-number.
        QLineEdit* edit = nullptr;
        if (e.id == Control::CopiesEdit) {
            edit = new QLineEdit(this);
        } else {
            auto* digits = new FilteredEdit(this);
            // FilteredEdit restricts typing to digits in this mode, as the comment above says.
            digits->SetDigitsMode(0);
            edit = digits;
        }
        edit->setGeometry(UnitRect(e.x, e.y, e.w, e.h));
        edit->setObjectName(QString::number(static_cast<int>(e.id)));
        controls_[static_cast<int>(e.id)] = edit;
        const Control id = e.id;
        connect(edit, &QLineEdit::textEdited, this,
                [this, id](const QString& text) { OnEditEdited(id, text); });
    }

    struct ButtonSpec {
        int id;
        const char* text;
        int x, y, w, h;
    };
    const ButtonSpec buttons[] = {{static_cast<int>(Control::SetLength), "设定", 79, 125, 22, 14},
                                  {IDC_SET_REPEAT, "设定", 79, 158, 22, 14},
                                  {IDC_SERIAL, "设置序号", 15, 250, 82, 14},
                                  {IDC_HIDDEN_DEFAULT, "Button1", 439, 417, 50, 14}};
    for (const ButtonSpec& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setGeometry(UnitRect(b.x, b.y, b.w, b.h));
        // With autoDefault off, Enter does not press whichever button has focus; only the hidden
        // default button below receives it.
        button->setAutoDefault(false);
        button->setObjectName(QString::number(b.id));
        controls_[b.id] = button;
    }
    // These casts are valid because the entries were created as QPushButtons just above.
    connect(static_cast<QPushButton*>(controls_[static_cast<int>(Control::SetLength)]),
            &QPushButton::clicked, this, [this] { editor_->OnSetLength(); });
    connect(static_cast<QPushButton*>(controls_[IDC_SET_REPEAT]), &QPushButton::clicked, this,
            [this] { editor_->OnSetRepeat(); });
    connect(static_cast<QPushButton*>(controls_[IDC_SERIAL]), &QPushButton::clicked, this,
            [this] { editor_->OnSerialNumbers(); });
    // Enter pressed in the window goes to this hidden button and does nothing.
    auto* hidden_default = static_cast<QPushButton*>(controls_[IDC_HIDDEN_DEFAULT]);
    // Being the default, this button takes Enter pressed outside a cell editor. It is hidden and
    // has no click handler, so nothing follows.
    hidden_default->setDefault(true);
    hidden_default->hide();

    // The printer picture is decoration only; it is registered but never mirrored or connected.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("1018"));
    const QRect pr = UnitRect(7, 324, 98, 68);
    picture->setGeometry(pr);
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture->setAlignment(Qt::AlignCenter);
    // The pixmap is 8 pixels smaller than the frame each way, leaving room for the sunken border.
    // The frame is Px(98) by Px(68), or 147 by 102, so the pixmap is 139 by 94.
    picture->setPixmap(QIcon(QStringLiteral(":/icons/printer_picture.svg"))
                           .pixmap(QSize(pr.width() - 8, pr.height() - 8)));
    controls_[IDC_PICTURE] = picture;

    // The preview strip lies over this, as a child panel that follows it.
    bottom_strip_ = new QFrame(this);
    bottom_strip_->setObjectName(QStringLiteral("1035"));
    bottom_strip_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The strip's frame is the reference rectangle: resizeEvent stretches it, and the preview
    // window and summary line follow it.
    bottom_strip_->setGeometry(UnitRect(4, 402, 541, 45));
    controls_[IDC_BOTTOM_STRIP] = bottom_strip_;
    preview_window_ = new PreviewStrip(this);
    // A click on a segment in the strip makes its row current, as a click on the row does.
    connect(preview_window_->picture(), &PreviewPicture::segmentClicked, this, [this](int row) {
        // The current column is kept and only the row changes, so a click on the strip behaves
        // like a click on that row in the same column.
        editor_->OnGridCursor(row, editor_->grid().GetCurrentColumn());
        GridRowClicked(row, editor_->grid().GetCurrentColumn());
    });
    preview_window_->setObjectName(QStringLiteral("157"));
    // Reposition gives the preview the frame's rectangle. raise() keeps it above the sunken frame,
    // which was created earlier under the same parent.
    preview_window_->Reposition(bottom_strip_->geometry());
    preview_window_->raise();
    preview_window_->show();

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    note_timer_ = new QTimer(this);
    note_timer_->setSingleShot(true);
    // When a note expires, the line goes back to the last summary that ShowSegments stored.
    connect(note_timer_, &QTimer::timeout, this, [this] { summary_->setText(summary_text_); });
    PlaceSummary();

    // The editor drives printing in steps: StartPrintTimer arms this single shot, and the timeout
    // calls back into OnPrintTimer.
    print_timer_ = new QTimer(this);
    print_timer_->setSingleShot(true);
    connect(print_timer_, &QTimer::timeout, this, [this] { editor_->OnPrintTimer(); });
    // 取消打印 stops the run at once, not at its next look.
    connect(status_window_.get(), &StatusWindow::cancelled, this, [this] {
        // Only a run printed in parts has a pending step to pull forward; otherwise cancelling
        // needs no extra call.
        if (editor_->printing_in_parts()) {
            editor_->OnPrintTimer();
        }
    });
}

void MainWindow::PlaceSummary() {
    // QRect::bottom() is the last pixel row of the strip, so bottom() + 1 puts the summary line
    // directly under it, at the same width.
    const QRect s = bottom_strip_->geometry();
    summary_->setGeometry(s.left(), s.bottom() + 1, s.width(), kSummaryLine);
}

void MainWindow::SetUpGrid() {
    // The grid is placed at template units and then widened to the right by resizeEvent.
    grid_ = new SegmentGridView(this);
    grid_->setObjectName(QStringLiteral("1017"));
    grid_->setGeometry(UnitRect(113, 78, 431, 319));
    controls_[IDC_GRID] = grid_;
    // A tick toggled in the grid goes through the editor's SetRowCheck, and its result is what the
    // model returns. The editor in turn reports row changes to the model as its listener.
    model_ = new GridModel(editor_->grid(), [this](int row, bool checked) {
        return editor_->SetRowCheck(row, checked);
    });
    editor_->SetGridListener(model_);
    grid_->SetGrid(model_, this);
    // Widths come from kColumnWidths, one per grid column; SetColumnWidthPadded adds the grid's
    // padding.
    for (int c = 0; c < editor::kGridColumns; ++c) {
        grid_->SetColumnWidthPadded(c, kColumnWidths[c]);
    }
    grid_->SetGridColors(kWindowColor, Qt::black);
    // The in-place editor takes the grid's font, so both show the symbols and marks.
    const QFont grid_font = SegmentTextFont(12);
    grid_->setFont(grid_font);
    grid_->horizontalHeader()->setFont(grid_font);
    // Rows are the font's line height plus 5 pixels, and the header is that height plus 9. At a
    // 16-pixel line this gives 21-pixel rows and a 25-pixel header.
    grid_->verticalHeader()->setDefaultSectionSize(QFontMetrics(grid_font).height() + 5);
    grid_->horizontalHeader()->setFixedHeight(QFontMetrics(grid_font).height() + 9);
}

void MainWindow::SetTabOrder() {
    // The order of the screen, top to bottom and left to right: the job's settings along the top
    // (打印份数 last among them), the segment panel down the left, then the grid. Hidden and
    // disabled controls are skipped by the focus chain itself.
    constexpr auto of = [](Control c) { return static_cast<int>(c); };
    // Ids made by the lambda and plain IDC_ values are mixed, because the set-repeat, serial,
    // font-library and grid controls are not in the Control enum.
    static constexpr int kOrder[] = {
        of(Control::Material),
        of(Control::MaterialParam),
        of(Control::Cut),
        of(Control::Spacing),
        of(Control::Arrangement),
        of(Control::Density),
        of(Control::CopiesEdit),
        of(Control::CurrentOnly),
        of(Control::CurrentAndBelow),
        of(Control::AutoLength),
        of(Control::FixedLength),
        of(Control::LengthEdit),
        of(Control::SetLength),
        of(Control::RepeatEdit),
        IDC_SET_REPEAT,
        of(Control::FontSize),
        of(Control::Scale),
        of(Control::Decoration),
        of(Control::Direction),
        IDC_SERIAL,
        of(Control::LocalFont),
        of(Control::ExternalFont),
        IDC_FONT_LIBRARY,
        IDC_GRID,
    };
    // Each control found is linked after the last control found. A missing id is skipped without
    // breaking the chain; previous still points to the last control that existed.
    QWidget* previous = nullptr;
    for (int id : kOrder) {
        QWidget* next = control(id);
        if (previous != nullptr && next != nullptr) {
            QWidget::setTabOrder(previous, next);
        }
        if (next != nullptr) {
            previous = next;
        }
    }
}

// ---- commands ----

void MainWindow::OnCommand(int id) {
    // Toolbar clicks and some shortcuts arrive here. An unknown id does nothing.
    switch (id) {
        case ID_FILE_OPEN:
            editor_->OpenFile();
            break;
        case ID_FILE_SAVE:
            // The toolbar save always asks for a file (SaveProjectFile), while Ctrl+S calls
            // editor_->Save() instead.
            editor_->SaveProjectFile();
            break;
        case ID_UDISK:
            editor_->SaveUdiskFile();
            break;
        case ID_EXCEL_IMPORT:
            editor_->OnExcelImport();
            break;
        case ID_ADD_ROW:
            editor_->AddRow();
            break;
        case ID_DELETE_ROW:
            // The toolbar's 删除一行 removes the ticked rows, not the current row.
            editor_->DeleteCheckedRows();
            break;
        case ID_PRINT:
            editor_->OnPrint();
            break;
        case ID_SUPERSCRIPT:
            editor_->OnSuperscript();
            break;
        case ID_SUBSCRIPT:
            editor_->OnSubscript();
            break;
        case ID_PREVIEW:
            editor_->OnPreview();
            break;
        case ID_SYMBOL:
            editor_->InsertSymbol();
            break;
        case ID_EXIT:
            // The dialog closes only when the editor agrees. accept() ends the modal run with
            // Accepted, while the close box ends it with Rejected.
            if (editor_->OnExit()) {
                accept();
                return;
            }
            break;
        default:
            return;
    }
}

void MainWindow::OnBoxActivated(Control id, int position) {
    // Only a box binding has picked, so only a box id reaches the editor through this route.
    if (const ControlBinding* b = Binding(id); b != nullptr && b->picked != nullptr) {
        b->picked(*editor_, position);
    }
    // The editor reports what it changed; the widget the user touched shows the editor's state
    // even where that did not change.
    MirrorControl(id);
}

void MainWindow::OnRadioClicked(Control id) {
    // The editor checks the radio and clears the other of its pair, as the platform's radios do.
    if (const ControlBinding* b = Binding(id); b != nullptr && b->clicked != nullptr) {
        // clicked fires even on an already checked radio, so the editor is called on every click.
        b->clicked(*editor_);
    }
    // A click on a checked radio unchecks the widget while the editor keeps it checked.
    MirrorControl(id);
}

void MainWindow::OnEditEdited(Control id, const QString& text) {
    // Text goes to the editor in GBK. ToGbkLossy converts characters that GBK cannot hold in some
    // lossy way, as its name says, without refusing the edit.
    editor_->OnEditTextChanged(id, ToGbkLossy(text));
}

void MainWindow::ShowAbout() {
    // The dialog runs modally on the stack and is destroyed when exec() returns.
    AboutDialog about(this);
    about.exec();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // The shortcuts on these entries act as labels for the keys handled by the QShortcuts made in
    // the constructor.
    QAction* new_job = menu.addAction(QStringLiteral("新建(&N)"));
    new_job->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction* save = menu.addAction(QStringLiteral("保存(&S)"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* save_as = menu.addAction(QStringLiteral("另存为(&V)..."));
    save_as->setShortcut(kSaveAsKeys);
    menu.addSeparator();
    QAction* about = menu.addAction(QStringLiteral("关于 QvprtTest(&A)..."));
    // exec returns nullptr when the menu is dismissed, so none of the branches runs.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == about) {
        ShowAbout();
    } else if (chosen == new_job) {
        editor_->NewJob();
    } else if (chosen == save) {
        // 保存 uses the same Save as Ctrl+S, not the toolbar's SaveProjectFile.
        editor_->Save();
    } else if (chosen == save_as) {
        editor_->SaveProjectFileAs();
    }
}

void MainWindow::UndoOrRedo(bool undo) {
    if (undo) {
        editor_->Undo();
    } else {
        editor_->Redo();
    }
}

// QDialog calls reject() on Escape. Leaving it empty keeps Escape from ending the modal run; only
// the close box or 退出 can end it.
void MainWindow::reject() {
    // Escape leaves the window as it is; a cell editor handles its own Escape.
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The editor can refuse the close (it has the user confirm); the event is then ignored and the
    // window stays.
    if (!editor_->ConfirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // QDialog::done is called directly because the reject() override does nothing. This ends the
    // modal run with Rejected.
    QDialog::done(QDialog::Rejected);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The toolbar always spans the full width, even before the layout is ready.
    toolbar_->setGeometry(0, 0, width(), kToolbarBand);
    // While minimised the size is not a real working area, so the grid and strip keep their last
    // geometry.
    if (!layout_ready_ || isMinimized()) {
        return;
    }
    QRect g = grid_->geometry();
    // setRight is inclusive, so width() - 6 leaves a 5-pixel margin. At width 1000 the grid ends
    // at x 994, and x 995 to 999 stay empty.
    g.setRight(width() - 5 - 1);
    grid_->setGeometry(g);
    QRect s = bottom_strip_->geometry();
    s.setRight(width() - 5 - 1);
    // The strip stops above a kSummaryLine-high band and the 5-pixel margin; PlaceSummary then
    // puts the summary into that band.
    s.setBottom(height() - 5 - kSummaryLine - 1);
    bottom_strip_->setGeometry(s);
    // The preview window is a separate child lying over the frame, so it is moved to match.
    preview_window_->Reposition(s);
    PlaceSummary();
}

// Sets the window to the screen's available area unless it already covers it. A window the system
// has maximised does cover it, and is left alone.
void MainWindow::FillScreenUnlessMaximised() {
    const QScreen* s = screen();
    if (s == nullptr || isMinimized() || isFullScreen()) {
        return;
    }
    const QRect area = s->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.contains(area)) {
        return;
    }
    // The frame's margins stay outside the area.
    const QRect g = geometry();
    // Shrinks the area by the frame's margins so the frame, not the client rect, fills the screen.
    // With 8-pixel sides and a 30-pixel title on 1920x1040, the client spans x 8 to 1911 and y 30
    // to 1031.
    const QRect inside = area.adjusted(g.left() - frame.left(), g.top() - frame.top(),
                                       g.right() - frame.right(), g.bottom() - frame.bottom());
    // On a screen smaller than the least size the window still fits it.
    setMinimumSize(minimumSize().boundedTo(inside.size()));
    // geometry() excludes the frame, so setGeometry takes the inner rectangle computed above.
    setGeometry(inside);
}

// ---- mirroring ----

void MainWindow::MirrorControl(Control id) {
    // A control with no widget or no binding is left as it is.
    QWidget* w = control(static_cast<int>(id));
    const ControlBinding* b = Binding(id);
    if (w == nullptr || b == nullptr) {
        return;
    }
    // Setting a control from code never runs its change handler.
    const QSignalBlocker block(w);
    const editor::Controls& c = editor_->controls();
    if (b->box != nullptr) {
        const editor::ComboBox& box = c.*(b->box);
        auto* combo = static_cast<QComboBox*>(w);
        QStringList entries;
        // The editor's entries are GBK bytes, turned into QStrings before comparing.
        for (const std::string& e : box.entries) {
            entries << FromGbk(e);
        }
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) {
            shown << combo->itemText(i);
        }
        // The list is rebuilt only when its entries differ, so a plain selection change keeps the
        // existing items.
        if (shown != entries) {
            combo->clear();
            combo->addItems(entries);
        }
        // selection goes to the combo as given; -1 leaves nothing selected.
        combo->setCurrentIndex(box.selection);
        combo->setEnabled(box.enabled);
        return;
    }
    if (b->checked != nullptr) {
        // Radios and edits fall through so the shared enabled line below also applies to them.
        static_cast<QRadioButton*>(w)->setChecked(c.*(b->checked));
    }
    if (b->text != nullptr) {
        auto* e = static_cast<QLineEdit*>(w);
        const QString t = FromGbk(c.*(b->text));
        // An edit is rewritten only on a real difference, which keeps the caret where the user
        // left it.
        if (e->text() != t) {
            e->setText(t);
        }
    }
    w->setEnabled(b->enabled == nullptr || c.*(b->enabled));
}

// ---- EditorView ----

void MainWindow::CommitCellEditor() {
    // Does nothing when no cell editor is open. Focus goes back to the grid before the commit.
    if (grid_->openEditor() != nullptr) {
        grid_->setFocus(Qt::OtherFocusReason);
        grid_->CommitEditor();
    }
}

void MainWindow::OpenCellEditor(int row, int column) {
    grid_->OpenCellEditor(row, column);
}

void MainWindow::ContinueCellEditor(int row, int column) {
    grid_->ContinueCellEditor(row, column);
}

void MainWindow::RetypeCellEditor(int row, int column, std::string_view gbk_text) {
    // Reuses or opens the editor on that cell, replaces its text, and with end(false) moves the
    // caret to the end without selecting.
    if (CellEditor* edit = grid_->ContinueCellEditor(row, column)) {
        edit->setText(FromGbk(gbk_text));
        edit->end(false);
    }
}

// The call runs from the event loop after the current handler returns, not inside the caller's
// stack.
void MainWindow::PostCall(std::function<void()> call) {
    QMetaObject::invokeMethod(
        this, [call = std::move(call)] { call(); }, Qt::QueuedConnection);
}

void MainWindow::ControlChanged(Control id) {
    MirrorControl(id);
}

void MainWindow::ShowNote(std::string_view text) {
    constexpr int kNoteMs = 6000;
    // The note replaces the summary for 6 seconds. Starting another note restarts the timer.
    summary_->setText(FromGbk(text));
    note_timer_->start(kNoteMs);
}

void MainWindow::JobModifiedChanged(bool modified) {
    // Qt shows or hides the "*" at the "[*]" placeholder in the title.
    setWindowModified(modified);
}

void MainWindow::JobFileChanged(std::string_view utf8_path) {
    // The "*" shows while the job differs from the last file opened, saved or written.
    const QString name = QFileInfo(QString::fromStdString(std::string(utf8_path))).fileName();
    // For a path whose file name is job.prj the title becomes "job.prj[*] - " plus the program
    // name. With no path, only the program title and its placeholder are shown.
    setWindowTitle(name.isEmpty() ? QStringLiteral("QvprtTest[*]")
                                  : name + QStringLiteral("[*] - QvprtTest"));
}

void MainWindow::FocusControl(Control id) {
    if (QWidget* w = control(static_cast<int>(id))) {
        w->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::SetPreviewHeight(double millimetres) {
    if (preview_window_ != nullptr) {
        // Each preview call first checks that the strip exists.
        preview_window_->SetPreviewHeight(millimetres);
    }
}

void MainWindow::ShowSegments(const layout::CompiledJob& job) {
    if (preview_window_ != nullptr) {
        preview_window_->ShowSegments(job);
    }
    // The newest summary is always stored, so an active note's timeout shows the current summary,
    // not an older one.
    summary_text_ = FromGbk(printing::job_summary_text(job.summary));
    if (!note_timer_->isActive()) {
        summary_->setText(summary_text_);
    }
}

void MainWindow::StartPrintTimer(int ms) {
    // The timer is single-shot; the editor arms it again for each step.
    print_timer_->start(ms);
}

void MainWindow::StopPrintTimer() {
    print_timer_->stop();
}

// ---- StatusWindowPort ----

void MainWindow::SetStatusText(std::string_view text) {
    status_window_->SetStatusText(FromGbk(text));
}

void MainWindow::ShowStatus() {
    // The status window has no parent; raise() brings it in front of the main window.
    status_window_->show();
    status_window_->raise();
    // The print run blocks the event loop until it returns: let the window system map and expose
    // the status window now, or the user would see it only after the job was sent.
    QElapsedTimer waited;
    waited.start();
    // Events are processed until the window is exposed or 250 milliseconds pass, each round for at
    // most 10 milliseconds. User input is held back so no click can start another command during
    // the wait.
    while (status_window_->windowHandle() != nullptr &&
           !status_window_->windowHandle()->isExposed() && waited.elapsed() < 250) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    // repaint() paints now instead of waiting for the busy event loop.
    status_window_->repaint();
}

void MainWindow::HideStatus() {
    status_window_->hide();
}

void MainWindow::CloseStatus() {
    status_window_->CloseStatus();
}

bool MainWindow::StatusExists() {
    // Reports whether the status window is still open; after CloseStatus it is false.
    return !status_window_->closed();
}

void MainWindow::ShowContinueCancel(bool show) {
    status_window_->ShowContinueCancel(show);
}

void MainWindow::ShowCancelOnly(bool show) {
    status_window_->ShowCancelOnly(show);
}

int MainWindow::GetAnswer() {
    // The status window's answer is returned to the editor unchanged.
    return status_window_->GetAnswer();
}

void MainWindow::ShowProgress(std::string_view text, int done, int total) {
    status_window_->ShowProgress(FromGbk(text), done, total);
}

bool MainWindow::AutoContinue() {
    return status_window_->AutoContinue();
}

// ---- GridParent ----

void MainWindow::GridCursorMoved(int row, int column) {
    // The grid reports cursor moves in (row, column) order, and the editor keeps them as its
    // current cell.
    editor_->OnGridCursor(row, column);
}

void MainWindow::GridRowClicked(int row, int column) {
    editor_->OnRowClicked(row, column);
    // The strip's marker follows the current row at once, as the painter shows the current row.
    if (preview_window_ != nullptr) {
        // The strip is told the row the editor settled on, not the row that was clicked.
        preview_window_->ShowCurrentRow(editor_->current_row());
    }
}

int MainWindow::GridCanEditCell(int row, int column) {
    return editor_->OnCanEditCell(row, column);
}

void MainWindow::GridCellCommitted(int row, int column, const std::string& gbk, EditEnd how) {
    // Tab and Shift+Tab commit and move in one editor call, backwards for BackTab. Any other way
    // of ending the edit commits in place, and the editor is told whether it was Enter.
    if (how == EditEnd::Tab || how == EditEnd::BackTab) {
        editor_->CommitCellAndTab(row, column, gbk, how == EditEnd::BackTab);
    } else {
        editor_->CommitCell(row, column, gbk, how == EditEnd::Enter);
    }
}

std::pair<int, int> MainWindow::GridCellToEdit() {
    // The grid asks the editor which cell an edit key should open, instead of choosing one itself.
    return editor_->CellToEdit();
}

std::pair<int, int> MainWindow::GridTabCell(bool backwards) {
    return editor_->TabCell(backwards);
}

void MainWindow::GridClearCell() {
    editor_->ClearCurrentTextCell();
}

void MainWindow::GridAddRow() {
    editor_->AddRow();
}

QString MainWindow::GridCopyText() {
    // The copied text is UTF-8, not GBK: fromStdString reads its bytes as UTF-8.
    return QString::fromStdString(editor_->CopyRowsText());
}

void MainWindow::GridHeaderClicked(int column) {
    editor_->OnCheckColumnClick(column);
}

void MainWindow::GridTextRefused(int row, int column) {
    editor_->OnCellTextRefused(row, column);
}

void MainWindow::GridMenuItems(QMenu& menu) {
    // "撤销 Excel导入": the entries say which command they would take back or do again.
    auto title = [](const QString& verb, const std::string& name) {
        // With an empty name the entry is only the verb. Otherwise, for example, "撤销 Excel导入".
        return name.empty() ? verb : verb + QLatin1Char(' ') + FromGbk(name);
    };
    QAction* undo = menu.addAction(title(QStringLiteral("撤销"), editor_->UndoName()));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Each entry is enabled only while the editor has something to undo or redo.
    undo->setEnabled(editor_->CanUndo());
    connect(undo, &QAction::triggered, this, [this] { UndoOrRedo(true); });
    QAction* redo = menu.addAction(title(QStringLiteral("重做"), editor_->RedoName()));
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setEnabled(editor_->CanRedo());
    connect(redo, &QAction::triggered, this, [this] { UndoOrRedo(false); });
    menu.addSeparator();
}

void MainWindow::GridPaste(const QString& text) {
    // Pasted text goes to the editor as UTF-8 from toStdString, not through the GBK conversion
    // used for typed edits.
    editor_->PasteText(text.toStdString());
}

}  // namespace qvprt::ui
