#pragma once
// MasterLink: a detail cursor's side of a master/detail link. The detail shows only its rows whose link
// fields equal the master's current values; the link holds those fields, the detail's rows by them (a
// LookupIndex that follows the row set like the cursor's other indexes) and the master's key it last
// followed, so that a move of the master to a row of the same key changes nothing.
//
// Invariants:
// - The fields stay across the detail's closing and opening; the index lives while the detail is open.
// - A key holding a null links to no row: the detail shows nothing, and a new row takes no values.

#include "lookupindex.h"
#include "schema.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Table;
}

namespace engine::detail {

class MasterLink {
public:
    // The master's row a link follows, besides a row identity.
    static constexpr RowId NoRow = -1;  // the master is closed or has no current record
    static constexpr RowId NewRow = -2; // the master is inserting a row

    // The link's fields as the detail names its own and the master names its; no fields unlink. The
    // key followed so far is forgotten.
    void setFields(QStringList detailFields, QStringList masterFields);

    // At the detail's opening: its link fields resolved to stored fields of its schema and an empty
    // index made, to be built over the rows. Throws EngineError when the two lists do not pair up.
    void open(const TableSchema &schema, const std::function<int(const QString &)> &storedField,
              const QString &tableName);
    void close();
    LookupIndex *index() { return m_index.get(); } // while open

    // Reads the master's key for its row `masterRow`; whether key or row changed since the last read.
    bool follow(const Table &master, RowId masterRow);
    bool isActive() const { return m_active; }

    // Whether a row of the detail belongs to the key followed.
    bool passes(const RowLayout &layout, const char *row) const;
    // The detail's slots holding the key, in the row set's order: the only rows that can pass.
    const std::vector<int> &candidates() const;
    // A new detail row takes the master's values in its link fields.
    void fillNewRow(QVariantList &buffer, const Table &master) const;

private:
    QStringList m_detailFields;
    QStringList m_masterFields;
    std::vector<int> m_fields; // the detail's stored fields, while open
    QList<FieldDef> m_defs;    // and their definitions
    std::unique_ptr<LookupIndex> m_index;
    bool m_active = false;
    std::string m_key;
    RowId m_masterRow = NoRow;
};

} // namespace engine::detail
