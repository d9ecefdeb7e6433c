// The Python module bst_heights: the trees bst-heights measures, and the
// exact laws it sets them beside, as numpy arrays. Every argument is
// checked before any work (a ValueError, TypeError or MemoryError, never a
// crash), the work runs without the GIL, and Ctrl-C stops it.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "WholeNumber.h"
#include "study/math/CostLaw.h"
#include "study/math/Failure.h"
#include "study/math/HeightLaw.h"
#include "study/run/ClockSeed.h"
#include "study/run/Cores.h"
#include "study/run/MemoryCheck.h"
#include "help/Version.h"
#include "study/sampling/ModelNames.h"
#include "study/sampling/SamplingRules.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace study {
namespace {

// Raises `kind` with the whole of `message`: a typed NUL does not cut it
// short, as a C string would.
[[noreturn]] void throwPython(PyObject* kind, const std::string& message) {
    PyErr_SetObject(kind, py::str(message).ptr());
    throw py::error_already_set();
}

// The module's own refusal: a ValueError with `message`.
[[noreturn]] void refuse(const std::string& message) {
    throwPython(PyExc_ValueError, message);
}

// Runs `step`; a Failure it throws is raised as `kind`.
void raisingAs(PyObject* kind, const std::function<void()>& step) {
    try {
        step();
    } catch (const Failure& failure) {
        throwPython(kind, failure.message());
    }
}

// The tick of a long call, on the calling thread while the work runs
// without the GIL: about ten times a second in a measurement, once a level
// in a law's sweep. A pending signal's exception (KeyboardInterrupt, for
// Ctrl-C) is thrown from it, which stops the work; once the work has
// stopped, it is raised in Python.
void raiseSignals() {
    const py::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) {
        throw py::error_already_set();
    }
}

// Returns the number once it lies in lowest..highest, both included. The sign of beyond marks a
// number past one end or the other; value is compared only when that has not already settled the
// answer. The message quotes the number's text, since value cannot show such a number.
std::int64_t checkRange(const char* name, const WholeNumber& number, std::int64_t lowest, std::int64_t highest) {
    if (number.beyond < 0 || (number.beyond == 0 && number.value < lowest)) {
        refuse(std::string(name) + " must be at least " + std::to_string(lowest) + ", not " + number.text);
    }
    if (number.beyond > 0 || number.value > highest) {
        refuse(std::string(name) + " must be at most " + std::to_string(highest) + ", not " + number.text);
    }
    return number.value;
}

// A seed as Python gives it: None draws one (below 2^53, as the command
// line does), any other a whole number from 0 to 2^64 - 1.
std::uint64_t seedOf(const std::optional<py::int_>& seed) {
    // None is tested before any conversion, as there is no Python object to convert.
    if (!seed) {
        return clockSeed();
    }
    // A negative or too large number returns 2^64 - 1 and sets a Python error. That figure is also
    // a valid seed, so the error, not the value, tells the two apart.
    const unsigned long long value = PyLong_AsUnsignedLongLong(seed->ptr());
    // Python's bool is a kind of int, so True would otherwise pass as seed 1.
    if (PyBool_Check(seed->ptr()) || PyErr_Occurred() != nullptr) {
        // The conversion's own error must go before repr calls into Python again, and the
        // ValueError takes its place.
        PyErr_Clear();
        refuse("seed must be a whole number from 0 to 2**64 - 1, not " + py::repr(*seed).cast<std::string>());
    }
    return value;
}

// What heights() measures, as the command line would describe it:
// --sizes n --trees trees --seed seed --keys keys --method method.
MeasurementPlan planOf(const WholeNumber& n, const WholeNumber& trees, const std::optional<py::int_>& seed,
                       const std::string& keys, const std::string& method, const std::optional<WholeNumber>& threads) {
    MeasurementPlan plan;
    Sampling& sampling = plan.sampling;
    sampling.sizes = {checkRange("n", n, 1, std::numeric_limits<std::int64_t>::max())};
    sampling.treesPerSize = checkRange("trees", trees, 1, mostTreesPerSize);
    raisingAs(PyExc_ValueError, [&] {
        sampling.keys = readKeys(keys, pythonSpelling);
        sampling.method = readMethod(method, pythonSpelling);
        checkMethodTakesKeys(sampling.method, sampling.keys, pythonSpelling);
    });
    sampling.threadsPerProcess =
        threads ? static_cast<unsigned>(checkRange("threads", *threads, 1, mostThreads)) : coresAvailable(Host{});
    plan.seed = seedOf(seed);
    raisingAs(PyExc_MemoryError, [&] { checkMemory(plan); });
    return plan;
}

py::array_t<int> heights(const WholeNumber& n, const WholeNumber& trees, const std::optional<py::int_>& seed,
                         const std::string& keys, const std::string& method,
                         const std::optional<WholeNumber>& threads) {
    const MeasurementPlan plan = planOf(n, trees, seed, keys, method, threads);
    const auto count = static_cast<std::size_t>(plan.sampling.treesPerSize);
    py::array_t<int> result(static_cast<py::ssize_t>(count));
    const std::span<int> out(result.mutable_data(), count);
    std::optional<HeightMismatch> mismatch;
    {
        const py::gil_scoped_release unlocked;
        Progress progress;
        mismatch = measureEachHeight(plan, out, progress, raiseSignals);
    }
    if (mismatch) {
        throwPython(PyExc_RuntimeError, "tree " + std::to_string(mismatch->tree) + " of size " +
                                      std::to_string(mismatch->size) + ": the height found, " +
                                      std::to_string(mismatch->found) +
                                      ", differs from the tree built by insertion, " +
                                      std::to_string(mismatch->built));
    }
    return result;
}

// A copy of `values` as a numpy array, made by numpy in one call.
py::array_t<double> arrayOf(const std::vector<double>& values) {
    return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

std::tuple<double, double, py::array_t<double>> law(const WholeNumber& n) {
    const std::int64_t size = checkRange("n", n, 0, exactLawLimit);
    std::vector<HeightLaw> laws;
    {
        const py::gil_scoped_release unlocked;
        laws = exactHeightLaws({size}, [](int) { raiseSignals(); });
    }
    const HeightLaw& found = laws.front();
    return {static_cast<double>(found.moments.mean), static_cast<double>(found.moments.sd), arrayOf(found.mass)};
}

py::array_t<double> costLaw(const WholeNumber& n) {
    const std::int64_t size = checkRange("n", n, 0, costLawLimit);
    std::vector<double> costs;
    {
        const py::gil_scoped_release unlocked;
        costs = expectedCosts(size, [](int) { raiseSignals(); });
    }
    return arrayOf(costs);
}

// The docstrings, in numpy's layout; the limits are the laws' own (the
// trees' is written as Python writes it, and held to the rule here).
static_assert(mostTreesPerSize == 1'000'000'000, "heights' docstring says trees go up to 10**9");
// A std::string and not a plain literal, because the thread limit is joined in from its constant
// and so cannot drift from the check in planOf.
const std::string heightsDoc = R"(The heights of random binary search trees of n keys.

The very trees of ``bst-heights --sizes n --trees trees --seed seed --keys
keys --method method``, tree 0 first; heights count nodes (one key: 1).

Parameters
----------
n : int
    Keys per tree, 1 or more.
trees : int
    How many trees, 1 to 10**9.
seed : int or None, keyword only
    0 to 2**64 - 1; None draws one (see new_seed).
keys : {'dates', 'permutation'}, keyword only
    n random dates as the programs draw them (repeats dropped), or 1..n
    in random order.
method : {'passes', 'split'}, keyword only
    Heights read off the keys, or trees drawn by recursive splitting
    (keys='permutation' only, any n).
threads : int or None, keyword only
    1 to )" + std::to_string(mostThreads) + R"(; by default the cores this process may use.

Returns
-------
numpy.ndarray of int32
    trees heights, tree i at index i.

Raises
------
ValueError
    An argument out of range, or a method that does not take the keys.
TypeError
    An argument that is not a whole number (True and 2.0 are not).
MemoryError
    The trees would not fit in this machine's memory.
KeyboardInterrupt
    Ctrl-C: the workers are stopped within about a second.

Examples
--------
>>> import bst_heights
>>> bst_heights.heights(1000, 5, seed=1).shape
(5,)
)";

// What the two laws raise.
const std::string sweepRaises = R"(Raises
------
ValueError
    n out of range.
KeyboardInterrupt
    Ctrl-C: the sweep stops at its next level.
)";

// Objects of one file are initialized from top to bottom, so sweepRaises must stand above this
// text and the next one, which both join it in.
const std::string lawDoc = R"(The exact law of the height of a random tree of n distinct keys.

Parameters
----------
n : int
    0 to )" + std::to_string(exactLawLimit) + R"(; the time grows as n**1.2 (about 30 s at 10**6).

Returns
-------
mean : float
    E[H_n].
sd : float
    Its standard deviation.
mass : numpy.ndarray of float64
    P(H_n = h) at index h, summing to 1.

)" + sweepRaises + R"(
Examples
--------
>>> mean, sd, mass = bst_heights.law(10)
>>> round(mean, 4)
5.6411
)";

// Takes its upper limit from costLawLimit, the same constant that costLaw checks against.
const std::string costLawDoc = R"(The slow height's expected cost on random trees of 0..n keys.

Parameters
----------
n : int
    0 to )" + std::to_string(costLawLimit) + R"(.

Returns
-------
numpy.ndarray of float64
    E[C_k] at index k for k = 0..n: the evaluations the recomputing
    height makes, empty links included.

)" + sweepRaises + R"(
Examples
--------
>>> bst_heights.cost_law(1)[1]
2.0
)";

const std::string newSeedDoc = R"(A seed drawn from the clock and the process id, below 2**53.

As bst-heights draws its default seed: keep it to replay a measurement.

Returns
-------
int
)";

// numpy's C API is looked up on first use, in a function-local static: a
// second thread's first call waits on its guard holding the GIL while the
// first imports numpy, which needs the GIL. Looked up on import, under
// Python's import lock, no call waits on it.
void loadNumpy() {
    try {
        py::detail::npy_api::get();
    } catch (py::error_already_set& missing) {
        py::raise_from(missing, PyExc_ImportError,
                       "bst_heights returns numpy arrays and needs numpy (Debian: python3-numpy)");
        throw py::error_already_set();
    }
}

// pydoc calls a builtin bound to anything but a module "a method of" it,
// and inspect finds no signature in it: pybind11 binds each function to a
// capsule of its record. Each is published as a plain function that calls
// it, its signature made of the parameters pybind11 was given.
const char* const publisher = R"(
import inspect

def published(function, parameters):
    def call(*args, **kwargs):
        return function(*args, **kwargs)
    call.__name__ = call.__qualname__ = function.__name__
    call.__doc__ = function.__doc__
    call.__signature__ = inspect.Signature(parameters)
    return call
)";

// The parameters of `function` as inspect.Parameter values: the names,
// the keyword-only mark and the defaults it was defined with.
py::list parametersOf(const py::object& function, const py::module_& inspect) {
    const py::object parameter = inspect.attr("Parameter");
    const auto* record = py::capsule(function.attr("__self__")).get_pointer<py::detail::function_record>();
    py::list parameters;
    for (std::size_t i = 0; i < record->args.size(); ++i) {
        const py::detail::argument_record& argument = record->args[i];
        const char* kind = i < record->nargs_pos_only ? "POSITIONAL_ONLY"
                           : i < record->nargs_pos    ? "POSITIONAL_OR_KEYWORD"
                                                      : "KEYWORD_ONLY";
        const py::object value = argument.value ? py::reinterpret_borrow<py::object>(argument.value)
                                                : parameter.attr("empty");
        parameters.append(parameter(argument.name, parameter.attr(kind), "default"_a = value));
    }
    return parameters;
}

// Each function pybind11 defined in the module replaced by its published form.
void publish(py::module_& module) {
    const py::module_ builtins = py::module_::import("builtins");
    py::dict scope;
    builtins.attr("exec")(builtins.attr("compile")(publisher, "<bst_heights>", "exec"), scope);
    const py::module_ inspect = py::module_::import("inspect");
    // A copy: the module's own names are rebound on the way.
    for (const auto& [name, defined] : py::dict(module.attr("__dict__").attr("copy")())) {
        if (PyCFunction_Check(defined.ptr()) && py::isinstance<py::capsule>(defined.attr("__self__"))) {
            const auto function = py::reinterpret_borrow<py::object>(defined);
            py::object published = scope["published"](function, parametersOf(function, inspect));
            published.attr("__module__") = module.attr("__name__");
            module.attr(name) = published;
        }
    }
}

// The module's functions, documented.
void defineModule(py::module_& module) {
    loadNumpy();
    module.doc() =
        "Heights of random binary search trees, as bst-heights measures them, and the exact laws beside them.";
    module.attr("__version__") = help::version();
    // The signature is the published function's own, not a docstring's line.
    py::options options;
    options.disable_function_signatures();
    // The defaults of what is sampled are the command line's, Sampling's own.
    module.def("heights", &heights, "n"_a, "trees"_a, py::kw_only(), "seed"_a = py::none(),
               "keys"_a = nameOf(Sampling{}.keys), "method"_a = nameOf(Sampling{}.method), "threads"_a = py::none(),
               heightsDoc.c_str());
    module.def("law", &law, "n"_a, lawDoc.c_str());
    module.def("cost_law", &costLaw, "n"_a, costLawDoc.c_str());
    module.def("new_seed", &clockSeed, newSeedDoc.c_str());
    publish(module);
}

}  // namespace
}  // namespace study

// The name must match the extension file's own name, since Python looks for an init function built
// from it on import. The body only forwards to defineModule, which is reachable from this file
// alone.
PYBIND11_MODULE(bst_heights, module) {
    study::defineModule(module);
}
