#pragma once

#include "figuretable.h"
#include "reportblocks.h"
#include "responsechart.h"
#include "responsetimes.h"

#include <variant>
#include <vector>

// The pages of the Response Times report between its headers and footers: what the figures
// mean, the headline figures beside the period before, four charts and the two lists of call
// points; and every table of it for a CSV file.
class ResponseTimesBlocks final : public ReportBlocks
{
public:
    enum class Chart { PerDay, ByHour, ByWeekday, ByShift };
    static constexpr double Width = 9000; // twips, as the report's layout

    // Needs a QGuiApplication: the tables measure their texts when they are made.
    explicit ResponseTimesBlocks(ResponseTimes figures);

    int count() const override { return int(m_blocks.size()); }
    int height(int block) const override;
    void paint(TwipsCanvas &canvas, int block) const override;
    QList<QVariantList> csvLines() const override;

    const ResponseTimes &figures() const { return m_figures; }
    ResponseChart chart(Chart which) const;
    // The block a chart is drawn in, and its plot within that block.
    int block(Chart which) const;
    QRectF plot(Chart which) const;

private:
    struct ChartBlock
    {
        Chart chart;
        double height;
    };
    using Block = std::variant<FigureTable, ChartBlock>;

    FigureTable summary() const;
    FigureTable headline() const;
    FigureTable rooms(const QString &title, const QList<ResponseGroup> &rooms,
                      const QString &none) const;

    ResponseTimes m_figures;
    std::vector<Block> m_blocks;
};
