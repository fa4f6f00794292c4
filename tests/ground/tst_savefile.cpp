// SaveFile on a disk that fills up: a file is replaced whole or left as it was.

#include "ground/savefile.h"

#include "filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The bytes each test starts from, CR LF included; after a failed or cancelled save the file must
// still hold exactly these.
const QByteArray Old("the old content, whole\r\n");

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as the marker text, so a deleted file fails the
    // comparison with Old instead of passing as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_SaveFile : public QObject {
    Q_OBJECT

private:
    // Held by pointer so init can drop the previous test's folder and start each test in a new
    // one.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;

    QStringList folderEntries() const
    {
        // Hidden entries are listed too, so a temporary file left beside the target is caught;
        // each test expects the one name alone.
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = QDir(m_dir->path()).filePath(QStringLiteral("sigillo.INI"));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(Old), Old.size());
    }

    void aFullDiskLeavesTheOldFileWhole_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("writes"); // sizes of the successive writes
        QTest::newRow("nothing fits") << 0 << QList<int>{100};
        QTest::newRow("cut inside one write") << 10 << QList<int>{100};
        // With a limit of 60 and writes of 50 and 50, the first write fits and the second crosses
        // the limit at byte 100.
        QTest::newRow("the second write crosses") << 60 << QList<int>{50, 50};
        QTest::newRow("a later write after the failure") << 60 << QList<int>{50, 50, 5};
    }
    void aFullDiskLeavesTheOldFileWhole()
    {
        QFETCH(int, limit);
        QFETCH(QList<int>, writes);
        // 1: every write claimed success, 2: commit claimed success, 8: the reason is not the full disk.
        const int claimed = filesizelimit::run(rlim_t(limit), [&] {
            SaveFile file(m_path);
            if (!file.open())
                return 4;
            bool allWritten = true;
            for (int size : writes)
                allWritten = file.write(QByteArray(size, 'n')) && allWritten;
            const bool committed = file.commit();
            return (allWritten ? 1 : 0) | (committed ? 2 : 0) | (file.errorString() == QStringLiteral("il disco è pieno") ? 0 : 8);
        });
        // Zero needs a failed write, a failed commit and the full-disk reason together; 4 would
        // mean the file did not even open.
        QCOMPARE(claimed, 0);
        QCOMPARE(contentOf(m_path), Old);
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("sigillo.INI")});
    }

    void aFullDiskIsReportedWithItsReason()
    {
        const int reported = filesizelimit::run(10, [&] {
            QString error;
            // saveWholeFile reports its reason through the out parameter; only a failed save with
            // the full-disk text gives 0.
            const bool saved = saveWholeFile(m_path, QByteArray(100, 'n'), &error);
            return !saved && error == QStringLiteral("il disco è pieno") ? 0 : 1;
        });
        QCOMPARE(reported, 0);
        QCOMPARE(contentOf(m_path), Old);
    }

    void aFileThatFitsReplacesTheOldOne()
    {
        const QByteArray content(4000, 'n');
        // The limit equals the 4000-byte content, so a file that just fits must still be saved.
        QCOMPARE(filesizelimit::run(4000, [&] { return saveWholeFile(m_path, content) ? 0 : 1; }), 0);
        QCOMPARE(contentOf(m_path), content);
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("sigillo.INI")});
    }

    void cancelKeepsTheOldFile()
    {
        SaveFile file(m_path);
        QVERIFY(file.open());
        QVERIFY(file.write(QByteArray("new")));
        file.cancel();
        // After cancel the pending content is dropped: commit must fail and the old file stay as
        // it was.
        QVERIFY(!file.commit());
        QCOMPARE(contentOf(m_path), Old);
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("sigillo.INI")});
    }
};

QTEST_GUILESS_MAIN(tst_SaveFile)
#include "tst_savefile.moc"
