/*
 * Builds the built-in layouts of the intervention register's prints and runs those prints over the
 * shared register table Tabmisurazioni. Each print method sets a selection on the table, sets the
 * report's variables and binds the table as a data set for the preview. Guard objects unbind the
 * sets and end the selection when the method returns, in reverse order of their declaration. User
 * layouts are .frf files in the "frf" folder under DirBase, seeded from the built-ins when none
 * exists. The user template binds the current row's shop, model, technician and authorisation
 * alongside the register, and its "Header" value is answered from m_header, which each period or
 * user print sets before the preview.
 */
#include "register/stampe_misurazioni.h"

#include "data/engine/table.h"
#include "data/ignoringfailures.h"
#include "data/tdm.h"
#include "ground/state.h"
#include "report/expression.h"
#include "report/listtemplate.h"
#include "report/templatefile.h"
#include "ui/tabledataset.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

using engine::Table;
using namespace report;

namespace verifications {

namespace {

// A4 portrait inside margins of 10 mm.
constexpr double Width = 190;
// The leading of a line of text, in millimetres; the lists are in 9 points, the compressed one in 8.
constexpr double leading(double pointSize)
{
    // 0.47 mm a point gives 4.23 mm at 9 points, 3.76 at 8, 4.7 at 10 and 5.17 at 11; every band
    // height below is built from these.
    return pointSize * 0.47;
}
constexpr double Line = leading(9);
constexpr double SmallLine = leading(8);

// Each text is an expression of a field of the register's data set, so a block prints the current
// row's value rather than the name.
QString field(const char *name)
{
    return fieldExpression(RegisterSet, QLatin1String(name));
}

// The expressions are only concatenated: {"CAP", "COMUNE"} with " " gives the CAP expression, a
// space, then the COMUNE expression.
QString fields(std::initializer_list<const char *> names, const QString &between = {})
{
    QStringList texts;
    for (const char *name : names)
        texts << field(name);
    return texts.join(between);
}

QString lines(const QStringList &texts)
{
    return texts.join(QLatin1Char('\n'));
}

// A block of lines that are cut, never wrapped, so that each stays on its own line.
Element block(double x, double y, double width, const QStringList &texts, double pointSize = 9, bool bold = false)
{
    // The height fits exactly the given lines plus 1 mm: two lines at 9 points take 2 × 4.23 + 1 =
    // 9.46 mm.
    Element box = textBox({x, y, width, texts.size() * leading(pointSize) + 1}, lines(texts), pointSize, bold);
    box.wordWrap = false;
    return box;
}

// Width (190) assumes these 10 mm margins; changing either margin without Width pushes blocks past
// the printable area.
Template portrait(const QString &name)
{
    Template layout;
    layout.name = name;
    layout.page.margins = QMarginsF(10, 10, 10, 10);
    return layout;
}

Band heading(const QString &text)
{
    // A 10 mm box of 13-point bold centred text in a 14 mm title band, which prints once at the
    // start of the report.
    return Band{BandKind::ReportTitle, 14, {}, {textBox({0, 0, Width, 10}, text, 13, true, HAlign::Center)}};
}

// The shop's four lines: name, VAT number (the shop's own, looked up), address, postal code and town.
QStringList shopLines()
{
    // Used by both the lists and the single verification, so the order of these four lines matters
    // to both.
    return {field("ragione_sociale"), field("partita_iva"), field("INDIRIZZO"), fields({"CAP", "COMUNE", "PROVINCIA"}, QStringLiteral(" "))};
}

// The lists: three columns (the shop, the meter, the dates) and the technician under them.
struct Columns {
    QString heading;
    QString meterHeading;   // under "Misuratore:"
    QString meterThirdLine;
    QStringList dateHeadings;
    QString thirdDate;
};

// The header and data bands share three column origins: the shop at 0 (88 mm wide), the meter at
// 92 (60 mm), the dates from 154 to the right edge at 190.
Template listOf(const QString &name, const Columns &columns)
{
    constexpr double Meter = 92;
    constexpr double Dates = 154;
    Template layout = portrait(name);
    layout.bands << heading(columns.heading);
    layout.bands << Band{BandKind::PageHeader, 16, {},
                         {block(0, 1, 88, {QStringLiteral("Dati Esercizio")}, 9, true),
                          block(Meter, 1, 60, {QStringLiteral("Misuratore:"), columns.meterHeading}, 9, true),
                          block(Dates, 1, Width - Dates, columns.dateHeadings, 9, true), rule(0, 15.5, Width, 0.3)}};
    // The technician line starts under the four lines of the shop block: 2 + 4 × 4.23 + 1.5 =
    // 20.42 mm.
    const double technician = 2 + 4 * Line + 1.5;
    // One more line and 3 mm of space: 20.42 + 4.23 + 3 = 27.65 mm, with the closing rule drawn
    // 0.5 mm above the band's bottom.
    const double height = technician + Line + 3;
    layout.bands << Band{BandKind::MasterData, height, RegisterSet,
                         {block(0, 2, 88, shopLines()),
                          block(Meter, 2, 60,
                                {fields({"marchio_ms", "denominazione_ms"}, QStringLiteral(" ")),
                                 fields({"logotipo_ms", "Matricola_ms"}, QStringLiteral(" ")), columns.meterThirdLine}),
                          block(Dates, 2, Width - Dates, {field("Data_ini"), field("Data_fine"), columns.thirdDate}),
                          block(0, technician, Width, {QStringLiteral("Tecnico incaricato : ") + field("cogn_nome")}),
                          rule(0, height - 0.5, Width, 0.3)}};
    layout.bands << pageNumberFooter(Width);
    return layout;
}

Template plainList(const QString &name, const QString &title)
{
    // The third meter line is the installation type and the third date column is the outcome; the
    // period list instead puts type and outcome together and the next verification date last.
    return listOf(name, {title, QStringLiteral("Tipo istallazione:"), field("tipo_int_str"),
                         {QStringLiteral("Data inizio"), QStringLiteral("Data fine"), QStringLiteral("Esito")}, field("esito_str")});
}

// [data1] and [data2] are report variables set by printPeriod; starterCopy swaps them for the
// row's own dates.
const QString PeriodHeading = QStringLiteral("Stampa elenco verifiche dal [data1] al [data2]");

Template compressedList()
{
    // Two lines a row: the shop beside the dates, then the meter beside technician, outcome and next date.
    constexpr double Right = 100;
    constexpr double Outcome = 138;
    constexpr double Next = 160;
    // The second line of each row starts one 8-point line plus 0.5 mm lower: 3.76 + 0.5 = 4.26 mm.
    constexpr double Second = SmallLine + 0.5;
    Template layout = portrait(QStringLiteral("Elenco"));
    layout.bands << heading(PeriodHeading);
    const auto title = [](double x, double y, double width, const QString &text) { return block(x, y, width, {text}, 8, true); };
    // A wrapping box two lines tall (8.52 mm), so the long heading can take both lines while its
    // neighbours take one each.
    Element nextHeading = textBox({Next, 1, Width - Next, 2 * SmallLine + 1}, QStringLiteral("Data prossima verifica"), 8, true);
    layout.bands << Band{BandKind::PageHeader, 2 * SmallLine + 4, {},
                         {title(0, 1, 98, QStringLiteral("Dati Esercizio")), title(Right, 1, 20, QStringLiteral("Data inizio")),
                          title(Right + 21, 1, 20, QStringLiteral("Data fine")),
                          title(0, 1 + Second, 98, QStringLiteral("Misuratore:")),
                          title(Right, 1 + Second, 37, QStringLiteral("Tecnico")), title(Outcome, 1 + Second, 22, QStringLiteral("Esito")),
                          nextHeading, rule(0, 2 * SmallLine + 3.5, Width, 0.3)}};
    // One single cut line, so a long shop name can hide address and town at the 98 mm edge.
    const QString shop = field("ragione_sociale") + QStringLiteral("--") + field("INDIRIZZO") + field("CAP") + QLatin1Char(' ')
        + field("COMUNE") + QLatin1Char(' ');
    const QString meter = QLatin1Char(' ') + field("denominazione_ms") + QLatin1Char(' ') + field("Matricola_ms") + field("tipo_int_str");
    // Both lines at 1 and 5.26 mm end by 9.02 mm; the band of 2 × 3.76 + 3.5 = 11.02 mm leaves
    // room for the thin rule at 10.52.
    layout.bands << Band{BandKind::MasterData, 2 * SmallLine + 3.5, RegisterSet,
                         {block(0, 1, 98, {shop}, 8), block(Right, 1, Width - Right, {fields({"Data_ini", "Data_fine"}, QStringLiteral("---"))}, 8),
                          block(0, 1 + Second, 98, {meter}, 8), block(Right, 1 + Second, 37, {field("cogn_nome")}, 8),
                          block(Outcome, 1 + Second, 22, {field("esito_str")}, 8),
                          block(Next, 1 + Second, Width - Next, {field("data_nuova_verifica")}, 8),
                          rule(0, 2 * SmallLine + 3, Width, 0.1)}};
    layout.bands << pageNumberFooter(Width);
    return layout;
}

Template singleVerification()
{
    Template layout = portrait(QStringLiteral("Singola verifica"));
    // Three 12-point bold lines (3 × 5.64 + 1 = 17.92 mm) sit above the rule drawn at 23 mm.
    Element title = block(0, 0, Width,
                          {QStringLiteral("Verifica periodica al misuratore con matricola:"),
                           field("Matricola_ms") + QStringLiteral(" - ") + field("marchio_ms") + field("denominazione_ms"), field("logotipo_ms")},
                          12, true);
    title.align = HAlign::Center;
    layout.bands << Band{BandKind::ReportTitle, 26, {}, {title, rule(0, 23, Width, 0.4)}};

    // The shop's four 10-point lines begin at 8 mm and end at 8 + 4 × 4.7 + 1 = 27.8 mm; Body =
    // 30.8 mm leaves 3 mm before the narrative.
    constexpr double Body = 8 + 4 * leading(10) + 4;
    const QStringList text{
        QStringLiteral("In data  ") + field("Data_ini") + QStringLiteral(" è iniziata la verifca periodica sul misuratore fiscale:"),
        fields({"marchio_ms", "denominazione_ms"}, QStringLiteral(" ")),
        fields({"logotipo_ms", "Matricola_ms"}, QStringLiteral(" ")),
        QString(),
        QStringLiteral("L'intervento sul misuratore riguarda : ") + field("tipo_int_str") + QStringLiteral("."),
        QStringLiteral("La verifica si è conclusa in data :") + field("Data_fine"),
        QString(),
        QStringLiteral("L'intervento ha dato ") + field("esito_str"),
        QString(),
        QStringLiteral("Il tecnico incaricato : ") + field("cogn_nome")};
    // The empty strings are kept as blank lines of the paragraph; ten lines at 11 points need 51.7
    // mm plus 1.
    Element body = textBox({0, Body, Width, text.size() * leading(11) + 1}, lines(text), 11);
    // The band ends 4 mm under the narrative: 30.8 + 51.7 + 4 = 86.5 mm.
    layout.bands << Band{BandKind::MasterData, Body + text.size() * leading(11) + 4, RegisterSet,
                         {block(0, 2, Width, {QStringLiteral("DITTA:")}, 10, true), block(8, 8, Width - 8, shopLines(), 10), body}};
    return layout;
}

// The data sets of one preview: bound to the report while it lasts, taken away after, whatever happens.
class BoundSets {
public:
    explicit BoundSets(Report &report) : m_report(report) {}
    ~BoundSets()
    {
        // Runs before m_sets destroys the data sets, so the report never keeps a pointer to a
        // freed set.
        for (const QString &name : std::as_const(m_names))
            m_report.setDataSet(name, nullptr);
    }
    BoundSets(const BoundSets &) = delete;
    BoundSets &operator=(const BoundSets &) = delete;

    void bind(const QString &name, const Table &table, TableDataSet::Rows rows)
    {
        // The set is owned here and outlives every use the report makes of it during the preview.
        m_sets.push_back(std::make_unique<TableDataSet>(table, rows));
        m_report.setDataSet(name, m_sets.back().get());
        m_names << name;
    }

private:
    Report &m_report;
    std::vector<std::unique_ptr<TableDataSet>> m_sets;
    QStringList m_names;
};

// The registries standing on the register's current row, each bound as its current row: its shop,
// model, technician and the technician's authorisation. A registry without the row's own record takes
// no part: it would print another's fields.
void bindRegistriesOfRow(BoundSets &sets, Tdm &data)
{
    // The three keys are read before any locate, because locating in the registries does not move
    // this row.
    const Table &row = *data.Tabmisurazioni;
    const QVariant shop = row.value(QStringLiteral("Id_esercizio"));
    const QVariant model = row.value(QStringLiteral("Id_ms"));
    const QVariant technician = row.value(QStringLiteral("Id_tecnico"));
    const auto stand = [&](const QString &set, Table *registry, const QString &key, const QVariant &value) {
        bool found = false;
        // Locate is not called on a null key; if it fails, found stays false and that registry is
        // not bound.
        ignoringFailures([&] { found = !value.isNull() && registry->locate(key, {value}); });
        if (found)
            sets.bind(set, *registry, TableDataSet::Rows::Current);
        return found;
    };
    stand(ModelSet, data.Tabms, QStringLiteral("Id_ms"), model);
    stand(ShopSet, data.Tabesercizio, QStringLiteral("Id_esercizio"), shop);
    // The authorisation key comes from the technician's current row, which is only the right one
    // after its locate succeeded; otherwise no authorisation is bound.
    if (stand(TechnicianSet, data.Tabtecnico, QStringLiteral("Id_tecnico"), technician))
        stand(AuthorisationSet, data.TabLsogg, QStringLiteral("Id_Lsogg"), data.Tabtecnico->value(QStringLiteral("Id_sogg")));
}

// A built-in list as a layout of the user's: the values the window would choose are the row's own.
Template starterCopy(BuiltInPrint print, const QString &name)
{
    // For instance PeriodHeading becomes "Stampa elenco verifiche dal " followed by the Data_ini
    // expression; the type heading holds no variable and stays as it is.
    static const QList<QPair<QString, QString>> rowValues{
        {QStringLiteral("[data1]"), field("Data_ini")},         {QStringLiteral("[data2]"), field("Data_fine")},
        {QStringLiteral("[rag_soc]"), field("ragione_sociale")}, {QStringLiteral("[esito]"), field("esito_str")},
        {QStringLiteral("[tecnico]"), field("cogn_nome")}};
    Template layout = builtInTemplate(print);
    layout.name = name;
    // Every element's text of every band is replaced, not only the headings.
    for (Band &band : layout.bands) {
        for (Element &element : band.elements) {
            for (const auto &[variable, value] : rowValues)
                element.text.replace(variable, value);
        }
    }
    return layout;
}

// Whatever the print did, the register shows every row again afterwards.
struct SelectionEnd {
    // Held by reference: the table must outlive the guard, which ends the selection in its
    // destructor.
    Table &table;
    ~SelectionEnd() { endSelection(table); }
};

} // namespace

Template builtInTemplate(BuiltInPrint print)
{
    switch (print) {
    case BuiltInPrint::Period:
        return listOf(QStringLiteral("Elenco"), {PeriodHeading, QStringLiteral("Tipo Int. - Esito:"), fields({"tipo_int_str", "esito_str"}),
                                                 {QStringLiteral("Data inizio"), QStringLiteral("Data fine"), QStringLiteral("prossima ")},
                                                 field("data_nuova_verifica")});
    case BuiltInPrint::Single:
        return singleVerification();
    case BuiltInPrint::ShopCard:
        return plainList(QStringLiteral("scheda ditta"), QStringLiteral("Stampa scheda verifiche del cliente: [rag_soc]"));
    case BuiltInPrint::Outcome:
        return plainList(QStringLiteral("stampa per esito"), QStringLiteral("Stampa elenco verifiche con esito : [esito]"));
    case BuiltInPrint::Technician:
        return plainList(QStringLiteral("stampa per tecnico"), QStringLiteral("Stampa elenco verifiche del tecnico: [tecnico]"));
    case BuiltInPrint::PeriodCompressed:
        return compressedList();
    case BuiltInPrint::Type:
        return plainList(QStringLiteral("stampa per tipo intervento"), QStringLiteral("Stampa elenco verifiche per tipo intervento "));
    }
    // Reached only for a value outside the seven cases; it gives an empty layout.
    return {};
}

QString userTemplateFolder()
{
    return QDir(appState().DirBase).filePath(QStringLiteral("frf"));
}

QStringList userTemplateNames()
{
    const QDir folder(userTemplateFolder());
    // Hidden and system files are listed too, in no particular order; any file name ending .frf
    // counts.
    return folder.entryList({QStringLiteral("*.frf")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

QString userTemplatePath(const QString &name)
{
    return QDir(userTemplateFolder()).filePath(name);
}

bool ensureUserTemplates(QString *problem)
{
    const QString folder = userTemplateFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (problem)
            *problem = QStringLiteral("Impossibile creare la cartella dei modelli di stampa %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Seeds only an empty folder: once any one starter is saved, later calls return here, so
    // starters that were not saved are not written again.
    if (!userTemplateNames().isEmpty())
        return true;
    static const QList<QPair<BuiltInPrint, QString>> starters{
        {BuiltInPrint::Single, QStringLiteral("dettaglio verifica")},
        {BuiltInPrint::Period, QStringLiteral("elenco verifiche")},
        {BuiltInPrint::PeriodCompressed, QStringLiteral("elenco verifiche compresso")},
        {BuiltInPrint::ShopCard, QStringLiteral("scheda ditta")},
        {BuiltInPrint::Outcome, QStringLiteral("verifiche per esito")},
        {BuiltInPrint::Technician, QStringLiteral("verifiche per tecnico")},
        {BuiltInPrint::Type, QStringLiteral("verifiche per tipo intervento")},
    };
    for (const auto &[print, name] : starters) {
        // Stops at the first failed save, with problem passed on to saveTemplate; the copies saved
        // before it stay on disk.
        if (!saveTemplate(starterCopy(print, name), QDir(folder).filePath(name + QStringLiteral(".frf")), problem))
            return false;
    }
    return true;
}

FieldCatalogue userTemplateCatalogue(const Tdm &data)
{
    // A catalogue entry lists every field name of one table under its data set name.
    const auto fieldsOf = [](const QString &set, const Table *table) {
        DataSetFields fields{set, {}};
        for (const engine::FieldDef &field : table->fields())
            fields.fields << field.name;
        return fields;
    };
    // The same five sets printWithUserTemplate can bind.
    return {fieldsOf(RegisterSet, data.Tabmisurazioni), fieldsOf(ShopSet, data.Tabesercizio), fieldsOf(ModelSet, data.Tabms),
            fieldsOf(TechnicianSet, data.Tabtecnico), fieldsOf(AuthorisationSet, data.TabLsogg)};
}

RegisterPrints::RegisterPrints(Tdm &data) : m_data(data)
{
    // Index i of m_builtIn holds the layout of the print whose value is i, which the print methods
    // rely on when indexing by int(print).
    for (int print = 0; print < 7; ++print)
        m_builtIn[print].setLayout(builtInTemplate(BuiltInPrint(print)));
    // Only the two period lists and the user template answer "Header"; the other built-in reports
    // get no such callback here.
    answerHeader(m_builtIn[int(BuiltInPrint::Period)]);
    answerHeader(m_builtIn[int(BuiltInPrint::PeriodCompressed)]);
    answerHeader(m_user);
}

void RegisterPrints::answerHeader(Report &report)
{
    // Reads m_header at the time of the call, so the value is the one set by the latest period or
    // user print; any other name gives nullopt.
    report.setValueCallback([this](const QString &name) -> std::optional<QString> {
        if (name == QLatin1String("Header"))
            return m_header;
        return std::nullopt;
    });
}

Selection RegisterPrints::printList(BuiltInPrint print, const Selection &selection, const Preview &preview)
{
    // An unapplied selection is handed back as it is, with no preview and no guards.
    if (!selection.applied)
        return selection;
    // Destroyed last, after the sets are unbound and the OwnOrder is undone, so the register shows
    // every row again whatever the preview did.
    const SelectionEnd end{*m_data.Tabmisurazioni};
    const OwnOrder own{*m_data.Tabmisurazioni};
    Report &report = m_builtIn[int(print)];
    BoundSets sets(report);
    // Every row of the selection, not only the current one.
    sets.bind(RegisterSet, *m_data.Tabmisurazioni, TableDataSet::Rows::All);
    preview(report);
    return selection;
}

Selection RegisterPrints::printPeriod(const Period &period, bool compressed, const Preview &preview)
{
    Table &table = *m_data.Tabmisurazioni;
    // The variables and m_header are set even when the selection is not applied, but nothing is
    // printed then.
    const Selection selection = selectPeriod(table, period);
    const BuiltInPrint print = compressed ? BuiltInPrint::PeriodCompressed : BuiltInPrint::Period;
    m_builtIn[int(print)].setVariable(QStringLiteral("data1"), period.from);
    m_builtIn[int(print)].setVariable(QStringLiteral("data2"), period.to);
    m_header = period.from;
    return printList(print, selection, preview);
}

Selection RegisterPrints::printShopCard(const QString &shopId, const QString &shopName, const Preview &preview)
{
    const Selection selection = selectShop(*m_data.Tabmisurazioni, shopId);
    m_builtIn[int(BuiltInPrint::ShopCard)].setVariable(QStringLiteral("rag_soc"), shopName);
    return printList(BuiltInPrint::ShopCard, selection, preview);
}

Selection RegisterPrints::printOutcome(int outcome, const Preview &preview)
{
    const Selection selection = selectOutcome(*m_data.Tabmisurazioni, outcome);
    // Outcome 0 prints "Positivo"; any other value prints "Negativo".
    m_builtIn[int(BuiltInPrint::Outcome)].setVariable(QStringLiteral("esito"),
                                                      outcome == 0 ? QStringLiteral("Positivo") : QStringLiteral("Negativo"));
    return printList(BuiltInPrint::Outcome, selection, preview);
}

Selection RegisterPrints::printTechnician(const QVariant &technicianId, const QString &name, const Preview &preview)
{
    const Selection selection = selectTechnician(*m_data.Tabmisurazioni, technicianId);
    m_builtIn[int(BuiltInPrint::Technician)].setVariable(QStringLiteral("tecnico"), name);
    return printList(BuiltInPrint::Technician, selection, preview);
}

Selection RegisterPrints::printType(const QString &type, const Preview &preview)
{
    return printList(BuiltInPrint::Type, selectType(*m_data.Tabmisurazioni, type), preview);
}

void RegisterPrints::printCurrent(const Preview &preview)
{
    Report &report = m_builtIn[int(BuiltInPrint::Single)];
    BoundSets sets(report);
    sets.bind(RegisterSet, *m_data.Tabmisurazioni, TableDataSet::Rows::Current);
    preview(report);
}

void RegisterPrints::loadUserTemplate(const QString &name)
{
    // An empty name leaves no user layout, no path and no problem.
    loadUserTemplateFile(name.isEmpty() ? QString() : userTemplatePath(name));
}

void RegisterPrints::loadUserTemplateFile(const QString &path)
{
    // Cleared first, so after a failed load the old layout is gone and m_userProblem holds only
    // loadTemplate's message.
    m_userPath.clear();
    m_userProblem.clear();
    m_user.setLayout({});
    if (path.isEmpty())
        return;
    if (std::optional<Template> layout = loadTemplate(path, &m_userProblem)) {
        // A layout without a name takes the file's: "elenco verifiche.frf" gives "elenco
        // verifiche".
        if (layout->name.trimmed().isEmpty())
            layout->name = QFileInfo(path).completeBaseName();
        m_user.setLayout(*layout);
        m_userPath = path;
    }
}

Selection RegisterPrints::printWithUserTemplate(const QString &from, const Preview &preview)
{
    Table &table = *m_data.Tabmisurazioni;
    // An empty register gives a default Selection and no preview.
    if (table.isEmpty())
        return {};
    const QVariant id = table.value(QStringLiteral("Id_misurazioni"));
    // The selection keeps only the current row, found by its id, so the register data set holds
    // just that row.
    const Selection selection = selectRow(table, id);
    if (!selection.applied)
        return selection;
    // Every row again, the cursor back on the printed one.
    struct Back {
        Table &table;
        QVariant id;
        // Runs after the sets below are unbound; the locate failing leaves the cursor wherever
        // ending the selection put it.
        ~Back()
        {
            endSelection(table);
            ignoringFailures([this] { table.locate(QStringLiteral("Id_misurazioni"), {id}); });
        }
    } const back{table, id};

    // Declared after back, so the data sets are unbound before the selection ends.
    BoundSets sets(m_user);
    sets.bind(RegisterSet, table, TableDataSet::Rows::All);
    bindRegistriesOfRow(sets, m_data);
    m_user.setCatalogue(userTemplateCatalogue(m_data));
    // The user layout's "Header" gets the given text for this preview.
    m_header = from;
    preview(m_user);
    return selection;
}

void RegisterPrints::designUserTemplate(const std::function<void(Report &)> &design)
{
    BoundSets sets(m_user);
    // With an empty register nothing is bound, but the designer still gets the catalogue of all
    // five sets.
    if (!m_data.Tabmisurazioni->isEmpty()) {
        sets.bind(RegisterSet, *m_data.Tabmisurazioni, TableDataSet::Rows::Current);
        bindRegistriesOfRow(sets, m_data);
    }
    m_user.setCatalogue(userTemplateCatalogue(m_data));
    design(m_user);
}

} // namespace verifications
