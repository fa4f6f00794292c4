/*
 * Window for the obliged subject in dm->Tabsoggetto and its authorisations in dm->TabLsogg. A
 * read-only display page and an edit page are both built from SubjectGroups, which lists the
 * general, legal-person and natural-person fields; the PG_PF field decides which of the last two
 * groups is shown and which fields OK requires. Authorisations are appended or put into edit here
 * and then handed to the lsogg_form dialog; one is deleted only when no technician refers to it.
 * The window registers itself as Tdm::laboratoryWindow while it exists.
 */
#include "registries/soggettow.h"

#include "ground/messages.h"
#include "data/tdm.h"
#include "registries/lsoggw.h"
#include "registries/zoom_comuniw.h"
#include "ui/aprimodale.h"
#include "ui/dbcombobox.h"
#include "ui/dbdateedit.h"
#include "ui/dbedit.h"
#include "ui/dbgrid.h"
#include "ui/radiogroup.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

Tsoggettoform *soggettoform = nullptr;

using engine::Table;

namespace {

// One field of the subject: its name in the table, the label beside it, and the width its control
// gets.
struct SubjectField {
    const char *field;
    const char *label;
    int width; // the capitals the control shows at once
};

// A titled group of fields, shown as one box with a form inside.
struct SubjectGroup {
    const char *title;
    QList<SubjectField> fields;
};

// This order is the order of the groups and of their controls on both pages, and so the order they
// are made in; the GeneralGroup, LegalGroup and NaturalGroup indices below follow it.
const QList<SubjectGroup> SubjectGroups{
    {"Generale - soggetto obbligato", {{"Piva", "Piva", 12}, {"CF", "Codice Fiscale", 17}}},
    {" da impostare solo nel caso di persona giuridica",
     {{"PG_denominazione", "Denominazione", 40}, {"PG_comune_fiscale", "Comune fiscale", 30}, {"PG_prov_fiscale", "Prov. fiscale", 3}}},
    {" da impostare solo nel caso di persona fisica",
     {{"PF_cognome", "Cognome", 26}, {"PF_nome", "Nome", 25}, {"PF_sesso", "sesso", 12}, {"Pf_data_nascita", "Data nascita", 10},
      {"Pf_comune_nascita", "Comune nascita", 30}, {"Pf_prov_nascita", "Prov. nascita", 3}}},
};
// Indices into SubjectGroups and into the list subjectGroups returns.
enum { GeneralGroup, LegalGroup, NaturalGroup };

// The values PG_PF holds for the two kinds, as the radio group stores them.
const QString LegalKind = QStringLiteral("0");
const QString NaturalKind = QStringLiteral("1");

// The three groups of a page, each field's control made by `make`; the labels of all three share one
// width, so that the fields line up from group to group.
QList<QGroupBox *> subjectGroups(QWidget *page, const std::function<QWidget *(const SubjectField &)> &make)
{
    // Measured over every label of every group before any box is made; labels measuring 40, 95 and
    // 60 pixels all get a minimum of 95.
    int labelWidth = 0;
    for (const SubjectGroup &group : SubjectGroups) {
        for (const SubjectField &field : group.fields)
            labelWidth = std::max(labelWidth, page->fontMetrics().horizontalAdvance(QString::fromUtf8(field.label)));
    }
    QList<QGroupBox *> groups;
    for (const SubjectGroup &group : SubjectGroups) {
        auto *box = new QGroupBox(QString::fromUtf8(group.title), page);
        auto *form = new QFormLayout(box);
        // Fields keep the width fitWidth gave them instead of stretching with the box.
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        for (const SubjectField &field : group.fields) {
            auto *label = new QLabel(QString::fromUtf8(field.label), box);
            label->setMinimumWidth(labelWidth);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            form->addRow(label, make(field));
        }
        groups.append(box);
    }
    return groups;
}

void fitWidth(QWidget *control, int characters)
{
    // The width of that many X characters in the control's font, plus 16 pixels; a province field
    // of width 3 gets the width of XXX plus 16.
    control->setFixedWidth(control->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('X'))) + 16);
}

} // namespace

Tsoggettoform::Tsoggettoform(QWidget *parent)
    : RegistryWindow("soggettoform", QStringLiteral("Dati sul Soggetto Obbligato e relative abilitazioni"), {1100, 660}, parent)
{
    buildDisplayPage();
    buildEditPage();
    // Registered for the window's lifetime; the destructor clears it only while it still points at
    // this window.
    Tdm::laboratoryWindow = this;
}

Tsoggettoform::~Tsoggettoform()
{
    if (Tdm::laboratoryWindow == this)
        Tdm::laboratoryWindow = nullptr;
}

void Tsoggettoform::buildDisplayPage()
{
    auto *page = new QWidget(this);
    const QList<QGroupBox *> groups = subjectGroups(page, [page](const SubjectField &field) {
        auto *shown = new DBEdit(page);
        // The display controls prefix DBText to the field name and the edit controls DBEdit, so
        // the two pages never share an object name.
        shown->setObjectName(QStringLiteral("DBText") + QString::fromLatin1(field.field));
        shown->bind(dm->dssoggetto, QString::fromLatin1(field.field));
        ui::setFieldReadOnly(shown, true);
        // Read-only: Tab goes from command to command.
        shown->setFocusPolicy(Qt::ClickFocus);
        fitWidth(shown, field.width);
        return shown;
    });
    // As wide as the widest, so that the page keeps its place whichever group is shown.
    int width = 0;
    for (QGroupBox *group : groups)
        width = std::max(width, group->sizeHint().width());
    for (QGroupBox *group : groups)
        group->setMinimumWidth(width);
    // The groups are named after they are made, since subjectGroups only gives them titles.
    groups[GeneralGroup]->setObjectName(QStringLiteral("GroupBox1"));
    m_legalGroup = groups[LegalGroup];
    m_legalGroup->setObjectName(QStringLiteral("GroupBox2"));
    m_naturalGroup = groups[NaturalGroup];
    m_naturalGroup->setObjectName(QStringLiteral("GroupBox3"));

    auto *grid = new DBGrid(page);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataSource(dm->dslsogg);
    grid->setColumns({{QStringLiteral("Tipo_abilitazione"), {}, 0},
                      {QStringLiteral("Id_al_sigillo"), QStringLiteral("Id alfanumerico del sigillo"), 0}});
    auto *legend = new QLabel(QStringLiteral("Legenda tipo abilitazione:\n1=Fabbricante abilitato\n2=Laboratorio Autonomo"), page);
    legend->setObjectName(QStringLiteral("Label1"));
    legend->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Made in the order Tab walks them.
    QPushButton *edit = command("SpeedButton2", QStringLiteral("Modifica"), page, &Tsoggettoform::SpeedButton2Click);
    QPushButton *newAuthorisation = command("SpeedButton3", QStringLiteral("Nuova abilitazione"), page, &Tsoggettoform::SpeedButton3Click);
    QPushButton *editAuthorisation = command("SpeedButton4", QStringLiteral("Modifica abilitazione"), page, &Tsoggettoform::SpeedButton4Click);
    QPushButton *deleteAuthorisation = command("SpeedButton5", QStringLiteral("Elimina"), page, &Tsoggettoform::SpeedButton5Click);
    QPushButton *close = command("SpeedButton1", QStringLiteral("chiudi"), page, &Tsoggettoform::SpeedButton1Click);
    auto *note = new QLabel(QStringLiteral("Vengono modificati i dati generali dell'azienda"), page);
    note->setObjectName(QStringLiteral("Label2"));

    auto *subject = new QVBoxLayout;
    subject->addWidget(edit, 0, Qt::AlignLeft);
    subject->addWidget(note);
    subject->addSpacing(12);
    for (QGroupBox *group : groups)
        subject->addWidget(group);
    subject->addStretch();

    auto *listAndLegend = new QHBoxLayout;
    listAndLegend->addWidget(grid, 1);
    listAndLegend->addWidget(legend);
    auto *authorisationCommands = new QHBoxLayout;
    authorisationCommands->addWidget(newAuthorisation);
    authorisationCommands->addWidget(editAuthorisation);
    authorisationCommands->addWidget(deleteAuthorisation);
    authorisationCommands->addStretch();
    auto *authorisations = new QVBoxLayout;
    authorisations->addLayout(listAndLegend, 1);
    authorisations->addLayout(authorisationCommands);

    auto *columns = new QHBoxLayout;
    columns->addLayout(subject);
    columns->addSpacing(24);
    columns->addLayout(authorisations, 1);
    auto *leaving = new QHBoxLayout;
    leaving->addStretch();
    leaving->addWidget(close);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(columns, 1);
    layout->addLayout(leaving);
    addPage("TabSheet1", page, PageKind::List, edit);
}

void Tsoggettoform::buildEditPage()
{
    // Kept so that Button1Click commits the edits of this page alone.
    auto *page = m_editPage = new QWidget(this);
    const QList<QGroupBox *> groups = subjectGroups(page, [this, page](const SubjectField &field) -> QWidget * {
        const QString name = QString::fromLatin1(field.field);
        const QByteArray objectName = QByteArrayLiteral("DBEdit") + field.field;
        QWidget *control;
        // Sex is chosen from a two-item list and the birth date from a date control; every other
        // field is an upper-case edit.
        if (name == QLatin1String("PF_sesso")) {
            auto *sex = new DBComboBox(page);
            sex->bind(dm->dssoggetto, name);
            sex->setItems({QStringLiteral("M=Maschio"), QStringLiteral("F=Femmina")});
            control = sex;
        } else if (name == QLatin1String("Pf_data_nascita")) {
            auto *date = new DBDateEdit(page);
            date->bind(dm->dssoggetto, name);
            control = date;
        } else {
            control = ui::upperCaseEdit(objectName.constData(), dm->dssoggetto, name, page);
        }
        // Set for every kind of control, so each one is DBEdit followed by its field name.
        control->setObjectName(QString::fromLatin1(objectName));
        fitWidth(control, field.width);
        // The map holds the control itself, not the row built below, so focusPiva,
        // setFieldReadOnly and searchMunicipality reach the control.
        m_editFields.insert(name, control);
        if (name != QLatin1String("PG_comune_fiscale") && name != QLatin1String("Pf_comune_nascita"))
            return control;
        // The municipality with its search beside it.
        const bool seat = name == QLatin1String("PG_comune_fiscale");
        auto *row = new QWidget(page);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // Moved into the row, which is what the group's form receives in the control's place.
        control->setParent(row);
        rowLayout->addWidget(control);
        rowLayout->addWidget(seat ? command("SpeedButton6", QStringLiteral("Cerca il comune"), row, &Tsoggettoform::SpeedButton6Click)
                                  : command("SpeedButton9", QStringLiteral("Cerca il comune"), row, &Tsoggettoform::SpeedButton9Click));
        return row;
    });
    groups[GeneralGroup]->setObjectName(QStringLiteral("GroupBox4"));
    groups[LegalGroup]->setObjectName(QStringLiteral("GroupBox5"));
    groups[NaturalGroup]->setObjectName(QStringLiteral("GroupBox6"));
    // Both provinces are read-only from the start; setFieldReadOnly can change that later by field
    // name.
    for (const char *province : {"PG_prov_fiscale", "Pf_prov_nascita"})
        ui::setFieldReadOnly(m_editFields.value(QString::fromLatin1(province)), true);

    m_kind = new DBRadioGroup(QStringLiteral("Seleziona"), page);
    m_kind->setObjectName(QStringLiteral("DBRadioGroup1"));
    m_kind->setItems({QStringLiteral("Persona Giuridica"), QStringLiteral("Persona Fisica")});
    // Item 0 stores LegalKind and item 1 NaturalKind; DBRadioGroup1Exit relies on this same order.
    m_kind->setValues({LegalKind, NaturalKind});
    m_kind->bind(dm->dssoggetto, QStringLiteral("PG_PF"));
    // Leaving the radio group is caught through the application's focus changes: DBRadioGroup1Exit
    // runs only when focus moves from inside m_kind to outside it, so moving between its two
    // buttons does not trigger it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old && now && m_kind->isAncestorOf(old) && !m_kind->isAncestorOf(now))
            DBRadioGroup1Exit();
    });

    auto *top = new QHBoxLayout;
    top->addWidget(groups[GeneralGroup], 1);
    top->addWidget(m_kind);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command("Button1", QStringLiteral("OK"), page, &Tsoggettoform::Button1Click));
    buttons->addWidget(command("Button2", QStringLiteral("Annulla"), page, &Tsoggettoform::Button2Click));
    // A column as wide as its widest group, centred, so that a large window keeps the form compact.
    auto *form = new QVBoxLayout;
    form->addLayout(top);
    form->addWidget(groups[LegalGroup]);
    form->addWidget(groups[NaturalGroup]);
    form->addLayout(buttons);
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addLayout(form);
    centre->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addLayout(centre);
    layout->addStretch(2);
    // Tab follows the page from top to bottom: the kind comes right after the general data.
    setTabOrder(m_editFields.value(QStringLiteral("CF")), m_kind->button(0));
    setTabOrder(m_kind->button(0), m_kind->button(1));
    setTabOrder(m_kind->button(1), m_editFields.value(QStringLiteral("PG_denominazione")));
    addPage("TabSheet2", page, PageKind::Entry, m_editFields.value(QStringLiteral("Piva")));
}

void Tsoggettoform::FormShow()
{
    RegistryWindow::FormShow();
    // After the base show, so the groups shown match the row then current.
    showSubjectGroups();
}

// Only the group of the kind chosen; without a kind the groups stay as they are.
void Tsoggettoform::showSubjectGroups()
{
    // Read from the table, so on the edit page the groups follow the stored kind until OK or
    // Annulla redraws them.
    const QString kind = dm->Tabsoggetto->asString(QStringLiteral("PG_PF"));
    if (kind != LegalKind && kind != NaturalKind)
        return;
    m_legalGroup->setVisible(kind == LegalKind);
    m_naturalGroup->setVisible(kind == NaturalKind);
}

void Tsoggettoform::focusPiva()
{
    m_editFields.value(QStringLiteral("Piva"))->setFocus();
}

void Tsoggettoform::setFieldReadOnly(const QString &field, bool readOnly)
{
    if (QWidget *control = m_editFields.value(field))
        ui::setFieldReadOnly(control, readOnly);
}

void Tsoggettoform::SpeedButton2Click()
{
    if (startEntry(dm->Tabsoggetto, Entry::Edit, EditPage))
        dm->TabsoggettoPG_PFChange();
}

bool Tsoggettoform::laboratoryMissing() const
{
    // Authorisations need the subject row first; the message points to the Modifica button at the
    // top.
    if (!dm->Tabsoggetto->isEmpty())
        return false;
    Messages::information(QStringLiteral("Inserire prima i dati generali sul soggetto obbligato tramite il bottone modifica in alto."));
    return true;
}

// The dialog finds the authorisation row started and ends it.
void Tsoggettoform::openAuthorisation(Entry entry)
{
    if (laboratoryMissing())
        return;
    try {
        // A failure to append or edit is shown and the dialog is not opened.
        if (entry == Entry::Append)
            dm->TabLsogg->append();
        else
            dm->TabLsogg->edit();
    } catch (const std::exception &failure) {
        Messages::error(failure);
        return;
    }
    ApriModale(lsogg_form, this);
}

void Tsoggettoform::SpeedButton3Click()
{
    openAuthorisation(Entry::Append);
}

void Tsoggettoform::SpeedButton4Click()
{
    openAuthorisation(Entry::Edit);
}

void Tsoggettoform::SpeedButton5Click()
{
    Table *authorisations = dm->TabLsogg;
    if (authorisations->isEmpty()) {
        Messages::plain(QStringLiteral("Nulla da eliminare"));
        return;
    }
    if (!Messages::confirm(QStringLiteral("Sei sicuro di volere cancellare l'abilitazione selezionata?")))
        return;
    try {
        // The technicians' shared cursor holds every technician: no window filters it.
        const QVariant id = authorisations->value(QStringLiteral("Id_Lsogg"));
        // The lookup is null when no technician has this authorisation's Id_Lsogg as Id_sogg; any
        // non-null Id_tecnico blocks the delete.
        if (!dm->Tabtecnico->lookup(QStringLiteral("Id_sogg"), {id}, QStringLiteral("Id_tecnico")).isNull()) {
            Messages::warning(QStringLiteral("Eliminazione impossibile. Eliminare prima i tecnici legati a questa abilitazione."));
            return;
        }
        authorisations->remove();
    } catch (const std::exception &failure) {
        Messages::error(failure);
        return;
    }
    Messages::plain(QStringLiteral("Abilitazione eliminata correttamente."));
}

void Tsoggettoform::SpeedButton1Click()
{
    accept();
}

void Tsoggettoform::Button1Click()
{
    static const QStringList legal{QStringLiteral("Piva"), QStringLiteral("CF"), QStringLiteral("PG_denominazione"),
                                   QStringLiteral("PG_comune_fiscale"), QStringLiteral("PG_prov_fiscale")};
    static const QStringList natural{QStringLiteral("Piva"), QStringLiteral("CF"), QStringLiteral("PF_cognome"),
                                     QStringLiteral("PF_nome"), QStringLiteral("Pf_comune_nascita"), QStringLiteral("Pf_prov_nascita"),
                                     QStringLiteral("PF_sesso"), QStringLiteral("Pf_data_nascita")};
    Table *laboratory = dm->Tabsoggetto;
    // What is typed reaches the fields first; an incomplete row is refused without a word.
    if (!commitEdits(m_editPage))
        return;
    // Any PG_PF other than LegalKind, blank included, is checked as a natural person: "0" needs
    // the five legal fields, "1" or blank the eight natural ones.
    const QStringList &required = laboratory->asString(QStringLiteral("PG_PF")) == LegalKind ? legal : natural;
    for (const QString &field : required) {
        if (laboratory->asString(field).trimmed().isEmpty())
            return;
    }
    // Redrawn only after a stored row, since the kind may have changed during the edit.
    if (storeEntry(laboratory))
        showSubjectGroups();
}

void Tsoggettoform::Button2Click()
{
    // Redrawn after cancelling, for whatever kind the row then holds.
    cancelEntry(dm->Tabsoggetto);
    showSubjectGroups();
}

void Tsoggettoform::searchMunicipality(const QString &field, const QString &callerTag)
{
    auto *municipality = qobject_cast<QLineEdit *>(m_editFields.value(field));
    // While the municipality field is read-only its search button does nothing.
    if (municipality->isReadOnly())
        return;
    ::searchMunicipality(callerTag, municipality->text(), this);
}

void Tsoggettoform::SpeedButton6Click()
{
    // Each button passes its own municipality field and its own caller tag.
    searchMunicipality(QStringLiteral("PG_comune_fiscale"), QStringLiteral("SOGGETTO1"));
}

void Tsoggettoform::SpeedButton9Click()
{
    searchMunicipality(QStringLiteral("Pf_comune_nascita"), QStringLiteral("SOGGETTO2"));
}

void Tsoggettoform::DBRadioGroup1Exit()
{
    // Item 0 is Persona Giuridica, so focus jumps to the first legal field, item 1 to the first
    // natural one; with no item chosen the focus stays where it went.
    if (m_kind->itemIndex() == 0)
        m_editFields.value(QStringLiteral("PG_denominazione"))->setFocus();
    else if (m_kind->itemIndex() == 1)
        m_editFields.value(QStringLiteral("PF_cognome"))->setFocus();
}
