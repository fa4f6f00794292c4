/*
 * Turns the window's filter choices into engine filter text and a readable caption, applies or
 * clears that filter on the register, and supports the model-name ambiguity check and column
 * ordering. filterText and filterCaption read the same Choices in the same order, so the printed
 * title describes the applied condition. Model and technician names are resolved to numeric ids
 * through their registries, so the filter compares keys, not looked-up text.
 */
#include "prints/extrafilter.h"

#include "data/engine/filtertext.h"
#include "data/engine/table.h"

using engine::Table;

namespace extraprints {

namespace {

// The id of the row whose field equals the name exactly; none when no row has it.
std::optional<QString> idNamed(const Table &table, const QString &nameField, const QString &name, const QString &idField)
{
    // Table::lookup returns a null variant when no row has that name. The id is converted through
    // toInt, so the result is a plain number such as "7".
    const QVariant id = table.lookup(nameField, {name}, idField);
    if (id.isNull())
        return std::nullopt;
    return QString::number(id.toInt());
}

} // namespace

// A type of "2=Defiscalizzazione" gives the condition [tipo_intervento]= followed by the quoted
// "2", because only the first character is the code. With no choices the result is an empty
// string, not nullopt.
std::optional<QString> filterText(const Choices &choices, const Table &models, const Table &technicians, QString *problem)
{
    QStringList conditions;
    if (!choices.type.isEmpty())
        conditions << QStringLiteral("[tipo_intervento]=") + engine::quoted(choices.type.left(1));
    if (!choices.outcome.isEmpty())
        conditions << QStringLiteral("[esito]=") + engine::quoted(choices.outcome.left(1));
    if (!choices.municipality.isEmpty())
        conditions << QStringLiteral("[comune]=") + engine::quoted(choices.municipality);
    if (!choices.model.isEmpty()) {
        // An id picked from the duplicates list is used as given. Otherwise the first row carrying
        // the name supplies the id.
        std::optional<QString> id = choices.modelId;
        if (choices.modelId.isEmpty())
            id = idNamed(models, QStringLiteral("Denominazione_ms"), choices.model, QStringLiteral("Id_ms"));
        if (!id) {
            if (problem)
                *problem = QStringLiteral("Misuratore non trovato: «%1»").arg(choices.model);
            // The first unknown name stops the build, and the message is written only when the
            // caller passed a place for it.
            return std::nullopt;
        }
        // Ids are numbers, so they are not quoted.
        conditions << QStringLiteral("[Id_ms]=") + *id;
    }
    if (!choices.technician.isEmpty()) {
        const std::optional<QString> id = idNamed(technicians, QStringLiteral("Cogn_nome"), choices.technician, QStringLiteral("Id_tecnico"));
        if (!id) {
            if (problem)
                *problem = QStringLiteral("Tecnico non trovato: «%1»").arg(choices.technician);
            return std::nullopt;
        }
        conditions << QStringLiteral("[Id_tecnico]=") + *id;
    }
    return conditions.join(QStringLiteral(" and "));
}

QString filterCaption(const Choices &choices)
{
    // "2=Defiscalizzazione" reads "2 (Defiscalizzazione)".
    const auto coded = [](const QString &item) {
        const QString description = item.section(QLatin1Char('='), 1);
        // An item without "=" shows only its first character, so "2" stays "2".
        return description.isEmpty() ? item.left(1) : QStringLiteral("%1 (%2)").arg(item.left(1), description);
    };
    QStringList conditions;
    if (!choices.type.isEmpty())
        conditions << QStringLiteral("tipo intervento = ") + coded(choices.type);
    if (!choices.outcome.isEmpty())
        conditions << QStringLiteral("esito = ") + coded(choices.outcome);
    if (!choices.municipality.isEmpty())
        conditions << QStringLiteral("comune = ") + choices.municipality;
    if (!choices.model.isEmpty())
        conditions << QStringLiteral("misuratore = ") + choices.model
                          + (choices.modelId.isEmpty() ? QString() : QStringLiteral(" (id %1)").arg(choices.modelId));
    if (!choices.technician.isEmpty())
        conditions << QStringLiteral("tecnico = ") + choices.technician;
    return conditions.join(QStringLiteral(" e "));
}

void applyFilter(Table &verifications, const QString &text)
{
    // Filtering is switched off before the text changes and back on afterwards, so the register is
    // filtered again with the new text. Errors from the engine reach the caller, which catches
    // std::exception.
    verifications.setFiltered(false);
    verifications.setFilterText(text);
    verifications.setFiltered(true);
}

QStringList modelIdsNamed(const Table &models, const QString &name)
{
    QStringList ids;
    // Scans every visible model row and compares names exactly, including case.
    for (int row = 0; row < models.recordCount(); ++row) {
        if (models.valueAt(row, QStringLiteral("Denominazione_ms")).toString() == name)
            ids << QString::number(models.valueAt(row, QStringLiteral("Id_ms")).toInt());
    }
    return ids;
}

std::optional<QString> orderFieldFor(const QString &column)
{
    // Each entry lists the grid fields that share one ordering field. For example,
    // "Denominazione_ms" orders by id_ms and "cogn_nome" orders by id_tecnico.
    static const QList<QPair<QStringList, QString>> orders{
        {{QStringLiteral("marchio_ms"), QStringLiteral("denominazione_ms"), QStringLiteral("logotipo_ms")}, QStringLiteral("id_ms")},
        {{QStringLiteral("comune")}, QStringLiteral("comune")},
        {{QStringLiteral("cogn_nome")}, QStringLiteral("id_tecnico")},
        {{QStringLiteral("ragione_sociale")}, QStringLiteral("id_esercizio")},
        {{QStringLiteral("tipo_intervento")}, QStringLiteral("Tipo_intervento")},
        {{QStringLiteral("esito")}, QStringLiteral("esito")},
    };
    for (const auto &[columns, field] : orders) {
        // The column match ignores case. Fields not listed here, such as CAP, give none.
        if (columns.contains(column, Qt::CaseInsensitive))
            return field;
    }
    return std::nullopt;
}

void restoreRegister(Table &verifications)
{
    verifications.setFiltered(false);
    // DATA_FINE is the end-date ordering that the register shows outside this window.
    verifications.setIndexFieldNames(QStringLiteral("DATA_FINE"));
}

QStringList columnValues(const Table &table, const QString &field)
{
    QStringList values;
    // Values keep the table's order and may repeat.
    values.reserve(table.recordCount());
    for (int row = 0; row < table.recordCount(); ++row)
        values << table.valueAt(row, field).toString();
    return values;
}

} // namespace extraprints
