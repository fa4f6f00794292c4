// The data-bound widgets and the window helpers of ui/, each over a real cursor in a temporary base.

#include "data/engine/bulkscope.h"
#include "ground/messages.h"
#include "ground/state.h"
#include "guitest.h"
#include "testbase.h"
#include "ui/closeguard.h"
#include "ui/datefield.h"
#include "ui/dbcheckbox.h"
#include "ui/dbcombobox.h"
#include "ui/dbdateedit.h"
#include "ui/dbedit.h"
#include "ui/dbgrid.h"
#include "ui/dblookupcombobox.h"
#include "ui/forms.h"
#include "ui/keyhelpers.h"
#include "ui/radiogroup.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using engine::DataSource;
using engine::Table;
using engine::TableState;

namespace {

// The three shops in stored order. Under the index "rs_index" they sort by name as BAR ROMA, CAFFE
// NAPOLI, L'ARTE SRL, an order that several tests rely on.
const QList<QVariantMap> shops{
    {{"Id_esercizio", 1}, {"Ragione_sociale", "BAR ROMA"}, {"Piva", "11111111111"}, {"Comune", "ROMA"}},
    {{"Id_esercizio", 2}, {"Ragione_sociale", "L'ARTE SRL"}, {"Piva", "22222222222"}, {"Comune", "MILANO"}},
    {{"Id_esercizio", 3}, {"Ragione_sociale", "CAFFE NAPOLI"}, {"Piva", "33333333333"}, {"Comune", "NAPOLI"}},
};

} // namespace

// Each test gets a new TestBase whose "esercizio" table holds the three shops and whose
// "impostazioni" table holds one row, each opened as a table with a DataSource that the widgets
// bind to.
class tst_DataWidgets : public GuiTest {
    Q_OBJECT

private:
    std::unique_ptr<TestBase> m_base;
    std::unique_ptr<Table> m_shops;
    std::unique_ptr<Table> m_settings;
    std::unique_ptr<DataSource> m_shopSource;
    std::unique_ptr<DataSource> m_settingsSource;

    // Opens a new cursor on a table in the state's data folder; it starts on the first record,
    // which is why a bound edit shows BAR ROMA at once. It is also used to get a second, separate
    // cursor on the same table.
    static std::unique_ptr<Table> openTable(const QString &name)
    {
        auto table = std::make_unique<Table>();
        table->setDirectory(appState().dataDir());
        table->setTableName(name);
        table->open();
        return table;
    }

    void setUp() override
    {
        m_base = std::make_unique<TestBase>();
        TestBase::addDataRows(QStringLiteral("esercizio"), shops);
        // A single settings row in which only Tipo_intest is set, so Usa_pwd and Dir_backup start
        // unset and the edit tests see a blank start.
        TestBase::addDataRows(QStringLiteral("impostazioni"), {{{"Tipo_intest", 1}}});
        m_shops = openTable(QStringLiteral("esercizio"));
        m_settings = openTable(QStringLiteral("impostazioni"));
        m_shopSource = std::make_unique<DataSource>(m_shops.get());
        m_settingsSource = std::make_unique<DataSource>(m_settings.get());
    }

    void tearDown() override
    {
        // The sources go first because they point at the tables; the tables go before the base
        // that holds their files.
        m_shopSource.reset();
        m_settingsSource.reset();
        m_shops.reset();
        m_settings.reset();
        m_base.reset();
    }

private Q_SLOTS:
    void editFollowsTheCursorAndWritesWhenLeft()
    {
        DBEdit edit;
        edit.bind(m_shopSource.get(), QStringLiteral("Ragione_sociale"));
        edit.setUpperCase(true);
        QCOMPARE(edit.text(), QStringLiteral("BAR ROMA"));
        // The test expects the edit's length limit to be 60, taken from the field it is bound to.
        QCOMPARE(edit.maxLength(), 60);
        m_shops->next();
        QCOMPARE(edit.text(), QStringLiteral("L'ARTE SRL"));

        // Typing starts the edit without touching the field; the text reaches it when committed.
        edit.selectAll();
        QTest::keyClicks(&edit, "bar sport");
        QCOMPARE(edit.text(), QStringLiteral("BAR SPORT"));
        QCOMPARE(m_shops->state(), TableState::Edit);
        QCOMPARE(m_shops->asString(QStringLiteral("Ragione_sociale")), QStringLiteral("L'ARTE SRL"));
        QVERIFY(edit.commit());
        QCOMPARE(m_shops->asString(QStringLiteral("Ragione_sociale")), QStringLiteral("BAR SPORT"));

        // A rule that sets the field is shown at once; a cancel shows the stored value again.
        m_shops->setValue(QStringLiteral("Ragione_sociale"), QStringLiteral("DA REGOLA"));
        QCOMPARE(edit.text(), QStringLiteral("DA REGOLA"));
        // cancel drops the committed "BAR SPORT" as well, since the record was never posted, and
        // the stored "L'ARTE SRL" is shown again.
        m_shops->cancel();
        QCOMPARE(edit.text(), QStringLiteral("L'ARTE SRL"));

        // The source pointed at another cursor brings the edit along.
        auto other = openTable(QStringLiteral("esercizio"));
        // The other cursor is on the last shop, CAFFE NAPOLI, so the switch must change the text.
        other->last();
        m_shopSource->setTable(other.get());
        QCOMPARE(edit.text(), QStringLiteral("CAFFE NAPOLI"));
        // The source goes back to m_shops before other is destroyed at the end of the test, so
        // that it never points at a closed cursor.
        m_shopSource->setTable(m_shops.get());
        QVERIFY(Messages::shown().isEmpty());
    }

    void dateEditStoresWhatIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("stored");
        // Only digits are typed; the field's mask places the slashes, so "01022021" reads as
        // 01/02/2021, day first.
        QTest::newRow("a date") << "01022021" << true << QVariant(QDate(2021, 2, 1));
        QTest::newRow("blank") << "" << true << QVariant();
        // There is no 31 February, so the commit is refused and the field keeps the date posted
        // before typing, 6 May 2020; a half-typed date is treated the same way.
        QTest::newRow("no such day") << "31022021" << false << QVariant(QDate(2020, 5, 6));
        QTest::newRow("half typed") << "0102" << false << QVariant(QDate(2020, 5, 6));
    }
    void dateEditStoresWhatIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QVariant, stored);
        const QString field = QStringLiteral("Impbck_ultimadata");
        // A known date is posted first, so a refused commit can be seen to leave it in place.
        m_settings->edit();
        m_settings->setValue(field, QDate(2020, 5, 6));
        m_settings->post();

        DBDateEdit edit;
        edit.bind(m_settingsSource.get(), field);
        QCOMPARE(edit.displayText(), QStringLiteral("06/05/2020"));
        edit.selectAll();
        // Delete on the whole selection blanks the field down to the mask's empty text.
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(edit.displayText(), QString::fromLatin1(DBDateEdit::BlankText));
        // Moves the text cursor to the start without selecting, so the digits fill the day first.
        edit.home(false);
        QTest::keyClicks(&edit, typed);

        QCOMPARE(edit.commit(), accepted);
        QCOMPARE(m_settings->value(field), stored);
        if (!accepted) {
            QCOMPARE(Messages::shown().size(), 1);
            QVERIFY(Messages::shownTexts().constFirst().startsWith(QStringLiteral("Data non valida")));
            // A refused date stays in the field as it was typed, spaces and slashes aside, so the
            // user can correct it.
            QCOMPARE(edit.displayText().remove(QLatin1Char(' ')).remove(QLatin1Char('/')), typed);
        }
    }

    // However the focus comes (a page shown, Enter from the field before, a click in the middle of the
    // field), typing fills the day first; a date filled in by a rule while the user is in the field is
    // typed over.
    void aBlankDateTakesTypingFromItsStart()
    {
        QDialog window;
        auto *before = new QLineEdit(&window);
        auto *edit = new DBDateEdit(&window);
        edit->bind(m_settingsSource.get(), QStringLiteral("Impbck_ultimadata"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(edit);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        // The focus comes from the field before, as a Tab or Enter would bring it.
        edit->setFocus();
        QTest::keyClicks(edit, "01022021");
        QCOMPARE(edit->displayText(), QStringLiteral("01/02/2021"));

        // Typing had put the settings row into Edit; cancel discards it before the next case.
        m_settings->cancel();
        before->setFocus();
        edit->setFocus();
        m_settings->edit();
        // A rule fills in the date after the field has the focus; the typing below must replace it
        // from the day on, not add to it.
        m_settings->setValue(QStringLiteral("Impbck_ultimadata"), QDate(2021, 2, 1));
        QTest::keyClicks(edit, "15032022");
        QCOMPARE(edit->displayText(), QStringLiteral("15/03/2022"));
        m_settings->cancel();

        // DateField is not bound to a table, but it must behave the same when clicked in the
        // middle.
        auto *unbound = new DateField(&window);
        layout->addWidget(unbound);
        for (QLineEdit *blank : {static_cast<QLineEdit *>(edit), unbound->edit()}) {
            blank->clear();
            before->setFocus();
            QTest::mouseClick(blank, Qt::LeftButton, {}, blank->rect().center());
            QTest::keyClicks(blank, "01022021");
            QCOMPARE(blank->displayText(), QStringLiteral("01/02/2021"));
        }
    }

    void choiceWidgetsStoreTheirCodes()
    {
        DBComboBox combo;
        combo.bind(m_shopSource.get(), QStringLiteral("Provincia"));
        // Each item is "code=label"; "NA" has no label, so its text is also its code. The field is
        // empty, so no item is chosen.
        combo.setItems({QStringLiteral("RM=Roma"), QStringLiteral("MI=Milano"), QStringLiteral("NA")});
        QCOMPARE(combo.currentIndex(), -1);
        // activated is emitted directly, as if the user had picked "MI=Milano": the code "MI" is
        // stored and the cursor goes into Edit.
        combo.activated(1);
        QCOMPARE(m_shops->state(), TableState::Edit);
        QCOMPARE(m_shops->asString(QStringLiteral("Provincia")), QStringLiteral("MI"));
        QCOMPARE(combo.currentText(), QStringLiteral("MI=Milano"));
        m_shops->setValue(QStringLiteral("Provincia"), QStringLiteral("NA"));
        QCOMPARE(combo.currentIndex(), 2);
        // "TO" is in no item, so the combo shows no choice instead of keeping the last one.
        m_shops->setValue(QStringLiteral("Provincia"), QStringLiteral("TO"));
        QCOMPARE(combo.currentIndex(), -1);
        m_shops->cancel();

        DBRadioGroup radio(QStringLiteral("Tipo"));
        radio.setItems({QStringLiteral("Giuridica"), QStringLiteral("Fisica")});
        // Without values of their own, the buttons store their index as text: the second button
        // stores "1".
        radio.bind(m_shopSource.get(), QStringLiteral("Cap"));
        QCOMPARE(radio.itemIndex(), -1);
        radio.button(1)->click();
        QCOMPARE(m_shops->asString(QStringLiteral("Cap")), QStringLiteral("1"));
        // With values set, the stored "1" matches none of them, so no button is checked; a click
        // then stores "G" or "F".
        radio.setValues({QStringLiteral("G"), QStringLiteral("F")});
        QCOMPARE(radio.itemIndex(), -1);
        radio.button(0)->click();
        QCOMPARE(m_shops->asString(QStringLiteral("Cap")), QStringLiteral("G"));
        m_shops->setValue(QStringLiteral("Cap"), QStringLiteral("F"));
        QCOMPARE(radio.itemIndex(), 1);
        m_shops->cancel();

        DBCheckBox check(QStringLiteral("Usa password"));
        check.bind(m_settingsSource.get(), QStringLiteral("Usa_pwd"));
        QVERIFY(!check.isChecked());
        // A click stores a true boolean and puts the settings row into Edit; cancel unchecks the
        // box again.
        check.click();
        QCOMPARE(m_settings->state(), TableState::Edit);
        QCOMPARE(m_settings->value(QStringLiteral("Usa_pwd")), QVariant(true));
        m_settings->cancel();
        QVERIFY(!check.isChecked());

        // The lookup lists the other table in its order and stores the chosen row's key.
        DBLookupComboBox lookup;
        lookup.bind(m_settingsSource.get(), QStringLiteral("Salto"));
        // The order is set before the list is filled, so the items follow the names: BAR ROMA,
        // CAFFE NAPOLI, L'ARTE SRL.
        m_shops->setIndexName(QStringLiteral("rs_index"));
        lookup.setListSource(m_shops.get(), QStringLiteral("Id_esercizio"), QStringLiteral("Ragione_sociale"));
        QCOMPARE(lookup.count(), 3);
        QCOMPARE(lookup.itemText(0), QStringLiteral("BAR ROMA"));
        QCOMPARE(lookup.itemText(1), QStringLiteral("CAFFE NAPOLI"));
        // Item 1 is CAFFE NAPOLI, whose Id_esercizio is 3; the key is stored, not the name.
        lookup.activated(1);
        QCOMPARE(m_settings->asInteger(QStringLiteral("Salto")), 3);
        m_settings->post();
        // A new shop posted on the listed table refills the list: "ALFA" sorts first, while the
        // stored key 3 still shows CAFFE NAPOLI.
        m_shops->append();
        m_shops->setValue(QStringLiteral("Id_esercizio"), 4);
        m_shops->setValue(QStringLiteral("Ragione_sociale"), QStringLiteral("ALFA"));
        m_shops->post();
        QCOMPARE(lookup.itemText(0), QStringLiteral("ALFA"));
        QCOMPARE(lookup.currentText(), QStringLiteral("CAFFE NAPOLI"));
        QVERIFY(Messages::shown().isEmpty());
    }

    void aReadOnlyFieldIsSilverAndTakesNoChange()
    {
        // 0xC0 per channel is the silver that marks a read-only field.
        const QColor silver(0xC0, 0xC0, 0xC0);
        DBEdit edit;
        edit.bind(m_shopSource.get(), QStringLiteral("Ragione_sociale"));
        DBComboBox combo;
        combo.bind(m_shopSource.get(), QStringLiteral("Provincia"));
        combo.setItems({QStringLiteral("RM=Roma"), QStringLiteral("MI=Milano")});
        for (QWidget *control : {static_cast<QWidget *>(&edit), static_cast<QWidget *>(&combo)})
            ui::setFieldReadOnly(control, true);
        QCOMPARE(edit.palette().color(QPalette::Base), silver);
        // A read-only combo is disabled, so its button is painted silver as well.
        QCOMPARE(combo.palette().color(QPalette::Button), silver);
        // Disabled, the combo's text stays as dark as an enabled one's.
        QCOMPARE(combo.palette().color(QPalette::Disabled, QPalette::ButtonText), combo.palette().color(QPalette::Active, QPalette::ButtonText));
        // Typing into a read-only edit changes neither the text nor the table, which stays in
        // Browse.
        typeInto(&edit, QStringLiteral("ALTRO"));
        QCOMPARE(edit.text(), QStringLiteral("BAR ROMA"));
        QVERIFY(!combo.isEnabled());
        QCOMPARE(m_shops->state(), TableState::Browse);

        for (QWidget *control : {static_cast<QWidget *>(&edit), static_cast<QWidget *>(&combo)})
            ui::setFieldReadOnly(control, false);
        // Back to editable, the base goes back to white and typing starts an edit again.
        QCOMPARE(edit.palette().color(QPalette::Base), QColor(Qt::white));
        QVERIFY(combo.isEnabled());
        typeInto(&edit, QStringLiteral("ALTRO"));
        QCOMPARE(m_shops->state(), TableState::Edit);
        m_shops->cancel();
    }

    void gridAndCursorFollowEachOther()
    {
        DBGrid grid;
        grid.setDataSource(m_shopSource.get());
        // The fourth value is given for the first column only, and the test expects a header
        // background only on column 0.
        grid.setColumns({{QStringLiteral("Ragione_sociale"), QStringLiteral("Ragione sociale"), 0, true},
                         {QStringLiteral("Comune"), QStringLiteral("Comune")}});
        // An invalid QColor means the row has no colour of its own.
        grid.setRowColor([](const Table &table, int row) {
            return table.valueAt(row, QStringLiteral("Comune")).toString() == QLatin1String("MILANO") ? QColor(Qt::darkMagenta) : QColor();
        });
        grid.setRowTextColor([](const Table &table, int row) {
            return table.valueAt(row, QStringLiteral("Comune")).toString() == QLatin1String("ROMA") ? QColor(Qt::blue) : QColor();
        });
        TableModel *model = grid.tableModel();
        QCOMPARE(model->rowCount(), 3);
        // A text colour of its own, or one that reads on the row's background.
        QCOMPARE(model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        QCOMPARE(model->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        QVERIFY(!model->index(2, 1).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ragione sociale"));
        QVERIFY(model->headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());
        QVERIFY(!model->headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("MILANO"));
        QCOMPARE(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::darkMagenta));
        QVERIFY(!model->index(0, 0).data(Qt::BackgroundRole).isValid());

        QCOMPARE(grid.currentIndex().row(), 0);
        // Rows are numbered from 0 in the grid and recNo counts from 1, so grid row 2 is record 3.
        grid.selectRow(2);
        QCOMPARE(m_shops->recNo(), 3);
        m_shops->first();
        QCOMPARE(grid.currentIndex().row(), 0);
        // Moving the cursor moves the selection with it, not only the current index.
        QVERIFY(grid.selectionModel()->isRowSelected(0, {}));

        // A new order or filter gives new rows; the cursor's row stays selected.
        m_shops->setIndexName(QStringLiteral("rs_index"));
        // Under rs_index the second row is CAFFE NAPOLI, where it was L'ARTE SRL in stored order.
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("CAFFE NAPOLI"));
        m_shops->setFilterText(QStringLiteral("[Comune] <> 'ROMA'"));
        m_shops->setFiltered(true);
        // The filter leaves CAFFE NAPOLI and L'ARTE SRL; the last of these is grid row 1.
        QCOMPARE(model->rowCount(), 2);
        m_shops->last();
        QCOMPARE(grid.currentIndex().row(), 1);

        // What is being typed into the current row shows; the user cannot move off a row being edited.
        QSignalSpy repaint(model, &QAbstractItemModel::dataChanged);
        m_shops->edit();
        m_shops->setValue(QStringLiteral("Ragione_sociale"), QStringLiteral("NUOVO NOME"));
        QVERIFY(!repaint.isEmpty());
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("NUOVO NOME"));
        // While the row is in Edit, a click on another row is refused: the cursor stays at record
        // 2 and the row stays current.
        grid.selectRow(0);
        QCOMPARE(m_shops->recNo(), 2);
        QCOMPARE(grid.currentIndex().row(), 1);
        QCOMPARE(m_shops->state(), TableState::Edit);
        m_shops->cancel();

        QSignalSpy titles(&grid, &DBGrid::titleClicked);
        // sectionClicked is emitted directly; the grid turns the column index into its field name,
        // "Comune".
        grid.horizontalHeader()->sectionClicked(1);
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.constFirst().constFirst().toString(), QStringLiteral("Comune"));

        m_shops->close();
        // A closed table gives an empty model.
        QCOMPARE(model->rowCount(), 0);
    }

    // A column without a title reads its field's heading; an amount reads as an Italian writes it,
    // in the grid and in the entry field, and is typed back that way.
    void headingsAndAmountsReadAsAPersonWritesThem()
    {
        DBGrid titled;
        // The first two columns have no title: "PROVINCIAI" is expected to read "Provincia", and
        // "Nuovo_campo" its name with the underscore as a space. A title that is given is used as
        // it is.
        titled.setColumns({{QStringLiteral("PROVINCIAI"), {}}, {QStringLiteral("Nuovo_campo"), {}},
                           {QStringLiteral("Usa_pwd"), QStringLiteral("Password")}});
        QCOMPARE(titled.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Provincia"));
        QCOMPARE(titled.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nuovo campo"));
        QCOMPARE(titled.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Password"));
        DBGrid grid;
        grid.setDataSource(m_settingsSource.get());
        grid.setColumns({{QStringLiteral("Default_iva"), {}}});
        m_settings->edit();
        m_settings->setValue(QStringLiteral("Default_iva"), 1234.5);
        m_settings->post();
        // 1234.5 is shown with a decimal comma, two decimals and no thousands separator:
        // "1234,50".
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("1234,50"));
        DBEdit edit;
        edit.bind(m_settingsSource.get(), QStringLiteral("Default_iva"));
        QCOMPARE(edit.text(), QStringLiteral("1234,50"));
        // Typed with a comma, "120,5" is stored as the number 120.5 and shown again as "120,50".
        typeInto(&edit, QStringLiteral("120,5"));
        QVERIFY(edit.commit());
        QCOMPARE(m_settings->value(QStringLiteral("Default_iva")).toDouble(), 120.5);
        m_settings->post();
        QCOMPARE(edit.text(), QStringLiteral("120,50"));
    }

    // The arrow stays where the window puts it, whatever title is clicked.
    void theOrderArrowIsTheWindowsToSay()
    {
        DBGrid grid;
        grid.setDataSource(m_shopSource.get());
        grid.setColumns({{QStringLiteral("Ragione_sociale"), {}}, {QStringLiteral("Comune"), {}}, {QStringLiteral("Cap"), {}}});
        QHeaderView *header = grid.horizontalHeader();
        // No arrow shows until the window asks for one.
        QVERIFY(!header->isSortIndicatorShown());
        // Only "Comune" orders the list: a click on it while it is already ascending turns it to
        // descending, and any other click on it makes it ascending.
        connect(&grid, &DBGrid::titleClicked, &grid, [&grid](const QString &field) {
            if (field == QLatin1String("Comune"))
                grid.showOrder(field, grid.order() == Qt::AscendingOrder && grid.orderField() == field ? Qt::DescendingOrder
                                                                                                       : Qt::AscendingOrder);
        });
        // The field name is given in lower case and still finds section 0; with no order given,
        // the arrow points up.
        grid.showOrder(QStringLiteral("ragione_sociale"));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 0);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Clicks 5 pixels into a section at half the header's height, so the click lands on the
        // title and not on a section edge.
        const auto click = [header](int section) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
        };
        click(2); // Cap orders nothing: the arrow stays
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        click(1);
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // A second click on "Comune" finds it ascending, so the slot turns it to descending.
        click(1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // A width the user gives a column is there the next time the window opens; the program's own
    // widths and the stretched last column are not kept.
    void columnWidthsAreKeptPerWindowAndGrid()
    {
        // Builds a window holding a grid, with the names that the widths are kept under: the
        // window's object name and the grid's, "griglia".
        const auto open = [this](const QString &windowName) {
            auto window = std::make_unique<QDialog>();
            window->setObjectName(windowName);
            auto *grid = new DBGrid(window.get());
            grid->setObjectName(QStringLiteral("griglia"));
            grid->setDataSource(m_shopSource.get());
            // The third value is the program's own width for the column.
            grid->setColumns({{QStringLiteral("Ragione_sociale"), {}, 100}, {QStringLiteral("Comune"), {}, 90}, {QStringLiteral("Cap"), {}, 60}});
            (new QVBoxLayout(window.get()))->addWidget(grid);
            window->show();
            return std::make_pair(std::move(window), grid);
        };
        {
            auto [window, grid] = open(QStringLiteral("finestra"));
            QCOMPARE(grid->columnWidth(0), 100);
            // A width set as a user would set it; the window is then widened, which stretches the
            // last column.
            grid->horizontalHeader()->resizeSection(0, 217);
            // The window is destroyed at the end of this block, and the next open under the same
            // names must find the width 217.
            window->resize(window->width() + 50, window->height());
        }
        {
            auto [window, grid] = open(QStringLiteral("finestra"));
            QCOMPARE(grid->columnWidth(0), 217);
            // Column 1 was never resized by the user, so it opens at its program width of 90.
            QCOMPARE(grid->columnWidth(1), 90);
        }
        auto [other, grid] = open(QStringLiteral("altra"));
        // A window under another name keeps its own widths, so it starts from the program's 100.
        QCOMPARE(grid->columnWidth(0), 100);
    }

    // Under Qt's model tester: a post or a delete is one row coming or going, an edit in place a
    // repaint; rows that a bulk scope or another cursor added come as one reset.
    void modelFollowsEachRowChange()
    {
        TableModel model;
        // The tester checks each signal the model sends against its rows and fails the test on any
        // mismatch.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The order is set before the model is attached, so the rows are sorted by name from the
        // start.
        m_shops->setIndexName(QStringLiteral("rs_index"));
        model.setDataSource(m_shopSource.get());
        model.setColumns({{QStringLiteral("Ragione_sociale"), QStringLiteral("Ragione sociale")}, {QStringLiteral("Comune"), QStringLiteral("Comune")}});
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy repainted(&model, &QAbstractItemModel::dataChanged);
        const auto names = [&] {
            QStringList shown;
            for (int row = 0; row < model.rowCount(); ++row)
                shown << model.index(row, 0).data().toString();
            return shown;
        };

        m_shops->append();
        m_shops->setValue(QStringLiteral("Id_esercizio"), 10);
        m_shops->setValue(QStringLiteral("Ragione_sociale"), QStringLiteral("BAR SPORT"));
        m_shops->post();
        QCOMPARE(inserted.size(), 1);
        // Argument 1 of rowsInserted is the first new row: BAR SPORT sorts between BAR ROMA and
        // CAFFE NAPOLI, at row 1.
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(names(), (QStringList{"BAR ROMA", "BAR SPORT", "CAFFE NAPOLI", "L'ARTE SRL"}));

        m_shops->edit(); // a new name moves the row
        m_shops->setValue(QStringLiteral("Ragione_sociale"), QStringLiteral("ZZ BAR"));
        m_shops->post();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 2);
        // The new name moves the row to the end, which counts as one row removed and one inserted,
        // not a reset.
        QCOMPARE(names(), (QStringList{"BAR ROMA", "CAFFE NAPOLI", "L'ARTE SRL", "ZZ BAR"}));

        repainted.clear();
        m_shops->edit(); // another field: the row stays and is repainted
        m_shops->setValue(QStringLiteral("Comune"), QStringLiteral("MILANO"));
        m_shops->post();
        QCOMPARE(inserted.size(), 2);
        QVERIFY(!repainted.isEmpty());
        // ZZ BAR is row 3, and its new town shows there with no row moved.
        QCOMPARE(model.index(3, 1).data().toString(), QStringLiteral("MILANO"));

        m_shops->first();
        m_shops->remove();
        QCOMPARE(removed.size(), 2);
        // first() is BAR ROMA; its removal is reported at row 0, with no reset.
        QCOMPARE(removed.at(1).at(1).toInt(), 0);
        QCOMPARE(reset.size(), 0);

        {
            // While the scope is open, posts send no rowsInserted; the count stays at 2.
            engine::BulkScope scope;
            for (int id = 20; id < 23; ++id) {
                m_shops->append();
                m_shops->setValue(QStringLiteral("Id_esercizio"), id);
                m_shops->setValue(QStringLiteral("Ragione_sociale"), QStringLiteral("NUOVO %1").arg(id));
                m_shops->post();
            }
            QCOMPARE(inserted.size(), 2);
        }
        QCOMPARE(reset.size(), 1);
        // When the scope ends, one reset brings the model to 3 remaining rows plus 3 new ones, 6.
        QCOMPARE(model.rowCount(), 6);

        auto other = openTable(QStringLiteral("esercizio"));
        other->append();
        other->setValue(QStringLiteral("Id_esercizio"), 30);
        other->setValue(QStringLiteral("Ragione_sociale"), QStringLiteral("ALTRA FINESTRA"));
        other->post();
        // A post from another cursor reaches the model only later, so QTRY_COMPARE keeps
        // processing events until the seventh row appears.
        QTRY_COMPARE(model.rowCount(), 7);
        // "ALTRA FINESTRA" sorts before every other name, so it is the first row.
        QCOMPARE(names().first(), QStringLiteral("ALTRA FINESTRA"));
    }

    // The cells draw the grid's lines themselves: every cell, a coloured row's and one shown through
    // its column's own text among them, has its right and bottom lines, and an editor leaves them.
    void theGridsLinesFrameEveryCell()
    {
        DBGrid grid;
        grid.setDataSource(m_shopSource.get());
        GridColumn town{QStringLiteral("Comune"), QStringLiteral("Comune")};
        // The column shows its text in lower case while the stored value stays "MILANO", so the
        // check below sees "milano".
        town.shownAs = [](const QString &text) { return text.toLower(); };
        grid.setColumns({{QStringLiteral("Ragione_sociale"), QStringLiteral("Ragione sociale")}, town});
        grid.setRowColor([](const Table &table, int row) {
            return table.valueAt(row, QStringLiteral("Comune")).toString() == QLatin1String("MILANO") ? QColor(Qt::darkMagenta) : QColor();
        });
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.model()->index(1, 1).data().toString(), QStringLiteral("milano"));
        QStyleOptionViewItem option;
        option.initFrom(&grid);
        // The line colour comes from the style in use, so the pixel checks hold for any style.
        const QColor line = QColor::fromRgba(QRgb(grid.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &grid)));
        const QImage shown = grid.viewport()->grab().toImage();
        for (int row = 0; row < 3; ++row) {
            const int top = grid.rowViewportPosition(row), bottom = top + grid.rowHeight(row) - 1;
            for (int column = 0; column < 2; ++column) {
                const int left = grid.columnViewportPosition(column), right = left + grid.columnWidth(column) - 1;
                // Inside each cell, the rightmost pixel column and the bottom pixel row must be
                // the line colour.
                QCOMPARE(shown.pixelColor(right, (top + bottom) / 2), line);
                QCOMPARE(shown.pixelColor(left + 2, bottom), line);
                const QRect cell = grid.visualRect(grid.model()->index(row, column));
                // Each cell's rect stops one pixel short of its right and bottom lines, so an
                // editor opened there does not cover them.
                QCOMPARE(cell, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
            }
        }
        // x 2 inside row 1, the MILANO row in stored order, shows the row's background and not a
        // line.
        QCOMPARE(shown.pixelColor(2, grid.rowViewportPosition(1) + 2), QColor(Qt::darkMagenta));
    }

    void anEditableGridPostsEachCellLeft_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("message"); // how the message shown begins; empty: none
        QTest::newRow("text, Enter") << "Dir_backup" << "/mnt/copie" << int(Qt::Key_Return) << QVariant(QStringLiteral("/mnt/copie")) << "";
        // Esc drops the typing, so the field keeps what it held before, which the test expects to
        // be an empty text.
        QTest::newRow("text, Esc") << "Dir_backup" << "/mnt/copie" << int(Qt::Key_Escape) << QVariant(QStringLiteral("")) << "";
        QTest::newRow("date") << "Impbck_ultimadata" << "01022021" << int(Qt::Key_Return) << QVariant(QDate(2021, 2, 1)) << "";
        // A refused value is not stored: the field stays unset and a message is shown that begins
        // as given.
        QTest::newRow("no such date") << "Impbck_ultimadata" << "31022021" << int(Qt::Key_Return) << QVariant() << "Data non valida";
        QTest::newRow("not a number") << "Salto" << "x" << int(Qt::Key_Return) << QVariant() << "Valore non valido";
    }
    void anEditableGridPostsEachCellLeft()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, message);
        DBGrid grid;
        grid.setDataSource(m_settingsSource.get());
        grid.setColumns({{QStringLiteral("Dir_backup"), QStringLiteral("Cartella")},
                         {QStringLiteral("Impbck_ultimadata"), QStringLiteral("Ultima copia")},
                         {QStringLiteral("Salto"), QStringLiteral("Salto")}});
        // Finds the column of the field being edited: Dir_backup is 0, Salto is 2, and the date is
        // 1.
        const int column = field == QLatin1String("Dir_backup") ? 0 : field == QLatin1String("Salto") ? 2 : 1;
        const QModelIndex cell = grid.model()->index(0, column);
        // A grid is read-only until setEditable(true).
        QVERIFY(!(grid.model()->flags(cell) & Qt::ItemIsEditable));
        grid.setEditable(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        grid.edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(cell));
        QVERIFY(editor);
        // Clears the cell and moves to its start, as for DBDateEdit, so a date fills from the day.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        editor->home(false);
        QTest::keyClicks(editor, typed);
        // Typing in the cell editor alone puts the row into Edit.
        QCOMPARE(m_settings->state(), TableState::Edit);
        QTest::keyClick(editor, Qt::Key(key));

        // The view commits after the editor has had the key.
        QTRY_COMPARE(m_settings->state(), TableState::Browse);
        // Once the key has been handled, the editor is closed.
        QVERIFY(!grid.indexWidget(cell));
        QCOMPARE(m_settings->value(field), stored);
        // A new cursor reads the value back from the table, so the value was posted and not only
        // held in the edit buffer.
        QCOMPARE(openTable(QStringLiteral("impostazioni"))->value(field), stored);
        QCOMPARE(Messages::shown().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(Messages::shownTexts().constFirst().startsWith(message), qPrintable(Messages::shownTexts().constFirst()));
    }

    void tabLeavesTheGrid_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }
    void tabLeavesTheGrid()
    {
        QFETCH(bool, backwards);
        QDialog window;
        auto *before = new QLineEdit(&window);
        auto *grid = new DBGrid(&window);
        auto *after = new QLineEdit(&window);
        grid->setDataSource(m_shopSource.get());
        grid->setColumns({{QStringLiteral("Ragione_sociale"), QStringLiteral("Ragione sociale")},
                          {QStringLiteral("Comune"), QStringLiteral("Comune")}});
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(grid), static_cast<QWidget *>(after)})
            layout->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        grid->setFocus();
        // Tab and Shift+Tab leave the grid for the next or previous field instead of moving
        // between its cells.
        QTest::keyClick(grid, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), backwards ? before : after);
        // The grid's current cell is still the first one after the focus has gone.
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, 0));
    }

    void enterMovesToTheNextFieldAndFunctionKeysClickVisibleButtons()
    {
        QDialog window;
        // Two pages in a stack: a list page with "Nuovo" and an entry page with two fields and the
        // default button "OK".
        auto *pages = new QStackedWidget(&window);
        auto *list = new QWidget(pages);
        auto *newButton = new QPushButton(QStringLiteral("Nuovo"), list);
        new QVBoxLayout(list);
        list->layout()->addWidget(newButton);
        auto *entry = new QWidget(pages);
        auto *first = new QLineEdit(entry);
        auto *second = new QLineEdit(entry);
        auto *ok = new QPushButton(QStringLiteral("OK"), entry);
        ok->setDefault(true);
        new QVBoxLayout(entry);
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second), static_cast<QWidget *>(ok)})
            entry->layout()->addWidget(w);
        pages->addWidget(list);
        pages->addWidget(entry);
        new QVBoxLayout(&window);
        window.layout()->addWidget(pages);
        // Only the entry page gets Enter-to-next-field.
        ui::enterMovesToNextField(entry);
        ui::setUpperCase(first);
        QSignalSpy newClicks(newButton, &QPushButton::clicked);
        QSignalSpy okClicks(ok, &QPushButton::clicked);
        // F8 is bound on the whole window to the "Nuovo" button.
        ui::bindFunctionKey(&window, Qt::Key_F8, newButton);

        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The list page is shown, so F8 reaches its button.
        QTest::keyClick(&window, Qt::Key_F8);
        QCOMPARE(newClicks.size(), 1);

        pages->setCurrentWidget(entry);
        first->setFocus();
        QTest::keyClicks(first, "via roma");
        QCOMPARE(first->text(), QStringLiteral("VIA ROMA"));
        // Return goes to the next field; it neither presses the default "OK" nor closes the
        // dialog.
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY(second->hasFocus());
        QCOMPARE(okClicks.size(), 0);
        QVERIFY(window.isVisible());
        // A button on a page not shown cannot be reached by its key.
        QTest::keyClick(&window, Qt::Key_F8);
        QCOMPARE(newClicks.size(), 1);
    }

    void anotherWindowComingUpDoesNotLeaveTheEdit()
    {
        QDialog window;
        auto *edit = new DBEdit(&window);
        edit->bind(m_shopSource.get(), QStringLiteral("Comune"));
        auto *other = new QLineEdit(&window);
        new QVBoxLayout(&window);
        window.layout()->addWidget(edit);
        window.layout()->addWidget(other);
        QDialog zoom;
        window.show();
        // A second window is shown, then the first is made active again, so the edit can get the
        // focus.
        zoom.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        // The typed letters follow the stored "ROMA", giving "ROMAROM".
        QTest::keyClicks(edit, "ROM");

        // A partial name typed before a zoom comes up is not yet the field's value.
        QApplication::setActiveWindow(&zoom);
        QVERIFY(!edit->hasFocus());
        // Losing the focus to another window does not write the text, so the field still holds
        // "ROMA".
        QCOMPARE(m_shops->asString(QStringLiteral("Comune")), QStringLiteral("ROMA"));
        QApplication::setActiveWindow(&window);
        QCOMPARE(edit->text(), QStringLiteral("ROMAROM"));
        other->setFocus();
        // Moving to another field of the same window writes the text that was typed.
        QCOMPARE(m_shops->asString(QStringLiteral("Comune")), QStringLiteral("ROMAROM"));
    }

    void enterFollowsItsChainAndPressesTheButtonAtItsEnd()
    {
        QDialog window;
        auto *first = new QLineEdit(&window);
        auto *aside = new QPushButton(QStringLiteral("Cerca"), &window);
        auto *second = new QLineEdit(&window);
        auto *ok = new QPushButton(QStringLiteral("OK"), &window);
        new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{first, aside, second, ok})
            window.layout()->addWidget(w);
        ui::enterMovesToNextField(&window);
        // The chain goes first, second, ok and skips "Cerca"; the window-wide rule is still set.
        ui::enterMovesAlong({first, second, ok});
        QSignalSpy asideClicks(aside, &QPushButton::clicked);
        QSignalSpy okClicks(ok, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(aside->hasFocus()); // Tab still reaches the button beside the field
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY(second->hasFocus());
        // Enter on the keypad counts as Return.
        QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
        // Reaching the button by Enter only gives it the focus; it does not click it.
        QVERIFY(ok->hasFocus());
        QCOMPARE(okClicks.size(), 0);
        // Return on the last link of the chain clicks the button, once; "Cerca" is never clicked.
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(okClicks.size(), 1);
        QCOMPARE(asideClicks.size(), 0);
        // Shift+Enter is not Enter.
        first->setFocus();
        // Enter with Shift does not move the focus.
        QTest::keyClick(first, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(first->hasFocus());
    }

    void aRowsColoursAreAskedOnceUntilItChanges()
    {
        m_shops->setIndexName(QStringLiteral("rs_index")); // BAR ROMA, CAFFE NAPOLI, L'ARTE SRL (MILANO)
        DBGrid grid;
        grid.setDataSource(m_shopSource.get());
        grid.setColumns({{QStringLiteral("Ragione_sociale"), QStringLiteral("Ragione sociale")},
                         {QStringLiteral("Comune"), QStringLiteral("Comune")}});
        int asked = 0;
        // Counts the calls, to show that a row's colour is cached.
        grid.setRowColor([&asked](const Table &table, int row) {
            ++asked;
            return table.valueAt(row, QStringLiteral("Comune")).toString() == QLatin1String("MILANO") ? QColor(Qt::darkMagenta) : QColor();
        });
        TableModel *model = grid.tableModel();
        const auto colour = [model](int row) { return model->index(row, 1).data(Qt::BackgroundRole).value<QColor>(); };
        // Zeroed so that only the calls made by the data() checks below are counted.
        asked = 0;
        for (int column : {0, 1}) {
            QCOMPARE(model->index(2, column).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::darkMagenta));
            QCOMPARE(model->index(2, column).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        }
        // Four lookups, background and foreground in two columns, of row 2 (L'ARTE SRL, in MILANO)
        // ask the rule once. The white text is derived from that one answer.
        QCOMPARE(asked, 1);

        // A value typed into the row, and a row inserted before it, give it its colour again.
        m_shops->last();
        m_shops->edit();
        // A value typed into the row makes the colour be asked again at once: ROMA has none.
        m_shops->setValue(QStringLiteral("Comune"), QStringLiteral("ROMA"));
        QVERIFY(!colour(2).isValid());
        m_shops->cancel();
        // After cancel the stored MILANO colours the row again.
        QCOMPARE(colour(2), QColor(Qt::darkMagenta));
        m_shops->append();
        m_shops->setValue(QStringLiteral("Ragione_sociale"), QStringLiteral("AAA PRIMO"));
        // "AAA PRIMO" sorts first, so L'ARTE SRL moves to row 3 and keeps its colour, while row 2,
        // now CAFFE NAPOLI, has none.
        m_shops->post();
        QVERIFY(!colour(2).isValid());
        QCOMPARE(colour(3), QColor(Qt::darkMagenta));
    }

    void leavingAnAreaIsNotGoingToItsPopupOrAnotherWindow()
    {
        QDialog window;
        auto *area = new QWidget(&window);
        auto *list = new QComboBox(area);
        list->addItems({QStringLiteral("A"), QStringLiteral("B")});
        auto *inside = new QLineEdit(area);
        auto *areaLayout = new QVBoxLayout(area);
        areaLayout->addWidget(list);
        areaLayout->addWidget(inside);
        auto *outside = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(area);
        layout->addWidget(outside);
        int left = 0;
        // The callback counts each time the focus leaves the area.
        ui::whenLeft(area, [&left] { ++left; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        list->setFocus();
        inside->setFocus();
        list->setFocus();
        // Moves within the area, and the combo's popup opening and closing, do not count as
        // leaving.
        list->showPopup();
        list->hidePopup();
        QCOMPARE(left, 0);
        outside->setFocus();
        // Only a move to a field outside the area counts, once.
        QCOMPARE(left, 1);

        // A message or another window takes the focus and gives it back.
        inside->setFocus();
        QDialog other;
        auto *otherEdit = new QLineEdit(&other);
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        otherEdit->setFocus();
        // Another window took the focus and closed; when the first window is active again, the
        // focus is back in "inside" and nothing was counted.
        other.close();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), inside);
        QCOMPARE(left, 1);
        outside->setFocus();
        QCOMPARE(left, 2);
    }

    void closeGuardRefusesTheFrameButNotTheCommands()
    {
        QDialog window;
        QString refusal = QStringLiteral("Per uscire dalla finestra usare i tasti opportuni");
        // The guard is a child of the window; while its function returns a non-empty text, that
        // text is the refusal.
        new CloseGuard(&window, [&refusal] { return refusal; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(!window.close());
        // Both the frame's close and Esc are refused; after the two, the test expects a single
        // message with the refusal.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        QCOMPARE(Messages::shownTexts(), QStringList{refusal});
        // accept() still closes the window: the guard stops only the frame and Esc.
        window.accept();
        QVERIFY(!window.isVisible());

        // While the window gives no refusal, the frame and Esc close it as usual.
        refusal.clear();
        window.show();
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        window.show();
        QVERIFY(window.close());
        // The closes that were allowed showed no message: the count is still the one from the
        // refusal.
        QCOMPARE(Messages::shown().size(), 1);
    }
};

QTEST_MAIN(tst_DataWidgets)
#include "tst_datawidgets.moc"
