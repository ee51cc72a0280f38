#pragma once
#include <QStringList>
#include <QTreeWidget>

namespace ui
{

// A list in report view: column headers with a text and a width, rows of an item text and
// its sub-items.
class ReportList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ReportList(QWidget* parent = nullptr);
    ReportList(QWidget* parent, const QRect& place);

    void addColumnHeader(const QString& text, int width);
    int columnHeaderCount() const { return columnCount(); }
    // Removes every row; the headers stay.
    void clearItems() { clear(); }
    // Appends a row; returns its index.
    int addItem(const QString& text, const QStringList& subItems = {});
    // Appends rows, each its item text then its sub-items, at once: one insertion for the
    // view however many rows, where addItem() costs one each.
    void addItems(const QList<QStringList>& rows);
    int itemCount() const { return topLevelItemCount(); }
    QString itemText(int row, int column = 0) const;

private:
    int m_headers = 0;
};

} // namespace ui
