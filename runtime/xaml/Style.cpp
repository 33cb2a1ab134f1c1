#include "runtime/xaml/Style.h"

#include "runtime/xaml/Markup.h"

#include <QQmlProperty>
#include <QtDebug>

#include <set>

namespace Runtime::Xaml {

namespace {

// Where an element keeps the values its current style replaced.
constexpr char ReplacedValues[] = "runtimeXamlStyleReplaced";

std::unique_ptr<QObject>& ApplicationResources()
{
    static std::unique_ptr<QObject> resources;   // UI thread only
    return resources;
}

Style* StyleAmong(const QObject* holder, const QString& key)
{
    if (auto* style = qobject_cast<Style*>(const_cast<QObject*>(holder)); style && style->Key() == key)
        return style;
    for (QObject* child : holder->children()) {
        auto* style = qobject_cast<Style*>(child);
        if (style && style->Key() == key)
            return style;
    }
    return nullptr;
}

} // namespace

void Style::SetKey(const QString& key)
{
    if (m_key == key)
        return;
    m_key = key;
    emit Changed();
}

void Style::SetBasedOn(const QString& key)
{
    if (m_basedOn == key)
        return;
    m_basedOn = key;
    emit Changed();
}

void Style::SetSetters(const QVariantMap& setters)
{
    if (m_setters == setters)
        return;
    m_setters = setters;
    emit Changed();
}

QVariantMap Style::EffectiveSetters() const
{
    std::vector<const Style*> chain{this};
    std::set<const Style*> seen{this};
    for (const Style* style = this; !style->m_basedOn.isEmpty();) {
        style = Find(style, style->m_basedOn.toStdString());
        if (!style || !seen.insert(style).second)
            break;
        chain.push_back(style);
    }
    QVariantMap setters;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        setters.insert((*it)->m_setters);
    return setters;
}

Style* Style::Find(const QObject* scope, std::string_view key)
{
    const QString wanted = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    if (wanted.isEmpty())
        return nullptr;
    for (const QObject* holder = scope; holder; holder = holder->parent()) {
        if (Style* style = StyleAmong(holder, wanted))
            return style;
    }
    const auto& application = ApplicationResources();
    return application ? StyleAmong(application.get(), wanted) : nullptr;
}

void Style::Apply(QObject* element, const Style* style)
{
    if (!element)
        return;
    const QVariantMap replaced = element->property(ReplacedValues).toMap();
    for (auto it = replaced.begin(); it != replaced.end(); ++it)
        QQmlProperty::write(element, it.key(), it.value());
    QVariantMap nowReplaced;
    if (style) {
        const QVariantMap setters = style->EffectiveSetters();
        for (auto it = setters.begin(); it != setters.end(); ++it) {
            QQmlProperty property(element, it.key());
            if (!property.isValid() || !property.isWritable()) {
                qWarning().noquote() << "Style" << style->Key() << "sets" << it.key() << "which"
                                     << element->metaObject()->className() << "lacks";
                continue;
            }
            nowReplaced.insert(it.key(), property.read());
            property.write(it.value());
        }
    }
    element->setProperty(ReplacedValues, nowReplaced);
}

void Style::LoadApplicationResources(std::string_view markup)
{
    ApplicationResources() = markup.empty() ? nullptr : Markup::CreateObject(markup);
}

} // namespace Runtime::Xaml
