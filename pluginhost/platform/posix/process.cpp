#include "../process.h"

#include "../environment.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <limits.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quorvale::platform {

namespace {

// The only variables a child sees, in this order: enough for a plug-in to find its own files,
// libraries and display, and nothing of the caller's configuration (VST3_PATH and the Windows
// folders stay behind).
constexpr std::array childVariables{"HOME",
                                    "PATH",
                                    "TMPDIR",
                                    "CLAP_PATH",
                                    "LANG",
                                    "LC_ALL",
                                    "DYLD_FALLBACK_LIBRARY_PATH",
                                    "LD_LIBRARY_PATH",
                                    "DISPLAY",
                                    "XDG_RUNTIME_DIR"};

constexpr auto pollInterval = std::chrono::milliseconds(5);

std::string systemText(int error) {
    return std::generic_category().message(error);
}

// A file descriptor closed when its owner goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd)
        : fd_(fd) {}
    Fd(Fd&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { close(); }

    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

// Close-on-exec, so that no later child inherits this child's streams.
Result<Pipe> openPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(systemText(errno));
    return Pipe{Fd(fds[0]), Fd(fds[1])};
}

void setNonBlocking(const Fd& fd) {
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
}

struct Streams {
    std::string out;
    std::string err;
};

// The reader thread's side: writes the job text, then reads both output streams at the same
// time. A child blocked on a full pipe that nobody reads would otherwise hang until its time
// limit. `stop` becomes readable once the child has ended: everything it wrote is then in the
// pipes, so the reader takes what is there and stops instead of waiting for an end of file that
// a process the plug-in started may hold off for ever.
class StreamPump {
public:
    StreamPump(Fd input, std::string_view bytes, Fd out, Fd err, int stop)
        : input_(std::move(input))
        , bytes_(bytes)
        , out_(std::move(out))
        , err_(std::move(err))
        , stop_(stop) {}

    Streams run() {
        // A child that ends without reading its input must not end this process with SIGPIPE;
        // blocked here, the signal stays pending on this thread and the write fails instead.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);

        for (Fd* fd : {&input_, &out_, &err_})
            if (fd->open()) setNonBlocking(*fd);
        if (bytes_.empty()) input_.close();
        while (out_.open() || err_.open()) {
            std::array<pollfd, 4> watched{{{input_.get(), POLLOUT, 0},
                                           {out_.get(), POLLIN, 0},
                                           {err_.get(), POLLIN, 0},
                                           {stop_, POLLIN, 0}}};
            if (::poll(watched.data(), watched.size(), -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (watched[0].revents != 0) writeInput();
            if (watched[1].revents != 0) drain(out_, streams_.out);
            if (watched[2].revents != 0) drain(err_, streams_.err);
            if (watched[3].revents != 0) {
                drainWaiting(out_, streams_.out);
                drainWaiting(err_, streams_.err);
                break;
            }
        }
        return std::move(streams_);
    }

private:
    void writeInput() {
        const ssize_t written = ::write(input_.get(), bytes_.data(), bytes_.size());
        if (written > 0) bytes_.remove_prefix(static_cast<std::size_t>(written));
        // A failed write (the child has gone) is ignored: how the child ended decides.
        if ((written < 0 && errno != EAGAIN && errno != EINTR) || bytes_.empty()) input_.close();
    }

    // Reads what one readiness allows, at most `limit` bytes; closes the stream at its end.
    // Returns how many bytes were read.
    std::size_t drain(Fd& fd, std::string& into, std::size_t limit = bufferBytes) {
        const ssize_t got = ::read(fd.get(), buffer_.data(), std::min(limit, bufferBytes));
        if (got > 0) {
            into.append(buffer_.data(), static_cast<std::size_t>(got));
            return static_cast<std::size_t>(got);
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) fd.close();
        return 0;
    }

    // Takes the bytes already waiting in the pipe and no more, so that a process the plug-in
    // started cannot keep the reader busy by writing on.
    void drainWaiting(Fd& fd, std::string& into) {
        int waiting = 0;
        if (!fd.open() || ::ioctl(fd.get(), FIONREAD, &waiting) != 0) return;
        for (auto left = static_cast<std::size_t>(waiting); left > 0 && fd.open();) {
            const std::size_t got = drain(fd, into, left);
            if (got == 0 && errno != EINTR) return;
            left -= got;
        }
    }

    Fd input_;
    std::string_view bytes_;
    Fd out_;
    Fd err_;
    int stop_;
    Streams streams_;
    static constexpr std::size_t bufferBytes = 65536;
    std::array<char, bufferBytes> buffer_{};
};

std::vector<std::string> childEnvironment() {
    std::vector<std::string> entries;
    for (const char* name : childVariables)
        if (auto value = environmentVariable(name))
            entries.push_back(std::string(name) + "=" + *value);
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The child's exit code; a child ended by signal N reports -N.
std::int32_t exitCodeOf(int status) {
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

struct Started {
    pid_t pid;
    Fd input;
    Fd out;
    Fd err;
};

Result<Started> start(const std::string& executable, const std::vector<std::string>& arguments,
                      bool withInput) {
    auto out = openPipe();
    if (!out) return fail(out.error());
    auto err = openPipe();
    if (!err) return fail(err.error());
    Pipe in;
    if (withInput) {
        auto opened = openPipe();
        if (!opened) return fail(opened.error());
        in = std::move(opened.value());
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withInput)
        posix_spawn_file_actions_adddup2(&actions, in.read.get(), STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out->write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err->write.get(), STDERR_FILENO);

    // No blocked signals and default handling of SIGPIPE, whichever thread starts the child.
    // The process group is left as it is on purpose (see process.h).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words{executable};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointersTo(words);
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> envp = pointersTo(environment);

    pid_t pid = -1;
    const int error =
        ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return fail(systemText(error));
    return Started{pid, std::move(in.write), std::move(out->read), std::move(err->read)};
}

} // namespace

std::string outcomeMessage(const ChildTimedOut& outcome) {
    return "the plugin did not respond within " + std::to_string(outcome.limit.count()) +
           " seconds and was stopped";
}

std::string outcomeMessage(const ChildNotStarted& outcome) {
    return "could not start the plugin host: " + outcome.reason;
}

std::string outcomeMessage(const ChildNotFinished& outcome) {
    return "the plugin host did not finish: " + outcome.reason;
}

ChildOutcome runChild(const std::string& executable, const std::vector<std::string>& arguments,
                      const std::optional<std::string>& input, std::chrono::seconds limit) {
    auto stop = openPipe();
    if (!stop) return ChildNotStarted{stop.error()};
    auto started = start(executable, arguments, input.has_value());
    if (!started) return ChildNotStarted{started.error()};
    const pid_t pid = started->pid;

    // The reader also writes the job text, so a child that never reads it cannot hold this
    // thread past the deadline.
    std::packaged_task<Streams()> pump(
        [pump = StreamPump(std::move(started->input), input ? std::string_view(*input) : "",
                           std::move(started->out), std::move(started->err),
                           stop->read.get())]() mutable { return pump.run(); });
    std::future<Streams> streams = pump.get_future();
    std::thread reader(std::move(pump));
    const auto stopReader = [&] {
        const char wake = 0;
        [[maybe_unused]] const ssize_t ignored = ::write(stop->write.get(), &wake, 1);
        reader.join();
    };

    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t answer = ::waitpid(pid, &status, WNOHANG);
        if (answer == pid) {
            stopReader();
            Streams got = streams.get();
            return ChildFinished{std::move(got.out), std::move(got.err), exitCodeOf(status)};
        }
        if (answer < 0 && errno != EINTR) {
            const int error = errno;
            stopReader();
            return ChildNotFinished{systemText(error)};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            stopReader();
            return ChildTimedOut{limit};
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

Result<std::string> ownExecutable() {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return fail(systemText(errno));
    if (static_cast<std::size_t>(length) >= path.size()) return fail(systemText(ENAMETOOLONG));
    path.resize(static_cast<std::size_t>(length));
    return path;
}

} // namespace quorvale::platform
