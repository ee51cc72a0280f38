/*
 * Uses a tree widget as a flat report list with single selection. Columns are added one at a time,
 * each with a header text and a width. Rows are top-level items: column 0 holds the item text and
 * the later columns hold its sub-items. Text is read back by row and column, and a missing row
 * gives an empty string.
 */
#include "ui/ReportList.h"

#include "ui/Fonts.h"

#include <QHeaderView>

namespace ui
{

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent)
{
    setFont(defaultFont());
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

ReportList::ReportList(QWidget* parent, const QRect& place) : ReportList(parent)
{
    setGeometry(place);
}

void ReportList::addColumnHeader(const QString& text, int width)
{
    // m_headers counts only the columns added here. The constructor's setColumnCount(0) makes the
    // first call create column 0.
    ++m_headers;
    setColumnCount(m_headers);
    QTreeWidgetItem* h = headerItem();
    h->setText(m_headers - 1, text);
    setColumnWidth(m_headers - 1, width);
}

int ReportList::addItem(const QString& text, const QStringList& subItems)
{
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, text);
    for (int i = 0; i < subItems.size(); ++i)
        item->setText(i + 1, subItems.at(i));
    // The new item is always appended last, so its index is the count minus one. With 3 rows
    // already present, this returns 3.
    return topLevelItemCount() - 1;
}

void ReportList::addItems(const QList<QStringList>& rows)
{
    // Items filled before they belong to the view tell it nothing cell by cell.
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QStringList& row : rows)
        items.append(new QTreeWidgetItem(row));
    addTopLevelItems(items);
}

QString ReportList::itemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

} // namespace ui
