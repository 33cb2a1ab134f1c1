/*
 * Moves the values of an old settings file into the new local settings. The file is one line of
 * NUL-separated type names followed by an XML dictionary whose entries each hold a Key and a Value
 * typed by xsi:type. ParseApplicationSettingsData checks the type line, then reads every entry
 * through the KnownTypes table into key and optional value, refusing with a FormatException at the
 * first thing it cannot read. CheckAndMigrateLocalSettingsData runs only while none of the
 * identifier keys exist in storage, and writes every non-empty value in one call.
 */
#include "network/Migration/MigrationHelper.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/Exceptions.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/settings/SettingsValues.h"
#include "runtime/storage/StorageRoots.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace Veltrix::Gleamnet::Migration {

using WinUtils::Log::Logger;

namespace {

// Keys whose presence in isolated storage means migration has already happened; their values are
// also the only ones logged in full.
constexpr std::array<std::string_view, 3> IdentifierKeys{"uidSL", "udidAdv", "udidGuid"};

constexpr std::string_view InstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view SchemaNamespace = "http://www.w3.org/2001/XMLSchema";
constexpr std::string_view SerializationNamespace = "http://schemas.microsoft.com/2003/10/Serialization/";

using Parser = std::function<Runtime::SettingValue(std::string_view text)>;

// Every parse failure ends here, so one bad value refuses the whole file.
[[noreturn]] void Refuse(const std::string& message) { throw Runtime::FormatException(message); }

template <typename T>
T ParseInteger(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports a value beyond T as result_out_of_range, so "2147483648" is refused for
    // Int32; trailing text such as "12 " leaves end short of the text's end and is refused too.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        Refuse("Not an integer of its width: " + std::string(text));
    return value;
}

bool ParseBoolean(std::string_view text)
{
    // Only the four XML schema spellings are taken, case-sensitive: "True" is refused.
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    Refuse("Not a boolean: " + std::string(text));
}

double ParseDouble(std::string_view text)
{
    // The schema's spellings of infinity and not-a-number are matched before from_chars.
    if (text == "INF")
        return std::numeric_limits<double>::infinity();
    if (text == "-INF")
        return -std::numeric_limits<double>::infinity();
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        Refuse("Not a double: " + std::string(text));
    return value;
}

Runtime::SettingValue::DateTime ParseDateTime(std::string_view text)
{
    const QDateTime time = QDateTime::fromString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), Qt::ISODateWithMs);
    if (!time.isValid())
        Refuse("Not a point in time: " + std::string(text));
    return Runtime::SettingValue::DateTime(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

std::string ParseGuid(std::string_view text)
{
    const QUuid guid = QUuid::fromString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // fromString yields a null id for bad text, so a null result is refused unless the text itself
    // spells the null id; braces in the input are dropped from the result.
    if (guid.isNull() && text != "00000000-0000-0000-0000-000000000000")
        Refuse("Not a GUID: " + std::string(text));
    return guid.toString(QUuid::WithoutBraces).toStdString();
}

// The value types that may be read: (namespace, local name) of their xsi:type, and the
// type name the first line gives them.
struct KnownType {
    std::string_view Namespace;
    std::string_view LocalName;
    std::string_view TypeName;
    Parser Parse;
};

const std::array<KnownType, 7>& KnownTypes()
{
    // Built once on first use; a function-local static is initialised only once even when first
    // reached from several threads.
    static const std::array<KnownType, 7> types{{
        {SchemaNamespace, "string", "System.String", [](std::string_view t) { return Runtime::SettingValue(t); }},
        {SchemaNamespace, "int", "System.Int32", [](std::string_view t) { return Runtime::SettingValue(ParseInteger<std::int32_t>(t)); }},
        {SchemaNamespace, "long", "System.Int64", [](std::string_view t) { return Runtime::SettingValue(ParseInteger<std::int64_t>(t)); }},
        {SchemaNamespace, "boolean", "System.Boolean", [](std::string_view t) { return Runtime::SettingValue(ParseBoolean(t)); }},
        {SchemaNamespace, "double", "System.Double", [](std::string_view t) { return Runtime::SettingValue(ParseDouble(t)); }},
        {SchemaNamespace, "dateTime", "System.DateTime", [](std::string_view t) { return Runtime::SettingValue(ParseDateTime(t)); }},
        {SerializationNamespace, "guid", "System.Guid", [](std::string_view t) { return Runtime::SettingValue(ParseGuid(t)); }},
    }};
    return types;
}

// Checks the first line: each NUL-separated type name ("System.Int32, mscorlib, ...")
// must be one of the known types.
void CheckTypeNames(std::string_view line)
{
    size_t start = 0;
    // Using <= checks a last segment after a trailing NUL, which comes out empty and is skipped;
    // once end reaches the line's size, start passes it and the loop stops.
    while (start <= line.size()) {
        size_t end = line.find('\0', start);
        if (end == std::string_view::npos)
            end = line.size();
        std::string_view name = line.substr(start, end - start);
        // "System.Int32, mscorlib, Version=..." is cut at its first comma to "System.Int32", then
        // trailing spaces and a CR left by a CRLF line ending are trimmed.
        name = name.substr(0, name.find(','));
        while (!name.empty() && (name.back() == ' ' || name.back() == '\r'))
            name.remove_suffix(1);
        if (!name.empty()) {
            bool known = false;
            for (const KnownType& type : KnownTypes())
                known = known || type.TypeName == name;
            if (!known)
                Refuse("The settings file names a type that is not read: " + std::string(name));
        }
        start = end + 1;
    }
}

// The namespace bound to `prefix` at `node` (the default namespace for an empty prefix).
std::string_view NamespaceOf(pugi::xml_node node, std::string_view prefix)
{
    const std::string attribute = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    // The nearest declaration from the node upward wins; the view returned points into the
    // document and lasts only as long as it does.
    for (; node; node = node.parent()) {
        if (const pugi::xml_attribute declaration = node.attribute(attribute.c_str()))
            return declaration.value();
    }
    return {};
}

// The local name of `node` without its prefix.
std::string_view LocalName(pugi::xml_node node)
{
    const std::string_view name = node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The attribute of `node` whose local name is `name` in the XML schema instance namespace.
pugi::xml_attribute InstanceAttribute(pugi::xml_node node, std::string_view name)
{
    for (pugi::xml_attribute attribute : node.attributes()) {
        const std::string_view full = attribute.name();
        const size_t colon = full.find(':');
        // Unprefixed attributes belong to no namespace, so only prefixed ones are looked at, and
        // any prefix counts once it is bound to the instance namespace.
        if (colon == std::string_view::npos || full.substr(colon + 1) != name)
            continue;
        if (NamespaceOf(node, full.substr(0, colon)) == InstanceNamespace)
            return attribute;
    }
    return {};
}

std::optional<Runtime::SettingValue> ReadValue(pugi::xml_node value)
{
    // A nil value is taken before its type is looked for, so it needs no xsi:type.
    if (const pugi::xml_attribute nil = InstanceAttribute(value, "nil"); nil && std::string_view(nil.value()) == "true")
        return std::nullopt;
    const pugi::xml_attribute typeAttribute = InstanceAttribute(value, "type");
    if (!typeAttribute)
        Refuse("A value has no type");
    const std::string_view qualified = typeAttribute.value();
    const size_t colon = qualified.find(':');
    // The type's prefix is resolved at the value's own element; a type without a prefix falls to
    // the default namespace.
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
    const std::string_view local = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    const std::string_view ns = NamespaceOf(value, prefix);
    for (const KnownType& type : KnownTypes()) {
        if (type.Namespace == ns && type.LocalName == local)
            return type.Parse(value.text().get());
    }
    Refuse("A value has a type that is not read: " + std::string(qualified));
}

// The identifiers as they are; any other value only by its type, since an old value may
// be a token.
std::string Describe(const std::string& key, const Runtime::SettingValue& value)
{
    // Identifiers are logged as they are only when they hold strings; any other value shows just
    // its type name.
    if (value.Is<std::string>() && std::ranges::find(IdentifierKeys, key) != IdentifierKeys.end())
        return value.As<std::string>();
    return Runtime::SettingValue::TypeName(value.Type());
}

} // namespace

MigrationHelper::SettingsData MigrationHelper::ParseApplicationSettingsData(std::string_view content)
{
    const size_t lineEnd = content.find('\n');
    std::string_view firstLine = content.substr(0, lineEnd);
    CheckTypeNames(firstLine);
    // Content without a newline leaves no XML at all, which the parse below refuses.
    const std::string_view xml = lineEnd == std::string_view::npos ? std::string_view() : content.substr(lineEnd + 1);

    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed || !document.document_element())
        Refuse(std::string("The settings file's dictionary is not XML: ") + parsed.description());
    SettingsData data;
    for (pugi::xml_node entry : document.document_element().children()) {
        if (entry.type() != pugi::node_element)
            continue;
        pugi::xml_node key;
        pugi::xml_node value;
        for (pugi::xml_node child : entry.children()) {
            // Children are matched by local name, so any prefix is accepted; a repeated Key or
            // Value keeps the last one.
            if (LocalName(child) == "Key")
                key = child;
            else if (LocalName(child) == "Value")
                value = child;
        }
        if (!key || !value)
            Refuse("A dictionary entry has no key or no value");
        // A key seen twice keeps the value of its later entry.
        data[key.text().get()] = ReadValue(value);
    }
    return data;
}

MigrationHelper::SettingsData MigrationHelper::GetApplicationSettingsData(const std::filesystem::path& appSettingsFile)
{
    // Binary mode keeps the bytes as they are, so the NUL separators and line ending reach the
    // parser unchanged.
    std::ifstream in(appSettingsFile, std::ios::binary);
    if (!in)
        throw Runtime::NotFoundException("Cannot open " + appSettingsFile.filename().string());
    std::ostringstream content;
    content << in.rdbuf();
    return ParseApplicationSettingsData(content.str());
}

bool MigrationHelper::CheckAndMigrateLocalSettingsData()
{
    for (std::string_view key : IdentifierKeys) {
        // Any identifier already stored means the new settings are in use, so the old file is left
        // alone.
        if (WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>>(std::string(key), std::nullopt).Exists())
            return false;
    }
    const std::filesystem::path file = Runtime::StorageRoots::LocalFolder() / AppSettingsFileName;
    std::error_code error;
    // The error_code overload returns false instead of throwing when the file's status cannot be
    // read.
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    Logger::InfoT(Tag, "{0} found! Migrating data to new LocalStorage settings", AppSettingsFileName);
    SettingsData data;
    try {
        data = GetApplicationSettingsData(file);
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "The old settings file cannot be read; nothing was migrated");
        return false;
    }
    std::vector<std::pair<std::string, Runtime::SettingValue>> values;
    for (const auto& [key, value] : data) {
        if (!value) {
            Logger::DebugT(Tag, "Old value {0} is empty and was not migrated", key);
            continue;
        }
        Logger::InfoT(Tag, "Migrating AppliationSettings value [{0} :: {1}]", key, Describe(key, *value));
        values.emplace_back(key, *value);
    }
    // One write: a failure leaves the settings as they were.
    Runtime::SettingsStore::Current()->LocalSettings().Values().InsertAll(values);
    // True only when at least one value was written; a file holding only nil values yields false.
    return !values.empty();
}

} // namespace Veltrix::Gleamnet::Migration
