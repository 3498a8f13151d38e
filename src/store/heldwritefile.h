#pragma once

#include "recordwrite.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <vector>

// The text of the held-write journal: one line per batch, its JSON behind a SHA-256 checksum
// of the JSON's bytes, so that damage on disk is found before any of the batch is written.
// The version before wrote one JSON document without checksums; its batches are read too,
// and count as whole when every field is as the station writes it.
namespace HeldWriteFile {

struct Batch
{
    QString id; // marks the batch in the audit log once written
    std::vector<RecordWrite> writes;
};

// A name no other batch has had.
QString newId();

// The batch's line, ending in a line feed.
QByteArray line(const Batch &batch);

// The batch of one line (without its line feed), when it is whole.
std::optional<Batch> fromLine(const QByteArray &line);

// Whether a file starting with these bytes is of the version before: a line of this version
// starts with its checksum, never with a brace.
bool isEarlierVersion(const QByteArray &start);

struct Contents
{
    std::vector<Batch> whole;
    qsizetype damaged = 0; // batches, or pieces of the file, that are not whole
};
// Each batch checked whole: its checksum, its shape, every field. A file with nothing in it
// counts as one damaged piece.
Contents read(const QByteArray &bytes);

} // namespace HeldWriteFile
