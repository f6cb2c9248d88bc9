#pragma once
// What a step came to: its value, or why there is none. The one way the program says failure
// (outside the platform layer): a function that can fail returns a Result, and its reason travels
// with it to whoever tells the user.
#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ledrovo {

// The failure of a Result, on its way to becoming one.
template <class E>
struct Unexpected {
    E error;
};

// A failure with its reason: `return Fail("archive damaged");`
inline Unexpected<std::string> Fail(std::string reason) {
    return {std::move(reason)};
}
// A failure of another kind than a reason (a transfer's, say).
template <class E>
Unexpected<std::decay_t<E>> FailWith(E&& error) {
    return {std::forward<E>(error)};
}

// The success of a Result<void> of any failure kind: `return Ok();`
struct Done {};
inline constexpr Done Ok() {
    return {};
}

template <class T = void, class E = std::string>
class [[nodiscard]] Result {
public:
    Result() requires std::is_default_constructible_v<T> : m_state(std::in_place_index<0>) {}
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template <class U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Result> &&
             !std::is_same_v<std::decay_t<U>, Unexpected<E>>) Result(U&& value)
        : m_state(std::in_place_index<0>, T(std::forward<U>(value))) {}
    template <class G>
    Result(Unexpected<G> failure) : m_state(std::in_place_index<1>, E(std::move(failure.error))) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(m_state);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(m_state);
    }
    // By value: a loop over a temporary result's value keeps what it loops over.
    T value() && {
        assert(ok());
        return std::get<0>(std::move(m_state));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    template <class U>
    T value_or(U&& other) const& {
        return ok() ? value() : T(std::forward<U>(other));
    }

    const E& error() const {
        assert(!ok());
        return std::get<1>(m_state);
    }
    // The failure passed on as the failure of another Result.
    Unexpected<E> failure() const { return {error()}; }

private:
    std::variant<T, E> m_state;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(Done) {}
    template <class G>
    Result(Unexpected<G> failure) : m_failed(true), m_error(std::move(failure.error)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const E& error() const {
        assert(!ok());
        return m_error;
    }
    Unexpected<E> failure() const { return {error()}; }

private:
    bool m_failed = false;
    E m_error{};
};


}  // namespace ledrovo
