// sigillo-cli scarico run as a script runs it: the files and their paths, what goes to the error
// stream, the check alone, the exit status of every outcome, and a full disk.

#include "clirun.h"
#include "ground/config.h"
#include "ground/instancelock.h"
#include "quarterlyarchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file fails
// every startsWith check and equals no expected content.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs the scarico command through runCli against a QuarterlyArchive made for each test, and
// checks the exit status, the standard output, the error lines and the files left in a temporary
// output folder. The cases show 0 for success, 1 for a failed run or for problems found, and 2 for
// wrong usage.
class tst_ScaricoCli : public QObject {
    Q_OBJECT

private:
    // makeArchive replaces the archive and the output folder together; the old QTemporaryDir is
    // deleted, with its contents, when its unique_ptr lets it go.
    std::unique_ptr<QuarterlyArchive> m_archive;
    std::unique_ptr<QTemporaryDir> m_out;

    // The configuration sits inside the archive's own folder and is passed with --config on every
    // run that args() builds.
    QString configFile() const { return QDir(m_archive->path()).filePath(QStringLiteral("sigillo.INI")); }
    // With no name this is the output folder itself, otherwise a path inside it, as with
    // out("nome_file12010.txt").
    QString out(const QString &name = {}) const { return name.isEmpty() ? m_out->path() : QDir(m_out->path()).filePath(name); }

    // Builds a fresh archive with the given field changes and a new empty output folder, then
    // writes the configuration from appState(); tests that need other data call it again after
    // init() has built the default one.
    void makeArchive(const QuarterlyArchive::Changes &changes = {})
    {
        m_archive = std::make_unique<QuarterlyArchive>(changes);
        m_out = std::make_unique<QTemporaryDir>();
        QVERIFY(config::writeFile(configFile(), appState()));
    }
    // Every run built here asks for year 2010 and quarter 1 with the test's configuration; callers
    // append --cartella and the options of their case.
    QStringList args(const QStringList &more = {}) const
    {
        return QStringList{QStringLiteral("scarico"), QStringLiteral("--config"), configFile(), QStringLiteral("--anno"),
                           QStringLiteral("2010"), QStringLiteral("--trimestre"), QStringLiteral("1")}
             + more;
    }

private Q_SLOTS:
    // Each test starts from an unchanged archive and an empty output folder.
    void init() { makeArchive(); }

    // No row passes --config, so each mistake must be caught from the arguments alone. The message
    // is matched only as a prefix of the error stream, which is why the intermediary rows stop at
    // "non è né".
    void wrongUsageIsRefusedBeforeAnythingIsRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no year") << QStringList{"scarico", "--trimestre", "1", "--cartella", "x"} << "anno non valido: «»";
        QTest::newRow("fifth quarter") << QStringList{"scarico", "--anno", "2010", "--trimestre", "5", "--cartella", "x"}
                                       << "trimestre non valido: «5»";
        QTest::newRow("no folder") << QStringList{"scarico", "--anno", "2010", "--trimestre", "1"} << "manca la cartella";
        QTest::newRow("a prefix of 13 characters")
            << QStringList{"scarico", "--anno", "2010", "--trimestre", "1", "--cartella", "x", "--prefisso", "tredicilettere"}
            << "prefisso non valido: «tredicilettere»";
        QTest::newRow("a prefix that leaves the folder")
            << QStringList{"scarico", "--anno", "2010", "--trimestre", "1", "--cartella", "x", "--prefisso", "../f"}
            << "prefisso non valido: «../f»";
        QTest::newRow("an intermediary without date")
            << QStringList{"scarico", "--anno", "2010", "--trimestre", "1", "--cartella", "x", "--intermediario", "CF", "--predisposta", "1"}
            << "data dell'impegno non valida: «»";
        QTest::newRow("a date that does not exist")
            << QStringList{"scarico", "--anno", "2010", "--trimestre", "1", "--cartella", "x", "--intermediario", "CF",
                           "--predisposta", "2", "--data-impegno", "31/02/2010"}
            << "data dell'impegno non valida: «31/02/2010»";
        QTest::newRow("prepared by nobody")
            << QStringList{"scarico", "--anno", "2010", "--trimestre", "1", "--cartella", "x", "--ncaf", "12"}
            << "manca il codice fiscale dell'intermediario";
        QTest::newRow("an unknown option") << QStringList{"scarico", "--anno", "2010", "--trimestere", "1"} << "opzione sconosciuta: «--trimestere»";
        // The shared front of the intermediary rows has every other required option valid, so only
        // the code or CAF number given after --intermediario can be wrong.
        const QStringList intermediary{"scarico", "--anno", "2010", "--trimestre", "1", "--cartella", "x", "--predisposta", "1",
                                       "--data-impegno", "01/04/2010", "--intermediario"};
        QTest::newRow("a CAF number of twenty digits") << intermediary + QStringList{"CNTFNC60A01H501R", "--ncaf", "12345678901234567890"}
                                                       << "Il numero di iscrizione al C.A.F. «12345678901234567890» non è valido";
        QTest::newRow("a CAF number with a letter") << intermediary + QStringList{"CNTFNC60A01H501R", "--ncaf", "12A"}
                                                    << "Il numero di iscrizione al C.A.F. «12A» non è valido";
        QTest::newRow("an intermediary of 100 characters") << intermediary + QStringList{QString(100, QLatin1Char('C')), "--ncaf", "1"}
                                                           << "Il codice dell'intermediario «" + QString(100, QLatin1Char('C')) + "» non è né";
        QTest::newRow("a fiscal code that fails its check") << intermediary + QStringList{"CNTFNC60A01H501Y", "--ncaf", "1"}
                                                            << "Il codice dell'intermediario «CNTFNC60A01H501Y» non è né";
        QTest::newRow("a VAT number that fails its check") << intermediary + QStringList{"12345678901", "--ncaf", "1"}
                                                           << "Il codice dell'intermediario «12345678901» non è né";
    }
    void wrongUsageIsRefusedBeforeAnythingIsRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // Wrong usage exits with 2, writes nothing to standard output, and the error stream begins
        // with the program's prefix and the row's message.
        const Run run = runCli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("sigillo-cli: ") + message), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    void helpIsItalian()
    {
        const Run run = runCli({QStringLiteral("scarico"), QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("scrive nella cartella (creata se manca) il file trimestrale per l'Agenzia delle")));
    }

    void writesTheFilesAndPrintsTheirPaths()
    {
        // The archive gets a technician's fiscal code and a meter serial number that the checks
        // reject; both are reported on the error stream, yet the file is still written and the
        // status stays 0.
        makeArchive({{"MOD_TECNICI.Cf", "RSSMRA75C12G482"}, {"misurazioni2.Matricola_ms", "OL12345"}});
        // The program open on the same archive does not keep the command out: it only reads.
        InstanceLock program(appState().DirBase);
        // The lock is held for the whole run, and the run must still succeed.
        QVERIFY(program.tryLock());
        const Run run = runCli(args({QStringLiteral("--cartella"), out()}));
        QCOMPARE(run.exitCode, 0);
        // Standard output holds only the written file's path in native separators, followed by a
        // newline.
        QCOMPARE(run.out, QDir::toNativeSeparators(out(QStringLiteral("nome_file12010.txt"))) + QLatin1Char('\n'));
        QCOMPARE(run.err, QStringLiteral("sigillo-cli: Variazione I del tecnico ROSSI MARIO, codice fiscale: non valido (RSSMRA75C12G482)\n"
                                         "sigillo-cli: Intervento n. 1 (matricola OL12345, esercizio BAR ROSSI), matricola: malformata (OL12345)\n"
                                         "sigillo-cli: errore cf tecnicoRSSMRA75C12G482\n"));
        const QByteArray written = contentOf(out(QStringLiteral("nome_file12010.txt")));
        // Four lines of 1800 bytes each, 7200 bytes in all.
        QCOMPARE(written.size(), 4 * 1800);
        QVERIFY(written.startsWith("0MIS0026VRDLGU80A01H501Q12345678903"));
    }

    // What the run leaves, and its status: a file there is replaced only when asked, a missing folder is
    // made, a line of the wrong length fails the run, so does a run that has no file to write.
    void everyOutcomeHasItsStatus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("options"); // after --cartella
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("lastError");   // the last line of the error stream
        // %1 is filled in at the check with the file's native path.
        QTest::newRow("a file there") << "earlier" << QStringList{} << 1
                                      << "il file esiste già e non viene sostituito senza --sovrascrivi: %1";
        QTest::newRow("a file there, replaced") << "earlier" << QStringList{"--sovrascrivi"} << 0 << "";
        QTest::newRow("a folder to make") << "folder" << QStringList{} << 0 << "";
        // A shop name of 61 characters makes a line of the wrong length; the run exits with 1,
        // although the file is still written, as the checks below show.
        QTest::newRow("a name of 61 characters") << "long" << QStringList{} << 1
                                                 << "una riga di lunghezza diversa da 1798: il file non è accettato dall'Agenzia";
        QTest::newRow("no authorisation of the year") << "none" << QStringList{} << 1
                                                      << "Nessun file è stato scritto: nessuna abilitazione del soggetto obbligato è valida "
                                                         "nell'anno 2010.";
    }
    void everyOutcomeHasItsStatus()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, lastError);
        // The folder defaults to the output folder; the "folder" case points at a nested path that
        // does not yet exist, so the run must create both levels.
        QString folder = out();
        const QString file = out(QStringLiteral("nome_file12010.txt"));
        if (kind == QLatin1String("earlier")) {
            QFile earlier(file);
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier\r\n") == 9);
        } else if (kind == QLatin1String("folder")) {
            folder = out(QStringLiteral("L'AQUILA/2010"));
        } else if (kind == QLatin1String("long")) {
            // makeArchive also makes a new output folder, so the folder is taken again from it.
            makeArchive({{"esercizio.Ragione_sociale", QString(61, QLatin1Char('R'))}});
            folder = out();
        } else if (kind == QLatin1String("none")) {
            // A second authorisation is added and assigned through abilitazione(2009, 1), with
            // GestioneAnni set to "SI", so that no authorisation is valid in 2010. The
            // configuration is written again so the run sees these settings.
            QuarterlyArchive::addSecondAuthorisation(QStringLiteral("PE0417FA"));
            appState().GestioneAnni = QStringLiteral("SI");
            appState().abilitazione(2009, 1) = QStringLiteral("PE0417FA");
            QVERIFY(config::writeFile(configFile(), appState()));
        }
        const Run run = runCli(args(QStringList{QStringLiteral("--cartella"), folder} + options));
        QCOMPARE(run.exitCode, status);
        // Blank lines are dropped, so the last element is the last message; value() on an empty
        // list gives an empty string, which then fails the comparison instead of crashing.
        const QStringList errors = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lastError.isEmpty())
            QCOMPARE(run.err, QString());
        else
            QCOMPARE(errors.value(errors.size() - 1), QStringLiteral("sigillo-cli: ") + lastError.arg(QDir::toNativeSeparators(file)));
        // The file is read from the folder the run was given, so the nested folder the run created
        // is checked too.
        const QByteArray written = contentOf(QDir(folder).filePath(QStringLiteral("nome_file12010.txt")));
        // When the run refuses because --sovrascrivi is missing, the earlier content is left byte
        // for byte.
        if (kind == QLatin1String("earlier") && status == 1)
            QCOMPARE(written, QByteArray("earlier\r\n"));
        else if (kind != QLatin1String("none"))
            QVERIFY(written.startsWith("0MIS0026"));
        // On success the path printed is the one in the folder that was actually used.
        if (status == 0)
            QCOMPARE(run.out, QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("nome_file12010.txt"))) + QLatin1Char('\n'));
    }

    void theCheckAloneWritesNothing_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // With --verifica the output gives the count of problems found; the run exits with 1 if
        // there is any problem and with 0 if there is none.
        QTest::newRow("clean") << QVariantMap{} << 0 << "nessun problema trovato\n" << "";
        // One invalid VAT number on the shop gives exactly one problem line.
        QTest::newRow("a shop's VAT number")
            << QVariantMap{{"esercizio.Piva", "07654321005"}} << 1 << "problemi trovati: 1\n"
            << "sigillo-cli: Intervento n. 1 (matricola OL1234567, esercizio BAR ROSSI), partita IVA dell'esercizio: non valida (07654321005)\n";
    }
    void theCheckAloneWritesNothing()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        makeArchive(changes);
        const Run run = runCli(args({QStringLiteral("--cartella"), this->out(), QStringLiteral("--verifica")}));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, err);
        // No file is created in the folder, whatever the result.
        QCOMPARE(QDir(this->out()).entryList(QDir::Files), QStringList{});
    }

    void theIntermediaryComesFromTheOptionsAndTheArchive_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("block"); // header positions 276-305
        // As the expected blocks show, the 30 bytes are the 16-character code, 5 characters for
        // the CAF number, the --predisposta value and the date as ddmmyyyy, so "5/3/2010" becomes
        // "05032010". With no --ncaf, the number comes from the archive's intermediary row.
        QTest::newRow("CAF of the archive")
            << QStringList{"--intermediario", "CNTFNC60A01H501R", "--predisposta", "2", "--data-impegno", "5/3/2010"}
            << "CNTFNC60A01H501R12300205032010";
        // An --ncaf given empty still overrides the archive's 123, and the field comes out as all
        // zeros.
        QTest::newRow("CAF given") << QStringList{"--intermediario", "CNTFNC60A01H501R", "--ncaf", "", "--predisposta", "1",
                                                  "--data-impegno", "15/03/2010"}
                                   << "CNTFNC60A01H501R00000115032010";
    }
    void theIntermediaryComesFromTheOptionsAndTheArchive()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, block);
        // Both cases use an archive with one intermediary row, which has the same code and CAF
        // number 123.
        TestBase::addDataRows(QStringLiteral("INTERMEDIARIO"), {{{"Id", 1}, {"CF", "CNTFNC60A01H501R"}, {"NCAF", "123"}}});
        const Run run = runCli(args(QStringList{QStringLiteral("--cartella"), out()} + options));
        QCOMPARE(run.exitCode, 0);
        // mid(275, 30) counts from zero, so it takes header positions 276 to 305.
        QCOMPARE(contentOf(out(QStringLiteral("nome_file12010.txt"))).mid(275, 30), block.toLatin1());
    }

    void anArchiveThatCannotBeReadFails_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        QTest::newRow("no configuration file") << "config" << "file di configurazione non trovato";
        QTest::newRow("no year folder") << "year" << "l'archivio non ha l'anno 2010";
        // No message is fixed for a damaged table, so only the prefix is checked.
        QTest::newRow("a damaged register") << "register" << "";
    }
    void anArchiveThatCannotBeReadFails()
    {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        // The year folder's path is taken before any removal, so the damaged register is placed
        // inside it.
        const QString year = appState().yearDir();
        if (broken == QLatin1String("config"))
            QVERIFY(QFile::remove(configFile()));
        else if (broken == QLatin1String("year"))
            QVERIFY(QDir(year).removeRecursively());
        else {
            // Truncating the register's file and writing text that is not a table leaves that file
            // unreadable.
            QFile damaged(engine::tablefiles::filePath(year, QStringLiteral("misurazioni2")));
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write("not a table");
        }
        const Run run = runCli(args({QStringLiteral("--cartella"), out()}));
        // Every unreadable archive fails with 1, prints nothing on standard output and writes no
        // file.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("sigillo-cli: ") + message), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QCOMPARE(QDir(out()).entryList(QDir::Files), QStringList{});
    }

    // A disk that fills up at any point of the file (of 7200 bytes) keeps the earlier one, and says so.
    void aFullDiskFailsAndKeepsTheEarlierFile_data()
    {
        QTest::addColumn<int>("limit");
        // limit is the number of bytes the run may write before the disk is full: none, one,
        // exactly the first 1800-byte line, partway into the second line, and one byte short of
        // the whole 7200.
        for (const int limit : {0, 1, 1800, 3000, 7199})
            QTest::addRow("%d bytes", limit) << limit;
    }
    void aFullDiskFailsAndKeepsTheEarlierFile()
    {
        QFETCH(int, limit);
        const QString path = out(QStringLiteral("nome_file12010.txt"));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\r\n");
        earlier.close();
        // --sovrascrivi makes the run try to replace the earlier file; limit goes to runCli as an
        // rlim_t.
        const Run run = runCli(args({QStringLiteral("--cartella"), out(), QStringLiteral("--sovrascrivi")}), {}, rlim_t(limit));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        // Two error lines follow: a general one, then one that names the file and the full disk.
        QCOMPARE(run.err, QStringLiteral("sigillo-cli: Impossibile scrivere il file\nsigillo-cli: ") + QDir::toNativeSeparators(path)
                              + QStringLiteral(": il disco è pieno\n"));
        // The earlier content survives, and the folder holds only that one file, so nothing
        // partial is left beside it.
        QCOMPARE(contentOf(path), QByteArray("earlier\r\n"));
        QCOMPARE(QDir(out()).entryList(QDir::Files), QStringList{QStringLiteral("nome_file12010.txt")});
    }
};

QTEST_GUILESS_MAIN(tst_ScaricoCli)
#include "tst_scarico_cli.moc"
