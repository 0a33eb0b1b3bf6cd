#pragma once
// The limits as gauges: in the General page's Info group, one bar for each
// table the limits count (the world's reach among them), filled to its share
// of the limit, with the fit's reserve marked, the figure beside it and the
// state in words as well as in colour ("within", "close", "over"). The rows
// follow the counter's list of tables, so a table counted anew gets its bar
// without a change here.
//
// A bar's accessible name and tool tip are its part of the usage line
// ("brushes 2724 of 8192 (33%)"), and the whole group's accessible name is
// the usage line itself: a screen reader and the tests read the same text
// that the command line's --figures prints.

#include "quake2/Q2Limits.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;

namespace hw {

// One table as a gauge shows it.
struct GaugeReading {
    TableCount table;
    // What the fit may use of the table (its limit less the reserve), when
    // the fit is on: the bar marks it.
    std::optional<std::uint64_t> allowed;
};

// The gauges of one count: its tables, each with the fit's allowance when the
// fit keeps a reserve.
std::vector<GaugeReading> GaugeReadings(const Q2LimitsCounter& counter,
                                        std::optional<unsigned> reserve = {});

// One bar. Painted from the palette, so it reads on a light and a dark one;
// the colours (blue, orange, vermilion) stay apart for colour-blind eyes, and
// an over bar is hatched as well.
class CGaugeBar : public QWidget {
    Q_OBJECT
  public:
    explicit CGaugeBar(QWidget* parent = nullptr);

    void SetReading(const GaugeReading& reading);
    // The count runs: the bar says so and keeps its last share, greyed.
    void SetCounting(bool counting);

    LimitState State() const { return m_state; }
    bool Counting() const { return m_bCounting; }
    // The filled share of the bar, 0 to 1, and where the reserve mark stands
    // (nullopt without one).
    double Share() const { return m_share; }
    std::optional<double> Mark() const { return m_mark; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    LimitState m_state = LimitState::Within;
    bool m_bCounting = false;
    double m_share = 0;
    std::optional<double> m_mark;
    QString m_strText;
};

class CLimitGauges : public QWidget {
    Q_OBJECT
  public:
    explicit CLimitGauges(QWidget* parent = nullptr);

    // One row per reading, in their order; rows come and go with the list.
    void SetReadings(const std::vector<GaugeReading>& readings);
    // Every bar says the count runs (or no longer does).
    void SetCounting(bool counting);
    void Clear() { SetReadings({}); }

    int Rows() const { return static_cast<int>(m_rows.size()); }
    CGaugeBar* Bar(int row) const;
    // The figure beside a bar and its state in words.
    QLabel* Figure(int row) const;
    QLabel* StateLabel(int row) const;
    // "Used: " and every bar's text, as the usage line has them; empty with no rows.
    QString UsageLine() const { return accessibleName(); }

    // The fill colour of a state, for a light or a dark palette.
    static QColor StateColour(LimitState state, bool dark);
    // The words a row shows for its state, and while its count runs.
    static QString StateText(LimitState state);
    static QString CountingText() { return QStringLiteral("counting..."); }

  signals:
    // The rows changed in number or size: the page lays them out anew.
    void RowsChanged();

  private:
    struct Row {
        QLabel* name = nullptr;
        CGaugeBar* bar = nullptr;
        QLabel* figure = nullptr;
        QLabel* state = nullptr;
    };
    void ShowState(Row& row, bool counting);

    QGridLayout* m_pGrid = nullptr;
    std::vector<Row> m_rows;
};

} // namespace hw
