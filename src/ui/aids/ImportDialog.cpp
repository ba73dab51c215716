/*
 * Lets the user set up an import on an ImportSession and previews what it would produce, with the
 * source sheet above and the planned rows below. The constructor builds the widgets, fills them
 * from the session and only then connects their signals. A user edit reaches OptionsChanged, which
 * reads every widget back through ReadOptions, hands the result to the session and redraws the
 * preview with ShowPlan. ShowOptions and ShowPlan write session state into the widgets. While they
 * do, showing_ is set so that the signals those writes emit do not feed half-updated state back
 * into the session. Presets replace the session's options through ApplyPreset but keep how the
 * file is read.
 */
#include "ui/aids/ImportDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "compat/qt.h"
#include "import/import_presets.h"
#include "import/import_view.h"
#include "ui/aids/ImportTableModels.h"
#include "ui/qt_text.h"
#include "ui/style.h"

namespace qvprt::ui {

using importing::ImportMode;
using importing::ImportPlan;

namespace {

// Items of the delimiter and encoding boxes, in the order of the enums.
const char* const kDelimiters[] = {"自动", "逗号", "分号", "制表符"};
const char* const kEncodings[] = {"自动",     "UTF-8",    "GBK",
                                  "UTF-16LE", "UTF-16BE", "西欧（Windows-1252）"};
// Column headings of the three template boxes of each end: first line, second line and repeat
// count.
const char* const kLineTitles[] = {"字段内容", "下行内容", "重复"};

// The parent takes ownership of the label, as with every widget created in this file.
QLabel* Label(const char* utf8, QWidget* parent) {
    return new QLabel(QString::fromUtf8(utf8), parent);
}

// Builds a read-only preview table. Rows have a fixed height of one text line plus 6 pixels, so
// long cell texts neither wrap nor change the row height.
QTableView* Table(QAbstractTableModel* model, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return view;
}

}  // namespace

ImportDialog::ImportDialog(importing::ImportSession& session, QWidget* parent,
                           importing::PresetStore store)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      session_(session),
      store_(std::move(store)) {
    // Window and Button share kWindowColor in every color group, and autoFillBackground makes the
    // dialog paint it.
    setWindowTitle(QStringLiteral("导入设置"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, QPalette::Window, kWindowColor);
    palette.setColor(QPalette::All, QPalette::Button, kWindowColor);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);

    file_ = new QLabel(this);
    // The path can be selected with the mouse for copying, but not edited.
    file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file_);

    auto* presets = new QHBoxLayout;
    presets->addWidget(Label("导入方案：", this));
    preset_box_ = new QComboBox(this);
    preset_box_->setMinimumContentsLength(24);
    preset_box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    presets->addWidget(preset_box_);
    auto* save = new QPushButton(QStringLiteral("保存方案..."), this);
    presets->addWidget(save);
    auto* defaults = new QPushButton(QStringLiteral("恢复默认"), this);
    presets->addWidget(defaults);
    note_ = new QLabel(this);
    // With stretch 1 the note takes the rest of the row. It shows the store's notes, or the
    // message when a save is refused.
    presets->addWidget(note_, 1);
    layout->addLayout(presets);

    auto* source = new QHBoxLayout;
    source->addWidget(Label("工作表：", this));
    sheet_box_ = new QComboBox(this);
    // As wide as the longest sheet name (Excel allows 31 characters), 12 at least.
    sheet_box_->setMinimumContentsLength(12);
    sheet_box_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    source->addWidget(sheet_box_);
    delimiter_label_ = Label("分隔符：", this);
    source->addWidget(delimiter_label_);
    delimiter_ = new QComboBox(this);
    for (const char* d : kDelimiters) {
        delimiter_->addItem(QString::fromUtf8(d));
    }
    source->addWidget(delimiter_);
    encoding_label_ = Label("编码：", this);
    source->addWidget(encoding_label_);
    encoding_ = new QComboBox(this);
    for (const char* e : kEncodings) {
        encoding_->addItem(QString::fromUtf8(e));
    }
    source->addWidget(encoding_);
    source->addStretch(1);
    source->addWidget(Label("起始行：", this));
    first_row_box_ = new QSpinBox(this);
    // Row numbers are 1-based here and cannot pass files::kMaxSheetRow.
    first_row_box_->setRange(1, files::kMaxSheetRow);
    source->addWidget(first_row_box_);
    layout->addLayout(source);

    sheet_model_ = new ImportSheetModel(this);
    sheet_view_ = Table(sheet_model_, this);
    sheet_view_->horizontalHeader()->setDefaultSectionSize(110);
    // Both tables get stretch 3, so they share the extra height equally.
    layout->addWidget(sheet_view_, 3);

    auto* markers = new QGroupBox(
        QStringLiteral("标记内容（{A}为A列的内容，可与文字组合，如“{B}:{C}”）"), this);
    auto* grid = new QGridLayout(markers);
    // Row 0 holds the headings in columns 1 to 3; column 0 is left for the end labels below.
    for (int line = 0; line < 3; ++line) {
        grid->addWidget(Label(kLineTitles[line], markers), 0, line + 1);
    }
    for (int end = 0; end < 2; ++end) {
        // The near end sits on grid row 1 and the far end on row 2. ShowPlan rewrites the text of
        // end_labels_[0] when both ends are on.
        end_labels_[end] = Label(end == 0 ? "每行：" : "另一端：", markers);
        grid->addWidget(end_labels_[end], end + 1, 0);
        for (int line = 0; line < 3; ++line) {
            auto* box = new QComboBox(markers);
            box->setEditable(true);
            // The boxes can be typed in, but typed text never becomes a list item. Only
            // FillTemplateLists decides the items.
            box->setInsertPolicy(QComboBox::NoInsert);
            // Typing "{B}" must stay "{B}", not complete to the entry "{B} 起点".
            box->setCompleter(nullptr);
            box->setMinimumContentsLength(10);
            templates_[end][line] = box;
            grid->addWidget(box, end + 1, line + 1);
        }
    }
    both_ends_ = new QCheckBox(QStringLiteral("两端（每行做两段标记，各有自己的内容）"), markers);
    grid->addWidget(both_ends_, 3, 1, 1, 1);
    sort_ = new QCheckBox(QStringLiteral("排序（W2在W10之前）"), markers);
    grid->addWidget(sort_, 3, 2);
    merge_ = new QCheckBox(QStringLiteral("合并相同（重复相加）"), markers);
    grid->addWidget(merge_, 3, 3);
    // The two line columns take twice the spare width of the repeat column.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(3, 1);
    error_ = new QLabel(markers);
    QPalette error_palette = error_->palette();
    error_palette.setColor(QPalette::WindowText, kRefusedText);
    error_->setPalette(error_palette);
    // The error spans all four grid columns. ShowPlan hides it while the session reports no error.
    grid->addWidget(error_, 4, 0, 1, 4);
    layout->addWidget(markers);

    auto* write = new QHBoxLayout;
    write->addWidget(Label("空行：", this));
    stop_blank_ = new QRadioButton(QStringLiteral("遇空行结束"), this);
    skip_blank_ = new QRadioButton(QStringLiteral("跳过空行"), this);
    // The group makes the two blank-row buttons exclusive. Its idClicked is connected at the end
    // of the constructor.
    auto* blank_group = new QButtonGroup(this);
    blank_group->addButton(stop_blank_);
    blank_group->addButton(skip_blank_);
    write->addWidget(stop_blank_);
    write->addWidget(skip_blank_);
    write->addSpacing(24);
    write->addWidget(Label("写入：", this));
    modes_ = new QButtonGroup(this);
    const struct {
        ImportMode mode;
        const char* text;
    } modes[] = {{ImportMode::Overwrite, "覆盖"},
                 {ImportMode::Replace, "替换"},
                 {ImportMode::Append, "追加"}};
    for (const auto& m : modes) {
        auto* b = new QRadioButton(QString::fromUtf8(m.text), this);
        // Each button's id is its ImportMode value, so checkedId and modeButton map between
        // buttons and modes.
        modes_->addButton(b, static_cast<int>(m.mode));
        write->addWidget(b);
    }
    write->addSpacing(12);
    summary_ = new QLabel(this);
    write->addWidget(summary_, 1);
    layout->addLayout(write);

    result_model_ = new ImportResultModel(this);
    result_view_ = Table(result_model_, this);
    result_view_->verticalHeader()->hide();
    result_view_->horizontalHeader()->setStretchLastSection(true);
    result_view_->setColumnWidth(ImportResultModel::SheetRow, 60);
    result_view_->setColumnWidth(ImportResultModel::GridRow, 60);
    result_view_->setColumnWidth(ImportResultModel::Line1, 180);
    result_view_->setColumnWidth(ImportResultModel::Line2, 180);
    result_view_->setColumnWidth(ImportResultModel::Repeat, 50);
    layout->addWidget(result_view_, 3);

    auto* bottom = new QHBoxLayout;
    totals_ = new QLabel(this);
    bottom->addWidget(totals_, 1);
    buttons_ = new QDialogButtonBox(this);
    ok_ = buttons_->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons_->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // The OK button answers Enter, and ShowPlan enables it only when the session has a plan.
    ok_->setDefault(true);
    bottom->addWidget(buttons_);
    layout->addLayout(bottom);

    // The order matters. The sheet list must be filled before ShowOptions selects the session's
    // sheet in it. The connections come after these calls, so filling the widgets cannot trigger
    // any handler.
    FillPresetList();
    FillSheetList();
    ShowOptions();
    ShowPlan();
    resize(920, 760);

    // activated comes only from a user's pick, so setCurrentIndex(-1) elsewhere applies nothing.
    // The bound check also covers -1. A box index equals a presets_ index because FillPresetList
    // adds both in the same order.
    connect(preset_box_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (i >= 0 && static_cast<std::size_t>(i) < presets_.size()) {
            ApplyPreset(presets_[static_cast<std::size_t>(i)]);
        }
    });
    connect(save, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, QStringLiteral("保存方案"), QStringLiteral("方案名称："),
                                  QLineEdit::Normal, preset_box_->currentText(), &ok);
        // ok is false when the input dialog is cancelled. In that case nothing is saved and the
        // note is left as it was.
        if (ok && !SavePreset(name)) {
            note_->setText(
                QStringLiteral("无法保存方案“%1”（名称为空或与内置方案同名）").arg(name));
        }
    });
    connect(defaults, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A single handler serves every option widget that needs no extra work before the options are
    // read back.
    auto changed = [this] { OptionsChanged(); };
    connect(sheet_box_, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
    connect(delimiter_, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
    connect(encoding_, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
    connect(sort_, &QCheckBox::toggled, this, changed);
    connect(merge_, &QCheckBox::toggled, this, changed);
    connect(first_row_box_, qOverload<int>(&QSpinBox::valueChanged), this, changed);
    for (auto& end : templates_) {
        for (QComboBox* box : end) {
            connect(box, &QComboBox::editTextChanged, this, changed);
            // An entry shows the column's first row beside its name; the template is the name.
            connect(box, qOverload<int>(&QComboBox::activated), this, [box](int i) {
                // Each item stores the bare name ("{A}") as its data, so picking "{A} 线号" leaves
                // "{A}" in the edit field.
                const QVariant name = box->itemData(i);
                if (name.isValid()) {
                    box->setEditText(name.toString());
                }
            });
        }
    }
    // The copy runs only when the user turns both ends on. When ShowOptions checks the box,
    // showing_ is already set. showing_ is raised during the copy so that each of the six
    // setEditText calls does not reach OptionsChanged with a half-copied far end. One
    // OptionsChanged call at the end covers them all.
    connect(both_ends_, &QCheckBox::toggled, this, [this](bool on) {
        if (on && !showing_) {
            // The far end starts as a copy of the near one: usually only one line differs.
            const bool was = showing_;
            showing_ = true;
            for (int line = 0; line < 3; ++line) {
                templates_[1][line]->setEditText(templates_[0][line]->currentText());
            }
            showing_ = was;
        }
        OptionsChanged();
    });
    // Clicks only: the plan's own choice, shown by setChecked, is no choice of the user's.
    connect(blank_group, &QButtonGroup::idClicked, this, [this](int) {
        blank_chosen_ = true;
        OptionsChanged();
    });
    connect(modes_, &QButtonGroup::idClicked, this, [this](int) {
        mode_chosen_ = true;
        OptionsChanged();
    });
}

ImportDialog::~ImportDialog() = default;

// Every button added to modes_ is a QRadioButton, which is what the static_cast relies on.
QRadioButton* ImportDialog::modeButton(ImportMode mode) const {
    return static_cast<QRadioButton*>(modes_->button(static_cast<int>(mode)));
}

// The built-in presets come first and the saved ones after, and preset_box_ gets one item per
// entry in the same order. The box is left with no current item, so no preset appears applied
// until the user picks one. The store's notes are converted with FromGbk and joined with a
// full-width semicolon.
void ImportDialog::FillPresetList() {
    presets_ = importing::builtin_presets();
    for (importing::ImportPreset& p : store_.Saved()) {
        presets_.push_back(std::move(p));
    }
    showing_ = true;
    preset_box_->clear();
    for (const importing::ImportPreset& p : presets_) {
        preset_box_->addItem(QString::fromStdString(p.name));
    }
    preset_box_->setCurrentIndex(-1);
    showing_ = false;
    QStringList notes;
    for (const std::string& n : store_.Notes()) {
        notes << FromGbk(n);
    }
    note_->setText(notes.join(QStringLiteral("；")));
}

// The preset supplies everything except o.read, which keeps the session's current reading
// settings. For QElectroTech projects the sheet is looked up by name. For example, with the names
// {"F1", "F2"} and qet_sheet "F2", the sheet is 1; a name that is not present gives -1. After
// SetOptions the sheet list is refilled before ShowOptions selects the session's sheet in it.
void ImportDialog::ApplyPreset(const importing::ImportPreset& preset) {
    importing::ImportOptions o = preset.options;
    // The file stays as it is read; a preset names a sheet only for QElectroTech projects.
    o.read = session_.options().read;
    if (session_.sheet().kind == files::SheetKind::Qet) {
        const auto& names = session_.sheet().sheet_names;
        const auto found = std::find(names.begin(), names.end(), preset.qet_sheet);
        o.read.sheet = found != names.end() ? static_cast<int>(found - names.begin()) : -1;
    }
    session_.SetOptions(o);
    FillSheetList();
    ShowOptions();
    ShowPlan();
}

// The options come from the widgets, so the preset holds what is on screen. For QElectroTech
// projects the sheet is kept by name, which ApplyPreset matches later. If the store refuses the
// preset, the preset list stays as it was.
bool ImportDialog::SavePreset(const QString& name) {
    importing::ImportPreset p;
    p.name = name.trimmed().toStdString();
    p.options = ReadOptions();
    if (session_.sheet().kind == files::SheetKind::Qet) {
        p.qet_sheet = sheet_box_->currentText().toStdString();
    }
    if (!store_.Save(p)) {
        return false;
    }
    FillPresetList();
    preset_box_->setCurrentText(QString::fromStdString(p.name));
    return true;
}

// Defaults for the current file's kind go through ApplyPreset, so the reading settings are kept.
// No preset stays selected afterwards.
void ImportDialog::RestoreDefaults() {
    importing::ImportPreset p;
    p.options = importing::kind_defaults(session_.sheet().kind);
    ApplyPreset(p);
    preset_box_->setCurrentIndex(-1);
}

// clear and addItem emit currentIndexChanged, which is connected to OptionsChanged. Without
// showing_, clearing the box would push sheet -1 into the session. ShowOptions selects the right
// item afterwards.
void ImportDialog::FillSheetList() {
    const files::SheetResult& r = session_.sheet();
    showing_ = true;
    sheet_box_->clear();
    for (const std::string& name : r.sheet_names) {
        sheet_box_->addItem(QString::fromStdString(name));
    }
    showing_ = false;
}

// Uses three columns when the sheet could not be read. Entry 0 of names and shown is an empty
// string, so each box offers a blank choice first.
void ImportDialog::FillTemplateLists() {
    // The columns the sheet has, as the templates name them; the text of each box stays.
    const bool ok = session_.sheet().ok();
    const files::Sheet& sheet = session_.sheet().sheet;
    const int columns = ok ? importing::sheet_columns(sheet) : 3;
    // Each column with its first row's text, "{A} 线号", which is usually its title.
    QStringList names{QString()}, shown{QString()};
    for (int c = 0; c < columns; ++c) {
        const QString name =
            QStringLiteral("{%1}").arg(QString::fromStdString(importing::column_letters(c)));
        // The first row's text is collapsed to single spaces and cut to 16 characters. For
        // example, "  线号 " in column 0 is shown as "{A} 线号".
        const QString title = ok && !sheet.rows.empty()
                                  ? QString::fromStdString(importing::cell_shown_text(
                                                               files::cell_at(sheet.rows[0], c)))
                                        .simplified()
                                        .left(16)
                                  : QString();
        names << name;
        shown << (title.isEmpty() ? name : name + QLatin1Char(' ') + title);
    }
    for (auto& end : templates_) {
        for (int line = 0; line < 3; ++line) {
            QComboBox* box = end[line];
            // A box is left alone when its item count and its last column entry already match. The
            // repeat box has one extra item, "1", after the columns. For example, with 5 columns
            // the names list has 6 entries, the repeat box has 7 items and its last column entry
            // is at index 5. Leaving a matching box untouched keeps from disturbing what the user
            // is typing.
            if (box->count() == names.size() + (line == 2 ? 1 : 0) &&
                box->itemText(box->count() - 1 - (line == 2 ? 1 : 0)) == shown.back()) {
                continue;
            }
            const QString text = box->currentText();
            box->clear();
            for (qt_size i = 0; i < names.size(); ++i) {
                box->addItem(shown[i], names[i]);
            }
            if (line == 2) {
                box->addItem(QStringLiteral("1"), QStringLiteral("1"));
            }
            // The typed text survives the rebuild even when it names a column that no longer
            // exists.
            box->setEditText(text);
        }
    }
}

// Writes the session's options into the widgets with showing_ raised, so none of these writes is
// read back. The sheet box can be changed only when there are at least two sheets. The delimiter
// and encoding controls are shown only for text files, and their indices are the enum values.
void ImportDialog::ShowOptions() {
    const importing::ImportOptions& o = session_.options();
    const files::SheetResult& r = session_.sheet();
    const bool text = session_.text_file();
    showing_ = true;
    file_->setText(QStringLiteral("文件：%1").arg(QString::fromStdString(session_.path())));
    sheet_box_->setCurrentIndex(r.sheet_index);
    sheet_box_->setEnabled(r.sheet_names.size() > 1);
    for (QWidget* w : {static_cast<QWidget*>(delimiter_label_), static_cast<QWidget*>(delimiter_),
                       static_cast<QWidget*>(encoding_label_), static_cast<QWidget*>(encoding_)}) {
        w->setVisible(text);
    }
    delimiter_->setCurrentIndex(static_cast<int>(o.read.delimiter));
    encoding_->setCurrentIndex(static_cast<int>(o.read.encoding));
    first_row_box_->setValue(o.first_row);
    FillTemplateLists();
    for (int end = 0; end < 2; ++end) {
        const bool used = static_cast<std::size_t>(end) < o.markers.size();
        // With only one marker, the disabled far-end boxes show the near end's template. The
        // repeat index is clamped to the last entry. For example, repeats {"{C}"} with two ends
        // shows "{C}" in both boxes.
        const importing::MarkerTemplate& t = o.markers[used ? static_cast<std::size_t>(end) : 0];
        const std::string& repeat =
            o.repeats.empty()
                ? std::string()
                : o.repeats[std::min(static_cast<std::size_t>(end), o.repeats.size() - 1)];
        templates_[end][0]->setEditText(QString::fromStdString(t.line1));
        templates_[end][1]->setEditText(QString::fromStdString(t.line2));
        templates_[end][2]->setEditText(QString::fromStdString(repeat));
    }
    both_ends_->setChecked(o.markers.size() > 1);
    sort_->setChecked(o.sort);
    merge_->setChecked(o.merge);
    // A blank-row rule or mode already present in the options counts as chosen, so ReadOptions
    // writes it back.
    blank_chosen_ = o.blank.has_value();
    mode_chosen_ = o.mode.has_value();
    showing_ = false;
}

importing::ImportOptions ImportDialog::ReadOptions() const {
    // Starts from the session's options, so fields without a widget carry over unchanged.
    importing::ImportOptions o = session_.options();
    o.read.sheet = sheet_box_->currentIndex();
    o.read.delimiter = static_cast<files::Delimiter>(delimiter_->currentIndex());
    o.read.encoding = static_cast<files::TextEncoding>(encoding_->currentIndex());
    o.first_row = first_row_box_->value();
    const int ends = both_ends_->isChecked() ? 2 : 1;
    // markers and repeats are resized to the number of ends, so turning both ends off drops the
    // far end's templates.
    o.markers.assign(static_cast<std::size_t>(ends), importing::MarkerTemplate{});
    o.repeats.assign(static_cast<std::size_t>(ends), std::string());
    for (int end = 0; end < ends; ++end) {
        o.markers[static_cast<std::size_t>(end)].line1 =
            templates_[end][0]->currentText().toStdString();
        o.markers[static_cast<std::size_t>(end)].line2 =
            templates_[end][1]->currentText().toStdString();
        o.repeats[static_cast<std::size_t>(end)] = templates_[end][2]->currentText().toStdString();
    }
    o.sort = sort_->isChecked();
    o.merge = merge_->isChecked();
    // Left unset until the user picks one, so that the next file's kind gives its own.
    if (blank_chosen_) {
        o.blank =
            stop_blank_->isChecked() ? importing::BlankRows::Stop : importing::BlankRows::Skip;
    }
    // checkedId is -1 while no mode button is checked, and o.mode is then left as it was.
    if (mode_chosen_ && modes_->checkedId() >= 0) {
        o.mode = static_cast<ImportMode>(modes_->checkedId());
    }
    return o;
}

// Remembers the sheet index from before SetOptions. The column lists are rebuilt when the sheet
// changed, for text files and for QElectroTech projects, because in those cases the new options
// can change the columns. The rebuild runs under showing_ because clear and setEditText emit
// editTextChanged.
void ImportDialog::OptionsChanged() {
    if (showing_) {
        return;
    }
    const int sheet = session_.sheet().sheet_index;
    session_.SetOptions(ReadOptions());
    if (session_.sheet().sheet_index != sheet || session_.text_file() ||
        session_.sheet().kind == files::SheetKind::Qet) {
        showing_ = true;
        FillTemplateLists();
        showing_ = false;
    }
    ShowPlan();
}

void ImportDialog::ShowPlan() {
    const std::optional<ImportPlan>& plan = session_.plan();
    const files::SheetResult& r = session_.sheet();
    const bool text = session_.text_file();
    showing_ = true;
    for (int line = 0; line < 3; ++line) {
        // The far-end boxes can be used only while both ends are on, and the near-end label
        // changes to match.
        templates_[1][line]->setEnabled(both_ends_->isChecked());
    }
    end_labels_[0]->setText(both_ends_->isChecked() ? QStringLiteral("一端：")
                                                    : QStringLiteral("每行："));
    if (text) {
        // "自动" says what it found; with no delimiter found every record is one cell.
        delimiter_->setItemText(
            0, QStringLiteral("自动（%1）")
                   .arg(QString::fromUtf8(r.delimiter == files::Delimiter::Auto
                                              ? "无"
                                              : kDelimiters[static_cast<int>(r.delimiter)])));
        encoding_->setItemText(
            0, QStringLiteral("自动（%1）")
                   .arg(QString::fromUtf8(kEncodings[r.encoding == files::TextEncoding::Auto
                                                         ? 1
                                                         : static_cast<int>(r.encoding)])));
    }
    if (plan) {
        // setChecked emits no idClicked, so showing the plan's choice leaves blank_chosen_ and
        // mode_chosen_ unchanged.
        stop_blank_->setChecked(plan->blank == importing::BlankRows::Stop);
        skip_blank_->setChecked(plan->blank == importing::BlankRows::Skip);
        modeButton(plan->mode)->setChecked(true);
    }
    showing_ = false;

    // Without a plan the end row is 0, and an unread sheet shows as null.
    sheet_model_->Show(r.ok() ? &r.sheet : nullptr, first_row_box_->value(),
                       plan ? plan->end_row : 0);
    result_model_->Show(plan ? &*plan : nullptr);
    summary_->setText(plan ? FromGbk(session_.summary()) : QString());
    totals_->setText(plan ? FromGbk(importing::plan_totals_text(*plan)) : QString());
    error_->setText(FromGbk(session_.error()));
    error_->setVisible(!session_.error().empty());
    // Accepting the dialog is possible only while the session has a plan.
    ok_->setEnabled(plan.has_value());
}

}  // namespace qvprt::ui
