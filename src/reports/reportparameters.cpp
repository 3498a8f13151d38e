/*
 * Pairs each placeholder of the report statements with its text for one run, with times written
 * through StoredTime and null texts made empty.
 */
#include "reportparameters.h"

#include "store/storedtime.h"

QList<std::pair<QString, QString>> reportParameterValues(const ReportParameters &parameters)
{
    const ReportPeriod &period = parameters.period;
    // ":previousFrom" begins the period of the same length that ends a second before ":from".
    QList<std::pair<QString, QString>> values = {
        {QStringLiteral(":from"), period.fromText()},
        {QStringLiteral(":previousFrom"), period.previous().fromText()},
        {QStringLiteral(":to"), period.toText()},
        {QStringLiteral(":toWholeSecond"), period.toWholeSecondLimit()},
        {QStringLiteral(":startLimit"), period.startLimit()},
        {QStringLiteral(":zero"), StoredTime::toText(StoredTime::zero())},
        {QStringLiteral(":callCode"), CallTypes::callCode(parameters.callType)},
        {QStringLiteral(":callPoint"), parameters.callPointNumber},
    };
    for (auto &value : values) {
        // An empty text is bound as empty, never as NULL.
        if (value.second.isNull())
            value.second = QStringLiteral("");
    }
    return values;
}
