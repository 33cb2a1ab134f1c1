/*
 * Reads the package manifest once into a process-wide cache and serves its fields through static
 * getters and setters. Every accessor takes s_mutex and goes through Loaded, which parses the
 * manifest on first use. A setter changes only the cache, never the file, and Reset empties the
 * cache so that the next accessor parses again. A failed parse leaves the cache empty, so each
 * later call retries and throws again.
 */
#include "network/Utils/ApplicationInfoHelper.h"

#include "runtime/Exceptions.h"
#include "runtime/Version.h"
#include "runtime/storage/StorageRoots.h"

#include <pugixml.hpp>

#include <algorithm>
#include <mutex>
#include <optional>

namespace Veltrix::Gleamnet::Utils {

namespace {

constexpr const char* ManifestNamespace2010 = "http://schemas.microsoft.com/appx/2010/manifest";

struct Info {
    std::string Title;
    std::string Version;
    std::string Author;
    std::string Description;
    QUuid ProductId;
    QUuid PublisherId;
};

std::mutex s_mutex;
// Stays empty until the first successful ReadManifest; it is guarded by s_mutex.
std::optional<Info> s_info;

// The first element of that local name in the 2010 namespace, searched depth first.
pugi::xml_node FindElement(const pugi::xml_node& root, std::string_view localName)
{
    return root.find_node([localName](const pugi::xml_node& node) {
        if (node.type() != pugi::node_element)
            return false;
        const std::string_view name = node.name();
        const size_t colon = name.find(':');
        const std::string_view prefix = colon == std::string_view::npos ? std::string_view{} : name.substr(0, colon);
        const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        if (local != localName)
            return false;
        // The element's own prefix decides which declaration counts: m:Identity needs an xmlns:m
        // declaration, and an unprefixed Identity needs xmlns.
        const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
        // The nearest element that declares the attribute decides the result, even when it names
        // another namespace. If no element up to the root declares it, there is no match.
        for (pugi::xml_node scope = node; scope; scope = scope.parent()) {
            if (const pugi::xml_attribute declared = scope.attribute(attribute.c_str()))
                return std::string_view(declared.value()) == ManifestNamespace2010;
        }
        return false;
    });
}

Info ReadManifest()
{
    const auto path = Runtime::StorageRoots::PackageFolder() / std::string(ApplicationInfoHelper::ManifestPath);
    pugi::xml_document document;
    if (const pugi::xml_parse_result result = document.load_file(path.c_str()); !result)
        throw Runtime::ArgumentException("The package manifest cannot be read: " + std::string(result.description()), "Title");

    Info info;
    // A missing element comes back as a null node, whose attributes and text read as empty
    // strings.
    const pugi::xml_node identity = FindElement(document, "Identity");
    // A Build or Revision below zero is written as 0, so a version that parses always has four
    // numbers.
    if (const auto version = Runtime::Version::Parse(identity.attribute("Version").value()))
        info.Version = std::to_string(version->Major) + "." + std::to_string(version->Minor) + "."
            + std::to_string(std::max(version->Build, 0)) + "." + std::to_string(std::max(version->Revision, 0));
    const std::string publisher = identity.attribute("Publisher").value();
    // Drops the first three characters. A value of three characters or fewer, or one Qt cannot
    // read as a GUID, leaves PublisherId null.
    if (publisher.size() > 3)
        info.PublisherId = QUuid::fromString(QString::fromStdString(publisher.substr(3)));

    info.Title = FindElement(document, "DisplayName").text().get();
    // A missing DisplayName reads as an empty string and ends up here too.
    if (info.Title.empty())
        throw Runtime::ArgumentException("The package manifest has no title", "Title");
    info.Author = FindElement(document, "PublisherDisplayName").text().get();
    // Description and ProductId keep their defaults; only their setters give them values.
    return info;
}

Info& Loaded()
{
    // Every caller holds s_mutex, so two first calls cannot both parse the manifest.
    if (!s_info)
        s_info = ReadManifest();
    return *s_info;
}

} // namespace

std::string ApplicationInfoHelper::Title() { std::lock_guard lock(s_mutex); return Loaded().Title; }
void ApplicationInfoHelper::SetTitle(std::string value) { std::lock_guard lock(s_mutex); Loaded().Title = std::move(value); }
std::string ApplicationInfoHelper::Version() { std::lock_guard lock(s_mutex); return Loaded().Version; }
void ApplicationInfoHelper::SetVersion(std::string value) { std::lock_guard lock(s_mutex); Loaded().Version = std::move(value); }
std::string ApplicationInfoHelper::Author() { std::lock_guard lock(s_mutex); return Loaded().Author; }
void ApplicationInfoHelper::SetAuthor(std::string value) { std::lock_guard lock(s_mutex); Loaded().Author = std::move(value); }
std::string ApplicationInfoHelper::Description() { std::lock_guard lock(s_mutex); return Loaded().Description; }
void ApplicationInfoHelper::SetDescription(std::string value) { std::lock_guard lock(s_mutex); Loaded().Description = std::move(value); }
QUuid ApplicationInfoHelper::ProductId() { std::lock_guard lock(s_mutex); return Loaded().ProductId; }
void ApplicationInfoHelper::SetProductId(QUuid value) { std::lock_guard lock(s_mutex); Loaded().ProductId = value; }
QUuid ApplicationInfoHelper::PublisherId() { std::lock_guard lock(s_mutex); return Loaded().PublisherId; }
void ApplicationInfoHelper::SetPublisherId(QUuid value) { std::lock_guard lock(s_mutex); Loaded().PublisherId = value; }

void ApplicationInfoHelper::Reset()
{
    std::lock_guard lock(s_mutex);
    s_info.reset();
}

} // namespace Veltrix::Gleamnet::Utils
