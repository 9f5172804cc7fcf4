/*
 * Gives printing and serial code a byte-at-a-time Port for a numeric device code, backed by a
 * device file or by a spooler command fed through a pipe. Devices makes a port on first request
 * and keeps it by code; the port itself opens its device or starts its command only when used.
 * Finishing closes that connection but leaves the port in place, so a later send opens it afresh,
 * for the spooler as a new job.
 */
#include "platform/Devices.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace platform {
namespace {

constexpr int WAIT_SLICE_MS = 10;  // how long one attempt waits for a busy device

// Waits briefly for room to write, then writes one byte.
PortResult SendByte(int fd, std::uint8_t byte) {
    // Busy means the byte was not taken and the caller may offer it again; a timeout and a failed
    // poll both count as that.
    pollfd ready{fd, POLLOUT, 0};
    if (poll(&ready, 1, WAIT_SLICE_MS) <= 0) return PortResult::Busy;
    if ((ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return PortResult::Failed;
    const ssize_t n = write(fd, &byte, 1);
    if (n == 1) return PortResult::Sent;
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return PortResult::Busy;
    return PortResult::Failed;
}

speed_t BaudRate(std::uint8_t parameters) {
    // The top three bits choose the rate: 0xE3 >> 5 is 7, so B9600.
    constexpr speed_t RATES[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
    return RATES[parameters >> 5];
}

// The PC's serial parameter byte: baud rate, parity, stop bits and data bits.
void ApplySerialSettings(int fd, std::uint8_t parameters) {
    termios t{};
    // Something that is not a terminal line, such as a plain file, has no such settings and is
    // left as it is.
    if (tcgetattr(fd, &t) != 0) return;
    cfmakeraw(&t);
    cfsetispeed(&t, BaudRate(parameters));
    cfsetospeed(&t, BaudRate(parameters));
    const int parity = (parameters >> 3) & 3;
    // Cleared first, since the line may still carry settings from earlier use. For example, 0xBA
    // then gives 2400 baud, even parity (3), one stop bit and 7 data bits.
    t.c_cflag &= ~tcflag_t(PARENB | PARODD | CSTOPB | CSIZE);
    if (parity == 1) t.c_cflag |= PARENB | PARODD;
    if (parity == 3) t.c_cflag |= PARENB;
    if (parameters & 0x04) t.c_cflag |= CSTOPB;
    t.c_cflag |= (parameters & 3) == 2 ? CS7 : CS8;
    // CLOCAL ignores the modem's carrier signal, and CREAD lets bytes come in.
    t.c_cflag |= CLOCAL | CREAD;
    tcsetattr(fd, TCSANOW, &t);
}

class DevicePort final : public Port {
public:
    DevicePort(std::string path, bool serial, SerialSettings settings)
        : path_(std::move(path)), serial_(serial), settings_(settings) {}
    ~DevicePort() override { finish(); }

    PortResult send(std::uint8_t byte) override {
        // A device that cannot be opened reports Busy, and the next send tries to open it again.
        if (!open()) return PortResult::Busy;
        return SendByte(fd_, byte);
    }
    bool ready() override {
        if (!open()) return false;
        if (!serial_) return true;
        int lines = 0;
        // A line that reports no modem signals (a pipe, a plain file) counts as ready.
        if (ioctl(fd_, TIOCMGET, &lines) != 0) return true;
        return (lines & TIOCM_DSR) != 0;
    }
    int received(int waitMs) override {
        // Receiving does not open the device: until send or ready has done so, the answer is -1.
        if (!serial_ || fd_ < 0) return -1;
        pollfd waiting{fd_, POLLIN, 0};
        if (poll(&waiting, 1, waitMs) <= 0) return -1;
        std::uint8_t byte = 0;
        // A byte comes back as 0 to 255, so 255 stays distinct from the -1 for nothing read.
        return read(fd_, &byte, 1) == 1 ? byte : -1;
    }
    bool isSerial() const override { return serial_; }
    void finish() override {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    bool open() {
        if (fd_ >= 0) return true;
        // O_NONBLOCK keeps the open from waiting for a carrier, O_NOCTTY keeps the line from
        // becoming the controlling terminal, and O_CLOEXEC keeps it out of the spooler's process.
        fd_ = ::open(path_.c_str(), (serial_ ? O_RDWR : O_WRONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ >= 0 && serial_ && settings_.set) ApplySerialSettings(fd_, settings_.parameters);
        return fd_ >= 0;
    }

    std::string path_;
    bool serial_;
    SerialSettings settings_;
    int fd_ = -1;
};

// The system print spooler: its command reads the job from a pipe; the job prints when the pipe
// is closed.
class SpoolerPort final : public Port {
public:
    explicit SpoolerPort(std::string command) : command_(std::move(command)) {}
    ~SpoolerPort() override { finish(); }

    PortResult send(std::uint8_t byte) override {
        if (pipe_ < 0 && !start()) return PortResult::Failed;
        return SendByte(pipe_, byte);
    }
    bool ready() override { return CommandAvailable(command_); }
    void finish() override {
        // The pipe must close before the wait: the command sees the end of its input only then,
        // and waiting first could block forever.
        if (pipe_ >= 0) close(pipe_);
        pipe_ = -1;
        if (child_ > 0) waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    bool start() {
        int ends[2];
        // O_CLOEXEC keeps the command from inheriting the write end, which would hold its own
        // input open. The copy made onto standard input does not carry the flag.
        if (pipe2(ends, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The whole string is the program's name, without arguments: "lp -s" would be looked up as
        // one name, space included.
        std::vector<char*> argv{command_.data(), nullptr};
        const int spawned = posix_spawnp(&child_, command_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's read end closed, a command that exits shows up as an error on the
        // pipe.
        close(ends[0]);
        if (spawned != 0) {
            close(ends[1]);
            child_ = -1;
            return false;
        }
        pipe_ = ends[1];
        fcntl(pipe_, F_SETFL, O_NONBLOCK);
        std::signal(SIGPIPE, SIG_IGN);  // a spooler that dies must not take the program with it
        return true;
    }

    std::string command_;
    int pipe_ = -1;
    pid_t child_ = -1;
};

bool Exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

}  // namespace

bool CommandAvailable(const std::string& command) {
    if (command.find('/') != std::string::npos) return access(command.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= directories.size()) {
        // The last entry has no colon behind it, so its end is the string's size. For
        // "/usr/bin:/bin" the entries start at 0 and 9, and the next start, 14, passes the size of
        // 13 and ends the loop.
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        const std::string directory = directories.substr(start, end - start);
        if (!directory.empty() && access((directory + "/" + command).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::unique_ptr<Port> Devices::makePort(int code, const SerialSettings& serial) const {
    switch (code) {
        case 1:
        // Codes 1 and 34 name the same device but get separate ports, each with its own
        // descriptor.
        case 34: return std::make_unique<DevicePort>(settings_.serial[0], true, serial);
        case 2: return std::make_unique<DevicePort>(settings_.serial[1], true, serial);
        case 17:
            // Without a parallel port the first printer port is the spooler, as the printer is.
            if (!Exists(settings_.parallel[0])) return std::make_unique<SpoolerPort>(settings_.spooler);
            return std::make_unique<DevicePort>(settings_.parallel[0], false, serial);
        case 18: return std::make_unique<DevicePort>(settings_.parallel[1], false, serial);
        case 19: return std::make_unique<DevicePort>(settings_.parallel[2], false, serial);
        case 33: return std::make_unique<SpoolerPort>(settings_.spooler);
        default: return nullptr;
    }
}

Port* Devices::port(int code, const SerialSettings& serial) {
    auto found = ports_.find(code);
    // A port already made is returned as it is; the serial settings passed in count only when it
    // is first made.
    if (found != ports_.end()) return found->second.get();
    std::unique_ptr<Port> made = makePort(code, serial);
    if (!made) return nullptr;
    // The map keeps ownership, so callers must not delete the pointer. Unknown codes are not
    // stored.
    return (ports_[code] = std::move(made)).get();
}

void Devices::finish(int code) {
    auto found = ports_.find(code);
    if (found != ports_.end()) found->second->finish();
}

void Devices::finishAll() {
    for (auto& [code, port] : ports_) port->finish();
}

}  // namespace platform
