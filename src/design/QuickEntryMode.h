#pragma once
// Quick entry (F2): each entry the cursor arrives at is filled with the next of the series the
// last stored entry began, a heading's next month or number, or the same value again.
#include "decimal/Decimal.h"
#include "console/KeyCodes.h"
#include "design/Mode.h"
#include "design/QuickEntry.h"

namespace design {

class QuickEntryMode : public Mode {
public:
    using Mode::Mode;

    std::optional<std::uint8_t> StartKey() const override { return key::F2; }
    void Start() override;

    bool Key(std::uint8_t key) override;
    void End() override;
    bool EndsWithMessage() const override { return true; }
    int HelpContext() const override { return HELP_CONTEXT_QUICK_ENTRY; }
    std::string StepName() const override { return "quick entry"; }
    // Learns the series from the entry just stored, which is still under the cursor.
    void EntryStored() override;
    // The entry arrived at takes the series' next heading or the value again; a comment, a group
    // heading or a fill row ends quick entry instead.
    void Arrived() override;

private:
    enum class Learned : std::uint8_t { Nothing, Heading, Value };
    bool OnHeading() const;

    Learned learned_ = Learned::Nothing;
    HeadingSeries series_;
    decimal::Decimal value_{};
};

}  // namespace design
