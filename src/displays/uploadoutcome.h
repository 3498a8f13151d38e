#pragma once

#include <QString>

// How a zone display upload ended, told as it happened.
struct UploadOutcome
{
    enum class Result {
        NotStarted, // the display port is not set; the user has been told
        Completed,
        Cancelled,
        Failed,
    };

    Result result = Result::NotStarted;
    int recordsSent = 0; // records that reached the port whole
    int recordCount = 0; // records the upload was to send; 0 when it stopped before them
    QString reason;      // why a failed upload stopped
    bool dryRun = false; // debug mode: nothing was written

    // An upload that ended before any record went out.
    static UploadOutcome before(Result result, int recordCount = 0)
    {
        UploadOutcome outcome;
        outcome.result = result;
        outcome.recordCount = recordCount;
        return outcome;
    }

    // The closing box's title and message; an exclamation rather than information for a
    // failure.
    QString title() const;
    QString message() const;
    bool isFailure() const { return result == Result::Failed; }
};
