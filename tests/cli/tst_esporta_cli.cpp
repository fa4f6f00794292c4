// sigillo-cli esporta run as a script runs it: wrong usage, the workbook of a selection, a year the
// archive lacks, a full disk that keeps the file already there, and the targets it refuses.

#include "clirun.h"
#include "extraarchive.h"
#include "ground/config.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test function gets, through init, a new archive built with 300 and an empty output folder;
// a full export of it holds 300 + 4 rows.
class tst_EsportaCli : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ExtraArchive> m_archive;
    std::unique_ptr<QTemporaryDir> m_out;

    QString configFile() const { return QDir(m_archive->path()).filePath(QStringLiteral("sigillo.INI")); }
    QString out(const QString &name) const { return QDir(m_out->path()).filePath(name); }
    // The base command line: index 4 holds the year and index 6 the output file, which some tests
    // overwrite in place.
    QStringList args(const QStringList &more) const
    {
        return QStringList{QStringLiteral("esporta"), QStringLiteral("--config"), configFile(), QStringLiteral("--anno"),
                           QStringLiteral("2021"), QStringLiteral("--file"), out(QStringLiteral("x.xlsx"))}
             + more;
    }
    static QStringList serials(const QString &path)
    {
        QStringList found;
        // Skips the header row and takes column 12 of each row; value() gives an empty string when
        // a row is shorter.
        for (const QStringList &row : readWorkbook(path).rows.mid(1))
            found << row.value(12);
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_archive = std::make_unique<ExtraArchive>(300);
        m_out = std::make_unique<QTemporaryDir>();
        // The configuration file inside the archive is the current appState(), which the runs
        // built by args read through --config.
        QVERIFY(config::writeFile(configFile(), appState()));
    }

    void wrongUsageIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // The missing year is reported as «», the empty value.
        QTest::newRow("no year") << QStringList{"esporta", "--file", "x.xlsx"} << "anno non valido: «»";
        QTest::newRow("no file") << QStringList{"esporta", "--anno", "2021"} << "manca il file";
        QTest::newRow("a type of two characters") << QStringList{"esporta", "--anno", "2021", "--file", "x", "--tipo", "12"}
                                                  << "tipo di intervento non valido: «12»";
        QTest::newRow("an outcome that is none") << QStringList{"esporta", "--anno", "2021", "--file", "x", "--esito", "2"}
                                                 << "esito non valido: «2»";
        // No --file either, yet the unknown option is what is reported.
        QTest::newRow("an unknown option") << QStringList{"esporta", "--anno", "2021", "--modello", "KUBE"}
                                           << "opzione sconosciuta: «--modello»";
    }
    void wrongUsageIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = runCli(arguments);
        // Status 2 for wrong usage, with nothing on standard output.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("sigillo-cli: ") + message), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    void theSelectionIsExported_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("serials");
        // Serials in workbook order: comparing the lists checks order as well as contents.
        QTest::newRow("one type") << QStringList{"--tipo", "2"} << QStringList{"99MA00003", "99MA00002"};
        QTest::newRow("a municipality typed in lower case") << QStringList{"--comune", "l'aquila"} << QStringList{"99MA00002"};
        QTest::newRow("type and outcome") << QStringList{"--tipo", "2", "--esito", "1"} << QStringList{"99MA00002"};
        // A type no row has still exits 0, with no data rows in the workbook and a count of 0.
        QTest::newRow("nothing") << QStringList{"--tipo", "9"} << QStringList{};
    }
    void theSelectionIsExported()
    {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, serials);
        const Run run = runCli(args(choices));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        // The native path of the workbook, then the count: for type 2, the path, a newline, then
        // "2 interventi esportati".
        QCOMPARE(run.out, QStringLiteral("%1\n%2 interventi esportati\n").arg(QDir::toNativeSeparators(out("x.xlsx"))).arg(serials.size()));
        QCOMPARE(tst_EsportaCli::serials(out("x.xlsx")), serials);
    }

    void aYearTheArchiveLacksFails()
    {
        QStringList arguments = args({});
        // Index 4 is the year after --anno.
        arguments[4] = QStringLiteral("2020");
        const Run run = runCli(arguments);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("sigillo-cli: l'archivio non ha l'anno 2020")), qPrintable(run.err));
        // A refused year leaves no file behind.
        QVERIFY(!QFile::exists(out("x.xlsx")));
    }

    // A disk that fills up at several points keeps the workbook already there, whole.
    void aFullDiskFailsAndKeepsTheFileThere_data()
    {
        QTest::addColumn<int>("limit");
        // 0, 4, 16 and 32 kB, stored in bytes: 0 to 32768.
        for (const int kilobytes : {0, 4, 16, 32})
            QTest::addRow("%d kB", kilobytes) << kilobytes * 1024;
    }
    void aFullDiskFailsAndKeepsTheFileThere()
    {
        QFETCH(int, limit);
        // A first run without limit writes the type 2 workbook that the limited run must leave as
        // it is.
        QCOMPARE(runCli(args({"--tipo", "2"})).exitCode, 0);
        QFile old(out("x.xlsx"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray before = old.readAll();
        old.close();
        // All rows this time, under the byte limit passed as rlim_t.
        const Run run = runCli(args({}), {}, rlim_t(limit));
        QCOMPARE(run.exitCode, 1);
        // libxlsxwriter says its own failures first.
        QVERIFY2(run.err.contains(QStringLiteral("sigillo-cli: Impossibile scrivere il file ")), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QVERIFY(old.open(QIODevice::ReadOnly));
        // Same bytes as before: the failed write neither replaced nor truncated the earlier
        // workbook.
        QCOMPARE(old.readAll(), before);
    }

    // Only a workbook is written, never in place of another file nor among the archive's tables.
    void theTargetIsChecked_data()
    {
        QTest::addColumn<QString>("file");    // under the archive
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("written"); // what the command names, or how its error continues
        // A register file: .xlsx is added to the name and the folder is refused for holding the
        // archive's tables.
        QTest::newRow("the register") << "2021/misurazioni2.sqlite" << 1
                                      << "Impossibile scrivere il file %1.xlsx: la cartella %2 contiene le tabelle dell'archivio";
        QTest::newRow("a registry") << "dati/esercizio" << 1
                                    << "Impossibile scrivere il file %1.xlsx: la cartella %2 contiene le tabelle dell'archivio";
        // Already a .xlsx name, so nothing is added; the file there is a copy of the configuration
        // and is refused.
        QTest::newRow("the configuration file") << "sigillo.INI.xlsx" << 1
                                                << "Impossibile scrivere il file %1: il file che c'è non è una cartella di lavoro .xlsx";
        // A plain name at the archive root gets .xlsx and is written.
        QTest::newRow("no extension") << "elenco" << 0 << "%1.xlsx";
    }
    void theTargetIsChecked()
    {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, written);
        const QString path = QDir(m_archive->path()).filePath(file);
        // Only this case needs a file already at the target.
        if (file.startsWith(QLatin1String("sigillo.INI")))
            QVERIFY(QFile::copy(configFile(), path));
        // Path and SHA-256 of every file under the archive, hidden ones included, sorted so the
        // walk's order does not matter.
        const auto digests = [this] {
            QStringList all;
            QDirIterator files(m_archive->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile one(files.next());
                if (one.open(QIODevice::ReadOnly))
                    all << one.fileName() + QLatin1Char(' ') + QCryptographicHash::hash(one.readAll(), QCryptographicHash::Sha256).toHex();
            }
            all.sort();
            return all;
        };
        const QStringList before = digests();
        QStringList arguments = args({});
        // Index 6 is the file after --file.
        arguments[6] = path;
        const Run run = runCli(arguments);
        QCOMPARE(run.exitCode, status);
        // %1 takes the target and %2 its folder, both with native separators.
        const QString named = written.arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        if (status == 0) {
            QVERIFY2(run.out.startsWith(named + QLatin1Char('\n')), qPrintable(run.out));
            QCOMPARE(serials(named).size(), 300 + 4);
            // Removed so the digests below compare only what was there before.
            QVERIFY(QFile::remove(named));
        } else {
            QVERIFY2(run.err.startsWith(QStringLiteral("sigillo-cli: ") + named), qPrintable(run.err));
        }
        // The archive's files are unchanged whether the export was written or refused.
        QCOMPARE(digests(), before);
    }
};

QTEST_GUILESS_MAIN(tst_EsportaCli)
#include "tst_esporta_cli.moc"
