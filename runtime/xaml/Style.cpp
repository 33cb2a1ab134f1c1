/*
 * Keeps keyed setter maps and finds a style by walking from a scope object up its parents, then
 * into the one application resource root. Apply writes each setter through a Target that resolves
 * a plain, attached or template property. It records the value each setter overwrote in a dynamic
 * property on the element, and the next Apply writes those back first, which lets an element be
 * restyled or unstyled. EffectiveSetters merges the basedOn chain so that the nearest style wins.
 */
#include "runtime/xaml/Style.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/TemplatedControl.h"

#include <QQmlProperty>
#include <QQuickItem>
#include <QtDebug>

#include <set>

namespace Runtime::Xaml {

namespace {

// Where an element keeps the values its current style replaced.
constexpr char ReplacedValues[] = "runtimeXamlStyleReplaced";

std::unique_ptr<QObject>& ApplicationResources()
{
    // The single application resource root: LoadApplicationResources replaces it and Find searches
    // it last.
    static std::unique_ptr<QObject> resources;   // UI thread only
    return resources;
}

Style* StyleAmong(const QObject* holder, const QString& key)
{
    // The holder counts when it is itself a style with the key, so a style can find itself.
    // Otherwise only its direct Style children are checked, in child order, and the first match
    // wins.
    if (auto* style = qobject_cast<Style*>(const_cast<QObject*>(holder)); style && style->Key() == key)
        return style;
    for (QObject* child : holder->children()) {
        auto* style = qobject_cast<Style*>(child);
        if (style && style->Key() == key)
            return style;
    }
    return nullptr;
}

constexpr QLatin1StringView AttachedPrefix("Xaml.");
constexpr QLatin1StringView TemplateSetter("template");

// Where a setter writes: a property of the element, an attached layout property
// ("Xaml.row", "Xaml.margin", "Xaml.horizontalAlignment" ...) or the template of a
// templated control ("template", a markup path). Invalid when the element lacks it.
class Target {
public:
    Target(QObject* element, const QString& name) : m_name(name)
    {
        auto* item = qobject_cast<QQuickItem*>(element);
        // Attached names need a QQuickItem. On any other object an "Xaml." name falls to the
        // plain-property branch below.
        if (name.startsWith(AttachedPrefix) && item) {
            m_attached = &Element::Properties(item);
            // For example, "Xaml.row" gives "row", which is checked against the attached object's
            // meta-properties.
            m_attachedName = name.mid(AttachedPrefix.size()).toLatin1();
            m_valid = m_attached->metaObject()->indexOfProperty(m_attachedName.constData()) >= 0;
        } else if (name == TemplateSetter) {
            m_templated = qobject_cast<TemplatedControl*>(element);
            m_valid = m_templated != nullptr;
        } else {
            m_property = QQmlProperty(element, name);
            // QQmlProperty resolves dotted grouped names such as "font.pixelSize". A read-only
            // property counts as missing.
            m_valid = m_property.isValid() && m_property.isWritable();
        }
    }

    bool IsValid() const { return m_valid; }

    // Apply saves this value before writing, so it can be written back when the element is
    // restyled.
    QVariant Read() const
    {
        if (m_attached)
            return m_attached->property(m_attachedName.constData());
        if (m_templated)
            return QString::fromStdString(m_templated->Template());
        return m_property.read();
    }

    void Write(const QVariant& value)
    {
        if (m_attached)
            m_attached->setProperty(m_attachedName.constData(), value);
        else if (m_templated)
            m_templated->SetTemplate(value.toString().toStdString());
        else
            m_property.write(value);
    }

private:
    QString m_name;
    QQmlProperty m_property;
    QObject* m_attached = nullptr;
    QByteArray m_attachedName;
    TemplatedControl* m_templated = nullptr;
    bool m_valid = false;
};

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
    // Each basedOn key is looked up from the previous style's own place in the tree. The seen set
    // ends a loop: A based on B based on A gives the chain [A, B], and a style based on its own
    // key finds itself and stops.
    for (const Style* style = this; !style->m_basedOn.isEmpty();) {
        style = Find(style, style->m_basedOn.toStdString());
        if (!style || !seen.insert(style).second)
            break;
        chain.push_back(style);
    }
    QVariantMap setters;
    // Inserting from the farthest base up to this style lets nearer values overwrite. A base
    // {color: white, size: 40} under this {color: red} gives {color: red, size: 40}.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        setters.insert((*it)->m_setters);
    return setters;
}

Style* Style::Find(const QObject* scope, std::string_view key)
{
    const QString wanted = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    // An empty key never matches, not even a style whose key is empty.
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
    // The old style's saved values are written back first, so a property that only the old style
    // set returns to its value from before any style.
    const QVariantMap replaced = element->property(ReplacedValues).toMap();
    for (auto it = replaced.begin(); it != replaced.end(); ++it)
        Target(element, it.key()).Write(it.value());
    QVariantMap nowReplaced;
    if (style) {
        const QVariantMap setters = style->EffectiveSetters();
        for (auto it = setters.begin(); it != setters.end(); ++it) {
            Target target(element, it.key());
            if (!target.IsValid()) {
                qWarning().noquote() << "Style" << style->Key() << "sets" << it.key() << "which"
                                     << element->metaObject()->className() << "lacks";
                continue;
            }
            // Because the old values were already restored, the value saved here is the element's
            // unstyled one.
            nowReplaced.insert(it.key(), target.Read());
            target.Write(it.value());
        }
    }
    // The record is replaced whole; after a null style it is empty, so the next Apply restores
    // nothing.
    element->setProperty(ReplacedValues, nowReplaced);
    // A styled width or height is the element's own, as XAML's: the panels keep it.
    if (auto* item = qobject_cast<QQuickItem*>(element))
        Element::SetOwnLengths(item, nowReplaced.contains("width"), nowReplaced.contains("height"));
}

void Style::LoadApplicationResources(std::string_view markup)
{
    // If CreateObject throws, the assignment never happens and the old root stays. Otherwise the
    // previous root and the styles it held are destroyed.
    ApplicationResources() = markup.empty() ? nullptr : Markup::CreateObject(markup);
}

} // namespace Runtime::Xaml
