#pragma once

#include <optional>
#include <string>

namespace Veltrix::Parlora::Localization {

// One lookup of a text in a string table.
struct StringCandidate {
    // The translation found is in the user's first language (or a more general or more
    // specific form of it), not the resource system's fallback to another language.
    bool IsValidMatch = false;
    // The text; empty when the resource is absent.
    std::string Value;
    // The translation's language tag, lower-cased ("en-us"); nullopt when the resource
    // is absent or there is no language to match.
    std::optional<std::string> Language;
};

} // namespace Veltrix::Parlora::Localization
