#include "frmwhatsnew.h"
