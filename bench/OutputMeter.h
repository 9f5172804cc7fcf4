#pragma once
// A terminal wrapper for benchmarks: it records how many bytes the terminal had sent each time the
// program waited for a key, and types the next key only then, as a user does (keys typed ahead
// are emptied by each new screen).
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Terminal.h"

class OutputMeter final : public platform::Terminal {
public:
    OutputMeter(platform::Terminal& inner, std::FILE* output, int keyboard, std::vector<std::string> keys)
        : inner_(inner), output_(output), keyboard_(keyboard), keys_(std::move(keys)) {}
    std::vector<long> bytesAtEachWait;

    bool colourDisplay() const override { return inner_.colourDisplay(); }
    void setMonochrome(bool monochrome) override { inner_.setMonochrome(monochrome); }
    void putCell(int row, int column, platform::VideoCell cell) override { inner_.putCell(row, column, cell); }
    platform::VideoCell cellAt(int row, int column) const override { return inner_.cellAt(row, column); }
    void setCursor(int row, int column) override { inner_.setCursor(row, column); }
    void setCursorShape(platform::CursorShape shape) override { inner_.setCursorShape(shape); }
    void setBorder(std::uint8_t colour) override { inner_.setBorder(colour); }
    void update() override { inner_.update(); }
    platform::KeyStroke readKey(bool& ended) override {
        inner_.update();
        std::fflush(output_);
        bytesAtEachWait.push_back(std::ftell(output_));
        if (keyboard_ >= 0) {
            if (next_ < keys_.size()) {
                const std::string& key = keys_[next_++];
                if (write(keyboard_, key.data(), key.size()) != ssize_t(key.size())) next_ = keys_.size();
            }
            if (next_ >= keys_.size()) {
                close(keyboard_);
                keyboard_ = -1;
            }
        }
        return inner_.readKey(ended);
    }
    bool keyWaiting() override { return inner_.keyWaiting(); }
    void beep() override { inner_.beep(); }
    std::uint32_t ticks() override { return inner_.ticks(); }

private:
    platform::Terminal& inner_;
    std::FILE* output_;
    int keyboard_;
    std::vector<std::string> keys_;
    std::size_t next_ = 0;
};
