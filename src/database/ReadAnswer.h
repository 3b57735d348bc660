#pragma once

#include "database/SqlHelpers.h"

#include <QtGlobal>
#include <utility>
#include <variant>

// The answer of a question put to the diary ("is there such a table?", "how many rows?", "which
// items?"): either the answer itself, or why it could not be read. A caller has to look at which
// of the two it holds: the type is [[nodiscard]], and nothing turns it into its value by itself,
// so a failed read can never pass for "no", zero or an empty list.
namespace SqlHelpers {

// A read that has no value of its own: it either went through or failed.
struct Checked
{
};

template <typename T>
class [[nodiscard]] ReadAnswer
{
public:
    using value_type = T;

    // The answer the diary gave.
    static ReadAnswer Of(T value) { return ReadAnswer(std::in_place_index<0>, std::move(value)); }
    // Why the question could not be answered. A failure without a code still counts as one:
    // the answer is never taken for "no".
    static ReadAnswer Failed(Failure failure)
    {
        if (failure.code == 0)
            failure.code = kUnknownFailureCode;
        return ReadAnswer(std::in_place_index<1>, std::move(failure));
    }

    // True when the diary answered.
    bool ok() const { return m_state.index() == 0; }
    // True when the question could not be answered.
    bool failed() const { return !ok(); }

    // The answer; only when ok().
    const T& value() const&
    {
        Q_ASSERT(ok());
        return std::get<0>(m_state);
    }
    T&& value() &&
    {
        Q_ASSERT(ok());
        return std::get<0>(std::move(m_state));
    }
    // Why it could not be read; only when failed().
    const Failure& failure() const
    {
        Q_ASSERT(failed());
        return std::get<1>(m_state);
    }

    // The same failure as an answer of another type, for a helper that passes a failed read on.
    template <typename U>
    ReadAnswer<U> as() const
    {
        return ReadAnswer<U>::Failed(failure());
    }

    // SQLite's SQLITE_ERROR: what a failure that came with no code of its own is taken for.
    static constexpr int kUnknownFailureCode = 1;

private:
    template <std::size_t I, typename V>
    ReadAnswer(std::in_place_index_t<I> index, V&& v) : m_state(index, std::forward<V>(v))
    {
    }

    std::variant<T, Failure> m_state;
};

// "Does it exist?": true, false, or could not be read.
using Exists = ReadAnswer<bool>;
// A read that answers nothing but whether it went through.
using Done = ReadAnswer<Checked>;

inline Done DoneOk()
{
    return Done::Of(Checked{});
}

} // namespace SqlHelpers
