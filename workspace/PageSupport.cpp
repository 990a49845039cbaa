/*
 * Shared helpers for the two conversion pages. They keep the output folder and the last picked
 * file in the settings store's "convert" section, decide which folder a row writes into, and
 * gather files from the add-files dialog or a drop, filtered by suffix. Whether a folder can be
 * written is judged by really creating a temporary file in it and then listing it. The
 * cannot-write notice is shown through a queued call, guarded by one shared state that
 * OneCannotWriteNotice counts, so one convert-all tells at most once. Confirmations and notices
 * are modal message boxes owned by the registered main window; the rest builds the style sheets of
 * the image buttons.
 */
#include "PageSupport.h"

#include "DesktopOpening.h"
#include "FileUtils.h"
#include "FolderEntries.h"
#include "ImageWordButton.h"
#include "MainWindow.h"
#include "MessageBoxDialog.h"
#include "ModalDialog.h"
#include "SettingsStore.h"
#include "UserInfoManage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

namespace PageSupport {

namespace {
// Read back as "section/key", while the writes in this file pass the section and the key
// separately, so both spellings must stay in step.
const QString kOutputDirKey = QStringLiteral("convert/FileConvertOutPutDir");
const QString kOpenFileKey = QStringLiteral("convert/openfilepath");

QString desktopDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString defaultOutputDir()
{
    return desktopDir() + QStringLiteral("/Quorvane");
}

QString addFilesStartDir()
{
    // The first file picked last time (see pickFiles), or empty before any pick.
    const QString remembered = readConfigValue(kOpenFileKey);
    if (remembered.isEmpty())
        return desktopDir();
    // A remembered file gives its folder: "/home/u/docs/a.pdf" becomes "/home/u/docs". A path that
    // is no longer a file, for instance one deleted since, is handed back whole.
    if (QFileInfo(remembered).isFile())
        return remembered.left(remembered.lastIndexOf(QLatin1Char('/')));
    return remembered;
}
} // namespace

QString storedOutputDir()
{
    return readConfigValue(kOutputDirKey);
}

QString initialOutputDir()
{
    QString folder = storedOutputDir();
    // Only a start with nothing stored gets here; a stored folder is shown as it is, even one that
    // no longer exists, and is not created.
    if (folder.isEmpty()) {
        folder = defaultOutputDir();
        ensureDirExists(folder);
        // A refusal changes nothing: rows fall back to this folder all the same.
        writeConfigValue(QStringLiteral("convert"), QStringLiteral("FileConvertOutPutDir"), folder);
    }
    return folder;
}

// Unlike initialOutputDir, this never writes the store: a stored value wins whether or not it
// exists, and only its absence brings in the default folder.
QString rowOutputDir()
{
    const QString stored = storedOutputDir();
    if (!stored.isEmpty())
        return stored;
    // Made here before the row writes, so the row's output path always has a folder in front of
    // its name.
    const QString folder = defaultOutputDir();
    ensureDirExists(folder);
    return folder;
}

QString chooseOutputDir(QWidget *parent, const QString &current)
{
    // Only an existing folder is passed as the start; otherwise the dialog gets an empty start and
    // chooses its own.
    const QString start = QFileInfo(current).isDir() ? current : QString();
    const QString folder = QFileDialog::getExistingDirectory(parent, QStringLiteral("选择目录"),
                                                             start, QFileDialog::ShowDirsOnly);
    // Cancel returns the empty string as it came, and nothing is stored.
    if (folder.isEmpty())
        return folder;
    // Checked before storing, so a refused folder never reaches the settings and the page keeps
    // the folder it had.
    if (!canWriteInto(folder)) {
        tell(QStringLiteral("无法写入文件夹"), shownPath(folder));
        return QString();
    }
    // A refused write, such as a settings file at its size bound, refuses the folder too, so the
    // folder the page shows stays the one that is stored.
    if (!writeConfigValue(QStringLiteral("convert"), QStringLiteral("FileConvertOutPutDir"),
                          folder)) {
        tell(QStringLiteral("无法保存输出文件夹"), QStringLiteral("设置文件已达到大小上限"));
        return QString();
    }
    return folder;
}

bool canWriteInto(const QString &folder)
{
    // Empty or missing folders fail at once, before anything is created.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Only making a file tells: a read-only file system, access lists and the rights of an
    // administrator all decide besides the folder's permissions. And only reading the folder
    // tells whether a result can be found in it afterwards: one that takes files but keeps its
    // entries from this user would see every result written and refused.
    QTemporaryFile probe(folder + QStringLiteral("/.Quorvane-XXXXXX"));
    // The probe, a QTemporaryFile, is removed again when it goes out of scope; the && lists the
    // folder only after a file could be made in it.
    return probe.open() && canReadFolderEntries(folder);
}

namespace {
// The notice that rows cannot write into their folder; the window's thread alone.
struct CannotWriteNoticeState
{
    bool pending = false; // told and not yet closed
    int actions = 0;      // OneCannotWriteNotice alive
    // Set when a notice is told while an action is alive. It keeps the rest of that action quiet
    // even after the box is closed, until the last OneCannotWriteNotice dies.
    bool toldDuringActions = false;
};

CannotWriteNoticeState &cannotWriteNotice()
{
    // A function-local static, made on first use and shared by every caller.
    static CannotWriteNoticeState state;
    return state;
}
} // namespace

void tellCannotWriteInto(const QString &folder)
{
    CannotWriteNoticeState &notice = cannotWriteNotice();
    // Two guards: pending covers the box while it is queued or open; toldDuringActions covers the
    // rest of an action once the box is closed.
    if (notice.pending || notice.toldDuringActions)
        return;
    notice.pending = true;
    // Trace: during a convert-all (actions 1) the first unwritable row sets both flags; closing
    // the box clears pending, yet the later rows still add nothing. A row started alone (actions
    // 0) leaves toldDuringActions false, so its next start tells again once the box is closed.
    notice.toldDuringActions = notice.actions > 0;
    // Not from inside the start of a row: the box's own event loop would let the next rows
    // of a convert-all start beneath it.
    QTimer::singleShot(0, qApp, [folder] {
        // The folder is captured by value for the queued call; tell blocks in the box's own loop
        // until it is closed.
        tell(QStringLiteral("无法写入文件夹"), shownPath(folder));
        // Cleared only after tell returns, so calls made while the box is open are dropped.
        cannotWriteNotice().pending = false;
    });
}

OneCannotWriteNotice::OneCannotWriteNotice()
{
    // Overlapping guards add up; the flag lasts until the count is back at zero.
    ++cannotWriteNotice().actions;
}

OneCannotWriteNotice::~OneCannotWriteNotice()
{
    CannotWriteNoticeState &notice = cannotWriteNotice();
    // Only the last guard to die clears the flag; a box still open keeps later calls quiet through
    // pending.
    if (--notice.actions == 0)
        notice.toldDuringActions = false;
}

void openOutputDir(const QString &folder)
{
    // A folder that is not there is handed over as the empty address, which opens nothing
    // and is not worth a message.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        openWithDesktop(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString()));
}

QStringList pickFiles(QWidget *parent, const QString &nameFilter)
{
    QFileDialog dialog(parent, QString(), QString(), QString());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setViewMode(QFileDialog::Detail);
    // Starts where the last pick was, or on the desktop before any pick.
    dialog.setDirectory(addFilesStartDir());
    dialog.setNameFilter(nameFilter);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    const QStringList picked = dialog.selectedFiles();
    // Only the first of several picked files is remembered, and its folder becomes the next start.
    // The store's answer is not checked: a refused write only loses that start folder.
    if (!picked.isEmpty())
        writeConfigValue(QStringLiteral("convert"), QStringLiteral("openfilepath"), picked.first());
    return picked;
}

void appendFolderFiles(const QString &folder, QStringList &files)
{
    // A path that is not a folder adds nothing.
    if (!QFileInfo(folder).isDir())
        return;
    // Without QDir::Hidden, hidden entries are skipped, and without FollowSymlinks symbolic links
    // to folders are not entered. Files come in the file system's order, not sorted.
    QDirIterator walk(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        files.append(walk.fileInfo().absoluteFilePath());
    }
}

// Each dropped folder is expanded in place, so the order is that of the drop, with a folder's
// files where the folder was; a file dropped twice is kept twice.
QStringList droppedFiles(const QMimeData *data, const QStringList &suffixes)
{
    QStringList candidates;
    if (!data)
        return candidates;
    for (const QUrl &url : data->urls()) {
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir())
            appendFolderFiles(path, candidates);
        else
            candidates.append(path);
    }
    QStringList accepted;
    for (const QString &path : candidates) {
        // Only the text after the last dot counts, lower-cased: "B.PDF" passes for "pdf", while
        // "copy.pdf.bak" gives "bak".
        if (suffixes.contains(QFileInfo(path).suffix().toLower()))
            accepted.append(path);
    }
    return accepted;
}

// Looked up on each call, so a main window registered later is picked up.
QWidget *modalOwner()
{
    return UserInfoManage::instance()->mainWindow();
}

bool confirm(const QString &question, const QString &tips)
{
    QWidget *owner = modalOwner();
    MessageBoxDialog box(owner);
    box.setMessage(question, tips);
    // The box lives on the stack for the whole modal run; only Accepted counts as yes, so
    // cancelling or closing both count as no.
    return execModalDialog(&box, owner) == QDialog::Accepted;
}

void tell(const QString &message, const QString &tips)
{
    QWidget *owner = modalOwner();
    MessageBoxDialog box(owner);
    box.setMessage(message, tips);
    // With cancel hidden, OK is the only answer, and the result is not read.
    box.setCancelButtonVisible(false);
    execModalDialog(&box, owner);
}

QString shownPath(const QString &path)
{
    // What fits the explanation line of the box, in its font.
    constexpr int kShownPathWidth = 330;
    // The font and width mirror the box's explanation line; if that line changes its font or size,
    // these must follow.
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPixelSize(14);
    // Shortened in the middle: the file's own name at the end is what tells it apart.
    return QFontMetrics(font).elidedText(path, Qt::ElideMiddle, kShownPathWidth);
}

QString imageButtonStyle(const QString &iconRule, const QString &textColour,
                         const QString &frameRule)
{
    // %1 is the icon label's rule, %2 the text label's colour, and %3 goes in front of the frame's
    // shared 4px radius. Example: filled("#389BFD") yields "#widget{background-color:
    // #389BFD;border-radius: 4px;}", so a frame rule must end with its own semicolon.
    return QStringLiteral("#label_icon{%1}#label_text{font: 14px \"Microsoft YaHei UI\";color: "
                          "%2;}#widget{%3border-radius: 4px;}")
        .arg(iconRule, textColour, frameRule);
}

namespace {
// Each of these helpers returns one whole declaration ending in a semicolon, which
// imageButtonStyle relies on.
QString image(const QString &resource)
{
    return QStringLiteral("image: url(:/Resources/%1);").arg(resource);
}

QString borderImage(const QString &resource)
{
    return QStringLiteral("border-image: url(:/Resources/%1);").arg(resource);
}

QString filled(const QString &colour)
{
    return QStringLiteral("background-color: %1;").arg(colour);
}

QString outlined(const QString &colour)
{
    return QStringLiteral("border: 1px solid %1;").arg(colour);
}
} // namespace

void applyLook(ImageWordButton *button, const ImageButtonLook &look)
{
    button->setText(look.text);
    button->setNormalStyle(look.normal);
    button->setHoverStyle(look.hover);
    button->setPressedStyle(look.pressed);
}

// Normal, hover and pressed, in that order; the pressed sheet dims the white text to #CCCCCC and
// darkens the fill.
ImageButtonLook addButtonLook()
{
    return {QStringLiteral("添加"),
            imageButtonStyle(image("logo/btn_add.png"), "#FFFFFF", filled("#389BFD")),
            imageButtonStyle(image("logo/btn_add_hover.png"), "#FFFFFF", filled("#5FAFFD")),
            imageButtonStyle(image("logo/btn_add_press.png"), "#CCCCCC", filled("#2C7CCA"))};
}

// Drawn as a border image with a 1px outline whose colour follows the text colour in each state.
ImageButtonLook clearListButtonLook()
{
    return {QStringLiteral("清空列表"),
            imageButtonStyle(borderImage("png/btn_clear_list.png"), "#333333", outlined("#E0E0E0")),
            imageButtonStyle(borderImage("png/btn_clear_list_hover.png"), "#389BFD",
                             outlined("#389BFD")),
            imageButtonStyle(borderImage("png/btn_clear_list_press.png"), "#2C7CCA",
                             outlined("#2C7CCA"))};
}

// Hover reuses the normal icon and changes only the fill; only the pressed state has an icon of
// its own.
ImageButtonLook convertAllButtonLook()
{
    return {
        QStringLiteral("全部转换"),
        imageButtonStyle(image("icon/icon_convert_all.png"), "#FFFFFF", filled("#389BFD")),
        imageButtonStyle(image("icon/icon_convert_all.png"), "#FFFFFF", filled("#5FAFFD")),
        imageButtonStyle(image("icon/icon_convert_all_press.png"), "#CCCCCC", filled("#2C7CCA"))};
}

} // namespace PageSupport
