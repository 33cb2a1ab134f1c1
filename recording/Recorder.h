#pragma once

#include "engine/IEngine.h"
#include "recording/Recording/IFrameInfo.h"
#include "recording/Recording/IProgress.h"
#include "recording/Recording/VideoData.h"
#include "runtime/tasks/OneShot.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Encodrix {
class VideoEncoder;
}

namespace Veltrix::Core::Animations {
class AnimationElement;
}

namespace Veltrix::Core {

// The process-wide recorder of what the character does on screen. While a recording runs
// it keeps every frame the engine plays as a copy of the frame's element (a description,
// never pixels), lets the sound recorder note the sounds that start, and counts the
// recording's length, against which the record button counts down. It then builds the
// clip data (frames and one mixed sound track) and runs the one encoding of the clip into
// an MP4 file in the local folder.
//
// Recording (Start, Stop, the frame events) is UI-thread work; the clip data may be asked
// for from any thread; the encoding runs on the pool. The app's closing cancels the
// encoding and lets no other start, and a cancelled or failed one removes its file.
class Recorder : public std::enable_shared_from_this<Recorder> {
public:
    using FrameList = std::vector<std::shared_ptr<Recording::IFrameInfo>>;
    // How an encoding ended.
    struct EncodingOutcome {
        // The written clip file; none when the encoding failed or was cancelled.
        std::optional<std::filesystem::path> File;
        // The folder the clip was written in, when it failed because the disk had no room.
        std::optional<std::filesystem::path> FolderWithoutRoom;
    };
    using FileResult = Runtime::OneShot<EncodingOutcome>;
    using Event = boost::signals2::signal<void(Recorder& sender)>;

    // Created on first use; the recorder then follows the engine's played frames for the
    // rest of the process (the sound recorder counts them).
    static std::shared_ptr<Recorder> Instance();
    static void SetInstance(std::shared_ptr<Recorder> recorder);

    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Recording may be offered when allowed and clips can be encoded here.
    void SetAllowState(bool allowed);
    bool IsVideoRecordingAvailable() const { return videoRecordingAvailable.load(); }

    // Begins a recording; nothing while one runs. UI thread.
    void Start();
    // Ends the recording, adding what a running reply has not shown yet; nothing when
    // none runs. UI thread.
    void Stop();

    bool Recording() const { return recording.load(); }
    // An encoding is running.
    bool Processing() const { return processing.load(); }
    // A copy of the frames recorded so far.
    FrameList RecordedFrames() const;
    // At least one frame was recorded.
    bool CanProcess() const;

    // Milliseconds played since the recording started, listening included until the
    // listen animation takes it back. Any thread.
    int32_t VideoDuration() const { return videoDuration.load(); }
    void SetVideoDuration(int32_t value) { videoDuration.store(value); }
    // Takes back up to `milliseconds` of listening time, never more than this recording
    // counted for frames it did not keep, so the length never drops below what was kept
    // (listening that began before the recording started was never counted). Any thread.
    void TakeBackListeningTime(int32_t milliseconds);

    // The result of the requested encoding; none when nothing is requested. Any thread.
    std::optional<FileResult> VideoFile() const;
    // Where encoding progress goes; held weakly, so a closed view receives nothing. Any thread.
    std::shared_ptr<Recording::IProgress> ProgressUpdater() const;
    void SetProgressUpdater(const std::shared_ptr<Recording::IProgress>& progress);

    // The engine's frame event handler during a recording. UI thread.
    void OnFrameRendered(IEngine& sender, const IEngine::ElementPtr& element);
    // Counts one played frame: a recordable one is kept. UI thread.
    void AddNewFrame(const Animations::AnimationElement* element);
    // Adds what the engine's reply has not shown yet: the rest of a running talk
    // animation, else the whole reply to speech heard but not answered yet. UI thread.
    void FlushRemainingFramesAndSound();
    // Adds elements[startIndex..] as played frames with their sounds. UI thread.
    void AddAnimationElements(const std::vector<Animations::AnimationElement>& elements, size_t startIndex);
    // Forgets the clip and any requested encoding result. Any thread.
    void ClearData();

    // The clip without closing frame, built once per recording: the frames move out of the
    // recording into the clip, beside the mixed sound track. Empty when nothing
    // recordable was recorded, or while a recording runs. Any thread; blocks while the
    // track is mixed.
    Recording::VideoData GetPreviewVideoData();
    // The clip with the closing frame (the configured animation's first frame, else the
    // configured picture). Any thread.
    Recording::VideoData GetEncodingVideoData();

    // Starts encoding the clip unless a result is already requested or the app's close has
    // begun (then none is requested). A request made while a cancelled encoding is still
    // ending gets a run of its own once that one has ended. Any thread.
    void ProcessVideoInBackground();
    // Cancels the requested encoding: its result is none at once and the run stops before
    // its next frame. False when there is nothing to cancel. Any thread.
    bool CancelProcessing();
    // Posts `value` to the progress view without waiting. Any thread.
    void UpdateProgress(double value);
    // Removes the clip file an earlier run of the program left in the local folder (it
    // ended while encoding: the file has no index). At start-up, before any recording.
    static void RemoveLeftoverClip();

    Event RecordingStarted;
    Event RecordingEnded;
    // Raised on the encoding's pool thread.
    Event ProcessingStarted;
    Event ProcessingComplete;

private:
    struct EncodingRequest {
        FileResult result;
        std::atomic<bool> canceled = false;
    };

    void FollowEngineFrames();
    void OnFramePlayed(const IEngine::ElementPtr& element);
    int32_t FrameTime() const;
    std::shared_ptr<Recording::IFrameInfo> ClosingFrame() const;
    // Pool thread.
    void RunEncoding(const std::shared_ptr<EncodingRequest>& request);
    std::optional<std::filesystem::path> Encode(const EncodingRequest& request);
    static EncodingOutcome Failed(const std::exception& failure, const std::filesystem::path& folder);
    bool EncodeFrames(Encodrix::VideoEncoder& encoder, const Recording::VideoData& data, const EncodingRequest& request);
    static void RemoveWorkingFile(const std::optional<std::filesystem::path>& file);
    void DropVideoFile();

    std::atomic<bool> recording = false;
    std::atomic<bool> processing = false;
    std::atomic<bool> videoRecordingAvailable = false;
    std::atomic<int32_t> videoDuration = 0;
    // Frame time counted for frames that were not kept, which listening may take back.
    std::atomic<int32_t> unkeptDuration = 0;

    std::mutex recorderLock;                 // Stop's test and reset of `recording`, followedEngine
    mutable std::mutex previewLock;          // the frame list and the cached clip
    FrameList recorderAnimationFrames;
    std::optional<Recording::VideoData> cachedPreviewVideo;

    mutable std::mutex requestLock;          // videoFile
    std::shared_ptr<EncodingRequest> videoFile;
    std::mutex runLock;                      // one encoding run at a time

    mutable std::mutex progressUpdaterLock;
    std::weak_ptr<Recording::IProgress> progressUpdater;

    boost::signals2::scoped_connection framePlayedConnections[2];
    std::weak_ptr<IEngine> followedEngine;
    boost::signals2::scoped_connection frameRenderedConnection;
    boost::signals2::scoped_connection frameSkippedConnection;
    boost::signals2::scoped_connection appClosing;
};

} // namespace Veltrix::Core
