/*
 * Keeps one process-wide loader in a function-local slot, and answers each resource lookup by key
 * from the theme's custom resources, whatever object type or property is asking.
 */
#include "Parlora/Veltrix/UI/Themes/UIThemeCustomXamlResourceLoader.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"

#include <memory>

namespace Veltrix::UI::Themes {

namespace {

std::unique_ptr<UIThemeCustomXamlResourceLoader>& Installed()
{
    static std::unique_ptr<UIThemeCustomXamlResourceLoader> loader;   // UI thread only
    return loader;
}

} // namespace

QVariant UIThemeCustomXamlResourceLoader::GetResource(std::string_view resourceId, std::string_view, std::string_view,
                                                      std::string_view) const
{
    return UITheme::GetCustomResource(resourceId);
}

void UIThemeCustomXamlResourceLoader::Init()
{
    // The colours are published before the new loader is stored, so once Current() returns
    // non-null on the UI thread the resources are already there.
    UITheme::UpdateCustomResources();
    Installed() = std::make_unique<UIThemeCustomXamlResourceLoader>();
}

const UIThemeCustomXamlResourceLoader* UIThemeCustomXamlResourceLoader::Current() { return Installed().get(); }

} // namespace Veltrix::UI::Themes
