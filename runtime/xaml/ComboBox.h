#pragma once

#include "runtime/xaml/QuickControl.h"

#include <QStringList>
#include <boost/signals2/signal.hpp>

namespace Runtime::Xaml {

// A drop-down list of texts (Qt Quick Controls' ComboBox). SelectionChanged follows each
// change of SelectedIndex (-1: none), by the user or by code; DropDownOpened and
// DropDownClosed follow the list opening and closing, whether or not a choice was made.
// In markup (as XComboBox): `XComboBox { objectName: "Language"; items: ["en", "de"] }`.
// UI thread only.
class ComboBox : public QuickControl {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ Items WRITE SetItems NOTIFY ItemsChanged)
    Q_PROPERTY(int selectedIndex READ SelectedIndex WRITE SetSelectedIndex NOTIFY SelectedIndexChanged)

public:
    explicit ComboBox(QQuickItem* parent = nullptr);

    QStringList Items() const { return m_items; }
    void SetItems(const QStringList& items);
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    bool IsDropDownOpen() const;

    boost::signals2::signal<void(ComboBox& sender)> SelectionChanged;
    boost::signals2::signal<void(ComboBox& sender)> DropDownOpened;
    boost::signals2::signal<void(ComboBox& sender)> DropDownClosed;

signals:
    void ItemsChanged();
    void SelectedIndexChanged();

private slots:
    void OnCurrentIndexChanged();
    void OnOpened();
    void OnClosed();

private:
    QObject* Popup() const;

    QStringList m_items;
};

} // namespace Runtime::Xaml
