#pragma once

#include <QString>

// The call point file: one call point a line, nine comma-separated fields, no header.
namespace CallPointCsv {
} // namespace CallPointCsv
