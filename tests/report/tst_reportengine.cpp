// The report engine: pages as pdftotext reads them back from the PDF the engine writes, the names a box
// can hold, the template files, and a disk that fills up under a PDF.

#include "filesizelimit.h"
#include "ground/savefile.h"
#include "pdftext.h"
#include "report/expression.h"
#include "report/report.h"
#include "report/templatefile.h"
#include "reportfixture.h"
#include "ui/tabledataset.h"

#include <QApplication>
#include <QTest>

using namespace report;

// Registers the row-range enum and Piece with Qt's meta-type system, so QTest::addColumn and
// QFETCH can carry them as columns of data-driven tests.
Q_DECLARE_METATYPE(TableDataSet::Rows)
Q_DECLARE_METATYPE(report::Piece)

using fixture::brand;
using fixture::countedLayout;
using fixture::Models;

// Each test builds a Report over a fresh table of model rows, or over a bare Template, and prints
// or saves it into a temporary folder. It then compares what comes back with what was expected.
class tst_ReportEngine : public QObject {
    Q_OBJECT

private:
    // Owns the row fixture; m_models points into it, so that pointer is valid only while m_rows
    // holds the object that openModels last made.
    std::unique_ptr<fixture::ModelRows> m_rows;
    engine::Table *m_models = nullptr;
    // Holds every PDF and template the tests write, each under its own name, until the test object
    // is destroyed.
    QTemporaryDir m_out;

    // Frees the previous fixture before building one with count rows, then points m_models at the
    // new table; any TableDataSet built over the old table must no longer be in use by then.
    void openModels(int count)
    {
        m_rows.reset();
        m_rows = std::make_unique<fixture::ModelRows>(count);
        m_models = &m_rows->models;
    }

    // Writes the prepared report to name.pdf and returns each page's lines as the PDF reader gives
    // them back; a failed write only warns, so the test fails later on the comparison of pages.
    QList<QStringList> printed(const Report &report, const QString &name)
    {
        const QString path = m_out.filePath(name + QStringLiteral(".pdf"));
        QString error;
        if (!report.prepare().writePdf(path, &error))
            qWarning("%s", qPrintable(error));
        pdf::shoot(path, name, 1);
        return pdf::pages(path);
    }

private Q_SLOTS:
    // Qt calls this after every test function, so no test starts with the previous one's rows.
    void cleanup()
    {
        m_rows.reset();
    }

    // The first page holds 9 rows because the title takes room, and later pages hold 10. For
    // example, 30 rows give 9 + 10 + 10 + 1. With no rows, one page is still printed with its
    // header and page number.
    void bandsFillPagesInOrder_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("rowsPerPage");
        QTest::newRow("no rows") << 0 << QList<int>{0};
        QTest::newRow("a few") << 3 << QList<int>{3};
        QTest::newRow("the first page full") << 9 << QList<int>{9};
        QTest::newRow("one more") << 10 << QList<int>{9, 1};
        QTest::newRow("several pages") << 30 << QList<int>{9, 10, 10, 1};
    }
    // Builds the expected pages: a title on page 1 only, a header on every page, rows numbered
    // without a break across pages, and "Pagina n" last. For example, 10 rows give page 1 with the
    // title, the header, rows 1 to 9 and "Pagina 1", then page 2 with the header, row 10 and
    // "Pagina 2".
    void bandsFillPagesInOrder()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, rowsPerPage);
        openModels(rows);
        const TableDataSet models(*m_models);
        Report report(countedLayout());
        report.setDataSet(Models, &models);

        QList<QStringList> expected;
        int row = 0;
        for (int page = 1; page <= rowsPerPage.size(); ++page) {
            QStringList lines;
            if (page == 1)
                lines << QStringLiteral("TITOLO DI PROVA");
            lines << QStringLiteral("INTESTAZIONE");
            for (int n = 0; n < rowsPerPage[page - 1]; ++n)
                lines << QStringLiteral("RIGA ") + brand(++row);
            lines << QStringLiteral("Pagina %1").arg(page);
            expected << lines;
        }
        QCOMPARE(printed(report, QStringLiteral("engine-pages")), expected);
    }

    // All prints the four rows; Current prints only the row the cursor stands on, which the test
    // sets to 3.
    void theCursorStaysOnItsRow_data()
    {
        QTest::addColumn<TableDataSet::Rows>("range");
        QTest::addColumn<QStringList>("rowsPrinted");
        QTest::newRow("all rows") << TableDataSet::Rows::All << QStringList{"RIGA M001", "RIGA M002", "RIGA M003", "RIGA M004"};
        QTest::newRow("the current row only") << TableDataSet::Rows::Current << QStringList{"RIGA M003"};
    }
    void theCursorStaysOnItsRow()
    {
        QFETCH(TableDataSet::Rows, range);
        QFETCH(QStringList, rowsPrinted);
        openModels(4);
        // The cursor is placed before the data set is built; the test then checks that walking the
        // rows to print them leaves it there.
        m_models->setRecNo(3);
        const TableDataSet models(*m_models, range);
        Report report(countedLayout());
        report.setDataSet(Models, &models);
        const QStringList page = printed(report, QStringLiteral("engine-range")).value(0);
        // Drops the title and header at the front and the page number at the end. A four-row page
        // has 7 lines, so mid(2, 4) keeps just the rows.
        QCOMPARE(page.mid(2, page.size() - 3), rowsPrinted);
        // The record number and the field read through the cursor both still match row 3 after
        // printing.
        QCOMPARE(m_models->recNo(), 3);
        QCOMPARE(m_models->asString(QStringLiteral("Marchio_ms")), brand(3));
    }

    void namesComeFromVariablesDataSetsAndTheCallback()
    {
        openModels(2);
        m_models->setRecNo(2);
        const TableDataSet models(*m_models);
        Template layout;
        // Blanks inside brackets are trimmed, and Header is answered by the callback. An unknown
        // bare name or an unknown set prints empty. The field outside the band reads the current
        // record, which is row 2 and so M002. In the last box only Page# is replaced; the outer
        // and empty brackets stay as typed.
        layout.bands << Band{BandKind::MasterData, 60, {}, {
            textBox({0, 0, 190, 8}, QStringLiteral("dal [data1] al [ data2 ]")),
            textBox({0, 10, 190, 8}, QStringLiteral("[Header]")),
            textBox({0, 20, 190, 8}, QStringLiteral("<[sconosciuto]> <[dm.Tabms.\"Nessuno\"]> <[altro.\"Campo\"]>")),
            textBox({0, 30, 190, 8}, QStringLiteral("fuori dalla banda: [dm.Tabms.\"Marchio_ms\"]")),
            textBox({0, 40, 190, 8}, QStringLiteral("[a [Page#] [] ]"))}};
        Report report(layout);
        report.setDataSet(Models, &models);
        QStringList asked;
        // Records every name it is asked for. The expected list shows that names resolved by
        // variables, by the bound set or as the page number never reach it.
        report.setValueCallback([&](const QString &name) -> std::optional<QString> {
            asked << name;
            if (name == QLatin1String("Header"))
                return QStringLiteral("dal callback");
            return std::nullopt;
        });
        report.setVariable(QStringLiteral("data1"), QStringLiteral("01/01/2021"));
        report.setVariable(QStringLiteral("data2"), QStringLiteral("31/03/2021"));
        // A set given without the field names a field that does not exist: never printed blank.
        const QStringList expected{"dal 01/01/2021 al 31/03/2021", "dal callback", "<> <«campo inesistente: dm.Tabms.\"Nessuno\"»> <>",
                                   "fuori dalla banda: M002", "[a 1 [] ]"};
        QCOMPARE(printed(report, QStringLiteral("engine-names")).value(0), expected);
        // "Nessuno" is asked for and still prints as an error, because the callback answers
        // nullopt for it.
        QCOMPARE(asked, (QStringList{"Header", "sconosciuto", "dm.Tabms.\"Nessuno\"", "altro.\"Campo\""}));
        // The variables stay for the next print.
        QCOMPARE(report.prepare().pageTexts(0).value(0), expected.first());
    }

    // What a PDF says reads back as it was typed: no "fi" or "fl" drawn as one glyph, whatever the
    // font, size or weight; the report's name is the document's title.
    void aPdfReadsBackAsTyped()
    {
        // The template name is checked against the PDF's title at the end.
        Template layout;
        layout.name = QStringLiteral("Verifica periodica");
        // Two title bands: a regular 9-point box at the top and a bold 14-point box 10 below, with
        // the same text.
        for (const bool bold : {false, true}) {
            Element box = textBox({0, bold ? 10.0 : 0.0, 190, 8}, QStringLiteral("Verifica periodica dell'ufficio: flusso affidabile"),
                                  bold ? 14 : 9, bold);
            layout.bands << Band{BandKind::ReportTitle, 10, {}, {box}};
        }
        Report report(layout);
        const QList<QStringList> pages = printed(report, QStringLiteral("engine-ligatures"));
        // Each box reads back as one line identical to what was typed.
        QCOMPARE(pages.value(0), QStringList(2, QStringLiteral("Verifica periodica dell'ufficio: flusso affidabile")));
        QVERIFY(pages.value(0).join(QString()).contains(QStringLiteral("verifica"), Qt::CaseInsensitive));
        // Reads the title stored in the PDF written above.
        QCOMPARE(pdf::title(m_out.filePath(QStringLiteral("engine-ligatures.pdf"))), QStringLiteral("Verifica periodica"));
    }

    // With a catalogue, a field it does not hold prints as an error; one it holds whose set has no
    // row to give prints empty; the callback's answer wins over the error.
    void aFieldThatDoesNotExistPrintsAsAnError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // dm.Tabesercizio is in the catalogue but no data set is bound to it, so its known field
        // prints empty.
        QTest::newRow("a known set, no row bound") << QStringLiteral("<[dm.Tabesercizio.\"Piva\"]>") << QStringLiteral("<>");
        QTest::newRow("a field the set lacks") << QStringLiteral("<[dm.Tabesercizio.\"Partita\"]>")
                                             << QStringLiteral("<«campo inesistente: dm.Tabesercizio.\"Partita\"»>");
        // This set name is not in the catalogue, so even a field the real set has prints as an
        // error.
        QTest::newRow("a set nobody knows") << QStringLiteral("[dm.Tabesercizo.\"Piva\"]")
                                            << QStringLiteral("«campo inesistente: dm.Tabesercizo.\"Piva\"»");
        QTest::newRow("the callback knows it") << QStringLiteral("[dm.Speciale.\"Campo\"]") << QStringLiteral("dal callback");
        QTest::newRow("a bound set") << QStringLiteral("[dm.Tabms.\"Marchio_ms\"]") << QStringLiteral("M001");
    }
    void aFieldThatDoesNotExistPrintsAsAnError()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        openModels(1);
        const TableDataSet models(*m_models);
        Template layout;
        layout.bands << Band{BandKind::ReportTitle, 10, {}, {textBox({0, 0, 190, 8}, text)}};
        Report report(layout);
        report.setDataSet(Models, &models);
        // The catalogue maps each set name to its field names. Models lists only Marchio_ms, so
        // the bound row prints M001.
        report.setCatalogue({{QStringLiteral("dm.Tabesercizio"), {QStringLiteral("Piva"), QStringLiteral("Ragione_sociale")}},
                             {Models, {QStringLiteral("Marchio_ms")}}});
        report.setValueCallback([](const QString &name) -> std::optional<QString> {
            if (name == QLatin1String("dm.Speciale.\"Campo\""))
                return QStringLiteral("dal callback");
            return std::nullopt;
        });
        QCOMPARE(report.prepare().pageTexts(0), QStringList{shown});
        // The static check does not consult the callback, so it still flags dm.Speciale."Campo"
        // even though printing shows the callback's answer. It reports nothing only for the
        // known-set and bound-set rows.
        QCOMPARE(unknownFields(text, report.catalogue()).isEmpty(), !shown.contains(QStringLiteral("inesistente"))
                                                                        && !shown.contains(QStringLiteral("callback")));
    }

    void aTemplateSavedLoadsEqual()
    {
        // The values are chosen to stress the file format: a negative x, fractional sizes, a
        // newline, quotes, accented letters and a bracketed field name.
        Template layout = countedLayout();
        layout.page.landscape = true;
        layout.page.margins = QMarginsF(12.5, 7, 3.25, 20);
        Element box = textBox({-2.5, 1.25, 33.3, 7}, QStringLiteral("Riga uno\nRiga \"due\" [dm.Tabms.\"Marchio_ms\"] èàù"), 13.5, true,
                              HAlign::Right);
        box.font = {QStringLiteral("DejaVu Serif"), 13.5, true, true, true};
        box.valign = VAlign::Bottom;
        box.wordWrap = false;
        box.frame = {true, false, true, true, 0.6};
        // Indexing band 1 relies on countedLayout having at least two bands.
        layout.bands[1].elements << box << rule(5, 24.5, 0, 1.5);
        const QString path = m_out.filePath(QStringLiteral("modello.frf"));
        QString error;
        QVERIFY2(saveTemplate(layout, path, &error), qPrintable(error));
        const std::optional<Template> loaded = loadTemplate(path, &error);
        QVERIFY2(loaded, qPrintable(error));
        // The comparison needs every field set above to survive the save and load round trip.
        QCOMPARE(*loaded, layout);
    }

    void aBadTemplateFileIsRefusedWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-" for no file at all
        QTest::addColumn<QString>("reason");
        const QString damaged = QStringLiteral("non è un modello di stampa del programma o è danneggiato");
        QTest::newRow("missing") << QByteArray("-") << QStringLiteral("non esiste");
        QTest::newRow("empty") << QByteArray() << damaged;
        // The explicit length of 8 keeps the bytes after the embedded zero, which would otherwise
        // end the literal.
        QTest::newRow("binary") << QByteArray("\x17\x00\x01\xff" "FRF\x02", 8) << damaged;
        QTest::newRow("cut short") << QByteArray(R"({"format": "sigillo-frf", "version": 1, "bands": [{"kind": )") << damaged;
        QTest::newRow("another format") << QByteArray(R"({"format": "altro", "version": 1})") << damaged;
        // A newer version gets its own reason rather than the generic "damaged" one.
        QTest::newRow("a later version") << QByteArray(R"({"format": "sigillo-frf", "version": 2})")
                                         << QStringLiteral("è stato salvato da una versione più recente del programma");
        // The field-level reasons quote the offending key, and for kind also its value.
        QTest::newRow("a height in words") << QByteArray(R"({"format": "sigillo-frf", "version": 1, "bands": [{"height": "alta"}]})")
                                           << QStringLiteral("\"height\" non è una misura valida");
        QTest::newRow("a negative size")
            << QByteArray(R"({"format": "sigillo-frf", "version": 1, "bands": [{"elements": [{"rect": [0, 0, -5, 4]}]}]})")
            << QStringLiteral("\"rect\" deve essere un elenco di quattro misure");
        QTest::newRow("an unknown band") << QByteArray(R"({"format": "sigillo-frf", "version": 1, "bands": [{"kind": "summary"}]})")
                                         << QStringLiteral("il valore \"summary\" di \"kind\" non è ammesso");
    }
    void aBadTemplateFileIsRefusedWithItsReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = m_out.filePath(QStringLiteral("rotto.frf"));
        // Removes the previous row's file, so "missing" really finds no file.
        QFile::remove(path);
        if (content != "-") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed when QFile leaves scope at the next brace, before loadTemplate
            // opens it.
            file.write(content);
        }
        QString error;
        QVERIFY(!loadTemplate(path, &error));
        // The message names the path in native separators, then the reason, then a full stop.
        QCOMPARE(error, QStringLiteral("Il modello di stampa %1 %2.").arg(QDir::toNativeSeparators(path), reason));
    }

    void aFullDiskLeavesTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("room"); // bytes the disk takes beyond the old file's
        // Room 0 allows not one byte beyond the old file's size; the larger values let a write
        // start and fail partway. Each room is tried for both a PDF and a template.
        for (const int room : {0, 1, 200, 2000}) {
            QTest::addRow("PDF, %d bytes", room) << QStringLiteral("pdf") << room;
            QTest::addRow("template, %d bytes", room) << QStringLiteral("frf") << room;
        }
    }
    void aFullDiskLeavesTheOldFileWhole()
    {
        QFETCH(QString, what);
        QFETCH(int, room);
        openModels(30);
        const TableDataSet models(*m_models);
        Report report(countedLayout());
        report.setDataSet(Models, &models);
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("stampa.") + what);
        const QByteArray old("il file di prima\n");
        // The old contents are written first, so the test can show they survive a failed
        // overwrite.
        QVERIFY(saveWholeFile(path, old));
        // 1: the write was reported as failed, naming the file and the full disk.
        const int reported = filesizelimit::run(rlim_t(old.size() + room), [&] {
            QString error;
            const bool written = what == QLatin1String("pdf") ? report.prepare().writePdf(path, &error)
                                                               : saveTemplate(report.layout(), path, &error);
            return !written && error.contains(QDir::toNativeSeparators(path)) && error.endsWith(QStringLiteral(": il disco è pieno")) ? 1
                                                                                                                                 : 0;
        });
        QCOMPARE(reported, 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // Listing hidden files as well shows that only the target remains, with no temporary or
        // partial file left in the folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    }

    void textsSplitIntoFixedWordsAndNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Piece>>("pieces");
        using K = Piece::Kind;
        // Each Piece holds its kind and text; a quoted field also holds the set and field apart.
        QTest::newRow("a field") << "Ditta: [dm.Tabesercizio.\"Ragione_sociale\"]!"
                                 << QList<Piece>{{K::Fixed, "Ditta: ", {}, {}},
                                                 {K::Name, "dm.Tabesercizio.\"Ragione_sociale\"", "dm.Tabesercizio", "Ragione_sociale"},
                                                 {K::Fixed, "!", {}, {}}};
        // The set name is everything before the full stop that precedes the quoted field, so a.b
        // stays whole.
        QTest::newRow("a set's name with full stops") << "[a.b.\"c\"]" << QList<Piece>{{K::Name, "a.b.\"c\"", "a.b", "c"}};
        // The page-number name is matched in any case and with its blanks trimmed.
        QTest::newRow("the page, any case, blanks") << "Pagina [ page# ]" << QList<Piece>{{K::Fixed, "Pagina ", {}, {}}, {K::PageNumber, "page#", {}, {}}};
        QTest::newRow("no closing bracket") << "[data1" << QList<Piece>{{K::Fixed, "[data1", {}, {}}};
        // Empty or blank-only brackets stay fixed text, merged with the space between them into
        // one piece.
        QTest::newRow("an empty name") << "[] [ ]" << QList<Piece>{{K::Fixed, "[] [ ]", {}, {}}};
        QTest::newRow("names side by side") << "[a][b]" << QList<Piece>{{K::Name, "a", {}, {}}, {K::Name, "b", {}, {}}};
        // Without quotes there is no split into set and field, only a plain name.
        QTest::newRow("an unquoted field is a name") << "[set.field]" << QList<Piece>{{K::Name, "set.field", {}, {}}};
        // Text built by fieldExpression parses back to the same set and field. Two such
        // expressions side by side give two names with no fixed text between them.
        QTest::newRow("a field written in code")
            << fieldExpression(QStringLiteral("dm.Tabms"), QStringLiteral("Marchio_ms")) + fieldExpression(QStringLiteral("a.b"), QStringLiteral("c"))
            << QList<Piece>{{K::Name, "dm.Tabms.\"Marchio_ms\"", "dm.Tabms", "Marchio_ms"}, {K::Name, "a.b.\"c\"", "a.b", "c"}};
    }
    void textsSplitIntoFixedWordsAndNames()
    {
        QFETCH(QString, text);
        QFETCH(QList<Piece>, pieces);
        QCOMPARE(parseText(text), pieces);
    }
};

// Generates main. Qt runs each private slot above as a test, calling cleanup after each one and
// feeding each _data table to its test.
QTEST_MAIN(tst_ReportEngine)
#include "tst_reportengine.moc"
