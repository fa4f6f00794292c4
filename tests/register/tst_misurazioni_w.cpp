// The register window driven as the user drives it: the entry page with its checks, the technicians
// offered, the address and end date it fills, its pickers and the keyboard; the list page with its
// colours, the search and the filter, deletion and the next verification date.

#include "data/tdm.h"
#include "ground/messages.h"
#include "ground/state.h"
#include "guitest.h"
#include "register/misurazioniw.h"
#include "registerarchive.h"
#include "registries/eserciziow.h"
#include "registries/misuratoriw.h"
#include "registries/zoom_comuniw.h"
#include "data/catalogue.h"
#include "ui/dbgrid.h"
#include "ui/radiogroup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <cmath>
#include <functional>
#include <memory>

using engine::Table;
using engine::TableState;

namespace {

// The refusals of the entry page's OK, one for a missing field and one for dates out of order; the
// trailing space of WrongDates is part of the expected text.
const QString Incomplete = QStringLiteral("Per confermare è necessario inserire tutti i valori nei campi");
const QString WrongDates = QStringLiteral("Valori delle date non validi ");
// The colours the grid gives to rows with a fault, as the colouring test expects them.
const QColor Purple(0x80, 0x00, 0x80);
const QColor LightPurple(0xD8, 0xB4, 0xF0);
const QColor DarkBlue(0x00, 0x00, 0xA0);

// How well a text colour reads on a background: the ratio of their luminances, as WCAG measures it;
// 4.5 and over reads well.
double contrast(const QColor &text, const QColor &background)
{
    const auto luminance = [](const QColor &c) {
        // Each sRGB channel in 0..1 is made linear: small values by a straight division, the rest
        // by the 2.4 power curve.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // Adding 0.05 to both keeps black, of luminance 0, from dividing by zero, and max over min
    // makes the order of the two colours irrelevant; white text on Purple gives 1.05 over about
    // 0.1115, the purple's red and blue at 0.502 each becoming about 0.216 linear, so the ratio is
    // about 9.4.
    const double a = luminance(text) + 0.05, b = luminance(background) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

using Change = std::function<void(QWidget &window, Table &row)>;

// The texts of every item in order, for comparing a whole list at once.
QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int item = 0; item < combo->count(); ++item)
        texts << combo->itemText(item);
    return texts;
}

// The serial of every row the register table holds, in its current order, so a sort or a filter in
// force shows up here.
QStringList serials()
{
    QStringList shown;
    const Table *table = dm->Tabmisurazioni;
    for (int row = 0; row < table->recordCount(); ++row)
        shown << table->valueAt(row, QStringLiteral("Matricola_ms")).toString();
    return shown;
}

} // namespace

// Lets Change travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(Change)

class tst_MisurazioniW : public GuiTest {
    Q_OBJECT

private:
    // tearDown and openArchive release the data module before the archive.
    std::unique_ptr<RegisterArchive> m_archive;
    std::unique_ptr<Tdm> m_data;

    // The items of "RICERCA PER:".
    enum SearchItemIndex { ByName, ByVat, BySerial, ByType, ByQuarter };

    static int page(QWidget &window) { return window.findChild<QStackedWidget *>(QStringLiteral("PageControl1"))->currentIndex(); }
    // A name that is not found stops the run at once, naming it, instead of crashing later on
    // null.
    static QComboBox *combo(QWidget &window, const char *name)
    {
        auto *found = window.findChild<QComboBox *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no combo %s", name);
        return found;
    }
    static QString label(QWidget &window, const char *name)
    {
        return window.findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    // The user's choice of an item.
    static void choose(QComboBox *list, const QString &text)
    {
        // Selects by text and emits activated, which setCurrentIndex does not, so the window's
        // handler runs; a text that is missing fails the QVERIFY2, which returns only from this
        // helper.
        const int item = list->findText(text);
        QVERIFY2(item >= 0, qPrintable(text));
        list->setCurrentIndex(item);
        Q_EMIT list->activated(item);
    }
    // The item's value is the index of its button in RadioGroup3.
    static void chooseSearch(QWidget &window, SearchItemIndex item)
    {
        window.findChild<RadioGroup *>(QStringLiteral("RadioGroup3"))->button(item)->click();
    }
    // field and set read and write the current row of the register table directly, bypassing the
    // widgets.
    static QString field(const char *name) { return dm->Tabmisurazioni->asString(QString::fromLatin1(name)); }
    static void set(const char *name, const QVariant &value) { dm->Tabmisurazioni->setValue(QString::fromLatin1(name), value); }
    // What the row shown on the list page stands for.
    static bool locate(const QString &serial) { return dm->Tabmisurazioni->locate(QStringLiteral("Matricola_ms"), {serial}); }

    // A new intervention with every field filled but the dates: shop 1, its address, ROSSI MARIO, model 1.
    static void startComplete(QWidget &window)
    {
        // SpeedButton1 starts a new row; the technician is chosen through the combo so its handler
        // sets Id_tecnico, while every other field is set on the row.
        button(window, "SpeedButton1")->click();
        set("Id_esercizio", 1);
        set("COMUNE", "L'AQUILA");
        set("INDIRIZZO", "VIA ROMA 1");
        choose(combo(window, "ComboBox1"), QStringLiteral("ROSSI MARIO<->AB0001<->0001"));
        set("Id_ms", 1);
        set("Matricola_ms", "OL999999");
        set("Tipo_intervento", "3");
        set("Esito", "0");
    }

    // The old data module is released before the archive of the given year replaces the old
    // archive, and a new data module is then opened over it.
    void openArchive(const QString &year = QStringLiteral("2010"))
    {
        m_data.reset();
        m_archive = std::make_unique<RegisterArchive>(year);
        m_data = std::make_unique<Tdm>();
    }

    // Every test starts on the 2010 archive unless it reopens another year.
    void setUp() override { openArchive(); }
    void tearDown() override
    {
        m_data.reset();
        m_archive.reset();
    }

private Q_SLOTS:
    void showingFillsTheListsAndOpensOnTheSearch()
    {
        // Two empty layout files in the frf folder of the base directory; the layouts combo
        // checked below lists two items, with the second chosen.
        const QDir base(appState().DirBase);
        QVERIFY(base.mkdir(QStringLiteral("frf")));
        for (const char *name : {"a.frf", "b.frf"}) {
            QFile layout(base.filePath(QStringLiteral("frf/") + QLatin1String(name)));
            QVERIFY(layout.open(QIODevice::WriteOnly));
        }
        openWindow<TMisurazioniForm>(MisurazioniForm, [](TMisurazioniForm &window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("Elenco interventi:"));
            // The window opens on the list page with the five rows of the archive.
            QCOMPARE(page(window), int(TMisurazioniForm::ListPage));
            QCOMPARE(label(window, "Label1"), QStringLiteral("N° di righe :5"));
            auto *area = window.findChild<QTabWidget *>(QStringLiteral("PageControl2"));
            QCOMPARE(area->tabText(area->currentIndex()), QStringLiteral("Ricerca NUOVA VERSIONE"));
            const QStringList types{"1=MESSA IN SERVIZIO", "2=DEFISCALIZZAZIONE", "3=VERIFICA PERIODICA", "4=RIPARAZIONE"};
            QCOMPARE(items(combo(window, "ComboBox3")), types);
            QCOMPARE(items(combo(window, "RxDBComboBox1")), types);
            QCOMPARE(items(combo(window, "ComboBox4")), (QStringList{"", "1", "2", "3", "4"}));
            QCOMPARE(items(combo(window, "ComboBox7")), (QStringList{"", "1", "2", "3", "4"}));
            // The commune filter lists TUTTI first, then the communes, with TUTTI chosen.
            QCOMPARE(items(combo(window, "ComboBox2")), (QStringList{"TUTTI", "FORLÌ", "L'AQUILA", "ROMA"}));
            QCOMPARE(combo(window, "ComboBox2")->currentText(), QStringLiteral("TUTTI"));
            QCOMPARE(combo(window, "ComboBox6")->count(), 2);
            QCOMPARE(combo(window, "ComboBox6")->currentIndex(), 1);

            // Each search item shows its own input; a type chosen puts its code in the text box.
            QVERIFY(lineEdit(window, "Edit1")->isVisible());
            QVERIFY(!combo(window, "ComboBox3")->isVisible());
            chooseSearch(window, ByType);
            QVERIFY(!lineEdit(window, "Edit1")->isVisible());
            QVERIFY(combo(window, "ComboBox3")->isVisible());
            // Choosing a type writes the code before the equals sign into Edit1, here 4.
            choose(combo(window, "ComboBox3"), QStringLiteral("4=RIPARAZIONE"));
            QCOMPARE(lineEdit(window, "Edit1")->text(), QStringLiteral("4"));
            chooseSearch(window, ByQuarter);
            QVERIFY(combo(window, "ComboBox5")->isVisible());
            // Switching to another item clears the text box.
            QVERIFY(lineEdit(window, "Edit1")->text().isEmpty());
            shoot(window, QStringLiteral("misurazioni"));

            // The side panel follows its check box and the grid's popup command.
            QWidget *side = window.findChild<QWidget *>(QStringLiteral("Panel2"));
            QVERIFY(!side->isVisible());
            // The grid's popup action shows the panel and ticks its check box; unticking the box
            // hides the panel again.
            window.findChild<QAction *>(QStringLiteral("Aggiungiinformazioniaggiuntive1"))->trigger();
            QVERIFY(side->isVisible());
            QVERIFY(window.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked());
            // The fifth tab is shown for the screenshot; offScreen lists the widgets that fall
            // outside the screen.
            area->setCurrentIndex(4);
            shoot(window, QStringLiteral("misurazioni_informazioni"));
            QVERIFY2(offScreen(window).isEmpty(), qPrintable(offScreen(window).join(QStringLiteral(", ")))); // on a 1366x768 screen
            window.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->click();
            QVERIFY(!side->isVisible());

            // The window refuses to close by the title bar and says so; only SpeedButton4 closes
            // it.
            QVERIFY(!window.close());
            button(window, "SpeedButton4")->click();
        });
        QCOMPARE(Messages::shownTexts(), QStringList{QStringLiteral("Per uscire dalla finestra usare i tasti opportuni")});
    }

    void rowsAreColouredByWhatIsWrongWithThem_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        // A default, invalid QColor means the grid gives no colour for that role.
        QTest::newRow("complete and positive") << "OL123456" << QColor() << QColor();
        QTest::newRow("negative") << "OL1234567" << QColor() << QColor(Qt::red);
        QTest::newRow("malformed logotype") << "CU000001" << Purple << QColor(Qt::white);
        QTest::newRow("serial of 7 characters") << "RC12345" << LightPurple << DarkBlue;
        QTest::newRow("no start date") << "RC7654321" << QColor() << QColor(Qt::red);
    }
    void rowsAreColouredByWhatIsWrongWithThem()
    {
        QFETCH(QString, serial);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            // The grid's rows follow the table order, so a serial's position in serials is its
            // grid row.
            const int row = int(serials().indexOf(serial));
            QAbstractItemModel *model = window.findChild<DBGrid *>(QStringLiteral("RxDBGrid1"))->model();
            // Columns 0 and 15 are the first and the last, so the colour covers the whole row.
            for (int column : {0, 15}) {
                QCOMPARE(model->index(row, column).data(Qt::BackgroundRole).value<QColor>(), background);
                QCOMPARE(model->index(row, column).data(Qt::ForegroundRole).value<QColor>(), text);
            }
            // A coloured row still reads.
            if (background.isValid())
                QVERIFY2(contrast(text, background) >= 4.5, qPrintable(QString::number(contrast(text, background))));
            button(window, "SpeedButton4")->click();
        });
    }

    // Every column reads an Italian heading; a title orders the register by its column, again the
    // other way round, the arrow on it; a looked-up column orders by the key it comes from.
    void titlesReadAndOrderTheRegister()
    {
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            auto *grid = window.findChild<DBGrid *>(QStringLiteral("RxDBGrid1"));
            QStringList titles;
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                titles << grid->model()->headerData(column, Qt::Horizontal).toString();
            QCOMPARE(titles, (QStringList{"Matricola", "Tipo intervento", "Ragione Sociale", "Partita IVA", "Tecnico", "Data inizio",
                                          "Data fine", "Data prossima Verifica", "Esito", "Marchio", "Modello", "Logotipo", "CAP",
                                          "Comune", "Indirizzo", "Provincia"}));
            QHeaderView *header = grid->horizontalHeader();
            // The register opens ordered by Data fine, section 6.
            QCOMPARE(header->sortIndicatorSection(), 6);
            QCOMPARE(serials(), (QStringList{"OL123456", "OL1234567", "CU000001", "RC12345", "RC7654321"}));
            // A second click on the section in force reverses the order and the arrow.
            Q_EMIT header->sectionClicked(6); // Data fine, the other way round
            QCOMPARE(serials(), (QStringList{"RC7654321", "RC12345", "CU000001", "OL1234567", "OL123456"}));
            QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
            // A click on another section orders by that column, ascending.
            Q_EMIT header->sectionClicked(0);
            QCOMPARE(serials(), (QStringList{"CU000001", "OL123456", "OL1234567", "RC12345", "RC7654321"}));
            QCOMPARE(header->sortIndicatorSection(), 0);
            QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
            // Modello shows a name looked up from the models, so the table is ordered by the key
            // it comes from, Id_ms.
            Q_EMIT header->sectionClicked(10); // the model, by its id
            QCOMPARE(dm->Tabmisurazioni->indexFieldNames(), QStringLiteral("Id_ms"));
            QCOMPARE(header->sortIndicatorSection(), 10);
            // The row under the cursor stays the grid's current one.
            QVERIFY(locate(QStringLiteral("RC12345")));
            // recNo counts from 1 and grid rows from 0, so after locate the grid's current row is
            // recNo minus 1.
            QCOMPARE(grid->currentIndex().row(), dm->Tabmisurazioni->recNo() - 1);
            button(window, "SpeedButton4")->click();
        });
        // Closing puts the table back in the order it had on opening.
        QCOMPARE(serials(), (QStringList{"OL123456", "OL1234567", "CU000001", "RC12345", "RC7654321"}));
    }

    void okChecksTheDates_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("refusal"); // empty: stored
        QTest::addColumn<MessageKind>("kind");
        // Dates are typed as ddMMyyyy; an end in 2011 is refused with the plain message even
        // though it follows the start.
        QTest::newRow("28/12 to 3/1") << "28122010" << "03012011" << WrongDates << MessageKind::Plain;
        QTest::newRow("the same day") << "10052010" << "10052010" << QString() << MessageKind::Plain;
        QTest::newRow("March to February") << "10032010" << "10022010" << WrongDates << MessageKind::Plain;
        QTest::newRow("10 May to 9 May") << "10052010" << "09052010" << WrongDates << MessageKind::Plain;
        // A start outside the archive year gets the longer text, which names the current year,
        // 2010.
        QTest::newRow("a start in another year")
            << "10052009" << "10052010"
            << "Valori delle date non validi. Potresti essere nell'anno sbagliato. Anno corrente:2010" << MessageKind::Plain;
        // An impossible day and an empty end get a warning instead of a plain message.
        QTest::newRow("a day that does not exist") << "31022010" << "10032010" << "Inserire le date corrette." << MessageKind::Warning;
        QTest::newRow("no end") << "10052010" << "" << "Inserire le date corrette." << MessageKind::Warning;
    }
    void okChecksTheDates()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, refusal);
        QFETCH(MessageKind, kind);
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            startComplete(window);
            typeInto(lineEdit(window, "DBDateEdit1"), start);
            typeInto(lineEdit(window, "DBDateEdit2"), end);
            Messages::clear(); // a day that does not exist is already named when its field is left
            button(window, "Button1")->click();
            // A refusal keeps the entry page and the row in editing; Button2 then cancels it, so
            // no row is added and the count stays at 5.
            QCOMPARE(page(window), int(refusal.isEmpty() ? TMisurazioniForm::ListPage : TMisurazioniForm::EntryPage));
            QCOMPARE(dm->Tabmisurazioni->isEditing(), !refusal.isEmpty());
            if (!refusal.isEmpty())
                button(window, "Button2")->click();
            button(window, "SpeedButton4")->click();
        });
        const QList<ShownMessage> refused{{kind, refusal}};
        QCOMPARE(Messages::shown(), refusal.isEmpty() ? QList<ShownMessage>{} : refused);
        QCOMPARE(m_data->Tabmisurazioni->recordCount(), refusal.isEmpty() ? 6 : 5);
    }

    void okRefusesAnEntryWithAnEmptyField_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("stored");
        // clear builds a Change that empties one field of the row.
        const auto clear = [](const char *name) { return Change([name](QWidget &, Table &) { set(name, QString()); }); };
        // An address is put back after the change that empties it, so that only the field named is missing.
        const auto withAddress = [](const char *name, const QVariant &value) {
            return Change([name, value](QWidget &, Table &) {
                set(name, value);
                set("COMUNE", "L'AQUILA");
                set("INDIRIZZO", "VIA ROMA 1");
            });
        };
        // With nothing changed, the complete row is stored as a sixth row.
        QTest::newRow("nothing") << Change([](QWidget &, Table &) {}) << true;
        // The commune is emptied while province and postal code are still given, so only the
        // commune is missing.
        QTest::newRow("Comune:") << Change([](QWidget &, Table &) {
            set("COMUNE", QString());
            set("PROVINCIA", "AQ");
            set("CAP", "67100");
        }) << false;
        QTest::newRow("Prov.:") << clear("PROVINCIA") << false;
        QTest::newRow("Indirizzo:") << clear("INDIRIZZO") << false;
        QTest::newRow("Cap:") << clear("CAP") << false;
        QTest::newRow("Matricola_ms") << clear("Matricola_ms") << false;
        QTest::newRow("Tipo intervento") << clear("Tipo_intervento") << false;
        QTest::newRow("Esito") << clear("Esito") << false;
        // An identifier with no row behind it counts as empty; shop 99 gets its address back so
        // that only the shop is missing.
        QTest::newRow("the shop") << withAddress("Id_esercizio", 99) << false;
        QTest::newRow("the technician's name") << Change([](QWidget &, Table &) { set("Id_tecnico", 99); }) << false;
        QTest::newRow("the meter model") << Change([](QWidget &, Table &) { set("Id_ms", 99); }) << false;
        // No technician chosen in the list is refused, even though Id_tecnico is still set on the
        // row.
        QTest::newRow("the technician list") << Change([](QWidget &window, Table &) { combo(window, "ComboBox1")->setCurrentIndex(-1); })
                                             << false;
    }
    void okRefusesAnEntryWithAnEmptyField()
    {
        QFETCH(Change, change);
        QFETCH(bool, stored);
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            startComplete(window);
            set("Data_ini", QDate(2010, 5, 10));
            set("Data_fine", QDate(2010, 5, 11));
            // Applied after the complete row and its valid dates, 10 and 11 May 2010, so only the
            // change can cause a refusal.
            change(window, *dm->Tabmisurazioni);
            button(window, "Button1")->click();
            QCOMPARE(page(window), int(stored ? TMisurazioniForm::ListPage : TMisurazioniForm::EntryPage));
            if (!stored)
                button(window, "Button2")->click();
            button(window, "SpeedButton4")->click();
        });
        QCOMPARE(Messages::shownTexts(), stored ? QStringList{} : QStringList{Incomplete});
        QCOMPARE(m_data->Tabmisurazioni->recordCount(), stored ? 6 : 5);
    }

    void theTechniciansOfferedFollowTheYearsAuthorisations_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("management");
        QTest::addColumn<bool>("authorisationsOpen");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("firstId"); // of the first technician offered
        QTest::addColumn<QStringList>("messages");
        // In name order; VERDI ANNA works under an authorisation that does not exist.
        const QStringList every{"BIANCHI LUCA<->CD0002<->0002", "ROSSI MARIO<->AB0001<->0001", "VERDI ANNA<-><->0003"};
        // Without year management every technician is offered, and the first in name order has id
        // 2.
        QTest::newRow("management off") << "2010" << "NO" << true << every << 2 << QStringList{};
        // With year management, only the technician whose authorisation is in the 2010 list is
        // offered, and he has id 1.
        QTest::newRow("the year's list") << "2010" << "SI" << true << QStringList{"ROSSI MARIO<->AB0001<->0001"} << 1 << QStringList{};
        // 2036 has no list: nothing is offered, so nothing is chosen and firstId is not used.
        QTest::newRow("a year without a list") << "2036" << "SI" << true << QStringList{} << 0 << QStringList{};
        const QString contact = QStringLiteral("contattare la vesksoft");
        // With the authorisations table closed, the codes stay empty and one message is shown per
        // technician, three in all.
        QTest::newRow("authorisations unreadable")
            << "2010" << "NO" << false << QStringList{"BIANCHI LUCA<-><->0002", "ROSSI MARIO<-><->0001", "VERDI ANNA<-><->0003"}
            << 2 << QStringList{contact, contact, contact};
    }
    void theTechniciansOfferedFollowTheYearsAuthorisations()
    {
        QFETCH(QString, year);
        QFETCH(QString, management);
        QFETCH(bool, authorisationsOpen);
        QFETCH(QStringList, offered);
        QFETCH(int, firstId);
        QFETCH(QStringList, messages);
        openArchive(year);
        AppState &state = appState();
        // The management flag and the year's list are set after openArchive and before the window
        // opens, so the window reads them.
        state.GestioneAnni = management;
        // The year's list has a gap before its one identifier.
        state.abilitazione(2010, 3) = QStringLiteral("AB0001");
        // Closing TabLsogg leaves the authorisation codes unreadable.
        if (!authorisationsOpen)
            m_data->TabLsogg->close();
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            button(window, "SpeedButton1")->click();
            QComboBox *technicians = combo(window, "ComboBox1");
            QCOMPARE(items(technicians), offered);
            // A new row starts with no technician chosen.
            QCOMPARE(technicians->currentIndex(), -1);
            if (!offered.isEmpty()) {
                // Choosing the first technician offered sets Id_tecnico to that technician's id.
                choose(technicians, offered.first());
                QCOMPARE(dm->Tabmisurazioni->asInteger(QStringLiteral("Id_tecnico")), firstId);
            }
            button(window, "Button2")->click();
            button(window, "SpeedButton4")->click();
        });
        QCOMPARE(Messages::shownTexts(), messages);
    }

    void modificaPreselectsTheTechnicianOfARowNotDelivered_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("not delivered") << "OL1234567" << false;
        QTest::newRow("delivered") << "RC7654321" << true;
    }
    void modificaPreselectsTheTechnicianOfARowNotDelivered()
    {
        QFETCH(QString, serial);
        QFETCH(bool, delivered);
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            // Key clicks go to the focus widget, which exists only once the window is active.
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QVERIFY(locate(serial));
            // F9 on the list page edits the current row.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
            // A delivered row is refused with a message and stays in browsing; the row not
            // delivered opens on the entry page.
            QCOMPARE(page(window), int(delivered ? TMisurazioniForm::ListPage : TMisurazioniForm::EntryPage));
            QCOMPARE(dm->Tabmisurazioni->state(), delivered ? TableState::Browse : TableState::Edit);
            if (!delivered) {
                // The row's technician is chosen in the combo, shown with authorisation and code.
                QCOMPARE(combo(window, "ComboBox1")->currentText(), QStringLiteral("BIANCHI LUCA<->CD0002<->0002"));
                // On the entry page F8 and F9 would store the row without the checks: they do nothing.
                set("Esito", QString());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
                QCOMPARE(page(window), int(TMisurazioniForm::EntryPage));
                QCOMPARE(dm->Tabmisurazioni->state(), TableState::Edit);
                // Closing is refused while the row is in editing, with the message checked after
                // the window closes; Button2 then cancels the edit.
                QVERIFY(!window.close());
                button(window, "Button2")->click();
            }
            button(window, "SpeedButton4")->click();
        });
        QCOMPARE(Messages::shownTexts(),
                 QStringList{delivered ? QStringLiteral("Attenzione la misurazione risulta effetturata, non è possibile modificare")
                                       : QStringLiteral("Terminare la fase di inserimento con i tasti di conferma")});
        QVERIFY(m_data->Tabmisurazioni->locate(QStringLiteral("Matricola_ms"), {serial}));
        // The emptied Esito was cancelled, so the stored value is unchanged: 1 for the row not
        // delivered, 0 for the delivered one.
        QCOMPARE(m_data->Tabmisurazioni->asString(QStringLiteral("Esito")), delivered ? QStringLiteral("0") : QStringLiteral("1"));
    }

    void leavingTheShopCopiesItsAddressIntoEmptyBoxes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty boxes") << QString();
        QTest::newRow("an address typed") << "VIA NUOVA 5";
    }
    void leavingTheShopCopiesItsAddressIntoEmptyBoxes()
    {
        QFETCH(QString, typed);
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // SpeedButton1 starts a new row with the focus on the shop list.
            button(window, "SpeedButton1")->click();
            QComboBox *shop = combo(window, "DBLookupComboBox1");
            QCOMPARE(QApplication::focusWidget(), shop);
            // B picks the first shop whose name starts with that letter, id 1.
            QTest::keyClick(shop, Qt::Key_B);
            QCOMPARE(dm->Tabmisurazioni->asInteger(QStringLiteral("Id_esercizio")), 1);
            if (!typed.isEmpty())
                set("INDIRIZZO", typed);
            // Moving the focus off the shop list is what copies the address.
            combo(window, "ComboBox1")->setFocus();
            // With empty boxes, the shop's commune, province, address and postal code are copied
            // and its VAT number is shown.
            if (typed.isEmpty()) {
                QCOMPARE(field("COMUNE"), QStringLiteral("L'AQUILA"));
                QCOMPARE(field("PROVINCIA"), QStringLiteral("AQ"));
                QCOMPARE(field("INDIRIZZO"), QStringLiteral("VIA ROMA 1"));
                QCOMPARE(field("CAP"), QStringLiteral("67100"));
                QCOMPARE(lineEdit(window, "DBEdit3")->text(), QStringLiteral("L'AQUILA"));
                QCOMPARE(label(window, "Label_piva"), QStringLiteral("12345678903"));
            } else {
                // A typed address blocks the copy: no other box is filled and no VAT number is
                // shown.
                QCOMPARE(field("INDIRIZZO"), typed);
                QVERIFY(field("COMUNE").isEmpty() && field("CAP").isEmpty());
                QVERIFY(label(window, "Label_piva").isEmpty());
            }
            // Another shop forgets the address; leaving the list again copies the new one.
            shop->setFocus();
            // End moves to the last shop in the list.
            QTest::keyClick(shop, Qt::Key_End); // PIZZERIA FORLÌ
            combo(window, "ComboBox1")->setFocus();
            // The new shop's commune is copied even after the typed address, and its VAT number
            // replaces the old one.
            QCOMPARE(field("COMUNE"), QStringLiteral("FORLÌ"));
            QCOMPARE(label(window, "Label_piva"), QStringLiteral("01234567897"));
            button(window, "Button2")->click();
            button(window, "SpeedButton4")->click();
        });
        // No path shows a message.
        QVERIFY(Messages::shown().isEmpty());
    }

    void leavingTheStartDateFillsAnEmptyEnd_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("endShown");
        // An empty date shows only the input mask's separators and spaces.
        QTest::newRow("no start") << "" << "" << "  /  /    ";
        QTest::newRow("a start, no end") << "10052010" << "" << "10/05/2010";
        QTest::newRow("an end typed") << "10052010" << "12052010" << "12/05/2010";
    }
    void leavingTheStartDateFillsAnEmptyEnd()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, endShown);
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            QVERIFY(QTest::qWaitForWindowActive(&window));
            button(window, "SpeedButton1")->click();
            // Typing nothing into an empty date would store an empty one.
            if (!end.isEmpty())
                typeInto(lineEdit(window, "DBDateEdit2"), end);
            // The focus enters the start field even when nothing is typed, so leaving it is tested
            // in every row.
            lineEdit(window, "DBDateEdit1")->setFocus();
            if (!start.isEmpty())
                typeInto(lineEdit(window, "DBDateEdit1"), start);
            // Leaving the start date copies it into an empty end; a typed end is kept.
            combo(window, "RxDBComboBox2")->setFocus();
            QCOMPARE(lineEdit(window, "DBDateEdit2")->displayText(), endShown);
            // The quarter follows the end date.
            QCOMPARE(field("Trimestre"), end.isEmpty() && start.isEmpty() ? QString() : QStringLiteral("2"));
            button(window, "Button2")->click();
            button(window, "SpeedButton4")->click();
        });
    }

    void cercaTakesTheRowChosenInThePicker_data()
    {
        QTest::addColumn<bool>("shop");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("expected");
        // In name order the first shop is 1, the first model 2 (CUSTOM); the row starts on shop 3 and model 3.
        QTest::newRow("a shop chosen") << true << "SpeedButton6" << 1;
        // SpeedButton6 takes the row selected in the picker, and SpeedButton7 leaves without a
        // choice, so the row keeps id 3.
        QTest::newRow("no shop chosen") << true << "SpeedButton7" << 3;
        QTest::newRow("a model chosen") << false << "SpeedButton6" << 2;
        QTest::newRow("no model chosen") << false << "SpeedButton7" << 3;
    }
    void cercaTakesTheRowChosenInThePicker()
    {
        QFETCH(bool, shop);
        QFETCH(QString, answer);
        QFETCH(int, expected);
        const QString id = shop ? QStringLiteral("Id_esercizio") : QStringLiteral("Id_ms");
        // Runs when the picker opens modally: it checks that the picker's table stands on the
        // row's current choice, selects the first row in name order and presses the answer.
        const auto answerWith = [&](QDialog &picker) {
            // The picker opens on the row's own choice.
            QCOMPARE((shop ? dm->Tabesercizio : dm->Tabms)->asInteger(id), 3);
            QVERIFY(button(picker, "SpeedButton6")->isVisible());
            picker.findChild<DBGrid *>(QStringLiteral("RxDBGrid1"))->selectRow(0);
            button(picker, answer.toLatin1().constData())->click();
        };
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            ModalWindows::setNextHandler(answerWith);
            button(window, "SpeedButton1")->click();
            set("Id_esercizio", 3);
            set("Id_ms", 3);
            // SpeedButton6 opens the shop picker and SpeedButton10 the model picker.
            button(window, shop ? "SpeedButton6" : "SpeedButton10")->click();
            // The picker's choice flag is reset once its answer is taken.
            QVERIFY(!appState().SceltaFatta);
            QCOMPARE(dm->Tabmisurazioni->asInteger(id), expected);
            // The logotype field follows the chosen model.
            if (!shop)
                QCOMPARE(lineEdit(window, "DBText14")->text(), expected == 2 ? QStringLiteral("C-") : QStringLiteral("RC"));
            button(window, "Button2")->click();
            button(window, "SpeedButton4")->click();
        });
    }

    void theKeyboardAloneEntersAnIntervention()
    {
        // The object name of the widget with focus at each Return, which checks the order that
        // Return walks through the entry page.
        QStringList walked;
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            QVERIFY(QTest::qWaitForWindowActive(&window));
            const auto key = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
            const auto enter = [&] {
                walked << QApplication::focusWidget()->objectName();
                key(Qt::Key_Return);
            };
            // F8 on the list page starts a new row.
            key(Qt::Key_F8);
            key(Qt::Key_B); // BAR L'AQUILA
            enter();
            key(Qt::Key_R); // ROSSI MARIO
            enter();
            key(Qt::Key_N); // NETTUNA of OLIVETTI
            enter();
            // Iterating a QByteArray yields the eight letters without the terminator; the serial
            // is typed in lower case and stored in capitals, as compared below.
            for (const char c : QByteArray("ol999999"))
                QTest::keyClick(QApplication::focusWidget(), c);
            enter();
            key(Qt::Key_3);
            enter();
            for (const char c : QByteArray("10052010"))
                QTest::keyClick(QApplication::focusWidget(), c);
            enter();
            // Leaving the start date with Return has already filled the end.
            QCOMPARE(lineEdit(window, "DBDateEdit2")->displayText(), QStringLiteral("10/05/2010"));
            enter();
            // Esito 0, chosen in RxDBComboBox2.
            key(Qt::Key_0);
            shoot(window, QStringLiteral("misurazioni_nuovo"));
            QVERIFY2(offScreen(window).isEmpty(), qPrintable(offScreen(window).join(QStringLiteral(", ")))); // on a 1366x768 screen
            enter();
            // The Return on Button1 presses it and stores the row, making six rows.
            enter(); // "OK"
            QCOMPARE(page(window), int(TMisurazioniForm::ListPage));
            QCOMPARE(label(window, "Label1"), QStringLiteral("N° di righe :6"));
            button(window, "SpeedButton4")->click();
        });
        QCOMPARE(walked, (QStringList{"DBLookupComboBox1", "ComboBox1", "DBLookupComboBox3", "DBEdit2", "RxDBComboBox1",
                                      "DBDateEdit1", "DBDateEdit2", "RxDBComboBox2", "Button1"}));
        QVERIFY(Messages::shown().isEmpty());
        // The rules filled what is not typed: quarter and year from the end date, the shop's name and VAT number.
        Table *stored = m_data->Tabmisurazioni;
        QVERIFY(stored->locate(QStringLiteral("Matricola_ms"), {QStringLiteral("OL999999")}));
        // Id_misurazioni 6 follows the five rows already present; quarter 2 comes from the May end
        // date, and the shop's name and VAT number from shop 1.
        const QVariantMap expected{{"Id_misurazioni", 6}, {"Id_esercizio", 1}, {"Id_tecnico", 1}, {"Id_ms", 1},
                                   {"Tipo_intervento", "3"}, {"Esito", "0"}, {"Data_ini", "10/05/2010"}, {"Data_fine", "10/05/2010"},
                                   {"Trimestre", "2"}, {"ANNO", "2010"}, {"r_ditta", "BAR L'AQUILA"}, {"p_iva", "12345678903"},
                                   {"COMUNE", "L'AQUILA"}, {"PROVINCIA", "AQ"}, {"INDIRIZZO", "VIA ROMA 1"}, {"CAP", "67100"}};
        // asString makes dates compare as dd/MM/yyyy text.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(stored->asString(it.key()), it.value().toString());
    }

    void cercaIlComuneOpensOnTheTypedNameAndPostalCode()
    {
        openWindow<TMisurazioniForm>(MisurazioniForm, [](TMisurazioniForm &window) {
            ModalWindows::setNextHandler([](QDialog &zoom) {
                // The zoom window learns its caller from ChiamanteComuni and opens on the commune
                // matching the typed ro and on the zone of the postal code already set.
                QCOMPARE(appState().ChiamanteComuni, QStringLiteral("MISURAZIONI"));
                QCOMPARE(zoom.windowTitle(), QStringLiteral("ZOOM COMUNI E ZONE"));
                QCOMPARE(dm->Tabcomuni->asString(QStringLiteral("COMUNE")), QStringLiteral("ROMA"));
                QCOMPARE(dm->Tabzone->asString(QStringLiteral("CAP_zona")), QStringLiteral("00199"));
                // RxSpeedButton1 takes the commune and the zone, whose commune, province and
                // postal code are copied into the row and the box.
                button(zoom, "RxSpeedButton1")->click();
            });
            button(window, "SpeedButton1")->click();
            set("CAP", "00199");
            typeInto(lineEdit(window, "DBEdit3"), QStringLiteral("ro"));
            button(window, "SpeedButton16")->click();
            QCOMPARE(field("COMUNE"), QStringLiteral("ROMA"));
            QCOMPARE(field("PROVINCIA"), QStringLiteral("RM"));
            QCOMPARE(field("CAP"), QStringLiteral("00199"));
            QCOMPARE(lineEdit(window, "DBEdit3")->text(), QStringLiteral("ROMA"));
            button(window, "Button2")->click();
            button(window, "SpeedButton4")->click();
        });
    }

    void trovaLooksForPartsAndFiltraForWholeFields_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("typed");  // into the text box, or the item chosen from the list shown
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("shown");
        // TROVA, LbSpeedButton1, matches part of the field, so OL123456 also finds OL1234567;
        // FILTRA, LbSpeedButton3, matches the whole field.
        QTest::newRow("serial, TROVA") << int(BySerial) << "OL123456" << "LbSpeedButton1" << QStringList{"OL123456", "OL1234567"};
        QTest::newRow("serial, FILTRA") << int(BySerial) << "OL123456" << "LbSpeedButton3" << QStringList{"OL123456"};
        // The text caff finds no row.
        QTest::newRow("name in capitals, TROVA") << int(ByName) << "caff" << "LbSpeedButton1" << QStringList{};
        QTest::newRow("name, TROVA") << int(ByName) << "forl" << "LbSpeedButton1" << QStringList{"OL1234567", "RC7654321"};
        // An apostrophe in the text still filters, and lower-case text matches the names as
        // stored.
        QTest::newRow("name with an apostrophe, FILTRA") << int(ByName) << "bar l'aquila" << "LbSpeedButton3"
                                                         << QStringList{"OL123456", "RC12345"};
        QTest::newRow("VAT number, TROVA") << int(ByVat) << "0123" << "LbSpeedButton1" << QStringList{"OL1234567", "RC7654321"};
        QTest::newRow("type, FILTRA") << int(ByType) << "4=RIPARAZIONE" << "LbSpeedButton3" << QStringList{"RC12345"};
        QTest::newRow("quarter, FILTRA") << int(ByQuarter) << "4" << "LbSpeedButton3" << QStringList{"RC12345", "RC7654321"};
        QTest::newRow("quarter, TROVA") << int(ByQuarter) << "2" << "LbSpeedButton1" << QStringList{"OL1234567"};
    }
    void trovaLooksForPartsAndFiltraForWholeFields()
    {
        QFETCH(int, item);
        QFETCH(QString, typed);
        QFETCH(QString, command);
        QFETCH(QStringList, shown);
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            chooseSearch(window, SearchItemIndex(item));
            // Type and quarter are chosen from their own lists; the other items are typed into
            // Edit1.
            if (item == ByType)
                choose(combo(window, "ComboBox3"), typed);
            else if (item == ByQuarter)
                choose(combo(window, "ComboBox5"), typed);
            else
                typeInto(lineEdit(window, "Edit1"), typed);
            button(window, command.toLatin1().constData())->click();
            QCOMPARE(serials(), shown);
            // The row count label follows the rows shown.
            QCOMPARE(label(window, "Label1"), QStringLiteral("N° di righe :%1").arg(shown.size()));
            // An empty text box leaves the selection; "tutti" ends it.
            lineEdit(window, "Edit1")->clear();
            button(window, "LbSpeedButton1")->click();
            button(window, "LbSpeedButton3")->click();
            QCOMPARE(serials(), shown);
            typeInto(lineEdit(window, "Edit1"), QStringLiteral("X"));
            // LbSpeedButton2 clears the text box and shows all five rows again.
            button(window, "LbSpeedButton2")->click();
            QVERIFY(lineEdit(window, "Edit1")->text().isEmpty());
            QCOMPARE(serials().size(), 5);
            QCOMPARE(label(window, "Label1"), QStringLiteral("N° di righe :5"));
            chooseSearch(window, BySerial);
            typeInto(lineEdit(window, "Edit1"), QStringLiteral("OL"));
            // A search started from every row finds the two serials that start with OL.
            button(window, "LbSpeedButton1")->click();
            QCOMPARE(serials().size(), 2);
            button(window, "SpeedButton4")->click();
        });
        QVERIFY(Messages::shown().isEmpty());
        // Closing ends the search in force: the other windows see every row.
        QVERIFY(!appState().RicercaInCorso);
        // Checked through the test's own data module after the window has closed.
        QCOMPARE(m_data->Tabmisurazioni->recordCount(), 5);
    }

    void eliminaAsksThenSays_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the row") << false;
        QTest::newRow("Yes deletes it") << true;
    }
    void eliminaAsksThenSays()
    {
        QFETCH(bool, yes);
        // The answer to the confirmation is set before the window opens.
        Messages::setNextAnswer(yes);
        openWindow<TMisurazioniForm>(MisurazioniForm, [](TMisurazioniForm &window) {
            // A delivered row can be deleted too.
            QVERIFY(locate(QStringLiteral("RC7654321")));
            // SpeedButton3 asks first; only Yes deletes the row and reports it.
            button(window, "SpeedButton3")->click();
            button(window, "SpeedButton4")->click();
        });
        QList<ShownMessage> expected{
            {MessageKind::Confirmation, QStringLiteral("Sei sicuro di volere cancellare la verificazione selezionata?")}};
        if (yes)
            expected.append({MessageKind::Information, QStringLiteral("Verificazione eliminata correttamente.")});
        QCOMPARE(Messages::shown(), expected);
        QCOMPARE(m_data->Tabmisurazioni->recordCount(), yes ? 4 : 5);
    }

    void eliminaWithNoRowShownHasNothingToDelete()
    {
        openWindow<TMisurazioniForm>(MisurazioniForm, [](TMisurazioniForm &window) {
            typeInto(lineEdit(window, "Edit1"), QStringLiteral("NESSUNO"));
            // A filter on a value that no row holds leaves none.
            button(window, "LbSpeedButton3")->click();
            QCOMPARE(label(window, "Label1"), QStringLiteral("N° di righe :0"));
            // With no row shown, deletion says so without asking.
            button(window, "SpeedButton3")->click();
            button(window, "SpeedButton4")->click();
        });
        QCOMPARE(Messages::shownTexts(), QStringList{QStringLiteral("Nulla da eliminare")});
    }

    void theNextVerificationDateIsStoredByItsOk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("stored");
        // Button3 stores the date and Button4 discards it.
        QTest::newRow("OK") << "Button3" << true;
        QTest::newRow("annulla") << "Button4" << false;
    }
    void theNextVerificationDateIsStoredByItsOk()
    {
        QFETCH(QString, command);
        QFETCH(bool, stored);
        openWindow<TMisurazioniForm>(MisurazioniForm, [&](TMisurazioniForm &window) {
            QVERIFY(locate(QStringLiteral("OL1234567")));
            // The grid's popup action opens Panel3 for the current row.
            window.findChild<QAction *>(QStringLiteral("DataprossimaVerifica1"))->trigger();
            QWidget *panel = window.findChild<QWidget *>(QStringLiteral("Panel3"));
            QVERIFY(panel->isVisible());
            typeInto(lineEdit(window, "DBDateEdit5"), QStringLiteral("12052012"));
            // Typing the date puts the row in editing; either button hides the panel and returns
            // the table to browsing.
            QCOMPARE(dm->Tabmisurazioni->state(), TableState::Edit);
            button(window, command.toLatin1().constData())->click();
            QVERIFY(!panel->isVisible());
            QCOMPARE(dm->Tabmisurazioni->state(), TableState::Browse);
            button(window, "SpeedButton4")->click();
        });
        // A separate table opened on the year folder reads what reached the file, apart from the
        // window's data module.
        Table stored2010;
        stored2010.setDirectory(appState().yearDir());
        stored2010.setTableName(QStringLiteral("misurazioni2"));
        stored2010.open();
        // The row edited in the window, found here by its id.
        QVERIFY(stored2010.locate(QStringLiteral("Id_misurazioni"), {2}));
        // OK stores 12 May 2012; annulla leaves the field empty.
        QCOMPARE(stored2010.value(QStringLiteral("data_nuova_verifica")), stored ? QVariant(QDate(2012, 5, 12)) : QVariant());
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test.
QTEST_MAIN(tst_MisurazioniW)
#include "tst_misurazioni_w.moc"
