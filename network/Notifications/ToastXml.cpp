/*
 * Reads toast XML with pugixml, either into the app's toast content or just the launch attribute.
 * Both readers go through one parser that rejects text that is not well-formed or has no root
 * element.
 */
#include "network/Notifications/ToastXml.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace Veltrix::Gleamnet::Notifications {

namespace {

std::optional<pugi::xml_document> Parse(std::string_view xml)
{
    std::optional<pugi::xml_document> document(std::in_place);
    // No entity or doctype handling beyond the fixed five: parse_default does not expand
    // external entities.
    if (!document->load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
        return std::nullopt;
    // A parse that yields no root element counts as no document, so callers can read the root
    // without a null check.
    if (!document->document_element())
        return std::nullopt;
    return document;
}

} // namespace

std::optional<Runtime::ToastContent> ToastXml::Read(std::string_view xml)
{
    const auto document = Parse(xml);
    if (!document)
        return std::nullopt;
    const pugi::xml_node root = document->document_element();
    if (std::string_view(root.name()) != "toast")
        return std::nullopt;
    std::vector<std::string> texts;
    // Only text elements on exactly this path under the root count. The first becomes Title and
    // the second Body; for example, texts "A", "B" and "C" give Title "A" and Body "B".
    for (const pugi::xpath_node& node : root.select_nodes("visual/binding/text"))
        texts.emplace_back(node.node().text().get());
    Runtime::ToastContent content;
    // A missing launch attribute reads as an empty string here.
    content.Launch = root.attribute("launch").value();
    if (!texts.empty())
        content.Title = texts[0];
    if (texts.size() > 1)
        content.Body = texts[1];
    return content;
}

std::optional<std::string> ToastXml::LaunchAttribute(std::string_view xml)
{
    const auto document = Parse(xml);
    if (!document)
        return std::nullopt;
    const pugi::xml_attribute launch = document->document_element().attribute("launch");
    // Unlike Read, an absent attribute gives none while launch="" gives an empty string, and the
    // root's name is not checked.
    if (!launch)
        return std::nullopt;
    return std::string(launch.value());
}

} // namespace Veltrix::Gleamnet::Notifications
