#pragma once

#include "runtime/xaml/QuickControl.h"

#include <QColor>
#include <boost/signals2/signal.hpp>

namespace Runtime::Xaml {

// A one-line text field (Qt Quick Controls' TextField). TextChanged follows every change
// of the text, typed or set in code. `maxLength` 0 means no limit. Its font and text
// colour are the control vocabulary (15 pixels unless set). In markup:
// `TextBox { objectName: "NameBox"; placeholderText: "Your name"; maxLength: 20 }`.
// UI thread only.
class TextBox : public QuickControl {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChangedSignal)
    Q_PROPERTY(QString placeholderText READ PlaceholderText WRITE SetPlaceholderText NOTIFY PropertiesChanged)
    Q_PROPERTY(bool isReadOnly READ IsReadOnly WRITE SetReadOnly NOTIFY PropertiesChanged)
    Q_PROPERTY(int maxLength READ MaxLength WRITE SetMaxLength NOTIFY PropertiesChanged)

public:
    explicit TextBox(QQuickItem* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QString PlaceholderText() const;
    void SetPlaceholderText(const QString& text);
    bool IsReadOnly() const;
    void SetReadOnly(bool readOnly);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);

    boost::signals2::signal<void(TextBox& sender)> TextChanged;

protected:
    // A text control over another Qt Quick Controls text item (one with "text",
    // "placeholderText" and "readOnly").
    TextBox(QQuickItem* parent, const std::string& innerMarkup);

signals:
    void TextChangedSignal();
    void PropertiesChanged();

private slots:
    void OnInnerTextChanged();

private:
    void ApplyFont();

    int m_maxLength = 0;
};

} // namespace Runtime::Xaml
