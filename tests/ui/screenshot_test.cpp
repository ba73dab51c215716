// Writes the main window at 1280 x 800 with a few typed rows to a PNG in the build folder, for a
// person to hold against the template's layout.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "editor/editor_access.h"
#include "text/gbk.h"
#include "ui/aids/SerialNumberDialog.h"
#include "ui/build_dir.h"
#include "ui/editor/Application.h"
#include "ui/editor/QtPrompts.h"
#include "ui/preview/PreviewPicture.h"
#include "ui/preview/PreviewStrip.h"
#include "ui_helpers.h"

namespace qvprt::ui {
namespace {

// Types each text into the text cell of its own row, adding rows as needed.
void TypeRows(testing::Window& w, const QStringList& rows) {
    for (int i = 0; i < rows.size(); ++i) {
        if (w.grid()->model()->rowCount() <= i) {
            w.window->command(ID_ADD_ROW)->trigger();
        }
        w.ClickCell(i, editor::COL_TEXT);
        QVERIFY(w.Editor() != nullptr);
        testing::Type(w.Editor(), rows[i]);
        w.grid()->setFocus();
        w.grid()->CommitEditor();
        QCOMPARE(w.Cell(i, editor::COL_TEXT), rows[i]);
    }
}

void Save(testing::Window& w, const char* name) {
    QApplication::processEvents();
    const QString path = testing::build_path(QStringLiteral("qvprt-") + QString::fromLatin1(name) +
                                             QStringLiteral(".png"));
    const QImage shot = w.window->grab().toImage();
    QCOMPARE(shot.size(), QSize(1280, 800));
    QVERIFY(shot.save(path));
    qInfo("screenshot: %s", qPrintable(path));
}

class ScreenshotTest : public QObject {
    Q_OBJECT
  private slots:
    void mainWindowWithTypedRows() {
        testing::Window w;
        w.window->setWindowState(Qt::WindowNoState);
        w.window->resize(1280, 800);
        const QStringList rows = {QStringLiteral("L1-101"), QStringLiteral("电源 A相"),
                                  QStringLiteral("N-PE 接地"), QStringLiteral("KM1:13")};
        TypeRows(w, rows);
        Save(w, "main-window");
    }

    // The strip after 打印预览 and then two more typed rows and a changed one: it shows the job as
    // it is now, not as it was at the command.
    void previewAfterLaterEdits() {
        testing::Window w;
        w.window->setWindowState(Qt::WindowNoState);
        w.window->resize(1280, 800);
        TypeRows(w, {QStringLiteral("L1-101"), QStringLiteral("L1-102")});
        w.window->command(ID_PREVIEW)->trigger();
        TypeRows(w, {QStringLiteral("L1-101"), QStringLiteral("改 102"), QStringLiteral("新 103"),
                     QStringLiteral("新 104")});
        QApplication::processEvents();
        QCOMPARE(w.window->previewWindow()->picture()->previewLayout().segments().size(),
                 std::size_t{4});
        Save(w, "preview-after-edits");
    }

    // Shared samples taken in through the Excel导入 button, one shot each.
    void importedSamples() {
        const QString samples =
            qEnvironmentVariable("QVPRT_SAMPLES", QStringLiteral("../shared/samples"));
        if (!QFile::exists(samples + QStringLiteral("/spreadsheets/MANIFEST.tsv"))) {
            QSKIP("the shared samples are not on this machine");
        }
        const struct {
            const char* file;
            const char* shot;
            int rows;
        } cases[] = {
            {"xlsx-excel-cn-blanks-decimals.xlsx", "import-xlsx", 18},
            {"ods-libreoffice-types-merged-active-sheet2.ods", "import-ods", 8},
            {"csv-gbk-crlf-hanzi.csv", "import-csv", 1000},  // the grid is full there
        };
        for (const auto& c : cases) {
            testing::Window w;
            w.window->setWindowState(Qt::WindowNoState);
            w.window->resize(1280, 800);
            w.prompts.files.push_back(QFile::encodeName(samples + QStringLiteral("/spreadsheets/") +
                                                        QString::fromLatin1(c.file))
                                          .toStdString());
            w.window->command(ID_EXCEL_IMPORT)->trigger();
            QVERIFY(!w.prompts.unexpected);
            QCOMPARE(w.grid()->model()->rowCount(), c.rows);
            w.window->command(ID_PREVIEW)->trigger();
            Save(w, c.shot);
        }
    }

    // The message box of an over-long text shows its whole caption, and the serial dialog's radio
    // texts do not run into each other.
    void messageBoxAndSerialDialog() {
        testing::Window w;
        QtPrompts prompts(w.window.get());
        QTimer::singleShot(200, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            QVERIFY(box->grab().toImage().save(
                testing::build_path(QStringLiteral("qvprt-message-box.png"))));
            // Room for the caption beside the title bar's buttons.
            QVERIFY(box->width() >= 260);
            box->accept();
        });
        prompts.ShowMessage(text::gbk("输入内容超长！"), text::gbk("提示"),
                            editor::MessageIcon::None);

        SerialNumberDialog serial(editor::SerialChoice{}, w.window.get());
        serial.show();
        QApplication::processEvents();
        QVERIFY(serial.grab().toImage().save(
            testing::build_path(QStringLiteral("qvprt-serial-dialog.png"))));
        const QList<QRadioButton*> radios = serial.findChildren<QRadioButton*>();
        for (const QRadioButton* r : radios) {
            QVERIFY2(r->width() >= r->sizeHint().width(), qPrintable(r->text()));
            for (const QRadioButton* other : radios) {
                QVERIFY(r == other || !r->geometry().intersects(other->geometry()));
            }
        }
    }

    // 打印 over two segments that print clipped: the strip frames them in red, and the question
    // comes first; 否 makes the first of them current. The picture holds the window with the
    // question over it.
    void lastCheckBeforePrinting() {
        printing::SimPrinter printer;
        editor::testing::FakeClock clock;
        MainWindow window(printer, nullptr, &clock);
        window.setWindowState(Qt::WindowNoState);
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        editor::Editor& e = window.editor();
        const char* rows[] = {"L1-101", "FH1:Val_A", "N-PE", "0002-K16:13"};
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                e.AddRow();
            }
            e.OnRowClicked(i, editor::COL_TEXT);
            e.CommitCell(i, editor::COL_TEXT, text::gbk(rows[i]), false);
        }
        // Sizes a file may bring: too large for the 20 mm of rows 2 and 4.
        for (const int i : {1, 3}) {
            model::SegmentNode& n = *editor::testing::Records(e).at(i);
            n.auto_font = 0;
            n.font_size = 3;
        }
        e.MakeRowCurrent(0);
        window.command(ID_PREVIEW)->trigger();
        QString question;
        QTimer::singleShot(300, [&window, &question] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            question = box->text();
            QImage shot = window.grab().toImage();
            const QImage boxShot = box->grab().toImage();
            QPainter painter(&shot);
            painter.drawImage((shot.width() - boxShot.width()) / 2,
                              (shot.height() - boxShot.height()) / 2, boxShot);
            painter.end();
            QVERIFY(shot.save(testing::build_path(QStringLiteral("qvprt-last-check.png"))));
            for (QAbstractButton* b : box->buttons()) {
                if (b->text().startsWith(QStringLiteral("否"))) {
                    b->click();
                }
            }
        });
        window.command(ID_PRINT)->trigger();
        QCOMPARE(question, QStringLiteral("有2段内容超出段长（第2、4段），是否继续？"));
        QVERIFY(printer.jobs().empty());
        QCOMPARE(e.current_row(), 1);
    }

    // The open chooser as the window shows it, in Chinese: Qt's own texts come from its Chinese
    // translation, the first filter lists both kinds of file.
    void openDialogInChinese() {
        testing::Window w;
        QtPrompts prompts(w.window.get());
        editor::FileChooser chooser;
        chooser.filter =
            text::gbk("QVark 文件(*.qvu;*.qvk)|*.qvu;*.qvk|QVU(*.qvu)|*.qvu|QVK(*.qvk)|*.qvk|");
        chooser.default_extension = "qvu";
        chooser.must_exist = true;
        QStringList buttons;
        QTimer::singleShot(200, [&buttons] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            // A failed check below still closes the dialog: the test ends instead of waiting.
            struct Close {
                QFileDialog* d;
                ~Close() { d->reject(); }
            } const close{dialog};
            QApplication::processEvents();
            // Folders are 文件夹 and the date column shows whole dates.
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(view != nullptr);
            QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) > 0);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
            // Qt 5.15's file model takes "Folder" from a context its Chinese catalogue lacks.
            const QModelIndex first = view->model()->index(0, 2, view->rootIndex());
            QCOMPARE(first.data().toString(), QStringLiteral("文件夹"));
#endif
            const QString date = view->model()->index(0, 3, view->rootIndex()).data().toString();
            QVERIFY(view->header()->sectionSize(3) > view->fontMetrics().horizontalAdvance(date));
            QVERIFY(dialog->grab().toImage().save(
                testing::build_path(QStringLiteral("qvprt-open-dialog.png"))));
            for (const QPushButton* b : dialog->findChildren<QPushButton*>()) {
                buttons << b->text();
            }
        });
        QVERIFY(!prompts.ChooseOpenFile(chooser).has_value());
        const bool open_in_chinese =
            std::any_of(buttons.begin(), buttons.end(),
                        [](const QString& b) { return b.startsWith(QStringLiteral("打开")); });
        QVERIFY2(open_in_chinese, qPrintable(buttons.join(u',')));
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        // Qt 5.15's Chinese catalog (Debian 11) leaves the standard "Cancel" untranslated.
        QVERIFY2(buttons.contains(QStringLiteral("取消")), qPrintable(buttons.join(u',')));
#endif
    }

    // Symbols and both script marks, as the picker and the mark commands leave them in a cell,
    // shown in the grid from our font; the last row stays open in the cell editor.
    void gridWithSymbolsAndMarks() {
        testing::Window w;
        w.window->setWindowState(Qt::WindowNoState);
        w.window->resize(1280, 800);
        TypeRows(w, {QString::fromUtf16(u"\uE000PE 接地"), QString::fromUtf16(u"X\uE0512 Y\uE052a"),
                     QString::fromUtf16(u"\uE002\uE013 \uE020 \uE01F"),
                     QString::fromUtf16(u"220V \uE030 \uE02D \uE032"),
                     QString::fromUtf16(u"\uE040 \uE044\uE04B\uE04C")});
        w.window->command(ID_PREVIEW)->trigger();
        w.ClickCell(4, editor::COL_TEXT);
        QVERIFY(w.Editor() != nullptr);
        Save(w, "symbols-grid");
    }
};

}  // namespace
}  // namespace qvprt::ui

int main(int argc, char** argv) {
    qvprt::ui::Application app(argc, argv);
    qvprt::ui::ScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "screenshot_test.moc"
