/*
 * A three-page dialog gathers the choices for the quarterly file and hands them to
 * quarterly::Scarico, which builds, checks and writes it. The first page takes the folder, the
 * file prefix and the quarter, and runs select(). The second sets or clears the intermediary. The
 * third runs the check, shows its findings beside grids of the quarter's variations and
 * interventions, and runs generate(). The grids show cursors owned by the Scarico, so every call
 * that reads the registries goes through withoutGrids, which detaches the grids for the call and
 * then puts them back on their first rows. Folder and prefix are remembered only after a
 * generation that wrote its files.
 */
#include "quarterly/scarico_w.h"

#include "data/engine/datasource.h"
#include "data/engine/table.h"
#include "data/tdm.h"
#include "ground/messages.h"
#include "ground/state.h"
#include "quarterly/intermediariw.h"
#include "quarterly/scarico.h"
#include "ui/aprimodale.h"
#include "ui/datefield.h"
#include "ui/dbgrid.h"
#include "ui/desktop.h"
#include "ui/filedialogs.h"
#include "ui/forms.h"
#include "ui/radiogroup.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

Tscarico_Form *scarico_Form = nullptr;

namespace {

// Item i is quarter i+1: SpeedButton4Click adds one to the chosen index, so the order here must
// follow the calendar.
const QStringList Quarters{QStringLiteral("Gennaio-Febbraio-Marzo (I° TRIM.)"), QStringLiteral("Aprile-Maggio-Giugno (II° TRIM.)"),
                           QStringLiteral("Luglio-Agosto-Settembre (III° TRIM.)"),
                           QStringLiteral("Ottobre-Novembre-Dicembre (IV° TRIM.)")};
// Used both as the edit's maximum length and to cut the remembered prefix, so a stored prefix
// longer than 12 characters comes back cut to its first 12.
constexpr int PrefixLength = 12;

// Where the user wrote the last file, and under which prefix: remembered for each user of the computer.
QSettings userSettings()
{
    // The two-argument QSettings constructor uses the user scope, so each account of the computer
    // keeps its own folder and prefix.
    return QSettings(QStringLiteral("Sigillo"), QStringLiteral("Sigillo"));
}
// Written by SpeedButton1Click with forward separators, and read back by initialFolder.
const QString FolderKey = QStringLiteral("scarico/cartella");
const QString PrefixKey = QStringLiteral("scarico/prefisso");

// The folder offered: the last one used while it exists, else the documents folder, else home.
QString initialFolder()
{
    // A folder that has since been removed or renamed fails isDir and is passed over.
    const QString remembered = userSettings().value(FolderKey).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    // writableLocation may give an empty string, which also fails isDir and falls through to the
    // home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Columns titled by their fields; dates, codes and names as wide as their values, which the grid
// cannot measure before the quarter is chosen.
QList<GridColumn> columnsOf(const QStringList &fields, const QFontMetrics &metrics)
{
    QList<GridColumn> columns;
    for (const QString &field : fields) {
        // Fields beginning with "Data" (Data_inizio, Data_fine, Data_ini) are sized by a
        // ten-character date, "Cf" by a sixteen-character sample code, and Cognome or Nome by
        // twelve wide letters; any other field gets width 0.
        const QString widest = field.startsWith(QLatin1String("Data"))                           ? QStringLiteral("00/00/0000")
                             : field == QLatin1String("Cf")                                     ? QStringLiteral("MMMMMM00M00M000M")
                             : field == QLatin1String("Cognome") || field == QLatin1String("Nome") ? QStringLiteral("MMMMMMMMMMMM")
                                                                                                : QString();
        // The 16 pixels leave room around the sample text; the field name is both the column's
        // field and its title.
        columns.append({field, {}, widest.isEmpty() ? 0 : metrics.horizontalAdvance(widest) + 16});
    }
    return columns;
}

// A page's fields in a column of readable width in the middle of the page, its commands at its foot.
QVBoxLayout *pageLayout(QWidget *page, const QList<QWidget *> &fields, QHBoxLayout *commands)
{
    // Capped at 860 pixels, with stretches on both sides, so on a wide window the column stays
    // centred instead of spreading out.
    auto *column = new QWidget(page);
    column->setMaximumWidth(860);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 12, 0, 0);
    columnLayout->setSpacing(14);
    for (QWidget *field : fields)
        columnLayout->addWidget(field);
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(column, 1);
    centre->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(centre);
    // This stretch takes the spare height, so the fields stay at the top and the command row sits
    // at the foot.
    layout->addStretch();
    layout->addLayout(commands);
    return layout;
}

// The commands of a page on a row at its foot, those that go forward at the right.
QHBoxLayout *commandRow(const QList<QWidget *> &back, const QList<QWidget *> &forward)
{
    auto *row = new QHBoxLayout;
    for (QWidget *command : back)
        row->addWidget(command);
    // Commands that go back stay at the left of this stretch and those that go forward are pushed
    // to the right.
    row->addStretch();
    for (QWidget *command : forward)
        row->addWidget(command);
    return row;
}

} // namespace

// The Scarico is built before anything else and opens its registries here; an engine::EngineError
// from it leaves this constructor and no dialog is made.
Tscarico_Form::Tscarico_Form(QWidget *parent)
    : QDialog(parent), m_scarico(std::make_unique<quarterly::Scarico>(appState()))
{
    requireDataModule();
    setObjectName(QStringLiteral("scarico_Form"));
    setWindowTitle(QStringLiteral("Scarico trimestrale per l'agenzia delle entrate"));
    resize(1100, 760);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    // SpeedButton4Click later appends the number of the quarter's interventions to this caption.
    m_recordCount = ui::caption(QStringLiteral("N° Record"), this);
    m_recordCount->setObjectName(QStringLiteral("RecordCount"));
    auto *note = new QLabel(QStringLiteral("Il controllo per l'appartenenza di una misurazione a un bel determinato trimestre è fatto "
                                           "sulla data di fine intervento"),
                            this);
    note->setObjectName(QStringLiteral("Note"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #1f3a68;"));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Pages are added in the order of the Page values, because showPage passes the value straight
    // to setCurrentIndex.
    m_pages->addWidget(buildQuarterPage());
    m_pages->addWidget(buildIntermediaryPage());
    m_pages->addWidget(buildGenerationPage());

    auto *top = new QHBoxLayout;
    top->addWidget(m_recordCount);
    top->addSpacing(16);
    top->addWidget(m_progress, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(note);
    layout->addWidget(m_pages, 1);
}

Tscarico_Form::~Tscarico_Form() = default;

QWidget *Tscarico_Form::buildQuarterPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));

    // Hidden: FormShow sets it from the number of authorisations, and it is then read as the
    // one-file-per-authorisation choice for the check and the generation.
    m_fileMode = new RadioGroup(QStringLiteral("Crea file singolo o piu file tanti quante le abilitazioni"), page);
    m_fileMode->setObjectName(QStringLiteral("RadioGroup2"));
    m_fileMode->setItems({QStringLiteral("un solo file"), QStringLiteral("piu file (1 per ogni abilitazione)")});
    m_fileMode->setVisible(false);
    connect(m_fileMode, &RadioGroup::itemChosen, this, &Tscarico_Form::RadioGroup2Click);

    auto *where = new QGroupBox(page);
    where->setObjectName(QStringLiteral("GroupBox2"));
    // Shown with native separators; SpeedButton1Click converts them back to forward slashes before
    // using the folder.
    m_folder = new QLineEdit(QDir::toNativeSeparators(initialFolder()), where);
    m_folder->setObjectName(QStringLiteral("Edit1"));
    QPushButton *browse = ui::commandButton("SpeedButton3", QStringLiteral("Sfoglia..."), where);
    connect(browse, &QPushButton::clicked, this, &Tscarico_Form::SpeedButton3Click);
    // Defaults to the same prefix that Choices uses when no prefix has been remembered.
    m_prefix = new QLineEdit(userSettings().value(PrefixKey, QStringLiteral("nome_file")).toString().left(PrefixLength), where);
    m_prefix->setObjectName(QStringLiteral("Edit2"));
    m_prefix->setMaxLength(PrefixLength);
    m_prefix->setMaximumWidth(180);
    // These labels show the parts that are added after the prefix; the seal hint is visible only
    // when there is one file per authorisation.
    auto *yearHint = new QLabel(QStringLiteral("+tri_anno"), where);
    yearHint->setObjectName(QStringLiteral("Label3"));
    m_sealHint = new QLabel(QStringLiteral("+id alfanumerico sigillo"), where);
    m_sealHint->setObjectName(QStringLiteral("Label4"));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(12);
    nameRow->addWidget(m_prefix);
    nameRow->addWidget(yearHint);
    nameRow->addWidget(m_sealHint);
    nameRow->addStretch();
    auto *whereForm = new QFormLayout(where);
    whereForm->setContentsMargins(16, 16, 16, 16);
    whereForm->setVerticalSpacing(10);
    whereForm->addRow(ui::caption(QStringLiteral("Cartella dove verrà salvato il file:"), where));
    whereForm->addRow(folderRow);
    whereForm->addRow(QStringLiteral("Nome del file:"), nameRow);

    m_quarter = new RadioGroup(QStringLiteral("Seleziona il trimestre"), page);
    m_quarter->setObjectName(QStringLiteral("RadioGroup1"));
    m_quarter->setItems(Quarters);

    // Made in the order Tab walks them: forward first.
    QPushButton *forward = ui::commandButton("SpeedButton4", QStringLiteral("Avanti"), page);
    connect(forward, &QPushButton::clicked, this, &Tscarico_Form::SpeedButton4Click);
    QPushButton *close = ui::commandButton("SpeedButton5", QStringLiteral("Chiudi"), page);
    connect(close, &QPushButton::clicked, this, &Tscarico_Form::SpeedButton5Click);

    pageLayout(page, {m_fileMode, where, m_quarter}, commandRow({close}, {forward}));
    return page;
}

QWidget *Tscarico_Form::buildIntermediaryPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));

    // Index 0 is NO and index 1 is SI; the index stays -1 until the user chooses, which
    // SpeedButton6Click treats as missing.
    m_intermediary = new RadioGroup(QStringLiteral("I N T E R M E D I A R I O "), page);
    m_intermediary->setObjectName(QStringLiteral("RadioGroup4"));
    m_intermediary->setItems({QStringLiteral("NO"), QStringLiteral("SI")});
    connect(m_intermediary, &RadioGroup::itemChosen, this, &Tscarico_Form::RadioGroup4Click);

    m_intermediaryData = new QGroupBox(QStringLiteral("Dati Intermediario "), page);
    m_intermediaryData->setObjectName(QStringLiteral("GroupBox1"));
    m_fiscalCodes = new QComboBox(m_intermediaryData);
    m_fiscalCodes->setObjectName(QStringLiteral("ComboBox1"));
    m_fiscalCodes->setMinimumWidth(220);
    m_fiscalCodes->setMaximumWidth(300);
    // activated fires only on a choice made by the user, so clearing the list and setting its
    // index to -1 in reloadIntermediaries does not call ComboBox1Change.
    connect(m_fiscalCodes, &QComboBox::activated, this, &Tscarico_Form::ComboBox1Change);
    m_caf = new QLineEdit(m_intermediaryData);
    m_caf->setObjectName(QStringLiteral("Edit3"));
    m_caf->setMaximumWidth(120);
    // Index 0 becomes preparedBy 1 (by the taxpayer) and index 1 becomes 2 (by whoever sends it)
    // in SpeedButton6Click.
    m_preparedBy = new RadioGroup(QString(), m_intermediaryData);
    m_preparedBy->setObjectName(QStringLiteral("RadioGroup3"));
    m_preparedBy->setItems({QStringLiteral("Comunicazione predisposta dal contribuente"),
                            QStringLiteral("Comunicazione predisposta da chi effettua l'invio")});
    m_commitment = new DateField(m_intermediaryData);
    m_commitment->setObjectName(QStringLiteral("DateEdit1"));
    m_commitment->setMaximumWidth(160);
    // Opens the intermediary archive; when it closes the code list is reloaded, which clears the
    // current choice and the CAF number.
    QPushButton *archive = ui::commandButton("SpeedButton2", QStringLiteral("Archivio intermediari"), m_intermediaryData);
    connect(archive, &QPushButton::clicked, this, &Tscarico_Form::SpeedButton2Click);
    auto *form = new QFormLayout(m_intermediaryData);
    form->setContentsMargins(16, 16, 16, 16);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("Codice fiscale dell'intermediario che effettua la trasmissione"), m_fiscalCodes);
    form->addRow(QStringLiteral("Numero iscriz. C.A.F."), m_caf);
    form->addRow(m_preparedBy);
    form->addRow(QStringLiteral("Data dell'impegno"), m_commitment);
    form->addRow(commandRow({}, {archive}));

    // Made in the order Tab walks them: forward first.
    QPushButton *forward = ui::commandButton("SpeedButton6", QStringLiteral("Avanti"), page);
    connect(forward, &QPushButton::clicked, this, &Tscarico_Form::SpeedButton6Click);
    QPushButton *back = ui::commandButton("SpeedButton7", QStringLiteral("Indietro"), page);
    connect(back, &QPushButton::clicked, this, &Tscarico_Form::SpeedButton7Click);

    pageLayout(page, {m_intermediary, m_intermediaryData}, commandRow({back}, {forward}));
    return page;
}

QWidget *Tscarico_Form::buildGenerationPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet3"));

    m_findings = new QListWidget(page);
    m_findings->setObjectName(QStringLiteral("CheckList"));
    m_errors = new QPlainTextEdit(page);
    m_errors->setObjectName(QStringLiteral("Memo1"));
    m_errors->setReadOnly(true);
    m_errors->setTabChangesFocus(true);
    m_errors->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));

    // The grids read the Scarico's own cursors through these data sources, which withoutGrids
    // detaches and reattaches around each read of the registries.
    m_variations = new engine::DataSource(&m_scarico->Tabmod_tecnici(), this);
    m_variationsGrid = new DBGrid(page);
    m_variationsGrid->setObjectName(QStringLiteral("DBGrid1"));
    m_variationsGrid->setDataSource(m_variations);
    m_variationsGrid->setColumns(columnsOf({QStringLiteral("FLAG_VARIAZIONE"), QStringLiteral("TRI_variazione"),
                                            QStringLiteral("Anno_variazione"), QStringLiteral("Cf"), QStringLiteral("Cognome"),
                                            QStringLiteral("Nome"), QStringLiteral("Id_nu_sigillo"), QStringLiteral("Responsabile"),
                                            QStringLiteral("Titolo_studio"), QStringLiteral("Data_inizio"), QStringLiteral("Data_fine")},
                                           m_variationsGrid->fontMetrics()));
    m_interventions = new engine::DataSource(&m_scarico->Qmisurazioni(), this);
    m_interventionsGrid = new DBGrid(page);
    m_interventionsGrid->setObjectName(QStringLiteral("DBGrid2"));
    m_interventionsGrid->setDataSource(m_interventions);
    m_interventionsGrid->setColumns(columnsOf({QStringLiteral("Matricola_ms"), QStringLiteral("Tipo_intervento"),
                                               QStringLiteral("Data_ini"), QStringLiteral("Data_fine"), QStringLiteral("Esito"),
                                               QStringLiteral("Trimestre")},
                                              m_interventionsGrid->fontMetrics()));

    QPushButton *generate = ui::commandButton("SpeedButton1", QStringLiteral("Genera scarico"), page);
    connect(generate, &QPushButton::clicked, this, &Tscarico_Form::SpeedButton1Click);
    QPushButton *back = ui::commandButton("SpeedButton11", QStringLiteral("indietro"), page);
    connect(back, &QPushButton::clicked, this, &Tscarico_Form::SpeedButton11Click);

    auto *lists = new QHBoxLayout;
    auto *variations = new QVBoxLayout;
    variations->addWidget(ui::caption(QStringLiteral("Elenco modifiche ai tecnici fatte durante il trimestre:"), page));
    variations->addWidget(m_variationsGrid);
    auto *interventions = new QVBoxLayout;
    interventions->addWidget(ui::caption(QStringLiteral("Elenco interventi fatti durante il trimestre:"), page));
    interventions->addWidget(m_interventionsGrid);
    // Variations get three parts of the width and interventions two.
    lists->addLayout(variations, 3);
    lists->addLayout(interventions, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(ui::caption(QStringLiteral("Controllo dei dati prima dell'invio:"), page));
    // Findings, errors and the two lists share the height in the ratio 2:1:3.
    layout->addWidget(m_findings, 2);
    layout->addWidget(ui::caption(QStringLiteral("Messaggi di errore nella creazione del file :"), page));
    layout->addWidget(m_errors, 1);
    layout->addLayout(lists, 3);
    layout->addLayout(commandRow({back}, {generate}));
    return page;
}

void Tscarico_Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs only the first time the dialog is shown; later showings keep the page, the
    // choices and the lists as they were.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void Tscarico_Form::FormShow()
{
    // More than one authorisation: one file for each; the user never chooses.
    m_fileMode->setItemIndex(m_scarico->defaultOnePerAuthorisation() ? 1 : 0);
    // The seal hint follows the mode: file names carry the seal id only when there is one file per
    // authorisation.
    m_sealHint->setVisible(m_fileMode->itemIndex() == 1);
    showPage(QuarterPage);
    // The intermediary data stays hidden until SI is chosen.
    m_intermediaryData->setVisible(false);
    reloadIntermediaries();
}

void Tscarico_Form::reloadIntermediaries()
{
    m_caf->clear();
    // The codes are listed in the table's row order and repeated codes are listed again;
    // ComboBox1Change looks the CAF up by the chosen code.
    m_fiscalCodes->clear();
    const engine::Table *intermediaries = dm->Tabintermediario;
    for (int row = 0; row < intermediaries->recordCount(); ++row)
        m_fiscalCodes->addItem(intermediaries->valueAt(row, QStringLiteral("CF")).toString());
    // Nothing is chosen afterwards, so SpeedButton6Click will not go on until the user picks a
    // code.
    m_fiscalCodes->setCurrentIndex(-1);
}

void Tscarico_Form::SpeedButton2Click()
{
    ApriModale(IntermediariForm, this);
    reloadIntermediaries();
}

void Tscarico_Form::RadioGroup2Click()
{
    // The count is read again at every click; with zero or one authorisation the choice goes back
    // to a single file after the message.
    if (m_scarico->authorisationCount() <= 1) {
        Messages::plain(QStringLiteral("Avete inserito una sola abilitazione quindi dovete creare un solo file"));
        m_fileMode->setItemIndex(0);
    }
    m_sealHint->setVisible(m_fileMode->itemIndex() == 1);
}

void Tscarico_Form::SpeedButton3Click()
{
    const QString folder =
        FileDialogs::getExistingDirectory(this, QStringLiteral("Cartella dove verrà salvato il file:"), m_folder->text());
    if (!folder.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(folder));
}

void Tscarico_Form::SpeedButton4Click()
{
    // No choice gives index -1 and so quarter 0; the third item, index 2, gives quarter 3.
    const int quarter = m_quarter->itemIndex() + 1;
    if (quarter == 0) {
        Messages::plain(QStringLiteral("Selezionare il trimestre"));
        m_quarter->button(0)->setFocus();
        return;
    }
    if (m_folder->text().trimmed().isEmpty()) {
        Messages::plain(QStringLiteral("Indicare la cartella dove verrà salvato il file"));
        m_folder->setFocus();
        return;
    }
    // The prefix becomes part of a file path, so a separator would place the file in another
    // folder; other characters are not checked here.
    if (m_prefix->text().contains(QLatin1Char('/')) || m_prefix->text().contains(QLatin1Char('\\'))) {
        Messages::plain(QStringLiteral("Il nome del file non può contenere i caratteri / e \\"));
        m_prefix->setFocus();
        return;
    }
    try {
        // select() reopens the cursors the grids show, so it runs with the grids detached; when it
        // throws, the message is shown and the page stays.
        withoutGrids([&] { m_scarico->select(quarter); });
    } catch (const std::exception &failure) {
        Messages::error(failure);
        return;
    }
    // Counts the rows of the interventions cursor as select() left it, which holds only the
    // quarter's interventions.
    m_recordCount->setText(QStringLiteral("N° Record") + QString::number(m_scarico->Qmisurazioni().recordCount()));
    showPage(IntermediaryPage);
}

void Tscarico_Form::SpeedButton5Click()
{
    // Closes the dialog without writing anything.
    reject();
}

void Tscarico_Form::RadioGroup4Click()
{
    m_intermediaryData->setVisible(m_intermediary->itemIndex() == 1);
}

void Tscarico_Form::ComboBox1Change()
{
    const engine::Table *intermediaries = dm->Tabintermediario;
    // With the intermediary table closed the CAF field keeps whatever it holds.
    if (!intermediaries->isOpen())
        return;
    const QVariant caf = intermediaries->lookup(QStringLiteral("CF"), {m_fiscalCodes->currentText()}, QStringLiteral("NCAF"));
    // A code with no match in the table gives an invalid value, so the CAF typed by the user
    // stays.
    if (caf.isValid())
        m_caf->setText(caf.toString());
}

void Tscarico_Form::SpeedButton6Click()
{
    // -1 means no choice yet; 0 clears any intermediary set on an earlier pass, so going back and
    // choosing NO takes effect.
    switch (m_intermediary->itemIndex()) {
    case -1:
        Messages::plain(QStringLiteral("Selezionare l'intermediario "));
        return;
    case 0:
        m_scarico->setIntermediary(std::nullopt);
        break;
    default:
        // Without a chosen code the page stays and the focus goes to the list, with no message.
        if (m_fiscalCodes->currentIndex() < 0) {
            m_fiscalCodes->setFocus();
            return;
        }
        // A missing "prepared by" choice or a blank commitment date also keeps the page, silently.
        if (m_preparedBy->itemIndex() < 0 || m_commitment->isBlank())
            return;
        // The commitment date goes as the field shows it, dd/MM/yyyy; only its digits are written
        // in the header.
        const quarterly::Intermediary intermediary{m_fiscalCodes->currentText(), m_caf->text(), m_preparedBy->itemIndex() + 1,
                                                   m_commitment->text()};
        if (const QString problem = quarterly::intermediaryProblem(intermediary); !problem.isEmpty()) {
            Messages::plain(problem);
            // With the code sound the CAF number is at fault.
            if (quarterly::intermediaryProblem({intermediary.fiscalCode, QString(), 0, QString()}).isEmpty())
                m_caf->setFocus();
            else
                m_fiscalCodes->setFocus();
            return;
        }
        m_scarico->setIntermediary(intermediary);
    }
    // The check runs again each time this page is entered, so the findings follow the current
    // intermediary and file mode.
    showGenerationPage();
}

void Tscarico_Form::showGenerationPage()
{
    QList<quarterly::Finding> findings;
    // Controllo walks the cursors the grids show, so it runs with the grids detached.
    withoutGrids([&] { findings = m_scarico->Controllo(m_fileMode->itemIndex() == 1); });
    m_findings->clear();
    for (const quarterly::Finding &finding : std::as_const(findings))
        m_findings->addItem(finding.text());
    if (findings.isEmpty())
        m_findings->addItem(QStringLiteral("Nessun problema trovato nei dati del trimestre."));
    showPage(GenerationPage);
}

void Tscarico_Form::SpeedButton7Click()
{
    showPage(QuarterPage);
}

void Tscarico_Form::SpeedButton11Click()
{
    showPage(IntermediaryPage);
}

void Tscarico_Form::showPage(Page page)
{
    m_pages->setCurrentIndex(page);
    // The keyboard goes on from the page's first control.
    switch (page) {
    case QuarterPage:
        m_folder->setFocus();
        break;
    case IntermediaryPage:
        // With no choice made, the index -1 becomes 0 and the focus goes to the first button (NO).
        m_intermediary->button(std::max(m_intermediary->itemIndex(), 0))->setFocus();
        break;
    case GenerationPage:
        m_findings->setFocus();
        break;
    }
}

void Tscarico_Form::SpeedButton1Click()
{
    m_errors->clear();
    quarterly::Choices choices;
    // The folder is trimmed and given forward separators; this same string is what gets remembered
    // once the generation succeeds.
    choices.folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    choices.prefix = m_prefix->text();
    choices.onePerAuthorisation = m_fileMode->itemIndex() == 1;
    QStringList existing;
    // targetFiles gives every file the generation would write; only those already on disk are
    // listed, and a single question covers them all.
    for (const QString &file : m_scarico->targetFiles(choices)) {
        if (QFileInfo::exists(file))
            existing << QDir::toNativeSeparators(file);
    }
    if (!existing.isEmpty()
        && !Messages::confirm(existing.size() == 1
                                  ? QStringLiteral("Il file %1 esiste già. Sostituirlo?").arg(existing.constFirst())
                                  : QStringLiteral("Esistono già i file:\n%1\nSostituirli?").arg(existing.join(QLatin1Char('\n'))))) {
        // Refusing leaves every file as it was and writes nothing; the error box says so.
        m_errors->appendPlainText(QStringLiteral("Nessun file scritto: i file presenti non sono stati sostituiti."));
        return;
    }
    quarterly::Scarico::Outcome outcome;
    try {
        withoutGrids([&] {
            // Each report line is appended to the error box as it comes, and the percentage moves
            // the progress bar.
            outcome = m_scarico->generate(
                choices, [this](const QString &line) { m_errors->appendPlainText(line); },
                [this](int percent) { m_progress->setValue(percent); });
        });
    } catch (const std::exception &failure) {
        // A thrown error is shown in a box and the dialog stays open on this page.
        Messages::error(failure);
        return;
    }
    // When not every file was written, the dialog stays open with the report lines in the error
    // box, and the folder and prefix are not remembered.
    if (!outcome.written)
        return;
    // The folder and prefix are stored only here, after every file has been written.
    QSettings settings = userSettings();
    settings.setValue(FolderKey, choices.folder);
    settings.setValue(PrefixKey, choices.prefix);
    // The folder is opened on the desktop before the closing message, and accept() then ends the
    // dialog.
    Desktop::showFolder(choices.folder);
    Messages::plain(QStringLiteral("Eseguito"));
    accept();
}

void Tscarico_Form::withoutGrids(const std::function<void()> &work)
{
    // The grids are taken off the cursors before the work reopens or moves them, so no grid reads
    // a cursor while it changes.
    m_variations->setTable(nullptr);
    m_interventions->setTable(nullptr);
    // Back on their first rows, as the lists are read from the top.
    const auto reattach = qScopeGuard([this] {
        const std::pair<engine::DataSource *, engine::Table *> grids[] = {{m_variations, &m_scarico->Tabmod_tecnici()},
                                                                          {m_interventions, &m_scarico->Qmisurazioni()}};
        for (const auto &[source, table] : grids) {
            // Only an open cursor is moved to its first row; a cursor that is not open, such as
            // before select(), is attached as it is.
            if (table->isOpen())
                table->first();
            source->setTable(table);
        }
    });
    work();
}
