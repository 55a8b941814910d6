#include "native/process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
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

extern char** environ;

namespace quorvale {

namespace {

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
    std::optional<std::string> inputError;
};

// The reader thread's side: writes the input, then reads both output streams at the same time.
// A child blocked on a full pipe that nobody reads would otherwise hang until its time limit.
// `stop` becomes readable once the child has ended: everything it wrote is then in the pipes, so
// the reader takes what is there and stops instead of waiting for an end of file that a process
// the child started may hold off for ever.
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
        // Input counts too: a child that exits at once closes its output before the first write,
        // and the input it never took must still fail, and say why.
        while (out_.open() || err_.open() || input_.open()) {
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
                // The child is gone: input it never took fails now, and says why.
                if (input_.open()) writeInput();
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
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            streams_.inputError = systemText(errno);
            input_.close();
        }
        if (bytes_.empty()) input_.close();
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

    // Takes the bytes already waiting in the pipe and no more, so that a process the child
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

std::vector<std::string> listedVariables(const std::vector<std::string>& names) {
    std::vector<std::string> entries;
    for (const std::string& name : names)
        if (const char* value = std::getenv(name.c_str())) entries.push_back(name + "=" + value);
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

Result<Started> start(const ChildCommand& command, bool withInput) {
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

    // No blocked signals and default handling of SIGPIPE (the shell ignores it), whichever
    // thread starts the child.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (command.group == ProcessGroup::own) {
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    std::vector<std::string> words{command.executable};
    words.insert(words.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv = pointersTo(words);
    std::vector<std::string> variables;
    std::vector<char*> listed;
    if (command.variables) {
        variables = listedVariables(*command.variables);
        listed = pointersTo(variables);
    }

    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, command.executable.c_str(), &actions, &attributes,
                                    argv.data(), command.variables ? listed.data() : environ);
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

namespace {

struct OutcomeMessage {
    std::string operator()(const ChildFinished&) const { return {}; }
    std::string operator()(const auto& other) const { return outcomeMessage(other); }
};

} // namespace

Result<ChildFinished> finishedOrMessage(ChildOutcome outcome) {
    if (auto* finished = std::get_if<ChildFinished>(&outcome)) return std::move(*finished);
    return fail(std::visit(OutcomeMessage{}, outcome));
}

ChildOutcome runChild(const ChildCommand& command, const std::optional<std::string>& input,
                      std::chrono::seconds limit) {
    auto stop = openPipe();
    if (!stop) return ChildNotStarted{stop.error()};
    auto started = start(command, input.has_value());
    if (!started) return ChildNotStarted{started.error()};
    const pid_t pid = started->pid;
    const bool ownGroup = command.group == ProcessGroup::own;
    const auto kill = [&] { ::kill(ownGroup ? -pid : pid, SIGKILL); };

    // The reader also writes the input, so a child that never reads it cannot hold this thread
    // past the deadline.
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
    const auto reap = [&] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    };

    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Look without reaping: until it is reaped, the child's id keeps its group's id reserved
        // while the rest of the group is killed.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            if (ownGroup) kill();
            stopReader();
            return ChildNotFinished{systemText(error)};
        }
        if (info.si_pid == pid) {
            // Whatever the child left running in its own group would only hold the pipes open.
            if (ownGroup) kill();
            const int status = reap();
            stopReader();
            Streams got = streams.get();
            return ChildFinished{std::move(got.out), std::move(got.err), exitCodeOf(status),
                                 std::move(got.inputError)};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill();
            reap();
            stopReader();
            return ChildTimedOut{limit};
        }
        std::this_thread::sleep_for(command.pollInterval);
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

} // namespace quorvale
