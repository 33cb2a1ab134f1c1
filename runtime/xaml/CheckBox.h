#pragma once

#include "runtime/xaml/QuickControl.h"

#include <boost/signals2/signal.hpp>

namespace Runtime::Xaml {

// A check box with a label (Qt Quick Controls' CheckBox). Checked and Unchecked follow
// each change of IsChecked, by the user or by code. In markup (as XCheckBox):
// `XCheckBox { objectName: "MuteBox"; content: "Mute"; isChecked: true }`. UI thread only.
class CheckBox : public QuickControl {
    Q_OBJECT
    Q_PROPERTY(QString content READ ContentText WRITE SetContentText NOTIFY ContentChanged)
    Q_PROPERTY(bool isChecked READ IsChecked WRITE SetChecked NOTIFY CheckedChanged)

public:
    explicit CheckBox(QQuickItem* parent = nullptr);

    QString ContentText() const;
    void SetContentText(const QString& text);
    bool IsChecked() const;
    void SetChecked(bool checked);

    boost::signals2::signal<void(CheckBox& sender)> Checked;
    boost::signals2::signal<void(CheckBox& sender)> Unchecked;

signals:
    void ContentChanged();
    void CheckedChanged();

private slots:
    void OnCheckedChanged();
};

} // namespace Runtime::Xaml
