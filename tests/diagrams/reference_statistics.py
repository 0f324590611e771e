#!/usr/bin/env python3
"""Reference values for the statistics tests, from python's statistics
module, scipy.stats and numpy.polyfit.

Reads one JSON object on stdin:
    {"univar": [[values], ...], "numpy_moments": [[values], ...],
     "polyfit": [{"x": [...], "y": [...], "order": n}, ...]}
and prints {"univar": [{...}, ...], "numpy_moments": [{...}, ...],
"polyfit": [[c0, c1, ...], ...]}.

The skewness and kurtosis are the moment forms taken with the sample
standard deviation (divisor n - 1) and averaged over n; scipy's biased
moments use the population deviation, so they are rescaled by
((n - 1) / n) ** 1.5 and ((n - 1) / n) ** 2.
"""
import json
import statistics
import sys

import numpy
from scipy import stats


def univar(values):
    n = len(values)
    c = (n - 1) / n
    return {
        "population": n,
        "minimum": min(values),
        "maximum": max(values),
        "range": max(values) - min(values),
        "mean": statistics.fmean(values),
        "variance": statistics.variance(values),
        "std_dev": statistics.stdev(values),
        "median": statistics.median(values),
        "skewness": float(stats.skew(values, bias=True)) * c ** 1.5,
        "kurtosis": float(stats.kurtosis(values, fisher=False, bias=True)) * c ** 2 - 3,
    }


def numpy_moments(values):
    """numpy's figures in float64: the mean, the deviation with ddof 1
    and the moments of the deviations standardised by it."""
    x = numpy.asarray(values, dtype=numpy.float64)
    mean = x.mean()
    sd = x.std(ddof=1)
    z = (x - mean) / sd
    return {
        "mean": float(mean),
        "variance": float(x.var(ddof=1)),
        "std_dev": float(sd),
        "std_error": float(sd / numpy.sqrt(len(x))),
        "skewness": float(numpy.mean(z ** 3)),
        "kurtosis": float(numpy.mean(z ** 4) - 3),
    }


def main():
    request = json.load(sys.stdin)
    out = {
        "univar": [univar(v) for v in request.get("univar", [])],
        "numpy_moments": [numpy_moments(v) for v in request.get("numpy_moments", [])],
        # Ascending powers: the constant first.
        "polyfit": [list(numpy.polyfit(f["x"], f["y"], f["order"])[::-1]) for f in request.get("polyfit", [])],
    }
    json.dump(out, sys.stdout)


main()
