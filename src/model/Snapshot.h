#pragma once
// The whole Working Copy at one moment between entries: the tables and both pools, byte for byte.
// A change too tangled to undo step by step (a structure command moves every row or column after
// the cursor and compiles every formula again) takes one first and puts it back if memory runs out
// anywhere, so that the sheet is exactly as it was.
#include "model/Model.h"

namespace model {

class Snapshot {
public:
    explicit Snapshot(const Model& model)
        : sheet_(model.sheet), text_(model.memory.text.save()), blocks_(model.memory.blocks.save()) {}

    void restore(Model& model) const {
        model.sheet = sheet_;
        model.memory.text.restore(text_);
        model.memory.blocks.restore(blocks_);
        model.log.forgetEntry();
    }

private:
    Worksheet sheet_;
    TextHeap::State text_;
    BlockPool::State blocks_;
};

}  // namespace model
