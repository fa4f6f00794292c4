/*
 * Ties a control to one field of whatever table a DataSource currently holds. Through the
 * control's refresh callback, the control is told whenever that table opens, closes, moves,
 * changes state or changes that field. bind follows the source's table swaps by calling attach.
 * value and text read the field. startEdit and write put the table into editing and set the value,
 * and any failure is shown to the user. commitEdits asks every PendingEdit widget under a root to
 * commit.
 */
#include "ui/fieldlink.h"

#include "ground/messages.h"
#include "ui/tablemodel.h"

#include <QWidget>

using engine::Table;

// The control is the parent, so the link is destroyed with it.
FieldLink::FieldLink(QObject *control, Refresh refresh)
    : QObject(control), m_refresh(std::move(refresh))
{
}

void FieldLink::bind(engine::DataSource *source, const QString &field)
{
    // The old source's tableChanged would otherwise still re-attach this link to that source's
    // tables.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_field = field;
    if (source)
        connect(source, &engine::DataSource::tableChanged, this, [this](Table *table) { attach(table); });
    attach(source ? source->table() : nullptr);
}

Table *FieldLink::table() const
{
    return m_table;
}

void FieldLink::attach(Table *table)
{
    // The previous table's connections go first; without this, that table's signals would keep
    // refreshing the control.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_table = table;
    if (table) {
        auto again = [this] { refresh(); };
        m_connections << connect(table, &Table::opened, this, again)
                      << connect(table, &Table::closed, this, again)
                      << connect(table, &Table::currentChanged, this, again)
                      << connect(table, &Table::stateChanged, this, again)
                      << connect(table, &Table::fieldChanged, this, [this](const QString &field) {
                             // Field names are compared without case, as in definition.
                             if (field.compare(m_field, Qt::CaseInsensitive) == 0)
                                 refresh();
                         });
    }
    // Runs even when there is no table, so the control shows that the field is gone.
    refresh();
}

void FieldLink::refresh()
{
    // While startEdit is calling edit(), the stateChanged and other signals it raises do not
    // reload the control.
    if (!m_starting && m_refresh)
        m_refresh();
}

bool FieldLink::isActive() const
{
    return m_table && m_table->isOpen() && m_table->hasField(m_field);
}

engine::FieldDef FieldLink::definition() const
{
    if (m_table) {
        for (const engine::FieldDef &def : m_table->fields()) {
            if (def.name.compare(m_field, Qt::CaseInsensitive) == 0)
                return def;
        }
    }
    // With no table, or no field of that name, the result is a default FieldDef.
    return {};
}

QVariant FieldLink::value() const
{
    return isActive() ? m_table->value(m_field) : QVariant();
}

QString FieldLink::text() const
{
    if (!isActive())
        return QString();
    // An amount reads as the grids show it (120,50), and is typed back the same way.
    const QVariant value = m_table->value(m_field);
    return value.typeId() == QMetaType::Double ? TableModel::displayText(value) : m_table->asString(m_field);
}

bool FieldLink::startEdit()
{
    if (!isActive())
        return false;
    // A record already being edited is edited as it stands: edit() is not called again.
    if (m_table->isEditing())
        return true;
    m_starting = true;
    try {
        m_table->edit();
    } catch (const std::exception &failure) {
        // Cleared before the message, so later signals refresh the control again.
        m_starting = false;
        Messages::error(failure);
        return false;
    }
    m_starting = false;
    return true;
}

bool FieldLink::write(const QVariant &value)
{
    if (!startEdit())
        return false;
    try {
        m_table->setValue(m_field, value);
    } catch (const std::exception &failure) {
        Messages::error(failure);
        return false;
    }
    return true;
}

bool commitEdits(QWidget *root)
{
    bool all = true;
    for (QWidget *child : root->findChildren<QWidget *>()) {
        // commit() is called before the &&, so every pending edit is committed even after one
        // fails. The result is false if any commit failed.
        if (auto *pending = dynamic_cast<PendingEdit *>(child))
            all = pending->commit() && all;
    }
    return all;
}
