#pragma once
// The one shape in which an operation that can fail says so: a value, or an
// Error with a message for a person (a page's console, the start-up report).
//
//   Result<std::string> folder = private_folder(path);
//   if (!folder) return folder.error();       // pass the failure up as it is
//   IXEL_TRY(write_file(*folder, bytes));     // the same, for a step whose value is not needed
//
// Result<void> is success or an Error; `return {};` is its success.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ixel {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::decay_t<T>, Error>, "a Result holds a value or an Error, not an Error value");

public:
    Result(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}
    // Anything a T is made from, as for T itself (`Result<json> r = "text";`).
    template <class U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, T> &&
                 !std::is_same_v<std::decay_t<U>, Error> && !std::is_same_v<std::decay_t<U>, Result>)
    Result(U&& value) : outcome_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Error error) : outcome_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return outcome_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(outcome_); }
    const T& value() const& { return std::get<0>(outcome_); }
    T&& value() && { return std::get<0>(std::move(outcome_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }

    template <class U>
    T value_or(U&& fallback) const& {
        return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

    const Error& error() const& { return std::get<1>(outcome_); }
    Error&& error() && { return std::get<1>(std::move(outcome_)); }

private:
    std::variant<T, Error> outcome_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    const Error& error() const& { return *error_; }
    Error&& error() && { return std::move(*error_); }

private:
    std::optional<Error> error_;
};

// A failure as an Error: `return fail("cannot read ", path);`
template <class... Parts>
Error fail(Parts&&... parts) {
    std::string message;
    (message.append(std::forward<Parts>(parts)), ...);
    return Error{std::move(message)};
}

}  // namespace ixel

// Ends the calling function with the failure of `expr` (any Result), which
// converts to the caller's own Result type; goes on when it succeeded.
#define IXEL_TRY(expr)                                                          \
    do {                                                                        \
        if (auto ixel_try_outcome_ = (expr); !ixel_try_outcome_)                \
            return ::ixel::Error{std::move(ixel_try_outcome_).error().message}; \
    } while (false)

// Declares `declaration` with the value of `expr` (any Result), or ends the
// calling function with its failure as IXEL_TRY does:
//   IXEL_TRY_ASSIGN(const std::string name, read_name(args));
#define IXEL_TRY_ASSIGN(declaration, expr) \
    IXEL_TRY_ASSIGN_AT_(IXEL_TRY_JOIN_(ixel_try_assigned_, __LINE__), declaration, expr)
#define IXEL_TRY_JOIN_(a, b) IXEL_TRY_JOIN2_(a, b)
#define IXEL_TRY_JOIN2_(a, b) a##b
#define IXEL_TRY_ASSIGN_AT_(outcome, declaration, expr)                     \
    auto outcome = (expr);                                                 \
    if (!outcome) return ::ixel::Error{std::move(outcome).error().message}; \
    declaration = std::move(outcome).value()
