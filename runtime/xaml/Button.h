#pragma once

#include "runtime/xaml/QuickControl.h"

#include <boost/signals2/signal.hpp>

namespace Runtime::Xaml {

// A push button (Qt Quick Controls' Button) showing text. Click follows a press and
// release on the button, by mouse or touch. In markup (as XButton):
// `XButton { objectName: "OkButton"; content: "OK" }`. UI thread only.
class Button : public QuickControl {
    Q_OBJECT
    Q_PROPERTY(QString content READ ContentText WRITE SetContentText NOTIFY ContentChanged)
    Q_PROPERTY(bool isEnabled READ IsEnabled WRITE SetEnabled NOTIFY ContentChanged)

public:
    explicit Button(QQuickItem* parent = nullptr);

    QString ContentText() const;
    void SetContentText(const QString& text);
    bool IsEnabled() const;
    void SetEnabled(bool enabled);

    boost::signals2::signal<void(Button& sender)> Click;

signals:
    void ContentChanged();

private slots:
    void OnClicked();
};

} // namespace Runtime::Xaml
