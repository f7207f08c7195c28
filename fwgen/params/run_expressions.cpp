/*
 * Evaluates the parameters' expressions in group and list order and stores each result as the
 * default value before going on to the next. Values set by the user are kept. The first failure
 * ends the pass, and results already stored remain.
 */
#include <cstring>

#include "fwgen/params/expr_evaluator.h"
#include "common/message_sink.h"
#include "fwgen/params/param_store.h"
#include "fwgen/params/param_messages.h"

bool ParamStore::run_expressions() {
    ExprEvaluator evaluator(*this);
    for (ParamGroup* group : group_list_) {
        for (Param* param : group->list) {
            if (param->expr.empty()) continue;
            const char* expr = param->expr.c_str();
            ParamValue& entry = param->values.find_or_add(DEFAULT_GEO);
            if (entry.user_set) {
                if (evaluator.debug())
                    out_.print(fwgen_params_msg::EXPR_SKIPPED, param->name.c_str(), entry.source.c_str(), entry.line,
                               param->value_text(DEFAULT_GEO).c_str());
                continue;
            }
            uint64_t result = 0;
            size_t stop = 0;
            const bool ok = evaluator.evaluate(param->expr, result, stop);
            size_t left = stop;
            while (ok && left < param->expr.size() && strchr(" \t\n\r", expr[left])) ++left;
            // Only white space may follow the expression: "5  " passes, while "5 x" fails and is
            // reported from where evaluation stopped. If evaluation itself failed, the whole
            // expression is reported.
            if (!ok || left < param->expr.size())
                return fail(fwgen_params_msg::EXPR_PASS_ERROR, evaluator.err(), expr, ok ? expr + stop : expr);
            if (evaluator.debug()) {
                const uint64_t old_value = param->get_u64(DEFAULT_GEO);
                if (old_value != result)
                    out_.print(fwgen_params_msg::EXPR_CHANGED, param->name.c_str(), expr,
                               static_cast<long long>(old_value), static_cast<long long>(result));
            }
            // The result is passed as signed decimal text, so one with all 64 bits set arrives as
            // "-1".
            if (!param->assign_default(format_text("%lld", static_cast<long long>(result)), DEFAULT_GEO))
                return fail_text(param->err_text());
        }
    }
    return true;
}
