#include "versionhistory.h"
