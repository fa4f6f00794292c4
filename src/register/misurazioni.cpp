/*
 * Decides the register window's row colours and date checks, builds the technician entries with
 * their per-year authorisation test, and copies a shop's address into a row being entered. It also
 * sets the search, filter, order and print selections on the register's cursor. Each print
 * selection goes through `selected`, which turns RicercaInCorso off and sets the filter text, or
 * returns a refused Selection with a message. OwnOrder keeps the register's order fixed while it
 * lives and puts the previous order back when it is destroyed.
 */
#include "register/misurazioni.h"

#include "ground/config.h"
#include "ground/state.h"
#include "data/engine/filtertext.h"
#include "data/engine/table.h"
#include "data/ignoringfailures.h"
#include "data/tdm.h"
#include "registries/misuratori.h"

#include <QDate>

using engine::quoted;
using engine::Table;

namespace verifications {

namespace {

// The failure message of every print selection except the period one.
const QString BusyTable = QStringLiteral("la tabella misurazioni è impegnata ");

// Takes a copy, so the caller's text is unchanged: the blank box "  /  /    " loses its slashes,
// trims to nothing and counts as blank.
bool isBlankDate(QString text)
{
    return text.remove(QLatin1Char('/')).trimmed().isEmpty();
}

// A null value and an empty string both count as empty.
bool isEmptyAt(const Table &table, int row, const QString &field)
{
    const QVariant value = table.valueAt(row, field);
    return value.isNull() || value.toString().isEmpty();
}

// Sets the selection, or leaves the cursor unfiltered and throws the engine's failure.
void setSelection(Table &table, const QString &filterText)
{
    // Turned off before the filter text is set, so a filter set here is not removed by endSearch.
    appState().RicercaInCorso = false;
    try {
        table.setFilterText(filterText);
        table.setFiltered(true);
    } catch (...) {
        table.setFiltered(false);
        table.setFilterText({});
        throw;
    }
}

// applied stays false, so the caller shows `message` and may focus the input named by `missing`.
Selection refused(const QString &message, Selection::Input missing = Selection::Input::None)
{
    Selection selection;
    selection.message = message;
    selection.missing = missing;
    return selection;
}

// Only std::exception is turned into a refusal; any other exception passes through setSelection's
// cleanup and on to the caller.
Selection selected(Table &table, const QString &filterText, const QString &failure)
{
    try {
        setSelection(table, filterText);
    } catch (const std::exception &) {
        return refused(failure);
    }
    Selection done;
    done.applied = true;
    return done;
}

} // namespace

bool isWellFormedSerialNumber(const QString &serial)
{
    // Its first two characters are what a logotype is made of.
    return serial.size() >= 8 && isWellFormedLogotype(serial.left(2));
}

// The checks run in the enum's order and the first failing one decides the mark. An empty Esito is
// therefore marked Incomplete. "0" gives Normal; "1" or a non-numeric "x" gives Negative.
RowMark rowMark(const Table &table, int row)
{
    if (!isWellFormedLogotype(table.valueAt(row, QStringLiteral("logotipo_ms")).toString()))
        return RowMark::MalformedLogotype;
    if (!isWellFormedSerialNumber(table.valueAt(row, QStringLiteral("Matricola_ms")).toString()))
        return RowMark::MalformedSerial;
    static const QStringList needed{QStringLiteral("Esito"),    QStringLiteral("Id_esercizio"), QStringLiteral("Matricola_ms"),
                                    QStringLiteral("Trimestre"), QStringLiteral("Data_fine"),   QStringLiteral("Data_ini"),
                                    QStringLiteral("Tipo_intervento")};
    for (const QString &field : needed) {
        if (isEmptyAt(table, row, field))
            return RowMark::Incomplete;
    }
    bool number = false;
    const int outcome = table.valueAt(row, QStringLiteral("Esito")).toString().toInt(&number);
    return number && outcome == 0 ? RowMark::Normal : RowMark::Negative;
}

// "31/02/2024" does not parse and gives the Warning. With year 2024, start 10/03/2024 and end
// 05/03/2024 pass the year tests but fail `to < from`.
std::optional<ShownMessage> dateProblem(const QString &start, const QString &end, const QString &workingYear)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    const QDate from = QDate::fromString(start, format);
    const QDate to = QDate::fromString(end, format);
    if (!from.isValid() || !to.isValid())
        return ShownMessage{MessageKind::Warning, QStringLiteral("Inserire le date corrette.")};
    const int year = workingYear.toInt();
    if (from.year() != year)
        return ShownMessage{MessageKind::Plain,
                            QStringLiteral("Valori delle date non validi. Potresti essere nell'anno sbagliato. Anno corrente:") + workingYear};
    // Both in the same year: the end may not come before the start.
    if (to.year() != year || to < from)
        return ShownMessage{MessageKind::Plain, QStringLiteral("Valori delle date non validi ")};
    return std::nullopt;
}

QString technicianEntry(const QString &name, const QString &seal, const QString &sealNumber)
{
    const QString separator = QStringLiteral("<->");
    return name + separator + seal + separator + sealNumber;
}

// yearSeals stays empty unless per-year management is on and the year lies within the
// authorisation range. With management on and no list, no technician is offered.
QList<TechnicianEntry> technicianEntries(const Table &technicians, const Table &authorisations)
{
    const AppState &state = appState();
    const int year = state.AnnoLavoro.toInt();
    const bool restricted = config::gestioneAnniAttiva(state);
    QStringList yearSeals;
    if (restricted && year >= FirstAuthorisationYear && year <= LastAuthorisationYear) {
        for (int slot = 1; slot <= AuthorisationSlots; ++slot)
            yearSeals << state.abilitazione(year, slot);
    }

    QList<TechnicianEntry> entries;
    for (int row = 0, rows = technicians.recordCount(); row < rows; ++row) {
        QString seal;
        // On failure `seal` stays empty and the message is shown once for each failing row. The
        // loop then goes on.
        try {
            seal = authorisations.lookup(QStringLiteral("Id_Lsogg"), {technicians.valueAt(row, QStringLiteral("Id_sogg"))},
                                         QStringLiteral("Id_al_sigillo")).toString();
        } catch (const std::exception &) {
            Messages::plain(QStringLiteral("contattare la vesksoft"));
        }
        // An empty identifier names no authorisation, whatever empty slots the year's list has.
        const bool offered = !restricted || (!seal.isEmpty() && yearSeals.contains(seal));
        entries.append({technicianEntry(technicians.valueAt(row, QStringLiteral("Cogn_nome")).toString(), seal,
                                        technicians.valueAt(row, QStringLiteral("Id_nu_sigillo")).toString()),
                        technicians.valueAt(row, QStringLiteral("Id_tecnico")), offered});
    }
    return entries;
}

// Scans from the end, so with two entries giving the same text the later one's id wins.
QVariant technicianOf(const QList<TechnicianEntry> &entries, const QString &text)
{
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->text == text)
            return it->id;
    }
    return {};
}

// Any one filled address field stops the copy. A missing Id_esercizio, or one not found in
// `shops`, also gives nullopt and leaves the row untouched.
std::optional<QString> copyShopAddress(Table &row, const Table &shops)
{
    static const QList<std::pair<QString, QString>> address{{QStringLiteral("COMUNE"), QStringLiteral("Comune")},
                                                            {QStringLiteral("PROVINCIA"), QStringLiteral("Provincia")},
                                                            {QStringLiteral("INDIRIZZO"), QStringLiteral("Indirizzo")},
                                                            {QStringLiteral("CAP"), QStringLiteral("Cap")}};
    for (const auto &[field, shopField] : address) {
        if (!row.asString(field).isEmpty())
            return std::nullopt;
    }
    const QVariant shop = row.value(QStringLiteral("Id_esercizio"));
    const QString key = QStringLiteral("Id_esercizio");
    if (shop.isNull() || shops.lookup(key, {shop}, key).isNull())
        return std::nullopt;
    // The municipality's rule fills province and postal code first; the shop's own then overwrite them.
    for (const auto &[field, shopField] : address)
        row.setValue(field, shops.lookup(key, {shop}, shopField));
    // The VAT number is looked up only after the four fields have been written.
    return shops.lookup(key, {shop}, QStringLiteral("Piva")).toString();
}

// The item's index and the text are stored on the data module. The cursor is then switched to
// filtered with an empty filter text, so the matching is left to that module's record filter.
void search(Tdm &data, SearchItem item, const QString &text)
{
    if (text.isEmpty())
        return;
    data.searchField = int(item);
    data.searchText = text;
    appState().RicercaInCorso = true;
    Table &table = *data.Tabmisurazioni;
    table.setFilterText({});
    table.setFiltered(true);
}

void filter(Table &table, SearchItem item, const QString &text)
{
    if (text.isEmpty())
        return;
    // Indexed by int(item), so this array must follow SearchItem's order: Matricola, index 2,
    // selects "[MATRICOLA_MS]=".
    static const char *const fields[] = {"[R_DITTA]=", "[P_IVA]=", "[MATRICOLA_MS]=", "[TIPO_INTERVENTO]=", "[TRIMESTRE]="};
    setSelection(table, QLatin1String(fields[int(item)]) + quoted(text));
}

void showAll(Table &table)
{
    appState().RicercaInCorso = false;
    table.setFiltered(false);
}

// After `filter` the switch is already off, so only a search is removed here.
void endSearch(Table &table)
{
    if (appState().RicercaInCorso)
        showAll(table);
}

// The match is case-insensitive: "Cogn_Nome" gives "Id_tecnico". A column not in the list orders
// by itself.
QString orderFieldOf(const QString &column)
{
    static const QList<QPair<QStringList, QString>> keys{
        {{QStringLiteral("ragione_sociale"), QStringLiteral("partita_iva")}, QStringLiteral("Id_esercizio")},
        {{QStringLiteral("cogn_nome")}, QStringLiteral("Id_tecnico")},
        {{QStringLiteral("marchio_ms"), QStringLiteral("denominazione_ms"), QStringLiteral("logotipo_ms")}, QStringLiteral("Id_ms")},
    };
    for (const auto &[columns, key] : keys) {
        if (columns.contains(column, Qt::CaseInsensitive))
            return key;
    }
    return column;
}

void orderBy(Table &table, const QString &column, bool descending)
{
    table.setIndexFieldNames(orderFieldOf(column), descending);
}

void restoreOrder(Table &table)
{
    table.setIndexName(QStringLiteral("fineindex"));
}

// The current index name, fields and direction are saved before the register's own order replaces
// them.
OwnOrder::OwnOrder(Table &table)
    : m_table(table), m_indexName(table.indexName()), m_fields(table.indexFieldNames()), m_descending(table.isDescending())
{
    restoreOrder(table);
}

// Failures are swallowed, since the destructor must not throw. An order saved as an index name is
// restored by name; otherwise the field list and direction are put back.
OwnOrder::~OwnOrder()
{
    ignoringFailures([this] {
        if (m_fields.isEmpty())
            m_table.setIndexName(m_indexName);
        else
            m_table.setIndexFieldNames(m_fields, m_descending);
    });
}

Selection selectPeriod(Table &table, const Period &period)
{
    const QString wrongDate = QStringLiteral("errore sulla data");
    // From is checked first, so with both boxes blank the From box is the one to correct.
    if (isBlankDate(period.from))
        return refused(wrongDate, Selection::Input::From);
    if (isBlankDate(period.to))
        return refused(wrongDate, Selection::Input::To);
    const QString field = period.byStart ? QStringLiteral("[data_ini]") : QStringLiteral("[data_fine]");
    QString text = field + QStringLiteral(">=") + quoted(period.from) + QStringLiteral("and ") + field + QStringLiteral("<=")
        + quoted(period.to);
    // "TUTTI" adds no municipality condition; an empty type adds no type condition.
    if (period.city != QLatin1String("TUTTI"))
        text += QStringLiteral(" and [COMUNE]=") + quoted(period.city);
    if (!period.type.isEmpty())
        text += QStringLiteral(" and [Tipo_intervento]=") + quoted(period.type);
    // One message covers both failures because the engine's exception does not tell them apart
    // here.
    return selected(table, text, QStringLiteral("O la tabella misurazioni è impegnata O le date inserite non sono valide"));
}

Selection selectShop(Table &table, const QString &shopId)
{
    // An empty id is refused before the cursor is touched.
    if (shopId.isEmpty())
        return refused(QStringLiteral("inserire un esercizio"), Selection::Input::Shop);
    return selected(table, QStringLiteral("[id_esercizio]=") + quoted(shopId), BusyTable);
}

Selection selectOutcome(Table &table, int outcome)
{
    return selected(table, QStringLiteral("[esito]=") + quoted(QString::number(outcome)), BusyTable);
}

Selection selectTechnician(Table &table, const QVariant &technicianId)
{
    return selected(table, QStringLiteral("[id_tecnico]=") + quoted(technicianId.toString()), BusyTable);
}

Selection selectType(Table &table, const QString &type)
{
    // An empty type returns a default Selection: not applied, no message, and the cursor left as
    // it was.
    if (type.isEmpty())
        return {};
    return selected(table, QStringLiteral("[Tipo_intervento]=") + quoted(type), BusyTable);
}

Selection selectRow(Table &table, const QVariant &id)
{
    // The id goes in as a number without quoting.
    return selected(table, QStringLiteral("[Id_misurazioni]=") + QString::number(id.toLongLong()), BusyTable);
}

// RicercaInCorso is left as it is; every selection has already turned it off.
void endSelection(Table &table)
{
    table.setFiltered(false);
}

} // namespace verifications
