#include "frmsplashscreen.h"
