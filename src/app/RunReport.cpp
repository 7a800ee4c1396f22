/*
 * Turns a batch's runs.csv and the replays it names into report.html and report.png. Data goes one
 * way: readRuns parses the rows, figuresOf sums them per level, chartsOf turns the sums into Chart
 * descriptions, and drawChart lays each one out on a Canvas. That layout code serves both outputs,
 * as SvgCanvas appends markup where PictureCanvas draws into a picture. writeRunReport runs the
 * steps in order and stops with a message when reading or writing fails.
 */
#include "app/RunReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "app/Replay.h"
#include "platform/files.h"
#include "platform/picture.h"

namespace app {
namespace {
namespace fs = std::filesystem;
using engine::Color;
using L = ReportLayout;

// ---- The batch's figures ------------------------------------------------------------

struct RunRow {
    int level = 0;
    int seed = 0;
    std::string result;
    double gameSeconds = 0;
    double nearMisses = 0;
    double currency = 0;
    double score = 0;
    // Empty when the column is missing or its field is blank, which is not the same as a measured
    // 0.
    std::optional<double> p50, p95, p99;
    // Path relative to the batch's folder; empty when the row names no replay.
    std::string replay;
};

/// The fields of one CSV line (quoted fields may hold commas and doubled quotes).
std::vector<std::string> csvFields(const std::string& line) {
    // Begins with one empty field, so "a," gives two fields and an empty line gives one.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one: "say ""hi"", now" is a single field
            // with its comma kept. The extra ++i steps over the second quote, which would
            // otherwise close the field.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') out.back() += '"', ++i;
            else if (c == '"') quoted = false;
            else out.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else if (c != '\r') {
            // Carriage returns outside quotes are dropped, so the last column's name still matches
            // in a file with CRLF line ends.
            out.back() += c;
        }
    }
    return out;
}

// A line with the wrong number of fields or a bad required number ends the reading with `error`
// set, rather than giving figures for part of a batch. Columns are found by their header names, so
// their order is free and further ones do no harm. Lines are split before quotes are looked at, so
// a quoted field must not hold a line break.
std::optional<std::vector<RunRow>> readRuns(const fs::path& csvPath, std::string& error) {
    std::ifstream in(csvPath);
    if (!in) {
        error = "cannot open " + csvPath.string() + " (run a --batch with --out to that folder first)";
        return std::nullopt;
    }
    std::string line;
    if (!std::getline(in, line)) {
        error = csvPath.string() + " is empty";
        return std::nullopt;
    }
    const std::vector<std::string> header = csvFields(line);
    auto column = [&](const char* name) -> int {
        auto it = std::find(header.begin(), header.end(), name);
        return it == header.end() ? -1 : static_cast<int>(it - header.begin());
    };
    const int cLevel = column("level"), cSeed = column("seed"), cResult = column("result"), cTime = column("gameSeconds"),
              cNear = column("nearMisses"), cMoney = column("Currency"), cScore = column("score"),
              c50 = column("frameP50Ms"), c95 = column("frameP95Ms"), c99 = column("frameP99Ms"), cReplay = column("replay");
    // The frame time and replay columns are left out of this check: they may be -1, and their
    // fields then stay empty.
    for (int c : {cLevel, cSeed, cResult, cTime, cNear, cMoney, cScore})
        if (c < 0) {
            error = csvPath.string() + " line 1 lacks one of the columns level, seed, result, gameSeconds, nearMisses, "
                    "Currency, score";
            return std::nullopt;
        }
    std::vector<RunRow> rows;
    for (int lineNumber = 2; std::getline(in, line); ++lineNumber) {
        if (line.empty()) continue;
        const std::vector<std::string> f = csvFields(line);
        // With this settled, the code below can index `f` by header position without testing each
        // access.
        if (f.size() != header.size()) {
            error = csvPath.string() + " line " + std::to_string(lineNumber) + " has " + std::to_string(f.size()) +
                    " fields, the header " + std::to_string(header.size());
            return std::nullopt;
        }
        auto num = [&](int c, const char* name) -> double {
            char* end = nullptr;
            const double v = std::strtod(f[static_cast<size_t>(c)].c_str(), &end);
            // strtod stops at the first character it cannot use, so *end tells "12x" from "12". An
            // empty field would otherwise pass as 0, and "inf" or "nan", which strtod accepts,
            // would spoil the sums of a whole level.
            if (f[static_cast<size_t>(c)].empty() || *end != '\0' || !std::isfinite(v))
                throw std::runtime_error(csvPath.string() + " line " + std::to_string(lineNumber) + ": " + name +
                                         " is not a number");
            return v;
        };
        auto optional = [&](int c) -> std::optional<double> {
            if (c < 0 || f[static_cast<size_t>(c)].empty()) return std::nullopt;
            return std::strtod(f[static_cast<size_t>(c)].c_str(), nullptr);
        };
        // num throws to leave the row from inside a lambda; the catch turns that back into the
        // error string the caller expects.
        try {
            RunRow r;
            r.level = static_cast<int>(num(cLevel, "level"));
            r.seed = static_cast<int>(num(cSeed, "seed"));
            r.result = f[static_cast<size_t>(cResult)];
            r.gameSeconds = num(cTime, "gameSeconds");
            r.nearMisses = num(cNear, "nearMisses");
            r.currency = num(cMoney, "Currency");
            r.score = num(cScore, "score");
            r.p50 = optional(c50);
            r.p95 = optional(c95);
            r.p99 = optional(c99);
            if (cReplay >= 0) r.replay = f[static_cast<size_t>(cReplay)];
            rows.push_back(std::move(r));
        } catch (const std::runtime_error& e) {
            error = e.what();
            return std::nullopt;
        }
    }
    return rows;
}

// Holds sums over a level's runs, not means; chartsOf and pageOf do the dividing. The percentiles
// are summed over the `timed` runs only, so `timed` and not `runs` is their divisor.
struct LevelFigures {
    int level = 0;
    int runs = 0, won = 0, lost = 0, other = 0;
    double seconds = 0, nearMisses = 0, money = 0, score = 0;
    int timed = 0;
    double p50 = 0, p95 = 0, p99 = 0;
    std::vector<std::pair<double, double>> speed;  // game s, km/h of its first run's replay
    // The seed `speed` was taken from; it has no meaning while `speed` is empty.
    int speedSeed = 0;
};

/// Speed from the replay's poses, over a second around each half second.
std::vector<std::pair<double, double>> speedOf(const Replay& r) {
    std::vector<std::pair<double, double>> out;
    // Poses 0.1 s apart make this 5, so each point compares poses 10 apart and the next point
    // stands 5 poses on. A run needs at least 11 poses to give a point.
    const size_t half = static_cast<size_t>(std::lround(0.5 / Replay::kPoseInterval));
    for (size_t i = half; i + half < r.poses.size(); i += half) {
        const Replay::Pose &a = r.poses[i - half], &b = r.poses[i + half];
        // Height is left out, so this is the distance over the ground plane.
        const double metres = std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.z - a.z) * (b.z - a.z));
        // The point stands at the middle pose's time. 25 m between poses 1 s apart is 25 m/s,
        // times 3.6 is 90 km/h.
        out.emplace_back(static_cast<double>(i) * Replay::kPoseInterval, metres / (2 * half * Replay::kPoseInterval) * 3.6);
    }
    return out;
}

std::vector<LevelFigures> figuresOf(const std::vector<RunRow>& rows, const fs::path& dir) {
    // The map sorts by level, so charts and table come out in ascending order however the rows are
    // ordered.
    std::map<int, LevelFigures> levels;
    for (const RunRow& r : rows) {
        LevelFigures& l = levels[r.level];
        l.level = r.level;
        ++l.runs;
        (r.result == "won" ? l.won : r.result == "lost" ? l.lost : l.other) += 1;
        l.seconds += r.gameSeconds;
        l.nearMisses += r.nearMisses;
        l.score += r.score;
        double start = 0;
        std::optional<Replay> replay;
        if (!r.replay.empty()) {
            std::string error;
            replay = Replay::read((dir / r.replay).string(), error);
            // A replay that cannot be read does not fail the report; the row's other figures still
            // count.
            if (!replay) std::cerr << "highway: report: " << error << " (left out of the speed chart)\n";
        }
        // Money earned is the row's Currency less what the saved game held when the run began:
        // 1500 in the row and 1200 in the replay make 300. Without a replay start stays 0.
        if (replay)
            for (const engine::Prefs::Entry& e : replay->savedGame)
                if (e.key == "Currency" && !e.isText) start = e.number;
        l.money += r.currency - start;
        // Only runs with all three percentiles count, so that one divisor fits all three sums.
        if (r.p50 && r.p95 && r.p99) {
            ++l.timed;
            l.p50 += *r.p50;
            l.p95 += *r.p95;
            l.p99 += *r.p99;
        }
        // The lowest seed with a replay wins. A replay too short for a single point leaves `speed`
        // empty, so the next one is taken whatever its seed.
        if (replay && (l.speed.empty() || r.seed < l.speedSeed)) {
            l.speed = speedOf(*replay);
            l.speedSeed = r.seed;
        }
    }
    std::vector<LevelFigures> out;
    for (auto& [level, l] : levels) out.push_back(std::move(l));
    return out;
}

// ---- Charts ---------------------------------------------------------------------------

constexpr Color kPalette[] = {{0.12f, 0.47f, 0.71f}, {1.0f, 0.50f, 0.05f}, {0.17f, 0.63f, 0.17f},
                              {0.84f, 0.15f, 0.16f}, {0.58f, 0.40f, 0.74f}, {0.55f, 0.34f, 0.29f},
                              {0.89f, 0.47f, 0.76f}, {0.50f, 0.50f, 0.50f}, {0.74f, 0.74f, 0.13f},
                              {0.09f, 0.75f, 0.81f}, {0.40f, 0.40f, 0.90f}, {0.90f, 0.60f, 0.40f}};
constexpr Color kInk{0.13f, 0.13f, 0.13f}, kGrid{0.88f, 0.88f, 0.88f}, kMuted{0.45f, 0.45f, 0.45f};

// Says what to draw but not where. With `lines` set drawChart plots each series' `points`;
// otherwise it draws `values` as bars grouped by `categories`.
struct Chart {
    std::string title, unit, xLabel;
    std::vector<std::string> categories;  // bars: one group per category
    struct Series {
        std::string name;
        std::vector<double> values;                   // bars, one per category
        std::vector<std::pair<double, double>> points;  // lines
    };
    std::vector<Series> series;
    bool lines = false;
    std::string empty;  // shown when there is nothing to draw
    // Above 0 this is the least the y axis reaches, cut into five steps: the win rate uses 100, so
    // a best level of 20% does not fill the chart. 0 leaves the axis to the data.
    double fixedMax = 0;
};

/// What a chart is drawn on: the page's SVG or the PNG's picture.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Coordinates count from the chart's own upper left corner, with y growing downwards; placing
    // the chart on the page or in the picture is not drawChart's concern.
    virtual void rect(double x, double y, double w, double h, Color c) = 0;
    virtual void line(double x0, double y0, double x1, double y1, double width, Color c) = 0;
    virtual void polyline(const std::vector<std::pair<double, double>>& points, double width, Color c) = 0;
    virtual void text(double x, double y, const std::string& text, int size, Color c, engine::Picture::Align align) = 0;
};

std::string hex(Color c) {
    // Holds "#rrggbb" and its terminator exactly, which relies on components from 0 to 1. 0.5
    // becomes 127.5, rounds to 128 and prints as 80.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255)));
    return buf;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            // The result also goes inside a quoted aria-label attribute, which a bare quote would
            // end.
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

class SvgCanvas final : public Canvas {
public:
    std::string svg;
    void rect(double x, double y, double w, double h, Color c) override {
        svg += "<rect x=\"" + n(x) + "\" y=\"" + n(y) + "\" width=\"" + n(w) + "\" height=\"" + n(h) + "\" fill=\"" + hex(c) + "\"/>";
    }
    void line(double x0, double y0, double x1, double y1, double width, Color c) override {
        svg += "<line x1=\"" + n(x0) + "\" y1=\"" + n(y0) + "\" x2=\"" + n(x1) + "\" y2=\"" + n(y1) + "\" stroke=\"" + hex(c) +
               "\" stroke-width=\"" + n(width) + "\"/>";
    }
    void polyline(const std::vector<std::pair<double, double>>& points, double width, Color c) override {
        svg += "<polyline fill=\"none\" stroke-linejoin=\"round\" stroke=\"" + hex(c) + "\" stroke-width=\"" + n(width) + "\" points=\"";
        for (const auto& [x, y] : points) svg += n(x) + "," + n(y) + " ";
        svg += "\"/>";
    }
    void text(double x, double y, const std::string& t, int size, Color c, engine::Picture::Align align) override {
        const char* anchor = align == engine::Picture::Align::Left ? "start" : align == engine::Picture::Align::Centre ? "middle" : "end";
        svg += "<text x=\"" + n(x) + "\" y=\"" + n(y) + "\" font-size=\"" + std::to_string(size) + "\" fill=\"" + hex(c) +
               "\" text-anchor=\"" + anchor + "\">" + escaped(t) + "</text>";
    }

private:
    static std::string n(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", v);
        return buf;
    }
};

class PictureCanvas final : public Canvas {
public:
    explicit PictureCanvas(engine::Picture& p) : p_(p) {}
    // Has to be set before each chart is drawn; the drawing calls add it to the chart's own
    // coordinates.
    double ox = 0, oy = 0;  // where the chart stands in the picture
    void rect(double x, double y, double w, double h, Color c) override { p_.fillRect(ox + x, oy + y, w, h, c); }
    void line(double x0, double y0, double x1, double y1, double width, Color c) override {
        p_.line(ox + x0, oy + y0, ox + x1, oy + y1, width, c);
    }
    void polyline(const std::vector<std::pair<double, double>>& points, double width, Color c) override {
        // Starting at 1 makes a list of no points or one draw nothing. line() adds the offset, so
        // it must not be added here as well.
        for (size_t i = 1; i < points.size(); ++i)
            line(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second, width, c);
    }
    void text(double x, double y, const std::string& t, int size, Color c, engine::Picture::Align align) override {
        p_.text(ox + x, oy + y, t, size, c, align);
    }

private:
    engine::Picture& p_;
};

/// A round step for an axis running to `top`: 1, 2 or 5 times a power of ten.
double niceStep(double top) {
    // Aims at about five steps. For a top of 730 raw is 146 and power 100; 100 is too small, so
    // the step is 200. The fallback of 10 * power serves a raw above 5 powers: 700 gives 1000.
    // `top` must be above 0 for the logarithm, which drawChart's early return ensures.
    const double raw = top / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

/// A value with as many decimals as a step of `step` needs (bar labels: one at most).
std::string label(double v, double step = 0.1) {
    // A step of 0.05 has -log10 of about 1.3 and needs two decimals. For 0.1 the result is 1, and
    // the 1e-9 stops a rounding error from lifting it to 2.
    const int decimals = step >= 1 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    char buf[32];
    // Whole values lose their decimals at steps of 0.1 or more, so a bar reads 3 and not 3.0; on
    // finer axes they keep them, as in 0.00, 0.05.
    std::snprintf(buf, sizeof buf, "%.*f", v == std::floor(v) && step >= 0.1 ? 0 : decimals, v);
    return buf;
}

// Finds the ranges of the data, then draws the grid and its labels, the lines or bars with their
// legend, and last the two axes, so that these lie on top of bars and grid lines.
void drawChart(Canvas& c, const Chart& chart) {
    const double left = L::kPlotLeft, top = L::kPlotTop, right = L::kChartWidth - L::kPlotRight,
                 bottom = L::kChartHeight - L::kPlotBottom;
    c.text(12, 22, chart.title, 17, kInk, engine::Picture::Align::Left);
    double maxY = chart.fixedMax;
    double maxX = 0;
    for (const Chart::Series& s : chart.series) {
        for (double v : s.values) maxY = std::max(maxY, v);
        for (const auto& [x, y] : s.points) {
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    // Besides showing the `empty` text, the early return keeps maxY, and maxX for lines, above 0
    // for niceStep and the divisions below.
    const bool nothing = chart.lines ? maxX <= 0 : chart.categories.empty();
    if (nothing || maxY <= 0) {
        c.text((left + right) / 2, (top + bottom) / 2, chart.empty, 14, kMuted, engine::Picture::Align::Centre);
        return;
    }
    const double stepY = chart.fixedMax > 0 ? chart.fixedMax / 5 : niceStep(maxY);
    // Raises the top to a whole number of steps: 730 at a step of 200 becomes 800. The 1e-9 keeps
    // a value already on a step from gaining one more through rounding.
    maxY = std::ceil(maxY / stepY - 1e-9) * stepY;
    // Screen y grows downwards, so value 0 lands on `bottom` and maxY on `top`.
    auto yAt = [&](double v) { return bottom - (bottom - top) * v / maxY; };
    // Repeated adding can carry v slightly past maxY; the tolerance still lets the topmost line be
    // drawn.
    for (double v = 0; v <= maxY + 1e-9; v += stepY) {
        c.line(left, yAt(v), right, yAt(v), 1, kGrid);
        c.text(left - 6, yAt(v) + 4, label(v, stepY), 11, kMuted, engine::Picture::Align::Right);
    }
    c.text(left, top - 6, chart.unit, 11, kMuted, engine::Picture::Align::Left);
    if (chart.lines) {
        const double stepX = niceStep(maxX);
        maxX = std::ceil(maxX / stepX - 1e-9) * stepX;
        auto xAt = [&](double v) { return left + (right - left) * v / maxX; };
        for (double v = 0; v <= maxX + 1e-9; v += stepX)
            c.text(xAt(v), bottom + 16, label(v, stepX), 11, kMuted, engine::Picture::Align::Centre);
        c.text((left + right) / 2, bottom + 34, chart.xLabel, 11, kMuted, engine::Picture::Align::Centre);
        double legend = right;
        // The legend is built from the right edge leftwards, so going from last to first makes it
        // read in series order. Testing before the decrement ends the unsigned loop at 0 without
        // wrapping.
        for (size_t i = chart.series.size(); i-- > 0;) {
            const Chart::Series& s = chart.series[i];
            // The palette has twelve colours; a thirteenth series takes the first one again.
            const Color colour = kPalette[i % std::size(kPalette)];
            std::vector<std::pair<double, double>> at;
            for (const auto& [x, y] : s.points) at.emplace_back(xAt(x), yAt(y));
            c.polyline(at, 2, colour);
            // The 22 is 14 from the square's left edge to its name plus 8 of space before the next
            // entry.
            legend -= engine::Picture::textWidth(s.name, 11) + 22;
            c.rect(legend, 18, 10, 10, colour);
            c.text(legend + 14, 27, s.name, 11, kInk, engine::Picture::Align::Left);
        }
    } else {
        const double group = (right - left) / static_cast<double>(chart.categories.size());
        // The bars share 80% of their group, which leaves a gap between groups: three series in a
        // group 100 wide get about 26.7 each. The cap of 40 stops a few categories from giving
        // huge bars.
        const double bar = std::min(40.0, group * 0.8 / static_cast<double>(chart.series.size()));
        for (size_t k = 0; k < chart.categories.size(); ++k) {
            const double centre = left + group * (static_cast<double>(k) + 0.5);
            // Starts half the bars' total width left of the centre, so the group stands over its
            // label.
            double x = centre - bar * static_cast<double>(chart.series.size()) / 2;
            for (size_t i = 0; i < chart.series.size(); ++i, x += bar) {
                const double v = k < chart.series[i].values.size() ? chart.series[i].values[k] : 0;
                const Color colour = chart.series.size() > 1 ? kPalette[i % std::size(kPalette)] : kPalette[0];
                // One unit is left free on both sides, so neighbouring bars do not touch.
                c.rect(x + 1, yAt(v), bar - 2, bottom - yAt(v), colour);
                // Only charts of a single series print their values; several series get a legend
                // instead.
                if (chart.series.size() == 1) c.text(x + bar / 2, yAt(v) - 4, label(v), 10, kInk, engine::Picture::Align::Centre);
            }
            c.text(centre, bottom + 16, chart.categories[k], 11, kInk, engine::Picture::Align::Centre);
        }
        c.text((left + right) / 2, bottom + 34, chart.xLabel, 11, kMuted, engine::Picture::Align::Centre);
        if (chart.series.size() > 1) {
            double legend = right;
            for (size_t i = chart.series.size(); i-- > 0;) {
                legend -= engine::Picture::textWidth(chart.series[i].name, 11) + 22;
                c.rect(legend, 18, 10, 10, kPalette[i % std::size(kPalette)]);
                c.text(legend + 14, 27, chart.series[i].name, 11, kInk, engine::Picture::Align::Left);
            }
        }
    }
    c.line(left, bottom, right, bottom, 1, kInk);
    c.line(left, top, left, bottom, 1, kInk);
}

// drawChart pairs categories and values by index, so a category may only be added together with a
// value for each series of its chart. That is why `win` and `frames` add theirs inside the
// conditions, while the other bar charts take each level.
std::vector<Chart> chartsOf(const std::vector<LevelFigures>& levels) {
    Chart win{"Win rate per level", "% of runs won (levels that end)", "level", {}, {{"won", {}, {}}}, false, "no runs", 100};
    Chart time{"Time per run", "game seconds (mean)", "level", {}, {{"time", {}, {}}}, false, "no runs", 0};
    Chart money{"Money per minute", "money earned per game minute", "level", {}, {{"money", {}, {}}}, false, "no runs", 0};
    Chart near{"Near misses per minute", "near misses per game minute", "level", {}, {{"near misses", {}, {}}}, false, "no runs", 0};
    Chart speed{"Speed over a run", "km/h, each level's run of its first seed", "game seconds", {}, {}, true,
                "no replays to draw speed from", 0};
    Chart frames{"Frame time", "ms of wall time per frame (mean of runs)", "level", {}, {{"p50", {}, {}}, {"p95", {}, {}}, {"p99", {}, {}}},
                 false, "no frame times (the runs were made without --frame-times)", 0};
    for (const LevelFigures& l : levels) {
        const std::string name = std::to_string(l.level);
        const double minutes = l.seconds / 60;
        for (Chart* c : {&time, &money, &near}) c->categories.push_back(name);
        // An endless level is never won or lost: a bar of 0% would read as a level nobody wins.
        if (l.won + l.lost > 0) {
            win.categories.push_back(name);
            // The divisor includes runs neither won nor lost: 3 won, 1 lost and 1 other make 60%.
            win.series[0].values.push_back(100.0 * l.won / l.runs);
        }
        time.series[0].values.push_back(l.runs ? l.seconds / l.runs : 0);
        // The level's total over its total time, not a mean of each run's rate, so longer runs
        // weigh more: 300 earned in 120 s is 150 a minute.
        money.series[0].values.push_back(minutes > 0 ? l.money / minutes : 0);
        near.series[0].values.push_back(minutes > 0 ? l.nearMisses / minutes : 0);
        if (!l.speed.empty()) speed.series.push_back({"L" + name, {}, l.speed});
        if (l.timed > 0) {
            frames.categories.push_back(name);
            // A mean of the runs' own percentiles, not a percentile over all their frames.
            frames.series[0].values.push_back(l.p50 / l.timed);
            frames.series[1].values.push_back(l.p95 / l.timed);
            frames.series[2].values.push_back(l.p99 / l.timed);
        }
    }
    return {win, time, money, near, speed, frames};
}

std::string subtitleOf(const std::vector<RunRow>& rows, const std::vector<LevelFigures>& levels) {
    int won = 0;
    int maxSeed = 0;
    for (const RunRow& r : rows) {
        won += r.result == "won";
        maxSeed = std::max(maxSeed, r.seed);
    }
    std::string names;
    for (const LevelFigures& l : levels) names += (names.empty() ? "" : ", ") + std::to_string(l.level);
    return std::to_string(rows.size()) + " autopilot runs of level" + (levels.size() == 1 ? " " : "s ") + names +
           " (seeds up to " + std::to_string(maxSeed) + "), " + std::to_string(won) + " won";
}

std::string pageOf(const std::vector<Chart>& charts, const std::vector<LevelFigures>& levels, const std::string& subtitle) {
    // The header's height includes its padding (border-box) and comes from ReportLayout like the
    // chart sizes, which pictureOf also uses, so page and picture share one layout.
    std::string html =
        "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Highway batch report</title>\n<style>"
        "body{margin:0;background:#fff;color:#222;font-family:'DejaVu Sans',sans-serif}"
        "header{height:" + std::to_string(L::kTitleHeight) + "px;box-sizing:border-box;padding:12px 16px}"
        "h1{margin:0 0 6px;font-size:22px}header p{margin:0;color:#555;font-size:14px}"
        ".charts{display:grid;grid-template-columns:repeat(" + std::to_string(L::kColumns) + "," + std::to_string(L::kChartWidth) + "px)}"
        "svg{display:block;font-family:'DejaVu Sans',sans-serif}"
        "table{border-collapse:collapse;margin:16px;font-size:13px}td,th{border:1px solid #ccc;padding:4px 10px;text-align:right}"
        "</style></head>\n<body>\n<header><h1>Highway batch report</h1><p>" + escaped(subtitle) + "</p></header>\n<div class=\"charts\">\n";
    for (const Chart& chart : charts) {
        // Each chart gets a fresh canvas, as it becomes an svg element with coordinates of its
        // own.
        SvgCanvas svg;
        drawChart(svg, chart);
        html += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(L::kChartWidth) + "\" height=\"" +
                std::to_string(L::kChartHeight) + "\" role=\"img\" aria-label=\"" + escaped(chart.title) + "\">" + svg.svg + "</svg>\n";
    }
    html += "</div>\n<table><tr><th>level</th><th>runs</th><th>won</th><th>lost</th><th>other</th><th>mean score</th>"
            "<th>mean game s</th><th>near misses</th></tr>\n";
    for (const LevelFigures& l : levels) {
        char row[512];
        // Only numbers go into the row, so nothing in it needs escaping.
        std::snprintf(row, sizeof row,
                      "<tr><td>%d</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td><td>%.0f</td><td>%.1f</td><td>%.0f</td></tr>\n",
                      l.level, l.runs, l.won, l.lost, l.other, l.runs ? l.score / l.runs : 0.0,
                      l.runs ? l.seconds / l.runs : 0.0, l.nearMisses);
        html += row;
    }
    return html + "</table>\n</body></html>\n";
}

engine::Picture pictureOf(const std::vector<Chart>& charts, const std::string& subtitle) {
    // Rounds up so that a partly filled last row gets its space: six charts in four columns would
    // be (6 + 3) / 4 = 2 rows.
    const int rows = (static_cast<int>(charts.size()) + L::kColumns - 1) / L::kColumns;
    engine::Picture p(L::kColumns * L::kChartWidth, L::kTitleHeight + rows * L::kChartHeight);
    p.text(16, 36, "Highway batch report", 22, kInk);
    p.text(16, 58, subtitle, 14, kMuted);
    PictureCanvas canvas(p);
    for (size_t i = 0; i < charts.size(); ++i) {
        canvas.ox = static_cast<double>(i % L::kColumns) * L::kChartWidth;
        // The whole-number division comes before the cast: it gives the chart's row, and with
        // fractions charts would slide down between rows.
        canvas.oy = L::kTitleHeight + static_cast<double>(i / L::kColumns) * L::kChartHeight;
        drawChart(canvas, charts[i]);
    }
    return p;
}

}  // namespace

int writeRunReport(const std::string& dir) {
    std::string error;
    const std::optional<std::vector<RunRow>> rows = readRuns(fs::path(dir) / "runs.csv", error);
    if (!rows) {
        std::cerr << "highway: --report: " << error << "\n";
        return 1;
    }
    // A runs.csv with a header and no rows is no error: `levels` stays empty and the charts show
    // their `empty` texts.
    const std::vector<LevelFigures> levels = figuresOf(*rows, dir);
    const std::vector<Chart> charts = chartsOf(levels);
    const std::string subtitle = subtitleOf(*rows, levels);
    const std::string html = (fs::path(dir) / "report.html").string(), png = (fs::path(dir) / "report.png").string();
    if (std::string failure = engine::writeWholeFile(html, pageOf(charts, levels, subtitle)); !failure.empty()) {
        std::cerr << "highway: cannot write " << html << ": " << failure << "\n";
        return 1;
    }
    // The page is already on disk by now, so a failure here returns 1 but leaves the new
    // report.html in place.
    if (std::string failure = pictureOf(charts, subtitle).writePng(png); !failure.empty()) {
        std::cerr << "highway: cannot write " << png << ": " << failure << "\n";
        return 1;
    }
    std::cerr << "highway: report written to " << html << " and " << png << "\n";
    return 0;
}

}  // namespace app
