// The quarterly file without its window: the records byte by byte, the files written and their
// names, the faults of writing, and the check before sending.

#include "filesizelimit.h"
#include "ground/messages.h"
#include "ground/testmode.h"
#include "quarterly/scarico.h"
#include "quarterlyarchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using quarterly::Finding;
using quarterly::Intermediary;
using quarterly::Record;
using quarterly::Scarico;

namespace {

// Builds the quarterly file with Scarico straight from a QuarterlyArchive, with no window. It
// checks single records by position and length, each file's lines and CRLF ends, and the file
// names for a single file or one file per authorisation. It also covers what is reported or shown
// when data is missing or cannot be written, write failures, and the Controllo check. Each test
// builds a Scarico on appState(), picks the quarter with select, optionally sets the intermediary,
// then calls a record builder or generate, which takes the options, a report callback and a
// progress callback. The constants are message texts compared literally with Messages.
const QString LabBirth = QStringLiteral("errore data nascita sogg obbl");
const QString Commitment = QStringLiteral("errore data impegno");
const QString TechnicianBirth = QStringLiteral("errore data nascita tecnico");
const QString TechnicianProvince = QStringLiteral("errore provincia nascita tecnico");
const QString NoTechnician = QStringLiteral("Errore su archivio tecnici");
const QString NoAuthorisation = QStringLiteral("errore id alfanumerico del tecnico. sistemare gli archivi");
const QString NoShop = QStringLiteral("errore tabella esercizi");
const QString NoModel = QStringLiteral("errore tabella misuratori");
const QString AuthorisationType =
    QStringLiteral("Errore sulle abilitazioni (tipo abilitazione) verificate nella finestra soggetto obbligato in basso.");
const QString CannotWrite = QStringLiteral("Impossibile scrivere il file");

QString spaces(int count) { return QString(count, QLatin1Char(' ')); }

QStringList times(int count, const QString &text) { return QStringList(count, text); }

// The lines of a file, with what ends each of them.
QStringList linesOf(const QString &path, bool *allEndWithCrLf = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    if (allEndWithCrLf)
        *allEndWithCrLf = content.endsWith("\r\n") && content.count("\r\n") == content.count('\n');
    // Latin-1 maps one byte to one character, so positions in a line are byte offsets in the
    // record.
    QStringList lines = QString::fromLatin1(content).split(QStringLiteral("\r\n"));
    // Drops the empty piece after the final CRLF. A file that cannot be opened gives an empty
    // list.
    lines.removeLast();
    return lines;
}

// Joins the first character of each line, the record kind as the tests read it: 0 header, 1
// variation, 2 intervention, 9 trailer. For example, "0112229" is a header, two variations, three
// interventions and a trailer.
QString kinds(const QStringList &lines)
{
    QString first;
    for (const QString &line : lines)
        first += line.left(1);
    return first;
}

} // namespace

class tst_Scarico : public QObject {
    Q_OBJECT

private:
    // Rebuilt by each test; its constructor's changes map "table.field" keys to the values
    // replacing the standard data.
    std::unique_ptr<QuarterlyArchive> m_archive;
    // A single folder for the whole run; init removes its files before every test.
    QTemporaryDir m_out;

    QString out(const QString &name) const { return QDir(m_out.path()).filePath(name); }

    // Generates quarter 1 into folder, or into the temporary folder when folder is null, with base
    // name nome_file. Reports and progress are collected only when a list is given.
    Scarico::Outcome generate(bool onePerAuthorisation, QStringList *reports = nullptr, QList<int> *progress = nullptr,
                              const QString &folder = {})
    {
        Scarico scarico(appState());
        scarico.select(1);
        // isNull rather than isEmpty: only the default {} is null, so any path a test passes is
        // used as given.
        return scarico.generate({folder.isNull() ? m_out.path() : folder, QStringLiteral("nome_file"), onePerAuthorisation},
                                [reports](const QString &line) {
                                    if (reports)
                                        *reports << line;
                                },
                                [progress](int percent) {
                                    if (progress)
                                        *progress << percent;
                                });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode is set once, before any Scarico is built.
        setTestMode(true);
        QVERIFY(m_out.isValid());
    }
    void init()
    {
        // Shown messages, the archive and the last test's files are cleared, so message counts and
        // folder listings start from nothing.
        Messages::clear();
        m_archive.reset();
        for (const QString &name : QDir(m_out.path()).entryList(QDir::Files))
            QFile::remove(out(name));
    }

    void soloCifreKeepsTheDigits()
    {
        // Only digits remain: "05/04/1970" gives "05041970", and a half date "15/03/    " gives
        // "1503".
        QCOMPARE(quarterly::SoloCifre(QStringLiteral("05/04/1970")), QStringLiteral("05041970"));
        QCOMPARE(quarterly::SoloCifre(QStringLiteral("15/03/    ")), QStringLiteral("1503"));
        QCOMPARE(quarterly::SoloCifre(QString()), QString());
    }

    void buildersWriteEachFieldInItsPlace_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QStringList>("intermediary"); // fiscal code, CAF, prepared by, commitment date
        QTest::addColumn<QVariantMap>("expected");      // 1-based position -> text there
        QTest::addColumn<int>("length");                // 0: no record
        QTest::addColumn<QStringList>("messages");

        // Each expected entry maps a 1-based position to the text found there; gaps between
        // entries are not checked. The last entry fits exactly: 276 + 16 + 14 + 1492 + 1 - 1 =
        // 1798, the record length, ending in "A".
        QTest::newRow("legal entity")
            << "testata" << QVariantMap{} << QStringList{}
            << QVariantMap{{"1", "0MIS0026VRDLGU80A01H501Q12345678903"}, {"36", "2PE0417LA" + spaces(22)},
                           {"67", "VERIFICHE ADRIATICA S.R.L." + spaces(34) + "PESCARA" + spaces(33) + "PE"},
                           {"169", spaces(52) + "00000000" + spaces(42) + "20101"},
                           {"276", spaces(16) + "00000000000000" + spaces(1492) + "A"}}
            << 1798 << QStringList{};
        // PG_PF "1" writes the natural-person block at 67 + 102: surname, name, sex in capitals
        // and the birth date as ddmmyyyy, then the birth place.
        QTest::newRow("natural person, sex in capitals")
            << "testata" << QVariantMap{{"soggetto_obbligato.PG_PF", "1"}} << QStringList{}
            << QVariantMap{{"67", spaces(102) + "BIANCHI" + spaces(19) + "ANNA" + spaces(21) + "M05041970CHIETI" + spaces(34) + "CH2010"}}
            << 1798 << QStringList{};
        // A missing birth date leaves eight spaces after the sex, shows the birth-date error eight
        // times, and keeps the length.
        QTest::newRow("natural person without birth date")
            << "testata" << QVariantMap{{"soggetto_obbligato.PG_PF", "1"}, {"soggetto_obbligato.Pf_data_nascita", QVariant()}}
            << QStringList{} << QVariantMap{{"220", "M" + spaces(8) + "CHIETI"}} << 1798 << times(8, LabBirth);
        // An empty PG_PF writes neither block, so the header is 1798 - 1594 = 204 characters
        // short.
        QTest::newRow("neither legal entity nor natural person")
            << "testata" << QVariantMap{{"soggetto_obbligato.PG_PF", ""}} << QStringList{}
            << QVariantMap{{"36", "2PE0417LA" + spaces(22) + "20101"}} << 1594 << QStringList{};
        // At 271: year 2010 and quarter 1, then the fiscal code, CAF "12" zero-filled on the right
        // to "12000", prepared-by 2 and the commitment date as ddmmyyyy.
        QTest::newRow("intermediary, CAF 12")
            << "testata" << QVariantMap{} << QStringList{"CNTFNC60A01H501R", "12", "2", "15/03/2010"}
            << QVariantMap{{"271", "2010" "1" "CNTFNC60A01H501R" "12000" "2" "15032010"}} << 1798 << QStringList{};
        // An empty CAF becomes "00000". The half date keeps its digits 1503 and pads the rest with
        // spaces, showing the commitment error four times.
        QTest::newRow("intermediary, no CAF, half a date")
            << "testata" << QVariantMap{} << QStringList{"CNTFNC60A01H501R", "", "1", "15/03/    "}
            << QVariantMap{{"276", "CNTFNC60A01H501R0000011503    " + spaces(1492) + "A"}} << 1798 << times(4, Commitment);
        // A 61-character name is not cut: everything after it shifts by one, and "A" ends up at
        // 1799.
        QTest::newRow("company name of 61 characters")
            << "testata" << QVariantMap{{"soggetto_obbligato.PG_denominazione", QString(61, QLatin1Char('X'))}} << QStringList{}
            << QVariantMap{{"67", QString(61, QLatin1Char('X')) + "PESCARA"}, {"1799", "A"}} << 1799 << QStringList{};
        // Authorisation type 3 yields no header at all and shows AuthorisationType once.
        QTest::newRow("authorisation type 3")
            << "testata" << QVariantMap{{"Lsoggetto_obbligato.Tipo_abilitazione", "3"}} << QStringList{} << QVariantMap{} << 0
            << QStringList{AuthorisationType};
        // The trailer starts with 9 and repeats the laboratory's data.
        QTest::newRow("trailer")
            << "coda" << QVariantMap{} << QStringList{} << QVariantMap{{"1", "9MIS0026VRDLGU80A01H501Q"}, {"1798", "A"}} << 1798
            << QStringList{};

        // A variation starts with 1 and its kind, here I, followed by the technician's fiscal
        // code. The sex is written as stored, in lower case.
        QTest::newRow("variation I, sex as stored")
            << "variazione" << QVariantMap{} << QStringList{}
            << QVariantMap{{"1", "1IRSSMRA75C12G482PROSSI" + spaces(21) + "MARIO" + spaces(20) + "m12031975PESCARA"},
                           {"119", "PE1401022010" + spaces(8) + spaces(1659) + "A"}}
            << 1798 << QStringList{};
        // For kind F the end date goes at 119 + 2 + 10 = 131, as ddmmyyyy.
        QTest::newRow("variation F")
            << "variazione" << QVariantMap{{"MOD_TECNICI.FLAG_VARIAZIONE", "F"}, {"MOD_TECNICI.Data_fine", QDate(2010, 3, 31)}}
            << QStringList{} << QVariantMap{{"119", "PE" + spaces(10) + "31032010"}} << 1798 << QStringList{};
        QTest::newRow("variation without birth date")
            << "variazione" << QVariantMap{{"MOD_TECNICI.Data_nascita", QVariant()}} << QStringList{}
            << QVariantMap{{"70", "m" + spaces(8) + "PESCARA"}} << 1798 << times(8, TechnicianBirth);
        // A 6-character fiscal code is padded with spaces to 16 and shows its error ten times. A
        // one-letter province is padded to two and shows one error.
        QTest::newRow("variation with short fiscal code and province")
            << "variazione" << QVariantMap{{"MOD_TECNICI.Cf", "RSSMRA"}, {"MOD_TECNICI.Prov_nascita", "P"}} << QStringList{}
            << QVariantMap{{"3", "RSSMRA" + spaces(10) + "ROSSI"}, {"119", "P 1"}} << 1798
            << times(10, QStringLiteral("errore cf tecnicoRSSMRA")) + QStringList{TechnicianProvince};
        // An empty kind drops its single character, giving 1797.
        QTest::newRow("variation without kind")
            << "variazione" << QVariantMap{{"MOD_TECNICI.FLAG_VARIAZIONE", ""}} << QStringList{}
            << QVariantMap{{"1", "1RSSMRA75C12G482P"}} << 1797 << QStringList{};

        // An intervention starts with 2, the technician's fiscal code and the authorisation's
        // seal.
        QTest::newRow("intervention")
            << "intervento" << QVariantMap{} << QStringList{}
            << QVariantMap{{"1", "2RSSMRA75C12G482PPE0417LA" + spaces(22) + "010102022010030220100"},
                           {"69", "07654321004BAR ROSSI" + spaces(51) + "PESCARA" + spaces(33) + "PEVIA ROMA 1" + spaces(25) + "651213"},
                           {"223", "OLIVETTI" + spaces(32) + "NETTUNA 300" + spaces(29) + "OLOL1234567" + spaces(1484) + "A"}}
            << 1798 << QStringList{};
        // Without a technician his block is dropped: 1798 - 1748 = 50 characters fewer. The record
        // still yields and shows one message.
        QTest::newRow("intervention without technician")
            << "intervento" << QVariantMap{{"misurazioni2.Id_tecnico", 9}} << QStringList{}
            << QVariantMap{{"1", "2" "02022010" "03022010" "0" "07654321004"}} << 1748 << QStringList{NoTechnician};
        // A technician without an authorisation yields no record at all.
        QTest::newRow("intervention whose technician has no authorisation")
            << "intervento" << QVariantMap{{"tecnici.Id_sogg", 5}} << QStringList{} << QVariantMap{} << 0
            << QStringList{NoAuthorisation};
        // Without a shop, 1798 - 1727 = 71 characters are dropped.
        QTest::newRow("intervention without shop")
            << "intervento" << QVariantMap{{"misurazioni2.Id_esercizio", 9}} << QStringList{}
            << QVariantMap{{"60", "030220100PESCARA"}} << 1727 << QStringList{NoShop};
        // Without a model, 1798 - 1716 = 82 characters are dropped.
        QTest::newRow("intervention without meter model")
            << "intervento" << QVariantMap{{"misurazioni2.Id_ms", 9}} << QStringList{}
            << QVariantMap{{"217", "651213OL1234567" + spaces(1484) + "A"}} << 1716 << QStringList{NoModel};
        // With all three missing, 50 + 71 + 82 = 203 characters are dropped, giving 1595. The
        // messages come in the order technician, shop, model.
        QTest::newRow("everything missing but the intervention")
            << "intervento" << QVariantMap{{"misurazioni2.Id_tecnico", 9}, {"misurazioni2.Id_esercizio", 9}, {"misurazioni2.Id_ms", 9}}
            << QStringList{} << QVariantMap{{"18", "0PESCARA"}} << 1595 << QStringList{NoTechnician, NoShop, NoModel};
    }
    void buildersWriteEachFieldInItsPlace()
    {
        QFETCH(QString, record);
        QFETCH(QVariantMap, changes);
        QFETCH(QStringList, intermediary);
        QFETCH(QVariantMap, expected);
        QFETCH(int, length);
        QFETCH(QStringList, messages);
        m_archive = std::make_unique<QuarterlyArchive>(changes);
        Scarico scarico(appState());
        scarico.select(1);
        // Only the rows that give an intermediary set one: fiscal code, CAF, prepared-by as a
        // number, and date.
        if (!intermediary.isEmpty())
            scarico.setIntermediary(Intermediary{intermediary[0], intermediary[1], intermediary[2].toInt(), intermediary[3]});
        // Each builder reads the current row of the cursor it is given, so all three cursors are
        // put on their first row.
        scarico.linee_sogg().first();
        scarico.Tabmod_tecnici().first();
        scarico.Qmisurazioni().first();
        const Record built = record == QLatin1String("testata")  ? scarico.RigaTesta(scarico.linee_sogg())
                           : record == QLatin1String("coda")     ? scarico.RigaCoda(scarico.linee_sogg())
                           : record == QLatin1String("variazione") ? scarico.RigaTecnico(scarico.Tabmod_tecnici())
                                                                 : scarico.RigaIntervento(scarico.Qmisurazioni());
        QCOMPARE(Messages::shownTexts(), messages);
        // yielded tells whether a record was produced; rows with length 0 expect none, with an
        // empty text.
        QCOMPARE(built.yielded, length > 0);
        QCOMPARE(built.text.size(), length);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString text = it.value().toString();
            // Keys are 1-based, while mid counts from 0.
            QCOMPARE(built.text.mid(it.key().toInt() - 1, text.size()), text);
        }
    }

    void headerAndTrailerDifferOnlyInTheFirstCharacter()
    {
        m_archive = std::make_unique<QuarterlyArchive>(QuarterlyArchive::Changes{{"soggetto_obbligato.PG_PF", "1"}});
        Scarico scarico(appState());
        // Quarter 3, so the header carries 20103.
        scarico.select(3);
        scarico.setIntermediary(Intermediary{QStringLiteral("CNTFNC60A01H501R"), QStringLiteral("123"), 1, QStringLiteral("01/07/2010")});
        const QString header = scarico.RigaTesta(scarico.linee_sogg()).text;
        const QString trailer = scarico.RigaCoda(scarico.linee_sogg()).text;
        QCOMPARE(header.left(8), QStringLiteral("0MIS0026"));
        // The trailer is the header with 9 in place of the leading 0.
        QCOMPARE(trailer, QStringLiteral("9") + header.mid(1));
        // From 0-based 270: 2010, quarter 3, the fiscal code, CAF 123 zero-filled to 12300, then
        // prepared-by 1.
        QCOMPARE(header.mid(270, 27), QStringLiteral("20103CNTFNC60A01H501R123001"));
    }

    void oneAuthorisationGivesOneFileInTheOrderOfTheRecords()
    {
        m_archive = std::make_unique<QuarterlyArchive>();
        // Another quarter's and another year's variations; a type that never reaches the file, another
        // year's intervention, and interventions stored out of the order of their ids.
        TestBase::addDataRows(QStringLiteral("MOD_TECNICI"), {{{"ID_MOD", 2}, {"FLAG_VARIAZIONE", "M"}, {"TRI_variazione", 2}, {"Anno_variazione", "2010"}},
                                                            {{"ID_MOD", 3}, {"FLAG_VARIAZIONE", "M"}, {"TRI_variazione", 1}, {"Anno_variazione", "2009"}},
                                                            {{"ID_MOD", 4}, {"FLAG_VARIAZIONE", "F"}, {"Cf", "RSSMRA75C12G482P"}, {"TRI_variazione", 1}, {"Anno_variazione", "2010"}}});
        // A 2009 intervention, which must stay out of the 2010 file.
        QVariantMap otherYear = QuarterlyArchive::intervention(5, QStringLiteral("OL0000005"));
        otherYear.insert(QStringLiteral("ANNO"), QStringLiteral("2009"));
        // Ids 4, 3 and 2 are stored out of order. The one with "4" as its third argument is of the
        // type that never reaches the file.
        TestBase::addYearRows(QStringLiteral("misurazioni2"), {QuarterlyArchive::intervention(4, QStringLiteral("OL0000004"), QStringLiteral("1")),
                                                             QuarterlyArchive::intervention(3, QStringLiteral("OL0000003"), QStringLiteral("4")),
                                                             QuarterlyArchive::intervention(2, QStringLiteral("OL0000002"), QStringLiteral("2")),
                                                             otherYear});
        QStringList reports;
        QList<int> progress;
        const Scarico::Outcome outcome = generate(false, &reports, &progress);
        // A single file is named base name + quarter + year: nome_file + 1 + 2010.
        const QString path = out(QStringLiteral("nome_file12010.txt"));
        QVERIFY(outcome.written);
        QCOMPARE(outcome.files, QStringList{path});
        bool crLf = false;
        const QStringList lines = linesOf(path, &crLf);
        QVERIFY(crLf);
        // One header, the archive's variation and ID_MOD 4 (kind F), three interventions, one
        // trailer. ID_MOD 2 and 3 are of another quarter or year.
        QCOMPARE(kinds(lines), QStringLiteral("0112229"));
        QCOMPARE(lines[2].mid(1, 1), QStringLiteral("F"));
        QStringList serials;
        for (const QString &line : lines.mid(3, 3))
            serials << line.mid(304, 9);
        // Interventions come by id, not by storage order: the archive's id 1, then 2, then 4.
        QCOMPARE(serials, (QStringList{"OL1234567", "OL0000002", "OL0000004"}));
        for (const QString &line : lines) {
            QCOMPARE(line.size(), 1798);
            QCOMPARE(line.back(), QLatin1Char('A'));
        }
        QCOMPARE(reports, QStringList{});
        // Three interventions report 33, 67 and 100, the rounded thirds, then 0 at the end.
        QCOMPARE(progress, (QList<int>{33, 67, 100, 0}));

        // Nothing is marked as sent: the next run writes the same bytes again.
        QFile first(path);
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray before = first.readAll();
        first.close();
        // A second run writes the same bytes again.
        QVERIFY(generate(false).written);
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), before);
    }

    void oneFilePerAuthorisationHoldsOnlyItsOwnRows()
    {
        m_archive = std::make_unique<QuarterlyArchive>();
        // From here the archive holds a second authorisation with its own variation and
        // intervention (RC7654321), as the checks below show.
        QuarterlyArchive::addSecondAuthorisation(QStringLiteral("PE0417FA"));
        // Interventions whose technician, or whose technician's authorisation, is missing go nowhere.
        TestBase::addDataRows(QStringLiteral("tecnici"), {{{"Id_tecnico", 3}, {"Cf", "VRDLGU80A01H501Q"}, {"Id_sogg", 7}}});
        QVariantMap noTechnician = QuarterlyArchive::intervention(3, QStringLiteral("OL0000003"));
        noTechnician.insert(QStringLiteral("Id_tecnico"), 9);
        QVariantMap noAuthorisation = QuarterlyArchive::intervention(4, QStringLiteral("OL0000004"));
        // Technician 3 belongs to Id_sogg 7, which has no authorisation.
        noAuthorisation.insert(QStringLiteral("Id_tecnico"), 3);
        TestBase::addYearRows(QStringLiteral("misurazioni2"), {noTechnician, noAuthorisation});
        QStringList reports;
        const Scarico::Outcome outcome = generate(true, &reports);
        QVERIFY(outcome.written);
        // With one file per authorisation, each name is base name + seal, in the order of the
        // authorisations.
        QCOMPARE(outcome.files, (QStringList{out("nome_filePE0417LA.txt"), out("nome_filePE0417FA.txt")}));
        const QStringList first = linesOf(outcome.files[0]);
        const QStringList second = linesOf(outcome.files[1]);
        // Each file is 0129: a header, its own variation, its own intervention and a trailer.
        QCOMPARE(kinds(first), QStringLiteral("0129"));
        QCOMPARE(kinds(second), QStringLiteral("0129"));
        QCOMPARE(first[0].mid(36, 8), QStringLiteral("PE0417LA"));
        QCOMPARE(first[1].mid(1, 17), QStringLiteral("IRSSMRA75C12G482P"));
        QCOMPARE(first[2].mid(304, 9), QStringLiteral("OL1234567"));
        QCOMPARE(second[0].mid(36, 8), QStringLiteral("PE0417FA"));
        QCOMPARE(second[1].mid(1, 17), QStringLiteral("MBNCNNA70D45C632N"));
        // The intervention carries its technician's authorisation seal.
        QCOMPARE(second[2].mid(17, 8), QStringLiteral("PE0417FA"));
        QCOMPARE(second[2].mid(304, 9), QStringLiteral("RC7654321"));
        QCOMPARE(second[3], QStringLiteral("9") + second[0].mid(1));
        // Each unplaced intervention is shown once and reported with its reason, and is written to
        // no file.
        QCOMPARE(Messages::shownTexts(), (QStringList{NoTechnician, NoAuthorisation}));
        QCOMPARE(reports, (QStringList{"Intervento n. 3 (matricola OL0000003, esercizio BAR ROSSI): non scritto in alcun file (tecnico mancante)",
                                       "Intervento n. 4 (matricola OL0000004, esercizio BAR ROSSI): non scritto in alcun file (abilitazione del tecnico mancante)"}));
    }

    void authorisationsNotValidInTheYearGetNoFile_data()
    {
        // GestioneAnni "SI" makes the per-year list decide which authorisations get a file; "NO"
        // ignores the list.
        QTest::addColumn<QString>("gestione");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("management on, 2010 lists one") << "SI" << "2010" << QStringList{"nome_filePE0417FA.txt"};
        QTest::newRow("management off") << "NO" << "2010" << QStringList{"nome_filePE0417LA.txt", "nome_filePE0417FA.txt"};
        // A list for 2009 validates nothing in 2010, so no file is written and one message
        // explains why.
        QTest::newRow("on, but the list is of another year") << "SI" << "2009" << QStringList{};
    }
    void authorisationsNotValidInTheYearGetNoFile()
    {
        QFETCH(QString, gestione);
        QFETCH(QString, year);
        QFETCH(QStringList, files);
        m_archive = std::make_unique<QuarterlyArchive>();
        QuarterlyArchive::addSecondAuthorisation(QStringLiteral("PE0417FA"));
        appState().GestioneAnni = gestione;
        // Only PE0417FA is listed for the given year.
        appState().abilitazione(year.toInt(), 3) = QStringLiteral("PE0417FA");
        QStringList reports;
        Messages::clear();
        const Scarico::Outcome outcome = generate(true, &reports);
        QCOMPARE(outcome.written, !files.isEmpty());
        if (files.isEmpty())
            QCOMPARE(Messages::shownTexts(), QStringList{"Nessun file è stato scritto: nessuna abilitazione del soggetto obbligato è "
                                                         "valida nell'anno 2010."});
        QStringList written;
        for (const QString &file : outcome.files)
            written << QFileInfo(file).fileName();
        QCOMPARE(written, files);
        // The folder holds exactly the files named, so a refused authorisation leaves no file.
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files).size(), files.size());
        if (year == QLatin1String("2010") && gestione == QLatin1String("SI"))
            QCOMPARE(reports, QStringList{"L'abilitazione PE0417LA non è valida nell'anno 2010: nessun file, 1 interventi non scritti"});
    }

    void noAuthorisationOrNoRowsStillGiveAFile_data()
    {
        QTest::addColumn<bool>("authorisation");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QStringList>("messages");
        // Without an authorisation no technician has one: the intervention cannot be written either.
        QTest::newRow("no authorisation") << false << 1 << "1" << QStringList{NoAuthorisation};
        // Quarter 4 has no rows: only a header and a trailer, "09".
        QTest::newRow("an empty quarter") << true << 4 << "09" << QStringList{};
    }
    void noAuthorisationOrNoRowsStillGiveAFile()
    {
        QFETCH(bool, authorisation);
        QFETCH(int, quarter);
        QFETCH(QString, records);
        QFETCH(QStringList, messages);
        m_archive = std::make_unique<QuarterlyArchive>();
        if (!authorisation) {
            // Empties the authorisation table, so no technician has an authorisation.
            engine::Table lines;
            lines.setDirectory(appState().dataDir());
            lines.setTableName(QStringLiteral("Lsoggetto_obbligato"));
            lines.open();
            lines.emptyTable();
        }
        Scarico scarico(appState());
        // A single file is the default.
        QCOMPARE(scarico.defaultOnePerAuthorisation(), false);
        scarico.select(quarter);
        QList<int> progress;
        const Scarico::Outcome outcome =
            scarico.generate({m_out.path(), QStringLiteral("nome_file"), false}, {}, [&progress](int percent) { progress << percent; });
        QVERIFY(outcome.written);
        QCOMPARE(kinds(linesOf(outcome.files.value(0))), records);
        // For example, nome_file42010.txt for quarter 4.
        QCOMPARE(QFileInfo(outcome.files.value(0)).fileName(), QStringLiteral("nome_file") + QString::number(quarter) + QStringLiteral("2010.txt"));
        QCOMPARE(Messages::shownTexts(), messages);
        // An empty quarter leaves the progress bar where it is.
        QCOMPARE(progress.isEmpty(), quarter == 4);
    }

    void recordsThatCannotBeRightAreReportedAndTheRowLeftOut()
    {
        // Three bad values: a 61-character name, which makes the header and trailer 1799 long; a
        // municipality with characters outside the file's code page; and an address with a
        // newline.
        m_archive = std::make_unique<QuarterlyArchive>(QuarterlyArchive::Changes{
            {"soggetto_obbligato.PG_denominazione", QString(61, QLatin1Char('X'))}, {"misurazioni2.COMUNE", QStringLiteral("ŁÓDŹ")},
            {"misurazioni2.INDIRIZZO", QStringLiteral("VIA ROMA\n1")}});
        QuarterlyArchive::addSecondAuthorisation(QStringLiteral("PE0417FA"));
        // A third authorisation of type 3, which gets neither header nor trailer.
        TestBase::addDataRows(QStringLiteral("Lsoggetto_obbligato"), {{{"Id_Lsogg", 3}, {"Id_sogg", 1}, {"Tipo_abilitazione", "3"}, {"Id_al_sigillo", "PE0417XX"}}});
        QVariantMap noTechnician = QuarterlyArchive::intervention(3, QStringLiteral("OL0000003"));
        noTechnician.insert(QStringLiteral("Id_tecnico"), 9);
        TestBase::addYearRows(QStringLiteral("misurazioni2"), {noTechnician});
        QStringList reports;
        const Scarico::Outcome outcome = generate(false, &reports);
        QVERIFY(outcome.written);
        const QStringList lines = linesOf(outcome.files.value(0));
        // The third authorisation has neither header nor trailer; the short line is written all the same.
        QCOMPARE(kinds(lines), QStringLiteral("001122299"));
        // lines[6] is the intervention without a technician, 1748 long, written although reported.
        QCOMPARE(lines[6].size(), 1748);
        // Ł and Ź become ?, while Ó, which fits, is kept.
        QCOMPARE(lines[4].mid(139, 6), QStringLiteral("?\u00d3D?  "));
        // The newline becomes ?, so the record stays on one line.
        QCOMPARE(lines[4].mid(181, 10), QStringLiteral("VIA ROMA?1"));
        // Each "n--ERRORE<length>" report gives the wrong length with a leading number that in
        // this run is 1 for headers, 3 for the intervention and 4 for trailers.
        QCOMPARE(reports, (QStringList{
                              "1--ERRORE1799", "1--ERRORE1799", "Testata dell'abilitazione PE0417XX: record non scritto",
                              "Intervento n. 1 (matricola OL1234567, esercizio BAR ROSSI), comune: il carattere \"Ł\" (U+0141) non può stare nel file e viene scritto come ?",
                              "Intervento n. 1 (matricola OL1234567, esercizio BAR ROSSI), comune: il carattere \"Ź\" (U+0179) non può stare nel file e viene scritto come ?",
                              "Intervento n. 1 (matricola OL1234567, esercizio BAR ROSSI), indirizzo: un carattere di controllo (U+000A) viene scritto come ?",
                              "3--ERRORE1748", "4--ERRORE1799", "4--ERRORE1799", "Coda dell'abilitazione PE0417XX: record non scritto"}));
        // AuthorisationType is shown for the third authorisation's header and again for its
        // trailer, with the missing technician in between.
        QCOMPARE(Messages::shownTexts(), (QStringList{AuthorisationType, NoTechnician, AuthorisationType}));
    }

    void aFileThatCannotBeWrittenEndsTheGeneration_data()
    {
        QTest::addColumn<bool>("onePerAuthorisation");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("secondSeal");
        QTest::addColumn<QString>("failed");
        QTest::addColumn<QStringList>("written");
        // Without the folder, the first file fails and nothing is written.
        QTest::newRow("single file, no folder") << false << false << "PE0417FA" << "nome_file12010.txt" << QStringList{};
        QTest::newRow("one per authorisation, no folder") << true << false << "PE0417FA" << "nome_filePE0417LA.txt" << QStringList{};
        // The second file would replace the first.
        QTest::newRow("two authorisations, one seal")
            << true << true << "PE0417LA" << "nome_filePE0417LA.txt" << QStringList{"nome_filePE0417LA.txt"};
    }
    void aFileThatCannotBeWrittenEndsTheGeneration()
    {
        QFETCH(bool, onePerAuthorisation);
        QFETCH(bool, folderExists);
        QFETCH(QString, secondSeal);
        QFETCH(QString, failed);
        QFETCH(QStringList, written);
        m_archive = std::make_unique<QuarterlyArchive>();
        QuarterlyArchive::addSecondAuthorisation(secondSeal);
        // The missing folder lies inside m_out, so listing m_out covers both cases.
        const QString folder = folderExists ? m_out.path() : out(QStringLiteral("manca"));
        QStringList reports;
        const Scarico::Outcome outcome = generate(onePerAuthorisation, &reports, nullptr, folder);
        QVERIFY(!outcome.written);
        // One shown message, and one report naming the file with native separators followed by ":
        // ".
        QCOMPARE(Messages::shownTexts(), QStringList{CannotWrite});
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].startsWith(QDir::toNativeSeparators(QDir(folder).filePath(failed)) + QStringLiteral(": ")), qPrintable(reports[0]));
        QStringList names;
        for (const QString &file : outcome.files)
            names << QFileInfo(file).fileName();
        // outcome.files lists only the files completed before the failure.
        QCOMPARE(names, written);
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files), written);
    }

    void aFullDiskLeavesTheEarlierFileWhole_data()
    {
        QTest::addColumn<bool>("onePerAuthorisation");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QStringList>("written"); // by the run that fills the disk
        QTest::newRow("single file") << false << "nome_file12010.txt" << QStringList{};
        QTest::newRow("the second of two") << true << "nome_filePE0417FA.txt" << QStringList{"nome_filePE0417LA.txt"};
    }
    void aFullDiskLeavesTheEarlierFileWhole()
    {
        QFETCH(bool, onePerAuthorisation);
        QFETCH(QString, earlier);
        QFETCH(QStringList, written);
        m_archive = std::make_unique<QuarterlyArchive>();
        QuarterlyArchive::addSecondAuthorisation(QStringLiteral("PE0417FA"));
        // The second file holds one line more than the first, so only it is past the limit.
        QVariantMap extra = QuarterlyArchive::intervention(3, QStringLiteral("RC0000003"));
        extra.insert(QStringLiteral("Id_tecnico"), 2);
        TestBase::addYearRows(QStringLiteral("misurazioni2"), {extra});
        QFile before(out(earlier));
        // The failing target already holds these bytes, which must survive.
        QVERIFY(before.open(QIODevice::WriteOnly) && before.write("earlier content\r\n") > 0);
        before.close();
        // In a child limited to 8000 bytes per file, each line is 1798 characters plus CRLF, 1800
        // bytes. The first authorisation's 4 lines make 7200 bytes and fit; the second's 5 make
        // 9000 and do not. The child returns 0 only for a refusal with the write message.
        const int child = filesizelimit::run(8000, [&] {
            Messages::clear();
            const Scarico::Outcome outcome = generate(onePerAuthorisation);
            return !outcome.written && Messages::shownTexts() == QStringList{CannotWrite} ? 0 : 1;
        });
        QCOMPARE(child, 0);
        QFile kept(out(earlier));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The earlier file is unchanged although its replacement failed.
        QCOMPARE(kept.readAll(), QByteArray("earlier content\r\n"));
        QStringList files = written;
        files << earlier;
        files.sort();
        // Only the earlier file and any completed ones remain, with no partial file; sorted to
        // match entryList's name order.
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files), files);
    }

    void theCheckFindsNothingOnACleanArchive()
    {
        m_archive = std::make_unique<QuarterlyArchive>();
        QuarterlyArchive::addSecondAuthorisation(QStringLiteral("PE0417FA"));
        Scarico scarico(appState());
        scarico.select(1);
        scarico.setIntermediary(Intermediary{QStringLiteral("CNTFNC60A01H501R"), QString(), 2, QStringLiteral("15/03/2010")});
        QStringList texts;
        // The standard archive with two authorisations and a full intermediary gives no finding
        // and shows no message.
        for (const Finding &finding : scarico.Controllo(true))
            texts << finding.text();
        QCOMPARE(texts, QStringList{});
        QCOMPARE(Messages::shownTexts(), QStringList{});
    }

    void theCheckNamesRecordAndField_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QStringList>("findings");
        // Each finding names the record, then the field, then the problem; an intervention is
        // named by number, serial and shop.
        const QString intervention = QStringLiteral("Intervento n. 1 (matricola OL1234567, esercizio BAR ROSSI), ");
        const QString variation = QStringLiteral("Variazione I del tecnico ROSSI MARIO, ");
        QTest::newRow("technician's fiscal code")
            << QVariantMap{{"tecnici.Cf", "RSSMRA75C12G482X"}}
            << QStringList{intervention + "codice fiscale del tecnico: non valido (RSSMRA75C12G482X)"};
        QTest::newRow("variation's fiscal code and kind")
            << QVariantMap{{"MOD_TECNICI.Cf", ""}, {"MOD_TECNICI.FLAG_VARIAZIONE", "X"}}
            << QStringList{"Variazione X del tecnico ROSSI MARIO, tipo di variazione: deve essere I, M o F",
                           "Variazione X del tecnico ROSSI MARIO, codice fiscale: mancante"};
        // The variation's end, 31/01/2010, precedes its start of 01/02/2010.
        QTest::newRow("variation's dates")
            << QVariantMap{{"MOD_TECNICI.Data_fine", QDate(2010, 1, 31)}, {"MOD_TECNICI.Data_nascita", QVariant()}}
            << QStringList{variation + "data di nascita: mancante",
                           variation + "data di inizio attività: successiva alla data di fine (01/02/2010)"};
        QTest::newRow("shop's VAT number")
            << QVariantMap{{"esercizio.Piva", "07654321005"}} << QStringList{intervention + "partita IVA dell'esercizio: non valida (07654321005)"};
        QTest::newRow("start after end")
            << QVariantMap{{"misurazioni2.Data_ini", QDate(2010, 2, 4)}}
            << QStringList{intervention + "data di inizio intervento: successiva alla data di fine (04/02/2010)"};
        // 01/04/2010 lies outside quarter 1.
        QTest::newRow("end outside the quarter")
            << QVariantMap{{"misurazioni2.Data_fine", QDate(2010, 4, 1)}}
            << QStringList{intervention + "data di fine intervento: fuori dal trimestre (01/04/2010)"};
        QTest::newRow("empty required fields")
            << QVariantMap{{"misurazioni2.Esito", ""}, {"misurazioni2.CAP", ""}, {"misurazioni2.Data_ini", QVariant()}, {"ms.Marchio_ms", ""}}
            << QStringList{intervention + "data di inizio intervento: mancante", intervention + "esito: mancante",
                           intervention + "CAP: mancante", intervention + "marchio del misuratore: mancante"};
        QTest::newRow("malformed logotype and serial number")
            << QVariantMap{{"ms.Logotipo_ms", "C-"}, {"misurazioni2.Matricola_ms", "O-123456"}}
            << QStringList{"Intervento n. 1 (matricola O-123456, esercizio BAR ROSSI), logotipo del misuratore: malformato (C-)",
                           "Intervento n. 1 (matricola O-123456, esercizio BAR ROSSI), matricola: malformata (O-123456)"};
        // A missing technician also gives a length finding: 1748 instead of 1798.
        QTest::newRow("missing technician")
            << QVariantMap{{"misurazioni2.Id_tecnico", 9}}
            << QStringList{intervention + "tecnico: mancante (n. 9)", intervention + "lunghezza: 1748 caratteri invece di 1798"};
        QTest::newRow("missing authorisation")
            << QVariantMap{{"tecnici.Id_sogg", 5}} << QStringList{intervention + "abilitazione del tecnico: mancante (n. 5)"};
        // Without a shop, the intervention names it by number; the length drops by 71 + 82 to
        // 1645.
        QTest::newRow("missing shop and meter model")
            << QVariantMap{{"misurazioni2.Id_esercizio", 9}, {"misurazioni2.Id_ms", 9}}
            << QStringList{"Intervento n. 1 (matricola OL1234567, esercizio n. 9), esercizio: mancante (n. 9)",
                           "Intervento n. 1 (matricola OL1234567, esercizio n. 9), misuratore: mancante (n. 9)",
                           "Intervento n. 1 (matricola OL1234567, esercizio n. 9), lunghezza: 1645 caratteri invece di 1798"};
        QTest::newRow("laboratory and header")
            << QVariantMap{{"soggetto_obbligato.Piva", ""}, {"Lsoggetto_obbligato.Tipo_abilitazione", "4"}}
            << QStringList{"Soggetto obbligato, partita IVA: mancante",
                           "Testata dell'abilitazione PE0417LA, tipo abilitazione: deve essere 1 o 2: testata e coda non saranno scritte"};
        QTest::newRow("a character outside the code page")
            << QVariantMap{{"misurazioni2.COMUNE", "ŁÓDŹ"}}
            << QStringList{intervention + "comune: il carattere \"Ł\" (U+0141) non può stare nel file e viene scritto come ?",
                           intervention + "comune: il carattere \"Ź\" (U+0179) non può stare nel file e viene scritto come ?"};
        // 41 characters in a 40-character field make the header 1799 long.
        QTest::newRow("a line too long")
            << QVariantMap{{"soggetto_obbligato.PG_comune_fiscale", QString(41, QLatin1Char('X'))}}
            << QStringList{"Testata dell'abilitazione PE0417LA, lunghezza: 1799 caratteri invece di 1798"};
    }
    void theCheckNamesRecordAndField()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QStringList, findings);
        m_archive = std::make_unique<QuarterlyArchive>(changes);
        Scarico scarico(appState());
        scarico.select(1);
        QStringList texts;
        for (const Finding &finding : scarico.Controllo(false))
            texts << finding.text();
        QCOMPARE(texts, findings);
    }

    void theCheckSaysWhatGoesIntoNoFile()
    {
        m_archive = std::make_unique<QuarterlyArchive>();
        // The second authorisation gets the same seal, PE0417LA, so both files would share a name.
        QuarterlyArchive::addSecondAuthorisation(QStringLiteral("PE0417LA"));
        appState().GestioneAnni = QStringLiteral("SI");
        // Under the year list, only PE0417LA is valid in 2010.
        appState().abilitazione(2010, 1) = QStringLiteral("PE0417LA");
        // A third authorisation, PE0417FA, missing from the year list, so it gets no file.
        TestBase::addDataRows(QStringLiteral("Lsoggetto_obbligato"), {{{"Id_Lsogg", 3}, {"Id_sogg", 1}, {"Tipo_abilitazione", "1"}, {"Id_al_sigillo", "PE0417FA"}}});
        // Technician 3 belongs to it, so intervention 3 would go into no file.
        TestBase::addDataRows(QStringLiteral("tecnici"), {{{"Id_tecnico", 3}, {"Cf", "VRDLGU80A01H501Q"}, {"Id_nu_sigillo", "0301"}, {"Id_sogg", 3}}});
        QVariantMap inactive = QuarterlyArchive::intervention(3, QStringLiteral("OL0000003"));
        inactive.insert(QStringLiteral("Id_tecnico"), 3);
        TestBase::addYearRows(QStringLiteral("misurazioni2"), {inactive});
        Scarico scarico(appState());
        scarico.select(1);
        QStringList texts;
        for (const Finding &finding : scarico.Controllo(true))
            texts << finding.text();
        QCOMPARE(texts, (QStringList{
                            "Testata dell'abilitazione PE0417LA, identificativo alfanumerico del sigillo: uguale a quello di un'altra abilitazione: i due file avrebbero lo stesso nome",
                            "Testata dell'abilitazione PE0417FA: abilitazione non valida nell'anno 2010: nessun file",
                            "Intervento n. 3 (matricola OL0000003, esercizio BAR ROSSI), abilitazione del tecnico: PE0417FA senza file: non entra in alcun file"}));
    }

};

QTEST_GUILESS_MAIN(tst_Scarico)
#include "tst_scarico.moc"
