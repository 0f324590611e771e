"""Compares the symbols and atomic weights of our periodic table (lines of
number, symbol and weight, tab-separated, on standard input) with the
periodictable package: symbols exactly (Lw and Ha under their current
names), a weight in parentheses as a mass number within a few units of
the package's, any other weight rounded from the package's value to the
digits we show, or within 0.005 for the rows kept from older tables."""
import sys

import periodictable

CURRENT = {"Lw": "Lr", "Ha": "Db"}
OLDER_VALUES = {"C", "Fe"}


def main():
    problems = []
    rows = [line.rstrip("\n").split("\t") for line in sys.stdin if line.strip()]
    if len(rows) != 105:
        problems.append("%d rows" % len(rows))
    for number, symbol, weight in rows:
        element = periodictable.elements[int(number)]
        if CURRENT.get(symbol, symbol) != element.symbol:
            problems.append("%s: symbol %s, expected %s" % (number, symbol, element.symbol))
            continue
        if weight.startswith("("):
            if abs(int(weight.strip("()")) - element.mass) > 3:
                problems.append("%s: mass number %s, package %s" % (symbol, weight, element.mass))
            continue
        decimals = len(weight.split(".")[1]) if "." in weight else 0
        if symbol in OLDER_VALUES:
            if abs(float(weight) - element.mass) > 0.005:
                problems.append("%s: weight %s, package %s" % (symbol, weight, element.mass))
        elif ("%.*f" % (decimals, element.mass)) != ("%.*f" % (decimals, float(weight))):
            problems.append("%s: weight %s, package %s" % (symbol, weight, element.mass))
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


sys.exit(main())
