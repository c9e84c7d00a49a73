/*
 * Implements a box that owns its JSON value on the heap, with each constructor allocating one and
 * copies being deep.
 */
#include "engine/core/JsonBox.h"

#include <ostream>

#include <nlohmann/json.hpp>

namespace eng {

JsonBox::JsonBox() : value_(std::make_unique<Json>()) {}
JsonBox::JsonBox(const Json& value) : value_(std::make_unique<Json>(value)) {}
JsonBox::JsonBox(const JsonBox& other) : value_(std::make_unique<Json>(*other.value_)) {}
// A moved-from box holds null rather than nothing.
JsonBox::JsonBox(JsonBox&& other) : value_(std::make_unique<Json>(std::move(*other.value_))) {}
// Assigns into the existing allocation, so the pointer itself never changes.
JsonBox& JsonBox::operator=(const JsonBox& other) {
    *value_ = *other.value_;
    return *this;
}
// The source keeps its own allocation and is left holding null.
JsonBox& JsonBox::operator=(JsonBox&& other) noexcept {
    *value_ = std::move(*other.value_);
    return *this;
}
JsonBox::~JsonBox() = default;

bool JsonBox::is_null() const { return value_->is_null(); }

bool operator==(const JsonBox& a, const Json& b) { return *a == b; }
std::ostream& operator<<(std::ostream& out, const JsonBox& box) { return out << *box; }

}  // namespace eng
