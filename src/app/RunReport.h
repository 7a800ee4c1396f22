#pragma once
// The report of a batch (see Batch.h): one self-contained HTML page of charts (win rate,
// time, money and near misses per minute for each level, speed over a run, frame-time
// percentiles) with a table of the figures, and a PNG of the same charts, both drawn from
// runs.csv and the runs' replays by the same chart code.

#include <string>
#include <vector>

namespace app {

/// The charts' layout, shared by the page and the picture: a grid of `kColumns` charts of
/// kChartWidth × kChartHeight pixels below a title band kTitleHeight pixels high. Inside a
/// chart the plot area leaves kPlotLeft, kPlotTop, kPlotRight and kPlotBottom for the axes.
struct ReportLayout {
    static constexpr int kColumns = 2;
    static constexpr int kChartWidth = 600, kChartHeight = 340;
    static constexpr int kTitleHeight = 70;
    static constexpr int kPlotLeft = 64, kPlotTop = 44, kPlotRight = 24, kPlotBottom = 52;
    static constexpr int kChartCount = 6;
};

/// Reads DIR/runs.csv (and the replays it names) and writes DIR/report.html and
/// DIR/report.png; 0 when both were written, 1 (with a message) when the batch cannot be
/// read or a file cannot be written.
int writeRunReport(const std::string& dir);

}  // namespace app
