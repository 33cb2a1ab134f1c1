/*
 * Turns a query or fragment text into a sorted map from name to value. The whole-address functions
 * cut out the part after '?' (ending at any '#') or the part after '#', and pass it on with its
 * leading marker. UriQueryToDictionary strips the marker, splits on '&' and the first '=', and
 * form-decodes each side with FormDecode. An empty text gives none, but a bare '?' gives an empty
 * map. Names that repeat after decoding throw.
 */
#include "platform/WinUtils/Utils/UriExtensions.h"

#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"

namespace Veltrix::WinUtils::Utils {

namespace {

// A malformed escape stays as it is.
std::string FormDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && Runtime::Ascii::HexValue(text[i + 1]) >= 0 && Runtime::Ascii::HexValue(text[i + 2]) >= 0) {
            // Decoded bytes are not examined again, so "%2B" gives 2*16+11 = 43, a literal '+'
            // that is not turned into a blank.
            decoded += static_cast<char>(Runtime::Ascii::HexValue(text[i + 1]) * 16 + Runtime::Ascii::HexValue(text[i + 2]));
            // Skips the two hex digits; the loop's ++i then moves past the last one.
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

} // namespace

std::optional<std::map<std::string, std::string>> UriExtensions::UriQueryToDictionary(std::string_view query)
{
    if (query.empty())
        return std::nullopt;
    if (query.starts_with('?'))
        query.remove_prefix(1);
    std::map<std::string, std::string> pairs;
    while (!query.empty()) {
        // find returns npos when there is no '&'; min clamps it to the size, so the last pair
        // takes the rest of the text.
        const size_t end = std::min(query.find('&'), query.size());
        const std::string_view part = query.substr(0, end);
        // end + 1 drops the '&'. On the last pair, min keeps remove_prefix within the size.
        query.remove_prefix(std::min(end + 1, query.size()));
        // Empty segments, as in "a=1&&b=2" or after a trailing '&', are skipped.
        if (part.empty())
            continue;
        const size_t equals = std::min(part.find('='), part.size());
        std::string name = FormDecode(part.substr(0, equals));
        // A part without '=' maps its name to an empty value; "a=b=c" gives name "a" and value
        // "b=c".
        std::string value = equals < part.size() ? FormDecode(part.substr(equals + 1)) : std::string();
        // Names are compared after decoding, so "a+b" and "a%20b" collide as duplicates.
        if (pairs.contains(name))
            throw Runtime::ArgumentException("An item with the same key has already been added. Key: " + name);
        pairs.emplace(std::move(name), std::move(value));
    }
    return pairs;
}

std::optional<std::map<std::string, std::string>> UriExtensions::UriFragmentToDictionary(std::string_view fragment)
{
    if (fragment.empty())
        return std::nullopt;
    // Every leading '#' is dropped. A text of '#' only leaves an empty view, which
    // UriQueryToDictionary answers with none.
    fragment.remove_prefix(std::min(fragment.find_first_not_of('#'), fragment.size()));
    return UriQueryToDictionary(fragment);
}

std::optional<std::map<std::string, std::string>> UriExtensions::QueryToDictionary(std::string_view uri)
{
    // Everything from '#' on is cut first, so a '?' inside the fragment is not taken for the
    // query. substr with npos keeps the whole text when there is no '#'.
    const std::string_view withoutFragment = uri.substr(0, uri.find('#'));
    const size_t question = withoutFragment.find('?');
    if (question == std::string_view::npos)
        return std::nullopt;
    // The '?' is passed along for UriQueryToDictionary to strip, so "x?" yields an empty map
    // rather than none.
    return UriQueryToDictionary(withoutFragment.substr(question));
}

std::optional<std::map<std::string, std::string>> UriExtensions::FragmentToDictionary(std::string_view uri)
{
    const size_t hash = uri.find('#');
    if (hash == std::string_view::npos)
        return std::nullopt;
    // The '#' is passed along; UriFragmentToDictionary drops it together with any further leading
    // '#'.
    return UriFragmentToDictionary(uri.substr(hash));
}

} // namespace Veltrix::WinUtils::Utils
