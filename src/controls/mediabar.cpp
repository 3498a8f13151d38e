#include "mediabar.h"
