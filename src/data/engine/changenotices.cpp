/*
 * Collects what a cursor hears of its file: changed row ids are kept in a list, a whole-file
 * change sets a flag, and the views are told once per return to the event loop however many
 * notices arrived.
 */
#include "changenotices.h"

#include <QObject>

#include <algorithm>

namespace engine::detail {

namespace {

// Above this many rows changed, reading the whole table is cheaper than each row.
constexpr size_t RowsReadOneByOne = 256;

} // namespace

ChangeNotices::ChangeNotices(QObject *owner, std::function<void()> viewsDue, std::function<void()> bulkScopeEnded)
    : m_owner(owner), m_viewsDue(std::move(viewsDue)), m_bulkScopeEnded(std::move(bulkScopeEnded))
{
}

// Counted before duplicates are removed: 300 notices for the same row also ask for a full read.
bool ChangeNotices::reloadDue() const { return m_reloadDue || m_rows.size() > RowsReadOneByOne; }

std::vector<RowId> ChangeNotices::takeRows()
{
    std::vector<RowId> rows;
    rows.swap(m_rows);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ChangeNotices::clear()
{
    m_reloadDue = false;
    m_rows.clear();
}

void ChangeNotices::rowChanged(RowId rowid)
{
    m_rows.push_back(rowid);
    tellViewsLater();
}

void ChangeNotices::allRowsChanged()
{
    m_reloadDue = true;
    tellViewsLater();
}

void ChangeNotices::scopeEnded() { m_bulkScopeEnded(); }

void ChangeNotices::tellViewsLater()
{
    if (m_viewsQueued)
        return;
    m_viewsQueued = true;
    // Cleared before viewsDue runs, so notices raised while the views update queue another call.
    QMetaObject::invokeMethod(m_owner, [this] {
        m_viewsQueued = false;
        m_viewsDue();
    }, Qt::QueuedConnection);
}

} // namespace engine::detail
