#pragma once

#include "runtime/xaml/Control.h"

#include <string>

namespace Runtime::Xaml {

// A control whose look is a template: by default the template registered for its
// default style key, else "<DefaultTemplateFolder>/<key>.qml" in the package folder; a
// template set on the control replaces it. The template is applied when the control
// first enters a window, or earlier through ApplyTemplate; OnApplyTemplate then finds
// its parts with GetTemplateChild (null when the template lacks them).
//
//     ImageButton::ImageButton() { SetDefaultStyleKey("ImageButton"); }
//     void ImageButton::OnApplyTemplate() { m_root = GetTemplateChild("RootGrid"); ... }
//
// The template's bindings may read the control as `control`.
class TemplatedControl : public Control {
    Q_OBJECT

public:
    static constexpr std::string_view DefaultTemplateFolder = "Parlora/Veltrix/UI/Themes";

    explicit TemplatedControl(QQuickItem* parent = nullptr);

    const std::string& DefaultStyleKey() const { return m_defaultStyleKey; }
    void SetDefaultStyleKey(std::string key) { m_defaultStyleKey = std::move(key); }

    // A template (markup path) of this control alone; an applied template is replaced.
    void SetTemplate(std::string markup);
    const std::string& Template() const { return m_template; }

    // Builds the control's tree from its template unless that was done; true when it
    // was built now. XamlParseException when the template does not load.
    bool ApplyTemplate();

    // The default template of every control with this style key.
    static void RegisterDefaultTemplate(std::string key, std::string markup);

protected:
    template <typename T = QQuickItem>
    T* GetTemplateChild(std::string_view name) const
    {
        return FindName<T>(name);
    }

    virtual void OnApplyTemplate() {}
    void OnEnteringWindow() override;

private:
    std::string TemplatePath() const;

    std::string m_defaultStyleKey;
    std::string m_template;
    bool m_applied = false;
};

} // namespace Runtime::Xaml
