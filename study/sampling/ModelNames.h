#pragma once

#include <optional>
#include <string_view>

#include "study/sampling/Keys.h"
#include "study/sampling/Measurement.h"

namespace study {

// The names the key models and the methods go by: the same on the command
// line, in the CSV and in the Python module.
const char* nameOf(Keys keys);
const char* nameOf(Method method);

// The model or method of that name; none for any other text.
std::optional<Keys> keysNamed(std::string_view name);
std::optional<Method> methodNamed(std::string_view name);

}  // namespace study
