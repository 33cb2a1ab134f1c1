/*
 * Wraps a hosted Qt Quick Controls ComboBox. Items are kept locally and passed to the inner model,
 * and the selection is the inner currentIndex. The inner popup's opened and closed signals become
 * DropDownOpened and DropDownClosed, each raised through Raise.
 */
#include "runtime/xaml/ComboBox.h"

namespace Runtime::Xaml {

ComboBox::ComboBox(QQuickItem* parent) : QuickControl(parent)
{
    Host("import QtQuick.Controls.Basic\nComboBox {}\n");
    FollowVocabularyFont();
    connect(Inner(), SIGNAL(currentIndexChanged()), this, SLOT(OnCurrentIndexChanged()));
    // Without a popup object, the drop-down events are never raised and IsDropDownOpen reports
    // false.
    if (QObject* popup = Popup()) {
        connect(popup, SIGNAL(opened()), this, SLOT(OnOpened()));
        connect(popup, SIGNAL(closed()), this, SLOT(OnClosed()));
    }
}

QObject* ComboBox::Popup() const { return qvariant_cast<QObject*>(InnerValue("popup")); }

void ComboBox::SetItems(const QStringList& items)
{
    // Items returns this copy rather than reading the inner model back.
    m_items = items;
    SetInner("model", items);
    emit ItemsChanged();
}

int ComboBox::SelectedIndex() const { return InnerValue("currentIndex").toInt(); }
void ComboBox::SetSelectedIndex(int index) { SetInner("currentIndex", index); }

bool ComboBox::IsDropDownOpen() const
{
    const QObject* popup = Popup();
    return popup && popup->property("opened").toBool();
}

void ComboBox::OnCurrentIndexChanged()
{
    emit SelectedIndexChanged();
    Raise([this] { SelectionChanged(*this); });
}

void ComboBox::OnOpened()
{
    Raise([this] { DropDownOpened(*this); });
}

void ComboBox::OnClosed()
{
    Raise([this] { DropDownClosed(*this); });
}

} // namespace Runtime::Xaml
