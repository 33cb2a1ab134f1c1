#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace Veltrix::Ads {

// Namespace-aware names over pugixml, which sees only the written names ("p:Name").
// A prefix (or the default namespace of an unprefixed element) is resolved through the
// xmlns declarations of the node and its ancestors; unprefixed attributes are in no
// namespace, as XML has it. Pure functions; any thread.
class XmlNamespaces {
public:
    XmlNamespaces() = delete;

    static constexpr std::string_view XmlnsUri = "http://www.w3.org/2000/xmlns/";

    // The name without its prefix.
    static std::string_view LocalName(std::string_view qualifiedName);
    // The namespace of the element ("" for none); an undeclared prefix gives a marker
    // that no namespace name equals, so the element matches nothing.
    static std::string NamespaceOf(const pugi::xml_node& element);
    static std::string NamespaceOf(const pugi::xml_attribute& attribute, const pugi::xml_node& owner);

    // Whether the element is `localName` in `namespaceUri` ("" for none).
    static bool Is(const pugi::xml_node& element, std::string_view namespaceUri, std::string_view localName);
    // The attribute `localName` in no namespace, or an empty handle.
    static pugi::xml_attribute Attribute(const pugi::xml_node& element, std::string_view localName);

private:
    static std::string Resolve(const pugi::xml_node& from, std::string_view prefix);
};

} // namespace Veltrix::Ads
