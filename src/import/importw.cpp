/*
 * Dialog that drives a QuarterlyImport: it owns the importer, binds three grids to its staging
 * cursors, and lets the user run its two stages one after the other. "Visualizza" stages the
 * chosen file, lists the problems the importer found, and shows the import bar only when staging
 * succeeded. "Importa" merges with progress on the bar; on success it reports the counts, hides
 * the bar and rebuilds the data module. However the window closes, done() closes the staging
 * tables and rebuilds the data module too.
 */
#include "import/importw.h"

#include "data/catalogue.h"
#include "data/engine/datasource.h"
#include "data/engine/table.h"
#include "data/tdm.h"
#include "ground/messages.h"
#include "ground/state.h"
#include "import/importa.h"
#include "ui/dbgrid.h"
#include "ui/fieldheadings.h"
#include "ui/filedialogs.h"
#include "ui/forms.h"
#include "ui/radiogroup.h"
#include "ui/walk.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

Timportform *importform = nullptr;

namespace {

// Label text while no file has been chosen; SpeedButton1Click turns it into an empty path, which
// readQuarterlyFile reports as unreadable.
const QString NoFile = QStringLiteral("...............................................");

} // namespace

// The importer is made before any widget, because the grids' data sources below bind to the
// cursors it returns.
Timportform::Timportform(QWidget *parent)
    : QDialog(parent), m_import(std::make_unique<importer::QuarterlyImport>(appState()))
{
    // Runs before any widget exists, so a missing data module stops construction with nothing half
    // built.
    requireDataModule();
    setObjectName(QStringLiteral("importform"));
    setWindowTitle(QStringLiteral("importform"));
    resize(1200, 700);

    // Made in the order Tab walks them.
    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFrameShape(QFrame::StyledPanel);
    QPushButton *show = ui::commandButton("SpeedButton1", QStringLiteral("Visualizza"), top);
    connect(show, &QPushButton::clicked, this, &Timportform::SpeedButton1Click);
    QPushButton *choose = ui::commandButton("SpeedButton4", QStringLiteral("Seleziona il file"), top);
    connect(choose, &QPushButton::clicked, this, &Timportform::SpeedButton4Click);
    m_fileName = new QLabel(NoFile, top);
    m_fileName->setObjectName(QStringLiteral("Label1"));
    m_fileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_layout = new RadioGroup(QStringLiteral("formato del file"), top);
    m_layout->setObjectName(QStringLiteral("RadioGroup1"));
    m_layout->setItems({QStringLiteral("formato iniziale"), QStringLiteral("formato del 2010")});
    // Index 1 is "formato del 2010", which SpeedButton1Click maps to Layout::Y2010.
    m_layout->setItemIndex(1);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->addWidget(show);
    topLayout->addWidget(choose);
    topLayout->addWidget(m_fileName, 1);
    topLayout->addWidget(m_layout);

    m_problems = new QListWidget(this);
    m_problems->setObjectName(QStringLiteral("ListBoxProblemi"));
    m_problemsCaption = ui::caption(QStringLiteral("Problemi trovati nel file:"), this);

    // Each data source points at a cursor owned by m_import; the grids show whatever the last
    // staging left in those cursors.
    auto *headers = new engine::DataSource(&m_import->riga1(), this);
    auto *technicians = new engine::DataSource(&m_import->riga2(), this);
    auto *interventions = new engine::DataSource(&m_import->riga3(), this);
    DBGrid *headersGrid = grid("DBGrid1", headers,
                               {"Piva", "Tipo_abilitazione", "Id_al_sigillo", "Denominazione", "Comune_df", "Prov_df", "Cognome",
                                "Nome", "Sesso", "Data_nasc", "Comune_nasc", "Prov_nasc", "Anno_rif", "Tri_rif"});
    DBGrid *techniciansGrid = grid("DBGrid2", technicians,
                                   {"Cf", "Cognome", "Nome", "Sesso", "Data_nasc", "Comune_nasc", "Prov_nasc", "Id_al_sigillo",
                                    "Id_num_sigillo", "Responsabile", "Titolo_studio", "Data_ini", "Data_fine"});
    DBGrid *interventionsGrid = grid("DBGrid3", interventions,
                                     {"Cf", "Id_al_sigillo", "Id_num_sigillo", "Data_inizio", "Data_fine", "Esito", "Piva",
                                      "Ragione_sociale", "Comune", "Provincia", "Indirizzo", "Cap", "Tipo_intervento", "Marchio_ms",
                                      "Denominazione_ms", "Logotipo", "Matricola"});
    // Only the staged interventions can be edited, and merge() reads what the user wrote into
    // them.
    interventionsGrid->setEditable(true);

    m_importBar = new QFrame(this);
    m_importBar->setObjectName(QStringLiteral("Panel2"));
    QPushButton *merge = ui::commandButton("SpeedButton3", QStringLiteral("Importa"), m_importBar);
    connect(merge, &QPushButton::clicked, this, &Timportform::SpeedButton3Click);
    auto *note = new QLabel(QStringLiteral("I dati verranno inseriti negli archivi"), m_importBar);
    note->setObjectName(QStringLiteral("Label2"));
    m_progress = new QProgressBar(m_importBar);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setValue(0);
    auto *barLayout = new QHBoxLayout(m_importBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(merge);
    barLayout->addWidget(note);
    barLayout->addWidget(m_progress, 1);

    QPushButton *close = ui::commandButton("SpeedButton2", QStringLiteral("Chiudi"), this);
    connect(close, &QPushButton::clicked, this, &Timportform::SpeedButton2Click);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_importBar, 1);
    bottom->addSpacing(24);
    bottom->addWidget(close, 0, Qt::AlignRight);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(m_problemsCaption);
    layout->addWidget(m_problems, 2);
    layout->addWidget(ui::caption(QStringLiteral("Testate lette dal file:"), this));
    layout->addWidget(headersGrid, 2);
    layout->addWidget(ui::caption(QStringLiteral("Tecnici letti dal file:"), this));
    layout->addWidget(techniciansGrid, 3);
    layout->addWidget(ui::caption(QStringLiteral("Interventi letti dal file (si possono correggere prima di importarli):"), this));
    layout->addWidget(interventionsGrid, 5);
    layout->addLayout(bottom);
}

Timportform::~Timportform() = default;

// Columns under their fields' headings, each as wide as its heading or its values, which the grid cannot
// measure before a file is staged; the longest ones are cut to a readable width.
DBGrid *Timportform::grid(const char *objectName, engine::DataSource *source, const QStringList &fields)
{
    auto *grid = new DBGrid(this);
    grid->setObjectName(QString::fromLatin1(objectName));
    grid->setDataSource(source);
    // The schema comes from the catalogue by table name rather than from the cursor's data, so the
    // widths can be computed before anything is staged.
    const engine::TableSchema &schema = catalogue::schema(source->table()->tableName());
    const QFontMetrics metrics = grid->fontMetrics();
    QList<GridColumn> columns;
    for (const QString &field : fields) {
        // Value width is capped at 18 characters; for example, a field of size 40 is measured as
        // 18 zeros. The heading's width wins when it is wider, and 16 pixels of padding are added.
        const int characters = std::min(schema.field(field)->size, 18);
        columns.append({field, {},
                        std::max(metrics.horizontalAdvance(ui::fieldHeading(field)),
                                 metrics.horizontalAdvance(QString(characters, QLatin1Char('0')))) + 16});
    }
    grid->setColumns(columns);
    return grid;
}

void Timportform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs only on the first show, so showing the dialog again does not hide an import
    // bar that a staging has already revealed.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void Timportform::FormShow()
{
    // The import bar stays hidden until a staging succeeds.
    m_importBar->setVisible(false);
    showProblems();
}

void Timportform::showProblems()
{
    m_problems->clear();
    for (const importer::FileProblem &problem : m_import->problems())
        m_problems->addItem(problem.text());
    // The caption and the list are hidden together whenever the last file had no problems.
    m_problemsCaption->setVisible(m_problems->count() > 0);
    m_problems->setVisible(m_problems->count() > 0);
}

void Timportform::SpeedButton4Click()
{
    // A cancelled dialog returns an empty string, which leaves the earlier choice on the label.
    const QString file = FileDialogs::getOpenFileName(this, QStringLiteral("Seleziona il file"), QDir::homePath());
    if (!file.isEmpty())
        m_fileName->setText(QDir::toNativeSeparators(file));
}

void Timportform::SpeedButton1Click()
{
    const importer::Layout layout = m_layout->itemIndex() == 0 ? importer::Layout::Initial : importer::Layout::Y2010;
    // The label text itself is the path passed to stage().
    const bool staged = m_import->stage(m_fileName->text() == NoFile ? QString() : m_fileName->text(), layout);
    if (staged)
        m_staged = m_import->staged();
    // What an earlier file staged is not offered for a file that could not be read.
    m_importBar->setVisible(staged);
    // Problems are shown whatever the outcome, because problems() also lists those that did not
    // stop the staging.
    showProblems();
}

void Timportform::SpeedButton3Click()
{
    const importer::Merged merged = m_import->merge(ui::progressOn(m_progress));
    // A merge that is not done has already told the user why; the bar stays visible, so the
    // corrected rows can be merged again, and a repeat skips what is already present.
    if (!merged.done)
        return;
    Messages::plain(ui::withCounts(QStringLiteral("File importato correttamente"), m_staged.counts() + merged.counts()));
    // What was staged is merged and its tables closed.
    m_importBar->setVisible(false);
    m_progress->setValue(0);
    // Rebuilds the data module so that every shared cursor sees the rows the merge added.
    reopenData();
}

void Timportform::SpeedButton2Click()
{
    reject();
}

void Timportform::done(int result)
{
    // done() covers "Chiudi", Escape and the window's close button, so FormClose runs on every
    // path before the dialog finishes.
    FormClose();
    QDialog::done(result);
}

void Timportform::FormClose()
{
    m_import->close();
    reopenData();
}

void Timportform::reopenData()
{
    // With no data module there is nothing to rebuild; otherwise the module is destroyed and
    // created again.
    if (!dm)
        return;
    dm->dmDestroy();
    dm->dmCreate();
}
