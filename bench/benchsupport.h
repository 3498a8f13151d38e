#pragma once

// What the benchmarks share besides their database: a player that stays silent, the bytes of a
// receiver message, and percentiles of the times they measure.
#include "intake/soundplayer.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace Bench {

class SilentSounds final : public SoundPlayer
{
public:
    void play(const QString &) override {}
};

// "NN0012" and a carriage return.
inline QByteArray message(const char *code, int point)
{
    return QByteArray(code) + QByteArray::number(point).rightJustified(4, '0') + '\r';
}

// The value below which `share` (0 to 1) of the values lie.
inline double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

} // namespace Bench
