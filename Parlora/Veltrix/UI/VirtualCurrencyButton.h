#pragma once

#include "runtime/xaml/Element.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <string>

namespace Veltrix::UI {

class BalanceListener;

// The currency counter button: the balance (shortened with "k" and "M") on a picture; a
// press opens the pack screen, through the child lock in child mode, once at a time. The
// newest button keeps its number current from the balance events. UI thread only.
class VirtualCurrencyButton : public Runtime::Xaml::UserControl {
    Q_OBJECT
    Q_PROPERTY(QString text READ QText NOTIFY TextChanged)
    Q_PROPERTY(QUrl source READ SourceUrl NOTIFY SourceChanged)

public:
    explicit VirtualCurrencyButton(const std::string& numberText, QQuickItem* parent = nullptr);
    ~VirtualCurrencyButton() override;

    std::string NumberText() const;
    void SetNumberText(const std::string& value);
    bool HideCounter() const;
    void SetHideCounter(bool hide);

    const std::string& Text() const { return m_text; }
    void SetText(std::string text);
    // The picture's address.
    const std::string& Source() const { return m_source; }
    void SetSource(std::string source);
    bool Hidden() const { return m_hidden; }
    void SetHidden(bool hidden);
    void SetVisibility(Runtime::Xaml::Visibility visibility);

    // Opens the pack screen, as a press does.
    void ButtonPressed();

signals:
    void TextChanged();
    void SourceChanged();

private:
    QString QText() const { return QString::fromStdString(m_text); }
    QUrl SourceUrl() const;
    void ApplyVisibility();
    QCoro::Task<> OpenIapScreen();

    std::string m_text;
    std::string m_source;
    bool m_hidden = false;
    Runtime::Xaml::Visibility m_visibility = Runtime::Xaml::Visibility::Visible;
    bool m_pressed = false;
    std::shared_ptr<BalanceListener> m_listener;
};

} // namespace Veltrix::UI
