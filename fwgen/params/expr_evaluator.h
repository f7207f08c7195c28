// The integer expression language of parameter declarations: unsigned 64-bit
// values, symbolic and word operators in nine binary levels plus unary ones,
// constants in bases 10, 16 ("0x") and 2 ("0b"), and symbols that are refnames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/last_error.h"

class ParamStore;

class ExprEvaluator : public LastError {
public:
    // Traces by the run's parser_debug setting.
    explicit ExprEvaluator(ParamStore& db);
    virtual ~ExprEvaluator() = default;

    // Evaluates the expression. stop is the position after the last token that
    // belonged to it; text left there (after blanks) is the caller's error.
    // False with the first message in err() when evaluation fails.
    bool evaluate(const std::string& expression, uint64_t& value, size_t& stop);

    bool debug() const { return debug_; }

protected:
    // The value of a symbol: the parameter with that refname, read as a 64-bit
    // number at DEFAULT_GEO. False when there is none.
    virtual bool resolve(const std::string& symbol, uint64_t& value);
    // Records the first failure message.
    virtual void report(const std::string& message);

private:
    class Scan;

    unsigned base_ = 10;  // base of constants without a prefix
    ParamStore& db_;
    bool debug_;
};
