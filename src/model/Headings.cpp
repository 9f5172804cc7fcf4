// Finding rows, columns, variables and views by the words of their headings, and storing typed
// headings.
#include <algorithm>

#include "model/Worksheet.h"

namespace model {
namespace {

// Byte 1 holds the first column, byte 2 the last, and bytes 4 and 5 the reference to the text.
constexpr int GROUP_RECORD_LENGTH = 5;

bool IsFillCharacter(char c) { return c == '-' || c == '=' || c == '_'; }

}  // namespace

std::string TrimmedRight(std::string text) {
    // For a text of nothing but spaces the search gives npos, and npos + 1 wraps to 0, so all of
    // it is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The result is a view into the caller's text, which must outlive it; a text made up wholly of the
// given characters gives an empty view.
std::string_view Trim(std::string_view text, std::string_view characters) {
    // Most texts have nothing to trim; saying so from their two ends is quicker than searching.
    const auto keeps = [characters](char c) { return characters.find(c) == std::string_view::npos; };
    if (text.empty() || (keeps(text.front()) && keeps(text.back()))) return text;
    const auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

std::string Centred(std::string_view text, int width, char fill) {
    if (width <= 0) return {};
    const std::string_view cut = text.substr(0, std::size_t(width));
    std::string field(std::size_t(width), fill);
    // An odd space left over goes to the right: 4 characters in a width of 7 start at (7 - 4) / 2
    // = 1, with one fill before and two after.
    field.replace(std::size_t((width - int(cut.size())) / 2), cut.size(), cut);
    return field;
}

std::string GroupHeadingRun(std::string_view title, int span) {
    std::string run(std::size_t(std::max(span, 0)), '-');
    // The title is cut to span - 3 so that, from a span of 3 up, two spaces and a dash still fit.
    // "Sales" in a span of 10 makes 7 characters placed at 1, giving "- Sales --".
    const std::string text = " " + std::string(title.substr(0, std::size_t(std::max(span - 3, 0)))) + " ";
    if (int(text.size()) <= span) run.replace(std::size_t((span - int(text.size())) / 2), text.size(), text);
    return run;
}

int Worksheet::rowHeadingsWidth() const {
    int width = HEADINGS_LABEL_WIDTH;
    if (widestRowHeading >= 1 && widestRowHeading <= MAX_ROWS)
        width = std::max(width, headingWidthOfRow(widestRowHeading));
    return std::min(width, MAX_WIDTH);
}

// ----- matching -----

namespace {

// A cursor over a text in which any run of spaces counts as one.
struct WordCursor {
    std::string_view text;
    std::size_t at = 0;
    std::size_t end = 0;  // one past the last position looked at
    bool done() const { return at >= end; }
    std::uint8_t now() const { return std::uint8_t(text[at]); }
    void skipSpaces() {
        while (!done() && now() == ' ') ++at;
    }
};

// Where a reference that used up the heading stops: at its end, or after the spaces that end
// the word it matched; NO_MATCH when the heading ended inside a word of the reference.
std::uint8_t AfterWholeWords(WordCursor& reference, int last) {
    if (reference.done()) return std::uint8_t(last + 1);
    if (reference.now() != ' ') return NO_MATCH;
    reference.skipSpaces();
    return std::uint8_t(reference.done() ? last + 1 : int(reference.at));
}

}  // namespace

// Compares the reference from first to last with a heading. The result is last + 1 when both are
// used up together, the position of the next word when the heading is used up first, and otherwise
// NO_MATCH. For "north sales" with first 0 and last 10, the heading "north" gives 6, and the
// heading "sales" tried from 6 gives 11. Callers read a result above last as a full match, so last
// must lie inside the reference.
std::uint8_t Worksheet::MatchText(std::string_view reference, int first, int last, std::string_view heading) {
    last = std::min(last, int(reference.size()) - 1);
    WordCursor from{reference, std::size_t(std::max(first, 0)), std::size_t(std::max(last + 1, 0))};
    WordCursor words{heading, 0, heading.size()};
    from.skipSpaces();
    words.skipSpaces();
    if (words.done()) return NO_MATCH;  // a missing heading never matches
    while (true) {
        if (words.done()) return AfterWholeWords(from, last);
        if (from.done()) {
            // The reference ended first: just spaces may be left of the heading, so "north" does
            // not find "north sales".
            words.skipSpaces();
            return words.done() ? std::uint8_t(last + 1) : NO_MATCH;
        }
        if (from.now() == ' ' || words.now() == ' ') {
            if (from.now() != words.now()) return NO_MATCH;  // any run of spaces equals any other run
            from.skipSpaces();
            words.skipSpaces();
            continue;
        }
        if (Fold(from.now()) != Fold(words.now())) return NO_MATCH;
        ++from.at;
        ++words.at;
    }
}

std::uint8_t Worksheet::matchHeading(std::string_view reference, int first, int last, TextRef heading) const {
    if (heading == EMPTY_TEXT) return NO_MATCH;
    return MatchText(reference, first, last, memory_->text.view(heading));
}

void Worksheet::findRows(std::string_view reference, int first, int last) {
    matches.clear();
    searchRows(reference, first, last, 0, 0);
}

// The reference may begin with the parent's own heading or leave it out, so the block is searched
// for the words after that heading and then for the whole reference.
void Worksheet::findRowsInBlock(std::string_view reference, int first, int last, int parent) {
    matches.clear();
    if (parent <= 0) {
        searchRows(reference, first, last, 0, 0);
        return;
    }
    const std::uint8_t next = matchHeading(reference, first, last, rows[std::size_t(parent)].heading);
    const int below = rows[std::size_t(parent)].indent + 1;
    if (next != NO_MATCH) {
        if (next > last)
            matches.append(parent);
        else
            searchRows(reference, next, last, parent, below);
    }
    searchRows(reference, first, last, parent, below);
}

// The parent is the nearest row above with a smaller indent, or 0 when there is none.
int Worksheet::outlineParent(int row) const {
    const int indent = headingIndent(row, true);
    for (int r = row - 1; r >= 1; --r)
        if (headingIndent(r, true) < indent) return r;
    return 0;
}

// The block is the row and the deeper rows right below it: with indents 0, 2, 4, 0 the block of
// row 1 ends at row 3. Row 0 stands for the whole sheet.
int Worksheet::blockEnd(int row) const {
    if (row <= 0) return rowCount;
    const int indent = headingIndent(row, true);
    int end = row;
    while (end < rowCount && headingIndent(end + 1, true) > indent) ++end;
    return end;
}

// Rows after `afterRow` whose outline level is at least `minimumIndent`: a row whose heading
// takes the whole rest of the reference is found; one that takes its first words is searched
// among its descendants for the rest.
void Worksheet::searchRows(std::string_view reference, int position, int last, int afterRow, int minimumIndent,
                           bool marking) {
    // The first row below the minimum indent ends the block and so the scan. The scan also passes
    // through the descendants of a matched row, so they are tried against the whole reference as
    // well as its rest.
    for (int r = afterRow + 1; r <= rowCount && headingIndent(r, true) >= minimumIndent; ++r) {
        const std::uint8_t next = matchHeading(reference, position, last, rows[std::size_t(r)].heading);
        if (next == NO_MATCH) continue;
        if (next > last) {
            matches.append(r);
        } else {
            if (marking) matches.append(r);
            searchRows(reference, next, last, r, rows[std::size_t(r)].indent + 1, marking);
        }
    }
}

void Worksheet::findRowsMarking(std::string_view reference, int first, int last) {
    matches.clear();
    searchRows(reference, first, last, 0, 0, true);
}

std::string Worksheet::groupText(TextRef group) const {
    if (group == EMPTY_TEXT) return {};
    return memory_->text.text(memory_->text.word(group, 4));
}

// A group heading takes precedence over the column's own text, which may stay stored beneath it.
// Lines count from 1, the array from 0.
std::string Worksheet::lineText(int column, int line) const {
    const HeadingLine& l = columns[std::size_t(column)].lines[std::size_t(line - 1)];
    return l.group != EMPTY_TEXT ? groupText(l.group) : memory_->text.text(l.text);
}

// Appends pairs to matches: the heading line, then the column. Lines are read from
// headingLineCount down to 1, and each match takes the next words of the reference: for "jan
// sales" a last line "jan" gives position 4, and "sales" on the line before it completes the
// match.
void Worksheet::findColumns(std::string_view reference, int first, int last, int limitingColumn, bool marking) {
    matches.clear();
    int from = 1;
    int to = columnCount;
    // The first line of the limiting column that carries a group narrows the search to that
    // group's columns; without one, all columns are searched.
    if (limitingColumn >= 1 && limitingColumn <= columnCount) {
        for (const HeadingLine& line : columns[std::size_t(limitingColumn)].lines) {
            if (line.group == EMPTY_TEXT) continue;
            from = groupFirst(line.group);
            to = std::min(groupLast(line.group), columnCount);
            break;
        }
    }
    for (int c = from; c <= to; ++c) {
        int position = first;
        int consumedOn = 0;
        bool failed = false;
        int matchedOn = 0;
        for (int line = headingLineCount; line >= 1 && consumedOn == 0 && !failed; --line) {
            const HeadingLine& l = columns[std::size_t(c)].lines[std::size_t(line - 1)];
            const std::uint8_t next =
                l.group != EMPTY_TEXT
                    ? MatchText(reference, position, last, memory_->text.view(memory_->text.word(l.group, 4)))
                    : matchHeading(reference, position, last, l.text);
            if (next == NO_MATCH) {
                // An empty line or a group that does not match is passed over; the column's own
                // text that does not match ends its search.
                failed = l.group == EMPTY_TEXT && l.text != EMPTY_TEXT;  // own text that does not match
                continue;
            }
            matchedOn = line;
            position = next;
            if (position > last) consumedOn = line;
        }
        if (marking && matchedOn != 0 && consumedOn == 0) {
            // A line that matched a first part of the reference.
            matches.append(matchedOn);
            matches.append(c);
            continue;
        }
        if (failed || consumedOn == 0) continue;
        matches.append(consumedOn);
        matches.append(c);
        const TextRef group = columns[std::size_t(c)].lines[std::size_t(consumedOn - 1)].group;
        // The rest of the group is skipped so that it is found once: for a group over columns 3 to
        // 5, c becomes 5 and the loop goes on at 6.
        if (group != EMPTY_TEXT) c = std::max(c, groupLast(group));
    }
}

void Worksheet::findVariables(std::string_view reference, int first, int last) {
    matches.clear();
    for (int v = 1; v <= variableCount; ++v)
        if (const std::uint8_t next = matchHeading(reference, first, last, variables[std::size_t(v)].name);
            next != NO_MATCH && next > last)
            matches.append(v);
}

// Returns viewCount + 1 when no view has the name, so callers must test the result before using it
// as an existing view. A longer name is cut to VIEW_NAME_LENGTH first.
int Worksheet::findView(std::string_view name) const {
    name = name.substr(0, VIEW_NAME_LENGTH);
    const int last = int(name.size()) - 1;
    for (int v = 1; v <= viewCount; ++v)
        if (MatchText(name, 0, last, views[std::size_t(v)].name()) == last + 1) return v;
    return viewCount + 1;
}

// ----- storing headings -----

bool Worksheet::IsFillText(std::string_view typed) {
    const std::string_view text = Trim(typed, " ");
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || IsFillCharacter(c); });
}

bool Worksheet::storeRowHeading(int row, std::string_view typed) {
    if (row < 1 || row > rowCount) return false;
    RowEntry& entry = rows[std::size_t(row)];
    // The copy serves twice: it restores the entry when storing fails and keeps the old heading
    // reference for release at the end.
    const RowEntry before = entry;
    const std::string_view text = Trim(typed, " ");
    const bool fill = IsFillText(typed);
    if (fill) {
        // The first character decides the kind of line, and the row gives up its format, values,
        // view marks and comments.
        entry.lineKind = Fold(std::uint8_t(text.front()));
        entry.heading = EMPTY_TEXT;
        entry.indent = 0;
        entry.format = 0;
        entry.formula = EMPTY_TEXT;
        for (int c = 1; c <= columnCount; ++c) setCell(row, c, decimal::BlankDecimal());
        for (ViewRecord& view : views) view.setRowMark(row, 0);
        deleteCommentsOfRow(row);
    } else {
        const TextRef heading = memory_->text.store(text);
        if (!memory_->flags.allocationOk) {
            memory_->text.release(heading);
            entry = before;
            return false;
        }
        // The indent is the count of leading spaces typed, at most 255, so "  Rent" is stored as
        // "Rent" with indent 2.
        entry.heading = heading;
        // A row without a heading belongs to no outline level.
        entry.indent =
            heading == EMPTY_TEXT ? 0 : std::uint8_t(std::min<std::size_t>(typed.find_first_not_of(' '), 255));
        if (entry.isFill()) entry.lineKind = ORDINARY_LINE;
    }
    memory_->text.release(before.heading);
    // A row that was the widest may have shrunk, so all rows are measured again; another row
    // matters if it now exceeds the widest.
    if (widestRowHeading == row || headingWidthOfRow(row) > headingWidthOfRow(widestRowHeading)) findWidestRowHeading();
    unsavedChanges = true;
    return true;
}

// The row headings region is as wide as the widest heading with its indent.
int Worksheet::headingWidthOfRow(int row) const {
    const RowEntry& e = rows[std::size_t(row)];
    // Indent 2 and a heading of 4 characters give 2 + 4 + 1 = 7.
    return e.heading == EMPTY_TEXT ? 0 : e.indent + memory_->text.length(e.heading) + 1;
}

void Worksheet::findWidestRowHeading() {
    widestRowHeading = 0;
    for (int r = 1; r <= rowCount; ++r)
        if (headingWidthOfRow(r) > headingWidthOfRow(widestRowHeading)) widestRowHeading = r;
}

// Measures the column's own texts alone; group headings do not count.
void Worksheet::recomputeHeadingWidth(int column) {
    ColumnEntry& c = columns[std::size_t(column)];
    int longest = 0;
    for (const HeadingLine& line : c.lines) longest = std::max(longest, memory_->text.length(line.text));
    c.headingWidth = std::uint8_t(longest == 0 ? 0 : longest + 1);
}

bool Worksheet::storeColumnHeadings(int column, const std::array<std::string, MAX_HEADING_LINES>& typed) {
    if (column < 1 || column > columnCount) return false;
    ColumnEntry& entry = columns[std::size_t(column)];
    std::array<TextRef, MAX_HEADING_LINES> stored{};
    // All lines are stored before an old one is released, so a failure can drop the new texts and
    // leave the column as it was.
    for (int line = 0; line < MAX_HEADING_LINES; ++line)
        stored[std::size_t(line)] = memory_->text.store(Trim(typed[std::size_t(line)], " "));
    if (!memory_->flags.allocationOk) {
        for (TextRef t : stored) memory_->text.release(t);
        return false;
    }
    for (int line = 0; line < MAX_HEADING_LINES; ++line) {
        memory_->text.release(entry.lines[std::size_t(line)].text);
        entry.lines[std::size_t(line)].text = stored[std::size_t(line)];
    }
    recomputeHeadingWidth(column);
    unsavedChanges = true;
    return true;
}

// A group heading record lives while some column refers to it; its span follows those columns.
void Worksheet::releaseGroupIfUnused(TextRef group) {
    if (group == EMPTY_TEXT) return;
    int first = 0;
    int last = 0;
    // The scan covers columns up to MAX_COLUMNS. Callers must change their slots first, since a
    // slot that still names the group keeps it alive. When column 5 leaves a group over 3 to 5,
    // the span becomes 3 to 4.
    for (int c = 1; c <= MAX_COLUMNS; ++c)
        for (const HeadingLine& line : columns[std::size_t(c)].lines)
            if (line.group == group) {
                if (first == 0) first = c;
                last = c;
            }
    if (first == 0) {
        // The text goes first because its reference is read from the record.
        memory_->text.release(memory_->text.word(group, 4));
        memory_->text.release(group);
        return;
    }
    memory_->text.setByte(group, 1, std::uint8_t(first));
    memory_->text.setByte(group, 2, std::uint8_t(last));
}

TextRef Worksheet::newGroup(int first, int last, std::string_view text) {
    return newRecordWithText(GROUP_RECORD_LENGTH, std::uint8_t(first), std::uint8_t(last), text);
}

std::vector<TextRef> Worksheet::groupsInUse() const {
    std::vector<TextRef> groups;
    for (int c = 1; c <= MAX_COLUMNS; ++c)
        for (const HeadingLine& line : columns[std::size_t(c)].lines)
            if (line.group != EMPTY_TEXT && std::find(groups.begin(), groups.end(), line.group) == groups.end())
                groups.push_back(line.group);
    return groups;
}

bool Worksheet::storeGroupHeading(int line, int first, int last, std::string_view typed,
                                  const std::function<bool(int, int, int)>& fits) {
    if (line < 1 || line > MAX_HEADING_LINES || first < 1 || last > columnCount || first > last) return false;
    const auto slot = [this, line](int c) -> TextRef& {
        return columns[std::size_t(c)].lines[std::size_t(line - 1)].group;
    };
    const std::string_view text = Trim(typed, " -");
    const int typedLength = int(Trim(typed, " ").size()) > 0 ? int(typed.find_last_not_of(' ') + 1) : 0;
    // Columns the text no longer needs leave the window from its right end.
    while (last > first && fits && fits(first, last - 1, typedLength)) {
        const TextRef group = slot(last);
        slot(last) = EMPTY_TEXT;
        releaseGroupIfUnused(group);
        --last;
    }
    const auto firstNonSpace = typed.find_first_not_of(' ');
    // One column with text that does not begin with a dash, blank included, gets its own text;
    // "-Total-" in one column still makes a group.
    const bool ownText = first == last && (firstNonSpace == std::string_view::npos || typed[firstNonSpace] != '-');
    if (ownText) {
        const TextRef stored = memory_->text.store(text);
        if (!memory_->flags.allocationOk) return false;
        HeadingLine& l = columns[std::size_t(first)].lines[std::size_t(line - 1)];
        memory_->text.release(l.text);
        l.text = stored;
        const TextRef old = l.group;
        l.group = EMPTY_TEXT;
        releaseGroupIfUnused(old);
    } else {
        const TextRef record = newGroup(first, last, text);
        if (record == EMPTY_TEXT) return false;  // the columns keep the group headings they showed before
        std::array<TextRef, MAX_GROUP_COLUMNS + 1> replaced{};
        int count = 0;
        for (int c = first; c <= last; ++c) {
            // A group spanning several of these columns is remembered, and released, once.
            const TextRef old = slot(c);
            const bool seen = std::find(replaced.begin(), replaced.begin() + count, old) != replaced.begin() + count;
            if (old != EMPTY_TEXT && !seen && count <= MAX_GROUP_COLUMNS) replaced[std::size_t(count++)] = old;
            // New references go in before the old groups are released below, so that each release
            // sees just the columns the old group still has.
            slot(c) = record;
        }
        for (int i = 0; i < count; ++i) releaseGroupIfUnused(replaced[std::size_t(i)]);
    }
    for (int c = first; c <= last; ++c) recomputeHeadingWidth(c);
    headingLineCount = std::max(headingLineCount, line);
    unsavedChanges = true;
    return true;
}

}  // namespace model
