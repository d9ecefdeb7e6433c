/*
 * Words the forecast for one slow experiment as two lines of text, its evaluations and then the
 * time they take.
 */
#include "study/report/Prediction.h"

#include "study/report/Format.h"

namespace study {

std::string slowExperimentPrediction(const SlowExperiment& experiment, double rate) {
    // Each line is formatted separately, as format cuts its result at 255 characters. Dividing by
    // `rate` needs it above 0.
    return format("E with n = %lld in the slow program: %d trees, about %.4g evaluations of the height "
                  "(E[C_n] = %.6g a tree)\n",
                  static_cast<long long>(experiment.size), experiment.trees, experiment.evaluations,
                  experiment.perTree) +
           format("recomputingHeight makes %.3g evaluations a second here (timed on random trees of %lld "
                  "keys): about %s\n",
                  rate, static_cast<long long>(timedSize(experiment.size)),
                  roughDuration(experiment.evaluations / rate).c_str());
}

}  // namespace study
