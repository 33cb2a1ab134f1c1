/*
 * Keeps the overlay's lines in a deque and serves them to the list view as a flat list model: new
 * lines go at the end, and the oldest is dropped once the count passes the limit.
 */
#include "ads/DebugMessageList.h"

namespace Veltrix::Ads {

void DebugMessageList::Add(DebugMessage item)
{
    const int row = static_cast<int>(m_messages.size());
    beginInsertRows(QModelIndex(), row, row);
    m_messages.push_back(std::move(item));
    endInsertRows();
    // The insert is announced before the trim. At the limit, the 1001st message briefly makes 1001
    // rows, then row 0 is removed, leaving 1000 with the newest last.
    if (m_messages.size() > MESSAGES_LIMIT) {
        beginRemoveRows(QModelIndex(), 0, 0);
        m_messages.pop_front();
        endRemoveRows();
    }
}

int DebugMessageList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_messages.size());
}

QVariant DebugMessageList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= m_messages.size())
        return {};
    const DebugMessage& message = m_messages[static_cast<std::size_t>(index.row())];
    switch (role) {
    case FullTextRole:
    case Qt::DisplayRole:
        return QString::fromStdString(message.DebugMessageFullText());
    case BrushRole:
        return message.DebugMessageBrush;
    default:
        return {};
    }
}

QHash<int, QByteArray> DebugMessageList::roleNames() const
{
    return {{FullTextRole, "fullText"}, {BrushRole, "brush"}};
}

} // namespace Veltrix::Ads
