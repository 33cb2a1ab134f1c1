#include "recording/Recorder.h"

#include "engine/Animations/AnimationBase.h"
#include "engine/Animations/AnimationElement.h"
#include "engine/Animations/VideoAnimationDescription.h"
#include "engine/Engine.h"
#include "engine/Parlora/Animations/DefaultTalkAnimation.h"
#include "engine/Sound/Listener.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "engine/Sound/SoundRecorder.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Utils/ImageUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "recording/Encodrix/VideoEncoder.h"
#include "recording/Recording/ImageFrameInfo.h"
#include "recording/Recording/VideoFrameInfo.h"
#include "runtime/Exceptions.h"
#include "runtime/memory/HeapMemory.h"
#include "runtime/storage/SystemError.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"

#include <algorithm>
#include <future>
#include <span>

namespace Veltrix::Core {

using Animations::AnimationElement;
using Sound::SoundRecorder;
using WinUtils::Log::Logger;

namespace {

constexpr std::string_view Tag = "Recorder";

std::mutex instanceLock;
std::shared_ptr<Recorder> instance;

} // namespace

std::shared_ptr<Recorder> Recorder::Instance()
{
    std::shared_ptr<Recorder> recorder;
    {
        std::lock_guard lock(instanceLock);
        if (!instance)
            instance = std::make_shared<Recorder>();
        recorder = instance;
    }
    recorder->FollowEngineFrames();
    return recorder;
}

void Recorder::SetInstance(std::shared_ptr<Recorder> recorder)
{
    std::lock_guard lock(instanceLock);
    instance = std::move(recorder);
}

Recorder::Recorder()
{
    // First among the closing hooks: the closing then waits for the pool, which the
    // encoding would keep busy to its last frame.
    appClosing = Navigation::NavigationManager::ApplicationClosing.Connect([this] { CancelProcessing(); }, boost::signals2::at_front);
}

Recorder::~Recorder() = default;

// The sound recorder counts every recordable frame the engine plays, recording or not,
// so a sound noted at count n starts at recorded frame n. A frame is counted once it has
// been played, after the sounds it started were noted: counted as it begins, its sounds
// would land one frame (100 ms) after its picture.
void Recorder::FollowEngineFrames()
{
    auto engine = Engine::Instance();
    if (!engine)
        return;
    std::lock_guard lock(recorderLock);
    if (followedEngine.lock() == engine)
        return;
    followedEngine = engine;
    auto count = [this](IEngine&, const IEngine::ElementPtr& element) { OnFramePlayed(element); };
    framePlayedConnections[0] = engine->FrameRendered.connect(count);
    framePlayedConnections[1] = engine->FrameSkipped.connect(count);
}

void Recorder::OnFramePlayed(const IEngine::ElementPtr& element)
{
    if (element && element->IsRecordable())
        SoundRecorder::Instance().IncreaseFrame();
}

void Recorder::SetAllowState(bool allowed)
{
    videoRecordingAvailable = allowed && Encodrix::VideoEncoder::IsAvailable();
}

int32_t Recorder::FrameTime() const
{
    const auto engine = Engine::Required();
    return static_cast<int32_t>(1000.0 / engine->GetFPS());
}

void Recorder::Start()
{
    const auto engine = Engine::Required();
    if (recording.exchange(true))
        return;
    videoDuration = 0;
    unkeptDuration = 0;
    {
        std::lock_guard lock(previewLock);
        cachedPreviewVideo.reset();
        recorderAnimationFrames.clear();
    }
    DropVideoFile();
    FollowEngineFrames();
    auto handler = [this](IEngine& sender, const IEngine::ElementPtr& element) { OnFrameRendered(sender, element); };
    frameRenderedConnection = engine->FrameRendered.connect(handler);
    frameSkippedConnection = engine->FrameSkipped.connect(handler);
    SoundRecorder::Instance().StartRecording();
    RecordingStarted(*this);
}

void Recorder::Stop()
{
    {
        std::lock_guard lock(recorderLock);
        if (!recording.exchange(false))
            return;
    }
    frameRenderedConnection.disconnect();
    frameSkippedConnection.disconnect();
    FlushRemainingFramesAndSound();
    SoundRecorder::Instance().StopRecording();
    RecordingEnded(*this);
}

Recorder::FrameList Recorder::RecordedFrames() const
{
    std::lock_guard lock(previewLock);
    return recorderAnimationFrames;
}

bool Recorder::CanProcess() const
{
    std::lock_guard lock(previewLock);
    return !recorderAnimationFrames.empty();
}

void Recorder::TakeBackListeningTime(int32_t milliseconds)
{
    int32_t unkept = unkeptDuration.load();
    int32_t taken = 0;
    do {
        taken = std::clamp(milliseconds, 0, unkept);
    } while (!unkeptDuration.compare_exchange_weak(unkept, unkept - taken));
    videoDuration -= taken;
}

std::optional<Recorder::FileResult> Recorder::VideoFile() const
{
    std::lock_guard lock(requestLock);
    if (!videoFile)
        return std::nullopt;
    return videoFile->result;
}

std::shared_ptr<Recording::IProgress> Recorder::ProgressUpdater() const
{
    std::lock_guard lock(progressUpdaterLock);
    return progressUpdater.lock();
}

void Recorder::SetProgressUpdater(const std::shared_ptr<Recording::IProgress>& progress)
{
    std::lock_guard lock(progressUpdaterLock);
    progressUpdater = progress;
}

void Recorder::OnFrameRendered(IEngine&, const IEngine::ElementPtr& element)
{
    AddNewFrame(element.get());
}

void Recorder::AddNewFrame(const AnimationElement* element)
{
    if (!element)
        return;
    const int32_t frameTime = FrameTime();
    if (element->IsRecordable()) {
        auto frame = std::make_shared<Recording::VideoFrameInfo>(*element, frameTime);
        std::lock_guard lock(previewLock);
        recorderAnimationFrames.push_back(std::move(frame));
    } else {
        unkeptDuration += frameTime;
    }
    videoDuration += frameTime;
}

void Recorder::FlushRemainingFramesAndSound()
{
    const auto engine = Engine::Instance();
    if (!engine)
        return;
    auto animation = engine->CurrentAnimation();
    if (!animation)
        animation = engine->StoppedAnimation();
    if (auto talk = std::dynamic_pointer_cast<Parlora::Animations::DefaultTalkAnimation>(animation)) {
        AddAnimationElements(talk->AnimationElements(), static_cast<size_t>(std::max(talk->CurrentFrame(), 0)));
        return;
    }
    const auto listener = engine->DefaultListener();
    if (!listener || !listener->CanFlushAnimation())
        return;
    auto flushed = std::dynamic_pointer_cast<Animations::AnimationBase>(listener->FlushTalkAnimation());
    if (flushed)
        AddAnimationElements(flushed->AnimationElements(), 0);
}

void Recorder::AddAnimationElements(const std::vector<AnimationElement>& elements, size_t startIndex)
{
    auto& soundRecorder = SoundRecorder::Instance();
    for (size_t i = startIndex; i < elements.size(); ++i) {
        const auto& element = elements[i];
        AddNewFrame(&element);
        if (!element.IsRecordable())
            continue;
        // As if played: its sounds start with it, then it is counted.
        for (const auto& sound : element.Sounds())
            if (sound && !sound->IsPlaying())
                soundRecorder.OnSoundPlayed(sound);
        soundRecorder.IncreaseFrame();
    }
}

void Recorder::ClearData()
{
    {
        std::lock_guard lock(previewLock);
        cachedPreviewVideo.reset();
        recorderAnimationFrames.clear();
    }
    DropVideoFile();
}

void Recorder::DropVideoFile()
{
    std::lock_guard lock(requestLock);
    if (videoFile) {
        // Its run stops (or never starts): nobody waits for the file any more, and a run
        // still waiting for its turn would take the next recording as its clip.
        videoFile->canceled = true;
        videoFile->result.TrySetResult(EncodingOutcome{});
    }
    videoFile.reset();
}

Recording::VideoData Recorder::GetPreviewVideoData()
{
    std::lock_guard lock(previewLock);
    // A recording still running is no clip yet: its frames stay with it.
    if (!cachedPreviewVideo && !recorderAnimationFrames.empty() && !recording) {
        const auto seconds =
            static_cast<float>(static_cast<double>(recorderAnimationFrames.size()) * (1.0 / Engine::Required()->GetFPS()));
        auto track = SoundRecorder::Instance().GetRecordedSoundBuffer(seconds);
        Recording::VideoData data;
        data.VideoFrames = std::move(recorderAnimationFrames);
        data.AudioData =
            std::make_shared<PlatformPCL::Sound::SoundData>(std::move(track), 1, AppConfiguration::AudioSampleRate());
        cachedPreviewVideo = std::move(data);
        recorderAnimationFrames.clear();
    }
    return cachedPreviewVideo.value_or(Recording::VideoData{});
}

Recording::VideoData Recorder::GetEncodingVideoData()
{
    auto data = GetPreviewVideoData();
    if (auto closing = ClosingFrame()) {
        if (!data.VideoFrames)
            data.VideoFrames.emplace();
        data.VideoFrames->push_back(std::move(closing));
    }
    return data;
}

std::shared_ptr<Recording::IFrameInfo> Recorder::ClosingFrame() const
{
    const auto engine = Engine::Required();
    const int32_t duration = AppConfiguration::VideoEndFrameDuration();
    if (const auto name = AppConfiguration::VideoEndFrameName()) {
        if (const auto description = engine->GetAnimationDescription(*name)) {
            AnimationElement element(description->CreateProxyForFrame(0));
            element.SetIsRecordable(true);
            return std::make_shared<Recording::VideoFrameInfo>(element, duration);
        }
    }
    const auto uri = AppConfiguration::VideoEndImageUri();
    if (uri.empty())
        return nullptr;
    const auto bitmap = Utils::ImageUtils::GetWriteableBitmap(uri);
    if (!bitmap)
        throw Runtime::InvalidOperationException("The closing picture " + uri + " cannot be read");
    return Recording::ImageFrameInfo::FromBitmapImage(*bitmap, engine->VideoWidth(), engine->VideoHeight(), duration);
}

void Recorder::ProcessVideoInBackground()
{
    std::shared_ptr<EncodingRequest> request;
    {
        // Looked at under the lock that the close's cancel takes: a request made before the
        // close began is cancelled by it, and none is made after.
        std::lock_guard lock(requestLock);
        if (videoFile || Navigation::NavigationManager::ApplicationClosing.HasBegun())
            return;
        videoFile = std::make_shared<EncodingRequest>();
        request = videoFile;
    }
    auto self = shared_from_this();
    Runtime::ThreadPool::Post([self, request] { self->RunEncoding(request); });
}

bool Recorder::CancelProcessing()
{
    std::lock_guard lock(requestLock);
    if (!videoFile || videoFile->result.IsCompleted() || videoFile->canceled)
        return false;
    videoFile->canceled = true;
    videoFile->result.TrySetResult(EncodingOutcome{});
    videoFile.reset();
    return true;
}

void Recorder::UpdateProgress(double value)
{
    // The view is taken now: the run lets go of it at its end, before these posts arrive.
    std::weak_ptr<Recording::IProgress> sink;
    {
        std::lock_guard lock(progressUpdaterLock);
        sink = progressUpdater;
    }
    Runtime::PostToUiThread([sink, value] {
        if (auto progress = sink.lock())
            progress->Report(value);
    });
}

// Pool thread.
void Recorder::RunEncoding(const std::shared_ptr<EncodingRequest>& request)
{
    // A run requested while a cancelled one is still ending waits for it here.
    std::lock_guard run(runLock);
    if (request->canceled)
        return;
    processing = true;
    std::weak_ptr<Recording::IProgress> progress;
    {
        std::lock_guard lock(progressUpdaterLock);
        progress = progressUpdater;
    }
    ProcessingStarted(*this);
    // An encoding starts with as much free memory as possible.
    Runtime::HeapMemory::ReleaseFreed();
    EncodingOutcome outcome;
    std::filesystem::path folder;
    try {
        folder = Encodrix::VideoEncoder::Folder();
        outcome.File = Encode(*request);
    } catch (const std::exception& e) {
        outcome = Failed(e, folder);
    }
    // The run's pictures and the encoder's buffers were freed into the allocator, which
    // keeps freed memory unless asked to hand it back.
    Runtime::HeapMemory::ReleaseFreed();
    // A request without a file is let go before its result is set, so whoever sees the
    // result may export again at once.
    if (!outcome.File) {
        std::lock_guard lock(requestLock);
        if (videoFile == request)
            videoFile.reset();
    }
    request->result.TrySetResult(std::move(outcome));
    processing = false;
    {
        // A view set meanwhile for the next request stays.
        std::lock_guard lock(progressUpdaterLock);
        if (!progress.owner_before(progressUpdater) && !progressUpdater.owner_before(progress))
            progressUpdater.reset();
    }
    ProcessingComplete(*this);
}

// Pool thread. A disk without room for the clip is no fault of the program: one warning
// says so, and the outcome names the folder the user has to make room in (none when the
// folder itself could not be made).
Recorder::EncodingOutcome Recorder::Failed(const std::exception& failure, const std::filesystem::path& folder)
{
    if (!Runtime::IsNoRoomFailure(failure)) {
        Logger::ErrorT(Tag, failure, "The clip could not be encoded");
        return {};
    }
    Logger::WarnT(Tag, "The clip could not be encoded in {0}: no room left on the disk ({1})", folder.string(), failure.what());
    if (folder.empty())
        return {};
    return {std::nullopt, folder};
}

namespace {

// Draws each frame's picture while the one before it is encoded: drawing (on the UI
// thread) and encoding (on the caller's) then overlap, two pictures in memory at a time.
// The drawing of the next picture is always waited for, also when the caller stops early.
class FramePipeline {
public:
    using Frames = std::vector<std::shared_ptr<Recording::IFrameInfo>>;

    FramePipeline(const Frames& frames, size_t pictureBytes)
        : frames(frames), buffers{std::vector<uint8_t>(pictureBytes), std::vector<uint8_t>(pictureBytes)}
    {
    }
    ~FramePipeline()
    {
        if (next.valid())
            next.wait();
    }
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The picture of frame i (frames are taken in order); what drawing it threw is rethrown.
    std::span<const uint8_t> Take(size_t i)
    {
        if (!next.valid())
            next = Draw(i);
        next.get();
        if (i + 1 < frames.size())
            next = Draw(i + 1);
        return buffers[i % 2];
    }

private:
    std::future<void> Draw(size_t i)
    {
        auto& buffer = buffers[i % 2];
        const auto* previous = i > 0 ? &buffers[(i - 1) % 2] : nullptr;
        const auto& frame = frames[i];
        // Its own thread: the drawing waits for the UI thread, never for the pool. A frame
        // that draws nothing repeats the one before it, as with a single picture.
        return std::async(std::launch::async, [&frame, &buffer, previous] {
            if (previous)
                std::copy(previous->begin(), previous->end(), buffer.begin());
            frame->GetFramePixelBuffer(buffer);
        });
    }

    const Frames& frames;
    std::vector<uint8_t> buffers[2];
    std::future<void> next;
};

} // namespace

// Pool thread. The written file, or none when cancelled. A run that does not finish
// (cancelled, failed) leaves no file behind: one without its index never plays.
std::optional<std::filesystem::path> Recorder::Encode(const EncodingRequest& request)
{
    const auto data = GetEncodingVideoData();
    if (!data.VideoFrames || data.VideoFrames->empty())
        throw Runtime::InvalidOperationException("The clip has no frames");
    const auto engine = Engine::Required();
    auto encoder = Encodrix::VideoEncoder::CreateVideoEncoder(engine->VideoWidth(), engine->VideoHeight(),
                                                              AppConfiguration::SharedVideoFilename() + ".mp4");
    const auto path = encoder->VideoFilePath();
    bool finished = false;
    try {
        finished = EncodeFrames(*encoder, data, request);
        if (finished) {
            UpdateProgress(0.95);
            encoder->End();
        }
    } catch (...) {
        encoder.reset();
        RemoveWorkingFile(path);
        throw;
    }
    encoder.reset();
    if (finished && !request.canceled)
        return path;
    RemoveWorkingFile(path);
    return std::nullopt;
}

// Pool thread. Adds the clip's sound and pictures; false when cancelled before the last.
bool Recorder::EncodeFrames(Encodrix::VideoEncoder& encoder, const Recording::VideoData& data,
                            const EncodingRequest& request)
{
    const auto& frames = *data.VideoFrames;
    const auto engine = Engine::Required();
    FramePipeline pictures(frames, static_cast<size_t>(engine->VideoWidth()) * static_cast<size_t>(engine->VideoHeight()) * 4);

    static const std::vector<uint8_t> noTrack;
    const auto& track = data.AudioData ? data.AudioData->SoundBuffer() : noTrack;
    const int32_t sampleRate = data.AudioData ? data.AudioData->SampleRate() : AppConfiguration::AudioSampleRate();
    if (!track.empty())
        encoder.AddAudio(track);
    UpdateProgress(0.1);

    // The sound track is kept at least as long as the pictures: where they run past it,
    // silence fills up to the end of each frame.
    int32_t audioMs = static_cast<int32_t>(static_cast<double>(track.size()) * 0.5 / sampleRate * 1000.0);
    int32_t sum = 0;
    const auto count = frames.size();
    for (size_t i = 0; i < count; ++i) {
        if (request.canceled)
            return false;
        const auto& frame = frames[i];
        const auto pixels = pictures.Take(i);
        sum += frame->DurationInMiliseconds();
        if (sum > audioMs) {
            const int32_t gap = sum - audioMs;
            const auto samples = static_cast<size_t>(static_cast<int32_t>(sampleRate * gap / 1000.0));
            const std::vector<uint8_t> silence(samples * 2, 0);
            encoder.AddAudio(silence);
            audioMs += gap;
        }
        encoder.AppendFrame(pixels, static_cast<uint32_t>(frame->DurationInMiliseconds()));
        if (!request.canceled)
            UpdateProgress(0.1 + static_cast<double>(i) * 0.8 / static_cast<double>(count));
    }
    return !request.canceled;
}

void Recorder::RemoveWorkingFile(const std::optional<std::filesystem::path>& file)
{
    if (!file)
        return;
    std::error_code error;
    std::filesystem::remove(*file, error);
    if (error)
        Logger::WarnT(Tag, "The unfinished clip {0} could not be removed: {1}", file->string(), error.message());
}

void Recorder::RemoveLeftoverClip()
{
    RemoveWorkingFile(Encodrix::VideoEncoder::Folder() / (AppConfiguration::SharedVideoFilename() + ".mp4"));
}

} // namespace Veltrix::Core
