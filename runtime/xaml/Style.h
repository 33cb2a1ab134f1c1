#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <string_view>

namespace Runtime::Xaml {

// A style by key: property values (setters) applied to an element, optionally on top of
// another style (basedOn). Styles live in markup as resources of a control, anywhere in
// its tree, or in the application's resource markup:
//
//     XStyle { key: "DefaultSmallButton"; setters: ({ "font.pixelSize": 40, "color": "white" }) }
//
// Setter names are property names, dotted for grouped properties; "Xaml.<name>" sets an
// attached layout property (row, column, margin, alignments ...), and "template" the
// template of a templated control (a markup path):
//
//     XStyle { key: "Landscape"; setters: ({ "Xaml.row": 0, "Xaml.column": 1, "Xaml.margin": 12,
//                                            "template": "Parlora/Veltrix/UI/Themes/WideButton.qml" }) }
//
// Applying another
// style to an element first gives back the values the previous style replaced, so
// items can be restyled at run time. UI thread only.
class Style : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString key READ Key WRITE SetKey NOTIFY Changed)
    Q_PROPERTY(QString basedOn READ BasedOn WRITE SetBasedOn NOTIFY Changed)
    Q_PROPERTY(QVariantMap setters READ Setters WRITE SetSetters NOTIFY Changed)

public:
    explicit Style(QObject* parent = nullptr) : QObject(parent) {}

    QString Key() const { return m_key; }
    void SetKey(const QString& key);
    QString BasedOn() const { return m_basedOn; }
    void SetBasedOn(const QString& key);
    QVariantMap Setters() const { return m_setters; }
    void SetSetters(const QVariantMap& setters);

    // The setters with those of the based-on chain beneath them (looked up from this
    // style's place); a chain that loops stops at the repeat.
    QVariantMap EffectiveSetters() const;

    // The style under `key` in the resources of `scope` and its ancestors (objects'
    // Style children, nearest first), then in the application's; null when none.
    static Style* Find(const QObject* scope, std::string_view key);

    // Restyles `element`: undoes the style applied before, then applies `style` (null
    // only undoes). A setter naming no property of the element is skipped with a
    // warning.
    static void Apply(QObject* element, const Style* style);

    // The application's resources: markup whose root holds XStyle objects, replacing
    // any loaded before (empty path: none). XamlParseException when it does not load.
    static void LoadApplicationResources(std::string_view markup);

signals:
    void Changed();

private:
    QString m_key;
    QString m_basedOn;
    QVariantMap m_setters;
};

} // namespace Runtime::Xaml
