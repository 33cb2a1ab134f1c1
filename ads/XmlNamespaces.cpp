/*
 * Resolves XML namespace prefixes for pugixml nodes by searching xmlns attributes from a node up
 * through its element ancestors. NamespaceOf and Is build on Resolve, and LocalName strips the
 * prefix. The reserved xml and xmlns prefixes map to their fixed URIs without any search.
 */
#include "ads/XmlNamespaces.h"

namespace Veltrix::Ads {

namespace {

constexpr std::string_view Undeclared = "\x01undeclared";
constexpr std::string_view XmlUri = "http://www.w3.org/XML/1998/namespace";

// Gives the text before the first colon, or empty for an unprefixed name; "p:Name" gives "p".
std::string_view Prefix(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

} // namespace

std::string_view XmlNamespaces::LocalName(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    // "p:Name" gives "Name"; a name with no colon comes back whole.
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

std::string XmlNamespaces::Resolve(const pugi::xml_node& from, std::string_view prefix)
{
    if (prefix == "xml")
        return std::string(XmlUri);
    if (prefix == "xmlns")
        return std::string(XmlnsUri);
    // An empty prefix stands for the default namespace, which is declared by a bare xmlns
    // attribute.
    const std::string declaration = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    // The search stops at the document node, which is not an element, and the nearest declaration
    // wins.
    for (pugi::xml_node node = from; node && node.type() == pugi::node_element; node = node.parent()) {
        if (const pugi::xml_attribute found = node.attribute(declaration.c_str()))
            return found.value();
    }
    // With no declaration, the default namespace resolves to none, and a prefix resolves to the
    // Undeclared marker.
    return prefix.empty() ? std::string() : std::string(Undeclared);
}

std::string XmlNamespaces::NamespaceOf(const pugi::xml_node& element)
{
    return Resolve(element, Prefix(element.name()));
}

std::string XmlNamespaces::NamespaceOf(const pugi::xml_attribute& attribute, const pugi::xml_node& owner)
{
    const std::string_view prefix = Prefix(attribute.name());
    // Unprefixed attributes belong to no namespace, whatever the default namespace is.
    return prefix.empty() ? std::string() : Resolve(owner, prefix);
}

bool XmlNamespaces::Is(const pugi::xml_node& element, std::string_view namespaceUri, std::string_view localName)
{
    return element.type() == pugi::node_element && LocalName(element.name()) == localName
        && NamespaceOf(element) == namespaceUri;
}

pugi::xml_attribute XmlNamespaces::Attribute(const pugi::xml_node& element, std::string_view localName)
{
    // The first attribute whose written name is exactly `localName` is returned.
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        // A prefixed name is always in a namespace; only a plain name is in none.
        if (std::string_view(attribute.name()) == localName)
            return attribute;
    }
    return {};
}

} // namespace Veltrix::Ads
