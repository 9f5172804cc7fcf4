#pragma once
// Printer and serial ports: the system print spooler, parallel printer devices and serial lines.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace platform {

enum class PortResult { Sent, Busy, Failed };

class Port {
public:
    virtual ~Port() = default;
    // One attempt to send a byte; Busy when the device did not take it within a moment.
    virtual PortResult send(std::uint8_t byte) = 0;
    virtual bool ready() = 0;
    // A byte the device sent back (serial lines), or -1 when none came within waitMs.
    virtual int received(int waitMs) {
        (void)waitMs;
        return -1;
    }
    virtual bool isSerial() const { return false; }
    // The end of what is sent for now: the spooler starts printing, devices are closed.
    virtual void finish() {}
};

// Where the ports lead. Tests point them at pipes and temporary files.
struct DeviceSettings {
    std::array<std::string, 3> parallel{"/dev/lp0", "/dev/lp1", "/dev/lp2"};
    std::array<std::string, 2> serial{"/dev/ttyS0", "/dev/ttyS1"};
    std::string spooler = "lp";  // started without a shell and without arguments
};

// The serial line settings of the configuration: the parameter byte in the PC's format.
struct SerialSettings {
    bool set = false;
    std::uint8_t parameters = 0;
};

class Devices {
public:
    explicit Devices(DeviceSettings settings = {}) : settings_(std::move(settings)) {}

    // The port behind a device code: 1 and 2 the serial ports, 34 the first of them; 17 to 19
    // the parallel ports, 33 the printer. Null for any other code.
    Port* port(int deviceCode, const SerialSettings& serial);
    void finish(int deviceCode);
    void finishAll();

private:
    std::unique_ptr<Port> makePort(int deviceCode, const SerialSettings& serial) const;

    DeviceSettings settings_;
    std::map<int, std::unique_ptr<Port>> ports_;
};

// Whether an executable of that name is on the search path (or is a path to one).
bool CommandAvailable(const std::string& command);

}  // namespace platform
