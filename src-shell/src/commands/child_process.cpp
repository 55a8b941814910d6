/*
 * Runs helper programs as children, with piped standard streams and a time limit. start_child
 * spawns the program in its own process group and returns a Child that owns the pid and the
 * parent's pipe ends. run_with_time_limit hands these to ChildWaiter: a reader thread writes the
 * input and collects both outputs while the caller polls for the child's exit. When the child
 * exits, fails or times out, the waiter kills the whole group and joins the reader. A Child that
 * is never run kills and reaps its group when destroyed.
 */
#include "child_process.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quorvale::commands {
namespace {

// The waiter checks for exit at this interval, so each run can last up to about 10 ms longer than
// the child does.
constexpr auto poll_interval = std::chrono::milliseconds(10);

std::string os_error_text(int error) {
    return std::generic_category().message(error);
}

void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

struct Pipe {
    int read = -1;
    int write = -1;
};

std::optional<int> open_pipe(Pipe& pipe) {
    int fds[2];
    // With close-on-exec, the child gets only the pipe ends that dup2 places on its standard
    // streams. Its exit then closes the pipes, and the reader sees end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return errno;
    }
    pipe = {fds[0], fds[1]};
    return std::nullopt;
}

struct Streams {
    std::string output;
    std::string errors;
    std::optional<std::string> input_error;
};

// Reads both output streams together while writing the input: a child that fills one pipe while
// the other is not read would otherwise stall forever.
Streams pump(int input, int output, int errors, std::string_view bytes) {
    // A child that exits without reading its input must not end the shell with SIGPIPE; the
    // signal stays pending on this thread, which ends soon after.
    sigset_t broken_pipe;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);

    Streams streams;
    if (input >= 0) {
        ::fcntl(input, F_SETFL, ::fcntl(input, F_GETFL) | O_NONBLOCK);
        if (bytes.empty()) {
            close_fd(input);
        }
    }
    std::array<char, 65536> buffer{};
    while (input >= 0 || output >= 0 || errors >= 0) {
        // Closed descriptors are -1, which poll ignores, so finished streams drop out and the loop
        // ends once all three are closed.
        std::array<pollfd, 3> watched{
            {{input, POLLOUT, 0}, {output, POLLIN, 0}, {errors, POLLIN, 0}}};
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (watched[0].revents != 0) {
            const ssize_t written = ::write(input, bytes.data(), bytes.size());
            if (written < 0 && errno != EAGAIN && errno != EINTR) {
                streams.input_error = os_error_text(errno);
                close_fd(input);
            } else if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
                if (bytes.empty()) {
                    close_fd(input);
                }
            }
        }
        const auto drain = [&](const pollfd& watch, int& fd, std::string& into) {
            if (watch.revents == 0) {
                return;
            }
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got > 0) {
                into.append(buffer.data(), static_cast<std::size_t>(got));
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                close_fd(fd);
            }
        };
        drain(watched[1], output, streams.output);
        drain(watched[2], errors, streams.errors);
    }
    close_fd(input);
    close_fd(output);
    close_fd(errors);
    return streams;
}

int exit_code_of(int status) {
    if (WIFSIGNALED(status)) {
        // A child killed by signal 9 reports -9; a normal exit reports its code, 0 to 255.
        return -WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

} // namespace

Child::Child(pid_t pid, int input, int output, int errors)
    : pid_(pid)
    , input_(input)
    , output_(output)
    , errors_(errors) {}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1))
    , input_(std::exchange(other.input_, -1))
    , output_(std::exchange(other.output_, -1))
    , errors_(std::exchange(other.errors_, -1)) {}

Child::~Child() {
    close_fd(input_);
    close_fd(output_);
    close_fd(errors_);
    // Moved-from and already-waited children have pid -1 and skip this. The negative pid kills the
    // whole process group, and the child is then reaped so no zombie is left.
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

Outcome<Child> start_child(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, StandardInput input) {
    Pipe in;
    Pipe out;
    Pipe err;
    const auto close_all = [&] {
        for (int* fd : {&in.read, &in.write, &out.read, &out.write, &err.read, &err.write}) {
            close_fd(*fd);
        }
    };
    for (Pipe* pipe : {&out, &err}) {
        if (auto error = open_pipe(*pipe)) {
            close_all();
            return Failure{os_error_text(*error)};
        }
    }
    // Without an input pipe, standard input reads /dev/null and the returned Child's input is -1.
    if (input == StandardInput::pipe) {
        if (auto error = open_pipe(in)) {
            close_all();
            return Failure{os_error_text(*error)};
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input == StandardInput::pipe) {
        posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);

    // Its own process group, default signal handling (the shell ignores SIGPIPE) and no blocked
    // signals, whatever thread starts it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child's pid its group id, so kill(-pid) reaches everything it starts.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    // SIGPIPE is reset to default because an ignored signal stays ignored across exec.
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);

    // argv points into words, which must outlive the spawn call; argv[0] is the program path.
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int error =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent closes the child's ends at once; otherwise its own write ends would keep the
    // output pipes open and the reader would never see end of file.
    close_fd(in.read);
    close_fd(out.write);
    close_fd(err.write);
    if (error != 0) {
        close_all();
        return Failure{os_error_text(error)};
    }
    return Child(pid, in.write, out.read, err.read);
}

class ChildWaiter {
public:
    static Outcome<ChildResult> run(Child& child, std::chrono::seconds limit,
                                    std::string_view input) {
        std::promise<Streams> promise;
        std::future<Streams> streams = promise.get_future();
        // The reader takes over the descriptors and leaves -1 in the Child. It holds promise and
        // input by reference, so it must be joined before this function returns, and every path
        // joins it.
        std::thread reader([&promise, input, in = std::exchange(child.input_, -1),
                            out = std::exchange(child.output_, -1),
                            err = std::exchange(child.errors_, -1)] {
            promise.set_value(pump(in, out, err, input));
        });
        const pid_t pid = std::exchange(child.pid_, -1);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Look without reaping: the zombie keeps the group id reserved while the rest of the
            // group is killed.
            siginfo_t info{};
            // WNOHANG makes this check return at once; info.si_pid stays 0 while the child is
            // still running.
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
                const int error = errno;
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                reader.join();
                return Failure{"the plugin host did not finish: " + os_error_text(error)};
            }
            if (info.si_pid == pid) {
                // The host has answered; whatever it left running in its group would only hold
                // the pipes open.
                ::kill(-pid, SIGKILL);
                int status = 0;
                ::waitpid(pid, &status, 0);
                // The group was killed first, which closes the pipes' far ends, so the reader's
                // loop can finish and the join returns.
                reader.join();
                Streams got = streams.get();
                return ChildResult{exit_code_of(status), std::move(got.output),
                                   std::move(got.errors), std::move(got.input_error)};
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                reader.join();
                // With a limit of 30, the message reads "within 30 seconds".
                return Failure{"the plugin did not respond within " +
                               std::to_string(limit.count()) + " seconds and was stopped"};
            }
            std::this_thread::sleep_for(poll_interval);
        }
    }
};

Outcome<ChildResult> run_with_time_limit(Child& child, std::chrono::seconds limit,
                                         std::string_view input) {
    return ChildWaiter::run(child, limit, input);
}

} // namespace quorvale::commands
