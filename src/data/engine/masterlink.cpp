/*
 * Keeps a detail cursor's rows tied to the master's current key. follow reads the master's link
 * values and turns them into one key string through the detail's index; passes and candidates test
 * or list detail rows against that string, and fillNewRow copies the same values into a new row.
 * The master's values are converted to the detail fields' definitions first, so both sides encode
 * alike.
 */
#include "masterlink.h"

#include "engineerror.h"
#include "table.h"

#include <algorithm>

namespace engine::detail {

void MasterLink::setFields(QStringList detailFields, QStringList masterFields)
{
    m_detailFields = std::move(detailFields);
    m_masterFields = std::move(masterFields);
    m_active = false;
    m_key.clear();
    m_masterRow = NoRow;
}

void MasterLink::open(const TableSchema &schema, const std::function<int(const QString &)> &storedField,
                      const QString &tableName)
{
    close();
    // Empty or unequal field lists are refused before any field is resolved.
    if (m_detailFields.size() != m_masterFields.size() || m_detailFields.isEmpty())
        throw EngineError(QStringLiteral("Collegamento non valido per la tabella %1: i campi non corrispondono").arg(tableName));
    for (const QString &f : std::as_const(m_detailFields)) {
        m_fields.push_back(storedField(f));
        m_defs << schema.fields[m_fields.back()];
    }
    m_index = std::make_unique<LookupIndex>(m_fields, false);
}

void MasterLink::close()
{
    m_fields.clear();
    m_defs.clear();
    m_index.reset();
    m_active = false;
}

bool MasterLink::follow(const Table &master, RowId masterRow)
{
    const bool wasActive = m_active;
    const std::string oldKey = m_key;
    const RowId oldRow = m_masterRow;
    m_active = false;
    m_key.clear();
    m_masterRow = NoRow;
    if (masterRow != NoRow) {
        std::vector<CellValue> values;
        for (qsizetype i = 0; i < m_masterFields.size(); ++i) {
            bool ok = false;
            // Each master value is normalized to the detail field's definition, so master text
            // "12" meets a detail Integer field as 12; a value that fails to convert becomes null
            // and so leaves the link inactive.
            values.push_back(cellValue(m_defs[i].type, normalizeValue(m_defs[i], master.value(m_masterFields[i]), &ok)));
        }
        m_active = std::none_of(values.begin(), values.end(), [](const CellValue &v) { return v.kind == CellRef::Null; });
        std::vector<CellRef> cells;
        for (const CellValue &v : values)
            cells.push_back(v.ref());
        m_key = m_index->keyOf(cells.data());
        m_masterRow = masterRow;
    }
    // True when activity, key or master row changed: a move to another row with the same key still
    // reports a change.
    return wasActive != m_active || oldKey != m_key || oldRow != m_masterRow;
}

bool MasterLink::passes(const RowLayout &layout, const char *row) const
{
    if (!m_active)
        return false;
    std::vector<CellRef> cells;
    for (int f : m_fields)
        cells.push_back(layout.cell(row, f));
    return m_index->keyOf(cells.data()) == m_key;
}

const std::vector<int> &MasterLink::candidates() const
{
    // Returned by reference, so the empty answer must outlive the call.
    static const std::vector<int> none;
    const std::vector<int> *rows = m_active ? m_index->rows(m_key) : nullptr;
    return rows ? *rows : none;
}

void MasterLink::fillNewRow(QVariantList &buffer, const Table &master) const
{
    if (!m_active)
        return;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        bool ok = false;
        buffer[m_fields[i]] = normalizeValue(m_defs[qsizetype(i)], master.value(m_masterFields[qsizetype(i)]), &ok);
    }
}

} // namespace engine::detail
