/*
 * Gives each object, new or copied, its own life token and next id.
 */
#include "engine/core/Object.h"

namespace eng {
namespace {
int nextInstanceId = 1;
}

Object::Object() : life_(std::make_shared<char>(0)), id_(nextInstanceId++) {}
Object::Object(const Object&) : life_(std::make_shared<char>(0)), id_(nextInstanceId++) {}

}  // namespace eng
