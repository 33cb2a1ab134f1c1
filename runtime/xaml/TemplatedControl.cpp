/*
 * Decides which markup builds a templated control: its own template, else a template registered
 * for its default style key, else a path made from that key. It builds the tree once, either on
 * entering a window or on an explicit ApplyTemplate, and builds it again when the template changes
 * after being applied. OnApplyTemplate runs after each build.
 */
#include "runtime/xaml/TemplatedControl.h"

#include "runtime/Exceptions.h"
#include "runtime/threading/UnhandledException.h"
#include "runtime/xaml/Markup.h"

#include <map>

namespace Runtime::Xaml {

namespace {

std::map<std::string, std::string, std::less<>>& DefaultTemplates()
{
    // Shared by all controls and keyed by default style key; registering a key again replaces its
    // markup.
    static std::map<std::string, std::string, std::less<>> templates;   // UI thread only
    return templates;
}

} // namespace

TemplatedControl::TemplatedControl(QQuickItem* parent) : Control(parent) {}

void TemplatedControl::RegisterDefaultTemplate(std::string key, std::string markup)
{
    DefaultTemplates()[std::move(key)] = std::move(markup);
}

std::string TemplatedControl::TemplatePath() const
{
    if (!m_template.empty())
        return m_template;
    if (m_defaultStyleKey.empty())
        throw InvalidOperationException("A templated control needs a template or a default style key.");
    const auto& registered = DefaultTemplates();
    if (const auto it = registered.find(m_defaultStyleKey); it != registered.end())
        return it->second;
    // With key "ImageButton" and nothing registered, this gives DefaultTemplateFolder followed by
    // "/ImageButton.qml".
    return std::string(DefaultTemplateFolder) + "/" + m_defaultStyleKey + ".qml";
}

void TemplatedControl::SetTemplate(std::string markup)
{
    if (m_template == markup)
        return;
    m_template = std::move(markup);
    // Before the first application only the path is stored, and it takes effect when the template
    // is applied.
    if (!m_applied)
        return;
    // The flag is cleared so ApplyTemplate builds again, and the old content is removed before the
    // new tree is made.
    m_applied = false;
    ClearContent();
    ApplyTemplate();
}

bool TemplatedControl::ApplyTemplate()
{
    if (m_applied)
        return false;
    const std::string path = TemplatePath();
    // If loading throws, m_applied stays false and a later call tries again.
    SetContent(Markup::CreateContent(path, *this), Markup::PathOf(path));
    m_applied = true;
    OnApplyTemplate();
    return true;
}

// Called from Qt's scene change: a broken template must not throw through Qt.
void TemplatedControl::OnEnteringWindow()
{
    InvokeReportingFailure([this] { ApplyTemplate(); });
}

} // namespace Runtime::Xaml
