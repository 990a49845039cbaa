/*
 * Drives both conversion pages, each described by a PageKind, through their flows with a scripted
 * engine that runs as a real child process. The flows cover listing files by drop or dialog,
 * renaming and formatting rows, converting one row or all, progress and the held result, failure
 * and retry, and unique output names. They also cover the output folder and its settings, the
 * cannot-write notice, and removing rows. Most tests run once per page through a "kind" column.
 * init gives each case fresh settings, a temporary folder whose "out" subfolder is stored as the
 * output folder, and a page-count answer of 12. Modal dialogs are answered by callbacks armed with
 * onNextModal before the action that opens them.
 */
#include "ConversionFormatDorpDown.h"
#include "ConversionFormatListItemWidget.h"
#include "ConversionFormatWidget.h"
#include "EngineFixture.h"
#include "IniFile.h"
#include "ImageWordButton.h"
#include "MessageBoxDialog.h"
#include "PageKind.h"
#include "PageSupport.h"
#include "PlainUserRights.h"
#include "RowTestSupport.h"
#include "UserInfoManage.h"
#include "WindowWaits.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace WorkspaceTest;

namespace {

// The engine receives output paths with native separators, so expected arguments are built the
// same way.
QString localOutput(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(folder + "/" + name);
}

// The same folder as PageSupport's default: the desktop plus "/Quorvane".
QString desktopOutputFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/Quorvane";
}

// Counts the turns of the event loop: a timer without interval fires once in each.
class LoopTurns
{
public:
    LoopTurns()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_count; });
        // Counting starts at construction, so the counts compare turns after that point.
        m_timer.start(0);
    }
    int count() const { return m_count; }

private:
    QTimer m_timer;
    int m_count = 0;
};

// Stands in a table for a folder of the test's own that takes files but cannot be read
// (mode 0300).
const QString kWriteOnly = QStringLiteral("<write-only>");

// A "kind" column with a row for each page.
void addPageRows()
{
    // One data row per page, named after the kind, for tests whose only column is the page.
    QTest::addColumn<const PageKind *>("kind");
    for (const PageKind *kind : bothPages())
        QTest::newRow(kind->name) << kind;
}

} // namespace

// Both conversion pages and their rows, every flow on each, converting with the stand-in
// engine as a real child process.
class ConversionPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        keepServicesOnLoopback();
        // No main window: the pages' confirmations run without parent and overlay.
        QVERIFY(UserInfoManage::instance()->mainWindow() == nullptr);
        // The engine is prepared once for all cases; cleanupTestCase removes its libraries at the
        // end.
        QVERIFY(m_engine.prepare());
    }

    void cleanupTestCase() { m_engine.removeLibraries(); }

    void init()
    {
        // Each case starts from empty settings, a fresh temporary folder and a stored output
        // folder inside it. That is why many cases can compare output paths with m_output.
        clearSettings();
        m_files.reset(new QTemporaryDir);
        m_output = m_files->filePath("out");
        // With the count answered as 12, every listed row is expected to read "12页".
        EngineFixture::answerPageCount("12");
        QVERIFY(m_files->isValid() && QDir().mkpath(m_output));
        writeConfigValue("convert", "FileConvertOutPutDir", m_output);
    }

    // What a failing row left of its dialogs goes, so that only that row fails; the page goes,
    // and with it every engine it started.
    void cleanup()
    {
        // The order matters: leftover dialogs first, so the page can be destroyed; then the page,
        // whose destruction must end every engine it started.
        ModalDriver::endWhatTheRowLeft();
        m_page.reset();
        QVERIFY2(EngineFixture::allEnginesEnd(), EngineStandIn::leftRunning);
    }

    void outputFolderAtStart_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<bool>("stored");
        for (const PageKind *kind : bothPages()) {
            QTest::addRow("%s, none stored: the desktop folder", kind->name) << kind << false;
            QTest::addRow("%s, stored one shown unchanged", kind->name) << kind << true;
        }
    }

    void outputFolderAtStart()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(bool, stored);
        // Removed first, so whether the page creates the desktop folder can be seen.
        QDir(desktopOutputFolder()).removeRecursively();
        const QString missing = m_files->filePath("missing");
        clearSettings();
        // A stored folder that does not exist, to show that the page displays it without creating
        // it.
        if (stored)
            writeConfigValue("convert", "FileConvertOutPutDir", missing);

        openPage(kind);
        const QString expected = stored ? missing : desktopOutputFolder();
        QCOMPARE(child<QLineEdit>(page(), "lineEdit_OutPutDir")->text(), expected);
        QCOMPARE(readConfigValue("convert/FileConvertOutPutDir"), expected);
        // The desktop folder exists only when the page had to make it, that is, when nothing was
        // stored.
        QCOMPARE(QFileInfo(desktopOutputFolder()).isDir(), !stored);
        QVERIFY(!QFileInfo::exists(missing));

        // An empty page shows its empty state (index 0), with convert-all hidden; the set-all
        // button exists only on the page with formats.
        QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), 0);
        QVERIFY(child<QWidget>(page(), "imgbtn_allconvert")->isHidden());
        QCOMPARE(child<ImageWordButton>(page(), "imgbtn_allconvert")->text(), QString("全部转换"));
        if (kind->hasFormats)
            QVERIFY(child<QWidget>(page(), "imgbtn_allsets")->isHidden());
        else
            QVERIFY(!child<QWidget>(page(), "imgbtn_allsets"));

        // A folder that is not there opens nothing.
        OpenedUrls opened;
        // Removed again so that the output folder named on the page is missing when the open
        // button is pressed.
        QDir(desktopOutputFolder()).removeRecursively();
        child<QPushButton>(page(), "btn_OpenOutPutDir")->click();
        QVERIFY(opened.urls.isEmpty());

        // The other page may change the shared folder; switching here shows it.
        writeConfigValue("convert", "FileConvertOutPutDir", m_output);
        // The page rereads the store rather than keeping the folder it read at start.
        kind->refreshOutputDir(page());
        QCOMPARE(child<QLineEdit>(page(), "lineEdit_OutPutDir")->text(), m_output);
    }

    void outputFolderShownIsUsedWhenSettingsCannotBeStored_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<bool>("full");
        for (const PageKind *kind : bothPages()) {
            QTest::addRow("%s, a folder in the file's place", kind->name) << kind << false;
            QTest::addRow("%s, the file at its bound", kind->name) << kind << true;
        }
    }

    // Nothing can be stored, or the default folder is refused: the folder the page shows is
    // still the one a row writes into, never the root of the file system.
    void outputFolderShownIsUsedWhenSettingsCannotBeStored()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(bool, full);
        clearSettings();
        QDir(desktopOutputFolder()).removeRecursively();
        // Two ways the store refuses: the file at its size bound, or a folder where the settings
        // file should be.
        if (full)
            fillSettingsToTheBound();
        else
            QVERIFY(QDir().mkpath(configFilePath())); // a folder in the settings file's place
        // Listing a row while nothing can be stored must still show the desktop folder and make
        // it, through rowOutputDir's fallback.
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        QCOMPARE(child<QLineEdit>(page(), "lineEdit_OutPutDir")->text(), desktopOutputFolder());
        kind->refreshOutputDir(page());
        QCOMPARE(child<QLineEdit>(page(), "lineEdit_OutPutDir")->text(), desktopOutputFolder());

        const QString output = "a" + kind->outputSuffix;
        EngineFixture::succeedWith(desktopOutputFolder() + "/" + output);
        const int runs = m_engine.conversions().size();
        kind->startConversion(row);
        QCOMPARE(m_engine.conversionsOnceAtLeast(runs + 1), runs + 1);
        // Argument 3 is the output path; it lies in the desktop folder, not in a folder taken from
        // an empty setting.
        QCOMPARE(m_engine.conversions().last().arguments.value(3),
                 localOutput(desktopOutputFolder(), output));
        QCOMPARE(resultPage(row), 3);
        QCOMPARE(kind->outputPath(row), desktopOutputFolder() + "/" + output);
    }

    void droppedTreeBecomesRows_data() { addPageRows(); }

    // Folders are searched at any depth for the files the page takes, hidden ones left out.
    void droppedTreeBecomesRows()
    {
        QFETCH(const PageKind *, kind);
        const QString tree = m_files->filePath("tree");
        // The mix covers case-insensitive suffixes, a second suffix after the wanted one, a file
        // without a suffix, hidden files, a hidden folder, and files nested two levels deep, for
        // both pages' suffixes.
        for (const char *name :
             {"a.pdf", "B.PDF", "notes.txt", "copy.pdf.bak", "noext", ".hidden.pdf", "sub/d.Pdf",
              "sub/deeper/e.pdf", ".dir/f.pdf", "a.DOCX", "b.xls", "c.docx.bak", ".hidden.doc",
              "sub/e.PptX", "sub/deep/f.xlsx", "sub/g.ppt", "h.XLSX"})
            QVERIFY(writeFile(tree + "/" + name));
        const QString single = m_files->filePath("single." + kind->sourceSuffix);
        const QString other = m_files->filePath("other." + kind->otherSuffix);
        QVERIFY(writeFile(single));
        QVERIFY(writeFile(other));

        openPage(kind);
        // An empty drop lists nothing, and the page stays on its empty state.
        dropUrls(page(), {});
        QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), 0);
        dropUrls(page(), {QUrl::fromLocalFile(tree), QUrl::fromLocalFile(single),
                          QUrl::fromLocalFile(other)});

        // Only these names pass: the hidden file and the files under ".dir" are left out, as are
        // "copy.pdf.bak" and "c.docx.bak", whose last suffix is "bak".
        const QStringList fromTree =
            kind->hasFormats ? QStringList{"a.pdf", "B.PDF", "sub/d.Pdf", "sub/deeper/e.pdf"}
                             : QStringList{"a.DOCX",          "b.xls",     "sub/e.PptX",
                                           "sub/deep/f.xlsx", "sub/g.ppt", "h.XLSX"};
        // Rows may be added over later turns of the event loop, so the count is awaited before it
        // is compared.
        waitUntil([&] { return kind->rowCount(page()) >= fromTree.size() + 1; });
        QCOMPARE(kind->rowCount(page()), fromTree.size() + 1);
        QStringList listed, expected;
        for (int i = 0; i < fromTree.size(); ++i) {
            listed << kind->filePath(kind->row(page(), i));
            expected << QDir(tree).filePath(fromTree.at(i));
        }
        // The walk's order is the file system's, so both lists are sorted before comparing; only
        // the single file's place after the tree is fixed.
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(kind->filePath(kind->row(page(), fromTree.size())), single);
        for (int i = 0; i <= fromTree.size(); ++i) {
            // Ids follow the listing order from 0, one for each row.
            QCOMPARE(kind->taskId(kind->row(page(), i)), i);
            QCOMPARE(shownPageCount(kind->row(page(), i)), QString("12页"));
        }
        QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), 1);
        QVERIFY(!child<QWidget>(page(), "imgbtn_allconvert")->isHidden());
        if (kind->hasFormats)
            QVERIFY(!child<QWidget>(page(), "imgbtn_allsets")->isHidden());

        // The same file dropped again is listed again, with a new id.
        dropUrls(page(), {QUrl::fromLocalFile(single)});
        // Ids are never reused within a page: the repeated file takes the next id, here the tree's
        // count plus one.
        waitUntil([&] { return kind->rowCount(page()) >= fromTree.size() + 2; });
        QCOMPARE(kind->rowCount(page()), fromTree.size() + 2);
        QCOMPARE(kind->taskId(kind->row(page(), fromTree.size() + 1)), fromTree.size() + 1);
    }

    void dropOfOtherFilesLeavesThePageEmpty_data() { addPageRows(); }

    void dropOfOtherFilesLeavesThePageEmpty()
    {
        QFETCH(const PageKind *, kind);
        const QString other = m_files->filePath("other." + kind->otherSuffix);
        QVERIFY(writeFile(other));
        openPage(kind);
        // Neither a file of the other page's sort nor a path that does not exist makes a row.
        dropUrls(page(), {QUrl::fromLocalFile(other), QUrl::fromLocalFile(m_files->filePath("x"))});
        QCOMPARE(kind->rowCount(page()), 0);
        QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), 0);
        QVERIFY(child<QWidget>(page(), "imgbtn_allconvert")->isHidden());
    }

    void rowShowsItsFile_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon"); // "" for none
        QTest::addColumn<QString>("pageAnswer");
        QTest::addColumn<QString>("pageLabel");
        const PageKind *pdf = pdfToFilePage();
        const PageKind *files = filesToPdfPage();
        const QString pdfIcon = "icon_pdf_to_file_pdf.png";
        const QString excelIcon = "icon_file_to_pdf_excel.png";
        const QString wordIcon = "icon_file_to_pdf_word.png";
        const QString powerPointIcon = "icon_file_to_pdf_ppt.png";
        // Each row gives the page, the file name, the icon expected, the page-count answer
        // scripted and the label expected; an empty answer means the script reports no count.
        QTest::newRow("PDF to file, capital PDF") << pdf << "report.PDF" << pdfIcon << "3"
                                                  << "3页";
        QTest::newRow("PDF to file, unknown count") << pdf << "a.pdf" << pdfIcon << "-1"
                                                    << "未知";
        QTest::newRow("PDF to file, no count") << pdf << "b.pdf" << pdfIcon << ""
                                               << "全部页";
        // The Excel icon wins on the PDF page too, since fileIconStyle tests "xls" before "pdf".
        QTest::newRow("PDF to file, excel first") << pdf << "x.xlsx" << excelIcon << "1"
                                                  << "1页";
        QTest::newRow("PDF to file, word") << pdf << "x.doc" << wordIcon << "1"
                                           << "1页";
        QTest::newRow("PDF to file, powerpoint") << pdf << "x.pptx" << powerPointIcon << "1"
                                                 << "1页";
        QTest::newRow("PDF to file, no icon") << pdf << "x.txt"
                                              << ""
                                              << "1"
                                              << "1页";
        // Suffixes are lower-cased before the icon is chosen, so "XLSX" gets the Excel icon.
        QTest::newRow("file to PDF, capital XLSX") << files << "sheet.XLSX" << excelIcon << "2"
                                                   << "2页";
        QTest::newRow("file to PDF, word") << files << "letter.docx" << wordIcon << "-1"
                                           << "未知";
        QTest::newRow("file to PDF, powerpoint") << files << "slides.pptx" << powerPointIcon << ""
                                                 << "全部页";
        // The file-to-PDF page offers no PDF icon, so a PDF file there gets none.
        QTest::newRow("file to PDF, no PDF icon here") << files << "paper.pdf"
                                                       << ""
                                                       << "1"
                                                       << "1页";
    }

    void rowShowsItsFile()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QString, pageAnswer);
        QFETCH(QString, pageLabel);
        const QString path = m_files->filePath(name);
        // 1536 bytes is 1.5 times 1024, which the size label shows as "1.50KB".
        QVERIFY(writeFile(path, QByteArray(1536, 'x')));
        // With an empty script the engine sends no page count, which the row shows as "全部页".
        EngineStandIn::setScript(pageAnswer.isEmpty() ? QStringList{}
                                                      : QStringList{"state [filepagenum]",
                                                                    "state pagenum=" + pageAnswer});
        const std::unique_ptr<QWidget> row = kind->makeRow();
        kind->setFilePath(row.get(), path);
        const QString styleSheet = child<QWidget>(row.get(), "widget_FileIcon")->styleSheet();
        // The first check ties "no icon expected" to an empty sheet; the second only bites when an
        // icon is expected, since every string contains "".
        QCOMPARE(styleSheet.isEmpty(), icon.isEmpty());
        QVERIFY(styleSheet.contains(icon));
        QCOMPARE(labelText(row.get(), "label_InputFileFormat"), QFileInfo(name).suffix());
        QCOMPARE(labelText(row.get(), "label_FileSize"), QString("1.50KB"));
        // Read at once, before the engine has answered, the count label still shows its reading
        // state.
        QCOMPARE(labelText(row.get(), "label_InputFilePages"), QString("读取中"));
        QCOMPARE(shownPageCount(row.get()), pageLabel);
        // The PDF page's rows start with the Word format until one is chosen.
        if (kind->hasFormats)
            QCOMPARE(kind->rowOutputSuffix(row.get()), QString(".docx"));
        else
            QCOMPARE(labelText(row.get(), "label_OutFileFormat"), QString("pdf"));
        // The output name starts as the source's name without its last suffix.
        QCOMPARE(labelText(row.get(), "label_OutputFileName"), QFileInfo(name).completeBaseName());
    }

    void longNamesAreElidedButKept_data() { addPageRows(); }

    void longNamesAreElidedButKept()
    {
        QFETCH(const PageKind *, kind);
        // Sixty characters, far wider than the kNameWidth of 200 pixels, so both labels must be
        // elided.
        const QString name = QString("很长的文件名").repeated(10);
        const QString path = m_files->filePath(name + "." + kind->sourceSuffix);
        QVERIFY(writeFile(path));
        const std::unique_ptr<QWidget> row = kind->makeRow();
        kind->setFilePath(row.get(), path);
        for (const char *label : {"label_InputFileName", "label_OutputFileName"}) {
            // U+2026, the ellipsis that Qt's elision puts in.
            QVERIFY(labelText(row.get(), label).endsWith(QChar(0x2026)));
            QVERIFY(labelText(row.get(), label).size() < name.size());
        }
        // The editor keeps the whole name, so a rename starts from it and not from the elided
        // text.
        QCOMPARE(child<QLineEdit>(row.get(), "lineEdit_EditName")->text(), name);
    }

    void roadOfConversions_data() { addPageRows(); }

    // Rows are renamed, given formats (where the page has them) and started, one on its own
    // and the rest all at once; each shows its progress and its result, and opens it.
    void roadOfConversions()
    {
        QFETCH(const PageKind *, kind);
        openPage(kind);
        QList<QUrl> urls;
        for (const char *name : {"a", "b", "c", "d"}) {
            const QString source = m_files->filePath(name + ("." + kind->sourceSuffix));
            QVERIFY(writeFile(source));
            urls << QUrl::fromLocalFile(source);
        }
        dropUrls(page(), urls);
        waitUntil([&] { return kind->rowCount(page()) >= 4; });
        QCOMPARE(kind->rowCount(page()), 4);
        QWidget *first = kind->row(page(), 0), *second = kind->row(page(), 1),
                *third = kind->row(page(), 2), *fourth = kind->row(page(), 3);
        // Page counts are awaited first, so the count engines are not mistaken for conversions
        // below.
        QVERIFY(pageCountsDone(kind));

        // The second row's output gets a new name; it is taken when the editor loses focus.
        child<QPushButton>(second, "btn_ChangeOutputFileName")->click();
        // Index 1 of the edit stack is the editor; a focus-out must switch back to index 0 and
        // take the text.
        QCOMPARE(child<QStackedWidget>(second, "stackedWidget_Edit")->currentIndex(), 1);
        child<QLineEdit>(second, "lineEdit_EditName")->setText("renamed");
        // A focus-out event is sent directly, so the test does not depend on real window focus on
        // the offscreen platform.
        QFocusEvent focusOut(QEvent::FocusOut);
        QApplication::sendEvent(child<QLineEdit>(second, "lineEdit_EditName"), &focusOut);
        QCOMPARE(child<QStackedWidget>(second, "stackedWidget_Edit")->currentIndex(), 0);
        QCOMPARE(labelText(second, "label_OutputFileName"), QString("renamed"));
        // An emptied name still converts, to the folder's bare suffix.
        child<QLineEdit>(fourth, "lineEdit_EditName")->setText("");

        // Conversions are counted from here, so only the runs of this flow are looked at.
        const int before = m_engine.conversions().size();
        auto *pdfPage = qobject_cast<PdfToFileWidget *>(page());
        // Only the PDF page has formats, so the format steps run for it alone.
        if (pdfPage)
            pdfPage->ClickAllSettingFormatSlot("png");
        // The third row's result: png on the PDF page, because it starts after the set-all to png;
        // pdf on the other page.
        const QString result = m_output + "/c." + (pdfPage ? "png" : "pdf"); // the third row's
        // "{output}" and a gate: each engine reports 37 percent and then waits at the gate until
        // release, so the rows can be checked mid-way.
        EngineFixture::succeedWith("{output}", 37, m_engine.awaitGate());
        // Started alone before convert-all, so the third row is already converting when the
        // set-alls below run.
        child<QPushButton>(third, "btn_ConvertReady")->click();
        QCOMPARE(statePage(third), 1);
        QVERIFY(child<QWidget>(third, "btn_ChangeOutputFileName")->isHidden());

        // For each source name, the conversion kind, the output name and the total argument count
        // expected.
        QMap<QString, QStringList> expected; // source name: kind, output, argument count
        if (pdfPage) {
            // A converting row's format popup is disabled, so its format cannot change under it.
            QVERIFY(!child<QWidget>(third, "widget_dropdown")->isEnabled());
            // Set-all passes a converting row by; a row chooses its own format in its popup.
            pdfPage->ClickAllSettingFormatSlot("txt");
            // An empty set-all format changes nothing: the rows keep the "txt" just set.
            pdfPage->ClickAllSettingFormatSlot("");
            auto *dropDown = child<ConversionFormatDorpDown>(first, "widget_dropdown");
            QTest::mouseClick(dropDown, Qt::LeftButton);
            // The popup's third item, which the expectations show as the Excel format for the
            // first row.
            QTest::mouseClick(dropDown->popup()->item(2), Qt::LeftButton);
            // The counts differ by kind: 13 arguments for Excel, 10 for text and 12 for pictures.
            // The file-to-PDF page always sends 17.
            expected["a"] = QStringList{"file2excel", "a.xlsx", "13"};
            expected["b"] = QStringList{"file2txt", "renamed.txt", "10"};
            expected["c"] = QStringList{"file2img", "c.png", "12"};
            // The emptied name gives an output of the bare suffix.
            expected["d"] = QStringList{"file2txt", ".txt", "10"};
        } else {
            expected["a"] = QStringList{"file2pdf", "a.pdf", "17"};
            expected["b"] = QStringList{"file2pdf", "renamed.pdf", "17"};
            expected["c"] = QStringList{"file2pdf", "c.pdf", "17"};
            expected["d"] = QStringList{"file2pdf", ".pdf", "17"};
        }
        // Each row's output suffix must already match its expected output before convert-all.
        const QList<QWidget *> rows = {first, second, third, fourth};
        for (int i = 0; i < rows.size(); ++i) {
            // Rows are keyed 'a' to 'd' by their position in the list.
            const QString output = expected.value(QString(QChar('a' + i))).at(1);
            QCOMPARE(kind->rowOutputSuffix(rows[i]), output.mid(output.lastIndexOf('.')));
        }

        // The third row is converting, and convert-all passes it by, so exactly four conversions
        // follow.
        emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
        QCOMPARE(m_engine.conversionsOnceAtLeast(before + 4), before + 4);
        QMap<QString, QStringList> bySource;
        // Rows start in no fixed order, so runs are keyed by their source's base name.
        for (const EngineRun &run : m_engine.conversions().mid(before)) {
            bySource[QFileInfo(run.arguments.value(2)).completeBaseName()] = run.arguments;
            // Every engine runs in the application's folder, whatever the test's current folder
            // is.
            QCOMPARE(QDir(run.workingDirectory).canonicalPath(),
                     QDir(applicationDir()).canonicalPath());
        }
        for (auto row = expected.begin(); row != expected.end(); ++row) {
            const QStringList arguments = bySource.value(row.key());
            const QString source = m_files->filePath(row.key() + "." + kind->sourceSuffix);
            // The first four arguments: an empty first one, the kind, the source and the native
            // output path.
            QCOMPARE(arguments.mid(0, 4), QStringList({"", row.value().at(0), source,
                                                       localOutput(m_output, row.value().at(1))}));
            // The whole argument count guards the arguments past the fourth as well.
            QCOMPARE(arguments.size(), row.value().at(2).toInt());
        }
        // The tail past the fifth argument is compared exactly for one row of each page.
        if (pdfPage)
            QCOMPARE(bySource.value("c").mid(5), QStringList({"", "png", "", "", "", "576", "3"}));
        else
            QCOMPARE(bySource.value("a").mid(5),
                     QStringList({"", "pdf", "", "", "", "", "", "1", "0", "0", "0", "0"}));

        // Held by the engine, every row shows the progress it reported.
        for (QWidget *row : rows) {
            // The fill is read once it has moved off zero, since the progress report arrives from
            // the engine's process.
            QVERIFY(QTest::qWaitFor([row] { return fill(row) != 0; }, kWaitMs));
            QCOMPARE(labelText(row, "label_ConvertProcess"), QString("37%"));
            // The fill runs from 0 to 5000 for 0 to 100 percent, so 37 percent is 37 times 50,
            // that is 1850.
            QCOMPARE(fill(row), 37 * 50);
        }
        // Releasing the gate lets all four engines finish successfully.
        QVERIFY(m_engine.release());
        // After the hold each row shows its result page, reads "100%" and drops its fill to 0;
        // renaming is offered again.
        for (QWidget *row : rows) {
            QCOMPARE(resultPage(row), 3);
            QCOMPARE(labelText(row, "label_ConvertProcess"), QString("100%"));
            // The fill is emptied once the row leaves the converting page.
            QCOMPARE(fill(row), 0);
            QVERIFY(!child<QWidget>(row, "btn_ChangeOutputFileName")->isHidden());
            if (pdfPage)
                QVERIFY(!child<QWidget>(row, "widget_dropdown")->isEnabled());
        }

        // Finished rows are not started again, by convert-all or by anyone.
        emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
        // Direct starts of a finished row are refused too, not only convert-all.
        kind->startConversion(third);
        // Time enough for any wrongly started engine to be counted.
        QTest::qWait(300);
        // Still four: neither convert-all nor the direct start added a run.
        QCOMPARE(m_engine.conversions().size(), before + 4);

        // Opening is recorded rather than done, so the order of the three urls can be compared.
        OpenedUrls opened;
        child<QPushButton>(third, "btn_OpenConvertedFile")->click();
        child<QPushButton>(third, "btn_OpenConvertedFolder")->click();
        child<QPushButton>(third, "btn_openSourceFile")->click();
        // Result file, output folder, then the source, in the order the buttons were clicked.
        QCOMPARE(opened.urls,
                 QList<QUrl>({QUrl::fromLocalFile(result), QUrl::fromLocalFile(m_output),
                              QUrl::fromLocalFile(m_files->filePath("c." + kind->sourceSuffix))}));
    }

    void progressFillsTheRow_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<int>("percent");
        // Expected fill out of 5000: percent times 50, so 1 gives 50 and 37 gives 1850.
        QTest::addColumn<int>("fill"); // of 5000
        for (const PageKind *kind : bothPages()) {
            QTest::addRow("%s, 1 %%", kind->name) << kind << 1 << 50;
            QTest::addRow("%s, 37 %%", kind->name) << kind << 37 << 1850;
            QTest::addRow("%s, 100 %%", kind->name) << kind << 100 << 5000;
        }
    }

    void progressFillsTheRow()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(int, percent);
        QFETCH(int, fill);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        // The engine runs until stopped, so only the progress invoked below moves the row.
        EngineFixture::runUntilStopped();
        kind->startConversion(row);
        // The progress slot is invoked directly, so the fill can be checked for any percent
        // without the engine's timing.
        QVERIFY(QMetaObject::invokeMethod(row, "ProcessStateSlot", Q_ARG(int, percent)));
        QCOMPARE(WorkspaceTest::fill(row), fill);
        QCOMPARE(labelText(row, "label_ConvertProcess"), QString("%1%").arg(percent));
    }

    void resultIsHeldFor600Milliseconds_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<bool>("succeeds");
        for (const PageKind *kind : bothPages()) {
            QTest::addRow("%s, success", kind->name) << kind << true;
            QTest::addRow("%s, failure", kind->name) << kind << false;
        }
    }

    void resultIsHeldFor600Milliseconds()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(bool, succeeds);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        // Both paths take about 300 ms before the result, and the success path reports 60 percent
        // first.
        if (succeeds)
            EngineFixture::succeedWith(m_output + "/a" + kind->outputSuffix, 60, "sleep 300");
        else
            EngineFixture::failAfter(300);
        kind->startConversion(row);
        // Timed from before the result came, however late this test looked.
        QElapsedTimer held;
        // The timer starts before the result arrives, so the measured hold cannot be shorter than
        // the real one.
        QVERIFY(waitForResult(row, &held));
        // Right after the result, the row still shows the converting page; that is the hold.
        QCOMPARE(statePage(row), 1);
        // A poll that comes after the result must not pull the fill back.
        QVERIFY(QMetaObject::invokeMethod(row, "ProcessStateSlot", Q_ARG(int, 40)));
        // At the result the fill stands full, 5000, and later polls cannot lower it.
        QCOMPARE(fill(row), 5000);
        QVERIFY(labelText(row, "label_ConvertProcess") != QString("40%"));
        // The row leaves the converting page once the hold is over.
        QVERIFY(QTest::qWaitFor([row] { return statePage(row) != 1; }, kWaitMs));
        // 500 rather than the 600 ms of kResultHoldMs, which leaves room for timer coarseness; a
        // shorter hold would fail.
        QVERIFY2(held.elapsed() >= 500, qPrintable(QString::number(held.elapsed())));
        // Page 3 is success, page 4 failure, as in RowPresentation::StatePage.
        QCOMPARE(statePage(row), succeeds ? 3 : 4);
        QCOMPARE(labelText(row, "label_ConvertProcess"), QString("100%"));
        QCOMPARE(fill(row), 0);
    }

    void failureAndRetry_data() { addPageRows(); }

    void failureAndRetry()
    {
        QFETCH(const PageKind *, kind);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        // The engine fails at once, so the row goes straight to its failed page after the hold.
        EngineFixture::failAfter(0);
        kind->startConversion(row);
        QCOMPARE(resultPage(row), 4);
        QCOMPARE(labelText(row, "label_ConvertFailed"), QString("失败"));
        // A failure for no known reason leaves the tooltip empty, from failureText.
        QCOMPARE(child<QWidget>(row, "status_page_ConvertFailed")->toolTip(), QString());
        // A failed row has no output path to open.
        QVERIFY(kind->outputPath(row).isEmpty());

        // Failed is final for convert-all and for a start from outside.
        const int runs = m_engine.conversions().size();
        // Both starts are refused on a failed row: it stays on page 4.
        emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
        kind->startConversion(row);
        QCOMPARE(statePage(row), 4);
        // What the retry will ask for: the page's own kind, or file2html once the format is
        // changed on the PDF page.
        QString retried = kind->conversionKind;
        QString output = m_output + "/a" + kind->outputSuffix;
        // On the PDF page a failed row's format can still be changed, and the change takes effect
        // for the retry.
        if (auto *pdfPage = qobject_cast<PdfToFileWidget *>(page())) {
            // The format may still change.
            QVERIFY(child<QWidget>(row, "widget_dropdown")->isEnabled());
            // A set-all reaches the failed row, unlike a converting one.
            pdfPage->ClickAllSettingFormatSlot("html");
            QCOMPARE(kind->rowOutputSuffix(row), QString(".html"));
            retried = "file2html";
            output = m_output + "/a.html";
        }
        // Long enough for a wrongly started engine to show in the count.
        QTest::qWait(200);
        QCOMPARE(m_engine.conversions().size(), runs);

        // The row's own retry starts it afresh.
        EngineFixture::succeedWith(output);
        // Only the row's own retry button restarts a failed row.
        child<QPushButton>(row, "btn_ConvertRetry")->click();
        QCOMPARE(resultPage(row), 3);
        QCOMPARE(m_engine.conversions().size(), runs + 1);
        // Argument 1 is the conversion kind, and it follows the changed format.
        QCOMPARE(m_engine.conversions().last().arguments.value(1), retried);
        QCOMPARE(kind->outputPath(row), output);
    }

    void failureForWantOfATempFolderSaysWhy_data() { addPageRows(); }

    // Where the engine's temporary folder cannot be made (the cache folder and the temp folder
    // lie below a file here), no engine starts, and the failed row says why.
    void failureForWantOfATempFolderSaysWhy()
    {
        QFETCH(const PageKind *, kind);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        // The count shown proves the page-count engine already ran before the temporary folders
        // are broken.
        QCOMPARE(shownPageCount(row), QString("12页"));
        const QString file = m_files->filePath("file");
        // A plain file: folders asked for below it cannot be made.
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        const QByteArray temp = qgetenv("TMPDIR");
        // Restores both variables when the case ends, even after a failed check, so later cases
        // get working temporary folders.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_CACHE_HOME", cache);
            qputenv("TMPDIR", temp);
        });
        // Both the cache folder and the system temporary folder now lie below a file.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(file + "/cache"));
        qputenv("TMPDIR", QFile::encodeName(file));
        EngineFixture::succeedWith(m_output + "/a" + kind->outputSuffix);
        const int runs = m_engine.conversions().size();

        kind->startConversion(row);
        QCOMPARE(resultPage(row), 4);
        QCOMPARE(labelText(row, "label_ConvertFailed"), QString("失败"));
        // The failed row says why in its tooltip, from failureText's NoTempFolder case.
        QCOMPARE(child<QWidget>(row, "status_page_ConvertFailed")->toolTip(),
                 QString("无法创建临时文件夹"));
        // No engine was started.
        QCOMPARE(m_engine.conversions().size(), runs);
    }

    void endingAConversionKillsTheEngine_data() { addPageRows(); }

    void endingAConversionKillsTheEngine()
    {
        QFETCH(const PageKind *, kind);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        // The engine never finishes, so only the end button stops it.
        EngineFixture::runUntilStopped();
        child<QPushButton>(row, "btn_ConvertReady")->click();
        // Exactly one engine runs, the conversion's, since the page count has already answered.
        QCOMPARE(EngineFixture::runningOnceAtLeast(1), 1);
        QVERIFY(child<QWidget>(row, "btn_ChangeOutputFileName")->isHidden());

        // Ending returns the row to ready with an empty fill and offers renaming and, on the PDF
        // page, the format again.
        child<QPushButton>(row, "btn_ConvertEnd_Converting")->click();
        QVERIFY2(EngineFixture::allEnginesEnd(), EngineStandIn::leftRunning);
        QCOMPARE(statePage(row), 0);
        QCOMPARE(fill(row), 0);
        QVERIFY(!child<QWidget>(row, "btn_ChangeOutputFileName")->isHidden());
        if (kind->hasFormats)
            QVERIFY(child<QWidget>(row, "widget_dropdown")->isEnabled());

        // An ended row can be started again like a fresh one.
        const int runs = m_engine.conversions().size();
        kind->startConversion(row);
        QCOMPARE(m_engine.conversionsOnceAtLeast(runs + 1), runs + 1);
        QCOMPARE(statePage(row), 1);
        // Going away with the page must not leave the engine running (see cleanup).
    }

    void restartDuringTheHoldDropsTheOldResult_data() { addPageRows(); }

    void restartDuringTheHoldDropsTheOldResult()
    {
        QFETCH(const PageKind *, kind);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        // Succeeds quickly, reporting 50 percent first, so the result arrives and its hold begins.
        EngineFixture::succeedWith(m_output + "/a" + kind->outputSuffix, 50);
        kind->startConversion(row);
        QVERIFY(waitForResult(row));
        // Marks the hold that began with this result, to wait for its end below.
        HoldOver oldHold;
        QCOMPARE(statePage(row), 1);
        // Ending during the hold takes the row back to ready at once.
        child<QPushButton>(row, "btn_ConvertEnd_Converting")->click();
        QCOMPARE(statePage(row), 0);

        // Started again at once: the old result's hold must neither show it nor end the
        // new engine when its 600 ms are up.
        EngineFixture::runUntilStopped();
        // A new conversion that never finishes, started while the old hold is still running.
        kind->startConversion(row);
        QCOMPARE(EngineFixture::runningOnceAtLeast(1), 1);
        // Once the old hold's time is up, the row must still be converting and its one engine
        // alive.
        QVERIFY(oldHold.wait());
        QCOMPARE(statePage(row), 1);
        QCOMPARE(EngineFixture::runningEngines(), 1);
    }

    void existingFilesAreNeverReplaced_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<QString>("format");    // empty: the page's own
        QTest::addColumn<QStringList>("there"); // names in the output folder
        QTest::addColumn<QString>("written");   // the name the row writes under
        for (const PageKind *kind : bothPages()) {
            const QString output = kind->outputSuffix;
            // "a" is taken, so the row writes "a(1)".
            QTest::addRow("%s, the file there", kind->name)
                << kind << QString() << QStringList{"a" + output} << "a(1)";
            QTest::addRow("%s, the next name there too", kind->name)
                << kind << QString() << QStringList{"a" + output, "a(1)" + output} << "a(2)";
            // A link that points nowhere still takes the name, and its missing target must not be
            // created.
            QTest::addRow("%s, a link to nowhere there", kind->name)
                << kind << QString() << QStringList{"link:a" + output} << "a(1)";
            // Only names of the output's own suffix count, so "a.txt" leaves "a" free.
            QTest::addRow("%s, a file of another format there", kind->name)
                << kind << QString() << QStringList{"a.txt"} << "a";
        }
        // A picture output is blocked by the picture of a page already there, "a-1.png", so the
        // row writes "a(1)".
        QTest::addRow("PDF to file, the picture of a page there")
            << pdfToFilePage() << "png" << QStringList{"a-1.png"} << "a(1)";
    }

    // A result never replaces a file its conversion did not make: the row writes under the
    // first free name beside the wanted one, and shows it.
    void existingFilesAreNeverReplaced()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(QString, format);
        QFETCH(QStringList, there);
        QFETCH(QString, written);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        QString suffix = kind->outputSuffix;
        // An empty format keeps the page's own output suffix.
        if (!format.isEmpty()) {
            qobject_cast<PdfToFileWidget *>(page())->ClickAllSettingFormatSlot(format);
            suffix = "." + format;
        }
        // The link's target, checked at the end to make sure nothing wrote through the link.
        const QString nowhere = m_files->filePath("nowhere");
        for (const QString &name : there) {
            // Entries prefixed "link:" become symbolic links to the missing target; the rest are
            // files holding "mine".
            if (name.startsWith("link:"))
                QVERIFY(QFile::link(nowhere, m_output + "/" + name.mid(5)));
            else
                QVERIFY(writeFile(m_output + "/" + name, "mine"));
        }

        // The engine is told to write under the free name, so the row's result path can be
        // compared.
        const QString output = m_output + "/" + written + suffix;
        EngineFixture::succeedWith(output);
        const int runs = m_engine.conversions().size();
        kind->startConversion(row);
        // The output label shows the free name as soon as the row starts.
        QCOMPARE(labelText(row, "label_OutputFileName"), written);
        QCOMPARE(resultPage(row), 3);
        QCOMPARE(m_engine.conversions().size(), runs + 1);
        // The engine itself is asked for the free name, not the wanted one.
        QCOMPARE(m_engine.conversions().last().arguments.value(3),
                 localOutput(m_output, written + suffix));
        QCOMPARE(kind->outputPath(row), output);
        // Files already there keep their content, "mine".
        for (const QString &name : there) {
            if (!name.startsWith("link:"))
                QCOMPARE(readFile(m_output + "/" + name), QByteArray("mine"));
        }
        // The dangling link was not followed.
        QVERIFY(!QFileInfo::exists(nowhere));
    }

    void rowsStartedTogetherTakeDifferentNames_data() { addPageRows(); }

    // Neither of two rows of one file has written its result when the other starts: the
    // name the first takes is reserved until its conversion ends, and free again after a
    // failure, which leaves no file.
    void rowsStartedTogetherTakeDifferentNames()
    {
        QFETCH(const PageKind *, kind);
        // Two rows of the same file, "a", both wanting "a" plus the suffix.
        QVERIFY(addRows(kind, {"a", "a"}));
        const QString suffix = kind->outputSuffix;
        // The wanted name is taken by a file on disk, so both rows must move on.
        QVERIFY(writeFile(m_output + "/a" + suffix, "mine"));
        // Both engines wait at the gate and then fail, so neither writes a file while the other
        // picks its name.
        EngineStandIn::setScript({m_engine.awaitGate(), "exit 1"});
        const int runs = m_engine.conversions().size();
        emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
        // Both conversions have started before either ends.
        QCOMPARE(m_engine.conversionsOnceAtLeast(runs + 2), runs + 2);
        QStringList asked;
        for (const EngineRun &run : m_engine.conversions().mid(runs))
            asked << run.arguments.value(3);
        // Rows start in no fixed order, so the names are sorted before comparing: one row got
        // "a(1)", the other "a(2)".
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, QStringList({localOutput(m_output, "a(1)" + suffix),
                                     localOutput(m_output, "a(2)" + suffix)}));
        QWidget *first = kind->row(page(), 0), *second = kind->row(page(), 1);
        // Which row got which name is not fixed, so the labels are compared as a set.
        QCOMPARE(QSet<QString>({labelText(first, "label_OutputFileName"),
                                labelText(second, "label_OutputFileName")}),
                 QSet<QString>({"a(1)", "a(2)"}));

        // Both fail, which releases their reserved names.
        QVERIFY(m_engine.release());
        QCOMPARE(resultPage(first), 4);
        QCOMPARE(resultPage(second), 4);
        // The retried row finds "a(1)" free again, since the failed run left no file.
        child<QPushButton>(second, "btn_ConvertRetry")->click();
        QCOMPARE(m_engine.conversionsOnceAtLeast(runs + 3), runs + 3);
        QCOMPARE(m_engine.conversions().last().arguments.value(3),
                 localOutput(m_output, "a(1)" + suffix));
        // The existing file is untouched throughout.
        QCOMPARE(readFile(m_output + "/a" + suffix), QByteArray("mine"));
    }

    void convertAllStartsRowsOverSeveralTurns_data() { addPageRows(); }

    // A row's start builds its form and its job: "全部转换" starts a few rows in each turn of
    // the event loop, so that the window answers while a long list starts. It starts every
    // row listed when it was pressed, and no row listed after.
    void convertAllStartsRowsOverSeveralTurns()
    {
        QFETCH(const PageKind *, kind);
        // Long enough that starting every row at once would take more than one turn.
        constexpr int rows = 100;
        QStringList names;
        for (int i = 0; i < rows; ++i)
            names << QString("r%1").arg(i);
        QVERIFY(addRows(kind, names));
        const QString late = m_files->filePath("late." + kind->sourceSuffix);
        QVERIFY(writeFile(late));
        // Engines never finish, so each started row stays converting and can be counted.
        EngineFixture::runUntilStopped();
        const int runs = m_engine.conversions().size();

        emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
        // Rows converting right after the press, before any later turn of the loop.
        const int startedInThePress = convertingRows(kind);
        // Added after the press, this row must not be started by it.
        kind->addRow(page(), late);
        // Fewer than all: the rest start in later turns.
        QVERIFY2(startedInThePress < rows, qPrintable(QString::number(startedInThePress)));
        // All listed rows do start in time, only spread over turns.
        QVERIFY(QTest::qWaitFor([&] { return convertingRows(kind) == rows; }, kWaitMs));
        QCOMPARE(m_engine.conversionsOnceAtLeast(runs + rows), runs + rows);
        // Index 100 is the late row, which stays ready.
        QCOMPARE(statePage(kind->row(page(), rows)), int(RowPresentation::ReadyPage));
        // Exactly 100 conversions, none for the late row.
        QCOMPARE(m_engine.conversions().size(), runs + rows);
    }

    void goneSourceFailsAtOnce_data() { addPageRows(); }

    // A file deleted after it was listed fails when the row starts, without an engine.
    void goneSourceFailsAtOnce()
    {
        QFETCH(const PageKind *, kind);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        // The source is removed after listing and counting, before the row starts.
        QVERIFY(QFile::remove(m_files->filePath("a." + kind->sourceSuffix)));
        EngineFixture::succeedWith(m_output + "/a" + kind->outputSuffix);
        const int runs = m_engine.conversions().size();
        // The row fails at once, without starting an engine.
        child<QPushButton>(row, "btn_ConvertReady")->click();
        QCOMPARE(statePage(row), 4);
        QCOMPARE(labelText(row, "label_ConvertFailed"), QString("失败"));
        // A retry fails the same way while the source is still gone.
        child<QPushButton>(row, "btn_ConvertRetry")->click();
        QCOMPARE(statePage(row), 4);
        QVERIFY(kind->outputPath(row).isEmpty());
        if (kind->hasFormats)
            QVERIFY(child<QWidget>(row, "widget_dropdown")->isEnabled());
        QTest::qWait(300);
        // Time for a wrongly started engine to be counted.
        QCOMPARE(m_engine.conversions().size(), runs);
        // No output was created for the missing source.
        QVERIFY(!QFileInfo::exists(m_output + "/a" + kind->outputSuffix));
    }

    void failedOpeningIsShown_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        for (const PageKind *kind : bothPages()) {
            // Each row gives the button to press and the message expected; some buttons sit on the
            // row, the output folder one on the page.
            QTest::addRow("%s, the result", kind->name) << kind << "btn_OpenConvertedFile"
                                                        << "无法打开文件";
            QTest::addRow("%s, the result's folder", kind->name)
                << kind << "btn_OpenConvertedFolder"
                << "无法打开文件夹";
            QTest::addRow("%s, the source", kind->name) << kind << "btn_openSourceFile"
                                                        << "无法打开文件";
            // The page's own button says the same as the row's folder button.
            QTest::addRow("%s, the output folder", kind->name) << kind << "btn_OpenOutPutDir"
                                                               << "无法打开文件夹";
        }
    }

    // The test's desktop can open nothing (the offscreen platform has no way to): each open
    // button says so in the message box, naming what it could not open.
    void failedOpeningIsShown()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(QString, button);
        QFETCH(QString, question);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        const QString output = m_output + "/a" + kind->outputSuffix;
        EngineFixture::succeedWith(output);
        kind->startConversion(row);
        QCOMPARE(resultPage(row), 3);
        // For each button, the path whose file name must end the message's explanation line.
        const QMap<QString, QString> opened = {
            {"btn_OpenConvertedFile", output},
            {"btn_OpenConvertedFolder", m_output},
            {"btn_openSourceFile", m_files->filePath("a." + kind->sourceSuffix)},
            {"btn_OpenOutPutDir", m_output}};

        QString shownQuestion, shownTips;
        bool okAlone = false;
        // Armed before the click, since the box opens inside it and blocks until answered.
        onNextModal([&](QWidget *modal) {
            shownQuestion = child<QLabel>(modal, "label")->text();
            shownTips = child<QLabel>(modal, "label_tips")->text();
            // OK must be visible and cancel hidden, as tell sets it.
            okAlone = child<QPushButton>(modal, "btn_ok")->isVisible() &&
                      !child<QPushButton>(modal, "btn_cancel")->isVisible();
            pressButton(modal, "btn_ok");
        });
        // Row buttons are looked for first; the page's button is found on the page.
        auto *pressed = child<QPushButton>(row, qPrintable(button));
        if (!pressed)
            pressed = child<QPushButton>(page(), qPrintable(button));
        QVERIFY(pressed);
        pressed->click();
        QCOMPARE(shownQuestion, question);
        // shownPath elides in the middle, so even a long path keeps its file name at the end.
        QVERIFY2(shownTips.endsWith(QFileInfo(opened.value(button)).fileName()),
                 qPrintable(shownTips));
        QVERIFY2(okAlone, "a notice has 确定 alone");
    }

    void pageCountEngineGoesWithItsRow_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<QString>("how");
        for (const PageKind *kind : bothPages()) {
            QTest::addRow("%s, page goes away", kind->name) << kind << "page";
            QTest::addRow("%s, row deleted", kind->name) << kind << "delete";
            QTest::addRow("%s, list cleared", kind->name) << kind << "clear";
        }
    }

    void pageCountEngineGoesWithItsRow()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(QString, how);
        // The engine never answers, so the page-count engine stays running until its row goes.
        EngineFixture::runUntilStopped(); // the page count never answers
        openPage(kind);
        const QString source = m_files->filePath("a." + kind->sourceSuffix);
        QVERIFY(writeFile(source));
        kind->addRow(page(), source);
        // Page index 1 is the list, shown once rows exist.
        kind->setPage(page(), 1);
        QCOMPARE(EngineFixture::runningOnceAtLeast(1), 1);
        // The label still reads the reading state, proving the count has not come.
        QCOMPARE(labelText(kind->row(page(), 0), "label_InputFilePages"), QString("读取中"));

        // Three removals: the whole page, one row deleted, or the list cleared; each must end the
        // engine.
        if (how == "page") {
            m_page.reset();
        } else {
            // Deleting and clearing both ask first; OK is pressed in the box.
            pressInNextModal("btn_ok");
            if (how == "delete")
                press(kind->row(page(), 0), "btn_DeleteItemReady");
            else
                emit child<ImageWordButton>(page(), "imgbutton_ClearList")->ClickButtonSignal();
            QCOMPARE(kind->rowCount(page()), 0);
        }
        // The engine ends with its row, whichever way the row went.
        QVERIFY2(EngineFixture::allEnginesEnd(), EngineStandIn::leftRunning);
        // Removing a row never removes its source file.
        QVERIFY(QFile::exists(source));
    }

    void progressOutsideAConversionIsIgnored_data() { addPageRows(); }

    void progressOutsideAConversionIsIgnored()
    {
        QFETCH(const PageKind *, kind);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        // Progress and result are sent to a ready row directly, as if from a stray engine.
        QVERIFY(QMetaObject::invokeMethod(row, "ProcessStateSlot", Q_ARG(int, 50)));
        QVERIFY(QMetaObject::invokeMethod(row, "ProcessResultSlot", Q_ARG(bool, true),
                                          Q_ARG(QString, m_output + "/x" + kind->outputSuffix)));
        // Waits past a hold such a result could have started.
        QVERIFY(HoldOver().wait());
        QCOMPARE(statePage(row), 0);
        // The row is untouched: ready page, its initial label text, empty fill and no output path.
        QCOMPARE(labelText(row, "label_ConvertProcess"), QString("0.0%"));
        QCOMPARE(fill(row), 0);
        QVERIFY(kind->outputPath(row).isEmpty());
    }

    // A folder of thousands of files is listed a slice at a time: the event loop runs between
    // slices, every row gets its count, a set-all format reaches rows not yet in view, and
    // the list clears at once.
    void largeFolderIsListedWithoutFreezing()
    {
        const int files = 1000;
        const QString folder = m_files->filePath("many");
        QVERIFY(QDir().mkpath(folder));
        // Names padded to four digits: 7 gives "0007", so the 1000 files sort in order.
        for (int i = 0; i < files; ++i)
            QVERIFY(QFile(QString("%1/%2.pdf").arg(folder).arg(i, 4, 10, QChar('0')))
                        .open(QIODevice::WriteOnly));
        // Made here, not through openPage, to use the PDF page's own methods below.
        auto *pdfPage = new PdfToFileWidget;
        m_page.reset(pdfPage);
        pdfPage->resize(1000, 640);
        pdfPage->show();

        int listedWhenTheLoopRan = -1;
        // Queued before the drop, this fires in the first turn of the loop after it and notes how
        // many rows were listed by then.
        QTimer::singleShot(0, this, [&] { listedWhenTheLoopRan = pdfPage->rowCount(); });
        dropUrls(pdfPage, {QUrl::fromLocalFile(folder)});
        QTRY_VERIFY_WITH_TIMEOUT(listedWhenTheLoopRan >= 0, kWindowWaitMs);
        // More than none but fewer than all at that first turn: the folder is listed in slices.
        QVERIFY2(listedWhenTheLoopRan > 0 && listedWhenTheLoopRan < files,
                 qPrintable(QString::number(listedWhenTheLoopRan)));
        // The page switches to its list with the first slice.
        QCOMPARE(child<QStackedWidget>(pdfPage, "stackedWidget")->currentIndex(), 1);

        // All 1000 rows arrive eventually.
        QVERIFY(QTest::qWaitFor([&] { return pdfPage->rowCount() >= files; }, kWaitMs));
        QCOMPARE(pdfPage->rowCount(), files);
        const QList<QuorvaneItemWidget *> rows = pdfPage->findChildren<QuorvaneItemWidget *>();
        QCOMPARE(rows.size(), files);
        // Every row's count has to come through, which may take several waits.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(rows.begin(), rows.end(), [](QuorvaneItemWidget *row) {
                    return row->pageCountText() == "12页";
                });
            },
            5 * kWaitMs));

        // Set while rows are still new, to check that the last row gets the format too.
        pdfPage->ClickAllSettingFormatSlot("txt");
        QuorvaneItemWidget *last = pdfPage->row(files - 1);
        // The last row has the last id, 999.
        QCOMPARE(last->taskId(), files - 1);
        QCOMPARE(child<ConversionFormatDorpDown>(last, "widget_dropdown")->format(),
                 QString("txt"));
        QCOMPARE(last->outputSuffix(), QString(".txt"));
        QCOMPARE(labelText(last, "label_InputFilePages"), QString("12页"));

        // How long clearing takes is measured by scripts/bench-files.sh.
        pressInNextModal("btn_ok");
        // Clearing empties the row count at once; the row widgets go later.
        pdfPage->on_MainBtn_ClearList_clicked();
        QCOMPARE(pdfPage->rowCount(), 0);
        // All row widgets are eventually destroyed.
        QVERIFY(QTest::qWaitFor(
            [&] { return pdfPage->findChildren<QuorvaneItemWidget *>().isEmpty(); }, kWaitMs));
    }

    void clearingDestroysTheRowsAFewATurn_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<bool>("closePage");
        for (const PageKind *kind : bothPages()) {
            QTest::addRow("%s", kind->name) << kind << false;
            QTest::addRow("%s, page closed at once", kind->name) << kind << true;
        }
    }

    // Clearing converting rows empties the list and ends their engines at once, while the
    // rows, each some eighty widgets, are hidden and destroyed over later turns of the event
    // loop, a few a turn: a long list must not hold the window while it goes. A page closed
    // meanwhile takes the rows still there with it.
    void clearingDestroysTheRowsAFewATurn()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(bool, closePage);
        // 12 converting rows, enough to see destruction spread over turns.
        const int count = 12;
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QString("r%1").arg(i);
        QVERIFY(addRows(kind, names));
        EngineFixture::runUntilStopped();
        emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
        // One engine runs for each row.
        QCOMPARE(EngineFixture::runningOnceAtLeast(count), count);

        QList<QWidget *> rows;
        for (int i = 0; i < count; ++i)
            rows << kind->row(page(), i);
        // Counting from before the clear, so each row's destruction can be stamped with its turn.
        const LoopTurns turns;
        QList<int> turnOfDestruction;
        // Each row's destruction records the turn it happened in.
        for (QWidget *row : rows)
            connect(row, &QObject::destroyed, this, [&] { turnOfDestruction << turns.count(); });

        // The clear asks first; OK is pressed.
        pressInNextModal("btn_ok");
        emit child<ImageWordButton>(page(), "imgbutton_ClearList")->ClickButtonSignal();
        QCOMPARE(kind->rowCount(page()), 0);
        QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), 0);
        // None is destroyed within the clear itself.
        QVERIFY(turnOfDestruction.isEmpty());
        // All are hidden at once, so the list looks empty right away.
        QVERIFY(
            std::all_of(rows.begin(), rows.end(), [](QWidget *row) { return row->isHidden(); }));

        // Closing the page now must take the remaining rows with it.
        if (closePage)
            m_page.reset();
        // Every row is destroyed either way.
        QVERIFY(QTest::qWaitFor([&] { return turnOfDestruction.size() == count; }, kWaitMs));
        if (!closePage) {
            // The most rows destroyed in any one turn.
            int most = 0;
            for (int turn : turnOfDestruction)
                most = std::max<int>(most, turnOfDestruction.count(turn));
            // At most a third of 12, that is 4 rows, in one turn.
            QVERIFY2(most <= count / 3, qPrintable(QString("%1 rows in one turn").arg(most)));
        }
        // The engines end even though the rows go later.
        QVERIFY2(EngineFixture::allEnginesEnd(), EngineStandIn::leftRunning);
        // Source files survive the clear.
        for (const QString &name : names)
            QVERIFY(QFile::exists(m_files->filePath(name + "." + kind->sourceSuffix)));
    }

    // Clearing, deleting a converting row or closing the page ends the engine and every
    // converter it started.
    void removingConvertingRowsEndsTheirWholeEngines_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<QString>("removal");
        for (const PageKind *kind : bothPages()) {
            QTest::addRow("%s, clear", kind->name) << kind << "clear";
            QTest::addRow("%s, delete", kind->name) << kind << "delete";
            QTest::addRow("%s, page closed", kind->name) << kind << "page closed";
        }
    }

    void removingConvertingRowsEndsTheirWholeEngines()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(QString, removal);
        QVERIFY(addRows(kind, {"a", "b"}));
        QVERIFY2(EngineFixture::allEnginesEnd(), EngineStandIn::leftRunning);
        // Each engine starts two children that live this long, and then sleeps as long itself.
        const QString life = QString::number(EngineStandIn::kUntilStoppedMs);
        // Each row thus has three processes, its engine and two children, so two rows make six.
        EngineStandIn::setScript({"child " + life, "child " + life, "sleep " + life});
        emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
        // All six are running before any removal.
        QCOMPARE(EngineFixture::runningOnceAtLeast(6), 6);

        if (removal == "clear") {
            pressInNextModal("btn_ok");
            emit child<ImageWordButton>(page(), "imgbutton_ClearList")->ClickButtonSignal();
        } else if (removal == "delete") {
            pressInNextModal("btn_ok");
            // Deleting the first row ends its three processes; the other row's three remain.
            press(kind->row(page(), 0), "btn_DeleteItem_Converting");
            // Checked at the bound, without the further wait of a failed QTRY_COMPARE.
            QCOMPARE(EngineFixture::runningOnceAtMost(3), 3);
            // The remaining row is now first, so index 0 is deleted again.
            pressInNextModal("btn_ok");
            press(kind->row(page(), 0), "btn_DeleteItem_Converting");
        } else {
            m_page.reset();
        }
        // Every process of both rows ended.
        QVERIFY2(EngineFixture::allEnginesEnd(), EngineStandIn::leftRunning);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("converting");
        for (const PageKind *kind : bothPages()) {
            QTest::addRow("%s, cancel keeps a ready row", kind->name)
                << kind << "btn_cancel" << false;
            QTest::addRow("%s, ok removes only that ready row", kind->name)
                << kind << "btn_ok" << false;
            QTest::addRow("%s, cancel keeps the row running", kind->name)
                << kind << "btn_cancel" << true;
            QTest::addRow("%s, close keeps the row running", kind->name)
                << kind << "btn_close" << true;
            QTest::addRow("%s, ok removes only that running row", kind->name)
                << kind << "btn_ok" << true;
        }
    }

    void deleteAsksFirst()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(QString, answer);
        QFETCH(bool, converting);
        // Three rows, of which the middle one, id 1, is deleted.
        QVERIFY(addRows(kind, {"a", "b", "c"}));
        QWidget *row = kind->row(page(), 1);
        if (converting) {
            EngineFixture::runUntilStopped();
            kind->startConversion(row);
            QCOMPARE(EngineFixture::runningOnceAtLeast(1), 1);
        }

        QString question;
        // The question is read and the answer given by the box callback.
        onNextModal([&](QWidget *modal) {
            if (auto *label = modal->findChild<QLabel *>("label"))
                question = label->text();
            pressButton(modal, answer);
        });
        // A converting row has its own delete button.
        press(row, converting ? "btn_DeleteItem_Converting" : "btn_DeleteItemReady");
        QCOMPARE(question, QString("确定删除吗？"));
        // Only OK removes; cancel or close keep the row.
        const bool removed = answer == "btn_ok";
        QCOMPARE(kind->rowCount(page()), removed ? 2 : 3);
        // A removed converting row ends its engine; a kept one keeps it running.
        if (converting)
            QCOMPARE(EngineFixture::runningOnceAtMost(removed ? 0 : 1), removed ? 0 : 1);
        QList<int> ids;
        for (int i = 0; i < kind->rowCount(page()); ++i)
            ids << kind->taskId(kind->row(page(), i));
        // Ids are not renumbered: deleting the middle row leaves 0 and 2.
        QCOMPARE(ids, removed ? QList<int>({0, 2}) : QList<int>({0, 1, 2}));
        // The source file stays on disk.
        QVERIFY(QFile::exists(m_files->filePath("b." + kind->sourceSuffix)));
    }

    void deletingTheLastRowEmptiesThePage_data() { addPageRows(); }

    void deletingTheLastRowEmptiesThePage()
    {
        QFETCH(const PageKind *, kind);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        pressInNextModal("btn_ok");
        // Deleting the only row returns the page to its empty state.
        press(row, "btn_DeleteItemReady");
        QCOMPARE(kind->rowCount(page()), 0);
        QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), 0);
        QVERIFY(child<QWidget>(page(), "imgbtn_allconvert")->isHidden());
        if (kind->hasFormats)
            QVERIFY(child<QWidget>(page(), "imgbtn_allsets")->isHidden());
        kind->addRow(page(), m_files->filePath("a." + kind->sourceSuffix));
        // A new row takes id 1: ids are not reused after deletion.
        QCOMPARE(kind->taskId(kind->row(page(), 0)), 1);
    }

    void clearAsksFirst_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<QString>("refusal");
        for (const PageKind *kind : bothPages()) {
            QTest::addRow("%s, cancelled, then confirmed", kind->name) << kind << "btn_cancel";
            QTest::addRow("%s, closed, then confirmed", kind->name) << kind << "btn_close";
        }
    }

    void clearAsksFirst()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(QString, refusal);
        QVERIFY(addRows(kind, {"a", "b"}));
        // Engines never finish, so both rows are converting while the clear is asked.
        EngineFixture::runUntilStopped();
        emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
        QCOMPARE(EngineFixture::runningOnceAtLeast(2), 2);

        auto *clear = child<ImageWordButton>(page(), "imgbutton_ClearList");
        QCOMPARE(clear->text(), QString("清空列表"));
        QString question;
        onNextModal([&](QWidget *modal) {
            if (auto *label = modal->findChild<QLabel *>("label"))
                question = label->text();
            pressButton(modal, refusal);
        });
        // A refused clear keeps both rows and their engines.
        emit clear->ClickButtonSignal();
        QCOMPARE(question, QString("确定清空吗？"));
        QCOMPARE(kind->rowCount(page()), 2);
        // Both engines still run after the refusal.
        QCOMPARE(EngineFixture::runningEngines(), 2);

        // Now confirmed.
        pressInNextModal("btn_ok");
        emit clear->ClickButtonSignal();
        QCOMPARE(kind->rowCount(page()), 0);
        QVERIFY2(EngineFixture::allEnginesEnd(), EngineStandIn::leftRunning);
        QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), 0);
        QVERIFY(child<QWidget>(page(), "imgbtn_allconvert")->isHidden());
        for (const char *name : {"a", "b"})
            QVERIFY(QFile::exists(m_files->filePath(name + ("." + kind->sourceSuffix))));

        // Ids continue after a clear: rows 0 and 1 went, the new one gets 2.
        kind->addRow(page(), m_files->filePath("a." + kind->sourceSuffix));
        QCOMPARE(kind->taskId(kind->row(page(), 0)), 2);
        emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
        QWidget *row = kind->row(page(), 0);
        // Once the start is seen, it must be the converting page.
        waitUntil([row] { return statePage(row) != 0; });
        QCOMPARE(statePage(row), 1); // a ready row starts
    }

    void addFilesByDialog_data() { addPageRows(); }

    void addFilesByDialog()
    {
        QFETCH(const PageKind *, kind);
        QStringList picked;
        QStringList names;
        for (const char *name : {"one", "two", "three"}) {
            // Quoted names, joined by spaces, let one file-name field select several files.
            names << QString("\"%1.%2\"").arg(name, kind->sourceSuffix);
            picked << m_files->filePath(name + ("." + kind->sourceSuffix));
            QVERIFY(writeFile(picked.last()));
        }
        openPage(kind);

        // A rejected dialog lists nothing and stores nothing.
        onNextModal([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
        QVERIFY(QMetaObject::invokeMethod(page(), "on_AddFileBtn_AddFile_clicked"));
        QCOMPARE(kind->rowCount(page()), 0);
        // Nothing remembered after a cancel.
        QVERIFY(readConfigValue("convert/openfilepath").isEmpty());
        QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), 0);

        QString startFolder;
        QStringList filters;
        // Reads the start and the filter, then picks the three files in the test's folder.
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            startFolder = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            dialog->setDirectory(m_files->path());
            // Typed into the dialog's own file-name field.
            child<QLineEdit>(dialog, "fileNameEdit")->setText(names.join(' '));
            static_cast<QDialog *>(dialog)->accept();
        });
        child<QPushButton>(page(), "AddFileBtn_AddFile")->click();
        // With nothing remembered, the dialog starts on the desktop.
        QCOMPARE(startFolder, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        QCOMPARE(filters, QStringList(kind->nameFilter));
        waitUntil([&] { return kind->rowCount(page()) >= 3; });
        QCOMPARE(kind->rowCount(page()), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(kind->filePath(kind->row(page(), i)), picked.at(i));
        // Only the first picked file is remembered.
        QCOMPARE(readConfigValue("convert/openfilepath"), picked.first());
        QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), 1);

        // The next dialog starts in the folder of the remembered file.
        onNextModal([&](QWidget *modal) {
            // The remembered file's folder is where the next dialog starts.
            if (auto *dialog = qobject_cast<QFileDialog *>(modal))
                startFolder = dialog->directory().absolutePath();
            qobject_cast<QDialog *>(modal)->reject();
        });
        emit child<ImageWordButton>(page(), "imgbutton_AddFile")->ClickButtonSignal();
        // The first picked file's folder, the test's temporary folder.
        QCOMPARE(startFolder, m_files->path());
    }

    void outputFolderButtons_data() { addPageRows(); }

    void outputFolderButtons()
    {
        QFETCH(const PageKind *, kind);
        openPage(kind);
        auto *shown = child<QLineEdit>(page(), "lineEdit_OutPutDir");
        const QString chosen = m_files->filePath("chosen");
        QVERIFY(QDir().mkpath(chosen));

        // A rejected folder dialog leaves the shown folder as it was.
        onNextModal([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
        child<QPushButton>(page(), "btn_ChangeOutPutDir")->click();
        // The folder stored in init.
        QCOMPARE(shown->text(), m_output);

        QString startFolder;
        // Notes the start, then chooses the new folder.
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            startFolder = dialog->directory().absolutePath();
            dialog->setDirectory(chosen);
            static_cast<QDialog *>(dialog)->accept();
        });
        child<QPushButton>(page(), "btn_ChangeOutPutDir")->click();
        // The dialog starts at the folder currently shown.
        QCOMPARE(startFolder, m_output);
        QCOMPARE(shown->text(), chosen);
        QCOMPARE(readConfigValue("convert/FileConvertOutPutDir"), chosen);

        OpenedUrls opened;
        // The first click opens the chosen folder.
        child<QPushButton>(page(), "btn_OpenOutPutDir")->click();
        // Removed, so the second click finds no folder.
        QVERIFY(QDir(chosen).removeRecursively());
        // A missing folder records nothing, so only one url is recorded.
        child<QPushButton>(page(), "btn_OpenOutPutDir")->click();
        QCOMPARE(opened.urls, QList<QUrl>({QUrl::fromLocalFile(chosen)}));
    }

    void changedFolderThatCannotBeTaken_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<QString>("chosen"); // "" for a folder of the test's own
        QTest::addColumn<QString>("question");
        for (const PageKind *kind : bothPages()) {
            // A system folder no one may write into.
            QTest::addRow("%s, a folder no one may write into", kind->name) << kind << "/proc"
                                                                            << "无法写入文件夹";
            // Replaced by writeOnlyFolder(), mode 0300: it takes files, but its entries cannot be
            // listed.
            QTest::addRow("%s, a folder that can be written but not read", kind->name)
                << kind << kWriteOnly << "无法写入文件夹";
            // An empty chosen folder means a writable folder of the test's own, refused because
            // the settings are full.
            QTest::addRow("%s, settings at their bound", kind->name) << kind << ""
                                                                     << "无法保存输出文件夹";
        }
    }

    // A folder that rows could not write into, or that the settings store refuses to keep, is
    // not taken: the user is told why, and the page and its rows keep the folder they had.
    void changedFolderThatCannotBeTaken()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(QString, chosen);
        QFETCH(QString, question);
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        // Settings are filled only in the bound case, after the row was listed.
        if (chosen.isEmpty()) {
            chosen = m_files->filePath("chosen");
            QVERIFY(QDir().mkpath(chosen));
            fillSettingsToTheBound();
        }
        // The marker is replaced by a real write-only folder.
        if (chosen == kWriteOnly)
            chosen = writeOnlyFolder();
        // The settings file's bytes, to show nothing was written when the folder is refused.
        const QByteArray settings = readFile(configFilePath());

        // Shared with the answer to a notice, which may still wait when the case ends.
        const auto shown = std::make_shared<QStringList>();
        // Chooses the folder and accepts, then arms a second callback for the notice that follows.
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            dialog->setDirectory(chosen);
            // The notice comes only after the folder dialog has closed.
            static_cast<QDialog *>(dialog)->accept();
            // The notice comes once the folder dialog has gone.
            onNextModal([shown](QWidget *notice) {
                // Anything other than a MessageBoxDialog is ignored.
                if (!qobject_cast<MessageBoxDialog *>(notice))
                    return;
                *shown << child<QLabel>(notice, "label")->text()
                       << child<QLabel>(notice, "label_tips")->text();
                pressButton(notice, "btn_ok");
            });
        });
        {
            // The user's rights apply only within this block.
            const PlainUserRights asAUser;
            child<QPushButton>(page(), "btn_ChangeOutPutDir")->click();
        }
        // First the message, then the explanation line.
        QCOMPARE(shown->value(0), question);
        if (question == "无法写入文件夹")
            QCOMPARE(shown->value(1), PageSupport::shownPath(chosen));
        // The page still shows the folder from init.
        QCOMPARE(child<QLineEdit>(page(), "lineEdit_OutPutDir")->text(), m_output);
        // The settings file is byte for byte as it was.
        QVERIFY(readFile(configFilePath()) == settings);

        // Rows keep converting into the old folder.
        const QString output = m_output + "/a" + kind->outputSuffix;
        EngineFixture::succeedWith(output);
        kind->startConversion(row);
        QCOMPARE(resultPage(row), 3);
        QCOMPARE(kind->outputPath(row), output);
    }

    void rowsDoNotStartIntoAFolderThatCannotBeWritten_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<QString>("folder");
        for (const PageKind *kind : bothPages()) {
            QTest::addRow("%s, a folder no one may write into", kind->name) << kind << "/proc";
            QTest::addRow("%s, a folder that can be written but not read", kind->name)
                << kind << kWriteOnly;
        }
    }

    // Converting every row into a folder no one may write into, or that takes files but whose
    // entries cannot be read (so that no result would be found there), starts none of them:
    // the rows stay ready, and the user is told once, naming the folder. Once the folder can
    // be written into, they convert.
    void rowsDoNotStartIntoAFolderThatCannotBeWritten()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(QString, folder);
        QVERIFY(addRows(kind, {"a", "b", "c"}));
        if (folder == kWriteOnly)
            folder = writeOnlyFolder();
        // Stored directly, not through the dialog, so only the rows' own check meets the folder.
        writeConfigValue("convert", "FileConvertOutPutDir", folder);
        const int runs = m_engine.conversions().size();

        QStringList notices;
        // Records message and explanation, then presses OK.
        const auto noteNotice = [&](QWidget *modal) {
            notices << child<QLabel>(modal, "label")->text() + " " +
                           child<QLabel>(modal, "label_tips")->text();
            pressButton(modal, "btn_ok");
        };
        // The first notice is answered by this callback.
        onNextModal(noteNotice);
        {
            const PlainUserRights asAUser;
            emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
            // Waits for the one notice.
            QVERIFY(QTest::qWaitFor([&] { return !notices.isEmpty(); }, kWaitMs));
            // A second notice would be on its way by now.
            onNextModal(noteNotice, 1000);
            // Long enough for a second notice, armed above with a 1000 ms limit, to arrive and be
            // recorded.
            QTest::qWait(1500);
        }
        // Exactly one notice, naming the folder.
        QCOMPARE(notices, QStringList("无法写入文件夹 " + PageSupport::shownPath(folder)));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(statePage(kind->row(page(), i)), 0);
        QCOMPARE(m_engine.conversions().size(), runs);

        // The stored folder is writable again.
        writeConfigValue("convert", "FileConvertOutPutDir", m_output);
        QWidget *row = kind->row(page(), 0);
        EngineFixture::succeedWith(m_output + "/a" + kind->outputSuffix);
        kind->startConversion(row);
        QCOMPARE(resultPage(row), 3);
        // A writable folder brings no new notice.
        QVERIFY(notices.size() == 1);
    }

    void convertAllTellsOnceWhileItsRowsStartAfterTheNotice_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        for (const PageKind *kind : bothPages())
            QTest::newRow(kind->name) << kind;
    }

    // Converting every row starts the rows a slice at a time, so that on a busy machine, or
    // with a long list, the user answers the notice before the last rows have found that
    // their folder cannot be written into: they are still part of the one action, told once.
    void convertAllTellsOnceWhileItsRowsStartAfterTheNotice()
    {
        QFETCH(const PageKind *, kind);
        const int rows = 100;
        openPage(kind);
        // 100 rows, so convert-all needs many turns to start them all.
        for (int i = 0; i < rows; ++i) {
            const QString path = m_files->filePath(QString("%1.%2").arg(i).arg(kind->sourceSuffix));
            QVERIFY(writeFile(path));
            kind->addRow(page(), path);
        }
        // Page index 1 shows the list.
        kind->setPage(page(), 1);
        QCOMPARE(kind->rowCount(page()), rows);
        // A write-only folder refuses every row.
        const QString folder = writeOnlyFolder();
        writeConfigValue("convert", "FileConvertOutPutDir", folder);

        // Shared with the answers, which may still wait when the case ends.
        const auto notices = std::make_shared<QStringList>();
        // -1 until the first notice is answered; then the number of rows started by that time.
        const auto startedWhenAnswered = std::make_shared<int>(-1);
        // Answers every notice and records each.
        noteEveryNotice(notices, startedWhenAnswered);
        // The user's rights hold until the case ends.
        const PlainUserRights asAUser;
        emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
        // Waits until all rows have been started.
        QVERIFY(QTest::qWaitFor([&] { return startedRows() == rows; }, kWaitMs));
        // The notice was answered while rows were still starting, so the rows after it had to be
        // kept quiet by the guard.
        QVERIFY2(*startedWhenAnswered >= 0 && *startedWhenAnswered < rows,
                 "the notice was answered before the last rows started");
        // A notice that the last rows told would show in the next turn of the event loop.
        QTest::qWait(200);
        // Still a single notice for the whole action.
        QCOMPARE(*notices, QStringList("无法写入文件夹 " + PageSupport::shownPath(folder)));
        for (int i = 0; i < rows; ++i)
            QCOMPARE(statePage(kind->row(page(), i)), 0);
    }

    void rowStartedAloneTellsEachTime_data()
    {
        QTest::addColumn<const PageKind *>("kind");
        QTest::addColumn<bool>("convertAllFirst");
        for (const PageKind *kind : bothPages()) {
            QTest::addRow("%s, rows alone", kind->name) << kind << false;
            QTest::addRow("%s, after a convert-all that told", kind->name) << kind << true;
        }
    }

    // A row started on its own is an action of its own: each one started into a folder that
    // cannot be written into tells the user, however often a row alone or a convert-all that
    // has ended told it before.
    void rowStartedAloneTellsEachTime()
    {
        QFETCH(const PageKind *, kind);
        QFETCH(bool, convertAllFirst);
        QVERIFY(addRows(kind, {"a", "b"}));
        const QString folder = writeOnlyFolder();
        writeConfigValue("convert", "FileConvertOutPutDir", folder);

        // Shared with the answers, which may still wait when the case ends.
        const auto notices = std::make_shared<QStringList>();
        // -1 throwaway for the start count, which this case does not read.
        noteEveryNotice(notices, std::make_shared<int>(-1));
        const PlainUserRights asAUser;
        int told = 0;
        // In the second variant a convert-all tells first, and its guard is gone once every row
        // has started.
        if (convertAllFirst) {
            emit child<ImageWordButton>(page(), "imgbtn_allconvert")->ClickButtonSignal();
            // Every row started: the convert-all has ended.
            QVERIFY(QTest::qWaitFor([&] { return startedRows() == 2 && notices->size() == 1; },
                                    kWaitMs));
            // One notice so far.
            told = 1;
        }
        // Each row started alone tells again.
        for (int i = 0; i < 2; ++i) {
            kind->startConversion(kind->row(page(), i));
            ++told;
            // One more notice for each row started alone.
            QVERIFY2(QTest::qWaitFor([&] { return notices->size() == told; }, kWaitMs),
                     qPrintable(QString("row %1 started alone told nothing").arg(i)));
        }
        // Every notice named the same folder.
        QCOMPARE(notices->count("无法写入文件夹 " + PageSupport::shownPath(folder)), told);
    }

    void setAllNeedsTheMainWindow()
    {
        const PageKind *kind = pdfToFilePage();
        QWidget *row = singleRow(kind);
        QVERIFY(row);
        // Returns at once: no main window, no dialog.
        qobject_cast<PdfToFileWidget *>(page())->on_btn_AllSets_clicked();
        // No modal dialog was opened.
        QVERIFY(!QApplication::activeModalWidget());
        // The row keeps the page's default format.
        QCOMPARE(kind->rowOutputSuffix(row), QString(".docx"));
    }

private:
    QWidget *page() const { return m_page.get(); }

    // The previous page, if any, is destroyed when m_page takes the new one.
    void openPage(const PageKind *kind) { m_page = kind->makePage(); }

    // Answers every notice that comes until the case ends, noting it down, and how many rows
    // had started when the first one was answered.
    void noteEveryNotice(const std::shared_ptr<QStringList> &notices,
                         const std::shared_ptr<int> &startedWhenAnswered)
    {
        onNextModal(
            [this, notices, startedWhenAnswered](QWidget *modal) {
                // The start count is noted at the first notice only.
                if (notices->isEmpty())
                    *startedWhenAnswered = startedRows();
                *notices << child<QLabel>(modal, "label")->text() + " " +
                                child<QLabel>(modal, "label_tips")->text();
                pressButton(modal, "btn_ok");
                // Re-arms itself, so every later notice is answered as well.
                noteEveryNotice(notices, startedWhenAnswered);
            },
            kWaitMs);
    }

    // The rows of the page whose start has built their form.
    int startedRows() const
    {
        int started = 0;
        for (QWidget *child : page()->findChildren<QWidget *>()) {
            const bool isRow = qobject_cast<QuorvaneItemWidget *>(child) ||
                               qobject_cast<ConverterItemWidget *>(child);
            // A row counts as started once its form holds a "stackedWidget".
            if (isRow && child->findChild<QStackedWidget *>("stackedWidget"))
                ++started;
        }
        return started;
    }

    // A page of kind listing a file of each name, of the sort the page takes; false unless
    // every row has its page count.
    bool addRows(const PageKind *kind, const QStringList &names)
    {
        openPage(kind);
        for (const QString &name : names) {
            const QString path = m_files->filePath(name + "." + kind->sourceSuffix);
            // Existing files are reused, so two names alike make two rows of one file.
            if (!QFile::exists(path) && !writeFile(path))
                return false;
            kind->addRow(page(), path);
        }
        // Index 1 of the page's stack is the list.
        kind->setPage(page(), 1);
        // False unless every row has its count within the wait.
        return pageCountsDone(kind);
    }

    int convertingRows(const PageKind *kind)
    {
        int converting = 0;
        for (int i = 0; i < kind->rowCount(page()); ++i) {
            // ConvertingPage is index 1 of the row's stack.
            if (statePage(kind->row(page(), i)) == RowPresentation::ConvertingPage)
                ++converting;
        }
        return converting;
    }

    // The one row of a page of kind, or null.
    // The settings file, as Qt writes it, padded right up to the bound of the store: no
    // entry can be added to it, nor a value made longer.
    static void fillSettingsToTheBound()
    {
        {
            QSettings file(configFilePath(), QSettings::IniFormat);
            // An empty value first, synced, so the file's size includes the key's line.
            file.setValue("zpad/fill", QString());
            file.sync();
            // Pads the value with 'p' to the bound: if the file is 120 bytes with the empty value
            // and the bound is N, a value of N - 120 characters makes it exactly N.
            file.setValue(
                "zpad/fill",
                QString(int(maximumIniFileBytes - QFileInfo(configFilePath()).size()), 'p'));
        }
        // The file is written when the QSettings goes out of scope, so its size can be checked
        // after the block.
        QCOMPARE(QFileInfo(configFilePath()).size(), maximumIniFileBytes);
    }

    QString writeOnlyFolder() const
    {
        const QString folder = m_files->filePath("write-only");
        // WriteOwner with ExeOwner is mode 0300: files can be made inside, but its entries cannot
        // be listed.
        if (!QDir().mkpath(folder) ||
            !QFile::setPermissions(folder, QFile::WriteOwner | QFile::ExeOwner))
            qWarning("no folder %s", qPrintable(folder));
        return folder;
    }

    // Null unless the row was listed and counted.
    QWidget *singleRow(const PageKind *kind)
    {
        return addRows(kind, {"a"}) ? kind->row(page(), 0) : nullptr;
    }

    // True once every row of the page has shown its page count.
    bool pageCountsDone(const PageKind *kind)
    {
        return QTest::qWaitFor(
            [&] {
                for (int i = 0; i < kind->rowCount(page()); ++i) {
                    // The reading state means the count has not come yet.
                    if (labelText(kind->row(page(), i), "label_InputFilePages") ==
                        QString("读取中"))
                        return false;
                }
                return true;
            },
            kWaitMs);
    }

    // The engine fixture for the whole run: prepared in initTestCase and counting conversions
    // across cases.
    EngineFixture m_engine;
    // Made fresh in init, with the output folder inside it.
    std::unique_ptr<QTemporaryDir> m_files;
    // The page under test; resetting it destroys the page and ends its engines.
    std::unique_ptr<QWidget> m_page;
    // The output folder stored in init.
    QString m_output;
};

QTEST_MAIN(ConversionPagesTest)
#include "tst_ConversionPages.moc"
