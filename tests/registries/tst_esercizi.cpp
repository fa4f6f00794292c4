// The shops window: the checks of "OK" in their order, the search and the orders, deletion against
// the working year's register, the keyboard, the municipality zoom, the picker and the list print.

#include "ground/messages.h"
#include "ground/state.h"
#include "data/catalogue.h"
#include "data/tdm.h"
#include "guitest.h"
#include "registries/eserciziow.h"
#include "testbase.h"
#include "ui/dbgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

using engine::Table;
using engine::TableState;

namespace {

const QString Incomplete = QStringLiteral("Per confermare è necessario inserire tutti i valori nei campi");
const QString BadPiva = QStringLiteral("Errore Partita Iva");
const QString TakenPiva = QStringLiteral("Errore Partita Iva esistente. Ditta caricata");
const QString Question = QStringLiteral("Sei sicuro di volere cancellare l'esercizio selezionato?");

// In name order: ALFA SNC, BAR ROMA, L'ARTE SRL, ZETA SPA. Every VAT number is valid.
const QList<QVariantMap> shops{
    {{"Id_esercizio", 1}, {"Ragione_sociale", "BAR ROMA"}, {"Piva", "01234567897"}, {"Comune", "ROMA"},
     {"Provincia", "RM"}, {"Indirizzo", "VIA APPIA 1"}, {"Cap", "00100"}},
    {{"Id_esercizio", 2}, {"Ragione_sociale", "L'ARTE SRL"}, {"Piva", "12345678903"}, {"Comune", "L'AQUILA"},
     {"Provincia", "AQ"}, {"Indirizzo", "CORSO VITTORIO 2"}, {"Cap", "67100"}},
    {{"Id_esercizio", 3}, {"Ragione_sociale", "ALFA SNC"}, {"Piva", "01299999993"}, {"Comune", "MILANO"},
     {"Provincia", "MI"}, {"Indirizzo", "VIA DANTE 3"}, {"Cap", "20100"}},
    {{"Id_esercizio", 4}, {"Ragione_sociale", "ZETA SPA"}, {"Piva", "01200000014"}, {"Comune", "FORLÌ"},
     {"Provincia", "FC"}, {"Indirizzo", "VIA EMILIA 4"}, {"Cap", "47121"}},
};
// ROMA has two zones.
const QList<QVariantMap> municipalities{
    {{"COMUNE", "MILANO"}, {"PROVINCIAI", "MI"}, {"CODICEFISC", "F205"}, {"CAP", "20100"}},
    {{"COMUNE", "ROMA"}, {"PROVINCIAI", "RM"}, {"CODICEFISC", "H501"}, {"CAP", "00100"}},
    {{"COMUNE", "L'AQUILA"}, {"PROVINCIAI", "AQ"}, {"CODICEFISC", "A345"}, {"CAP", "67100"}},
    {{"COMUNE", "FORLÌ"}, {"PROVINCIAI", "FC"}, {"CODICEFISC", "D704"}, {"CAP", "47121"}},
};
const QList<QVariantMap> zones{
    {{"Id_comune", 2}, {"Descrizione", "EUR"}, {"CAP_zona", "00144"}},
    {{"Id_comune", 2}, {"Descrizione", "PRATI"}, {"CAP_zona", "00195"}},
};

} // namespace

class tst_Esercizi : public GuiTest {
    Q_OBJECT

private:
    std::unique_ptr<TestBase> m_base;
    std::unique_ptr<Tdm> m_data;

    // Index of the PageControl1 stack, compared with TesercizioForm::EntryPage and
    // TesercizioForm::ListPage to tell which page the window shows.
    static int page(QWidget &window) { return window.findChild<QStackedWidget *>(QStringLiteral("PageControl1"))->currentIndex(); }
    static DBGrid *grid(QWidget &window) { return window.findChild<DBGrid *>(QStringLiteral("RxDBGrid1")); }
    static QComboBox *searchField(QWidget &window) { return window.findChild<QComboBox *>(QStringLiteral("ComboBox1")); }
    // Reads the current shop's name through the global dm that the open window works on, so it is
    // only meaningful while the window is shown.
    static QString name() { return dm->Tabesercizio->asString(QStringLiteral("Ragione_sociale")); }
    // Acts as a click on the grid's header: it finds the column whose header text equals the title
    // and emits sectionClicked for it, which reaches the same handler a mouse click would.
    static void clickTitle(QWidget &window, const QString &title)
    {
        QAbstractItemModel *model = grid(window)->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->headerData(column, Qt::Horizontal).toString() == title) {
                grid(window)->horizontalHeader()->sectionClicked(column);
                return;
            }
        }
        // A title with no column aborts the run, so a renamed header fails loudly instead of
        // quietly testing the default order.
        qFatal("no column %s", qPrintable(title));
    }
    // Moves m_data's shop cursor to the named shop and returns false when none matches; later
    // asString reads come from that record.
    bool locateShop(const QString &shop) const
    {
        return m_data->Tabesercizio->locate(QStringLiteral("Ragione_sociale"), {shop});
    }

    // The working year is 2021: the shared tables get the four shops, the municipalities and
    // ROMA's zones, and a 2020 folder gets the year tables so a verification can exist outside the
    // working year.
    void setUp() override
    {
        m_base = std::make_unique<TestBase>(QStringLiteral("2021"));
        TestBase::addDataRows(QStringLiteral("esercizio"), shops);
        TestBase::addDataRows(QStringLiteral("COMUNI_new"), municipalities);
        TestBase::addDataRows(QStringLiteral("zone"), zones);
        // L'ARTE SRL has a verification in the working year, BAR ROMA one in the year before only.
        TestBase::addYearRows(QStringLiteral("misurazioni2"),
                              {{{"Id_misurazioni", 1}, {"Id_esercizio", 2}, {"Id_ms", 1}, {"Id_tecnico", 1}, {"COMUNE", "L'AQUILA"}}});
        // The year before the working one, as a folder beside it inside the test base.
        const QString before = QDir(m_base->path()).filePath(QStringLiteral("2020"));
        catalogue::createMissingTables(before, catalogue::yearTables());
        TestBase::addRows(before, QStringLiteral("misurazioni2"),
                          {{{"Id_misurazioni", 1}, {"Id_esercizio", 1}, {"Id_ms", 1}, {"Id_tecnico", 1}}});
        // Built only after every row is written, so its tables open on a filled base.
        m_data = std::make_unique<Tdm>();
    }

    // The data module goes before the base whose folder it reads.
    void tearDown() override
    {
        m_data.reset();
        m_base.reset();
    }

private Q_SLOTS:
    void okChecksInTheirOrder_data()
    {
        QTest::addColumn<QString>("changed"); // the shop put in Edit by "Modifica/F9"; empty: "Nuovo/F8"
        QTest::addColumn<QVariantMap>("typed"); // by edit name, typed in that order
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus"); // where a refusal leaves the focus; empty: stored
        QTest::addColumn<QVariantMap>("stored");

        // All fields but the VAT number that "OK" needs; rows add or blank one through with.
        const QVariantMap complete{{"DBEdit2", "nuovo bar"}, {"DBEdit4", "milano"}, {"DBEdit6", "via po 1"}};
        // Takes the map by value and returns the changed copy, so complete stays the same for
        // every row that builds on it.
        auto with = [](QVariantMap typed, const char *edit, const char *text) {
            typed.insert(QString::fromLatin1(edit), QString::fromUtf8(text));
            return typed;
        };
        // DBEdit3 is the only field whose refusal is expected here, since the VAT number is in use
        // by L'ARTE SRL.
        QTest::newRow("a second shop with a VAT number in use")
            << "" << with(complete, "DBEdit3", "12345678903") << QStringList{TakenPiva} << "DBEdit3" << QVariantMap{};
        // Typed text is stored upper-cased ("via nuova 9" becomes "VIA NUOVA 9"), and keeping
        // one's own VAT number is not taken as "in use".
        QTest::newRow("an address changed, the VAT number kept")
            << "BAR ROMA" << QVariantMap{{"DBEdit6", "via nuova 9"}} << QStringList{} << ""
            << QVariantMap{{"Indirizzo", "VIA NUOVA 9"}, {"Piva", "01234567897"}};
        QTest::newRow("a VAT number changed to another shop's")
            << "BAR ROMA" << QVariantMap{{"DBEdit3", "12345678903"}} << QStringList{TakenPiva} << "DBEdit3" << QVariantMap{};
        QTest::newRow("a VAT number changed to an unused one")
            << "BAR ROMA" << QVariantMap{{"DBEdit3", "01222222224"}} << QStringList{} << "" << QVariantMap{{"Piva", "01222222224"}};
        // A ten-digit number gives two messages, the length one and then BadPiva, and nothing
        // about the empty fields, so the VAT check runs and stops before completeness.
        QTest::newRow("ten digits, before any other test")
            << "" << QVariantMap{{"DBEdit3", "0123456789"}} << QStringList{QStringLiteral("Errore P. Iva"), BadPiva} << "DBEdit3"
            << QVariantMap{};
        // Every other field is empty, yet only TakenPiva shows: the in-use check comes before
        // completeness.
        QTest::newRow("a VAT number in use, before completeness")
            << "" << QVariantMap{{"DBEdit3", "12345678903"}} << QStringList{TakenPiva} << "DBEdit3" << QVariantMap{};
        // With only a valid VAT number typed, focus goes to DBEdit2, the first of the empty
        // fields.
        QTest::newRow("Ragione Sociale first of the empty fields")
            << "" << QVariantMap{{"DBEdit3", "01222222224"}} << QStringList{Incomplete} << "DBEdit2" << QVariantMap{};
        QTest::newRow("Indirizzo the only empty field")
            << "" << with(with(complete, "DBEdit3", "01222222224"), "DBEdit6", "") << QStringList{Incomplete} << "DBEdit6"
            << QVariantMap{};
        // The municipality error comes first; Provincia then stays empty, so Incomplete follows
        // and focus lands on DBEdit5.
        QTest::newRow("an unknown municipality leaves Provincia empty")
            << "" << with(with(complete, "DBEdit3", "01222222224"), "DBEdit4", "romaa")
            << QStringList{QStringLiteral("Errore Sul Comune inserito: ROMAA"), Incomplete} << "DBEdit5" << QVariantMap{};
        // Id_esercizio 5 is the next after the four fixture shops; Provincia and Cap come from the
        // L'AQUILA municipality row, and apostrophes survive both lookup and storage.
        QTest::newRow("apostrophes stored unchanged")
            << ""
            << QVariantMap{{"DBEdit2", "l'osteria"}, {"DBEdit3", "01288888884"}, {"DBEdit4", "l'aquila"}, {"DBEdit6", "via dell'arco"}}
            << QStringList{} << ""
            << QVariantMap{{"Id_esercizio", 5}, {"Ragione_sociale", "L'OSTERIA"}, {"Comune", "L'AQUILA"}, {"Provincia", "AQ"},
                           {"Cap", "67100"}, {"Indirizzo", "VIA DELL'ARCO"}};
    }
    void okChecksInTheirOrder()
    {
        QFETCH(QString, changed);
        QFETCH(QVariantMap, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        QFETCH(QVariantMap, stored);
        // A row is a refusal exactly when it names a focus.
        const bool refused = !focus.isEmpty();
        openWindow<TesercizioForm>(esercizioForm, [&](TesercizioForm &window) {
            if (!changed.isEmpty())
                QVERIFY(locateShop(changed));
            // SpeedButton1 starts a new shop, SpeedButton2 edits the one located above.
            button(window, changed.isEmpty() ? "SpeedButton1" : "SpeedButton2")->click();
            QCOMPARE(page(window), int(TesercizioForm::EntryPage));
            QCOMPARE(window.focusWidget(), lineEdit(window, "DBEdit2"));
            // QVariantMap iterates in key order, so the fields are typed as DBEdit2, DBEdit3,
            // DBEdit4, DBEdit6 whatever order the row lists them in.
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                typeInto(lineEdit(window, it.key().toLatin1().constData()), it.value().toString());
            button(window, "Button1")->click();
            // The messages are compared as a whole list, so both their order and their count are
            // checked.
            QCOMPARE(Messages::shownTexts(), messages);
            QCOMPARE(page(window), int(refused ? TesercizioForm::EntryPage : TesercizioForm::ListPage));
            // A refusal leaves the record in edit so the user can correct it; acceptance posts it.
            QCOMPARE(dm->Tabesercizio->isEditing(), refused);
            if (refused) {
                QCOMPARE(window.focusWidget()->objectName(), focus);
                // Button2 cancels the edit, which must bring back the list page.
                button(window, "Button2")->click();
                QCOMPARE(page(window), int(TesercizioForm::ListPage));
            }
            button(window, "SpeedButton4")->click();
        });
        // Only an accepted new shop adds a record: the apostrophes row expects 4 + 1 = 5, every
        // other row 4.
        QCOMPARE(m_data->Tabesercizio->recordCount(), shops.size() + (!refused && changed.isEmpty() ? 1 : 0));
        if (!refused) {
            // Finds the stored record by its stored name, or by the edited shop's name when the
            // row stores none, e.g. BAR ROMA for the address change.
            QVERIFY(m_data->Tabesercizio->locate(QStringLiteral("Ragione_sociale"),
                                                 {stored.value(QStringLiteral("Ragione_sociale"), changed)}));
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                QCOMPARE(m_data->Tabesercizio->asString(it.key()), it.value().toString());
        }
    }

    void searchAndOrders_data()
    {
        QTest::addColumn<QString>("title");   // clicked first; empty: none
        QTest::addColumn<QString>("field");   // typed into the combo after the click; empty: as it is
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("trova");      // then back on the last row and "Trova"
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("reached"); // the grid starts on the last row: ZETA SPA in name order

        // Every VAT number but L'ARTE SRL's starts with 012; in name order ALFA SNC is the first
        // of them.
        QTest::newRow("PIVA in name order") << "" << "PIVA" << "012" << false << "rs_index" << "ALFA SNC";
        // The P.iva title switches both the order and the combo; in VAT order ZETA SPA
        // (01200000014) comes first.
        QTest::newRow("the P.iva title") << "P.iva" << "" << "012" << false << "piva_index" << "ZETA SPA";
        // CAP orders nothing, so the name order stays and the combo set afterwards decides the
        // search.
        QTest::newRow("the Cap title leaves the order") << "CAP" << "PIVA" << "012" << false << "rs_index" << "ALFA SNC";
        // In municipality order ALFA SNC is still the only name starting with A, and the combo
        // keeps Ragione_Sociale.
        QTest::newRow("the Comune title keeps the combo") << "Comune" << "" << "A" << false << "comune_index" << "ALFA SNC";
        QTest::newRow("a name with an apostrophe") << "" << "" << "l'a" << false << "rs_index" << "L'ARTE SRL";
        // With no match the cursor stays on the last row set just before typing.
        QTest::newRow("no match") << "" << "" << "Q" << false << "rs_index" << "ZETA SPA";
        QTest::newRow("an unknown field") << "" << "NESSUNO" << "A" << false << "rs_index" << "ZETA SPA";
        // Trova needs the whole name: typing moves the cursor, the test puts it back on the last
        // row, and only the full "L'ARTE SRL" reaches the shop again.
        QTest::newRow("Trova, the whole name") << "" << "" << "L'ARTE SRL" << true << "rs_index" << "L'ARTE SRL";
        QTest::newRow("Trova, part of the name") << "" << "" << "L'ARTE" << true << "rs_index" << "ZETA SPA";
    }
    void searchAndOrders()
    {
        QFETCH(QString, title);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, trova);
        QFETCH(QString, index);
        QFETCH(QString, reached);
        // Set to another order before showing, to prove that showing brings back rs_index.
        m_data->Tabesercizio->setIndexName(QStringLiteral("piva_index"));
        openWindow<TesercizioForm>(esercizioForm, [&](TesercizioForm &window) {
            // Every showing starts in name order, searching by name.
            QCOMPARE(dm->Tabesercizio->indexName(), QStringLiteral("rs_index"));
            QCOMPARE(searchField(window)->currentText(), QStringLiteral("Ragione_Sociale"));
            if (!title.isEmpty())
                clickTitle(window, title);
            if (title == QLatin1String("P.iva"))
                QCOMPARE(searchField(window)->currentText(), QStringLiteral("PIVA"));
            if (!field.isEmpty())
                searchField(window)->setCurrentText(field);
            // Starting from the last row makes a search that moves nothing visible as ZETA SPA.
            dm->Tabesercizio->last();
            typeInto(lineEdit(window, "Edit1"), typed);
            if (trova) {
                dm->Tabesercizio->last();
                button(window, "SpeedButton5")->click();
            }
            QCOMPARE(dm->Tabesercizio->indexName(), index);
            // The arrow stands on the column of the order, a title that orders nothing leaves it.
            static const QHash<QString, int> arrowOf{{"rs_index", 0}, {"piva_index", 1}, {"comune_index", 2}, {"prov_index", 3}};
            QVERIFY(grid(window)->horizontalHeader()->isSortIndicatorShown());
            QCOMPARE(grid(window)->horizontalHeader()->sortIndicatorSection(), arrowOf.value(index));
            QCOMPARE(name(), reached);
            // The table's recNo counts from 1 and the grid's rows from 0, so the grid's selected
            // row must follow the table cursor.
            QCOMPARE(grid(window)->currentIndex().row(), dm->Tabesercizio->recNo() - 1);
            // One screenshot, taken from the row that shows an apostrophe in the grid.
            if (QTest::currentDataTag() == QByteArray("a name with an apostrophe"))
                shoot(window, QStringLiteral("esercizi"));
            button(window, "SpeedButton4")->click();
        });
        // None of the rows, not even "no match" or the unknown field, may raise a message.
        QVERIFY(Messages::shown().isEmpty());
    }

    void theListPrintsEveryShopInTheOrderShown_data()
    {
        QTest::addColumn<QString>("title"); // clicked before "Stampa "; empty: none
        QTest::addColumn<QList<int>>("order"); // the shops, by their place in the fixture
        // Name order is ALFA SNC, BAR ROMA, L'ARTE SRL, ZETA SPA, places 2, 0, 1, 3 in the
        // fixture.
        QTest::newRow("name order") << "" << QList<int>{2, 0, 1, 3};
        // VAT order: 01200000014, 01234567897, 01299999993, 12345678903, places 3, 0, 2, 1.
        QTest::newRow("VAT number order") << "P.iva" << QList<int>{3, 0, 2, 1};
    }
    void theListPrintsEveryShopInTheOrderShown()
    {
        QFETCH(QString, title);
        QFETCH(QList<int>, order);
        QTemporaryDir out;
        QList<QStringList> pages;
        openWindow<TesercizioForm>(esercizioForm, [&](TesercizioForm &window) {
            if (!title.isEmpty())
                clickTitle(window, title);
            // The cursor is put on a shop in the middle of the list so the check after printing
            // shows the print gives the cursor back.
            QVERIFY(locateShop(QStringLiteral("BAR ROMA")));
            pages = printThroughPreview(button(window, "SpeedButton8"), out.filePath(QStringLiteral("esercizi.pdf")),
                                        QStringLiteral("esercizi-") + (title.isEmpty() ? QStringLiteral("nome") : QStringLiteral("piva")));
            QCOMPARE(name(), QStringLiteral("BAR ROMA"));
            button(window, "SpeedButton4")->click();
        });
        // The print's text is two heading lines, then per shop the name, the VAT number and
        // municipality and address run together, then the page footer.
        QStringList expected{QStringLiteral("Stampa elenco esercizi"), QStringLiteral("Dati Esercizio")};
        for (int shop : order) {
            const QVariantMap &row = shops[shop];
            expected << row["Ragione_sociale"].toString() << row["Piva"].toString()
                     << row["Comune"].toString() + row["Indirizzo"].toString();
        }
        expected << QStringLiteral("Pagina 1");
        // Exactly one page is expected for the four shops.
        QCOMPARE(pages, QList<QStringList>{expected});
    }

    void deletingLooksAtTheWorkingYearOnly_data()
    {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("filtered"); // the register left a filter hiding every verification
        QTest::addColumn<QList<ShownMessage>>("messages");
        const ShownMessage asked{MessageKind::Confirmation, Question};
        const ShownMessage impossible{MessageKind::Warning,
                                      QStringLiteral("Eliminazione impossibile. Eliminare prima le misurazioni per la ditta selezionata.")};
        const QList<ShownMessage> refused{asked, impossible};
        // BAR ROMA's only verification is in 2020, so it is deleted after the confirmation.
        QTest::newRow("verifications in another year only")
            << "BAR ROMA" << true << false
            << QList<ShownMessage>{asked, {MessageKind::Plain, QStringLiteral("Esercizio eliminato correttamente.")}};
        QTest::newRow("a verification in the working year") << "L'ARTE SRL" << true << false << refused;
        // The filter on Tabmisurazioni hides L'ARTE SRL's verification, yet the refusal must still
        // come.
        QTest::newRow("one the register's filter hides") << "L'ARTE SRL" << true << true << refused;
        // Answering No shows only the question and deletes nothing.
        QTest::newRow("No") << "BAR ROMA" << false << false << QList<ShownMessage>{asked};
    }
    void deletingLooksAtTheWorkingYearOnly()
    {
        QFETCH(QString, shop);
        QFETCH(bool, yes);
        QFETCH(bool, filtered);
        QFETCH(QList<ShownMessage>, messages);
        if (filtered) {
            m_data->Tabmisurazioni->setFilterText(QStringLiteral("[Id_esercizio]=99"));
            m_data->Tabmisurazioni->setFiltered(true);
        }
        // Answers the confirmation the delete button asks.
        Messages::setNextAnswer(yes);
        openWindow<TesercizioForm>(esercizioForm, [&](TesercizioForm &window) {
            QVERIFY(locateShop(shop));
            button(window, "SpeedButton3")->click();
            button(window, "SpeedButton4")->click();
        });
        QCOMPARE(Messages::shown(), messages);
        // Only the first row ends on a Plain message after the question, so only it expects a
        // deletion, leaving 4 - 1 = 3 shops.
        const bool deleted = messages.size() == 2 && messages.last().kind == MessageKind::Plain;
        QCOMPARE(locateShop(shop), !deleted);
        QCOMPARE(m_data->Tabesercizio->recordCount(), shops.size() - (deleted ? 1 : 0));
    }

    // Checks the three guards on an empty list: deleting, editing and closing, in the order the
    // messages are expected.
    void anEmptyListAndTheCloseGuard()
    {
        m_data->Tabesercizio->emptyTable();
        openWindow<TesercizioForm>(esercizioForm, [](TesercizioForm &window) {
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // Deleting with no shops shows "Nulla da eliminare" and nothing else.
            button(window, "SpeedButton3")->click();
            // "Modifica/F9" on an empty list starts a new shop.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
            QCOMPARE(dm->Tabesercizio->state(), TableState::Insert);
            // Closing is refused while inserting, with the "Terminare..." message.
            QVERIFY(!window.close());
            button(window, "Button2")->click();
            // Even after cancelling, close() is refused with "Per uscire..."; only SpeedButton4
            // shuts the window.
            QVERIFY(!window.close());
            button(window, "SpeedButton4")->click();
        });
        QCOMPARE(Messages::shownTexts(), (QStringList{QStringLiteral("Nulla da eliminare"),
                                                      QStringLiteral("Terminare la fase di inserimento con i tasti di conferma"),
                                                      QStringLiteral("Per uscire dalla finestra usare i tasti opportuni")}));
        QVERIFY(m_data->Tabesercizio->isEmpty());
    }

    void aNewShopFromTheKeyboard()
    {
        openWindow<TesercizioForm>(esercizioForm, [](TesercizioForm &window) {
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // The grid has the focus when the window opens, so the function keys reach it without
            // a click.
            QCOMPARE(QApplication::focusWidget(), grid(window));
            QTest::keyClick(grid(window), Qt::Key_F8);
            QCOMPARE(page(window), int(TesercizioForm::EntryPage));
            QCOMPARE(dm->Tabesercizio->state(), TableState::Insert);
            // On the entry page the keys stand for nothing.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
            QCOMPARE(dm->Tabesercizio->state(), TableState::Insert);

            // Enter walks the fields, past "Cerca il comune", to "OK", and presses it there.
            QStringList walked;
            // One text per stop; the empty ones are Provincia and Cap, which the municipality
            // fills, and Return after the municipality skips the "Cerca il comune" button.
            for (const char *text : {"forno d'oro", "01288888884", "forlì", "", "via roma 1", ""}) {
                walked << QApplication::focusWidget()->objectName();
                // Each character is sent as event text, so the accented "ì" reaches the edit.
                for (const QChar c : QString::fromUtf8(text)) // Qt Test's key clicks take ASCII only
                    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            walked << QApplication::focusWidget()->objectName();
            QCOMPARE(walked, (QStringList{"DBEdit2", "DBEdit3", "DBEdit4", "DBEdit5", "DBEdit6", "DBEdit7", "Button1"}));
            // FC comes from the FORLÌ municipality row, never typed.
            QCOMPARE(lineEdit(window, "DBEdit5")->text(), QStringLiteral("FC"));
            shoot(window, QStringLiteral("esercizi_nuovo"));
            // Return on the focused OK button confirms the shop.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(page(window), int(TesercizioForm::ListPage));
            button(window, "SpeedButton4")->click();
        });
        QVERIFY(Messages::shown().isEmpty());
        // The name is stored upper-cased with its apostrophe; the accented municipality and its
        // Cap come from the municipality table.
        QVERIFY(locateShop(QStringLiteral("FORNO D'ORO")));
        QCOMPARE(m_data->Tabesercizio->asString(QStringLiteral("Comune")), QStringLiteral("FORLÌ"));
        QCOMPARE(m_data->Tabesercizio->asString(QStringLiteral("Cap")), QStringLiteral("47121"));
    }

    void tabWalksBothPagesInTheOrderShown()
    {
        QStringList walked;
        openWindow<TesercizioForm>(esercizioForm, [&](TesercizioForm &window) {
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // Ten Tab stops, the last one back on the grid, showing the cycle closes.
            walked << walkWithTab(10);
            button(window, "SpeedButton2")->click();
            // Again ten stops on the entry page, ending back on DBEdit2.
            walked << walkWithTab(10);
            button(window, "Button2")->click();
            button(window, "SpeedButton4")->click();
        });
        // "Seleziona" and "Annulla" are the picker's.
        QCOMPARE(walked, (QStringList{"RxDBGrid1", "SpeedButton1", "SpeedButton2", "SpeedButton3", "ComboBox1", "Edit1",
                                      "SpeedButton5", "SpeedButton8", "SpeedButton4", "RxDBGrid1",
                                      "DBEdit2", "DBEdit3", "DBEdit4", "SpeedButton9", "DBEdit5", "DBEdit6", "DBEdit7",
                                      "Button1", "Button2", "DBEdit2"}));
    }

    void theMunicipalityZoomFillsTheAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("zone"); // chosen in the zone grid, -1 none
        QTest::addColumn<QStringList>("written"); // Comune, Provincia, Cap
        // "rom" opens on ROMA; row 1 of the zone grid is PRATI, whose zone Cap 00195 replaces the
        // municipality's 00100.
        QTest::newRow("the second zone of ROMA") << "rom" << 1 << QStringList{"ROMA", "RM", "00195"};
        // With no zone chosen the Cap is the municipality's own.
        QTest::newRow("L'AQUILA, no zones") << "l'aq" << -1 << QStringList{"L'AQUILA", "AQ", "67100"};
        QTest::newRow("FORLÌ") << "forl" << -1 << QStringList{"FORLÌ", "FC", "47121"};
    }
    void theMunicipalityZoomFillsTheAddress()
    {
        QFETCH(QString, typed);
        QFETCH(int, zone);
        QFETCH(QStringList, written);
        openWindow<TesercizioForm>(esercizioForm, [&](TesercizioForm &window) {
            QVERIFY(QTest::qWaitForWindowActive(&window));
            button(window, "SpeedButton1")->click();
            // The partial name typed is the search key, never the field's value: no message for it.
            typeInto(lineEdit(window, "DBEdit4"), typed);
            // Set before the button so it runs inside the modal zoom when it opens.
            ModalWindows::setNextHandler([&](QDialog &zoom) {
                // The zoom takes the activation, as it does on a desktop; the offscreen platform leaves it.
                QApplication::setActiveWindow(&zoom);
                QCOMPARE(QApplication::activeWindow(), &zoom);
                // The zoom is told which window called it through ChiamanteComuni.
                QCOMPARE(appState().ChiamanteComuni, QStringLiteral("ESERCIZIO"));
                // The zoom opens on the municipality matching the typed part, e.g. "rom" on ROMA.
                QCOMPARE(dm->Tabcomuni->asString(QStringLiteral("COMUNE")), written[0]);
                if (zone >= 0)
                    zoom.findChild<DBGrid *>(QStringLiteral("RxDBGrid2"))->selectRow(zone);
                // RxSpeedButton1 confirms the zoom's choice back into the form.
                button(zoom, "RxSpeedButton1")->click();
            });
            button(window, "SpeedButton9")->click();
            QCOMPARE((QStringList{lineEdit(window, "DBEdit4")->text(), lineEdit(window, "DBEdit5")->text(),
                                  lineEdit(window, "DBEdit7")->text()}),
                     written);
            // The Cap reaches the record too, not only the edit.
            QCOMPARE(dm->Tabesercizio->asString(QStringLiteral("Cap")), written[2]);
            // Cancelling drops the new shop, so nothing is stored.
            button(window, "Button2")->click();
            button(window, "SpeedButton4")->click();
        });
        QVERIFY(Messages::shown().isEmpty());
    }

    void pickerAnswersThroughSceltaFatta_data()
    {
        QTest::addColumn<bool>("picking");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("Seleziona") << true << "SpeedButton6" << true;
        QTest::newRow("Annulla") << true << "SpeedButton7" << false;
        QTest::newRow("not a picker") << false << "SpeedButton4" << false;
    }
    void pickerAnswersThroughSceltaFatta()
    {
        QFETCH(bool, picking);
        QFETCH(QString, command);
        QFETCH(bool, chosen);
        // A true SceltaFatta before opening puts the window in picker mode.
        appState().SceltaFatta = picking;
        openWindow<TesercizioForm>(esercizioForm, [&](TesercizioForm &window) {
            // The window clears the flag on opening; only Seleziona sets it again.
            QVERIFY(!appState().SceltaFatta);
            QCOMPARE(button(window, "SpeedButton4")->isVisible(), !picking);
            QCOMPARE(button(window, "SpeedButton6")->isVisible(), picking);
            QCOMPARE(button(window, "SpeedButton7")->isVisible(), picking);
            // Row 2 in name order is L'ARTE SRL, whose Id_esercizio is 2.
            grid(window)->selectRow(2);
            button(window, command.toLatin1().constData())->click();
        });
        QCOMPARE(appState().SceltaFatta, chosen);
        // Every way out, Annulla and plain closing included, leaves the cursor on the selected
        // shop.
        QCOMPARE(m_data->Tabesercizio->asInteger(QStringLiteral("Id_esercizio")), 2);
        QVERIFY(Messages::shown().isEmpty());
    }
};

// Builds a main that runs every private slot with GuiTest's setUp and tearDown.
QTEST_MAIN(tst_Esercizi)
#include "tst_esercizi.moc"
