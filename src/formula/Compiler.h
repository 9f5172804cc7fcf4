#pragma once
// The formula compiler: turns the source text of a row or column formula into its compiled
// record, resolving heading words to rows, columns and variables, and keeps the dependents
// lists in step with what each formula refers to.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formula/Dependents.h"
#include "formula/Record.h"
#include "model/Model.h"

namespace formula {

enum class CompileMode : std::uint8_t {
    RemovePairs = 0,  // take the formula's pairs out of the dependents lists
    Typed = 1,        // the text the user just typed
    Again = 2,        // the stored text, against the worksheet as it is now
    Undo = 3,         // after an entry was undone
};

struct CompileError {
    enum class Kind : std::uint8_t {
        None,
        ErrorInFormula,
        ParenthesesUsedIncorrectly,
        TooManyParentheses,
        OddQuotationMarks,
        AmbiguousHeading,
        UnknownReference,
        OwnHeading,
        KeywordIncomplete,
        TooManyStartValues,
        OneClause,
        TooManyOperators,
    };
    static std::string TextOf(Kind kind);

    Kind kind = Kind::None;
    std::string message;  // the text of the kind: empty when the formula compiled cleanly
    int position = 0;     // where in the text the error was found
};

class Compiler {
public:
    Compiler(model::Model& model, Dependents& dependents);

    // Compiles the source text of the formula of a row or column into its formula slot.
    void compile(CompileMode mode, Axis axis, int number);
    // Frees what a compiled record owns (its list operands) and the record.
    void release(model::TextRef record);
    const CompileError& error() const { return error_; }
    // Whether the last compilation raised its own formula's compile level.
    bool levelRose() const { return levelRose_; }

private:
    struct Resolution {
        int count = 0;        // 0 nothing, 1 one, more: ambiguous
        int number = 0;       // the row, column or variable
        int firstColumn = 0;  // a group heading: the columns it spans
        int lastColumn = 0;
    };
    struct Operand {
        std::array<std::uint8_t, 11> bytes{};
        int size = 0;
        bool isHeading = false;
        int heading = 0;   // the row or column of a heading operand
        Resolution named;  // what a heading operand named (for list operands)
    };

    // ----- the text -----
    bool prepareText();
    int findDelimiter(int from) const;
    bool blankRange(int from, int to) const;
    int skipBlanks(int from, int to) const;
    int wordEnd(int from, int to) const;
    bool wordIs(int from, int to, std::string_view word) const;
    int matchWordTable(int from, int to, const char* const* words, int count, int& end) const;

    // ----- output -----
    void put(std::uint8_t byte);
    void putOperand(const Operand& operand);
    void fail(CompileError::Kind kind, int position);
    void foldClass(int value);
    void closePart();

    // ----- chunks -----
    void compileText();
    void readItem(int from, int to);
    // The arguments of one keyword as they are read: a value per slot, the connecting word
    // just read, the sign of the next value, the start values given.
    struct KeywordArguments {
        std::uint8_t code = 0;
        std::array<Operand, keyword::MAX_START_VALUES> slots{};
        std::array<bool, keyword::MAX_START_VALUES> filled{};
        int given = 0;
        int word = 0;
        std::uint8_t sign = 0;
        void take(int slot, const Operand& value) {
            slots[std::size_t(slot)] = value;
            filled[std::size_t(slot)] = true;
        }
        int firstFree(int count) const {
            for (int s = 0; s < count; ++s)
                if (!filled[std::size_t(s)]) return s;
            return -1;
        }
        std::uint8_t filledMask() const {
            std::uint8_t mask = 0;
            for (std::size_t s = 0; s < filled.size(); ++s)
                if (filled[s]) mask = std::uint8_t(mask | (1u << s));
            return mask;
        }
    };
    void resetForText();
    void startPart();
    bool readChunk(int from, char previous, bool empty);
    void countParenthesis();
    void readKeyword(std::uint8_t code, int from, int to);
    void noteKeyword(std::uint8_t code);
    bool nextChunkIsSignedValue(std::uint8_t code) const;
    void readKeywordChunk(KeywordArguments& arguments, int from, int to);
    int slotFor(KeywordArguments& arguments, Operand& value, int at);
    int startSlot(KeywordArguments& arguments, const Operand& value, int at);
    int previousSlot(KeywordArguments& arguments, const Operand& value);
    int listSlot(Operand& value, int at);
    void writeKeyword(const KeywordArguments& arguments, int keywordAt);
    bool readClause(int from, int to);
    bool restIsClause(int from, int to) const;
    void findClauseAfterError(int from);

    // ----- operands -----
    bool readOperand(int from, int to, Operand& operand, int& end, bool forKeyword);
    bool readIntersection(int from, int to, Operand& operand);
    bool readNumber(int from, int to, Operand& operand, int& end);
    int longestMatch(int from, int to, const std::function<Resolution(int, int)>& lookup, Resolution& found) const;
    Resolution lookupOwn(int first, int last);
    Resolution lookupRows(int first, int last, bool throughOutline);
    Resolution lookupColumns(int first, int last);
    Resolution lookupVariable(int first, int last);
    void makeHeading(Operand& operand, const Resolution& found, std::uint8_t sign);
    bool addPair(Owner owner, int number, std::uint8_t kind);

    // ----- list operands -----
    bool makeList(const Operand* named, Operand& operand, int position);
    std::vector<int> listCandidates(const Operand* named) const;
    std::vector<int> keepMembers(const std::vector<int>& candidates) const;
    bool memberTakesRange(int member, int first, int last) const;

    // ----- the record -----
    void storeRecord();

    model::Model& model_;
    model::Worksheet& sheet_;
    model::TextHeap& heap_;
    Dependents& dependents_;

    CompileMode mode_ = CompileMode::Typed;
    Axis axis_ = Axis::Row;
    int own_ = 0;
    std::string text_;
    std::array<bool, 256> quoted_{};
    std::array<std::uint8_t, 256> out_{};
    int at_ = 0;
    int partStart_ = 0;
    int partClass_ = 0;
    bool folded_ = false;
    bool clauseInPart_ = false;
    int depth_ = 0;
    int items_ = 0;
    std::uint8_t keywordItem_ = keyword::NONE;
    std::uint8_t highest_ = keyword::NONE;
    bool usesList_ = false;
    bool unknown_ = false;
    bool failed_ = false;
    bool overflow_ = false;
    bool levelRose_ = false;
    // The chunk being read: its delimiter and where the next chunk starts.
    int delimiterAt_ = 0;
    char delimiter_ = ';';
    std::vector<model::TextRef> lists_;
    std::vector<int> listPositions_;  // where list references were written into the record
    CompileError error_;
};

}  // namespace formula
