// Table is the cursor: its settings, its state and edit buffer, its events and field access. The rows
// it shows live in a RowSet (rowset.h), found by value through LookupIndexes (lookupindex.h), read
// from and written to a Storage (storage.h); a detail follows its master through a MasterLink
// (masterlink.h), and what other cursors wrote reaches it as ChangeNotices (changenotices.h). The
// current record is a slot of the row set (`cur`); its place among the visible rows (`pos`) is
// recomputed when marked invalid.

#include "table.h"

#include "bulkscope.h"
#include "changenotices.h"
#include "engineerror.h"
#include "filterexpr.h"
#include "lookupindex.h"
#include "masterlink.h"
#include "rowset.h"
#include "storage.h"
#include "tablefiles.h"

#include <QHash>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <map>

namespace engine {

using namespace detail;

namespace {

// How a name is answered: Stored reads the row or the edit buffer, Lookup asks another table by
// this row's key values, and Calculated runs the onCalc handler and reads what it set.
enum class FieldKind { Stored, Lookup, Calculated };

// Two indexes per field. `index` addresses schema.fields, the buffer and the layout for Stored,
// lookups for Lookup, and calcs for Calculated. `number` addresses allFields and handlerOf.
// Example: 3 stored fields, 1 look-up and 1 calculated give the look-up index 0 and number 3, and
// the calculated field index 0 and number 4.
struct FieldRef {
    FieldKind kind = FieldKind::Stored;
    int index = -1;  // within its kind
    int number = -1; // within fields(): stored, then lookup, then calculated
};

// Text reads as empty text rather than null, keeping the row rule that text is never null. Every
// other type reads as an invalid QVariant, which is null.
QVariant emptyValue(FieldType type)
{
    return type == FieldType::Text ? QVariant(QStringLiteral("")) : QVariant();
}

// Only bytes below 0x80 count. Both sides must pass before the byte-level NOCASE compare is used,
// because that compare folds ASCII letters only.
bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return uchar(c) < 0x80; });
}

bool textStartsWith(std::string_view cell, const QByteArray &target, bool caseInsensitive)
{
    const std::string_view t(target.constData(), size_t(target.size()));
    // A case-sensitive test compares the first t.size() bytes. substr stops at the cell's end, so
    // a cell shorter than the target never matches: "ab" against "abc" is false.
    if (!caseInsensitive)
        return cell.substr(0, t.size()) == t;
    if (isAscii(cell) && isAscii(t)) {
        // Both sides are ASCII, so cutting the cell at the target's byte length keeps whole
        // characters. compareCells with noCase then settles equality, e.g. "ROSSI" starts with
        // "ros".
        CellRef a, b;
        a.kind = b.kind = CellRef::Bytes;
        a.s = cell.substr(0, t.size());
        b.s = t;
        return compareCells(a, b, true) == 0;
    }
    // Outside ASCII, both sides are decoded from UTF-8 and compared by QString, which folds case
    // beyond ASCII. For example, a cell holding "Città" takes this path for any target.
    return QString::fromUtf8(cell.data(), qsizetype(cell.size())).startsWith(QString::fromUtf8(target), Qt::CaseInsensitive);
}

// A slot read by a callback for the length of a scope.
class Evaluating {
public:
    // The previous slot is kept, so nested scopes restore the outer row instead of -1. An
    // evaluation started inside a filter callback hands the outer row back on exit.
    Evaluating(int &evalSlot, int slot) : m_evalSlot(evalSlot), m_saved(evalSlot) { evalSlot = slot; }
    ~Evaluating() { m_evalSlot = m_saved; }

private:
    int &m_evalSlot;
    int m_saved;
};

// An observer for a storage opened only to read or empty it while no cursor holds it open.
struct Unobserved : StorageObserver {
    // Every notice is ignored. No row set, index or view exists for this storage to update, and
    // nothing reads it beyond the single call that opened it.
    void rowChanged(RowId) override {}
    void allRowsChanged() override {}
};

} // namespace

// All cursor state behind Table. Settings survive close; the open state is rebuilt by open().
// Callbacks such as filters and onCalc can re-enter through Table while private methods run, which
// is why evalSlot and inCalc exist.
class Table::Private {
public:
    // The notice queue gets two callbacks that capture this. They fire when other cursors' writes
    // are due to reach the views, and when a bulk scope ends.
    explicit Private(Table *owner)
        : q(owner), notices(owner, [this] { viewsDue(); }, [this] { bulkScopeEnded(); })
    {
    }

    Table *q;

    // --- Settings, kept across open/close.
    QString directory;
    QString tableName;
    bool exclusive = false;
    // When both an index name and index fields are set, orderKeys uses the index name.
    QString indexName;
    QString indexFields;
    bool descending = false;
    // QPointer turns null once the master is destroyed, so every `if (master)` test stops
    // following it without further bookkeeping.
    QPointer<Table> master;
    MasterLink link;
    // Filled by each detail's setMasterLink and emptied by its destructor or relink.
    // announceCurrent and endDetailEdits walk it.
    QList<QPointer<Table>> details;
    QList<LookupFieldDef> lookups;
    // The own fields each look-up field reads its key from, resolved at its first use after an open.
    mutable std::vector<std::vector<FieldRef>> lookupKeyRefs;
    QList<FieldDef> calcs;
    Handler afterOpen, afterInsert, beforePost, afterPost, onCalc;
    QHash<QString, FieldHandler> fieldHandlers; // by lower-case name
    QString filterText;
    bool filtered = false;
    // Consulted only while filtered and only after the filter text accepted the row. It receives
    // the Table itself, whose value() reads then go to the slot under test.
    RecordFilter recordFilter;
    Filter filter;

    // --- Open state.
    bool isOpen = false;
    // Shared with detail::openStorage and closeStorage. While open, writes, reloads and other
    // cursors' notices all travel through it.
    std::shared_ptr<Storage> storage;
    TableSchema schema;
    RowLayout layout;
    // Null while closed. Every path that touches rows checks isOpen first, directly or through
    // requireOpen or sync.
    std::unique_ptr<RowSet> rows;
    QList<FieldDef> allFields;
    QHash<QString, FieldRef> fieldMap; // by lower-case name
    QHash<QString, FieldRef> exactMap; // by the name as declared: most callers spell it so, sparing a toLower()
    std::vector<FieldHandler> handlerOf; // by field number
    int pkField = -1;
    bool rowidIsPk = false; // an integer primary key is the storage's row id
    std::map<std::pair<std::vector<int>, bool>, LookupIndex> indexes; // by fields and case-insensitivity

    // --- The cursor.
    int cur = -1;
    // Index among the visible rows, 0-based. It is trusted only while posValid holds; otherwise
    // findPosition derives it again from cur.
    int pos = -1;
    // Cleared whenever rows may have moved: notices applied, pending rows placed, visibility
    // recomputed, or an updated row re-placed.
    bool posValid = true;
    // bof and eof follow the move methods: first() sets bof even with rows present, last() sets
    // eof, and both are true on an empty view.
    bool bof = true;
    bool eof = true;
    bool skipAdvance = false; // the posted row left the view: the cursor already stands on its follower
    // Inactive while closed, Browse when open, Edit or Insert while the buffer holds the record.
    // setState emits stateChanged only on a real change.
    TableState state = TableState::Inactive;
    // One normalized value per stored field, valid only while editing. storedValue answers from it
    // in place of the row, and post writes it.
    QVariantList buffer;
    QVariantList emptyRow;   // the buffer of a new row, made once per open
    std::vector<bool> dirty; // fields assigned since edit(): an update writes only these
    bool modified = false;
    RowId editRow = -1;      // the row an edit writes to

    // --- What other cursors changed, applied the next time this one is used.
    ChangeNotices notices;
    bool placedUnannounced = false; // rows a bulk scope appended, placed while the views looked away
    bool posting = false;           // the posted values are in the rows: the edit buffer no longer shows

    // -1 when no callback is reading a particular row. Otherwise storedValue reads this slot
    // instead of the current record, and sync does nothing, so the slot cannot be freed or moved
    // under the callback.
    mutable int evalSlot = -1;
    // True only while onCalc runs. During that time, setValue on a calculated field writes
    // calcBuffer, and reads of calculated fields return calcBuffer instead of running onCalc
    // again.
    mutable bool inCalc = false;
    mutable QVariantList calcBuffer;

    // --- Helpers.
    bool editing() const { return state == TableState::Edit || state == TableState::Insert; }

    // Raises the error callers see when a method that needs rows runs on a closed table.
    void requireOpen() const
    {
        if (!isOpen)
            throw EngineError(QStringLiteral("La tabella %1 non è aperta").arg(tableName));
    }

    // Settings that shape the file, the schema or the field list may change only while closed,
    // because open() derives its state from them.
    void requireClosed(const QString &what) const
    {
        if (isOpen)
            throw EngineError(QStringLiteral("La tabella %1 deve essere chiusa per %2").arg(tableName, what));
    }

    // Names are looked up on every field access. Callers mostly pass the same literal each time, so a
    // small cache, chosen by where the name's characters live and checked on the characters
    // themselves, answers before the hash.
    struct NameCache {
        // The address of the name's characters, compared as a pointer. `name` is the text, so
        // reused memory holding other text still misses.
        const QChar *where = nullptr;
        QString name;
        FieldRef ref;
    };
    // 256 direct-mapped entries. Two names falling on one entry simply replace each other, and the
    // next lookup goes to the hashes.
    mutable std::array<NameCache, 256> nameCache;

    FieldRef resolve(const QString &name) const
    {
        // The address times a fixed odd constant, shifted right by 56, keeps the top 8 bits, 0 to
        // 255. The modulo keeps every such value. A hit needs both the same character storage and
        // the same text.
        NameCache &slot = nameCache[(quintptr(name.constData()) * 0x9E3779B97F4A7C15ull >> 56) % nameCache.size()];
        if (slot.where == name.constData() && slot.name == name)
            return slot.ref;
        // The declared spelling is tried first to spare a toLower. Any other casing then falls
        // back to the lower-case map.
        auto it = exactMap.constFind(name);
        if (it == exactMap.constEnd()) {
            it = fieldMap.constFind(name.toLower());
            if (it == fieldMap.constEnd()) {
                // An unknown name on a closed table reports that the table is not open rather than
                // that the field is missing.
                requireOpen();
                throw EngineError(QStringLiteral("Il campo %1 non esiste nella tabella %2").arg(name, tableName));
            }
        }
        // Every successful lookup replaces the entry chosen for that address, whatever name it
        // held.
        slot = {name.constData(), name, *it};
        return *it;
    }

    // Only fields kept in the row qualify. Look-up and calculated names throw, and the result
    // indexes schema.fields, buffer and layout alike.
    int storedField(const QString &name) const
    {
        const FieldRef r = resolve(name);
        if (r.kind != FieldKind::Stored)
            throw EngineError(QStringLiteral("Il campo %1 della tabella %2 non è memorizzato").arg(name, tableName));
        return r.index;
    }

    // --- Visibility: the master link, then the filter text and the record filter while filtering.
    bool passes(int slot) const
    {
        // The master link is tested first: a row of another master key stays hidden whatever the
        // filter says.
        if (master && !link.passes(layout, rows->data(slot)))
            return false;
        if (!filtered)
            return true;
        // While the filter and the record filter run, every stored read, look-up and calculated
        // value refers to this slot, not to the current record.
        const Evaluating reading(evalSlot, slot);
        if (!filter.accepts(layout, rows->data(slot), [this](int number) { return valueByNumber(number); }))
            return false;
        return !recordFilter || recordFilter(*q);
    }

    // Without a master or a filter no test is set, so every placed row is visible. rows->hasTest()
    // then answers false, and writeInsert and writeUpdate rely on that for their quicker paths.
    void installTest()
    {
        if (master || filtered)
            rows->setTest([this](int slot) { return passes(slot); });
        else
            rows->setTest(nullptr);
    }

    void computeVisible()
    {
        // Rows appended in a bulk scope are placed before visibility is computed, so they are
        // tested like the rest.
        placePendingRows();
        installTest();
        if (master) {
            // With a master, only the link's candidate rows for the followed key are tested
            // instead of every row.
            rows->recomputeVisible(link.candidates());
        } else {
            rows->recomputeVisible();
        }
        posValid = false;
    }

    // --- Rows placed and unplaced, with the indexes following them.
    int placeRow(int slot)
    {
        // The row set places the row before the indexes hear of it. unplaceRow runs the other way
        // round, telling the indexes before the row set lets the row go.
        const int p = rows->place(slot);
        forEachIndex([&](LookupIndex &index) { index.added(*rows, slot); });
        return p;
    }

    int unplaceRow(int slot)
    {
        forEachIndex([&](LookupIndex &index) { index.removed(*rows, slot); });
        return rows->unplace(slot);
    }

    // Visits the indexes built for locate and lookup, then the master link's own index when it has
    // one.
    template<class F>
    void forEachIndex(F f)
    {
        for (auto &[key, index] : indexes)
            f(index);
        if (LookupIndex *linkIndex = link.index())
            f(*linkIndex);
    }

    void placePendingRows()
    {
        // Rows added with Placement::Later wait in the row set until this call gives them places
        // in the order.
        const std::vector<int> added = rows->placePending();
        if (added.empty())
            return;
        posValid = false;
        placedUnannounced = true;
        // A few rows go into the indexes one by one; many make them cheaper to build again.
        const bool rebuild = added.size() > std::max<size_t>(64, rows->order().size() / 8);
        forEachIndex([&](LookupIndex &index) {
            if (rebuild) {
                index.invalidate();
            } else {
                for (int slot : added)
                    index.added(*rows, slot);
            }
        });
        // Unlike the indexes used for searches, the link index is rebuilt at once, because
        // candidates() reads it on every visibility pass.
        if (LookupIndex *linkIndex = link.index(); linkIndex && !linkIndex->isBuilt())
            linkIndex->build(*rows);
    }

    // A ";"-separated list of stored fields, resolved once per spelling, with its exact index.
    struct FieldList {
        // Positions in schema.fields, in the order the list names them.
        std::vector<int> fields;
        // Points into `indexes`, whose map nodes keep their address until the map is cleared.
        // close and buildFields clear fieldLists too, so no pointer outlives its index.
        LookupIndex *exactIndex = nullptr;
    };
    QHash<QString, FieldList> fieldLists;

    // Cached by the exact spelling, so "A;B" and "a;b" resolve separately. An unknown name throws
    // before anything is cached.
    FieldList &fieldList(const QString &names)
    {
        auto it = fieldLists.find(names);
        if (it == fieldLists.end()) {
            FieldList list;
            for (const QString &name : splitFieldList(names))
                list.fields.push_back(storedField(name));
            it = fieldLists.insert(names, list);
        }
        return *it;
    }

    // Created on first use for each distinct field list and case setting. It is built again
    // whenever an earlier change invalidated it.
    LookupIndex &indexOn(const std::vector<int> &fields, bool caseInsensitive)
    {
        auto it = indexes.find({fields, caseInsensitive});
        if (it == indexes.end())
            it = indexes.emplace(std::make_pair(fields, caseInsensitive), LookupIndex(fields, caseInsensitive)).first;
        if (!it->second.isBuilt())
            it->second.build(*rows);
        return it->second;
    }

    // --- Bringing the rows up to date.
    // Applies what other cursors wrote, places the rows appended in a bulk scope, and finds the current
    // record's place. Does nothing while a callback is reading a given row, whose slot must stay valid.
    void sync()
    {
        // A callback in progress holds a slot through evalSlot or reads through calcBuffer.
        // Reloading or placing rows then could free or renumber what it reads.
        if (!isOpen || evalSlot >= 0 || inCalc)
            return;
        applyNotices();
        placePendingRows();
        findPosition();
    }

    void findPosition()
    {
        if (posValid)
            return;
        // The current slot is still visible, so only its position is refreshed.
        const int p = rows->position(cur);
        if (p >= 0) {
            pos = p;
            posValid = true;
            return;
        }
        // The current row vanished, so the cursor takes the row now at its old position, clamped
        // to the view. Example: old pos 7 with 5 visible rows stands on position 4.
        const int n = rows->visibleCount();
        setPos(n == 0 ? -1 : std::clamp(pos, 0, n - 1));
        if (n == 0)
            bof = eof = true;
    }

    void setPos(int p)
    {
        pos = p;
        // cur is always the slot shown at pos, or -1 for an empty view.
        cur = p >= 0 ? rows->visibleAt(p) : -1;
        posValid = true;
    }

    // --- What other cursors wrote.
    // The views learn of it once control returns to the event loop.
    void viewsDue()
    {
        // Runs from the notice queue's callback. The views are told of rows and of the current
        // record only after sync applied what changed.
        if (!isOpen)
            return;
        sync();
        announceRows();
        announceCurrent();
    }

    // The rows a bulk scope appended take their places, and the views show them.
    void bulkScopeEnded()
    {
        // Nothing to announce when no rows wait and sync did not place any silently earlier. The
        // flag is cleared after sync, because sync may set it again.
        if (!isOpen || (!rows->hasPending() && !placedUnannounced))
            return;
        sync();
        placedUnannounced = false;
        announceRows();
    }

    void applyNotices()
    {
        if (!notices.pending())
            return;
        // When the queue asks for a reload, single rows are not reread: the whole file is read
        // again.
        if (notices.reloadDue()) {
            reload();
            return;
        }
        for (RowId rowid : notices.takeRows())
            rereadRow(rowid);
        // Reread rows may have changed sort keys, so the current position must be found again.
        posValid = false;
    }

    void rereadRow(RowId rowid)
    {
        int slot = rows->slotOf(rowid);
        // The callback runs only when the file still holds the row. An existing slot leaves the
        // order and the indexes before its cells change, so they drop the old key.
        const bool stored = storage->loadRow(rowid, [&](const CellRef *cells) {
            if (slot >= 0) {
                unplaceRow(slot);
                rows->setCells(slot, cells);
            } else {
                slot = rows->add(rowid, cells, RowSet::Placement::Now);
            }
            placeRow(slot);
        });
        // The file no longer holds the row, so its slot is released. When it was current, cur
        // becomes -1 and findPosition later takes the row at the old position.
        if (!stored && slot >= 0) {
            unplaceRow(slot);
            rows->release(slot);
            if (cur == slot)
                cur = -1;
        }
    }

    // Throws the storage's reason; opening and reloading say what failed.
    void loadRows()
    {
        // Every slot is dropped, so any slot number kept elsewhere is stale after this call.
        rows->clear();
        forEachIndex([](LookupIndex &index) { index.invalidate(); });
        // Rows arrive unplaced (Placement::Loading) and sortLoaded orders them in one pass instead
        // of one placement each.
        storage->loadAll([this](RowId rowid, const CellRef *cells) { rows->add(rowid, cells, RowSet::Placement::Loading); });
        rows->sortLoaded();
        if (LookupIndex *linkIndex = link.index())
            linkIndex->build(*rows);
        // The fresh read already holds whatever the queued notices announced.
        notices.clear();
    }

    // Reads the file again keeping the current record when it is still visible.
    void reload()
    {
        // Remembered by row id, because loadRows renumbers slots.
        const RowId rowid = cur >= 0 ? rows->rowid(cur) : -1;
        const int oldPos = pos;
        try {
            loadRows();
        } catch (const EngineError &e) {
            throw EngineError(QStringLiteral("Impossibile leggere la tabella %1: %2").arg(tableName, e.message()));
        }
        // The link is applied before visibility, so candidates are those of the master's current
        // key.
        applyLink();
        computeVisible();
        cur = rowid >= 0 ? rows->slotOf(rowid) : -1;
        // The old position is kept, so when the row is gone findPosition clamps it and the cursor
        // stays near where it was.
        pos = oldPos;
        findPosition();
        if (rows->visibleCount() == 0)
            bof = eof = true;
        skipAdvance = false;
    }

    // After the row at position p left the view: stand on its follower, or on the new last row at eof.
    // When a post made it leave, the next next() stays on the follower, so that a walk whose body
    // posts rows out of the filter still visits every row; after remove() next() moves as usual.
    void standAfterVanished(int p, bool byPost)
    {
        // Example: after the row at p = 2 leaves a view of 6, 5 remain and the cursor stands on
        // the follower now at 2. With p = 5 it stands on the last row, 4, with eof set.
        skipAdvance = false;
        const int n = rows->visibleCount();
        if (n == 0) {
            setPos(-1);
            bof = eof = true;
        } else if (p < n) {
            setPos(p);
            bof = eof = false;
            skipAdvance = byPost;
        } else {
            setPos(n - 1);
            bof = false;
            eof = true;
        }
    }

    // --- Master/detail.
    // Reads the master's current key; returns whether the link changed since it was last applied.
    bool applyLink() { return master && link.follow(*master, master->d->followedRow()); }

    // The row this cursor's details follow.
    RowId followedRow() const
    {
        // The master's current key while no row and no edit exists is NoRow. An inserted row has
        // no row id yet, so it is reported as NewRow.
        if (!isOpen || (cur < 0 && !editing()))
            return MasterLink::NoRow;
        return state == TableState::Insert ? MasterLink::NewRow : rows->rowid(cur);
    }

    void openLink()
    {
        // Detail field names resolve through storedField, so a name missing from this table throws
        // while the link opens.
        link.close();
        if (master)
            link.open(schema, [this](const QString &name) { return storedField(name); }, tableName);
    }

    // The master moved, or its key changed: the detail shows the rows of the new key.
    void masterMoved()
    {
        // Nothing happens unless the followed key changed. The detail then starts over on its
        // first row with bof set.
        if (!isOpen || !applyLink())
            return;
        computeVisible();
        setPos(rows->visibleCount() ? 0 : -1);
        bof = true;
        eof = rows->visibleCount() == 0;
        skipAdvance = false;
        announceRows();
        announceCurrent();
    }

    // Before this cursor leaves its current record, its details end their edits.
    void endDetailEdits()
    {
        // leaveEditing calls endDetailEdits first, so the deepest details end their edits before
        // their masters.
        for (const QPointer<Table> &detail : std::as_const(details)) {
            if (detail && detail->d->isOpen)
                detail->d->leaveEditing();
        }
    }

    // Leaves Edit/Insert before a move, as a data-aware program expects: a changed record is posted,
    // an untouched one is dropped; the details first.
    void leaveEditing()
    {
        // A changed record is posted, so its errors (required fields, storage) throw out of the
        // move that asked, and the cursor does not move.
        endDetailEdits();
        if (!editing())
            return;
        if (modified)
            q->post();
        else
            q->cancel();
    }

    void announceCurrent()
    {
        // Details re-follow after each announcement; masterMoved returns at once when their key
        // did not change.
        Q_EMIT q->currentChanged();
        for (const QPointer<Table> &detail : std::as_const(details)) {
            if (detail)
                detail->d->masterMoved();
        }
    }

    void announceRows() { Q_EMIT q->rowsChanged(); }

    // Another selection of rows: the edit ends first, then the rows are tested again and the cursor
    // goes to the first of them.
    void reselect(const std::function<void()> &change)
    {
        // The edit ends and other cursors' writes apply before the change runs, so the new
        // selection is tested against current rows.
        leaveEditing();
        sync();
        change();
        computeVisible();
        // With cur reset, first() always lands on the first visible row and announces it.
        setPos(-1);
        q->first();
        announceRows();
        announceCurrent();
    }

    void announceMoveFrom(int oldCur)
    {
        // Announces only when the move changed the current slot; a move that stays put is silent.
        if (cur != oldCur)
            announceCurrent();
    }

    // --- Values.
    QVariant storedValue(int f) const
    {
        // A callback reading a given row comes first, then the edit buffer, then the current row.
        if (evalSlot >= 0)
            return layout.value(rows->data(evalSlot), f);
        if (editing())
            return buffer[f];
        // Other cursors' writes reach the current record even through a const read. Position is
        // not recomputed here, only rows reread or reloaded.
        const_cast<Private *>(this)->applyNotices();
        if (cur < 0)
            return emptyValue(layout.type(f));
        return layout.value(rows->data(cur), f);
    }

    QVariant lookupValue(int i) const
    {
        // Without a table to ask, the field reads as its type's empty value.
        const LookupFieldDef &def = lookups[i];
        if (!def.lookupTable)
            return emptyValue(def.type);
        std::vector<FieldRef> &keyRefs = lookupKeyRefs[size_t(i)];
        // Key fields are resolved once per open. They may be of any kind, and an unknown name
        // throws at first read.
        if (keyRefs.empty()) {
            for (const QString &f : splitFieldList(def.keyFields))
                keyRefs.push_back(resolve(f));
        }
        QVariantList key;
        for (const FieldRef &ref : keyRefs)
            key << valueOf(ref);
        const QVariant v = def.lookupTable->lookup(def.lookupKeyFields, key, def.resultField);
        // A key not found reads as empty, so a look-up text field shows "" and never null.
        return v.isNull() ? emptyValue(def.type) : v;
    }

    QVariant calculatedValue(int i) const
    {
        // Inside onCalc, a calculated field reads what the handler set so far, or its empty value,
        // without running the handler again.
        if (inCalc)
            return calcBuffer.value(i);
        if (!onCalc)
            return emptyValue(calcs[i].type);
        // The guard restores the outer buffer and clears inCalc even when the handler throws, so a
        // failing onCalc does not leave setValue writing calculated fields.
        struct Guard {
            const Private *d;
            QVariantList saved;
            ~Guard()
            {
                d->inCalc = false;
                d->calcBuffer = saved;
            }
        } guard{this, calcBuffer};
        calcBuffer.clear();
        for (const FieldDef &f : calcs)
            calcBuffer << emptyValue(f.type);
        inCalc = true;
        // Each read of a calculated field outside onCalc runs the handler once over fresh empty
        // values. Reading three calculated fields runs it three times.
        onCalc(*q);
        return calcBuffer.value(i);
    }

    QVariant valueOf(const FieldRef &r) const
    {
        switch (r.kind) {
        case FieldKind::Stored:
            return storedValue(r.index);
        case FieldKind::Lookup:
            return lookupValue(r.index);
        case FieldKind::Calculated:
            return calculatedValue(r.index);
        }
        return {};
    }

    QVariant valueByNumber(int number) const
    {
        // Maps an allFields position back through its lower-case name; the bound filter refers to
        // non-stored fields by this number.
        return valueOf(fieldMap.value(allFields[number].name.toLower()));
    }

    QVariant valueAtSlot(int slot, const FieldRef &r) const
    {
        const Evaluating reading(evalSlot, slot);
        return valueOf(r);
    }

    // --- Opening.
    void buildFields()
    {
        // allFields is ordered stored, then look-up, then calculated, the numbering
        // FieldRef::number follows.
        allFields = schema.fields;
        emptyRow.clear();
        for (const FieldDef &f : schema.fields)
            emptyRow << emptyValue(f.type);
        fieldMap.clear();
        pkField = -1;
        for (int i = 0; i < schema.fields.size(); ++i) {
            const FieldDef &f = schema.fields[i];
            fieldMap.insert(f.name.toLower(), {FieldKind::Stored, i, i});
            // The primary key is matched to a stored field without regard to case; no match leaves
            // pkField at -1.
            if (f.name.compare(schema.primaryKey, Qt::CaseInsensitive) == 0)
                pkField = i;
        }
        rowidIsPk = pkField >= 0
            && (schema.fields[pkField].type == FieldType::Integer || schema.fields[pkField].type == FieldType::AutoIncrement);
        for (int i = 0; i < lookups.size(); ++i) {
            const LookupFieldDef &l = lookups[i];
            // Look-up fields are never required.
            allFields << FieldDef{l.name, l.type, l.size, false};
            fieldMap.insert(l.name.toLower(), {FieldKind::Lookup, i, int(allFields.size()) - 1});
        }
        for (int i = 0; i < calcs.size(); ++i) {
            allFields << calcs[i];
            fieldMap.insert(calcs[i].name.toLower(), {FieldKind::Calculated, i, int(allFields.size()) - 1});
        }
        layout.setFields(schema.fields);
        lookupKeyRefs.assign(size_t(lookups.size()), {});
        // Cached refs and field lists from an earlier open may carry the old numbering.
        nameCache.fill({});
        fieldLists.clear();
        exactMap.clear();
        handlerOf.assign(size_t(allFields.size()), FieldHandler());
        // exactMap is keyed by the declared spelling, and handlerOf takes the handler registered
        // under the lower-case key, so handlers set before open apply.
        for (auto it = fieldMap.cbegin(); it != fieldMap.cend(); ++it) {
            exactMap.insert(allFields[it->number].name, *it);
            handlerOf[size_t(it->number)] = fieldHandlers.value(it.key());
        }
    }

    std::vector<SortKey> orderKeys() const
    {
        QStringList names;
        bool noCase = false;
        // An index name wins over field names, and field names win over the primary key. With none
        // of them, the order has no keys.
        if (!indexName.isEmpty()) {
            const IndexDef *found = nullptr;
            for (const IndexDef &index : schema.indexes) {
                // No break, so when two declared indexes share a name regardless of case, the last
                // one is used.
                if (index.name.compare(indexName, Qt::CaseInsensitive) == 0)
                    found = &index;
            }
            if (!found)
                throw EngineError(QStringLiteral("L'indice %1 non esiste nella tabella %2").arg(indexName, tableName));
            names = splitFieldList(found->fields);
            noCase = found->caseInsensitive;
        } else if (!indexFields.isEmpty()) {
            names = splitFieldList(indexFields);
            for (const IndexDef &index : schema.indexes) {
                // A field list takes its case rule from a declared index over the same fields,
                // compared as joined text without regard to case. For example, "name;city" takes
                // it from an index on "Name;City".
                if (splitFieldList(index.fields).join(QLatin1Char(';')).compare(names.join(QLatin1Char(';')), Qt::CaseInsensitive) == 0)
                    noCase = index.caseInsensitive;
            }
        } else if (pkField >= 0) {
            names << schema.fields[pkField].name;
        }
        std::vector<SortKey> keys;
        // Every key shares one case rule and one direction; unknown field names throw from
        // storedField.
        for (const QString &name : names)
            keys.push_back({storedField(name), noCase, descending});
        return keys;
    }

    Filter boundFilter(const QString &text) const
    {
        Filter f = Filter::parse(text);
        // Stored fields bind by layout position; others bind by allFields number, which
        // valueByNumber reads. Unknown names return found false.
        f.bind([this](const QString &name) {
            Filter::FieldInfo info;
            const auto it = fieldMap.constFind(name.toLower());
            if (it == fieldMap.constEnd())
                return info;
            info.found = true;
            info.stored = it->kind == FieldKind::Stored;
            info.index = info.stored ? it->index : it->number;
            info.type = allFields[it->number].type;
            return info;
        });
        return f;
    }

    // --- Writing.
    OwnedCells cells; // the edit buffer being written

    // The refs point into each CellValue's bytes and stay valid only while that vector lives
    // unchanged.
    static std::vector<CellRef> refs(const std::vector<CellValue> &cells)
    {
        std::vector<CellRef> result;
        result.reserve(cells.size());
        for (const CellValue &c : cells)
            result.push_back(c.ref());
        return result;
    }

    void checkRequired() const
    {
        for (int f = 0; f < schema.fields.size(); ++f) {
            const FieldDef &def = schema.fields[f];
            // AutoIncrement fields are skipped even when required.
            if (!def.required || def.type == FieldType::AutoIncrement)
                continue;
            const QVariant &v = buffer[f];
            // Empty text counts as missing, since text is stored as "" rather than null.
            if (v.isNull() || (def.type == FieldType::Text && v.toString().isEmpty()))
                throw EngineError(QStringLiteral("Il campo %1 deve avere un valore").arg(def.name));
        }
    }

    void writeInsert()
    {
        cells.assign(schema.fields, buffer);
        // The file is written first; when it throws, memory and the cursor are untouched and the
        // record stays in Insert.
        const RowId rowid = storage->insert(cells.data(), &notices);
        // An empty integer key gets the row id the file gave the row: memory and file agree.
        if (rowidIsPk && buffer[pkField].isNull()) {
            // The new key goes into both the buffer and the cells, so the row added below carries
            // it.
            buffer[pkField] = int(rowid);
            cells[pkField].kind = CellRef::Int;
            cells[pkField].i = rowid;
        }
        // Inside a bulk scope the appended rows take their places together when the order is next
        // needed; rows that a filter or a link may hide are placed at once.
        const bool later = BulkScope::active() && !rows->hasTest();
        // A row placed later has no position yet. Slot and cursor are set and posValid cleared, so
        // a later sync places it and finds its place.
        const int slot = rows->add(rowid, cells.data(), later ? RowSet::Placement::Later : RowSet::Placement::Now);
        skipAdvance = false;
        cur = slot;
        bof = eof = false;
        if (later) {
            posValid = false;
            return;
        }
        // A hidden row is still placed, so the indexes know it. The cursor stands where the row
        // would have gone, and the next next() stays there.
        if (!passes(slot)) {
            placeRow(slot);
            standAfterVanished(rows->insertionPoint(slot), true);
            return;
        }
        const int p = rows->insertionPoint(slot);
        // The views learn the position before the row takes it and again after.
        Q_EMIT q->aboutToInsertRow(p);
        placeRow(slot);
        setPos(p);
        Q_EMIT q->rowInserted(p);
    }

    void writeUpdate()
    {
        // Only fields assigned since edit() go to the storage; the rest keep what the file holds.
        std::vector<int> written;
        for (int f = 0; f < schema.fields.size(); ++f) {
            if (dirty[size_t(f)])
                written.push_back(f);
        }
        cells.assign(schema.fields, buffer);
        if (!storage->update(editRow, written, cells.data(), &notices))
            throw EngineError(QStringLiteral("Il record è stato eliminato da un'altra finestra"));
        posting = true;
        // posting is true only until this method returns, however it returns; meanwhile valueAt
        // reads the row set, not the buffer.
        const auto done = qScopeGuard([this] { posting = false; });
        // A changed integer primary key changes the row's id, so the row is kept under the new id.
        const RowId rowid = rowidIsPk && !buffer[pkField].isNull() ? buffer[pkField].toLongLong() : editRow;
        // What another cursor wrote meanwhile into fields left untouched here is what the file holds.
        const bool othersWrote = notices.pending();
        int slot = rows->slotOf(editRow);
        if (othersWrote)
            storage->loadRow(rowid, [&](const CellRef *stored) { cells.assign(stored, int(schema.fields.size())); });
        if (slot < 0) { // another cursor's notice took it away, yet the file still holds it
            slot = rows->add(rowid, cells.data(), RowSet::Placement::Now);
            placeRow(slot);
            cur = slot;
            posValid = false;
            findPosition();
            return;
        }
        // A row must move when any sort key field was assigned or its id changed.
        const bool keyTouched = std::any_of(rows->keys().begin(), rows->keys().end(), [&](const SortKey &k) { return dirty[size_t(k.field)]; })
            || rowid != editRow;
        // The row keeps its place: same keys, no filter or link that could hide it, already
        // placed. Only the indexes are refreshed around the new cells.
        if (!keyTouched && !rows->hasTest() && rows->isPlaced(slot)) {
            forEachIndex([&](LookupIndex &index) { index.removed(*rows, slot); });
            rows->setCells(slot, cells.data());
            forEachIndex([&](LookupIndex &index) { index.added(*rows, slot); });
            cur = slot;
            posValid = false;
            findPosition();
            bof = eof = skipAdvance = false;
            Q_EMIT q->rowUpdated(pos);
            return;
        }
        // -1 when the row was placed but hidden, in which case no removal is announced.
        const int oldPos = rows->position(slot);
        if (oldPos >= 0)
            Q_EMIT q->aboutToRemoveRow(oldPos);
        unplaceRow(slot);
        if (oldPos >= 0)
            Q_EMIT q->rowRemoved(oldPos);
        rows->setCells(slot, cells.data());
        rows->setRowId(slot, rowid);
        cur = slot;
        if (!passes(slot)) {
            placeRow(slot);
            // The row left the view; the cursor takes its follower, and next() stays there, so a
            // walk that posts rows out of the filter skips none.
            standAfterVanished(oldPos >= 0 ? oldPos : rows->insertionPoint(slot), true);
            return;
        }
        // The cursor follows the row to its new place; a walk goes on from there.
        const int p = rows->insertionPoint(slot);
        Q_EMIT q->aboutToInsertRow(p);
        placeRow(slot);
        setPos(p);
        bof = eof = skipAdvance = false;
        Q_EMIT q->rowInserted(p);
    }

    void setState(TableState s)
    {
        // Repeating a state emits nothing.
        if (state == s)
            return;
        state = s;
        Q_EMIT q->stateChanged(s);
    }

    void closeStorage()
    {
        // The notice queue is passed so the storage can stop sending this cursor notices.
        detail::closeStorage(storage, &notices);
    }
};

Table::Table(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this)) {}

// Details keep a QPointer to this table, which turns null by itself. Only the master's list of
// details needs editing here.
Table::~Table()
{
    if (d->master)
        d->master->d->details.removeAll(this);
    if (d->isOpen)
        d->closeStorage();
}

void Table::setDirectory(const QString &directory)
{
    // The same rule holds for the table name and exclusivity: the storage was opened with them.
    d->requireClosed(QStringLiteral("cambiarne la cartella"));
    d->directory = directory;
}

QString Table::directory() const { return d->directory; }

void Table::setTableName(const QString &tableName)
{
    d->requireClosed(QStringLiteral("cambiarne il nome"));
    d->tableName = tableName;
}

QString Table::tableName() const { return d->tableName; }

QString Table::filePath() const { return tablefiles::filePath(d->directory, d->tableName); }

void Table::setExclusive(bool exclusive)
{
    d->requireClosed(QStringLiteral("aprirla in modo esclusivo"));
    d->exclusive = exclusive;
}

bool Table::exclusive() const { return d->exclusive; }

// The active order is named by an index name or by its fields, never both.
void Table::setOrder(const QString &indexName, const QString &indexFields, bool descending)
{
    // A closed table only keeps the setting; orderKeys checks it at the next open.
    if (!d->isOpen) {
        d->indexName = indexName;
        d->indexFields = indexFields;
        d->descending = descending;
        return;
    }
    // The edit ends and pending writes apply before rows are reordered.
    d->leaveEditing();
    d->sync();
    const QString oldName = d->indexName, oldFields = d->indexFields;
    const bool oldDescending = d->descending;
    d->indexName = indexName;
    d->indexFields = indexFields;
    d->descending = descending;
    std::vector<SortKey> keys;
    try {
        keys = d->orderKeys();
    } catch (...) {
        d->indexName = oldName;
        d->indexFields = oldFields;
        d->descending = oldDescending;
        throw;
    }
    d->rows->setKeys(std::move(keys));
    // The indexes are invalidated, to be rebuilt on next use. The link index is rebuilt at once
    // because visibility reads it.
    d->forEachIndex([](LookupIndex &index) { index.invalidate(); });
    if (LookupIndex *linkIndex = d->link.index())
        linkIndex->build(*d->rows);
    d->computeVisible();
    d->findPosition();
    d->announceRows();
    d->announceCurrent();
}

// Naming an index clears any field list and the descending flag.
void Table::setIndexName(const QString &indexName) { setOrder(indexName, {}, false); }

QString Table::indexName() const { return d->indexName; }

// Naming fields clears any index name.
void Table::setIndexFieldNames(const QString &fields, bool descending) { setOrder({}, fields, descending); }

QString Table::indexFieldNames() const { return d->indexFields; }

bool Table::isDescending() const { return d->descending; }

void Table::addIndex(const QString &indexName, const QString &fields, bool caseInsensitive)
{
    // The definition is written to the table's files, which open() reads again.
    d->requireClosed(QStringLiteral("aggiungere un indice"));
    tablefiles::addIndex(d->directory, d->tableName, IndexDef{indexName, fields, caseInsensitive});
}

void Table::setMasterLink(Table *master, const QString &detailFields, const QString &masterFields)
{
    // Leaving the old master's details first keeps a table listed under one master at most.
    if (d->master)
        d->master->d->details.removeAll(this);
    d->master = master;
    // A null master clears the link fields, and the table then shows all rows.
    d->link.setFields(master ? splitFieldList(detailFields) : QStringList(),
                      master ? splitFieldList(masterFields) : QStringList());
    if (master)
        master->d->details.append(this);
    if (d->isOpen) {
        // An open table relinks at once and goes to its first visible row.
        d->openLink();
        if (LookupIndex *linkIndex = d->link.index())
            linkIndex->build(*d->rows);
        d->applyLink();
        d->computeVisible();
        d->setPos(d->rows->visibleCount() ? 0 : -1);
        d->bof = true;
        d->eof = d->rows->visibleCount() == 0;
        d->announceRows();
        d->announceCurrent();
    }
}

Table *Table::master() const { return d->master; }

void Table::addLookupField(const LookupFieldDef &definition)
{
    d->requireClosed(QStringLiteral("aggiungere un campo"));
    d->lookups << definition;
}

void Table::addCalculatedField(const FieldDef &definition)
{
    d->requireClosed(QStringLiteral("aggiungere un campo"));
    d->calcs << definition;
}

void Table::open()
{
    // Opening an open table does nothing.
    if (d->isOpen)
        return;
    if (d->tableName.isEmpty())
        throw EngineError(QStringLiteral("Impossibile aprire la tabella: nome mancante"));
    try {
        d->storage = openStorage(filePath(), d->exclusive, &d->notices);
        d->schema = d->storage->schema();
        d->buildFields();
        d->rows = std::make_unique<RowSet>(d->layout);
        // Sort keys are set before rows load, so sortLoaded orders them by the active order.
        d->rows->setKeys(d->orderKeys());
        // Only a filter in force must name fields of this table.
        d->filter = d->filtered ? d->boundFilter(d->filterText) : Filter();
        // Indexes from an earlier open describe rows that no longer exist.
        d->indexes.clear();
        d->openLink();
        d->loadRows();
        // The table counts as open before visibility is computed, while an error still closes it
        // again below.
        d->isOpen = true;
        d->applyLink();
        d->computeVisible();
    } catch (const EngineError &e) {
        // Any failure leaves the table closed with its storage released, and the message names the
        // table.
        d->isOpen = false;
        d->rows.reset();
        d->closeStorage();
        throw EngineError(QStringLiteral("Impossibile aprire la tabella %1: %2").arg(d->tableName, e.message()));
    }
    // The cursor starts on the first visible row. afterOpen runs last, after every signal.
    d->setPos(d->rows->visibleCount() ? 0 : -1);
    d->bof = true;
    d->eof = d->rows->visibleCount() == 0;
    d->skipAdvance = false;
    d->modified = false;
    d->setState(TableState::Browse);
    Q_EMIT opened();
    d->announceRows();
    d->announceCurrent();
    if (d->afterOpen)
        d->afterOpen(*this);
}

void Table::close()
{
    if (!d->isOpen)
        return;
    // The storage closes first; the settings stay for the next open.
    d->closeStorage();
    d->isOpen = false;
    d->buffer.clear();
    d->rows.reset();
    d->indexes.clear();
    d->fieldLists.clear();
    d->link.close();
    d->notices.clear();
    d->cur = d->pos = -1;
    d->bof = d->eof = true;
    d->setState(TableState::Inactive);
    Q_EMIT closed();
    d->announceRows();
    d->announceCurrent();
}

bool Table::isOpen() const { return d->isOpen; }

TableState Table::state() const { return d->state; }

bool Table::isEditing() const { return d->editing(); }

// A closed table knows only the look-up and calculated fields; stored fields come from the file's
// schema.
QList<FieldDef> Table::fields() const
{
    if (d->isOpen)
        return d->allFields;
    QList<FieldDef> result;
    for (const LookupFieldDef &l : d->lookups)
        result << FieldDef{l.name, l.type, l.size, false};
    return result << d->calcs;
}

// Case is ignored, like every field name.
bool Table::hasField(const QString &field) const { return d->fieldMap.contains(field.toLower()); }

QVariant Table::value(const QString &field) const { return d->valueOf(d->resolve(field)); }

// Empty text counts as null.
bool Table::isNull(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString Table::asString(const QString &field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        // Dates use day/month/year. Numbers keep up to 15 significant digits, so 0.1 shows as
        // "0.1".
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// Text is trimmed and parsed; QString::toInt gives 0 when it cannot parse it.
int Table::asInteger(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toInt();
    return v.isNull() ? 0 : v.toInt();
}

double Table::asNumber(const QString &field) const
{
    const QVariant v = value(field);
    // A comma is accepted as the decimal separator, so "3,5" reads as 3.5.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return v.isNull() ? 0.0 : v.toDouble();
}

QDate Table::asDate(const QString &field) const
{
    // A null or unreadable date reads as nullDate(); only text goes through parseDate.
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QDate date = parseDate(v.toString(), &ok);
        if (date.isValid())
            return date;
    }
    return nullDate();
}

bool Table::asBoolean(const QString &field) const
{
    // Text is read the way a Boolean field would store it; unreadable text does not throw.
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QString) {
        FieldDef def;
        def.type = FieldType::Boolean;
        bool ok = false;
        return normalizeValue(def, v, &ok).toBool();
    }
    return !v.isNull() && v.toBool();
}

void Table::setValue(const QString &field, const QVariant &value)
{
    // The value is checked against the field's type before its kind, so an invalid value throws
    // for every kind.
    const FieldRef r = d->resolve(field);
    const FieldDef &def = d->allFields[r.number];
    bool ok = false;
    const QVariant normalized = normalizeValue(def, value, &ok);
    if (!ok)
        throw EngineError(QStringLiteral("Valore non valido per il campo %1: %2").arg(def.name, value.toString()));
    // Calculated fields accept values only from inside onCalc, into calcBuffer.
    if (r.kind == FieldKind::Calculated) {
        if (!d->inCalc)
            throw EngineError(QStringLiteral("Il campo %1 è calcolato e non si può modificare").arg(def.name));
        d->calcBuffer[r.index] = normalized;
        return;
    }
    if (r.kind == FieldKind::Lookup)
        throw EngineError(QStringLiteral("Il campo %1 è di consultazione e non si può modificare").arg(def.name));
    // Stored fields change only in Edit or Insert, and only the buffer changes; post writes it.
    if (!d->editing())
        throw EngineError(QStringLiteral("La tabella %1 non è in modifica").arg(d->tableName));
    d->buffer[r.index] = normalized;
    d->dirty[size_t(r.index)] = true;
    d->modified = true;
    if (const FieldHandler &handler = d->handlerOf[size_t(r.number)])
        handler(*this, def.name);
    Q_EMIT fieldChanged(def.name);
    // Details re-read this cursor's key, so assigning a linked key field changes what they show at
    // once.
    for (const QPointer<Table> &detail : std::as_const(d->details)) {
        if (detail)
            detail->d->masterMoved();
    }
}

QVariant Table::valueAt(int row, const QString &field) const
{
    const FieldRef r = d->resolve(field);
    d->sync();
    // `row` is a 0-based visible position; out of range, or while closed, it reads as the field's
    // empty value.
    if (!d->isOpen || row < 0 || row >= d->rows->visibleCount())
        return emptyValue(d->allFields[r.number].type);
    // The row being edited shows the edit buffer; once posting has put the values into the rows,
    // the rows are read.
    if (d->state == TableState::Edit && row == d->pos && !d->posting)
        return d->valueOf(r);
    return d->valueAtSlot(d->rows->visibleAt(row), r);
}

void Table::first()
{
    d->requireOpen();
    d->leaveEditing();
    d->sync();
    const int old = d->cur;
    // bof is set even when rows exist, as a walk from the first row expects.
    d->setPos(d->rows->visibleCount() ? 0 : -1);
    d->bof = true;
    d->eof = d->rows->visibleCount() == 0;
    d->skipAdvance = false;
    d->announceMoveFrom(old);
}

void Table::last()
{
    d->requireOpen();
    d->leaveEditing();
    d->sync();
    const int old = d->cur;
    // An empty view gives position -1, and both bof and eof then hold.
    d->setPos(d->rows->visibleCount() - 1);
    d->eof = true;
    d->bof = d->rows->visibleCount() == 0;
    d->skipAdvance = false;
    d->announceMoveFrom(old);
}

void Table::next()
{
    d->requireOpen();
    d->leaveEditing();
    d->sync();
    // A post just moved the cursor onto the follower of a row that left the view, so this call
    // does not move.
    if (d->skipAdvance) {
        d->skipAdvance = false;
        return;
    }
    moveBy(1);
}

void Table::prior()
{
    d->requireOpen();
    d->leaveEditing();
    d->sync();
    d->skipAdvance = false;
    moveBy(-1);
}

void Table::moveBy(int distance)
{
    d->requireOpen();
    d->leaveEditing();
    d->sync();
    d->skipAdvance = false;
    const int n = d->rows->visibleCount();
    if (n == 0) {
        d->bof = d->eof = true;
        return;
    }
    const int old = d->cur;
    // Example: at pos 3 of 5, moveBy(4) clamps to position 4 and sets eof; moveBy(-9) clamps to 0
    // and sets bof.
    const int target = d->pos + distance;
    d->bof = d->eof = false;
    if (target >= n) {
        d->setPos(n - 1);
        d->eof = distance > 0;
    } else if (target < 0) {
        d->setPos(0);
        d->bof = distance < 0;
    } else {
        d->setPos(target);
    }
    d->announceMoveFrom(old);
}

bool Table::bof() const { return d->bof; }

bool Table::eof() const { return d->eof; }

bool Table::isEmpty() const { return recordCount() == 0; }

int Table::recordCount() const
{
    if (!d->isOpen)
        return 0;
    d->sync();
    return d->rows->visibleCount();
}

int Table::recNo() const
{
    if (!d->isOpen)
        return 0;
    d->sync();
    // 1-based, with 0 meaning no current record.
    return d->cur < 0 ? 0 : d->pos + 1;
}

void Table::setRecNo(int recNo)
{
    d->requireOpen();
    d->leaveEditing();
    d->sync();
    const int n = d->rows->visibleCount();
    if (n == 0)
        return;
    const int old = d->cur;
    // Out-of-range numbers are clamped: 0 goes to the first row, 99 among 5 rows to the fifth.
    d->setPos(std::clamp(recNo, 1, n) - 1);
    d->bof = d->eof = d->skipAdvance = false;
    d->announceMoveFrom(old);
}

bool Table::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    d->requireOpen();
    d->leaveEditing();
    d->sync();
    const QStringList names = splitFieldList(fields);
    // Names and values must pair one to one; an unknown field name throws from storedField.
    if (names.isEmpty() || names.size() != values.size())
        throw EngineError(QStringLiteral("Ricerca non valida nella tabella %1: %2 campi e %3 valori")
                              .arg(d->tableName).arg(names.size()).arg(values.size()));
    std::vector<int> keyFields;
    std::vector<CellValue> keys;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int f = d->storedField(names[i]);
        const FieldDef &def = d->schema.fields[f];
        CellValue k;
        if (def.type == FieldType::Text) {
            // Compared as given, not cut to the field's size: a longer text matches no row.
            k.kind = CellRef::Bytes;
            // A null text key is empty text, the value a null text holds in the rows.
            k.bytes = values[i].isNull() ? QByteArray("") : values[i].toString().toUtf8();
        } else {
            bool ok = false;
            const QVariant v = normalizeValue(def, values[i], &ok);
            // A value the field cannot hold matches no row, and the cursor does not move.
            if (!ok)
                return false;
            k = cellValue(def.type, v);
        }
        keyFields.push_back(f);
        keys.push_back(std::move(k));
    }
    int found = -1;
    const bool caseInsensitive = options.testFlag(LocateOption::CaseInsensitive);
    if (!options.testFlag(LocateOption::PartialKey)) {
        const std::vector<CellRef> cells = Private::refs(keys);
        // An exact search uses an index on these fields with the asked case rule, built on first
        // use.
        LookupIndex &index = d->indexOn(keyFields, caseInsensitive);
        found = index.firstVisible(*d->rows, index.keyOf(cells.data()));
    } else {
        // A partial search walks the visible rows in order and keeps the first match. Only text
        // keys compare as prefixes; other kinds must be equal.
        for (int p = 0; p < d->rows->visibleCount() && found < 0; ++p) {
            const char *row = d->rows->data(d->rows->visibleAt(p));
            bool match = true;
            for (size_t k = 0; k < keys.size() && match; ++k) {
                const CellRef c = d->layout.cell(row, keyFields[k]);
                match = c.kind == CellRef::Bytes && keys[k].kind == CellRef::Bytes
                    ? textStartsWith(c.s, keys[k].bytes, caseInsensitive)
                    : compareCells(c, keys[k].ref(), false) == 0;
            }
            if (match)
                found = d->rows->visibleAt(p);
        }
    }
    if (found < 0)
        return false;
    const int old = d->cur;
    // Only the slot is set here; findPosition derives pos from it.
    d->cur = found;
    d->posValid = false;
    d->findPosition();
    d->bof = d->eof = d->skipAdvance = false;
    d->announceMoveFrom(old);
    return true;
}

QVariant Table::lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultField) const
{
    d->requireOpen();
    d->sync();
    // The field list is resolved once per spelling, and unknown names throw.
    Private::FieldList &list = d->fieldList(keyFields);
    const std::vector<int> &fields = list.fields;
    if (fields.empty() || fields.size() != size_t(keyValues.size()))
        throw EngineError(QStringLiteral("Ricerca non valida nella tabella %1: %2 campi e %3 valori")
                              .arg(d->tableName).arg(fields.size()).arg(keyValues.size()));
    std::vector<CellValue> keys;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &def = d->schema.fields[fields[i]];
        bool ok = false;
        const QVariant v = normalizeValue(def, keyValues[qsizetype(i)], &ok);
        // A null key, an unreadable one, or text longer than the field's size finds nothing.
        // Stored text is cut to size, so with size 5, "Milano" could equal no row.
        if (!ok || v.isNull() || (def.type == FieldType::Text && def.size > 0 && keyValues[qsizetype(i)].toString().size() > def.size))
            return {};
        keys.push_back(cellValue(def.type, v));
    }
    // The result field may be of any kind, and an unknown name throws before the search.
    const FieldRef result = d->resolve(resultField);
    const std::vector<CellRef> cells = Private::refs(keys);
    // The exact index is cached in the field list. It may since have been invalidated, for example
    // by setOrder, and is then rebuilt.
    if (!list.exactIndex)
        list.exactIndex = &d->indexOn(fields, false);
    LookupIndex &index = *list.exactIndex;
    if (!index.isBuilt())
        index.build(*d->rows);
    const int slot = index.firstVisible(*d->rows, index.keyOf(cells.data()));
    // The value is read as if that row were current, including look-up and calculated fields.
    return slot < 0 ? QVariant() : d->valueAtSlot(slot, result);
}

QVariant Table::lastInStoredOrder(const QString &field) const
{
    if (d->isOpen) {
        const int f = d->storedField(field);
        // An open table asks its own storage, so what other cursors wrote counts.
        return cellToVariant(d->schema.fields[f].type, d->storage->lastInStoredOrder(f).ref());
    }
    Unobserved reader;
    // A closed table opens the file shared for this one read and closes it on every path, errors
    // included.
    std::shared_ptr<Storage> storage = openStorage(filePath(), false, &reader);
    try {
        const FieldDef *def = storage->schema().field(field);
        if (!def)
            throw EngineError(QStringLiteral("Il campo %1 non esiste nella tabella %2").arg(field, d->tableName));
        // The field's position is its offset within the schema's field list.
        const int f = int(def - storage->schema().fields.constData());
        const QVariant v = cellToVariant(def->type, storage->lastInStoredOrder(f).ref());
        closeStorage(storage, &reader);
        return v;
    } catch (...) {
        closeStorage(storage, &reader);
        throw;
    }
}

void Table::setFilterText(const QString &filterText)
{
    Filter parsed = Filter::parse(filterText); // a syntax error throws before anything changes
    // While not open or not filtered, only the text is kept; unknown field names are checked when
    // the filter is bound.
    if (!d->isOpen || !d->filtered) {
        d->filterText = filterText;
        return;
    }
    // Binding happens before reselect, so an unknown field throws with the old filter still in
    // force.
    Filter bound = d->boundFilter(filterText); // an unknown field too
    d->reselect([&] {
        d->filterText = filterText;
        d->filter = std::move(bound);
    });
}

QString Table::filterText() const { return d->filterText; }

void Table::setFiltered(bool filtered)
{
    if (d->filtered == filtered)
        return;
    if (!d->isOpen) {
        d->filtered = filtered;
        return;
    }
    // Turning the filter on binds the stored text, and unknown fields throw before anything
    // changes.
    Filter bound = filtered ? d->boundFilter(d->filterText) : Filter();
    d->reselect([&] {
        d->filtered = filtered;
        d->filter = std::move(bound);
    });
}

bool Table::isFiltered() const { return d->filtered; }

void Table::setRecordFilter(RecordFilter filter)
{
    // Rows are reselected only when the record filter takes part in visibility.
    if (d->isOpen && d->filtered)
        d->reselect([&] { d->recordFilter = std::move(filter); });
    else
        d->recordFilter = std::move(filter);
}

void Table::refresh()
{
    d->requireOpen();
    d->leaveEditing();
    // The file is read again; the current record stays when it is still visible, otherwise the row
    // at its old position becomes current.
    d->reload();
    d->announceRows();
    d->announceCurrent();
}

void Table::append()
{
    d->requireOpen();
    d->leaveEditing();
    // Only other cursors' writes apply; the cursor's place is not needed to start a new row.
    d->applyNotices();
    d->buffer = d->emptyRow;
    // A detail's new row belongs to the master's current row.
    if (d->master)
        d->link.fillNewRow(d->buffer, *d->master);
    // Every field counts as assigned. modified stays false, so an untouched new row is dropped
    // when the cursor moves, even if the link filled its key.
    d->dirty.assign(size_t(d->buffer.size()), true);
    d->modified = false;
    d->editRow = -1;
    d->setState(TableState::Insert);
    d->announceCurrent();
    // afterInsert may set default values, which mark the row modified like any assignment.
    if (d->afterInsert)
        d->afterInsert(*this);
}

void Table::edit()
{
    d->requireOpen();
    if (d->editing())
        return;
    d->sync();
    // Editing without a current record starts a new one instead.
    if (d->cur < 0) {
        append();
        return;
    }
    d->buffer.clear();
    // The buffer is filled from the current row's cells, one value per stored field.
    for (int f = 0; f < d->layout.fieldCount(); ++f)
        d->buffer << d->layout.value(d->rows->data(d->cur), f);
    d->dirty.assign(size_t(d->buffer.size()), false);
    d->modified = false;
    d->editRow = d->rows->rowid(d->cur);
    d->setState(TableState::Edit);
}

void Table::post()
{
    if (!d->editing())
        return;
    if (d->beforePost)
        d->beforePost(*this);
    // beforePost may itself post or cancel; the write then happens at most once.
    if (!d->editing())
        return;
    // A missing required value throws and leaves the record in its edit state with the buffer
    // intact.
    d->checkRequired();
    if (d->state == TableState::Insert)
        d->writeInsert();
    else
        d->writeUpdate();
    d->modified = false;
    d->editRow = -1;
    d->setState(TableState::Browse);
    d->announceCurrent();
    if (d->afterPost)
        d->afterPost(*this);
}

void Table::cancel()
{
    if (!d->editing())
        return;
    // The buffer is dropped and the cursor stays where it was.
    d->buffer.clear();
    d->modified = false;
    d->editRow = -1;
    d->setState(TableState::Browse);
    d->announceCurrent();
}

void Table::remove()
{
    d->requireOpen();
    d->endDetailEdits();
    // A new row exists only in the buffer, so removing it just cancels.
    if (d->state == TableState::Insert) {
        cancel();
        return;
    }
    cancel();
    d->sync();
    if (d->cur < 0)
        throw EngineError(QStringLiteral("Impossibile cancellare: la tabella %1 è vuota").arg(d->tableName));
    const int slot = d->cur, p = d->pos;
    // A row another cursor deleted already is gone as asked.
    d->storage->remove(d->rows->rowid(slot), &d->notices);
    Q_EMIT aboutToRemoveRow(p);
    d->unplaceRow(slot);
    d->rows->release(slot);
    Q_EMIT rowRemoved(p);
    d->standAfterVanished(p, false);
    d->announceCurrent();
}

void Table::emptyTable()
{
    if (!d->isOpen) {
        // A closed table needs its file. It is opened shared just long enough to empty it, and
        // closed on every path.
        if (!tablefiles::exists(d->directory, d->tableName))
            throw EngineError(QStringLiteral("Impossibile svuotare la tabella %1: il file %2 non esiste").arg(d->tableName, filePath()));
        Unobserved emptier;
        std::shared_ptr<Storage> storage = openStorage(filePath(), false, &emptier);
        try {
            storage->removeAll(&emptier);
        } catch (...) {
            closeStorage(storage, &emptier);
            throw;
        }
        closeStorage(storage, &emptier);
        return;
    }
    d->endDetailEdits();
    cancel();
    // The rows, the indexes, rebuilt on no rows, and the queued notices are all cleared.
    d->storage->removeAll(&d->notices);
    d->rows->clear();
    d->forEachIndex([&](LookupIndex &index) { index.build(*d->rows); });
    d->notices.clear();
    d->computeVisible();
    d->setPos(-1);
    d->bof = d->eof = true;
    d->skipAdvance = false;
    d->announceRows();
    d->announceCurrent();
}

// Every write reaches the storage in post, remove or emptyTable; this cursor holds nothing
// pending.
void Table::flush() {}

// Each setter replaces the previous handler, and an empty handler turns the event off.
void Table::setAfterOpen(Handler handler) { d->afterOpen = std::move(handler); }
void Table::setAfterInsert(Handler handler) { d->afterInsert = std::move(handler); }
void Table::setBeforePost(Handler handler) { d->beforePost = std::move(handler); }
void Table::setAfterPost(Handler handler) { d->afterPost = std::move(handler); }
void Table::setOnCalcFields(Handler handler) { d->onCalc = std::move(handler); }

void Table::setFieldChangeHandler(const QString &field, FieldHandler handler)
{
    // Kept by lower-case name, so buildFields installs it on every later open as well.
    d->fieldHandlers.insert(field.toLower(), handler);
    if (d->isOpen) {
        const auto it = d->fieldMap.constFind(field.toLower());
        // On an open table a known field takes the handler at once; an unknown name is only kept.
        if (it != d->fieldMap.constEnd())
            d->handlerOf[size_t(it->number)] = std::move(handler);
    }
}

} // namespace engine
