#include "platform/WinUtils/Web/RequestFailure.h"

#include "platform/WinUtils/Web/CurlSockets.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "runtime/Exceptions.h"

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

// The length of the UTF-8 sequence at the start of `text` (a stray byte counts alone).
std::size_t SequenceLength(std::string_view text) noexcept
{
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

// Whether the sequence is a space or a control character: C0, DEL, or C1 (U+0080 to U+009F).
bool IsBlank(std::string_view sequence) noexcept
{
    const auto first = static_cast<unsigned char>(sequence[0]);
    if (first <= 0x20 || first == 0x7F)
        return true;
    return first == 0xC2 && sequence.size() == 2 && static_cast<unsigned char>(sequence[1]) <= 0x9F;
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
        const std::string_view sequence = text.substr(0, SequenceLength(text));
        text.remove_prefix(sequence.size());
        if (IsBlank(sequence)) {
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
