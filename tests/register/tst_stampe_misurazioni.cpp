// The register's prints, read back from the PDFs the preview writes: each built-in list with its
// heading and one block per selected row, the single verification under a search, the messages that
// stop a print, and the user's own templates in DirBase/frf with the registries standing on the row.

#include "data/tdm.h"
#include "ground/messages.h"
#include "ground/state.h"
#include "guitest.h"
#include "register/misurazioniw.h"
#include "registerarchive.h"
#include "report/designerwindow.h"
#include "report/previewwindow.h"
#include "register/stampe_misurazioni.h"
#include "pdftext.h"
#include "ui/dbgrid.h"
#include "ui/filedialogs.h"
#include "report/templatefile.h"
#include "ui/datefield.h"
#include "ui/radiogroup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

using Inputs = std::function<void(QWidget &window)>;

const QString NoUserTemplate = QStringLiteral("Nessuna stampa caricata: scegliere la stampa desiderata");

// Looks the combo up by object name anywhere under the window; findChild gives nullptr when no
// such child exists, and the callers use the result without checking.
QComboBox *combo(QWidget &window, const char *name)
{
    return window.findChild<QComboBox *>(QString::fromLatin1(name));
}

// findText matches the whole text, case-sensitively. A miss fails the test with the missing text
// as the message, returns from this helper only, and lets the caller go on. activated is emitted
// by hand because setCurrentIndex alone emits only currentIndexChanged, while a user's pick also
// emits activated, which is the signal the window may be listening to.
void choose(QComboBox *list, const QString &text)
{
    const int item = list->findText(text);
    QVERIFY2(item >= 0, qPrintable(text));
    list->setCurrentIndex(item);
    Q_EMIT list->activated(item);
}

// The text goes into the DateField's inner editor, reached through edit(), not into the DateField
// itself.
void typeDate(QWidget &window, const char *name, const QString &date)
{
    typeInto(window.findChild<DateField *>(QString::fromLatin1(name))->edit(), date);
}

// The user reaches a command on its tab: the tabs holding it are brought forward.
void showTabOf(QWidget *widget)
{
    // QTabWidget keeps its pages inside an inner stacked widget, so a page's parent is that stack
    // and its grandparent is the tab widget. indexOf >= 0 keeps other children of the tab widget,
    // such as its tab bar, from being taken for pages. The walk goes up to the top-level window,
    // so each level of nested tabs is brought forward.
    for (QWidget *page = widget; page && page->parentWidget(); page = page->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()); tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    }
}

// selectRow selects the whole row. The tests then read the current record of the data set, so this
// selection is expected to move that record too.
void selectRow(QWidget &window, const char *grid, int row)
{
    window.findChild<QTableView *>(QString::fromLatin1(grid))->selectRow(row);
}

// TROVA by serial number: a search the prints find in force.
void searchSerial(QWidget &window, const QString &text)
{
    // The third button of RadioGroup3 chooses what the search looks in, Edit1 holds the text, and
    // LbSpeedButton1 runs it. With "RC", the five rows of the archive narrow to the two RC
    // serials.
    window.findChild<RadioGroup *>(QStringLiteral("RadioGroup3"))->button(2)->click();
    typeInto(lineEdit(window, "Edit1"), text);
    button(window, "LbSpeedButton1")->click();
}

// Pages are flattened into one string with a line break between lines, so a page border becomes a
// plain newline. This lets a pattern with \s+ match across lines and pages.
QString text(const QList<QStringList> &pages)
{
    QStringList lines;
    for (const QStringList &page : pages)
        lines << page;
    return lines.join(QLatin1Char('\n'));
}

QStringList serialsIn(const QString &printed)
{
    // The prefix must start a word, have 5 to 7 digits, and not be followed by another digit.
    // "OL1234567" matches whole rather than as "OL123456" plus a stray digit. A bare "OL" with no
    // digits, a "CD" code and an 8-digit run all give no match. Matches keep their printed order
    // and any repeats, so the caller's comparison checks both which blocks were printed and in
    // what order.
    static const QRegularExpression serial(QStringLiteral("\\b(?:OL|CU|RC)\\d{5,7}(?!\\d)"));
    QStringList found;
    for (auto match = serial.globalMatch(printed); match.hasNext();)
        found << match.next().captured();
    return found;
}

// A template of the user's: its own name, then what the registries stand on, "Header", and the rows.
report::Template userTemplate(const QString &name)
{
    using namespace report;
    // The title band is 12 high with one text box 190 wide. The MasterData band over
    // dm.Tabmisurazioni prints one "RIGA" line per row. The template's name is the file name it is
    // saved under, so a print's first line starts with that file name. A later test expects the
    // designer to load back exactly this layout, so it must survive a save and a load unchanged.
    Template layout;
    layout.name = name;
    layout.bands << Band{BandKind::ReportTitle, 12, {},
                         {textBox({0, 0, 190, 10}, name + QStringLiteral(": [dm.Tabesercizio.\"Ragione_sociale\"] [dm.Tabms.\"Marchio_ms\"] "
                                                                        "[dm.Tabtecnico.\"Cogn_nome\"] [dm.TabLsogg.\"Id_al_sigillo\"] [Header]"))}}
                  << Band{BandKind::MasterData, 8, QStringLiteral("dm.Tabmisurazioni"),
                          {textBox({0, 0, 190, 6}, QStringLiteral("RIGA [dm.Tabmisurazioni.\"Matricola_ms\"]"))}};
    return layout;
}

} // namespace

// Needed so that QTest::addColumn<Inputs> and QFETCH can store and fetch the std::function in the
// data rows. The macro must stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Inputs)

class tst_StampeMisurazioni : public GuiTest {
    Q_OBJECT

private:
    // Each test gets a fresh archive and data set from setUp. tearDown destroys them in the
    // reverse order of their creation.
    std::unique_ptr<RegisterArchive> m_archive;
    std::unique_ptr<Tdm> m_data;
    // One temporary folder serves the whole test object and is removed along with it. A PDF
    // written under the same name by another data row overwrites the earlier one.
    QTemporaryDir m_out;

    void setUp() override
    {
        m_archive = std::make_unique<RegisterArchive>();
        m_data = std::make_unique<Tdm>();
    }
    void tearDown() override
    {
        m_data.reset();
        m_archive.reset();
    }

    QString pdfPath(const QString &name) const { return m_out.filePath(name + QStringLiteral(".pdf")); }

    // mkpath creates DirBase/frf when it is missing and also succeeds when it exists; its result
    // is ignored here. Some tests call frf() only to have the folder made. If a plain file named
    // frf blocks the folder, the returned QDir still points at that path.
    static QDir frf()
    {
        QDir base(appState().DirBase);
        base.mkpath(QStringLiteral("frf"));
        return QDir(base.filePath(QStringLiteral("frf")));
    }
    static void writeUserTemplate(const QString &name)
    {
        QString error;
        // On failure, the error text that saveTemplate fills in becomes the test's message.
        QVERIFY2(report::saveTemplate(userTemplate(name), frf().filePath(name), &error), qPrintable(error));
    }

private Q_SLOTS:
    void eachListPrintsItsHeadingAndTheRowsOfItsSelection_data()
    {
        // Each row gives the inputs applied after the search, the object name of the command
        // button, the first line expected on the first page, and the serials expected in print
        // order.
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("serials");
        const Inputs firstHalf = [](QWidget &window) {
            typeDate(window, "DateEdit1", QStringLiteral("01/01/2010"));
            typeDate(window, "DateEdit2", QStringLiteral("30/06/2010"));
        };
        const QString period = QStringLiteral("Stampa elenco verifiche dal 01/01/2010 al 30/06/2010");
        // Both the full and the compressed period list share the same dates and heading. They
        // differ only in the button pressed.
        QTest::newRow("elenco dal..al..") << firstHalf << QByteArray("SpeedButton7") << period << QStringList{"OL123456", "OL1234567"};
        QTest::newRow("elenco compresso") << firstHalf << QByteArray("SpeedButton14") << period << QStringList{"OL123456", "OL1234567"};
        // Button 0 of RadioGroup1 together with ComboBox2 set to FORLÌ narrows the year's list to
        // one row. The tag has an accented letter and spaces; it becomes part of the preview's
        // name once the spaces are turned into dashes.
        QTest::newRow("by start date in FORLÌ")
            << Inputs([](QWidget &window) {
                   typeDate(window, "DateEdit1", QStringLiteral("01/01/2010"));
                   typeDate(window, "DateEdit2", QStringLiteral("31/12/2010"));
                   window.findChild<RadioGroup *>(QStringLiteral("RadioGroup1"))->button(0)->click();
                   choose(combo(window, "ComboBox2"), QStringLiteral("FORLÌ"));
               })
            << QByteArray("SpeedButton7") << QStringLiteral("Stampa elenco verifiche dal 01/01/2010 al 31/12/2010")
            << QStringList{"OL1234567"};
        QTest::newRow("scheda ditta")
            << Inputs([](QWidget &window) { typeInto(lineEdit(window, "Edit2"), QStringLiteral("BAR L'AQUILA")); })
            << QByteArray("SpeedButton11") << QStringLiteral("Stampa scheda verifiche del cliente: BAR L'AQUILA")
            << QStringList{"OL123456", "RC12345"};
        // No input is applied, so RadioGroup2 stays as the window opens it, and the heading says
        // Positivo. Four of the five rows qualify.
        QTest::newRow("esito positivo") << Inputs([](QWidget &) {}) << QByteArray("SpeedButton13")
                                        << QStringLiteral("Stampa elenco verifiche con esito : Positivo")
                                        << QStringList{"OL123456", "CU000001", "RC12345", "RC7654321"};
        QTest::newRow("esito negativo")
            << Inputs([](QWidget &window) { window.findChild<RadioGroup *>(QStringLiteral("RadioGroup2"))->button(1)->click(); })
            << QByteArray("SpeedButton13") << QStringLiteral("Stampa elenco verifiche con esito : Negativo") << QStringList{"OL1234567"};
        // Choosing row 0 of RxDBGrid2 picks the technician whose name appears in the heading.
        QTest::newRow("tecnico") << Inputs([](QWidget &window) { selectRow(window, "RxDBGrid2", 0); }) << QByteArray("SpeedButton12")
                                 << QStringLiteral("Stampa elenco verifiche del tecnico: BIANCHI LUCA")
                                 << QStringList{"OL1234567", "RC12345"};
        // ComboBox7 set to "4" leaves only RC12345.
        QTest::newRow("tipo intervento") << Inputs([](QWidget &window) { choose(combo(window, "ComboBox7"), QStringLiteral("4")); })
                                         << QByteArray("SpeedButton29") << QStringLiteral("Stampa elenco verifiche per tipo intervento")
                                         << QStringList{"RC12345"};
    }
    void eachListPrintsItsHeadingAndTheRowsOfItsSelection()
    {
        QFETCH(Inputs, inputs);
        QFETCH(QByteArray, command);
        QFETCH(QString, heading);
        QFETCH(QStringList, serials);
        QList<QStringList> pages;
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            // A search in force goes with the print.
            searchSerial(window, QStringLiteral("RC"));
            // The RC search has narrowed the register to two rows before the print. The expected
            // serials still include OL and CU rows, so the list is built from the whole register
            // and not from the search.
            QCOMPARE(dm->Tabmisurazioni->recordCount(), 2);
            inputs(window);
            // The preview's name is built from the data tag with spaces made into dashes: "elenco
            // compresso" gives "stampa-elenco-compresso".
            pages = printThroughPreview(button(window, command.constData()), pdfPath(QString::fromLatin1(command)),
                                        QStringLiteral("stampa-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
            // After the print, all five rows are back, no filter is set, and RicercaInCorso is
            // false: printing a list ends the search in force.
            QCOMPARE(dm->Tabmisurazioni->recordCount(), 5);
            QVERIFY(!dm->Tabmisurazioni->isFiltered());
            QVERIFY(!appState().RicercaInCorso);
            button(window, "SpeedButton4")->click();
        });
        // A print that went through leaves no message behind.
        QVERIFY(Messages::shown().isEmpty());
        QVERIFY(!pages.isEmpty());
        QCOMPARE(pages.first().first(), heading);
        QCOMPARE(serialsIn(text(pages)), serials);
        // Each print ends its last page with the page count. Two pages, for example, end with
        // "Pagina 2".
        QCOMPARE(pages.last().last(), QStringLiteral("Pagina %1").arg(pages.size()));
    }

    void aListBlockHoldsTheRowsFields_data()
    {
        QTest::addColumn<QByteArray>("command");
        // The lines are regular expressions. \s+ absorbs the blanks and line breaks that pdftotext
        // puts between columns. Where no \s+ stands, the two runs must touch in the extracted
        // text.
        QTest::addColumn<QStringList>("lines"); // each found in the print, in this order
        QTest::newRow("the list") << QByteArray("SpeedButton13")
                                  << QStringList{"Dati Esercizio\\s+Misuratore:\\s+Data inizio",
                                                 "Tipo istallazione:\\s+Data fine",
                                                 "Esito",
                                                 "PIZZERIA FORLÌ\\s+OLIVETTI NETTUNA\\s+10/05/2010",
                                                 "01234567897\\s+OL OL1234567\\s+12/05/2010",
                                                 "CORSO MAZZINI 2\\s+Messa in servizio\\s+Esito Negativo",
                                                 "47121 FORLÌ FC",
                                                 "Tecnico incaricato : BIANCHI LUCA"};
        QTest::newRow("the period list") << QByteArray("SpeedButton7")
                                         << QStringList{"Tipo Int. - Esito:\\s+Data fine", "prossima",
                                                        "CORSO MAZZINI 2\\s+Messa in servizioEsito Negativo"};
        QTest::newRow("the compressed list")
            << QByteArray("SpeedButton14")
            << QStringList{"Dati Esercizio\\s+Data inizio\\s+Data fine\\s+Data prossima", "Misuratore:\\s+Tecnico\\s+Esito\\s+verifica",
                           "PIZZERIA FORLÌ--CORSO MAZZINI 247121 FORLÌ\\s+10/05/2010---12/05/2010",
                           "NETTUNA OL1234567Messa in servizio\\s+BIANCHI LUCA\\s+Esito Negativo"};
    }
    void aListBlockHoldsTheRowsFields()
    {
        QFETCH(QByteArray, command);
        QFETCH(QStringList, lines);
        QString printed;
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            // Button 1 of RadioGroup2 with dates in May 2010 selects a single row, OL1234567,
            // dated 10/05/2010. All three list layouts are read against that one block.
            window.findChild<RadioGroup *>(QStringLiteral("RadioGroup2"))->button(1)->click();
            typeDate(window, "DateEdit1", QStringLiteral("01/05/2010"));
            typeDate(window, "DateEdit2", QStringLiteral("31/05/2010"));
            printed = text(printThroughPreview(button(window, command.constData()), pdfPath(QStringLiteral("blocco")),
                                       QStringLiteral("stampa-blocco-") + QString::fromLatin1(command)));
            button(window, "SpeedButton4")->click();
        });
        qsizetype from = 0;
        // Each pattern is searched from the end of the previous match, so the lines must appear in
        // the given order. For example, the search for "Esito" starts after "Tipo istallazione:...
        // Data fine". A miss reports the pattern and the text still unread.
        for (const QString &line : std::as_const(lines)) {
            const QRegularExpressionMatch found = QRegularExpression(line).match(printed, from);
            QVERIFY2(found.hasMatch(), qPrintable(line + QStringLiteral("\nnot found after ") + printed.mid(from)));
            from = found.capturedEnd();
        }
    }

    void aMissingOrWrongInputStopsThePrint_data()
    {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QByteArray>("command");
        // Focus holds the object name of the input expected to hold focus after the click. When it
        // is empty, focus is not checked.
        QTest::addColumn<QString>("message"); // empty: nothing said
        QTest::addColumn<QString>("focus");
        QTest::newRow("no start date") << Inputs([](QWidget &window) { typeDate(window, "DateEdit2", QStringLiteral("30/06/2010")); })
                                       << QByteArray("SpeedButton7") << QStringLiteral("errore sulla data") << QStringLiteral("DateEdit1");
        QTest::newRow("no end date, compressed")
            << Inputs([](QWidget &window) { typeDate(window, "DateEdit1", QStringLiteral("01/01/2010")); }) << QByteArray("SpeedButton14")
            << QStringLiteral("errore sulla data") << QStringLiteral("DateEdit2");
        // 31/02/2010 passes the empty-field check but is not a real date. The print reports it
        // with no focus change.
        QTest::newRow("a date that does not exist")
            << Inputs([](QWidget &window) {
                   typeDate(window, "DateEdit1", QStringLiteral("31/02/2010"));
                   typeDate(window, "DateEdit2", QStringLiteral("30/06/2010"));
               })
            << QByteArray("SpeedButton7") << QStringLiteral("O la tabella misurazioni è impegnata O le date inserite non sono valide")
            << QString();
        QTest::newRow("no shop") << Inputs([](QWidget &window) { typeInto(lineEdit(window, "Edit2"), QStringLiteral("BAR CHE NON C'È")); })
                                 << QByteArray("SpeedButton11") << QStringLiteral("inserire un esercizio") << QStringLiteral("Edit2");
        // With no type chosen in ComboBox7, the print stops without saying anything.
        QTest::newRow("no type") << Inputs([](QWidget &) {}) << QByteArray("SpeedButton29") << QString() << QString();
    }
    void aMissingOrWrongInputStopsThePrint()
    {
        QFETCH(Inputs, inputs);
        QFETCH(QByteArray, command);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            // QApplication::focusWidget is only meaningful once the window is active, so the focus
            // check below depends on this wait.
            QVERIFY(QTest::qWaitForWindowActive(&window));
            inputs(window);
            // No preview is queued: one opening would end the test.
            showTabOf(button(window, command.constData()));
            button(window, command.constData())->click();
            if (!focus.isEmpty()) {
                QWidget *input = window.findChild<QWidget *>(focus);
                // A composite input may hand its focus to a proxy. When one is set, the proxy is
                // the widget that ends up focused.
                QCOMPARE(QApplication::focusWidget(), input->focusProxy() ? input->focusProxy() : input);
            }
            // A stopped print leaves the register whole and unfiltered.
            QCOMPARE(dm->Tabmisurazioni->recordCount(), 5);
            QVERIFY(!dm->Tabmisurazioni->isFiltered());
            button(window, "SpeedButton4")->click();
        });
        // An empty message column means no message at all; otherwise exactly one Plain message
        // with that text is expected.
        const QList<ShownMessage> said = message.isEmpty() ? QList<ShownMessage>{} : QList<ShownMessage>{{MessageKind::Plain, message}};
        QCOMPARE(Messages::shown(), said);
    }

    void theDetailPrintsTheCurrentRowAndLeavesTheSearch()
    {
        QList<QStringList> pages;
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            // After the RC search, row 0 of RxDBGrid1 is RC12345. Unlike the lists, the detail
            // keeps the search afterwards, with the same two rows and the same current record.
            searchSerial(window, QStringLiteral("RC"));
            selectRow(window, "RxDBGrid1", 0);
            QCOMPARE(dm->Tabmisurazioni->asString(QStringLiteral("Matricola_ms")), QStringLiteral("RC12345"));
            pages = printThroughPreview(button(window, "SpeedButton5"), pdfPath(QStringLiteral("dettaglio")),
                                        QStringLiteral("stampa-dettaglio-verifica"));
            QVERIFY(appState().RicercaInCorso);
            QCOMPARE(dm->Tabmisurazioni->recordCount(), 2);
            QCOMPARE(dm->Tabmisurazioni->asString(QStringLiteral("Matricola_ms")), QStringLiteral("RC12345"));
            button(window, "SpeedButton4")->click();
        });
        QCOMPARE(pages.size(), 1);
        const QStringList expected{"Verifica periodica al misuratore con matricola:",
                                   "RC12345 - RCHGLOBE",
                                   "RC",
                                   "DITTA:",
                                   "BAR L'AQUILA",
                                   "12345678903",
                                   "VIA ROMA 1",
                                   "67100 L'AQUILA AQ",
                                   "In data 03/11/2010 è iniziata la verifca periodica sul misuratore fiscale:",
                                   "RCH GLOBE",
                                   "RC RC12345",
                                   "L'intervento sul misuratore riguarda : .",
                                   "La verifica si è conclusa in data :04/11/2010",
                                   "L'intervento ha dato Esito Positivo",
                                   "Il tecnico incaricato : BIANCHI LUCA"};
        // Runs of whitespace are collapsed to one space on each line before the comparison. The
        // expected lines are written with single spaces for that reason.
        QStringList printed = pages.first();
        // pdftotext keeps some runs of blanks and drops others.
        for (QString &line : printed)
            line.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        QCOMPARE(printed, expected);
    }

    void theSecondOfTheUserTemplatesPrintsTheRowWithItsRegistries()
    {
        // Two templates are written. The window lists both and preselects the one at index 1. Its
        // name is read rather than assumed because the folder's order is not fixed.
        writeUserTemplate(QStringLiteral("primo.frf"));
        writeUserTemplate(QStringLiteral("secondo.frf"));
        QList<QStringList> pages;
        QString current;
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            QCOMPARE(combo(window, "ComboBox6")->count(), 2);
            QCOMPARE(combo(window, "ComboBox6")->currentIndex(), 1);
            current = combo(window, "ComboBox6")->currentText();
            // DateEdit1's date is what the expected title shows in place of [Header].
            typeDate(window, "DateEdit1", QStringLiteral("01/01/2010"));
            selectRow(window, "RxDBGrid1", 1);
            // The registries stand elsewhere: the print puts them on the row's own records.
            dm->Tabesercizio->first();
            dm->Tabtecnico->last();
            pages = printThroughPreview(button(window, "SpeedButton27"), pdfPath(QStringLiteral("utente")), QStringLiteral("stampa-utente"));
            QCOMPARE(dm->Tabmisurazioni->recordCount(), 5);
            QCOMPARE(dm->Tabmisurazioni->asString(QStringLiteral("Matricola_ms")), QStringLiteral("OL1234567"));
            button(window, "SpeedButton4")->click();
        });
        QVERIFY(Messages::shown().isEmpty());
        // Only the selected row is printed, so there is a single "RIGA" line out of five records,
        // all on one page.
        QCOMPARE(pages, (QList<QStringList>{
                            {current + QStringLiteral(": PIZZERIA FORLÌ OLIVETTI BIANCHI LUCA CD0002 01/01/2010"), "RIGA OL1234567"}}));
    }

    // A layout that cannot be loaded is named with its reason when chosen and when printed, instead of
    // the request to choose one; the other layouts print as before.
    void aBrokenUserTemplateIsNamedWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // Each row gives what rotto.frf contains and the reason expected after its path in the
        // message.
        QTest::newRow("a damaged file") << QByteArray("{\"format\": \"sigillo-frf\", \"version\": 1, \"bands\": [{\"kind\": ")
                                        << "non è un modello di stampa del programma o è danneggiato";
        QTest::newRow("an empty file") << QByteArray() << "non è un modello di stampa del programma o è danneggiato";
        QTest::newRow("of a later version") << QByteArray("{\"format\": \"sigillo-frf\", \"version\": 99}")
                                            << "è stato salvato da una versione più recente del programma";
    }
    void aBrokenUserTemplateIsNamedWithItsReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        writeUserTemplate(QStringLiteral("buono.frf"));
        QFile broken(frf().filePath(QStringLiteral("rotto.frf")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(content);
        broken.close();
        // The path in the message uses the platform's separators, through
        // QDir::toNativeSeparators.
        const QString named = QStringLiteral("Il modello di stampa %1 %2.").arg(QDir::toNativeSeparators(broken.fileName()), reason);
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            QComboBox *list = combo(window, "ComboBox6");
            QCOMPARE(list->count(), 2);
            // Whatever order the folder gives, the broken one is named when chosen and leaves nothing to print.
            Messages::clear();
            // The good template is chosen before and after the broken one. This checks that
            // choosing the broken file does not spoil a later print of the good one.
            for (const QString &name : {QStringLiteral("buono.frf"), QStringLiteral("rotto.frf"), QStringLiteral("buono.frf")}) {
                choose(list, name);
                if (name == QLatin1String("rotto.frf")) {
                    // Choosing the broken file warns at once. Printing then repeats the same text
                    // as a Plain message, in place of the request to choose a template.
                    QCOMPARE(Messages::shown(), (QList<ShownMessage>{{MessageKind::Warning, named}}));
                    button(window, "SpeedButton27")->click();
                    QCOMPARE(Messages::shown(), (QList<ShownMessage>{{MessageKind::Warning, named}, {MessageKind::Plain, named}}));
                    Messages::clear();
                } else {
                    QVERIFY(Messages::shown().isEmpty());
                    const QList<QStringList> pages =
                        printThroughPreview(button(window, "SpeedButton27"), pdfPath(QStringLiteral("buono")), QStringLiteral("stampa-buono"));
                    // value(0) returns an empty list or string when there is no page or line, so a
                    // blank print fails the check here instead of crashing.
                    QVERIFY(pages.value(0).value(0).startsWith(QStringLiteral("buono.frf:")));
                }
            }
            button(window, "SpeedButton4")->click();
        });
        QVERIFY(Messages::shown().isEmpty());
    }

    void aLoneUserTemplateIsListedButLoadedOnlyWhenChosen()
    {
        writeUserTemplate(QStringLiteral("unico.frf"));
        QList<QStringList> pages;
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            QCOMPARE(combo(window, "ComboBox6")->count(), 1);
            // An index of -1 means the only template is listed but not selected. Printing at that
            // point only asks for a choice.
            QCOMPARE(combo(window, "ComboBox6")->currentIndex(), -1);
            button(window, "SpeedButton27")->click();
            QCOMPARE(Messages::shown(), (QList<ShownMessage>{{MessageKind::Plain, NoUserTemplate}}));
            choose(combo(window, "ComboBox6"), QStringLiteral("unico.frf"));
            pages = printThroughPreview(button(window, "SpeedButton27"), pdfPath(QStringLiteral("unico")), QStringLiteral("stampa-unico"));
            button(window, "SpeedButton4")->click();
        });
        // section takes the text before the first colon, which must be the template's own name.
        QCOMPARE(pages.value(0).value(0).section(QLatin1Char(':'), 0, 0), QStringLiteral("unico.frf"));
    }

    // A folder without layouts gets a copy of each built-in list, which prints the row as typed; a
    // folder holding the user's own is left as it is; one that cannot be made is said.
    void theStarterLayoutsFillAFolderWithoutAny_data()
    {
        // The "written" column tells whether the seven built-in layouts are expected, or only the
        // user's single file left untouched.
        QTest::addColumn<QString>("before"); // "": no folder; "vuota": an empty one; a file name: the user's own
        QTest::addColumn<bool>("written");
        QTest::newRow("a new archive") << QString() << true;
        QTest::newRow("an empty folder") << QStringLiteral("vuota") << true;
        QTest::newRow("the user's own") << QStringLiteral("mio.frf") << false;
    }
    void theStarterLayoutsFillAFolderWithoutAny()
    {
        QFETCH(QString, before);
        QFETCH(bool, written);
        // Both the empty-folder row and the user's-own row need the folder made first. The row
        // with no folder leaves it to ensureUserTemplates.
        if (!before.isEmpty())
            frf();
        if (before.endsWith(QLatin1String(".frf")))
            writeUserTemplate(before);
        QString problem;
        // Success is expected in all three cases. When nothing is written, only the existing file
        // is listed.
        QVERIFY2(verifications::ensureUserTemplates(&problem), qPrintable(problem));
        const QStringList names = verifications::userTemplateNames();
        QCOMPARE(names.size(), written ? 7 : 1);
        if (!written)
            return;
        QVERIFY(names.contains(QStringLiteral("dettaglio verifica.frf")));
        // A second start adds nothing.
        QVERIFY(verifications::ensureUserTemplates(&problem));
        QCOMPARE(verifications::userTemplateNames().size(), 7);

        QList<QStringList> pages;
        QString caption;
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            QCOMPARE(combo(window, "ComboBox6")->count(), 7);
            choose(combo(window, "ComboBox6"), QStringLiteral("scheda ditta.frf"));
            selectRow(window, "RxDBGrid1", 1);
            // The preview is handled here instead of through printThroughPreview so that its
            // caption can be read. The PDF button saves to the name set just before it, and reject
            // closes the preview.
            ModalWindows::setNextHandler([&](QDialog &preview) {
                caption = preview.windowTitle();
                FileDialogs::setNextFileName(pdfPath(QStringLiteral("scheda")));
                button(preview, "pdfButton")->click();
                preview.reject();
            });
            // Row 1 of RxDBGrid1 is PIZZERIA FORLÌ. The starter "scheda ditta" template is
            // expected to print that shop's card with its single serial.
            button(window, "SpeedButton27")->click();
            button(window, "SpeedButton4")->click();
        });
        QVERIFY(Messages::shown().isEmpty());
        // The layout's name is the print's: in the preview's caption and as the PDF's title.
        QCOMPARE(caption, QStringLiteral("Anteprima di stampa - scheda ditta"));
        QCOMPARE(pdf::title(pdfPath(QStringLiteral("scheda"))), QStringLiteral("scheda ditta"));
        const QString printed = text(pdf::pages(pdfPath(QStringLiteral("scheda"))));
        QVERIFY2(printed.contains(QStringLiteral("Stampa scheda verifiche del cliente: PIZZERIA FORLÌ")), qPrintable(printed));
        QCOMPARE(serialsIn(printed), QStringList{"OL1234567"});
    }

    void aTemplateFolderThatCannotBeMadeIsSaid()
    {
        // A plain file named frf takes the folder's place, so the folder cannot be created and
        // ensureUserTemplates returns false with the message.
        QFile blocker(QDir(appState().DirBase).filePath(QStringLiteral("frf")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString problem;
        QVERIFY(!verifications::ensureUserTemplates(&problem));
        QCOMPARE(problem, QStringLiteral("Impossibile creare la cartella dei modelli di stampa %1")
                              .arg(QDir::toNativeSeparators(QDir(appState().DirBase).filePath(QStringLiteral("frf")))));
    }

    // With no layout yet, "Edita report" designs a new one over the current row: the designer lists
    // the data sets and their fields, its preview shows the row's values and a field that does not
    // exist as an error, its dialogs start in the templates folder, and what it saves is listed and
    // loaded at once.
    void editaReportWithoutALayoutMakesOneOverTheCurrentRow()
    {
        // An empty templates folder leaves ComboBox6 with nothing listed, so SpeedButton28 opens a
        // new design rather than a loaded one.
        frf();
        QList<QStringList> previewed;
        QString problems;
        QList<QStringList> pages;
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            QCOMPARE(combo(window, "ComboBox6")->count(), 0);
            selectRow(window, "RxDBGrid1", 1);
            ModalWindows::setNextHandler([&](QDialog &shown) {
                auto &designer = static_cast<report::DesignerWindow &>(shown);
                auto *fields = designer.findChild<QTreeWidget *>(QStringLiteral("fieldList"));
                QVERIFY(fields->isVisibleTo(&designer));
                // The designer offers five data sets, with the register's own first; its children
                // are the field names.
                QCOMPARE(fields->topLevelItemCount(), 5);
                QTreeWidgetItem *row = fields->topLevelItem(0);
                QCOMPARE(row->text(0), QStringLiteral("dm.Tabmisurazioni"));
                QTreeWidgetItem *serial = nullptr;
                for (int i = 0; i < row->childCount(); ++i) {
                    if (row->child(i)->text(0) == QLatin1String("Matricola_ms"))
                        serial = row->child(i);
                }
                QVERIFY(serial);
                designer.addBand(report::BandKind::ReportTitle);
                designer.addText();
                designer.findChild<QDoubleSpinBox *>(QStringLiteral("elementWidth"))->setValue(190);
                auto *text = designer.findChild<QPlainTextEdit *>(QStringLiteral("elementText"));
                text->setPlainText(QStringLiteral("Matricola "));
                // With the cursor at the end, double-clicking a field appends its bracketed
                // reference after "Matricola ".
                text->moveCursor(QTextCursor::End);
                Q_EMIT fields->itemDoubleClicked(serial, 0);
                QCOMPARE(designer.layout().bands.last().elements.last().text,
                         QStringLiteral("Matricola [dm.Tabmisurazioni.\"Matricola_ms\"]"));
                auto *problemLabel = designer.findChild<QLabel *>(QStringLiteral("fieldProblems"));
                // The problem label stays hidden while every reference names an existing field.
                // Typing a reference to an unknown field makes it show, with that field's name.
                QVERIFY(problemLabel->isHidden());
                text->moveCursor(QTextCursor::End);
                text->insertPlainText(QStringLiteral(" [dm.Tabesercizio.\"Partita\"]"));
                QVERIFY(!problemLabel->isHidden());
                problems = problemLabel->text();
                // This handler is set while the designer's is running, so it takes the preview
                // that the designer opens next. It records that preview's first page.
                ModalWindows::setNextHandler([&](QDialog &preview) {
                    previewed << static_cast<report::PreviewWindow &>(preview).report().pageTexts(0);
                    preview.reject();
                });
                button(designer, "previewButton")->click();
                // The save dialog is given this name. The file then appears in ComboBox6 as soon
                // as the designer closes.
                FileDialogs::setNextFileName(frf().filePath(QStringLiteral("mia stampa.frf")));
                button(designer, "saveButton")->click();
                designer.reject();
            });
            button(window, "SpeedButton28")->click();
            // The file dialog started in the templates folder with "nuova stampa.frf" offered as
            // the name.
            QCOMPARE(FileDialogs::offeredPlaces(), QStringList{frf().filePath(QStringLiteral("nuova stampa.frf"))});
            QCOMPARE(combo(window, "ComboBox6")->count(), 1);
            QCOMPARE(combo(window, "ComboBox6")->currentText(), QStringLiteral("mia stampa.frf"));
            pages = printThroughPreview(button(window, "SpeedButton27"), pdfPath(QStringLiteral("mia")), QStringLiteral("stampa-mia"));
            button(window, "SpeedButton4")->click();
        });
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(problems, QStringLiteral("Campo inesistente: dm.Tabesercizio.\"Partita\""));
        // The unknown field prints in place as a marked error, both in the designer's preview and
        // in the saved template's print. The PDF title is the file name without ".frf".
        const QString wrong = QStringLiteral("Matricola OL1234567 «campo inesistente: dm.Tabesercizio.\"Partita\"»");
        QCOMPARE(previewed, (QList<QStringList>{{wrong}}));
        QCOMPARE(pages.value(0).value(0), wrong);
        QCOMPARE(pdf::title(pdfPath(QStringLiteral("mia"))), QStringLiteral("mia stampa"));
    }

    // Whatever order the grid shows, a list prints in the register's own; the grid keeps its order.
    void aListPrintsInItsOwnOrderWhateverTheGridShows()
    {
        QString printed;
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            auto *grid = window.findChild<DBGrid *>(QStringLiteral("RxDBGrid1"));
            // Clicking the serial's header twice sorts it one way and then the other, leaving the
            // rows descending.
            Q_EMIT grid->horizontalHeader()->sectionClicked(0); // Matricola
            Q_EMIT grid->horizontalHeader()->sectionClicked(0); // the other way round
            const QStringList descending{"RC7654321", "RC12345", "OL1234567", "OL123456", "CU000001"};
            QStringList shown;
            for (int row = 0; row < 5; ++row)
                shown << dm->Tabmisurazioni->valueAt(row, QStringLiteral("Matricola_ms")).toString();
            QCOMPARE(shown, descending);
            // The print comes out in the register's order, which is the same as in the esito
            // positivo row, while the grid keeps its descending rows and sort indicator.
            printed = text(printThroughPreview(button(window, "SpeedButton13"), pdfPath(QStringLiteral("ordine")), QStringLiteral("stampa-ordine")));
            shown.clear();
            for (int row = 0; row < 5; ++row)
                shown << dm->Tabmisurazioni->valueAt(row, QStringLiteral("Matricola_ms")).toString();
            QCOMPARE(shown, descending);
            QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
            button(window, "SpeedButton4")->click();
        });
        QCOMPARE(serialsIn(printed), (QStringList{"OL123456", "CU000001", "RC12345", "RC7654321"}));
        // Closed, the register is back in its own order for the next window.
        QCOMPARE(dm->Tabmisurazioni->valueAt(0, QStringLiteral("Matricola_ms")).toString(), QStringLiteral("OL123456"));
    }

    void editaReportOpensTheDesignerOnTheLoadedTemplate()
    {
        writeUserTemplate(QStringLiteral("primo.frf"));
        writeUserTemplate(QStringLiteral("secondo.frf"));
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            // The preselected template's name is read from the list, since the folder's order
            // decides which one it is.
            const QString current = combo(window, "ComboBox6")->currentText();
            ModalWindows::setNextHandler([&](QDialog &shown) {
                auto &designer = static_cast<report::DesignerWindow &>(shown);
                // The designer holds exactly the layout that was saved, and the file path it would
                // save back to.
                QCOMPARE(designer.layout(), userTemplate(current));
                QCOMPARE(designer.filePath(), frf().filePath(current));
                designer.reject();
            });
            button(window, "SpeedButton28")->click();
            button(window, "SpeedButton4")->click();
        });
        QVERIFY(Messages::shown().isEmpty());
    }
};

// QTEST_MAIN builds the application object and runs every private slot of the class as a test. The
// .moc include is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_StampeMisurazioni)
#include "tst_stampe_misurazioni.moc"
