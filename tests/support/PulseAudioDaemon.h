#pragma once

// A private PulseAudio daemon for one test: its own folder (in TMPDIR), socket and
// configuration, a null sink as the default output and a pipe source as the default
// microphone. No module touches hardware. The process is pointed at it through
// PULSE_SERVER while it lives. The folders that killed test programs left are removed as
// the next daemon starts: the folder's owner holds a lock on a file in it while it lives,
// and a folder without that file is removed once it is an hour old. Where TMPDIR's file
// system keeps no locks, the folder goes to /tmp.

#include "tests/support/ScopedEnvironment.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

struct PulseAudioOptions {
    // The pipe source's format (s16le); 44100 Hz stereo exercises channel reduction and
    // resampling.
    uint32_t SourceRate = 48000;
    uint32_t SourceChannels = 1;
    // Without it the only source is the null sink's monitor, which is also the default.
    bool WithPipeSource = true;
    // The null sink's format (s16le), which its monitor records in.
    uint32_t SinkRate = 48000;
    uint32_t SinkChannels = 1;
};

class PulseAudioDaemon {
public:
    static constexpr const char* SinkName = "mimblet_output";
    static constexpr const char* SourceName = "mimblet_microphone";
    // The file in the daemon's folder whose lock (flock) the owner holds while it lives.
    static constexpr const char* OwnerLockName = "owner.lock";

    // Starts the daemon and waits until it accepts clients; throws std::runtime_error with
    // the reason and the daemon's log when it cannot start.
    explicit PulseAudioDaemon(PulseAudioOptions options = {});
    // Stops the recorder, the pipe writer and the daemon; restores PULSE_SERVER.
    ~PulseAudioDaemon();

    PulseAudioDaemon(const PulseAudioDaemon&) = delete;
    PulseAudioDaemon& operator=(const PulseAudioDaemon&) = delete;

    const PulseAudioOptions& Options() const { return m_options; }
    // "unix:<folder>/native", also set as PULSE_SERVER.
    const std::string& ServerAddress() const { return m_serverAddress; }

    // Queues interleaved s16le frames for the pipe source; a writer thread writes them in
    // order, so the call never blocks. The daemon reads the pipe only while a stream
    // records from the source, as fast as it is written (no real-time pacing).
    void Feed(std::vector<uint8_t> pcm);
    void FeedSamples(std::span<const int16_t> samples);
    // Waits until everything queued has gone into the pipe; false on timeout.
    bool WaitUntilFed(std::chrono::milliseconds timeout);

    // Kills the daemon at once (SIGKILL), as a crashing server would go.
    void Kill();
    // Kills the daemon and starts it again on the same address with the same devices, as a
    // desktop's sound server restarts; output recordings end with it, queued PCM is dropped.
    void Restart();
    // Loads another pipe source `name` in the same format; what is fed from now on goes
    // into it instead.
    void AddPipeSource(const std::string& name);

    // Runs pactl against this daemon and returns its output; throws when it fails.
    std::string Pactl(const std::vector<std::string>& arguments) const;

    // Plays s16le PCM in the sink's format on the output and returns once it has played.
    void PlayOnOutput(const std::vector<uint8_t>& pcm) const;

    // Records a sink's monitor (s16le at the null sink's format) into a file until
    // StopRecordingOutput, which returns the bytes; by default the null sink's, or another
    // sink's by name (one the test loaded), several at once. The monitor yields nothing
    // while the output is idle, and a playback that starts from idle may lose its first
    // few milliseconds: compare what follows them.
    void StartRecordingOutput(const std::string& sink = SinkName);
    size_t RecordedOutputBytes(const std::string& sink = SinkName) const;
    // What has been recorded so far, while the recording goes on.
    std::vector<uint8_t> RecordedOutput(const std::string& sink = SinkName) const;
    std::vector<uint8_t> StopRecordingOutput(const std::string& sink = SinkName);

private:
    // Runs a command to its end and returns its output; throws when it fails.
    std::string Run(const std::vector<std::string>& command) const;
    void WriteConfiguration() const;
    std::string RecordingPath(const std::string& sink) const;
    void StartDaemon();
    void WaitUntilReady(std::chrono::seconds timeout);
    void StopDaemon();
    void OpenPipe(const std::string& path);
    void WriterLoop();
    void StopWriter();
    std::vector<std::string> DaemonEnvironment() const;
    // Makes the daemon's folder in `base` and takes its owner lock; in /tmp when `base`'s
    // file system keeps no locks.
    void MakeFolder(const std::string& base);
    // Removes the folder, then lets go of its owner lock.
    void RemoveFolder();
    [[noreturn]] void FailToStart(const std::string& reason);

    PulseAudioOptions m_options;
    std::string m_folder;
    int m_ownerLockFd = -1;   // holds the folder's owner lock
    std::string m_socketPath;
    std::string m_serverAddress;
    std::string m_pipePath;
    std::string m_logPath;
    ScopedEnvironment m_environment;   // PULSE_SERVER while the daemon lives
    pid_t m_daemon = -1;
    // The running recorders by sink name.
    std::map<std::string, pid_t> m_recorders;

    // The pipe writer: queued chunks, written by m_writer; m_wakeFd interrupts its poll.
    std::mutex m_mutex;
    std::condition_variable m_fed;
    std::deque<std::vector<uint8_t>> m_queue;
    bool m_writing = false;
    bool m_stopWriter = false;
    int m_pipeFd = -1;
    int m_wakeFd = -1;
    std::thread m_writer;
};

} // namespace TestSupport
