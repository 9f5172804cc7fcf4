#pragma once
// The Working Copy with the memory that holds it and the log that makes each entry all-or-nothing.
#include "model/ChangeLog.h"
#include "model/Memory.h"
#include "model/Worksheet.h"

namespace model {

struct Model {
    explicit Model(PoolSizes sizes) : memory(sizes) { sheet.newWorksheet(); }
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    Memory memory;
    Worksheet sheet{memory};
    ChangeLog log{sheet};
};

}  // namespace model
