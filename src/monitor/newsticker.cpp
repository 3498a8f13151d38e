#include "newsticker.h"
