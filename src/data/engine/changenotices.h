#pragma once
// ChangeNotices: what a cursor hears of its file. Its storage tells it which rows other cursors
// inserted, updated or deleted, or that the whole content changed (emptied, a bulk transaction given
// up); the notices wait until the cursor is next used, which then reads again just the rows named, or
// the whole file when that is cheaper. The cursor's views hear of them once control returns to the
// event loop, in one go however many notices came.
//
// The notices are the cursor's observer on its storage, and name it as the writer of its own writes.

#include "storage.h"

#include <functional>
#include <vector>

class QObject;

namespace engine::detail {

class ChangeNotices : public StorageObserver {
public:
    // `viewsDue` runs from the event loop of `owner`'s thread after notices came, `bulkScopeEnded`
    // when the outermost bulk scope ends.
    ChangeNotices(QObject *owner, std::function<void()> viewsDue, std::function<void()> bulkScopeEnded);

    bool pending() const { return m_reloadDue || !m_rows.empty(); }
    // The whole file is to be read again: it changed as a whole, or more rows changed than are worth
    // reading one by one.
    bool reloadDue() const;
    // The rows to read again, each once in row-id order; they are no longer pending.
    std::vector<RowId> takeRows();
    // The whole file was read: nothing is pending.
    void clear();

    void rowChanged(RowId rowid) override;
    void allRowsChanged() override;
    void scopeEnded() override;

private:
    void tellViewsLater();

    QObject *m_owner;
    std::function<void()> m_viewsDue;
    std::function<void()> m_bulkScopeEnded;
    std::vector<RowId> m_rows;
    bool m_reloadDue = false;
    bool m_viewsQueued = false;
};

} // namespace engine::detail
