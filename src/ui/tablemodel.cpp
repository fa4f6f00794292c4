/*
 * Presents the current table of a DataSource as a Qt table model. Rows are the table's records and
 * columns are the GridColumns. Like FieldLink, it follows table swaps through attach. The table's
 * insert and remove signals become begin/end row calls, and other changes become a reset or a
 * repaint of rows. Row colours come from two callbacks and are cached one row at a time in
 * m_colors; setting its row to -1 marks the cache stale. m_rows is the row count the views know,
 * changed only inside begin/end pairs.
 */
#include "ui/tablemodel.h"

#include "ui/fieldheadings.h"

#include <QDate>
#include <QFont>
#include <QLocale>

using engine::Table;

TableModel::TableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TableModel::setDataSource(engine::DataSource *source)
{
    // Drops the old source's connections so its tableChanged no longer re-attaches this model.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &engine::DataSource::tableChanged, this, &TableModel::attach);
    attach(source ? source->table() : nullptr);
}

Table *TableModel::table() const
{
    return m_table;
}

void TableModel::attach(Table *table)
{
    // The old table's connections go first, or its signals would keep changing this model.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_table = table;
    if (table) {
        m_connections << connect(table, &Table::rowsChanged, this, &TableModel::reset)
                      << connect(table, &Table::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); })
                      << connect(table, &Table::rowInserted, this, [this] {
                             // An insert shifts the rows after it, so the cached row number may
                             // now name a different record.
                             m_colors.row = -1;
                             ++m_rows;
                             endInsertRows();
                         })
                      << connect(table, &Table::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); })
                      << connect(table, &Table::rowRemoved, this, [this] {
                             m_colors.row = -1;
                             --m_rows;
                             endRemoveRows();
                         })
                      << connect(table, &Table::rowUpdated, this, &TableModel::repaintRow)
                      << connect(table, &Table::currentChanged, this, &TableModel::repaintCurrentRow)
                      << connect(table, &Table::fieldChanged, this, &TableModel::repaintCurrentRow);
    }
    // Runs even when there is no table, leaving zero rows.
    reset();
}

void TableModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void TableModel::setRowColor(RowColor rowColor)
{
    m_rowColor = std::move(rowColor);
    repaintColors();
}

void TableModel::setRowTextColor(RowColor rowTextColor)
{
    m_rowTextColor = std::move(rowTextColor);
    repaintColors();
}

void TableModel::repaintColors()
{
    m_colors.row = -1;
    // Only the colour roles are announced, so the views repaint but do not re-read the text.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void TableModel::setEditable(bool editable)
{
    m_editable = editable;
}

void TableModel::reset()
{
    beginResetModel();
    m_colors.row = -1;
    // A missing or closed table gives zero rows.
    m_rows = m_table && m_table->isOpen() ? m_table->recordCount() : 0;
    endResetModel();
}

void TableModel::repaintRow(int row)
{
    m_colors.row = -1;
    // Rows outside what the views know are ignored, and so is a model without columns.
    if (row >= 0 && row < m_rows && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableModel::repaintCurrentRow()
{
    // recNo counts from 1 and rows count from 0: record 3 is row 2.
    if (m_table && m_table->isOpen() && !m_table->isEmpty())
        repaintRow(m_table->recNo() - 1);
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString TableModel::displayText(const QVariant &value)
{
    // A null value reads as an empty string, whatever its type.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    case QMetaType::Double: {
        // No thousands separator: what is shown can be typed back as it stands.
        QLocale italian(QLocale::Italian, QLocale::Italy);
        italian.setNumberOptions(QLocale::OmitGroupSeparator);
        // Example: 1234.5 reads "1234,50", and never "1.234,50".
        return italian.toString(value.toDouble(), 'f', 2);
    }
    default:
        return value.toString();
    }
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    // A row beyond m_rows returns nothing, even if the table holds more records than the views
    // know yet.
    if (!index.isValid() || !m_table || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const GridColumn &column = m_columns[index.column()];
        const QString text = displayText(m_table->valueAt(index.row(), column.field));
        // shownAs, when set, rewrites the already formatted text.
        return column.shownAs ? column.shownAs(text) : text;
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // With neither callback set, the views keep their own colours.
        if (!m_rowColor && !m_rowTextColor)
            return {};
        const RowColors &colors = colorsOf(index.row());
        const QColor &color = role == Qt::BackgroundRole ? colors.background : colors.text;
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default:
        return {};
    }
}

const TableModel::RowColors &TableModel::colorsOf(int row) const
{
    // The views ask for both roles, cell after cell, along a row, so consecutive requests for one
    // row run the callbacks only once.
    if (m_colors.row == row)
        return m_colors;
    m_colors.row = row;
    m_colors.background = m_rowColor ? m_rowColor(*m_table, row) : QColor();
    m_colors.text = m_rowTextColor ? m_rowTextColor(*m_table, row) : QColor();
    // Text stays readable on a dark background.
    if (!m_colors.text.isValid() && m_colors.background.isValid())
        m_colors.text = m_colors.background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    return m_colors;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn &column = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        // Columns without a title of their own use the shared heading of their field.
        return column.title.isEmpty() ? ui::fieldHeading(column.field) : column.title;
    case Qt::ForegroundRole:
        if (!column.highlighted)
            return {};
        // A highlighted title takes its own titleColor, or a fixed colour when none is set.
        return column.titleColor.isValid() ? column.titleColor : QColor(0x00, 0x6e, 0x1e);
    case Qt::BackgroundRole:
        // The title's background is filled only when the title is highlighted and has no
        // titleColor of its own.
        return column.highlighted && !column.titleColor.isValid() ? QColor(0xc8, 0xf0, 0xc8) : QVariant();
    case Qt::FontRole: {
        if (!column.highlighted)
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return {};
    }
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Cells are editable only when the model is made editable, and only at valid indexes.
    return m_editable && index.isValid() ? flags | Qt::ItemIsEditable : flags;
}
