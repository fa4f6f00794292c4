// The spreadsheet export read back by another reader: the header row, the rows as stored in the
// cursor's order, dates as date cells, an empty selection; and its faults: a folder that cannot hold
// the file, a full disk and a killed process, which keep an existing file whole.

#include "data/tdm.h"
#include "extraarchive.h"
#include "filesizelimit.h"
#include "data/engine/tablefiles.h"
#include "prints/export_xlsx.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using extraprints::exportWorkbook;

namespace {

// Exports the verification register to an .xlsx workbook with exportWorkbook and reads it back
// with readWorkbook. It checks the header row, the rows in the cursor's filter and order, date
// cells, the frozen and bold header, progress percentages and the outcome of refused or failed
// writes. Each test gets a fresh archive, data module and temporary output folder from init
// through open, and cleanup drops the data module before the archive. The fault tests run the
// export in a child under filesizelimit::run and compare the target's bytes before and after.
// Header is the column order every export must carry, with the serial last at index 12.
const QStringList Header{"Tipo Intervento", "Esito", "RagioneSociale", "Comune", "provincia", "Indirizzo", "CAP",
                         "Marchio_ms", "Denominazione_ms", "logotipo", "Tecnico", "data_fine", "matricola"};

// Returns the file's bytes, or the marker "(missing)" when it cannot be opened, so a vanished file
// never compares equal to an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The hidden files beside a target, and the target.
QStringList folderEntries(const QString &folder)
{
    // QDir::Files excludes folders and the "." entries, so the listing counts only files that
    // exports leave beside the target; it is sorted by name for direct comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Each slot runs against its own archive, data module and output folder; dm, used throughout, is
// the data module those create.
class tst_ExportXlsx : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ExtraArchive> m_archive;
    std::unique_ptr<Tdm> m_data;
    std::unique_ptr<QTemporaryDir> m_out;

    // Rebuilds the fixture with extraRows added to the archive. The data module is released before
    // the archive is replaced, the same order cleanup uses, and a new one is created only once the
    // new archive exists. The output folder is replaced too, so a test calling open(400) starts
    // with an empty folder.
    void open(int extraRows = 0)
    {
        m_data.reset();
        m_archive = std::make_unique<ExtraArchive>(extraRows);
        m_data = std::make_unique<Tdm>();
        m_out = std::make_unique<QTemporaryDir>();
    }
    // Builds a path inside the test's folder; name may include subfolders that do not exist, which
    // the failure tests rely on.
    QString out(const QString &name) const { return QDir(m_out->path()).filePath(name); }

private Q_SLOTS:
    // Every test starts from the standard archive, whose register holds four verification rows.
    void init() { open(); }
    void cleanup()
    {
        m_data.reset();
        m_archive.reset();
    }

    // The unfiltered register of four rows gives one progress report per row: 1*100/4 = 25, then
    // 50, 75 and 100.
    void theWorkbookHoldsTheRowsAsStored()
    {
        QList<int> shown;
        const extraprints::ExportOutcome outcome =
            exportWorkbook(*dm->Tabmisurazioni, out("interventi_2021.xlsx"), [&](int percent) { shown << percent; });
        QVERIFY2(outcome.written, qPrintable(outcome.problem));
        QCOMPARE(outcome.rows, 4);
        QCOMPARE(shown, (QList<int>{25, 50, 75, 100}));

        // readWorkbook gives every cell as text; a date cell comes back as "date:<shown
        // value>:<number format>", so the comparison checks both the value and its format.
        const Workbook workbook = readWorkbook(out("interventi_2021.xlsx"));
        QVERIFY2(workbook.error.isEmpty(), qPrintable(workbook.error));
        // Apostrophe, double quotes and a percent sign must pass through unchanged.
        const QString shop2 = QStringLiteral("BAR L'AQUILA, \"DA GINO\" 100%");
        // Rows follow the cursor's stored order (types 3, 1, 2, 2), not any column. CAP "00100"
        // keeps its leading zeros, and the row without an end date has an empty cell rather than a
        // date cell.
        QCOMPARE(workbook.rows,
                 (QList<QStringList>{
                     Header,
                     {"3", "0", shop2, "FORLÌ", "FC", "PIAZZA SAFFI 8", "47121", "CUSTOM", "KUBE", "C1", "BIANCHI MARIO", "", "99MA00004"},
                     {"1", "0", "ROSSI S.r.l.", "ROMA", "RM", "VIA ROMA, 1", "00100", "OLIVETTI", "NETTUNA 300", "AB", "BIANCHI MARIO",
                      "date:15/01/2021:dd/mm/yyyy", "99MA00001"},
                     {"2", "0", "ROSSI S.r.l.", "ROMA", "RM", "VIA ROMA, 1", "00100", "RCH", "KUBE", "R2", "VERDI ANNA",
                      "date:01/02/2021:dd/mm/yyyy", "99MA00003"},
                     {"2", "1", shop2, "L'AQUILA", "AQ", "CORSO \"VITTORIO\" 2", "67100", "CUSTOM", "KUBE", "C1", "VERDI ANNA",
                      "date:10/03/2021:dd/mm/yyyy", "99MA00002"},
                 }));
        // A2 as the frozen cell keeps exactly the header row in view.
        QCOMPARE(workbook.frozen, QStringLiteral("A2"));
        QVERIFY(workbook.boldHeader);
    }

    // Filters use the register's bracketed syntax. An empty filter keeps all four rows, and an
    // empty order leaves the cursor's index as it is.
    void theRowsFollowTheSelectionAndTheOrder_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("serials");
        QTest::newRow("one type, by technician") << "[tipo_intervento]='2'" << "id_tecnico" << QStringList{"99MA00002", "99MA00003"};
        QTest::newRow("all, by model") << "" << "id_ms" << QStringList{"99MA00001", "99MA00002", "99MA00004", "99MA00003"};
        // No row has outcome 1 with type 3, so only the header is written.
        QTest::newRow("nothing selected") << "[esito]='1' and [tipo_intervento]='3'" << "" << QStringList{};
    }
    // Collects the serial column (index 12) of every data row and compares it, in order, with the
    // expected serials.
    void theRowsFollowTheSelectionAndTheOrder()
    {
        QFETCH(QString, filter);
        QFETCH(QString, order);
        QFETCH(QStringList, serials);
        engine::Table &verifications = *dm->Tabmisurazioni;
        verifications.setFilterText(filter);
        verifications.setFiltered(true);
        // The index is set only when a row gives one, so the unordered case keeps the cursor's own
        // order.
        if (!order.isEmpty())
            verifications.setIndexFieldNames(order);

        const extraprints::ExportOutcome outcome = exportWorkbook(verifications, out("x.xlsx"));
        QVERIFY2(outcome.written, qPrintable(outcome.problem));
        const Workbook workbook = readWorkbook(out("x.xlsx"));
        QVERIFY2(workbook.error.isEmpty(), qPrintable(workbook.error));
        // The header is written even when the selection is empty.
        QCOMPARE(workbook.rows.value(0), Header);
        QStringList written;
        for (const QStringList &row : workbook.rows.mid(1))
            written << row.value(12);
        QCOMPARE(written, serials);
    }

    // Neither path can be written: "manca" does not exist, and "file" is a plain file created by
    // the test.
    void aFolderThatCannotHoldTheFileFails_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("a missing folder") << "manca/x.xlsx";
        QTest::newRow("a file in place of the folder") << "file/x.xlsx";
    }
    void aFolderThatCannotHoldTheFileFails()
    {
        QFETCH(QString, path);
        // Created for both rows, so the missing-folder case also runs with an unrelated file in
        // the folder.
        QFile file(out("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const extraprints::ExportOutcome outcome = exportWorkbook(*dm->Tabmisurazioni, out(path));
        QVERIFY(!outcome.written);
        // The message names the target with native separators, as the user would type it.
        QVERIFY2(outcome.problem.startsWith(QStringLiteral("Impossibile scrivere il file ") + QDir::toNativeSeparators(out(path))),
                 qPrintable(outcome.problem));
    }

    // A disk full, or a kill, at several points of the writing: the workbook there stays as it was; a
    // killed export's hidden file is removed by the next export to the same target.
    void aFullDiskOrAKillKeepsTheExistingFile_data()
    {
        // With WriteFails the writes past the limit fail and the child should return 1, the
        // export's own refusal. With ProcessKilled the child is ended, and the expected result is
        // -1. Limits from 1 kB to 128 kB stop the writing at different points of the file.
        QTest::addColumn<int>("atLimit");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("result");
        for (const int kilobytes : {1, 8, 32, 64, 128}) {
            QTest::addRow("full disk at %d kB", kilobytes) << int(filesizelimit::AtLimit::WriteFails) << kilobytes * 1024 << 1;
            QTest::addRow("killed at %d kB", kilobytes) << int(filesizelimit::AtLimit::ProcessKilled) << kilobytes * 1024 << -1;
        }
    }
    void aFullDiskOrAKillKeepsTheExistingFile()
    {
        QFETCH(int, atLimit);
        QFETCH(int, limit);
        QFETCH(int, result);
        open(400); // a sheet of some 200 kB, packed into far less
        const QString target = out("interventi_2021.xlsx");
        // The first export takes only the rows with outcome 1, so the existing file is smaller
        // than the full export that follows.
        dm->Tabmisurazioni->setFilterText(QStringLiteral("[esito]='1'"));
        dm->Tabmisurazioni->setFiltered(true);
        QVERIFY(exportWorkbook(*dm->Tabmisurazioni, target).written); // yesterday's, of fewer rows
        // The filter is dropped before the limited run and the final export, which both write
        // every row.
        dm->Tabmisurazioni->setFiltered(false);
        const QByteArray yesterday = contentOf(target);
        // Inside the child the outcome becomes 0 if written, 1 if refused with the write message,
        // or 2 for any other failure. Both 0 and 2 fail the comparison with result.
        const int child = filesizelimit::run(
            rlim_t(limit),
            [&] {
                const extraprints::ExportOutcome outcome = exportWorkbook(*dm->Tabmisurazioni, target);
                return outcome.written ? 0 : outcome.problem.startsWith(QStringLiteral("Impossibile scrivere il file")) ? 1 : 2;
            },
            filesizelimit::AtLimit(atLimit));
        QCOMPARE(child, result);
        // Whatever the point of failure, the target keeps yesterday's bytes, so the export never
        // writes over the target in place.
        QCOMPARE(contentOf(target), yesterday);
        // After a write failure only the target is left, so the export removed its own partial
        // file; after a kill one more file remains.
        const QStringList left = folderEntries(m_out->path());
        if (result == 1)
            QCOMPARE(left, QStringList{"interventi_2021.xlsx"});
        else
            QCOMPARE(left.size(), 2); // the killed export's hidden file

        // Without the limit the same export replaces it, and takes the killed one's file away.
        QVERIFY(exportWorkbook(*dm->Tabmisurazioni, target).written);
        // 405 rows: the header, the archive's four rows and the 400 rows added by open(400).
        QCOMPARE(readWorkbook(target).rows.size(), 405);
        // The next export to the same target has removed the killed run's leftover file.
        QCOMPARE(folderEntries(m_out->path()), QStringList{"interventi_2021.xlsx"});
    }

    // Only a workbook is replaced: whatever else is at the target stays as it is; an empty file holds
    // nothing to lose. Another export's hidden file of another target is left alone.
    void onlyAWorkbookIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("content"); // of the file at the target; "folder" for a folder
        QTest::addColumn<bool>("replaced");
        QTest::newRow("a text") << QByteArray("the notes of yesterday") << false;
        QTest::newRow("a table") << QByteArray("table") << false;
        // Shaped like a zip archive but holding no workbook, so it must be refused like any other
        // file that is not a workbook.
        QTest::newRow("a zip without a workbook") << QByteArray("PK\x03\x04 no workbook here PK\x05\x06") + QByteArray(18, '\0') << false;
        QTest::newRow("a folder") << QByteArray("folder") << false;
        // The only row where the export may proceed.
        QTest::newRow("an empty file") << QByteArray() << true;
    }
    void onlyAWorkbookIsReplaced()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, replaced);
        const QString target = out("x.xlsx");
        // For "folder" and "table" the content column is a marker, not bytes to write.
        if (content == "folder") {
            QVERIFY(QDir().mkpath(target));
        } else if (content == "table") {
            // A real table file of the archive is copied to the target; content then becomes its
            // bytes for the final comparison.
            QVERIFY(QFile::copy(engine::tablefiles::filePath(appState().yearDir(), QStringLiteral("misurazioni2")), target));
            content = contentOf(target);
        } else {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        // A hidden file named after another target, y.xlsx, which this export must not touch.
        QFile other(out(".y.xlsx.AbCdEf"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        const extraprints::ExportOutcome outcome = exportWorkbook(*dm->Tabmisurazioni, target);
        QCOMPARE(outcome.written, replaced);
        if (replaced) {
            // 5 rows: the header and the four archive rows.
            QCOMPARE(readWorkbook(target).rows.size(), 5);
        } else {
            QVERIFY2(outcome.problem.startsWith(QStringLiteral("Impossibile scrivere il file ") + QDir::toNativeSeparators(target)),
                     qPrintable(outcome.problem));
            // A folder has no bytes to compare, so only the refusal is checked for it.
            if (content != "folder")
                QCOMPARE(contentOf(target), content);
        }
        QVERIFY(QFile::exists(other.fileName()));
    }

    // The name a workbook gets, and the folders of the archive's tables, where none goes.
    void workbookNamesAndTheArchiveFolders_data()
    {
        QTest::addColumn<QString>("path");   // under the archive when relative
        QTest::addColumn<QString>("written"); // the workbook's name; empty when refused
        // A missing extension gets .xlsx, and capitals count as the right extension. Any other
        // extension is kept, with .xlsx appended after it.
        QTest::newRow("no extension") << "export/x" << "export/x.xlsx";
        QTest::newRow("in capitals") << "export/x.XLSX" << "export/x.XLSX";
        QTest::newRow("another extension") << "export/x.xls" << "export/x.xls.xlsx";
        // The year's tables, the data folder, the templates and the staging tables are refused.
        // Reaching the year through "dati/.." is refused too, so the check follows where the path
        // leads, not how it is spelled.
        QTest::newRow("the register") << "2021/misurazioni2.sqlite" << "";
        QTest::newRow("the registries") << "dati/x.xlsx" << "";
        QTest::newRow("the year by a detour") << "dati/../2021/x.xlsx" << "";
        QTest::newRow("a template") << "vuoto/x.xlsx" << "";
        QTest::newRow("the staging tables") << "importdb/x.xlsx" << "";
        // A workbook directly in the base folder is allowed.
        QTest::newRow("beside the configuration") << "x.xlsx" << "x.xlsx";
    }
    void workbookNamesAndTheArchiveFolders()
    {
        QFETCH(QString, path);
        QFETCH(QString, written);
        // export, importdb and vuoto exist on disk for every row, so each verdict is reached with
        // the folders present.
        for (const char *folder : {"export", "importdb", "vuoto"})
            QVERIFY(QDir(appState().DirBase).mkpath(QString::fromLatin1(folder)));
        // workbookPath only completes the name; archiveFolderRefusal decides separately and
        // returns an empty text when the path is allowed.
        const QString full = extraprints::workbookPath(QDir(appState().DirBase).filePath(path));
        const QString refusal = extraprints::archiveFolderRefusal(appState(), full);
        if (written.isEmpty()) {
            QVERIFY2(refusal.contains(QStringLiteral("contiene le tabelle dell'archivio")), qPrintable(refusal));
        } else {
            QCOMPARE(refusal, QString());
            QCOMPARE(full, QDir(appState().DirBase).filePath(written));
        }
    }

    // Skips where soffice is missing. Otherwise LibreOffice converts the workbook to CSV, so the
    // file is checked by a reader other than readWorkbook.
    void libreOfficeOpensTheWorkbook()
    {
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QVERIFY(exportWorkbook(*dm->Tabmisurazioni, out("interventi_2021.xlsx")).written);
        QProcess convert;
        // A user profile inside the temporary folder keeps the headless conversion from using the
        // user's own LibreOffice profile.
        convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + out("profile"), QStringLiteral("--headless"),
                               QStringLiteral("--convert-to"),
                               // UTF-8, cells as they are shown
                               QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"), QStringLiteral("--outdir"), m_out->path(),
                               out("interventi_2021.xlsx")});
        // Waits up to 180000 ms, three minutes, for the conversion to end.
        QVERIFY(convert.waitForFinished(180000));
        const QStringList lines = QString::fromUtf8(contentOf(out("interventi_2021.csv"))).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0).trimmed(), Header.join(QLatin1Char(',')));
        QCOMPARE(lines.value(2).trimmed(), QStringLiteral("1,0,ROSSI S.r.l.,ROMA,RM,\"VIA ROMA, 1\",00100,OLIVETTI,NETTUNA 300,AB,"
                                                          "BIANCHI MARIO,15/01/2021,99MA00001"));
    }
};

QTEST_GUILESS_MAIN(tst_ExportXlsx)
#include "tst_export_xlsx.moc"
