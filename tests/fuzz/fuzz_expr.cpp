// The expression evaluator on arbitrary text, with the refnames of the example
// firmware source as its symbols.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fwgen/source/multi_file.h"
#include "fwgen/params/expr_evaluator.h"
#include "fwgen/params/param_db.h"
#include "tests/fuzz/fuzz_definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ParamDb& db = example_definitions();
    ExprEvaluator evaluator(db);
    uint64_t value = 0;
    size_t stop = 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (evaluator.evaluate(text, value, stop) && stop > text.size()) std::abort();
    return 0;
}
