#pragma once

#include <QAbstractListModel>
#include <QColor>

#include <cstddef>
#include <deque>
#include <string>

namespace Veltrix::Ads {

// One line of the ads debug overlay.
struct DebugMessage {
    std::string DebugMessageCreated; // local time "HH:mm:ss"
    std::string DebugMessageTag;
    std::string DebugMessageText;
    QColor DebugMessageBrush = Qt::white;

    std::string DebugMessageFullText() const { return DebugMessageCreated + " " + DebugMessageTag + ": " + DebugMessageText; }
};

// The overlay's messages, newest last, at most MESSAGES_LIMIT (the oldest goes first).
// A list model for the overlay's list view (roles `fullText` and `brush`). UI thread.
class DebugMessageList final : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr std::size_t MESSAGES_LIMIT = 1000;
    enum Role { FullTextRole = Qt::UserRole + 1, BrushRole };

    using QAbstractListModel::QAbstractListModel;

    void Add(DebugMessage item);
    std::size_t Count() const { return m_messages.size(); }
    const DebugMessage& At(std::size_t index) const { return m_messages.at(index); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::deque<DebugMessage> m_messages;
};

} // namespace Veltrix::Ads
