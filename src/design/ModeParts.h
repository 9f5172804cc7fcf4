#pragma once
// The parts of the editor a mode works with (EditorParts, which Mode.h declares by reference),
// complete: what the sources of the modes and of the structure commands reach into.
#include "console/Console.h"
#include "design/Cursor.h"
#include "design/EditLine.h"
#include "design/Grid.h"
#include "design/MessageLine.h"
#include "design/Mode.h"
#include "formula/Formulas.h"
#include "model/Model.h"
#include "shell/FixedTables.h"
#include "shell/PromptTexts.h"
