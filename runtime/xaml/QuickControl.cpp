/*
 * Helpers for a standard control to build and talk to its one inner Qt Quick item. Host creates
 * the item. SetInner and InnerValue pass properties to it and do nothing before it exists.
 */
#include "runtime/xaml/QuickControl.h"

#include "runtime/Exceptions.h"
#include "runtime/threading/UnhandledException.h"
#include "runtime/xaml/FontFamily.h"
#include "runtime/xaml/Markup.h"

#include <memory>

namespace Runtime::Xaml {

QuickControl::QuickControl(QQuickItem* parent) : Control(parent) {}

QQuickItem* QuickControl::Host(const std::string& qml)
{
    // If the cast fails, the unique_ptr deletes the object as the exception leaves. Ownership is
    // released only after the check.
    std::unique_ptr<QObject> object = Markup::CreateInline(qml);
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item)
        throw InvalidOperationException("The inner object of a control is not an item.");
    object.release();
    // Parented both as a QObject (for lifetime) and as a visual item (to be drawn inside the
    // control).
    item->setParent(this);
    item->setParentItem(this);
    SetContent(item, item->metaObject()->className());
    return item;
}

void QuickControl::FollowVocabularyFont()
{
    // The font is set now and again on each AppearanceChanged.
    const auto apply = [this] { SetInner("font", FontFamily::ForControl(*this)); };
    apply();
    connect(this, &Control::AppearanceChanged, this, apply);
}

void QuickControl::SetInner(const char* property, const QVariant& value)
{
    if (Inner())
        Inner()->setProperty(property, value);
}

QVariant QuickControl::InnerValue(const char* property) const
{
    // Returns an invalid QVariant when there is no inner item.
    return Inner() ? Inner()->property(property) : QVariant();
}

void QuickControl::Raise(const std::function<void()>& raise) { InvokeReportingFailure(raise); }

} // namespace Runtime::Xaml
