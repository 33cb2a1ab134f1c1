#pragma once

#include "recording/Sharing/Youtube/UserCredential.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace Veltrix::Sharing::Youtube {

// A file sent by the resumable upload protocol: a POST of the metadata opens a session
// (its address comes back in "Location"), then PUTs send the file in chunks with
// "Content-Range: bytes a-b/N"; 308 replies say with "Range: bytes=0-b" what arrived, and
// the last reply (200 or 201) carries the created resource. After a failed chunk (no
// reply, or a 5xx) the session is asked what it holds ("Content-Range: bytes */N") and
// the upload goes on from there, at most MaxRetries times in a row; a 308 that takes
// nothing more counts as such a failure, and a session that holds the whole file but has
// not finished is only asked. A 401 renews the access token once per upload and repeats
// the request. Blocking: a pool thread.
class ResumableUpload {
public:
    enum class Status { NotStarted, Starting, Uploading, Completed, Failed };

    struct Progress {
        Status UploadStatus = Status::NotStarted;
        std::int64_t BytesSent = 0;
        std::int64_t TotalBytes = 0;
        // Why it failed.
        std::exception_ptr Exception;
    };

    struct Options {
        // The session-opening address (with its query).
        std::string InitiateUri;
        // The metadata JSON sent to open the session.
        std::string Metadata;
        std::string ContentType = "video/*";
        std::int64_t ChunkBytes = 262144;
    };

    static constexpr int MaxRetries = 3;

    ResumableUpload(std::shared_ptr<UserCredential> credential, Options options, std::filesystem::path file);

    // Called on the upload's thread whenever more of the file has been sent (never
    // backwards); what it throws ends the upload as failed.
    std::function<void(const Progress&)> ProgressChanged;
    // Called on the upload's thread with the body of the final reply.
    std::function<void(const std::string& body)> ResponseReceived;

    // How many bytes of a file of `length` bytes a session holds by the value of its
    // "Range" header ("bytes=0-b": b + 1); none when the value is malformed or goes past
    // the file. Any thread.
    static std::optional<std::int64_t> HeldBytes(std::string_view range, std::int64_t length);

    // Sends the file; a stop request ends it as failed, also within a chunk.
    Progress Upload(std::stop_token stop);

private:
    class Session;

    std::shared_ptr<UserCredential> m_credential;
    Options m_options;
    std::filesystem::path m_file;
};

} // namespace Veltrix::Sharing::Youtube
