// The decimal stack against IEEE decimal64 (the compiler's own decimal arithmetic) on the same
// operands: add, multiply, divide, and the conversions to and from text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <decimal/decimal>
#include <random>
#include <string>
#include <vector>

#include "decimal/Decimal.h"
#include "decimal/NumberFormat.h"

#ifdef TABU_HAVE_BID
// The conversions of the Intel decimal library in its plain variant (arguments by value, rounding
// mode and status flags passed in); its header needs configuration macros we have no use for.
extern "C" {
unsigned long long __bid64_from_string(char* text, unsigned int rounding, unsigned int* flags);
void __bid64_to_string(char* text, unsigned long long value, unsigned int* flags);
}
#endif

namespace {

using decimal::Decimal;
using std::decimal::decimal64;

// Each vector in Operands gets this many entries, and the timed loops wrap their index with it, so
// the three lists and the wrap must change together.
constexpr int COUNT = 1024;

// Spreadsheet-like numbers: up to 14 significant digits, 0 to 4 decimal places, both signs.
struct Operands {
    // The three lists run in parallel: entry i is one number held as a stack operand, as a
    // decimal64 and as text. That is what makes the figures of the two implementations comparable.
    std::vector<Decimal> stored;
    std::vector<decimal64> ieee;
    std::vector<std::string> texts;
    Operands() {
        // The fixed seed gives the same operands on every run. The order of the random() calls
        // below is part of that: adding or moving one changes every number after it.
        std::mt19937_64 random(42);
        for (int i = 0; i < COUNT; ++i) {
            const int places = int(random() % 5);
            const int digits = 1 + int(random() % 10);
            long long coefficient = 0;
            // Each digit is 1 to 9, so the coefficient is never zero and the divide benchmarks
            // never divide by zero. At most ten digits fit both long long and the 16 digits of a
            // decimal64, so no operand is rounded when it is built.
            for (int d = 0; d < digits; ++d) coefficient = coefficient * 10 + 1 + static_cast<long long>(random() % 9);
            if (random() % 4 == 0) coefficient = -coefficient;
            // The text is built from the magnitude and the sign goes on last, so that padding and
            // the point are placed among digits only. Coefficient -57 with 3 places goes "57",
            // "0057", "0.057", "-0.057"; the padding leaves at least one digit before the point.
            std::string text = std::to_string(coefficient < 0 ? -coefficient : coefficient);
            while (int(text.size()) <= places) text.insert(text.begin(), '0');
            if (places > 0) text.insert(text.end() - places, '.');
            if (coefficient < 0) text.insert(text.begin(), '-');
            texts.push_back(text);
            stored.push_back(decimal::parseDecimal(text));
            // The exponent is the negated number of places: -57 with 3 places is -57 times 10 to
            // the -3, the same value as the text.
            ieee.push_back(std::decimal::make_decimal64(coefficient, -places));
        }
    }
};

// The operands are built on the first call and shared from then on. Callers fetch them before
// their timed loop, so building them is not part of a figure.
const Operands& Data() {
    static const Operands operands;
    return operands;
}

// The operation is a template argument, a member pointer fixed at compile time, so each instance
// can call it directly. The time covers the whole round trip: two pushes, the operation and the
// store.
template <void (decimal::DecimalStack::*Operation)()>
void StackOperation(benchmark::State& state) {
    const auto& values = Data().stored;
    decimal::DecimalStack stack;
    Decimal result;
    int i = 0;
    for (auto _ : state) {
        stack.pushDecimal(values[i], 0);
        // The second operand is the next entry, and the last entry is paired with the first: 1023
        // goes with 0.
        stack.pushDecimal(values[(i + 1) % COUNT], 0);
        (stack.*Operation)();
        stack.storeAndPop(result);
        benchmark::DoNotOptimize(result);
        i = (i + 1) % COUNT;
    }
}

// Each lambda has its own type, so the operation can be inlined here. The pairs and their order
// are those of StackOperation; keep the two loops alike, or the figures no longer compare.
template <typename Operation>
void Ieee(benchmark::State& state, Operation operation) {
    const auto& values = Data().ieee;
    decimal64 result;
    int i = 0;
    for (auto _ : state) {
        result = operation(values[i], values[(i + 1) % COUNT]);
        benchmark::DoNotOptimize(result);
        i = (i + 1) % COUNT;
    }
}

void BM_Stack_PushAddStore(benchmark::State& state) { StackOperation<&decimal::DecimalStack::addTop>(state); }
void BM_Stack_PushMultiplyStore(benchmark::State& state) { StackOperation<&decimal::DecimalStack::multiplyTop>(state); }
void BM_Stack_PushDivideStore(benchmark::State& state) { StackOperation<&decimal::DecimalStack::divideTop>(state); }
void BM_Decimal64_Add(benchmark::State& state) {
    Ieee(state, [](decimal64 a, decimal64 b) { return a + b; });
}
void BM_Decimal64_Multiply(benchmark::State& state) {
    Ieee(state, [](decimal64 a, decimal64 b) { return a * b; });
}
void BM_Decimal64_Divide(benchmark::State& state) {
    Ieee(state, [](decimal64 a, decimal64 b) { return a / b; });
}
BENCHMARK(BM_Stack_PushAddStore);
BENCHMARK(BM_Decimal64_Add);
BENCHMARK(BM_Stack_PushMultiplyStore);
BENCHMARK(BM_Decimal64_Multiply);
BENCHMARK(BM_Stack_PushDivideStore);
BENCHMARK(BM_Decimal64_Divide);

void BM_FormatValue(benchmark::State& state) {
    const auto& values = Data().stored;
    int i = 0;
    for (auto _ : state) {
        // The result is a new string on each pass, so making it is part of the time, while the
        // decimal64 counterpart writes into a fixed buffer.
        std::string text = decimal::formatValue(values[i], 0x22, 16);
        benchmark::DoNotOptimize(text);
        i = (i + 1) % COUNT;
    }
}
void BM_ParseDecimal(benchmark::State& state) {
    const auto& texts = Data().texts;
    int i = 0;
    for (auto _ : state) {
        Decimal value = decimal::parseDecimal(texts[i]);
        benchmark::DoNotOptimize(value);
        i = (i + 1) % COUNT;
    }
}
BENCHMARK(BM_FormatValue);
BENCHMARK(BM_ParseDecimal);

#ifdef TABU_HAVE_BID
// The library takes a decimal64 as a plain 64-bit integer. Copying the bytes keeps the encoding as
// it is, where a cast would convert the value.
unsigned long long Bits(decimal64 value) {
    unsigned long long bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void BM_Decimal64_ToString(benchmark::State& state) {
    const auto& values = Data().ieee;
    char text[64];
    int i = 0;
    for (auto _ : state) {
        unsigned int flags = 0;
        __bid64_to_string(text, Bits(values[i]), &flags);
        benchmark::DoNotOptimize(text);
        i = (i + 1) % COUNT;
    }
}
void BM_Decimal64_FromString(benchmark::State& state) {
    // A copy of the shared texts, because the library's parameter is a non-const char* and Data()
    // is const.
    std::vector<std::string> texts = Data().texts;
    int i = 0;
    for (auto _ : state) {
        unsigned int flags = 0;
        unsigned long long value = __bid64_from_string(texts[i].data(), 0, &flags);
        benchmark::DoNotOptimize(value);
        i = (i + 1) % COUNT;
    }
}
BENCHMARK(BM_Decimal64_ToString);
BENCHMARK(BM_Decimal64_FromString);
#endif

}  // namespace
