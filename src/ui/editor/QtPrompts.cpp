/*
 * Carries out the editor's prompts as modal Qt dialogs parented to `owner_`. The message boxes are
 * built without standard buttons so that Chinese button texts can be added, and each is kept from
 * becoming too narrow. Open and save share one Choose routine, which turns the editor's
 * "|"-separated filter text into Qt name filters, widens the detail columns and supplies its own
 * folder wording. The symbol, serial and import prompts each run a dialog and return nothing or
 * false on cancel. ConfigureImport keeps `last_group_` across calls, so stored settings are
 * applied only when the kind of file changes, and it saves the settings after each accepted
 * import.
 */
#include "ui/editor/QtPrompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeView>

#include "compat/qt.h"
#include "ui/aids/ImportDialog.h"
#include "ui/aids/SerialNumberDialog.h"
#include "ui/aids/SymbolPickerDialog.h"
#include "ui/qt_text.h"

namespace qvprt::ui {

namespace {

QMessageBox::Icon ToQt(editor::MessageIcon icon) {
    // Icon::None, and any value not listed, falls through to NoIcon.
    switch (icon) {
        case editor::MessageIcon::Information:
            return QMessageBox::Information;
        case editor::MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case editor::MessageIcon::Question:
            return QMessageBox::Question;
        case editor::MessageIcon::Error:
            return QMessageBox::Critical;
        case editor::MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// "Title(*.ext)|*.ext|" pairs to Qt's name filters.
QStringList NameFilters(const QString& filter) {
    // The parts alternate between title and patterns. For "Text|*.txt;*.csv|", the split gives
    // "Text", "*.txt;*.csv" and a trailing empty part. Only pair 0–1 is taken, which yields "Text
    // (*.txt *.csv)". A title that already holds "(", as in "PDF(*.pdf)", is kept as it is.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // `i + 1 < size` drops a final part that has no pair, such as the empty part after the
    // trailing "|".
    for (qt_size i = 0; i + 1 < parts.size(); i += 2) {
        // A pair with an empty title, such as the one produced by "||", gives no filter.
        if (parts[i].isEmpty()) {
            continue;
        }
        QString name = parts[i].contains(QLatin1Char('('))
                           ? parts[i]
                           : parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        // Qt separates the patterns of one filter by spaces, where the texts use semicolons.
        out << name.replace(QLatin1Char(';'), QLatin1Char(' '));
    }
    return out;
}

}  // namespace

namespace {

// A short text makes a box so narrow that the title bar shortens its caption to "...": every box
// is at least this wide.
void KeepWide(QMessageBox& box) {
    constexpr int kLeastWidth = 260;
    // If the box's layout is not a grid, the box keeps its natural width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The spacer goes in a new row below everything else and spans every column, so it widens
        // the box without moving any content.
        grid->addItem(new QSpacerItem(kLeastWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

}  // namespace

void QtPrompts::ShowMessage(std::string_view text, std::string_view caption,
                            editor::MessageIcon icon) {
    // NoButton is passed, and buttons are added afterwards with Chinese texts instead of Qt's
    // standard ones.
    QMessageBox box(ToQt(icon), FromGbk(caption), FromGbk(text), QMessageBox::NoButton, owner_);
    KeepWide(box);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}

bool QtPrompts::AskYesNo(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::Question, FromGbk(caption), FromGbk(text), QMessageBox::NoButton,
                    owner_);
    KeepWide(box);
    QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    // Enter answers yes. Escape, or closing the box, counts as no, because `no` is the escape
    // button.
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    // Any outcome other than clicking `yes` reads as false.
    return box.clickedButton() == yes;
}

editor::Answer QtPrompts::AskYesNoCancel(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::Question, FromGbk(caption), FromGbk(text), QMessageBox::NoButton,
                    owner_);
    KeepWide(box);
    QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Escape and the title bar's close button both give Cancel, because `cancel` is the escape
    // button.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes) {
        return editor::Answer::Yes;
    }
    return box.clickedButton() == no ? editor::Answer::No : editor::Answer::Cancel;
}

namespace {

// Qt 6 asks its icon provider for a folder's kind under a context its Chinese catalogue lacks,
// so the list said "Folder"; the dialog's own context has the word.
class FileKinds : public QFileIconProvider {
  public:
    QString type(const QFileInfo& info) const override {
        // Only folders are relabelled; files keep the provider's usual description.
        if (info.isDir()) {
            return QCoreApplication::translate("QFileDialog", "Folder");
        }
        return QFileIconProvider::type(info);
    }
};

// Room for the longest name, kind and a whole date ("2026-12-13 19:47") in the detail view.
void WidenColumns(QFileDialog& dialog) {
    // The detail view is looked up by its object name; if the dialog has no such child, the
    // default widths stay.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr) {
        return;
    }
    const QFontMetrics fm(view->font());
    QHeaderView* header = view->header();
    header->setMinimumSectionSize(fm.horizontalAdvance(QStringLiteral("文件夹")) + 24);
    // The name column fits 28 'x' characters in the view's font.
    header->resizeSection(0, fm.horizontalAdvance(QString(28, QLatin1Char('x'))));
    header->resizeSection(1, fm.horizontalAdvance(QStringLiteral("1023.9 KiB")) + 16);
    header->resizeSection(2, fm.horizontalAdvance(QStringLiteral("qvk File")) + 24);
    // Each width is a sample text's advance plus padding, so the columns grow with the font.
    header->resizeSection(3, fm.horizontalAdvance(QStringLiteral("2026-12-13 19:47:00")) + 16);
}

}  // namespace

std::optional<std::string> QtPrompts::Choose(const editor::FileChooser& c, bool save) {
    // Declared before the dialog, it is destroyed after it, because the dialog keeps only a
    // pointer to the provider.
    FileKinds kinds;  // outlives the dialog
    QFileDialog dialog(owner_);
    dialog.setIconProvider(&kinds);
    dialog.resize(760, 460);
    WidenColumns(dialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog always requires an existing file; a save dialog does so only when
    // `must_exist` is set.
    dialog.setFileMode(c.must_exist || !save ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(FromGbk(c.filter)));
    if (!c.default_extension.empty()) {
        dialog.setDefaultSuffix(FromGbk(c.default_extension));
    }
    if (!c.initial_name.empty()) {
        dialog.selectFile(FromGbk(c.initial_name));
    }
    // The option is the negation of the chooser's flag.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !c.confirm_overwrite);
    // Cancel, or acceptance with no file selected, returns nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // The chosen path is returned in the local 8-bit file-name encoding, as QFile::encodeName
    // produces it.
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

std::optional<std::string> QtPrompts::ChooseOpenFile(const editor::FileChooser& chooser) {
    return Choose(chooser, false);
}

std::optional<std::string> QtPrompts::ChooseSaveFile(const editor::FileChooser& chooser) {
    return Choose(chooser, true);
}

std::optional<std::string> QtPrompts::ChooseSymbols() {
    // A new picker each time, so nothing is left over from the last run.
    SymbolPickerDialog picker(owner_);
    if (picker.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return picker.symbols();
}

std::optional<editor::SerialChoice> QtPrompts::ChooseSerial(const editor::SerialChoice& current) {
    // The dialog starts from the caller's current choice; on cancel, the caller keeps that choice
    // unchanged.
    SerialNumberDialog dialog(current, owner_);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.choice();
}

bool QtPrompts::ConfigureImport(importing::ImportSession& session) {
    // The settings last used for each kind of file live in the user's configuration; the
    // command line never reads them.
    const importing::PresetStore store;
    // Settings are remembered per file group, which is derived from the kind of sheet being
    // imported.
    const importing::FileGroup group = importing::file_group(session.sheet().kind);
    ImportDialog dialog(session, owner_, store);
    // Stored settings are applied only when the group differs from the last import in this run;
    // otherwise the dialog opens on the session's options as they stand.
    if (last_group_ != group) {
        if (const std::optional<importing::ImportPreset> last = store.LastUsed(group)) {
            dialog.ApplyPreset(*last);
        }
    }
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // The settings saved are the session's options as the dialog left them, plus the sheet name
    // when the sheet kind is Qet.
    importing::ImportPreset used;
    used.options = session.options();
    if (session.sheet().kind == files::SheetKind::Qet) {
        used.qet_sheet = session.sheet().sheet.name;
    }
    // `store` is const, so a second store on the same path does the write; nothing is saved when
    // the dialog is cancelled.
    importing::PresetStore(store.path()).SetLastUsed(group, used);
    // The group is remembered only after an accepted import.
    last_group_ = group;
    return true;
}

}  // namespace qvprt::ui
