#pragma once

#include <QString>

#include <optional>

// Messages the Ctrl+digit keys feed to the parser, for trying the station without a receiver.
std::optional<QString> testKeyMessage(int key);
