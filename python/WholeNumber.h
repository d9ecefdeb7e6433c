#pragma once

// Whole numbers as Python passes them: an int, or anything that is one
// (numpy's integers), of any size, but never a bool (Python's or numpy's)
// or a float. A number
// past 64 bits is still taken, so that its range is refused with a
// ValueError that names it rather than a TypeError.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace study {

struct WholeNumber {
    std::int64_t value = 0;
    int beyond = 0;    // -1 below the 64-bit range, +1 above it, 0 within
    std::string text;  // as Python writes it
};

}  // namespace study

namespace pybind11::detail {

template <>
struct type_caster<study::WholeNumber> {
    PYBIND11_TYPE_CASTER(study::WholeNumber, const_name("int"));

    // numpy's bool is no int, yet it has __index__ as Python's has.
    static bool isBool(handle source) {
        return PyBool_Check(source.ptr()) || isinstance(source, module_::import("numpy").attr("bool_"));
    }

    bool load(handle source, bool) {
        if (isBool(source) || PyFloat_Check(source.ptr())) {
            return false;
        }
        const auto index = reinterpret_steal<object>(PyNumber_Index(source.ptr()));
        if (!index) {
            PyErr_Clear();
            return false;
        }
        value.value = PyLong_AsLongLongAndOverflow(index.ptr(), &value.beyond);
        value.text = str(index).cast<std::string>();
        return true;
    }

    static handle cast(const study::WholeNumber& number, return_value_policy, handle) {
        return PyLong_FromLongLong(number.value);
    }
};

}  // namespace pybind11::detail
