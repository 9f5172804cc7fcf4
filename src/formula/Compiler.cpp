#include "formula/Compiler.h"

#include <initializer_list>
#include <utility>

#include <algorithm>

#include "decimal/NumberFormat.h"
#include "formula/Lines.h"
#include "formula/RecordReader.h"
#include "message/Messages.h"

namespace formula {
namespace {

constexpr std::string_view DELIMITERS = "+-*/();";
constexpr char QUOTE = '"';
constexpr char KEYWORD_MARK = '@';
constexpr int MAX_PARENTHESES = 5;
constexpr int MAX_QUOTED_STRETCHES = 10;

int KeywordClass(std::uint8_t code) {
    switch (code) {
        case keyword::START: return part_class::START_VALUES;
        case keyword::GROW:
        case keyword::PAYMENT: return part_class::SINGLE;
        case keyword::PREV: return part_class::PREVIOUS;
        case keyword::TOTAL:
        case keyword::AVG: return part_class::SUM;
        case keyword::MIN:
        case keyword::MAX: return part_class::EXTREME;
        case keyword::NPV: return part_class::PRESENT_VALUE;
        default: return part_class::RUNNING;  // "@FV", "@Cum"
    }
}

// Connecting words, numbered from 1 in this order, and the clause words.
constexpr const char* CONNECTING_WORDS[] = {"at", "by", "on", "of", "over", "with"};
constexpr int AT = 1, ON = 3, OF = 4, OVER = 5;
constexpr const char* CLAUSE_WORDS[] = {"for", "except"};

using Kind = CompileError::Kind;
constexpr Kind ERROR_IN_FORMULA = Kind::ErrorInFormula;
constexpr Kind PARENTHESES_USED_INCORRECTLY = Kind::ParenthesesUsedIncorrectly;
constexpr Kind TOO_MANY_PARENTHESES = Kind::TooManyParentheses;
constexpr Kind ODD_QUOTATION_MARKS = Kind::OddQuotationMarks;
constexpr Kind AMBIGUOUS_HEADING = Kind::AmbiguousHeading;
constexpr Kind UNKNOWN_REFERENCE = Kind::UnknownReference;
constexpr Kind OWN_HEADING = Kind::OwnHeading;
constexpr Kind KEYWORD_INCOMPLETE = Kind::KeywordIncomplete;
constexpr Kind TOO_MANY_START_VALUES = Kind::TooManyStartValues;
constexpr Kind ONE_CLAUSE = Kind::OneClause;
constexpr Kind TOO_MANY_OPERATORS = Kind::TooManyOperators;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Compiler::Compiler(model::Model& model, Dependents& dependents)
    : model_(model), sheet_(model.sheet), heap_(model.memory.text), dependents_(dependents) {}

// ----- compiling one formula -----

void Compiler::compile(CompileMode mode, Axis axis, int number) {
    mode_ = mode;
    axis_ = axis;
    own_ = number;
    error_ = {};
    levelRose_ = false;
    if (mode == CompileMode::RemovePairs) {
        dependents_.removeFormula(axis, number);
        return;
    }
    if (mode == CompileMode::Undo) return;  // records are never rewritten in place: nothing to redo
    sheet_.orderValid = false;
    const model::TextRef source = SourceSlot(sheet_, axis, number);
    std::uint8_t& lineKind = LineKind(sheet_, axis, number);
    if (source == model::EMPTY_TEXT) {
        // No text, no formula: whoever blanked the text takes the record out of the slot.
        if (lineKind >= keyword::NONE) lineKind = keyword::NONE;
        return;
    }
    text_ = heap_.text(source);
    compileText();
    if (lineKind >= keyword::NONE) lineKind = items_ == 1 ? keywordItem_ : keyword::NONE;
    storeRecord();
}

bool Compiler::prepareText() {
    quoted_.fill(false);
    int stretches = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] != QUOTE) continue;
        const std::size_t partner = text_.find(QUOTE, i + 1);
        if (partner == std::string::npos) {
            fail(ODD_QUOTATION_MARKS, int(i));
            return false;
        }
        if (++stretches > MAX_QUOTED_STRETCHES) {
            fail(ERROR_IN_FORMULA, int(i));
            return false;
        }
        text_[i] = ' ';
        text_[partner] = ' ';
        for (std::size_t q = i; q <= partner; ++q) quoted_[q] = true;
        i = partner;
    }
    return true;
}

void Compiler::compileText() {
    resetForText();
    const int length = int(text_.size());
    if (!prepareText()) {
        put(';');
        closePart();
        return;
    }
    char previous = ';';
    bool previousIsSign = false;
    int from = 0;
    while (!failed_) {
        delimiterAt_ = findDelimiter(from);
        delimiter_ = delimiterAt_ < length ? text_[std::size_t(delimiterAt_)] : ';';
        const bool empty = blankRange(from, delimiterAt_);
        const bool sign = readChunk(from, previous, empty);
        if (failed_) break;
        countParenthesis();
        if (failed_) break;
        if (!previousIsSign && previous != ';' && delimiter_ != '(' && delimiter_ != ')')
            foldClass(previous == '-' || (previous == '/' && empty) ? '+' : previous);
        put(std::uint8_t(delimiter_));
        if (delimiter_ == ';') {
            closePart();
            if (delimiterAt_ >= length) break;
            startPart();
        }
        previous = delimiter_;
        previousIsSign = sign;
        from = delimiterAt_ + 1;
    }
    if (failed_) {
        // The record still has to be sound: the part in hand ends here. Its clause still says
        // which cells the formula in error marks.
        if (!clauseInPart_) findClauseAfterError(error_.position);
        put(';');
        closePart();
        return;
    }
    if (depth_ != 0) fail(PARENTHESES_USED_INCORRECTLY, length);
}

void Compiler::resetForText() {
    at_ = layout::FIRST_PART;
    out_.fill(0);
    startPart();
    depth_ = 0;
    items_ = 0;
    keywordItem_ = keyword::NONE;
    highest_ = keyword::NONE;
    usesList_ = false;
    unknown_ = false;
    failed_ = false;
    overflow_ = false;
    lists_.clear();
    listPositions_.clear();
}

void Compiler::startPart() {
    partStart_ = at_;
    at_ += layout::PART_EXPRESSION;
    partClass_ = 0;
    folded_ = false;
    clauseInPart_ = false;
}

// The chunk of text before the current delimiter: an item, a clause after a ")", or nothing.
// True when it is empty and the delimiter is the sign of what follows.
bool Compiler::readChunk(int from, char previous, bool empty) {
    const int length = int(text_.size());
    const int chunkStart = empty ? std::min(delimiterAt_, length) : skipBlanks(from, delimiterAt_);
    if (empty) {
        const bool closesNothing =
            previous != ')' && std::string_view("*/);").find(delimiter_) != std::string_view::npos;
        if ((previous == ')' && delimiter_ == '(') || closesNothing) fail(ERROR_IN_FORMULA, chunkStart);
        return previous != ')' && (delimiter_ == '+' || delimiter_ == '-');
    }
    if (delimiter_ == '(')
        fail(ERROR_IN_FORMULA, chunkStart);
    else if (previous == ')') {
        if (!readClause(chunkStart, delimiterAt_)) fail(ERROR_IN_FORMULA, chunkStart);
    } else {
        readItem(chunkStart, delimiterAt_);
    }
    return false;
}

void Compiler::countParenthesis() {
    if (delimiter_ == '(') {
        if (depth_ == MAX_PARENTHESES) fail(TOO_MANY_PARENTHESES, delimiterAt_);
        ++depth_;
    } else if (delimiter_ == ')') {
        if (depth_ == 0) fail(PARENTHESES_USED_INCORRECTLY, delimiterAt_);
        --depth_;
    }
}

int Compiler::findDelimiter(int from) const {
    const int length = int(text_.size());
    for (int i = from; i < length; ++i)
        if (!quoted_[std::size_t(i)] && DELIMITERS.find(text_[std::size_t(i)]) != std::string_view::npos) return i;
    return length;
}

bool Compiler::blankRange(int from, int to) const {
    for (int i = from; i < to; ++i)
        if (text_[std::size_t(i)] != ' ') return false;
    return true;
}

int Compiler::skipBlanks(int from, int to) const {
    while (from < to && text_[std::size_t(from)] == ' ') ++from;
    return from;
}

int Compiler::wordEnd(int from, int to) const {
    while (from < to && text_[std::size_t(from)] != ' ') ++from;
    return from;
}

bool Compiler::wordIs(int from, int to, std::string_view word) const {
    if (to - from != int(word.size())) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (model::Fold(std::uint8_t(text_[std::size_t(from) + i])) != model::Fold(std::uint8_t(word[i]))) return false;
    return true;
}

// The number (from 1) of the table's word that the text has at `from` as a whole word, or 0.
int Compiler::matchWordTable(int from, int to, const char* const* words, int count, int& end) const {
    end = wordEnd(from, to);
    for (int i = 0; i < count; ++i)
        if (wordIs(from, end, words[i])) return i + 1;
    return 0;
}

// ----- output -----

void Compiler::put(std::uint8_t byte) {
    if (at_ > layout::LAST_POSITION) {
        overflow_ = true;
        fail(TOO_MANY_OPERATORS, delimiterAt_);
        return;
    }
    out_[std::size_t(at_++)] = byte;
}

// An operand is written whole or not at all, so that a record never ends inside a token.
void Compiler::putOperand(const Operand& operand) {
    if (at_ + operand.size - 1 > layout::LAST_POSITION) {
        overflow_ = true;
        fail(TOO_MANY_OPERATORS, delimiterAt_);
        return;
    }
    if (operand.bytes[0] == token::LIST) listPositions_.push_back(at_ + 1);
    for (int i = 0; i < operand.size; ++i) out_[std::size_t(at_++)] = operand.bytes[std::size_t(i)];
}

// The first error is the one reported. An unknown name lets the parse go on, so that the rest
// of the formula is still checked and its known names still recorded.
void Compiler::fail(CompileError::Kind kind, int position) {
    if (error_.kind == Kind::None) {
        error_.kind = kind;
        error_.message = CompileError::TextOf(kind);
        error_.position = std::clamp(position, 0, std::max(int(text_.size()) - 1, 0));
    }
    if (kind == Kind::UnknownReference)
        unknown_ = true;
    else
        failed_ = true;
}

std::string CompileError::TextOf(Kind kind) {
    switch (kind) {
        case Kind::None: return {};
        case Kind::ErrorInFormula: return message::text::ERROR_IN_FORMULA;
        case Kind::ParenthesesUsedIncorrectly: return message::text::PARENTHESES_INCORRECT;
        case Kind::TooManyParentheses: return message::text::TOO_MANY_PARENTHESES;
        case Kind::OddQuotationMarks: return message::text::ODD_QUOTATION_MARKS;
        case Kind::AmbiguousHeading: return message::text::AMBIGUOUS_HEADING;
        case Kind::UnknownReference: return message::text::UNKNOWN_REFERENCE;
        case Kind::OwnHeading: return message::text::OWN_HEADING;
        case Kind::KeywordIncomplete: return message::text::KEYWORD_INCOMPLETE;
        case Kind::TooManyStartValues: return message::text::FIVE_START_VALUES;
        case Kind::OneClause: return message::text::ONE_CLAUSE;
        case Kind::TooManyOperators: return message::text::TOO_MANY_OPERATORS;
    }
    return {};
}

void Compiler::foldClass(int value) {
    partClass_ = folded_ ? std::max(partClass_, value) : value;
    folded_ = true;
}

void Compiler::closePart() {
    if (partStart_ + layout::PART_EXPRESSION > layout::LAST_POSITION) return;
    out_[std::size_t(partStart_ + layout::PART_CLASS)] = std::uint8_t(folded_ ? partClass_ : part_class::SINGLE);
    out_[std::size_t(partStart_ + layout::PART_NEXT)] = 0;
    // The previous part links to this one.
    int part = layout::FIRST_PART;
    while (part != partStart_ && out_[std::size_t(part)] != 0) part = out_[std::size_t(part)];
    if (part != partStart_) out_[std::size_t(part)] = std::uint8_t(partStart_);
}

// ----- chunks -----

void Compiler::readItem(int from, int to) {
    if (text_[std::size_t(from)] == KEYWORD_MARK) {
        int end = wordEnd(from, to);
        for (const keyword::Name& k : keyword::NAMES)
            if (wordIs(from, end, k.name)) return readKeyword(k.code, end, to);
        ++items_;
        Operand unknown;
        unknown.bytes = {token::UNKNOWN, std::uint8_t(from), std::uint8_t(end - 1)};
        unknown.size = 3;
        putOperand(unknown);
        return fail(ERROR_IN_FORMULA, from);
    }
    ++items_;
    Operand operand;
    int end = to;
    readOperand(from, to, operand, end, false);
    if (operand.isHeading && operand.heading == own_ && !restIsClause(end, to)) fail(OWN_HEADING, from);
    if (operand.isHeading && operand.heading < 0) fail(AMBIGUOUS_HEADING, from);
    putOperand(operand);
    if (failed_) return;
    if (end < to && !readClause(skipBlanks(end, to), to)) fail(ERROR_IN_FORMULA, end);
}

bool Compiler::restIsClause(int from, int to) const {
    from = skipBlanks(from, to);
    int end = 0;
    return from < to && matchWordTable(from, to, CLAUSE_WORDS, 2, end) != 0;
}

// A clause word and its list of headings of the other axis, separated by ",".
bool Compiler::readClause(int from, int to) {
    from = skipBlanks(from, to);
    if (from >= to) return true;
    int end = 0;
    const int clause = matchWordTable(from, to, CLAUSE_WORDS, 2, end);
    if (clause == 0) return false;
    if (clauseInPart_) {
        fail(ONE_CLAUSE, from);
        return true;
    }
    clauseInPart_ = true;
    const int listStart = skipBlanks(end, to);
    int listEnd = to;
    while (listEnd > listStart && text_[std::size_t(listEnd - 1)] == ' ') --listEnd;
    for (int at = listStart; at < listEnd; at = skipBlanks(wordEnd(at, listEnd), listEnd)) {
        int wordStop = 0;
        if (!quoted_[std::size_t(at)] && matchWordTable(at, listEnd, CLAUSE_WORDS, 2, wordStop) != 0) {
            fail(ONE_CLAUSE, at);
            return true;
        }
    }
    for (int name = listStart; name < listEnd;) {
        int comma = name;
        while (comma < listEnd && (text_[std::size_t(comma)] != ',' || quoted_[std::size_t(comma)])) ++comma;
        const int first = skipBlanks(name, comma);
        int last = comma - 1;
        while (last >= first && text_[std::size_t(last)] == ' ') --last;
        const Resolution found = last < first         ? Resolution{}
                                 : axis_ == Axis::Row ? lookupColumns(first, last)
                                                      : lookupRows(first, last, false);
        if (found.count == 0) {
            fail(UNKNOWN_REFERENCE, first);
            return true;
        }
        name = comma + 1;
    }
    out_[std::size_t(partStart_ + layout::PART_CLAUSE)] = std::uint8_t(clause);
    out_[std::size_t(partStart_ + layout::PART_CLAUSE_START)] = std::uint8_t(listStart);
    out_[std::size_t(partStart_ + layout::PART_CLAUSE_END)] = std::uint8_t(std::max(listEnd - 1, listStart));
    return true;
}

void Compiler::findClauseAfterError(int from) {
    const int length = int(text_.size());
    int partEnd = from;
    while (partEnd < length && (text_[std::size_t(partEnd)] != ';' || quoted_[std::size_t(partEnd)])) ++partEnd;
    for (int at = skipBlanks(from, partEnd); at < partEnd; at = skipBlanks(wordEnd(at, partEnd), partEnd)) {
        int wordStop = 0;
        if (quoted_[std::size_t(at)] || matchWordTable(at, partEnd, CLAUSE_WORDS, 2, wordStop) == 0) continue;
        // The list runs to the next delimiter.
        int listEnd = at;
        while (listEnd < partEnd && (DELIMITERS.find(text_[std::size_t(listEnd)]) == std::string_view::npos ||
                                     quoted_[std::size_t(listEnd)]))
            ++listEnd;
        readClause(at, listEnd);
        return;
    }
}

// ----- keywords -----

// ----- keywords -----

namespace {

// How a keyword takes its arguments: its slots, the slot each connecting word names (0: none),
// and the slots it cannot do without once typed.
struct KeywordRule {
    std::uint8_t code;
    int slots;
    std::array<int, 7> slotOfWord;  // by connecting word number; the slot plus one
    std::uint8_t required;          // a bit per slot
};

// The slot each connecting word names, from (word, slot) pairs.
constexpr std::array<int, 7> SlotsOfWords(std::initializer_list<std::pair<int, int>> words) {
    std::array<int, 7> slots{};
    for (const auto& [word, slot] : words) slots[std::size_t(word)] = slot + 1;
    return slots;
}

constexpr KeywordRule KEYWORD_RULES[] = {
    {keyword::START, keyword::MAX_START_VALUES, {}, 0},
    {keyword::GROW, 1, {}, 0b1},
    {keyword::PAYMENT, 3, SlotsOfWords({{ON, 0}, {OVER, 1}, {AT, 2}}), 0b111},  // on P over n at r
    {keyword::PREV, 2, {}, 0b10},                                               // [n] h
    {keyword::TOTAL, 1, {}, 0},
    {keyword::AVG, 1, {}, 0},
    {keyword::MIN, 1, {}, 0},
    {keyword::MAX, 1, {}, 0},
    {keyword::NPV, 2, SlotsOfWords({{OF, 0}, {AT, 1}}), 0b11},  // of c at r
    {keyword::FV, 2, SlotsOfWords({{OF, 0}, {AT, 1}}), 0b11},   // of c at r
    {keyword::CUM, 1, {}, 0b1},
};

const KeywordRule& RuleOf(std::uint8_t code) {
    for (const KeywordRule& rule : KEYWORD_RULES)
        if (rule.code == code) return rule;
    return KEYWORD_RULES[0];
}

}  // namespace

void Compiler::readKeyword(std::uint8_t code, int from, int to) {
    const int keywordAt = from;
    noteKeyword(code);
    KeywordArguments arguments;
    arguments.code = code;
    while (!failed_) {
        readKeywordChunk(arguments, from, to);
        if (!nextChunkIsSignedValue(code)) break;
        arguments.sign = delimiter_ == '-' ? 1 : 0;
        from = delimiterAt_ + 1;
        delimiterAt_ = findDelimiter(from);
        delimiter_ = delimiterAt_ < int(text_.size()) ? text_[std::size_t(delimiterAt_)] : ';';
        to = delimiterAt_;
        if (delimiter_ == '(') fail(ERROR_IN_FORMULA, from);
    }
    if (!failed_ && keyword::TakesList(code) && !arguments.filled[0]) {
        // A list keyword without a name takes the lines its place in the outline gives it.
        Operand list;
        if (makeList(nullptr, list, keywordAt)) arguments.take(0, list);
    }
    if (failed_) return;
    const std::uint8_t required = RuleOf(code).required;
    if (mode_ == CompileMode::Typed && (arguments.filledMask() & required) != required)
        return fail(KEYWORD_INCOMPLETE, keywordAt);
    if (code == keyword::START && delimiter_ != ';') return fail(ERROR_IN_FORMULA, keywordAt);
    writeKeyword(arguments, keywordAt);
}

// What a keyword adds to its formula besides its bytes: its class, and for one that walks along
// its own line the pair that makes recalculation walk in order.
void Compiler::noteKeyword(std::uint8_t code) {
    foldClass(KeywordClass(code));
    highest_ = std::max(highest_, code);
    if (code != keyword::START) {
        ++items_;
        keywordItem_ = code;
    }
    if (keyword::Walks(code)) {
        sheet_.formulasExist = 2;
        addPair(axis_ == Axis::Row ? Owner::Row : Owner::Column, own_, pair::WALKS_OWN_LINE);
    }
}

// "@Start" and "@Grow" take a "+" or "-" written after a blank as the sign of their next value.
bool Compiler::nextChunkIsSignedValue(std::uint8_t code) const {
    return (code == keyword::START || code == keyword::GROW) && !failed_ && (delimiter_ == '+' || delimiter_ == '-') &&
           delimiterAt_ > 0 && text_[std::size_t(delimiterAt_ - 1)] == ' ';
}

// The connecting words, clause and values of one chunk of a keyword's arguments.
void Compiler::readKeywordChunk(KeywordArguments& arguments, int from, int to) {
    int at = skipBlanks(from, to);
    while (at < to && !failed_) {
        int end = 0;
        if (const int word = matchWordTable(at, to, CONNECTING_WORDS, 6, end); word != 0) {
            arguments.word = word;
            at = skipBlanks(end, to);
            continue;
        }
        if (matchWordTable(at, to, CLAUSE_WORDS, 2, end) != 0) {
            if (!readClause(at, to)) fail(ERROR_IN_FORMULA, at);
            return;
        }
        Operand value;
        int valueEnd = to;
        readOperand(at, to, value, valueEnd, true);
        if (failed_) return;
        if (value.bytes[0] >= token::HEADING && value.bytes[0] <= token::NUMBER) value.bytes[1] = arguments.sign;
        arguments.sign = 0;
        const int slot = slotFor(arguments, value, at);
        if (failed_) return;
        if (slot < 0 || slot >= RuleOf(arguments.code).slots || arguments.filled[std::size_t(slot)])
            return fail(ERROR_IN_FORMULA, at);
        const bool prevNamesItsOwnLine = arguments.code == keyword::PREV && slot == 1;
        if (value.isHeading && value.heading == own_ && !prevNamesItsOwnLine) fail(OWN_HEADING, at);
        if (value.isHeading && value.heading < 0) fail(AMBIGUOUS_HEADING, at);
        arguments.take(slot, value);
        arguments.word = 0;
        at = skipBlanks(valueEnd, to);
    }
}

// The slot a value goes to, -1 when it has none; fails for a value the keyword cannot take.
int Compiler::slotFor(KeywordArguments& arguments, Operand& value, int at) {
    const std::uint8_t code = arguments.code;
    const KeywordRule& rule = RuleOf(code);
    if (const int named = rule.slotOfWord[std::size_t(arguments.word)]; named != 0) return named - 1;
    switch (code) {
        case keyword::START: return startSlot(arguments, value, at);
        case keyword::CUM:
            if (!value.isHeading && value.bytes[0] != token::UNKNOWN) fail(ERROR_IN_FORMULA, at);
            return 0;
        case keyword::PAYMENT: return arguments.firstFree(rule.slots);
        case keyword::PREV: return previousSlot(arguments, value);
        case keyword::NPV:
        case keyword::FV: return value.isHeading && !arguments.filled[0] ? 0 : 1;
        default: return keyword::TakesList(code) ? listSlot(value, at) : 0;
    }
}

// Start values are numbers, variables or intersections, in the order written.
int Compiler::startSlot(KeywordArguments& arguments, const Operand& value, int at) {
    if (value.isHeading || value.bytes[0] == token::LIST) {
        fail(ERROR_IN_FORMULA, at);
        return -1;
    }
    if (arguments.given == keyword::MAX_START_VALUES) {
        fail(TOO_MANY_START_VALUES, at);
        return -1;
    }
    return arguments.given++;
}

// "@Prev" takes a heading last; a number before it is the count. A second heading makes the
// first one the count's place, so that the error names the right one.
int Compiler::previousSlot(KeywordArguments& arguments, const Operand& value) {
    if (!value.isHeading) return 0;
    if (arguments.filled[1] && arguments.slots[1].isHeading && !arguments.filled[0]) {
        arguments.take(0, arguments.slots[1]);
        arguments.filled[1] = false;
    }
    return 1;
}

// A list keyword names a heading whose outline block or group is the list; an unknown name is
// kept in the slot, as everywhere, and reported.
int Compiler::listSlot(Operand& value, int at) {
    if (!value.isHeading) {
        fail(value.bytes[0] == token::UNKNOWN ? UNKNOWN_REFERENCE : ERROR_IN_FORMULA, at);
        return 0;
    }
    return makeList(&value, value, at) ? 0 : -1;
}

void Compiler::writeKeyword(const KeywordArguments& arguments, int keywordAt) {
    const std::uint8_t code = arguments.code;
    if (at_ + 1 > layout::LAST_POSITION) {
        overflow_ = true;
        return fail(TOO_MANY_OPERATORS, keywordAt);
    }
    out_[std::size_t(at_++)] = code;
    if (code == keyword::START) out_[std::size_t(at_++)] = std::uint8_t(arguments.given);
    const int written = code == keyword::START ? arguments.given : RuleOf(code).slots;
    for (int s = 0; s < written; ++s) {
        if (arguments.filled[std::size_t(s)]) {
            putOperand(arguments.slots[std::size_t(s)]);
            continue;
        }
        Operand empty;
        empty.bytes[0] = token::EMPTY;
        empty.size = 3;
        putOperand(empty);
    }
}

// ----- operands -----

// Reads one operand at `from`: an intersection, a number, a heading of the formula's own axis,
// a variable or, failing all, an unknown name. `end` is where the operand's text stops.
bool Compiler::readOperand(int from, int to, Operand& operand, int& end, bool forKeyword) {
    // A name runs up to a clause word, and inside keyword arguments up to a connecting word too.
    int nameEnd = to;
    for (int at = skipBlanks(wordEnd(from, to), to); at < to; at = skipBlanks(wordEnd(at, to), to)) {
        int wordStop = 0;
        if (matchWordTable(at, to, CLAUSE_WORDS, 2, wordStop) != 0 ||
            (forKeyword && matchWordTable(at, to, CONNECTING_WORDS, 6, wordStop) != 0)) {
            nameEnd = at;
            break;
        }
    }
    int nameLast = nameEnd;
    while (nameLast > from && text_[std::size_t(nameLast - 1)] == ' ') --nameLast;
    end = nameEnd;
    if (readIntersection(from, nameLast, operand)) return true;
    if (readNumber(from, to, operand, end)) return true;
    Resolution found;
    const int headingEnd = longestMatch(
        from, to, [this](int f, int l) { return lookupOwn(f, l); }, found);
    if (headingEnd > 0 || found.count > 1) {
        if (found.count > 1) {
            fail(AMBIGUOUS_HEADING, from);
            return false;
        }
        end = headingEnd;
        makeHeading(operand, found, 0);
        return true;
    }
    const int variableEnd = longestMatch(
        from, to, [this](int f, int l) { return lookupVariable(f, l); }, found);
    if (variableEnd > 0) {
        end = variableEnd;
        operand.bytes = {token::VARIABLE, 0, std::uint8_t(found.number)};
        operand.size = 3;
        sheet_.formulasExist = 2;
        addPair(Owner::Variable, found.number, axis_ == Axis::Row ? pair::ROW_VARIABLE : pair::COLUMN_VARIABLE);
        return true;
    }
    operand.bytes = {token::UNKNOWN, std::uint8_t(from), std::uint8_t(std::max(nameLast - 1, from))};
    operand.size = 3;
    fail(UNKNOWN_REFERENCE, from);
    return false;
}

// A row heading, the word "IN" and a column heading, in either order.
bool Compiler::readIntersection(int from, int to, Operand& operand) {
    for (int at = skipBlanks(from, to); at < to; at = skipBlanks(wordEnd(at, to), to)) {
        const int end = wordEnd(at, to);
        if (at == from || !wordIs(at, end, "IN") || quoted_[std::size_t(at)]) continue;
        int beforeLast = at - 1;
        while (beforeLast >= from && text_[std::size_t(beforeLast)] == ' ') --beforeLast;
        const int afterFirst = skipBlanks(end, to);
        if (afterFirst >= to || beforeLast < from) continue;
        const bool rowsThroughOutline = axis_ == Axis::Row;
        for (const bool rowFirst : {true, false}) {
            const Resolution row = rowFirst ? lookupRows(from, beforeLast, rowsThroughOutline)
                                            : lookupRows(afterFirst, to - 1, rowsThroughOutline);
            const Resolution column = rowFirst ? lookupColumns(afterFirst, to - 1) : lookupColumns(from, beforeLast);
            if (row.count == 0 || column.count == 0) continue;
            if (row.count > 1 || column.count > 1) {
                fail(AMBIGUOUS_HEADING, from);
                return true;
            }
            operand.bytes = {token::INTERSECTION, 0, std::uint8_t(row.number), std::uint8_t(column.number)};
            operand.size = 4;
            sheet_.formulasExist = 2;
            if (axis_ == Axis::Row)
                addPair(Owner::Column, column.number, pair::INTERSECTION);
            else
                addPair(Owner::Row, row.number, pair::INTERSECTION);
            return true;
        }
    }
    return false;
}

// Digits with "$", "%", "," and "."; only blanks and those marks before the first digit.
bool Compiler::readNumber(int from, int to, Operand& operand, int& end) {
    constexpr std::string_view MARKS = "$%,.";
    int at = from;
    while (at < to && MARKS.find(text_[std::size_t(at)]) != std::string_view::npos) ++at;
    if (at >= to || !IsDigit(text_[std::size_t(at)]) || quoted_[std::size_t(at)]) return false;
    int stop = at;
    while (stop < to &&
           (IsDigit(text_[std::size_t(stop)]) || MARKS.find(text_[std::size_t(stop)]) != std::string_view::npos))
        ++stop;
    if (stop < to && text_[std::size_t(stop)] != ' ') return false;  // a word that starts with digits
    const std::string_view written(&text_[std::size_t(from)], std::size_t(stop - from));
    decimal::FormatCode format = 0;
    if (written.find('$') != std::string_view::npos) format |= decimal::FORMAT_CURRENCY;
    if (written.find('%') != std::string_view::npos) format |= decimal::FORMAT_PERCENT;
    if (written.find(',') != std::string_view::npos) format |= decimal::FORMAT_SEPARATORS;
    if (const auto point = written.find('.'); point != std::string_view::npos) {
        int places = 0;
        for (std::size_t i = point + 1; i < written.size() && IsDigit(written[i]); ++i) ++places;
        format |= decimal::FormatCode(std::min(places, 15));
    }
    const decimal::Decimal value = decimal::parseDecimal(written);
    operand.bytes[0] = token::NUMBER;
    operand.bytes[1] = 0;
    std::copy(value.bytes.begin(), value.bytes.end(), operand.bytes.begin() + 2);
    operand.bytes[10] = format;
    operand.size = 11;
    end = stop;
    sheet_.formulasExist = 2;
    return true;
}

// The longest run of whole words from `from` that the lookup finds: the position after it, or 0
// when no run is found (an ambiguous run still says so through `found`).
int Compiler::longestMatch(int from, int to, const std::function<Resolution(int, int)>& lookup,
                           Resolution& found) const {
    for (int end = to; end > from;) {
        int last = end - 1;
        while (last >= from && text_[std::size_t(last)] == ' ') --last;
        if (last < from) break;
        found = lookup(from, last);
        if (found.count > 0) return found.count == 1 ? last + 1 : 0;
        // Drop the last word.
        end = last;
        while (end > from && text_[std::size_t(end - 1)] != ' ') --end;
    }
    found = {};
    return 0;
}

Compiler::Resolution Compiler::lookupOwn(int first, int last) {
    return axis_ == Axis::Row ? lookupRows(first, last, true) : lookupColumns(first, last);
}

// Rows are found through the outline: the block of the formula row's parent first, then the
// block of the parent's parent, and so on up to the whole sheet.
Compiler::Resolution Compiler::lookupRows(int first, int last, bool throughOutline) {
    Resolution found;
    int parent = throughOutline && own_ >= 1 && own_ <= sheet_.rowCount ? sheet_.outlineParent(own_) : 0;
    while (true) {
        sheet_.findRowsInBlock(text_, first, last, parent);
        std::vector<int> rows(sheet_.matches.entries.begin(), sheet_.matches.entries.begin() + sheet_.matches.count);
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        if (!rows.empty()) {
            found.count = int(rows.size());
            found.number = rows.front();
            return found;
        }
        if (parent == 0) return found;
        parent = sheet_.outlineParent(parent);
    }
}

Compiler::Resolution Compiler::lookupColumns(int first, int last) {
    Resolution found;
    sheet_.findColumns(text_, first, last, 0);
    found.count = sheet_.matches.count / 2;
    if (found.count == 0) return found;
    const int line = sheet_.matches.entries[0];
    found.number = sheet_.matches.entries[1];
    found.firstColumn = found.lastColumn = found.number;
    const model::TextRef group = sheet_.columns[std::size_t(found.number)].lines[std::size_t(line - 1)].group;
    if (group != model::EMPTY_TEXT) {
        found.firstColumn = sheet_.groupFirst(group);
        found.lastColumn = std::min(sheet_.groupLast(group), sheet_.columnCount);
    }
    return found;
}

Compiler::Resolution Compiler::lookupVariable(int first, int last) {
    Resolution found;
    sheet_.findVariables(text_, first, last);
    found.count = sheet_.matches.count;
    if (found.count > 0) found.number = sheet_.matches.entries[0];
    return found;
}

void Compiler::makeHeading(Operand& operand, const Resolution& found, std::uint8_t sign) {
    operand.bytes = {token::HEADING, sign, std::uint8_t(found.number)};
    operand.size = 3;
    operand.isHeading = true;
    operand.heading = found.number;
    operand.named = found;
    // A group heading names every column it spans: alone it is one value only when it spans one.
    if (axis_ == Axis::Column && found.lastColumn > found.firstColumn) operand.heading = -1;
    addPair(axis_ == Axis::Row ? Owner::Row : Owner::Column, found.number, pair::HEADING);
}

bool Compiler::addPair(Owner owner, int number, std::uint8_t kind) {
    if (dependents_.add(owner, number, kind, own_)) return true;
    failed_ = true;  // the shortage is reported by whoever stores the formula
    return false;
}

// ----- list operands -----

bool Compiler::makeList(const Operand* named, Operand& operand, int position) {
    const std::vector<int> candidates = listCandidates(named);
    if (named != nullptr && candidates.empty()) {
        fail(OWN_HEADING, position);
        return false;
    }
    const std::vector<int> members = keepMembers(candidates);
    usesList_ = true;
    model::TextRef record = model::EMPTY_TEXT;
    if (!members.empty()) {
        record = heap_.allocate(std::max(int(members.size()) + 1, MEMBERS_MIN_LENGTH));
        if (record == model::EMPTY_TEXT) {
            failed_ = true;
            return false;
        }
        lists_.push_back(record);
        heap_.setByte(record, MEMBERS_COUNT, std::uint8_t(members.size()));
        for (std::size_t i = 0; i < members.size(); ++i)
            heap_.setByte(record, MEMBERS_FIRST + int(i), std::uint8_t(members[i]));
        for (const int member : members)
            if (!addPair(axis_ == Axis::Row ? Owner::Row : Owner::Column, member, pair::LIST_MEMBER)) return false;
        if (members.back() > own_ && mode_ != CompileMode::Undo) {
            std::uint8_t& level = CompileLevel(sheet_, axis_, own_);
            if (level < 2) {
                level = 2;
                levelRose_ = true;
            }
        }
    }
    operand.bytes = {token::LIST, std::uint8_t(record & 0xFF), std::uint8_t(record >> 8)};
    operand.size = 3;
    operand.isHeading = false;
    return true;
}

// The rows or columns a list takes before the membership rules: those a named heading spans, or
// without a name the formula's surroundings. The formula's own line is never among them.
std::vector<int> Compiler::listCandidates(const Operand* named) const {
    std::vector<int> lines;
    const auto take = [&](int first, int last) {
        for (int n = first; n <= last; ++n)
            if (n != own_) lines.push_back(n);
    };
    if (axis_ == Axis::Row) {
        if (named != nullptr) {
            take(named->named.number, sheet_.blockEnd(named->named.number));
            return lines;
        }
        for (int parent = sheet_.outlineParent(own_);; parent = sheet_.outlineParent(parent)) {
            lines.clear();
            take(std::max(parent, 1), sheet_.blockEnd(parent));
            if (!keepMembers(lines).empty() || parent == 0) return lines;
        }
    }
    if (named != nullptr) {
        take(named->named.firstColumn, named->named.lastColumn);
        return lines;
    }
    for (const model::HeadingLine& line : sheet_.columns[std::size_t(own_)].lines) {
        if (line.group == model::EMPTY_TEXT) continue;
        take(sheet_.groupFirst(line.group), std::min(sheet_.groupLast(line.group), sheet_.columnCount));
        return lines;
    }
    take(1, sheet_.columnCount);
    return lines;
}

// Totals of totals are not counted twice, and a line that accumulates along itself belongs in
// a list only alone.
std::vector<int> Compiler::keepMembers(const std::vector<int>& candidates) const {
    std::vector<int> members;
    if (candidates.empty()) return members;
    const int first = candidates.front();
    const int last = candidates.back();
    for (const int m : candidates) {
        const model::TextRef record = FormulaOf(sheet_, axis_, m);
        if (axis_ == Axis::Row && sheet_.rows[std::size_t(m)].isFill()) continue;
        if (record != model::EMPTY_TEXT) {
            const RecordReader view(heap_, record);
            if (view.highestKeyword() >= keyword::NPV && candidates.size() > 1) continue;
            if (memberTakesRange(m, first, last)) continue;
        }
        members.push_back(m);
    }
    return members;
}

// Whether the formula of a member uses a list keyword and is in error or lists a line of the
// range first..last.
bool Compiler::memberTakesRange(int member, int first, int last) const {
    const model::TextRef record = FormulaOf(sheet_, axis_, member);
    bool usesListKeyword = false;
    bool overlaps = false;
    ForEachItem(heap_, record, [&](int at, std::uint8_t item) {
        usesListKeyword = usesListKeyword || keyword::TakesList(item);
        if (item != token::LIST) return;
        const model::TextRef list = heap_.word(record, at + 1);
        if (list == model::EMPTY_TEXT) return;
        for (int i = 0; i < heap_.byte(list, MEMBERS_COUNT); ++i) {
            const int n = heap_.byte(list, MEMBERS_FIRST + i);
            overlaps = overlaps || (n >= first && n <= last);
        }
    });
    return usesListKeyword && (RecordReader(heap_, record).state() >= state::UNKNOWN || overlaps);
}

// ----- the record -----

void Compiler::storeRecord() {
    if (failed_ || !model_.memory.flags.allocationOk) {
        // A formula in error is never evaluated: its list operands are not kept.
        for (const model::TextRef list : lists_) heap_.release(list);
        lists_.clear();
        for (const int position : listPositions_) {
            out_[std::size_t(position)] = 0;
            out_[std::size_t(position + 1)] = 0;
        }
        if (!model_.memory.flags.allocationOk) return;
    }
    model::TextRef& slot = FormulaSlot(sheet_, axis_, own_);
    const model::TextRef source = SourceSlot(sheet_, axis_, own_);
    const int last = std::min(at_, layout::LAST_POSITION + 1) - 1;
    const model::TextRef record = heap_.allocate(last);
    if (record == model::EMPTY_TEXT) {
        for (const model::TextRef list : lists_) heap_.release(list);
        lists_.clear();
        return;
    }
    const model::TextRef old = slot;
    model::TextRef backup = model::EMPTY_TEXT;
    std::uint8_t compileCount = 1;
    if (old != model::EMPTY_TEXT) {
        compileCount = std::uint8_t(heap_.byte(old, layout::COMPILE_COUNT) + 1);
        if (heap_.word(old, layout::BACKUP) == old) {
            backup = old;  // the version the entry started with, kept for undoing
        } else {
            backup = heap_.word(old, layout::BACKUP);
            release(old);  // made during this entry: nobody else knows it
        }
    }
    for (int i = layout::FIRST_PART; i <= last; ++i) heap_.setByte(record, i, out_[std::size_t(i)]);
    heap_.setWord(record, layout::BACKUP, backup);
    heap_.setWord(record, layout::SOURCE, source);
    heap_.setByte(record, layout::COMPILE_COUNT, compileCount);
    heap_.setByte(record, layout::HIGHEST_KEYWORD, highest_);
    const bool errors = failed_ || overflow_ || error_.kind != Kind::None;
    std::uint8_t formulaState = usesList_ ? state::USES_LIST : state::COMPILED;
    if (errors) formulaState = unknown_ && !failed_ ? state::UNKNOWN : state::ERROR;
    heap_.setByte(record, layout::STATE, formulaState);
    slot = record;
    lists_.clear();
}

void Compiler::release(model::TextRef record) {
    if (record == model::EMPTY_TEXT) return;
    ForEachItem(heap_, record, [&](int at, std::uint8_t item) {
        if (item == token::LIST) heap_.release(heap_.word(record, at + 1));
    });
    heap_.release(record);
}

}  // namespace formula
