#pragma once

#include <QUuid>

#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Utils {

// The package's identity, read from "Assets/AppxManifest.xml" in the package folder on
// first use: the Identity element's Version (four dotted numbers) and Publisher ("CN="
// followed by the publisher's GUID), and the first DisplayName (the title) and
// PublisherDisplayName elements, all in the package manifest namespace of 2010. A title
// beginning with "ms-resource" is looked up in the app's strings.
//
// A missing or unreadable manifest, or one without a title, throws
// Runtime::ArgumentException ("Title") from the first getter, and again from each later
// one. Thread-safe: any thread.
class ApplicationInfoHelper {
public:
    ApplicationInfoHelper() = delete;

    static constexpr std::string_view TAG = "ApplicationInfoHelper";
    static constexpr std::string_view ManifestPath = "Assets/AppxManifest.xml";

    static std::string Title();
    static void SetTitle(std::string value);
    static std::string Version();
    static void SetVersion(std::string value);
    static std::string Author();
    static void SetAuthor(std::string value);
    static std::string Description();
    static void SetDescription(std::string value);
    static QUuid ProductId();
    static void SetProductId(QUuid value);
    static QUuid PublisherId();
    static void SetPublisherId(QUuid value);

    // Reads the manifest again on the next use (tests that change the package folder).
    static void Reset();
};

} // namespace Veltrix::Gleamnet::Utils
