// sigillo-cli importa run as a script runs it: a quarter written by scarico comes back byte for byte
// through importa into a new archive, what it prints, and every refusal with its exit status.

#include "clirun.h"
#include "data/engine/tablefiles.h"
#include "ground/config.h"
#include "ground/instancelock.h"
#include "importfiles.h"
#include "quarterlyarchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The intervention records of the files, file by file (by name), in their order.
QMap<QString, QByteArrayList> interventionRecords(const QStringList &files)
{
    // One list per file name; if any file cannot be opened the whole result is an empty map.
    QMap<QString, QByteArrayList> records;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArrayList &lines = records[QFileInfo(path).fileName()];
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Intervention records are the lines starting with '2'; lines of every other kind are
            // left out.
            if (line.startsWith('2'))
                lines << line;
        }
    }
    return records;
}

// Empty lines dropped, so the final newline adds no entry.
QStringList lines(const QString &text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

} // namespace

// All folders of a run live under one temporary folder owned by the test object, removed when it
// is destroyed.
class tst_ImportaCli : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString under(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }

private Q_SLOTS:
    // A quarter of the demo archive (two authorisations, so two files), imported into the same year of
    // an archive that holds only the laboratory, is written again with the same intervention records.
    void aQuarterComesBackByteForByte()
    {
        const QString source = under(QStringLiteral("source"));
        // A demo archive of year 2010 in its own folder, made with 400 interventions; its
        // configuration is read back below.
        Run run = runCli({"demo", "--cartella", source, "--interventi", "400", "--anno", "2010"});
        QCOMPARE(run.exitCode, 0);
        const QString sourceConfig = QDir(source).filePath(QStringLiteral("sigillo.INI"));
        QVERIFY(QDir().mkpath(under(QStringLiteral("written"))) && QDir().mkpath(under(QStringLiteral("again"))));
        // Quarter 2 of 2010 written by scarico into its own folder; it prints the path of each
        // file.
        run = runCli({"scarico", "--config", sourceConfig, "--anno", "2010", "--trimestre", "2", "--cartella", under(QStringLiteral("written"))});
        QCOMPARE(run.exitCode, 0);
        const QStringList written = lines(run.out);
        // One line of output per file written.
        QCOMPARE(written.size(), 2);

        AppState target;
        config::readFile(sourceConfig, target);
        // The target keeps the source's settings but gets its own base folder, and the tables its
        // data and year folders lack are created.
        target.DirBase = withTrailingSeparator(under(QStringLiteral("target")));
        target.AnnoLavoro = QStringLiteral("2010");
        catalogue::createMissingTables(target.dataDir(), catalogue::baseTables());
        catalogue::createMissingTables(target.yearDir(), catalogue::yearTables());
        AppState sourceState;
        config::readFile(sourceConfig, sourceState);
        // For these two tables the source's files replace those just created; remove must succeed
        // first.
        for (const char *table : {"soggetto_obbligato", "Lsoggetto_obbligato"}) {
            QVERIFY(QFile::remove(engine::tablefiles::filePath(target.dataDir(), QString::fromLatin1(table))));
            engine::tablefiles::copy(sourceState.dataDir(), QString::fromLatin1(table), target.dataDir());
        }
        const QString targetConfig = under(QStringLiteral("target/sigillo.INI"));
        QVERIFY(config::writeFile(targetConfig, target));

        int imported = 0;
        for (const QString &file : written) {
            // Each file imported in its own run against the target's configuration.
            run = runCli({"importa", "--config", targetConfig, "--anno", "2010", "--file", file});
            QCOMPARE(run.exitCode, 0);
            const QStringList counts = lines(run.out);
            // Nine count lines: the first counts the headings read, the eighth the interventions
            // added and the ninth those already present.
            QCOMPARE(counts.size(), 9);
            QCOMPARE(counts[0], QStringLiteral("testate lette: 1"));
            QVERIFY2(counts[8] == QStringLiteral("interventi già presenti: 0"), qPrintable(run.out));
            // The number after ": ", e.g. "interventi aggiunti: 37" gives 37.
            imported += counts[7].section(QStringLiteral(": "), 1).toInt();
        }
        // More than 50 in all, so the comparison below covers a real quarter, not an empty one.
        QVERIFY(imported > 50);

        run = runCli({"scarico", "--config", targetConfig, "--anno", "2010", "--trimestre", "2", "--cartella", under(QStringLiteral("again"))});
        QCOMPARE(run.exitCode, 0);
        const QMap<QString, QByteArrayList> before = interventionRecords(written);
        const QMap<QString, QByteArrayList> after = interventionRecords(lines(run.out));
        // The target's files must carry the source's names, so each file is matched with its twin.
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        // Every intervention record of both files was added: the two lists together hold exactly
        // the count importa reported.
        QCOMPARE(before.first().size() + before.last().size(), imported);

        // Imported again: every intervention is present already.
        run = runCli({"importa", "--config", targetConfig, "--anno", "2010", "--file", written.first()});
        QCOMPARE(run.exitCode, 0);
        // mid(3) skips the first three counts; nothing is created or added, and each record of the
        // first file is already present.
        QCOMPARE(lines(run.out).mid(3),
                 (QStringList{"esercizi creati: 0", "modelli di misuratore creati: 0", "tecnici creati: 0", "comuni creati: 0",
                              "interventi aggiunti: 0",
                              QStringLiteral("interventi già presenti: %1").arg(before.value(QFileInfo(written.first()).fileName()).size())}));
    }

    void everyRefusalHasItsStatus_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the configuration file; files 2009 and 2010 of those years
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("problem");       // how the error stream's first line continues
        // Status 2 rows are usage errors; status 1 rows pass the usage check and fail on the
        // archive, the file or the lock.
        QTest::newRow("no file") << QStringList{"--anno", "2010"} << 2 << "manca il file da importare";
        QTest::newRow("an unknown layout") << QStringList{"--anno", "2010", "--file", "f", "--formato", "2011"} << 2
                                           << "formato non valido: «2011»";
        QTest::newRow("no year") << QStringList{"--file", "f"} << 2 << "anno non valido: «»";
        QTest::newRow("an unknown option") << QStringList{"--anno", "2010", "--fle", "f"} << 2 << "opzione sconosciuta: «--fle»";
        QTest::newRow("a year the archive lacks") << QStringList{"--anno", "2011", "--file", "f"} << 1 << "l'archivio non ha l'anno 2011";
        QTest::newRow("a file that is not there") << QStringList{"--anno", "2010", "--file", "f"} << 1 << "Impossibile leggere il file";
        // The message goes on after this; only its start is compared.
        QTest::newRow("a file of another year") << QStringList{"--anno", "2010", "--file", "2009"} << 1
                                                << "Per acquisire i dati da un file è necessario che anno del programma (2010)";
        QTest::newRow("the initial layout") << QStringList{"--anno", "2010", "--file", "2010", "--formato", "iniziale"} << 1
                                            << "Il file non è stato letto, nulla è stato acquisito: 2 righe non sono record validi";
        QTest::newRow("CR line ends") << QStringList{"--anno", "2010", "--file", "CR"} << 1
                                      << "Il file non è stato letto, nulla è stato acquisito: una riga non è un record valido";
        QTest::newRow("a line cut at 310") << QStringList{"--anno", "2010", "--file", "cut"} << 1
                                           << "Il file non è stato letto, nulla è stato acquisito: una riga non è un record valido";
        QTest::newRow("an end date of 2019") << QStringList{"--anno", "2010", "--file", "2019"} << 1
                                             << "Il file non è stato letto, nulla è stato acquisito: una riga non è un record valido";
        // /dev/zero never ends; the expected error spans two lines, each starting with the
        // program's name.
        QTest::newRow("a device without end") << QStringList{"--anno", "2010", "--file", "/dev/zero"} << 1
                                              << "Il file non è stato letto, nulla è stato acquisito.\nsigillo-cli: il file è più grande";
        // Empty problem: only the "sigillo-cli: " prefix, status 1 and an empty standard output
        // are checked.
        QTest::newRow("the program open") << QStringList{"--anno", "2010", "--file", "2010"} << 1 << "";
    }
    void everyRefusalHasItsStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, problem);
        // A new archive for each row; at the end its register must hold exactly one record.
        QuarterlyArchive archive;
        const QString configFile = QDir(archive.path()).filePath(QStringLiteral("sigillo.INI"));
        QVERIFY(config::writeFile(configFile, appState()));
        // indexOf gives -1 without --file, making file 0 and nothing crafted; with {"--anno",
        // "2010", "--file", "f"} it is 3.
        const int file = int(arguments.indexOf(QStringLiteral("--file"))) + 1;
        // Crafted files: of a year, or the file of 2010 garbled.
        const QString crafted = file > 0 ? arguments[file] : QString();
        // Only "2009" changes the file's year and only "2019" its end year; every other tag builds
        // the 2010 file unchanged.
        const QString fileYear = crafted == QLatin1String("2009") ? crafted : QStringLiteral("2010");
        const QString endYear = crafted == QLatin1String("2019") ? crafted : fileYear;
        const QStringList lines = importfiles::quarter2010(
            fileYear, QStringLiteral("1"),
            {importfiles::intervention(QStringLiteral("AA0000001"), QStringLiteral("3"), {{52, "0202" + fileYear}, {60, "0302" + endYear}})});
        QByteArray content = importfiles::bytes(lines);
        // CR: the same lines ended by carriage returns alone.
        if (crafted == QLatin1String("CR"))
            content = importfiles::bytes(lines, "\r");
        // cut: the middle line kept to its first 310 characters, the others whole.
        if (crafted == QLatin1String("cut"))
            content = importfiles::bytes({lines[0], lines[1].left(310), lines[2]});
        // Only these tags are written to the test folder and replace the argument; "f" and
        // /dev/zero go to the command as given.
        if (QStringList{"2009", "2010", "CR", "cut", "2019"}.contains(crafted)) {
            arguments[file] = QDir(m_dir.path()).filePath(QStringLiteral("trimestre%1.txt").arg(crafted));
            QVERIFY(importfiles::write(arguments[file], content));
        }
        std::unique_ptr<InstanceLock> program;
        // The lock on the archive's base folder is held while the command runs, so it meets a
        // running program.
        if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("the program open")) {
            program = std::make_unique<InstanceLock>(appState().DirBase);
            QVERIFY(program->tryLock());
        }

        const Run run = runCli(QStringList{"importa", "--config", configFile} + arguments);
        QCOMPARE(run.exitCode, status);
        QVERIFY2(run.err.startsWith(QStringLiteral("sigillo-cli: ") + problem), qPrintable(run.err));
        // Usage errors also print the command's synopsis.
        if (status == 2)
            QVERIFY(run.err.contains(QStringLiteral("importa [--config FILE] --anno AAAA --file PERCORSO")));
        if (program) {
            QVERIFY(run.out.isEmpty());
            // Released before the register is opened below.
            program.reset();
        }
        // Nothing of the refused file reached the register.
        engine::Table year;
        year.setDirectory(appState().yearDir());
        year.setTableName(QStringLiteral("misurazioni2"));
        year.open();
        // The one record of the archive, and nothing else.
        QCOMPARE(year.recordCount(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_ImportaCli)
#include "tst_importa_cli.moc"
