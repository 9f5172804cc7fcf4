#pragma once
// What the stores of a key changed, in the one form that recalculation, undo and the screen
// read: the cells stored, the rows, columns and variables whose entries changed, and the kinds of
// change that reach beyond a line. Each store adds to it; its reader takes it and starts afresh.
#include <algorithm>
#include <vector>

namespace model {

struct CellPlace {
    int row = 0;
    int column = 0;
    bool operator==(const CellPlace&) const = default;
};

struct Changes {
    std::vector<CellPlace> cells;  // values stored by the user
    std::vector<int> rows;         // a heading, format or formula of the row
    std::vector<int> columns;      // a heading line, format or formula of the column
    std::vector<int> variables;    // a name, value or format
    bool comments = false;         // a comment added, changed or removed
    bool views = false;            // a view named, marked, kept or removed
    bool settings = false;         // global format, minimum width, automatic recalculation
    bool structure = false;        // rows, columns, variables or heading lines moved
    bool compiled = false;         // formulas compiled again: the calculation order is rebuilt
    bool layout = false;           // a width or strip the screens lay the sheet out by
    // Formulas read what they read differently: a percent format set or taken off, automatic
    // recalculation turned back on with a recalculation owed.
    bool formulaInputs = false;
    // The change may reach any cell: whatever reads the report must look at the whole sheet.
    bool everything = false;
    // Beyond this many cells the report stops listing them and says `everything`.
    static constexpr std::size_t MAX_CELLS = 64;

    bool empty() const {
        return cells.empty() && rows.empty() && columns.empty() && variables.empty() && !comments && !views &&
               !settings && !structure && !compiled && !layout && !formulaInputs && !everything;
    }
    // Whether a value some formula reads may now differ, so that the sheet must be recalculated
    // to show what a full recalculation would: a cell stored or blanked, a variable, a comment laid
    // over cells, a format or setting that changes how values are read, formulas compiled again
    // (the calculation order is then built anew, and the order decides what a cell reads).
    bool mayChangeComputedValues() const {
        return everything || structure || compiled || !cells.empty() || !variables.empty() || comments || formulaInputs;
    }
    // What another report adds to this one.
    void merge(const Changes& later) {
        if (later.everything) return addEverything();
        for (const CellPlace& cell : later.cells) addCell(cell.row, cell.column);
        for (int row : later.rows) addRow(row);
        for (int column : later.columns) addColumn(column);
        for (int variable : later.variables) addVariable(variable);
        comments = comments || later.comments;
        views = views || later.views;
        settings = settings || later.settings;
        structure = structure || later.structure;
        compiled = compiled || later.compiled;
        layout = layout || later.layout;
        formulaInputs = formulaInputs || later.formulaInputs;
    }
    void addCell(int row, int column) {
        if (cells.size() < MAX_CELLS)
            AddOnce(cells, CellPlace{row, column});
        else
            everything = true;
    }
    // Anything may have changed (a new sheet, a state put back by undo).
    void addEverything() {
        *this = Changes{};
        everything = true;
    }
    void addRow(int row) { AddOnce(rows, row); }
    void addColumn(int column) { AddOnce(columns, column); }
    void addVariable(int variable) { AddOnce(variables, variable); }

private:
    template <typename T>
    static void AddOnce(std::vector<T>& list, const T& item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
};

}  // namespace model
