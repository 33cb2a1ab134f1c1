#include "platform/WinUtils/Web/RequestFailure.h"

#include "platform/WinUtils/Web/CurlSockets.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "runtime/Exceptions.h"

#include <optional>

namespace Veltrix::WinUtils::Web {

using Log::Logger;

namespace {

using Reason = HttpRequestException::Reason;

// What happened, in an operator's words, when `reason` is the network's, the server's or
// the configuration's doing (an address of a scheme the library is not let use, given by
// the settings or a server's redirect); nothing for a reason of ours (InvalidRequest,
// Other: a request that could not be made here, or a library call that failed).
std::string_view NetworkOrServerWords(Reason reason) noexcept
{
    switch (reason) {
    case Reason::RefusedScheme: return "the address's scheme is not supported";
    case Reason::ConnectFailed: return "no connection to the server";
    case Reason::Timeout: return "the server did not answer in time";
    case Reason::NoResponse: return "the server closed the connection without a reply";
    case Reason::ResponseIncomplete: return "the reply ended early";
    case Reason::ResponseTooLarge: return "the reply is too large";
    case Reason::HttpStatus: return "the server answered with an error status";
    case Reason::InvalidRequest:
    case Reason::Other:
        return {};
    }
    return {};
}

// "<what> failed", then ": <words>" and " (<detail>)" where given.
RequestFailure::Description Failed(std::string_view what, Logger::LogLevel level, std::string_view words = {},
                                   std::string_view detail = {})
{
    std::string text(what);
    text += " failed";
    if (!words.empty()) {
        text += ": ";
        text += words;
    }
    if (!detail.empty()) {
        text += " (";
        text += detail;
        text += ')';
    }
    return {level, std::move(text)};
}

// One step through UTF-8 text: a well-formed sequence and its code point, or a single byte
// that starts none (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, a code point past U+10FFFF), which has no code point.
struct Utf8Step {
    std::size_t bytes = 1;
    std::optional<char32_t> codePoint;
};

// What a lead byte allows: the length of its sequence and the range of the sequence's
// second byte, which rules out overlong forms, surrogates and code points past U+10FFFF
// (the later bytes are 80..BF). Length 0: the byte leads no sequence.
struct LeadByte {
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

LeadByte ReadLead(unsigned char lead) noexcept
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2};
    if (lead >= 0xE0 && lead <= 0xEF)
        return {3, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80), static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
    if (lead >= 0xF0 && lead <= 0xF4)
        return {4, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80), static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
    return {};
}

Utf8Step NextStep(std::string_view text) noexcept
{
    const auto byteAt = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byteAt(0) < 0x80)
        return {1, byteAt(0)};
    const LeadByte lead = ReadLead(byteAt(0));
    if (lead.length == 0 || text.size() < lead.length)
        return {};
    char32_t codePoint = byteAt(0) & (0x7F >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i) {
        const unsigned char next = byteAt(i);
        if (next < (i == 1 ? lead.low : 0x80) || next > (i == 1 ? lead.high : 0xBF))
            return {};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {lead.length, codePoint};
}

// Whether a step has no place in a one-line excerpt: a byte that is no UTF-8, a space, a
// control character (C0, DEL, C1: U+0080 to U+009F) or a line or paragraph separator
// (U+2028, U+2029), which a terminal or a log viewer may take for a line end.
bool IsBlank(const Utf8Step& step) noexcept
{
    if (!step.codePoint)
        return true;
    const char32_t c = *step.codePoint;
    return c <= 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// A request stopped here: by the app's quit, which ends every transfer, or cancelled.
RequestFailure::Description Stopped(std::string_view what)
{
    std::string text(what);
    text += CurlSockets::Ended() ? " ended by the app's quit" : " cancelled";
    return {Logger::LogLevel::INFO, std::move(text)};
}

} // namespace

bool RequestFailure::IsExpected(const std::exception_ptr& error) noexcept
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const HttpRequestException& e) {
        return !NetworkOrServerWords(e.GetReason()).empty();
    } catch (const Runtime::OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

RequestFailure::Description RequestFailure::Describe(std::string_view what, const std::exception_ptr& error)
{
    if (!error)
        return Failed(what, Logger::LogLevel::ERROR);
    try {
        std::rethrow_exception(error);
    } catch (const HttpRequestException& e) {
        const std::string_view words = NetworkOrServerWords(e.GetReason());
        if (words.empty())
            return Failed(what, Logger::LogLevel::ERROR);
        return Failed(what, Logger::LogLevel::WARN, words, e.what());
    } catch (const Runtime::OperationCanceledException&) {
        return Stopped(what);
    } catch (...) {
        return Failed(what, Logger::LogLevel::ERROR);
    }
}

RequestFailure::Description RequestFailure::Describe(std::string_view what, const RestResponse& response)
{
    if (response.Exception)
        return Describe(what, response.Exception);
    return Failed(what, Logger::LogLevel::WARN, "the server answered with error status " + std::to_string(response.StatusCode.value_or(0)));
}

std::string RequestFailure::Excerpt(std::string_view text, std::size_t maxCharacters)
{
    std::string excerpt;
    std::size_t characters = 0;
    bool blank = false;   // blanks seen since the last character written: one space, if more follows
    while (!text.empty()) {
        const Utf8Step step = NextStep(text);
        const std::string_view sequence = text.substr(0, step.bytes);
        text.remove_prefix(step.bytes);
        if (IsBlank(step)) {
            blank = !excerpt.empty();
            continue;
        }
        if (characters + (blank ? 2 : 1) > maxCharacters)
            return excerpt + "...";
        if (blank) {
            excerpt += ' ';
            ++characters;
            blank = false;
        }
        excerpt += sequence;
        ++characters;
    }
    return excerpt;
}

void RequestFailure::Log(std::string_view tag, const std::exception_ptr& error, std::string_view what)
{
    const Description description = Describe(what, error);
    if (description.Level == Logger::LogLevel::ERROR) {
        const Logger::ExceptionArg exception(error);
        Logger::Log(description.Level, tag, description.Text, &exception);
    } else {
        Logger::Log(description.Level, tag, description.Text);
    }
}

void RequestFailure::Log(std::string_view tag, const RestResponse& response, std::string_view what)
{
    if (response.Exception)
        Log(tag, response.Exception, what);
    else
        Logger::Log(Logger::LogLevel::WARN, tag, Describe(what, response).Text);
}

} // namespace Veltrix::WinUtils::Web
