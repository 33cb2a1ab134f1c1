#include "tests/support/PulseAudioDaemon.h"

#include "tests/support/EndsWithTestProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace TestSupport {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ErrnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// The current environment with `overrides` ("NAME=value") replacing or adding entries and
// the names in `removed` left out.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides, const std::vector<std::string>& removed)
{
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string name = nameOf(text);
        const auto replaced = [&](const std::string& o) { return nameOf(o) == name; };
        if (std::find(removed.begin(), removed.end(), name) == removed.end()
            && std::none_of(overrides.begin(), overrides.end(), replaced))
            result.push_back(text);
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// `program` looked up in PATH as a shell would; throws when it is not there.
std::string ProgramPath(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    throw std::runtime_error("cannot start " + program + ": not found in PATH");
}

// Starts `arguments` (looked up in PATH) with its output in `outputPath` (both streams,
// or stdout only when `stderrPath` is given); it ends with the test program. Throws when
// it cannot start.
pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment, const std::string& outputPath,
            const std::string& stderrPath = {})
{
    // Everything the child needs is made before the fork: between fork and exec it may
    // only make system calls (other threads may hold the allocator's lock).
    const std::string program = ProgramPath(arguments[0]);
    auto argv = PointersTo(arguments);
    auto envp = PointersTo(environment);
    int report[2];   // the child's errno when it cannot start; closed by a successful exec
    if (pipe2(report, O_CLOEXEC) != 0)
        throw std::runtime_error(ErrnoText("pipe2"));
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        EndWithTestProgram(parent);
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = stderrPath.empty() ? out : open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out >= 0 && err >= 0 && in >= 0 && dup2(in, STDIN_FILENO) >= 0 && dup2(out, STDOUT_FILENO) >= 0
            && dup2(err, STDERR_FILENO) >= 0)
            execve(program.c_str(), argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] auto written = write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        throw std::runtime_error(ErrnoText("fork"));
    }
    int error = 0;
    ssize_t got;
    do
        got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == sizeof error) {
        waitpid(pid, nullptr, 0);
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
    }
    return pid;
}

// Waits for `pid` until `deadline`; the exit status, or nothing when it still runs.
std::optional<int> WaitForExit(pid_t pid, Clock::time_point deadline)
{
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD))
            return status;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Asks `pid` to end with `signal`, then kills it when it has not ended within a few seconds.
void EndProcess(pid_t pid, int signal)
{
    kill(pid, signal);
    if (!WaitForExit(pid, Clock::now() + std::chrono::seconds(5))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool Accepts(const std::string& socketPath)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// A daemon's folder is "mimblet-pulse-<random>". Its owner holds the lock of the folder's
// PulseAudioDaemon::OwnerLockName file for as long as the daemon lives; the kernel drops it
// when the owner ends or dies, in whatever PID namespace it ran.
constexpr std::string_view FolderPrefix = "mimblet-pulse-";

// Where the daemons' folders go when TMPDIR will not do.
constexpr const char* FallbackBase = "/tmp";

// How old a daemon folder without a lock file must be to be removed: its owner makes the
// lock file right after the folder, so only a program that died in between (or a harness
// that took no lock) leaves one that old.
constexpr auto LocklessFolderAge = std::chrono::hours(1);

// The folder that holds the daemons' folders: TMPDIR, unless its socket paths would be
// too long (a unix socket path may not exceed 107 bytes), then /tmp.
std::string FoldersBase()
{
    constexpr std::size_t room = 107 - std::string_view("/mimblet-pulse-XXXXXX/native").size();
    const char* chosen = std::getenv("TMPDIR");
    if (chosen && *chosen && std::strlen(chosen) <= room && fs::is_directory(chosen))
        return chosen;
    return FallbackBase;
}

// Whether flock failed with `error` because the file system keeps no locks (some network
// and FUSE file systems) rather than for this one file. EOPNOTSUPP is also ENOTSUP.
bool LocksUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// Takes the owner lock of a new daemon folder and returns its descriptor, or -1 with errno.
// The lock file is made under another name, locked, then renamed into place: no one ever
// finds the lock file of a live daemon unlocked.
int HoldOwnerLock(const std::string& folder)
{
    const std::string path = folder + "/" + PulseAudioDaemon::OwnerLockName;
    const std::string made = path + ".new";
    const int fd = open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(made.c_str(), path.c_str()) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Whether `path` is a folder of this user's: a real directory (lstat follows no link),
// owned by the effective user. In a shared /tmp anyone may make an entry of that name.
bool IsOwnFolder(const fs::path& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

// Whether `folder` last changed longer ago than LocklessFolderAge.
bool OlderThanLocklessAge(const fs::path& folder)
{
    std::error_code error;
    const auto changed = fs::last_write_time(folder, error);
    return !error && fs::file_time_type::clock::now() - changed > LocklessFolderAge;
}

// Removes a daemon folder whose owner has ended: its owner lock can be taken. A folder
// without a lock file (being made, left by a program that died before it locked, or of an
// older harness) is removed once it is older than LocklessFolderAge.
void RemoveIfOwnerEnded(const fs::path& folder)
{
    std::error_code ignored;
    const int fd = open((folder / PulseAudioDaemon::OwnerLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT && OlderThanLocklessAge(folder))
            fs::remove_all(folder, ignored);
        return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        fs::remove_all(folder, ignored);
    close(fd);
}

// Removes the daemon folders that killed test programs left (their daemons' destructors
// never ran).
void RemoveFoldersOfEndedPrograms(const fs::path& base)
{
    std::error_code error;
    for (fs::directory_iterator entry(base, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().filename().string().starts_with(FolderPrefix) && IsOwnFolder(entry->path()))
            RemoveIfOwnerEnded(entry->path());
    }
}

} // namespace

PulseAudioDaemon::PulseAudioDaemon(PulseAudioOptions options) : m_options(options)
{
    MakeFolder(FoldersBase());
    m_socketPath = m_folder + "/native";
    m_serverAddress = "unix:" + m_socketPath;
    m_pipePath = m_folder + "/microphone.fifo";
    m_logPath = m_folder + "/daemon.log";
    for (const char* sub : {"runtime", "home", "state"})
        fs::create_directory(m_folder + "/" + sub);
    fs::permissions(m_folder + "/runtime", fs::perms::owner_all, fs::perm_options::replace);

    WriteConfiguration();
    StartDaemon();
    WaitUntilReady(std::chrono::seconds(15));
    if (m_options.WithPipeSource)
        OpenPipe(m_pipePath);

    m_environment.Set("PULSE_SERVER", m_serverAddress);
}

void PulseAudioDaemon::MakeFolder(const std::string& base)
{
    RemoveFoldersOfEndedPrograms(base);
    std::string pattern = (fs::path(base) / FolderPrefix).string() + "XXXXXX";
    if (!mkdtemp(pattern.data()))
        FailToStart(ErrnoText("mkdtemp"));
    m_folder = pattern;
    m_ownerLockFd = HoldOwnerLock(m_folder);
    if (m_ownerLockFd >= 0)
        return;
    const int error = errno;
    const std::string failure = "lock " + m_folder + ": " + std::strerror(error);
    if (!LocksUnsupported(error) || base == FallbackBase)
        FailToStart(failure);
    // base's file system keeps no locks: a folder there could never be told live from left
    // behind.
    RemoveFolder();
    MakeFolder(FallbackBase);
}

PulseAudioDaemon::~PulseAudioDaemon()
{
    while (!m_recorders.empty())
        StopRecordingOutput(m_recorders.begin()->first);
    StopWriter();
    StopDaemon();
    m_environment.Restore();
    RemoveFolder();
}

void PulseAudioDaemon::RemoveFolder()
{
    std::error_code ignored;
    if (!m_folder.empty())
        fs::remove_all(m_folder, ignored);
    // Released once the folder is gone: until then no other start removes it.
    if (m_ownerLockFd >= 0)
        close(m_ownerLockFd);
    m_ownerLockFd = -1;
}

void PulseAudioDaemon::WriteConfiguration() const
{
    std::ofstream config(m_folder + "/daemon.pa");
    config << "load-module module-null-sink sink_name=" << SinkName << " format=s16le rate=" << m_options.SinkRate
           << " channels=" << m_options.SinkChannels << "\n"
           << "set-default-sink " << SinkName << "\n";
    if (m_options.WithPipeSource) {
        config << "load-module module-pipe-source source_name=" << SourceName << " file=" << m_pipePath
               << " format=s16le rate=" << m_options.SourceRate << " channels=" << m_options.SourceChannels << "\n"
               << "set-default-source " << SourceName << "\n";
    } else {
        config << "set-default-source " << SinkName << ".monitor\n";
    }
    // Loaded last, so a client that can connect finds every module in place.
    config << "load-module module-native-protocol-unix socket=" << m_socketPath << " auth-anonymous=1\n";
}

std::vector<std::string> PulseAudioDaemon::DaemonEnvironment() const
{
    // Everything the daemon writes stays in the test's folder; no session bus is looked
    // for (and none is started), and a user daemon's address is not inherited.
    return EnvironmentWith({"HOME=" + m_folder + "/home", "XDG_CONFIG_HOME=" + m_folder + "/home",
                            "XDG_RUNTIME_DIR=" + m_folder + "/runtime", "PULSE_RUNTIME_PATH=" + m_folder + "/runtime",
                            "PULSE_STATE_PATH=" + m_folder + "/state", "DBUS_SESSION_BUS_ADDRESS=disabled:"},
                           {"PULSE_SERVER", "DISPLAY", "WAYLAND_DISPLAY", "PULSE_SINK", "PULSE_SOURCE"});
}

void PulseAudioDaemon::StartDaemon()
{
    // Runs in the foreground as the test's child; as root it only warns. -n skips the
    // system's default script: only our configuration is loaded.
    std::vector<std::string> arguments{
        "pulseaudio", "--daemonize=no", "-n", "--file=" + m_folder + "/daemon.pa", "--exit-idle-time=-1",
        "--use-pid-file=no", "--system=false", "--disallow-exit=yes", "--realtime=no", "--high-priority=no",
        "--log-target=stderr"};
    try {
        m_daemon = Spawn(arguments, DaemonEnvironment(), m_logPath);
    } catch (const std::exception& e) {
        FailToStart(std::string(e.what()) + " (scripts/deps.sh installs pulseaudio)");
    }
}

void PulseAudioDaemon::WaitUntilReady(std::chrono::seconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!Accepts(m_socketPath)) {
        if (auto status = WaitForExit(m_daemon, Clock::now())) {
            m_daemon = -1;
            FailToStart("the daemon exited with status " + std::to_string(*status));
        }
        if (Clock::now() >= deadline)
            FailToStart("the daemon did not accept clients within " + std::to_string(timeout.count()) + " s");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PulseAudioDaemon::FailToStart(const std::string& reason)
{
    if (m_daemon > 0)
        EndProcess(m_daemon, SIGKILL);
    std::string log = m_logPath.empty() ? std::string() : ReadFile(m_logPath);
    RemoveFolder();
    throw std::runtime_error("PulseAudio daemon for the test did not start: " + reason + "\n" + log);
}

void PulseAudioDaemon::StopDaemon()
{
    if (m_daemon <= 0)
        return;
    EndProcess(m_daemon, SIGTERM);
    m_daemon = -1;
}

void PulseAudioDaemon::Kill()
{
    if (m_daemon <= 0)
        return;
    kill(m_daemon, SIGKILL);
    waitpid(m_daemon, nullptr, 0);
    m_daemon = -1;
}

std::string PulseAudioDaemon::Run(const std::vector<std::string>& command) const
{
    const std::string outputPath = m_folder + "/command.out";
    const pid_t pid = Spawn(command, EnvironmentWith({}, {}), outputPath);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string output = ReadFile(outputPath);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command[0] + " failed: " + output);
    return output;
}

std::string PulseAudioDaemon::Pactl(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> command{"pactl", "--server=" + m_serverAddress};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Run(command);
}

void PulseAudioDaemon::PlayOnOutput(const std::vector<uint8_t>& pcm) const
{
    const std::string path = m_folder + "/play.raw";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size()));
    // pacat exits once the server has played everything it sent. A buffer of a quarter
    // second keeps a busy machine from starving the stream, which would put silence into
    // the middle of what plays.
    Run({"pacat", "--server=" + m_serverAddress, "--device=" + std::string(SinkName), "--playback", "--latency-msec=250", "--raw",
         "--format=s16le", "--rate=" + std::to_string(m_options.SinkRate),
         "--channels=" + std::to_string(m_options.SinkChannels), path});
}

std::string PulseAudioDaemon::RecordingPath(const std::string& sink) const
{
    return m_folder + "/" + sink + ".raw";
}

void PulseAudioDaemon::StartRecordingOutput(const std::string& sink)
{
    if (m_recorders.contains(sink))
        throw std::logic_error(sink + " is already being recorded");
    const auto countStreams = [this] {
        const std::string list = Pactl({"list", "short", "source-outputs"});
        return std::count(list.begin(), list.end(), '\n');
    };
    const auto before = countStreams();
    // A short latency keeps the sink rendering in small blocks, so what plays reaches the
    // monitor promptly and little is rewritten after it was recorded.
    m_recorders[sink] = Spawn({"parec", "--server=" + m_serverAddress, "--device=" + sink + ".monitor",
                               "--latency-msec=10", "--raw", "--format=s16le", "--rate=" + std::to_string(m_options.SinkRate),
                               "--channels=" + std::to_string(m_options.SinkChannels)},
                              EnvironmentWith({}, {}), RecordingPath(sink), m_folder + "/parec-" + sink + ".log");
    // The recorder connects in its own time; on a busy machine a playback started before
    // its stream exists would be missed. Its stream is listed once it records (beside
    // those of other recorders and of a microphone).
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (countStreams() <= before) {
        if (Clock::now() >= deadline)
            throw std::runtime_error("the output recorder did not connect within 10 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

size_t PulseAudioDaemon::RecordedOutputBytes(const std::string& sink) const
{
    std::error_code error;
    const auto size = fs::file_size(RecordingPath(sink), error);
    return error ? 0 : static_cast<size_t>(size);
}

std::vector<uint8_t> PulseAudioDaemon::RecordedOutput(const std::string& sink) const
{
    const std::string bytes = ReadFile(RecordingPath(sink));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> PulseAudioDaemon::StopRecordingOutput(const std::string& sink)
{
    const auto recorder = m_recorders.find(sink);
    if (recorder == m_recorders.end())
        return {};
    // SIGINT lets the recorder write out what it holds before it exits.
    EndProcess(recorder->second, SIGINT);
    // Read before erasing: `sink` may be the map's own key.
    auto recorded = RecordedOutput(sink);
    m_recorders.erase(recorder);
    return recorded;
}

void PulseAudioDaemon::Restart()
{
    Kill();
    while (!m_recorders.empty())
        StopRecordingOutput(m_recorders.begin()->first);
    StopWriter();
    // The new daemon makes its FIFO afresh.
    std::error_code ignored;
    fs::remove(m_pipePath, ignored);
    StartDaemon();
    WaitUntilReady(std::chrono::seconds(15));
    if (m_options.WithPipeSource)
        OpenPipe(m_pipePath);
}

void PulseAudioDaemon::AddPipeSource(const std::string& name)
{
    const std::string path = m_folder + "/" + name + ".fifo";
    Pactl({"load-module", "module-pipe-source", "source_name=" + name, "file=" + path, "format=s16le",
           "rate=" + std::to_string(m_options.SourceRate), "channels=" + std::to_string(m_options.SourceChannels)});
    StopWriter();
    OpenPipe(path);
}

void PulseAudioDaemon::OpenPipe(const std::string& path)
{
    // The daemon holds the FIFO open for reading, so this open succeeds at once.
    m_pipeFd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_pipeFd < 0)
        FailToStart(ErrnoText("open " + path));
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        FailToStart(ErrnoText("eventfd"));
    m_writer = std::thread([this] { WriterLoop(); });
}

void PulseAudioDaemon::Feed(std::vector<uint8_t> pcm)
{
    if (m_pipeFd < 0)
        throw std::logic_error("this daemon has no pipe source");
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(pcm));
    const uint64_t one = 1;
    [[maybe_unused]] auto written = write(m_wakeFd, &one, sizeof one);
}

void PulseAudioDaemon::FeedSamples(std::span<const int16_t> samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto value = static_cast<uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
    Feed(std::move(bytes));
}

bool PulseAudioDaemon::WaitUntilFed(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_fed.wait_for(lock, timeout, [this] { return m_queue.empty() && !m_writing; });
}

// Writer thread: writes queued chunks into the FIFO as the daemon drains it.
void PulseAudioDaemon::WriterLoop()
{
    // A daemon that dies mid-write must give EPIPE here, not kill the test with SIGPIPE.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    std::vector<uint8_t> chunk;
    size_t offset = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_stopWriter)
                return;
            if (offset == chunk.size()) {
                chunk.clear();
                offset = 0;
                m_writing = !m_queue.empty();
                if (m_writing) {
                    chunk = std::move(m_queue.front());
                    m_queue.pop_front();
                } else {
                    m_fed.notify_all();
                }
            }
        }
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_pipeFd, static_cast<short>(chunk.empty() ? 0 : POLLOUT), 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] auto read = ::read(m_wakeFd, &count, sizeof count);
        }
        if (fds[1].revents & (POLLERR | POLLHUP)) {
            offset = chunk.size(); // the daemon is gone: what is left cannot be delivered
            continue;
        }
        if (!(fds[1].revents & POLLOUT))
            continue;
        const ssize_t written = write(m_pipeFd, chunk.data() + offset, chunk.size() - offset);
        if (written > 0)
            offset += static_cast<size_t>(written);
        else if (written < 0 && errno != EAGAIN && errno != EINTR)
            offset = chunk.size();
    }
}

void PulseAudioDaemon::StopWriter()
{
    if (m_writer.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopWriter = true;
        }
        const uint64_t one = 1;
        [[maybe_unused]] auto written = write(m_wakeFd, &one, sizeof one);
        m_writer.join();
    }
    for (int* fd : {&m_pipeFd, &m_wakeFd}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    // Ready for another pipe; what was queued for this one is dropped.
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_writing = false;
    m_stopWriter = false;
    m_fed.notify_all();
}

} // namespace TestSupport
