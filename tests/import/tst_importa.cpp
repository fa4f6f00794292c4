// The import of quarterly-format files without its window: what each layout stages, and what the merge
// finds, creates, skips and refuses in the registries and the working year's register.

#include "data/engine/bulkscope.h"
#include "data/engine/table.h"
#include "data/engine/tablefiles.h"
#include "ground/messages.h"
#include "ground/testmode.h"
#include "import/importa.h"
#include "importfiles.h"
#include "killtest.h"
#include "quarterly/scarico.h"
#include "quarterlyarchive.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using importer::Layout;
using importer::Merged;
using importer::QuarterlyImport;

namespace {

// The refusal shown when a merged file's year differs from the program's; %1 is filled with the
// file's year.
const QString YearMessage = QStringLiteral("Per acquisire i dati da un file è necessario che anno del programma (2010) sia = "
                                           "all\"anno delle verifiche contenute nel file (%1).!!");

// A table's rows, the given fields of each joined by "|", in stored order.
QStringList rowsOf(engine::Table &table, const QStringList &fields)
{
    QStringList rows;
    // Walks rows by index; a null value turns into an empty string, so blank fields show as
    // nothing between two bars, as in the expected rows.
    for (int row = 0; row < table.recordCount(); ++row) {
        QStringList cells;
        for (const QString &field : fields)
            cells << table.valueAt(row, field).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Opens its own table on the stored files, so what it reads is what reached disk, not what an open
// table still holds.
QStringList rowsOf(const QString &directory, const QString &name, const QStringList &fields)
{
    engine::Table table;
    table.setDirectory(directory);
    table.setTableName(name);
    table.open();
    return rowsOf(table, fields);
}

// The staged intervention fields, in the order the expected rows of riga3 join them.
const QStringList InterventionFields{"Cf", "Id_al_sigillo", "Id_num_sigillo", "Data_inizio", "Data_fine", "Esito", "Piva",
                                     "Ragione_sociale", "Comune", "Provincia", "Indirizzo", "Cap", "Tipo_intervento",
                                     "Marchio_ms", "Denominazione_ms", "Logotipo", "Matricola", "Trimestre"};
// The register fields in the order registerRows joins them; dates read back as QDate text, such as
// 2010-02-02.
const QStringList RegisterFields{"Id_misurazioni", "Id_esercizio", "Id_ms", "Id_tecnico", "Matricola_ms", "Tipo_intervento",
                                 "Data_ini", "Data_fine", "Esito", "Trimestre", "COMUNE", "PROVINCIA", "INDIRIZZO", "CAP", "ANNO",
                                 "r_ditta"};

} // namespace

class tst_Importa : public QObject {
    Q_OBJECT

private:
    // Recreated by init for each test, so no test merges into what an earlier one wrote.
    std::unique_ptr<QuarterlyArchive> m_archive;
    // One folder for the whole class; file() defaults to the same name, so each writeFile replaces
    // the previous input.
    QTemporaryDir m_files;

    QString file(const QString &name = QStringLiteral("file.txt")) const { return QDir(m_files.path()).filePath(name); }

    QString writeFile(const QStringList &lines)
    {
        const QString path = file();
        // Without its input no check can mean anything, so a failed write stops the whole run.
        if (!importfiles::write(path, lines))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A file of `count` interventions of the second quarter of 2010 at `shops` shops.
    static QStringList manyInterventions(int count, int shops)
    {
        QStringList lines;
        // Serials run KK0000000, KK0000001 and on; the shop's VAT number at position 69 is i
        // modulo shops in 11 digits, so with 50 shops intervention 51 goes to shop 00000000001
        // again.
        for (int i = 0; i < count; ++i)
            lines << importfiles::intervention(QStringLiteral("KK%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("3"),
                                               {{69, QStringLiteral("%1").arg(i % shops, 11, 10, QLatin1Char('0'))}});
        return importfiles::quarter2010(QStringLiteral("2010"), QStringLiteral("2"), lines);
    }

    static QStringList registerRows() { return rowsOf(appState().yearDir(), QStringLiteral("misurazioni2"), RegisterFields); }

    static QStringList problemTexts(const QuarterlyImport &import)
    {
        QStringList texts;
        for (const importer::FileProblem &problem : import.problems())
            texts << problem.text();
        return texts;
    }

private Q_SLOTS:
    void initTestCase() { setTestMode(true); }
    void init()
    {
        // Shown messages gather across calls, so each test starts with none.
        Messages::clear();
        // The old archive is dropped before the new one is built, so two never exist at once.
        m_archive.reset();
        m_archive = std::make_unique<QuarterlyArchive>();
    }

    // What the quarterly operation writes reads back, field by field, as it was written.
    void aQuarterlyFileStagesBackAsWritten()
    {
        // A 60-character shop name checks that a name is carried whole through the writer and the
        // reader.
        QuarterlyArchive::change(QStringLiteral("esercizio.Ragione_sociale"), QString(60, QLatin1Char('R')));
        QVariantMap second = QuarterlyArchive::intervention(2, QStringLiteral("OL7654321"), QStringLiteral("1"));
        second.insert(QStringLiteral("COMUNE"), QStringLiteral("FORLÌ"));
        second.insert(QStringLiteral("INDIRIZZO"), QStringLiteral("VIA DELL'ORO 3"));
        // A null start date leaves the written field blank; staging must then list it and read it
        // blank.
        second.insert(QStringLiteral("Data_ini"), QVariant());
        second.insert(QStringLiteral("Data_fine"), QDate(2010, 3, 31));
        TestBase::addYearRows(QStringLiteral("misurazioni2"), {second});
        quarterly::Scarico scarico(appState());
        scarico.select(1);
        // The quarterly operation writes its file into the class's folder; its messages are
        // cleared so only the import's are checked.
        const quarterly::Scarico::Outcome written = scarico.generate({m_files.path(), QStringLiteral("nome_file"), false});
        QCOMPARE(written.files.size(), 1);
        Messages::clear();

        QuarterlyImport import(appState());
        QVERIFY(import.stage(written.files.first(), Layout::Y2010));
        // The header row as the 2010 layout stages it; the person fields that layout does not
        // carry come back empty.
        QCOMPARE(rowsOf(import.riga1(), {"Id", "Piva", "Tipo_abilitazione", "Id_al_sigillo", "Denominazione", "Comune_df", "Prov_df",
                                         "Cognome", "Nome", "Sesso", "Data_nasc", "Comune_nasc", "Prov_nasc", "Anno_rif", "Tri_rif"}),
                 QStringList{"1|12345678903|2|PE0417LA|VERIFICHE ADRIATICA S.R.L.|PESCARA|PE||||00000000|||2010|1"});
        QCOMPARE(rowsOf(import.riga2(), {"Id", "Cf", "Cognome", "Nome", "Sesso", "Data_nasc", "Comune_nasc", "Prov_nasc", "Id_al_sigillo",
                                         "Id_num_sigillo", "Responsabile", "Titolo_studio", "Data_ini", "Data_fine"}),
                 QStringList{"1|RSSMRA75C12G482P|ROSSI|MARIO|m|12031975|PESCARA|PE|||1|4|01022010|"});
        const QString shop = QString(60, QLatin1Char('R'));
        QCOMPARE(rowsOf(import.riga3(), InterventionFields),
                 (QStringList{"RSSMRA75C12G482P|PE0417LA|0101|02022010|03022010|0|07654321004|" + shop
                                  + "|PESCARA|PE|VIA ROMA 1|65121|3|OLIVETTI|NETTUNA 300|OL|OL1234567|1",
                              "RSSMRA75C12G482P|PE0417LA|0101||31032010|0|07654321004|" + shop
                                  + "|FORLÌ|PE|VIA DELL'ORO 3|65121|1|OLIVETTI|NETTUNA 300|OL|OL7654321|1"}));
        // Staging that succeeds shows no message, even though it lists a problem below.
        QCOMPARE(Messages::shownTexts(), QStringList());
        // The blank start date is said, and staged blank.
        QCOMPARE(problemTexts(import), QStringList{"riga 4: data di inizio intervento mancante: l'intervento viene letto senza"});

        // Read in the initial layout the same file has no header of that layout: nothing of it is staged.
        QVERIFY(!import.stage(written.files.first(), Layout::Initial));
        // Only the first two problems are compared: the header refused by the other layout, then
        // the blank start date.
        QCOMPARE(problemTexts(import).mid(0, 2),
                 (QStringList{"riga 1: testata senza il marcatore «0MFISC26» del formato scelto",
                              "riga 4: data di inizio intervento mancante: l'intervento viene letto senza"}));
        // The failed stage leaves the earlier staging in place: both interventions are still
        // there.
        QCOMPARE(import.staged().interventions, 2);
        QCOMPARE(rowsOf(import.riga3(), {"Matricola"}), (QStringList{"OL1234567", "OL7654321"}));
    }

    void theInitialLayoutIsStagedAtItsPositions()
    {
        using importfiles::line;
        // Initial layout: a header marked 0MFISC26, a type-1 technician record, one intervention
        // in the shared format and a trailer marked 9MFISC26, every value at its position.
        const QString path = writeFile({
            line({{1, "0MFISC26"}, {9, "12345678903"}, {20, "XXXXX"}, {25, "1"}, {26, "PE0417FA"}, {56, "LABORATORIO"},
                  {116, "PESCARA"}, {156, "PE"}, {158, "BIANCHI"}, {184, "ANNA"}, {209, "F"}, {210, "05041970"},
                  {218, "CHIETI"}, {258, "CH"}, {260, "2010"}, {264, "3"}}),
            line({{1, "1"}, {2, "RSSMRA75C12G482P"}, {18, "ROSSI"}, {44, "MARIO"}, {69, "M"}, {70, "12031975"}, {78, "L'AQUILA"},
                  {118, "AQ"}, {120, "PE0417FA"}, {150, "0101"}, {154, "1"}, {155, "4"}, {156, "01022010"}, {164, "31122010"}}),
            importfiles::intervention(QStringLiteral("OL1234567"), QStringLiteral("3")),
            line({{1, "9MFISC26"}, {9, "12345678903"}, {260, "2010"}, {264, "3"}}),
        });
        QuarterlyImport import(appState());
        QVERIFY(import.stage(path, Layout::Initial));
        // Unlike the 2010 header, this layout carries the person's names, sex and birth data, and
        // all of them are staged.
        QCOMPARE(rowsOf(import.riga1(), {"Piva", "Tipo_abilitazione", "Id_al_sigillo", "Denominazione", "Comune_df", "Prov_df",
                                         "Cognome", "Nome", "Sesso", "Data_nasc", "Comune_nasc", "Prov_nasc", "Anno_rif", "Tri_rif"}),
                 QStringList{"12345678903|1|PE0417FA|LABORATORIO|PESCARA|PE|BIANCHI|ANNA|F|05041970|CHIETI|CH|2010|3"});
        QCOMPARE(rowsOf(import.riga2(), {"Cf", "Cognome", "Nome", "Sesso", "Data_nasc", "Comune_nasc", "Prov_nasc", "Id_al_sigillo",
                                         "Id_num_sigillo", "Responsabile", "Titolo_studio", "Data_ini", "Data_fine"}),
                 QStringList{"RSSMRA75C12G482P|ROSSI|MARIO|M|12031975|L'AQUILA|AQ|PE0417FA|0101|1|4|01022010|31122010"});
        // The intervention takes quarter 3 from this header.
        QCOMPARE(rowsOf(import.riga3(), {"Matricola", "Trimestre"}), QStringList{"OL1234567|3"});
    }

    // Each intervention takes the quarter of the header before it; empty lines at the end are no records.
    void eachInterventionTakesTheQuarterOfItsHeader()
    {
        // Two headers, each followed by one record, then both trailers and two empty strings that
        // become empty CR LF lines at the end.
        const QString path = writeFile({importfiles::header2010(QStringLiteral("2010"), QStringLiteral("1")),
                                        importfiles::intervention(QStringLiteral("AA0000002"), QStringLiteral("3")),
                                        importfiles::header2010(QStringLiteral("2010"), QStringLiteral("2")),
                                        importfiles::intervention(QStringLiteral("AA0000003"), QStringLiteral("1")),
                                        importfiles::trailer2010(QStringLiteral("2010"), QStringLiteral("1")),
                                        importfiles::trailer2010(QStringLiteral("2010"), QStringLiteral("2")), QString(), QString()});
        QuarterlyImport import(appState());
        QVERIFY(import.stage(path, Layout::Y2010));
        // Ids follow staging order; each type stays with its record, while Trimestre follows the
        // nearest header above.
        QCOMPARE(rowsOf(import.riga3(), {"Id", "Matricola", "Trimestre", "Tipo_intervento"}),
                 (QStringList{"1|AA0000002|1|3", "2|AA0000003|2|1"}));
        QCOMPARE(import.staged().headers, 2);
        // riga1 reads 2 here, the quarter of the later header.
        QCOMPARE(import.riga1().asString(QStringLiteral("Tri_rif")), QStringLiteral("2"));
        // The trailing empty lines raise no problem.
        QCOMPARE(problemTexts(import), QStringList());
    }

    void aFileThatCannotBeReadStagesNothing()
    {
        QuarterlyImport import(appState());
        // A path that does not exist fails at once with the read message and stages no
        // intervention.
        QVERIFY(!import.stage(file(QStringLiteral("missing.txt")), Layout::Y2010));
        QCOMPARE(Messages::shownTexts(), QStringList{"Impossibile leggere il file"});
        QCOMPARE(import.staged().interventions, 0);
    }

    // A file that breaks a record's rules stages nothing: each bad line is named with what is wrong,
    // and what was staged before stays, as the register does.
    void aFileThatIsNotWholeStagesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("problems");
        using importfiles::bytes;
        using importfiles::intervention;
        const QString year = QStringLiteral("2010"), second = QStringLiteral("2");
        const QString header = importfiles::header2010(year, second), trailer = importfiles::trailer2010(year, second);
        const QString first = intervention(QStringLiteral("AA0000001"), QStringLiteral("3"));
        const QString other = intervention(QStringLiteral("AA0000002"), QStringLiteral("3"));
        const QStringList whole{header, first, other, trailer};
        const QString noHeader = QStringLiteral("il file non ha la testata (la riga che inizia con «0MIS00»)");
        const QString noTrailer = QStringLiteral("il file non ha la coda (la riga che inizia con «9MIS00»)");
        const QString endDate = QStringLiteral("riga 2: data di fine intervento ");
        // The same file with only the end date at position 60 replaced by the given text.
        const auto withEnd = [&](const char *date) { return QStringList{header, intervention(QStringLiteral("AA0000001"), QStringLiteral("3"), {{60, QString::fromLatin1(date)}}), trailer}; };

        QTest::newRow("CR line ends") << bytes(whole, "\r")
                                      << QStringList{"riga 1: più lunga di un record (oltre 1798 caratteri); contiene ritorni a capo (CR) "
                                                     "senza avanzamento di riga (LF)",
                                                     noHeader, noTrailer};
        QTest::newRow("CR and LF mixed") << bytes({header, first}, "\r") + bytes({other, trailer})
                                         << QStringList{"riga 1: lunga 5396 caratteri invece di 1798; contiene ritorni a capo (CR) senza avanzamento di riga (LF)"};
        QTest::newRow("a line cut at 310") << bytes({header, first.left(310), other, trailer}) << QStringList{"riga 2: lunga 310 caratteri invece di 1798"};
        QTest::newRow("a line cut at 30") << bytes({header, first, other.left(30), trailer}) << QStringList{"riga 3: lunga 30 caratteri invece di 1798"};
        // The header stops at 274, just before position 275 where header2010 puts the quarter.
        QTest::newRow("a header cut before its quarter") << bytes({header.left(274), first, trailer}) << QStringList{"riga 1: lunga 274 caratteri invece di 1798"};
        // 1798 + 9000 characters; only the excess is named, not the exact length.
        QTest::newRow("a line longer than any record") << bytes({header, first + QString(9000, QLatin1Char('X')), trailer})
                                                       << QStringList{"riga 2: più lunga di un record (oltre 1798 caratteri)"};
        // Eight spaces blank the end date; unlike a blank start date, this refuses the file.
        QTest::newRow("no end date") << bytes(withEnd("        ")) << QStringList{endDate + "mancante"};
        // A year other than the header's 2010 is refused, whether it is near, as 2019 is, or far,
        // as 9999 is.
        QTest::newRow("an end date of 2019") << bytes(withEnd("03042019")) << QStringList{endDate + "03042019 fuori dall'anno del file (2010)"};
        QTest::newRow("an end date of 9999") << bytes(withEnd("03049999")) << QStringList{endDate + "03049999 fuori dall'anno del file (2010)"};
        // The digits give day 31 of month 2, a date that does not exist.
        QTest::newRow("an end date that is none") << bytes(withEnd("31022010")) << QStringList{endDate + "non valida: «31022010»"};
        QTest::newRow("an unknown record type") << bytes({header, QLatin1Char('7') + first.mid(1), trailer})
                                                << QStringList{"riga 2: tipo di record sconosciuto «7» (attesi 0, 1, 2 o 9)"};
        QTest::newRow("a header without quarter") << bytes({importfiles::header2010(year, QStringLiteral(" ")), first, trailer})
                                                  << QStringList{"riga 1: testata senza un trimestre valido: « » (atteso da 1 a 4)"};
        QTest::newRow("a header without year") << bytes({importfiles::header2010(QStringLiteral("20X0"), second), first, trailer})
                                               << QStringList{"riga 1: testata senza un anno valido: «20X0»"};
        QTest::newRow("headers of two years") << bytes({header, first, importfiles::header2010(QStringLiteral("2011"), second), trailer})
                                              << QStringList{"riga 3: testata dell'anno 2011, mentre la prima testata è dell'anno 2010"};
        QTest::newRow("no trailer") << bytes({header, first}) << QStringList{noTrailer};
        QTest::newRow("no header") << bytes({first, trailer})
                                   << QStringList{"riga 1: record prima della testata", "riga 2: coda prima della testata", noHeader};
        // An empty line between records is refused, unlike empty lines after the trailer.
        QTest::newRow("an empty line inside") << bytes({header, first, QString(), trailer}) << QStringList{"riga 3: riga vuota"};
        QTest::newRow("empty") << QByteArray() << QStringList{"il file è vuoto"};
        // Bytes that are no text: each of the four lines is named for its length and then for its
        // type or for lying before a header; an unprintable first character appears as its code
        // point.
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n2\xff\xfe\r\n1")
                                   << QStringList{"riga 1: lunga 4 caratteri invece di 1798", "riga 1: tipo di record sconosciuto «‰» (attesi 0, 1, 2 o 9)",
                                                  "riga 2: lunga 1 carattere invece di 1798", "riga 2: tipo di record sconosciuto «U+001A» (attesi 0, 1, 2 o 9)",
                                                  "riga 3: lunga 3 caratteri invece di 1798", "riga 3: record prima della testata",
                                                  "riga 4: lunga 1 carattere invece di 1798", "riga 4: record prima della testata", noHeader, noTrailer};
    }
    void aFileThatIsNotWholeStagesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, problems);
        QuarterlyImport import(appState());
        // A sound quarter-1 file is staged first, its dates moved into February to fit that
        // quarter, so the failed stage can be shown to keep it.
        QVERIFY(import.stage(writeFile(importfiles::quarter2010(QStringLiteral("2010"), QStringLiteral("1"),
                                                                {importfiles::intervention(QStringLiteral("ZZ0000001"), QStringLiteral("1"),
                                                                                           {{52, "02022010"}, {60, "03022010"}})})),
                             Layout::Y2010));
        const QStringList staged = rowsOf(import.riga3(), InterventionFields);
        // The bad content goes to the same path the sound file used.
        QVERIFY(importfiles::write(file(), content));
        QVERIFY(!import.stage(file(), Layout::Y2010));
        QCOMPARE(problemTexts(import), problems);
        // However many problems are listed, one message is shown.
        QCOMPARE(Messages::shownTexts().size(), 1);
        QVERIFY(Messages::shownTexts().constFirst().startsWith(QStringLiteral("Il file non è stato letto, nulla è stato acquisito")));
        QCOMPARE(rowsOf(import.riga3(), InterventionFields), staged);
        import.close();
        // After close the stored riga3 still matches: the failed stage wrote nothing over the
        // earlier staging.
        QCOMPARE(rowsOf(appState().importDir(), QStringLiteral("riga3"), InterventionFields), staged);
    }

    // A file of nothing but faults lists the first thousand, and counts the rest.
    void endlessFaultsAreCounted()
    {
        // 1500 lines of one character each, every one ended by LF.
        QVERIFY(importfiles::write(file(), QByteArray("X\n").repeated(1500)));
        QuarterlyImport import(appState());
        QVERIFY(!import.stage(file(), Layout::Y2010));
        const QStringList problems = problemTexts(import);
        // 1000 listed problems and a closing count: 2002 more makes 3002, two per line (length and
        // record type) for 1500 lines, plus the missing header and trailer.
        QCOMPARE(problems.size(), 1001);
        QCOMPARE(problems.constFirst(), QStringLiteral("riga 1: lunga 1 carattere invece di 1798"));
        QCOMPARE(problems.constLast(), QStringLiteral("e altri 2002 problemi non elencati"));
    }

    // What the program's own files or an editor may hold does not stop the import: a byte-order mark,
    // LF line ends, empty lines at the end, a start date left blank or not a date (staged blank).
    void aFileStagesDespiteWhatDoesNotMatter_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("staged");   // the intervention's start date, municipality and serial
        QTest::addColumn<QStringList>("problems");
        using importfiles::bytes;
        const QString header = importfiles::header2010(QStringLiteral("2010"), QStringLiteral("2"));
        const QString trailer = importfiles::trailer2010(QStringLiteral("2010"), QStringLiteral("2"));
        const auto with = [&](const importfiles::Placed &changes) {
            return QStringList{header, importfiles::intervention(QStringLiteral("AA0000001"), QStringLiteral("3"), changes), trailer};
        };
        const QStringList forli = with({{140, QStringLiteral("FORLÌ")}});
        // A UTF-8 mark followed by UTF-8 text: the accented municipality must still read back the
        // same.
        QTest::newRow("a UTF-8 byte-order mark") << "\xEF\xBB\xBF" + QStringList(forli).join(QStringLiteral("\r\n")).toUtf8() + "\r\n"
                                                 << "02042010|FORLÌ|AA0000001" << QStringList();
        // The same mark before Windows-1252 bytes must read the same as well.
        QTest::newRow("a mark before Windows-1252") << "\xEF\xBB\xBF" + bytes(forli) << "02042010|FORLÌ|AA0000001" << QStringList();
        QTest::newRow("LF line ends") << bytes(forli, "\n") << "02042010|FORLÌ|AA0000001" << QStringList();
        // After the last CR LF, one more CR LF and one LF add two empty lines, which are ignored.
        QTest::newRow("empty lines at the end") << bytes(forli) + "\r\n\n" << "02042010|FORLÌ|AA0000001" << QStringList();
        // Eight spaces blank the start date: the row stages with it empty and a problem listed,
        // but the file is taken.
        QTest::newRow("no start date") << bytes(with({{52, "        "}})) << "|PESCARA|AA0000001"
                                       << QStringList{"riga 2: data di inizio intervento mancante: l'intervento viene letto senza"};
        // A start date with a letter in it is treated like a blank one, with its text quoted in
        // the problem.
        QTest::newRow("a start date that is none") << bytes(with({{52, "3104201X"}})) << "|PESCARA|AA0000001"
                                                   << QStringList{"riga 2: data di inizio intervento non valida: «3104201X»; l'intervento viene letto senza"};
    }
    void aFileStagesDespiteWhatDoesNotMatter()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, staged);
        QFETCH(QStringList, problems);
        QVERIFY(importfiles::write(file(), content));
        QuarterlyImport import(appState());
        QVERIFY(import.stage(file(), Layout::Y2010));
        QCOMPARE(problemTexts(import), problems);
        QCOMPARE(rowsOf(import.riga3(), {"Data_inizio", "Comune", "Matricola"}), QStringList{staged});
        // The header's year reaches riga1 whatever the encoding or line ends.
        QCOMPARE(import.riga1().asString(QStringLiteral("Anno_rif")), QStringLiteral("2010"));
        // Each of these files can also be merged, the blank start date included.
        QVERIFY(import.merge().done);
    }

    // A file larger than any quarter's, or a device without end, is refused without being read whole.
    void aFileBeyondAnyQuarterIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        // A device that never ends must be refused without being read to its end.
        QTest::newRow("a device without end") << QStringLiteral("/dev/zero");
        QTest::newRow("a file of 360 MB") << QStringLiteral("sparse");
        QTest::newRow("more lines than any quarter") << QStringLiteral("lines");
    }
    void aFileBeyondAnyQuarterIsRefused()
    {
        QFETCH(QString, path);
        if (path == QLatin1String("sparse")) {
            path = file();
            QFile sparse(path);
            // MaximumLines × 1800 + 4 bytes, 1800 being a 1798-character record plus CR LF, is
            // more than that many full records could fill; resize makes the file without writing
            // its content.
            QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(importer::MaximumLines * 1800 + 4));
        } else if (path == QLatin1String("lines")) {
            path = file();
            // MaximumLines + 1 bare LFs: one empty line over the limit, in a file of only that
            // many bytes.
            QVERIFY(importfiles::write(path, QByteArray(importer::MaximumLines + 1, '\n')));
        }
        QuarterlyImport import(appState());
        QVERIFY(!import.stage(path, Layout::Y2010));
        // All three cases get the same refusal, which names the limit as 200000 lines.
        QCOMPARE(problemTexts(import), QStringList{"il file è più grande di qualsiasi file trimestrale (oltre 200000 righe): non viene letto"});
        // Here the whole message is compared, down to its closing period.
        QCOMPARE(Messages::shownTexts(), QStringList{"Il file non è stato letto, nulla è stato acquisito."});
    }

    // The merge finds what the registries hold, creates what they lack (once), skips what the year
    // holds, and writes what the quarterly file reads back.
    void theMergeFindsCreatesAndSkips()
    {
        const QString longName = QStringLiteral("SAN VALENTINO IN ABRUZZO CITERIORE");
        // The long municipality is put in the list before the merge, so it is found there and its
        // province and postcode are used.
        TestBase::addDataRows(QStringLiteral("COMUNI_new"), {{{"COMUNE", longName}, {"PROVINCIAI", "PE"}, {"CAP", "65020"}}});
        using importfiles::intervention;
        // A shop unknown to the registries, written in lower case with an accented municipality;
        // the stored rows show it upper-cased.
        const importfiles::Placed newShop{{69, "11111111111"}, {80, "bar nuovo"}, {140, "forlì"}, {180, "FC"}, {182, "via emilia 5"},
                                          {217, "47121"}};
        // The same new shop, plus a new lower-case technician with seal 0201 and a model missing
        // from the registry.
        importfiles::Placed newTechnician = newShop;
        newTechnician << QPair<int, QString>{2, "bncnna70d45c632n"} << QPair<int, QString>{48, "0201"}
                      << QPair<int, QString>{263, "onda"} << QPair<int, QString>{223, "RCH"} << QPair<int, QString>{303, "RC"};
        importfiles::Placed noStart = newTechnician;
        // A blank start date on top; staging lists it, and the register row keeps Data_ini empty.
        noStart << QPair<int, QString>{52, "        "};
        // A technician whose authorisation identifier is in no header, at a shop in the long
        // municipality.
        const importfiles::Placed unknownSeal{{2, "VRDLGU80A01H501Q"}, {18, "PE9999ZZ"}, {48, "0301"}, {69, "22222222222"},
                                              {80, "TABACCHI"}, {140, longName}};
        // Six interventions of quarter 2; the first has the serial and type of a register row
        // already held, though its dates differ, so it is the one skipped.
        const QString path = writeFile({
            importfiles::header2010(QStringLiteral("2010"), QStringLiteral("2")),
            intervention(QStringLiteral("OL1234567"), QStringLiteral("3")),         // present, other dates
            intervention(QStringLiteral("OL1234567"), QStringLiteral("1")),         // another type
            intervention(QStringLiteral(" rc000001"), QStringLiteral("3"), newTechnician),
            intervention(QStringLiteral("RC0000002"), QStringLiteral("3"), noStart), // reuses the shop, model, technician
            intervention(QStringLiteral("OL0000003"), QStringLiteral("2"), unknownSeal),
            intervention(QStringLiteral("OL0000004"), QStringLiteral("2"), unknownSeal),
            importfiles::trailer2010(QStringLiteral("2010"), QStringLiteral("2")),
        });
        QuarterlyImport import(appState());
        QVERIFY(import.stage(path, Layout::Y2010));
        QList<int> progress;
        // Each report appends done and then total, so the last two entries are the final report.
        const Merged merged = import.merge([&progress](int done, int total) { progress << done << total; });
        QVERIFY(merged.done);
        // Two shops and two technicians are new, one municipality is added (the long one is
        // found), one model is new; five rows are added and one is skipped.
        QCOMPARE(QList<int>({merged.shops, merged.municipalities, merged.models, merged.technicians, merged.added, merged.skipped}),
                 QList<int>({2, 1, 1, 2, 5, 1}));
        QCOMPARE(progress.mid(progress.size() - 2), (QList<int>{12, 12}));
        // Only the technician with the unknown identifier raises a message; the technicians with a
        // matching identifier get Id_sogg 1 instead.
        QCOMPARE(Messages::shownTexts(),
                 QStringList{"Il tecnico con codice fiscale VRDLGU80A01H501Q è stato inserito senza abilitazione: nessuna "
                             "abilitazione del soggetto obbligato ha l'identificativo «PE9999ZZ»."});
        // The merge closes the staged interventions when it is done.
        QVERIFY(!import.riga3().isOpen());

        const QString data = appState().dataDir();
        // Shop 3 takes province PE and postcode 65020 from the municipality list, not 65121 from
        // its record, which the register rows below still keep.
        QCOMPARE(rowsOf(data, QStringLiteral("esercizio"), {"Id_esercizio", "Ragione_sociale", "Piva", "Comune", "Provincia", "Indirizzo", "Cap"}),
                 (QStringList{"1|BAR ROSSI|07654321004|PESCARA|||", "2|BAR NUOVO|11111111111|FORLÌ|FC|VIA EMILIA 5|47121",
                              "3|TABACCHI|22222222222|" + longName + "|PE|VIA ROMA 1|65020"}));
        // Found in the list of every other window, where a name holds 40 characters; added there when missing.
        QCOMPARE(rowsOf(data, QStringLiteral("COMUNI_new"), {"COMUNE", "PROVINCIAI", "CAP"}),
                 (QStringList{longName + "|PE|65020", "FORLÌ|FC|47121"}));
        // The COMUNI table gets nothing; municipalities go only to COMUNI_new.
        QCOMPARE(rowsOf(data, QStringLiteral("COMUNI"), {"COMUNE"}), QStringList());
        // The new model is stored upper-cased, as its name was read.
        QCOMPARE(rowsOf(data, QStringLiteral("ms"), {"Id_ms", "Marchio_ms", "Denominazione_ms", "Logotipo_ms"}),
                 (QStringList{"1|OLIVETTI|NETTUNA 300|OL", "2|RCH|ONDA|RC"}));
        // New technicians carry only their upper-cased fiscal code and seal; Id_sogg is 1 for the
        // one whose identifier matches the header, empty for the other.
        QCOMPARE(rowsOf(data, QStringLiteral("tecnici"), {"Id_tecnico", "Cf", "Id_nu_sigillo", "Id_sogg", "Cognome", "Nome"}),
                 (QStringList{"1|RSSMRA75C12G482P|0101|1|ROSSI|MARIO", "2|BNCNNA70D45C632N|0201|1||", "3|VRDLGU80A01H501Q|0301|||"}));
        // Row 1 was already held; the five added rows take quarter 2 from the header, the serial
        // with a leading space is stored trimmed and upper-cased, and the blank start date stays
        // empty.
        QCOMPARE(registerRows(),
                 (QStringList{"1|1|1|1|OL1234567|3|2010-02-02|2010-02-03|0|1|PESCARA|PE|VIA ROMA 1|65121|2010|",
                              "2|1|1|1|OL1234567|1|2010-04-02|2010-04-03|0|2|PESCARA|PE|VIA ROMA 1|65121|2010|",
                              "3|2|2|2|RC000001|3|2010-04-02|2010-04-03|0|2|FORLÌ|FC|VIA EMILIA 5|47121|2010|",
                              "4|2|2|2|RC0000002|3||2010-04-03|0|2|FORLÌ|FC|VIA EMILIA 5|47121|2010|",
                              "5|3|1|3|OL0000003|2|2010-04-02|2010-04-03|0|2|" + longName + "|PE|VIA ROMA 1|65121|2010|",
                              "6|3|1|3|OL0000004|2|2010-04-02|2010-04-03|0|2|" + longName + "|PE|VIA ROMA 1|65121|2010|"}));

        // The same file again: everything is found, nothing is added.
        Messages::clear();
        // Staging again on the same object replaces the staging, and the second merge must find
        // everything.
        QVERIFY(import.stage(path, Layout::Y2010));
        const Merged again = import.merge();
        QCOMPARE(QList<int>({again.shops, again.municipalities, again.models, again.technicians, again.added, again.skipped}),
                 QList<int>({0, 0, 0, 0, 0, 6}));
        // The technician without authorisation is found this time, so no message repeats.
        QCOMPARE(Messages::shownTexts(), QStringList());
    }

    void aHeaderOfAnotherYearMergesNothing()
    {
        // A header of 2009, quarter 4, with record dates moved into October 2009 so that the file
        // stages without problems.
        const QString path = writeFile(importfiles::quarter2010(
            QStringLiteral("2009"), QStringLiteral("4"),
            {importfiles::intervention(QStringLiteral("OL0000009"), QStringLiteral("3"), {{52, "02102009"}, {60, "03102009"}})}));
        QuarterlyImport import(appState());
        QVERIFY(import.stage(path, Layout::Y2010));
        const QStringList before = registerRows();
        // The merge refuses the year before writing anything.
        QVERIFY(!import.merge().done);
        QCOMPARE(Messages::shownTexts(), QStringList{YearMessage.arg(QStringLiteral("2009"))});
        QCOMPARE(registerRows(), before);
    }

    // A date corrected in place into one that is not stops the merge on its row; corrected again, the
    // next merge goes on.
    void aBadDateStopsTheMergeWhichThenGoesOn()
    {
        using importfiles::intervention;
        const QString path = writeFile(importfiles::quarter2010(QStringLiteral("2010"), QStringLiteral("1"),
                                                                {intervention(QStringLiteral("AA0000001"), QStringLiteral("3")),
                                                                 intervention(QStringLiteral("AA0000002"), QStringLiteral("3")),
                                                                 intervention(QStringLiteral("AA0000003"), QStringLiteral("3"))}));
        QuarterlyImport import(appState());
        QVERIFY(import.stage(path, Layout::Y2010));
        import.riga3().setRecNo(2);
        import.riga3().edit();
        import.riga3().setValue(QStringLiteral("Data_fine"), QStringLiteral("31022010"));
        import.riga3().post();
        // Record 2, AA0000002, now holds 31 February; the merge adds record 1 and stops on record
        // 2.
        Merged merged = import.merge();
        QVERIFY(!merged.done);
        QCOMPARE(merged.added, 1);
        // The message names the staged row and its bad text.
        QCOMPARE(Messages::shownTexts(), QStringList{"Data non valida nella riga 2: 31022010"});
        // riga3 is left on the failing record, so it can be corrected without positioning it
        // again.
        QCOMPARE(import.riga3().asString(QStringLiteral("Matricola")), QStringLiteral("AA0000002"));
        // The archive's one row plus the one added.
        QCOMPARE(registerRows().size(), 2);

        import.riga3().edit();
        import.riga3().setValue(QStringLiteral("Data_fine"), QStringLiteral("28022010"));
        import.riga3().post();
        // The second merge skips record 1, already written, and adds the other two.
        merged = import.merge();
        QVERIFY(merged.done);
        QCOMPARE(merged.added, 2);
        QCOMPARE(merged.skipped, 1);
        QCOMPARE(registerRows().size(), 4);
    }

    // Killed while it writes the interventions, the merge leaves the registries it had finished and no
    // intervention: every file sound, nothing half written; the next merge does the rest.
    void aKilledMergeLeavesNoHalfWrittenRecord()
    {
        const QString path = writeFile(manyInterventions(3000, 50));
        // Stage and merge run inside killtest::killedAt with the progress it hands in; its result
        // must be true.
        QVERIFY(killtest::killedAt(4000, [&path](const Progress &progress) {
            QuarterlyImport import(appState());
            import.stage(path, Layout::Y2010);
            import.merge(progress);
        }));
        // After the kill every stored file passes the integrity check.
        QCOMPARE(killtest::integrityProblems(m_archive->path()), QStringList());
        // No intervention reached the register: only the archive's own row is there.
        QCOMPARE(registerRows().size(), 1);
        // All 50 shops were written before the kill, beside the archive's one.
        QCOMPARE(rowsOf(appState().dataDir(), QStringLiteral("esercizio"), {"Id_esercizio"}).size(), 1 + 50);

        QuarterlyImport import(appState());
        QVERIFY(import.stage(path, Layout::Y2010));
        const Merged merged = import.merge();
        // On the rerun every shop is found and all 3000 interventions are added.
        QCOMPARE(QList<int>({merged.shops, merged.added}), QList<int>({0, 3000}));
    }

    // A disk that fills up during the merge: the import says it failed, and every file is sound, with
    // no intervention stored.
    void aFullDiskFailsTheMergeAndLosesNothing()
    {
        // Each of the 3000 interventions is at its own shop, so the merge has as many shop rows to
        // write as register rows.
        const QString path = writeFile(manyInterventions(3000, 3000));
        qint64 staged = 0;
        {
            QuarterlyImport import(appState());
            QVERIFY(import.stage(path, Layout::Y2010));
            // The size of the staged riga3 file, taken after a sound stage; the import closes at
            // the brace.
            staged = QFileInfo(engine::tablefiles::filePath(appState().importDir(), QStringLiteral("riga3"))).size();
        }
        const QStringList before = registerRows();
        // Room to stage the file again, not to write as much again into the registries and the register.
        const int child = filesizelimit::run(rlim_t(staged + 64 * 1024), [&path] {
            Messages::clear();
            QuarterlyImport import(appState());
            if (!import.stage(path, Layout::Y2010))
                return 2;
            const Merged merged = import.merge();
            return merged.done ? 0 : Messages::shownTexts().isEmpty() ? 3 : 1;
        });
        // Only a failure that is reported passes.
        QCOMPARE(child, 1);
        QCOMPARE(killtest::integrityProblems(m_archive->path()), QStringList());
        // The register is as it was before: no intervention was stored.
        QCOMPARE(registerRows(), before);
    }
};

QTEST_GUILESS_MAIN(tst_Importa)
#include "tst_importa.moc"
