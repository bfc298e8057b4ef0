// The outcome of an operation on a folder target: its value, or the error that kept it from
// one. TargetStatus is the outcome of an operation that gives nothing back.
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "core/target/target_error.h"

namespace kovalt {

template <typename T>
class [[nodiscard]] TargetResult {
 public:
  TargetResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  TargetResult(TargetError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }

  // The value; only when Ok().
  T& Value() & { return std::get<0>(state_); }
  const T& Value() const& { return std::get<0>(state_); }
  T&& Value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }

  // The error; only when not Ok().
  const TargetError& Error() const& { return std::get<1>(state_); }
  TargetError&& Error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, TargetError> state_;
};

template <>
class [[nodiscard]] TargetResult<void> {
 public:
  TargetResult() = default;
  TargetResult(TargetError error) : error_(std::move(error)) {}

  bool Ok() const { return !error_.has_value(); }
  explicit operator bool() const { return Ok(); }

  // The error; only when not Ok().
  const TargetError& Error() const& { return *error_; }
  TargetError&& Error() && { return std::move(*error_); }

 private:
  std::optional<TargetError> error_;
};

using TargetStatus = TargetResult<void>;

}  // namespace kovalt
