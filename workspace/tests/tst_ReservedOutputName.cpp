#include "ReservedOutputName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace {

// The CPU time of the calling thread, whatever else the machine runs.
qint64 threadCpuNs()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool makeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

// The free name a result is written under, as the rows take it in the window's thread.
class ReservedOutputNameTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each picture conversion of "notes" left its first page under the next free name: the
    // search goes through thirty thousand taken names in one pass over the folder. Its
    // processor time is held against a search through a tenth of them in the same run, as a
    // busy machine makes both cost more: a search that grows with the square of the names (each
    // name tried against a list of them) costs ten times as much against its tenth as one that
    // goes through them once, and several times the bound.
    void thirtyThousandTakenNamesAreSearchedAtOnce()
    {
        double tenthMs = 0;
        QVERIFY(searchTakenNames("tenth", 3000, tenthMs));
        double allMs = 0;
        QVERIFY(searchTakenNames("all", 30000, allMs));
        const QString figures =
            QString("%1 ms of CPU time, a tenth of the names %2 ms").arg(allMs).arg(tenthMs);
        qInfo("%s", qPrintable(figures));
        QVERIFY2(allMs <= 3 * 10 * tenthMs + 50, qPrintable(figures));
    }

    // One folder spelt two ways (the output folder chosen again through a link, while a row
    // still converts) is one folder for the reservations, as for the check of the result.
    void oneFolderSpeltTwoWaysIsReservedOnce()
    {
        const QString folder = m_dir.filePath("out");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(folder, m_dir.filePath("desktop")));
        const ReservedOutputName first(folder, "a", ".pdf", false);
        const ReservedOutputName second(m_dir.filePath("desktop"), "a", ".pdf", false);
        const ReservedOutputName third(m_dir.filePath("desktop/../out/."), "a", ".pdf", false);
        QCOMPARE(first.name(), QString("a"));
        QCOMPARE(second.name(), QString("a(1)"));
        QCOMPARE(third.name(), QString("a(2)"));
    }

private:
    // Searches the next free name of "notes" in a folder of its own where count names are taken,
    // and tells the processor time the search took.
    bool searchTakenNames(const QString &folderName, int count, double &spentMs)
    {
        const QString folder = m_dir.filePath(folderName);
        if (!QDir().mkpath(folder) || !makeFile(folder + "/notes-1.png"))
            return false;
        for (int k = 1; k < count; ++k) {
            if (!makeFile(folder + QString("/notes(%1)-1.png").arg(k)))
                return false;
        }
        const qint64 before = threadCpuNs();
        const ReservedOutputName name(folder, "notes", ".png", true);
        spentMs = (threadCpuNs() - before) / 1e6;
        return name.name() == QString("notes(%1)").arg(count);
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(ReservedOutputNameTest)
#include "tst_ReservedOutputName.moc"
