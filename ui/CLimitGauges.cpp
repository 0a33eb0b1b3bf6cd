/*
 * Turns the limit counter's tables into rows of name, bar, figure and state word, and paints the
 * bars. GaugeReadings pairs each table with what the fit may use of it, SetReadings matches the
 * rows to that list, and each bar works out its state, share and mark once, so painting only draws
 * stored values. The word beside a bar is read back from the bar, which therefore has to get its
 * reading first. Counting is a passing look laid over the last reading, and the next reading ends
 * it.
 */
#include "ui/CLimitGauges.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstring>

namespace hw {

namespace {

bool IsDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

// The zero limit is settled before the division: with nothing counted the bar is empty, with
// anything counted it is full. Otherwise 2724 of 8192 gives about 0.33, and 9000 of 8192 is
// clamped to 1.0 so that the fill cannot leave the track.
double ShareOf(std::uint64_t count, std::uint64_t limit) {
    if (limit == 0)
        return count > 0 ? 1.0 : 0.0;
    return std::clamp(static_cast<double>(count) / static_cast<double>(limit), 0.0, 1.0);
}

} // namespace

std::vector<GaugeReading> GaugeReadings(const Q2LimitsCounter& counter,
                                        std::optional<unsigned> reserve) {
    std::vector<GaugeReading> readings;
    const std::vector<TableCount> tables = counter.Tables();
    readings.reserve(tables.size());
    // Without a reserve the bounds are worked out as for 0 but go into no reading. A reserve of 0
    // that is given does set the allowance, so no reserve and a zero reserve stay distinct.
    const LimitBounds allowed = AllowedBounds(counter.Target(), reserve.value_or(0));
    for (const TableCount& table : tables) {
        GaugeReading reading{table, std::nullopt};
        // The world's bound is never reserved: only the cell size moves it.
        if (reserve && table.kind != LimitKind::World)
            reading.allowed = BoundOf(allowed, table.kind);
        readings.push_back(reading);
    }
    return readings;
}

// --- One bar -----------------------------------------------------------------

CGaugeBar::CGaugeBar(QWidget* parent) : QWidget(parent) {
    // The fixed height comes from sizeHint, one line of text; the width may grow with the column.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CGaugeBar::SetReading(const GaugeReading& reading) {
    const TableCount& t = reading.table;
    m_state = StateOf(t, reading.allowed);
    // A stopped count fills to what it reached: past the limit that is the whole bar,
    // short of it only the part known so far.
    m_share = ShareOf(t.count, t.limit);
    // Dropped first, so a reading without an allowance does not keep the mark of the one before.
    // An allowance of 7372 in a limit of 8192 puts the mark at about 0.9.
    m_mark.reset();
    if (reading.allowed && t.limit > 0)
        m_mark = ShareOf(*reading.allowed, t.limit);
    m_strText = QString::fromStdString(UsageText(t));
    m_bCounting = false;
    setAccessibleName(m_strText);
    setAccessibleDescription(CLimitGauges::StateText(m_state));
    setToolTip(m_strText + QStringLiteral(": ") + CLimitGauges::StateText(m_state));
    update();
}

void CGaugeBar::SetCounting(bool counting) {
    // State and share are left alone, so ending the count without a new reading brings the earlier
    // state back.
    m_bCounting = counting;
    const QString state =
        counting ? CLimitGauges::CountingText() : CLimitGauges::StateText(m_state);
    setAccessibleDescription(state);
    // Before the first reading there is no usage text, and the tool tip is the state alone,
    // without a leading colon.
    setToolTip(m_strText.isEmpty() ? state : m_strText + QStringLiteral(": ") + state);
    update();
}

QSize CGaugeBar::sizeHint() const {
    return {fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16, fontMetrics().height()};
}

QSize CGaugeBar::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6, fontMetrics().height()};
}

void CGaugeBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const bool dark = IsDark(pal);
    // A pen straddles its path, so the half pixel keeps the frame's line inside the widget. At a
    // width of 100 the track is 99 wide and inner is 97, and a share of 0.5 fills 48.5.
    const QRectF track = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5);
    painter.fillRect(track, pal.color(QPalette::Base));

    // Fill and mark are both scaled by inner from the same left edge, so a count equal to the
    // allowance ends exactly at the mark.
    const double inner = track.width() - 2;
    QRectF fill(track.left() + 1, track.top() + 1, inner * m_share, track.height() - 2);
    if (m_bCounting) {
        painter.fillRect(fill, pal.color(QPalette::Mid));
    } else {
        painter.fillRect(fill, CLimitGauges::StateColour(m_state, dark));
        if (m_state == LimitState::Over) {
            // Hatched as well as coloured: over reads without the colour.
            painter.fillRect(fill, QBrush(dark ? QColor(0, 0, 0, 150) : QColor(255, 255, 255, 170),
                                          Qt::BDiagPattern));
        }
    }

    QPen frame(pal.color(QPalette::WindowText));
    frame.setWidthF(1.0);
    painter.setPen(frame);
    // No brush is set on the painter, so this only outlines and leaves the fill visible.
    painter.drawRect(track);

    if (m_mark) {
        // The reserve: a bar across the track, notched above and below.
        const double x = track.left() + 1 + inner * *m_mark;
        QPen mark(pal.color(QPalette::WindowText));
        mark.setWidthF(2.0);
        painter.setPen(mark);
        painter.drawLine(QPointF(x, track.top()), QPointF(x, track.bottom()));
    }

    if (m_bCounting) {
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(track, Qt::AlignCenter, CLimitGauges::CountingText());
    }
}

// --- The rows ----------------------------------------------------------------

CLimitGauges::CLimitGauges(QWidget* parent) : QWidget(parent) {
    m_pGrid = new QGridLayout(this);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    m_pGrid->setHorizontalSpacing(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
    m_pGrid->setVerticalSpacing(1);
    // Only the bars' column takes up spare width; names, figures and states keep what their text
    // needs.
    m_pGrid->setColumnStretch(1, 1);
    // The rows stand together at the top of whatever room they are given.
    m_pGrid->setAlignment(Qt::AlignTop);
}

QColor CLimitGauges::StateColour(LimitState state, bool dark) {
    // Blue, orange and vermilion: apart for every common kind of colour
    // blindness, and lighter on a dark palette so that they stand out there.
    switch (state) {
    case LimitState::Within:
        return dark ? QColor(0x56, 0xB4, 0xE9) : QColor(0x00, 0x72, 0xB2);
    case LimitState::Close:
        return QColor(0xE6, 0x9F, 0x00);
    case LimitState::Over:
        break;
    }
    return dark ? QColor(0xFF, 0x6A, 0x3D) : QColor(0xD5, 0x5E, 0x00);
}

QString CLimitGauges::StateText(LimitState state) {
    return QString::fromLatin1(LimitStateName(state));
}

// Gives nullptr for a row out of range. The pointer is good only until SetReadings drops that row.
CGaugeBar* CLimitGauges::Bar(int row) const {
    return row >= 0 && row < Rows() ? m_rows[static_cast<std::size_t>(row)].bar : nullptr;
}

QLabel* CLimitGauges::Figure(int row) const {
    return row >= 0 && row < Rows() ? m_rows[static_cast<std::size_t>(row)].figure : nullptr;
}

QLabel* CLimitGauges::StateLabel(int row) const {
    return row >= 0 && row < Rows() ? m_rows[static_cast<std::size_t>(row)].state : nullptr;
}

void CLimitGauges::ShowState(Row& row, bool counting) {
    const LimitState state = row.bar->State();
    row.state->setText(counting ? CountingText() : StateText(state));
    QFont font = row.state->font();
    // Set both ways, so a row that comes back from over loses its bold again.
    font.setBold(!counting && state == LimitState::Over);
    row.state->setFont(font);
}

// Rows are reused: surplus ones go from the end and missing ones are appended, then all are
// refilled. Going from five readings to three deletes rows 4 and 3 and keeps the widgets of rows 0
// to 2.
void CLimitGauges::SetReadings(const std::vector<GaugeReading>& readings) {
    const bool changed = readings.size() != m_rows.size();
    while (m_rows.size() > readings.size()) {
        Row& row = m_rows.back();
        // Deleting a child widget also takes it out of its parent and the grid.
        delete row.name;
        delete row.bar;
        delete row.figure;
        delete row.state;
        m_rows.pop_back();
    }
    while (m_rows.size() < readings.size()) {
        // Taken before the push, so the grid row and the index in m_rows are the same number.
        const int r = static_cast<int>(m_rows.size());
        Row row;
        row.name = new QLabel(this);
        row.bar = new CGaugeBar(this);
        row.figure = new QLabel(this);
        row.figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.state = new QLabel(this);
        // The name and the figure are the bar's own text: a screen reader
        // reads it once, from the bar.
        for (QLabel* label : {row.name, row.figure, row.state})
            label->setAccessibleName(QString());
        m_pGrid->addWidget(row.name, r, 0);
        m_pGrid->addWidget(row.bar, r, 1);
        m_pGrid->addWidget(row.figure, r, 2);
        m_pGrid->addWidget(row.state, r, 3);
        m_rows.push_back(row);
    }

    QString usage;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const TableCount& t = readings[i].table;
        Row& row = m_rows[i];
        const std::string text = UsageText(t);
        row.name->setText(QString::fromLatin1(t.name));
        row.bar->SetReading(readings[i]);
        // Relies on the usage text starting with the table's name and one space: for "brushes 2724
        // of 8192 (33%)" the cut is at 8 and leaves "2724 of 8192 (33%)". A text shorter than the
        // cut would make substr throw.
        row.figure->setText(QString::fromStdString(text.substr(std::strlen(t.name) + 1)));
        ShowState(row, false);
        usage += (i == 0 ? QStringLiteral("Used: ") : QStringLiteral(", ")) +
                 QString::fromStdString(text);
    }
    // UsageLine() reads this name back, so it must hold the whole line and nothing else.
    setAccessibleName(usage);
    updateGeometry();
    // Silent only when there were no rows before and there are none now; clearing a filled group
    // still signals through changed.
    if (changed || !readings.empty())
        emit RowsChanged();
}

void CLimitGauges::SetCounting(bool counting) {
    for (Row& row : m_rows) {
        row.bar->SetCounting(counting);
        ShowState(row, counting);
    }
    // The number of rows is the same, but the state words change width.
    emit RowsChanged();
}

} // namespace hw
