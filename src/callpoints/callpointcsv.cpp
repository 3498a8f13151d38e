#include "callpointcsv.h"
