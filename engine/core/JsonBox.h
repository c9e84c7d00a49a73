#pragma once
// One JSON value kept inside a class whose header must not pull the whole
// JSON library into every file that includes it (a clip event's argument,
// a sound recipe's numbers, a button binding's argument). A copyable box
// that always holds a value, null when nothing was set; read it through
// `*` and `->` where the JSON library is included.
#include <iosfwd>
#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace eng {

using Json = nlohmann::json;

class JsonBox {
public:
    JsonBox();
    JsonBox(const Json& value);   // NOLINT: a box stands for its value
    JsonBox(const JsonBox& other);
    JsonBox(JsonBox&& other);
    JsonBox& operator=(const JsonBox& other);
    JsonBox& operator=(JsonBox&& other) noexcept;
    ~JsonBox();

    const Json& operator*() const { return *value_; }
    Json& operator*() { return *value_; }
    const Json* operator->() const { return value_.get(); }
    Json* operator->() { return value_.get(); }
    bool is_null() const;

private:
    std::unique_ptr<Json> value_;   // never empty, so `*` is always safe
};

bool operator==(const JsonBox& a, const Json& b);
std::ostream& operator<<(std::ostream& out, const JsonBox& box);

}  // namespace eng
