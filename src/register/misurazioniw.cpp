/*
 * Shows the measurement register `dm->Tabmisurazioni` in one window with two pages. The list page
 * holds a grid, an optional side panel of extra fields, search, filter and print tabs, and a
 * floating panel for the next check date. The entry page holds widgets bound to
 * `dm->dsmisurazioni`, so they edit the table's current row. The constructor builds both pages and
 * then subscribes to table signals, so the row count and the brand and logotype boxes follow the
 * table. `FormShow` fills the template, type and city lists and opens the separate shop, model and
 * technician tables that the lookups and the technician list read. New and Edit move to the entry
 * page through `startEntry`; OK checks the dates and the required texts before `storeEntry`.
 */
#include "register/misurazioniw.h"

#include "ground/messages.h"
#include "ground/state.h"
#include "data/ignoringfailures.h"
#include "data/tdm.h"
#include "registries/eserciziow.h"
#include "registries/misuratoriw.h"
#include "registries/zoom_comuniw.h"
#include "ui/datefield.h"
#include "ui/dbcheckbox.h"
#include "ui/dbcombobox.h"
#include "ui/dbdateedit.h"
#include "ui/dbedit.h"
#include "ui/dbgrid.h"
#include "ui/dblookupcombobox.h"
#include "ui/keyhelpers.h"
#include "ui/radiogroup.h"
#include "ui/reportwindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TMisurazioniForm *MisurazioniForm = nullptr;

using engine::Table;
using verifications::RowMark;
using verifications::SearchItem;

namespace {

// A malformed logotype on purple with white text; a malformed serial number on a lighter purple with
// blue text dark enough to be read on it.
const QColor Purple(0x80, 0x00, 0x80);
const QColor LightPurple(0xD8, 0xB4, 0xF0);
const QColor Blue(0x00, 0x00, 0xA0);
// Used only as the text colour of rows whose mark is `Incomplete` or `Negative`.
const QColor Red(0xFF, 0x00, 0x00);

// Shown by `Button1Click` when any required text, trimmed, is empty; the row stays in editing so
// the user can finish it.
const QString Incomplete = QStringLiteral("Per confermare è necessario inserire tutti i valori nei campi");
// Shown by `SpeedButton27Click` only when no layout is loaded and `userTemplateProblem` reports
// nothing.
const QString NoUserTemplate = QStringLiteral("Nessuna stampa caricata: scegliere la stampa desiderata");

// Maps a `ShownMessage` to a dialog: the `Warning` kind gets a warning, and every other kind gets
// a plain message.
void showMessage(const ShownMessage &message)
{
    if (message.kind == MessageKind::Warning)
        Messages::warning(message.text);
    else
        Messages::plain(message.text);
}

// The label is right-aligned so that, in the grid layouts of the period tab and the extra fields
// group, each caption sits against its field.
QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QComboBox *comboBox(const char *objectName, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(objectName));
    return combo;
}

// All three bound helpers attach to `dm->dsmisurazioni`, so the widget shows and edits the field
// of whatever row the register is on.
DBEdit *boundEdit(const char *objectName, const QString &field, QWidget *parent)
{
    auto *edit = new DBEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->bind(dm->dsmisurazioni, field);
    return edit;
}

DBDateEdit *boundDate(const char *objectName, const QString &field, QWidget *parent)
{
    auto *edit = new DBDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->bind(dm->dsmisurazioni, field);
    // Without a cap, a date edit inside a form layout stretches to the full column width.
    edit->setMaximumWidth(120);
    return edit;
}

DBCheckBox *boundCheck(const char *objectName, const QString &text, const QString &field, QWidget *parent)
{
    auto *check = new DBCheckBox(text, parent);
    check->setObjectName(QString::fromLatin1(objectName));
    check->bind(dm->dsmisurazioni, field);
    return check;
}

// Points the given `Table` at the application data directory, table name and index, then opens it.
// The open runs inside `ignoringFailures`, so a failed open does not leave `openCopy` and later
// copies are still tried.
void openCopy(Table &table, const QString &name, const QString &index)
{
    table.setDirectory(appState().dataDir());
    table.setTableName(name);
    table.setIndexName(index);
    ignoringFailures([&] { table.open(); });
}

} // namespace

// Both pages are built before any signal is connected, so `showRowCount` and `showModel` cannot
// run before `m_rowCount`, `m_brand` and `m_logotype` exist.
TMisurazioniForm::TMisurazioniForm(QWidget *parent)
    : RegistryWindow("MisurazioniForm", QStringLiteral("Elenco interventi:"), {1200, 760}, parent),
      m_shopSource(&m_shops), m_modelSource(&m_models), m_technicianSource(&m_technicianList),
      m_prints(*dm)
{
    buildListPage();
    buildEntryPage();

    Table *table = dm->Tabmisurazioni;
    // Insertions and removals change the record count shown in `m_rowCount`.
    for (auto signal : {&Table::rowInserted, &Table::rowRemoved})
        connect(table, signal, this, &TMisurazioniForm::showRowCount);
    // Bulk changes, opening and closing can also change the count, so they refresh it too.
    for (auto signal : {&Table::rowsChanged, &Table::opened, &Table::closed})
        connect(table, signal, this, &TMisurazioniForm::showRowCount);
    connect(table, &Table::fieldChanged, this, [this](const QString &field) {
        // Only a change of `Id_ms` refreshes the brand and logotype boxes; the comparison ignores
        // case, so `ID_MS` counts as well.
        if (field.compare(QLatin1String("Id_ms"), Qt::CaseInsensitive) == 0)
            showModel();
    });
    // Moving to another row or changing state (for example after a cancel) can change `marchio_ms`
    // and `logotipo_ms` without any field signal, so both reshow them.
    connect(table, &Table::currentChanged, this, &TMisurazioniForm::showModel);
    connect(table, &Table::stateChanged, this, &TMisurazioniForm::showModel);
}

// --- The list page.

void TMisurazioniForm::buildListPage()
{
    auto *page = new QWidget(this);

    // The main grid follows `dsmisurazioni`, so selecting a row here makes it the row the entry
    // page, the side panel and the prints read.
    m_grid = new DBGrid(page);
    m_grid->setObjectName(QStringLiteral("RxDBGrid1"));
    m_grid->setDataSource(dm->dsmisurazioni);
    m_grid->setColumns({{QStringLiteral("Matricola_ms"), {}, 100},
                        {QStringLiteral("Tipo_intervento"), {}, 100},
                        {QStringLiteral("ragione_sociale"), QStringLiteral("Ragione Sociale"), 240},
                        {QStringLiteral("partita_iva"), {}, 100},
                        {QStringLiteral("cogn_nome"), {}, 160},
                        {QStringLiteral("Data_ini"), {}, 84},
                        {QStringLiteral("Data_fine"), {}, 84},
                        {QStringLiteral("data_nuova_verifica"), QStringLiteral("Data prossima Verifica"), 150},
                        {QStringLiteral("Esito"), {}, 50},
                        {QStringLiteral("marchio_ms"), {}, 120},
                        {QStringLiteral("denominazione_ms"), {}, 130},
                        {QStringLiteral("logotipo_ms"), {}, 80},
                        {QStringLiteral("CAP"), {}, 56},
                        {QStringLiteral("COMUNE"), {}, 160},
                        {QStringLiteral("INDIRIZZO"), {}, 220},
                        {QStringLiteral("PROVINCIA"), {}, 0}});
    // Purple: the meter is not identified as it should be; red text: the row is incomplete or negative.
    m_grid->setRowColor([](const Table &table, int row) {
        // The mark is computed per painted row; rows that are neither kind of malformed get an
        // invalid `QColor`, which leaves the grid's own background.
        const RowMark mark = verifications::rowMark(table, row);
        return mark == RowMark::MalformedLogotype ? Purple : mark == RowMark::MalformedSerial ? LightPurple : QColor();
    });
    connect(m_grid, &DBGrid::titleClicked, this, &TMisurazioniForm::RxDBGrid1TitleClick);
    // Marks the title of `OwnOrderColumn` as the ordering column before any title has been
    // clicked; `RxDBGrid1TitleClick` replaces the mark once another order is applied.
    m_grid->showOrder(verifications::OwnOrderColumn);
    m_grid->setRowTextColor([](const Table &table, int row) {
        // `MalformedLogotype` rows fall to the default case here, so only their background is set
        // by this file.
        switch (verifications::rowMark(table, row)) {
        case RowMark::MalformedSerial:
            return Blue;
        case RowMark::Incomplete:
        case RowMark::Negative:
            return Red;
        default:
            return QColor();
        }
    });

    // The menu is parented to the grid, so it is destroyed with it.
    auto *popup = new QMenu(m_grid);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *toggleExtra = popup->addAction(QStringLiteral("Mostra informazioni aggiuntive"));
    toggleExtra->setObjectName(QStringLiteral("Aggiungiinformazioniaggiuntive1"));
    popup->addSeparator();
    QAction *nextVerification = popup->addAction(QStringLiteral("Data prossima Verifica..."));
    nextVerification->setObjectName(QStringLiteral("DataprossimaVerifica1"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, popup,
            [this, popup](const QPoint &at) { popup->popup(m_grid->viewport()->mapToGlobal(at)); });

    QWidget *side = buildSidePanel();

    // Made in the order Tab walks them.
    QPushButton *newButton = command("SpeedButton1", QStringLiteral("Nuovo /F8"), page, &TMisurazioniForm::SpeedButton1Click);
    QPushButton *editButton = command("SpeedButton2", QStringLiteral("Modifica /F9"), page, &TMisurazioniForm::SpeedButton2Click);
    QPushButton *deleteButton = command("SpeedButton3", QStringLiteral("elimina"), page, &TMisurazioniForm::SpeedButton3Click);
    QPushButton *detail = command("SpeedButton5", QStringLiteral("dettaglio verifica"), page, &TMisurazioniForm::SpeedButton5Click);
    m_rowCount = new QLabel(page);
    m_rowCount->setObjectName(QStringLiteral("Label1"));
    m_showExtra = new QCheckBox(QStringLiteral("Mostra informazioni aggiuntive"), page);
    m_showExtra->setObjectName(QStringLiteral("CheckBox1"));
    connect(m_showExtra, &QCheckBox::toggled, this, &TMisurazioniForm::CheckBox1Click);
    // The menu item toggles the checkbox rather than the panel, so `CheckBox1Click` runs through
    // `toggled` and the box and the panel never disagree.
    connect(toggleExtra, &QAction::triggered, m_showExtra, &QCheckBox::toggle);
    QPushButton *close = command("SpeedButton4", QStringLiteral("chiudi"), page, &TMisurazioniForm::SpeedButton4Click);
    // Built with the window as parent, then moved to the page so it lives and is laid out with the
    // list page.
    m_printArea = buildPrintArea();
    m_printArea->setParent(page);

    auto *top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addWidget(side);
    auto *commands = new QHBoxLayout;
    for (QWidget *widget : std::initializer_list<QWidget *>{newButton, editButton, deleteButton, detail})
        commands->addWidget(widget);
    commands->addSpacing(24);
    commands->addWidget(m_rowCount);
    commands->addStretch();
    commands->addWidget(m_showExtra);
    commands->addSpacing(24);
    commands->addWidget(close);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top, 1);
    layout->addLayout(commands);
    layout->addWidget(m_printArea);

    // The panel is a child of the page but is not placed in any layout, so it floats above the
    // grid where `DataprossimaVerifica1Click` puts it.
    buildNextVerificationPanel(page);
    connect(nextVerification, &QAction::triggered, this, &TMisurazioniForm::DataprossimaVerifica1Click);

    addPage("TabSheet1", page, PageKind::List, m_grid);
    // The window sees the keys first; on the entry page the two buttons are not shown, so the keys
    // cannot store the row being entered without the checks of "OK".
    ui::bindFunctionKey(this, Qt::Key_F8, newButton);
    ui::bindFunctionKey(this, Qt::Key_F9, editButton);
}

QWidget *TMisurazioniForm::buildSidePanel()
{
    m_sidePanel = new QGroupBox(QStringLiteral("Informazioni aggiuntive:"), this);
    m_sidePanel->setObjectName(QStringLiteral("Panel2"));
    // The width is fixed so that showing or hiding the panel only widens or narrows the grid,
    // which has stretch 1 in `top`.
    m_sidePanel->setFixedWidth(300);
    auto *form = new QFormLayout(m_sidePanel);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const struct {
        const char *caption;
        const char *field;
    } texts[] = {{"N_azzeramenti", "n_azzeramenti"}, {"Importo", "importo"}, {"Referente", "Referente"},
                 {"Telefono", "Telefono"}, {"Cellulare", "cellulare"}, {"Note1", "note1"}, {"Note2", "note2"},
                 {"note3", "note3"}};
    // The counter runs across both loops: the eight texts become `DBText1`…`DBText8`, the three
    // checks `DBText9`…`DBText11`, and the date below is named `DBText12` by hand.
    int number = 1;
    const auto add = [&](QWidget *field, const QString &label) {
        // Every field in the side panel is read-only; it only shows the current row, and changes
        // go through the entry page.
        ui::setFieldReadOnly(field, true);
        form->addRow(label, field);
    };
    for (const auto &text : texts) {
        const QByteArray name = "DBText" + QByteArray::number(number++);
        add(boundEdit(name.constData(), QString::fromLatin1(text.field), m_sidePanel), QString::fromLatin1(text.caption));
    }
    const struct {
        const char *caption;
        const char *field;
    } checks[] = {{"Ivato", "ivato"}, {"Pagato_sn", "pagato"}, {"Fatturato_sn", "fatturato"}};
    for (const auto &check : checks) {
        const QByteArray name = "DBText" + QByteArray::number(number++);
        add(boundCheck(name.constData(), {}, QString::fromLatin1(check.field), m_sidePanel), QString::fromLatin1(check.caption));
    }
    add(boundDate("DBText12", QStringLiteral("Promemoria"), m_sidePanel), QStringLiteral("Promemoria"));

    m_templates = comboBox("ComboBox6", m_sidePanel);
    // `activated` fires only on a user's choice, not on `setCurrentIndex`, so `fillTemplates` must
    // call `ComboBox6Change` itself to load its preselected layout.
    connect(m_templates, &QComboBox::activated, this, &TMisurazioniForm::ComboBox6Chosen);
    form->addRow(new QLabel(QStringLiteral("Seleziona la stampa desiderata:"), m_sidePanel));
    form->addRow(m_templates);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(command("SpeedButton27", QStringLiteral("stampa"), m_sidePanel, &TMisurazioniForm::SpeedButton27Click));
    buttons->addWidget(command("SpeedButton28", QStringLiteral("Edita report"), m_sidePanel, &TMisurazioniForm::SpeedButton28Click));
    form->addRow(buttons);
    return m_sidePanel;
}

QTabWidget *TMisurazioniForm::buildPrintArea()
{
    auto *area = new QTabWidget(this);
    area->setObjectName(QStringLiteral("PageControl2"));
    // The fixed height keeps the grid the only part of the page that grows with the window.
    area->setFixedHeight(196);
    // Kept in a member so that `FormShow` can bring this tab to the front each time the window is
    // shown.
    m_searchTab = buildSearchTab();
    area->addTab(m_searchTab, QStringLiteral("Ricerca NUOVA VERSIONE"));
    area->addTab(buildPeriodTab(), QStringLiteral("Stampe per periodo"));
    area->addTab(buildShopTab(), QStringLiteral("Stampe scheda ditta"));
    area->addTab(buildOutcomeTab(), QStringLiteral("Stampa per esito  o tipo intervento"));
    area->addTab(buildTechnicianTab(), QStringLiteral("Stampa per tecnico"));
    return area;
}

QWidget *TMisurazioniForm::buildSearchTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheet3"));
    m_searchBy = new RadioGroup(QStringLiteral("RICERCA PER:"), tab);
    m_searchBy->setObjectName(QStringLiteral("RadioGroup3"));
    // The item index is cast straight to `SearchItem` in the find, filter and visibility handlers,
    // so the order of these five captions must match that enum.
    m_searchBy->setItems({QStringLiteral("Ragione Sociale"), QStringLiteral("Partita IVA"), QStringLiteral("Matricola"),
                          QStringLiteral("Tipo intervento"), QStringLiteral("Trimestre")});
    m_searchBy->setItemIndex(0);
    connect(m_searchBy, &RadioGroup::itemChosen, this, &TMisurazioniForm::RadioGroup3Click);
    m_searchText = new QLineEdit(tab);
    m_searchText->setObjectName(QStringLiteral("Edit1"));
    // Typed text is forced to upper case, the form in which the search and filter calls receive
    // it.
    ui::setUpperCase(m_searchText);
    m_searchTypes = comboBox("ComboBox3", tab);
    connect(m_searchTypes, &QComboBox::activated, this, &TMisurazioniForm::ComboBox3Change);
    m_quarters = comboBox("ComboBox5", tab);
    // The chosen quarter is not searched directly; `ComboBox5Change` copies it into
    // `m_searchText`, which TROVA and FILTRA read.
    m_quarters->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    connect(m_quarters, &QComboBox::activated, this, &TMisurazioniForm::ComboBox5Change);
    QPushButton *find = command("LbSpeedButton1", QStringLiteral("TROVA"), tab, &TMisurazioniForm::LbSpeedButton1Click);
    QPushButton *filter = command("LbSpeedButton3", QStringLiteral("FILTRA"), tab, &TMisurazioniForm::LbSpeedButton3Click);
    QPushButton *all = command("LbSpeedButton2", QStringLiteral("tutti"), tab, &TMisurazioniForm::LbSpeedButton2Click);

    auto *inputs = new QVBoxLayout;
    // All three inputs get the same width because `RadioGroup3Click` shows exactly one of them at
    // a time in the same column.
    for (QWidget *input : std::initializer_list<QWidget *>{m_searchText, m_searchTypes, m_quarters}) {
        input->setFixedWidth(320);
        inputs->addWidget(input);
    }
    inputs->addStretch();
    auto *buttons = new QVBoxLayout;
    for (QWidget *button : std::initializer_list<QWidget *>{find, filter, all})
        buttons->addWidget(button);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(tab);
    layout->addWidget(m_searchBy);
    layout->addSpacing(12);
    layout->addLayout(inputs);
    layout->addLayout(buttons);
    layout->addStretch();
    return tab;
}

QWidget *TMisurazioniForm::buildPeriodTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheet4"));
    m_from = new DateField(tab);
    m_from->setObjectName(QStringLiteral("DateEdit1"));
    m_to = new DateField(tab);
    m_to->setObjectName(QStringLiteral("DateEdit2"));
    m_periodBy = new RadioGroup({}, tab);
    m_periodBy->setObjectName(QStringLiteral("RadioGroup1"));
    m_periodBy->setItems({QStringLiteral("Data inizio"), QStringLiteral("data fine")});
    // `period()` passes `itemIndex() == 0` as its flag, so this default (index 1) selects by end
    // date rather than start date.
    m_periodBy->setItemIndex(1);
    // Filled in `FormShow`, with `TUTTI` as the first and preselected entry.
    m_cities = comboBox("ComboBox2", tab);
    m_cities->setMinimumWidth(240);
    // Filled in `fillTypeLists` with bare type codes after a leading empty entry, so no type is
    // the first choice.
    m_periodTypes = comboBox("ComboBox4", tab);

    auto *form = new QGridLayout;
    form->addWidget(fieldLabel(QStringLiteral("dal:"), tab), 0, 0);
    form->addWidget(m_from, 0, 1);
    form->addWidget(fieldLabel(QStringLiteral("al:"), tab), 1, 0);
    form->addWidget(m_to, 1, 1);
    form->addWidget(fieldLabel(QStringLiteral("citta:"), tab), 0, 2);
    form->addWidget(m_cities, 0, 3);
    form->addWidget(fieldLabel(QStringLiteral("Tipo intervento"), tab), 1, 2);
    form->addWidget(m_periodTypes, 1, 3, Qt::AlignLeft);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(command("SpeedButton7", QStringLiteral("elenco dal..al.."), tab, &TMisurazioniForm::SpeedButton7Click));
    buttons->addWidget(command("SpeedButton14", QStringLiteral("elenco dal..al..(compresso)"), tab, &TMisurazioniForm::SpeedButton14Click));
    buttons->addStretch();
    auto *layout = new QHBoxLayout(tab);
    layout->addLayout(form);
    layout->addWidget(m_periodBy, 0, Qt::AlignTop);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addStretch();
    return tab;
}

QWidget *TMisurazioniForm::buildShopTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheet5"));
    m_shopId = new QLineEdit(tab);
    m_shopId->setObjectName(QStringLiteral("Edit3"));
    m_shopId->setFixedWidth(80);
    // The id is never typed; `Edit2Change` and `SpeedButton9Click` fill it from the shop name.
    ui::setFieldReadOnly(m_shopId, true);
    m_shopName = new QLineEdit(tab);
    m_shopName->setObjectName(QStringLiteral("Edit2"));
    m_shopName->setMinimumWidth(360);
    ui::setUpperCase(m_shopName);
    // Every keystroke in the name repeats the lookup, so the id always belongs to the exact text
    // now in the box, or is empty.
    connect(m_shopName, &QLineEdit::textChanged, this, &TMisurazioniForm::Edit2Change);
    QPushButton *choose = command("SpeedButton9", QStringLiteral("Sel. Esercizio"), tab, &TMisurazioniForm::SpeedButton9Click);
    auto *row = new QHBoxLayout;
    row->addWidget(m_shopId);
    row->addWidget(m_shopName);
    row->addWidget(choose);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(row);
    layout->addWidget(command("SpeedButton11", QStringLiteral("stampa scheda ditta"), tab, &TMisurazioniForm::SpeedButton11Click), 0, Qt::AlignLeft);
    layout->addStretch();
    return tab;
}

QWidget *TMisurazioniForm::buildOutcomeTab()
{
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl3"));
    auto *outcome = new QWidget(tabs);
    m_outcome = new RadioGroup({}, outcome);
    m_outcome->setObjectName(QStringLiteral("RadioGroup2"));
    // Only the item index, 0 or 1, reaches `printOutcome`; the captions carry it as a `code=`
    // prefix for the user.
    m_outcome->setItems({QStringLiteral("0=Esito Positivo"), QStringLiteral("1=Esito Negativo")});
    m_outcome->setItemIndex(0);
    auto *outcomeLayout = new QHBoxLayout(outcome);
    outcomeLayout->addWidget(m_outcome, 0, Qt::AlignTop);
    outcomeLayout->addWidget(command("SpeedButton13", QStringLiteral("Stampa in base all'esito della verifica"), outcome,
                                     &TMisurazioniForm::SpeedButton13Click),
                             0, Qt::AlignTop);
    outcomeLayout->addStretch();
    tabs->addTab(outcome, QStringLiteral("Esito"));

    auto *type = new QWidget(tabs);
    m_printTypes = comboBox("ComboBox7", type);
    auto *typeLayout = new QHBoxLayout(type);
    typeLayout->addWidget(m_printTypes, 0, Qt::AlignTop);
    typeLayout->addWidget(command("SpeedButton29", QStringLiteral("stampa x tipo intervento"), type, &TMisurazioniForm::SpeedButton29Click), 0, Qt::AlignTop);
    typeLayout->addStretch();
    tabs->addTab(type, QStringLiteral("Tipo intervento"));
    return tabs;
}

QWidget *TMisurazioniForm::buildTechnicianTab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheet7"));
    m_technicianGrid = new DBGrid(tab);
    m_technicianGrid->setObjectName(QStringLiteral("RxDBGrid2"));
    // The grid reads `m_technicianList` through `m_technicianSource`; the row selected here is
    // what `SpeedButton12Click` prints.
    m_technicianGrid->setDataSource(&m_technicianSource);
    m_technicianGrid->setColumns({{QStringLiteral("Cf"), {}, 150},
                                  {QStringLiteral("Cogn_nome"), {}, 240},
                                  {QStringLiteral("Id_nu_sigillo"), {}, 100},
                                  {QStringLiteral("Responsabile"), {}, 100},
                                  {QStringLiteral("Titolo_studio"), {}, 100},
                                  {QStringLiteral("Data_inizio"), QStringLiteral("Inizio collaborazione"), 90},
                                  {QStringLiteral("Data_fine"), QStringLiteral("Fine collaborazione"), 0}});
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(m_technicianGrid, 1);
    layout->addWidget(command("SpeedButton12", QStringLiteral("Stampa verifiche tecnico selezionato"), tab, &TMisurazioniForm::SpeedButton12Click), 0, Qt::AlignLeft);
    return tab;
}

void TMisurazioniForm::buildNextVerificationPanel(QWidget *page)
{
    m_nextPanel = new QFrame(page);
    m_nextPanel->setObjectName(QStringLiteral("Panel3"));
    m_nextPanel->setFrameShape(QFrame::Panel);
    m_nextPanel->setFrameShadow(QFrame::Raised);
    m_nextPanel->setAutoFillBackground(true);
    auto *title = new QLabel(QStringLiteral("DATA PROSSIMA VERIFICA"), m_nextPanel);
    // This edit is bound to the same `data_nuova_verifica` field as `DBDateEdit3` on the entry
    // page, so both show and change the same value of the current row.
    m_nextDate = boundDate("DBDateEdit5", QStringLiteral("data_nuova_verifica"), m_nextPanel);
    QPushButton *ok = command("Button3", QStringLiteral("OK"), m_nextPanel, &TMisurazioniForm::Button3Click);
    QPushButton *cancel = command("Button4", QStringLiteral("annulla"), m_nextPanel, &TMisurazioniForm::Button4Click);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(m_nextPanel);
    layout->addWidget(title);
    layout->addWidget(m_nextDate);
    layout->addLayout(buttons);
    // The panel has no managing layout around it, so its size is fixed here from its own layout
    // before it is hidden.
    m_nextPanel->adjustSize();
    m_nextPanel->hide();
    // Enter steps from the date to OK.
    ui::enterMovesAlong({m_nextDate, ok});
    // Leaving the panel is giving up the date.
    ui::whenLeft(m_nextPanel, [this] { Button4Click(); });
}

// --- The entry page.

void TMisurazioniForm::buildEntryPage()
{
    m_entryPage = new QWidget(this);
    QWidget *page = m_entryPage;

    // Made in the order Tab walks them; the buttons beside a field leave the focus in it when clicked.
    auto *shopGroup = new QGroupBox(QStringLiteral("Esercizio"), page);
    // Stores `Id_esercizio` in the register row and shows the matching `Ragione_sociale` from
    // `m_shops`, so the list is empty until `openCopies` has run.
    m_shop = new DBLookupComboBox(shopGroup);
    m_shop->setObjectName(QStringLiteral("DBLookupComboBox1"));
    m_shop->bind(dm->dsmisurazioni, QStringLiteral("Id_esercizio"));
    m_shop->setListSource(&m_shops, QStringLiteral("Id_esercizio"), QStringLiteral("Ragione_sociale"));
    QPushButton *findShop = command("SpeedButton6", QStringLiteral("cerca"), shopGroup, &TMisurazioniForm::SpeedButton6Click);
    findShop->setFocusPolicy(Qt::TabFocus);
    m_municipality = ui::upperCaseEdit("DBEdit3", dm->dsmisurazioni, QStringLiteral("COMUNE"), shopGroup);
    QPushButton *findMunicipality = command("SpeedButton16", QStringLiteral("Cerca il comune"), shopGroup,
                                            &TMisurazioniForm::SpeedButton16Click);
    findMunicipality->setToolTip(QStringLiteral("Cerca il comune"));
    findMunicipality->setFocusPolicy(Qt::TabFocus);
    m_province = boundEdit("DBEdit4", QStringLiteral("PROVINCIA"), shopGroup);
    ui::setFieldReadOnly(m_province, true);
    m_address = ui::upperCaseEdit("DBEdit5", dm->dsmisurazioni, QStringLiteral("INDIRIZZO"), shopGroup);
    m_cap = boundEdit("DBEdit6", QStringLiteral("CAP"), shopGroup);
    ui::setFieldReadOnly(m_cap, true);
    // A plain label, not bound to any field: it is filled by `DBLookupComboBox1Exit` and cleared
    // whenever an entry starts.
    m_piva = new QLabel(shopGroup);
    m_piva->setObjectName(QStringLiteral("Label_piva"));
    auto *shopForm = new QFormLayout(shopGroup);
    shopForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shopForm->addRow(ui::fieldWithButton(m_shop, findShop, shopGroup));
    shopForm->addRow(QStringLiteral("Comune:"), ui::fieldWithButton(m_municipality, findMunicipality, shopGroup));
    shopForm->addRow(QStringLiteral("Prov.:"), m_province);
    shopForm->addRow(QStringLiteral("Indirizzo:"), m_address);
    shopForm->addRow(QStringLiteral("Cap:"), m_cap);
    shopForm->addRow(QStringLiteral("Partita Iva:"), m_piva);
    m_province->setMaximumWidth(60);
    m_cap->setMaximumWidth(80);

    auto *technicianGroup = new QGroupBox(QStringLiteral("Tecnico"), page);
    // Not bound to the row; `ComboBox1Change` writes `Id_tecnico`, and `SpeedButton2Click` picks
    // the item for an existing row.
    m_technician = comboBox("ComboBox1", technicianGroup);
    connect(m_technician, &QComboBox::activated, this, &TMisurazioniForm::ComboBox1Change);
    (new QVBoxLayout(technicianGroup))->addWidget(m_technician);

    auto *modelGroup = new QGroupBox(QStringLiteral("Misuratore Fiscale"), page);
    // Changing the model writes `Id_ms`, which fires the `fieldChanged` handler in the constructor
    // that refreshes the brand and logotype boxes below.
    m_model = new DBLookupComboBox(modelGroup);
    m_model->setObjectName(QStringLiteral("DBLookupComboBox3"));
    m_model->bind(dm->dsmisurazioni, QStringLiteral("Id_ms"));
    m_model->setListSource(&m_models, QStringLiteral("Id_ms"), QStringLiteral("Denominazione_ms"));
    QPushButton *findModel = command("SpeedButton10", QStringLiteral("cerca"), modelGroup, &TMisurazioniForm::SpeedButton10Click);
    findModel->setFocusPolicy(Qt::TabFocus);
    m_brand = new QLineEdit(modelGroup);
    m_brand->setObjectName(QStringLiteral("DBText13"));
    m_logotype = new QLineEdit(modelGroup);
    m_logotype->setObjectName(QStringLiteral("DBText14"));
    m_logotype->setMaximumWidth(60);
    // Both are filled only by `showModel` and take no focus, so Tab and Enter pass straight over
    // them.
    for (QLineEdit *shown : {m_brand, m_logotype}) {
        ui::setFieldReadOnly(shown, true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    auto *modelForm = new QFormLayout(modelGroup);
    modelForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    modelForm->addRow(ui::fieldWithButton(m_model, findModel, modelGroup));
    auto *identity = new QHBoxLayout;
    identity->addWidget(m_brand, 1);
    identity->addWidget(new QLabel(QStringLiteral("Logotipo:"), modelGroup));
    identity->addWidget(m_logotype);
    modelForm->addRow(QStringLiteral("Marchio:"), identity);

    auto *general = new QGroupBox(QStringLiteral("Generale"), page);
    m_serial = ui::upperCaseEdit("DBEdit2", dm->dsmisurazioni, QStringLiteral("Matricola_ms"), general);
    m_serial->setMaximumWidth(160);
    m_type = new DBComboBox(general);
    m_type->setObjectName(QStringLiteral("RxDBComboBox1"));
    m_type->bind(dm->dsmisurazioni, QStringLiteral("Tipo_intervento"));
    m_start = boundDate("DBDateEdit1", QStringLiteral("Data_ini"), general);
    m_end = boundDate("DBDateEdit2", QStringLiteral("Data_fine"), general);
    m_outcomeEntry = new DBComboBox(general);
    m_outcomeEntry->setObjectName(QStringLiteral("RxDBComboBox2"));
    m_outcomeEntry->bind(dm->dsmisurazioni, QStringLiteral("Esito"));
    // The stored value of `Esito` is the code before `=`, and the text after it is what the user
    // sees.
    m_outcomeEntry->setItems({QStringLiteral("0=Esito Positivo"), QStringLiteral("1=Esito Negativo")});
    auto *note = new QLabel(QStringLiteral("L'esito è positivo quando il misuratore ha superato la verifica periodica, "
                                           "negativo quando non l'ha superata."),
                            general);
    note->setWordWrap(true);
    auto *generalForm = new QFormLayout(general);
    generalForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    generalForm->addRow(QStringLiteral("Matricola_ms"), m_serial);
    generalForm->addRow(QStringLiteral("Tipo intervento"), m_type);
    generalForm->addRow(QStringLiteral("Data inizio"), m_start);
    generalForm->addRow(QStringLiteral("Data fine"), m_end);
    generalForm->addRow(QStringLiteral("Esito"), m_outcomeEntry);
    generalForm->addRow(note);

    auto *nextGroup = new QGroupBox(QStringLiteral("DATA PROSSIMA VERIFICA:"), page);
    auto *nextForm = new QFormLayout(nextGroup);
    nextForm->addRow(QStringLiteral("Data prossima verifica:"), boundDate("DBDateEdit3", QStringLiteral("data_nuova_verifica"), nextGroup));

    auto *extra = new QGroupBox(QStringLiteral("Nuovi Campi ( Non Necessari per AGENZIA ENTRATE)"), page);
    auto *extraGrid = new QGridLayout(extra);
    extraGrid->setHorizontalSpacing(12);
    const auto place = [&](int row, int column, const QString &label, QWidget *field) {
        // Logical column c puts its label in grid column 2c and its field in 2c+1; for example
        // column 2 (the notes) uses grid columns 4 and 5.
        extraGrid->addWidget(fieldLabel(label, extra), row, column * 2);
        extraGrid->addWidget(field, row, column * 2 + 1);
    };
    place(0, 0, QStringLiteral("n_azzeramenti"), boundEdit("DBEdit7", QStringLiteral("n_azzeramenti"), extra));
    place(1, 0, QStringLiteral("importo"), boundEdit("DBEdit8", QStringLiteral("importo"), extra));
    auto *checks = new QHBoxLayout;
    checks->addWidget(boundCheck("DBCheckBox1", QStringLiteral("ivato"), QStringLiteral("ivato"), extra));
    checks->addWidget(boundCheck("DBCheckBox2", QStringLiteral("pagato"), QStringLiteral("pagato"), extra));
    checks->addWidget(boundCheck("DBCheckBox3", QStringLiteral("fatturato"), QStringLiteral("fatturato"), extra));
    checks->addStretch();
    // The three checks carry their own texts, so they sit in a field column with no label beside
    // them.
    extraGrid->addLayout(checks, 2, 1);
    place(3, 0, QStringLiteral("Promemoria"), boundDate("DBDateEdit4", QStringLiteral("Promemoria"), extra));
    place(0, 1, QStringLiteral("Referente"), boundEdit("DBEdit9", QStringLiteral("Referente"), extra));
    place(1, 1, QStringLiteral("Telefono"), boundEdit("DBEdit10", QStringLiteral("Telefono"), extra));
    place(2, 1, QStringLiteral("cellulare"), boundEdit("DBEdit11", QStringLiteral("cellulare"), extra));
    place(0, 2, QStringLiteral("note1"), boundEdit("DBEdit12", QStringLiteral("note1"), extra));
    place(1, 2, QStringLiteral("note2"), boundEdit("DBEdit13", QStringLiteral("note2"), extra));
    place(2, 2, QStringLiteral("note3"), boundEdit("DBEdit14", QStringLiteral("note3"), extra));
    for (int column : {1, 3, 5})
        extraGrid->setColumnStretch(column, column == 5 ? 2 : 1);

    QPushButton *ok = command("Button1", QStringLiteral("OK"), page, &TMisurazioniForm::Button1Click);
    QPushButton *cancel = command("Button2", QStringLiteral("Annulla"), page, &TMisurazioniForm::Button2Click);

    auto *left = new QVBoxLayout;
    left->addWidget(shopGroup);
    left->addWidget(technicianGroup);
    left->addWidget(modelGroup);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(general);
    right->addWidget(nextGroup);
    right->addStretch();
    auto *columns = new QHBoxLayout;
    // The shop, technician and model column takes three parts of the width and the general fields
    // two.
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(columns);
    layout->addWidget(extra);
    layout->addLayout(buttons);
    layout->addStretch();

    addPage("TabSheet2", page, PageKind::Entry, m_shop);
    // Enter walks only the fields that `Button1Click` requires, ending on OK.
    ui::enterMovesAlong({m_shop, m_technician, m_model, m_serial, m_type, m_start, m_end, m_outcomeEntry, ok});
    // Leaving the shop list copies the shop's address into the row, and leaving the start date
    // fills an empty end date.
    ui::whenLeft(m_shop, [this] { DBLookupComboBox1Exit(); });
    ui::whenLeft(m_start, [this] { DBDateEdit1Exit(); });
}

// --- Showing the window.

void TMisurazioniForm::FormShow()
{
    // The visibility handlers run before the base show, so the side panel and the search inputs
    // already match their controls when the window appears.
    showRowCount();
    fillTemplates();
    CheckBox1Click();
    RadioGroup3Click();
    RegistryWindow::FormShow();
    // The separate tables are opened after the base show; `fillTypeLists` and the lookups read
    // them and the data module's tables from here on.
    openCopies();
    m_printArea->setCurrentWidget(m_searchTab);

    // `TUTTI` comes first so that a period print is not limited to one city unless the user picks
    // one.
    QStringList cities{QStringLiteral("TUTTI")};
    const Table *municipalities = dm->Tabcomuni;
    for (int row = 0, rows = municipalities->recordCount(); row < rows; ++row)
        cities << municipalities->valueAt(row, QStringLiteral("COMUNE")).toString();
    m_cities->addItems(cities);
    m_cities->setCurrentIndex(0);

    fillTypeLists();
}

void TMisurazioniForm::fillTemplates()
{
    // The user's own print layouts, in the order the folder gives them; the second is the current one.
    m_templates->addItems(verifications::userTemplateNames());
    // With two or more layout names the second is chosen and loaded; with one or none the index is
    // -1 and nothing is loaded, so `SpeedButton27Click` asks for a choice.
    m_templates->setCurrentIndex(m_templates->count() >= 2 ? 1 : -1);
    if (m_templates->currentIndex() >= 0)
        ComboBox6Change();
}

void TMisurazioniForm::fillTypeLists()
{
    QStringList items;
    // The period and print type lists get bare codes, while the search and entry lists get
    // `code=description` items.
    QStringList codes{QString()}; // a print list may be left empty
    const Table *types = dm->Tabtipo_int;
    for (int row = 0, rows = types->recordCount(); row < rows; ++row) {
        const QString code = types->valueAt(row, QStringLiteral("tipo")).toString();
        items << code + QLatin1Char('=') + types->valueAt(row, QStringLiteral("descrizione")).toString();
        codes << code;
    }
    m_searchTypes->addItems(items);
    m_searchTypes->setCurrentIndex(-1);
    // The entry combo receives the same `code=description` items as the search list.
    m_type->setItems(items);
    m_periodTypes->addItems(codes);
    m_printTypes->addItems(codes);
}

void TMisurazioniForm::openCopies()
{
    openCopy(m_shops, QStringLiteral("esercizio"), QStringLiteral("rs_index"));
    openCopy(m_models, QStringLiteral("ms"), QStringLiteral("indice1"));
    openCopy(m_technicianList, QStringLiteral("tecnici"), QStringLiteral("indice1"));
    // Two `Table` objects over the same `tecnici` table: `m_technicianList` feeds the print grid
    // and `m_technicianEntries` feeds `SpeedButton15Click`, so moving in one never moves the
    // other.
    openCopy(m_technicianEntries, QStringLiteral("tecnici"), QStringLiteral("indice1"));
}

void TMisurazioniForm::showRowCount()
{
    // Called from every table signal connected in the constructor, and from `FormShow`.
    m_rowCount->setText(QStringLiteral("N° di righe :") + QString::number(dm->Tabmisurazioni->recordCount()));
}

void TMisurazioniForm::showModel()
{
    const Table *table = dm->Tabmisurazioni;
    // Reads the current row of the register; both boxes show whatever the row holds for these two
    // fields.
    m_brand->setText(table->asString(QStringLiteral("marchio_ms")));
    m_logotype->setText(table->asString(QStringLiteral("logotipo_ms")));
}

void TMisurazioniForm::done(int result)
{
    // After the base class closes the window, any search on the register is ended and its order
    // restored; a failed restore is ignored so closing always finishes.
    RegistryWindow::done(result);
    verifications::endSearch(*dm->Tabmisurazioni);
    // The next window finds the register in its own order.
    ignoringFailures([] { verifications::restoreOrder(*dm->Tabmisurazioni); });
}

// A title orders by its column; the same title again, the other way round.
void TMisurazioniForm::RxDBGrid1TitleClick(const QString &field)
{
    // Descending only when the clicked field, ignoring case, is the one already ordered ascending.
    // Any other field, or the same one already descending, gives ascending. For example, `Esito`
    // ascending and clicked again goes descending, then ascending on a third click.
    const bool descending = field.compare(m_grid->orderField(), Qt::CaseInsensitive) == 0 && m_grid->order() == Qt::AscendingOrder;
    try {
        verifications::orderBy(*dm->Tabmisurazioni, field, descending);
    } catch (const std::exception &) {
        return; // a column that cannot order keeps the order it had
    }
    // The grid's mark changes only after the table has accepted the new order.
    m_grid->showOrder(field, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// --- Commands that change rows.

void TMisurazioniForm::SpeedButton1Click()
{
    // When `startEntry` refuses, nothing else changes.
    if (!startEntry(dm->Tabmisurazioni, Entry::Append, EntryPage))
        return;
    m_piva->clear();
    // The technician combo is rebuilt for each new row, with nothing selected.
    SpeedButton15Click();
}

void TMisurazioniForm::SpeedButton2Click()
{
    Table *table = dm->Tabmisurazioni;
    // A row with `Scarico_sn` set is never opened for editing.
    if (table->asBoolean(QStringLiteral("Scarico_sn"))) {
        Messages::plain(QStringLiteral("Attenzione la misurazione risulta effetturata, non è possibile modificare"));
        return;
    }
    if (!startEntry(table, Entry::Edit, EntryPage))
        return;
    m_piva->clear();
    SpeedButton15Click();
    // The row's technician, as the list offers him: the last of equal entries.
    const QVariant technician = table->value(QStringLiteral("Id_tecnico"));
    // Only the first entry whose id equals the row's `Id_tecnico` is considered, because of the
    // outer `break`. A null `Id_tecnico` matches nothing, and the combo stays unselected as
    // `SpeedButton15Click` left it.
    for (const verifications::TechnicianEntry &entry : std::as_const(m_entries)) {
        if (technician.isNull() || entry.id != technician)
            continue;
        for (int item = m_technician->count() - 1; item >= 0; --item) {
            if (m_technician->itemText(item) == entry.text) {
                m_technician->setCurrentIndex(item);
                break;
            }
        }
        break;
    }
}

void TMisurazioniForm::SpeedButton15Click()
{
    // `m_entries` holds every entry, but the combo gets only those marked `offered`. Because of
    // that, combo indexes do not line up with `m_entries`, and other code matches entries by text.
    m_entries = verifications::technicianEntries(m_technicianEntries, *dm->TabLsogg);
    m_technician->clear();
    for (const verifications::TechnicianEntry &entry : std::as_const(m_entries)) {
        if (entry.offered)
            m_technician->addItem(entry.text);
    }
    m_technician->setCurrentIndex(-1);
}

void TMisurazioniForm::ComboBox1Change()
{
    // The chosen text is mapped back to an id; a null result leaves `Id_tecnico` as it was.
    const QVariant technician = verifications::technicianOf(m_entries, m_technician->currentText());
    if (!technician.isNull())
        ignoringFailures([&] { dm->Tabmisurazioni->setValue(QStringLiteral("Id_tecnico"), technician); });
}

void TMisurazioniForm::DBLookupComboBox1Exit()
{
    Table *table = dm->Tabmisurazioni;
    // Outside editing there is no row to copy into, so leaving the list does nothing.
    if (!table->isEditing())
        return;
    try {
        // An empty optional leaves the label as it was; a value, even an empty string, replaces
        // it.
        if (const std::optional<QString> piva = verifications::copyShopAddress(*table, m_shops))
            m_piva->setText(*piva);
    } catch (const std::exception &failure) {
        Messages::error(failure);
    }
}

void TMisurazioniForm::DBDateEdit1Exit()
{
    Table *table = dm->Tabmisurazioni;
    // The typed text is parsed as `dd/MM/yyyy`, so a partly typed or malformed date is invalid and
    // nothing is copied.
    const QDate start = QDate::fromString(m_start->displayText(), QStringLiteral("dd/MM/yyyy"));
    // The end date takes the start date only while editing and only if the end field is blank, so
    // an end date the user entered is never overwritten.
    if (table->isEditing() && m_end->isBlank() && start.isValid())
        table->setValue(QStringLiteral("Data_fine"), start);
}

void TMisurazioniForm::Button1Click()
{
    // The dates are checked against `AnnoLavoro` first; a problem is shown as a warning or plain
    // message and the entry stays open.
    if (const std::optional<ShownMessage> problem =
            verifications::dateProblem(m_start->displayText(), m_end->displayText(), appState().AnnoLavoro)) {
        showMessage(*problem);
        return;
    }
    // When `commitEdits` returns false, the entry stays open and no required field is checked.
    if (!commitEdits(m_entryPage))
        return;
    // The dates passed above; the technician must also be one the register knows by name.
    const QString texts[] = {m_municipality->text(),       m_province->text(),
                             m_address->text(),            m_cap->text(),
                             m_serial->text(),             m_type->currentText(),
                             m_outcomeEntry->currentText(), m_shop->currentText(),
                             dm->Tabmisurazioni->asString(QStringLiteral("cogn_nome")),
                             m_model->currentText(),       m_technician->currentText()};
    // A single blank text, trimmed, blocks storing; the row stays in editing.
    for (const QString &text : texts) {
        if (text.trimmed().isEmpty()) {
            Messages::plain(Incomplete);
            return;
        }
    }
    // Reached only when the dates and every listed text have passed.
    storeEntry(dm->Tabmisurazioni);
}

void TMisurazioniForm::Button2Click()
{
    cancelEntry(dm->Tabmisurazioni);
}

void TMisurazioniForm::SpeedButton3Click()
{
    Table *table = dm->Tabmisurazioni;
    // An empty register gets a message instead of a confirmation.
    if (table->isEmpty()) {
        Messages::plain(QStringLiteral("Nulla da eliminare"));
        return;
    }
    if (!Messages::confirm(QStringLiteral("Sei sicuro di volere cancellare la verificazione selezionata?")))
        return;
    try {
        // If removal throws, the error is shown and the success message is skipped.
        table->remove();
    } catch (const std::exception &failure) {
        Messages::error(failure);
        return;
    }
    Messages::information(QStringLiteral("Verificazione eliminata correttamente."));
}

template<class W>
void TMisurazioniForm::pickInto(W *&window, Table *registry, const QString &field, QWidget *list)
{
    // The register row receives the choice, and `field` names the same key in both tables.
    Table *row = dm->Tabmisurazioni;
    const QVariant current = row->value(field);
    // The registry is first positioned on the row's current value, so the picker opens on it; with
    // no value the registry stays where it was.
    if (!current.isNull())
        ignoringFailures([&] { registry->locate(field, {current}); });
    if (pick(window)) {
        try {
            // The value is copied only when `pick` reports a choice; otherwise the row keeps its
            // old value.
            row->setValue(field, registry->value(field));
        } catch (const std::exception &failure) {
            Messages::error(failure);
        }
    }
    // Leaving the list from here on is what copies a new shop's address.
    list->setFocus();
}

void TMisurazioniForm::SpeedButton6Click()
{
    // `Id_esercizio` is both the register's field and the shop registry's key.
    pickInto(esercizioForm, dm->Tabesercizio, QStringLiteral("Id_esercizio"), m_shop);
}

void TMisurazioniForm::SpeedButton10Click()
{
    pickInto(misuratoriForm, dm->Tabms, QStringLiteral("Id_ms"), m_model);
}

void TMisurazioniForm::SpeedButton16Click()
{
    // The search is given a tag, the municipality typed so far and the current CAP.
    searchMunicipality(QStringLiteral("MISURAZIONI"), m_municipality->text(), this, m_cap->text());
}

void TMisurazioniForm::DataprossimaVerifica1Click()
{
    const QRect grid = m_grid->geometry();
    // The grid and the panel are both children of the page, so the grid's geometry is already in
    // the panel's coordinates and the panel is centred on the grid.
    m_nextPanel->move(grid.center() - m_nextPanel->rect().center());
    m_nextPanel->raise();
    m_nextPanel->show();
    m_nextDate->setFocus();
}

void TMisurazioniForm::Button3Click()
{
    // The row is posted only when the date commits. Failures are ignored, and the panel closes
    // either way.
    ignoringFailures([this] {
        if (m_nextDate->commit())
            dm->Tabmisurazioni->post();
    });
    m_nextPanel->hide();
}

void TMisurazioniForm::Button4Click()
{
    // Any pending change to the current row is discarded, including a date typed in the panel;
    // failures are ignored.
    ignoringFailures([] { dm->Tabmisurazioni->cancel(); });
    m_nextPanel->hide();
}

void TMisurazioniForm::SpeedButton4Click()
{
    // `accept` ends in `done`, which ends any search and restores the register's order.
    accept();
}

// --- The list page.

void TMisurazioniForm::runOnList(const std::function<void()> &selection)
{
    // Any failure of the search or filter is shown, and focus still returns to the grid so its
    // result is in view.
    try {
        selection();
    } catch (const std::exception &failure) {
        Messages::error(failure);
    }
    m_grid->setFocus();
}

void TMisurazioniForm::LbSpeedButton1Click()
{
    // With no search text, TROVA does nothing.
    if (m_searchText->text().isEmpty())
        return;
    runOnList([this] { verifications::search(*dm, SearchItem(m_searchBy->itemIndex()), m_searchText->text()); });
}

void TMisurazioniForm::LbSpeedButton3Click()
{
    if (m_searchText->text().isEmpty())
        return;
    // Same input as TROVA, but it hands the table to `verifications::filter` instead of
    // `verifications::search`.
    runOnList([this] { verifications::filter(*dm->Tabmisurazioni, SearchItem(m_searchBy->itemIndex()), m_searchText->text()); });
}

void TMisurazioniForm::LbSpeedButton2Click()
{
    // Clears the search text and calls `showAll` on the register.
    m_searchText->clear();
    verifications::showAll(*dm->Tabmisurazioni);
}

void TMisurazioniForm::RadioGroup3Click()
{
    const auto item = SearchItem(m_searchBy->itemIndex());
    // The free text box serves the first three items; the type and quarter combos only fill it.
    m_searchText->setVisible(item != SearchItem::TipoIntervento && item != SearchItem::Trimestre);
    m_searchTypes->setVisible(item == SearchItem::TipoIntervento);
    m_quarters->setVisible(item == SearchItem::Trimestre);
    // What was typed for one item is no key for another.
    m_searchText->clear();
    m_searchTypes->setCurrentIndex(-1);
    m_quarters->setCurrentIndex(-1);
}

void TMisurazioniForm::ComboBox3Change()
{
    // Only the first character of the `code=description` item is copied, which is the whole code
    // only when the code is one character long.
    m_searchText->setText(m_searchTypes->currentText().left(1));
}

void TMisurazioniForm::ComboBox5Change()
{
    m_searchText->setText(m_quarters->currentText());
}

void TMisurazioniForm::CheckBox1Click()
{
    // Reads the box's state, so it can be called without a signal, as `FormShow` does.
    m_sidePanel->setVisible(m_showExtra->isChecked());
}

void TMisurazioniForm::Edit2Change()
{
    // The id is cleared first, so a name with no exact match leaves it empty.
    m_shopId->clear();
    QVariant shop;
    ignoringFailures([&] {
        // The lookup runs on `m_shops`, not the shop registry, so the registry's position is not
        // moved while the user types.
        shop = m_shops.lookup(QStringLiteral("Ragione_sociale"), {m_shopName->text()}, QStringLiteral("Id_esercizio"));
    });
    if (!shop.isNull())
        m_shopId->setText(shop.toString());
}

void TMisurazioniForm::SpeedButton9Click()
{
    // The picker works on `dm->Tabesercizio`, which is positioned on the typed name first so the
    // picker opens there.
    Table *shops = dm->Tabesercizio;
    ignoringFailures([&] { shops->locate(QStringLiteral("Ragione_sociale"), {m_shopName->text()}); });
    if (!pick(esercizioForm))
        return;
    // Both boxes are set from the chosen row; setting the name also fires `Edit2Change`, which
    // looks the id up again in `m_shops`.
    m_shopName->setText(shops->asString(QStringLiteral("Ragione_sociale")));
    m_shopId->setText(shops->asString(QStringLiteral("Id_esercizio")));
}

// --- The prints.

verifications::Preview TMisurazioniForm::preview()
{
    // Each print receives this callback and shows its report in a preview window owned by this
    // window.
    return [this](const report::Report &report) { ui::previewReport(report, this); };
}

void TMisurazioniForm::refused(const verifications::Selection &selection)
{
    // Nothing is shown when the selection was applied or carries no message.
    if (selection.applied || selection.message.isEmpty())
        return;
    Messages::plain(selection.message);
    using Input = verifications::Selection::Input;
    QWidget *input = nullptr;
    // Focus goes to the input the print reported missing; any other `missing` value only shows the
    // message.
    if (selection.missing == Input::From)
        input = m_from;
    else if (selection.missing == Input::To)
        input = m_to;
    else if (selection.missing == Input::Shop)
        input = m_shopName;
    if (input)
        input->setFocus();
}

verifications::Period TMisurazioniForm::period() const
{
    // The dates go as raw text; the flag is true only for `Data inizio`, and city and type pass
    // their current texts, `TUTTI` and the empty type included.
    return {m_from->text(), m_to->text(), m_periodBy->itemIndex() == 0, m_cities->currentText(), m_periodTypes->currentText()};
}

void TMisurazioniForm::SpeedButton7Click()
{
    // Both period buttons share one selection; the second argument is `false` for the normal list
    // and `true` for the compressed one.
    refused(m_prints.printPeriod(period(), false, preview()));
}

void TMisurazioniForm::SpeedButton14Click()
{
    refused(m_prints.printPeriod(period(), true, preview()));
}

void TMisurazioniForm::SpeedButton5Click()
{
    // The result is not passed to `refused`, so this print shows no refusal message here.
    m_prints.printCurrent(preview());
}

void TMisurazioniForm::SpeedButton11Click()
{
    // Passes both the id and the name from the shop tab to the shop card print.
    refused(m_prints.printShopCard(m_shopId->text(), m_shopName->text(), preview()));
}

void TMisurazioniForm::SpeedButton13Click()
{
    refused(m_prints.printOutcome(m_outcome->itemIndex(), preview()));
}

void TMisurazioniForm::SpeedButton12Click()
{
    // The technician comes from the current row of `m_technicianList`, which the print-tab grid
    // moves.
    refused(m_prints.printTechnician(m_technicianList.value(QStringLiteral("Id_tecnico")),
                                      m_technicianList.asString(QStringLiteral("Cogn_nome")), preview()));
}

void TMisurazioniForm::SpeedButton29Click()
{
    refused(m_prints.printType(m_printTypes->currentText(), preview()));
}

void TMisurazioniForm::ComboBox6Change()
{
    // Loads the layout named by the current text; failures are recorded in `m_prints` rather than
    // shown.
    m_prints.loadUserTemplate(m_templates->currentText());
}

void TMisurazioniForm::ComboBox6Chosen()
{
    ComboBox6Change();
    // Only a choice made by the user shows the load problem, if any.
    if (!m_prints.userTemplateProblem().isEmpty())
        Messages::warning(m_prints.userTemplateProblem());
}

void TMisurazioniForm::SpeedButton27Click()
{
    if (!m_prints.hasUserTemplate()) {
        // A layout chosen but not loaded is named with its reason; none chosen, the user is asked to.
        const QString problem = m_prints.userTemplateProblem();
        Messages::plain(problem.isEmpty() ? NoUserTemplate : problem);
        return;
    }
    // Only the `dal:` date from the period tab is passed to the user layout.
    refused(m_prints.printWithUserTemplate(m_from->text(), preview()));
}

void TMisurazioniForm::SpeedButton28Click()
{
    QString designed;
    m_prints.designUserTemplate([&](report::Report &layout) {
        // `designed` stays empty unless `designReport` returns a file name.
        designed = ui::designReport(layout, m_prints.userTemplateFile(), verifications::userTemplateFolder(), this);
    });
    // A layout saved under a new name is in the list at once, and is the one loaded.
    if (designed.isEmpty() || designed == m_prints.userTemplateFile())
        return;
    // The list is rebuilt from the folder so it includes the new file.
    m_templates->clear();
    m_templates->addItems(verifications::userTemplateNames());
    const QFileInfo file(designed);
    // The new file is selected only when it was saved in the template folder; anywhere else the
    // list shows no selection.
    m_templates->setCurrentIndex(QFileInfo(file.absolutePath()) == QFileInfo(verifications::userTemplateFolder())
                                     ? m_templates->findText(file.fileName())
                                     : -1);
    // The saved file is loaded directly, whether or not it appears in the list.
    m_prints.loadUserTemplateFile(designed);
}
