#pragma once

#include "stationview.h"

#include <QElapsedTimer>

class CallStation;
class CentralForwarder;

// Reads the running station for the web view. It holds a reference only and changes nothing.
class EngineView final : public StationView
{
    Q_OBJECT

public:
    explicit EngineView(const CallStation &station, const CentralForwarder *central = nullptr,
                        QObject *parent = nullptr);

    QDateTime now() const override;
    QList<WebCall> assistCalls() const override;
    QList<WebCall> normalCalls() const override;
    std::optional<WebCounts> todaysCounts() const override;
    WebHealth health() const override;

private:
    QList<WebCall> calls(int type) const;

    const CallStation &m_station;
    const CentralForwarder *m_central;
    QElapsedTimer m_sinceLastMessage;
};
