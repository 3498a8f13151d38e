#pragma once

#include "station/callstation.h"
