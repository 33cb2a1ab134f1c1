#pragma once

#include <QVariant>

#include <string_view>

namespace Veltrix::UI::Themes {

// Hands markup the theme's published resources by key (the six text and accent colours,
// and whatever the app adds with UITheme::AddOrReplaceCustomResource). QML markup reads
// the colours through the `Theme` singleton, which the theme keeps in step; code that
// resolves a resource key at run time asks the installed loader. UI thread only.
class UIThemeCustomXamlResourceLoader {
public:
    // The published resource under `resourceId`; an invalid variant when there is none.
    // The object type and property names of the asking markup do not matter.
    QVariant GetResource(std::string_view resourceId, std::string_view objectType, std::string_view propertyName,
                         std::string_view propertyType) const;

    // Makes a loader the process's current one and publishes the theme's colours, so
    // markup loaded afterwards finds them. Run once before any page loads; again, it
    // replaces the loader.
    static void Init();
    // The loader Init installed; null before.
    static const UIThemeCustomXamlResourceLoader* Current();
};

} // namespace Veltrix::UI::Themes
