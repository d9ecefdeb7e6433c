// The Python module bst_heights: the trees bst-heights measures, and the
// exact laws it sets them beside, as numpy arrays. Every argument is
// checked before any work (a ValueError, TypeError or MemoryError, never a
// crash), and the work runs without the GIL.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <tuple>

#include "study/cli/Cores.h"
#include "study/cli/Failure.h"
#include "study/cli/MemoryCheck.h"
#include "study/cli/ClockSeed.h"
#include "study/cli/Version.h"
#include "study/math/CostLaw.h"
#include "study/math/HeightLaw.h"
#include "study/sampling/ModelNames.h"

namespace py = pybind11;

namespace {

// The module's own refusal: a ValueError with `message`.
[[noreturn]] void refuse(const std::string& message) {
    throw py::value_error(message);
}

void checkRange(const char* name, std::int64_t value, std::int64_t lowest, std::int64_t highest) {
    if (value < lowest) {
        refuse(std::string(name) + " must be at least " + std::to_string(lowest) + ", not " + std::to_string(value));
    }
    if (value > highest) {
        refuse(std::string(name) + " must be at most " + std::to_string(highest) + ", not " + std::to_string(value));
    }
}

// A seed as Python gives it: None draws one (below 2^53, as the command
// line does), any other a whole number from 0 to 2^64 - 1.
std::uint64_t seedOf(const std::optional<py::int_>& seed) {
    if (!seed) {
        return clockSeed();
    }
    const unsigned long long value = PyLong_AsUnsignedLongLong(seed->ptr());
    if (PyErr_Occurred() != nullptr) {
        PyErr_Clear();
        refuse("seed must be a whole number from 0 to 2**64 - 1, not " + py::repr(*seed).cast<std::string>());
    }
    return value;
}

// What heights() measures, as the command line would describe it:
// --sizes n --trees trees --seed seed --keys keys --method method.
MeasurementPlan planOf(std::int64_t n, std::int64_t trees, const std::optional<py::int_>& seed,
                       const std::string& keys, const std::string& method, std::optional<std::int64_t> threads) {
    checkRange("n", n, 1, std::numeric_limits<std::int64_t>::max());
    checkRange("trees", trees, 1, 1'000'000'000);
    MeasurementPlan plan;
    Sampling& sampling = plan.sampling;
    sampling.sizes = {n};
    sampling.treesPerSize = trees;
    const std::optional<Keys> keyModel = keysNamed(keys);
    if (!keyModel) {
        refuse("keys must be 'dates' or 'permutation', not '" + keys + "'");
    }
    sampling.keys = *keyModel;
    const std::optional<Method> way = methodNamed(method);
    if (!way) {
        refuse("method must be 'passes' or 'split', not '" + method + "'");
    }
    sampling.method = *way;
    switch (sampling.method) {
        case Method::Passes:
            break;
        case Method::Split:
            if (sampling.keys != Keys::Permutation) {
                refuse("method 'split' needs keys='permutation': dates repeat and are drawn unevenly");
            }
            break;
    }
    if (threads) {
        checkRange("threads", *threads, 1, 1024);
    }
    sampling.threadsPerProcess = threads ? static_cast<unsigned>(*threads) : coresAvailable(Host{});
    plan.seed = seedOf(seed);
    try {
        checkMemory(plan);
    } catch (const Failure& failure) {
        PyErr_SetString(PyExc_MemoryError, failure.message.c_str());
        throw py::error_already_set();
    }
    return plan;
}

py::array_t<int> heights(std::int64_t n, std::int64_t trees, const std::optional<py::int_>& seed,
                         const std::string& keys, const std::string& method, std::optional<std::int64_t> threads) {
    const MeasurementPlan plan = planOf(n, trees, seed, keys, method, threads);
    py::array_t<int> result(static_cast<py::ssize_t>(trees));
    const std::span<int> out(result.mutable_data(), static_cast<std::size_t>(trees));
    try {
        const py::gil_scoped_release unlocked;
        Progress progress;
        measureEachHeight(plan, out, progress);
    } catch (const HeightMismatch& mismatch) {
        throw std::runtime_error("tree " + std::to_string(mismatch.tree) + " of size " + std::to_string(mismatch.size) +
                                 ": the height found, " + std::to_string(mismatch.found) +
                                 ", differs from the tree built by insertion, " + std::to_string(mismatch.built));
    }
    return result;
}

std::tuple<double, double, py::array_t<double>> law(std::int64_t n) {
    checkRange("n", n, 0, exactLawLimit);
    std::vector<HeightLaw> laws;
    {
        const py::gil_scoped_release unlocked;
        laws = exactHeightLaws({n});
    }
    const HeightLaw& found = laws.front();
    py::array_t<double> mass(static_cast<py::ssize_t>(found.mass.size()));
    std::copy(found.mass.begin(), found.mass.end(), mass.mutable_data());
    return {static_cast<double>(found.moments.mean), static_cast<double>(found.moments.sd), mass};
}

py::array_t<double> costLaw(std::int64_t n) {
    checkRange("n", n, 0, costLawLimit);
    std::vector<double> costs;
    {
        const py::gil_scoped_release unlocked;
        costs = expectedCosts(n);
    }
    py::array_t<double> result(static_cast<py::ssize_t>(costs.size()));
    std::copy(costs.begin(), costs.end(), result.mutable_data());
    return result;
}

}  // namespace

PYBIND11_MODULE(bst_heights, module) {
    using namespace pybind11::literals;
    module.doc() =
        "Heights of random binary search trees, as bst-heights measures them, and the exact laws beside them.";
    module.attr("__version__") = toolVersion();
    module.def("heights", &heights, "n"_a, "trees"_a, py::kw_only(), "seed"_a = py::none(), "keys"_a = "dates",
               "method"_a = "passes", "threads"_a = py::none(),
               "The heights (nodes on the longest path) of `trees` random trees of n keys, tree 0 first, as a\n"
               "numpy array: the very trees of `bst-heights --sizes n --trees trees --seed seed --keys keys\n"
               "--method method`. keys: 'dates' (n random dates, repeats dropped) or 'permutation' (1..n in\n"
               "random order); method: 'passes' or 'split' (permutation only, any n). seed: 0 to 2**64 - 1;\n"
               "None draws one (see new_seed). threads: by default the cores this process may use.");
    module.def("law", &law, "n"_a,
               "The exact law of the height of a random tree of n distinct keys (n up to 10**7): a tuple of\n"
               "E[H_n], its standard deviation and the array of P(H_n = h) for h = 0, 1, ...");
    module.def("cost_law", &costLaw, "n"_a,
               "The slow height's expected evaluations E[C_k] on a random tree of k keys, for k = 0..n (n up\n"
               "to 20000), as an array: cost_law(n)[n] is E[C_n].");
    module.def("new_seed", &clockSeed,
               "A seed drawn from the clock and the process id, below 2**53, as bst-heights draws its\n"
               "default seed: keep it to replay a measurement.");
}
