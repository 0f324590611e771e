/*
 * Kriges a water-level surface from scattered points and follows particles across it, working from
 * files in one folder. run_in_folder drives the run: it parses KT3D.par, reads the points, builds
 * a kriged_surface, evaluates it at each grid node, then tracks particles along its gradient and
 * writes the results and a log. build must succeed before the surface is evaluated, because it
 * stores the factored matrix and dual weights that the estimates use. The parsers report trouble
 * through an error string that the caller has to check before using the returned value.
 */
#include "hydrosurvey/kt3d_solver.h"
#include "platform/safe_file_write.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>

namespace fs = std::filesystem;

namespace kt3d {
namespace {

std::vector<std::string> text_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The blank-separated tokens of a line, up to a "\" comment.
std::vector<std::string> tokens_of(const std::string& line)
{
    std::istringstream in(line.substr(0, line.find('\\')));
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    return tokens;
}

// Accepts a token only when the whole of it is a finite number, so "12abc", "nan" and a leading
// plus sign are refused. from_chars ignores the locale. On a false return value may have changed
// already: "12abc" stores 12 first.
bool to_number(const std::string& token, double& value)
{
    const char* end = token.data() + token.size();
    const auto r = std::from_chars(token.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// Goes through double, so "100.0" and "1e2" count as whole numbers while "2.5" does not. The bound
// of 1e9 is tested before the cast, which would be undefined for a value outside int.
bool to_integer(const std::string& token, int& value)
{
    double d = 0;
    if (!to_number(token, d) || d != std::floor(d) || std::fabs(d) > 1e9) return false;
    value = static_cast<int>(d);
    return true;
}

// Reads the leading numbers of a line into the given places; the error
// names the line and what it should hold.
bool read_numbers(const std::vector<std::string>& tokens, std::initializer_list<double*> reals, std::string& error,
                  const std::string& where)
{
    size_t k = 0;
    for (double* r : reals) {
        if (k >= tokens.size() || !to_number(tokens[k], *r)) {
            error = where + ": number " + std::to_string(k + 1) + " is missing or not a number.";
            return false;
        }
        ++k;
    }
    return true;
}

bool read_integers(const std::vector<std::string>& tokens, size_t first, std::initializer_list<int*> ints,
                   std::string& error, const std::string& where)
{
    size_t k = first;
    for (int* v : ints) {
        if (k >= tokens.size() || !to_integer(tokens[k], *v)) {
            error = where + ": entry " + std::to_string(k + 1) + " is missing or not a whole number.";
            return false;
        }
        ++k;
    }
    return true;
}

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A file of the folder by name without regard to case; the name as given
// when none exists.
std::string folder_file(const std::string& folder, const std::string& name)
{
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (lower(e.path().filename().string()) == lower(name)) return e.path().string();
    return folder + name;
}

bool write_whole_file(const std::string& path, const std::string& text) { return write_file_safely(path, text).empty(); }

std::string format(const char* pattern, double a, double b, double c = 0)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

// Drift terms: 0 constant, 1 x, 2 y, 3 xx, 4 yy, 5 xy, 6 Q.
const char* const term_names[] = {"1", "x", "y", "xx", "yy", "xy", "Q"};

} // namespace

// Parses by position: each setting sits at a fixed offset from the start line, and lines not asked
// for here are skipped unread. The first failure sets error and returns what was read so far, so
// the result is complete only while error is empty.
parameters read_parameters(const std::string& text, std::string& error)
{
    parameters p;
    const std::vector<std::string> lines = text_lines(text);
    size_t start = 0;
    while (start < lines.size() && lines[start].rfind("START OF PARAMETERS", 0) != 0) ++start;
    if (start == lines.size()) {
        error = "KT3D.par has no line \"START OF PARAMETERS:\".";
        return p;
    }
    // entry(k): the tokens of the k-th line after the start line.
    size_t line_of = 0;
    // Offsets count from 0 at the line below the start line. An offset past the end of the file
    // gives no tokens, which the readers report as a missing entry.
    auto entry = [&](size_t k) -> std::vector<std::string> {
        line_of = start + 1 + k;
        return line_of < lines.size() ? tokens_of(lines[line_of]) : std::vector<std::string>{};
    };
    auto where = [&]() { return "KT3D.par line " + std::to_string(line_of + 1); };
    auto name_entry = [&](size_t k, std::string& name) {
        const std::vector<std::string> t = entry(k);
        if (t.empty()) {
            error = where() + ": a file name is missing.";
            return false;
        }
        name = t[0];
        return true;
    };
    int unused = 0;
    if (!name_entry(0, p.data_file)) return p;
    if (!read_integers(entry(1), 0, {&p.column_x, &p.column_y, &unused, &p.column_value}, error, where())) return p;
    if (!read_numbers(entry(2), {&p.trim_min, &p.trim_max}, error, where())) return p;
    if (!read_integers(entry(3), 0, {&p.option}, error, where())) return p;
    if (!name_entry(7, p.debug_file) || !name_entry(8, p.output_file)) return p;
    double nx = 0, ny = 0;
    if (!read_numbers(entry(9), {&nx, &p.xmn, &p.xsiz}, error, where())) return p;
    if (!read_numbers(entry(10), {&ny, &p.ymn, &p.ysiz}, error, where())) return p;
    // The counts are read as double so that a fraction is noticed and the product cannot overflow
    // before this test. The cap keeps nx * ny within int later on: 1000 x 1000 passes, while 10000
    // x 10000 is 1e8 and is refused.
    if (nx < 1 || ny < 1 || nx > 1e5 || ny > 1e5 || nx * ny > 5e7 || nx != std::floor(nx) || ny != std::floor(ny)) {
        error = "KT3D.par: the grid of " + format("%g x %g", nx, ny) + " nodes cannot be kriged.";
        return p;
    }
    p.nx = static_cast<int>(nx), p.ny = static_cast<int>(ny);
    if (!(p.xsiz > 0) || !(p.ysiz > 0)) {
        error = "KT3D.par: the grid spacing must be above 0.";
        return p;
    }
    if (!read_integers(entry(13), 0, {&p.ndmin, &p.ndmax}, error, where())) return p;
    {
        const std::vector<std::string> t = entry(17);
        if (!read_integers(t, 0, {&p.ktype}, error, where())) return p;
        if (t.size() > 1 && !to_number(t[1], p.skmean)) {
            error = where() + ": the simple kriging mean is not a number.";
            return p;
        }
    }
    {
        const std::vector<std::string> t = entry(18);
        for (size_t k = 0; k < p.drift.size(); ++k)
            if (k >= t.size() || !to_integer(t[k], p.drift[k])) {
                error = where() + ": ten drift switches (0 or 1) are expected.";
                return p;
            }
    }
    int nst = 0;
    {
        const std::vector<std::string> t = entry(22);
        if (!read_integers(t, 0, {&nst}, error, where())) return p;
        if (t.size() < 2 || !to_number(t[1], p.nugget)) {
            error = where() + ": the nugget effect is missing or not a number.";
            return p;
        }
        if (nst < 1 || nst > 4) {
            error = where() + ": 1 to 4 variogram structures are expected.";
            return p;
        }
    }
    // Each structure takes two lines, so structure s starts at offset 23 + 2 * s. With nst = 2 the
    // structures use offsets 23 to 26 and the tracking line that follows is at 27.
    for (int s = 0; s < nst; ++s) {
        variogram_structure v;
        const std::vector<std::string> t = entry(23 + 2 * s);
        if (!read_integers(t, 0, {&v.type}, error, where())) return p;
        std::vector<std::string> rest(t.begin() + 1, t.end());
        if (!read_numbers(rest, {&v.cc, &v.azimuth}, error, where())) return p;
        if (v.type < 1 || v.type > 3) {
            error = where() + ": variogram type " + std::to_string(v.type) +
                    " is not one of 1 (spherical), 2 (exponential) and 3 (Gaussian).";
            return p;
        }
        if (!read_numbers(entry(24 + 2 * s), {&v.a_hmax, &v.a_hmin}, error, where())) return p;
        if (!(v.a_hmax > 0) || !(v.a_hmin > 0)) {
            error = where() + ": the ranges must be above 0.";
            return p;
        }
        p.structures.push_back(v);
    }
    {
        // The line mixes whole and real numbers and is read in pieces: iback and steps at 0 and 1,
        // transmissivity, porosity and step size at 2 to 4, particles at 5, inner radius at 6,
        // circles at 7. The min with the size keeps the iterators valid on a short line, which
        // then fails as a missing number.
        const std::vector<std::string> t = entry(23 + 2 * nst);
        if (!read_integers(t, 0, {&p.iback, &p.steps}, error, where())) return p;
        std::vector<std::string> rest(t.begin() + std::min<size_t>(2, t.size()), t.end());
        if (!read_numbers(rest, {&p.transmissivity, &p.porosity, &p.step_size}, error, where())) return p;
        if (!read_integers(t, 5, {&p.particles}, error, where())) return p;
        rest.assign(t.begin() + std::min<size_t>(6, t.size()), t.end());
        if (!read_numbers(rest, {&p.inner_radius}, error, where())) return p;
        if (!read_integers(t, 7, {&p.circles}, error, where())) return p;
    }
    return p;
}

std::vector<point> read_data_points(const std::string& text, const parameters& p, std::string& error)
{
    std::vector<point> points;
    const std::vector<std::string> lines = text_lines(text);
    int columns = 0;
    if (lines.size() < 2 || !to_integer(tokens_of(lines[1]).empty() ? "" : tokens_of(lines[1])[0], columns) ||
        columns < 1 || columns > 1000) {
        error = "The data file does not give its column count on its second line.";
        return points;
    }
    const int needed = std::max({p.column_x, p.column_y, p.column_value});
    if (std::min({p.column_x, p.column_y, p.column_value}) < 1 || needed > columns) {
        error = "The data file has " + std::to_string(columns) + " columns; the parameter file asks for column " +
                std::to_string(needed) + ".";
        return points;
    }
    for (size_t k = 2 + static_cast<size_t>(columns); k < lines.size(); ++k) {
        const std::vector<std::string> t = tokens_of(lines[k]);
        if (t.empty()) continue;
        point pt;
        if (static_cast<int>(t.size()) < needed || !to_number(t[p.column_x - 1], pt.x) ||
            !to_number(t[p.column_y - 1], pt.y) || !to_number(t[p.column_value - 1], pt.value)) {
            error = "Line " + std::to_string(k + 1) + " of the data file does not hold " + std::to_string(needed) +
                    " numbers: \"" + lines[k].substr(0, 80) + "\".";
            return {};
        }
        // The lower trim limit is inclusive and the upper one exclusive: with -100 and 100, a
        // value of -100 stays and 100 goes. Trimming a point is not an error.
        if (pt.value >= p.trim_min && pt.value < p.trim_max) points.push_back(pt);
    }
    return points;
}

// The count on the first line decides how many points are taken: later lines are ignored, while
// too few are an error. With columns = 2 the value is not read; 3 reads it too. columns must be at
// least 2, because t[0] and t[1] are used after the size test.
std::vector<point> read_counted_points(const std::string& text, int columns, std::string& error)
{
    std::vector<point> points;
    const std::vector<std::string> lines = text_lines(text);
    int count = 0;
    if (lines.empty() || tokens_of(lines[0]).empty() || !to_integer(tokens_of(lines[0])[0], count) || count < 0) {
        error = "The first line does not give the number of points.";
        return points;
    }
    for (size_t k = 1; k < lines.size() && static_cast<int>(points.size()) < count; ++k) {
        const std::vector<std::string> t = tokens_of(lines[k]);
        if (t.empty()) continue;
        point pt;
        if (static_cast<int>(t.size()) < columns || !to_number(t[0], pt.x) || !to_number(t[1], pt.y) ||
            (columns > 2 && !to_number(t[2], pt.value))) {
            error = "Line " + std::to_string(k + 1) + " does not hold " + std::to_string(columns) + " numbers: \"" +
                    lines[k].substr(0, 80) + "\".";
            return {};
        }
        points.push_back(pt);
    }
    if (static_cast<int>(points.size()) < count) {
        error = "The file ends after " + std::to_string(points.size()) + " of its " + std::to_string(count) +
                " points.";
        return {};
    }
    return points;
}

// ---- kriging ----

double kriged_surface::covariance(double dx, double dy) const
{
    double c = 0;
    // The nugget counts only at zero distance, taken as within 1e-10 of the data's extent. build
    // merges points by the same tolerance, so two separate data points do not share it.
    if (dx * dx + dy * dy <= 1e-20 * scale_ * scale_) c += p_.nugget;
    for (const variogram_structure& s : p_.structures) {
        // The azimuth turns clockwise from the y axis: at 90 degrees major equals dx and minor
        // equals -dy. Dividing by the two ranges turns the ellipse into a unit circle, so h = 1 is
        // its edge.
        const double az = s.azimuth * M_PI / 180;
        const double major = dx * std::sin(az) + dy * std::cos(az);
        const double minor = dx * std::cos(az) - dy * std::sin(az);
        const double h = std::hypot(major / s.a_hmax, minor / s.a_hmin);
        double gamma = 1;
        // The factor 3 brings the exponential and Gaussian forms to 1 - exp(-3), about 95 % of the
        // sill, at h = 1, where the spherical form reaches it exactly. The default case is the
        // Gaussian, type 3; read_parameters admits just 1 to 3.
        switch (s.type) {
        case 1: gamma = h < 1 ? 1.5 * h - 0.5 * h * h * h : 1; break;
        case 2: gamma = 1 - std::exp(-3 * h); break;
        default: gamma = 1 - std::exp(-3 * h * h); break;
        }
        c += s.cc * (1 - gamma);
    }
    return c;
}

// Coordinates are centred and divided by the data's extent so that the polynomial terms stay small
// near the data; a raw coordinate of 500000 would square to 2.5e11 and upset the pivoting. f needs
// room for m_ values.
void kriged_surface::drift_values(double x, double y, double* f) const
{
    const double u = (x - xc_) / scale_, v = (y - yc_) / scale_;
    for (int k = 0; k < m_; ++k) {
        switch (terms_[k]) {
        case 0: f[k] = 1; break;
        case 1: f[k] = u; break;
        case 2: f[k] = v; break;
        case 3: f[k] = u * u; break;
        case 4: f[k] = v * v; break;
        case 5: f[k] = u * v; break;
        default: {
            double q = 0;
            for (const point& w : pumping_) {
                const double r = std::max(std::hypot(x - w.x, y - w.y) / scale_, 1e-9);
                q += w.value * std::log(r);
            }
            f[k] = q;
        }
        }
    }
}

// The order of the steps matters: covariance and drift_values read p_, scale_, the centre, terms_
// and pumping_, so these are set before the matrix is filled. A non-empty return is the reason for
// failure and means the surface must not be evaluated.
std::string kriged_surface::build(const parameters& p, const std::vector<point>& data,
                                  const std::vector<point>& pumping)
{
    p_ = p;
    pumping_ = pumping;
    if (p.ktype != 0 && p.ktype != 1) return "Kriging type " + std::to_string(p.ktype) + " is not supported (0 or 1).";
    // Points sharing a location are averaged: the system would be singular.
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const point& d : data) {
        xmin = std::min(xmin, d.x), xmax = std::max(xmax, d.x);
        ymin = std::min(ymin, d.y), ymax = std::max(ymax, d.y);
    }
    scale_ = data.empty() ? 1 : std::hypot(xmax - xmin, ymax - ymin);
    if (!(scale_ > 0)) scale_ = 1;
    xc_ = (xmin + xmax) / 2, yc_ = (ymin + ymax) / 2;
    data_.clear();
    std::vector<int> counts;
    merged_points = 0;
    for (const point& d : data) {
        size_t k = 0;
        while (k < data_.size() && std::hypot(data_[k].x - d.x, data_[k].y - d.y) > 1e-10 * scale_) ++k;
        if (k == data_.size()) {
            data_.push_back(d);
            counts.push_back(1);
        } else {
            // A running mean: 10, 12 and 14 at one spot give 10, then (10 * 1 + 12) / 2 = 11, then
            // (11 * 2 + 14) / 3 = 12. The coordinates of the first point are kept.
            data_[k].value = (data_[k].value * counts[k] + d.value) / (counts[k] + 1);
            ++counts[k];
            ++merged_points;
        }
    }
    terms_.clear();
    drift_names.clear();
    // Simple kriging gets no drift, not even the constant, because its mean is given. Ordinary
    // kriging puts the constant first; switches 0, 1, 3, 4 and 6 add x, y, xx, yy and xy, and
    // switch 9 adds Q. The remaining switches have no effect here.
    if (p.ktype == 1) {
        terms_.push_back(0);
        const int flags[] = {p.drift[0], p.drift[1], p.drift[3], p.drift[4], p.drift[6]};
        for (int k = 0; k < 5; ++k)
            if (flags[k] == 1) terms_.push_back(k + 1);
        // With all rates at 0 the Q term would be a column of zeros and make the system singular,
        // so it is left out.
        bool any_rate = false;
        for (const point& w : pumping_) any_rate = any_rate || w.value != 0;
        if (p.drift[9] == 1 && any_rate) terms_.push_back(6);
    }
    for (size_t k = 1; k < terms_.size(); ++k) drift_names.push_back(term_names[terms_[k]]);
    n_ = static_cast<int>(data_.size());
    m_ = static_cast<int>(terms_.size());
    if (n_ <= m_ || n_ < 1)
        return "The kriging needs more than " + std::to_string(m_) + " water-level points at distinct locations; " +
               std::to_string(n_) + " were read.";
    c0_ = p.nugget;
    for (const variogram_structure& s : p.structures) c0_ += s.cc;
    const int size = n_ + m_;
    // Stored row by row: covariances in the top left n_ by n_ block, drift values mirrored beside
    // and below it, zeros in the last m_ by m_ block. Those zeros on the diagonal are why the
    // factoring has to exchange rows.
    lu_.assign(static_cast<size_t>(size) * size, 0);
    std::vector<double> f(m_);
    for (int i = 0; i < n_; ++i) {
        for (int j = 0; j < n_; ++j)
            lu_[static_cast<size_t>(i) * size + j] = covariance(data_[i].x - data_[j].x, data_[i].y - data_[j].y);
        drift_values(data_[i].x, data_[i].y, f.data());
        for (int k = 0; k < m_; ++k) {
            lu_[static_cast<size_t>(i) * size + n_ + k] = f[k];
            lu_[static_cast<size_t>(n_ + k) * size + i] = f[k];
        }
    }
    // LU with partial pivoting.
    double largest = 0;
    for (double a : lu_) largest = std::max(largest, std::fabs(a));
    pivot_.resize(size);
    for (int c = 0; c < size; ++c) {
        int best = c;
        for (int r = c + 1; r < size; ++r)
            if (std::fabs(lu_[static_cast<size_t>(r) * size + c]) > std::fabs(lu_[static_cast<size_t>(best) * size + c]))
                best = r;
        pivot_[c] = best;
        if (std::fabs(lu_[static_cast<size_t>(best) * size + c]) <= 1e-13 * largest)
            return "The kriging system is singular: the points cannot carry the drift terms (for instance points on "
                   "one line with drifts in x and y), or the variogram has no sill.";
        // Whole rows are exchanged, including the multipliers already stored left of column c.
        // solve relies on this when it applies all interchanges before the substitution.
        if (best != c)
            for (int k = 0; k < size; ++k)
                std::swap(lu_[static_cast<size_t>(c) * size + k], lu_[static_cast<size_t>(best) * size + k]);
        const double d = lu_[static_cast<size_t>(c) * size + c];
        for (int r = c + 1; r < size; ++r) {
            double& l = lu_[static_cast<size_t>(r) * size + c];
            l /= d;
            if (l == 0) continue;
            for (int k = c + 1; k < size; ++k) lu_[static_cast<size_t>(r) * size + k] -= l * lu_[static_cast<size_t>(c) * size + k];
        }
    }
    // Solving once with the data values on the right, and 0 in the drift rows, gives weights that
    // do not depend on the target. estimate can then work with plain sums instead of a solve per
    // call.
    dual_.assign(size, 0);
    for (int i = 0; i < n_; ++i) dual_[i] = data_[i].value - (p.ktype == 0 ? p.skmean : 0);
    solve(dual_);
    return {};
}

// Works in place: b enters as the right side, leaves as the solution and must hold n_ + m_ values.
// L has an implied diagonal of 1, so only the back substitution divides.
void kriged_surface::solve(std::vector<double>& b) const
{
    const int size = n_ + m_;
    // The row interchanges of the factoring, in their order, then L and U.
    for (int c = 0; c < size; ++c) std::swap(b[c], b[pivot_[c]]);
    for (int c = 0; c < size; ++c)
        for (int r = c + 1; r < size; ++r) b[r] -= lu_[static_cast<size_t>(r) * size + c] * b[c];
    for (int r = size - 1; r >= 0; --r) {
        double s = b[r];
        for (int k = r + 1; k < size; ++k) s -= lu_[static_cast<size_t>(r) * size + k] * b[k];
        b[r] = s / lu_[static_cast<size_t>(r) * size + r];
    }
}

// Uses the dual weights from build and gives the same value as estimate_and_variance apart from
// rounding. Tracking depends on this cheaper form, since each gradient takes four estimates.
double kriged_surface::estimate(double x, double y) const
{
    double z = p_.ktype == 0 ? p_.skmean : 0;
    for (int i = 0; i < n_; ++i) z += dual_[i] * covariance(x - data_[i].x, y - data_[i].y);
    std::vector<double> f(m_);
    drift_values(x, y, f.data());
    for (int k = 0; k < m_; ++k) z += dual_[n_ + k] * f[k];
    return z;
}

// Solves for the weights of this one target, which the variance needs; the last m_ entries are the
// Lagrange multipliers of the drift and enter the variance too. At a data point rhs equals that
// point's matrix column, so its weight is 1 and the others are 0: the data value comes back with
// variance c0_ - c0_ = 0, apart from rounding.
void kriged_surface::estimate_and_variance(double x, double y, double& value, double& variance) const
{
    std::vector<double> w(n_ + m_), rhs(n_ + m_);
    for (int i = 0; i < n_; ++i) rhs[i] = covariance(data_[i].x - x, data_[i].y - y);
    drift_values(x, y, rhs.data() + n_);
    w = rhs;
    solve(w);
    value = p_.ktype == 0 ? p_.skmean : 0;
    variance = c0_;
    for (int i = 0; i < n_ + m_; ++i) {
        if (i < n_) value += w[i] * (data_[i].value - (p_.ktype == 0 ? p_.skmean : 0));
        variance -= w[i] * rhs[i];
    }
}

void kriged_surface::gradient(double x, double y, double& gx, double& gy) const
{
    // The step follows the data's extent, so an extent of 500 gives 0.0005 on either side.
    const double h = 1e-6 * scale_;
    gx = (estimate(x + h, y) - estimate(x - h, y)) / (2 * h);
    gy = (estimate(x, y + h) - estimate(x, y - h)) / (2 * h);
}

// ---- particle tracks ----

std::vector<std::vector<track_point>> track_particles(const kriged_surface& surface, const parameters& p,
                                                      const std::vector<point>& pumping,
                                                      const std::vector<point>& starts)
{
    // A particle count of -1 selects the given start points. Otherwise they are replaced by rings
    // around each pumping point, and a count of 0 leaves nothing to track.
    std::vector<point> from = starts;
    if (p.particles != -1) {
        from.clear();
        for (const point& w : pumping) {
            if (p.particles < 1) break;
            if (!(p.inner_radius > 0)) {
                from.push_back(w);
                continue;
            }
            for (int c = 1; c <= std::max(p.circles, 1); ++c)
                for (int k = 0; k < p.particles; ++k) {
                    // Angles run clockwise from the y axis: with 8 particles and radius 10, k = 0
                    // lies at (x, y + 10) and k = 2 at (x + 10, y). Circle c has c times the inner
                    // radius.
                    const double a = 2 * M_PI * k / p.particles, r = c * p.inner_radius;
                    from.push_back({w.x + r * std::sin(a), w.y + r * std::cos(a), 0});
                }
        }
    }
    // The limits are the outermost nodes: xmn = 5, xsiz = 10 and nx = 50 give 5 to 495.
    const double x0 = p.xmn, x1 = p.xmn + (p.nx - 1) * p.xsiz;
    const double y0 = p.ymn, y1 = p.ymn + (p.ny - 1) * p.ysiz;
    auto inside = [&](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
    // Forward particles move with the flow (down the gradient), backward
    // ones against it.
    const double sign = p.iback == 2 ? -1 : 1;
    // Speed is k times the gradient: 1000 / 0.25 = 4000, so a gradient of 0.001 gives 4 and a step
    // of 10 takes 2.5 in time. run_in_folder has refused a porosity or transmissivity not above 0,
    // on which this and dt rely.
    const double k = p.transmissivity / p.porosity;
    const double h = p.step_size;
    std::vector<std::vector<track_point>> tracks;
    for (const point& s : from) {
        std::vector<track_point> track{{s.x, s.y, 0}};
        double x = s.x, y = s.y, t = 0;
        // Each step covers the fixed length h and only its time varies. A start outside the grid
        // still yields a track, holding just the start.
        for (int step = 0; step < p.steps && inside(x, y) && h > 0; ++step) {
            double gx, gy;
            surface.gradient(x, y, gx, gy);
            double g = std::hypot(gx, gy);
            if (!(g > 1e-12)) break;
            // A midpoint step: half a step along the direction at the start finds a trial point,
            // and the direction there carries the full step. This follows a curved path more
            // closely than one full step from the start; dt also uses the midpoint gradient.
            const double mx = x + 0.5 * h * sign * gx / g, my = y + 0.5 * h * sign * gy / g;
            surface.gradient(mx, my, gx, gy);
            g = std::hypot(gx, gy);
            if (!(g > 1e-12)) break;
            const double nx = x + h * sign * gx / g, ny = y + h * sign * gy / g;
            if (!inside(nx, ny)) break;
            const double dt = h / (k * g);
            if (!(dt > 0) || !std::isfinite(t + dt)) break;
            x = nx, y = ny, t += dt;
            track.push_back({x, y, t});
            bool captured = false;
            // iback 2 is the forward direction. Such a particle ends within one step length of a
            // pumping point, where further steps could jump across it and back. The capturing
            // position is already in the track.
            if (p.iback == 2)
                for (const point& w : pumping) captured = captured || std::hypot(x - w.x, y - w.y) < h;
            if (captured) break;
        }
        tracks.push_back(std::move(track));
    }
    return tracks;
}

// ---- the run ----

int run_in_folder(const std::string& given)
{
    std::string folder = given;
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string log = "KT3D_L1_APP: kriging in " + folder + "\r\n";
    auto fail = [&](const std::string& why) {
        log += "Failed: " + why + "\r\n";
        write_whole_file(folder_file(folder, "screen.out"), log);
        return 1;
    };
    std::string text, error;
    if (!read_whole_file(folder_file(folder, "KT3D.par"), text)) return fail("KT3D.par cannot be read.");
    const parameters p = read_parameters(text, error);
    if (!error.empty()) return fail(error);
    if (p.option != 0) return fail("Only kriging on a grid (option 0) is done.");
    if (!(p.porosity > 0)) return fail("The porosity must be above 0.");
    if (!(p.transmissivity > 0)) return fail("The transmissivity must be above 0.");
    if (!read_whole_file(folder_file(folder, p.data_file), text)) return fail(p.data_file + " cannot be read.");
    const std::vector<point> data = read_data_points(text, p, error);
    if (!error.empty()) return fail(p.data_file + ": " + error);
    std::vector<point> pumping, starts;
    // Q.dat is optional: when it cannot be read the run goes on without pumping points, but once
    // read it must be valid. Start points, by contrast, are required when particles is -1.
    if (read_whole_file(folder_file(folder, "Q.dat"), text)) {
        pumping = read_counted_points(text, 3, error);
        if (!error.empty()) return fail("Q.dat: " + error);
    }
    if (p.particles == -1) {
        if (!read_whole_file(folder_file(folder, "ptrack.in"), text))
            return fail("Forward tracking from start points needs ptrack.in.");
        starts = read_counted_points(text, 2, error);
        if (!error.empty()) return fail("ptrack.in: " + error);
    }
    log += std::to_string(data.size()) + " water-level points, " + std::to_string(pumping.size()) +
           " pumping points.\r\n";
    kriged_surface surface;
    error = surface.build(p, data, pumping);
    if (!error.empty()) return fail(error);
    if (surface.merged_points > 0)
        log += std::to_string(surface.merged_points) + " points at the location of an earlier one were averaged.\r\n";
    std::string drift;
    for (const std::string& d : surface.drift_names) drift += " " + d;
    log += std::string(p.ktype == 0 ? "Simple" : "Ordinary") + " kriging over all points, drift terms:" +
           (drift.empty() ? " none" : drift) + ".\r\n";
    if (p.ndmax < static_cast<int>(data.size()))
        log += "The search limit of " + std::to_string(p.ndmax) + " points is not used: every point takes part.\r\n";

    std::string out = "KT3D_L1_APP kriged water levels\r\n2\r\nEstimate\r\nEstimationVariance\r\n";
    out.reserve(out.size() + static_cast<size_t>(p.nx) * p.ny * 36);
    for (int j = 0; j < p.ny; ++j)
        for (int i = 0; i < p.nx; ++i) {
            double value, variance;
            surface.estimate_and_variance(p.xmn + i * p.xsiz, p.ymn + j * p.ysiz, value, variance);
            // Rounding can leave the variance at a data point slightly below 0, so it is raised to
            // 0.
            out += format("%.10g %.10g\r\n", value, std::max(variance, 0.0));
        }
    log += "Kriged " + std::to_string(p.nx * p.ny) + " nodes.\r\n";

    const auto tracks = track_particles(surface, p, pumping, starts);
    std::string track_text;
    size_t positions = 0;
    // Tracks follow one another without a separator; a new one shows by its time starting at 0
    // again.
    for (const auto& track : tracks)
        for (const track_point& t : track) {
            track_text += format("%.6f %.6f %.6f\r\n", t.x, t.y, t.time);
            ++positions;
        }
    std::string debug = "Drift terms:" + (drift.empty() ? std::string(" none") : drift) + "\r\n";
    if (!write_whole_file(folder + p.debug_file, debug)) log += "The debugging file cannot be written.\r\n";
    // Written only when there are tracks, since the command takes a missing ptrack.out as a run
    // without them. A failure here ends the run before the kriged grid is written.
    if (!tracks.empty() && !write_whole_file(folder + "ptrack.out", track_text))
        return fail("ptrack.out cannot be written.");
    log += tracks.empty() ? "No particle to track.\r\n"
                          : std::to_string(tracks.size()) + " particles tracked, " + std::to_string(positions) +
                                " positions.\r\n";
    if (!write_whole_file(folder + p.output_file, out)) return fail(p.output_file + " cannot be written.");
    log += "Done.\r\n";
    write_whole_file(folder + "screen.out", log);
    return 0;
}

} // namespace kt3d
